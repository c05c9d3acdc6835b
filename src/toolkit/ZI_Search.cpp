// The hit search, the area walk and the collection of vertices in an area.
#include "toolkit/ZI_Search.h"

#include <algorithm>

#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Module.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Transform.h"

// Finds objects of a sheet or hotspot that meet a rectangle, by a resumable search that hands out
// one hit per call or by a walk that handles the whole list at once. The resumable search lives in
// a single state held by the module, so starting one replaces the one before, and two cannot be
// interleaved. Both routes map the rectangle to device pixels once and leave the shape tests to
// ZI_HitTestObject. Area selection runs the walk with ZI_ApplySelectAction and then lists what is
// selected. Collecting vertices is separate: it compares coordinates in the sheet and needs no
// window.
static ZI_HitSearchState& _ZI_Search()
{
    return _ZI_Module().search;
}

// The sheet of a sheet or hotspot container, or null.
static ZI_Sheet* _ZI_ContainerSheet(void* container)
{
    const int32_t type = _ZI_TypeOf(container);
    if (type == ZI_TYPE_SHEET) return static_cast<ZI_Sheet*>(container);
    if (type == ZI_TYPE_HOTSPOT) return _ZI_SheetOfObject(static_cast<ZI_Object*>(container));
    return nullptr;
}

// The rectangle's two corners through the matrix, as a device rectangle.
static DidRect _ZI_DeviceRect(const DidMatrix& m, const DidRect& r)
{
    // The mapped corners are not put in order. A matrix that flips y gives y1 greater than y2,
    // which ZI_HitTestObject allows for by taking minima and absolute differences.
    const DidPair a = DID_MatrixApply(m, r.x1, r.y1);
    const DidPair b = DID_MatrixApply(m, r.x2, r.y2);
    return DidRect{a.x, a.y, b.x, b.y};
}

// The sheet-to-device matrix of a container's sheet, which must be in a window.
static bool _ZI_ContainerMatrix(void* container, ZI_Sheet** sheetOut, DidMatrix* matrix)
{
    ZI_Sheet* sheet = _ZI_ContainerSheet(container);
    if (!sheet || !sheet->window || ZI_GetSheetToDeviceMatrix(sheet->window, sheet, matrix) != ZI_OK) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return false;
    }
    *sheetOut = sheet;
    return true;
}

int ZI_BeginHitSearch(void* container, const DidRect* sheetRect, uint32_t typeMask, int whollyInside,
                      intptr_t kept1, intptr_t kept2, intptr_t kept3)
{
    ZI_SetError(ZI_ERR_NONE);
    ZI_HitSearchState& s = _ZI_Search();
    // Cleared before the arguments are checked, so a failed start does not leave the previous
    // search resumable.
    s = ZI_HitSearchState{};
    if (!sheetRect) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    ZI_Sheet* sheet = nullptr;
    DidMatrix matrix;
    if (!_ZI_ContainerMatrix(container, &sheet, &matrix)) return ZI_FAIL;
    s.list = ZI_GetObjectList(container);
    s.container = container;
    // The matrix and both rectangles are copies: a change of view or of the caller's rectangle
    // during the search does not reach later steps.
    s.matrix = matrix;
    s.sheetRect = *sheetRect;
    s.deviceRect = _ZI_DeviceRect(matrix, *sheetRect);
    s.typeMask = typeMask;
    s.whollyInside = whollyInside;
    s.next = s.list ? s.list->first : nullptr;
    s.kept[0] = kept1;
    s.kept[1] = kept2;
    s.kept[2] = kept3;
    return ZI_OK;
}

// 1 when the object is still linked in the searched list. The list is walked and only
// addresses compared: an object removed since keeps links to neighbours that may be freed.
static bool _ZI_StillListed(const ZI_HitSearchState& s, const ZI_Object* object)
{
    if (!s.list) return false;
    for (const ZI_Object* o = s.list->first; o; o = o->next)
        if (o == object) return true;
    return false;
}

