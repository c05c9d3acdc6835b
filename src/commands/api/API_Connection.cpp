// The socket connection toolkit: the connection table, resolution, listening, accepting,
// connecting, waiting, writing and disconnecting.
#include "commands/api/API_Connection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/api/API_Module.h"
#include "foundation/UTIL_Env.h"

// The module's state (API_Module.h).
ConnectionTableState g_table;

// Puts INVALID_SOCKET into the caller's variable even when closesocket fails, so a handle is never
// closed twice through it. An already empty variable counts as success, which lets callers close a
// socket field without testing it first.
bool _API_Close(SOCKET& socket)
{
    if (socket == INVALID_SOCKET) return true;
    const bool closed = closesocket(socket) == 0;
    socket = INVALID_SOCKET;
    return closed;
}

namespace {

// How long a write waits for a peer that reads slowly before the reply counts as failed.
constexpr int kWriteWaitSeconds = 30;

// The start of every operation: a clean error number and the trace line.
void _API_Start(const char* startedLine)
{
    errno = 0;
    API_Log(API_LOG_TRACE, startedLine);
}

bool _API_InTable(int handle) { return handle >= 0 && handle < API_MAX_CONNECTIONS; }

bool _API_ThisMachine(std::string& name)
{
    // The array is one byte longer than the limit and zero-filled, leaving room for a name of
    // API_NAME_LIMIT characters and its terminator.
    char buffer[API_NAME_LIMIT + 1] = {};
    if (wsk::gethostname(buffer, int(sizeof buffer)) != 0) return false;
    name = buffer;
    return true;
}

// An entry as a disconnect leaves it: free, default port, no names, no socket (user data kept).
void _API_ResetEntry(ApiConnection& entry)
{
    // The word outlives the reset, and API_AllocConnection does not clear it either, so the next
    // user of this slot reads the old word until API_SetUserData replaces it.
    const uintptr_t userData = entry.userData;
    entry = ApiConnection{};
    entry.userData = userData;
}

// The entry's address (dotted number, else the first address of a host look-up) and port (the
// service's, else the entry's own, 65535 counting as the default).
bool _API_Resolve(ApiConnection& entry, const char* unknownHostLine)
{
    std::memset(&entry.address, 0, sizeof entry.address);
    // inet_addr and the host look-up both deliver the address in network byte order, so it goes
    // into sin_addr without conversion.
    wsk::u_long address = wsk::inet_addr(entry.hostName.c_str());
    if (address == wsk::INADDR_NONE) {
        const wsk::hostent* host = wsk::gethostbyname(entry.hostName.c_str());
        if (!host || !host->h_addr_list || !host->h_addr_list[0]) {
            API_Log(API_LOG_CONNECTION, unknownHostLine, entry.hostName.c_str());
            return false;
        }
        std::memcpy(&address, host->h_addr_list[0], sizeof address);
    }
    entry.address.sin_family = short(wsk::AF_INET);
    entry.address.sin_addr.s_addr = address;
    // A services entry for this protocol wins over the port set with API_SetPort. Its s_port is
    // already in network byte order and is only cast, while the entry's own port needs htons. With
    // 5000 configured and 6000 listed for the service, 6000 is used.
    if (const wsk::servent* service = wsk::getservbyname(API_SERVICE_NAME, entry.protocol.c_str()))
        entry.address.sin_port = wsk::u_short(service->s_port);
    else
        entry.address.sin_port = wsk::htons(entry.port == 65535 ? API_DEFAULT_PORT : entry.port);
    return true;
}

const wsk::sockaddr* _API_Address(const ApiConnection& entry)
{
    return reinterpret_cast<const wsk::sockaddr*>(&entry.address);
}

// Waits up to seconds for the socket to be readable (read) or writable.
int _API_WaitSocket(SOCKET socket, int seconds, bool read)
{
    // Answers as select does: above 0 when ready, 0 on timeout, negative on error. A negative
    // number of seconds becomes 0, which polls once and returns. Winsock ignores the first
    // argument of select.
    wsk::fd_set set;
    wsk::FD_ZERO(&set);
    wsk::FD_SET(socket, &set);
    const wsk::timeval timeout{seconds < 0 ? 0 : seconds, 0};
    return wsk::select(0, read ? &set : nullptr, read ? nullptr : &set, nullptr, &timeout);
}

}  // namespace

int API_Startup()
{
    WSADATA data;
    return WSAStartup(MAKEWORD(1, 1), &data) == 0 ? 1 : -1;
}

