// The runtime's per-window records and the lookups from window handles to toolkit windows.
#include "zc/window/ZC_Window.h"

#include <cstdlib>
#include <cstring>

#include "did/draw/DID_Region.h"
#include "did/draw/DID_Transform.h"
#include "menulang/ZC_MenuRecords.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/kernel/KRN_Error.h"
#include "platform/kernel/KRN_File.h"
#include "platform/kernel/KRN_Time.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/state/ZC_Globals.h"

namespace {
// The module's state: who frees the parts of a window's state that other rooms make, and the
// module instance and parent window the host gave at start-up.
struct WindowModuleState {
    // All callbacks start null. Modules that own such records fill them in through the pointer
    // from ZC_GetWindowStateReleasers, and the one table serves the states of all windows.
    WindowStateReleasers releasers;
    HINSTANCE moduleInstance = nullptr;
    HWND parentWindow = nullptr;
};
WindowModuleState g_windows;

// The menu definition's entry links go back to the window system one by one.
void _ZC_FreeMenuEntry(int isMenu, MenuEntryLink** entry, void* data) { AppHook_FreeMenuEntry(isMenu, entry, data); }
}  // namespace

// Words 0, 1, 10 and 11 are not assigned, so they keep the 0 of the array's initialiser.
// WindowState uses this as the default of its windowOptions member, so each new record starts with
// these values.
WindowOptions ZC_DefaultWindowOptions() {
    WindowOptions options;
    for (int i = 2; i <= 4; ++i) options.values[i] = 1;
    for (int i = 5; i <= 8; ++i) options.values[i] = -1;
    options.values[9] = 1;
    for (int i = 12; i <= 15; ++i) options.values[i] = -1;
    options.values[16] = 1;
    return options;
}

WindowStateReleasers* ZC_GetWindowStateReleasers() { return &g_windows.releasers; }

// Compares addresses only and never reads through the given pointer, so a pointer left over from a
// destroyed window may be passed. Before the toolkit has a state the answer is 0.
int ZC_IsLiveWindow(ZI_Window* window) {
    ToolkitState* toolkit = ZI_GetState();
    if (!window || !toolkit) return 0;
    for (const ZI_Window* w = toolkit->windows.first; w; w = w->next)
        if (w == window) return 1;
    return 0;
}

// On success the state owns windowData and ZC_DestroyWindowState deletes it. On a refusal only the
// state is freed here, and the caller still has windowData to dispose of, as NewRuntimeWindow
// does.
int ZC_NewWindowState(ZI_Window* window, RuntimeWindowData* windowData) {
    if (!window) return 0;
    auto* state = new WindowState();
    state->windowData = windowData;
    if (!AppHook_CreateWindowDevice(state, windowData)) {
        delete state;
        return 0;
    }
    // Attached only once the device exists, so ZC_GetWindowState cannot hand out a state whose
    // device was refused.
    ZI_SetWindowClientData(window, state);
    return 1;
}

// The liveness test comes first, so the toolkit is asked for client data only on a window it still
// lists. Nearly all operations below reach the record through here and so inherit this check.
WindowState* ZC_GetWindowState(ZI_Window* window) {
    if (!ZC_IsLiveWindow(window)) return nullptr;
    void* data = nullptr;
    if (ZI_GetWindowClientData(window, &data) != ZI_OK) return nullptr;
    return static_cast<WindowState*>(data);
}

RuntimeWindowData* ZC_GetWindowData(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    return state ? state->windowData : nullptr;
}

int ZC_IsRuntimeOwnedWindow(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    return data && data->ownedByRuntime == 1 ? 1 : 0;
}

