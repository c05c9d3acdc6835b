// The reader's state, its memory (allocation hooks, element data) and the input buffer of each
// open file: whole metafiles up to 65,536 bytes, larger ones streamed through a buffer of that size.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "cgmrt/rti/RTIP_Reader.h"
#include "foundation/ERR_Error.h"

// Holds the one reader state that the functions here share: memory hooks, element data and the
// current file. Element data goes into a fixed buffer first and then into separate blocks, so
// earlier reservations keep their addresses. For a streamed file, bufferOffset + position is the
// reading offset in the data; refilling, seeking and skipping all have to keep that sum true,
// because marks are made from it.
RtipReaderState RTIP_State;

void RTIP_SetError(int32_t code)
{
    LastErrorCode = code;
}

void RTIP_Message(const char* source, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A va_list can be walked once, so the measuring pass takes a copy and the writing pass the
    // original.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    ERR_Push(text.c_str(), ERR_SEVERITY_ERROR, source, line);
}

// Requests above INT32_MAX are refused before an allocator is asked. malloc gets at least 1 byte,
// since malloc(0) may answer null and would look like a failure here.
void* RTIP_Alloc(size_t size)
{
    void* memory = nullptr;
    if (size <= static_cast<size_t>(INT32_MAX))
        memory = RTIP_State.allocate ? RTIP_State.allocate(size) : std::malloc(size ? size : 1);
    if (!memory) {
        RTIP_Message("RTIP_Buffer", __LINE__, "Memory allocation failed with request for %lld bytes.",
                     static_cast<long long>(size));
        RTIP_SetError(RTI_ERR_MEMORY);
    }
    return memory;
}

// Memory goes back through the release hook when one is set, so the two hooks have to be set as a
// pair.
void RTIP_Free(void* pointer)
{
    if (!pointer) return;
    if (RTIP_State.release)
        RTIP_State.release(pointer);
    else
        std::free(pointer);
}

void RTIP_DataDropBlocks()
{
    RTIP_State.dataExtra.resize(RTIP_State.extraFloor);
}

// 13 bytes become (13 + 7) & ~7 = 16. A size of 0 still gets an address, from the first buffer or
// as a block of 8 bytes, so null means failure and not emptiness.
void* RTIP_DataReserveBlock(size_t size)
{
    // Reservations are multiples of 8 so that every record placed there is aligned.
    const size_t rounded = (size + 7) & ~static_cast<size_t>(7);
    if (rounded < size || rounded > static_cast<size_t>(INT32_MAX)) {
        RTIP_SetError(RTI_ERR_TOO_LARGE);
        return nullptr;
    }
    if (RTIP_State.dataBuffer && RTIP_DATA_BUFFER_SIZE - RTIP_State.dataUsed >= rounded) {
        void* at = RTIP_State.dataBuffer + RTIP_State.dataUsed;
        RTIP_State.dataUsed += rounded;
        return at;
    }
    // The first block is full: a block of its own keeps earlier reservations where they are.
    uint8_t* block = new (std::nothrow) uint8_t[rounded ? rounded : 8];
    if (!block) {
        RTIP_SetError(RTI_ERR_TOO_LARGE);
        return nullptr;
    }
    RTIP_State.dataExtra.emplace_back(block);
    return block;
}

int RTIP_Refill(size_t* kept, int32_t* refilled)
{
    if (kept) *kept = 0;
    if (refilled) *refilled = 0;
    CgmParseFile* f = RTIP_CurrentFile();
    if (!f || !f->streaming) return 0;
    if (f->unread == 0) {
        if (f->encoding == CGM_ENCODING_BINARY) return RTIP_Fail(RTI_ERR_SHORT_DATA);
        return 0;
    }
    const size_t keep = f->end - f->position;
    // The unread tail and its new place can overlap, hence memmove. With a full buffer of 65,536
    // bytes and position 65,000, 536 bytes are kept and up to 65,000 are read behind them.
    if (keep && f->position) std::memmove(f->buffer, f->buffer + f->position, keep);
    // Must come before position is reset below, or the offset of the buffer in the data would lose
    // the bytes already used.
    f->bufferOffset += f->position;
    const uint64_t room = f->capacity - keep;
    const size_t want = static_cast<size_t>(f->unread < room ? f->unread : room);
    const size_t got = want ? std::fread(f->buffer + keep, 1, want, f->file) : 0;
    f->position = 0;
    f->end = keep + got;
    f->unread -= got;
    if (kept) *kept = keep;
    if (got != want || std::ferror(f->file)) return RTIP_Fail(RTI_ERR_REFILL);
    if (refilled) *refilled = 1;
    return 0;
}

int RTIP_EnsureBytes(size_t n, int32_t* refilled)
{
    if (refilled) *refilled = 0;
    CgmParseFile* f = RTIP_CurrentFile();
    if (!f) return RTIP_Fail(RTI_ERR_NOT_OPEN);
    if (RTIP_Available(f) >= n) return 0;
    if (f->streaming && f->unread > 0 && RTIP_Refill(nullptr, refilled)) return 1;
    // Clear text may end with fewer bytes than the look-ahead asks for, so a shortage there is
    // left to the parser; in binary it is an error.
    if (f->encoding == CGM_ENCODING_CLEAR_TEXT) return 0;
    if (RTIP_Available(f) < n) return RTIP_Fail(RTI_ERR_SHORT_DATA);
    return 0;
}

int RTIP_Tell(RtipMark* mark)
{
    CgmParseFile* f = RTIP_CurrentFile();
    if (!f || !mark) return RTIP_Fail(RTI_ERR_TELL);
    mark->offset = f->bufferOffset + f->position;
    return 0;
}

int RTIP_Seek(const RtipMark* mark)
{
    CgmParseFile* f = RTIP_CurrentFile();
    if (!f || !mark) return RTIP_Fail(RTI_ERR_SEEK);
    // Within the buffer a seek is a move of the reading position; otherwise the file is
    // positioned at the mark and the buffer filled from there.
    if (mark->offset >= f->bufferOffset && mark->offset <= f->bufferOffset + f->end) {
        f->position = static_cast<size_t>(mark->offset - f->bufferOffset);
        return 0;
    }
    if (!f->streaming || mark->offset > f->dataLength) return RTIP_Fail(RTI_ERR_SEEK);
    const uint64_t at = f->headerSize + mark->offset;
    if (at > static_cast<uint64_t>(INT64_MAX) || std::fseek(f->file, static_cast<long>(at), SEEK_SET) != 0)
        return RTIP_Fail(RTI_ERR_SEEK);
    f->position = 0;
    // With the buffer marked empty, the refill keeps no old bytes and reads from the mark on.
    f->end = 0;
    f->bufferOffset = mark->offset;
    f->unread = f->dataLength - mark->offset;
    return RTIP_Refill(nullptr, nullptr);
}

int RTIP_SkipBytes(uint64_t n)
{
    CgmParseFile* f = RTIP_CurrentFile();
    if (!f) return RTIP_Fail(RTI_ERR_NOT_OPEN);
    while (n > 0) {
        if (RTIP_Available(f) == 0) {
            if (!f->streaming || f->unread == 0) return RTIP_Fail(RTI_ERR_SHORT_DATA);
            if (RTIP_Refill(nullptr, nullptr)) return 1;
            continue;
        }
        const size_t step = RTIP_Available(f) < n ? RTIP_Available(f) : static_cast<size_t>(n);
        f->position += step;
        n -= step;
    }
    return 0;
}
