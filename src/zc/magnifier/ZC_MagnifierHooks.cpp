// The magnifier's window-system side: its dialog, the drawing device of the dialog's picture
// window, the bitmap that keeps the vector magnifier's picture and the copies between the two.
#include <algorithm>
#include <cmath>
#include <string>

#include "did/didw/DIDW_Driver.h"
#include "did/didw/DIDW_Event.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_Transform.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Display.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/magnifier/ZC_MagnifierInternal.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

// A picture passes between the dialog's picture window and a bitmap held in the window data.
// Opening makes the dialog, lets its size messages settle the picture's size, then attaches a
// device to the picture; a bitmap of that size is made separately. From then on redrawing draws
// through the device and ends by saving the picture into the bitmap together with its world
// corners, and painting puts the saved picture back, shifted to where those corners lie now. The
// hooks share the window state, the window data and g_magnifier. Most answer 0 or null when
// something they need is absent.
constexpr int kDialogExtraHeight = 50;  // the dialog is this much taller than the picture
constexpr int64_t kPixelsPerMegapixel = 1048576;

// The module's state: only one magnifier is open in the process, its window and the tool name
// it put aside.
struct MagnifierModuleState {
    // Set while a magnifier is being opened or is open; the dialog procedure finds its window
    // through it.
    ZI_Window* window = nullptr;
    std::string savedToolName;
};
MagnifierModuleState g_magnifier;

}  // namespace

ZI_Window* ZC_GetMagnifierWindow() { return g_magnifier.window; }

// Gives the window back the tool name its magnifier put aside, once.
static void _ZC_GiveBackTool(WindowState* state) {
    // The flag is what makes this happen once: a second pass would overwrite the tool name with
    // the string cleared below.
    if (!state || !state->magnifier.shown) return;
    state->magnifier.shown = 0;
    state->toolName = g_magnifier.savedToolName;
    g_magnifier.savedToolName.clear();
}

// Ends the dialog but frees neither the device nor the bitmap; those go in
// ZC_DestroyMagnifierDeviceHook. As the tool is given back here, the same step in
// ZC_CloseMagnifierWindowHook then finds shown at 0 and does nothing. Without a window state only
// the dialog is ended.
void ZC_CloseMagnifierDialog(HWND dialog) {
    ZI_Window* window = g_magnifier.window;
    WindowState* state = ZC_GetWindowState(window);
    if (state) {
        // The magnify prompt ends as aborted at its next event.
        ZC_AbortPrompt(window);
        // Detached, the device keeps its own context until it is destroyed with the magnifier.
        if (state->magnifier.device) DID_SetWindow(state->magnifier.device, nullptr, nullptr, 0);
        _ZC_GiveBackTool(state);
    }
    EndDialog(dialog, 0);
}

// The requested value, or the runtime's setting for -1 (no geometry: every value the setting).
static int _ZC_GeometryValue(const int32_t* geometry, int word, int setting) {
    // Each word is decided by itself: a geometry of 100, -1, 300, -1 mixes two requested values
    // with two settings. Zero counts as a request, while a position of -1 cannot be asked for.
    return geometry && geometry[word] != -1 ? geometry[word] : setting;
}

