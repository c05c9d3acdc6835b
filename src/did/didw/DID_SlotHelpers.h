// The device-slot helpers through which the command language's animation and the image
// engine's outline tracer reach the driver's pixmap, memory-DC and read-back slots. Each answers
// 0 with 4002 when no device is given, and 1 without doing anything when the slot is empty.
#pragma once

#include "did/draw/DID_Device.h"

// Slot 1 with (dx, dy) in world units turned into a rounded device displacement; the slot's answer.
int DID_CompositePixmaps(DidDevice* device, DidPixmap* background, DidPixmap* object, DidPixmap* objectMask,
                         DidPixmap* second, DidPixmap* secondMask, int word, float dx, float dy);
// Slot 8; 1.
int DID_ReleaseObjects(DidDevice* device);
// Slot 35; 1.
int DID_CreateMemoryDC(DidDevice* device);
// Slot 42; the slot's answer (an empty slot leaves the image out value as it was).
int DID_ReadPixels(DidDevice* device, const DidRect* worldRect, int word, RasterImage** imageOut);
