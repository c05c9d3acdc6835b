// What the sheet commands need of the runtime's sheets-in-a-window and selection modules before
// those are built. Opening and closing are a plain form of the runtime's own: a file loads as
// one sheet of the window, sheets are found by name and destroyed, the drawing count follows;
// no redline files, no dialogs, no drawing. Object picking answers that nothing was indicated.
// The modules that build these operations replace this file.
#pragma once

#include <cstdint>

struct ZI_Window;
struct ZI_Sheet;
struct ZI_Object;

// Loads the file as a new sheet named sheetName (trimmed, made unique) of the type, placement and
// scale given; 1 when the window holds the new sheet, 0 otherwise (interactive: 0, no dialog yet).
int ZC_OpenCgm(ZI_Window* window, const char* fileName, const char* sheetName, int32_t* sheetType, int interactive,
               int newSheet, int show, int redlineMode, int noSavable, float xOffset, float yOffset, float scale,
               ZI_Sheet** sheet);
int ZC_CloseSheetByName(ZI_Window* window, const char* name, int force);  // 1 closed, 0 no such sheet
int ZC_CloseSheets(ZI_Window* window, int all, int force);  // all, or the active sheet; 0 when it is missing
// Picks the objects the user indicates; -1 (cancelled) until interactive picking exists.
int ZC_IndicateObjects(ZI_Window* window, ZI_Object*** objects, int operation);
int ZC_DeleteObjects(ZI_Window* window, int count, ZI_Object** objects);  // 1
int ZC_DrawSelection(ZI_Window* window);                                   // 1
void ZC_FreeList(ZI_Object** objects);                                     // frees a picked list
