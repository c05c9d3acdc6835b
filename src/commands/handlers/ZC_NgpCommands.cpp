/*
 * Adds, changes and deletes NGPs on the groups of a sheet. A handler gets its sheet from
 * ZC_NgpCommandStart, its target from ZC_NgpCommandTarget and its value from ZC_NgpReadValue,
 * stores them in an NgpCommand with one of the Set functions, and hands that to ZC_NgpAdd,
 * ZC_NgpChange or ZC_NgpDelete. These three resolve the target to group names and check them
 * before the first group is altered. Refusals made here answer 0 and leave their reason in the
 * shared LastErrorCode.
 */
#include "commands/handlers/ZC_NgpCommands.h"

#include <cstdlib>
#include <cstring>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "foundation/ERR_Error.h"
#include "foundation/OPT_Option.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ngp/NGP_Store.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {

// Sets the code and answers 0 in one step, so that a check can return the refusal directly.
int _ZC_NgpRefuse(int32_t code) {
    LastErrorCode = code;
    return 0;
}

// The value check of an NGP: a value outside the record's type or constraint is the commands'
// 12005, whichever of the value-check codes said so.
int _ZC_NgpCheck(const NgpRecord* record, const NgpValue* value) {
    if (NGP_CheckValue(record, value)) return 1;
    // A failure with some other code keeps that code, so the caller still sees the real cause.
    if (LastErrorCode == NGP_ERR_OUT_OF_RANGE || LastErrorCode == NGP_ERR_NOT_IN_SET ||
        LastErrorCode == NGP_ERR_TYPE_MISMATCH)
        LastErrorCode = ZC_NGP_ERR_BAD_VALUE;
    return 0;
}

// Visits every NGP record of every group of the sheet (name and value type) until visit says stop.
template <typename Visit>
void _ZC_NgpWalk(ZI_Sheet* sheet, Visit visit) {
    ZI_Group** groups = nullptr;
    int32_t groupCount = 0;
    if (ZI_ListGroups(sheet, &groups, &groupCount) != ZI_OK) return;
    // A stop request ends both loops through this flag instead of a return, so the arrays and the
    // record in hand are still freed.
    bool going = true;
    for (int32_t g = 0; g < groupCount && going; ++g) {
        GroupNgpEntry** entries = nullptr;
        int32_t entryCount = 0;
        // A group whose NGPs cannot be listed is skipped and the walk goes on, so visitors do not
        // hear of such failures.
        if (ZI_ListGroupNgps(groups[g], &entries, &entryCount) != ZI_OK) continue;
        for (int32_t e = 0; e < entryCount && going; ++e) {
            NgpRecord* record = nullptr;
            if (ZI_GetNgpRecord(entries[e], &record, NGP_MASK_NAME | NGP_MASK_TYPE) != ZI_OK) continue;
            going = visit(*record);
            // The record is gone after the visit, so a visitor must copy what it wants to keep.
            // The mask is the one it was fetched with; other fields of the record were not asked
            // for.
            ZI_FreeNgpRecord(record, NGP_MASK_NAME | NGP_MASK_TYPE, 1);
        }
        std::free(entries);
    }
    std::free(groups);
}

// The group's NGP of that name, or null.
GroupNgpEntry* _ZC_GroupNgp(ZI_Sheet* sheet, const std::string& group, const std::string& ngp) {
    ZI_Group* found = nullptr;
    if (ZI_FindGroup(sheet, group.c_str(), &found) != ZI_OK || !found) return nullptr;
    GroupNgpEntry* entry = nullptr;
    // The entry starts as null and the call's answer is not used, so a missing NGP shows as null.
    // No error code is set here; the callers choose between already held and not held.
    ZI_FindGroupNgp(found, ngp.c_str(), &entry);
    return entry;
}

// Building a std::string from a null pointer is undefined, so null names become empty ones.
std::string _ZC_Text(const char* text) { return text ? text : ""; }

// The command's target group names, each of them a group of the sheet (else 12003).
bool _ZC_NgpSheetTargets(ZI_Sheet* sheet, const NgpCommand* command, std::vector<std::string>* targets) {
    // The order matters: the null test guards the members read after it, and the names must be
    // resolved before they can be compared with the sheet's groups.
    return command &&
           ZC_NgpTargetGroups(sheet, command->groupName.c_str(), command->targetKind, command->listName.c_str(),
                              targets) &&
           ZC_NgpGroupsInSheet(sheet, *targets);
}

