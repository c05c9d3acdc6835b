// Asynchronous selection: socket readiness posted to a window as a message, through the message
// queue's descriptor watches.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <vector>

#include "platform/winsock/WSK_Winsock.h"
#include "platform/winsock/WSK_Internal.h"
#include "platform/user/USR_Message.h"

namespace {

// Turns a socket's readiness into single window messages. WSAAsyncSelect stores a selection in the
// shared state and sets a descriptor watch; when the watch fires, _WSK_Ready drops it, works out
// which event it means and posts that to the window. After a notice the watch stays off until
// _WSK_Rearm, reached from accept and recv, or a new WSAAsyncSelect sets it again.
WskSelection* _WSK_Find(int fd)
{
    for (WskSelection& s : _WSK_State().selections)
        if (s.fd == fd) return &s;
    return nullptr;
}

void _WSK_Post(const WskSelection& s, long event, int error)
{
    PostMessageA(s.window, s.message, WPARAM(s.fd), WSAMAKESELECTREPLY(event, error));
}

bool _WSK_Listening(int fd)
{
    int listening = 0;
    socklen_t size = sizeof listening;
    return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening;
}

// The socket is readable: say what that means once, then wait for the call that takes it.
void _WSK_Ready(int fd, short /*revents*/, void* /*data*/)
{
    WskSelection* s = _WSK_Find(fd);
    if (!s) {
        USR_UnwatchDescriptor(fd);
        return;
    }
    // A socket stays readable until its data is taken, so a watch left on could post the same
    // notice over and over.
    USR_UnwatchDescriptor(fd);
    if (_WSK_Listening(fd)) {
        if (s->events & FD_ACCEPT) _WSK_Post(*s, FD_ACCEPT, 0);
        return;
    }
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got > 0) {
        if (s->events & FD_READ) _WSK_Post(*s, FD_READ, 0);
        return;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        USR_WatchDescriptor(fd, POLLIN, _WSK_Ready, nullptr);
        return;
    }
    // Set even when FD_CLOSE was not asked for: an ended stream stays readable, and this flag
    // keeps _WSK_Watch from watching it again.
    s->closed = true;
    if (s->events & FD_CLOSE) _WSK_Post(*s, FD_CLOSE, got < 0 ? _WSK_CodeOf(errno) : 0);
}

void _WSK_Watch(const WskSelection& s)
{
    if (!s.closed && (s.events & (FD_READ | FD_ACCEPT | FD_CLOSE)))
        USR_WatchDescriptor(s.fd, POLLIN, _WSK_Ready, nullptr);
}

}  // namespace

void _WSK_Rearm(int fd, long event)
{
    WskSelection* s = _WSK_Find(fd);
    // FD_CLOSE counts for either event, since the end of the stream is also noticed through
    // readability.
    if (s && (s->events & (event | FD_CLOSE))) _WSK_Watch(*s);
}

void _WSK_ForgetSelection(int fd)
{
    for (auto it = _WSK_State().selections.begin(); it != _WSK_State().selections.end(); ++it) {
        if (it->fd == fd) {
            _WSK_State().selections.erase(it);
            USR_UnwatchDescriptor(fd);
            return;
        }
    }
}

int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events)
{
    if (s > SOCKET(INT32_MAX)) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    const int fd = int(s);
    int on = 1;
    if (::ioctl(fd, kSystemFionbio, &on) != 0) return _WSK_Fail(errno);
    // A new selection replaces the old one; with no events the call ends here, and the socket
    // stays non-blocking.
    _WSK_ForgetSelection(fd);
    if (events == 0) return 0;
    if (!window) return _WSK_Fail(EINVAL);
    _WSK_State().selections.push_back({fd, window, message, events, false});
    _WSK_Watch(_WSK_State().selections.back());
    return 0;
}
