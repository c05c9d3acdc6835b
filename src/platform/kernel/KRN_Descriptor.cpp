/*
 * Wraps the POSIX calls on plain descriptors so that a signal does not show up as a failure:
 * reading, writing and waiting start again after EINTR. Reading makes one successful call and may
 * return less than asked, while writing loops until everything is out. Opening by name goes
 * through KRN_MapPath first.
 */
#include "platform/kernel/KRN_Descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/kernel/KRN_Path.h"

long KRN_ReadDescriptor(int descriptor, void* buffer, unsigned long size)
{
    ssize_t got = 0;
    do
        got = ::read(descriptor, buffer, size);
    while (got < 0 && errno == EINTR);
    return long(got);
}

long KRN_WriteDescriptor(int descriptor, const void* buffer, unsigned long size)
{
    const char* bytes = static_cast<const char*>(buffer);
    unsigned long done = 0;
    while (done < size) {
        // A write may take only part: if 300 of 1000 bytes go out, the next turn offers the 700
        // from offset 300.
        const ssize_t n = ::write(descriptor, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += static_cast<unsigned long>(n);
    }
    return long(done);
}

int KRN_WaitReadable(const int* descriptors, int count, int timeoutMs)
{
    if (!descriptors || count <= 0) return -2;
    std::vector<pollfd> fds;
    for (int i = 0; i < count; ++i) fds.push_back({descriptors[i], POLLIN, 0});
    int n = 0;
    do
        n = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
    while (n < 0 && errno == EINTR);
    if (n < 0) return -2;
    // The lowest ready index wins. Hang-up and error count as ready, so the caller's next read
    // finds out.
    for (int i = 0; i < count; ++i)
        if (fds[size_t(i)].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) return i;
    return -1;
}

int KRN_OpenForReading(const char* name)
{
    if (!name) {
        errno = EINVAL;
        return -1;
    }
    return ::open(KRN_MapPath(name).c_str(), O_RDONLY | O_CLOEXEC);
}

int KRN_OpenTerminal()
{
    return ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
}

bool KRN_IsOpenDescriptor(int descriptor)
{
    return descriptor >= 0 && ::fcntl(descriptor, F_GETFD) != -1;
}

int KRN_CloseDescriptor(int descriptor)
{
    return ::close(descriptor);
}
