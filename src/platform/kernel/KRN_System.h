// Environment, current folder, the user's login name, the system version, the process id, and
// free memory given back.
#pragma once

#include <cstddef>
#include <string>

#include "platform/kernel/KRN_Types.h"

const char* KRN_GetEnv(const char* name);                 // the variable's value (the environment's own text) or null
int KRN_SetEnv(const char* name, const char* value);      // sets (value null: removes) a variable: 0, or 1 for a bad name
char* KRN_GetCwd(char* buffer, size_t size);              // current folder into buffer; null when it does not fit
std::string KRN_GetCwd();                                 // current folder, empty when unknown
int KRN_GetPid();                                         // this process's identifier
// Gives the memory the allocator holds free back to the system (after a long text was handled,
// whose copies would otherwise keep the process large); 1 when some went back.
int KRN_ReturnFreeMemory();

// The login name of the user (from the password database, else LOGNAME or USER). size holds
// the buffer's size on entry and the length written plus the terminator on success; when the
// buffer is too small it answers FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);

// The system version record, Win32 layout (the caller sets dwOSVersionInfoSize).
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;     // sizeof(OSVERSIONINFOA), set by the caller
    DWORD dwMajorVersion;          // 4
    DWORD dwMinorVersion;          // 0
    DWORD dwBuildNumber;           // 1381
    DWORD dwPlatformId;            // VER_PLATFORM_WIN32_NT
    char szCSDVersion[128];        // "" (no service-pack text)
};
constexpr DWORD VER_PLATFORM_WIN32s = 0;           // Win32s on 16-bit Windows
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;    // the consumer line
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;         // the NT line
// Fills a fixed version, NT 4.0 build 1381: never NT 3.51, whose pen styles the drawing driver
// would otherwise emulate. FALSE when the record is null or its size field is too small.
BOOL GetVersionExA(OSVERSIONINFOA* info);
