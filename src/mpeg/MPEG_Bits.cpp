// The bit buffer, its refill from the file and the start-code search.
#include "mpeg/MPEG_Bits.h"

#include <algorithm>

namespace {

constexpr uint8_t kEndCode[8] = {0, 0, 0, 0, 0x00, 0x00, 0x01, 0xB7};
constexpr size_t kDataBytes = size_t(MPEG_BUFFER_WORDS) * 4;

// Keeps the unread bytes and the word before them (what a step back to a start code can need).
size_t _MPEG_KeepFrom(const MpegReader& r)
{
    const size_t at = std::min(r.bitPosition >> 3, r.validBytes);
    return at >= 4 ? at - 4 : 0;
}

}  // namespace

void MPEG_ResetReader(MpegStream* stream)
{
    MpegReader& r = stream->reader;
    r.buffer.assign(kDataBytes + MPEG_GUARD_BYTES, 0);
    r.bitPosition = 0;
    r.validBytes = 0;
    r.fileBytes = 0;
    r.endAppended = false;
}

int32_t MPEG_ReadFile(MpegStream* stream)
{
    MpegReader& r = stream->reader;
    if (stream->endOfData) return 0;
    const size_t keep = _MPEG_KeepFrom(r);
    const size_t kept = r.validBytes - keep;
    std::memmove(r.buffer.data(), r.buffer.data() + keep, kept);
    r.bitPosition -= keep * 8;
    r.validBytes = kept;
    const size_t room = size_t(MPEG_REFILL_WORDS) * 4 - std::min(kept, size_t(MPEG_REFILL_WORDS) * 4);
    size_t got = 0;
    if (stream->file && room > 0) got = std::fread(r.buffer.data() + kept, 1, room, stream->file);
    std::memset(r.buffer.data() + kept + got, 0, r.buffer.size() - kept - got);
    if (got == 0) {
        // The end of the file: a zero word and a sequence end code follow the data, so the play
        // always meets a sequence end; zeros follow them.
        stream->endOfData = true;
        std::memcpy(r.buffer.data() + kept, kEndCode, sizeof kEndCode);
        r.validBytes = kept + sizeof kEndCode;
        r.endAppended = true;
        return 0;
    }
    r.fileBytes += got;
    r.validBytes = kept + got;
    // The last data of a file that is not a whole number of words is padded with zero bytes.
    if (got < room) r.validBytes += (4 - r.fileBytes % 4) % 4;
    return 1;
}

void MPEG_FillBuffer(MpegStream* stream, uint32_t bytes)
{
    MpegReader& r = stream->reader;
    while (MPEG_BytesLeft(r) < bytes && !r.endAppended) MPEG_ReadFile(stream);
}

bool MPEG_AtEnd(const MpegStream* stream)
{
    return stream->reader.endAppended && (stream->reader.bitPosition >> 3) >= stream->reader.validBytes;
}

int32_t MPEG_NextStartCode(MpegStream* stream)
{
    MpegReader& r = stream->reader;
    r.bitPosition = (r.bitPosition + 7) & ~size_t(7);
    for (;;) {
        MPEG_Need(stream, 4);
        const size_t end = r.validBytes;
        size_t at = r.bitPosition >> 3;
        if (at + 3 > end) {
            r.bitPosition = std::min(at, end) * 8;
            if (r.endAppended) return MPEG_START_NONE;
            continue;
        }
        const uint8_t* b = r.buffer.data();
        // Stop three bytes before the end so that a prefix split by a refill is seen whole.
        while (at + 3 <= end) {
            if (b[at + 2] > 1) at += 3;
            else if (b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1) {
                r.bitPosition = at * 8;
                return MPEG_START_FOUND;
            } else ++at;
        }
        r.bitPosition = at * 8;
        if (r.endAppended) {
            r.bitPosition = end * 8;
            return MPEG_START_NONE;
        }
        MPEG_FillBuffer(stream, 4);
    }
}

static std::vector<uint8_t> _MPEG_ReadBytesUntilPrefix(MpegStream* stream, bool extra)
{
    std::vector<uint8_t> bytes;
    MpegReader& r = stream->reader;
    if (extra) {
        MPEG_Need(stream, 8);
        while (MPEG_GetBits(r, 1) == 1) {
            MPEG_Need(stream, 8);
            const uint8_t byte = uint8_t(MPEG_GetBits(r, 8));
            if (bytes.size() < MPEG_MAX_KEPT_BYTES) bytes.push_back(byte);
            if (MPEG_AtEnd(stream)) break;
        }
        return bytes;
    }
    for (;;) {
        MPEG_Need(stream, 8);
        if (MPEG_ShowBits(r, 24) == 1 || MPEG_AtEnd(stream)) break;
        const uint8_t byte = uint8_t(MPEG_GetBits(r, 8));
        if (bytes.size() < MPEG_MAX_KEPT_BYTES) bytes.push_back(byte);
    }
    return bytes;
}

std::vector<uint8_t> MPEG_ReadExtensionData(MpegStream* stream) { return _MPEG_ReadBytesUntilPrefix(stream, false); }
std::vector<uint8_t> MPEG_ReadExtraInfo(MpegStream* stream) { return _MPEG_ReadBytesUntilPrefix(stream, true); }
