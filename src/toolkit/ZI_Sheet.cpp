// Sheets: the layers of a window with their properties, default bundles, stacking by type and
// the transforms they follow; and the destruction of any toolkit record.
#include <cmath>

#include "did/draw/DID_ColorTable.h"
#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Undo.h"
#include "toolkit/kernel/ZLK_Picture.h"

// Builds, stacks, queries and frees the sheets of a window and the transforms they follow. A sheet
// is made complete with tables, default bundles and properties before it is linked into the
// window's list, which runs from the bottom sheet to the top one. A sheet's stored placement
// already includes its transform, so a change of transform must first take the old values out and
// then fold the new ones in. Destruction goes through one dispatcher that unlinks a sheet before
// freeing it and marks the owning sheet's extent stale for other records. Changes that affect the
// display set a flag on the window. This square of 10 by 10 stands for a sheet with nothing to
// draw.
static const DidRect _ZI_EMPTY_SHEET_EXTENT{-5, -5, 5, 5};

// ---- default bundles ----

void _ZI_InitSheetDefaults(ZI_Sheet* sheet)
{
    // Without a colour table this stays null, and the text, line and fill bundles then carry a
    // null colour.
    ColorEntry* black = nullptr;
    if (sheet->colorTable) DID_FindColorByName(sheet->colorTable, "black", &black);

    TextAttributes& t = sheet->textAttributes;
    // The bundle's font name is the drawing layer's to free, so it comes from its allocator.
    DID_Free(t.fontName, __FILE__, __LINE__);
    // Must follow the free above, since the reset drops the old name's pointer; it also clears the
    // fields not set below.
    t = TextAttributes{};
    // The copy may fail and leave null; ZI_MakeSheet and ZI_GetDefaultAttributes both test the
    // name afterwards.
    t.fontName = DID_StrDup("Swiss");
    t.characterHeight = 0.25f;
    t.upX = 0.0f;
    t.upY = 1.0f;
    t.baseX = 1.0f;
    t.baseY = 0.0f;
    t.horizontalAlignment = 1;
    t.verticalAlignment = 4;
    t.textPath = 0;
    t.textPrecision = 3;
    t.expansionFactor = 1.0f;
    t.fontEntry = nullptr;
    // A failed lookup is tolerated: the entry stays null while the name is still set.
    FontEntry* font = nullptr;
    if (ZI_GetFontIndex("Swiss", &font) == ZI_OK) t.fontEntry = font;
    t.xAdvance = 1.0f;
    t.yAdvance = 0.0f;
    t.alignmentCode = 2;
    t.word18 = 1;
    t.word19 = 0;
    t.backgroundBox = 0;
    t.textColor = black;

    LineAttributes& l = sheet->lineAttributes;
    l = LineAttributes{};
    l.lineType = 1;
    l.lineWidth = 0.00667f;
    l.widthMode = 0;
    l.endCap = 1;
    l.join = 3;
    l.lineColor = black;

    FillAttributes& f = sheet->fillAttributes;
    f = FillAttributes{};
    f.interiorStyle = 5;
    f.fillColor = black;
    f.edgeVisible = 1;
    f.heightVectorY = 1.0f;
    f.widthVectorX = 1.0f;

    sheet->calloutAttributes = CalloutAttributes{2, 1.0f, 1};

    ZI_ClearHotspotInfo(&sheet->defaultHotspotInfo);
    sheet->defaultHotspotInfo.active = 1;
    _ZI_FreeLinkInfoTexts(&sheet->defaultLinkInfo);
}

// ---- properties ----

// Frees the texts the mask selects.
static void _ZI_FreePropertyTexts(ZI_SheetProperties* p, uint32_t mask)
{
    // Each pointer is nulled as it is freed, so a second free or a later replacement on the same
    // record meets null and not a stale address.
    if (mask & ZI_SHEET_PROP_NAME) std::free(p->name), p->name = nullptr;
    if (mask & ZI_SHEET_PROP_FILE_NAME) std::free(p->fileName), p->fileName = nullptr;
    if (mask & ZI_SHEET_PROP_DISPLAY_COLOR) std::free(p->displayColorName), p->displayColorName = nullptr;
    if (mask & ZI_SHEET_PROP_TEXT) std::free(p->text), p->text = nullptr;
    if (mask & ZI_SHEET_PROP_CREATOR) std::free(p->creator), p->creator = nullptr;
    if (mask & ZI_SHEET_PROP_DATE) std::free(p->date), p->date = nullptr;
    if (mask & ZI_SHEET_PROP_DESCRIPTION) std::free(p->description), p->description = nullptr;
}

