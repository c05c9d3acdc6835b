// The whole operation table of the outline builder as the runtime fills it: the toolkit's and
// the drawing layer's slots from those layers, the runtime's own from the window's WindowState
// and the application hooks (busy and normal cursor, the window's drawing DC, the canvas window).
#pragma once

#include "image/OUTL_Outline.h"

// Fills every slot of the table.
void ZC_FillOutlineServices(OutlineServices* services);
