// The window-system side of prompts: the filters that let menus, tool bars and caption buttons
// end a prompt, the pointer clip, the cursor that
// follows the pointer, and the prompt's side of snapping.
#include <cmath>
#include <cstdlib>

#include "did/didw/DIDW_Event.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Window.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/prompt/ZC_PromptFeedback.h"
#include "zc/prompt/ZC_PromptKeys.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/snap/ZC_Snap.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

// The values are those of the Windows messages of the same names. The non-client presses are
// judged by the frame test, the client presses by the button test, and the menu messages without
// the pointer's position.
constexpr UINT _ZC_WM_NCLBUTTONDOWN = 161, _ZC_WM_NCRBUTTONDOWN = 164, _ZC_WM_NCMBUTTONDOWN = 167;
constexpr UINT _ZC_WM_SYSCOMMAND = 274, _ZC_WM_INITMENU = 278, _ZC_WM_INITMENUPOPUP = 279,
               _ZC_WM_MENUSELECT = 287;
constexpr UINT _ZC_WM_LBUTTONDOWN = 513, _ZC_WM_RBUTTONDOWN = 516, _ZC_WM_MBUTTONDOWN = 519;
constexpr int _ZC_HOST_CONTROL_ID = 805;
constexpr const char* _ZC_TOOLBOX_PROPERTY = "toolbox";

// Left and top edges count as inside, right and bottom do not: in a window from 100 to 200, x =
// 100 is in and x = 200 is out. A null or destroyed handle answers false, so callers need not
// check theirs.
bool _ZC_InWindow(HWND window, POINT screen) {
    RECT rect{};
    if (!window || !IsWindow(window) || !GetWindowRect(window, &rect)) return false;
    return screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom;
}

// IsChild is false for the window itself, hence the separate equality test; it does accept
// descendants at any depth. Two null handles do not count as the same window.
bool _ZC_SameOrChild(HWND parent, HWND window) {
    return parent && window && (parent == window || IsChild(parent, window));
}

bool _ZC_IsMagnifierWindow(const WindowState* state, HWND window) {
    return state->windowData && _ZC_SameOrChild(state->windowData->magnifierFrame, window);
}

bool _ZC_AuthorLike() {
    const int kind = ZC_GetApplicationKind();
    return kind == ZC_APP_AUTHOR || kind == ZC_APP_SPARVEL;
}

// The pointer's present screen position decides, not the window that got the message. The
// magnifier frame is tested first, so where it lies over the tool bar a press answers 0.
int _ZC_ButtonPressAnswer(const WindowState* state) {
    POINT screen{};
    GetCursorPos(&screen);
    const RuntimeWindowData* data = state->windowData;
    if (!data) return 0;
    if (data->magnifierFrame && _ZC_InWindow(data->magnifierFrame, screen)) return 0;
    if (_ZC_InWindow(data->toolBar, screen)) return 1;
    if (_ZC_AuthorLike() && data->hostWindow && _ZC_InWindow(GetDlgItem(data->hostWindow, _ZC_HOST_CONTROL_ID), screen))
        return 1;
    return 0;
}

// A press on the frame: in the menu and tool bar band under the caption, or on the caption buttons.
int _ZC_FramePressAnswer(const WindowState* state, HWND window) {
    if (_ZC_IsMagnifierWindow(state, window)) return 0;
    POINT screen{};
    GetCursorPos(&screen);
    RECT frame{};
    if (!GetWindowRect(window, &frame)) return 0;
    RECT canvas{};
    const HWND canvasHandle = state->windowData ? state->windowData->canvas : nullptr;
    // The band ends where the canvas begins, or at the frame's bottom when there is no usable
    // canvas. With frame.top 100, a caption height of 23 and canvas.top 170, presses at y 123 to
    // 169 answer 1.
    const LONG canvasTop = canvasHandle && GetWindowRect(canvasHandle, &canvas) ? canvas.top : frame.bottom;
    const LONG captionBottom = frame.top + GetSystemMetrics(SM_CYCAPTION);
    if (screen.y >= captionBottom && screen.y < canvasTop && screen.x >= frame.left && screen.x < frame.right) return 1;
    // The second area is a square in the frame's top right corner, one caption button wide: with
    // frame.right 800 and a side of 30 it takes x 770 to 799.
    const int side = GetSystemMetrics(SM_CXSIZE);
    return screen.x >= frame.right - side && screen.x < frame.right && screen.y >= frame.top &&
                   screen.y < frame.top + side
               ? 1
               : 0;
}

