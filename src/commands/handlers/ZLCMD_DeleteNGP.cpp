// "deletengp": removes an NGP from one group, a named list's groups or every group of a sheet,
// once every one of them is known to hold it.
#include <cstdio>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_NgpCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/ERR_Error.h"

// Removes an NGP by reading the options into a command record, running the deletion on it and
// explaining a refusal from LastErrorCode. The entry point owns the record, so the worker can
// return early at any step. Codes without a case here fail with no message from this switch.
static void _ZLCMD_DeleteRefused() {
    switch (LastErrorCode) {
    case ZC_NGP_ERR_NOT_IN_SHEET: ZC_DiagnosticLine("%s", ZC_NGP_TEXT_NOT_IN_SHEET); break;
    case ZC_NGP_ERR_NOT_HELD:
        ZC_DiagnosticLine("Can not delete an NGP that is not contained in all the groups entered\n");
        break;
    default: break;
    }
}

static int _ZLCMD_DeleteNgp(int* count, char** words, NgpCommand* command) {
    ZI_Sheet* sheet = nullptr;
    if (!ZC_NgpCommandStart("ZLCMD_DeleteNGP", count, words, &sheet)) return 0;
    std::string ngpName, group, list;
    if (!OPT_StringOrPrompt(nullptr, &ngpName, OPT_TEXT_ROOM, "ngp", 1, nullptr, nullptr, 0, count, words)) return 0;
    NgpTargetKind kind = NGP_TARGET_GROUP;
    if (!ZC_NgpCommandTarget(count, words, &kind, &group, &list)) return 0;
    if (!ZC_NgpSetDeleteCommand(ngpName.c_str(), group.c_str(), list.c_str(), kind, command)) return 0;
    if (ZC_NgpDelete(sheet, command)) return 1;
    // Called straight after the failed deletion, before another call could replace the error code
    // it reads.
    _ZLCMD_DeleteRefused();
    return 0;
}

int ZLCMD_DeleteNGP(BshInterpreter*, int count, char** words) {
    NgpCommand command;
    ZC_NgpInitCommand(&command);
    const int answer = _ZLCMD_DeleteNgp(&count, words, &command);
    // Success and failure both come through here; the earlier initialisation covers a worker that
    // stopped before filling the record.
    ZC_NgpFreeCommand(&command);
    return answer;
}
