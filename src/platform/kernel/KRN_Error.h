// The kernel module's last-error word, the Win32 GetLastError/SetLastError pair: set by the
// Win32-named calls of the kernel (and of other platform modules) when they fail.
#pragma once

#include "platform/kernel/KRN_Types.h"

DWORD GetLastError();              // the error code of the last failing platform call
void SetLastError(DWORD code);     // set the last-error word (platform modules and tests)
DWORD KRN_ErrorFromErrno(int err); // translate a POSIX errno into the Win32 code we report

// Sets the last-error word and answers the call's own failure value (FALSE, 0, null,
// INVALID_HANDLE_VALUE, ...): every failing return of the platform's Win32-named calls.
template <typename Answer>
Answer KRN_Fail(DWORD code, Answer failure)
{
    SetLastError(code);
    return failure;
}
