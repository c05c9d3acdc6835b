// Recording actions into undo lists, and undoing the newest step of a window.
#include "toolkit/ZI_UndoApply.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Select.h"

// ---- recording ----

// A new empty step at the newest end of the list, the oldest step discarded first when the list
// is full; null when memory runs out.
static UndoStep* _ZI_NewStep(UndoList* list)
{
    auto* step = new (std::nothrow) UndoStep{};
    if (!step) return nullptr;
    if (list->limit > 0)
        while (list->count >= list->limit && list->oldest) ZI_DiscardUndoStep(list, list->oldest, 1);
    step->older = list->newest;
    if (list->newest) list->newest->newer = step;
    else list->oldest = step;
    list->newest = step;
    ++list->count;
    return step;
}

// Gives an action block back: its saved copy, its reference and the block itself.
static void _ZI_ReleaseAction(UndoList* list, UndoAction* action)
{
    if (action->kind == ZI_UNDO_CHANGED && action->object && action->hasSavedData)
        ZI_FreePrimitiveData(action->object->type, &action->savedData);
    if (action->object) REF_Release(action->object->handle);
    if (list->actionPool) POOL_Free(list->actionPool, action);
}

// Unlinks an action from its step.
static void _ZI_UnlinkAction(UndoStep* step, UndoAction* action)
{
    if (action->previous) action->previous->next = action->next;
    else step->first = action->next;
    if (action->next) action->next->previous = action->previous;
    else step->last = action->previous;
    action->next = action->previous = nullptr;
    --step->count;
}

