// Editing the objects of a window's active sheet: picking them interactively, listing and
// drawing the selection, deleting, grouping and ungrouping with undo steps recorded in the
// toolkit, undoing the last step, the selection tool that runs on pointer moves, and the cached
// lists of a window's sheets and views that the host's dialogs read.
//
// Operations answer 1 done and 0 refused unless their comment says otherwise; lists that can be
// empty answer a count or -1.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "toolkit/ZI_Types.h"

struct DidDevice;
struct WindowState;

// Operations of ZC_IndicateObjects: each has its own prompt text ("Indicate objects to cut").
constexpr int ZC_INDICATE_CHANGE = 0;
constexpr int ZC_INDICATE_COPY = 1;
constexpr int ZC_INDICATE_CUT = 2;
constexpr int ZC_INDICATE_ANY = 3;     // "Indicate objects"
constexpr int ZC_INDICATE_DRAG = 4;
constexpr int ZC_INDICATE_MOVE = 5;
constexpr int ZC_INDICATE_ROTATE = 6;
constexpr int ZC_INDICATE_SCALE = 7;
constexpr int ZC_INDICATE_SAVE = 8;

// Undo recording: the first object of an operation starts a new step, the others join it.
constexpr int ZC_UNDO_FIRST = 1;
constexpr int ZC_UNDO_MORE = 2;

constexpr size_t ZC_ROW_NAME_MAX = 256;          // characters kept of a sheet or view name in a row
constexpr int ZC_ROW_DIGITS = 6;                 // significant digits of a row's offsets and scale
constexpr int32_t ZC_MAX_POINT_MARKS = 10000;    // selected points marked per object
constexpr const char* ZC_NEW_GROUP_NAME = "new_group";

// ---- undo ----
// Records that the hotspot or primitive is about to be added (1), deleted (2) or changed (3);
// a new step also refreshes the menus of the object's window. 0 when the toolkit refuses.
int ZC_RecordUndo(void* object, int32_t kind, int list);
// Undoes the window's newest step and repaints its area; with nothing to undo the user is told.
int ZC_Undo(ZI_Window* window);

// ---- the selection ----
// A new array (ZC_FreeList) of the active object's primitives in the selection state
// (ZI_STATE_*), limited to the window's object types: their count, -1 without a WindowState
// or an active object.
int ZC_ListSelectedObjects(ZI_Window* window, int state, ZI_Object*** array);
void ZC_FreeList(ZI_Object** objects);
// Asks the user for a point or a box and selects what it takes of the active object: the number
// of selected objects (a new array, ZC_FreeList), -1 when cancelled or without an active object.
int ZC_IndicateObjects(ZI_Window* window, ZI_Object*** objects, int operation);
// Deselects and redraws every selected or highlighted object of the active object.
int ZC_DrawSelection(ZI_Window* window);

// The groups that a marking touched, each with the flag it was collected with.
struct ZC_GroupCollection {
    std::vector<ZI_Group*> groups;
    std::vector<int32_t> flags;
    std::unordered_set<ZI_Group*> held;   // the groups above, for the look-up
};
// Selects (select 1) or deselects (0) one object and draws it at once on the device; changed
// becomes 1 when its drawing changed. With showSelection 0 a selected object is treated as
// highlighted: only its point marks are taken away.
int ZC_MarkObject(ZI_Object* object, int showSelection, DidDevice* device, int* changed, ZC_GroupCollection* groups,
                  int select);
// Adds the object's group with the flag unless it has none or the collection holds it already.
int ZC_CollectObjectGroup(ZI_Object* object, ZC_GroupCollection* groups, int32_t flag);

// ---- deletion ----
// Deletes the objects as one undo step and repaints the area they covered.
int ZC_DeleteObjects(ZI_Window* window, int count, ZI_Object** objects);

// ---- groups ----
// The group that new or regrouped objects of the sheet go to. In redline windows a named group is
// always made anew with the redline log as its command (1 when made); elsewhere a named group is
// found or made (1 when it exists) and without a name group stays as it is (1).
int ZC_GetGroupForNewObjects(WindowState* state, ZI_Sheet* sheet, const char* groupName, ZI_Group** group);
// Puts the objects into the named group, or out of any group without a name, as one undo step.
int ZC_GroupObjects(ZI_Window* window, int count, ZI_Object** objects, const char* groupName);
// Puts every object into a new group of its own, named like a new redline object.
int ZC_Ungroup(ZI_Window* window, int count, ZI_Object** objects);
// A null-terminated array of copies of the names of the sheet's groups (ZI_FreeNameArray).
int ZC_ListGroupNames(ZI_Sheet* sheet, char*** names);
// "new_group", or "new_group" and one more than the highest number such a group of the active
// sheet carries.
int ZC_NewGroupName(ZI_Window* window, std::string* name);

// ---- tools ----
// With a window: its own tool (null clears it); without: the runtime's selection tool (null
// means "default"). 255 characters are kept. 0 for a window without a WindowState.
int ZC_RegisterTool(ZI_Window* window, const char* name);
// Runs the window's tool, else the runtime's selection tool when the tool condition holds, as a
// menu command on the window: 1 when a tool ran.
int ZC_ToolOnMove(int x, int y, ZI_Window* window);
// The window's tool (none while tools are disabled), or without a window the runtime's
// selection tool: 1 when it is not empty.
int ZC_GetToolText(ZI_Window* window, std::string* text);

// ---- cached lists of sheets and views ----
// One sheet of a window as the host's sheet dialog shows it; offsets and scale are relative to
// the sheet's view.
struct SheetInfoRow {
    ZI_Sheet* sheet = nullptr;
    std::string name;
    std::string displayColour;
    std::string typeWord;          // "base", "overlay", "redline" or "hotspot"
    int32_t visible = 0;
    int32_t shownAsBoundary = 0;
    int32_t reserved = 0;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float scale = 0.0f;
};
// One view (transform) of a window.
struct ViewInfoRow {
    ZI_Transform* view = nullptr;
    std::string name;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float scale = 0.0f;
};

// Rebuilds the sheet rows, keeps the active-sheet colour in the WindowState and tells the host.
int ZC_RefreshSheetList(ZI_Window* window);
// Rebuilds the view and the sheet rows and tells the host that the lists changed.
int ZC_RefreshLists(ZI_Window* window);
int ZC_BuildSheetRows(ZI_Window* window);   // the window's sheets in stacking order
int ZC_BuildViewRows(ZI_Window* window);    // the window's views in their order
void ZC_FreeSheetRows(std::vector<SheetInfoRow*>* rows);
void ZC_FreeViewRows(std::vector<ViewInfoRow*>* rows);
// The sheet's placement relative to its view: offset = (offset - view offset) / view scale,
// scale = scale / view scale, each to 6 significant digits.
int ZC_ToViewUnits(ZI_Sheet* sheet, float* scale, float* x, float* y);
// The value as printed with that many significant digits and read back.
int ZC_RoundSignificant(float* value, int digits);
