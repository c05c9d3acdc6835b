// The bit reader of the player: the file's bytes in a buffer refilled in blocks of up to 19,999
// words, read most significant bit first; the start-code search; the readers of extension data,
// user data and extra information.
//
// A sequence end code follows the last data of the file, and zero bits follow that, so a reader
// that runs past the end reads zeros and never leaves the buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "mpeg/MPEG_Stream.h"

// Results of MPEG_NextStartCode.
constexpr int32_t MPEG_START_FOUND = 1;
constexpr int32_t MPEG_START_NONE = -2;
// Most bytes of one extension, user-data or extra-information block that are kept; the rest is
// read over, so that a file of nothing but extension data cannot fill the memory.
constexpr size_t MPEG_MAX_KEPT_BYTES = 65536;

// Empties the reader (start of the file).
void MPEG_ResetReader(MpegStream* stream);
// Makes at least the given number of bytes available behind the read position, refilling from
// the file (MPEG_ReadFile) when fewer are left; at the end of the file the end code and the
// zero guard are what is left.
void MPEG_FillBuffer(MpegStream* stream, uint32_t bytes = 8);
// Reads up to MPEG_REFILL_WORDS words from the file behind the bytes still unread (and the word
// before them); 1 after reading data, 0 at the end of the data.
int32_t MPEG_ReadFile(MpegStream* stream);
// Places the reader on the first bit of the next start code's prefix; MPEG_START_FOUND, or
// MPEG_START_NONE when the data ran out first.
int32_t MPEG_NextStartCode(MpegStream* stream);
// The bytes from the (byte-aligned) position up to the next start code prefix.
std::vector<uint8_t> MPEG_ReadExtensionData(MpegStream* stream);
// The extra information of a picture or slice header (empty when its first bit is 0).
std::vector<uint8_t> MPEG_ReadExtraInfo(MpegStream* stream);
// True when the reader stands at the end of the data (on the zero guard).
bool MPEG_AtEnd(const MpegStream* stream);

// The n bits (1 to 32) from a bit position of data on, as an unsigned value; data holds at least
// eight bytes from the position's byte on (the zero guard sees to it).
inline uint32_t MPEG_PeekBits(const uint8_t* data, size_t bitPosition, uint32_t n)
{
    uint64_t word;
    std::memcpy(&word, data + (bitPosition >> 3), 8);
    word = __builtin_bswap64(word) << (bitPosition & 7);
    return uint32_t(word >> (64 - n));
}
// The next n bits (1 to 32) as an unsigned value, without consuming them.
inline uint32_t MPEG_ShowBits(const MpegReader& r, uint32_t n)
{
    return MPEG_PeekBits(r.buffer.data(), r.bitPosition, n);
}
// Consumes n bits; the position never passes the end of the guard.
inline void MPEG_SkipBits(MpegReader& r, uint32_t n)
{
    r.bitPosition += n;
    const size_t limit = (r.buffer.size() - 8) * 8;
    if (r.bitPosition > limit) [[unlikely]] r.bitPosition = limit;
}
inline uint32_t MPEG_GetBits(MpegReader& r, uint32_t n)
{
    const uint32_t v = MPEG_ShowBits(r, n);
    MPEG_SkipBits(r, n);
    return v;
}
// Bytes available behind the read position (the guard not counted).
inline size_t MPEG_BytesLeft(const MpegReader& r)
{
    const size_t at = r.bitPosition >> 3;
    return at < r.validBytes ? r.validBytes - at : 0;
}
// Refills when fewer than the given bytes are left.
inline void MPEG_Need(MpegStream* stream, uint32_t bytes)
{
    if (MPEG_BytesLeft(stream->reader) < bytes) MPEG_FillBuffer(stream, bytes);
}
