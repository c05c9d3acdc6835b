// Names of records, finding records by name, the fixed texts, hotspot information and links.
#include "foundation/UTIL_String.h"
#include "toolkit/ZI_Internal.h"
#include "toolkit/ngp/NGP_Value.h"

// ---- fixed texts ----

int ZI_GetString(int category, int code, const char** text)
{
    static const char* const positions[] = {"X, Y coordinates", "Left top",      "Left middle",  "Left bottom",
                                            "Middle top",       "Middle middle", "Middle bottom", "Right top",
                                            "Right middle",     "Right bottom"};
    static const char* const kinds[] = {"button", "geometry"};
    static const char* const sheetTypes[] = {"base", "overlay", "redline", "hotspot"};
    static const char* const directions[] = {"up", "down"};
    // The null entries hold the place of codes that have no text, so that the entries after them
    // keep their index: code 13 is "NGP". Asking for a null entry ends in the failure text, just
    // as a code out of range does.
    static const char* const objectTypes[] = {"window",   "sheet", "hotspot", "link",    "callout", nullptr,
                                              "arc",      "polyline", "polymarker", "text", nullptr, nullptr,
                                              nullptr,    "NGP",   "polygon", "symbolinstance"};
    // Callers get this text together with ZI_FAIL, so *text can be shown even when the result is
    // ignored. Nothing is written when the text pointer itself is null.
    static const char* const failure = "error in ZI_GetString";
    if (!text) return ZI_FAIL;
    const char* found = nullptr;
    auto pick = [&](const char* const* table, int size) {
        // Both ends are checked because code comes straight from the caller. Category 1 with code
        // 2, for instance, fails the test 2 < 2, found stays null and the call fails.
        if (code >= 0 && code < size) found = table[code];
    };
    switch (category) {
    case 0: pick(positions, 10); break;
    case 1: pick(kinds, 2); break;
    case 2: pick(sheetTypes, 4); break;
    case 3: pick(directions, 2); break;
    case 4: pick(objectTypes, 16); break;
    default: break;
    }
    *text = found ? found : failure;
    return found ? ZI_OK : ZI_FAIL;
}

// ---- names ----

// The name field of a record that has one, or null (set ok false for a record without names).
static char** _ZI_NameField(void* object, bool* named)
{
    *named = true;
    // The address of the field is returned, not the name, so that ZI_SetObjectName can replace the
    // text through it. A hotspot's name sits in its information record, so ZI_PutHotspotInfo
    // replaces the same text.
    switch (_ZI_TypeOf(object)) {
    case ZI_TYPE_WINDOW: return &static_cast<ZI_Window*>(object)->properties.name;
    case ZI_TYPE_SHEET: return &static_cast<ZI_Sheet*>(object)->properties.name;
    case ZI_TYPE_HOTSPOT: return &static_cast<ZI_Object*>(object)->data.hotspot.info.name;
    case ZI_TYPE_LINK: return &static_cast<ZI_Link*>(object)->info.name;
    case ZI_TYPE_TRANSFORM: return &static_cast<ZI_Transform*>(object)->name;
    case ZI_TYPE_GROUP: return &static_cast<ZI_Group*>(object)->info.name;
    default: *named = false; return nullptr;
    }
}

// Hands out a copy of the name that belongs to the caller; changing or freeing it leaves the
// record alone. On failure *name is null, unless name itself was null.
int ZI_GetObjectName(const void* object, char** name)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!name) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *name = nullptr;
    const char* source = nullptr;
    // An NGP entry keeps its name one step further away, in the record it points to, so
    // _ZI_NameField cannot serve it. An entry without a record counts as having an empty name.
    if (_ZI_TypeOf(object) == ZI_TYPE_NGP) {
        const NgpRecord* record = static_cast<const GroupNgpEntry*>(object)->record;
        source = record ? record->name : "";
    } else {
        bool named = false;
        // The cast only satisfies _ZI_NameField, which ZI_SetObjectName also uses for writing;
        // here the field is just read.
        char** field = _ZI_NameField(const_cast<void*>(object), &named);
        if (!named) return ZI_Fail(ZI_ERR_BAD_OBJECT);
        source = *field;
    }
    bool ok = true;
    *name = _ZI_DupText(source, &ok);
    if (!ok) return ZI_Fail(ZI_ERR_NO_MEMORY);
    return ZI_OK;
}

