// The runtime's two records of every toolkit window it shows: WindowState, its per-window state
// kept as the toolkit window's client data, and RuntimeWindowData, the window-system side
// (handles, menus, interaction marks) referenced from it; the window kinds; the making of a
// window for a host window handle; the mapping of a handle back to its toolkit window through
// the window property "zi_handle"; and the small glue operations that read or change the records.
//
// Window ids are the toolkit's window records. Operations on a window without a WindowState
// answer 0 or do nothing. This module declares its own GetWindowDC and RedrawWindow under
// their names: the platform layer never declares either of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/USR_Types.h"
#include "toolkit/ZI_Types.h"
#include "zc/snap/ZC_Snap.h"

struct DidDevice;
struct EventSource;
struct MenuDefinition;
struct HotspotTrackRecord;
struct RedlineState;
struct LocatorHolder;

// WindowKind codes.
constexpr int32_t ZC_KIND_UNSET = 0;      // a fresh record
constexpr int32_t ZC_KIND_MAIN = 1;       // the main window (answered, never stored)
constexpr int32_t ZC_KIND_RUNTIME = 2;    // a runtime window
constexpr int32_t ZC_KIND_REDLINE_RUNTIME = 3;  // a runtime window with redlining (the control's)
constexpr int32_t ZC_KIND_AUTHOR = 4;     // an author window
constexpr int32_t ZC_KIND_REDLINE = 6;    // a redline window
constexpr int32_t ZC_KIND_LAST = 8;       // drawing windows are kinds 2 to 8

// The kinds that redline: the control's window and redline windows.
constexpr bool ZC_IsRedlineKind(int32_t kind) { return kind == ZC_KIND_REDLINE_RUNTIME || kind == ZC_KIND_REDLINE; }

constexpr int32_t ZC_DEFAULT_OBJECT_MASK = 767;  // object types that selection and search consider
constexpr int ZC_WINDOW_OPTION_WORDS = 17;
constexpr int ZC_WINDOW_OPTION_TITLE = 11;        // the one text word of the window options
constexpr size_t ZC_WINDOW_NAME_MAX = 259;        // characters kept of a window name
constexpr size_t ZC_PROMPT_MAX_POINTS = 1000;

// The options a window was opened with: 17 words counted from 0; word 11 is the title text,
// held in title (the values word stays 0).
struct WindowOptions {
    int32_t values[ZC_WINDOW_OPTION_WORDS] = {};
    std::string title;
};
WindowOptions ZC_DefaultWindowOptions();  // words 2-4 = 1, 5-8 = -1, 9 = 1, 12-15 = -1, 16 = 1

// A window's magnifier (the magnifier code fills it): the picture's size and factor, the world
// point at its centre and its world corners, what must be redrawn, and its drawing device.
constexpr int32_t ZC_MAGNIFIER_REDRAW = 1;      // the picture must be redrawn
constexpr int32_t ZC_MAGNIFIER_NEW_BITMAP = 2;  // the bitmap must be made and the picture drawn
constexpr int32_t ZC_MAGNIFIER_REDRAW_NEW = 4;  // the picture must be drawn into a new bitmap
struct MagnifierState {
    DidDevice* device = nullptr;        // the first three words are cleared when its device ends
    EventSource* eventSource = nullptr;
    void* bitmap = nullptr;
    float factor = 1.0f;
    int32_t width = 0;
    int32_t height = 0;
    DidRect area;
    std::string text;
    DidPair centre;                     // world point at the picture's centre
    float worldRect[4] = {};            // world corners of the picture (x1, y1, x2, y2)
    int32_t stateBits = 0;              // ZC_MAGNIFIER_* bits; 0 ready
    int32_t redrawComplete = 0;         // 1 while a redraw runs uninterrupted
    int32_t shown = 0;                  // 1 while the dialog is open
    ZI_RedrawCallback interrupt = nullptr;  // the redraw interrupt while "magnify" runs
    void* interruptArgument = nullptr;
    int32_t interruptInterval = 0;
    int32_t boxShown = 0;               // 1 while the magnified area's rubber rectangle is drawn
    int32_t box[4] = {};                // that rectangle (device pixels)
};

struct PromptState;

