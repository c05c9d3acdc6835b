// Colour tables of windows and sheets, the window's grid colour, the font lookup and the
// adoption of an object's colours and patterns into its sheet's tables.
#include <algorithm>
#include <vector>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/FNT_Font.h"
#include "toolkit/ZI_Internal.h"

// The standard colours, added in this order to every new window or sheet table.
struct _ZI_StandardColor {
    const char* name;
    int red, green, blue;
};
// Other code looks some of these up by name: ZI_GetGridColor falls back to "red", and composition
// asks for "black" and "white". Renaming or removing an entry breaks those lookups.
static const _ZI_StandardColor _ZI_STANDARD_COLORS[8] = {
    {"red", 255, 0, 0},     {"green", 0, 255, 0},     {"blue", 0, 0, 255},   {"cyan", 0, 255, 255},
    {"magenta", 255, 0, 255}, {"yellow", 255, 255, 0}, {"black", 0, 0, 0}, {"white", 255, 255, 255},
};

// Gives a complete table or null: if one colour can't be added, the whole table is freed, so
// callers need not check for missing standard colours.
NameTable* ZI_NewColorTable()
{
    NameTable* table = DID_NewColorTable();
    if (!table) return nullptr;
    for (const _ZI_StandardColor& c : _ZI_STANDARD_COLORS) {
        ColorEntry* entry = nullptr;
        if (DID_AddColor(table, c.red, c.green, c.blue, c.name, &entry) != DID_OK) {
            DID_FreeColorTable(table);
            return nullptr;
        }
    }
    return table;
}

// Only windows and sheets have a table of their own; null means the default sheet. A primitive, or
// null without a default sheet, gives null, which the lookup, define and list functions report as
// ZI_ERR_BAD_OBJECT.
NameTable* ZI_GetColorTable(const void* object)
{
    if (!object) {
        ZI_Sheet* defaults = ZI_GetDefaultSheet();
        return defaults ? defaults->colorTable : nullptr;
    }
    switch (_ZI_TypeOf(object)) {
    case ZI_TYPE_WINDOW: return static_cast<const ZI_Window*>(object)->colorTable;
    case ZI_TYPE_SHEET: return static_cast<const ZI_Sheet*>(object)->colorTable;
    default: return nullptr;
    }
}

int ZI_LookupColor(const void* object, const char* name, ColorEntry** entry)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!name || !entry) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *entry = nullptr;
    NameTable* table = ZI_GetColorTable(object);
    if (!table) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (DID_FindColorByName(table, name, entry) != DID_OK) {
        *entry = nullptr;
        return ZI_Fail(ZI_ERR_NO_COLOR);
    }
    return ZI_OK;
}

// Finds or adds the table's own entry for a colour that may come from another table. Registering
// an entry already in the table under its name gives the table's entry again, so repeated calls
// add nothing.
int ZI_RegisterColor(NameTable* table, ColorEntry** entry, const ColorEntry* color)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!table || !entry || !color) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *entry = nullptr;
    // The name decides, not the values: a "red" of 200, 0, 0 registered in a table whose "red" is
    // 255, 0, 0 yields the existing entry, and the incoming values are dropped.
    if (color->name && DID_FindColorByName(table, color->name, entry) == DID_OK) return ZI_OK;
    if (DID_AddColor(table, color->red, color->green, color->blue, color->name, entry) != DID_OK) {
        // A colour without a name is known by its values: the generated name may exist already.
        if (!color->name && DID_FindColorByRGB(table, color->red, color->green, color->blue, entry) == DID_OK)
            return ZI_OK;
        *entry = nullptr;
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    return ZI_OK;
}

int ZI_DefineColor(const void* object, const char* name, const int32_t rgb[3])
{
    ZI_SetError(ZI_ERR_NONE);
    if (!name || !rgb) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    NameTable* table = ZI_GetColorTable(object);
    if (!table) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ColorEntry* entry = nullptr;
    if (DID_FindColorByName(table, name, &entry) == DID_OK) {
        // An existing entry is changed in place and not replaced, so objects that point to it need
        // no update.
        DID_SetColorRGB(table, entry, rgb[0], rgb[1], rgb[2]);
        return ZI_OK;
    }
    if (DID_AddColor(table, rgb[0], rgb[1], rgb[2], name, &entry) != DID_OK) return ZI_Fail(ZI_ERR_NO_MEMORY);
    return ZI_OK;
}

// 0 small initial, 1 capital initial, 2 anything else.
static int _ZI_InitialGroup(const char* name)
{
    // An empty name has the terminating zero as its first byte and falls into group 2.
    const unsigned char c = static_cast<unsigned char>(name[0]);
    if (c >= 'a' && c <= 'z') return 0;
    if (c >= 'A' && c <= 'Z') return 1;
    return 2;
}

