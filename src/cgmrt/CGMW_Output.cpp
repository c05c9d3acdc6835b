// The CGM writer's output side: the writer state, the ten output slots, the byte buffers and the
// files behind them.
//
// A metafile is never written over its target directly. CGMW_Open creates a temporary file in the
// target's folder (exclusively, through the kernel module) and CGMW_Close renames it over the
// target only when every element of the file was written and the file reached the disk (the
// folder is flushed after the rename too).
// A save that fails half-way, or that the caller abandons with CGMW_CloseAll, removes the
// temporary file and leaves the drawing it was saving over untouched.
#include "cgmrt/CGMW_Writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/ERR_Error.h"
#include "platform/kernel/KRN_File.h"
#include "platform/kernel/KRN_Path.h"

namespace {

// The writer's one state (the system has one writer per process).
struct CgmWriterState {
    CgmwAllocFunc allocHook = nullptr;    // allocation hook, standard allocator when null
    CgmwReleaseFunc releaseHook = nullptr; // release hook, standard allocator when null
    CgmOutFile* slots[CGMW_MAX_FILES] = {}; // open output files
    int openCount = 0;                    // number of open slots
    int currentSlot = -1;                 // slot the element functions write to, -1 none
    int option = 0;                       // CGMW_SetOption's value (nothing reads it)
    const CgmElementRow* elements = nullptr; // shared element table
    const CgmEnumRow* enums = nullptr;    // shared enumeration keyword table
    int systemError = 0;                  // the errno of the system's last refusal, 0 for none
};

CgmWriterState g_writer;

} // namespace

// Record a failure in the program-wide last error word and answer 1 (the codec's failure).
int CGMW_SetError(int code) {
    LastErrorCode = code;
    return 1;
}

// Record a failure of an element on the current file: the file is then not committed on close.
int CGMW_FailElement(int code) {
    if (g_writer.currentSlot >= 0) {
        CgmOutFile* out = g_writer.slots[g_writer.currentSlot];
        if (out != nullptr && out->failCode == 0) out->failCode = code;
    }
    return CGMW_SetError(code);
}

void* CGMW_Alloc(size_t size) {
    void* p = g_writer.allocHook != nullptr ? g_writer.allocHook(size) : std::malloc(size);
    if (p == nullptr) CGMW_SetError(CGMW_ERR_NO_MEMORY);
    return p;
}

void CGMW_Free(void* pointer) {
    if (pointer == nullptr) return;
    if (g_writer.releaseHook != nullptr)
        g_writer.releaseHook(pointer);
    else
        std::free(pointer);
}

static int _CGMW_Finish(int slot, bool commit);

int CGMW_Init(CgmwAllocFunc alloc, CgmwReleaseFunc release) {
    // Files still open from an earlier use are abandoned (closed, their temporary files removed)
    // rather than leaked.
    for (int slot = 0; slot < CGMW_MAX_FILES; ++slot)
        if (g_writer.slots[slot] != nullptr) _CGMW_Finish(slot, false);
    LastErrorCode = -1;
    g_writer.systemError = 0;
    g_writer.allocHook = alloc;
    g_writer.releaseHook = release;
    g_writer.openCount = 0;
    g_writer.currentSlot = -1;
    g_writer.option = 0;
    CGM_GetTables(&g_writer.elements, &g_writer.enums);
    return 0;
}

int CGMW_SetOption(int value) {
    if (value < 0 || value >= 8) return CGMW_SetError(CGMW_ERR_OPTION);
    g_writer.option = value;
    return 0;
}

int CGMW_SystemError() {
    return g_writer.systemError;
}

// Keep the system's reason for a refusal (the first one of a save tells the most).
static void _CGMW_NoteSystemError(int error) {
    if (g_writer.systemError == 0) g_writer.systemError = error != 0 ? error : EIO;
}

int CGMW_GetError() {
    return (LastErrorCode >= 3000 && LastErrorCode <= 3999) ? LastErrorCode : -1;
}