void _ZC_SetTarget(const char* groupName, const char* listName, NgpTargetKind kind, NgpCommand* command) {
    command->targetKind = kind;
    // The name that does not belong to the kind is emptied, so a reused command carries nothing
    // over from an earlier target.
    command->groupName = kind == NGP_TARGET_GROUP ? _ZC_Text(groupName) : std::string();
    command->listName = kind == NGP_TARGET_LIST ? _ZC_Text(listName) : std::string();
}

}  // namespace

// ---- the command record ----

void ZC_NgpInitCommand(NgpCommand* command) {
    if (!command) return;
    // Initialising is the same work as freeing, so the record must already be a constructed object
    // with a value that can be freed; raw memory will not do.
    ZC_NgpFreeCommand(command);
}

void ZC_NgpFreeCommand(NgpCommand* command) {
    if (!command) return;
    NGP_FreeValue(&command->value);
    // Resetting the value after its release keeps a second free from meeting the old pointers.
    command->value = NgpValue{};
    command->groupName.clear();
    command->listName.clear();
    command->templateName.clear();
    command->ngpName.clear();
    command->targetKind = NGP_TARGET_GROUP;
}

int ZC_NgpSetAddCommand(const char* templateName, const char* ngpName, const NgpValue* value, const char* groupName,
                        const char* listName, NgpTargetKind kind, NgpCommand* command) {
    // The Set functions are layered: add fills in the template name on top of change, and change
    // the value on top of delete. The null test for command sits in the innermost one, so a 0 must
    // be passed on before command is touched.
    if (!ZC_NgpSetChangeCommand(ngpName, value, groupName, listName, kind, command)) return 0;
    command->templateName = _ZC_Text(templateName);
    return 1;
}

int ZC_NgpSetChangeCommand(const char* ngpName, const NgpValue* value, const char* groupName, const char* listName,
                           NgpTargetKind kind, NgpCommand* command) {
    if (!ZC_NgpSetDeleteCommand(ngpName, groupName, listName, kind, command)) return 0;
    // By now the NGP name and target are stored, so a failed copy answers 0 with the command
    // partly filled.
    return NGP_CopyValue(value, &command->value);
}

int ZC_NgpSetDeleteCommand(const char* ngpName, const char* groupName, const char* listName, NgpTargetKind kind,
                           NgpCommand* command) {
    if (!command) return 0;
    command->ngpName = _ZC_Text(ngpName);
    _ZC_SetTarget(groupName, listName, kind, command);
    return 1;
}

// ---- the checks ----

int ZC_SheetGroupNames(ZI_Sheet* sheet, std::vector<std::string>* names) {
    if (!names) return 0;
    names->clear();
    ZI_Group** groups = nullptr;
    int32_t count = 0;
    if (ZI_ListGroups(sheet, &groups, &count) != ZI_OK) return 0;
    for (int32_t i = 0; i < count; ++i) names->push_back(_ZC_Text(groups[i]->info.name));
    std::free(groups);
    return 1;
}

int ZC_NgpTargetGroups(ZI_Sheet* sheet, const char* groupName, NgpTargetKind kind, const char* listName,
                       std::vector<std::string>* names) {
    if (!names) return 0;
    names->clear();
    switch (kind) {
    // A single group name is taken as it stands, even when empty; whether the sheet has it is
    // settled by ZC_NgpGroupsInSheet.
    case NGP_TARGET_GROUP: names->push_back(_ZC_Text(groupName)); return 1;
    case NGP_TARGET_LIST: return ZC_ListMembers(listName, names) ? 1 : 0;
    case NGP_TARGET_ALL: return ZC_SheetGroupNames(sheet, names);
    }
    return 0;
}

int ZC_NgpGroupsInSheet(ZI_Sheet* sheet, const std::vector<std::string>& names) {
    std::vector<std::string> groups;
    // The answer is not tested: if the groups cannot be listed, the vector is empty and the first
    // name is refused. An empty list of names passes, as happens for all on a sheet without
    // groups.
    ZC_SheetGroupNames(sheet, &groups);
    for (const std::string& name : names) {
        bool found = false;
        for (const std::string& group : groups) found = found || group == name;
        if (!found) return _ZC_NgpRefuse(ZC_NGP_ERR_NOT_IN_SHEET);
    }
    return 1;
}

int ZC_NgpGroupHasNgp(ZI_Sheet* sheet, const char* groupName, const char* ngpName) {
    ZI_Group* group = nullptr;
    // The group is judged before the NGP, so when both are unknown the code reports the group.
    if (!groupName || ZI_FindGroup(sheet, groupName, &group) != ZI_OK || !group)
        return _ZC_NgpRefuse(ZC_NGP_ERR_NO_GROUP);
    GroupNgpEntry* entry = nullptr;
    if (!ngpName || ZI_FindGroupNgp(group, ngpName, &entry) != ZI_OK || !entry)
        return _ZC_NgpRefuse(ZC_NGP_ERR_NOT_HELD);
    return 1;
}

