// Hotspots switched on and off for tracking, highlighted with their name in the message line,
// and what the hotspot commands share.
#pragma once

struct ZI_Window;
struct ZI_Object;

// The hotspot's active flag stored in its description; 1 stored, else 0.
int ZC_SetHotspotActive(ZI_Object* hotspot, int flag);
int ZC_SetHotspotActiveByName(ZI_Window* window, const char* sheetName, const char* hotspotName, int flag);
// The named hotspots (null-terminated), or every hotspot of the sheet with null; 0 when the sheet
// is missing, at a failed change, or at the first name not found when it is the first name (a
// later unknown name ends with the previous change's answer).
int ZC_SetHotspotsActive(ZI_Window* window, const char* sheetName, int flag, char** names);
// The named hotspot, or every hotspot, of the named sheet (null: the active sheet) highlighted or
// not; 1 when found.
int ZC_HighlightHotspots(ZI_Window* window, const char* sheetName, const char* hotspotName, int on);

// "activatehotspot" and "deactivatehotspot" after their window check: "all", "list", "hotspot".
int ZC_RunHotspotActivation(ZI_Window* window, int flag, int count, char** words);
// "highlighthotspot" and "unhighlighthotspot": "list", "all", "hotspot".
int ZC_RunHotspotHighlight(const char* handler, int on, int count, char** words);
