// The socket connection toolkit: a fixed table of TCP connections addressed by integer handles,
// host and service resolution, a listening or a connecting socket, one accepted peer, waits for
// readable data, writes through a per-connection write function, and a log on standard error.
//
// Calling order: API_Startup once; API_AllocConnection, then API_SetHostName / API_SetPort /
// API_SetWriteFunc; then API_ConnectToClient + API_Accept (server side) or API_ConnectToServer
// (client side); API_WaitRead / API_Write; API_Disconnect frees the handle.
//
// Results: 1 success, 0 failure unless a line says otherwise; handles are 0..253, -1 for none.
// Every operation except the link records starts by clearing errno and logging a trace line;
// only lines of level API_LOG_THRESHOLD or below are written.
#pragma once

#include <cstdint>
#include <string>

#include "platform/winsock/WSK_Winsock.h"

constexpr int API_MAX_CONNECTIONS = 254;        // handles 0..253
constexpr int API_NAME_LIMIT = 253;             // longest host or protocol name
constexpr uint16_t API_DEFAULT_PORT = 2711;     // the runtime's port when none is given
constexpr const char* API_SERVICE_NAME = "Pelmorth";  // the service looked up before the port
constexpr int API_ERROR = -1;                   // a handle call that found no handle

constexpr int API_LOG_ERROR = 2;                // log levels: errors
constexpr int API_LOG_TRACE = 3;                //   each operation's steps
constexpr int API_LOG_CONNECTION = 4;           //   connection problems
constexpr int API_LOG_THRESHOLD = 2;            // lines above this level are not written

// The read and write function of a connection: (handle, socket, buffer, address of a length).
typedef int (*ApiReadFunc)(int handle, SOCKET socket, char* buffer, int* length);
typedef int (*ApiWriteFunc)(int handle, SOCKET socket, const char* buffer, int* length);

// One entry of the connection table.
struct ApiConnection {
    uint16_t port = API_DEFAULT_PORT;   // host byte order
    uint16_t inUse = 0;                 // 1 while the handle is allocated
    std::string protocol;               // passed to the service look-up; always empty here
    std::string hostName;               // this machine's name after the table's initialisation
    wsk::sockaddr_in address{};         // family, port and address in network byte order
    SOCKET socket = INVALID_SOCKET;     // the connection's socket (after an accept, the peer's)
    uintptr_t userData = 0;             // the owner's word (the runtime keeps its block reader here)
    ApiReadFunc readFunc = nullptr;
    ApiWriteFunc writeFunc = nullptr;
    SOCKET listener = INVALID_SOCKET;   // the listening socket once a peer was accepted: closed with the entry
};

// The runtime's record of one command link.
struct ApiLink {
    SOCKET socket = INVALID_SOCKET;     // the link's connected socket
    int serverHandle = -1;              // listening-side connection handle
    int clientHandle = -1;              // connecting-side connection handle
    uintptr_t spare = 0;
};

// One argument of a log line: an int (%d, %c), a real (%f) or a text (%s).
struct ApiLogArgument {
    enum Kind { None, Int, Real, Text } kind = None;
    long i = 0;
    double d = 0;
    const char* s = nullptr;
    ApiLogArgument() = default;
    ApiLogArgument(int v) : kind(Int), i(v) {}
    ApiLogArgument(long v) : kind(Int), i(v) {}
    ApiLogArgument(double v) : kind(Real), d(v) {}
    ApiLogArgument(const char* v) : kind(Text), s(v) {}
};

int API_Startup();                                     // WinSock 1.1: 1 ok, -1 failure
int API_AllocConnection();                             // a free handle (the first call initialises the table), or -1
int API_IsHandleValid(int handle);                     // 1 for an allocated handle 0..253
int API_SetHostName(int handle, const char* name, const char* envName);  // name, else $envName, else this machine's
int API_SetPort(int handle, int port, const char* envName);              // port >= 1, else $envName, else 2711
int API_SetReadFunc(int handle, ApiReadFunc func);       // 0 for a handle outside 0..253
int API_SetWriteFunc(int handle, ApiWriteFunc func);      // 0 for a handle outside 0..253
int API_SetUserData(int handle, uintptr_t word);       // 0 for a handle that is not valid
uintptr_t API_GetUserData(int handle);                 // the owner's word, 0 for a handle that is not valid
SOCKET API_GetSocketFd(int handle);                    // the entry's socket (INVALID_SOCKET outside the table)
SOCKET API_GetListenerFd(int handle);                  // the listening socket kept after an accept, or INVALID_SOCKET
int API_ConnectToClient(int handle);                   // server side: resolve, socket, bind, listen(5)
int API_Accept(ApiLink* link, int handle);             // waits for one peer; its socket goes into link and entry
int API_ConnectToServer(int handle);                   // client side: resolve, socket, connect
int API_Disconnect(int* handle);                       // closes and frees; *handle -1 (-2 when the close failed)
int API_WaitRead(int handle, int seconds);             // 1 readable within the seconds, 0 timeout or error
int API_PollRequest(int handle, int seconds);          // the same wait (0 seconds polls)
int API_Write(int handle, const char* buffer, int* length);  // through the write function; 0 without one or on a failed write
int API_AsyncSelect(SOCKET socket, HWND window, UINT message, long events);  // always 1
int API_DefaultRead(int handle, SOCKET socket, char* buffer, int* length);   // one receive, 0-terminated; its length or -1
int API_DefaultWrite(int handle, SOCKET socket, const char* buffer, int* length);  // sends all of it: the count, or -1
ApiLink* API_NewLink();                                // a link with no socket and no handles, or NULL
void API_FreeLink(ApiLink* link);
void API_Log(int level, const char* format, ApiLogArgument argument = {});
void API_LogPrintf(int descriptor, const char* format, ApiLogArgument argument = {});

#ifdef KARVELIN_TEST_SEAMS
// Forgets the table (every socket closed), as at the start of the process.
void API_ResetForTests();
#endif