// Stores the masked fields of in into p; false when a text copy fails (what was stored stays).
static bool _ZI_StoreProperties(ZI_SheetProperties& p, const ZI_SheetProperties& in, uint32_t mask)
{
    // Offsets and scale travel as one group, so a caller cannot store one of them without the
    // others. The same routine serves both directions: from a sheet into a new record and from a
    // caller's record into a sheet.
    if (mask & ZI_SHEET_PROP_PLACEMENT) {
        p.xOffset = in.xOffset;
        p.yOffset = in.yOffset;
        p.scale = in.scale;
    }
    if (mask & ZI_SHEET_PROP_TYPE) p.sheetType = in.sheetType;
    // Texts are copied, never shared, so both records can free their own.
    if ((mask & ZI_SHEET_PROP_NAME) && !_ZI_ReplaceText(&p.name, in.name)) return false;
    if (mask & ZI_SHEET_PROP_BOUNDARY) p.shownAsBoundary = in.shownAsBoundary;
    if ((mask & ZI_SHEET_PROP_FILE_NAME) && !_ZI_ReplaceText(&p.fileName, in.fileName)) return false;
    if ((mask & ZI_SHEET_PROP_DISPLAY_COLOR) && !_ZI_ReplaceText(&p.displayColorName, in.displayColorName))
        return false;
    if (mask & ZI_SHEET_PROP_VISIBLE) p.visible = in.visible;
    if ((mask & ZI_SHEET_PROP_TEXT) && !_ZI_ReplaceText(&p.text, in.text)) return false;
    if ((mask & ZI_SHEET_PROP_CREATOR) && !_ZI_ReplaceText(&p.creator, in.creator)) return false;
    if ((mask & ZI_SHEET_PROP_DATE) && !_ZI_ReplaceText(&p.date, in.date)) return false;
    if ((mask & ZI_SHEET_PROP_DESCRIPTION) && !_ZI_ReplaceText(&p.description, in.description)) return false;
    if (mask & ZI_SHEET_PROP_WORD) p.word = in.word;
    return true;
}

// The sheet a null argument means: the default properties sheet (error 7 without it).
static ZI_Sheet* _ZI_SheetOrDefault(ZI_Sheet* sheet)
{
    if (sheet) return sheet;
    ZI_Sheet* defaults = ZI_GetDefaultSheet();
    if (!defaults) ZI_SetError(ZI_ERR_NO_DEFAULT_SHEET);
    return defaults;
}

