// Transforms, clipping, off-screen drawing, targets and the pass-through operations.
#include "did/draw/DID_Transform.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// World window and segment transforms use the window state for kinds 0, 2, 3 and 4 and the
// off-screen state for every other kind.
static bool _DID_UsesWindowState(int kind)
{
    return kind == DID_TARGET_WINDOW || kind == DID_TARGET_PIXMAP_BLACK || kind == DID_TARGET_PIXMAP_BACKGROUND ||
           kind == DID_TARGET_PIXMAP_WHITE;
}

// A device size in whole pixels: sizes beyond the 32-bit range (an off-screen area of a huge
// extent or resolution) are held at its ends, and a size of no value counts as none.
static int32_t _DID_PixelCount(float size)
{
    // Tested first, because NaN fails both range checks below and its conversion to an integer
    // would be undefined.
    if (std::isnan(size)) return 0;
    // Fractions are cut towards zero: 99.9 gives 99 and -0.5 gives 0. The work is in double
    // because a float cannot hold 2147483647 exactly.
    const double whole = std::trunc(static_cast<double>(size));
    if (whole >= 2147483647.0) return INT32_MAX;
    if (whole <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(whole);
}

// Records the error itself, so callers only have to return their own failure value.
static bool _DID_CheckDevice(const DidDevice* device)
{
    if (device) return true;
    DID_SetError(DID_ERR_NO_DEVICE);
    return false;
}

// Hands out the live matrix, so writing through the reference changes the device. Any selector
// other than the off-screen one means the window matrix.
static DidMatrix& _DID_Current(DidDevice* device)
{
    return device->currentMatrix == DID_MATRIX_OFFSCREEN ? device->offscreenMatrix : device->windowMatrix;
}

const DidMatrix& DID_CurrentMatrix(const DidDevice* device)
{
    return device->currentMatrix == DID_MATRIX_OFFSCREEN ? device->offscreenMatrix : device->windowMatrix;
}

// An unknown selector falls back to the window's world clips, so the result is never null.
static DidRect* _DID_ClipList(DidDevice* device, int selector)
{
    switch (selector) {
    case DID_CLIPS_WINDOW_SEGMENT: return device->windowSegmentClips;
    case DID_CLIPS_OFFSCREEN_WORLD: return device->offscreenWorldClips;
    case DID_CLIPS_OFFSCREEN_SEGMENT: return device->offscreenSegmentClips;
    default: return device->windowWorldClips;
    }
}

// The pointer leads to the device's own list, not a copy, and its contents change with the next
// clip or segment call. The device must not be null here; the const_cast only serves the lookup,
// and nothing is written.
const DidRect* DID_ActiveClips(const DidDevice* device, int* countOut)
{
    if (countOut) *countOut = device->activeClipCount;
    return _DID_ClipList(const_cast<DidDevice*>(device), device->activeClips);
}

static DidPair _DID_RoundPair(DidPair p)
{
    return DidPair{DID_RoundDevice(p.x), DID_RoundDevice(p.y)};
}

// ---- conversions ----

int DID_WorldToDevice(DidDevice* device, DidPair* point)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!point) return DID_FAIL;
    const DidMatrix& m = DID_CurrentMatrix(device);
    // Both coordinates are read before either is written, since the new y still needs the old x.
    // Holding them as doubles keeps the sums in double until the rounding.
    const double x = point->x, y = point->y;
    point->x = DID_RoundDevice(m.a * x + m.c * y + m.e);
    point->y = DID_RoundDevice(m.b * x + m.d * y + m.f);
    return DID_OK;
}

// Goes by inverseMatrix, which DID_SetWorldWindow renews only for window-state targets. Segment
// and off-screen transforms therefore play no part in the answer, and it is not rounded.
int DID_DeviceToWorld(DidDevice* device, DidPair* point)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!point) return DID_FAIL;
    *point = DID_MatrixApply(device->inverseMatrix, point->x, point->y);
    return DID_OK;
}

int DID_WorldVectorToDevice(DidDevice* device, DidPair* pair)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!pair) return DID_FAIL;
    // The translation e is left out, because a vector has a length and direction but no place.
    const DidMatrix& m = DID_CurrentMatrix(device);
    pair->x = DID_RoundDevice(static_cast<double>(m.a) * pair->x + static_cast<double>(m.c) * pair->y);
    return DID_OK;
}

