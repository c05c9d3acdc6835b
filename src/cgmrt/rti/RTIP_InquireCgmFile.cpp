// The look at a file before it is opened: does it exist, can it be read, which CGM encoding
// does it use and is a "srcdocid" text header in front of the metafile.
#include <cstdio>
#include <cstring>

#include "cgmrt/rti/RTIP_Inquire.h"
#include "cgmrt/rti/RTIP_Reader.h"
#include "foundation/UTIL_File.h"
#include "platform/kernel/KRN_File.h"

// Checks that a path can be read, loads the first RTIP_INQUIRE_SIZE bytes and looks there for the
// start of a metafile. The offset where the detector matches becomes the header size, and 560 or
// 800 leads on to copying the text header into the shared RTIP_State.header. Failures push a
// message and return 1. A file with no recognised start still returns 0 with encoding 0, so
// callers must check the encoding too.
static const char* const _RTIP_SOURCE = "RTIP_InquireCgmFile";

// Folds ASCII letters on both sides; the caller must ensure that n bytes are readable in each.
static int _RTIP_EqualNoCase(const uint8_t* bytes, const char* word, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = bytes[i];
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        uint8_t w = static_cast<uint8_t>(word[i]);
        if (w >= 'a' && w <= 'z') w = static_cast<uint8_t>(w - 'a' + 'A');
        if (c != w) return 0;
    }
    return 1;
}

// Tests only the given position and leaves encoding untouched on 0, so the inquiry can call it
// offset after offset.
int RTIP_DetectEncoding(const uint8_t* bytes, size_t available, int32_t* encoding)
{
    // As a big-endian header word, 0x0020 to 0x003F is class 0, element 1 (BEGIN METAFILE) with
    // length bits 0 to 31: 0x002A >> 5 is 1 and 0x2A & 0x1F is 10.
    if (available >= 2 && bytes[0] == 0x00 && bytes[1] >= 0x20 && bytes[1] <= 0x3F) {
        *encoding = CGM_ENCODING_BINARY;
        return 1;
    }
    if (available < 4) return 0;
    if (_RTIP_EqualNoCase(bytes, "BEGM", 4)) {
        *encoding = CGM_ENCODING_CLEAR_TEXT;
        return 1;
    }
    if (bytes[0] == '0' && bytes[1] == ' ' && bytes[2] == 0x1B && bytes[3] == '\\') {
        *encoding = CGM_ENCODING_CHARACTER;
        return 1;
    }
    return 0;
}

static void _RTIP_CopyField(char* out, const uint8_t* in, size_t length)
{
    // A field that fills its whole width has no NUL, so out needs length + 1 bytes.
    size_t n = 0;
    while (n < length && in[n]) ++n;
    std::memcpy(out, in, n);
    out[n] = '\0';
}

void RTIP_ReadFileHeader(const uint8_t* bytes, int32_t size, int32_t* hasHeader)
{
    if (!_RTIP_EqualNoCase(bytes, "srcdocid", 8)) return;
    *hasHeader = 1;
    CgmFileHeader* h = RTIP_State.header;
    // hasHeader is already 1 here, so the header is reported even when there is no record to fill.
    if (!h) return;
    h->size = size;
    char* const fields[6] = {h->field1, h->field2, h->field3, h->field4, h->field5, h->field6};
    for (int i = 0; i < 6; ++i) _RTIP_CopyField(fields[i], bytes + 80 * i, 80);
    // The last field takes the rest of the block: 480 + 80 = 560 or 480 + 320 = 800.
    _RTIP_CopyField(h->field7, bytes + 480, size == 800 ? 320 : 80);
}

int RTIP_InquireCgmFile(const char* path, int32_t* encoding, int32_t* hasHeader, uint64_t* headerSize,
                        uint64_t* fileSize)
{
    *encoding = 0;
    *hasHeader = 0;
    *headerSize = 0;
    *fileSize = 0;
    if (UTIL_FileTest(path, UTIL_TEST_FOLDER)) {
        RTIP_SetError(RTI_ERR_NO_FILE);
        RTIP_Message(_RTIP_SOURCE, __LINE__, "Unable to open '%s', it is a directory.", path ? path : "");
        return 1;
    }
    if (!UTIL_FileTest(path, UTIL_TEST_READABLE | UTIL_TEST_EXISTS)) {
        const bool exists = UTIL_FileTest(path, UTIL_TEST_EXISTS) != 0;
        RTIP_SetError(exists ? RTI_ERR_NO_READ_RIGHTS : RTI_ERR_NO_FILE);
        RTIP_Message(_RTIP_SOURCE, __LINE__,
                     exists ? "Unable to open CGM file '%s'.\nThe user has no read rights."
                            : "Unable to open CGM file '%s'.\nThe file does not exist.",
                     path ? path : "");
        return 1;
    }
    std::FILE* file = KRN_FileOpen(path, "rb");
    if (!file) {
        RTIP_SetError(RTI_ERR_OPEN);
        RTIP_Message(_RTIP_SOURCE, __LINE__, "Unable to open CGM file '%s'.\nThe file failed opening for binary read.", path);
        return 1;
    }
    uint8_t* bytes = static_cast<uint8_t*>(RTIP_Alloc(RTIP_INQUIRE_SIZE));
    if (!bytes) {
        RTIP_Message(_RTIP_SOURCE, __LINE__, "Unable to obtain memory for inquire buffer.");
        std::fclose(file);
        return 1;
    }
    const size_t got = std::fread(bytes, 1, RTIP_INQUIRE_SIZE, file);
    // An empty file also gives 0 bytes but no stream error; it passes on and ends with encoding 0.
    if (got == 0 && std::ferror(file)) {
        RTIP_SetError(RTI_ERR_READ);
        RTIP_Message(_RTIP_SOURCE, __LINE__, "Unable to read CGM file '%s'.\nThe file failed a binary read request.", path);
        std::fclose(file);
        RTIP_Free(bytes);
        return 1;
    }
    std::fclose(file);
    KrnFileInfo info;
    // If this call fails, fileSize stays 0 and the inquiry still succeeds.
    if (KRN_Stat(path, &info) == 0) *fileSize = info.size;

    int32_t found = 0;
    // A "srcdocid" header is a text block of 560 or 800 bytes; its fields are padded with NULs,
    // and a NUL followed by a blank or digit would look like a binary start, so the two header
    // sizes are tried before the scan.
    if (got >= 8 && _RTIP_EqualNoCase(bytes, "srcdocid", 8)) {
        for (const size_t at : {static_cast<size_t>(560), static_cast<size_t>(800)}) {
            // The test at < got keeps got - at from wrapping around, and found keeps a match at
            // 560 from being replaced by one at 800.
            if (!found && at < got && RTIP_DetectEncoding(bytes + at, got - at, encoding)) {
                *headerSize = at;
                found = 1;
            }
        }
    }
    if (!found && got >= 4) {
        // The first match wins: a metafile at the very start gives headerSize 0, and three blanks
        // before "BEGMF" give 3.
        for (size_t at = 0; at < got; ++at) {
            if (RTIP_DetectEncoding(bytes + at, got - at, encoding)) {
                *headerSize = at;
                break;
            }
        }
    }
    // The scan can also stop at 560 or 800 without a text header, so RTIP_ReadFileHeader checks
    // for "srcdocid" itself.
    if (*headerSize == 560 || *headerSize == 800)
        RTIP_ReadFileHeader(bytes, static_cast<int32_t>(*headerSize), hasHeader);
    RTIP_Free(bytes);
    return 0;
}
