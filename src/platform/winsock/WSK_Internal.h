// What the socket layer's files share: its one block of state, error bookkeeping and the
// asynchronous selections.
#pragma once

#include <vector>

#include "platform/winsock/WSK_Winsock.h"

// One socket's asynchronous selection (WSAAsyncSelect).
struct WskSelection {
    int fd = -1;
    HWND window = nullptr;
    UINT message = 0;
    long events = 0;
    bool closed = false;    // FD_CLOSE was posted: nothing more comes
};

// Everything the socket layer keeps for the whole process (the host and service records that the
// look-ups hand out are per thread and stay with them).
struct WskState {
    int lastError = 0;                     // WSAGetLastError's code
    bool started = false;                  // WSAStartup ran
    std::vector<WskSelection> selections;  // the sockets that post their readiness
};
WskState& _WSK_State();                  // the one state, made on first use and never destroyed

int _WSK_CodeOf(int error);              // WinSock's code for a C library error number
int _WSK_Fail(int error);                // keeps that code for WSAGetLastError; answers SOCKET_ERROR
void _WSK_Rearm(int fd, long event);     // a recv (FD_READ) or accept (FD_ACCEPT) asks for the next notice
void _WSK_ForgetSelection(int fd);       // the socket is closed: no more notices for it
