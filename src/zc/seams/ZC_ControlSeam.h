// What the control needs of the runtime's redline state before the control's window redlines:
// the stand-in answers no state, so drawings open in the control without a redline sheet. The
// module that gives the control its redline state replaces this file.
#pragma once

struct ZI_Window;
struct RedlineState;

RedlineState* ZC_NewRedlineState(ZI_Window* window, int mode);             // null