int ZI_AddUndoAction(UndoList* list, int32_t kind, int listMode, ZI_Object* object, void* value1, void* value2,
                     ZI_UndoCallback callback)
{
    if (!list) return ZI_Fail(ZI_ERR_BAD_UNDO_LIST);
    if (kind < ZI_UNDO_ADDED || kind > ZI_UNDO_CALLBACK) return ZI_Fail(ZI_ERR_BAD_UNDO_KIND);
    if (kind != ZI_UNDO_CALLBACK && !object) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    UndoStep* step = nullptr;
    if (listMode == ZI_UNDO_NEW_STEP) {
        step = _ZI_NewStep(list);
        if (!step) return ZI_Fail(ZI_ERR_NO_MEMORY);
    } else if (listMode == ZI_UNDO_SAME_STEP) {
        step = list->newest;
        if (!step) return ZI_Fail(ZI_ERR_NO_MEMORY);
    } else {
        return ZI_Fail(ZI_ERR_BAD_UNDO_LIST);
    }
    // A step made for this action goes again when the action cannot be recorded.
    auto dropNewStep = [&] {
        if (listMode == ZI_UNDO_NEW_STEP) ZI_DiscardUndoStep(list, step, 0);
    };
    void* block = nullptr;
    if (!list->actionPool || POOL_AllocZero(list->actionPool, &block) != 0 || !block) {
        dropNewStep();
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    auto* action = static_cast<UndoAction*>(block);
    action->kind = kind;
    if (kind == ZI_UNDO_CHANGED) {
        if (object->type == ZI_TYPE_HOTSPOT || !ZI_IsPrimitiveType(object->type)) {
            POOL_Free(list->actionPool, action);
            dropNewStep();
            return ZI_Fail(ZI_ERR_WRONG_KIND);
        }
        if (ZI_CopyObjectData(&action->savedData, &object->data, object->type) != ZI_OK) {
            POOL_Free(list->actionPool, action);
            dropNewStep();
            return ZI_Fail(ZI_ERR_NO_MEMORY);
        }
        action->hasSavedData = 1;
    }
    if (object) {
        REF_AddRef(object->handle);
        action->object = object;
        // Where the object stands now, to put it back there should it be deleted.
        action->oldNext = object->next;
        action->oldPrevious = object->previous;
        action->oldHotspotNext = object->hotspotNext;
        action->oldHotspotPrevious = object->hotspotPrevious;
    }
    if (kind == ZI_UNDO_CALLBACK) {
        action->callback = callback;
        action->value1 = value1;
        action->value2 = value2;
    }
    action->previous = step->last;
    if (step->last) step->last->next = action;
    else step->first = action;
    step->last = action;
    ++step->count;
    return ZI_OK;
}

int ZI_RecordUndo(void* object, int32_t kind, int listMode)
{
    ZI_SetError(ZI_ERR_NONE);
    if (kind < ZI_UNDO_ADDED || kind > ZI_UNDO_CHANGED) return ZI_Fail(ZI_ERR_BAD_UNDO_KIND);
    if (listMode != ZI_UNDO_NEW_STEP && listMode != ZI_UNDO_SAME_STEP) return ZI_Fail(ZI_ERR_BAD_UNDO_LIST);
    const int32_t type = _ZI_TypeOf(object);
    if (type != ZI_TYPE_HOTSPOT && !ZI_IsPrimitiveType(type)) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ZI_Window* window = nullptr;
    if (ZI_GetObjectWindow(object, &window) != ZI_OK || !window) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    ZI_SetError(ZI_ERR_NONE);
    return ZI_AddUndoAction(&window->undoList, kind, listMode, static_cast<ZI_Object*>(object), nullptr, nullptr,
                            nullptr);
}

// ---- putting a deleted object back ----

// The list of the object's container, or null when its parent cannot hold it.
static ZI_List<ZI_Object>* _ZI_ParentList(ZI_Object* object)
{
    const int32_t parentType = _ZI_TypeOf(object->parent);
    if (parentType == ZI_TYPE_SHEET) return &static_cast<ZI_Sheet*>(object->parent)->objects;
    if (parentType == ZI_TYPE_HOTSPOT && object->type != ZI_TYPE_HOTSPOT)
        return &static_cast<ZI_Object*>(object->parent)->data.hotspot.members;
    return nullptr;
}

// True when the list holds the record. Only addresses are compared, so a remembered neighbour
// that has been freed since is never read.
static bool _ZI_Holds(const ZI_List<ZI_Object>& list, const ZI_Object* record, ZI_Object* ZI_Object::*next)
{
    if (!record) return false;
    for (const ZI_Object* o = list.first; o; o = o->*next)
        if (o == record) return true;
    return false;
}

// Where a deleted object goes back: at the front when it was the first, after its old previous
// neighbour when that is still in the list, else before its old next neighbour when that still
// is, else at the end.
static ZI_Object* _ZI_PlaceAfter(const ZI_List<ZI_Object>& list, ZI_Object* oldPrevious, ZI_Object* oldNext,
                                 ZI_Object* ZI_Object::*next, ZI_Object* ZI_Object::*previous)
{
    if (!oldPrevious) return nullptr;
    if (_ZI_Holds(list, oldPrevious, next)) return oldPrevious;
    if (_ZI_Holds(list, oldNext, next)) return oldNext->*previous;
    return list.last;
}

// Puts a deleted object back into its parent at its old place. An object that is already in its
// container is left where it is.
static int _ZI_Reinsert(UndoAction* action)
{
    ZI_Object* object = action->object;
    ZI_List<ZI_Object>* list = _ZI_ParentList(object);
    if (!list) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (_ZI_Holds(*list, object, &ZI_Object::next)) return ZI_OK;
    ZI_Object* after = _ZI_PlaceAfter(*list, action->oldPrevious, action->oldNext, &ZI_Object::next,
                                      &ZI_Object::previous);
    ZI_Object* hotspotAfter = nullptr;
    if (object->type == ZI_TYPE_HOTSPOT) {
        const ZI_List<ZI_Object>& hotspots = static_cast<ZI_Sheet*>(object->parent)->hotspots;
        hotspotAfter = _ZI_PlaceAfter(hotspots, action->oldHotspotPrevious, action->oldHotspotNext,
                                      &ZI_Object::hotspotNext, &ZI_Object::hotspotPrevious);
    }
    return ZI_InsertObject(object->parent, object, after, hotspotAfter, 0, 1);
}

// ---- undoing a step ----

// The area an undo changed, in the coordinates of the first action's sheet.
struct _ZI_Area {
    bool set = false;
    DidRect rect;
    ZI_Sheet* sheet = nullptr;

    void Widen(const DidRect* extent)
    {
        if (!extent) return;
        rect = set ? _ZI_UnionExtent(rect, *extent) : *extent;
        set = true;
    }
};

// Marks the object's sheet as having a stale extent.
static void _ZI_MarkStale(ZI_Object* object)
{
    if (ZI_Sheet* sheet = object ? _ZI_SheetOfObject(object) : nullptr) sheet->flags |= ZI_FLAG_EXTENT_STALE;
}

// Restores the data saved by a kind-3 action, after recording its inverse.
static int _ZI_RestoreChanged(UndoAction* action, UndoList* redo, int redoMode, _ZI_Area& area)
{
    ZI_Object* object = action->object;
    if (!action->hasSavedData || !ZI_IsPrimitiveType(object->type)) return ZI_Fail(ZI_ERR_WRONG_KIND);
    // The copy is made before anything changes, so that running out of memory changes nothing.
    ZI_PrimitiveData restored;
    if (ZI_CopyObjectData(&restored, &action->savedData, object->type) != ZI_OK) return ZI_Fail(ZI_ERR_NO_MEMORY);
    if (redo && ZI_AddUndoAction(redo, ZI_UNDO_CHANGED, redoMode, object, nullptr, nullptr, nullptr) != ZI_OK) {
        ZI_FreePrimitiveData(object->type, &restored);
        return ZI_FAIL;
    }
    ZI_FreePrimitiveData(object->type, &object->data);
    std::memcpy(static_cast<void*>(&object->data), static_cast<const void*>(&restored), ZI_TypeDataSize(object->type));
    area.Widen(_ZI_ExtentField(object));
    if (_ZI_TypeOf(object->parent) == ZI_TYPE_HOTSPOT) ZI_RecomputeHotspotExtent(static_cast<ZI_Object*>(object->parent));
    object->flags &= ~ZI_FLAG_TOUCHED;
    int32_t selectedPoints = 0;
    if (ZI_CountSelected(object, 0, 0, &selectedPoints) == ZI_OK && selectedPoints > 0) object->flags |= ZI_FLAG_SELECTED;
    _ZI_MarkStale(object);
    return ZI_OK;
}

// Applies one action; applied tells whether it took effect (even when the answer is a failure).
static int _ZI_ApplyAction(UndoAction* action, UndoList* redo, int redoMode, _ZI_Area& area,
                           std::vector<ZI_Object*>& toUnlink, bool& applied)
{
    applied = false;
    ZI_Object* object = action->object;
    switch (action->kind) {
    case ZI_UNDO_ADDED:
        if (redo && ZI_AddUndoAction(redo, ZI_UNDO_DELETED, redoMode, object, nullptr, nullptr, nullptr) != ZI_OK)
            return ZI_FAIL;
        toUnlink.push_back(object);
        applied = true;
        return ZI_OK;
    case ZI_UNDO_DELETED:
        if (!object->parent) {
            // Its container is gone: it can never go back, so the action is used up.
            applied = true;
            return ZI_Fail(ZI_ERR_BAD_OBJECT);
        }
        if (_ZI_Reinsert(action) != ZI_OK) return ZI_FAIL;
        applied = true;
        if (redo && ZI_AddUndoAction(redo, ZI_UNDO_ADDED, redoMode, object, nullptr, nullptr, nullptr) != ZI_OK)
            return ZI_FAIL;
        return ZI_OK;
    case ZI_UNDO_CHANGED:
        if (_ZI_RestoreChanged(action, redo, redoMode, area) != ZI_OK) return ZI_FAIL;
        applied = true;
        return ZI_OK;
    case ZI_UNDO_CALLBACK: {
        if (redo && ZI_AddUndoAction(redo, ZI_UNDO_CALLBACK, redoMode, object, action->value1, action->value2,
                                     action->callback) != ZI_OK)
            return ZI_FAIL;
        // Once called, the callback counts as done even when it reports a failure: its inverse
        // is recorded already, and calling it a second time could repeat what it did.
        applied = true;
        _ZI_MarkStale(object);
        if (action->callback && action->callback(redo ? 0 : 1, action->value1, action->value2) != 0)
            return ZI_Fail(ZI_ERR_NONE);
        return ZI_OK;
    }
    default: return ZI_Fail(ZI_ERR_BAD_UNDO_KIND);
    }
}

// Undoes the actions of a step in recording order, recording their inverses into redo (when
// given). The actions that took effect go to the applied list, so that the caller can drop them
// from the step whatever the answer; code gets the reason of a failure.
static int _ZI_ApplyStep(UndoStep* step, UndoList* redo, _ZI_Area& area, ZI_UndoPreDraw preDraw,
                         std::vector<UndoAction*>& applied, int32_t& code)
{
    std::vector<ZI_Object*> toUnlink;
    int result = ZI_OK;
    code = ZI_ERR_NONE;
    for (UndoAction* action = step->first; action; action = action->next) {
        if (preDraw) preDraw();
        // An object whose sheet or hotspot has been destroyed since keeps a pointer to freed
        // memory as its parent: it becomes an object without parent before anything reads it.
        if (action->object && action->object->parent && !ZI_IsLiveContainer(action->object->parent))
            action->object->parent = nullptr;
        if (action->object) {
            if (!area.set) area.sheet = _ZI_SheetOfObject(action->object);
            area.Widen(_ZI_ExtentField(action->object));
        }
        // The redo list was emptied: the first inverse starts its step, the others join it.
        const int redoMode = redo && redo->count > 0 ? ZI_UNDO_SAME_STEP : ZI_UNDO_NEW_STEP;
        bool done = false;
        result = _ZI_ApplyAction(action, redo, redoMode, area, toUnlink, done);
        if (done) applied.push_back(action);
        if (result != ZI_OK) {
            code = ZI_GetError();
            break;
        }
    }
    // Objects whose addition is undone leave their containers last (the redo list keeps them),
    // also after a failure, so that every action counted as applied is wholly in effect.
    // One that has left its container meanwhile stays out (its old neighbours are not read).
    for (ZI_Object* object : toUnlink) {
        ZI_List<ZI_Object>* list = _ZI_ParentList(object);
        if (list && _ZI_Holds(*list, object, &ZI_Object::next)) ZI_RemoveObject(object, 1);
    }
    return result;
}

int ZI_Undo(ZI_Window* window, DidPair* minimum, DidPair* maximum, ZI_UndoPreDraw preDraw)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!minimum || !maximum) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *minimum = DidPair{};
    *maximum = DidPair{};
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    UndoList& undo = window->undoList;
    UndoStep* step = undo.newest;
    if (!step) return ZI_FAIL;
    _ZI_EmptyUndoList(&window->redoList, 0);

    _ZI_Area area;
    std::vector<UndoAction*> applied;
    int32_t code = ZI_ERR_NONE;
    const int result = _ZI_ApplyStep(step, &window->redoList, area, preDraw, applied, code);

    if (area.set) {
        DidPair low{area.rect.x1, area.rect.y1}, high{area.rect.x2, area.rect.y2};
        if (area.sheet) {
            const ZI_SheetProperties& p = area.sheet->properties;
            low = DidPair{low.x * p.scale + p.xOffset, low.y * p.scale + p.yOffset};
            high = DidPair{high.x * p.scale + p.xOffset, high.y * p.scale + p.yOffset};
        }
        *minimum = low;
        *maximum = high;
    }

    if (result == ZI_OK) {
        ZI_DiscardUndoStep(&undo, step, 0);
        ZI_SetError(ZI_ERR_NONE);
        return ZI_OK;
    }
    // A step that failed half-way keeps only the actions not yet applied: a second undo goes on
    // from there instead of putting back objects that are back already.
    for (UndoAction* action : applied) {
        _ZI_UnlinkAction(step, action);
        _ZI_ReleaseAction(&undo, action);
    }
    if (step->count == 0) ZI_DiscardUndoStep(&undo, step, 0);
    return ZI_Fail(code);
}

int ZI_ClearUndo(ZI_Window* window)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    _ZI_EmptyUndoList(&window->undoList, 0);
    _ZI_EmptyUndoList(&window->redoList, 0);
    return ZI_OK;
}
