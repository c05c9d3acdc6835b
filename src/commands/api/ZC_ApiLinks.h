// The runtime's command links and its companion program.
//
// A client link connects to a command server, a server link waits for one peer (on the loopback
// address unless the start-up option "host" names another); either announces arriving data to a
// window with message 1034 (read and close), and ZC_ServiceApiLink reads the commands that arrived
// (ending with ";", or with a line end on a client link to port 2741) and runs each on behalf of
// the socket-link source. Replies go to the peer through ZC_ApiSend.
//
// The companion program (karvelin-cmdln, found under "$DROVANE/runtime", or "author" for the
// author application kind) runs on two pipes: lines written to it with CompanionWriteLine, lines
// typed into it read with CompanionInputPending and run on behalf of the script and standard-input
// source.
//
// Results: 1 done, 0 not, unless a line says otherwise.
#pragma once

#include <string>

#include "commands/api/API_Connection.h"
#include "platform/user/USR_Types.h"

struct AppHooks;
struct ZI_Window;
struct WindowOptions;

constexpr UINT ZC_MSG_SOCKET = 0x400 + 10;        // 1034: data or the end arrived on a link
constexpr long ZC_SOCKET_EVENTS = FD_READ | FD_CLOSE;  // 33
constexpr UINT ZC_MSG_COMPANION_STARTED = 0x400 + 20;  // 1044, posted to the window that started it
constexpr UINT ZC_MSG_WINDOW_CHANGED = 0x400 + 130;    // 1154, sent to the host with {window, kind}
constexpr int ZC_LINE_LINK_PORT = 2741;            // a client link to this port ends commands with a line end
constexpr const char* ZC_COMPANION_PROGRAM = "karvelin-cmdln";

// One node of the runtime's link list.
struct ApiLinkNode {
    ApiLinkNode* next = nullptr;
    ApiLinkNode* prev = nullptr;
    ApiLink* link = nullptr;
    int enabled = 0;
};

// The record handed with the window-changed notice.
struct WindowChangedNotice {
    ZI_Window* window;
    intptr_t kind;                                 // 1 author window, 2 any other
};

void InitializeApi();                              // starts the socket layer; a message box when it cannot
ApiLink* OpenClientLink(const char* host, int port, ZI_Window* window);  // hook 20; null when not connected
ApiLink* OpenServerLink(const char* host, int port, ZI_Window* window);  // hook 21; waits for the peer
int ZC_ApiSend(const char* text);                  // to the peer: 1 sent (or nothing to send), 0 failure
int ZC_ApiInputPending(ZI_Window* window);         // 1 when a request waits on the link or the companion
int DisableApiLinks();                             // hook 43
int EnableApiLinks();                              // hook 102
// Runs every complete command that has arrived on the link (source 1); the number run, or -1 when
// the peer has gone (the link is then of no more use). Peers waiting on a server link's listening
// socket are refused first (accepted, closed, one line on standard error). A command longer than
// 16 MiB is refused with one line on standard error, its bytes dropped up to its ";".
// A command runs with the link's cancel hook: its script stops when the peer hangs up (the link
// has then gone), when the process is asked to end (SIGINT, SIGTERM), or when it has run for
// ZC_LINK_SCRIPT_SECONDS while further requests wait on the link; each stop says so on standard
// error. Reading stops too once the process is asked to end, and after a command that ended the
// runtime ("exitdrovane"): its shut-down has freed the link.
int ZC_ServiceApiLink(ApiLink* link);
constexpr int ZC_LINK_SCRIPT_SECONDS = 60;
#ifdef KARVELIN_TEST_SEAMS
void ZC_SetLinkScriptSeconds(int seconds);         // the limit above; 0 or less restores it
#endif
SOCKET ZC_LinkListener(const ApiLink* link);       // a server link's listening socket, INVALID_SOCKET for none
const ApiLinkNode* ZC_FirstApiLinkNode();          // the link list in opening order
// Links and companion starts that were asked for and failed (each said why on standard error):
// a program whose commands could come only from them has nothing to serve.
int ZC_FailedOpenings();
void ZC_CountFailedOpening();
// The shut-down: every node, link, reader and socket freed; the two links the runtime holds are
// freed too when the list does not hold them, and both are set to null.
void ZC_FreeApiLinks(ApiLink** clientLink, ApiLink** serverLink);

int StartCommandLineProcess(ZI_Window* window);    // hook 22: 1 started (or, without a window, "show" sent)
int StopCommandLineProcess();                      // "exit", then the channel closed and the program ended; 1
int CompanionBeginPrompt();                        // hook 44: 1
int CompanionWriteLine(const char* text);          // hook 109: 1 written, 0 channel closed
// Hook 134: 1 when a whole line (or the end) waits on the companion's channel; with a text, that
// line is taken into it (without its line end); 0 when nothing waits or the channel is closed.
int CompanionInputPending(std::string* text);
int ZC_CompanionDescriptor();                      // the channel's reading descriptor, -1 while closed
int SendWindowKindMessage(ZI_Window* window);      // hook 33: the host's answer; 0 without a window state
// Stores the links' and the companion's operations in their slots of the runtime's hook table
// (20, 21, 22, 33, 43, 44, 102, 109, 134).
void ZC_FillLinkHooks(AppHooks* hooks);
