// The toolkit's part of the outline builder's operation table: sheets and their display
// colours, the window's view, drawing a window and the hit search of cell and tile arrays.
#pragma once

#include "image/OUTL_Outline.h"

// Fills the toolkit's slots of the table; the others are left as they are.
void ZI_FillOutlineServices(OutlineServices* services);
