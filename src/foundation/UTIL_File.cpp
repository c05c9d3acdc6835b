/*
 * Tests files for access, searches a few fixed places for a file, and splits paths into parts. The
 * tests and the search rest on UTIL_Access, and results for caller buffers are written whole or
 * not at all. Both "/" and "\" count as separators when a path is split.
 */
#include "foundation/UTIL_File.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/UTIL_Env.h"
#include "foundation/UTIL_String.h"
#include "platform/kernel/KRN_File.h"
#include "platform/kernel/KRN_System.h"

int UTIL_Access(const char* path, int mode)
{
    if (!path)
        return UTIL_ACCESS_MISSING;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return UTIL_ACCESS_MISSING;
    // Mode is a set of bits: 2 asks for writing, 4 for reading, and 0 only whether the path
    // exists.
    if ((mode & 2) && (attributes & FILE_ATTRIBUTE_READONLY))
        return UTIL_ACCESS_DENIED;
    // Unlike the platform this was written for, a file here can exist and still be unreadable;
    // a caller asking for reading must hear that before it tries.
    if ((mode & 4) && KRN_Access(path, 4) != 0)
        return UTIL_ACCESS_DENIED;
    return 0;
}

int UTIL_FileTest(const char* path, int flags)
{
    if (!path || !*path)
        return 0;
    if (flags & UTIL_TEST_FOLDER) {
        KrnFileInfo info;
        if (KRN_Stat(path, &info) != 0 || !info.isFolder)
            return 0;
    }
    int mode = 0;
    if (flags & UTIL_TEST_READABLE)
        mode |= 4;
    if (flags & UTIL_TEST_WRITABLE)
        mode |= 2;
    return UTIL_Access(path, mode) == 0 ? 1 : 0;
}

static bool _UTIL_CopyOut(const std::string& text, char* out, size_t outSize)
{
    // The extra 1 is for the closing null: "abc" needs an outSize of 4. On refusal the buffer is
    // left untouched.
    if (!out || text.size() + 1 > outSize)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

int UTIL_FindFile(char* out, size_t outSize, const char* variable, const char* folder, const char* name)
{
    if (out && outSize > 0)
        out[0] = '\0';
    if (!out || !name)
        return 0;
    // The order of the candidates is their priority: the current folder, then the subfolder under
    // it, then the subfolder under the variable's value. Without a folder only the first is tried,
    // and the variable is ignored.
    std::string candidates[3];
    int count = 0;
    candidates[count++] = std::string("./") + name;
    if (folder)
        candidates[count++] = std::string("./") + folder + "/" + name;
    const char* root = variable ? KRN_GetEnv(variable) : nullptr;
    if (root && folder)
        candidates[count++] = std::string(root) + "/" + folder + "/" + name;
    for (int i = 0; i < count; ++i) {
        if (UTIL_Access(candidates[i].c_str(), 4) == 0) {
            if (_UTIL_CopyOut(candidates[i], out, outSize))
                return 1;
            break;  // found but too long for the caller's buffer: report it as not found
        }
    }
    if (outSize > 0)
        out[0] = '\0';
    return 0;
}

static bool _UTIL_IsSeparator(char c) { return c == '/' || c == '\\'; }

// A new copy of [start, end), or null for an empty part; *failed is set when memory runs out.
static char* _UTIL_Part(const char* start, const char* end, bool keepEmpty, bool* failed)
{
    if (start == end && !keepEmpty)
        return nullptr;
    std::string part(start, end);
    char* copy = UTIL_StrDup(part.c_str());
    if (!copy)
        *failed = true;
    return copy;
}

int UTIL_SplitPath(const char* path, char** folder, char** base, char** extension)
{
    if (folder)
        *folder = nullptr;
    if (base)
        *base = nullptr;
    if (extension)
        *extension = nullptr;
    if (!path)
        return 0;
    const char* end = path + std::strlen(path);
    const char* leaf = path;
    for (const char* p = path; *p; ++p)
        if (_UTIL_IsSeparator(*p))
            leaf = p + 1;
    const char* dot = nullptr;
    // The search starts at the leaf, so a dot in a folder name is not taken for an extension. The
    // last dot wins: "a/b.c.d" gives "a/", "b.c" and "d".
    for (const char* p = leaf; *p; ++p)
        if (*p == '.')
            dot = p;
    bool failed = false;
    char* folderPart = _UTIL_Part(path, leaf, false, &failed);
    char* basePart = _UTIL_Part(leaf, dot ? dot : end, false, &failed);
    // An empty extension is kept as an empty text, so "b." differs from "b", whose extension is
    // null. For ".x" the base is null and the extension "x".
    char* extensionPart = dot ? _UTIL_Part(dot + 1, end, true, &failed) : nullptr;
    // The shared flag is needed because a null part may simply be empty. If any copy failed, the
    // others are freed and the caller's pointers stay null.
    if (failed) {
        std::free(folderPart);
        std::free(basePart);
        std::free(extensionPart);
        return 0;
    }
    if (folder)
        *folder = folderPart;
    else
        std::free(folderPart);
    if (base)
        *base = basePart;
    else
        std::free(basePart);
    if (extension)
        *extension = extensionPart;
    else
        std::free(extensionPart);
    return 1;
}

// Answers 0 for success, the reverse of UTIL_SplitPath. The extension is kept, so "a/b.c" gives
// "b.c", and a path ending in a separator gives an empty text with success. The output is cleared
// first, so it must not overlap the path.
int UTIL_BaseName(const char* path, char* out, size_t outSize)
{
    if (out && outSize > 0)
        out[0] = '\0';
    if (!path || !out)
        return 1;
    const char* leaf = path;
    for (const char* p = path; *p; ++p)
        if (_UTIL_IsSeparator(*p))
            leaf = p + 1;
    return _UTIL_CopyOut(leaf, out, outSize) ? 0 : 1;
}

char* UTIL_GetCwd(char* buffer, size_t size) { return KRN_GetCwd(buffer, size); }
