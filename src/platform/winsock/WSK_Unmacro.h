#pragma once
// Included by WSK_Winsock.h: the C library defines some of WinSock's names as macros (with other
// values, as FD_SETSIZE), which would rewrite the layer's declarations of them. Its headers that
// define them are included first, so that a later include cannot define them again (they are
// guarded), and the names are then taken back.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>

// The C library's own requests, kept before their names are taken back.
constexpr unsigned long kSystemFionbio = FIONBIO;
constexpr unsigned long kSystemFionread = FIONREAD;
#undef FIONBIO
#undef FIONREAD
#undef FD_ZERO
#undef FD_SET
#undef FD_ISSET
#undef FD_CLR
#undef FD_SETSIZE
#undef AF_INET
#undef SOCK_STREAM
#undef INADDR_ANY
#undef INADDR_LOOPBACK
#undef INADDR_NONE
#undef htons
#undef ntohs
#undef htonl
#undef ntohl
#undef h_addr
