// The socket layer: the WinSock 1.1 calls the system makes, on POSIX stream sockets.
//
// A SOCKET is the descriptor of the socket. Calls answer as WinSock does (SOCKET_ERROR or
// INVALID_SOCKET on failure) and leave WinSock's error code for WSAGetLastError: a socket with
// nothing to read answers WSAEWOULDBLOCK (10035), a look-up that finds no host WSAHOST_NOT_FOUND.
//
// The Berkeley-named calls (socket, bind, recv, select ...) share their names with the C
// library's, so they live in the namespace `wsk`; the WinSock-only calls (WSAStartup,
// closesocket, ioctlsocket, WSAAsyncSelect ...) are global, as the system's code names them.
//
// WSAAsyncSelect turns readiness into window messages through the message queue's descriptor
// watches: FD_READ is posted once and posted again only after the next recv on the socket,
// FD_ACCEPT likewise after the next accept, FD_CLOSE once when the peer has closed.
#pragma once

#include <cstdint>

#include "platform/user/USR_Types.h"
// The C library defines some of these names as macros (FD_SET, FD_SETSIZE with another value,
// htons ...), and its general headers pull them in: take them back once, here.
#include "platform/winsock/WSK_Unmacro.h"

typedef uintptr_t SOCKET;                       // a socket's descriptor
namespace wsk {
typedef uint16_t u_short;                       // 16-bit unsigned, as WinSock names it
typedef uint32_t u_long;                        // 32-bit unsigned, as WinSock names it
}  // namespace wsk

constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);   // a socket call that made no socket
constexpr int SOCKET_ERROR = -1;                // a socket call that failed

// ---- WinSock's error codes --------------------------------------------------------------------
constexpr int WSAEINTR = 10004;                 // interrupted
constexpr int WSAEBADF = 10009;                 // not an open descriptor
constexpr int WSAEACCES = 10013;                // permission refused
constexpr int WSAEFAULT = 10014;                // bad address or buffer
constexpr int WSAEINVAL = 10022;                // bad argument
constexpr int WSAEMFILE = 10024;                // too many open descriptors
constexpr int WSAEWOULDBLOCK = 10035;           // a non-blocking call that has nothing to do now
constexpr int WSAEINPROGRESS = 10036;           // a non-blocking connect under way
constexpr int WSAEALREADY = 10037;              // an operation already under way
constexpr int WSAENOTSOCK = 10038;              // the descriptor is not a socket
constexpr int WSAEMSGSIZE = 10040;              // message too long
constexpr int WSAEAFNOSUPPORT = 10047;          // address family not supported
constexpr int WSAEADDRINUSE = 10048;            // address already in use
constexpr int WSAEADDRNOTAVAIL = 10049;         // address not of this machine
constexpr int WSAENETDOWN = 10050;              // network down
constexpr int WSAENETUNREACH = 10051;           // network unreachable
constexpr int WSAECONNABORTED = 10053;          // connection aborted
constexpr int WSAECONNRESET = 10054;            // connection reset by the peer
constexpr int WSAENOBUFS = 10055;               // no buffer space
constexpr int WSAEISCONN = 10056;               // already connected
constexpr int WSAENOTCONN = 10057;              // not connected
constexpr int WSAESHUTDOWN = 10058;             // sending after a shutdown
constexpr int WSAETIMEDOUT = 10060;             // timed out
constexpr int WSAECONNREFUSED = 10061;          // connection refused
constexpr int WSAEHOSTUNREACH = 10065;          // host unreachable
constexpr int WSAVERNOTSUPPORTED = 10092;       // the asked WinSock version is not offered
constexpr int WSANOTINITIALISED = 10093;        // a socket call before WSAStartup
constexpr int WSAHOST_NOT_FOUND = 11001;        // the look-up knows no such host
constexpr int WSATRY_AGAIN = 11002;             // the look-up failed for now
constexpr int WSANO_RECOVERY = 11003;           // the look-up failed for good
constexpr int WSANO_DATA = 11004;               // the name has no address of the asked kind

