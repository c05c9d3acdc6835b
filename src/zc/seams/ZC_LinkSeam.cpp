// Stand-in for the socket links and the companion process until remote control is built: no
// link opens and no companion starts.
#include <cstdio>

#include "commands/api/API_Connection.h"
#include "zc/seams/ZC_CommandSeam.h"

ApiLink* OpenClientLink(const char*, int, ZI_Window*) { return nullptr; }
ApiLink* OpenServerLink(const char*, int, ZI_Window*) { return nullptr; }

int ZC_ApiSend(const char* text) {
    if (!text) return 0;
    if (!*text) return 1;
    std::fputs("[ZC_ApiSend] ***No connection to send message to.***", stderr);
    return 0;
}

int ZC_ApiInputPending(ZI_Window*) { return 0; }
int StartCommandLineProcess(ZI_Window*) { return 0; }
int StopCommandLineProcess() { return 1; }
