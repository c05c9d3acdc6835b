// The runtime's command links: opening, registering for the socket message, replies to the peer,
// the pending-request test and the reading of commands that arrived.
#include "commands/api/ZC_ApiLinks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/api/API_Module.h"
#include "commands/api/SREAD_Reader.h"
#include "platform/kernel/KRN_Descriptor.h"
#include "platform/kernel/KRN_Process.h"
#include "platform/kernel/KRN_Socket.h"
#include "platform/kernel/KRN_System.h"
#include "script/bsh/BSH_Interpreter.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

// The module's state (API_Module.h).
LinkModuleState g_links;

namespace {

// The loopback address: a server link is reachable from this machine only unless asked otherwise.
constexpr const char* kLoopback = "127.0.0.1";

using Clock = std::chrono::steady_clock;

// How often a script run for a link looks at the link, and how long it may run while the peer's
// further requests wait unserved.
constexpr auto kLookEvery = std::chrono::milliseconds(50);
// A command from this length on gives the memory of its copies back to the system once it ran.
constexpr size_t kLongCommand = size_t(1) << 20;


void _ZC_Append(ApiLinkNode* node)
{
    node->prev = g_links.tail;
    if (g_links.tail) g_links.tail->next = node;
    else g_links.head = node;
    g_links.tail = node;
    ++g_links.nodeCount;
}

void _ZC_Unlink(ApiLinkNode* node)
{
    if (node->prev) node->prev->next = node->next;
    else g_links.head = node->next;
    if (node->next) node->next->prev = node->prev;
    else g_links.tail = node->prev;
    --g_links.nodeCount;
}

// Whether the link is still one of the list's (compared by address only: a link that has
// left the list may have been freed).
bool _ZC_Listed(const ApiLink* link)
{
    for (const ApiLinkNode* node = g_links.head; node; node = node->next)
        if (node->link == link) return true;
    return false;
}

// The connection that carries a link's traffic.
int _ZC_LinkHandle(const ApiLink* link)
{
    return link->serverHandle >= 0 ? link->serverHandle : link->clientHandle;
}

SocketReader* _ZC_ReaderOf(const ApiLink* link)
{
    const int handle = _ZC_LinkHandle(link);
    return API_IsHandleValid(handle) ? reinterpret_cast<SocketReader*>(API_GetUserData(handle)) : nullptr;
}

HWND _ZC_NoticeWindow(ZI_Window* window)
{
    HWND target = window ? GetFrameHwnd(window) : nullptr;
    if (!target) GetParentWindowHandle(&target);
    return target;
}

// Steps 4 to 6 of opening either link: the reader, the registration and the list node.
ApiLink* _ZC_FinishLink(ApiLinkNode* node, int handle, const char* delimiter, ZI_Window* window)
{
    ApiLink* link = node->link;
    SocketReader* reader = nullptr;
    if (SREAD_Create(&reader, link->socket, delimiter) != 0) {
        delete node;
        return link;  // connected, but nothing will announce or read its data
    }
    API_SetUserData(handle, reinterpret_cast<uintptr_t>(reader));
    API_AsyncSelect(link->socket, _ZC_NoticeWindow(window), ZC_MSG_SOCKET, ZC_SOCKET_EVENTS);
    node->enabled = 1;
    _ZC_Append(node);
    return link;
}

void _ZC_Abandon(ApiLinkNode* node)
{
    API_FreeLink(node->link);
    delete node;
}

// A peer's address for the log line.
std::string _ZC_PeerText(SOCKET socket)
{
    wsk::sockaddr_in peer{};
    int size = int(sizeof peer);
    if (wsk::getpeername(socket, reinterpret_cast<wsk::sockaddr*>(&peer), &size) != 0) return "unknown";
    const wsk::u_long a = wsk::ntohl(peer.sin_addr.s_addr);
    char text[64];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu:%u", (unsigned long)(a >> 24), (unsigned long)((a >> 16) & 255),
                  (unsigned long)((a >> 8) & 255), (unsigned long)(a & 255), unsigned(wsk::ntohs(peer.sin_port)));
    return text;
}

