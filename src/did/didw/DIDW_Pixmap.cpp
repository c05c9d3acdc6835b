// Off-screen drawing into a bitmap and its copy to another device (the magnifier), pixmaps (fill
// patterns, drawing targets, animation frames) with their masked compositing, and the small slot
// operations around DCs. Every handle the driver releases is cleared at once, and a DC that
// someone else gave the driver is never deleted by it.
#include "did/didw/DIDW_Driver.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/ERR_Error.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"

// Deletes the off-screen DC and its bitmap and forgets their size. The DC is deleted only when
// it is the driver's own: not the base DC, nor `windowDC` (the second window's, released apart).
static void _DIDW_DropOffscreen(DidwDriverRecord* record, HDC windowDC)
{
    // Without a window, DIDW_BeginOffscreen puts the base DC into `secondWindowDC`, so both
    // comparisons are needed to keep a borrowed DC alive here.
    if (record->offscreenDC && record->offscreenDC != record->baseDC && record->offscreenDC != windowDC) {
        DIDW_ClearDCObjects(record->offscreenDC);
        DeleteDC(record->offscreenDC);
    }
    record->offscreenDC = nullptr;
    // The bitmap goes after its DC, because GDI does not delete a bitmap that is still selected
    // into a DC.
    if (record->offscreenBitmap) DeleteObject(record->offscreenBitmap);
    record->offscreenBitmap = nullptr;
    record->offscreenWidth = record->offscreenHeight = 0;
}

// Selects the shared palette, when there is one, into a DC as a background palette.
static void _DIDW_BackgroundPalette(DidDevice* device, HDC dc)
{
    // No palette is an ordinary case, and the DC then keeps its default one. TRUE asks for a
    // background palette, so realizing it maps onto the colours already in use and does not take
    // them from the foreground window.
    void* palette = nullptr;
    if (DIDW_GetPalette(device, &palette) != DID_OK) return;
    SelectPalette(dc, static_cast<HPALETTE>(palette), TRUE);
    RealizePalette(dc);
}

// Redirects drawing into a new bitmap: the old off-screen pair is dropped, a DC and bitmap are
// made to match the second window, and `currentDC` is pointed at them. The drawing calls use
// `currentDC`, so they need no change. DIDW_EndOffscreen points them back, and DIDW_CopyOffscreen
// reads the bitmap.
int DIDW_BeginOffscreen(DidDevice* device, DidPair /*corner1*/, DidPair /*corner2*/, float /*resolution*/,
                        float widthF, float heightF)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    // Converting a NaN, an infinity or a huge float to int is undefined, so the size is checked
    // and clamped first. A size that ends as 0 gives no bitmap, and the call fails below with the
    // out-of-memory error.
    const int width = std::isfinite(widthF) ? int(std::clamp(widthF, 0.0f, 1e6f)) : 0;
    const int height = std::isfinite(heightF) ? int(std::clamp(heightF, 0.0f, 1e6f)) : 0;
    // A DC set earlier by DIDW_SetWindow is used as it is. Otherwise the second window defaults to
    // the main one, and with no window at all the base DC stands in.
    if (!record->secondWindowDC) {
        if (!record->secondWindow) record->secondWindow = record->window;
        record->secondWindowDC = record->secondWindow ? GetDC(record->secondWindow) : record->baseDC;
    }
    // A bitmap of an earlier off-screen drawing gives way to the new one.
    _DIDW_DropOffscreen(record, record->secondWindowDC);
    const HDC dc = CreateCompatibleDC(record->secondWindowDC);
    // The bitmap is made from the window's DC, not from the new memory DC: a fresh memory DC holds
    // a one-by-one monochrome bitmap, and a bitmap compatible with it would be monochrome too.
    const HBITMAP bitmap = dc && width > 0 && height > 0 ? CreateCompatibleBitmap(record->secondWindowDC, width, height)
                                                         : nullptr;
    if (!bitmap) {
        if (dc) DeleteDC(dc);
        return DID_Fail(DID_ERR_NO_MEMORY);
    }
    SelectObject(dc, bitmap);
    record->offscreenDC = dc;
    record->offscreenBitmap = bitmap;
    record->currentDC = dc;
    DIDW_RealizePalette(device);
    SetBkColor(dc, record->background);
    // The rectangle reaches one pixel past the bitmap on each side, so no edge row or column keeps
    // undefined content. For 100 by 50 it runs from -1,-1 to 101,51.
    DIDW_PaintRect(dc, -1, -1, width + 1, height + 1, record->background);
    record->offscreenWidth = width;
    record->offscreenHeight = height;
    // The target size follows the bitmap while drawing goes there; DIDW_DrawStrokeText skips
    // strokes by comparing with it.
    device->targetWidth = width;
    device->targetHeight = height;
    return DID_OK;
}

