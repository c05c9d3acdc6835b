// The block reader of a link: collects the bytes that arrive on a socket (or on standard input)
// until a delimiter has been read, in a chain of fixed-size blocks, and hands the collected text
// over as one string.
//
// The delimiter is found wherever it ends, also when a prefix of it ran just before (a blank line
// before "\nblockend;"), and a delimiter split across two reads is found too. After a completed
// delimiter the next read starts a fresh text.
//
// A socket is read in blocks: the waiting bytes are looked at without taking them, and only those
// up to the end of the delimiter are taken, so the bytes after it stay on the socket for whoever
// reads next (the link's reader and a "blockbegin" share a socket). Standard input and pipes,
// which cannot be looked at so, are read one byte at a time.
//
// A text may hold at most SREAD_TEXT_LIMIT bytes: the bytes of a longer one are dropped as they
// arrive (its blocks given back at once) up to its delimiter, and the read answers SREAD_TOO_LONG.
//
// Results: SREAD_Create and SREAD_Join answer 0, or 1 when memory runs out; SREAD_Read answers
// one of the SREAD_ codes below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/POOL_Pool.h"
#include "platform/winsock/WSK_Winsock.h"

constexpr int SREAD_BLOCK_SIZE = 512;        // data bytes of one block
constexpr int SREAD_BLOCKS_PER_CHUNK = 5;    // blocks the pool takes at a time
constexpr int SREAD_NO_BLOCK = 1;            // no block could be had
constexpr int SREAD_NO_DATA = -1;            // the descriptor has nothing to read now
constexpr int SREAD_DELIMITER = -2;          // the delimiter was read
constexpr int SREAD_CLOSED = -3;             // the connection was closed or failed
constexpr int SREAD_TOO_LONG = -4;           // the delimiter ended a text longer than the limit (dropped)
constexpr size_t SREAD_TEXT_LIMIT = size_t(16) << 20;  // 16 MiB: the longest text a reader collects

// One block of the chain.
struct SocketBlock {
    SocketBlock* next;
    SocketBlock* prev;
    int fill;                                // bytes of data used
    char data[SREAD_BLOCK_SIZE];
};

struct SocketReader {
    SocketBlock* head = nullptr;
    SocketBlock* tail = nullptr;
    int count = 0;                           // blocks in the chain
    SOCKET socket = INVALID_SOCKET;          // a socket, or a plain descriptor such as standard input
    std::string delimiter;
    std::vector<int> fallback;               // for each matched length, the longest shorter match that stays one
    int match = 0;                           // delimiter characters matched so far
    SocketBlock* current = nullptr;
    BlockPool* pool = nullptr;
    bool complete = true;                    // the last read ended on the delimiter
    bool plainDescriptor = false;            // not a socket: read with the kernel's read
    size_t collected = 0;                    // bytes of the current text, the dropped ones included
    bool overflowed = false;                 // the current text passed the limit: its bytes are dropped
};

int SREAD_Create(SocketReader** reader, SOCKET socket, const char* delimiter);
int SREAD_Read(SocketReader* reader, int nonBlocking);
int SREAD_Join(SocketReader* reader, int strip, char** text);    // *text is the caller's (free())
int SREAD_Readable(SocketReader* reader);                        // 1 readable at once, else 0
// Gives the blocks of a text already joined back now rather than at the next read (after a long
// text, so that its memory can go back at once).
void SREAD_ReleaseText(SocketReader* reader);
void SREAD_Destroy(SocketReader* reader);                        // NULL is allowed
