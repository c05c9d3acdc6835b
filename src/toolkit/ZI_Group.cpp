// Groups of primitives within a sheet and the NGP entries each group holds.
#include "toolkit/ngp/NGP_Value.h"
#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Module.h"

// Group words handed out so far; a member's group field holds its group's word. Words are
// unique across sheets, so a primitive copied into another sheet never names a foreign group.

// ---- group information ----

// Stores the masked fields of in into info; false when a copy fails.
static bool _ZI_StoreGroupInfo(GroupInfo& info, const GroupInfo& in, uint32_t mask)
{
    // The name is stored before the command, so a false from the command copy leaves the new name
    // in place. _ZI_ReplaceText keeps a field whose own copy failed.
    if ((mask & ZI_GROUP_NAME) && !_ZI_ReplaceText(&info.name, in.name)) return false;
    if ((mask & ZI_GROUP_COMMAND) && !_ZI_ReplaceText(&info.command, in.command)) return false;
    if (mask & ZI_GROUP_VALUE) info.value = in.value;
    return true;
}

// The block itself is freed whatever the mask says. The mask only picks the texts, so it must
// cover those the block owns. It takes a separate malloc block such as ZI_GetGroupInfo hands out,
// not the info held inside a ZI_Group. The toolkit's error code is left alone.
int ZI_FreeGroupInfo(GroupInfo* information, uint32_t mask)
{
    if (!information) return ZI_FAIL;
    if (mask & ZI_GROUP_NAME) std::free(information->name);
    if (mask & ZI_GROUP_COMMAND) std::free(information->command);
    std::free(information);
    return ZI_OK;
}

// Hands out a separate copy that the caller owns and gives back through ZI_FreeGroupInfo, so later
// changes to the group do not reach it. Fields outside the mask stay zero or null.
int ZI_GetGroupInfo(ZI_Group* group, GroupInfo** information, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!information) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *information = nullptr;
    if (_ZI_TypeOf(group) != ZI_TYPE_GROUP) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    auto* out = static_cast<GroupInfo*>(std::calloc(1, sizeof(GroupInfo)));
    if (!out || !_ZI_StoreGroupInfo(*out, group->info, mask)) {
        // Both texts can be freed whatever was asked for: calloc left the ones not copied null,
        // and free ignores null.
        if (out) ZI_FreeGroupInfo(out, ZI_GROUP_NAME | ZI_GROUP_COMMAND);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    *information = out;
    return ZI_OK;
}

// All checks come before the first write, so a refused name leaves the group as it was. Without
// ZI_GROUP_NAME in the mask the name in the input is not looked at and may be null.
int ZI_PutGroupInfo(ZI_Group* group, const GroupInfo* information, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!information) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (_ZI_TypeOf(group) != ZI_TYPE_GROUP) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (mask & ZI_GROUP_NAME) {
        // Names stay unique within the sheet.
        if (!information->name) return ZI_Fail(ZI_ERR_GROUP_INCOMPLETE);
        // Finding the group itself is no clash, so writing back its present name works. A group
        // without a sheet finds nothing here and takes the name unchecked.
        ZI_Group* other = ZI_FindGroupByName(group->sheet, information->name);
        if (other && other != group) return ZI_Fail(ZI_ERR_GROUP_NAME_USED);
    }
    if (!_ZI_StoreGroupInfo(group->info, *information, mask)) return ZI_Fail(ZI_ERR_NO_MEMORY);
    return ZI_OK;
}

// ---- group records ----

ZI_Group* ZI_NewGroup(ZI_Sheet* sheet)
{
    // The group only points at the sheet here. It is not in the sheet's list until ZI_AppendGroup
    // links it, so a caller that gives up before then can simply free it.
    ZI_Group* group = new (std::nothrow) ZI_Group();
    if (!group) return nullptr;
    group->type = ZI_TYPE_GROUP;
    group->sheet = sheet;
    int32_t& lastWord = _ZI_Module().lastGroupWord;
    // Zero in a primitive means that it has no group, so a group's word must be positive. With the
    // counter at 7 the new group gets 8 and the counter stays at 8; freeing a group does not give
    // its word back.
    group->word = ++lastWord;
    if (group->word <= 0) group->word = lastWord = 1;  // after wrapping round
    return group;
}

// The group must not be in a list already, because linking overwrites its next and previous. Name
// clashes are not checked here; ZI_CreateGroup does that before it calls.
int ZI_AppendGroup(ZI_Sheet* sheet, ZI_Group* group)
{
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET || _ZI_TypeOf(group) != ZI_TYPE_GROUP) return ZI_FAIL;
    group->sheet = sheet;
    _ZI_Append(sheet->groups, group, &ZI_Group::next, &ZI_Group::previous);
    return ZI_OK;
}

