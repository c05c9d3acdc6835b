// The front of the reader: initialisation, opening a metafile into one of ten file slots with
// its input buffer, closing and termination.
#include <cstdio>
#include <cstring>

#include "cgmrt/rti/RTIP_Inquire.h"
#include "cgmrt/rti/RTIP_Reader.h"
#include "foundation/ERR_Error.h"
#include "platform/kernel/KRN_File.h"

// Sets up the reader's shared RTIP_State, fills its file slots and tears both down again. Opening
// runs in a fixed order: the file is inquired about, its encoding checked, its data loaded into a
// slot's input buffer, and the slot's callbacks and decoding state set to defaults. The slot index
// is then the handle for registering callbacks, parsing and closing. RTI_Initialize must succeed
// first, because slots are handed out only while the reader is initialised. Closing or terminating
// from inside a callback only marks the busy file, and the parse that is running releases it on
// its way out.
static const char* const _RTI_SOURCE = "RTI_OpenCgmFile";

// Returns 0 when the reader is ready and 1 when it is not. The initialized flag is set last, so a
// failed allocation leaves the reader uninitialised and a later call can start over.
int RTI_Initialize(RtiAllocFn allocate, RtiFreeFn release)
{
    RTIP_SetError(RTI_ERR_NONE);
    // A second initialisation without a termination in between starts from a clean state
    // rather than leaking the first one's buffers and files.
    if (RTIP_State.initialized) RTI_Terminate();
    // A parse still in progress (a callback initialising the reader again) keeps its file.
    if (RTIP_State.openCount > 0) return 1;
    RTIP_State.allocate = allocate;
    RTIP_State.release = release;
    // The array has one entry more than there are elements: the one at CGM_ELEMENT_COUNT counts
    // unknown elements, which RTI_SkippedCount returns for -1.
    for (uint32_t& count : RTIP_State.skipped) count = 0;
    RTIP_State.header = static_cast<CgmFileHeader*>(RTIP_Alloc(sizeof(CgmFileHeader)));
    if (!RTIP_State.header) return 1;
    std::memset(RTIP_State.header, 0, sizeof(CgmFileHeader));
    RTIP_State.dataBuffer = static_cast<uint8_t*>(RTIP_Alloc(RTIP_DATA_BUFFER_SIZE));
    if (!RTIP_State.dataBuffer) {
        // The header goes back and its pointer is cleared, so that a later termination does not
        // meet a stale pointer.
        RTIP_Free(RTIP_State.header);
        RTIP_State.header = nullptr;
        return 1;
    }
    RTIP_DataReset();
    // Reached only with openCount at 0, so no open file is lost by clearing the slots.
    for (CgmParseFile*& slot : RTIP_State.slots) slot = nullptr;
    RTIP_State.option = 0;
    RTIP_State.current = -1;
    RTIP_State.openCount = 0;
    CGM_GetTables(&RTIP_State.elements, &RTIP_State.enums);
    RTIP_State.decoders = RTIP_GetDecoders();
    RTIP_State.initialized = 1;
    return 0;
}

// Accepts 0 to 1023. A refused value leaves the earlier option in force, and both initialisation
// and termination set it back to 0.
int RTI_SetOption(int32_t value)
{
    if (value < 0 || value >= 1024) return RTIP_Fail(RTI_ERR_OPTION);
    RTIP_State.option = value;
    return 0;
}

const char* RTI_ErrorText(int32_t code)
{
    // Indexed by the code minus the first code, so the order must follow the codes without gaps:
    // 2008 gives index 8, "ten files are open". The entry for 2007 holds its place to keep the
    // later ones aligned.
    static const char* const texts[] = {
        "the file exists but cannot be read",                                       // 2000
        "the path is a directory, or no such file",                                 // 2001
        "option value outside 0 to 1023",                                           // 2002
        "memory allocation failed",                                                 // 2003
        "the file cannot be opened for binary reading",                             // 2004
        "a read of the file failed",                                                // 2005
        "neither binary nor clear text",                                            // 2006
        "",                                                                         // 2007
        "ten files are open",                                                       // 2008
        "file index outside 0 to 9",                                                // 2009
        "no open file at that index",                                               // 2010
        "element number outside 0 to 185",                                          // 2011
        "unknown element",                                                          // 2012
        "the element was refused by the drawing",                                   // 2013
        "data type or integer precision not known",                                 // 2014
        "parameter data exhausted, string continuation, string crossing into a missing partition",  // 2015
        "real precision code not known",                                            // 2016
        "a list or the element data buffer is full",                                // 2017
        "clear-text syntax error inside a structured data record",                  // 2018
        "structured data record type outside 1 to 22",                              // 2019
        "the data ended before END METAFILE",                                       // 2020
        "clear-text syntax error in an element's parameters",                       // 2021
        "not enough data left in a binary file",                                    // 2022
        "a read failed while refilling the buffer",                                 // 2023
        "the reading position could not be taken",                                  // 2024
        "the reading position could not be restored",                               // 2025
        "parse paused by a callback",                                               // 2026
    };
    // A code added after RTI_ERR_PAUSED needs a new table entry and a new upper bound here.
    if (code < RTI_ERR_NO_READ_RIGHTS || code > RTI_ERR_PAUSED) return "";
    return texts[code - RTI_ERR_NO_READ_RIGHTS];
}

