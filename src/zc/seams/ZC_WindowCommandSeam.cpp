// Stand-ins for the window commands until they are built: nothing asks about redlines, and a
// window closes by losing its records and its toolkit window.
#include "toolkit/ZI_Toolkit.h"
#include "zc/seams/ZC_CommandSeam.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ZC_SaveRedlinesOnClose(ZI_Window*, int* asked) {
    if (asked) *asked = 0;
    return 1;
}

int ZC_CloseOneWindow(ZI_Window* window) {
    if (!ZC_IsLiveWindow(window)) return 1;
    ZC_DestroyWindowState(window);
    ZI_DestroyWindow(window);
    return 1;
}