// A prompt's constraint: the callback that moves the last accepted point, its state word and
// the angle of "constrain to angle" (degrees).
typedef void (*PromptConstraintCallback)(PromptState* prompt, int which);
struct PromptConstraint {
    PromptConstraintCallback callback = nullptr;
    int32_t state = 0;
    int32_t restoresCursor = 0;   // 1: the normal cursor comes back before the callback runs
    float angle = 0.0f;
};

// A window's interactive prompt (the prompt code fills it, zc/prompt/ZC_Prompt.h): its request,
// the points entered so far and the state of the event loop that takes them.
typedef void (*PromptFeedback)(PromptState* prompt);
struct PromptState {
    int32_t pointOption = 0;
    std::string optionName = "xy";      // the command-line option that gives points
    int32_t optionMinimum = 1;          // letters of it that must be given
    std::vector<std::string> texts;     // up to three texts shown on the status line, one per point
    int32_t lastTextIndex = 0;
    int32_t promptType = 0;
    int32_t minimumPoints = 0;
    int32_t maximumPoints = 0;
    std::string promptText;
    std::string secondText;
    DidPair lastWorldPoint;             // the window's last point, kept for queries
    LocatorHolder* locator = nullptr;   // its holder, given when the window is made
    PromptConstraint constraint;
    int32_t cursorKind = 0;             // the cursor the prompt shows (7: no pointer)
    int32_t units = 0;                  // 0 the active sheet's coordinates, 1 world units
    int32_t hasPrevious = 0;            // 1 when a point was accepted before the last one
    DidPair previousDevice, previousWorld;
    DidPair lastDevice, lastWorld;      // the last point, in device pixels and world units
    int32_t pointCount = 0;
    std::vector<DidPair> points;        // the world points entered (the prompt owns them)
    DidPair* callerPoints = nullptr;    // also copied here at the end, up to callerCapacity
    size_t callerCapacity = 0;
    std::vector<DidPair> devicePoints;  // maximum + 1 of them, non-empty exactly while a prompt runs
    void (*followCallback)(void*) = nullptr;   // pointer-follow callback
    void* followArgument = nullptr;
    int32_t followInterval = 0;
    int32_t exitCode = 0;               // 0 running, 1 point accepted, 2 finished, 3 aborted, 4 cancelled
    int32_t readout = 0;                // 1: the coordinate read-out is shown
    DidPair firstDevice;                // the pointer when the locator began, (-1, -1) outside
    DidPair locatorMaximum;             // the drawing area's last column and row
    DidPair pointer;                    // device position of the last motion, (-1, -1) when gone
    int32_t pointerGone = 0;            // 1 after the pointer left the window
    int32_t button = 0;                 // of the accepting event: 1 accept, 2 back up, other finish
    int32_t buttonHeld = 0;
    uint32_t pressTime = 0, previousPressTime = 0;
    int32_t flags = 1;                  // 1 always, 2 Control, 4 Shift, 8 keyboard command, 16 double click
    int32_t previousFlags = 1;
    uint32_t eventTime = 0;
    ZI_Window* window = nullptr;
    PromptFeedback crosshairFeedback = nullptr;
    PromptFeedback rubberFeedback = nullptr;
    void* callerData = nullptr;         // drag list, regular polygon or model-object record
    int32_t commandMark = 0;            // 1 while an interactive drawing command runs
    int32_t snapAllowed = 1;
    int32_t arrowMoved = 0;             // 1 when the last key moved the pointer
    int32_t feedbackShown = 0;          // 1 while the feedback figures are on the screen
    int32_t segmentsShown = 0;          // 1 while the entered segments (polylines, sketches) are
    std::vector<DidPair> dragWorld;     // the drag list in world units while the pointer is away
    SnapWork snap;                      // key point, snap mode, marker, segment direction and length
    DidPair snappedPointer;             // the pointer the live snap last ran for
};

