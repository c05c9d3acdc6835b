// The steps and actions of a window's undo and redo lists. A step is a list of actions, each of
// which records that one hotspot or primitive was added, deleted or changed; every action holds
// one reference on its object's handle.
#pragma once

#include "toolkit/ZI_Types.h"

// Action kinds.
constexpr int32_t ZI_UNDO_ADDED = 1;     // object added: undo removes it
constexpr int32_t ZI_UNDO_DELETED = 2;   // object deleted: undo puts it back
constexpr int32_t ZI_UNDO_CHANGED = 3;   // object changed: undo restores the saved data
constexpr int32_t ZI_UNDO_CALLBACK = 4;  // undo calls the callback

// Called with flag 0 or 1 when the action is undone, 2 when it is discarded; 0 success.
typedef int (*ZI_UndoCallback)(int flag, void* value1, void* value2);

// One recorded action (a zero-filled block of the list's action pool).
struct UndoAction {
    int32_t kind;                    // ZI_UNDO_*
    ZI_Object* object;               // the hotspot or primitive (one reference held)
    ZI_PrimitiveData savedData;      // kind 3: deep copy of the object's data as it was
    int32_t hasSavedData;            // 1 when savedData holds a copy
    ZI_Object* oldNext;              // neighbours in the container's object list at recording time
    ZI_Object* oldPrevious;
    ZI_Object* oldHotspotNext;       // and in the sheet's hotspot list
    ZI_Object* oldHotspotPrevious;
    ZI_UndoCallback callback;        // kind 4
    void* value1;
    void* value2;
    UndoAction* next;                // in its step, in recording order
    UndoAction* previous;
};

// One step: its actions and its links in the list (newest first).
struct UndoStep {
    UndoAction* first;   // first action recorded
    UndoAction* last;    // last action recorded
    int32_t count;       // number of actions
    UndoStep* older;     // the next older step
    UndoStep* newer;     // the next newer step
};

// Discards a step: callbacks told with flag 2 when asked, saved copies freed, references
// released, the step unlinked and freed.
void ZI_DiscardUndoStep(UndoList* list, UndoStep* step, int tellCallbacks);

// Clears the parent of every object an undo or redo action of any window holds whose parent is
// the sheet or hotspot about to be freed: such an object outlives its container, and a parent
// left pointing at the freed record would be read (or, once the memory is reused, taken for a
// new container) by every later question about the object and by undo itself.
void ZI_ForgetUndoParent(const void* container);
