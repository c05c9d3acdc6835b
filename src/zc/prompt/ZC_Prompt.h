// Interactive point input: a command describes the points it wants (a request kind), then asks
// for them. They come from "-xy X Y" options of its command line when it has any, otherwise from
// a prompt that shows a text on the host's status line, takes the window's events, draws the
// rubber-band feedback, snaps the pointer and ends when enough points were entered, when the user
// finishes or when the user aborts. The accepted points stay in the window's prompt record
// (PromptState, zc/window/ZC_Window.h) and, for most prompts, become the window's last points,
// which "r" in a later prompt repeats.
//
// One prompt runs per window at a time; everything here runs on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "did/draw/DID_Types.h"
#include "toolkit/ZI_Types.h"

struct EventSource;
struct PromptState;
struct ToolkitEvent;

// Prompt exit codes.
constexpr int ZC_PROMPT_RUNNING = 0;
constexpr int ZC_PROMPT_ACCEPTED = 1;   // a point was accepted, the prompt goes on
constexpr int ZC_PROMPT_FINISHED = 2;
constexpr int ZC_PROMPT_ABORTED = 3;
constexpr int ZC_PROMPT_CANCELLED = 4;

// Prompt flag bits.
constexpr int32_t ZC_PROMPT_FLAG_BASE = 1;
constexpr int32_t ZC_PROMPT_FLAG_CONTROL = 2;
constexpr int32_t ZC_PROMPT_FLAG_SHIFT = 4;
constexpr int32_t ZC_PROMPT_FLAG_KEYBOARD = 8;   // a one-letter edit command ended a selection
constexpr int32_t ZC_PROMPT_FLAG_DOUBLE = 16;

// Request kinds of ZC_SetupPrompt.
// What the message line says once a line of any number of points may end.
constexpr const char* ZC_PROMPT_FINISH_HINT = "Press e or double-click to finish the line";

enum ZC_PromptKind : int {
    ZC_REQUEST_CALLOUT3 = 0, ZC_REQUEST_CALLOUT2 = 1, ZC_REQUEST_CIRCLE_CENTRE = 2, ZC_REQUEST_CIRCLE3 = 3,
    ZC_REQUEST_CIRCLE_RADIUS = 4, ZC_REQUEST_LINE = 5, ZC_REQUEST_SKETCH = 6, ZC_REQUEST_SKETCH2 = 7,
    ZC_REQUEST_POLYLINE = 8, ZC_REQUEST_POLYGON_SIZE = 9, ZC_REQUEST_POLYGON = 10, ZC_REQUEST_RECTANGLE = 11,
    ZC_REQUEST_PARALLELOGRAM = 12, ZC_REQUEST_TEXT = 13, ZC_REQUEST_MAGNIFY = 14, ZC_REQUEST_ZOOM_BOX = 15,
    ZC_REQUEST_ELLIPSE = 16, ZC_REQUEST_DRAG = 17, ZC_REQUEST_DRAG_SELECTION = 18, ZC_REQUEST_DISPLAY_CENTRE = 19,
    ZC_REQUEST_ROTATE_ORIGIN = 20, ZC_REQUEST_SCALE_ORIGIN = 21, ZC_REQUEST_SELECT_OBJECTS = 22,
    ZC_REQUEST_SELECT_POINTS = 23, ZC_REQUEST_SELECT_SILENT = 24, ZC_REQUEST_MODEL_OBJECT = 25,
    ZC_REQUEST_SHEET_DRAG = 26, ZC_REQUEST_SHEET_LOCATION = 27, ZC_REQUEST_VIEW_DRAG = 28,
    ZC_REQUEST_ACTIVATE_SHEET = 29, ZC_REQUEST_ACTIVATE_HOTSPOT = 30,
};
constexpr int ZC_REQUEST_KINDS = 31;

// Prompt types (what the points are and which feedback follows the pointer).
enum ZC_PromptType : int {
    ZC_PROMPT_POINT = 0, ZC_PROMPT_ZOOM_BOX = 1, ZC_PROMPT_LINE = 2, ZC_PROMPT_DRAG = 3, ZC_PROMPT_POLYLINE = 4,
    ZC_PROMPT_POLYGON_SIZE = 5, ZC_PROMPT_POLYGON = 6, ZC_PROMPT_RECTANGLE = 7, ZC_PROMPT_PARALLELOGRAM = 8,
    ZC_PROMPT_SKETCH = 9, ZC_PROMPT_CIRCLE_RADIUS = 10, ZC_PROMPT_CIRCLE = 11, ZC_PROMPT_CIRCLE3 = 12,
    ZC_PROMPT_ELLIPSE = 13, ZC_PROMPT_TEXT = 14, ZC_PROMPT_SELECT = 15, ZC_PROMPT_MAGNIFIER = 16,
    ZC_PROMPT_DRAG_SELECTION = 17, ZC_PROMPT_MODEL_OBJECT = 18,
};
constexpr int ZC_PROMPT_TYPES = 19;

