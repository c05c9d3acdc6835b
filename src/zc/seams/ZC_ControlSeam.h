// What the control needs of the runtime's menu building,
// redline state and text preferences before those modules are built: each answers the empty
// answer (no popup, no menu text, no menu bar, no redline state). The window
// redraw is a plain form of the runtime's own: the view fitted to the drawing and every sheet
// drawn. The modules that build these operations replace this file.
#pragma once

#include <cstdint>

#include "platform/user/USR_Types.h"
#include "zc/hotspots/ZC_Hotspots.h"

struct ZI_Window;
struct MenuDefinition;
struct RedlineState;

int ShowPopupMenu(HWND handle, int screenX, int screenY);                  // 0: no popup shown
char* GetMenuCommandText(HWND handle, UINT id);   // a copy to free with std::free; null: no such item
HMENU BuildMenuBar(HWND handle, MenuDefinition* definition, const char* title);  // null: no bar
RedlineState* ZC_NewRedlineState(ZI_Window* window, int mode);             // null
// Checks a line width and a text height given as text and keeps them as the defaults; 1 kept,
// 0 when either is no number or out of range.
int CheckTextPreferences(const char* lineWidth, const char* textHeight);
void ZC_GetTextPreferences(double* lineWidth, double* textHeight);
// Draws the whole window through its drawing device, fitted to its client area when fit is set;
// 1 drawn, 0 without a window state.
int RedrawWindow(ZI_Window* window, int fit);
