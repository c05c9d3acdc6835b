// The descriptor control that the socket emulation of the foundation needs: switching a socket
// (any descriptor) between blocking and non-blocking mode, and reading a descriptor that is not a
// socket (standard input) as the block reader reads a link.
#pragma once

int KRN_SetNonBlocking(int descriptor, int on);  // ioctl FIONBIO with on (non-zero: non-blocking): 0, or -1 with errno
int KRN_IsNonBlocking(int descriptor);           // 1 non-blocking, 0 blocking, -1 for a bad descriptor
// One read of at most size bytes: the count, 0 at the end of input, -1 with errno (EAGAIN when a
// non-blocking descriptor has nothing now); interrupted reads are retried.
long KRN_ReadDescriptor(int descriptor, void* buffer, unsigned long size);