// The window-system side of a runtime window.
struct RuntimeWindowData {
    HINSTANCE instance = nullptr;  // the module instance (main window only)
    HWND hostWindow = nullptr;     // receives the runtime's requests and notices
    ZI_Window* windowId = nullptr; // back reference
    HDC currentDC = nullptr;       // the DC attached to the drawing device
    int32_t layout[8] = {};        // stand-alone window layout numbers
    HWND magnifierFrame = nullptr;   // the magnifier dialog
    void* magnifierBitmap = nullptr; // the saved picture of the vector magnifier
    HWND magnifierPicture = nullptr; // the dialog's picture window
    HDC pictureDC = nullptr;         // the magnifier device's context of the picture window
    void* secondBitmap = nullptr;
    int32_t bitmapWidth = 0, bitmapHeight = 0;
    HMENU menuHandle = nullptr;    // window menu of a stand-alone window
    HMENU menuBar = nullptr;       // menu bar built from the menu definition
    int32_t statusLine = 0;        // 1: status texts go to the host window (message 1424)
    int32_t topLevel = 0;          // 1: a top-level runtime window
    HWND canvas = nullptr;         // drawn into, receives the mouse
    int32_t painted = 0;           // 1 after a paint; cleared by every invalidation
    int32_t rubberBandActive = 0;  // while set no tool runs on mouse moves
    int32_t toolsOnMove = 0;       // 1: a mouse move may run the selection tool
    HMENU popupMenu = nullptr;     // the popup menu last shown
    HWND toolBar = nullptr;        // child window: the tool bar
    HWND statusBar = nullptr;      // child window: the status line
    int32_t ownedByRuntime = 0;    // 1: the runtime made the host window and may destroy it
    int32_t scrollPosition[2] = {};  // horizontal, vertical: the positions last set
    int32_t scrollThumb[2] = {};     // horizontal, vertical: the thumb sizes last computed
};

// Cached rows of a window's sheets and views (kept by the selection code).
struct SheetInfoRow;
struct ViewInfoRow;

struct WindowState {
    DidDevice* device = nullptr;
    EventSource* eventSource = nullptr;
    int32_t flagA = 1;
    int32_t viewerMode = 0;
    int32_t linkPopupFlag = 1;
    std::vector<SheetInfoRow*> sheetRows;
    std::vector<ViewInfoRow*> viewRows;
    float gridOriginX = 0.0f, gridOriginY = 0.0f;
    float gridSpacingX = 1.0f, gridSpacingY = 1.0f;
    int32_t gridShown = 0;
    int32_t rulersWanted = 0;
    int32_t scrollMode = 0;
    int32_t horizontalBarShown = 1;
    int32_t verticalBarShown = 1;
    std::string activeSheetColour;
    MagnifierState magnifier;
    MenuDefinition* menuDefinition = nullptr;
    PromptState prompt;
    int32_t fileMenuOn = 1;
    HotspotTrackRecord* hotspotTrack = nullptr;
    RuntimeWindowData* windowData = nullptr;
    RedlineState* redlineState = nullptr;
    std::string toolName;
    int32_t enterMark = 0;
    float zoomIncrement = 2.0f;
    int32_t zoomBoxData = 0;       // 1 after Enter ended a selection prompt
    float rotationIncrement = 45.0f;
    float baseAngle = 0.0f;
    std::string windowName;
    int32_t drawingCount = 0;
    int32_t objectTypeMask = ZC_DEFAULT_OBJECT_MASK;
    int32_t kind = ZC_KIND_UNSET;
    int32_t redliningActive = 0;
    WindowOptions windowOptions = ZC_DefaultWindowOptions();
    std::string hotspotText;       // names of links without an action; nothing reads it
    std::string textBuffer;        // "appendbuffer" and "querybuffer": kept apart from the hotspot text
    float worldRect[4] = {};
    std::vector<DidPair> lastPoints;  // of the last successful prompt, up to ZC_PROMPT_MAX_POINTS
    int32_t boxVisible = 0;           // 1: the device draws each primitive's extent box ("boxvis")
};

// Release callbacks for records other modules own, called when a WindowState is destroyed
// (null: the record is only forgotten). Each owning module installs its own.
struct WindowStateReleasers {
    void (*hotspotTrack)(HotspotTrackRecord*) = nullptr;
    void (*sheetRow)(SheetInfoRow*) = nullptr;
    void (*viewRow)(ViewInfoRow*) = nullptr;
    void (*redlineState)(RedlineState*) = nullptr;
    void (*endLocator)(PromptState*) = nullptr;
};
WindowStateReleasers* ZC_GetWindowStateReleasers();