// Returns a new record that the caller releases with ZI_FreeSheetProperties. A null sheet reads
// the default properties sheet.
int ZI_GetSheetProperties(ZI_Sheet* sheet, ZI_SheetProperties** properties, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!properties) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *properties = nullptr;
    sheet = _ZI_SheetOrDefault(sheet);
    if (!sheet) return ZI_FAIL;
    if (sheet->type != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // Zeroed memory matters: texts outside the mask stay null, so freeing the record with every
    // text bit set is harmless.
    auto* out = static_cast<ZI_SheetProperties*>(std::calloc(1, sizeof(ZI_SheetProperties)));
    if (!out || !_ZI_StoreProperties(*out, sheet->properties, mask)) {
        // Some texts may already be copied when a later one fails; those not reached are still
        // null.
        if (out) ZI_FreeSheetProperties(out, ZI_SHEET_PROP_TEXTS);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    *properties = out;
    return ZI_OK;
}

// The placement stored is the combined one, with the sheet's transform included. With a transform
// of scale 2, storing scale 3 here means that the sheet alone has 1.5, as _ZI_DetachTransform
// would compute it.
int ZI_PutSheetProperties(ZI_Sheet* sheet, const ZI_SheetProperties* properties, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!properties) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    sheet = _ZI_SheetOrDefault(sheet);
    if (!sheet) return ZI_FAIL;
    if (sheet->type != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // Tested before anything is stored, so a refused call changes no field. The error code stays
    // at none, and a zero scale outside the mask does not matter.
    if ((mask & ZI_SHEET_PROP_PLACEMENT) && properties->scale == 0.0f) return ZI_FAIL;  // +0 and -0 alike
    if (!_ZI_StoreProperties(sheet->properties, *properties, mask)) return ZI_Fail(ZI_ERR_NO_MEMORY);
    // Only these groups ask for a redisplay; a sheet in no window, such as one not yet stacked,
    // has nothing to flag.
    if ((mask & (ZI_SHEET_PROP_VISIBLE | ZI_SHEET_PROP_PLACEMENT | ZI_SHEET_PROP_DISPLAY_COLOR)) && sheet->window)
        sheet->window->displayFlags |= ZI_FLAG_VIEW_CHANGED;
    return ZI_OK;
}

// Frees the record and the texts named in the mask. Texts left out of the mask stay allocated, so
// the caller must have kept their pointers.
int ZI_FreeSheetProperties(ZI_SheetProperties* properties, uint32_t mask)
{
    if (!properties) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    _ZI_FreePropertyTexts(properties, mask);
    std::free(properties);
    return ZI_OK;
}

// ---- making and freeing sheets ----

ZI_Sheet* ZI_MakeSheet(const ZI_SheetProperties* properties, int withTables)
{
    ZI_Sheet* sheet = new (std::nothrow) ZI_Sheet();
    if (!sheet) return nullptr;
    // Set before anything can fail, because ZI_FreeSheet refuses a record without this type and
    // the failure exits below rely on it.
    sheet->type = ZI_TYPE_SHEET;
    sheet->extent = _ZI_EMPTY_SHEET_EXTENT;
    if (withTables) {
        sheet->colorTable = ZI_NewColorTable();
        sheet->patternTable = DID_NewPatternTable();
        if (!sheet->colorTable || !sheet->patternTable) {
            ZI_FreeSheet(sheet);
            return nullptr;
        }
    }
    // Has to come after the tables, since the defaults look up black in the sheet's colour table.
    _ZI_InitSheetDefaults(sheet);
    bool ok = sheet->textAttributes.fontName != nullptr;
    if (!properties) {
        ok = ok && _ZI_ReplaceText(&sheet->properties.name, "default properties sheet");
        sheet->properties.scale = 1.0f;
        sheet->properties.word = 1;
    } else {
        // All mask bits are set, so every property is taken from the caller's record, including
        // null texts.
        ok = ok && _ZI_StoreProperties(sheet->properties, *properties, 0xFFFFFFFFu);
        // Here a zero scale becomes 1, whereas ZI_PutSheetProperties refuses it.
        if (sheet->properties.scale == 0.0f) sheet->properties.scale = 1.0f;  // a zero scale is never stored
    }
    if (!ok) {
        ZI_FreeSheet(sheet);
        return nullptr;
    }
    return sheet;
}

// Does not take the sheet out of its window's list. The caller must have unlinked it, as
// ZI_DestroyObject does, or must free a sheet that was never stacked, as ZI_CreateSheet does on
// failure.
int ZI_FreeSheet(ZI_Sheet* sheet)
{
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_FAIL;
    ZI_ClearHotspotInfo(&sheet->defaultHotspotInfo);
    _ZI_FreeLinkInfoTexts(&sheet->defaultLinkInfo);
    DID_FreeTextAttributes(&sheet->textAttributes, 0x1, 0);
    _ZI_FreePropertyTexts(&sheet->properties, ZI_SHEET_PROP_TEXTS);
    if (ZI_Window* window = sheet->window) {
        // Without this the window would keep a pointer to freed memory as its active sheet.
        if (window->activeSheet == sheet) window->activeSheet = nullptr;
        window->displayFlags |= ZI_FLAG_VIEW_CHANGED;
    }
    // Objects go before the tables their bundles point into.
    sheet->currentObject = sheet->highlightedHotspot = sheet->imageObject = nullptr;
    ZI_DestroyObjectList(&sheet->objects);
    // This chain runs through object records as well, so it is emptied once the objects are
    // destroyed.
    sheet->hotspots = {};
    // Objects that undo keeps (removed now or earlier) outlive the sheet: they lose it as parent.
    ZI_ForgetUndoParent(sheet);
    ZI_NotifyFreed(sheet);
    DID_FreeColorTable(sheet->colorTable);
    DID_FreePatternTable(sheet->patternTable);
    sheet->colorTable = sheet->patternTable = nullptr;
    // The partner's link is cut only when it points back here; a partner that has since been
    // paired with another sheet keeps its link.
    if (sheet->copyPartner && sheet->copyPartner->copyPartner == sheet) sheet->copyPartner->copyPartner = nullptr;
    ZLK_FreePictureDescriptor(sheet->pictureDescriptor);
    sheet->pictureDescriptor = nullptr;
    ZI_FreeGroups(sheet);
    sheet->type = -1;
    delete sheet;
    return ZI_OK;
}

// The window's first sheet of a type, or null.
static ZI_Sheet* _ZI_FirstOfType(ZI_Window* window, int32_t type)
{
    for (ZI_Sheet* s = window->sheets.first; s; s = s->next)
        if (s->properties.sheetType == type) return s;
    return nullptr;
}

// Puts the sheet into the window's stack by its type; the error code on refusal.
static int _ZI_StackSheet(ZI_Window* window, ZI_Sheet* sheet, ZI_Transform* transform)
{
    const int32_t type = sheet->properties.sheetType;
    // The search starts at the bottom, so this is the lowest hotspot sheet. It is looked up before
    // the new sheet is linked and cannot find the new one.
    ZI_Sheet* hotspotSheet = _ZI_FirstOfType(window, ZI_SHEET_HOTSPOT);
    switch (type) {
    // A null predecessor puts the sheet at the head of the list, so a second base sheet, where
    // allowed, goes below the first.
    case ZI_SHEET_BASE:
        if ((window->stackingFlags & ZI_STACK_ONE_BASE) && _ZI_FirstOfType(window, ZI_SHEET_BASE))
            return ZI_ERR_SECOND_BASE;
        _ZI_LinkAfter(window->sheets, sheet, static_cast<ZI_Sheet*>(nullptr), &ZI_Sheet::next, &ZI_Sheet::previous);
        break;
    // With base and hotspot sheets present, adding overlay A and then redline B gives base, A, B,
    // hotspot: each new one goes above the earlier ones but stays under the hotspot sheet.
    case ZI_SHEET_OVERLAY:
    case ZI_SHEET_REDLINE:
        // Directly below the (lowest) hotspot sheet, else on top.
        if (hotspotSheet) _ZI_LinkAfter(window->sheets, sheet, hotspotSheet->previous, &ZI_Sheet::next, &ZI_Sheet::previous);
        else _ZI_Append(window->sheets, sheet, &ZI_Sheet::next, &ZI_Sheet::previous);
        break;
    case ZI_SHEET_HOTSPOT:
        if ((window->stackingFlags & ZI_STACK_ONE_HOTSPOT) && hotspotSheet) return ZI_ERR_SECOND_HOTSPOT;
        _ZI_Append(window->sheets, sheet, &ZI_Sheet::next, &ZI_Sheet::previous);
        break;
    // Refusals return before any link is made, so the caller can free the sheet with its window
    // still null.
    default: return ZI_ERR_BAD_OBJECT;
    }
    sheet->window = window;
    // With no transform given the sheet follows the window's first one, which may be null when the
    // window has none.
    sheet->transform = transform ? transform : window->transforms.first;
    // Folds the transform into the placement the caller gave; from here on the properties hold the
    // combined values.
    if (sheet->transform) _ZI_AttachTransform(sheet, sheet->transform);
    window->displayFlags |= ZI_FLAG_VIEW_CHANGED;
    return ZI_ERR_NONE;
}

// On success the window's list holds the sheet; on failure the out-parameter is null and nothing
// of the sheet is left in the window.
int ZI_CreateSheet(ZI_Window* window, ZI_Transform* transform, const ZI_SheetProperties* properties, ZI_Sheet** sheet)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!sheet) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *sheet = nullptr;
    // A transform of another window is refused because ZI_SetTransform updates only the sheets in
    // the transform's own window.
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW || (transform && transform->type != ZI_TYPE_TRANSFORM) ||
        (transform && transform->window != window))
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (properties && (properties->sheetType < 0 || properties->sheetType > 3))
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ZI_Sheet* made = ZI_MakeSheet(properties, 1);
    // The test of made comes first, so no descriptor is asked for when the sheet could not be
    // made.
    if (!made || !ZLK_NewPictureDescriptor(made)) {
        if (made) ZI_FreeSheet(made);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    // Stacking is the last step that can fail, so the window never holds a half-built sheet.
    const int refusal = _ZI_StackSheet(window, made, transform);
    if (refusal != ZI_ERR_NONE) {
        ZI_FreeSheet(made);
        return ZI_Fail(refusal);
    }
    *sheet = made;
    return ZI_OK;
}

