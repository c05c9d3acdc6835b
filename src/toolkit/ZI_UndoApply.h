// Recording and undoing the steps of a window's undo list. The runtime records an action before
// it changes a sheet (a new step for the first change of a user operation, the same step for the
// following ones); undoing the newest step reverses its actions, records their inverses as the
// one step of the emptied redo list and tells the caller the area that changed. Results are 0
// for success and 1 for failure, the reason in the toolkit's error code (1 out of memory or no
// step to append to, 3 bad kind, 4 bad list mode, 5 bad or misplaced object, 6 missing output).
#pragma once

#include <cstdint>

#include "toolkit/ZI_Types.h"
#include "toolkit/ZI_Undo.h"

// List modes of a recording.
constexpr int ZI_UNDO_NEW_STEP = 1;   // the action starts a new step
constexpr int ZI_UNDO_SAME_STEP = 2;  // the action joins the newest step

// Called once before each action of an undone step (the runtime lets its host breathe there).
typedef void (*ZI_UndoPreDraw)();

// Records that the hotspot or primitive is about to be added (1), deleted (2) or changed (3),
// in the undo list of its window.
int ZI_RecordUndo(void* object, int32_t kind, int listMode);
// Adds an action of any kind (4 with its callback and values) to a list.
int ZI_AddUndoAction(UndoList* list, int32_t kind, int listMode, ZI_Object* object, void* value1, void* value2,
                     ZI_UndoCallback callback);
// Undoes the newest step of the window: min and max get the changed area in world units. 1 with
// an empty undo list (nothing changed) and when an action fails; the actions applied before the
// failure stay in effect and leave the step, so that a second undo cannot apply them again.
int ZI_Undo(ZI_Window* window, DidPair* minimum, DidPair* maximum, ZI_UndoPreDraw preDraw);
// Discards every step of both lists of the window (callbacks told with flag 2).
int ZI_ClearUndo(ZI_Window* window);