// Frees the state and what hangs on it, but leaves the toolkit window itself in place. The device
// hook runs first, while the rest of the state is still intact.
void ZC_DestroyWindowState(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return;
    AppHook_DestroyWindowDevice(state);
    state->magnifier.text.clear();
    if (state->menuDefinition) ZC_FreeMenuDefinition(state->menuDefinition, _ZC_FreeMenuEntry, nullptr);
    state->menuDefinition = nullptr;
    if (state->hotspotTrack && g_windows.releasers.hotspotTrack) g_windows.releasers.hotspotTrack(state->hotspotTrack);
    for (SheetInfoRow* row : state->sheetRows)
        if (g_windows.releasers.sheetRow) g_windows.releasers.sheetRow(row);
    for (ViewInfoRow* row : state->viewRows)
        if (g_windows.releasers.viewRow) g_windows.releasers.viewRow(row);
    if (state->redlineState && g_windows.releasers.redlineState) g_windows.releasers.redlineState(state->redlineState);
    // Called whether or not a prompt ever ran. The prompt is a member of the state, so this has to
    // happen before the state is deleted.
    if (g_windows.releasers.endLocator) g_windows.releasers.endLocator(&state->prompt);
    // The window-device hook may free the window data itself and clear the field.
    delete state->windowData;
    delete state;
    // With null client data ZC_GetWindowState answers null, so destroying the same window's state
    // again does nothing.
    ZI_SetWindowClientData(window, nullptr);
}

void ZC_EndMagnifierDevice(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return;
    // The hook runs before the three fields are cleared, so it can still read them from the state.
    // The magnifier's size, factor and world corners are kept.
    AppHook_DestroyMagnifierDevice(state);
    state->magnifier.device = nullptr;
    state->magnifier.eventSource = nullptr;
    state->magnifier.bitmap = nullptr;
}

int ZC_GetWindowName(ZI_Window* window, std::string* copy) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !copy) return 0;
    *copy = state->windowName;
    return 1;
}

int ZC_SetWindowName(ZI_Window* window, const char* text) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !text) return 0;
    // The length is bounded before copying: a text of 300 characters keeps its first 259, and a
    // shorter one is kept whole.
    state->windowName.assign(text, strnlen(text, ZC_WINDOW_NAME_MAX));
    return 1;
}

int ZC_GetDrawingCount(ZI_Window* window, int32_t* value) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !value) return 0;
    *value = state->drawingCount;
    return 1;
}

int ZC_SetDrawingCount(ZI_Window* window, int32_t value) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    state->drawingCount = value;
    return 1;
}

int ZC_GetHotspotTrackRecord(ZI_Window* window, HotspotTrackRecord** record) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !record) return 0;
    *record = state->hotspotTrack;
    return 1;
}

// The state takes over the record: it goes to the hotspotTrack releaser when the window's state is
// destroyed. ZC_GetHotspotTrackRecord only lends it out.
int ZC_SetHotspotTrackRecord(ZI_Window* window, HotspotTrackRecord* record) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    state->hotspotTrack = record;
    return 1;
}

int ZC_GetWindowPixelSize(ZI_Window* window, int32_t* width, int32_t* height) {
    if (!width || !height) return 0;
    *width = 400;
    *height = 400;
    // The toolkit writes into temporaries, so a failed query leaves the 400 by 400 default
    // untouched. The answer is still 1 then; only a null output pointer gives 0.
    int32_t w = 0, h = 0;
    if (ZC_IsLiveWindow(window) && ZI_GetWindowSize(window, &w, &h) == ZI_OK) {
        *width = w;
        *height = h;
    }
    return 1;
}

int ZC_SetWindowPixelSize(ZI_Window* window, int32_t width, int32_t height) {
    if (!ZC_IsLiveWindow(window)) return 0;
    return ZI_SetWindowPixelSize(window, width, height) == ZI_OK ? 1 : 0;
}

// ---- windows for handles ----