// For world width 100 around (50, 50) on a 200 by 100 device, s is 2, d is -2, e is 100 - 100 = 0
// and f is 50 + 100 = 150. The world centre then lands at (100, 50), the middle of the device.
int DID_WindowToViewport(float worldWidth, DidPair worldCentre, float deviceWidth, float deviceHeight,
                         DidMatrix* matrixOut)
{
    // A width that is not positive (NaN included) leaves the matrix as it was.
    if (!(worldWidth > 0.0f) || !matrixOut) return DID_OK;
    // One scale taken from the width serves both axes, so shapes keep their proportions; the
    // height only places the centre.
    const float s = deviceWidth / worldWidth;
    // Still a success, with the matrix untouched. A caller that needs a fresh matrix has to test
    // for this case itself, as DID_SetWorldWindow does.
    if (s == 0.0f) return DID_OK;
    matrixOut->a = s;
    matrixOut->b = 0.0f;
    matrixOut->c = 0.0f;
    // Negative because world y grows upwards and device y downwards.
    matrixOut->d = -s;
    matrixOut->e = deviceWidth / 2.0f - s * worldCentre.x;
    matrixOut->f = deviceHeight / 2.0f + s * worldCentre.y;
    return DID_OK;
}

// The identity is the answer for a missing device and for a driver that offers no transform; only
// the first counts as a failure.
int DID_GetTransform(DidDevice* device, DidMatrix* matrixOut)
{
    if (!matrixOut) return DID_FAIL;
    *matrixOut = DID_IdentityMatrix();
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!device->slots.GetTransform) return DID_OK;
    return device->slots.GetTransform(device, matrixOut);
}

int DID_GetZoomFactor(const DidZoomQuery* query, float* factorOut)
{
    if (!factorOut) return DID_FAIL;
    *factorOut = 1.0f;
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!query || !(query->imagePixels > 0.0) || !(query->imageWorldWidth > 0.0) || !(query->viewWidth > 0.0) ||
        !(query->pixelWidth > 0.0))
        return DID_FAIL;
    // An image of 1000 pixels over 10 world units has 100 per unit. A view of 10 units over 500
    // pixels has 50 per unit, so the factor is 2.
    const double imagePerWorld = query->imagePixels / query->imageWorldWidth;
    const double devicePerWorld = query->pixelWidth / query->viewWidth;
    const double factor = imagePerWorld / devicePerWorld;
    // Extreme inputs can still overflow or vanish in the divisions. The upper bound lies within
    // float range, so the conversion below stays finite.
    if (!std::isfinite(factor) || !(factor > 0.0) || factor > 1.0e30) return DID_FAIL;
    *factorOut = static_cast<float>(factor);
    return DID_OK;
}

// ---- world window and segments ----

