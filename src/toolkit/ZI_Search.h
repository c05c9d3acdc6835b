// Searches over one container (a sheet's objects or a hotspot's members) restricted by a type
// mask: the hit search under a rectangle, the area walk that selects what a rectangle touches,
// and the vertices in an area for snapping. Rectangles are {x1, y1, x2, y2} in the sheet's
// coordinates with x1 <= x2 and y1 <= y2. Results are 0 for success and 1 for failure.
#pragma once

#include <cstdint>

#include "toolkit/ZI_Pick.h"
#include "toolkit/ZI_Types.h"

// Called for each object an area walk takes; counted when it answers non-zero.
typedef int (*ZI_AreaFunction)(ZI_Object* object, int action, const DidRect* rect);

// Modes of the area walk.
constexpr int ZI_AREA_WHOLLY_INSIDE = 1;  // only objects inside the rectangle
constexpr int ZI_AREA_TOPMOST = 2;        // the last object drawn under the rectangle
constexpr int ZI_AREA_FIRST = 3;          // the first object under the rectangle
constexpr int ZI_AREA_EVERY = 4;          // every object, without hit tests
constexpr int ZI_AREA_TOUCHING = 5;       // every object the rectangle touches or lies inside

// Starts the program's one hit search over the container (the three values are kept, not used).
int ZI_BeginHitSearch(void* container, const DidRect* sheetRect, uint32_t typeMask, int whollyInside,
                      intptr_t kept1, intptr_t kept2, intptr_t kept3);
// With *cursor null starts a search, else continues after *cursor; stores the next object in the
// mask that the rectangle hits, or null at the end. 1 only for a null cursor pointer.
int ZI_FindNextHit(void* container, ZI_Object** cursor, const DidRect* sheetRect, uint32_t typeMask,
                   int whollyInside);
// Passes the objects of the sheet (or of the hotspot, when given) that the rectangle takes in the
// mode to perObject and counts them (with the objects already selected).
int ZI_WalkArea(ZI_Sheet* sheet, const DidMatrix* matrix, ZI_Object* hotspot, const DidRect* rect, int32_t* count,
                int mode, int action, uint32_t typeMask, ZI_HitCallback callback, ZI_AreaFunction perObject);
// The area walk of a sheet or hotspot with its sheet-to-device matrix and ZI_ApplySelectAction.
int ZI_MarkInArea(void* container, const DidRect* rect, int32_t* count, int mode, int action, uint32_t typeMask,
                  ZI_HitCallback callback);
// ZI_MarkInArea, then (when it counted any) a new array of all selected objects of the mask.
int ZI_SelectInArea(void* container, const DidRect* rect, ZI_Object*** array, int32_t* count, int mode, int action,
                    uint32_t typeMask, ZI_HitCallback callback);
// Action 1 deselects, 2 toggles, others select; marks the object highlighted. 1 when it is selected.
int ZI_ApplySelectAction(ZI_Object* object, int action, const DidRect* rect);
// Up to maximum defining points (and polygon centres) of the container's objects in the mask
// that lie in the rectangle; 1 without an error code for a maximum below 1.
int ZI_CollectVerticesInArea(void* container, const DidRect* rect, uint32_t typeMask, DidPair* points,
                             int32_t* count, int32_t maximum);
