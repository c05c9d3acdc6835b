// What the socket layer's files share: error bookkeeping and the asynchronous selections.
#pragma once

int _WSK_CodeOf(int error);              // WinSock's code for a C library error number
int _WSK_Fail(int error);                // keeps that code for WSAGetLastError; answers SOCKET_ERROR
void _WSK_Rearm(int fd, long event);     // a recv (FD_READ) or accept (FD_ACCEPT) asks for the next notice
void _WSK_ForgetSelection(int fd);       // the socket is closed: no more notices for it