// Why a socket call failed, in words a person acts on.
std::string _ZC_SocketFailure(int code)
{
    switch (code) {
    case WSAEADDRINUSE: return "the port is in use";
    case WSAEACCES: return "permission refused";
    case WSAEADDRNOTAVAIL: return "the address is not one of this machine's";
    case WSAECONNREFUSED: return "no server listens there";
    case WSAETIMEDOUT: return "no answer (timed out)";
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH: return "the host cannot be reached";
    case 0: return "unknown host";  // the name look-up failed before any socket call
    default: return "socket error " + std::to_string(code);
    }
}

// A link that was asked for and could not be opened: the reason on standard error.
void _ZC_OpeningFailed(const char* what, const char* verb, const char* host, int port, const std::string& reason)
{
    ++g_links.failedOpenings;
    std::fprintf(stderr, "[%s] ***cannot %s %s port %d: %s***\n", what, verb, host, port < 1 ? API_DEFAULT_PORT : port,
                 reason.c_str());
}

void _ZC_SetAllEnabled(int flag)
{
    for (ApiLinkNode* node = g_links.head; node; node = node->next) node->enabled = flag;
}

// A command as the peer sent it, less its delimiter and surrounding blanks; empty when blank.
std::string _ZC_Trimmed(const char* text)
{
    std::string command = text ? text : "";
    const size_t first = command.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const size_t last = command.find_last_not_of(" \t\r\n");
    return command.substr(first, last - first + 1);
}

// Every peer that waits on a server link's listening socket is accepted and closed at once: the
// runtime serves one peer.
void _ZC_RefuseWaitingPeers(SOCKET listener)
{
    const int descriptor = int(listener);
    while (listener != INVALID_SOCKET && KRN_WaitReadable(&descriptor, 1, 0) == 0) {
        wsk::sockaddr_in address{};
        int size = int(sizeof address);
        const SOCKET extra = wsk::accept(listener, reinterpret_cast<wsk::sockaddr*>(&address), &size);
        if (extra == INVALID_SOCKET) return;
        std::fprintf(stderr, "[OpenServerLink] peer %s refused: one peer is served at a time\n",
                     _ZC_PeerText(extra).c_str());
        closesocket(extra);
    }
}

SOCKET _ZC_ListenerOf(const ApiLink* link)
{
    return link->serverHandle >= 0 ? API_GetListenerFd(link->serverHandle) : INVALID_SOCKET;
}

// The cancel hook of a script run for a link: it stops when the runtime is asked to end, when the
// peer hangs up, or when it has run for the limit while further requests wait on the link. Peers
// that come meanwhile are refused.
int _ZC_CancelLinkScript(BshInterpreter*)
{
    if (KRN_TerminationSignal() != 0) return 1;
    if (!g_links.running) return 0;
    const Clock::time_point now = Clock::now();
    if (now - g_links.running->lastLook < kLookEvery) return 0;
    g_links.running->lastLook = now;
    _ZC_RefuseWaitingPeers(g_links.running->listener);
    if (KRN_PeerHungUp(int(g_links.running->socket)) != 0) {
        g_links.running->hungUp = true;
        return 1;
    }
    const int descriptor = int(g_links.running->socket);
    if (now - g_links.running->started >= std::chrono::seconds(g_links.scriptSeconds) && KRN_WaitReadable(&descriptor, 1, 0) == 0) {
        g_links.running->overran = true;
        return 1;
    }
    return 0;
}

// Runs one command of the link with the link's cancel hook; false when the peer hung up while it ran.
bool _ZC_RunLinkCommand(const ApiLink* link, const std::string& command)
{
    BshInterpreter* interpreter = ZC_GetInterpreter();
    LinkRun run;
    run.socket = link->socket;
    run.listener = _ZC_ListenerOf(link);
    run.started = run.lastLook = Clock::now();
    // A command may run further link commands (a prompt that serves the link): each has its own run.
    LinkRun* outer = g_links.running;
    const BshCancelHook outerHook = interpreter ? interpreter->cancelHook : nullptr;
    g_links.running = &run;
    if (interpreter) interpreter->cancelHook = _ZC_CancelLinkScript;
    // Each command runs for the link's own current window; what it does may run further
    // commands of other sources, so the source is set again for every one.
    ZC_SetCommandSource(ZC_SOURCE_LINK);
    BSH_Execute(interpreter, command.c_str());
    g_links.running = outer;
    if (ZC_GetInterpreter() == interpreter && interpreter) interpreter->cancelHook = outerHook;
    if (run.hungUp) std::fputs("[ZC_ServiceApiLink] the peer hung up: its running script was stopped\n", stderr);
    if (run.overran)
        std::fprintf(stderr, "[ZC_ServiceApiLink] a script was stopped after %d s: further requests waited\n",
                     g_links.scriptSeconds);
    return !run.hungUp;
}

}  // namespace