// ---- the records ----
int ZC_IsLiveWindow(ZI_Window* window);  // 1 when the toolkit lists the window
int ZC_NewWindowState(ZI_Window* window, RuntimeWindowData* windowData);  // 1 made (hook 37), 0 refused
WindowState* ZC_GetWindowState(ZI_Window* window);  // null without one or for a window the toolkit does not hold
inline bool ZC_IsRedlineCapable(const WindowState* state) { return state && ZC_IsRedlineKind(state->kind); }
// Hook 42, then frees the record and its window data (a hook that frees the window data itself
// clears state->windowData), and sets the client data to null.
void ZC_DestroyWindowState(ZI_Window* window);
void ZC_EndMagnifierDevice(ZI_Window* window);     // hook 39 and the first three magnifier words cleared
int ZC_GetWindowName(ZI_Window* window, std::string* copy);  // 1, 0 without a state
int ZC_SetWindowName(ZI_Window* window, const char* text);   // keeps at most 259 characters
int ZC_GetDrawingCount(ZI_Window* window, int32_t* value);
int ZC_SetDrawingCount(ZI_Window* window, int32_t value);
int ZC_GetHotspotTrackRecord(ZI_Window* window, HotspotTrackRecord** record);
int ZC_SetHotspotTrackRecord(ZI_Window* window, HotspotTrackRecord* record);
int ZC_GetWindowPixelSize(ZI_Window* window, int32_t* width, int32_t* height);  // 400 by 400 unless the toolkit sizes it
int ZC_SetWindowPixelSize(ZI_Window* window, int32_t width, int32_t height);
RuntimeWindowData* ZC_GetWindowData(ZI_Window* window);  // the state's window data or null
int ZC_IsRuntimeOwnedWindow(ZI_Window* window);          // 1 when the runtime made its host window

// ---- windows for handles ----
constexpr const char* ZC_HANDLE_PROPERTY = "zi_handle";
constexpr const char* ZC_MAIN_WINDOW_NAME = "main_app_window";
// The control's window: a toolkit window with both records, kind 2, viewer mode; 0 on failure or
// after shut-down.
ZI_Window* NewRuntimeWindow(HWND hostHandle);
int CreateMainWindow(HWND parentHandle);             // 0, or the toolkit's failure code
int SetWindowIdProperty(HWND handle, ZI_Window* window);  // 1, or the last error code
ZI_Window* GetWindowIdProperty(HWND handle);
void* FindToolkitObjectForHwnd(HWND handle, int32_t type);  // up the parent chain; null when none
HWND GetFrameHwnd(ZI_Window* window);
HWND GetCanvasHandle(ZI_Window* window);
int GetCanvasHwnd(void* out, WindowState* state);    // hook 115: the canvas into a RegionRecord's window; 1
int SetWindowDrawDC(ZI_Window* window, HDC dc, int mode);
int GetWindowDC(ZI_Window* window, int mode);        // hook 64: the canvas's DC attached (not for mode 5)
int ReleaseWindowDC(ZI_Window* window, int mode);    // hook 17: DC 0 attached, the kept one released
int SendStatusText(ZI_Window* window, const char* text);   // hook 91
int ShowMessageLine(ZI_Window* window, const char* text);  // hook 105
int EnableScrollBars(ZI_Window* window, int enable);       // hook 99; window null: every top-level window
int GetClientSize(HWND handle, int32_t* width, int32_t* height);
std::string GetWindowGeometryText(int x, int y);           // "+x+y", negatives as 0
int SetHostBackground(ZI_Window* window, int red, int green, int blue);  // hook 11: 1 when it changed
int ListDirectory(const char* directory, std::vector<std::string>* names);  // hook 57: 1 when listed to the end
int InputPending();                                        // hook 75
int SleepSeconds(double seconds);                          // hook 119: whole seconds
void SetModuleInstance(HINSTANCE instance);
HINSTANCE GetModuleInstance();
void SetParentWindowHandle(HWND parent);
int GetParentWindowHandle(HWND* parent);                   // 1
HWND ZC_GetParentWindow();

// Message numbers the runtime sends to host windows.
constexpr UINT ZC_MSG_STATUS_TEXT = 1424;