int DID_SetWorldWindow(DidDevice* device, float worldWidth, DidPair worldCentre, float deviceWidth,
                       float deviceHeight, const DidRect* clip, int reset)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    // These values are stored even when the sizes turn out to give no usable scale and the
    // matrices stay as they were.
    device->worldWindowWidth = worldWidth;
    device->worldWindowCentre[0] = worldCentre.x;
    device->worldWindowCentre[1] = worldCentre.y;
    device->deviceWidth = deviceWidth;
    device->deviceHeight = deviceHeight;
    const bool windowState = _DID_UsesWindowState(device->targetKind);

    // Only the value 1 replaces the clips, leaving a single rectangle in force. With any other
    // value the present clips stay.
    if (reset == 1) {
        DidRect rect;
        if (clip) {
            rect = *clip;
        } else {
            // The pixel size of the target is renewed only on a reset without a clip of the
            // caller's.
            device->targetWidth = _DID_PixelCount(deviceWidth);
            device->targetHeight = _DID_PixelCount(deviceHeight);
            // The whole visible world area; a zero device width shows no height.
            const double h = deviceWidth != 0.0f ? deviceHeight * static_cast<double>(worldWidth) / deviceWidth / 2.0 : 0.0;
            // World width 100 around (50, 50) on a 200 by 100 device gives h = 100 * 100 / 200 / 2
            // = 25, so the rectangle runs from (0, 25) to (100, 75).
            rect.x1 = static_cast<float>(worldCentre.x - worldWidth / 2.0);
            rect.y1 = static_cast<float>(worldCentre.y - h);
            rect.x2 = static_cast<float>(worldCentre.x + worldWidth / 2.0);
            rect.y2 = static_cast<float>(worldCentre.y + h);
        }
        if (windowState) {
            device->windowWorldClips[0] = rect;
            device->activeClips = DID_CLIPS_WINDOW_WORLD;
        } else {
            device->offscreenWorldClips[0] = rect;
            device->activeClips = DID_CLIPS_OFFSCREEN_WORLD;
        }
        device->activeClipCount = 1;
    }

    DidMatrix m;
    // Repeats the tests of DID_WindowToViewport, which answers success without filling m in these
    // cases; going on would store a matrix that was never computed.
    if (!(worldWidth > 0.0f) || deviceWidth / worldWidth == 0.0f) return DID_OK;
    DID_WindowToViewport(worldWidth, worldCentre, deviceWidth, deviceHeight, &m);

    if (!windowState) {
        // The current and the base matrix start out equal, which drops any segment transform. The
        // inverse is left alone here, so DID_DeviceToWorld keeps answering for the window.
        device->offscreenMatrix = m;
        device->offscreenBaseMatrix = m;
        device->currentMatrix = DID_MATRIX_OFFSCREEN;
        return DID_OK;
    }
    device->windowMatrix = m;
    device->windowBaseMatrix = m;
    const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
    // The determinant is -s * s, so a scale below about 0.0003 counts as not invertible and the
    // previous inverse stays in place.
    if (std::fabs(det) >= 1e-7) {
        DidMatrix& inv = device->inverseMatrix;
        inv.a = static_cast<float>(m.d / det);
        inv.b = static_cast<float>(-m.b / det);
        inv.c = static_cast<float>(-m.c / det);
        inv.d = static_cast<float>(m.a / det);
        // For a 2, d -2, e 0 and f 150 the determinant is -4, which gives inverse d -0.5 and f 75.
        // Device y 50 then goes back to -25 + 75 = 50.
        inv.e = static_cast<float>((static_cast<double>(m.c) * m.f - static_cast<double>(m.d) * m.e) / det);
        inv.f = static_cast<float>((static_cast<double>(m.b) * m.e - static_cast<double>(m.a) * m.f) / det);
    }
    device->currentMatrix = DID_MATRIX_WINDOW;
    return DID_OK;
}

// Puts the segment in front of the base matrix and carries the world clips into segment
// coordinates. Both start from the base state, so a second call replaces the first segment instead
// of adding to it.
int DID_SetSegmentTransform(DidDevice* device, const DidMatrix* segment, const DidMatrix* inverseSegment)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!segment || !inverseSegment) return DID_FAIL;
    const bool windowState = _DID_UsesWindowState(device->targetKind);
    const DidMatrix& B = windowState ? device->windowBaseMatrix : device->offscreenBaseMatrix;
    const DidMatrix& S = *segment;
    DidMatrix& current = _DID_Current(device);
    // Built apart from the device's matrix, so a caller may even pass the current matrix as the
    // segment: it is read in full before it is overwritten.
    DidMatrix out;
    out.a = S.a * B.a + S.b * B.c;
    out.b = S.a * B.b + S.b * B.d;
    out.c = S.c * B.a + S.d * B.c;
    out.d = S.c * B.b + S.d * B.d;
    // The segment's shift is scaled by the base: a move of 10 along x under a base scale of 2 adds
    // 20 to the device position.
    out.e = S.e * B.a + S.f * B.c + B.e;
    out.f = S.e * B.b + S.f * B.d + B.f;
    // Must be stored before the clips are applied below, because DID_ApplyClipRects maps them
    // through the current matrix.
    current = out;

    DidRect* world = windowState ? device->windowWorldClips : device->offscreenWorldClips;
    DidRect* carried = windowState ? device->windowSegmentClips : device->offscreenSegmentClips;
    int count = device->activeClipCount;
    if (count > DID_MAX_CLIPS) count = DID_MAX_CLIPS;
    for (int i = 0; i < count; ++i) {
        // Drawing now happens in segment coordinates, so the clips it is tested against must be
        // too. The segment matrix later cancels this inverse, and the driver gets the same device
        // area as before.
        const DidPair c1 = DID_MatrixApply(*inverseSegment, world[i].x1, world[i].y1);
        const DidPair c2 = DID_MatrixApply(*inverseSegment, world[i].x2, world[i].y2);
        carried[i] = DidRect{c1.x, c1.y, c2.x, c2.y};
    }
    // DID_ActiveClips now yields the carried list. The world list stays unchanged as the source
    // for the next segment.
    device->activeClips = windowState ? DID_CLIPS_WINDOW_SEGMENT : DID_CLIPS_OFFSCREEN_SEGMENT;
    return DID_ApplyClipRects(device, carried, count);
}