// Small initials sort before capitals, and each letter group ascends: "blue", "red", "Blue". Other
// initials are placed by descending first byte, so "9" (57) comes before "1" (49), and both follow
// the capitals (65 to 90).
int ZI_CompareColorNames(const char* a, const char* b)
{
    const int ga = _ZI_InitialGroup(a), gb = _ZI_InitialGroup(b);
    if (ga == gb && ga < 2) return std::strcmp(a, b);  // strcmp compares as unsigned bytes
    // Without the unsigned casts, bytes above 127 would be negative where char is signed and would
    // sort last instead of first.
    const unsigned char ca = static_cast<unsigned char>(a[0]), cb = static_cast<unsigned char>(b[0]);
    if (ca != cb) return ca > cb ? -1 : 1;  // the larger first byte comes first
    // Equal first bytes outside the letters: a full comparison keeps the order deterministic.
    return std::strcmp(a, b);
}

int ZI_ListColorNames(const void* object, char*** names, int32_t* count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!names || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *names = nullptr;
    *count = 0;
    NameTable* table = ZI_GetColorTable(object);
    if (!table) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    std::vector<const char*> sorted;
    // The vector borrows the table's keys, so the table must not change until they have been
    // duplicated below. The lambda captures nothing, so it can serve as a plain callback, and the
    // vector travels through the argument.
    NTAB_Walk(
        table,
        [](NameTableEntry* entry, void* argument) {
            static_cast<std::vector<const char*>*>(argument)->push_back(entry->key);
            return 1;
        },
        &sorted);
    std::sort(sorted.begin(), sorted.end(),
              [](const char* a, const char* b) { return ZI_CompareColorNames(a, b) < 0; });
    // Two extra slots: one for the leading "native", one for the closing null. Eight colours need
    // 10 slots and give a count of 9. The zeroed memory also lets ZI_FreeNameArray stop at the end
    // of a partly filled list.
    char** out = static_cast<char**>(std::calloc(sorted.size() + 2, sizeof(char*)));
    bool ok = out != nullptr;
    // "native" is put in front after sorting, so it stays first whatever the table holds.
    if (ok) out[0] = _ZI_DupText("native", &ok);
    for (size_t i = 0; ok && i < sorted.size(); ++i) out[i + 1] = _ZI_DupText(sorted[i], &ok);
    if (!ok) {
        if (out) ZI_FreeNameArray(out);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    *names = out;
    *count = static_cast<int32_t>(sorted.size() + 1);
    return ZI_OK;
}

// Relies on the closing null and takes no count, so the array must have the layout
// ZI_ListColorNames builds.
int ZI_FreeNameArray(char** names)
{
    if (!names) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    for (char** n = names; *n; ++n) std::free(*n);
    std::free(names);
    return ZI_OK;
}

int ZI_GetGridColor(ZI_Window* window, ColorEntry** entry)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!entry) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *entry = nullptr;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ZI_WindowProperties& p = window->properties;
    // The cached entry wins over the name, so code that changes gridColorName must also clear
    // cachedGridColor, or the old colour keeps being returned.
    if (p.cachedGridColor) {
        *entry = p.cachedGridColor;
        return ZI_OK;
    }
    const char* name = p.gridColorName;
    if (!name || std::strcmp(name, "native") == 0) name = "red";
    ColorEntry* found = nullptr;
    // Only a hit is cached; after a miss the next call searches again. The function returns ZI_OK
    // either way, so callers must check the entry itself.
    if (DID_FindColorByName(window->colorTable, name, &found) == DID_OK) p.cachedGridColor = found;
    *entry = found;
    return ZI_OK;
}

int ZI_GetFontIndex(const char* fontName, FontEntry** entry)
{
    // Failures here return ZI_FAIL without setting the toolkit's error code, unlike the colour
    // functions above.
    if (!fontName || !entry) return ZI_FAIL;
    *entry = nullptr;
    ToolkitState* state = ZI_GetState();
    if (!state || !state->fontRegistry) return ZI_FAIL;
    const FontTableRow* row = FNT_FindByDisplayName(FNT_FontTable, fontName);
    const char* alternate = nullptr;
    if (!row) {
        // An unknown font borrows the SWISS row but is still registered under the requested name,
        // with "SWISS" as its alternate. The next request for that name then finds the registry
        // entry and adds no second one.
        row = FNT_FindByIdentifier(FNT_FontTable, "SWISS");
        alternate = "SWISS";
        if (!row) return ZI_FAIL;
    }
    FontEntry* found = nullptr;
    if (FNT_FindEntry(state->fontRegistry, fontName, &found) == FNT_OK) {
        *entry = found;
        return ZI_OK;
    }
    if (FNT_AddEntry(state->fontRegistry, fontName, alternate, nullptr, row->fontNumber, row->fileBase, &found) !=
        FNT_OK)
        return ZI_FAIL;
    *entry = found;
    return ZI_OK;
}

// ---- adoption of colours and patterns ----