int ZI_GetDefaultAttributes(LineAttributes** line, FillAttributes** fill, TextAttributes** text)
{
    ZI_SetError(ZI_ERR_NONE);
    // Nulled up front, so every failure exit leaves the caller with null and not with an old
    // pointer.
    if (line) *line = nullptr;
    if (fill) *fill = nullptr;
    if (text) *text = nullptr;
    ZI_Sheet* defaults = ZI_GetDefaultSheet();
    if (!defaults) return ZI_Fail(ZI_ERR_NO_MEMORY);
    // The fixed defaults, with the default properties sheet's black.
    ZI_Sheet probe{};
    // The table is borrowed from the default sheet. The probe must therefore not go through
    // ZI_FreeSheet, which would free that table.
    probe.colorTable = defaults->colorTable;
    _ZI_InitSheetDefaults(&probe);
    LineAttributes* l = line ? static_cast<LineAttributes*>(DID_Alloc(sizeof(LineAttributes), __FILE__, __LINE__)) : nullptr;
    FillAttributes* f = fill ? static_cast<FillAttributes*>(DID_Alloc(sizeof(FillAttributes), __FILE__, __LINE__)) : nullptr;
    TextAttributes* t = text ? static_cast<TextAttributes*>(DID_Alloc(sizeof(TextAttributes), __FILE__, __LINE__)) : nullptr;
    // A bundle that was not asked for cannot fail; one that was must have its memory, and the
    // probe must have its font name.
    bool ok = (!line || l) && (!fill || f) && (!text || t) && probe.textAttributes.fontName;
    if (ok && l) DID_CopyLineAttributes(l, &probe.lineAttributes, 0x3F);
    if (ok && f) DID_CopyFillAttributes(f, &probe.fillAttributes, 0x7F);
    if (ok && t) ok = DID_CopyTextAttributes(t, &probe.textAttributes, DID_TEXT_ALL) == DID_OK;
    // Runs on success and failure alike, and only after the copies have read the probe.
    DID_FreeTextAttributes(&probe.textAttributes, 0x1, 0);
    // All or nothing: one failed bundle releases the others, and no pointer is handed out.
    if (!ok) {
        DID_FreeLineAttributes(l, 0x3F, 1);
        DID_FreeFillAttributes(f, 0x7F, 1);
        DID_FreeTextAttributes(t, DID_TEXT_ALL, 1);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    if (line) *line = l;
    if (fill) *fill = f;
    if (text) *text = t;
    return ZI_OK;
}

// ---- sheets of a window ----

int ZI_GetSheetCount(ZI_Window* window, int32_t* count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *count = window->sheets.count;
    return ZI_OK;
}

int ZI_ListSheets(ZI_Window* window, ZI_Sheet*** array, int32_t* count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!array || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *array = nullptr;
    *count = 0;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // A negative result means that the array could not be made; zero is a valid answer for a
    // window without sheets.
    const int n = ZI_ListToArray(&window->sheets, reinterpret_cast<void***>(array), ZI_LIST_SHEETS);
    if (n < 0) return ZI_Fail(ZI_ERR_NO_MEMORY);
    *count = n;
    return ZI_OK;
}

int ZI_GetActiveSheet(ZI_Window* window, ZI_Sheet** sheet)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!sheet) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *sheet = nullptr;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *sheet = window->activeSheet;
    // No active sheet counts as a failure, but without an error code, which tells it apart from a
    // wrong window.
    return window->activeSheet ? ZI_OK : ZI_FAIL;
}