// A null *cursor starts a search; passing the last hit back continues it. The container's liveness
// is checked before the list is walked, because the stored list pointer is of no use once the
// container is gone. When continuing, the rectangle, mask and mode passed in are ignored in favour
// of the stored ones.
int ZI_FindNextHit(void* container, ZI_Object** cursor, const DidRect* sheetRect, uint32_t typeMask,
                   int whollyInside)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!cursor) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    ZI_HitSearchState& s = _ZI_Search();
    if (!*cursor) {
        // A failed start answers ZI_OK with a null cursor, just as an exhausted search does; the
        // error code left by ZI_BeginHitSearch tells them apart.
        if (ZI_BeginHitSearch(container, sheetRect, typeMask, whollyInside, 0, 0, 0) != ZI_OK) return ZI_OK;
    } else if (*cursor == s.lastFound && ZI_IsLiveContainer(s.container) && _ZI_StillListed(s, *cursor)) {
        // The search goes on after the last object found, whatever container is passed.
        s.next = (*cursor)->next;
    } else {
        // A cursor this search did not hand out (or one removed since) ends the search.
        s.next = nullptr;
    }
    *cursor = nullptr;
    for (ZI_Object* o = s.next; o; o = o->next) {
        if (!(ZI_TypeMaskBit(o->type) & s.typeMask)) continue;
        if (ZI_HitTestObject(o, &s.matrix, &s.deviceRect, &s.sheetRect, 1, s.whollyInside, nullptr) == ZI_HIT) {
            *cursor = o;
            // The next call accepts only this address as its cursor. It then reads the successor
            // afresh, so an object inserted right after this one between calls is still visited.
            s.lastFound = o;
            s.next = o->next;
            ZI_SetError(ZI_ERR_NONE);
            return ZI_OK;
        }
    }
    // The cursor is now null, and passing it again would start over from the first object, so a
    // caller's loop must stop here.
    s.next = nullptr;
    s.lastFound = nullptr;
    ZI_SetError(ZI_ERR_NONE);
    return ZI_OK;
}

// ---- area walk ----

struct _ZI_WalkSwitches {
    bool whollyInside = false;
    bool insideCounts = false;
    bool firstOnly = false;
    bool backward = false;
    bool everyObject = false;       // without hit tests
    bool everyWhenEnclosed = false; // every object when the rectangle encloses the container
};

// Modes differ in what counts as a hit and where the walk stops. If A, B and C are listed in that
// order and all are hit, ZI_AREA_TOPMOST yields C and ZI_AREA_FIRST yields A. A small rectangle
// inside a filled polygon, clear of its edges, is a hit for ZI_AREA_TOUCHING but not for the
// default mode, which leaves insideCounts off.
static _ZI_WalkSwitches _ZI_SwitchesOf(int mode)
{
    _ZI_WalkSwitches w;
    switch (mode) {
    case ZI_AREA_WHOLLY_INSIDE: w.whollyInside = w.everyWhenEnclosed = true; break;
    case ZI_AREA_TOPMOST: w.insideCounts = w.firstOnly = w.backward = true; break;
    case ZI_AREA_FIRST: w.insideCounts = w.firstOnly = true; break;
    case ZI_AREA_EVERY: w.everyObject = true; break;
    case ZI_AREA_TOUCHING: w.insideCounts = w.everyWhenEnclosed = true; break;
    default: w.everyWhenEnclosed = true; break;
    }
    return w;
}

// The extent of the container: a sheet's (recomputed when stale) or a hotspot's.
static DidRect _ZI_ContainerExtent(ZI_Sheet* sheet, ZI_Object* hotspot)
{
    if (hotspot) return hotspot->data.hotspot.extent;
    if (sheet->flags & ZI_FLAG_EXTENT_STALE) ZI_RecomputeSheetExtent(sheet);
    return sheet->extent;
}