// Replaces the name with a trimmed copy of the given text, which stays the caller's. Groups and
// NGP entries are refused although ZI_GetObjectName can read their names.
int ZI_SetObjectName(void* object, const char* name)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!name || !object) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const int32_t type = _ZI_TypeOf(object);
    if (type == ZI_TYPE_GROUP || type == ZI_TYPE_NGP) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    bool named = false;
    char** field = _ZI_NameField(object, &named);
    if (!named) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // The caller's text may be a constant or still in use: trim a copy of it.
    char* copy = UTIL_StrDup(name);
    if (!copy) return ZI_Fail(ZI_ERR_NO_MEMORY);
    UTIL_TrimBlanks(copy);
    // The old name is freed after the copy has been made. A failed allocation therefore leaves the
    // record with its old name, and the caller may pass the record's current name as the new one.
    std::free(*field);
    *field = copy;
    return ZI_OK;
}

// ---- finding by name ----

int ZI_FindWindow(const char* name, ZI_Window** window)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!window || !name) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *window = nullptr;
    // Without an open toolkit there is no window to look through, so this is reported as a missing
    // window before the search is tried.
    if (!ZI_GetState()) return ZI_Fail(ZI_ERR_NO_WINDOW);
    return ZI_GetWindowByName(name, window);
}

// Finds the first sheet of the window whose name matches exactly, case included. Sheets without a
// name are passed over.
int ZI_FindSheet(ZI_Window* window, const char* name, ZI_Sheet** sheet)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!sheet || !name) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *sheet = nullptr;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    for (ZI_Sheet* s = window->sheets.first; s; s = s->next)
        if (s->properties.name && std::strcmp(s->properties.name, name) == 0) {
            *sheet = s;
            return ZI_OK;
        }
    // A plain ZI_FAIL leaves the error code at ZI_ERR_NONE, set at the top. That is how a caller
    // tells "no such sheet" from a wrong argument or object.
    return ZI_FAIL;
}

// Works like ZI_FindSheet on the hotspots of one sheet. A sheet of another type than
// ZI_SHEET_HOTSPOT gives the same answer as a name that is not there: ZI_FAIL without an error
// code.
int ZI_FindHotspot(ZI_Sheet* sheet, const char* name, ZI_Object** hotspot)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!hotspot || !name) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *hotspot = nullptr;
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (sheet->properties.sheetType != ZI_SHEET_HOTSPOT) return ZI_FAIL;
    // Hotspots are chained twice, through next among the sheet's objects and through hotspotNext
    // among its hotspots. This walk must use the second chain, as the first also runs through
    // primitives.
    for (ZI_Object* h = sheet->hotspots.first; h; h = h->hotspotNext)
        if (h->data.hotspot.info.name && std::strcmp(h->data.hotspot.info.name, name) == 0) {
            *hotspot = h;
            return ZI_OK;
        }
    return ZI_FAIL;
}

// Finds the first link of the hotspot with exactly this name; a name that is not there gives
// ZI_FAIL with no error code, as in the other searches.
int ZI_FindLink(ZI_Object* hotspot, const char* name, ZI_Link** link)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!link || !name) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *link = nullptr;
    if (_ZI_TypeOf(hotspot) != ZI_TYPE_HOTSPOT) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    for (ZI_Link* l = hotspot->data.hotspot.links.first; l; l = l->next)
        if (l->info.name && std::strcmp(l->info.name, name) == 0) {
            *link = l;
            return ZI_OK;
        }
    return ZI_FAIL;
}

// ---- hotspot information ----

void ZI_ClearHotspotInfo(HotspotInfo* information)
{
    if (!information) return;
    // The five texts belong to the record. Resetting it afterwards leaves no stale pointers, so
    // clearing the same record again does nothing.
    std::free(information->name);
    std::free(information->buttonTitle);
    std::free(information->description);
    std::free(information->colorName);
    std::free(information->text);
    *information = HotspotInfo{};
}

