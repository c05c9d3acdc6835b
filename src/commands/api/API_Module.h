// The socket links' program-wide state, for the module's test seams. Not part of the interface.
#pragma once

#include <chrono>

#include "commands/api/API_Connection.h"
#include "commands/api/ZC_ApiLinks.h"

// The connection table, set up on first use.
struct ConnectionTableState {
    ApiConnection connections[API_MAX_CONNECTIONS];
    bool ready = false;
};
extern ConnectionTableState g_table;

// Closes a socket that may be none; false when the close failed.
bool _API_Close(SOCKET& socket);

// The command of a link that is running, as its cancel hook sees it.
struct LinkRun {
    SOCKET socket = INVALID_SOCKET;    // the link's connection
    SOCKET listener = INVALID_SOCKET;  // a server link's listening socket
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastLook;
    bool hungUp = false;               // the peer hung up: the script was stopped
    bool overran = false;              // it ran too long while requests waited: stopped
};

// The links' state: the link list in opening order, the script limit, the command running for a
// link (for its cancel hook) and the openings that failed.
struct LinkModuleState {
    ApiLinkNode* head = nullptr;
    ApiLinkNode* tail = nullptr;
    int nodeCount = 0;
    int scriptSeconds = ZC_LINK_SCRIPT_SECONDS;
    LinkRun* running = nullptr;
    int failedOpenings = 0;
};
extern LinkModuleState g_links;
