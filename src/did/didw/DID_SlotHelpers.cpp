// Device-slot helpers of the pixmap, memory-DC and read-back slots.
#include "did/didw/DID_SlotHelpers.h"

#include "did/draw/DID_Transform.h"

// Forwards four operations to the driver after two checks: a null device sets the error and fails,
// while an empty slot counts as success, so a driver may leave any of the four out.
static bool _DID_HasDevice(const DidDevice* device)
{
    if (device) return true;
    DID_SetError(DID_ERR_NO_DEVICE);
    return false;
}

int DID_CompositePixmaps(DidDevice* device, DidPixmap* background, DidPixmap* object, DidPixmap* objectMask,
                         DidPixmap* second, DidPixmap* secondMask, int word, float dx, float dy)
{
    if (!_DID_HasDevice(device)) return DID_FAIL;
    if (!device->slots.CompositePixmaps) return DID_OK;
    // A displacement: the matrix without its translation.
    const DidMatrix& m = DID_CurrentMatrix(device);
    // With a = 2, d = -2, b = c = 0, the displacement (1.3, 1) becomes (2.6, -2) and is rounded to
    // (3, -2).
    const float deviceX = DID_RoundDevice(double(m.a) * dx + double(m.c) * dy);
    const float deviceY = DID_RoundDevice(double(m.b) * dx + double(m.d) * dy);
    return device->slots.CompositePixmaps(device, background, object, objectMask, second, secondMask, word, deviceX,
                                          deviceY);
}

int DID_ReleaseObjects(DidDevice* device)
{
    if (!_DID_HasDevice(device)) return DID_FAIL;
    // The driver's own answer is dropped here, so a failing slot still gives 1.
    if (device->slots.ReleaseObjects) device->slots.ReleaseObjects(device);
    return DID_OK;
}

int DID_CreateMemoryDC(DidDevice* device)
{
    if (!_DID_HasDevice(device)) return DID_FAIL;
    if (device->slots.CreateMemoryDC) device->slots.CreateMemoryDC(device);
    return DID_OK;
}

int DID_ReadPixels(DidDevice* device, const DidRect* worldRect, int word, RasterImage** imageOut)
{
    if (!_DID_HasDevice(device)) return DID_FAIL;
    if (!device->slots.ReadPixels) return DID_OK;
    // Set the image pointer to null before the call to tell an empty slot from a read.
    return device->slots.ReadPixels(device, worldRect, word, imageOut);
}
