/*
 * Holds the platform's shared state record, keeps the last-error word in it, and translates errno
 * values to Win32 codes.
 */
#include "platform/kernel/KRN_Error.h"

#include "platform/kernel/KRN_State.h"

#include <cerrno>

KrnState& KRN_State()
{
    // Allocated once and never deleted, so calls made while other statics are being destroyed
    // still find it.
    static KrnState* const state = new KrnState();
    return *state;
}

DWORD GetLastError() { return KRN_State().lastError; }

void SetLastError(DWORD code) { KRN_State().lastError = code; }

DWORD KRN_ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ERANGE:
    case ENAMETOOLONG: return ERROR_INSUFFICIENT_BUFFER;
    default: return ERROR_INVALID_PARAMETER;
    }
}