// Only the drawing target changes back. The off-screen DC and bitmap stay, so that
// DIDW_CopyOffscreen can still take pieces from them, until DIDW_ReleaseDCs or the next
// DIDW_BeginOffscreen drops them.
int DIDW_EndOffscreen(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    record->currentDC = record->baseDC;
    device->targetWidth = int32_t(device->deviceWidth);
    device->targetHeight = int32_t(device->deviceHeight);
    return DID_OK;
}

int DIDW_ReleaseDCs(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (record->secondWindowDC && record->secondWindowDC != record->baseDC) {
        DIDW_ClearDCObjects(record->secondWindowDC);
        ReleaseDC(record->secondWindow, record->secondWindowDC);
    }
    // The handle is kept after the field is cleared only as a value to compare with:
    // _DIDW_DropOffscreen must still recognise an off-screen DC equal to the one just released.
    const HDC released = record->secondWindowDC;
    record->secondWindowDC = nullptr;
    _DIDW_DropOffscreen(record, released);
    // `currentDC` may have been the off-screen DC that was just deleted, so it returns to the base
    // DC.
    record->currentDC = record->baseDC;
    return DID_OK;
}

// Records a window and DC supplied by the caller. With `makeCurrent` equal to 1 they also become
// the base that DIDW_EndOffscreen and DIDW_ReleaseDCs return to; with another value, drawing
// continues where it was.
int DIDW_SetWindow(DidDevice* device, void* window, void* dc, int makeCurrent)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    record->secondWindow = static_cast<HWND>(window);
    record->secondWindowDC = static_cast<HDC>(dc);
    if (makeCurrent == 1) {
        record->window = static_cast<HWND>(window);
        record->baseDC = static_cast<HDC>(dc);
        record->currentDC = static_cast<HDC>(dc);
    }
    return DID_OK;
}

// Copies the piece of the source's bitmap centred on `point` to the top left of the source's
// second window. Parts of the piece outside the bitmap are shown in the background colour.
int DIDW_CopyOffscreen(DidDevice* source, DidDevice* target, DidPair point, float widthF, float heightF)
{
    DidwDriverRecord* from = DIDW_NeedRecord(source);
    DidwDriverRecord* to = from ? DIDW_NeedRecord(target) : nullptr;
    if (!from || !to) return DID_FAIL;
    const int width = std::isfinite(widthF) ? int(std::clamp(widthF, -1e6f, 1e6f)) : 0;
    const int height = std::isfinite(heightF) ? int(std::clamp(heightF, -1e6f, 1e6f)) : 0;
    if (width <= 0 || height <= 0) return DID_Fail(DID_ERR_ZERO_RECT);
    if (!from->offscreenDC || !from->offscreenBitmap) return DID_Fail(DID_ERR_NOT_OFFSCREEN);
    // The target device keeps this DC as its current one after the call, even when the piece turns
    // out to lie wholly outside the bitmap.
    to->currentDC = from->secondWindowDC;
    if (!to->currentDC) return DID_FAIL;
    // The point is carried into bitmap pixels with the matrix saved for the off-screen drawing,
    // because the device's current matrix may have changed since.
    const DidMatrix& m = source->offscreenBaseMatrix;
    const int px = DIDW_Round(double(m.a) * point.x + double(m.c) * point.y + m.e);
    const int py = DIDW_Round(double(m.b) * point.x + double(m.d) * point.y + m.f);
    int left = px - width / 2, top = py - height / 2;
    int right = left + width, bottom = top + height;
    const int bitmapWidth = from->offscreenWidth, bitmapHeight = from->offscreenHeight;
    // A piece that misses the bitmap entirely counts as success and leaves the window as it was.
    if (right <= 0 || left >= bitmapWidth || bottom <= 0 || top >= bitmapHeight) return DID_OK;
    int destX = 0, destY = 0;
    bool cut = false;
    // What is cut off at the left or top moves the destination by the same amount, so the point
    // stays in the centre. With width 100 and px 30, left is -20 and right 80: columns 0 to 79 are
    // copied to x 20 onwards. A cut at the right or bottom only shortens the copy.
    if (left < 0) {
        destX = -left;
        left = 0;
        cut = true;
    }
    if (top < 0) {
        destY = -top;
        top = 0;
        cut = true;
    }
    if (right > bitmapWidth) {
        right = bitmapWidth;
        cut = true;
    }
    if (bottom > bitmapHeight) {
        bottom = bitmapHeight;
        cut = true;
    }
    // The background is painted only after a cut, since an uncut copy covers the whole area
    // anyway.
    if (cut) {
        COLORREF background = GetBkColor(from->secondWindowDC);
        if (background == CLR_INVALID) background = from->background;
        DIDW_PaintRect(to->currentDC, 0, 0, width + 1, height + 1, background);
    }
    BitBlt(to->currentDC, destX, destY, right - left, bottom - top, from->offscreenDC, left, top, SRCCOPY);
    return DID_OK;
}

