// Selection flags of objects and defining points, and the listing of flagged objects.
#include "toolkit/ZI_Select.h"

#include <cstdlib>

#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Transform.h"
#include "toolkit/ZI_Undo.h"

// Keeps selection as flag bits inside the records themselves: one selected and one highlighted bit
// per object, and one selected bit per defining point. The setters reach primitives through one
// routine that writes the object's flag and its points together, and hotspots pass the change on
// to their members. The listing and counting calls walk a container's object list and filter it by
// type bit and state, and a type without a bit matches no mask. Most entry points reset the shared
// error code first, so a caller reads it straight after the call.
uint32_t ZI_TypeMaskBit(int32_t type)
{
    switch (type) {
    case ZI_TYPE_CALLOUT: return ZI_MASK_CALLOUT;
    case ZI_TYPE_CELL_ARRAY: return ZI_MASK_CELL_ARRAY;
    case ZI_TYPE_ARC: return ZI_MASK_ARC;
    case ZI_TYPE_POLYGON: return ZI_MASK_POLYGON;
    case ZI_TYPE_POLYLINE: return ZI_MASK_POLYLINE;
    case ZI_TYPE_POLYMARKER: return ZI_MASK_POLYMARKER;
    case ZI_TYPE_TEXT: return ZI_MASK_TEXT;
    case ZI_TYPE_TILE_ARRAY: return ZI_MASK_TILE_ARRAY;
    case ZI_TYPE_HOTSPOT: return ZI_MASK_HOTSPOT;
    case ZI_TYPE_SYMBOL_INSTANCE: return ZI_MASK_SYMBOL_INSTANCE;
    default: return 0;
    }
}

static bool _ZI_IsPrimitive(const ZI_Object* object)
{
    return object && ZI_IsPrimitiveType(object->type);
}

// Works point by point through the address lookup and changes only the selected bit, so other bits
// in a point's flag survive.
static void _ZI_SetAllPoints(ZI_Object* primitive, bool on)
{
    const int32_t count = ZI_GetPointCount(primitive);
    for (int32_t i = 0; i < count; ++i) {
        DidPoint* p = ZI_GetPointAddress(primitive, i);
        if (!p) continue;
        if (on) p->flag |= ZI_POINT_SELECTED;
        else p->flag &= static_cast<uint8_t>(~ZI_POINT_SELECTED);
    }
}

// The points take the object's new state and are not toggled one by one: toggling an unselected
// polyline with 2 of its 5 points selected leaves the object and all 5 points selected.
int ZI_SetObjectSelection(ZI_Object* primitive, int mode)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!_ZI_IsPrimitive(primitive)) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    bool select = true;
    if (mode == ZI_SELECT_CLEAR) select = false;
    else if (mode == ZI_SELECT_TOGGLE) select = !(primitive->flags & ZI_FLAG_SELECTED);
    if (select) primitive->flags |= ZI_FLAG_SELECTED;
    else primitive->flags &= ~ZI_FLAG_SELECTED;
    _ZI_SetAllPoints(primitive, select);
    primitive->flags &= ~ZI_FLAG_TOUCHED;
    return ZI_OK;
}

// Leaves the object's own selected and highlighted flags alone, so points can be selected while
// the object is not.
int ZI_SetPointFlags(ZI_Object* primitive, int on)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!_ZI_IsPrimitive(primitive)) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    _ZI_SetAllPoints(primitive, on != 0);
    return ZI_OK;
}

// Selects or deselects a hotspot's members and its own flag, or one primitive.
static int _ZI_SetSelected(ZI_Object* object, bool on)
{
    ZI_SetError(ZI_ERR_NONE);
    const int mode = on ? ZI_SELECT_SET : ZI_SELECT_CLEAR;
    // Members that are not primitives are skipped, and the hotspot's own highlight flag stays as
    // it was; only the primitives lose theirs.
    if (object && object->type == ZI_TYPE_HOTSPOT) {
        for (ZI_Object* member = object->data.hotspot.members.first; member; member = member->next)
            if (_ZI_IsPrimitive(member)) ZI_SetObjectSelection(member, mode);
        if (on) object->flags |= ZI_FLAG_SELECTED;
        else object->flags &= ~ZI_FLAG_SELECTED;
        // Clears whatever the member calls left in the error code, since the hotspot as a whole
        // succeeds.
        ZI_SetError(ZI_ERR_NONE);
        return ZI_OK;
    }
    // A null object also ends here, because the hotspot test above lets it through.
    if (!_ZI_IsPrimitive(object)) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    return ZI_SetObjectSelection(object, mode);
}