int ZI_SetActiveSheet(ZI_Sheet* sheet)
{
    ZI_SetError(ZI_ERR_NONE);
    // A sheet outside any window, such as one made by ZI_MakeSheet alone, cannot be active.
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET || !sheet->window) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    sheet->window->activeSheet = sheet;
    return ZI_OK;
}

int ZI_ClearActiveSheet(ZI_Window* window)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    window->activeSheet = nullptr;
    return ZI_OK;
}

// Finds the owning sheet of any record that has one: a sheet answers itself, a link goes through
// its hotspot, and hotspots and primitives are looked up directly. Windows, transforms and groups
// are refused.
int ZI_GetObjectSheet(const void* object, ZI_Sheet** sheet)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!sheet) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *sheet = nullptr;
    const int32_t type = _ZI_TypeOf(object);
    if (type == ZI_TYPE_SHEET) {
        *sheet = static_cast<ZI_Sheet*>(const_cast<void*>(object));
        return ZI_OK;
    }
    const ZI_Object* o = nullptr;
    if (type == ZI_TYPE_LINK) o = static_cast<const ZI_Link*>(object)->hotspot;
    else if (type == ZI_TYPE_HOTSPOT || ZI_IsPrimitiveType(type)) o = static_cast<const ZI_Object*>(object);
    if (o) *sheet = _ZI_SheetOfObject(o);
    // Also covers an object that is in no sheet at present and a link without a hotspot.
    if (!*sheet) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    return ZI_OK;
}