// Makes a pixmap for the rectangle between two corners, filled with the background colour. The
// caller owns the result and gives it back through DIDW_FreePixmap. `*out` is null after each
// failure.
int DIDW_CreatePixmap(DidDevice* device, float x1, float y1, float x2, float y2, DidPixmap** out)
{
    if (out) *out = nullptr;
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record || !out) return DID_FAIL;
    const int rx1 = DIDW_Round(x1), ry1 = DIDW_Round(y1), rx2 = DIDW_Round(x2), ry2 = DIDW_Round(y2);
    // The differences are taken in 64 bits, because two int coordinates of opposite sign can
    // differ by more than an int holds. The absolute value lets the corners come in either order;
    // equal x or y values give an empty size and fail below.
    const int64_t width = std::llabs(int64_t(rx2) - rx1), height = std::llabs(int64_t(ry1) - ry2);
    const HDC reference = record->baseDC ? record->baseDC : record->currentDC ? record->currentDC : record->secondDC;
    if (!reference || width <= 0 || height <= 0 || width * height > GDI_MAX_SURFACE_PIXELS)
        return DID_Fail(DID_ERR_NO_MEMORY);
    auto* pixmap = new (std::nothrow) DidPixmap{};
    auto* block = new (std::nothrow) DidwPixmapBlock{};
    const HDC dc = pixmap && block ? CreateCompatibleDC(reference) : nullptr;
    const HBITMAP bitmap = dc ? CreateCompatibleBitmap(reference, int(width), int(height)) : nullptr;
    // Each step runs only if the one before succeeded, so a missing bitmap stands for a failure of
    // any of them. Deleting a null pointer does nothing, which lets one branch clean up after all.
    if (!bitmap) {
        if (dc) DeleteDC(dc);
        delete block;
        delete pixmap;
        return DID_Fail(DID_ERR_NO_MEMORY);
    }
    _DIDW_BackgroundPalette(device, dc);
    SelectObject(dc, bitmap);
    SetMapMode(dc, GetMapMode(reference));
    SetBkColor(dc, record->background);
    // With a null pen, Rectangle draws no border and ends one pixel earlier at the right and
    // bottom. For width 10 the call from -1 to 11 therefore fills -1 to 9, which covers columns 0
    // to 9.
    SelectObject(dc, GetStockObject(NULL_PEN));
    const HBRUSH brush = CreateSolidBrush(record->background);
    // The brush stays selected in the pixmap's DC after the return, so it must not be deleted
    // here.
    if (brush) SelectObject(dc, brush);
    Rectangle(dc, -1, -1, int(width) + 1, int(height) + 1);
    block->memoryDC = dc;
    block->bitmap = bitmap;
    pixmap->memoryDC = dc;
    // The origin takes x from the first corner and y from the second, not the smaller of each.
    // Corners 10,90 and 50,20 give origin 10,20, width 40 and height 70.
    pixmap->x = float(rx1);
    pixmap->y = float(ry2);
    pixmap->width = float(width);
    pixmap->height = float(height);
    pixmap->block = block;
    *out = pixmap;
    return DID_OK;
}

int DIDW_FreePixmap(DidDevice* device, DidPixmap* pixmap)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record || !pixmap) return DID_FAIL;
    if (pixmap->block) {
        // A target that goes away must not stay the DC everything draws into.
        if (record->currentDC == pixmap->block->memoryDC) record->currentDC = record->baseDC;
        // The DC is deleted before the bitmap it holds, for the same reason as in
        // _DIDW_DropOffscreen.
        DIDW_ClearDCObjects(pixmap->block->memoryDC);
        DeleteDC(pixmap->block->memoryDC);
        DeleteObject(pixmap->block->bitmap);
        delete pixmap->block;
    }
    delete pixmap;
    return DID_OK;
}

// A pixmap can take part in a copy only with a memory DC to read from; a null pixmap or one
// without a block is left out.
static bool _DIDW_Usable(const DidPixmap* pixmap) { return pixmap && pixmap->block && pixmap->block->memoryDC; }