ZI_Window* NewRuntimeWindow(HWND hostHandle) {
    if (!ZC_IsRuntimeStarted() || !hostHandle) return nullptr;
    ZI_Window* window = nullptr;
    if (ZI_NewWindow(&window) != ZI_OK || !window) return nullptr;
    auto* data = new RuntimeWindowData();
    // Host window and canvas are the same handle here, so notices and drawing go to one window.
    // ownedByRuntime stays 0 because the caller supplied the handle.
    data->hostWindow = data->canvas = hostHandle;
    data->windowId = window;
    data->topLevel = 1;
    data->painted = 1;
    data->toolsOnMove = 1;
    // A refused state has not taken the window data, so both the data and the new toolkit window
    // must be undone here.
    if (!ZC_NewWindowState(window, data)) {
        delete data;
        ZI_DestroyWindow(window);
        return nullptr;
    }
    WindowState* state = ZC_GetWindowState(window);
    state->kind = ZC_KIND_RUNTIME;
    state->viewerMode = 1;
    // Without it no prompt of the window shows feedback, sets a cursor or reads the arrow keys.
    ZC_GiveLocatorHolder(window);
    return window;
}

// Attaches no WindowState, unlike NewRuntimeWindow, and answers 0 for success where most functions
// here answer 1.
int CreateMainWindow(HWND parentHandle) {
    ZI_Window* window = nullptr;
    if (ZI_NewWindow(&window) != ZI_OK || !window) return ZI_FAIL;
    SetWindowIdProperty(parentHandle, window);
    ZI_SetObjectName(window, ZC_MAIN_WINDOW_NAME);
    return 0;
}

int SetWindowIdProperty(HWND handle, ZI_Window* window) {
    if (!SetPropA(handle, ZC_HANDLE_PROPERTY, window)) return static_cast<int>(GetLastError());
    return 1;
}

// Gives the stored pointer unchecked, or null without the property. Test it with ZC_IsLiveWindow
// before use.
ZI_Window* GetWindowIdProperty(HWND handle) { return static_cast<ZI_Window*>(GetPropA(handle, ZC_HANDLE_PROPERTY)); }

// Starts at the handle itself, so a child such as a tool bar finds the window of its nearest
// marked ancestor. A live object of another type does not end the search.
void* FindToolkitObjectForHwnd(HWND handle, int32_t type) {
    HWND desktop = GetDesktopWindow();
    for (HWND h = handle; h; h = GetParent(h)) {
        // A property may outlive its toolkit window: only a window the toolkit still holds counts.
        ZI_Window* window = GetWindowIdProperty(h);
        int32_t found = -1;
        if (ZC_IsLiveWindow(window) && ZI_GetObjectType(window, &found) == ZI_OK && found == type) return window;
        if (h == desktop) break;
    }
    return nullptr;
}

HWND GetFrameHwnd(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    return data ? data->hostWindow : nullptr;
}

HWND GetCanvasHandle(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    return data ? data->canvas : nullptr;
}

int GetCanvasHwnd(void* out, WindowState* state) {
    if (!out || !state || !state->windowData) return 0;
    // The record is a region record: its window word names the window whose DC a mask borrows.
    static_cast<RegionRecord*>(out)->window = state->windowData->canvas;
    return 1;
}

// The new DC is attached before the old one is released, so the old one is replaced in the device
// first. Passing the DC already kept does not release it, and a null dc detaches and releases the
// kept one.
int SetWindowDrawDC(ZI_Window* window, HDC dc, int mode) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->windowData) return 0;
    RuntimeWindowData* data = state->windowData;
    DID_AttachDC(state->device, dc, mode);
    if (data->currentDC && data->currentDC != dc) ReleaseDC(data->canvas, data->currentDC);
    data->currentDC = dc;
    return 1;
}

int GetWindowDC(ZI_Window* window, int mode) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->windowData) return 0;
    // Mode 5 attaches no DC and leaves currentDC as it was.
    if (mode == 5) return DID_AttachDC(state->device, nullptr, mode);
    HDC dc = GetDC(state->windowData->canvas);
    if (!dc) return 0;
    // The DC is now held in currentDC until ReleaseWindowDC or the attaching of a different DC
    // gives it back.
    return SetWindowDrawDC(window, dc, mode);
}

int ReleaseWindowDC(ZI_Window* window, int) { return SetWindowDrawDC(window, nullptr, 0); }

