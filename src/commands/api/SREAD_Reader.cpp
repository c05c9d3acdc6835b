// The block reader: sockets in blocks (looked at first, then taken up to the delimiter's end),
// other descriptors one byte at a time, so that the bytes after a delimiter stay on the
// descriptor for whoever reads next (the link's reader and a "blockbegin" share a socket).
#include "commands/api/SREAD_Reader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/UTIL_Socket.h"
#include "platform/kernel/KRN_Descriptor.h"

// For each matched length, how much of the delimiter still matches when the next byte does not
// continue it (the classic prefix function), so that no delimiter is missed after a false start.
static std::vector<int> _SREAD_Fallback(const std::string& d)
{
    std::vector<int> fallback(d.size() + 1, 0);
    for (size_t i = 1, k = 0; i < d.size(); ++i) {
        while (k > 0 && d[i] != d[k]) k = size_t(fallback[k]);
        if (d[i] == d[k]) ++k;
        fallback[i + 1] = int(k);
    }
    return fallback;
}

int SREAD_Create(SocketReader** reader, SOCKET socket, const char* delimiter)
{
    if (!reader) return 1;
    *reader = nullptr;
    auto* r = new (std::nothrow) SocketReader;
    if (!r) return 1;
    r->socket = socket;
    r->delimiter = delimiter ? delimiter : "";
    r->fallback = _SREAD_Fallback(r->delimiter);
    if (POOL_Create(&r->pool, SREAD_BLOCKS_PER_CHUNK, sizeof(SocketBlock)) != 0 || !r->pool) {
        delete r;
        return 1;
    }
    *reader = r;
    return 0;
}

// Blocks a reader keeps in its pool between texts; after a longer text the pool is made anew, so
// that the memory of a long command goes back instead of staying with the link.
constexpr int kKeptBlocks = 64;
// Bytes looked at in one step on a socket.
constexpr int kPeekBytes = 16384;

static void _SREAD_ClearChain(SocketReader* r)
{
    for (SocketBlock* b = r->head; b;) {
        SocketBlock* next = b->next;
        POOL_Free(r->pool, b);
        b = next;
    }
    const bool large = r->count > kKeptBlocks;
    r->head = r->tail = r->current = nullptr;
    r->count = 0;
    if (large && r->pool) {
        POOL_Destroy(r->pool);
        r->pool = nullptr;
        if (POOL_Create(&r->pool, SREAD_BLOCKS_PER_CHUNK, sizeof(SocketBlock)) != 0) r->pool = nullptr;
    }
}

// One byte from a plain descriptor: 1, SREAD_NO_DATA or SREAD_CLOSED.
static int _SREAD_ReadPlainByte(SocketReader* r, char* byte)
{
    const long got = KRN_ReadDescriptor(int(r->socket), byte, 1);
    if (got == 1) return 1;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SREAD_NO_DATA;
    return SREAD_CLOSED;
}

static bool _SREAD_AddBlock(SocketReader* r)
{
    void* memory = nullptr;
    if (!r->pool || POOL_Alloc(r->pool, &memory) != 0 || !memory) return false;
    auto* block = static_cast<SocketBlock*>(memory);
    block->next = nullptr;
    block->prev = r->tail;
    block->fill = 0;
    if (r->tail) r->tail->next = block;
    else r->head = block;
    r->tail = block;
    ++r->count;
    r->current = block;
    return true;
}

// Keeps the bytes in the chain; a text that passes the limit gives its blocks back and keeps
// nothing more. False when no block can be had.
static bool _SREAD_Store(SocketReader* r, const char* bytes, size_t n)
{
    r->collected += n;
    if (r->overflowed) return true;
    if (r->collected > SREAD_TEXT_LIMIT) {
        r->overflowed = true;
        _SREAD_ClearChain(r);
        return true;
    }
    while (n > 0) {
        if (!r->current || r->current->fill == SREAD_BLOCK_SIZE) {
            if (!_SREAD_AddBlock(r)) return false;
        }
        const size_t room = size_t(SREAD_BLOCK_SIZE - r->current->fill);
        const size_t part = n < room ? n : room;
        std::memcpy(r->current->data + r->current->fill, bytes, part);
        r->current->fill += int(part);
        bytes += part;
        n -= part;
    }
    return true;
}

// Advances a match position by one byte; true when the delimiter is complete.
static bool _SREAD_Step(const SocketReader* r, int* match, char byte)
{
    const std::string& d = r->delimiter;
    if (d.empty()) return false;
    int k = *match;
    while (k > 0 && byte != d[size_t(k)]) k = r->fallback[size_t(k)];
    if (byte == d[size_t(k)]) ++k;
    *match = k;
    return k == int(d.size());
}

// How many of the bytes belong to the current text: all of them, or those up to the end of the
// delimiter (*complete then set). The match position is advanced over them.
static size_t _SREAD_Scan(const SocketReader* r, int* match, const char* bytes, size_t n, bool* complete)
{
    *complete = false;
    for (size_t i = 0; i < n; ++i) {
        if (_SREAD_Step(r, match, bytes[i])) {
            *complete = true;
            return i + 1;
        }
    }
    return n;
}

