// "addngp": a copy of a template of the NGP store into one group, a named list's groups or every
// group of a sheet.
#include <cstdio>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_NgpCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/ERR_Error.h"
#include "toolkit/ngp/NGP_Store.h"

// Chooses the message from LastErrorCode, so it has to run straight after the failed ZC_NgpAdd,
// before another call can change the code. A code without a case prints nothing.
static void _ZLCMD_AddRefused() {
    switch (LastErrorCode) {
    case ZC_NGP_ERR_NOT_IN_SHEET: ZC_DiagnosticLine("%s", ZC_NGP_TEXT_NOT_IN_SHEET); break;
    case ZC_NGP_ERR_ALREADY_HELD:
        ZC_DiagnosticLine("Can not add an NGP that already is contained in one of the groups entered\n");
        break;
    case ZC_NGP_ERR_BAD_VALUE:
        ZC_DiagnosticLine("%s", ZC_NGP_TEXT_BAD_VALUE);
        break;
    case ZC_NGP_ERR_TYPE_CONFLICT:
        ZC_DiagnosticLine("NGP name and type are inconsistent with other NGPs of the active sheet\n");
        break;
    default: break;
    }
}

static int _ZLCMD_AddNgp(int* count, char** words, NgpValue* value, NgpCommand* command) {
    ZI_Sheet* sheet = nullptr;
    if (!ZC_NgpCommandStart("ZLCMD_AddNGP", count, words, &sheet)) return 0;
    std::string templateName, ngpName, group, list;
    if (!OPT_StringOrPrompt(nullptr, &templateName, OPT_TEXT_ROOM, "template", 1, nullptr, nullptr, 0, count, words))
        return 0;
    NgpRecord* stored = nullptr;
    // The template has to be found before the value is read, because its valueType decides how the
    // value words are taken.
    if (!NGP_StoreFind(templateName.c_str(), &stored) || !stored) {
        ZC_DiagnosticLine("The NGP Template is not contained in the NGP Template Library\n");
        return 0;
    }
    // The answer is ignored because the name is optional: when it stays empty, a null name goes
    // into the command below.
    OPT_StringOrPrompt(nullptr, &ngpName, OPT_TEXT_ROOM, "ngp", 1, nullptr, nullptr, 0, count, words);
    if (ZC_NgpReadValue(count, words, stored->valueType, value) < 0) {
        ZC_DiagnosticLine("The value entered does not match the NGP Template type\n");
        return 0;
    }
    NgpTargetKind kind = NGP_TARGET_GROUP;
    if (!ZC_NgpCommandTarget(count, words, &kind, &group, &list)) return 0;
    // The command is filled completely before the sheet is touched, so a failure up to this point
    // adds nothing.
    if (!ZC_NgpSetAddCommand(templateName.c_str(), ngpName.empty() ? nullptr : ngpName.c_str(), value, group.c_str(),
                             list.c_str(), kind, command))
        return 0;
    if (ZC_NgpAdd(sheet, command)) return 1;
    _ZLCMD_AddRefused();
    return 0;
}

// Owns the value and the command around _ZLCMD_AddNgp, so each of its early returns still reaches
// the two frees. Both are initialised first, which lets them be freed even when the inner function
// stops before filling them.
int ZLCMD_AddNGP(BshInterpreter*, int count, char** words) {
    NgpCommand command;
    ZC_NgpInitCommand(&command);
    NgpValue value{};
    const int answer = _ZLCMD_AddNgp(&count, words, &value, &command);
    NGP_FreeValue(&value);
    ZC_NgpFreeCommand(&command);
    return answer;
}
