#include "platform/kernel/KRN_Socket.h"

#include <fcntl.h>
#include <sys/ioctl.h>

int KRN_SetNonBlocking(int descriptor, int on)
{
    int value = on ? 1 : 0;
    return ::ioctl(descriptor, FIONBIO, &value) == 0 ? 0 : -1;
}

int KRN_IsNonBlocking(int descriptor)
{
    int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0)
        return -1;
    return (flags & O_NONBLOCK) ? 1 : 0;
}
