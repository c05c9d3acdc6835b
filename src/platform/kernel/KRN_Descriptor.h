// Plain descriptors: standard input and output, pipes and the terminal, for the programs and the
// readers that talk over them as over a link (the companion program, the block reader on
// standard input). Answers follow read(2): counts, 0 at the end of input, -1 with errno.
#pragma once

constexpr int KRN_NO_DESCRIPTOR = -1;

// One read of at most size bytes (EAGAIN when a non-blocking descriptor has nothing now);
// interrupted reads are retried.
long KRN_ReadDescriptor(int descriptor, void* buffer, unsigned long size);
// Writes all of it (partial writes continue): size, or -1 with errno.
long KRN_WriteDescriptor(int descriptor, const void* buffer, unsigned long size);
// Waits up to timeoutMs (-1: no limit) until one of the descriptors can be read or has ended:
// its index, -1 on timeout, -2 on error.
int KRN_WaitReadable(const int* descriptors, int count, int timeoutMs);
int KRN_OpenForReading(const char* name);   // a descriptor of the mapped name, or -1 with errno
int KRN_OpenTerminal();                     // the controlling terminal for reading and writing, or -1
int KRN_CloseDescriptor(int descriptor);    // 0, or -1 with errno
bool KRN_IsOpenDescriptor(int descriptor);  // whether this process has the descriptor open
