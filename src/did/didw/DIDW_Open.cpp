// Opening and closing the GDI driver on a device, its slot table, and the small helpers every
// operation of the driver shares (the record, the rounding, the world-to-device mapping).
#include "did/didw/DIDW_Driver.h"

#include <cmath>
#include <new>

#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"
#include "platform/user/USR_Window.h"

// Answers null for a null device as well as for one without an open driver, and sets no error.
// Callers that must report the lack use DIDW_NeedRecord.
DidwDriverRecord* DIDW_Record(const DidDevice* device)
{
    return device ? static_cast<DidwDriverRecord*>(device->driverRecord) : nullptr;
}

// Same look-up as DIDW_Record, but a null answer has already set the error, so callers just return
// DID_FAIL.
DidwDriverRecord* DIDW_NeedRecord(const DidDevice* device)
{
    DidwDriverRecord* record = DIDW_Record(device);
    if (!record) DID_SetError(DID_ERR_NO_DRIVER_RECORD);
    return record;
}

// matrixOut may be null; the call then only tells whether the driver is open.
int DIDW_GetTransform(DidDevice* device, DidMatrix* matrixOut)
{
    if (!DIDW_Record(device)) return DID_Fail(DID_ERR_NO_DRIVER_RECORD);
    if (matrixOut) *matrixOut = DID_CurrentMatrix(device);
    return DID_OK;
}

// Takes the cell data as an untyped pointer, the form in which the slot passes it.
static int _DIDW_FreeCellDataSlot(DidDevice* device, void* cellData) { return DIDW_FreeCellData(device, cellData); }

static void _DIDW_FillSlots(DidDriverSlots& s)
{
    // Clearing first leaves no entry of an earlier driver behind. It also wipes the Close entry
    // that DIDW_Open set in advance, so the list has to set it again.
    s = DidDriverSlots{};
    s.CreatePixmap = DIDW_CreatePixmap;
    s.CompositePixmaps = DIDW_CompositePixmaps;
    s.DrawArc = DIDW_DrawArc;
    s.DrawExtentBox = DIDW_DrawExtentBox;
    s.DrawPointMarks = DIDW_DrawPointMarks;
    s.FreeCellData = _DIDW_FreeCellDataSlot;
    s.CopyCellData = DIDW_CopyCellData;
    s.Erase = DIDW_Erase;
    s.ReleaseObjects = DIDW_ReleaseObjects;
    s.EndOffscreen = DIDW_EndOffscreen;
    s.BeginOffscreen = DIDW_BeginOffscreen;
    s.FreePixmap = DIDW_FreePixmap;
    s.Close = DIDW_Close;
    s.ReleaseDCs = DIDW_ReleaseDCs;
    s.ClearRect = DIDW_ClearRect;
    s.Flush = DIDW_Flush;
    s.GetPalette = DIDW_GetPalette;
    s.RealizePalette = DIDW_RealizePalette;
    s.FillCells = DIDW_FillCells;
    s.DrawPolygonSet = DIDW_DrawPolygonSet;
    s.FillPolygon = DIDW_FillPolygon;
    s.DrawMarkers = DIDW_DrawMarkers;
    s.CanDrawImageClass = DIDW_CanDrawImageClass;
    s.DrawTileArray = DIDW_DrawTileArray;
    s.SetBackground = DIDW_SetBackground;
    s.ClipRect = DIDW_ClipRect;
    s.ClipRects = DIDW_ClipRects;
    s.AttachDC = DIDW_AttachDC;
    s.SelectTarget = DIDW_SelectTarget;
    s.SetWindow = DIDW_SetWindow;
    s.SetPenRGB = DIDW_SetPenRGB;
    s.SetPenColor = DIDW_SetPenColor;
    s.SetFillAttributes = DIDW_SetFillAttributes;
    s.CreateMemoryDC = DIDW_CreateMemoryDC;
    s.DrawStrokeText = DIDW_DrawStrokeText;
    s.DeletePalette = DIDW_DeletePalette;
    s.CopyOffscreen = DIDW_CopyOffscreen;
    s.DeviceColorMap = DIDW_DeviceColorMap;
    s.DrawImage = DIDW_DrawImage;
    s.ReadPixels = DIDW_ReadPixels;
    s.GetTransform = DIDW_GetTransform;
}

// The drawable size: the window's client rectangle, else (a memory surface) the DC's surface.
static void _DIDW_DrawableSize(HWND window, HDC dc, float* width, float* height)
{
    // A window whose client rectangle cannot be had falls through to the DC's own size, just like
    // a null window.
    RECT client{};
    if (window && GetClientRect(window, &client)) {
        *width = float(client.right - client.left + 1);
        *height = float(client.bottom - client.top + 1);
        return;
    }
    *width = float(GetDeviceCaps(dc, HORZRES));
    *height = float(GetDeviceCaps(dc, VERTRES));
}

