// Closing a runtime window: the redlines it holds are offered for saving first, then the lock
// and redline state end, and a top-level window goes with its records and toolkit window.
#pragma once

struct ZI_Window;

// While the window redlines and holds changed redlines, asks "Do you want to save redlines?":
// cancel answers 0 (the window stays), yes saves every redline sheet. A window that cannot
// redline has each changed sheet asked about ("Save it before closing it?"), where a cancel
// answers 0. 1 to go on closing; asked tells whether a question was put.
int ZC_SaveRedlinesOnClose(ZI_Window* window, int* asked);
// Frees the runtime's record of every sheet of the window (the objects a sheet's ungrouping
// took out of their group); the groups themselves go with their sheets.
void ZC_FreeSheetGroupRecords(ZI_Window* window);
// Ends redlining of a redline-capable window; a top-level window then loses its magnifier, its
// host (hook 19), its sheets' records and its toolkit window. 1.
int ZC_CloseOneWindow(ZI_Window* window);