// The bytes that ended a read: the code for a complete text.
static int _SREAD_Completed(SocketReader* r)
{
    r->complete = true;
    return r->overflowed ? SREAD_TOO_LONG : SREAD_DELIMITER;
}

// Reads a plain descriptor byte by byte, up to the delimiter or until it has nothing more.
static int _SREAD_ReadPlain(SocketReader* r)
{
    for (;;) {
        char byte = 0;
        const int got = _SREAD_ReadPlainByte(r, &byte);
        if (got != 1) return got;
        if (!_SREAD_Store(r, &byte, 1)) return SREAD_NO_BLOCK;
        if (_SREAD_Step(r, &r->match, byte)) return _SREAD_Completed(r);
    }
}

// What a failed receive means: SREAD_NO_DATA, SREAD_CLOSED, or 0 for a descriptor that is no
// socket (read plainly from then on).
static int _SREAD_ReceiveFailure(SocketReader* r, int got)
{
    if (got == 0) return SREAD_CLOSED;
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return SREAD_NO_DATA;
    if (error != WSAENOTSOCK) return SREAD_CLOSED;
    r->plainDescriptor = true;
    return 0;
}

// Reads a socket in blocks: looks at what waits, then takes the part that belongs to the text.
static int _SREAD_ReadSocket(SocketReader* r)
{
    char bytes[kPeekBytes];
    for (;;) {
        const int seen = wsk::recv(r->socket, bytes, kPeekBytes, wsk::MSG_PEEK);
        if (seen <= 0) {
            const int failure = _SREAD_ReceiveFailure(r, seen);
            return failure != 0 ? failure : _SREAD_ReadPlain(r);
        }
        int lookahead = r->match;
        bool complete = false;
        const size_t wanted = _SREAD_Scan(r, &lookahead, bytes, size_t(seen), &complete);
        // The bytes taken are the ones just seen; the match runs over what was really taken.
        const int taken = wsk::recv(r->socket, bytes, int(wanted), 0);
        if (taken <= 0) {
            const int failure = _SREAD_ReceiveFailure(r, taken);
            return failure != 0 ? failure : _SREAD_ReadPlain(r);
        }
        const size_t used = _SREAD_Scan(r, &r->match, bytes, size_t(taken), &complete);
        if (!_SREAD_Store(r, bytes, used)) return SREAD_NO_BLOCK;
        if (complete) return _SREAD_Completed(r);
    }
}

int SREAD_Read(SocketReader* reader, int nonBlocking)
{
    if (!reader) return SREAD_CLOSED;
    if (reader->complete) {
        _SREAD_ClearChain(reader);
        reader->complete = false;
        reader->match = 0;
        reader->collected = 0;
        reader->overflowed = false;
    }
    int flags = 0;
    if (nonBlocking) {
        flags = UTIL_FcntlSocket(reader->socket, UTIL_F_GETFL, 0);
        if (flags < 0 || UTIL_FcntlSocket(reader->socket, UTIL_F_SETFL, flags | UTIL_O_NONBLOCK) != 0)
            std::fprintf(stderr, "fcntl failed: %s\n", std::strerror(errno ? errno : EINVAL));
    }
    const int result = reader->plainDescriptor ? _SREAD_ReadPlain(reader) : _SREAD_ReadSocket(reader);
    if (nonBlocking && result != SREAD_NO_BLOCK) UTIL_FcntlSocket(reader->socket, UTIL_F_SETFL, flags);
    return result;
}

int SREAD_Join(SocketReader* reader, int strip, char** text)
{
    if (!text) return 1;
    *text = nullptr;
    size_t size = 0;
    for (const SocketBlock* b = reader ? reader->head : nullptr; b; b = b->next) size += size_t(b->fill);
    char* out = static_cast<char*>(std::malloc(size + 1));
    if (!out) return 1;
    size_t at = 0;
    for (const SocketBlock* b = reader ? reader->head : nullptr; b; b = b->next) {
        std::memcpy(out + at, b->data, size_t(b->fill));
        at += size_t(b->fill);
    }
    if (strip && reader) at = at >= reader->delimiter.size() ? at - reader->delimiter.size() : 0;
    out[at] = '\0';
    *text = out;
    return 0;
}

int SREAD_Readable(SocketReader* reader)
{
    if (!reader) return 0;
    wsk::fd_set set;
    wsk::FD_ZERO(&set);
    wsk::FD_SET(reader->socket, &set);
    const wsk::timeval now{0, 0};
    return wsk::select(0, &set, nullptr, nullptr, &now) > 0 ? 1 : 0;
}

void SREAD_ReleaseText(SocketReader* reader)
{
    if (reader && reader->complete) _SREAD_ClearChain(reader);
}

void SREAD_Destroy(SocketReader* reader)
{
    if (!reader) return;
    _SREAD_ClearChain(reader);
    POOL_Destroy(reader->pool);
    delete reader;
}