// Answers the dialog even when the magnifier device could not be made; the drawing hooks test
// magnifier.device for that case. width and height receive the picture's size, not the dialog's.
HWND ZC_OpenMagnifierWindowHook(ZI_Window* window, int32_t* width, int32_t* height, const int32_t* geometry) {
    WindowState* state = ZC_GetWindowState(window);
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!state || !data || !width || !height) return nullptr;
    // Must be set before the dialog exists: its WM_SIZE handler looks the window up here to store
    // the picture's width and height in the state.
    g_magnifier.window = window;
    ZC_RegisterMagnifierDialog();
    HWND dialog = CreateDialogParamA(GetModuleInstance(), MAKEINTRESOURCEA(ZC_MAGNIFIER_DIALOG), data->hostWindow,
                                     ZC_MagnifierDialogProc, reinterpret_cast<LPARAM>(window));
    if (!dialog) {
        g_magnifier.window = nullptr;
        return nullptr;
    }
    data->magnifierFrame = dialog;
    const int x = _ZC_GeometryValue(geometry, ZC_MAGNIFIER_GEOMETRY_X, ZC_GetMagnifierX());
    const int y = _ZC_GeometryValue(geometry, ZC_MAGNIFIER_GEOMETRY_Y, ZC_GetMagnifierY());
    const int w = _ZC_GeometryValue(geometry, ZC_MAGNIFIER_GEOMETRY_WIDTH, ZC_GetMagnifierWidth());
    const int h = _ZC_GeometryValue(geometry, ZC_MAGNIFIER_GEOMETRY_HEIGHT, ZC_GetMagnifierHeight());
    // The size change reaches the dialog procedure as WM_SIZE, which fits the picture, so the
    // picture's size is read only after this call.
    MoveWindow(dialog, x, y, w, h + kDialogExtraHeight, TRUE);
    ShowWindow(dialog, SW_SHOW);

    HWND picture = GetDlgItem(dialog, ZC_MAGNIFIER_PICTURE);
    data->magnifierPicture = picture;
    // Measured rather than taken from w and h, because the dialog's frame, caption and margins
    // take their share of the requested size.
    GetClientSize(picture, width, height);
    if (data->pictureDC) ReleaseDC(picture, data->pictureDC);
    data->pictureDC = picture ? GetDC(picture) : nullptr;
    // The window's device draws the raster magnifier's bitmap into the picture with a context of
    // its own, which it releases itself.
    if (state->device && picture) DID_SetWindow(state->device, picture, GetDC(picture), 0);
    state->magnifier.shown = 1;
    if (AppHook_CreateMagnifierDevice(state, data) && state->magnifier.device)
        DID_SetWindow(state->magnifier.device, picture, data->pictureDC, 1);
    // The name is kept before it is emptied; the window has no tool name while the magnifier is
    // shown, until _ZC_GiveBackTool restores it.
    g_magnifier.savedToolName = state->toolName;
    state->toolName.clear();
    return dialog;
}

// Needs the picture window and its context in the window data, which opening puts there first.
// Device and event source are stored together at the end, so a failed creation leaves no half-made
// pair in the state.
int ZC_CreateMagnifierDeviceHook(WindowState* state, RuntimeWindowData* data) {
    if (!state || !data || !data->magnifierPicture || !data->pictureDC) return 0;
    if (state->magnifier.device) ZC_DestroyMagnifierDeviceHook(state);
    DidDevice* device = nullptr;
    if (DID_CreateDevice(&device) != DID_OK || !device) return 0;
    // White serves when the window has no device; otherwise the magnifier takes over the window's
    // own background.
    int32_t colour[3] = {255, 255, 255};
    if (state->device) DID_GetBackground(state->device, colour);
    EventSource* source = nullptr;
    if (DIDW_Open(device, data->magnifierPicture, data->pictureDC, RGB(colour[0], colour[1], colour[2]), 0,
                  ZC_GetMaxColors()) != DID_OK ||
        EVS_NewWindowSource(data->magnifierPicture, &source) != EVS_OK || !source) {
        // Reached when either the opening or the event source fails. The device is still known
        // only to this method, so it has to be destroyed here.
        DID_DestroyDevice(device);
        return 0;
    }
    DID_SetBackground(device, colour[0], colour[1], colour[2], 0);
    state->magnifier.device = device;
    state->magnifier.eventSource = source;
    return 1;
}

// Clears the pointers and sizes along with the bitmaps, since a null magnifierBitmap is how
// _ZC_BitmapDC knows that no picture is saved.
static void _ZC_DeleteBitmaps(RuntimeWindowData* data) {
    if (data->magnifierBitmap) DeleteObject(static_cast<HGDIOBJ>(data->magnifierBitmap));
    if (data->secondBitmap) DeleteObject(static_cast<HGDIOBJ>(data->secondBitmap));
    data->magnifierBitmap = data->secondBitmap = nullptr;
    data->bitmapWidth = data->bitmapHeight = 0;
}

// The old bitmaps go before the new size is checked, so after an answer of 0 there is no saved
// picture, and painting and saving answer 0 too. The size comes from the state, where the dialog's
// resizing puts it.
int ZC_CreateMagnifierBitmapHook(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!state || !data) return 0;
    _ZC_DeleteBitmaps(data);
    const int32_t width = state->magnifier.width, height = state->magnifier.height;
    if (width < 1 || height < 1 || !data->pictureDC) return 0;
    // In 64 bits: the product of two large sizes overflows 32.
    if (int64_t(width) * height / kPixelsPerMegapixel > ZC_GetMagnifierMaxMegabytes()) return 0;
    // Made from the picture's context to get its colour format; a fresh memory context would give
    // a monochrome bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(data->pictureDC, width, height);
    if (!bitmap) return 0;
    data->magnifierBitmap = bitmap;
    // The bitmap's own size is kept because magnifier.width and height can change with the dialog
    // before a new bitmap is made.
    data->bitmapWidth = width;
    data->bitmapHeight = height;
    return 1;
}