int _ZC_FilterAnswer(const WindowState* state, HWND window, UINT message) {
    // Toolbox windows are settled before the switch: a left press answers 1 wherever it falls, and
    // other messages, menu ones included, answer 0.
    if (_ZC_AuthorLike() && GetPropA(window, _ZC_TOOLBOX_PROPERTY))
        return message == _ZC_WM_LBUTTONDOWN ? 1 : 0;
    switch (message) {
    case _ZC_WM_SYSCOMMAND:
    case _ZC_WM_INITMENU:
    case _ZC_WM_INITMENUPOPUP:
    case _ZC_WM_MENUSELECT: return _ZC_IsMagnifierWindow(state, window) ? 0 : 1;
    case _ZC_WM_LBUTTONDOWN:
    case _ZC_WM_RBUTTONDOWN:
    case _ZC_WM_MBUTTONDOWN: return _ZC_ButtonPressAnswer(state);
    case _ZC_WM_NCLBUTTONDOWN:
    case _ZC_WM_NCRBUTTONDOWN:
    case _ZC_WM_NCMBUTTONDOWN: return _ZC_FramePressAnswer(state, window);
    default: return 0;
    }
}

// GetClientRect answers in client coordinates and ClipCursor wants screen coordinates, so both
// corners are converted first. The clip lasts until ClipCursor is called again. The result is 0
// without a canvas or when the clip is refused.
int _ZC_ClipPointer(void* record) {
    const auto* holder = static_cast<const LocatorHolder*>(record);
    if (!holder || !holder->canvas) return 0;
    RECT client{};
    GetClientRect(holder->canvas, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    ClientToScreen(holder->canvas, &corners[0]);
    ClientToScreen(holder->canvas, &corners[1]);
    const RECT screen{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return ClipCursor(&screen) ? 1 : 0;
}

// Nothing in this system asks for a busy cursor to be shown later, so the mark stays clear.
int g_busyPending = 0;
ZI_Window* g_busyWindow = nullptr;
int _ZC_RedrawCheck(void*) {
    if (g_busyPending && g_busyWindow) {
        ZC_SetCursor(g_busyWindow, ZC_CURSOR_BUSY);
        g_busyPending = 0;
    }
    return 0;
}

// ---- the prompt's side of snapping ----

int _ZC_SnapInputPending(void*) { return AppHook_InputPending(); }

void _ZC_SnapMarker(void* argument, int x1, int y1, int x2, int y2) {
    AppHook_RubberRectangle(argument, x1, y1, x2, y2);
}

void _ZC_SnapMessage(void* argument, const char* text) {
    AppHook_ShowMessageLine(static_cast<PromptState*>(argument)->window, text ? text : "");
}

// While a snap is in force the read-out shows the snapped point, which can differ from the place
// under the pointer.
void _ZC_SnapReadOut(void* argument) {
    auto* prompt = static_cast<PromptState*>(argument);
    const DidPair world = prompt->snap.mode != ZC_SNAP_NONE
                              ? prompt->snap.keyPoint
                              : ZC_PromptToWorld(prompt, prompt->pointer);
    ZC_DisplayCoords(prompt->window, prompt, world, prompt->snap.mode);
}

void _ZC_SnapCollect(void* argument, DidPair centre, float halfSize, SnapScene* scene) {
    void* container = nullptr;
    ZC_GetActiveObject(static_cast<PromptState*>(argument)->window, &container);
    if (container) ZC_CollectSnapScene(container, centre, halfSize, scene);
}

}  // namespace

// Moves the newest point without changing how many there are. The world point, its device copy and
// the last-point pair change together, since relative read-outs measure from lastWorld. The device
// slot is checked by itself because that array may be shorter than pointCount.
void ZC_ReplaceLastPromptPoint(PromptState* prompt, DidPair world) {
    if (!prompt || prompt->points.empty()) return;
    prompt->points.back() = world;
    const DidPair device = ZC_PromptToDevice(prompt, world);
    if (prompt->pointCount >= 1 && static_cast<size_t>(prompt->pointCount) <= prompt->devicePoints.size())
        prompt->devicePoints[prompt->pointCount - 1] = device;
    prompt->lastWorld = world;
    prompt->lastDevice = device;
}

// Fills the record through which the snap code sees the prompt. It starts from defaults, so fields
// whose source is absent, such as the grid without a window state, keep those. The argument field
// is the prompt's own address, which the callbacks cast back, so the record must not be used after
// the prompt is gone.
int ZC_PromptSnapSide(PromptState* prompt, SnapPromptSide* side) {
    if (!prompt || !side || !prompt->window) return 0;
    WindowState* state = ZC_GetWindowState(prompt->window);
    *side = SnapPromptSide{};
    side->allowsSnap = prompt->snapAllowed;
    side->pointerX = static_cast<int32_t>(prompt->pointer.x);
    side->pointerY = static_cast<int32_t>(prompt->pointer.y);
    if (prompt->locator) {
        side->locatorX = prompt->locator->x;
        side->locatorY = prompt->locator->y;
        side->locatorWidth = prompt->locator->width;
        side->locatorHeight = prompt->locator->height;
    }
    side->deviceOrigin = ZC_PromptToWorld(prompt, DidPair{0.0f, 0.0f});
    const DidPair oneRight = ZC_PromptToWorld(prompt, DidPair{1.0f, 0.0f});
    // One pixel's size is the distance between the world images of (0, 0) and (1, 0). Using both
    // components keeps it right in a rotated view: a difference of (0.03, 0.04) gives 0.05.
    side->worldPerPixel = std::hypot(oneRight.x - side->deviceOrigin.x, oneRight.y - side->deviceOrigin.y);
    // The negated comparison sends a NaN to 1 as well as a zero.
    if (!(side->worldPerPixel > 0.0f)) side->worldPerPixel = 1.0f;
    // Used as an index, pointCount names the slot after the accepted points, that of the point
    // still being placed. When the array has no such slot the pointer stands in.
    const size_t current = static_cast<size_t>(prompt->pointCount);
    side->currentWorld = ZC_PromptToWorld(
        prompt, current < prompt->devicePoints.size() ? prompt->devicePoints[current] : prompt->pointer);
    side->shiftHeld = (prompt->flags & ZC_PROMPT_FLAG_SHIFT) ? 1 : 0;
    side->pointsEntered = prompt->pointCount;
    // A drag's origin is not a point to snap the drag to.
    if (prompt->promptType != ZC_PROMPT_DRAG_SELECTION) side->enteredPoints = prompt->points;
    side->readOut = prompt->readout;
    if (state) {
        side->gridOriginX = state->gridOriginX;
        side->gridOriginY = state->gridOriginY;
        side->gridSpacingX = state->gridSpacingX;
        side->gridSpacingY = state->gridSpacingY;
        side->gridShown = state->gridShown;
    }
    side->argument = prompt;
    side->inputPending = _ZC_SnapInputPending;
    side->toggleMarker = _ZC_SnapMarker;
    side->showMessage = _ZC_SnapMessage;
    side->readOutCoordinates = _ZC_SnapReadOut;
    side->collect = _ZC_SnapCollect;
    return 1;
}

// The record must be the PromptState. An answer of 1 first presses tool button 0 on the prompt's
// canvas; without a locator or a window state the answer is 0.
int ZC_InputMessageFilter(EventSource*, ToolkitEvent* event, void* record) {
    auto* prompt = static_cast<PromptState*>(record);
    if (!event || !prompt || !prompt->locator) return 0;
    const HWND window = static_cast<HWND>(event->window);
    WindowState* state = ZC_GetWindowState(prompt->window);
    if (!window || !state) return 0;
    const int answer = _ZC_FilterAnswer(state, window, event->message);
    if (answer == 1) ZC_PressToolButton(prompt->locator->canvas, 0);
    return answer;
}

int ZC_InputFilterTest(EventSource*, ToolkitEvent*, void* record) {
    const auto* prompt = static_cast<const PromptState*>(record);
    return prompt && prompt->exitCode == ZC_PROMPT_ABORTED ? 1 : 0;
}

// The record here is the WindowState, not the PromptState that the two filters above take.
// WindowFromPoint finds the topmost window, so one that covers the canvas brings the normal cursor
// back.
int ZC_CursorFollowUp(EventSource*, ToolkitEvent* event, void* record) {
    auto* state = static_cast<WindowState*>(record);
    if (!event || !state || !state->prompt.locator) return 0;
    POINT screen{event->x, event->y};
    if (event->window) ClientToScreen(static_cast<HWND>(event->window), &screen);
    const bool overCanvas = WindowFromPoint(screen) == state->prompt.locator->canvas;
    ZC_SetCursorKind(&state->prompt, overCanvas ? state->prompt.cursorKind : ZC_CURSOR_NORMAL);
    return 0;
}

// Sets four entries of the shared hook table and leaves the rest alone. ZC_CursorFollowUp is not
// among them.
void ZC_FillPromptHooks() {
    AppHooks* h = ZC_GetAppHooks();
    h->InputMessageFilter = ZC_InputMessageFilter;
    h->InputFilterTest = ZC_InputFilterTest;
    h->ClipPointer = _ZC_ClipPointer;
    h->RedrawCheck = _ZC_RedrawCheck;
}
