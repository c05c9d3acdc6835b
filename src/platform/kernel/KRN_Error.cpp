#include "platform/kernel/KRN_Error.h"

#include <cerrno>

// One word for the whole program: the system is single-threaded, like the platform it was
// written for, so no per-thread copy is kept.
static DWORD _KRN_LastError = ERROR_SUCCESS;

DWORD GetLastError() { return _KRN_LastError; }

void SetLastError(DWORD code) { _KRN_LastError = code; }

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
