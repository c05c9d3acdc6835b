// The drawing layer's part of the outline builder's operation table: pixmaps, drawing targets,
// the background, coordinate conversion, read-back and the region layer.
#pragma once

#include "image/OUTL_Outline.h"

// Fills the drawing layer's slots of the table; the others are left as they are.
void DID_FillOutlineServices(OutlineServices* services);
