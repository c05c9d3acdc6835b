/*
 * Answers questions about the process, its user and its environment from the C library. The KRN_
 * functions that can fail report it by their result alone, while the Win32-named ones go through
 * KRN_Fail. Nothing is cached, so a change made by KRN_SetEnv shows in the next KRN_GetEnv.
 */
#include "platform/kernel/KRN_System.h"

#include <malloc.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kernel/KRN_Error.h"
#include "platform/kernel/KRN_Path.h"

const char* KRN_GetEnv(const char* name)
{
    if (!name || !*name)
        return nullptr;
    return std::getenv(name);
}

int KRN_SetEnv(const char* name, const char* value)
{
    if (!name || !*name || std::strchr(name, '='))
        return 1;
    if (!value)
        return ::unsetenv(name) == 0 ? 0 : 1;
    return ::setenv(name, value, 1) == 0 ? 0 : 1;
}

char* KRN_GetCwd(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return nullptr;
    if (!::getcwd(buffer, size)) {
        buffer[0] = '\0';
        return nullptr;
    }
    return buffer;
}

std::string KRN_GetCwd()
{
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        // ERANGE alone means a longer buffer may help. Sizes double from 4096, and 2 MiB is the
        // last one tried.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

int KRN_GetPid() { return static_cast<int>(::getpid()); }

static std::string _KRN_LoginName()
{
    std::vector<char> scratch(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // A user without an entry gives 0 with found null, hence both tests. The name lies in scratch,
    // so it is returned as a copy.
    if (::getpwuid_r(::geteuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    for (const char* variable : {"LOGNAME", "USER"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return std::string();
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size)
{
    if (!size) return KRN_Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::string name = _KRN_LoginName();
    if (name.empty()) return KRN_Fail(ERROR_FILE_NOT_FOUND, FALSE);
    // Counts the terminating null: a name of 4 letters needs 5, so a *size of 4 fails and becomes
    // 5.
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        return KRN_Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    std::memcpy(buffer, name.c_str(), needed);
    *size = needed;
    return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) return KRN_Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    info->dwMajorVersion = 4;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 1381;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

int KRN_ReturnFreeMemory()
{
    // 1 when memory went back to the system, else 0.
    return ::malloc_trim(0);
}