int ZC_DeleteMagnifierBitmapHook(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!data) return 0;
    _ZC_DeleteBitmaps(data);
    return 1;
}

// A memory context holding the saved picture, with the magnifier device's palette; null when
// there is no bitmap. Deleted with _ZC_EndBitmapDC.
static HDC _ZC_BitmapDC(WindowState* state, RuntimeWindowData* data) {
    if (!data->magnifierBitmap || !data->pictureDC) return nullptr;
    HDC memory = CreateCompatibleDC(data->pictureDC);
    if (!memory) return nullptr;
    // A bitmap can be selected into only one context at a time, so this context must be ended
    // before the next one is made.
    SelectObject(memory, static_cast<HGDIOBJ>(data->magnifierBitmap));
    void* palette = nullptr;
    if (state->magnifier.device && DID_GetPalette(state->magnifier.device, &palette) == DID_OK && palette) {
        // Both ends of the later copy get the same palette, so that colour indexes mean the same
        // in each.
        SelectPalette(memory, static_cast<HPALETTE>(palette), TRUE);
        SelectPalette(data->pictureDC, static_cast<HPALETTE>(palette), TRUE);
    }
    return memory;
}

// Deletes the context only; the bitmap stays in the window data for the next use.
static void _ZC_EndBitmapDC(HDC memory) {
    SelectObject(memory, GetStockObject(DEFAULT_PALETTE));
    DeleteDC(memory);
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. A plain cast would cut
// towards zero and shift negative positions differently from positive ones.
static int _ZC_RoundHalfUp(float value) { return int(std::floor(double(value) + 0.5)); }

// Call it after the device has its new world window and before worldRect is replaced: the shift is
// the difference between the two.
int ZC_PaintMagnifierHook(ZI_Window* window, const float* worldRect) {
    WindowState* state = ZC_GetWindowState(window);
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!state || !data || !worldRect || !state->magnifier.device) return 0;
    HDC memory = _ZC_BitmapDC(state, data);
    if (!memory) return 0;
    // Where the saved picture's first corner lies in the picture as it is now.
    const DidMatrix& m = DID_CurrentMatrix(state->magnifier.device);
    // With a = 2, c = 0, e = -15 and a saved corner at world x 5, this gives -5: the picture moves
    // five pixels left and its last five columns remain to be drawn.
    const int x = _ZC_RoundHalfUp(m.a * worldRect[0] + m.c * worldRect[1] + m.e);
    const int y = _ZC_RoundHalfUp(m.b * worldRect[0] + m.d * worldRect[1] + m.f);
    BitBlt(data->pictureDC, x, y, data->bitmapWidth, data->bitmapHeight, memory, 0, 0, SRCCOPY);
    _ZC_EndBitmapDC(memory);
    return 1;
}

int ZC_RedrawMagnifierAreaHook(ZI_Window* window, DidPair point) {
    WindowState* state = ZC_GetWindowState(window);
    MagnifierView view;
    // The view is read last, once the state and device are known to exist.
    if (!state || !state->magnifier.device || !ZC_ReadMagnifierView(window, &view)) return 0;
    MagnifierState& magnifier = state->magnifier;
    const float worldWidth = ZC_MagnifiedWorldWidth(view, magnifier.factor, magnifier.width);
    // Written as a negation so that a NaN width is refused as well.
    if (!(worldWidth > 0.0f) || magnifier.height <= 0) return 0;
    DidDevice* device = magnifier.device;
    DID_SetWorldWindow(device, worldWidth, point, float(magnifier.width), float(magnifier.height), nullptr, 1);
    const float halfWidth = worldWidth / 2.0f;
    // Keeps the picture's proportions: a world width of 40 in a picture of 200 by 100 pixels gives
    // halves of 20 and 10, so a point at 50, 30 shows 30 to 70 across and 20 to 40 in height.
    const float halfHeight = halfWidth * float(magnifier.height) / float(magnifier.width);
    const DidPair minimum{point.x - halfWidth, point.y - halfHeight}, maximum{point.x + halfWidth, point.y + halfHeight};
    DID_ClearRect(device, minimum, maximum);
    ZI_DisplayArea(device, window, ZI_DISPLAY_KEEP_WORLD, 0, &minimum, &maximum, ZC_RedrawPoll);
    // Saves what was just drawn, so the next pointer move can shift it instead of drawing
    // everything again.
    return AppHook_RepaintMagnifier(window, point);
}

