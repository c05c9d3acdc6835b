// Attribute bundles of sheets (the defaults for new objects) and of primitives: copies handed
// out, masked stores that keep the object's extent and its sheet's colour table in step.
#include "toolkit/ZI_Internal.h"

// The bundles a record carries; null where it has none.
struct _ZI_Bundles {
    // The null defaults matter: _ZI_BundlesOf fills in just what the type has, and callers take a
    // bundle left null as "this object has no such attributes".
    LineAttributes* line = nullptr;
    FillAttributes* fill = nullptr;
    TextAttributes* text = nullptr;
    CalloutAttributes* callout = nullptr;
    ZI_Sheet* sheet = nullptr;  // the sheet whose tables the bundles' colours belong to
};

// The bundles of an object (null: the default properties sheet); false with error 7 or 5.
static bool _ZI_BundlesOf(void* object, _ZI_Bundles* b)
{
    // Null stands for the default properties sheet, so getters and setters can read or change the
    // defaults for new objects without a handle to that sheet.
    if (!object) {
        object = ZI_GetDefaultSheet();
        if (!object) {
            ZI_SetError(ZI_ERR_NO_DEFAULT_SHEET);
            return false;
        }
    }
    ZI_Object* o = static_cast<ZI_Object*>(object);
    switch (_ZI_TypeOf(object)) {
    case ZI_TYPE_SHEET: {
        ZI_Sheet* s = static_cast<ZI_Sheet*>(object);
        b->line = &s->lineAttributes;
        b->fill = &s->fillAttributes;
        b->text = &s->textAttributes;
        b->callout = &s->calloutAttributes;
        b->sheet = s;
        return true;
    }
    case ZI_TYPE_CALLOUT:
        // A callout without its data still returns true, with the bundles null; the caller then
        // reports ZI_ERR_BAD_OBJECT. A callout gives no fill bundle either way.
        if (!o->data.callout) break;
        b->line = &o->data.callout->line;
        b->text = &o->data.callout->text;
        b->callout = &o->data.callout->callout;
        break;
    case ZI_TYPE_ARC:
        b->line = &o->data.arc.line;
        b->fill = &o->data.arc.fill;
        break;
    case ZI_TYPE_POLYLINE:
        b->line = &o->data.polyline.line;
        b->fill = &o->data.polyline.fill;
        break;
    case ZI_TYPE_POLYGON:
        b->line = &o->data.polygon.line;
        b->fill = &o->data.polygon.fill;
        break;
    case ZI_TYPE_TEXT: b->text = &o->data.text.attributes; break;
    default:
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return false;
    }
    // Reached by primitives only, since a sheet returns earlier with itself as owner. The setters
    // test this pointer before using the sheet's colour table.
    b->sheet = _ZI_SheetOfObject(o);
    return true;
}

// Hands out a new block that the caller owns. The result pointer is cleared before the object is
// examined, so on a later failure the caller finds null there and not a stale address.
int ZI_GetLineAttributes(void* object, LineAttributes** bundle)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!bundle) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *bundle = nullptr;
    _ZI_Bundles b;
    if (!_ZI_BundlesOf(object, &b)) return ZI_FAIL;
    if (!b.line) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    auto* copy = static_cast<LineAttributes*>(DID_Alloc(sizeof(LineAttributes), __FILE__, __LINE__));
    if (!copy) return ZI_Fail(ZI_ERR_NO_MEMORY);
    // 0x3F includes the bits ZI_SetLineAttributes reacts to: 0x2 and 0x10 for geometry, 0x20 for
    // the colour.
    DID_CopyLineAttributes(copy, b.line, 0x3F);
    *bundle = copy;
    return ZI_OK;
}