// Frees the group with its entries and texts, but neither unlinks it from its sheet nor clears the
// group words of its members. A caller whose group is linked must unlink it first, as
// ZI_RemoveGroup and ZI_FreeGroups do.
int ZI_FreeGroup(ZI_Group* group)
{
    if (_ZI_TypeOf(group) != ZI_TYPE_GROUP) return ZI_FAIL;
    // Takes the front entry each time round, since the entry's links are gone once it is deleted.
    while (GroupNgpEntry* entry = group->ngps.first) {
        _ZI_Unlink(group->ngps, entry, &GroupNgpEntry::next, &GroupNgpEntry::previous);
        NGP_FreeRecord(entry->record, NGP_MASK_ALL, 1);
        entry->type = -1;
        delete entry;
    }
    std::free(group->info.name);
    std::free(group->info.command);
    group->type = -1;
    delete group;
    return ZI_OK;
}

int ZI_FreeGroups(ZI_Sheet* sheet)
{
    if (!sheet) return ZI_FAIL;
    // Unlinking moves first on to the next group before this one is freed. Unlike ZI_RemoveGroup,
    // this does not ask whether primitives still name the group.
    while (ZI_Group* group = sheet->groups.first) {
        _ZI_Unlink(sheet->groups, group, &ZI_Group::next, &ZI_Group::previous);
        ZI_FreeGroup(group);
    }
    return ZI_OK;
}

// Walks the list in order and compares case-sensitively; groups without a name are passed over. It
// leaves the error code untouched, so callers can use it in the middle of their own checks.
ZI_Group* ZI_FindGroupByName(ZI_Sheet* sheet, const char* name)
{
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET || !name) return nullptr;
    for (ZI_Group* g = sheet->groups.first; g; g = g->next)
        if (g->info.name && std::strcmp(g->info.name, name) == 0) return g;
    return nullptr;
}

int ZI_FindGroup(ZI_Sheet* sheet, const char* name, ZI_Group** group)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!group || !name) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *group = nullptr;
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *group = ZI_FindGroupByName(sheet, name);
    // A name that is not found answers 1 with the error code still at none, which tells it apart
    // from a bad argument or sheet.
    return *group ? ZI_OK : ZI_FAIL;
}

// The lookup does not leave out the group itself, so a named group already linked into its sheet
// answers 0. A 1 is possible only for a group that has a sheet and a name but is not yet in the
// list. Missing pieces also answer 0.
int ZI_IsGroupNameFree(ZI_Group* group)
{
    if (_ZI_TypeOf(group) != ZI_TYPE_GROUP || !group->sheet || !group->info.name) return 0;
    return ZI_FindGroupByName(group->sheet, group->info.name) ? 0 : 1;
}

// The group is filled completely before it is linked, so a failure leaves the sheet's list
// unchanged. Name and command must both be given, though an empty text passes.
int ZI_CreateGroup(ZI_Sheet* sheet, const GroupInfo* information, ZI_Group** group)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!group) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *group = nullptr;
    if (!information || !information->name || !information->command)
        return ZI_Fail(ZI_ERR_GROUP_INCOMPLETE);
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (ZI_FindGroupByName(sheet, information->name)) return ZI_Fail(ZI_ERR_GROUP_NAME_USED);
    ZI_Group* made = ZI_NewGroup(sheet);
    if (!made || !_ZI_StoreGroupInfo(made->info, *information, ZI_GROUP_NAME | ZI_GROUP_COMMAND | ZI_GROUP_VALUE)) {
        if (made) ZI_FreeGroup(made);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    ZI_AppendGroup(sheet, made);
    *group = made;
    return ZI_OK;
}

// The caller frees the array, but the groups in it still belong to the sheet. A sheet without
// groups is a success with a null array and count 0.
int ZI_ListGroups(ZI_Sheet* sheet, ZI_Group*** array, int32_t* count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!array || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *array = nullptr;
    *count = 0;
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (sheet->groups.count == 0) return ZI_OK;
    // One slot more than needed is allocated and zeroed, so the array also ends in a null: 3
    // groups take 4 slots.
    auto** out = static_cast<ZI_Group**>(std::calloc(static_cast<size_t>(sheet->groups.count) + 1, sizeof(ZI_Group*)));
    if (!out) return ZI_Fail(ZI_ERR_NO_MEMORY);
    int n = 0;
    for (ZI_Group* g = sheet->groups.first; g; g = g->next) out[n++] = g;
    *array = out;
    *count = n;
    return ZI_OK;
}

// ---- membership ----