int ZI_GetSheetModified(ZI_Sheet* sheet, int32_t* flag)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!flag) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    ZI_Sheet* s = nullptr;
    if (ZI_GetObjectSheet(sheet, &s) != ZI_OK) return ZI_FAIL;
    *flag = (s->flags & ZI_FLAG_MODIFIED) ? 1 : 0;
    return ZI_OK;
}

// Accepts any record ZI_GetObjectSheet can resolve, so passing a primitive marks the sheet it lies
// in.
int ZI_SetSheetModified(void* object, int on)
{
    ZI_SetError(ZI_ERR_NONE);
    ZI_Sheet* s = nullptr;
    if (ZI_GetObjectSheet(object, &s) != ZI_OK) return ZI_FAIL;
    if (on) s->flags |= ZI_FLAG_MODIFIED;
    else s->flags &= ~ZI_FLAG_MODIFIED;
    return ZI_OK;
}

int ZI_GetSheetType(const void* sheet, int32_t* type)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!type) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    // Even on failure the type is written: 4 lies just outside the range 0 to 3 that
    // ZI_CreateSheet accepts.
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) {
        *type = 4;
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    }
    *type = static_cast<const ZI_Sheet*>(sheet)->properties.sheetType;
    return ZI_OK;
}

int ZI_GetSheetClientData(ZI_Sheet* sheet, void** data)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!data) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *data = sheet->clientData;
    return ZI_OK;
}

// Only the pointer is kept, and the previous one is dropped without being freed.
int ZI_SetSheetClientData(ZI_Sheet* sheet, void* data)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    sheet->clientData = data;
    return ZI_OK;
}

// This pair reports failure by its result alone and leaves the error code as it was.
int ZI_GetSheetCurrentObject(ZI_Sheet* sheet, ZI_Object** object)
{
    if (!object) return ZI_FAIL;
    *object = nullptr;
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_FAIL;
    *object = sheet->currentObject;
    return ZI_OK;
}

int ZI_SetSheetCurrentObject(ZI_Sheet* sheet, ZI_Object* object)
{
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_FAIL;
    // Keeps the rule that the current object lies in this very sheet. Null passes and clears it.
    if (object && _ZI_SheetOfObject(object) != sheet) return ZI_FAIL;
    sheet->currentObject = object;
    return ZI_OK;
}

int ZI_GetHighlightedHotspot(ZI_Window* window, ZI_Object** hotspot)
{
    if (!hotspot) return ZI_FAIL;
    *hotspot = nullptr;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_FAIL;
    // Goes from the top sheet down, so the uppermost hotspot sheet with a highlight wins. Finding
    // none is a success with null.
    for (ZI_Sheet* s = window->sheets.last; s; s = s->previous)
        if (s->properties.sheetType == ZI_SHEET_HOTSPOT && s->highlightedHotspot) {
            *hotspot = s->highlightedHotspot;
            return ZI_OK;
        }
    return ZI_OK;
}

// ---- extent ----

int ZI_HasDrawableContent(ZI_Sheet* sheet)
{
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET || sheet->objects.count == 0) return 0;
    // A hotspot without members draws nothing, so a sheet holding only empty hotspots answers 0.
    for (ZI_Object* o = sheet->objects.first; o; o = o->next)
        if (o->type != ZI_TYPE_HOTSPOT || o->data.hotspot.members.count > 0) return 1;
    return 0;
}

int ZI_RecomputeSheetExtent(ZI_Sheet* sheet)
{
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_OK;
    // Cleared on both paths below, since the default extent is an up-to-date answer too.
    sheet->flags &= ~ZI_FLAG_EXTENT_STALE;
    if (!ZI_HasDrawableContent(sheet)) {
        sheet->extent = _ZI_EMPTY_SHEET_EXTENT;
        return ZI_OK;
    }
    bool first = true;
    DidRect extent = _ZI_EMPTY_SHEET_EXTENT;
    for (ZI_Object* o = sheet->objects.first; o; o = o->next) {
        // Objects without an extent field are passed over; if none has one, the default square
        // remains.
        const DidRect* e = _ZI_ExtentField(o);
        if (!e) continue;
        // The first extent replaces the default square instead of being joined to it. One object
        // at {20, 20, 30, 30} gives exactly that, not a rectangle stretched back to -5.
        extent = first ? *e : _ZI_UnionExtent(extent, *e);
        first = false;
    }
    sheet->extent = extent;
    return ZI_OK;
}