// The first successful call also builds the table. If the machine name cannot be had, ready stays
// false and the next call tries the whole set-up again.
int API_AllocConnection()
{
    _API_Start("[API_AllocConnection] started\n");
    if (!g_table.ready) {
        API_Log(API_LOG_TRACE, "[API_AllocConnection] first time called initialize api database\n");
        std::string host;
        if (!_API_ThisMachine(host)) {
            API_Log(API_LOG_TRACE, "[API_AllocConnection] Error getting default hostname\n");
            return API_ERROR;
        }
        // Every entry is overwritten, including anything a setter stored before the first
        // allocation, since most setters check only the range of the handle. The machine name is
        // filled in here alone; a slot emptied by a disconnect comes back without it and needs
        // API_SetHostName.
        for (ApiConnection& entry : g_table.connections) {
            entry = ApiConnection{};
            entry.hostName = host;
        }
        g_table.ready = true;
        // The first handle is handed out like every later one: marked in use, so it can be
        // configured and written through.
        g_table.connections[0].inUse = 1;
        API_Log(API_LOG_TRACE, "[API_AllocConnection] returning handle (%d)\n", 0);
        return 0;
    }
    // The lowest free slot is taken, so handle numbers are reused: with 0, 1 and 2 in use and 1
    // disconnected, the next call answers 1.
    for (int handle = 0; handle < API_MAX_CONNECTIONS; ++handle) {
        if (!g_table.connections[handle].inUse) {
            g_table.connections[handle].inUse = 1;
            API_Log(API_LOG_TRACE, "[API_AllocConnection] returning handle (%d)\n", handle);
            return handle;
        }
    }
    API_Log(API_LOG_TRACE, "[API_AllocConnection] returning API_ERROR\n");
    return API_ERROR;
}

int API_IsHandleValid(int handle)
{
    errno = 0;
    API_Log(API_LOG_TRACE, "[API_IsHandleValid] started \n Checking handle (%d)\n", handle);
    if (!g_table.ready || !_API_InTable(handle)) return 0;
    if (!g_table.connections[handle].inUse) {
        API_Log(API_LOG_TRACE, "[API_IsHandleValid] InUse false\n");
        return 0;
    }
    API_Log(API_LOG_TRACE, "[API_IsHandleValid] true\n");
    return 1;
}

// The explicit name comes first, then the environment variable, then this machine's name. An empty
// but non-null name counts as given. A failure leaves the stored name as it was.
int API_SetHostName(int handle, const char* name, const char* envName)
{
    _API_Start("[API_SetHostName] started\n");
    if (!_API_InTable(handle)) return 0;
    std::string host;
    const char* fromEnv = envName ? UTIL_GetEnv(envName) : nullptr;
    if (name) host = name;
    else if (fromEnv) host = fromEnv;
    else if (!_API_ThisMachine(host)) {
        API_Log(API_LOG_CONNECTION, "[API_SetHostName] Error in getting default hostname \n");
        return 0;
    }
    if (host.size() > size_t(API_NAME_LIMIT)) return 0;
    g_table.connections[handle].hostName = host;
    return 1;
}

// A port within 1 to 65535 is taken as it is and the environment is not used. Otherwise the
// variable decides, and a value out of range or without leading digits gives the default: port 0
// with "8080" gives 8080, with "70000" the default. A stored 65535 is later resolved as the
// default too.
int API_SetPort(int handle, int port, const char* envName)
{
    _API_Start("[API_SetPort] started\n");
    if (!_API_InTable(handle)) return 0;
    int chosen = API_DEFAULT_PORT;
    const char* fromEnv = envName ? UTIL_GetEnv(envName) : nullptr;
    if (port >= 1 && port <= 65535) chosen = port;
    else if (fromEnv) {
        const long value = std::strtol(fromEnv, nullptr, 10);
        if (value >= 1 && value <= 65535) chosen = int(value);
    }
    g_table.connections[handle].port = uint16_t(chosen);
    API_Log(API_LOG_CONNECTION, "PORT = (%d)\n", chosen);
    return 1;
}

int API_SetReadFunc(int handle, ApiReadFunc func)
{
    _API_Start("[API_SetReadFunc] started\n");
    if (!_API_InTable(handle)) return 0;
    g_table.connections[handle].readFunc = func;
    return 1;
}

int API_SetWriteFunc(int handle, ApiWriteFunc func)
{
    _API_Start("[API_SetWriteFunc] started\n");
    if (!_API_InTable(handle)) return 0;
    // Storing null makes API_Write refuse the handle until a function is set again.
    g_table.connections[handle].writeFunc = func;
    return 1;
}

int API_SetUserData(int handle, uintptr_t word)
{
    if (!API_IsHandleValid(handle)) return 0;
    g_table.connections[handle].userData = word;
    return 1;
}

