// Stand-in for the redline state of the control's window.
#include "zc/seams/ZC_ControlSeam.h"

RedlineState* ZC_NewRedlineState(ZI_Window*, int) { return nullptr; }