int ZI_GetFillAttributes(void* object, FillAttributes** bundle)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!bundle) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *bundle = nullptr;
    _ZI_Bundles b;
    if (!_ZI_BundlesOf(object, &b)) return ZI_FAIL;
    if (!b.fill) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    auto* copy = static_cast<FillAttributes*>(DID_Alloc(sizeof(FillAttributes), __FILE__, __LINE__));
    if (!copy) return ZI_Fail(ZI_ERR_NO_MEMORY);
    DID_CopyFillAttributes(copy, b.fill, 0x7F);
    *bundle = copy;
    return ZI_OK;
}

int ZI_GetTextAttributes(void* object, TextAttributes** bundle, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!bundle) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *bundle = nullptr;
    _ZI_Bundles b;
    if (!_ZI_BundlesOf(object, &b)) return ZI_FAIL;
    if (!b.text) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    auto* copy = static_cast<TextAttributes*>(DID_Alloc(sizeof(TextAttributes), __FILE__, __LINE__));
    // Copying text attributes can fail, so the result is checked here, and a partly filled block
    // is released instead of being handed out.
    if (!copy || DID_CopyTextAttributes(copy, b.text, mask) != DID_OK) {
        DID_FreeTextAttributes(copy, DID_TEXT_ALL, 1);
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    *bundle = copy;
    return ZI_OK;
}

int ZI_GetCalloutAttributes(void* object, CalloutAttributes** bundle)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!bundle) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *bundle = nullptr;
    // A sheet passed explicitly is refused although it has a callout bundle. The default sheet's
    // bundle is reached by passing null, which skips this test.
    if (object && _ZI_TypeOf(object) != ZI_TYPE_CALLOUT) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    _ZI_Bundles b;
    if (!_ZI_BundlesOf(object, &b)) return ZI_FAIL;
    if (!b.callout) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    auto* copy = static_cast<CalloutAttributes*>(DID_Alloc(sizeof(CalloutAttributes), __FILE__, __LINE__));
    if (!copy) return ZI_Fail(ZI_ERR_NO_MEMORY);
    DID_CopyCalloutAttributes(copy, b.callout, 0x7);
    *bundle = copy;
    return ZI_OK;
}

// After a geometry change: the primitive's extent, its hotspot's, and the sheet's stale flag.
static void _ZI_GeometryChanged(void* object, ZI_Sheet* sheet)
{
    const int32_t type = _ZI_TypeOf(object);
    // A sheet can arrive here too, when its defaults were changed; it has no record extent to
    // compute, so only the flag below is set.
    if (ZI_IsPrimitiveType(type)) {
        ZI_Object* o = static_cast<ZI_Object*>(object);
        _ZI_ComputeRecordExtent(sheet, o);
        // The hotspot comes after its member, because its extent must be built from the member's
        // new one.
        if (_ZI_TypeOf(o->parent) == ZI_TYPE_HOTSPOT) ZI_RecomputeHotspotExtent(static_cast<ZI_Object*>(o->parent));
    }
    // The sheet's extent is only marked stale here, not recomputed, so a run of attribute changes
    // costs no full pass over the sheet each time.
    if (sheet) sheet->flags |= ZI_FLAG_EXTENT_STALE;
}

int ZI_SetLineAttributes(void* object, const LineAttributes* bundle, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!bundle) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    _ZI_Bundles b;
    if (!_ZI_BundlesOf(object, &b)) return ZI_FAIL;
    if (!b.line) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    DID_CopyLineAttributes(b.line, bundle, mask);
    // Only bits 0x2 and 0x10 alter the extent; a mask of 0x20 alone recolours the line and leaves
    // extents and the stale flag as they are. With a null object the default sheet found by
    // _ZI_BundlesOf takes its place.
    if (mask & (0x2 | 0x10)) _ZI_GeometryChanged(object ? object : b.sheet, b.sheet);
    // The copied colour may be an entry of another sheet's table. It is exchanged for this sheet's
    // own entry, so that the object doesn't depend on a table with a different lifetime.
    if ((mask & 0x20) && b.sheet && b.line->lineColor) {
        ColorEntry* entry = nullptr;
        if (ZI_RegisterColor(b.sheet->colorTable, &entry, b.line->lineColor) != ZI_OK) return ZI_FAIL;
        b.line->lineColor = entry;
    }
    return ZI_OK;
}