// ---- clip rectangles ----

void DID_SetClipRects(DidDevice* device, const DidRect* rects, int count)
{
    if (!_DID_CheckDevice(device)) return;
    // An empty or null list leaves the clips in force as they are; it does not remove them.
    if (count <= 0 || !rects) return;
    // Rectangles beyond the limit are dropped without an error, which keeps the copies below
    // within their arrays.
    if (count > DID_MAX_CLIPS) count = DID_MAX_CLIPS;
    const bool offscreen = device->targetKind == DID_TARGET_OFFSCREEN;
    DidRect* list = offscreen ? device->offscreenWorldClips : device->windowWorldClips;
    // Copy first: the caller may hand in the list itself.
    DidRect copy[DID_MAX_CLIPS];
    std::memcpy(copy, rects, sizeof(DidRect) * count);
    std::memcpy(list, copy, sizeof(DidRect) * count);
    // World clips take over again from any list carried into a segment.
    device->activeClips = offscreen ? DID_CLIPS_OFFSCREEN_WORLD : DID_CLIPS_WINDOW_WORLD;
    device->activeClipCount = count;
    DID_ApplyClipRects(device, list, count);
}

void DID_SetClipRect(DidDevice* device, float x1, float y1, float x2, float y2)
{
    const DidRect rect{x1, y1, x2, y2};
    DID_SetClipRects(device, &rect, 1);
}

// Reports the first world clip of the window whatever target or segment is active. Either output
// may be null.
int DID_GetClipRect(DidDevice* device, DidPair* corner1Out, DidPair* corner2Out)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    const DidRect& r = device->windowWorldClips[0];
    if (corner1Out) *corner1Out = DidPair{r.x1, r.y1};
    if (corner2Out) *corner2Out = DidPair{r.x2, r.y2};
    return DID_OK;
}

// Hands the rectangles to the driver in device coordinates and leaves the device's stored lists
// alone; the callers update those first.
int DID_ApplyClipRects(DidDevice* device, const DidRect* rects, int count)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (count < 1 || !rects) return DID_FAIL;
    if (count > DID_MAX_CLIPS) count = DID_MAX_CLIPS;
    if (!device->slots.ClipRects) return DID_OK;
    const DidMatrix& m = DID_CurrentMatrix(device);
    // For targets other than the off-screen one, negative device coordinates are raised to 0: a
    // left edge at -12 becomes 0.
    const bool raise = device->targetKind != DID_TARGET_OFFSCREEN;
    DidRect out[DID_MAX_CLIPS];
    for (int i = 0; i < count; ++i) {
        // The corners keep their order and are not sorted. Under a 2, d -2 and f 150 the clip (0,
        // 25) to (100, 75) becomes (0, 100) to (200, 0), so y1 is the larger one.
        DidPair c1 = _DID_RoundPair(DID_MatrixApply(m, rects[i].x1, rects[i].y1));
        DidPair c2 = _DID_RoundPair(DID_MatrixApply(m, rects[i].x2, rects[i].y2));
        out[i] = DidRect{c1.x, c1.y, c2.x, c2.y};
        if (raise) {
            if (out[i].x1 < 0.0f) out[i].x1 = 0.0f;
            if (out[i].y1 < 0.0f) out[i].y1 = 0.0f;
            if (out[i].x2 < 0.0f) out[i].x2 = 0.0f;
            if (out[i].y2 < 0.0f) out[i].y2 = 0.0f;
        }
    }
    return device->slots.ClipRects(device, out, count);
}

// ---- off-screen drawing ----

// The window matrix and window world clips back in force, target kind 0.
static void _DID_BackToWindowState(DidDevice* device)
{
    // Only the selection changes. The window's matrix and rectangles were not touched by the
    // off-screen setup, so nothing has to be computed again.
    device->currentMatrix = DID_MATRIX_WINDOW;
    device->activeClips = DID_CLIPS_WINDOW_WORLD;
    device->targetKind = DID_TARGET_WINDOW;
}

