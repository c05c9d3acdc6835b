// "blockbegin": reads the lines that follow on the command's own source (its socket link, or
// standard input) up to the terminator, and runs them as one script.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/api/SREAD_Reader.h"
#include "commands/api/ZC_ApiLinks.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "platform/kernel/KRN_Descriptor.h"
#include "script/gate/ZC_ScriptGate.h"
#include "zc/state/ZC_Globals.h"

namespace {

constexpr int kStandardInput = 0;

// The descriptor the block comes from; false (with the diagnostic) when there is none.
bool _ZLCMD_BlockSource(SOCKET* source, bool* link)
{
    const int kind = ZC_GetCommandSource();
    if (kind == ZC_SOURCE_SCRIPT) {
        *source = SOCKET(kStandardInput);
        *link = false;
        return true;
    }
    if (kind != ZC_SOURCE_LINK) return false;
    const ApiLink* client = ZC_GetClientLink();
    const ApiLink* server = ZC_GetServerLink();
    if (!client && !server) {
        std::fputs("[ZLCMD_BlockBegin] Error: No API Server found\n", stdout);
        return false;
    }
    const int handle = client ? client->clientHandle : server->serverHandle;
    if (!API_IsHandleValid(handle)) {
        std::fputs("[ZLCMD_BlockBegin] Error: API handle invalid\n", stdout);
        return false;
    }
    *source = API_GetSocketFd(handle);
    *link = true;
    return true;
}

// Reads up to the terminator, waiting for data instead of asking again and again; false when the
// source ends or fails first. The link's socket does not block (a read answers "no data" and the
// wait follows); standard input is left in its own mode, so its reads wait by themselves.
bool _ZLCMD_ReadBlock(SocketReader* reader, SOCKET source)
{
    const int descriptor = int(source);
    for (;;) {
        const int result = SREAD_Read(reader, 0);
        if (result == SREAD_DELIMITER) return true;
        if (result == SREAD_TOO_LONG) {
            std::fprintf(stderr, "[ZLCMD_BlockBegin] a block longer than %zu bytes (16 MiB) was refused\n",
                         SREAD_TEXT_LIMIT);
            return false;
        }
        if (result != SREAD_NO_DATA) return false;
        if (KRN_WaitReadable(&descriptor, 1, -1) < 0) return false;
    }
}

}  // namespace

int ZLCMD_BlockBegin(BshInterpreter* interpreter, int count, char** words)
{
    SOCKET source = INVALID_SOCKET;
    bool link = false;
    if (!_ZLCMD_BlockSource(&source, &link)) return 0;
    char language[256] = "basic";
    char terminator[256] = "";
    if (OPT_GetValue("%s", "language", 1, language, sizeof language, &count, words) != 1)
        std::snprintf(language, sizeof language, "basic");
    if (OPT_GetValue("%s", "terminator", 1, terminator, sizeof terminator, &count, words) != 1)
        std::snprintf(terminator, sizeof terminator, "%s", link ? "\nblockend;" : "\nblockend");
    SocketReader* reader = nullptr;
    if (SREAD_Create(&reader, source, terminator) != 0) return 0;
    char* text = nullptr;
    const bool read = _ZLCMD_ReadBlock(reader, source) && SREAD_Join(reader, 1, &text) == 0;
    SREAD_Destroy(reader);
    if (!read) return 0;
    const std::string block = text ? text : "";
    std::free(text);
    if (std::string(language) == "basic") ZC_RunScript(interpreter, block.c_str());
    return 1;
}