int ZI_SetTextAttributes(void* object, const TextAttributes* bundle, uint32_t mask)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!bundle) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    _ZI_Bundles b;
    if (!_ZI_BundlesOf(object, &b)) return ZI_FAIL;
    if (!b.text) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // The result is kept and judged only after the font lookup, so the font name and font entry
    // are brought together even when the copy reports a failure.
    const int copied = DID_CopyTextAttributes(b.text, bundle, mask);
    // The entry is derived from the name only when the mask has 0x1 without 0x800: 0x1 looks it
    // up, 0x801 does not. If the lookup fails, the entry stays as the copy left it and the store
    // goes on.
    if ((mask & 0x1) && !(mask & 0x800) && b.text->fontName) {
        FontEntry* font = nullptr;
        if (ZI_GetFontIndex(b.text->fontName, &font) == ZI_OK) b.text->fontEntry = font;
    }
    if (copied != DID_OK) return ZI_Fail(ZI_ERR_NO_MEMORY);
    // Unlike the line setter, this runs for any mask, even one that changes only the colour.
    _ZI_GeometryChanged(object ? object : b.sheet, b.sheet);
    if ((mask & 0x40000) && b.sheet && b.text->textColor) {
        ColorEntry* entry = nullptr;
        if (ZI_RegisterColor(b.sheet->colorTable, &entry, b.text->textColor) != ZI_OK) return ZI_FAIL;
        b.text->textColor = entry;
    }
    return ZI_OK;
}

// Stores the pointer as given, without registering it, so the caller must pass an entry of the
// table that belongs to the object's sheet. Sheets are not accepted and give ZI_ERR_BAD_OBJECT.
int ZI_SetObjectColor(void* object, ColorEntry* color)
{
    ZI_SetError(ZI_ERR_NONE);
    const int32_t type = _ZI_TypeOf(object);
    ZI_Object* o = static_cast<ZI_Object*>(object);
    switch (type) {
    case ZI_TYPE_HOTSPOT:
        // Members are recoloured by recursion, and their results are not passed on.
        for (ZI_Object* m = o->data.hotspot.members.first; m; m = m->next) ZI_SetObjectColor(m, color);
        return ZI_OK;
    case ZI_TYPE_CALLOUT:
        if (o->data.callout) {
            o->data.callout->line.lineColor = color;
            o->data.callout->text.textColor = color;
        }
        return ZI_OK;
    case ZI_TYPE_ARC:
        // Outline and interior get the same entry, so a filled shape becomes a single colour.
        o->data.arc.line.lineColor = o->data.arc.fill.fillColor = color;
        return ZI_OK;
    case ZI_TYPE_POLYLINE:
        o->data.polyline.line.lineColor = o->data.polyline.fill.fillColor = color;
        return ZI_OK;
    case ZI_TYPE_POLYGON:
        o->data.polygon.line.lineColor = o->data.polygon.fill.fillColor = color;
        return ZI_OK;
    case ZI_TYPE_POLYMARKER:
        if (o->data.polymarker) o->data.polymarker->marker.markerColor = color;
        return ZI_OK;
    case ZI_TYPE_TEXT: o->data.text.attributes.textColor = color; return ZI_OK;
    case ZI_TYPE_SYMBOL_INSTANCE: return ZI_OK;  // its colour lives in the symbol it refers to
    // Arrays keep their colours but count as success, so callers can recolour a mixed set of
    // objects without special cases.
    case ZI_TYPE_CELL_ARRAY:
    case ZI_TYPE_TILE_ARRAY: return ZI_OK;
    default: return ZI_Fail(ZI_ERR_BAD_OBJECT);
    }
}