SOCKET ZC_LinkListener(const ApiLink* link)
{
    return link ? _ZC_ListenerOf(link) : INVALID_SOCKET;
}

void InitializeApi()
{
    if (API_Startup() != 1)
        AppHook_MessageBox(nullptr, "Unable to initialize API Toolkit", "InitializeApi", 0);
}

// Steps 1 and 2 of opening either link: the node, the link record and a configured connection;
// null when any of them cannot be had.
static ApiLinkNode* _ZC_StartLink(const char* host, int port, int* handle)
{
    auto* node = new ApiLinkNode;
    node->link = API_NewLink();
    *handle = node->link ? API_AllocConnection() : API_ERROR;
    if (*handle == API_ERROR) {
        _ZC_Abandon(node);
        return nullptr;
    }
    API_SetReadFunc(*handle, API_DefaultRead);
    API_SetWriteFunc(*handle, API_DefaultWrite);
    if (host) API_SetHostName(*handle, host, nullptr);
    API_SetPort(*handle, port < 1 ? API_DEFAULT_PORT : port, nullptr);
    return node;
}

ApiLink* OpenClientLink(const char* host, int port, ZI_Window* window)
{
    int handle = API_ERROR;
    ApiLinkNode* node = _ZC_StartLink(host, port, &handle);
    if (!node) {
        _ZC_OpeningFailed("OpenClientLink", "connect to", host ? host : "this machine", port, "out of connections");
        return nullptr;
    }
    WSASetLastError(0);
    if (!API_ConnectToServer(handle)) {
        _ZC_OpeningFailed("OpenClientLink", "connect to", host ? host : "this machine", port,
                          _ZC_SocketFailure(WSAGetLastError()));
        _ZC_Abandon(node);
        return nullptr;
    }
    node->link->clientHandle = handle;
    node->link->socket = API_GetSocketFd(handle);
    return _ZC_FinishLink(node, handle, port == ZC_LINE_LINK_PORT ? "\n" : ";", window);
}

ApiLink* OpenServerLink(const char* host, int port, ZI_Window* window)
{
    // Every command of the runtime (file writes, "exitdrovane") is open to the peer: listen on the
    // loopback address unless the start-up named another one.
    int handle = API_ERROR;
    const char* address = host && *host ? host : kLoopback;
    ApiLinkNode* node = _ZC_StartLink(address, port, &handle);
    if (!node) {
        _ZC_OpeningFailed("OpenServerLink", "serve on", address, port, "out of connections");
        return nullptr;
    }
    WSASetLastError(0);
    if (!API_ConnectToClient(handle) || !API_Accept(node->link, handle)) {
        _ZC_OpeningFailed("OpenServerLink", "serve on", address, port, _ZC_SocketFailure(WSAGetLastError()));
        _ZC_Abandon(node);
        return nullptr;
    }
    std::fprintf(stderr, "[OpenServerLink] peer %s connected\n", _ZC_PeerText(node->link->socket).c_str());
    node->link->serverHandle = handle;
    // Further peers are announced like data, so that they are refused at once, not left waiting.
    API_AsyncSelect(API_GetListenerFd(handle), _ZC_NoticeWindow(window), ZC_MSG_SOCKET, FD_ACCEPT);
    return _ZC_FinishLink(node, handle, ";", window);
}

int ZC_ApiSend(const char* text)
{
    if (!text) return 0;
    if (!*text) return 1;
    const ApiLink* server = ZC_GetServerLink();
    const ApiLink* client = ZC_GetClientLink();
    const int handle = server ? server->serverHandle : client ? client->clientHandle : -1;
    if (!server && !client) {
        std::fputs("[ZC_ApiSend] ***No connection to send message to.***\n", stderr);
        return 0;
    }
    if (!API_IsHandleValid(handle)) {
        std::fputs("[ZC_ApiSend] ***connection is not valid***\n", stderr);
        return 0;
    }
    int length = int(std::strlen(text));
    if (!API_Write(handle, text, &length)) {
        std::fputs("[ZC_ApiSend] ***api write error***\n", stderr);
        return 0;
    }
    return 1;
}

