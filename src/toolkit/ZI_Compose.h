// The composition of everything a window shows into one sheet that no window holds, for saving
// the window as one CGM file with a picture per sheet. Results follow the toolkit: the sheet or
// null, with the reason in the toolkit's error code.
#pragma once

#include "did/draw/DID_Device.h"
#include "toolkit/ZI_Types.h"

// Copies of the objects of every visible sheet of the window in stacking order, in world
// coordinates, recoloured by each sheet's remap colour, with a layer marker text in front of the
// objects of every sheet but the first; the caller destroys the sheet. device may be null (the
// window's background colour, or white, is taken then).
ZI_Sheet* ZI_ComposeWindowSheet(DidDevice* device, ZI_Window* window);
// The composed sheet's colour of the device background (added as "BACKGROUND" when absent).
ColorEntry* ZI_ComposedBackground(DidDevice* device, ZI_Sheet* sheet);
// The colour the sheet's objects are drawn in (null entry: none), taken into the composed sheet.
int ZI_SheetRemapColor(ZI_Sheet* composedSheet, ZI_Sheet* sheet, ZI_Window* window, ColorEntry** entry);
