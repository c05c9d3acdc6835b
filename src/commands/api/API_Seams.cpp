// The socket links' test seams: the connection table forgotten as at the start of the process,
// and the script limit of a link's commands. Built into test programs only.
#include "commands/api/API_Module.h"

void API_ResetForTests()
{
    for (ApiConnection& entry : g_table.connections) {
        _API_Close(entry.listener);
        _API_Close(entry.socket);
        entry = ApiConnection{};
    }
    g_table.ready = false;
}

void ZC_SetLinkScriptSeconds(int seconds)
{
    g_links.scriptSeconds = seconds > 0 ? seconds : ZC_LINK_SCRIPT_SECONDS;
}