// A 0 can mean an invalid handle or a stored 0; API_IsHandleValid tells them apart.
uintptr_t API_GetUserData(int handle)
{
    return API_IsHandleValid(handle) ? g_table.connections[handle].userData : 0;
}

// Before API_Accept this is the listening socket, afterwards the peer's. Only the table range is
// checked, so a free slot can be asked as well.
SOCKET API_GetSocketFd(int handle)
{
    _API_Start("[API_GetSocketFd] started\n");
    return _API_InTable(handle) ? g_table.connections[handle].socket : INVALID_SOCKET;
}

// The listening socket appears here only once API_Accept has moved it out of the socket field.
SOCKET API_GetListenerFd(int handle)
{
    return API_IsHandleValid(handle) ? g_table.connections[handle].listener : INVALID_SOCKET;
}

// Sets up the listening side and returns without waiting for a client; API_Accept takes the
// connection. The entry's host name must resolve to an address of this machine, because the socket
// is bound to it.
int API_ConnectToClient(int handle)
{
    _API_Start("[API_ConnectToClient] started\n");
    if (!API_IsHandleValid(handle)) return 0;
    ApiConnection& entry = g_table.connections[handle];
    if (!_API_Resolve(entry, "[API_AllocMasterConnection] unknown host (%s) \n")) return 0;
    SOCKET s = wsk::socket(wsk::AF_INET, wsk::SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) {
        API_Log(API_LOG_CONNECTION, "[API_AllocMasterConnection] Error in getting socket \n");
        return 0;
    }
    if (wsk::bind(s, _API_Address(entry), int(sizeof entry.address)) != 0) {
        _API_Close(s);
        API_Log(API_LOG_CONNECTION, "[API_AllocMasterConnection] Error binding to socket \n");
        return 0;
    }
    // The previous socket is given up only after the bind has succeeded, so a failure before this
    // point leaves it in place. If listen fails below, the entry already owns the new socket and
    // API_Disconnect closes it.
    _API_Close(entry.socket);
    entry.socket = s;
    if (wsk::listen(s, 5) != 0) {
        API_Log(API_LOG_CONNECTION, "[API_AllocMasterConnection] Error listening to socket \n");
        return 0;
    }
    API_Log(API_LOG_TRACE, "[API_ConnectToClient] returning ok!\n");
    return 1;
}

int API_Accept(ApiLink* link, int handle)
{
    if (!link || !API_IsHandleValid(handle)) return 0;
    ApiConnection& entry = g_table.connections[handle];
    wsk::sockaddr_in peer{};
    int size = int(sizeof peer);
    // On a blocking socket this waits until a peer connects. A failed accept leaves the entry
    // still listening.
    const SOCKET accepted = wsk::accept(entry.socket, reinterpret_cast<wsk::sockaddr*>(&peer), &size);
    if (accepted == INVALID_SOCKET) return 0;
    // One peer is served; the listening socket is kept only to be closed with the entry.
    _API_Close(entry.listener);
    // The listening socket must be moved before the socket field is overwritten, or its handle
    // would be lost. From here on API_Write and API_WaitRead work on the peer, and another accept
    // needs a new API_ConnectToClient first. The link receives the same handle value, so
    // API_Disconnect closes it for both.
    entry.listener = entry.socket;
    entry.socket = accepted;
    link->socket = accepted;
    return 1;
}

int API_ConnectToServer(int handle)
{
    _API_Start("[API_ConnectToServer] started\n");
    if (!API_IsHandleValid(handle)) return 0;
    ApiConnection& entry = g_table.connections[handle];
    if (!_API_Resolve(entry, "[API_ConnectToServer] unknown host (%s) \n")) return 0;
    API_Log(API_LOG_CONNECTION, "[API_ConnectToServer] host (%s) \n", entry.hostName.c_str());
    SOCKET s = wsk::socket(wsk::AF_INET, wsk::SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) {
        std::fprintf(stderr, "Pelmorth: socket: %s\n", std::strerror(errno ? errno : EINVAL));
        API_Log(API_LOG_CONNECTION, "[API_ConnectToServer] Error in getting socket \n");
        return 0;
    }
    if (wsk::connect(s, _API_Address(entry), int(sizeof entry.address)) != 0) {
        _API_Close(s);
        API_Log(API_LOG_CONNECTION, "[API_ConnectToServer] Error in connecting to socket \n");
        // A refused connection frees the whole entry, so the caller must allocate and configure a
        // handle again. A failed look-up or socket creation above leaves the entry in use.
        _API_Close(entry.socket);
        _API_Close(entry.listener);
        _API_ResetEntry(entry);
        return 0;
    }
    _API_Close(entry.socket);
    entry.socket = s;
    return 1;
}

