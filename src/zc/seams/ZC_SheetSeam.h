// What the sheet commands need of the runtime's selection module before it is built: object
// picking answers that nothing was indicated. Opening and closing sheets are the runtime's own.
// The module that builds these operations replaces this file.
#pragma once

#include <cstdint>

#include "zc/sheets/ZC_Sheets.h"

struct ZI_Window;
struct ZI_Sheet;
struct ZI_Object;

// Picks the objects the user indicates; -1 (cancelled) until interactive picking exists.
int ZC_IndicateObjects(ZI_Window* window, ZI_Object*** objects, int operation);
int ZC_DeleteObjects(ZI_Window* window, int count, ZI_Object** objects);  // 1
int ZC_DrawSelection(ZI_Window* window);                                   // 1
void ZC_FreeList(ZI_Object** objects);                                     // frees a picked list
