// The descriptor control that the socket emulation of the foundation needs: switching a socket
// (any descriptor) between blocking and non-blocking mode.
#pragma once

int KRN_SetNonBlocking(int descriptor, int on);  // ioctl FIONBIO with on (non-zero: non-blocking): 0, or -1 with errno
int KRN_IsNonBlocking(int descriptor);           // 1 non-blocking, 0 blocking, -1 for a bad descriptor