int API_Disconnect(int* handle)
{
    _API_Start("[API_Disconnect] started\n");
    if (!handle || *handle < 0 || !_API_InTable(*handle)) return 0;
    ApiConnection& entry = g_table.connections[*handle];
    _API_Close(entry.listener);
    // When the close fails, the caller's handle becomes -2 and the entry is not reset, so its slot
    // stays marked in use. After a normal close the handle is -1, and a repeated call with it
    // answers 0. Both outcomes return 1.
    if (!_API_Close(entry.socket)) {
        *handle = -2;
        return 1;
    }
    _API_ResetEntry(entry);
    *handle = -1;
    return 1;
}

// Answers 0 for a timeout, an error and an entry without a socket alike; only the select error is
// logged. On a listening socket, 1 means a connection is waiting; on a connected one it can also
// mean the peer has closed.
int API_WaitRead(int handle, int seconds)
{
    _API_Start("[API_WaitRead] started\n");
    if (!_API_InTable(handle) || g_table.connections[handle].socket == INVALID_SOCKET) return 0;
    const int ready = _API_WaitSocket(g_table.connections[handle].socket, seconds, true);
    if (ready < 0) {
        API_Log(API_LOG_ERROR, "[API_WaitRead] error on socketfd = (%d)\n", int(g_table.connections[handle].socket));
        return 0;
    }
    return ready > 0 ? 1 : 0;
}

int API_PollRequest(int handle, int seconds)
{
    _API_Start("[API_PollRequest] started\n");
    return API_WaitRead(handle, seconds);
}

int API_Write(int handle, const char* buffer, int* length)
{
    _API_Start("[API_Write] started\n");
    if (!_API_InTable(handle) || !g_table.connections[handle].writeFunc) {
        API_Log(API_LOG_CONNECTION, "[API_Write] ERROR Need to assign write function before calling API_Write\n");
        return 0;
    }
    // Only -1 counts as failure; any other answer of the write function is reported as 1. The
    // length pointer is handed on unchanged, so its meaning afterwards is up to that function.
    if (g_table.connections[handle].writeFunc(handle, g_table.connections[handle].socket, buffer, length) == -1) {
        API_Log(API_LOG_CONNECTION, "[API_Write] ERROR : \n");
        return 0;
    }
    return 1;
}

int API_AsyncSelect(SOCKET socket, HWND window, UINT message, long events)
{
    // This call also switches the socket to non-blocking mode, after which sends can answer
    // WSAEWOULDBLOCK, the case API_DefaultWrite waits out.
    WSAAsyncSelect(socket, window, message, events);
    return 1;
}

int API_DefaultRead(int /*handle*/, SOCKET socket, char* buffer, int* length)
{
    if (!buffer || !length || *length < 0) return -1;
    const int got = wsk::recv(socket, buffer, *length, 0);
    if (got < 0) {
        *length = -1;
        return -1;
    }
    // The terminator goes behind the received bytes, so the buffer must hold one byte more than
    // *length. The length reported is that of the text up to its first zero byte: receiving "AB",
    // a zero and "CD" gives 2. A closed connection gives 0.
    buffer[got] = '\0';
    *length = int(std::strlen(buffer));
    return *length;
}

int API_DefaultWrite(int /*handle*/, SOCKET socket, const char* buffer, int* length)
{
    if (!buffer || !length || *length < 0) return -1;
    // A reply goes out whole: partial sends continue where they stopped, and a peer that reads
    // slowly is waited for (within a bound) instead of having the reply cut.
    int sent = 0;
    // Of 10000 bytes, a send that takes 6000 is followed by one for the remaining 4000. A length
    // of 0 sends nothing and answers 0.
    while (sent < *length) {
        const int n = wsk::send(socket, buffer + sent, *length - sent, 0);
        if (n > 0) {
            sent += n;
            continue;
        }
        // The time limit applies to each wait, not to the whole reply, so a peer that keeps
        // reading a little can take longer in total. On -1, part of the data may already have been
        // sent and *length does not tell how much.
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK && _API_WaitSocket(socket, kWriteWaitSeconds, false) > 0)
            continue;
        return -1;
    }
    return sent;
}

ApiLink* API_NewLink()
{
    // Answers null when memory runs out instead of throwing; API_Accept refuses a null link.
    return new (std::nothrow) ApiLink{};
}

void API_FreeLink(ApiLink* link)
{
    delete link;
}