// Builds the record in stages and attaches it before anything else can fail. After any failure
// past that point the caller still has to close the device, which copes with a partly filled
// record.
int DIDW_Open(DidDevice* device, HWND window, HDC dc, COLORREF background, int /*ignored*/, int /*maxColors*/)
{
    if (!device) return DID_Fail(DID_ERR_NO_DEVICE);
    auto* record = new (std::nothrow) DidwDriverRecord{};
    if (!record) return DID_Fail(DID_ERR_NO_MEMORY);
    device->driverRecord = record;
    // The record stays on the device even when the open goes no further, so closing frees it.
    device->slots.Close = DIDW_Close;
    // baseDC is still null here, which tells DIDW_Close that this device was never counted.
    if (!dc) return DID_FAIL;
    record->baseDC = dc;
    record->currentDC = dc;
    record->window = window;
    device->targetKind = DID_TARGET_WINDOW;
    _DIDW_DrawableSize(window, dc, &device->deviceWidth, &device->deviceHeight);
    device->targetWidth = int32_t(device->deviceWidth);
    device->targetHeight = int32_t(device->deviceHeight);
    device->bitonalOption = 1;
    device->depth = 8;
    // A device without RC_PALETTE shows colours directly and needs no palette.
    record->directColor = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) == 0;
    DIDW_RealizePalette(device);
    // Nothing returns between the setting of baseDC and this count, so DIDW_Close can take a set
    // baseDC as the sign that one count is owed. A new early return in between would upset the
    // balance.
    DIDW_CountDevice();
    // Only a two-colour device gets 2. Everything else gets 256, including deep devices, for which
    // NUMCOLORS answers -1.
    record->paletteSize = GetDeviceCaps(dc, NUMCOLORS) == 2 ? 2 : 256;
    record->imageDepthLimit = 8;
    record->background = background;
    // On failure the full slot table is not yet filled in, but Close already is.
    if (DIDW_CreateHatchBitmaps(record, DIDW_HATCH_COUNT) != DID_OK) return DID_FAIL;
    // Line style 1 gets round caps, style 3 round joins and style 4 bevelled joins; the other
    // styles keep flat caps and mitred joins.
    for (int i = 0; i < 10; ++i) {
        record->endCaps[i] = i == 1 ? PS_ENDCAP_ROUND : PS_ENDCAP_FLAT;
        record->joins[i] = i == 3 ? PS_JOIN_ROUND : i == 4 ? PS_JOIN_BEVEL : PS_JOIN_MITER;
    }
    _DIDW_FillSlots(device->slots);
    try {
        // Reserving only sets room aside; the vectors stay empty. Doing it here turns a lack of
        // memory into a failed open.
        record->deviceColors.reserve(static_cast<size_t>(record->paletteSize));
        record->scratch.reserve(DIDW_SCRATCH_POINTS);
        record->kinds.reserve(DIDW_SCRATCH_POINTS);
    } catch (const std::bad_alloc&) {
        return DID_Fail(DID_ERR_NO_MEMORY);
    }
    if (DIDW_InitPalette(record) != DID_OK) return DID_Fail(DID_ERR_NO_MEMORY);
    return DID_OK;
}

// Gives back what the driver holds while the record is still readable, then frees the record and
// empties the slots. A second call finds no record, sets the error and answers DID_FAIL.
int DIDW_Close(DidDevice* device)
{
    if (!device) return DID_Fail(DID_ERR_NO_DEVICE);
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    for (DidwHatch& hatch : record->hatches) {
        if (hatch.bitmap) DeleteObject(hatch.bitmap);
        // Cleared so that the later steps of closing cannot meet a deleted handle in the record.
        hatch.bitmap = nullptr;
    }
    // Off-screen drawing still under way gives its bitmap and DCs back first.
    if (record->secondWindowDC || record->offscreenDC || record->offscreenBitmap) DIDW_ReleaseDCs(device);
    DIDW_ReleaseColorMap(device);
    // Each stored device colour holds an entry that must be released before the list is emptied,
    // as clearing alone would only drop the pointers.
    for (DidwDeviceColor& colour : record->deviceColors) DIDW_ReleaseColor(colour.entry);
    record->deviceColors.clear();
    // A record whose open stopped before the device was counted must not uncount another's.
    if (record->baseDC) DIDW_UncountDevice();
    if (record->secondDC) {
        DIDW_ClearDCObjects(record->secondDC);
        // A DC obtained from a window goes back with ReleaseDC and that same window, so
        // record->window must still be the one it came from.
        ReleaseDC(record->window, record->secondDC);
        record->secondDC = nullptr;
    }
    if (record->memoryDC) {
        DIDW_ClearDCObjects(record->memoryDC);
        // The memory DC was created rather than borrowed from a window, hence DeleteDC. The
        // driver's objects are taken out beforehand.
        DeleteDC(record->memoryDC);
        record->memoryDC = nullptr;
    }
    // The base DC belongs to whoever opened the device; only the driver's objects leave it.
    if (record->baseDC) DIDW_ClearDCObjects(record->baseDC);
    delete record;
    // With the pointer null, later operations report a missing record instead of reaching freed
    // memory.
    device->driverRecord = nullptr;
    // This empties the Close slot too, so code calling through the slots must expect null entries
    // after a close.
    device->slots = DidDriverSlots{};
    return DID_OK;
}