int ZC_ApiInputPending(ZI_Window*)
{
    const ApiLink* link = ZC_GetServerLink() ? ZC_GetServerLink() : ZC_GetClientLink();
    if (link) {
        const int handle = ZC_GetServerLink() ? link->serverHandle : link->clientHandle;
        if (!API_IsHandleValid(handle)) std::fputs("[ZC_ApiSend] ***connection is not valid***\n", stderr);
        else if (API_PollRequest(handle, 0)) return 1;
    }
    if (ZC_IsStdinCompanionOn()) return AppHook_CompanionRead(nullptr);
    return 0;
}

int DisableApiLinks()
{
    _ZC_SetAllEnabled(0);
    return 1;
}

int EnableApiLinks()
{
    _ZC_SetAllEnabled(1);
    return 1;
}

int ZC_ServiceApiLink(ApiLink* link)
{
    SocketReader* reader = link ? _ZC_ReaderOf(link) : nullptr;
    if (!reader) return -1;
    _ZC_RefuseWaitingPeers(_ZC_ListenerOf(link));
    int ran = 0;
    while (KRN_TerminationSignal() == 0) {
        const int result = SREAD_Read(reader, 1);
        if (result == SREAD_NO_DATA) return ran;
        if (result == SREAD_TOO_LONG) {
            std::fprintf(stderr, "[ZC_ServiceApiLink] a command longer than %zu bytes (16 MiB) was refused\n",
                         SREAD_TEXT_LIMIT);
            KRN_ReturnFreeMemory();
            continue;
        }
        if (result != SREAD_DELIMITER) return -1;
        size_t length = 0;
        bool served = true;
        {
            char* text = nullptr;
            if (SREAD_Join(reader, 1, &text) != 0) return -1;
            const std::string command = _ZC_Trimmed(text);
            std::free(text);
            length = command.size();
            if (length >= kLongCommand) SREAD_ReleaseText(reader);
            if (command.empty()) continue;
            served = _ZC_RunLinkCommand(link, command);
        }
        // The copies of a long command are gone now; the memory they took goes back too.
        if (length >= kLongCommand) KRN_ReturnFreeMemory();
        if (!served) return -1;
        ++ran;
        // "exitdrovane" shuts the runtime down, and the shut-down frees this link and its reader:
        // once the link has left the list nothing of it may be read again.
        if (!_ZC_Listed(link)) return -1;
    }
    return ran;
}

int ZC_FailedOpenings()
{
    return g_links.failedOpenings;
}

void ZC_CountFailedOpening()
{
    ++g_links.failedOpenings;
}

const ApiLinkNode* ZC_FirstApiLinkNode()
{
    return g_links.head;
}

// Closes a link's connection and frees its reader and record.
static void _ZC_FreeLink(ApiLink* link)
{
    int handle = _ZC_LinkHandle(link);
    SREAD_Destroy(_ZC_ReaderOf(link));
    if (handle >= 0) {
        API_SetUserData(handle, 0);
        API_Disconnect(&handle);
    }
    API_FreeLink(link);
}

void ZC_FreeApiLinks(ApiLink** clientLink, ApiLink** serverLink)
{
    while (ApiLinkNode* node = g_links.head) {
        _ZC_Unlink(node);
        for (ApiLink** held : {clientLink, serverLink})
            if (held && *held == node->link) *held = nullptr;
        if (node->link) _ZC_FreeLink(node->link);
        delete node;
    }
    for (ApiLink** held : {clientLink, serverLink}) {
        if (held && *held) _ZC_FreeLink(*held);
        if (held) *held = nullptr;
    }
}

void ZC_FillLinkHooks(AppHooks* hooks) {
    if (!hooks) return;
    hooks->OpenClientLink = OpenClientLink;
    hooks->OpenServerLink = OpenServerLink;
    hooks->StartStdinCompanion = StartCommandLineProcess;
    hooks->NotifyWindowChanged = SendWindowKindMessage;
    hooks->DisableApiLinks = DisableApiLinks;
    hooks->EnableApiLinks = EnableApiLinks;
    hooks->SuspendCompanion = CompanionBeginPrompt;
    hooks->CompanionWrite = CompanionWriteLine;
    hooks->CompanionRead = CompanionInputPending;
}