// A press and release closer together than this is a click, not a drag (milliseconds).
constexpr uint32_t ZC_CLICK_MS = 201;

// The caller data of drag prompts: figures drawn displaced by the pointer's offset. points is a
// relative polyline (the first pair absolute, each further pair the difference to its
// predecessor, device pixels); marks holds one byte per point, 0 for a point that moves with the
// pointer and non-zero for one that stays. An entry of kind 1 moves as a whole.
struct DragEntry {
    int32_t kind = 1;
    std::vector<int16_t> points;   // 2 x point count
    std::vector<uint8_t> marks;    // point count
};
struct DragList {
    std::vector<DragEntry> entries;
};

// The caller data of a model-object prompt (request kind 25): the pick fills it with copies of
// the attributes of the object nearest the point.
struct ModelObjectRecord {
    uint32_t typeMask = 0;             // object types to consider (given by the caller)
    void* lineAttributes = nullptr;    // copies made by the toolkit (the caller frees them)
    void* fillAttributes = nullptr;
    void* textAttributes = nullptr;
    void* reserved1 = nullptr;
    void* calloutAttributes = nullptr;
    float length = 0.0f;               // text height, segment length or arc radius
    float angle = 0.0f;                // degrees
    void* reserved2 = nullptr;
    void* group = nullptr;
    void* object = nullptr;
};

// Fills the prompt record for one request kind (0-30). The accepted world points are kept in
// prompt->points; when worldPoints is given they are copied there as well at the end, and the
// request's maximum is held to capacity. An unknown kind is reported on standard output and
// leaves the record as it was apart from the points, the caller data, snapping (allowed) and the
// texts (none). 1 set up, 0 unknown kind.
int ZC_SetupPrompt(PromptState* prompt, int kind, DidPair* worldPoints, size_t capacity, void* callerData);

// begin 1 before an interactive drawing command, 0 after it: the standard-input companion is
// suspended meanwhile, and the prompts in between keep their cursor at their end. 1, 0 without
// a WindowState.
int ZC_SetInteractiveMode(ZI_Window* window, int begin);

// The points of the window's set-up request: first from "-xy X Y" options of the arguments
// (removed from them), else interactively. 1 complete (at least the minimum), 0 not.
int ZC_GetPoints(ZI_Window* window, int* argumentCount, char** arguments);

// Runs the interactive prompt of the window's set-up request. 1 complete, 0 not.
int ZC_InteractivePrompt(ZI_Window* window);

// Prepares the window's prompt record for a prompt: the device points, the locator, the feedback
// of the prompt type, the cursor. 0 without a WindowState, while another prompt runs (re-entrant)
// or for an unknown prompt type (the prompt must then be ended: ZC_EndPrompt).
int ZC_PromptInit(ZI_Window* window);
// Ends the window's prompt: the cursor (unless an interactive command keeps it), the message line,
// the locator and the device points. Nothing when none runs.
void ZC_EndPrompt(ZI_Window* window);

// Forgets the window's last accepted point (and the process-wide copy). 1.
int ZC_ResetPromptPoints(ZI_Window* window);
// The window's running prompt ends as aborted at its next event.
void ZC_AbortPrompt(ZI_Window* window);

// The process-wide last accepted point, shared by all windows.
DidPair ZC_LastPromptWorldPoint();
void ZC_SetLastPromptPoint(DidPair world, DidPair device);

// 1 when the last entered point of a selection prompt lies on a selected or highlighted object
// of the window (within 3 pixels), else 0.
int ZC_SelectObjects(ZI_Window* window, PromptState* prompt);

// The number of the window's selected objects (of its type mask) in its active sheet or hotspot.
int ZC_CountSelectedObjects(ZI_Window* window);
// Model-object prompts: the object nearest the last entered point fills the caller's
// ModelObjectRecord; the prompt then finishes.
void ZC_PickModelObject(ZI_Window* window, PromptState* prompt);

// The prompt's side of snapping (what the snap reads of a running prompt). 1 filled.
struct SnapPromptSide;
int ZC_PromptSnapSide(PromptState* prompt, SnapPromptSide* side);
// The last entered point moves to world (a drag's first point snapped once more).
void ZC_ReplaceLastPromptPoint(PromptState* prompt, DidPair world);

// The other-window filter of a prompt (hook 1): 1 ends the prompt as aborted, for menus, the tool
// bar and the caption buttons; the background filter (hook 2): 1 when the prompt was aborted.
int ZC_InputMessageFilter(EventSource* source, ToolkitEvent* event, void* prompt);
int ZC_InputFilterTest(EventSource* source, ToolkitEvent* event, void* prompt);

// Registered on the event source of a window device for motion (the record is the window's
// WindowState): over the canvas the class cursor becomes the prompt's, elsewhere the normal one.
int ZC_CursorFollowUp(EventSource* source, ToolkitEvent* event, void* state);

// Stores the prompt's operations in their slots of the application hook table.
void ZC_FillPromptHooks();