const CgmElementRow* CGMW_ElementTable() {
    if (g_writer.elements == nullptr) CGM_GetTables(&g_writer.elements, &g_writer.enums);
    return g_writer.elements;
}

const CgmEnumRow* CGMW_EnumTable() {
    if (g_writer.enums == nullptr) CGM_GetTables(&g_writer.elements, &g_writer.enums);
    return g_writer.enums;
}

CgmOutFile* CGMW_CurrentFile() {
    if (g_writer.currentSlot < 0) return nullptr;
    return g_writer.slots[g_writer.currentSlot];
}

int CGMW_CurrentSlot() {
    return g_writer.currentSlot;
}

// The temporary file of a save is named after its target: "<name>.cgmw" and six letters or
// digits, so that the next save of the same drawing knows a killed save's leftover as its own.
// A name too long for the file system keeps its first part.
static std::string _CGMW_TempPrefix(const std::string& target) {
    constexpr size_t kLongestName = 240;
    const size_t slash = target.find_last_of('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > kLongestName) name.resize(kLongestName);
    return name + ".cgmw";
}

static std::string _CGMW_FolderOf(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string(1, '/') : target.substr(0, slash);
}

// Create the temporary file in the target's own folder, so that the final rename stays on one
// file system and replaces the target in one step. The file gets the permissions of the drawing
// it replaces (a private drawing stays private), or ordinary ones for a new drawing. Leftovers of
// saves of the same drawing that an earlier process did not finish go first.
static FILE* _CGMW_CreateTempBeside(const std::string& target, unsigned permissions, std::string& tempPath) {
    const std::string folder = _CGMW_FolderOf(target);
    const std::string prefix = _CGMW_TempPrefix(target);
    KRN_RemoveStaleTempFiles(folder.c_str(), prefix.c_str());
    FILE* file = KRN_CreateTempFile(folder.c_str(), prefix.c_str(), tempPath);
    if (file == nullptr) return nullptr;
    KRN_Chmod(tempPath.c_str(), permissions);
    return file;
}

// The default encoding state of a new metafile.
static void _CGMW_ResetState(CgmOutFile* out, int encoding) {
    out->encoding = encoding;
    out->state = CGM_DefaultDecodingState();
    out->realDigits = 4;
    out->vdcRealDigits = 4;
    out->defaultsFlag = 0;
    out->failCode = 0;
}

// Release an output file record and its buffers; the kernel file must already be closed.
static void _CGMW_ReleaseFile(CgmOutFile* out) {
    CGMW_Free(out->bufferStart);
    CGMW_Free(out->defaultsStart);
    out->~CgmOutFile();
    CGMW_Free(out);
}

int CGMW_Open(const char* path, int encoding) {
    if (encoding != CGM_ENCODING_BINARY && encoding != CGM_ENCODING_CLEAR_TEXT) {
        CGMW_SetError(CGMW_ERR_ENCODING);
        return -1;
    }
    int slot = -1;
    if (g_writer.openCount < CGMW_MAX_FILES) {
        for (int i = 0; i < CGMW_MAX_FILES; ++i) {
            if (g_writer.slots[i] == nullptr) {
                slot = i;
                break;
            }
        }
    }
    if (slot < 0) {
        CGMW_SetError(CGMW_ERR_TOO_MANY_FILES);
        return -1;
    }
    if (path == nullptr || path[0] == '\0') {
        CGMW_SetError(CGMW_ERR_CREATE);
        return -1;
    }

    void* memory = CGMW_Alloc(sizeof(CgmOutFile));
    if (memory == nullptr) return -1;
    CgmOutFile* out = new (memory) CgmOutFile();
    out->bufferStart = static_cast<unsigned char*>(CGMW_Alloc(CGMW_BUFFER_ALLOC));
    out->defaultsStart = static_cast<unsigned char*>(CGMW_Alloc(CGMW_DEFAULTS_ALLOC));
    if (out->bufferStart == nullptr || out->defaultsStart == nullptr) {
        _CGMW_ReleaseFile(out);
        return -1;
    }
    out->bufferPos = out->bufferStart;
    out->bufferEnd = out->bufferStart + CGMW_BUFFER_USED;
    out->defaultsPos = out->defaultsStart;
    out->defaultsEnd = out->defaultsStart + CGMW_DEFAULTS_USED;

    // The temporary file lives beside the target so that the final rename stays on one file
    // system and is atomic.
    out->targetPath = KRN_MapPath(path);
    // Replacing by rename needs only the folder's permission; refuse what a plain create for
    // writing would refuse, a folder or a write-protected file.
    KrnFileInfo info;
    const bool replacing = KRN_Stat(out->targetPath.c_str(), &info) == 0;
    if (replacing && (info.isFolder || !info.writable)) {
        _CGMW_NoteSystemError(info.isFolder ? EISDIR : EACCES);
        CGMW_SetError(CGMW_ERR_CREATE);
        _CGMW_ReleaseFile(out);
        return -1;
    }
    out->file = _CGMW_CreateTempBeside(out->targetPath, replacing ? info.permissions : 0644u, out->tempPath);
    if (out->file == nullptr) {
        _CGMW_NoteSystemError(errno);
        CGMW_SetError(CGMW_ERR_CREATE);
        _CGMW_ReleaseFile(out);
        return -1;
    }
    _CGMW_ResetState(out, encoding);
    g_writer.slots[slot] = out;
    ++g_writer.openCount;
    return slot;
}

int CGMW_Select(int slot) {
    if (slot < 0 || slot >= CGMW_MAX_FILES) return CGMW_SetError(CGMW_ERR_SLOT);
    CgmOutFile* out = g_writer.slots[slot];
    if (out == nullptr || out->bufferStart == nullptr || out->defaultsStart == nullptr)
        return CGMW_SetError(CGMW_ERR_NO_FILE);
    g_writer.currentSlot = slot;
    return 0;
}

// Write the buffered bytes of one output file to its kernel file.
static int _CGMW_WriteOut(CgmOutFile* out) {
    if (out->bufferStart == nullptr || out->file == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    const size_t count = static_cast<size_t>(out->bufferPos - out->bufferStart);
    if (count == 0) return 0;
    const size_t written = std::fwrite(out->bufferStart, 1, count, out->file);
    out->bufferPos = out->bufferStart;
    if (written != count) {
        _CGMW_NoteSystemError(errno);
        if (out->failCode == 0) out->failCode = CGMW_ERR_WRITE;
        return CGMW_SetError(CGMW_ERR_WRITE);
    }
    return 0;
}

int CGMW_Flush(int slot) {
    if (slot < 0 || slot >= CGMW_MAX_FILES || g_writer.slots[slot] == nullptr)
        return CGMW_SetError(CGMW_ERR_NO_FILE);
    return _CGMW_WriteOut(g_writer.slots[slot]);
}

// Close a slot's file, commit it over the target when it is whole, else discard it; then free
// the slot. Answers 0 when the target now holds the new metafile.
static int _CGMW_Finish(int slot, bool commit) {
    CgmOutFile* out = g_writer.slots[slot];
    if (g_writer.currentSlot == slot) g_writer.currentSlot = -1;
    int result = 0;
    int code = 0;
    if (commit) {
        if (out->failCode != 0) {
            code = out->failCode;
        } else if (out->defaultsFlag != 0) {
            // The collected defaults were never written: the metafile would be incomplete.
            code = CGMW_ERR_DEFAULTS_FULL;
        } else if (_CGMW_WriteOut(out) != 0) {
            code = CGMW_ERR_WRITE;
        }
    }
    // The new content reaches the disk before it replaces the old one: after a power cut the
    // drawing is either the old file or the whole new one.
    if (commit && code == 0) {
        const int synced = KRN_SyncFile(out->file);
        if (synced != 0) {
            _CGMW_NoteSystemError(synced);
            code = CGMW_ERR_WRITE;
        }
    }
    if (std::fclose(out->file) != 0 && code == 0) {
        _CGMW_NoteSystemError(errno);
        code = CGMW_ERR_WRITE;
    }
    out->file = nullptr;
    if (commit && code == 0) {
        const int renamed = KRN_Rename(out->tempPath.c_str(), out->targetPath.c_str());
        if (renamed != 0) {
            _CGMW_NoteSystemError(renamed);
            code = CGMW_ERR_WRITE;
        } else {
            KRN_SyncFolderOf(out->targetPath.c_str());
        }
    }
    if (!commit || code != 0) {
        KRN_Remove(out->tempPath.c_str());
        if (commit) result = CGMW_SetError(code);
    }
    _CGMW_ReleaseFile(out);
    g_writer.slots[slot] = nullptr;
    --g_writer.openCount;
    return result;
}

int CGMW_Close(int slot) {
    if (slot < 0 || slot >= CGMW_MAX_FILES) return CGMW_SetError(CGMW_ERR_SLOT);
    if (g_writer.slots[slot] == nullptr) {
        if (g_writer.currentSlot == slot) g_writer.currentSlot = -1;
        return CGMW_SetError(CGMW_ERR_NO_FILE);
    }
    return _CGMW_Finish(slot, true);
}

int CGMW_CloseAll() {
    for (int slot = 0; slot < CGMW_MAX_FILES; ++slot) {
        if (g_writer.slots[slot] != nullptr) _CGMW_Finish(slot, false);
    }
    g_writer.option = 0;
    g_writer.openCount = 0;
    g_writer.allocHook = nullptr;
    g_writer.releaseHook = nullptr;
    g_writer.currentSlot = -1;
    return 0;
}

// Collect bytes of a binary defaults replacement.
static int _CGMW_PutDefaultsBytes(CgmOutFile* out, const unsigned char* bytes, size_t n) {
    if (static_cast<size_t>(out->defaultsEnd - out->defaultsPos) < n)
        return CGMW_FailElement(CGMW_ERR_DEFAULTS_FULL);
    std::memcpy(out->defaultsPos, bytes, n);
    out->defaultsPos += n;
    return 0;
}

int CGMW_PutDefaultsBytes(const void* bytes, size_t n) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    return _CGMW_PutDefaultsBytes(out, static_cast<const unsigned char*>(bytes), n);
}

bool CGMW_Writing() {
    const CgmOutFile* out = CGMW_CurrentFile();
    return out != nullptr && out->dryRun == 0;
}

int CGMW_PutBytes(const void* bytes, size_t n) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    // Most calls are a few bytes into a buffer with room: copied at once, with no flush due.
    const size_t room = static_cast<size_t>(out->bufferEnd - out->bufferPos);
    if (CGMW_WritesStraight(out) && room >= CGMW_FLUSH_MARGIN && room >= n) {
        std::memcpy(out->bufferPos, bytes, n);
        out->bufferPos += n;
        return 0;
    }
    if (out->capture != nullptr) {
        const unsigned char* from = static_cast<const unsigned char*>(bytes);
        out->capture->insert(out->capture->end(), from, from + n);
        return 0;
    }
    if (out->dryRun != 0) {
        // Checking only: count what the defaults buffer would have to hold.
        if (out->defaultsFlag != 0) {
            if (out->dryCount + n > static_cast<size_t>(out->defaultsEnd - out->defaultsPos))
                return CGMW_FailElement(CGMW_ERR_DEFAULTS_FULL);
            out->dryCount += n;
        }
        return 0;
    }
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    if (out->defaultsFlag != 0) return _CGMW_PutDefaultsBytes(out, from, n);
    // Flush early so that small values never straddle two writes.
    if (out->bufferEnd - out->bufferPos < CGMW_FLUSH_MARGIN) {
        if (_CGMW_WriteOut(out) != 0) return 1;
    }
    while (n > 0) {
        size_t space = static_cast<size_t>(out->bufferEnd - out->bufferPos);
        if (space == 0) {
            if (_CGMW_WriteOut(out) != 0) return 1;
            space = static_cast<size_t>(out->bufferEnd - out->bufferPos);
        }
        const size_t take = n < space ? n : space;
        std::memcpy(out->bufferPos, from, take);
        out->bufferPos += take;
        from += take;
        n -= take;
    }
    return 0;
}