// ---- transforms ----

void _ZI_AttachTransform(ZI_Sheet* sheet, const ZI_Transform* t)
{
    // Applies the transform after the sheet's own placement. A sheet with scale 2 and offset 3
    // under a transform with scale 4 and offset 10 gets scale 2 * 4 = 8 and offset 3 * 4 + 10 =
    // 22.
    ZI_SheetProperties& p = sheet->properties;
    p.scale = p.scale * t->scale;
    p.xOffset = p.xOffset * t->scale + t->xOffset;
    p.yOffset = p.yOffset * t->scale + t->yOffset;
}

void _ZI_DetachTransform(ZI_Sheet* sheet, const ZI_Transform* t)
{
    // Exact reverse of the attach, apart from float rounding: scale 8 / 4 = 2 and offset (22 - 10)
    // / 4 = 3. The transform must still hold the values it was attached with, and its scale must
    // not be zero.
    ZI_SheetProperties& p = sheet->properties;
    p.scale = p.scale / t->scale;
    p.xOffset = (p.xOffset - t->xOffset) / t->scale;
    p.yOffset = (p.yOffset - t->yOffset) / t->scale;
}

void _ZI_FreeTransform(ZI_Transform* transform)
{
    // Null is allowed because ZI_CreateTransform comes here when its own allocation failed.
    if (!transform) return;
    std::free(transform->name);
    transform->type = -1;
    delete transform;
}

int ZI_CreateTransform(ZI_Window* window, const char* name, ZI_Transform** transform)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!transform) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *transform = nullptr;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ZI_Transform* t = new (std::nothrow) ZI_Transform();
    bool ok = t != nullptr;
    // A failed copy is reported through ok and not read from the returned pointer.
    if (t) t->name = _ZI_DupText(name, &ok);
    if (!ok) {
        _ZI_FreeTransform(t);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    t->type = ZI_TYPE_TRANSFORM;
    t->window = window;
    // Must not stay zero, since _ZI_DetachTransform divides by it.
    t->scale = 1.0f;
    // Appending keeps the window's first transform in place, the one sheets follow by default and
    // the one that cannot be destroyed.
    _ZI_Append(window->transforms, t, &ZI_Transform::next, &ZI_Transform::previous);
    *transform = t;
    return ZI_OK;
}

int ZI_GetTransform(ZI_Transform* transform, float* scale, float* xOffset, float* yOffset)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(transform) != ZI_TYPE_TRANSFORM) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (scale) *scale = transform->scale;
    if (xOffset) *xOffset = transform->xOffset;
    if (yOffset) *yOffset = transform->yOffset;
    return ZI_OK;
}

int ZI_ListTransforms(ZI_Window* window, ZI_Transform*** array, int32_t* count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!array || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *array = nullptr;
    *count = 0;
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    const int n = ZI_ListToArray(&window->transforms, reinterpret_cast<void***>(array), ZI_LIST_TRANSFORMS);
    if (n < 0) return ZI_Fail(ZI_ERR_NO_MEMORY);
    *count = n;
    return ZI_OK;
}

// Gives the sheet's own pointer, not a copy; null with success means that the sheet follows no
// transform.
int ZI_GetSheetTransform(ZI_Sheet* sheet, ZI_Transform** transform)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!transform) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *transform = nullptr;
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *transform = sheet->transform;
    return ZI_OK;
}

int ZI_SetTransform(ZI_Transform* transform, float scale, float xOffset, float yOffset)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(transform) != ZI_TYPE_TRANSFORM) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (scale == 0.0f) return ZI_FAIL;  // refused without an error code
    ZI_Window* window = transform->window;
    // Every follower is detached while the transform still has its old values. A sheet of combined
    // scale 8 under scale 4 goes back to 2, and a new scale of 5 then gives 10. Storing the new
    // scale first would divide 8 by 5 and lose the sheet's own scale.
    if (window)
        for (ZI_Sheet* s = window->sheets.first; s; s = s->next)
            if (s->transform == transform) _ZI_DetachTransform(s, transform);
    transform->scale = scale;
    transform->xOffset = xOffset;
    transform->yOffset = yOffset;
    if (window) {
        for (ZI_Sheet* s = window->sheets.first; s; s = s->next)
            if (s->transform == transform) _ZI_AttachTransform(s, transform);
        window->displayFlags |= ZI_FLAG_VIEW_CHANGED;
    }
    return ZI_OK;
}