// Codes outside 2000 to 2999 come back as -1. RTI_ParseFile takes this value before it closes the
// file and sets it again at the end, so the close does not hide the result of the parse.
int32_t RTI_GetError()
{
    return (LastErrorCode >= 2000 && LastErrorCode <= 2999) ? LastErrorCode : -1;
}

int32_t RTI_OpenCgmFile(const char* path, int32_t* encoding, int32_t* hasHeader)
{
    int32_t foundEncoding = 0;
    int32_t foundHeader = 0;
    uint64_t headerSize = 0;
    uint64_t fileSize = 0;
    const int failed = RTIP_InquireCgmFile(path, &foundEncoding, &foundHeader, &headerSize, &fileSize);
    // The findings are handed out before the failure checks, so a caller can see which encoding
    // was found even when the open is refused.
    if (encoding) *encoding = foundEncoding;
    if (hasHeader) *hasHeader = foundHeader;
    if (failed) return -1;
    if (foundEncoding != CGM_ENCODING_BINARY && foundEncoding != CGM_ENCODING_CLEAR_TEXT) {
        RTIP_SetError(RTI_ERR_ENCODING);
        RTIP_Message(_RTI_SOURCE, __LINE__,
                     foundEncoding == CGM_ENCODING_CHARACTER
                         ? "Unable to parse CGM Char encoded file '%s'.\nThe CGM encoding must be Clear Text or Binary."
                         : "Unable to determine CGM encoding for file '%s'.\nThe file is not a valid CGM file.",
                     path);
        return -1;
    }
    const int32_t file = RTI_OpenFileBuffer(path, headerSize, fileSize);
    if (file < 0) return -1;
    if (RTI_ResetFileState(file, foundEncoding)) {
        // The slot is already taken at this point, so the file has to go through the regular
        // close, which frees the buffer, the stream and the slot together.
        RTI_CloseFile(file);
        return -1;
    }
    return file;
}

// The slot and openCount change only after every step has succeeded. Each earlier failure frees
// what was acquired so far and leaves the slots as they were.
int32_t RTI_OpenFileBuffer(const char* path, uint64_t headerSize, uint64_t fileSize)
{
    int32_t slot = -1;
    if (RTIP_State.initialized && RTIP_State.openCount < RTI_MAX_FILES)
        for (int32_t i = 0; i < RTI_MAX_FILES && slot < 0; ++i)
            if (!RTIP_State.slots[i]) slot = i;
    if (slot < 0) {
        RTIP_SetError(RTI_ERR_TOO_MANY_FILES);
        RTIP_Message(_RTI_SOURCE, __LINE__, "Too many CGM files currently open for parsing.");
        return -1;
    }
    std::FILE* fp = KRN_FileOpen(path, "rb");
    if (!fp) {
        RTIP_SetError(RTI_ERR_OPEN);
        RTIP_Message(_RTI_SOURCE, __LINE__, "Unable to open CGM file '%s'.\nThe file failed opening for binary read.", path);
        return -1;
    }
    // The sizes are unsigned, so a header as long as the file or longer must give 0 instead of
    // wrapping: a size of 100 with a header of 120 gives 0.
    const uint64_t dataLength = fileSize > headerSize ? fileSize - headerSize : 0;
    // Data that fits is loaded whole; longer data starts with one full buffer and the rest is
    // counted in unread.
    const int32_t streaming = dataLength > RTIP_INPUT_BUFFER_SIZE ? 1 : 0;
    const size_t capacity = streaming ? RTIP_INPUT_BUFFER_SIZE : static_cast<size_t>(dataLength);
    // Empty data still asks for one byte, so that a null result can only mean a failed allocation.
    // The capacity stays 0.
    uint8_t* buffer = static_cast<uint8_t*>(RTIP_Alloc(capacity ? capacity : 1));
    if (!buffer) {
        RTIP_Message(_RTI_SOURCE, __LINE__, "Unable to obtain memory for parsing buffer.");
        std::fclose(fp);
        return -1;
    }
    const bool skipped = headerSize == 0 || std::fseek(fp, static_cast<long>(headerSize), SEEK_SET) == 0;
    const size_t got = skipped && capacity ? std::fread(buffer, 1, capacity, fp) : 0;
    // The expected count is known exactly, so a short read is a failure too, not only a stream
    // error.
    if (!skipped || got != capacity || std::ferror(fp)) {
        RTIP_SetError(RTI_ERR_READ);
        RTIP_Message(_RTI_SOURCE, __LINE__, "Unable to read CGM file '%s'.\nThe file failed a binary read request.", path);
        RTIP_Free(buffer);
        std::fclose(fp);
        return -1;
    }
    CgmParseFile* f = static_cast<CgmParseFile*>(RTIP_Alloc(sizeof(CgmParseFile)));
    if (!f) {
        RTIP_Message(_RTI_SOURCE, __LINE__, "Unable to obtain memory for data block.");
        RTIP_Free(buffer);
        std::fclose(fp);
        return -1;
    }
    // Zeroing also clears busy and closePending, which are not set below.
    std::memset(static_cast<void*>(f), 0, sizeof(CgmParseFile));
    f->buffer = buffer;
    f->capacity = capacity;
    f->position = 0;
    f->end = got;
    f->file = fp;
    f->headerSize = headerSize;
    f->dataLength = dataLength;
    // Offsets count from the start of the metafile data, without the header; the parse adds
    // headerSize when it seeks in the file.
    f->bufferOffset = 0;
    f->unread = dataLength - got;
    f->streaming = streaming;
    RTIP_State.slots[slot] = f;
    ++RTIP_State.openCount;
    return slot;
}

