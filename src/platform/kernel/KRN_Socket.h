// The descriptor control that the socket emulation of the foundation needs: switching a socket
// (any descriptor) between blocking and non-blocking mode; and whether a connection's peer has
// hung up.
#pragma once

int KRN_SetNonBlocking(int descriptor, int on);  // ioctl FIONBIO with on (non-zero: non-blocking): 0, or -1 with errno
int KRN_IsNonBlocking(int descriptor);           // 1 non-blocking, 0 blocking, -1 for a bad descriptor
// 1 when the peer of a connected socket has hung up or the connection failed, even while bytes it
// sent still wait to be read; 0 while it is open; -1 for a descriptor that is no open one.
int KRN_PeerHungUp(int descriptor);
