// Stream sockets, byte order, select and the error codes of the socket layer.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/winsock/WSK_Winsock.h"
#include "platform/winsock/WSK_Internal.h"

// The WinSock code for the C library's error number.
int _WSK_CodeOf(int error)
{
    switch (error) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Where both names have the same number, as on Linux, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    // EPIPE comes from sending on a connection that is already gone, which callers see as a reset.
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // An unlisted error still becomes a non-zero code, so a failure is not mistaken for success.
    default: return WSAEINVAL;
    }
}

// Keeps the code of the failed call that just returned -1 and answers SOCKET_ERROR.
int _WSK_Fail(int error)
{
    _WSK_State().lastError = _WSK_CodeOf(error);
    return SOCKET_ERROR;
}

// A SOCKET that names a descriptor the C library can take.
static bool _WSK_Descriptor(SOCKET s, int* fd)
{
    // The cast to int would cut a larger value, and the result could name some other open
    // descriptor.
    if (s > SOCKET(INT32_MAX)) {
        _WSK_State().lastError = WSAENOTSOCK;
        return false;
    }
    *fd = int(s);
    return true;
}

// Records the error itself, so socket only has to answer INVALID_SOCKET.
static bool _WSK_Started()
{
    if (!_WSK_State().started) _WSK_State().lastError = WSANOTINITIALISED;
    return _WSK_State().started;
}

int WSAStartup(WORD versionRequested, WSADATA* data)
{
    // The major version is in the low byte: 0x0101 is 1.1 and accepted, while 0x0001 is 1.0 and
    // refused below.
    const int major = versionRequested & 0xFF;
    const int minor = versionRequested >> 8;
    // Filled before the version is judged, so a refused caller can still read the highest version
    // on offer.
    if (data) {
        std::memset(data, 0, sizeof *data);
        data->wHighVersion = MAKEWORD(2, 2);
        data->wVersion = versionRequested;
        std::strcpy(data->szDescription, "Karvelin sockets on POSIX");
        std::strcpy(data->szSystemStatus, "Running");
        data->iMaxSockets = 1024;
    }
    // The code is returned directly and lastError stays as it was.
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    // A peer that goes away must fail the send, not end the process.
    ::signal(SIGPIPE, SIG_IGN);
    _WSK_State().started = true;
    return 0;
}

WskState& _WSK_State()
{
    // Allocated on first use and not deleted, so code that runs during static destruction can
    // still reach it.
    static WskState* const state = new WskState();
    return *state;
}

int WSAGetLastError() { return _WSK_State().lastError; }
void WSASetLastError(int error) { _WSK_State().lastError = error; }

int closesocket(SOCKET s)
{
    int fd = -1;
    if (!_WSK_Descriptor(s, &fd)) return SOCKET_ERROR;
    // This must come before close: the system may give the freed number to a new socket, which
    // would then meet the old selection and its watch.
    _WSK_ForgetSelection(fd);
    return ::close(fd) == 0 ? 0 : _WSK_Fail(errno);
}

int ioctlsocket(SOCKET s, long command, wsk::u_long* argument)
{
    int fd = -1;
    if (!_WSK_Descriptor(s, &fd)) return SOCKET_ERROR;
    if (!argument) return _WSK_Fail(EFAULT);
    if (command == FIONBIO) {
        int on = *argument ? 1 : 0;
        return ::ioctl(fd, kSystemFionbio, &on) == 0 ? 0 : _WSK_Fail(errno);
    }
    if (command == FIONREAD) {
        int waiting = 0;
        if (::ioctl(fd, kSystemFionread, &waiting) != 0) return _WSK_Fail(errno);
        *argument = wsk::u_long(waiting);
        return 0;
    }
    return _WSK_Fail(EINVAL);
}