int ZI_GetObjectGroup(ZI_Object* primitive, ZI_Group** group)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!group) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *group = nullptr;
    int32_t* word = primitive && ZI_IsPrimitiveType(primitive->type) ? _ZI_GroupWord(primitive) : nullptr;
    if (!word) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (*word == 0) return ZI_OK;
    // The primitive holds only a number, so the group is searched for in its own sheet. When no
    // sheet or no matching group is found, the answer is still success with a null group.
    if (ZI_Sheet* sheet = _ZI_SheetOfObject(primitive))
        for (ZI_Group* g = sheet->groups.first; g; g = g->next)
            if (g->word == *word) {
                *group = g;
                break;
            }
    return ZI_OK;
}

// Membership is just the word stored in the primitive; the group keeps no list of its members. A
// null group stores 0 and so takes the primitive out. A primitive that is in no sheet yet accepts
// a group of any sheet.
int ZI_SetObjectGroup(ZI_Object* primitive, ZI_Group* group)
{
    ZI_SetError(ZI_ERR_NONE);
    int32_t* word = primitive && ZI_IsPrimitiveType(primitive->type) ? _ZI_GroupWord(primitive) : nullptr;
    if (!word || (group && group->type != ZI_TYPE_GROUP)) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // A primitive's group belongs to its own sheet.
    if (group && _ZI_SheetOfObject(primitive) && group->sheet != _ZI_SheetOfObject(primitive))
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *word = group ? group->word : 0;
    return ZI_OK;
}

// True when any primitive of the list (hotspot members included) names the group.
static bool _ZI_HasMember(const ZI_List<ZI_Object>& list, int32_t groupWord)
{
    for (ZI_Object* o = list.first; o; o = o->next) {
        // A hotspot is searched through its members, to any depth, and is not itself tested for a
        // group word.
        if (o->type == ZI_TYPE_HOTSPOT) {
            if (_ZI_HasMember(o->data.hotspot.members, groupWord)) return true;
            continue;
        }
        const int32_t* word = _ZI_GroupWord(o);
        if (word && *word == groupWord) return true;
    }
    return false;
}

int ZI_RemoveGroup(ZI_Group* group)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(group) != ZI_TYPE_GROUP) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ZI_Sheet* sheet = group->sheet;
    if (_ZI_TypeOf(sheet) == ZI_TYPE_SHEET) {
        // Refused while members remain: ungrouping clears their group words first.
        if (_ZI_HasMember(sheet->objects, group->word)) return ZI_Fail(ZI_ERR_WRONG_KIND);
        // A group that was made but never appended has null links, and unlinking it would set the
        // list's first and last to null and lose the sheet's other groups.
        if (_ZI_InList(sheet->groups, group, &ZI_Group::next))
            _ZI_Unlink(sheet->groups, group, &ZI_Group::next, &ZI_Group::previous);
    }
    return ZI_FreeGroup(group);
}

// ---- NGP entries ----

int ZI_AddGroupNgp(ZI_Group* group, const NgpRecord* record, GroupNgpEntry** entry)
{
    // The group keeps its own copy, so the caller still owns the record passed in. Entry names are
    // unique within one group; two groups may use the same name.
    ZI_SetError(ZI_ERR_NONE);
    if (!record || !entry) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *entry = nullptr;
    if (_ZI_TypeOf(group) != ZI_TYPE_GROUP) return ZI_Fail(ZI_ERR_WRONG_KIND);
    // A name must end inside its 256 bytes: at most 255 characters.
    if (!std::memchr(record->name, '\0', sizeof record->name)) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    GroupNgpEntry* existing = nullptr;
    ZI_FindGroupNgp(group, record->name, &existing);
    if (existing) return ZI_Fail(ZI_ERR_NGP_NAME_USED);
    NgpRecord* copy = NGP_NewRecord();
    GroupNgpEntry* made = copy ? new (std::nothrow) GroupNgpEntry() : nullptr;
    // The copy takes the record's type through the copy itself: a type it cannot copy leaves it
    // a plain new record, which frees.
    if (!made || !NGP_CopyRecord(copy, record, NGP_MASK_ALL)) {
        NGP_FreeRecord(copy, NGP_MASK_ALL, 1);
        delete made;
        // With both blocks allocated it was the copy that failed, which is reported as a wrong
        // kind; otherwise an allocation failed.
        return ZI_Fail(copy && made ? ZI_ERR_WRONG_KIND : ZI_ERR_NO_MEMORY);
    }
    made->type = ZI_TYPE_NGP;
    made->group = group;
    made->record = copy;
    _ZI_Append(group->ngps, made, &GroupNgpEntry::next, &GroupNgpEntry::previous);
    *entry = made;
    ZI_SetError(ZI_ERR_NONE);
    return ZI_OK;
}