int ZC_NgpTypeConsistent(ZI_Sheet* sheet, const char* ngpName, int32_t valueType) {
    bool consistent = true;
    _ZC_NgpWalk(sheet, [&](const NgpRecord& record) {
        if (std::strcmp(record.name, ngpName) == 0 && record.valueType != valueType) consistent = false;
        // Returning the flag ends the walk at the first record of this name with a different type.
        // A name the sheet does not hold yet conflicts with nothing and answers 1.
        return consistent;
    });
    return consistent ? 1 : _ZC_NgpRefuse(ZC_NGP_ERR_TYPE_CONFLICT);
}

int ZC_NgpFindType(ZI_Sheet* sheet, const char* ngpName, int32_t* valueType) {
    bool found = false;
    _ZC_NgpWalk(sheet, [&](const NgpRecord& record) {
        // The visitor's answer means go on, so a different name returns true and the match returns
        // false. The first match decides the type, which relies on one name having one type across
        // the sheet, the rule ZC_NgpAdd checks through ZC_NgpTypeConsistent.
        if (std::strcmp(record.name, ngpName) != 0) return true;
        if (valueType) *valueType = record.valueType;
        found = true;
        return false;
    });
    return found ? 1 : _ZC_NgpRefuse(ZC_NGP_ERR_NOT_HELD);
}

// ---- carrying a command out ----

int ZC_NgpAdd(ZI_Sheet* sheet, const NgpCommand* command) {
    std::vector<std::string> targets;
    if (!_ZC_NgpSheetTargets(sheet, command, &targets)) return 0;
    // Without a name of its own the new NGP takes the template's name, and the checks below must
    // use this resulting name.
    const std::string& name = command->ngpName.empty() ? command->templateName : command->ngpName;
    // The whole target is searched before anything is added: with groups a and b where b already
    // holds the name, a gets nothing either.
    for (const std::string& group : targets)
        if (_ZC_GroupNgp(sheet, group, name)) return _ZC_NgpRefuse(ZC_NGP_ERR_ALREADY_HELD);
    NgpRecord* stored = nullptr;
    if (!NGP_StoreFind(command->templateName.c_str(), &stored) || !stored) return 0;
    // A value without data means none was given, so the check is skipped and the template's own
    // value stays.
    if (command->value.data && !_ZC_NgpCheck(stored, &command->value)) return 0;
    if (!ZC_NgpTypeConsistent(sheet, name.c_str(), stored->valueType)) return 0;
    NgpRecord* copy = nullptr;
    // Name and value are set on a copy, because stored is the record found in the store and
    // changing it would alter the template for later commands.
    if (!NGP_StoreGetCopy(command->templateName.c_str(), &copy) || !copy) return 0;
    // From here on failures are carried in done rather than returned, so that the copy is freed on
    // every path.
    bool done = NGP_SetName(copy, name.c_str()) == 1;
    if (done && command->value.data) done = NGP_SetValue(copy, &command->value, 0) == 1;
    for (size_t i = 0; done && i < targets.size(); ++i) {
        ZI_Group* group = nullptr;
        GroupNgpEntry* entry = nullptr;
        done = ZI_FindGroup(sheet, targets[i].c_str(), &group) == ZI_OK && group &&
               ZI_AddGroupNgp(group, copy, &entry) == ZI_OK;
    }
    NGP_FreeRecord(copy, NGP_MASK_ALL, 1);
    return done ? 1 : 0;
}

int ZC_NgpChange(ZI_Sheet* sheet, const NgpCommand* command) {
    std::vector<std::string> targets;
    if (!_ZC_NgpSheetTargets(sheet, command, &targets)) return 0;
    std::vector<GroupNgpEntry*> entries;
    // The first pass finds the entries and checks the value against each one's record without
    // writing, so a group lacking the NGP or a value out of range refuses the command before any
    // group has changed.
    for (const std::string& group : targets) {
        GroupNgpEntry* entry = _ZC_GroupNgp(sheet, group, command->ngpName);
        if (!entry) return _ZC_NgpRefuse(ZC_NGP_ERR_NOT_HELD);
        if (!_ZC_NgpCheck(entry->record, &command->value)) return 0;
        entries.push_back(entry);
    }
    for (GroupNgpEntry* entry : entries) {
        NgpRecord* record = nullptr;
        if (ZI_GetNgpRecord(entry, &record, NGP_MASK_ALL) != ZI_OK) return 0;
        // The fetched record is edited and then put back with the same full mask; if the value
        // cannot be set, the put is not tried.
        const bool stored = NGP_SetValue(record, &command->value, 0) == 1 &&
                            ZI_PutNgpRecord(entry, record, NGP_MASK_ALL) == ZI_OK;
        // Freed before the result is tested, so a failed store does not leak the record.
        ZI_FreeNgpRecord(record, NGP_MASK_ALL, 1);
        if (!stored) return 0;
    }
    return 1;
}