int ZI_CopyHotspotInfo(HotspotInfo* destination, const HotspotInfo* source)
{
    if (!destination || !source) return ZI_FAIL;
    // The plain assignment brings over the fields that are not text, but for a moment both records
    // share the text pointers. The five lines below must replace each of them; a text field added
    // later needs its own line here and in ZI_ClearHotspotInfo.
    HotspotInfo copy = *source;
    bool ok = true;
    copy.name = _ZI_DupText(source->name, &ok);
    copy.buttonTitle = _ZI_DupText(source->buttonTitle, &ok);
    copy.description = _ZI_DupText(source->description, &ok);
    copy.colorName = _ZI_DupText(source->colorName, &ok);
    copy.text = _ZI_DupText(source->text, &ok);
    if (!ok) {
        ZI_ClearHotspotInfo(&copy);
        return ZI_FAIL;
    }
    // The destination is touched only now, when the whole copy exists. If memory runs out it keeps
    // its old contents, and even copying a record onto itself works. The destination must be
    // zeroed or filled in, because its texts are freed here.
    ZI_ClearHotspotInfo(destination);
    *destination = copy;
    return ZI_OK;
}

// The hotspot information a hotspot or null (the default properties sheet's default) means.
static HotspotInfo* _ZI_HotspotInfoOf(ZI_Object* hotspot)
{
    // Reading and writing share this rule, so ZI_PutHotspotInfo with a null hotspot changes the
    // default information itself. On a null result the error code is already set.
    if (!hotspot) {
        ZI_Sheet* defaults = ZI_GetDefaultSheet();
        if (!defaults) ZI_SetError(ZI_ERR_NO_DEFAULT_SHEET);
        return defaults ? &defaults->defaultHotspotInfo : nullptr;
    }
    if (hotspot->type != ZI_TYPE_HOTSPOT) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return nullptr;
    }
    return &hotspot->data.hotspot.info;
}

// The result is a separate copy, to be given back with ZI_FreeHotspotInfo. Changes to it reach the
// hotspot through ZI_PutHotspotInfo.
int ZI_GetHotspotInfo(ZI_Object* hotspot, HotspotInfo** information)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!information) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *information = nullptr;
    HotspotInfo* source = _ZI_HotspotInfoOf(hotspot);
    if (!source) return ZI_FAIL;
    // The zeroed block matters: ZI_CopyHotspotInfo frees the destination's old texts, which must
    // be null here.
    auto* out = static_cast<HotspotInfo*>(std::calloc(1, sizeof(HotspotInfo)));
    if (!out || ZI_CopyHotspotInfo(out, source) != ZI_OK) {
        std::free(out);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    *information = out;
    return ZI_OK;
}

// Replaces the whole information record with a copy; the caller keeps its own. If memory runs out
// the target stays as it was.
int ZI_PutHotspotInfo(ZI_Object* hotspot, const HotspotInfo* information)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!information) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    HotspotInfo* target = _ZI_HotspotInfoOf(hotspot);
    if (!target) return ZI_FAIL;
    if (target == information) return ZI_OK;
    if (ZI_CopyHotspotInfo(target, information) != ZI_OK) return ZI_Fail(ZI_ERR_NO_MEMORY);
    return ZI_OK;
}

// Frees the texts and then the block itself, so it suits records from ZI_GetHotspotInfo.
// Information held inside a hotspot or sheet needs ZI_ClearHotspotInfo instead.
int ZI_FreeHotspotInfo(HotspotInfo* information)
{
    if (!information) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    ZI_ClearHotspotInfo(information);
    std::free(information);
    return ZI_OK;
}

