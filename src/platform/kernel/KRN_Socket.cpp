/*
 * Queries or switches one descriptor through system calls that return at once, keeping nothing
 * between calls.
 */
#include "platform/kernel/KRN_Socket.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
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

int KRN_PeerHungUp(int descriptor)
{
    // Only POLLRDHUP has to be requested; poll reports POLLHUP, POLLERR and POLLNVAL unasked. It
    // shows a peer that merely stopped sending.
    pollfd watch{descriptor, POLLRDHUP, 0};
    int ready = 0;
    do
        ready = ::poll(&watch, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0 || (watch.revents & POLLNVAL)) return -1;
    return (watch.revents & (POLLRDHUP | POLLHUP | POLLERR)) ? 1 : 0;
}
