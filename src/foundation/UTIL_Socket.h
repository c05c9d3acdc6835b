// An emulation of the two descriptor-control requests that the socket layer makes.
#pragma once

#include <cstdint>

constexpr int UTIL_F_GETFL = 3;              // request: get the flags
constexpr int UTIL_F_SETFL = 4;              // request: set the flags
constexpr int UTIL_O_NONBLOCK = 0x10000;     // flag: non-blocking mode

// Request 3 answers 0 (no flags); request 4 with UTIL_O_NONBLOCK switches the socket to
// non-blocking mode and answers the switch's result (0, or -1); request 4 without it leaves the
// socket's mode as it is and answers 0; any other request answers 1.
int UTIL_FcntlSocket(uintptr_t socket, int request, int flags);
