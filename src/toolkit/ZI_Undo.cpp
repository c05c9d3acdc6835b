// The window's undo and redo lists as the toolkit makes and frees them. Recording and undoing
// steps builds on these records.
#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Undo.h"

int _ZI_InitUndoList(UndoList* list, int32_t limit)
{
    list->newest = list->oldest = nullptr;
    list->count = 0;
    list->limit = limit;
    if (!list->actionPool && POOL_Create(&list->actionPool, 1024, sizeof(UndoAction)) != 0) return ZI_FAIL;
    return ZI_OK;
}

void ZI_DiscardUndoStep(UndoList* list, UndoStep* step, int tellCallbacks)
{
    if (!list || !step) return;
    // Each action leaves the step before its reference goes: releasing the last reference of a
    // hotspot walks the undo lists (ZI_ForgetUndoParent), which must not meet actions already
    // given back to the pool.
    while (UndoAction* action = step->first) {
        step->first = action->next;
        if (step->first) step->first->previous = nullptr;
        else step->last = nullptr;
        --step->count;
        if (action->kind == ZI_UNDO_CALLBACK && action->callback && tellCallbacks)
            action->callback(2, action->value1, action->value2);
        if (action->kind == ZI_UNDO_CHANGED && action->object && action->hasSavedData)
            ZI_FreePrimitiveData(action->object->type, &action->savedData);
        if (action->object) REF_Release(action->object->handle);
        if (list->actionPool) POOL_Free(list->actionPool, action);
    }
    // Steps are linked newest first: newer towards the newest end, older towards the oldest.
    if (step->newer) step->newer->older = step->older;
    else list->newest = step->older;
    if (step->older) step->older->newer = step->newer;
    else list->oldest = step->newer;
    --list->count;
    delete step;
}

void _ZI_EmptyUndoList(UndoList* list, int destroyPool)
{
    if (!list) return;
    while (list->newest) ZI_DiscardUndoStep(list, list->newest, 1);
    list->count = 0;
    if (destroyPool && list->actionPool) {
        POOL_Destroy(list->actionPool);
        list->actionPool = nullptr;
    }
}

// Clears the parent of the list's objects that name the container.
static void _ZI_ForgetParentIn(const UndoList& list, const void* container)
{
    for (UndoStep* step = list.newest; step; step = step->older)
        for (UndoAction* action = step->first; action; action = action->next)
            if (action->object && action->object->parent == container) action->object->parent = nullptr;
}

void ZI_ForgetUndoParent(const void* container)
{
    ToolkitState* state = ZI_GetState();
    if (!state || !container) return;
    for (ZI_Window* w = state->windows.first; w; w = w->next) {
        _ZI_ForgetParentIn(w->undoList, container);
        _ZI_ForgetParentIn(w->redoList, container);
    }
}

int ZI_IsUndoEmpty(ZI_Window* window)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return 1;
    }
    return window->undoList.count == 0 ? 1 : 0;
}

int ZI_IsRedoEmpty(ZI_Window* window)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return 1;
    }
    return window->redoList.count == 0 ? 1 : 0;
}
