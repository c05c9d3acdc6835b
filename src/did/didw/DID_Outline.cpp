// The drawing layer's slots of the outline builder's operation table.
#include "did/didw/DID_Outline.h"
#include "did/didw/DID_SlotHelpers.h"
#include "did/draw/DID_Region.h"
#include "did/draw/DID_Transform.h"

// Lets the outline builder reach the drawing layer through function pointers that know only void
// pointers and plain numbers. Each adapter casts its handles back to the drawing layer's types and
// forwards the call, and DID_FillOutlineServices stores the adapters in the builder's table. No
// state is kept here, so pixmaps, regions and masks belong to the caller until it hands them to
// the matching free slot.
static DidDevice* _DID_Device(void* device) { return static_cast<DidDevice*>(device); }
static RegionRecord* _DID_Region(void* region) { return static_cast<RegionRecord*>(region); }

static int _DID_OutlineCreatePixmap(void* device, const float box[4], void** pixmap)
{
    // A typed local is needed because a void** cannot be passed as a DidPixmap**. It is copied out
    // whatever the answer, so the caller sees null if the call set nothing.
    DidPixmap* made = nullptr;
    const int answer = DID_CreatePixmap(_DID_Device(device), box[0], box[1], box[2], box[3], &made);
    *pixmap = made;
    return answer;
}

static void _DID_OutlineFreePixmap(void* device, void* pixmap)
{
    DID_FreePixmap(_DID_Device(device), static_cast<DidPixmap*>(pixmap));
}

static int _DID_OutlineGetTarget(void* device, void** target, int32_t* kind)
{
    // The int local bridges to the slot's int32_t and is copied out even when the call fails.
    int k = 0;
    const int answer = DID_GetTarget(_DID_Device(device), target, &k);
    *kind = k;
    return answer;
}

static int _DID_OutlineSelectTarget(void* device, void* target, int32_t kind)
{
    return DID_SelectTarget(_DID_Device(device), target, kind);
}

static void _DID_OutlineGetBackground(void* device, int32_t rgb[3]) { DID_GetBackground(_DID_Device(device), rgb); }

static int _DID_OutlineSetBackground(void* device, int32_t red, int32_t green, int32_t blue)
{
    return DID_SetBackground(_DID_Device(device), red, green, blue, 0);
}

// Converts one point with a conversion of the drawing layer; its answer.
static int _DID_OutlineConvert(int (*convert)(DidDevice*, DidPair*), void* device, float* x, float* y)
{
    // Both coordinates are read and written in place. The write-back does not depend on the
    // answer, so callers must check it before using them.
    DidPair point{*x, *y};
    const int answer = convert(_DID_Device(device), &point);
    *x = point.x;
    *y = point.y;
    return answer;
}

static int _DID_OutlineWorldToDevice(void* device, float* x, float* y)
{
    return _DID_OutlineConvert(&DID_WorldToDevice, device, x, y);
}

static int _DID_OutlineDeviceToWorld(void* device, float* x, float* y)
{
    return _DID_OutlineConvert(&DID_DeviceToWorld, device, x, y);
}

static int _DID_OutlineReadPixels(void* device, const float box[4], RasterImage** image)
{
    const DidRect rect{box[0], box[1], box[2], box[3]};
    *image = nullptr;
    return DID_ReadPixels(_DID_Device(device), &rect, 2, image);
}

static void* _DID_OutlineRegion(const float* points, int32_t count) { return RGN_FromPoints(points, count, 0); }
static int _DID_OutlineRegionIsEmpty(void* region) { return RGN_IsEmpty(_DID_Region(region)); }
static void _DID_OutlineRegionBox(void* region, float box[4]) { RGN_GetBox(_DID_Region(region), box); }
static void _DID_OutlineRegionOffset(void* region, float dx, float dy) { RGN_Offset(_DID_Region(region), dx, dy); }

// The ContourMask only borrows the bytes of the RegionMask returned in handle, so it stays valid
// until that handle is freed. With RGNW_RegionMask behind the call, a 10 by 5 box gives a 12 by 7
// mask with a zero border, and the box's first pixel is byte 1 * 12 + 1 = 13.
static int _DID_OutlineRegionMask(void* region, ContourMask* mask, void** handle)
{
    RegionMask* made = nullptr;
    const int answer = RGN_RegionMask(_DID_Region(region), &made);
    *handle = made;
    // On failure the caller's mask is left untouched.
    if (answer != RGN_MASK_OK) return answer;
    // Success without a mask counts as empty, which keeps the next line from dereferencing null.
    if (!made) return RGN_MASK_EMPTY;
    *mask = ContourMask{made->width, made->height, made->bytes.data()};
    return RGN_MASK_OK;
}

static void _DID_OutlineFreeMask(void* handle) { RGN_FreeMask(static_cast<RegionMask*>(handle)); }
static void _DID_OutlineFreeRegion(void* region) { RGN_Free(_DID_Region(region)); }

// Overwrites all sixteen slots assigned below; services must not be null.
void DID_FillOutlineServices(OutlineServices* services)
{
    services->CreatePixmap = &_DID_OutlineCreatePixmap;
    services->FreePixmap = &_DID_OutlineFreePixmap;
    services->GetTarget = &_DID_OutlineGetTarget;
    services->SelectTarget = &_DID_OutlineSelectTarget;
    services->GetBackground = &_DID_OutlineGetBackground;
    services->SetBackground = &_DID_OutlineSetBackground;
    services->WorldToDevice = &_DID_OutlineWorldToDevice;
    services->DeviceToWorld = &_DID_OutlineDeviceToWorld;
    services->ReadPixels = &_DID_OutlineReadPixels;
    services->RegionFromPoints = &_DID_OutlineRegion;
    services->RegionIsEmpty = &_DID_OutlineRegionIsEmpty;
    services->RegionBox = &_DID_OutlineRegionBox;
    services->RegionOffset = &_DID_OutlineRegionOffset;
    services->RegionMask = &_DID_OutlineRegionMask;
    services->FreeMask = &_DID_OutlineFreeMask;
    services->FreeRegion = &_DID_OutlineFreeRegion;
}