// Replaces a colour reference by the table's entry of the same name (added when absent).
static void _ZI_AdoptColor(ColorEntry** slot, NameTable* table)
{
    // An unset colour stays unset, and a null table leaves colours alone, so a caller can adopt
    // patterns only.
    if (!*slot || !table) return;
    ColorEntry* entry = nullptr;
    // On failure the old reference is kept, so the slot is not emptied.
    if (ZI_RegisterColor(table, &entry, *slot) == ZI_OK) *slot = entry;
}

// Replaces a pattern reference by the table's entry of the same name (a copy added when absent).
static void _ZI_AdoptPattern(PatternEntry** slot, NameTable* table)
{
    // A pattern without a name can't be matched in the table and keeps its reference.
    if (!*slot || !table || !(*slot)->name) return;
    PatternEntry* entry = nullptr;
    // This image only borrows the pixels; ZI_FindOrAddPattern makes its own copy before adding, so
    // the two tables don't share them.
    const PatternImage image{(*slot)->width, (*slot)->height, (*slot)->image};
    if (ZI_FindOrAddPattern(table, &entry, (*slot)->name, &image) == ZI_OK) *slot = entry;
}

int ZI_AdoptObjectColors(void* object, NameTable* colorTable, NameTable* patternTable)
{
    // ZI_RegisterColor resets the error code on each call. Saving it here and restoring it at the
    // end keeps an error the caller has yet to read. The sheet branch needs no restore, since each
    // recursive call does its own.
    const int32_t saved = ZI_GetError();
    const int32_t type = _ZI_TypeOf(object);
    if (type == ZI_TYPE_SHEET) {
        for (ZI_Object* o = static_cast<ZI_Sheet*>(object)->objects.first; o; o = o->next)
            ZI_AdoptObjectColors(o, colorTable, patternTable);
        return ZI_OK;
    }
    // The cast below is valid only after this check, because windows and other records have a
    // different layout.
    if (type != ZI_TYPE_HOTSPOT && !ZI_IsPrimitiveType(type)) return ZI_FAIL;
    ZI_Object* o = static_cast<ZI_Object*>(object);
    switch (type) {
    case ZI_TYPE_HOTSPOT:
        for (ZI_Object* m = o->data.hotspot.members.first; m; m = m->next)
            ZI_AdoptObjectColors(m, colorTable, patternTable);
        break;
    case ZI_TYPE_CALLOUT:
        if (o->data.callout) {
            _ZI_AdoptColor(&o->data.callout->line.lineColor, colorTable);
            _ZI_AdoptColor(&o->data.callout->text.textColor, colorTable);
        }
        break;
    case ZI_TYPE_CELL_ARRAY:
        if (o->data.cellArray) {
            _ZI_AdoptColor(&o->data.cellArray->firstColor, colorTable);
            _ZI_AdoptColor(&o->data.cellArray->secondColor, colorTable);
        }
        break;
    case ZI_TYPE_ARC:
    case ZI_TYPE_POLYLINE:
    case ZI_TYPE_POLYGON: {
        // The three shapes keep the same pair of bundles in different union members, so the
        // addresses are chosen first and the adoption is written once.
        LineAttributes* line = type == ZI_TYPE_ARC ? &o->data.arc.line
                               : type == ZI_TYPE_POLYLINE ? &o->data.polyline.line : &o->data.polygon.line;
        FillAttributes* fill = type == ZI_TYPE_ARC ? &o->data.arc.fill
                               : type == ZI_TYPE_POLYLINE ? &o->data.polyline.fill : &o->data.polygon.fill;
        _ZI_AdoptColor(&line->lineColor, colorTable);
        _ZI_AdoptColor(&fill->fillColor, colorTable);
        _ZI_AdoptPattern(&fill->pattern, patternTable);
        break;
    }
    case ZI_TYPE_POLYMARKER:
        if (o->data.polymarker) _ZI_AdoptColor(&o->data.polymarker->marker.markerColor, colorTable);
        break;
    case ZI_TYPE_TEXT: _ZI_AdoptColor(&o->data.text.attributes.textColor, colorTable); break;
    default: break;  // tile arrays keep theirs; symbol instances carry no colour entry here
    }
    // Colours or patterns that couldn't be adopted are not reported: the result is ZI_OK and they
    // keep their old references.
    ZI_SetError(saved);
    return ZI_OK;
}

int ZI_FindOrAddPattern(NameTable* table, PatternEntry** entry, const char* name, const PatternImage* pattern)
{
    if (!table || !entry || !name || !pattern) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *entry = nullptr;
    // An existing pattern of that name is returned as it is, and the image passed in is ignored
    // even if it differs.
    if (DID_FindPatternByName(table, name, entry) == DID_OK) return ZI_OK;
    PatternImage copy{};
    if (DID_CopyPatternImage(&copy, pattern) != DID_OK) return ZI_Fail(ZI_ERR_NO_MEMORY);
    // Once added, the copy belongs to the table, so it is freed here only when the add fails.
    if (DID_AddPattern(table, &copy, name, entry) != DID_OK) {
        DID_FreePatternImage(&copy, 0);
        *entry = nullptr;
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    return ZI_OK;
}