// Masked copy: the mask cuts a hole (SRCAND), the pixmap fills it (SRCPAINT).
static void _DIDW_Masked(HDC dc, int x, int y, const DidPixmap* pixmap, const DidPixmap* mask)
{
    // Black mask pixels clear the target and white ones keep it. The pixmap must be black outside
    // its shape, since SRCPAINT ORs it in: 0 there leaves the kept pixels as they are. Both copies
    // start at the same point, each with its own size.
    BitBlt(dc, x, y, int(mask->width), int(mask->height), mask->block->memoryDC, 0, 0, SRCAND);
    BitBlt(dc, x, y, int(pixmap->width), int(pixmap->height), pixmap->block->memoryDC, 0, 0, SRCPAINT);
}

// Builds one animation frame in a temporary bitmap, background first, then the object, then the
// second pixmap, and copies it to the current DC in a single step, so the stages never show on the
// screen. Without a DC, a size or memory the frame is dropped and the call still returns DID_OK.
int DIDW_CompositePixmaps(DidDevice* device, DidPixmap* background, DidPixmap* object, DidPixmap* objectMask,
                          DidPixmap* second, DidPixmap* secondMask, int /*word*/, float dx, float dy)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (!record->baseDC || !record->currentDC) return DID_OK;
    const int width = int(device->deviceWidth), height = int(device->deviceHeight);
    if (width <= 0 || height <= 0) return DID_OK;
    // The offset moves only the object. Both parts are truncated before they are added: dx 1.6 and
    // x 2.7 give 3, not 4.
    const int objectX = int(std::trunc(dx)) + (object ? int(std::trunc(object->x)) : 0);
    const int objectY = int(std::trunc(dy)) + (object ? int(std::trunc(object->y)) : 0);
    const HDC dc = CreateCompatibleDC(record->baseDC);
    const HBITMAP bitmap = dc ? CreateCompatibleBitmap(record->currentDC, width, height) : nullptr;
    if (!bitmap) {
        if (dc) DeleteDC(dc);
        return DID_OK;
    }
    _DIDW_BackgroundPalette(device, dc);
    SelectObject(dc, bitmap);
    SetMapMode(dc, GetMapMode(record->currentDC));
    DIDW_PaintRect(dc, -1, -1, width + 1, height + 1, record->background);
    if (_DIDW_Usable(background))
        BitBlt(dc, int(background->x), int(background->y), int(background->width), int(background->height),
               background->block->memoryDC, 0, 0, SRCCOPY);
    if (_DIDW_Usable(object)) {
        // Without a usable mask the object is copied as a full opaque rectangle. The second pixmap
        // differs: it is drawn only when its mask is usable too.
        if (_DIDW_Usable(objectMask))
            _DIDW_Masked(dc, objectX, objectY, object, objectMask);
        else
            BitBlt(dc, objectX, objectY, int(object->width), int(object->height), object->block->memoryDC, 0, 0, SRCCOPY);
    }
    if (_DIDW_Usable(second) && _DIDW_Usable(secondMask)) _DIDW_Masked(dc, int(second->x), int(second->y), second, secondMask);
    BitBlt(record->currentDC, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return DID_OK;
}

int DIDW_CreateMemoryDC(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record || !record->baseDC) return DID_FAIL;
    // The base DC was checked first, so a call that fails for lack of one leaves the existing
    // memory DC in place. Past that check the old DC is released before its field is overwritten.
    DIDW_ReleaseObjects(device);
    record->memoryDC = CreateCompatibleDC(record->baseDC);
    return record->memoryDC ? DID_OK : DID_FAIL;
}

// Clearing the field makes a repeated call harmless, and DIDW_CreateMemoryDC relies on this when
// there is no earlier DC.
int DIDW_ReleaseObjects(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (record->memoryDC) {
        DIDW_ClearDCObjects(record->memoryDC);
        DeleteDC(record->memoryDC);
        record->memoryDC = nullptr;
    }
    return DID_OK;
}

// The window paints its own background: SendMessageA returns only after the window procedure has
// handled the message, so drawing that follows lands on the erased surface. The current DC travels
// as the message's WPARAM.
int DIDW_Erase(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_Record(device);
    if (!record || !record->window) return DID_Fail(DID_ERR_NO_DEVICE);
    if (record->currentDC)
        SendMessageA(record->window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(record->currentDC), 0);
    return DID_OK;
}

int DIDW_Flush(DidDevice* device)
{
    // Drawing on a window reaches the screen now; an off-screen picture has nothing to show yet.
    const DidwDriverRecord* record = DIDW_Record(device);
    // WindowFromDC gives null for a memory DC, which is how an off-screen target is told from a
    // window. GdiFlush carries out the calls that GDI has batched for this thread.
    if (record && record->currentDC && WindowFromDC(record->currentDC)) GdiFlush();
    return DID_OK;
}
