// Grouping: the group new or regrouped objects go to, putting objects into a group or out of
// every group as one undo step, ungrouping into a group per object, and the names of groups.
#include "zc/select/ZC_Select.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Undo.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/window/ZC_Window.h"

// A new group of the sheet with the redline log as its command.
static bool _ZC_CreateLoggedGroup(ZI_Sheet* sheet, const char* name, ZI_Group** group) {
    std::string log;
    ZC_LogRedlineObject(&log);
    GroupInfo information{const_cast<char*>(name), const_cast<char*>(log.c_str()), 1};
    return ZI_CreateGroup(sheet, &information, group) == ZI_OK && *group;
}

int ZC_GetGroupForNewObjects(WindowState* state, ZI_Sheet* sheet, const char* groupName, ZI_Group** group) {
    if (!state || !group) return 0;
    if (ZC_IsRedlineCapable(state)) {
        if (!groupName) return 0;
        return _ZC_CreateLoggedGroup(sheet, groupName, group) ? 1 : 0;
    }
    if (!groupName) return 1;
    if (ZI_FindGroup(sheet, groupName, group) == ZI_OK && *group) return 1;
    GroupInfo information{const_cast<char*>(groupName), const_cast<char*>(""), 0};
    return ZI_CreateGroup(sheet, &information, group) == ZI_OK && *group ? 1 : 0;
}

static void _ZC_ShowCount(ZI_Window* window, const char* text, int count) { ZC_ShowMessage(window, text, &count, 1); }

// The active object's sheet of a window with a WindowState.
static bool _ZC_ActiveSheet(ZI_Window* window, WindowState** state, ZI_Sheet** sheet) {
    *state = ZC_GetWindowState(window);
    void* active = nullptr;
    return *state && ZC_GetActiveObject(window, &active) && active && ZC_GetObjectSheet(active, sheet);
}

int ZC_GroupObjects(ZI_Window* window, int count, ZI_Object** objects, const char* groupName) {
    WindowState* state = nullptr;
    ZI_Sheet* sheet = nullptr;
    if (!_ZC_ActiveSheet(window, &state, &sheet) || (count > 0 && !objects)) return 0;
    ZI_Group* group = nullptr;
    if (groupName && !ZC_GetGroupForNewObjects(state, sheet, groupName, &group)) return 0;
    for (int i = 0; i < count; ++i) {
        if (!ZC_RecordUndo(objects[i], ZI_UNDO_CHANGED, i == 0 ? ZC_UNDO_FIRST : ZC_UNDO_MORE) ||
            ZI_SetObjectGroup(objects[i], group) != ZI_OK) {
            // The objects regrouped so far stay so: the sheet must still be saved with them.
            if (i > 0) ZC_MarkSheetModified(sheet);
            return 0;
        }
    }
    ZC_MarkSheetModified(sheet);
    _ZC_ShowCount(window, groupName ? "# object& grouped" : "# object& ungrouped", count);
    return 1;
}

int ZC_Ungroup(ZI_Window* window, int count, ZI_Object** objects) {
    if (count <= 0) return 1;
    if (!objects || !objects[0]) return 0;
    ZI_Sheet* sheet = nullptr;
    if (!ZC_GetObjectSheet(objects[0], &sheet)) return 0;
    ZC_SheetRecord* record = ZC_GetSheetRecord(sheet);
    ZC_MarkSheetModified(sheet);
    if (record) *record = ZC_SheetRecord{};
    ZI_Group* previous = nullptr;
    ZI_GetObjectGroup(objects[0], &previous);
    for (int i = 0; i < count; ++i) {
        std::string name;
        ZI_Group* group = nullptr;
        ZC_NextRedlineObjectName(&name);
        if (!_ZC_CreateLoggedGroup(sheet, name.c_str(), &group) || ZI_SetObjectGroup(objects[i], group) != ZI_OK)
            return 0;
    }
    if (record) {
        record->ungroupedFrom = previous;
        record->ungrouped.assign(objects, objects + count);
    }
    _ZC_ShowCount(window, "# object& ungrouped", count);
    return 1;
}

int ZC_ListGroupNames(ZI_Sheet* sheet, char*** names) {
    if (!names) return 0;
    *names = nullptr;
    ZI_Group** groups = nullptr;
    int32_t count = 0;
    if (ZI_ListGroups(sheet, &groups, &count) != ZI_OK) return 0;
    auto** copies = static_cast<char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
    bool complete = copies != nullptr;
    for (int32_t i = 0; complete && i < count; ++i) {
        GroupInfo* information = nullptr;
        complete = ZI_GetGroupInfo(groups[i], &information, ZI_GROUP_NAME) == ZI_OK && information;
        if (complete) copies[i] = information->name ? strdup(information->name) : strdup("");
        complete = complete && copies[i];
        ZI_FreeGroupInfo(information, ZI_GROUP_NAME);
    }
    std::free(groups);
    if (!complete) {
        if (copies) ZI_FreeNameArray(copies);
        return 0;
    }
    *names = copies;
    return 1;
}

// The number a generated group name carries: 0 for "new_group" itself and for a name whose
// remainder is no number; -1 for a name that was not generated.
static long long _ZC_GeneratedNumber(const char* name) {
    const size_t prefix = std::strlen(ZC_NEW_GROUP_NAME);
    if (std::strncmp(name, ZC_NEW_GROUP_NAME, prefix) != 0) return -1;
    const char* rest = name + prefix;
    if (!*rest) return 0;
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(rest, &end, 10);
    if (*end || errno == ERANGE || number < 0) return 0;
    return number;
}

int ZC_NewGroupName(ZI_Window* window, std::string* name) {
    if (!name) return 0;
    *name = ZC_NEW_GROUP_NAME;
    WindowState* state = nullptr;
    ZI_Sheet* sheet = nullptr;
    char** names = nullptr;
    if (!_ZC_ActiveSheet(window, &state, &sheet) || !ZC_ListGroupNames(sheet, &names)) return 0;
    long long highest = -1;
    for (char** each = names; *each; ++each) highest = std::max(highest, _ZC_GeneratedNumber(*each));
    ZI_FreeNameArray(names);
    // A number that cannot grow any more leaves the plain name: the caller's group then exists.
    if (highest >= 0 && highest < LLONG_MAX) *name += std::to_string(highest + 1);
    return 1;
}