// Unlike ZI_FindGroup, a name that is not found is a success with a null entry, so callers must
// test the entry and not the result.
int ZI_FindGroupNgp(ZI_Group* group, const char* name, GroupNgpEntry** entry)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!entry || !name) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *entry = nullptr;
    if (_ZI_TypeOf(group) != ZI_TYPE_GROUP) return ZI_Fail(ZI_ERR_WRONG_KIND);
    // The comparison stops at the size of the name array. The length test turns away longer names,
    // which could otherwise match on their leading part alone.
    for (GroupNgpEntry* e = group->ngps.first; e; e = e->next)
        if (e->record && std::strncmp(e->record->name, name, NGP_NAME_SIZE) == 0 &&
            std::strlen(name) < static_cast<size_t>(NGP_NAME_SIZE)) {
            *entry = e;
            break;
        }
    return ZI_OK;
}

// Same contract as ZI_ListGroups: the caller frees the null-ended array, the entries stay with the
// group, and an empty group gives null and 0.
int ZI_ListGroupNgps(ZI_Group* group, GroupNgpEntry*** array, int32_t* count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!array || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *array = nullptr;
    *count = 0;
    if (_ZI_TypeOf(group) != ZI_TYPE_GROUP) return ZI_Fail(ZI_ERR_WRONG_KIND);
    if (group->ngps.count == 0) return ZI_OK;
    auto** out = static_cast<GroupNgpEntry**>(
        std::calloc(static_cast<size_t>(group->ngps.count) + 1, sizeof(GroupNgpEntry*)));
    if (!out) return ZI_Fail(ZI_ERR_NO_MEMORY);
    int n = 0;
    for (GroupNgpEntry* e = group->ngps.first; e; e = e->next) out[n++] = e;
    *array = out;
    *count = n;
    return ZI_OK;
}

// The copy belongs to the caller, who frees it with ZI_FreeNgpRecord; changes to it reach the
// entry only through ZI_PutNgpRecord.
int ZI_GetNgpRecord(GroupNgpEntry* entry, NgpRecord** record, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!record) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *record = nullptr;
    if (_ZI_TypeOf(entry) != ZI_TYPE_NGP || !entry->record) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    NgpRecord* copy = NGP_NewRecord();
    if (!copy) return ZI_Fail(ZI_ERR_NO_MEMORY);
    // The copy always carries the type, so that its value part can be read and freed.
    copy->valueType = entry->record->valueType;
    if (!NGP_CopyRecord(copy, entry->record, mask)) {
        NGP_FreeRecord(copy, NGP_MASK_ALL, 1);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    *record = copy;
    return ZI_OK;
}

int ZI_PutNgpRecord(GroupNgpEntry* entry, const NgpRecord* record, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!record) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (_ZI_TypeOf(entry) != ZI_TYPE_NGP || !entry->record) return ZI_Fail(ZI_ERR_WRONG_KIND);
    if ((mask & NGP_MASK_NAME) && !std::memchr(record->name, '\0', sizeof record->name))
        return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    // The entry may keep its own name; only another entry of the same group counts as a clash. An
    // entry without a group skips the test.
    if ((mask & NGP_MASK_NAME) && entry->group) {
        GroupNgpEntry* other = nullptr;
        ZI_FindGroupNgp(entry->group, record->name, &other);
        if (other && other != entry) return ZI_Fail(ZI_ERR_NGP_NAME_USED);
    }
    if (!NGP_CopyRecord(entry->record, record, mask)) return ZI_Fail(ZI_ERR_NO_MEMORY);
    return ZI_OK;
}

int ZI_FreeNgpRecord(NgpRecord* record, uint32_t mask, int freeBlock)
{
    NGP_FreeRecord(record, mask, freeBlock);
    return ZI_OK;
}

int ZI_DeleteGroupNgp(GroupNgpEntry* entry)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(entry) != ZI_TYPE_NGP) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // The group is read while the entry still exists. An entry whose group is missing is refused
    // and not freed.
    ZI_Group* group = entry->group;
    if (_ZI_TypeOf(group) != ZI_TYPE_GROUP) return ZI_FAIL;
    // Only a linked entry is unlinked, for the same reason as in ZI_RemoveGroup: null links would
    // empty the list.
    if (_ZI_InList(group->ngps, entry, &GroupNgpEntry::next))
        _ZI_Unlink(group->ngps, entry, &GroupNgpEntry::next, &GroupNgpEntry::previous);
    NGP_FreeRecord(entry->record, NGP_MASK_ALL, 1);
    entry->type = -1;
    delete entry;
    return ZI_OK;
}