namespace wsk {

// Resetting the count is enough, because the loops over a set stop at fd_count and do not read the
// old entries.
void FD_ZERO(fd_set* set) { set->fd_count = 0; }

void FD_SET(SOCKET s, fd_set* set)
{
    // A socket already in the set, or one that finds it full, is dropped without an error.
    if (FD_ISSET(s, set) || set->fd_count >= unsigned(FD_SETSIZE)) return;
    set->fd_array[set->fd_count++] = s;
}

// After select a set holds only its ready sockets, so being a member then means being ready.
int FD_ISSET(SOCKET s, const fd_set* set)
{
    for (unsigned i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s) return 1;
    return 0;
}

// The leading :: reaches the C library; without it each of these four would call itself.
u_short htons(u_short v) { return ::htons(v); }
u_short ntohs(u_short v) { return ::ntohs(v); }
u_long htonl(u_long v) { return ::htonl(v); }
u_long ntohl(u_long v) { return ::ntohl(v); }

u_long inet_addr(const char* text)
{
    ::in_addr address{};
    if (!text || ::inet_pton(AF_INET, text, &address) != 1) return INADDR_NONE;
    return address.s_addr;
}

SOCKET socket(int family, int type, int protocol)
{
    if (!_WSK_Started()) return INVALID_SOCKET;
    if (family != AF_INET || type != SOCK_STREAM) {
        _WSK_Fail(family != AF_INET ? EAFNOSUPPORT : EINVAL);
        return INVALID_SOCKET;
    }
    // Close-on-exec: the companion program and other children must not inherit a link.
    const int fd = ::socket(PF_INET, ::SOCK_STREAM | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        _WSK_Fail(errno);
        return INVALID_SOCKET;
    }
    return SOCKET(fd);
}

// Our address record and the C library's have the same meaning but not the same declaration.
static bool _WSK_ToSystem(const sockaddr* address, int length, ::sockaddr_in* out)
{
    if (!address || length < int(sizeof(sockaddr_in))) return false;
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (in->sin_family != AF_INET) return false;
    std::memset(out, 0, sizeof *out);
    out->sin_family = PF_INET;
    // Port and address are in network byte order on both sides, so they are copied without
    // conversion.
    out->sin_port = in->sin_port;
    out->sin_addr.s_addr = in->sin_addr.s_addr;
    return true;
}

static void _WSK_FromSystem(const ::sockaddr_in& in, sockaddr* address, int* length)
{
    // Missing or short room is passed over in silence, because a caller of accept may not want the
    // peer's address.
    if (!address || !length || *length < int(sizeof(sockaddr_in))) return;
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = in.sin_port;
    out.sin_addr.s_addr = in.sin_addr.s_addr;
    std::memcpy(address, &out, sizeof out);
    *length = int(sizeof out);
}

int bind(SOCKET s, const sockaddr* address, int length)
{
    int fd = -1;
    ::sockaddr_in in{};
    if (!_WSK_Descriptor(s, &fd)) return SOCKET_ERROR;
    if (!_WSK_ToSystem(address, length, &in)) return _WSK_Fail(EFAULT);
    // A server that is restarted must get its port back while old connections linger.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    return ::bind(fd, reinterpret_cast<const ::sockaddr*>(&in), sizeof in) == 0 ? 0 : _WSK_Fail(errno);
}

int listen(SOCKET s, int backlog)
{
    int fd = -1;
    if (!_WSK_Descriptor(s, &fd)) return SOCKET_ERROR;
    return ::listen(fd, backlog) == 0 ? 0 : _WSK_Fail(errno);
}

SOCKET accept(SOCKET s, sockaddr* address, int* length)
{
    int fd = -1;
    if (!_WSK_Descriptor(s, &fd)) return INVALID_SOCKET;
    ::sockaddr_in peer{};
    socklen_t size = sizeof peer;
    int client = -1;
    do
        client = ::accept4(fd, reinterpret_cast<::sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    while (client < 0 && errno == EINTR);
    // Saved at once, since the calls made while rearming may change errno.
    const int error = errno;
    // Rearmed after failures too. If another connection is already waiting, the new watch finds it
    // and posts the next FD_ACCEPT.
    _WSK_Rearm(fd, FD_ACCEPT);
    if (client < 0) {
        _WSK_Fail(error);
        return INVALID_SOCKET;
    }
    _WSK_FromSystem(peer, address, length);
    return SOCKET(client);
}

int connect(SOCKET s, const sockaddr* address, int length)
{
    int fd = -1;
    ::sockaddr_in in{};
    if (!_WSK_Descriptor(s, &fd)) return SOCKET_ERROR;
    if (!_WSK_ToSystem(address, length, &in)) return _WSK_Fail(EFAULT);
    int result = 0;
    do
        result = ::connect(fd, reinterpret_cast<const ::sockaddr*>(&in), sizeof in);
    while (result < 0 && errno == EINTR);
    return result == 0 ? 0 : _WSK_Fail(errno);
}

int send(SOCKET s, const char* buffer, int length, int flags)
{
    int fd = -1;
    if (!_WSK_Descriptor(s, &fd)) return SOCKET_ERROR;
    // A negative length would turn into a huge size_t; a null buffer is allowed only with length
    // 0.
    if (length < 0 || (!buffer && length > 0)) return _WSK_Fail(EFAULT);
    ssize_t sent = 0;
    // MSG_NOSIGNAL makes a lost peer an EPIPE error instead of a signal. The answer may be less
    // than length, and the caller must then send the rest.
    do
        sent = ::send(fd, buffer, size_t(length), flags | MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent < 0 ? _WSK_Fail(errno) : int(sent);
}

int recv(SOCKET s, char* buffer, int length, int flags)
{
    int fd = -1;
    if (!_WSK_Descriptor(s, &fd)) return SOCKET_ERROR;
    if (length < 0 || (!buffer && length > 0)) return _WSK_Fail(EFAULT);
    ssize_t got = 0;
    // Of the caller's flags only MSG_PEEK is passed on, in the system's own value.
    do
        got = ::recv(fd, buffer, size_t(length), (flags & MSG_PEEK) ? ::MSG_PEEK : 0);
    while (got < 0 && errno == EINTR);
    const int error = errno;
    // Data left over brings another notice: with 100 bytes waiting, a recv of 40 leaves 60, and
    // the fresh watch posts FD_READ again if it was selected.
    _WSK_Rearm(fd, FD_READ);
    // 0 for a non-zero length means that the peer has ended its stream; it is not an error.
    return got < 0 ? _WSK_Fail(error) : int(got);
}

static int _WSK_Name(SOCKET s, sockaddr* address, int* length, bool peer)
{
    int fd = -1;
    if (!_WSK_Descriptor(s, &fd)) return SOCKET_ERROR;
    ::sockaddr_in in{};
    socklen_t size = sizeof in;
    const int result = peer ? ::getpeername(fd, reinterpret_cast<::sockaddr*>(&in), &size)
                            : ::getsockname(fd, reinterpret_cast<::sockaddr*>(&in), &size);
    if (result != 0) return _WSK_Fail(errno);
    // _WSK_FromSystem would skip a missing or short buffer silently, so it is turned into an error
    // here.
    if (!address || !length || *length < int(sizeof(sockaddr_in))) return _WSK_Fail(EFAULT);
    _WSK_FromSystem(in, address, length);
    return 0;
}

int getsockname(SOCKET s, sockaddr* address, int* length) { return _WSK_Name(s, address, length, false); }
int getpeername(SOCKET s, sockaddr* address, int* length) { return _WSK_Name(s, address, length, true); }

// Which of the set's sockets poll found ready for the events; the set keeps only those.
static int _WSK_KeepReady(fd_set* set, const std::vector<pollfd>& fds, size_t& next, short events)
{
    // A null set put nothing into fds, so next must not move.
    if (!set) return 0;
    unsigned kept = 0;
    // next must walk fds in the order select filled it, with the same loop bound. With read {5, 7}
    // and write {7}, the read set uses entries 0 and 1 and the write set entry 2. Ready sockets
    // are packed to the front in place; kept never passes i, so no unread entry is overwritten.
    // Errors and hang-ups count as ready in whichever set holds the socket.
    for (unsigned i = 0; i < set->fd_count && i < unsigned(FD_SETSIZE); ++i, ++next)
        if (fds[next].revents & (events | POLLERR | POLLHUP | POLLNVAL)) set->fd_array[kept++] = set->fd_array[i];
    set->fd_count = kept;
    return int(kept);
}

int select(int /*nfds*/, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout)
{
    std::vector<pollfd> fds;
    // This order fixes the layout of fds, and the last loop goes through the same array to match
    // results to sets.
    const std::pair<fd_set*, short> sets[] = {{readfds, POLLIN}, {writefds, POLLOUT}, {exceptfds, POLLPRI}};
    for (const auto& [set, events] : sets) {
        if (!set) continue;
        for (unsigned i = 0; i < set->fd_count && i < unsigned(FD_SETSIZE); ++i) {
            int fd = -1;
            if (!_WSK_Descriptor(set->fd_array[i], &fd)) return SOCKET_ERROR;
            fds.push_back({fd, events, 0});
        }
    }
    // A null timeout leaves -1, which makes poll wait without limit.
    int wait = -1;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return _WSK_Fail(EINVAL);
        // Microseconds are rounded up, so that a wait of 1 does not become 0 and return at once.
        // For 1 s and 1500 us this gives 1000 + 2499 / 1000 = 1002 ms.
        const long long ms = timeout->tv_sec * 1000LL + (timeout->tv_usec + 999) / 1000;
        wait = ms > INT32_MAX ? INT32_MAX : int(ms);
    }
    int n = 0;
    do
        n = ::poll(fds.data(), nfds_t(fds.size()), wait);
    while (n < 0 && errno == EINTR);
    if (n < 0) return _WSK_Fail(errno);
    // Checked before any set is rewritten, so a bad descriptor fails the call with the caller's
    // sets unchanged.
    for (const pollfd& fd : fds)
        if (fd.revents & POLLNVAL) return _WSK_Fail(EBADF);
    size_t next = 0;
    int ready = 0;
    // A socket that is ready in two sets is counted twice.
    for (const auto& [set, events] : sets) ready += _WSK_KeepReady(set, fds, next, events);
    return ready;
}

}  // namespace wsk