// The caller gets a new array, to be freed by it, of pointers to the sheet's own hotspots. No
// references are taken, so the entries hold only as long as the hotspots do. An empty list
// succeeds with a null array and count 0.
int ZI_ListHotspots(ZI_Sheet* sheet, ZI_Object*** array, int32_t* count)
{
    if (!array || !count) return ZI_FAIL;
    *array = nullptr;
    *count = 0;
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_FAIL;
    const int n = ZI_ListToArray(&sheet->hotspots, reinterpret_cast<void***>(array), ZI_LIST_HOTSPOTS);
    if (n < 0) return ZI_FAIL;
    *count = n;
    return ZI_OK;
}

// ---- links ----

void _ZI_FreeLinkInfoTexts(LinkInfo* info)
{
    std::free(info->name);
    std::free(info->actions);
    *info = LinkInfo{};
}

// A copy of link information; false when memory runs out (nothing kept).
static bool _ZI_CopyLinkInfo(LinkInfo* destination, const LinkInfo* source)
{
    bool ok = true;
    // Both texts are duplicated before the result is looked at, so a failure may leave one of them
    // made; the branch below frees it.
    LinkInfo copy{_ZI_DupText(source->name, &ok), _ZI_DupText(source->actions, &ok)};
    if (!ok) {
        _ZI_FreeLinkInfoTexts(&copy);
        return false;
    }
    *destination = copy;
    return true;
}

// A null link stands for the default link information of the default properties sheet. The result
// is a copy, to be given back with ZI_FreeLinkInfo.
int ZI_GetLinkInfo(ZI_Link* link, LinkInfo** information)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!information) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *information = nullptr;
    const LinkInfo* source = nullptr;
    if (!link) {
        ZI_Sheet* defaults = ZI_GetDefaultSheet();
        if (!defaults) return ZI_Fail(ZI_ERR_NO_DEFAULT_SHEET);
        source = &defaults->defaultLinkInfo;
    } else if (link->type != ZI_TYPE_LINK) {
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    } else {
        source = &link->info;
    }
    auto* out = static_cast<LinkInfo*>(std::calloc(1, sizeof(LinkInfo)));
    if (!out || !_ZI_CopyLinkInfo(out, source)) {
        std::free(out);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    *information = out;
    return ZI_OK;
}

int ZI_FreeLinkInfo(LinkInfo* information)
{
    if (!information) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    _ZI_FreeLinkInfoTexts(information);
    std::free(information);
    return ZI_OK;
}

// Follows the rules of ZI_ListHotspots: a new array for the caller, pointing to the hotspot's own
// links, or null with count 0 when it has none.
int ZI_ListLinks(ZI_Object* hotspot, ZI_Link*** array, int32_t* count)
{
    if (!array || !count) return ZI_FAIL;
    *array = nullptr;
    *count = 0;
    if (_ZI_TypeOf(hotspot) != ZI_TYPE_HOTSPOT) return ZI_FAIL;
    const int n = ZI_ListToArray(&hotspot->data.hotspot.links, reinterpret_cast<void***>(array), ZI_LIST_RECORDS);
    if (n < 0) return ZI_FAIL;
    *count = n;
    return ZI_OK;
}

// Makes a link that belongs to no hotspot yet; ZI_AddLink or ZI_CopyLinks puts it in a list. Null
// information gives a link without texts, and a null result is the only sign of failure, as no
// error code is set.
ZI_Link* ZI_NewLink(const LinkInfo* information)
{
    ZI_Link* link = new (std::nothrow) ZI_Link();
    if (!link) return nullptr;
    link->type = ZI_TYPE_LINK;
    if (information && !_ZI_CopyLinkInfo(&link->info, information)) {
        delete link;
        return nullptr;
    }
    return link;
}

// A link that already has a hotspot is refused, since chaining it into a second list would break
// the first. This also holds for a copy that ZI_CopyLink made for a hotspot, which is why
// ZI_CopyLinks appends directly.
int ZI_AddLink(ZI_Object* hotspot, ZI_Link* link)
{
    if (_ZI_TypeOf(hotspot) != ZI_TYPE_HOTSPOT || _ZI_TypeOf(link) != ZI_TYPE_LINK || link->hotspot) return ZI_FAIL;
    _ZI_Append(hotspot->data.hotspot.links, link, &ZI_Link::next, &ZI_Link::previous);
    link->hotspot = hotspot;
    return ZI_OK;
}

