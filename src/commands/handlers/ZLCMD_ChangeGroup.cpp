// "changegroup": the selected objects of a window into a group, into a newly named group, or out
// of their groups.
#include <string>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/select/ZC_Select.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {

// The last group name read for an author window; it stays for the next call.
std::string& _ZLCMD_GroupNameBuffer() {
    static std::string name;
    return name;
}

// How the objects are regrouped.
enum class _ZLCMD_Grouping { Refused, Named, OutOfGroups, EachAlone };

// What the options ask of an author window: a generated name, a given (or asked) name, or no group.
_ZLCMD_Grouping _ZLCMD_AuthorGrouping(ZI_Window* window, int* count, char** words, std::string* name) {
    if (OPT_IsPresent("generategroup", 3, count, words))
        return ZC_NewGroupName(window, name) ? _ZLCMD_Grouping::Named : _ZLCMD_Grouping::Refused;
    if (OPT_IsPresent("group", 1, count, words)) {
        std::string& buffer = _ZLCMD_GroupNameBuffer();
        if (!OPT_StringOrPrompt(window, &buffer, OPT_TEXT_ROOM, "group", 1, "Group name", "Specify Group Name", 0,
                                count, words))
            return _ZLCMD_Grouping::Refused;
        *name = buffer;
        return _ZLCMD_Grouping::Named;
    }
    if (OPT_IsPresent("none", 1, count, words)) return _ZLCMD_Grouping::OutOfGroups;
    return _ZLCMD_Grouping::Refused;
}

// Redline windows never join an existing group: a new generated one, or each object alone.
_ZLCMD_Grouping _ZLCMD_RedlineGrouping(ZI_Window* window, int* count, char** words, std::string* name) {
    if (OPT_IsPresent("none", 1, count, words)) return _ZLCMD_Grouping::EachAlone;
    return ZC_NewGroupName(window, name) ? _ZLCMD_Grouping::Named : _ZLCMD_Grouping::Refused;
}

int _ZLCMD_ChangeGroups(ZI_Window* window, int kind, int* count, char** words, int selected, ZI_Object** objects) {
    std::string name;
    _ZLCMD_Grouping regroup = _ZLCMD_Grouping::Refused;
    if (kind == ZC_KIND_AUTHOR) regroup = _ZLCMD_AuthorGrouping(window, count, words, &name);
    else if (ZC_IsRedlineKind(kind))
        regroup = _ZLCMD_RedlineGrouping(window, count, words, &name);
    if (regroup == _ZLCMD_Grouping::Refused) return 0;
    ZC_SetLastCommand(nullptr, 0, nullptr, nullptr);
    if (regroup == _ZLCMD_Grouping::EachAlone) ZC_Ungroup(window, selected, objects);
    else ZC_GroupObjects(window, selected, objects, regroup == _ZLCMD_Grouping::Named ? name.c_str() : nullptr);
    return 1;
}

}  // namespace

int ZLCMD_ChangeGroup(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    const int kind = ZC_GetCurrentWindow(&window, nullptr);
    if (!window) {
        ZC_CommandDiagnostic("ZLCMD_ChangeGroup", ZC_NO_TARGET_WINDOW);
        return 0;
    }
    ZI_Object** objects = nullptr;
    const int selected = ZC_ListSelectedObjects(window, 0, &objects);
    const int answer = selected > 0 ? _ZLCMD_ChangeGroups(window, kind, &count, words, selected, objects) : 0;
    ZC_FreeList(objects);
    return answer;
}
