// The block reader: one byte at a time, so that the bytes after a delimiter stay on the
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

static void _SREAD_ClearChain(SocketReader* r)
{
    for (SocketBlock* b = r->head; b;) {
        SocketBlock* next = b->next;
        POOL_Free(r->pool, b);
        b = next;
    }
    r->head = r->tail = r->current = nullptr;
    r->count = 0;
}

// One byte from the descriptor: 1, SREAD_NO_DATA or SREAD_CLOSED.
static int _SREAD_ReceiveByte(SocketReader* r, char* byte)
{
    if (!r->plainDescriptor) {
        const int got = wsk::recv(r->socket, byte, 1, 0);
        if (got == 1) return 1;
        if (got == 0) return SREAD_CLOSED;
        if (WSAGetLastError() == WSAEWOULDBLOCK) return SREAD_NO_DATA;
        if (WSAGetLastError() != WSAENOTSOCK) return SREAD_CLOSED;
        // Standard input and pipes are read as the byte streams they are.
        r->plainDescriptor = true;
    }
    const long got = KRN_ReadDescriptor(int(r->socket), byte, 1);
    if (got == 1) return 1;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SREAD_NO_DATA;
    return SREAD_CLOSED;
}

static bool _SREAD_Store(SocketReader* r, char byte)
{
    if (!r->current || r->current->fill == SREAD_BLOCK_SIZE) {
        void* memory = nullptr;
        if (POOL_Alloc(r->pool, &memory) != 0 || !memory) return false;
        auto* block = static_cast<SocketBlock*>(memory);
        block->next = nullptr;
        block->prev = r->tail;
        block->fill = 0;
        if (r->tail) r->tail->next = block;
        else r->head = block;
        r->tail = block;
        ++r->count;
        r->current = block;
    }
    r->current->data[r->current->fill++] = byte;
    return true;
}

// Advances the match by one byte; true when the delimiter is complete.
static bool _SREAD_Match(SocketReader* r, char byte)
{
    const std::string& d = r->delimiter;
    if (d.empty()) return false;
    int k = r->match;
    while (k > 0 && byte != d[size_t(k)]) k = r->fallback[size_t(k)];
    if (byte == d[size_t(k)]) ++k;
    r->match = k;
    return k == int(d.size());
}

int SREAD_Read(SocketReader* reader, int nonBlocking)
{
    if (!reader) return SREAD_CLOSED;
    if (reader->complete) {
        _SREAD_ClearChain(reader);
        reader->complete = false;
        reader->match = 0;
    }
    int flags = 0;
    if (nonBlocking) {
        flags = UTIL_FcntlSocket(reader->socket, UTIL_F_GETFL, 0);
        if (flags < 0 || UTIL_FcntlSocket(reader->socket, UTIL_F_SETFL, flags | UTIL_O_NONBLOCK) != 0)
            std::fprintf(stderr, "fcntl failed: %s\n", std::strerror(errno ? errno : EINVAL));
    }
    int result = SREAD_NO_DATA;
    for (;;) {
        char byte = 0;
        const int got = _SREAD_ReceiveByte(reader, &byte);
        if (got != 1) {
            result = got;
            break;
        }
        if (!_SREAD_Store(reader, byte)) return SREAD_NO_BLOCK;
        if (_SREAD_Match(reader, byte)) {
            reader->complete = true;
            result = SREAD_DELIMITER;
            break;
        }
    }
    if (nonBlocking) UTIL_FcntlSocket(reader->socket, UTIL_F_SETFL, flags);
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

void SREAD_Destroy(SocketReader* reader)
{
    if (!reader) return;
    _SREAD_ClearChain(reader);
    POOL_Destroy(reader->pool);
    delete reader;
}