// ---- asynchronous selection -------------------------------------------------------------------
constexpr long FD_READ = 0x01;                  // data to read (again after each recv)
constexpr long FD_WRITE = 0x02;                 // accepted; never posted (sends block or fail)
constexpr long FD_OOB = 0x04;                   // accepted; never posted
constexpr long FD_ACCEPT = 0x08;                // a peer waits to be accepted (again after accept)
constexpr long FD_CONNECT = 0x10;               // accepted; never posted (connects block)
constexpr long FD_CLOSE = 0x20;                 // the peer has closed, or the connection failed
// The lParam of a WSAAsyncSelect message: the event in the low word, the error in the high word.
constexpr LPARAM WSAMAKESELECTREPLY(long event, int error) { return LPARAM((uint32_t(error) << 16) | uint16_t(event)); }
constexpr int WSAGETSELECTEVENT(LPARAM lParam) { return int(lParam & 0xFFFF); }

// ---- records ----------------------------------------------------------------------------------
// What WSAStartup tells of the socket layer.
struct WSADATA {
    WORD wVersion;              // the version the caller will use
    WORD wHighVersion;          // the highest version offered
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return WORD(lo | (WORD(hi) << 8)); }

// ---- WinSock's own calls ------------------------------------------------------------------------
int WSAStartup(WORD versionRequested, WSADATA* data);  // 0, or WSAVERNOTSUPPORTED below 1.1
int WSAGetLastError();                                 // the code of the last failed socket call
void WSASetLastError(int error);                       // sets that code
int closesocket(SOCKET s);                             // closes and forgets its asynchronous selection; 0 or SOCKET_ERROR
constexpr long FIONBIO = 0x8004667E;                   // ioctlsocket: non-zero argument makes the socket non-blocking
constexpr long FIONREAD = 0x4004667F;                  // ioctlsocket: bytes waiting to be read
int ioctlsocket(SOCKET s, long command, wsk::u_long* argument);  // 0 or SOCKET_ERROR
// Posts message to window for the events of the mask (0 cancels); makes the socket non-blocking.
int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events);

namespace wsk {

constexpr int AF_INET = 2;                     // Internet addresses (IPv4)
constexpr int SOCK_STREAM = 1;                 // stream sockets
constexpr int MSG_PEEK = 0x2;                  // recv: look at the waiting bytes, leaving them to be read
constexpr u_long INADDR_ANY = 0;               // any address of this machine
constexpr u_long INADDR_LOOPBACK = 0x7F000001; // 127.0.0.1, host byte order
constexpr u_long INADDR_NONE = 0xFFFFFFFF;     // inet_addr's answer for a text that is not an address

struct in_addr {
    u_long s_addr;                             // network byte order
};
struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};
struct sockaddr_in {
    short sin_family;                          // AF_INET
    u_short sin_port;                          // network byte order
    in_addr sin_addr;                          // network byte order
    char sin_zero[8];
};
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;                        // addresses in network byte order, NULL-terminated
};
struct servent {
    char* s_name;
    char** s_aliases;
    short s_port;                              // network byte order
    char* s_proto;
};
constexpr int FD_SETSIZE = 64;
struct fd_set {
    unsigned int fd_count;
    SOCKET fd_array[FD_SETSIZE];
};
struct timeval {
    long tv_sec;
    long tv_usec;
};
void FD_ZERO(fd_set* set);
void FD_SET(SOCKET s, fd_set* set);            // adds s unless present or full
int FD_ISSET(SOCKET s, const fd_set* set);

u_short htons(u_short v);
u_short ntohs(u_short v);
u_long htonl(u_long v);
u_long ntohl(u_long v);
u_long inet_addr(const char* text);            // a dotted IPv4 number, network order; INADDR_NONE otherwise

SOCKET socket(int family, int type, int protocol);
int bind(SOCKET s, const sockaddr* address, int length);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* address, int* length);
int connect(SOCKET s, const sockaddr* address, int length);
int send(SOCKET s, const char* buffer, int length, int flags);   // bytes sent (possibly fewer)
int recv(SOCKET s, char* buffer, int length, int flags);         // bytes read, 0 at the peer's close (flags: 0 or MSG_PEEK)
int getsockname(SOCKET s, sockaddr* address, int* length);
int getpeername(SOCKET s, sockaddr* address, int* length);
// Readiness of the sets' sockets (nfds is ignored, as WinSock does); a NULL timeout waits.
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);
int gethostname(char* name, int length);
hostent* gethostbyname(const char* name);      // IPv4 addresses only; one static record per thread
servent* getservbyname(const char* name, const char* protocol);

}  // namespace wsk