int ZI_SelectObject(ZI_Object* object)
{
    return _ZI_SetSelected(object, true);
}

int ZI_DeselectObject(ZI_Object* object)
{
    return _ZI_SetSelected(object, false);
}

// Selected wins over highlighted, so an object with both flags reports 1.
int ZI_GetSelectionState(ZI_Object* object, int32_t* state)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!state) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (!object || (object->type != ZI_TYPE_HOTSPOT && !ZI_IsPrimitiveType(object->type)))
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *state = (object->flags & ZI_FLAG_SELECTED) ? 1 : (object->flags & ZI_FLAG_TOUCHED) ? 2 : 0;
    return ZI_OK;
}

// The objects of a sheet or the members of a hotspot; null with error 5 for other records.
static ZI_List<ZI_Object>* _ZI_ContainerList(void* container)
{
    const int32_t type = _ZI_TypeOf(container);
    if (type != ZI_TYPE_SHEET && type != ZI_TYPE_HOTSPOT) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return nullptr;
    }
    return ZI_GetObjectList(container);
}

// Stops at the first object with the bit and looks at no type mask, so hotspots in a sheet count
// as well as primitives.
static int _ZI_AnyFlagged(void* container, int32_t* flag, int32_t bit)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!flag) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *flag = 0;
    ZI_List<ZI_Object>* list = _ZI_ContainerList(container);
    if (!list) return ZI_FAIL;
    for (ZI_Object* o = list->first; o; o = o->next)
        if (o->flags & bit) {
            *flag = 1;
            break;
        }
    return ZI_OK;
}

int ZI_AnySelected(void* container, int32_t* flag)
{
    return _ZI_AnyFlagged(container, flag, ZI_FLAG_SELECTED);
}

int ZI_AnyHighlighted(void* container, int32_t* flag)
{
    return _ZI_AnyFlagged(container, flag, ZI_FLAG_TOUCHED);
}

// 1 when the object's type is in the mask and its flags match the state.
static bool _ZI_Matches(const ZI_Object* o, uint32_t typeMask, int state)
{
    // A type without a mask bit yields 0 here and is left out even under a mask of all ones.
    if (!(ZI_TypeMaskBit(o->type) & typeMask)) return false;
    switch (state) {
    case ZI_STATE_SELECTED: return (o->flags & ZI_FLAG_SELECTED) != 0;
    case ZI_STATE_HIGHLIGHTED: return (o->flags & ZI_FLAG_TOUCHED) != 0;
    // Any state other than the two above means either flag, not just ZI_STATE_EITHER.
    default: return (o->flags & (ZI_FLAG_SELECTED | ZI_FLAG_TOUCHED)) != 0;
    }
}

int ZI_ListFlaggedObjects(void* container, uint32_t typeMask, int state, ZI_Object*** array, int32_t* count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!array || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *array = nullptr;
    *count = 0;
    ZI_List<ZI_Object>* list = _ZI_ContainerList(container);
    if (!list) return ZI_FAIL;
    int32_t n = 0;
    // The first pass only counts, so that the array can be allocated at its exact size; the second
    // must use the same test to fill it.
    for (ZI_Object* o = list->first; o; o = o->next)
        if (_ZI_Matches(o, typeMask, state)) ++n;
    // No match is a success with a null array, which also avoids an allocation of size zero.
    if (n == 0) return ZI_OK;
    auto* out = static_cast<ZI_Object**>(std::calloc(static_cast<size_t>(n), sizeof(ZI_Object*)));
    if (!out) return ZI_Fail(ZI_ERR_NO_MEMORY);
    int32_t i = 0;
    for (ZI_Object* o = list->first; o && i < n; o = o->next)
        if (_ZI_Matches(o, typeMask, state)) out[i++] = o;
    *array = out;
    *count = i;
    return ZI_OK;
}