int DID_BeginOffscreen(DidDevice* device, DidPair corner1, DidPair corner2, float resolution)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    // Refused only when both sides are shorter than 0.001; an area that is thin in one direction
    // passes this test.
    if (std::fabs(corner2.x - corner1.x) < 0.001f && std::fabs(corner2.y - corner1.y) < 0.001f)
        return DID_Fail(DID_ERR_ZERO_RECT);
    // The negated form refuses NaN as well as values below 1.
    if (!(resolution >= 1.0f)) return DID_Fail(DID_ERR_BAD_RESOLUTION);
    // Comes after the argument checks, so bad arguments are reported even without driver support,
    // and before any state is switched.
    if (!device->slots.BeginOffscreen) return DID_OK;

    const DidPair centre{corner1.x + (corner2.x - corner1.x) / 2.0f, corner1.y + (corner2.y - corner1.y) / 2.0f};
    // Measured with the window's base matrix, so neither a segment transform nor the current
    // target affects the size.
    const DidPair d1 = _DID_RoundPair(DID_MatrixApply(device->windowBaseMatrix, corner1.x, corner1.y));
    const DidPair d2 = _DID_RoundPair(DID_MatrixApply(device->windowBaseMatrix, corner2.x, corner2.y));
    const float width = (d2.x - d1.x) * resolution;
    // Device y falls as world y rises, hence the swapped order. Corners (0, 25) and (100, 75)
    // mapped to (0, 100) and (200, 0) give 200 by 100, and 600 by 300 at resolution 3.
    const float height = (d1.y - d2.y) * resolution;

    // Set before DID_SetWorldWindow, which picks the state to write by this kind; otherwise it
    // would overwrite the window's matrices.
    device->targetKind = DID_TARGET_OFFSCREEN;
    int answer = DID_SetWorldWindow(device, corner2.x - corner1.x, centre, width, height, nullptr, 1);
    if (answer == DID_OK) {
        answer = device->slots.BeginOffscreen(device, corner1, corner2, resolution, width, height);
        if (answer == DID_OK) return DID_OK;
    }
    // Reached when the window setup or the driver fails, so a failed start does not leave the
    // device marked as off-screen.
    _DID_BackToWindowState(device);
    return answer;
}

int DID_EndOffscreen(DidDevice* device)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    // Saved first, because the return to the window state overwrites it. That return happens even
    // when the call then reports that no off-screen drawing was under way.
    const int previousKind = device->targetKind;
    _DID_BackToWindowState(device);
    if (previousKind == DID_TARGET_WINDOW) return DID_Fail(DID_ERR_NOT_OFFSCREEN);
    if (!device->slots.EndOffscreen) return DID_OK;
    return device->slots.EndOffscreen(device);
}

// Unlike DID_EndOffscreen, this accepts a device that is already in the window state.
int DID_ReleaseDCs(DidDevice* device)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    _DID_BackToWindowState(device);
    if (!device->slots.ReleaseDCs) return DID_OK;
    return device->slots.ReleaseDCs(device);
}

// Both devices are checked before anything changes. Only the source goes back to its window state;
// the target keeps its own.
int DID_CopyOffscreen(DidDevice* device, DidDevice* target, DidPair point, float width, float height)
{
    if (!_DID_CheckDevice(device) || !_DID_CheckDevice(target)) return DID_FAIL;
    _DID_BackToWindowState(device);
    if (!device->slots.CopyOffscreen) return DID_OK;
    return device->slots.CopyOffscreen(device, target, point, width, height);
}

// ---- targets and pixmaps ----

int DID_SelectTarget(DidDevice* device, void* handle, int kind)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!device->slots.SelectTarget) return DID_OK;
    const int answer = device->slots.SelectTarget(device, handle, kind);
    // Recorded only once the driver has accepted the target, since the kind decides which matrix
    // and clips later calls use. Without a driver slot nothing is recorded.
    if (answer == DID_OK) {
        device->targetKind = kind;
        device->targetHandle = handle;
    }
    return answer;
}

int DID_GetTarget(DidDevice* device, void** handleOut, int* kindOut)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (handleOut) *handleOut = device->targetHandle;
    if (kindOut) *kindOut = device->targetKind;
    return DID_OK;
}

int DID_CreatePixmap(DidDevice* device, float x1, float y1, float x2, float y2, DidPixmap** pixmapOut)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (pixmapOut) *pixmapOut = nullptr;
    const DidMatrix& m = DID_CurrentMatrix(device);
    const DidPair c1 = _DID_RoundPair(DID_MatrixApply(m, x1, y1));
    const DidPair c2 = _DID_RoundPair(DID_MatrixApply(m, x2, y2));
    // Compared after rounding, so corners that differ in the world but fall on the same device
    // column or row fail here.
    if (c1.x == c2.x || c1.y == c2.y) return DID_FAIL;
    // A success that leaves the pixmap null, so callers must test the pointer as well as the
    // answer.
    if (!device->slots.CreatePixmap) return DID_OK;
    return device->slots.CreatePixmap(device, c1.x, c1.y, c2.x, c2.y, pixmapOut);
}

