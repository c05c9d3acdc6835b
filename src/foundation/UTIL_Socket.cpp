#include "foundation/UTIL_Socket.h"

#include "platform/kernel/KRN_Socket.h"

int UTIL_FcntlSocket(uintptr_t socket, int request, int flags)
{
    switch (request) {
    case UTIL_F_GETFL:
        return 0;
    case UTIL_F_SETFL:
        // Without the bit this is the socket layer restoring the flags it read (always 0); the
        // mode is left as it is, which is what that caller relies on.
        if (flags & UTIL_O_NONBLOCK)
            return KRN_SetNonBlocking(static_cast<int>(socket), 1);
        return 0;
    default:
        return 1;
    }
}
