// File tests, searches and path splitting. Every name goes through the platform's path mapping
// (Windows names onto the drive root, case-insensitive fall-back).
#pragma once

#include <cstddef>

constexpr int UTIL_ACCESS_MISSING = 2;   // UTIL_Access: the path does not exist
constexpr int UTIL_ACCESS_DENIED = 13;   // UTIL_Access: the asked access is refused

constexpr int UTIL_TEST_EXISTS = 1;      // UTIL_FileTest: the path exists
constexpr int UTIL_TEST_WRITABLE = 4;    // UTIL_FileTest: the path may be written
constexpr int UTIL_TEST_READABLE = 8;    // UTIL_FileTest: the path may be read
constexpr int UTIL_TEST_FOLDER = 16;     // UTIL_FileTest: the path is a folder

// 2 when the path does not exist, 13 when mode asks writing (2) of a read-only file or reading
// (4) of a file we may not read, else 0.
int UTIL_Access(const char* path, int mode);
int UTIL_FileTest(const char* path, int flags);  // 1 when every requested property (UTIL_TEST_*) holds, else 0
// Tries "./name", "./folder/name" and "$variable/folder/name" in this order and copies the first
// that exists and is readable into out (outSize bytes): 1 found, 0 not (out then empty).
int UTIL_FindFile(char* out, size_t outSize, const char* variable, const char* folder, const char* name);
// New (malloc) texts of the folder part with its separator, the base name and the extension
// (after the last "." past the last separator); an empty part is null, except that a path ending
// in "." gives an empty extension. Any out-parameter may be null. 1, or 0 (null path, no memory).
int UTIL_SplitPath(const char* path, char** folder, char** base, char** extension);
// Copies the part after the last "/" or "\" (the whole path when it has neither) into out:
// 0, or 1 when an argument is null or it does not fit (out then empty).
int UTIL_BaseName(const char* path, char* out, size_t outSize);
char* UTIL_GetCwd(char* buffer, size_t size);    // the buffer filled with the current folder; null when it does not fit