void DID_FreePixmap(DidDevice* device, DidPixmap* pixmap)
{
    if (!_DID_CheckDevice(device)) return;
    if (device->slots.FreePixmap) device->slots.FreePixmap(device, pixmap);
}

int DID_ClearRect(DidDevice* device, DidPair corner1, DidPair corner2)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    const DidMatrix& m = DID_CurrentMatrix(device);
    const DidPair c1 = _DID_RoundPair(DID_MatrixApply(m, corner1.x, corner1.y));
    const DidPair c2 = _DID_RoundPair(DID_MatrixApply(m, corner2.x, corner2.y));
    if (!device->slots.ClearRect) return DID_OK;
    return device->slots.ClearRect(device, c1, c2);
}

// A driver without this operation counts as success, as in DID_Flush.
int DID_Erase(DidDevice* device)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    return device->slots.Erase ? device->slots.Erase(device) : DID_OK;
}

int DID_Flush(DidDevice* device)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    return device->slots.Flush ? device->slots.Flush(device) : DID_OK;
}

int DID_AttachDC(DidDevice* device, void* dc, int mode)
{
    // Checked like the other slot operations, so that a window without a device or driver
    // does not bring the program down.
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!device->slots.AttachDC) return DID_OK;
    return device->slots.AttachDC(device, dc, mode);
}

int DID_SetWindow(DidDevice* device, void* window, void* dc, int makeCurrent)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    // Here a missing driver slot is a failure, unlike in DID_AttachDC. The driver's own result is
    // not passed on.
    if (!device->slots.SetWindow) return DID_FAIL;
    device->slots.SetWindow(device, window, dc, makeCurrent);
    return DID_OK;
}

// Answers success in every case and records no error. Without a device or slot paletteOut is not
// written, so the caller should set it beforehand.
int DID_GetPalette(DidDevice* device, void** paletteOut)
{
    if (device && device->slots.GetPalette) device->slots.GetPalette(device, paletteOut);
    return DID_OK;
}

// ---- colours and flags ----

int DID_SetBackground(DidDevice* device, int red, int green, int blue, int flag)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!device->slots.SetBackground) return DID_OK;
    // Off-screen drawing passes on a zero flag whatever the caller asked for, as the text drawing
    // does.
    if (device->targetKind == DID_TARGET_OFFSCREEN) flag = 0;
    const int answer = device->slots.SetBackground(device, red, green, blue, flag);
    // Stored only after the driver has taken the colour, so a refused colour does not show up in
    // DID_GetBackground.
    if (answer == DID_OK) {
        device->backgroundColor[0] = red;
        device->backgroundColor[1] = green;
        device->backgroundColor[2] = blue;
    }
    return answer;
}

void DID_GetBackground(DidDevice* device, int32_t colourOut[3])
{
    if (!colourOut) return;
    // Without a device the answer is 0, 0, 0, and no error is recorded.
    for (int i = 0; i < 3; ++i) colourOut[i] = device ? device->backgroundColor[i] : 0;
}

int DID_SetColorOverride(DidDevice* device, int flag, const int32_t* colour)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    // A null colour keeps the one set before, so the override can be switched off and on again
    // without losing it.
    device->colorOverride = flag;
    if (colour)
        for (int i = 0; i < 3; ++i) device->overrideColor[i] = colour[i];
    return DID_OK;
}

void DID_GetColorOverride(DidDevice* device, int* flagOut, int32_t colourOut[3])
{
    // The outputs stay unwritten without a device, unlike in DID_GetBackground.
    if (!device) return;
    if (flagOut) *flagOut = device->colorOverride;
    if (colourOut)
        for (int i = 0; i < 3; ++i) colourOut[i] = device->overrideColor[i];
}

int DID_SetShowExtents(DidDevice* device, int flag)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    // Any nonzero flag is stored as 1. The text drawing reads it to decide whether to frame a
    // text's extent.
    device->showExtents = flag != 0 ? 1 : 0;
    return DID_OK;
}

// A missing device gives 0 without recording an error, so this can be asked before a device
// exists.
int DID_GetDepth(DidDevice* device)
{
    return device ? device->depth : 0;
}

int DID_GetBitonalFlag(DidDevice* device)
{
    return device ? device->bitonalOption : 0;
}