int ZI_CountSelected(void* object, uint32_t typeMask, int state, int32_t* count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *count = 0;
    const int32_t type = _ZI_TypeOf(object);
    // For a primitive the type mask and the state play no part; only the point bits are counted.
    if (ZI_IsPrimitiveType(type)) {
        const int32_t points = ZI_GetPointCount(object);
        for (int32_t i = 0; i < points; ++i) {
            const DidPoint* p = ZI_GetPointAddress(object, i);
            if (p && (p->flag & ZI_POINT_SELECTED)) ++*count;
        }
        return ZI_OK;
    }
    ZI_List<ZI_Object>* list = _ZI_ContainerList(object);
    if (!list) return ZI_FAIL;
    for (ZI_Object* o = list->first; o; o = o->next)
        if (_ZI_Matches(o, typeMask, state)) ++*count;
    return ZI_OK;
}

// With maximum 3 and points 0, 2, 5 and 7 selected, indexes receives 0, 2, 5, -1 and count is 3. A
// count equal to maximum therefore may mean that more points are selected.
int ZI_GetSelectedPoints(ZI_Object* primitive, int32_t* indexes, int32_t* count, int32_t maximum)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!indexes || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *count = 0;
    if (maximum < 1 || !_ZI_IsPrimitive(primitive)) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    const int32_t points = ZI_GetPointCount(primitive);
    int32_t n = 0;
    for (int32_t i = 0; i < points && n < maximum; ++i) {
        const DidPoint* p = ZI_GetPointAddress(primitive, i);
        if (p && (p->flag & ZI_POINT_SELECTED)) indexes[n++] = i;
    }
    // n can equal maximum here, so the array needs maximum + 1 places.
    indexes[n] = -1;
    *count = n;
    return ZI_OK;
}

// A primitive that lies in a sheet, or null with error 5.
static bool _ZI_PrimitiveInSheet(ZI_Object* primitive)
{
    // The type is tested first, so the sheet lookup is made only for a primitive.
    if (!_ZI_IsPrimitive(primitive) || !_ZI_SheetOfObject(primitive)) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return false;
    }
    return true;
}

int ZI_GetObjectPoint(ZI_Object* primitive, int32_t index, DidPair* point)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!point) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (!_ZI_PrimitiveInSheet(primitive)) return ZI_FAIL;
    const DidPoint* p = ZI_GetPointAddress(primitive, index);
    if (!p) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *point = DidPair{p->x, p->y};
    return ZI_OK;
}

// A maximum below 1 succeeds with a count of 0, unlike ZI_GetSelectedPoints, which refuses it. No
// end marker is written.
int ZI_GetObjectPoints(ZI_Object* primitive, DidPair* points, int32_t* count, int32_t maximum)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!points || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *count = 0;
    if (!_ZI_PrimitiveInSheet(primitive)) return ZI_FAIL;
    const int32_t total = ZI_GetPointCount(primitive);
    int32_t n = 0;
    for (int32_t i = 0; i < total && n < maximum; ++i)
        if (const DidPoint* p = ZI_GetPointAddress(primitive, i)) points[n++] = DidPair{p->x, p->y};
    *count = n;
    return ZI_OK;
}

// True when an action of the list holds the record (and so keeps it allocated).
static bool _ZI_UndoListHolds(const UndoList& list, const void* record)
{
    // Walks from the newest step to older ones and compares addresses only; the record itself is
    // not read.
    for (const UndoStep* step = list.newest; step; step = step->older)
        for (const UndoAction* action = step->first; action; action = action->next)
            if (action->object == record) return true;
    return false;
}

// The container must not be dereferenced here, not even for its type, because it may already be
// freed. The search reads only records reachable from the windows and compares their addresses
// with the pointer.
int ZI_IsLiveContainer(const void* container)
{
    ToolkitState* state = ZI_GetState();
    if (!state || !container) return 0;
    for (const ZI_Window* w = state->windows.first; w; w = w->next) {
        for (const ZI_Sheet* sheet = w->sheets.first; sheet; sheet = sheet->next) {
            if (sheet == container) return 1;
            for (const ZI_Object* h = sheet->hotspots.first; h; h = h->hotspotNext)
                if (h == container) return 1;
        }
        // A hotspot taken out of its sheet is no longer in the chain above but stays allocated
        // while an undo or redo action refers to it.
        if (_ZI_UndoListHolds(w->undoList, container) || _ZI_UndoListHolds(w->redoList, container)) return 1;
    }
    return 0;
}
