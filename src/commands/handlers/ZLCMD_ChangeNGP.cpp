// "changengp": a new value for an NGP in one group, a named list's groups or every group of a
// sheet; every group is checked before any changes.
#include <cstdio>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_NgpCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/ERR_Error.h"

// Changes an NGP by reading the options into a command record, running the change on it and
// explaining a refusal. The NGP's type is looked up before the value is read, because the type is
// handed to the value reader. When the change fails, LastErrorCode selects the message, and a code
// without a case prints nothing here.
static void _ZLCMD_ChangeRefused() {
    switch (LastErrorCode) {
    case ZC_NGP_ERR_NOT_IN_SHEET: ZC_DiagnosticLine("%s", ZC_NGP_TEXT_NOT_IN_SHEET); break;
    case ZC_NGP_ERR_NOT_HELD:
        ZC_DiagnosticLine("Can not change an NGP that is not contained in all the groups entered\n");
        break;
    case ZC_NGP_ERR_BAD_VALUE:
        ZC_DiagnosticLine("%s", ZC_NGP_TEXT_BAD_VALUE);
        break;
    default: break;
    }
}

static int _ZLCMD_ChangeNgp(int* count, char** words, NgpValue* value, NgpCommand* command) {
    ZI_Sheet* sheet = nullptr;
    if (!ZC_NgpCommandStart("ZLCMD_ChangeNGP", count, words, &sheet)) return 0;
    std::string ngpName, group, list;
    if (!OPT_StringOrPrompt(nullptr, &ngpName, OPT_TEXT_ROOM, "ngp", 1, nullptr, nullptr, 0, count, words)) return 0;
    int32_t type = 0;
    if (!ZC_NgpFindType(sheet, ngpName.c_str(), &type)) {
        ZC_DiagnosticLine("The NGP entered does not exist in the active sheet\n");
        return 0;
    }
    // Three outcomes: zero ends the command with no message from here, a negative result is
    // reported as a type mismatch, and a positive one goes on.
    const int read = ZC_NgpReadValue(count, words, type, value);
    if (read == 0) return 0;
    if (read < 0) {
        ZC_DiagnosticLine("The value entered does not match the NGP type\n");
        return 0;
    }
    NgpTargetKind kind = NGP_TARGET_GROUP;
    if (!ZC_NgpCommandTarget(count, words, &kind, &group, &list)) return 0;
    if (!ZC_NgpSetChangeCommand(ngpName.c_str(), value, group.c_str(), list.c_str(), kind, command)) return 0;
    if (ZC_NgpChange(sheet, command)) return 1;
    _ZLCMD_ChangeRefused();
    return 0;
}

int ZLCMD_ChangeNGP(BshInterpreter*, int count, char** words) {
    NgpCommand command;
    ZC_NgpInitCommand(&command);
    NgpValue value{};
    const int answer = _ZLCMD_ChangeNgp(&count, words, &value, &command);
    // Runs after every return of the worker, so its early exits need no cleanup; both objects were
    // initialised before the call, even if nothing was read into them.
    NGP_FreeValue(&value);
    ZC_NgpFreeCommand(&command);
    return answer;
}