int ZC_NgpDelete(ZI_Sheet* sheet, const NgpCommand* command) {
    std::vector<std::string> targets;
    if (!_ZC_NgpSheetTargets(sheet, command, &targets)) return 0;
    // As in ZC_NgpChange, the target is checked in full before the first entry is destroyed.
    for (const std::string& group : targets)
        if (!ZC_NgpGroupHasNgp(sheet, group.c_str(), command->ngpName.c_str())) return 0;
    for (const std::string& group : targets) {
        GroupNgpEntry* entry = _ZC_GroupNgp(sheet, group, command->ngpName);
        if (!entry || ZI_DestroyObject(entry) != ZI_OK) return 0;
    }
    return 1;
}

// ---- what the handlers share ----

bool ZC_NgpCommandStart(const char* handler, int* count, char** words, ZI_Sheet** sheet) {
    *sheet = nullptr;
    ZI_Window* window = nullptr;
    // Asks for the current window directly, not through ZC_TargetWindow, so that a window of the
    // wrong kind gets its own message rather than the one for no window.
    const int kind = ZC_GetCurrentWindow(&window, nullptr);
    if (!window) {
        ZC_CommandDiagnostic(handler, ZC_NO_TARGET_WINDOW);
        return false;
    }
    if (kind < ZC_KIND_RUNTIME || kind > ZC_KIND_LAST) {
        ZC_CommandDiagnostic(handler, ZC_NOT_DROVANE_GRAPHICS_WINDOW);
        return false;
    }
    std::string name;
    if (OPT_StringOrPrompt(window, &name, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, count, words)) {
        // A sheet that was named but not found ends the command; the active object is not tried in
        // its place.
        if (!ZC_FindSheet(window, name.c_str(), sheet)) return false;
    } else {
        void* active = nullptr;
        // In a runtime window the sheet has to be named, while the other kinds may take it from
        // the active object.
        if (kind == ZC_KIND_RUNTIME || !ZC_GetActiveObject(window, &active) || !active ||
            !ZC_GetObjectSheet(active, sheet) || !*sheet)
            return false;
    }
    ZC_SetLastCommand(nullptr, 0, nullptr, nullptr);
    // The NGP dialog takes the command over; the runtime has none (it answers 0), so the command
    // ends here either way.
    if (OPT_IsPresent("menu", 1, count, words)) {
        void* target = *sheet;
        ZC_NgpMenuDialog(window, &target, 0);
        // False here comes with the sheet already set, so callers must go by the answer and not by
        // the pointer.
        return false;
    }
    return true;
}

bool ZC_NgpCommandTarget(int* count, char** words, NgpTargetKind* kind, std::string* group, std::string* list) {
    if (OPT_StringOrPrompt(nullptr, group, OPT_TEXT_ROOM, "group", 1, nullptr, nullptr, 0, count, words)) {
        *kind = NGP_TARGET_GROUP;
        return true;
    }
    if (OPT_StringOrPrompt(nullptr, list, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, count, words)) {
        std::vector<std::string> members;
        *kind = NGP_TARGET_LIST;
        // The members are read just to refuse a missing or empty list early and are then dropped;
        // ZC_NgpTargetGroups reads the list again when the command is carried out.
        return ZC_ListMembers(list->c_str(), &members);
    }
    if (OPT_TakeFlag("all", 1, count, words)) {
        *kind = NGP_TARGET_ALL;
        return true;
    }
    return false;
}

int ZC_NgpReadValue(int* count, char** words, int32_t valueType, NgpValue* value) {
    char* first = nullptr;
    char* second = nullptr;
    if (!OPT_GetKeyValue("value", 1, &first, &second, count, words)) return 0;
    // There are three answers: 0 when no value was given, 1 when it was parsed and -1 when it
    // could not be. Since -1 also counts as true, callers must compare the number instead of
    // testing it.
    const int parsed = NGP_ParseValue(valueType, first, second, value) ? 1 : -1;
    std::free(first);
    std::free(second);
    return parsed;
}