// Destroys a transform other than its window's first; sheets that follow it go to the first.
static int _ZI_DestroyTransform(ZI_Transform* transform)
{
    ZI_Window* window = transform->window;
    // The first transform lives as long as its window, and one outside its window's list may
    // still be followed: both are refused rather than freed under their sheets.
    if (!window || window->transforms.first == transform ||
        !_ZI_InList(window->transforms, transform, &ZI_Transform::next))
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ZI_Transform* first = window->transforms.first;
    // Each follower gives up the old transform's share before it takes the first one's, so its own
    // placement is kept and no sheet refers to the record freed below.
    for (ZI_Sheet* s = window->sheets.first; s; s = s->next)
        if (s->transform == transform) {
            _ZI_DetachTransform(s, transform);
            s->transform = first;
            _ZI_AttachTransform(s, first);
        }
    _ZI_Unlink(window->transforms, transform, &ZI_Transform::next, &ZI_Transform::previous);
    _ZI_FreeTransform(transform);
    window->displayFlags |= ZI_FLAG_VIEW_CHANGED;
    return ZI_OK;
}

// ---- destroying any record ----

int ZI_DestroyObject(void* object)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!object) return ZI_FAIL;
    const int32_t type = _ZI_TypeOf(object);
    ZI_Sheet* sheet = nullptr;
    // The owning sheet has to be found now, because the record can no longer be asked once it is
    // destroyed. Sheets, windows and transforms need none, as their cases return directly.
    if (type != ZI_TYPE_SHEET && type != ZI_TYPE_WINDOW && type != ZI_TYPE_TRANSFORM) {
        if (type == ZI_TYPE_GROUP) sheet = static_cast<ZI_Group*>(object)->sheet;
        else if (type == ZI_TYPE_NGP) {
            ZI_Group* g = static_cast<GroupNgpEntry*>(object)->group;
            sheet = g ? g->sheet : nullptr;
        } else {
            // The lookup changes the error code, and a record without a sheet is no failure at
            // this point, so the code is put back.
            const int saved = ZI_GetError();
            ZI_GetObjectSheet(object, &sheet);
            ZI_SetError(saved);
        }
    }
    int result = ZI_OK;
    switch (type) {
    case ZI_TYPE_WINDOW: return ZI_DestroyWindow(static_cast<ZI_Window*>(object));
    case ZI_TYPE_SHEET: {
        ZI_Sheet* s = static_cast<ZI_Sheet*>(object);
        if (s == ZI_GetDefaultSheet()) return ZI_Fail(ZI_ERR_BAD_OBJECT);  // the toolkit's own
        // Unlinking comes before the free, which deletes the record and its list pointers. The
        // membership test guards a sheet that names a window but is not in its list.
        if (s->window && _ZI_InList(s->window->sheets, s, &ZI_Sheet::next))
            _ZI_Unlink(s->window->sheets, s, &ZI_Sheet::next, &ZI_Sheet::previous);
        return ZI_FreeSheet(s);
    }
    case ZI_TYPE_LINK: result = ZI_DestroyLink(static_cast<ZI_Link*>(object)); break;
    case ZI_TYPE_TRANSFORM: return _ZI_DestroyTransform(static_cast<ZI_Transform*>(object));
    case ZI_TYPE_GROUP: result = ZI_RemoveGroup(static_cast<ZI_Group*>(object)); break;
    case ZI_TYPE_NGP: result = ZI_DeleteGroupNgp(static_cast<GroupNgpEntry*>(object)); break;
    default:
        // Any type not handled so far, including an unknown one, is refused without touching the
        // record.
        if (type == ZI_TYPE_HOTSPOT || ZI_IsPrimitiveType(type)) {
            result = ZI_RemoveObject(static_cast<ZI_Object*>(object), 1);
            break;
        }
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    }
    // Only marks the extent; ZI_RecomputeSheetExtent does the work and clears the flag. The mark
    // is set even when the removal failed, which costs at most a needless recomputation.
    if (sheet && sheet->type == ZI_TYPE_SHEET) sheet->flags |= ZI_FLAG_EXTENT_STALE;
    return result;
}