ZI_Link* ZI_CopyLink(ZI_Link* link, ZI_Object* hotspot)
{
    if (_ZI_TypeOf(link) != ZI_TYPE_LINK) return nullptr;
    ZI_Link* copy = ZI_NewLink(&link->info);
    if (!copy) return nullptr;
    copy->flags = link->flags;
    copy->hotspot = hotspot;
    // Partners point at each other in pairs. If the link was copied before, the older partner must
    // lose its pointer first, or it would go on pointing at a link now paired with the new copy.
    if (link->copyPartner && link->copyPartner->copyPartner == link) link->copyPartner->copyPartner = nullptr;
    link->copyPartner = copy;
    copy->copyPartner = link;
    return copy;
}

int ZI_CopyLinks(ZI_List<ZI_Link>* target, const ZI_List<ZI_Link>* source, ZI_Object* hotspot)
{
    if (!target || !source) return ZI_FAIL;
    // Links already in the target are freed first, so the result holds the copies and nothing
    // else. A failure halfway empties it again.
    ZI_FreeLinks(target);
    const ZI_Object* sourceHotspot = source->first ? source->first->hotspot : nullptr;
    for (ZI_Link* link = source->first; link; link = link->next) {
        ZI_Link* copy = ZI_CopyLink(link, hotspot);
        if (!copy) {
            ZI_FreeLinks(target);
            return ZI_FAIL;
        }
        _ZI_Append(*target, copy, &ZI_Link::next, &ZI_Link::previous);
        // The copy's current link is the copy of the source's current link; the source keeps its own.
        if (sourceHotspot && sourceHotspot->type == ZI_TYPE_HOTSPOT && sourceHotspot->data.hotspot.currentLink == link &&
            _ZI_TypeOf(hotspot) == ZI_TYPE_HOTSPOT)
            hotspot->data.hotspot.currentLink = copy;
    }
    return ZI_OK;
}

// Frees a link without taking it out of its hotspot's list. The caller must have unlinked it, as
// ZI_DestroyLink and ZI_FreeLinks do; otherwise the list would keep a pointer to freed memory.
int ZI_FreeLink(ZI_Link* link)
{
    if (_ZI_TypeOf(link) != ZI_TYPE_LINK) return ZI_FAIL;
    _ZI_FreeLinkInfoTexts(&link->info);
    // The hotspot and the copy partner may still point at this link, so both pointers are cleared
    // before the record goes.
    if (_ZI_TypeOf(link->hotspot) == ZI_TYPE_HOTSPOT && link->hotspot->data.hotspot.currentLink == link)
        link->hotspot->data.hotspot.currentLink = nullptr;
    if (link->copyPartner && link->copyPartner->copyPartner == link) link->copyPartner->copyPartner = nullptr;
    link->type = -1;
    delete link;
    return ZI_OK;
}

int ZI_DestroyLink(ZI_Link* link)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(link) != ZI_TYPE_LINK) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (_ZI_TypeOf(link->hotspot) == ZI_TYPE_HOTSPOT) {
        ZI_List<ZI_Link>& links = link->hotspot->data.hotspot.links;
        // A link can name a hotspot without being in its list, as a fresh copy from ZI_CopyLink
        // does. Unlinking such a link would damage the list, hence the search first.
        if (_ZI_InList(links, link, &ZI_Link::next)) _ZI_Unlink(links, link, &ZI_Link::next, &ZI_Link::previous);
    }
    return ZI_FreeLink(link);
}

int ZI_FreeLinks(ZI_List<ZI_Link>* list)
{
    if (!list) return ZI_FAIL;
    // The first link is read anew on each pass, because the one just handled no longer exists.
    // Unlinking comes before freeing, as it needs the link's own next and previous.
    while (ZI_Link* link = list->first) {
        _ZI_Unlink(*list, link, &ZI_Link::next, &ZI_Link::previous);
        ZI_FreeLink(link);
    }
    *list = {};
    return ZI_OK;
}
