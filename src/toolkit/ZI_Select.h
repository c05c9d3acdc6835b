// Selection kept in the records: the selected and highlighted flags of objects and the selected
// bit of each defining point, the listing and counting of flagged objects and the reading of
// defining points. Results are 0 for success and 1 for failure (error 6 for a missing argument
// or out-parameter, 5 for a wrong object).
#pragma once

#include <cstdint>

#include "toolkit/ZI_Types.h"

// One bit per object type that a search may find (ObjectTypeMask); other types have none.
constexpr uint32_t ZI_MASK_CALLOUT = 0x1;
constexpr uint32_t ZI_MASK_CELL_ARRAY = 0x2;
constexpr uint32_t ZI_MASK_ARC = 0x4;
constexpr uint32_t ZI_MASK_POLYGON = 0x8;
constexpr uint32_t ZI_MASK_POLYLINE = 0x10;
constexpr uint32_t ZI_MASK_POLYMARKER = 0x20;
constexpr uint32_t ZI_MASK_TEXT = 0x40;
constexpr uint32_t ZI_MASK_TILE_ARRAY = 0x80;
constexpr uint32_t ZI_MASK_HOTSPOT = 0x100;
constexpr uint32_t ZI_MASK_SYMBOL_INSTANCE = 0x200;
constexpr uint32_t ZI_MASK_ALL = 0x3FF;

// The mask bit of a record type, 0 for types no search finds.
uint32_t ZI_TypeMaskBit(int32_t type);

// Modes of ZI_SetObjectSelection (and actions of the area operations).
constexpr int ZI_SELECT_SET = 0;     // any value other than the two below selects
constexpr int ZI_SELECT_CLEAR = 1;   // deselects
constexpr int ZI_SELECT_TOGGLE = 2;  // selects when it was not selected, else deselects

// States of the listing and counting operations.
constexpr int ZI_STATE_SELECTED = 0;
constexpr int ZI_STATE_HIGHLIGHTED = 1;
constexpr int ZI_STATE_EITHER = 2;

// Selects, deselects or toggles a primitive and all its defining points; clears its highlight.
int ZI_SetObjectSelection(ZI_Object* primitive, int mode);
// Sets or clears the selected bit of every defining point.
int ZI_SetPointFlags(ZI_Object* primitive, int on);
// Selects a primitive, or a hotspot with all its members.
int ZI_SelectObject(ZI_Object* object);
// Deselects a primitive, or a hotspot with all its members.
int ZI_DeselectObject(ZI_Object* object);
// 1 selected, else 2 highlighted, else 0, for a hotspot or primitive.
int ZI_GetSelectionState(ZI_Object* object, int32_t* state);
// 1 in flag when any object of the sheet or hotspot is selected.
int ZI_AnySelected(void* container, int32_t* flag);
// 1 in flag when any object of the sheet or hotspot is highlighted.
int ZI_AnyHighlighted(void* container, int32_t* flag);

// A new array (free()) of the container's objects whose type is in the mask and whose flags
// match the state; none gives a null array and 0.
int ZI_ListFlaggedObjects(void* container, uint32_t typeMask, int state, ZI_Object*** array, int32_t* count);
// For a sheet or hotspot the number of objects as listed above; for a primitive the number of
// its selected defining points.
int ZI_CountSelected(void* object, uint32_t typeMask, int state, int32_t* count);
// The indexes of the selected points, at most maximum, then -1 (maximum + 1 places).
int ZI_GetSelectedPoints(ZI_Object* primitive, int32_t* indexes, int32_t* count, int32_t maximum);
// The sheet coordinates of one defining point.
int ZI_GetObjectPoint(ZI_Object* primitive, int32_t index, DidPair* point);
// The sheet coordinates of up to maximum defining points.
int ZI_GetObjectPoints(ZI_Object* primitive, DidPair* points, int32_t* count, int32_t maximum);

// 1 when the sheet or hotspot is still allocated: a sheet of a window, a hotspot in a sheet, or
// a hotspot an undo or redo action holds. Only addresses are compared, so a pointer to a record
// freed since may be passed.
int ZI_IsLiveContainer(const void* container);