int ZI_WalkArea(ZI_Sheet* sheet, const DidMatrix* matrix, ZI_Object* hotspot, const DidRect* rect, int32_t* count,
                int mode, int action, uint32_t typeMask, ZI_HitCallback callback, ZI_AreaFunction perObject)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!matrix || !rect || !count || !perObject) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *count = 0;
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (hotspot && hotspot->type != ZI_TYPE_HOTSPOT) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // A hidden sheet is no error: the answer is ZI_OK with a count of 0.
    if (!sheet->properties.visible) return ZI_OK;
    ZI_List<ZI_Object>& list = hotspot ? hotspot->data.hotspot.members : sheet->objects;
    const _ZI_WalkSwitches w = _ZI_SwitchesOf(mode);
    const DidRect& r = *rect;
    bool every = w.everyObject;
    if (!every && w.everyWhenEnclosed) {
        const DidRect e = _ZI_ContainerExtent(sheet, hotspot);
        // The lower bounds must lie strictly outside the extent, while the upper ones may
        // coincide. A rectangle from 0 to 10 on both axes encloses an extent from 1 to 10, but not
        // one from 0 to 10, which goes on to the hit tests.
        every = r.x1 < e.x1 && r.y1 < e.y1 && r.x2 >= e.x2 && r.y2 >= e.y2;
    }
    int32_t n = 0;
    if (every) {
        // No hit test runs here, so the callback is not called. The successor is read after
        // perObject returns, so perObject must leave the object linked and alive.
        for (ZI_Object* o = list.first; o; o = o->next)
            if ((ZI_TypeMaskBit(o->type) & typeMask) && perObject(o, action, rect)) ++n;
        *count = n;
        ZI_SetError(ZI_ERR_NONE);
        return ZI_OK;
    }
    const DidRect device = _ZI_DeviceRect(*matrix, r);
    ZI_Object* o = w.backward ? list.last : list.first;
    while (o) {
        ZI_Object* following = w.backward ? o->previous : o->next;
        if (ZI_TypeMaskBit(o->type) & typeMask) {
            const int hit = ZI_HitTestObject(o, matrix, &device, &r, w.insideCounts, w.whollyInside, callback);
            if (hit == ZI_HIT) {
                if (perObject(o, action, rect)) ++n;
                if (w.firstOnly) break;
            } else if (o->flags & ZI_FLAG_SELECTED) {
                // A missed object that is already selected counts too, without a call to
                // perObject. If A is selected but missed and B is hit and becomes selected, the
                // count is 2. Objects left unvisited after a firstOnly break add nothing.
                ++n;
            }
        }
        o = following;
    }
    *count = n;
    // Drops any error left by the hit tests or perObject, since a completed walk is a success.
    ZI_SetError(ZI_ERR_NONE);
    return ZI_OK;
}

int ZI_ApplySelectAction(ZI_Object* object, int action, const DidRect* /*rect*/)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!object) return 0;
    if (object->type == ZI_TYPE_HOTSPOT) {
        // Toggling is resolved here from the current flag, because hotspots go through separate
        // select and deselect calls. An action other than clear or toggle selects.
        const bool select = action == ZI_SELECT_CLEAR    ? false
                            : action == ZI_SELECT_TOGGLE ? !(object->flags & ZI_FLAG_SELECTED)
                                                         : true;
        if (select) ZI_SelectObject(object);
        else ZI_DeselectObject(object);
    } else if (ZI_IsPrimitiveType(object->type)) {
        const int mode = action == ZI_SELECT_CLEAR ? ZI_SELECT_CLEAR
                         : action == ZI_SELECT_TOGGLE ? ZI_SELECT_TOGGLE
                                                      : ZI_SELECT_SET;
        ZI_SetObjectSelection(object, mode);
    } else {
        return 0;
    }
    // Touched by the area operation, whatever the action did.
    object->flags |= ZI_FLAG_TOUCHED;
    // The flag is read back after the change, so ZI_WalkArea counts objects that end up selected:
    // toggling a selected object off gives 0.
    return (object->flags & ZI_FLAG_SELECTED) ? 1 : 0;
}

