// Files and folders: open, status, attributes, removal, folder searches and exclusive temporary
// files. Every name is a Windows-style name that goes through KRN_MapPath (KRN_Path.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/KRN_Types.h"

// File attribute bits with their Win32 values.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;          // no write permission for us
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;            // name begins with "."
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;         // a folder
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;            // a plain file with no other bit
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;   // the file does not exist

// What KRN_Stat reports of a file.
struct KrnFileInfo {
    bool isFolder = false;       // a folder
    bool readable = false;       // we may read it
    bool writable = false;       // we may write it
    uint64_t size = 0;           // bytes
    int64_t modified = 0;        // last change, seconds since 1970
    unsigned permissions = 0;    // permission bits (owner, group, others and the special bits)
    std::string path;            // the mapped path that was examined
};

FILE* KRN_FileOpen(const char* name, const char* mode);        // fopen of the mapped name; null on failure
int KRN_Stat(const char* name, KrnFileInfo* info);             // 0 and the info, or 1 when the file does not exist
int KRN_Access(const char* name, int mode);                    // access() of the mapped name (4 read, 2 write, 0 exists): 0 or the errno
DWORD GetFileAttributesA(LPCSTR name);                         // attribute bits, INVALID_FILE_ATTRIBUTES when missing
BOOL DeleteFileA(LPCSTR name);                                 // removes a file; FALSE and the last error on failure
int KRN_Remove(const char* name);                              // removes a file: 0, or the errno
int KRN_Rename(const char* from, const char* to);              // renames (replacing the target): 0, or the errno
int KRN_Chmod(const char* name, unsigned mode);                // sets POSIX permission bits: 0, or the errno
int KRN_MakeFolder(const char* name);                          // creates one folder (0755): 0, or the errno (EEXIST when present)
// The whole file into data: 0, or the errno; EFBIG (data empty) when it holds more than limit
// bytes, so that a file of any size cannot take all memory.
int KRN_ReadFile(const char* name, std::vector<unsigned char>& data, size_t limit = SIZE_MAX);
// Writes data as the whole new content of name atomically: into an exclusive temporary file in
// the same folder, flushed to disk, then renamed over name. 0, or the errno (name untouched).
int KRN_WriteFileAtomic(const char* name, const void* data, size_t size);
// Durable replacement: the bytes of a file reach the disk (stdio buffer flushed, then fsync), and
// the entries of a file's folder (a rename into it) reach the disk. 0, or the errno; a file system
// that cannot flush a folder counts as done.
int KRN_SyncFile(FILE* file);
int KRN_SyncFolderOf(const char* name);
// Removes the regular files of folder named prefix followed by the six letters or digits of an
// exclusive temporary file (below) that were last changed before this process started: what
// killed writers of earlier processes left behind. The number removed.
int KRN_RemoveStaleTempFiles(const char* folder, const char* prefix);
// Creates a new file only when no file of that name exists (O_EXCL), with the given permission
// bits, opened with the stdio mode ("w", "wb", "w+b"...). Null and errno EEXIST when it exists.
FILE* KRN_CreateNewFile(const char* name, unsigned permissions, const char* mode);

// Exclusive temporary files (mkstemp: the name is chosen and the file created in one step, so
// no other process can slip in between).
// Creates an empty file "<folder>/<prefix>XXXXXX" and stores its mapped path in path. The
// folder is chosen as the platform's _tempnam chooses it: the folder named by TMP when that is
// an existing folder, else the given folder (a Windows name, mapped), else TMPDIR, else "/tmp".
// Answers 0, or the errno (path then empty).
int KRN_TempFileName(const char* folder, const char* prefix, std::string& path);
// The same in exactly the given folder (no TMP preference), opened with mode "w+b"; null on failure.
FILE* KRN_CreateTempFile(const char* folder, const char* prefix, std::string& path);

// Folder searches in the Win32 form: a pattern "folder\*.*" (or any name with "*" and "?"),
// matched ignoring case, "*.*" matching every name as on Windows. "." and ".." are listed, as the
// platform lists them for every folder.
struct FILETIME {
    DWORD dwLowDateTime;                   // 100-ns intervals since 1601, low word
    DWORD dwHighDateTime;                  // high word
};
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;                // attribute bits
    FILETIME ftCreationTime;               // set to the last change time
    FILETIME ftLastAccessTime;             // set to the last change time
    FILETIME ftLastWriteTime;              // last change
    DWORD nFileSizeHigh;                   // size, high word
    DWORD nFileSizeLow;                    // size, low word
    DWORD dwReserved0;                     // 0
    DWORD dwReserved1;                     // 0
    char cFileName[MAX_PATH];              // the entry's name (truncated names are skipped)
    char cAlternateFileName[14];           // empty
};
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);  // first match, INVALID_HANDLE_VALUE when none
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);      // next match; FALSE (ERROR_NO_MORE_FILES) at the end
BOOL FindClose(HANDLE search);                                  // ends a search; FALSE for a stale handle
bool KRN_WildcardMatch(const char* pattern, const char* name);  // Win32 "*"/"?" match ignoring case
