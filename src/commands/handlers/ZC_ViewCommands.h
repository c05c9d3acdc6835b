// What the view and preference commands share: the host's preference and special menus, the
// extent boxes of a window and the magnifier geometry of "magnify" and "setmagnifier".
#pragma once

#include <cstdint>

#include "zc/magnifier/ZC_Magnifier.h"

struct ZI_Window;

int ZC_PreferenceMenu(ZI_Window* window);        // the window to the host (hook 29); 1
// Flips the window's box-visibility flag and the device's extent boxes with it; 1.
int ZC_ToggleBoxVisibility(ZI_Window* window);
int ZC_EnableWindowControls(ZI_Window* window, int flag);  // hook 100's answer
int ZC_GraphicsMenuForward();                    // hook 129's answer
int ZC_RedlineMenuForward();                     // hook 130's answer
int ZC_TextMenuForward();                        // hook 131's answer

// The magnifier geometry as the first nine words of window options: iconify 0, no scroll bars,
// no menu bar, no file menu, no decorations, then width, height, x and y, each -1.
void ZC_DefaultMagnifierGeometry(int32_t geometry[ZC_MAGNIFIER_GEOMETRY_WORDS]);
// One geometry value from "width", "height" (50 to 1000), "x" or "y" (0 to 1280) when the option
// has a value; 1 when it was accepted (a refused value leaves the word as it was).
int ZC_ReadMagnifierGeometry(ZI_Window* window, const char* name, int32_t* word, int* count, char** words);