int SendStatusText(ZI_Window* window, const char* text) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    if (!data || !data->statusLine) return 0;
    // SendMessageA returns only after the host has handled the text, and the host's own answer is
    // passed on.
    return static_cast<int>(SendMessageA(data->hostWindow, ZC_MSG_STATUS_TEXT, 1, reinterpret_cast<LPARAM>(text)));
}

int ShowMessageLine(ZI_Window* window, const char* text) { return SendStatusText(window, text); }

int EnableScrollBars(ZI_Window* window, int enable) {
    // Only exactly 1 enables the arrows; any other value disables them.
    const UINT arrows = enable == 1 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
    if (window) {
        RuntimeWindowData* data = ZC_GetWindowData(window);
        if (!data) return 0;
        EnableScrollBar(data->canvas, SB_BOTH, arrows);
        return 1;
    }
    ToolkitState* toolkit = ZI_GetState();
    if (!toolkit) return 0;
    for (ZI_Window* w = toolkit->windows.first; w; w = w->next) {
        RuntimeWindowData* data = ZC_GetWindowData(w);
        // The top-level test applies only to this sweep over all windows; a window named by the
        // caller is changed without it.
        if (data && AppHook_IsTopLevelWindow(w)) EnableScrollBar(data->canvas, SB_BOTH, arrows);
    }
    return 1;
}

int GetClientSize(HWND handle, int32_t* width, int32_t* height) {
    if (!width || !height) return 0;
    RECT rect{};
    if (!WSHook_GetClientRect(handle, &rect)) return 0;
    *width = rect.right - rect.left + 1;
    *height = rect.bottom - rect.top + 1;
    return 1;
}

// For example, x = -5 and y = 20 give "+0+20".
std::string GetWindowGeometryText(int x, int y) {
    return "+" + std::to_string(x < 0 ? 0 : x) + "+" + std::to_string(y < 0 ? 0 : y);
}

int SetHostBackground(ZI_Window* window, int red, int green, int blue) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->device || !state->windowData) return 0;
    int32_t current[3] = {};
    DID_GetBackground(state->device, current);
    // An unchanged colour stops here, which spares the canvas a full erase and repaint.
    if (current[0] == red && current[1] == green && current[2] == blue) return 0;
    // The canvas's DC is attached around the colour change and given back afterwards.
    GetWindowDC(window, 0);
    DID_SetBackground(state->device, red, green, blue, 1);
    InvalidateRect(state->windowData->canvas, nullptr, TRUE);
    ReleaseWindowDC(window, 0);
    return 1;
}

// The pattern is appended directly, so directory must end with its separator: "data\" searches
// "data\*.*", while "data" would search "data*.*". Null searches the current directory.
// Subdirectories are listed too, including "." and "..".
int ListDirectory(const char* directory, std::vector<std::string>* names) {
    if (!names) return 0;
    names->clear();
    std::string pattern = directory ? directory : "";
    pattern += "*.*";
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do names->push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    // Read before FindClose, which could overwrite the error code. If the search broke off early
    // the answer is 0, but the names found so far stay in the list.
    const bool reachedEnd = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return reachedEnd ? 1 : 0;
}

int InputPending() { return GetInputState() == TRUE ? 1 : 0; }

int SleepSeconds(double seconds) {
    // Rounds to the nearest whole second, with negatives as 0: 2.4 becomes 2 and sleeps 2000 ms,
    // 1.5 becomes 2, and 0.4 does not wait.
    const double whole = seconds < 0 ? 0 : static_cast<double>(static_cast<long long>(seconds + 0.5));
    KRN_SleepMillis(static_cast<uint32_t>(whole * 1000.0));
    return 1;
}

void SetModuleInstance(HINSTANCE instance) { g_windows.moduleInstance = instance; }
HINSTANCE GetModuleInstance() { return g_windows.moduleInstance; }
void SetParentWindowHandle(HWND parent) { g_windows.parentWindow = parent; }
// Answers 1 even when no parent was set, so the caller must test the handle itself for null.
int GetParentWindowHandle(HWND* parent) {
    if (parent) *parent = g_windows.parentWindow;
    return 1;
}
HWND ZC_GetParentWindow() { return g_windows.parentWindow; }