// Copies from the picture into the bitmap, the opposite way to ZC_PaintMagnifierHook, and records
// which part of the world the copy shows.
int ZC_RepaintMagnifierHook(ZI_Window* window, DidPair centre) {
    WindowState* state = ZC_GetWindowState(window);
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!state || !data || !state->magnifier.device) return 0;
    HDC memory = _ZC_BitmapDC(state, data);
    if (!memory) return 0;
    int32_t colour[3] = {255, 255, 255};
    DID_GetBackground(state->magnifier.device, colour);
    HBRUSH brush = CreateSolidBrush(RGB(colour[0], colour[1], colour[2]));
    const RECT all{0, 0, data->bitmapWidth, data->bitmapHeight};
    // The background goes in first, so pixels the copy below does not write do not keep an earlier
    // picture.
    if (brush) FillRect(memory, &all, brush);
    if (brush) DeleteObject(brush);
    BitBlt(memory, 0, 0, data->bitmapWidth, data->bitmapHeight, data->pictureDC, 0, 0, SRCCOPY);
    _ZC_EndBitmapDC(memory);
    MagnifierState& magnifier = state->magnifier;
    // Opposite corners in picture pixels, turned into world units by the device's current world
    // window. That must still be the one the picture was drawn with, or the next shift starts from
    // a wrong place.
    DidPair first{0.0f, 0.0f}, second{float(magnifier.width), float(magnifier.height)};
    DID_DeviceToWorld(magnifier.device, &first);
    DID_DeviceToWorld(magnifier.device, &second);
    magnifier.worldRect[0] = first.x;
    magnifier.worldRect[1] = first.y;
    magnifier.worldRect[2] = second.x;
    magnifier.worldRect[3] = second.y;
    // Changed only after a successful save, so centre and worldRect describe the same saved
    // picture.
    magnifier.centre = centre;
    return 1;
}

int ZC_CloseMagnifierWindowHook(ZI_Window* window) {
    HWND dialog = static_cast<HWND>(ZC_GetMagnifierDialogProperty(window));
    WindowState* state = ZC_GetWindowState(window);
    // A magnifier closed by its command rather than its dialog gives the tool back here.
    _ZC_GiveBackTool(state);
    if (RuntimeWindowData* data = ZC_GetWindowData(window)) {
        data->magnifierFrame = nullptr;
        data->magnifierPicture = nullptr;
    }
    // The dialog may already be gone by the time the magnifier is closed, hence the test.
    if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
    // Another window's magnifier keeps its entry when this window is closed.
    if (g_magnifier.window == window) g_magnifier.window = nullptr;
    return 1;
}

int ZC_MagnifierClosingHook(ZI_Window* window) {
    ZC_GetMagnifierDialogProperty(window);
    return 1;
}

int ZC_MagnifierFollowHook(ZI_Window* window, float) {
    ZC_GetMagnifierDialogProperty(window);
    return 1;
}

// The event source and device go before the picture's context, which the device was opened with.
// Each pointer is cleared after its release, so a repeated call finds nothing left to free.
int ZC_DestroyMagnifierDeviceHook(WindowState* state) {
    if (!state) return 0;
    MagnifierState& magnifier = state->magnifier;
    if (magnifier.eventSource) EVS_CloseWindowSource(magnifier.eventSource);
    if (magnifier.device) DID_DestroyDevice(magnifier.device);
    magnifier.eventSource = nullptr;
    magnifier.device = nullptr;
    if (RuntimeWindowData* data = state->windowData) {
        _ZC_DeleteBitmaps(data);
        if (data->pictureDC) ReleaseDC(data->magnifierPicture, data->pictureDC);
        data->pictureDC = nullptr;
    }
    return 1;
}

// Sets the magnifier's entries and leaves the rest of the table alone. The table is used without a
// null test, so it must exist by now.
void ZC_FillMagnifierHooks() {
    AppHooks& h = *ZC_GetAppHooks();
    h.OpenMagnifierWindow = ZC_OpenMagnifierWindowHook;
    h.CreateMagnifierDevice = ZC_CreateMagnifierDeviceHook;
    h.CreateMagnifierBitmap = ZC_CreateMagnifierBitmapHook;
    h.DeleteMagnifierBitmap = ZC_DeleteMagnifierBitmapHook;
    h.PaintMagnifier = ZC_PaintMagnifierHook;
    h.RedrawMagnifierArea = ZC_RedrawMagnifierAreaHook;
    h.RepaintMagnifier = ZC_RepaintMagnifierHook;
    h.CloseMagnifierWindow = ZC_CloseMagnifierWindowHook;
    h.MagnifierClosing = ZC_MagnifierClosingHook;
    h.MagnifierFollow = ZC_MagnifierFollowHook;
    h.DestroyMagnifierDevice = ZC_DestroyMagnifierDeviceHook;
}