int ZI_MarkInArea(void* container, const DidRect* rect, int32_t* count, int mode, int action, uint32_t typeMask,
                  ZI_HitCallback callback)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!rect || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *count = 0;
    ZI_Sheet* sheet = nullptr;
    DidMatrix matrix;
    // The matrix is required in every mode, so even ZI_AREA_EVERY fails for a sheet that is in no
    // window.
    if (!_ZI_ContainerMatrix(container, &sheet, &matrix)) return ZI_FAIL;
    ZI_Object* hotspot = _ZI_TypeOf(container) == ZI_TYPE_HOTSPOT ? static_cast<ZI_Object*>(container) : nullptr;
    return ZI_WalkArea(sheet, &matrix, hotspot, rect, count, mode, action, typeMask, callback, ZI_ApplySelectAction);
}

int ZI_SelectInArea(void* container, const DidRect* rect, ZI_Object*** array, int32_t* count, int mode, int action,
                    uint32_t typeMask, ZI_HitCallback callback)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!array || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *array = nullptr;
    if (ZI_MarkInArea(container, rect, count, mode, action, typeMask, callback) != ZI_OK) return ZI_FAIL;
    if (*count < 1) return ZI_OK;
    // The listing is given no rectangle: it goes by type and selected state, so objects selected
    // earlier outside the area can be in the array too.
    return ZI_ListFlaggedObjects(container, typeMask, ZI_STATE_SELECTED, array, count);
}

// 1 when the point lies in the rectangle, bounds included.
static bool _ZI_InRect(float x, float y, const DidRect& r)
{
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

int ZI_CollectVerticesInArea(void* container, const DidRect* rect, uint32_t typeMask, DidPair* points,
                             int32_t* count, int32_t maximum)
{
    // This refusal comes before the error is reset, so the previous error code and *count stay as
    // they were.
    if (maximum < 1) return ZI_FAIL;
    ZI_SetError(ZI_ERR_NONE);
    if (!rect || !points || !count) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *count = 0;
    const int32_t type = _ZI_TypeOf(container);
    if (type != ZI_TYPE_SHEET && type != ZI_TYPE_HOTSPOT) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    const DidRect& r = *rect;
    int32_t n = 0;
    for (ZI_Object* o = ZI_GetObjectList(container)->first; o && n < maximum; o = o->next) {
        if (!(ZI_TypeMaskBit(o->type) & typeMask)) continue;
        const DidRect* e = _ZI_ExtentField(o);
        // Skips objects whose extent lies wholly outside; touching edges pass. The rectangle must
        // have its corners in order, since they are not sorted here.
        if (!e || e->x1 > r.x2 || e->x2 < r.x1 || e->y1 > r.y2 || e->y2 < r.y1) continue;
        if (o->type == ZI_TYPE_POLYGON) {
            const DidPoint& c = o->data.polygon.centre;
            // The centre comes before the polygon's vertices and takes one of the maximum slots.
            // The outer loop's condition guarantees room for it; with one slot left, no vertex
            // follows.
            if (_ZI_InRect(c.x, c.y, r)) points[n++] = DidPair{c.x, c.y};
        }
        const int32_t total = ZI_GetPointCount(o);
        // Collection stops silently when the array is full, so a count equal to maximum may mean
        // that more vertices lie in the area.
        for (int32_t i = 0; i < total && n < maximum; ++i) {
            const DidPoint* p = ZI_GetPointAddress(o, i);
            if (p && _ZI_InRect(p->x, p->y, r)) points[n++] = DidPair{p->x, p->y};
        }
    }
    *count = n;
    return ZI_OK;
}