// Drops the callbacks and the passed-over hook, so it must run before any are registered. The
// buffer and the reading position are not touched.
int RTI_ResetFileState(int32_t file, int32_t encoding)
{
    if (file < 0 || file >= RTI_MAX_FILES || !RTIP_State.slots[file]) return 1;
    if (encoding != CGM_ENCODING_BINARY && encoding != CGM_ENCODING_CLEAR_TEXT) return 1;
    CgmParseFile* f = RTIP_State.slots[file];
    for (CgmCallback& cb : f->callbacks) cb = CgmCallback{CGM_CB_NONE, nullptr};
    f->passedOver = nullptr;
    f->encoding = encoding;
    f->state = CGM_DefaultDecodingState();
    return 0;
}

// The caller must have checked that the slot is filled and that no parse is reading from it.
static void _RTI_ReleaseFile(int32_t file)
{
    CgmParseFile* f = RTIP_State.slots[file];
    if (RTIP_State.current == file) RTIP_State.current = -1;
    RTIP_Free(f->buffer);
    if (f->file) std::fclose(f->file);
    RTIP_Free(f);
    RTIP_State.slots[file] = nullptr;
    --RTIP_State.openCount;
}

int RTI_CloseFile(int32_t file)
{
    if (file < 0 || file >= RTI_MAX_FILES) return RTIP_Fail(RTI_ERR_BAD_INDEX);
    CgmParseFile* f = RTIP_State.slots[file];
    if (!f) return RTIP_Fail(RTI_ERR_NOT_OPEN);
    // A callback that closes the file its own parse is reading would pull the buffer out from
    // under the decoder; the close is carried out when that parse returns.
    if (f->busy) {
        // The element loop sees this mark after the current element and stops; RTI_ParseFile then
        // lowers busy and calls this function again, which releases the file.
        f->closePending = 1;
        return 0;
    }
    _RTI_ReleaseFile(file);
    return 0;
}

void RTIP_ReleaseStateBuffers()
{
    RTIP_Free(RTIP_State.header);
    RTIP_Free(RTIP_State.dataBuffer);
    RTIP_State.header = nullptr;
    RTIP_State.dataBuffer = nullptr;
    // The floors go to 0 before the reset, because a reset goes back only as far as the floors.
    RTIP_State.dataFloor = 0;
    RTIP_State.extraFloor = 0;
    RTIP_DataReset();
}

int RTI_Terminate()
{
    // A file whose parse is in progress (a callback terminating the reader) is closed when
    // that parse returns.
    bool parsing = false;
    for (int32_t i = 0; i < RTI_MAX_FILES; ++i) {
        CgmParseFile* f = RTIP_State.slots[i];
        if (f && f->busy) {
            f->closePending = 1;
            parsing = true;
        } else if (f) {
            _RTI_ReleaseFile(i);
        }
    }
    // The callback that terminates still holds its element's data: the buffers go when the
    // parse returns.
    if (!parsing) RTIP_ReleaseStateBuffers();
    RTIP_State.option = 0;
    // The hooks stay while a pending file still has to be released through them.
    if (RTIP_State.openCount == 0) {
        // Idle files were released in the loop above, so a count of 0 means that no file is
        // waiting for its parse to return.
        RTIP_State.allocate = nullptr;
        RTIP_State.release = nullptr;
    }
    RTIP_State.current = -1;
    // With this at 0, the last parse to return knows that it must release the buffers kept above.
    RTIP_State.initialized = 0;
    return 0;
}
