// The runtime's one state block for the whole process: the application kind, the script
// interpreter, the socket links, the current command source and the current window of each
// source, the magnifier settings, the display preferences, the reply separator and the snapping
// switches. Every control in the process shares it; everything else reads and changes it only
// through the accessors below. Single-threaded: nothing is locked.
//
// Status: accessors answer the field; operations answer 1 done and 0 refused, as each comment says.
#pragma once

#include <cstdint>
#include <string>

#include "script/bsh/BSH_Types.h"

struct ZI_Window;
struct ApiLink;
struct ConditionNode;
struct WindowState;
struct ImageSet;

// The kinds of source on whose behalf a command line runs.
constexpr int ZC_SOURCE_UNSET = 0;
constexpr int ZC_SOURCE_LINK = 1;      // a socket link
constexpr int ZC_SOURCE_SCRIPT = 2;    // a script or standard input
constexpr int ZC_SOURCE_HOTSPOT = 3;   // a hotspot link
constexpr int ZC_SOURCE_MENU = 4;      // a menu
constexpr int ZC_SOURCE_STARTUP = 5;   // start-up and interactive follow-up (shares the menu's window)

// Application kinds.
constexpr int ZC_APP_AUTHOR = 0;
constexpr int ZC_APP_RUNTIME = 1;
constexpr int ZC_APP_SPARVEL = 2;

constexpr int ZC_DEFAULT_API_PORT = 2711;        // port of "client" and "server" without a number
constexpr size_t ZC_REPLY_SEPARATOR_MAX = 256;   // characters kept of a reply separator
constexpr size_t ZC_TOOL_NAME_MAX = 255;         // characters kept of a selection tool name
constexpr int ZC_SNAP_SWITCHES = 8;

// One queued command script (nothing queues one today; the queue is kept for its callers).
struct QueuedScript {
    QueuedScript* next = nullptr;
    QueuedScript* prev = nullptr;
    std::string text;
    int sourceKind = 0;
    BshInterpreter* interpreter = nullptr;
};

// The last edit command and its menu label; kept and freed (read back only by checks).
struct LastEditCommand {
    BshHandler handler = nullptr;
    char** arguments = nullptr;   // own deep copy, null-terminated
    int hasArguments = 0;
    std::string label;
};

struct RuntimeGlobals {
    int32_t applicationKind = 0;
    BshInterpreter* interpreter = nullptr;
    ApiLink* clientLink = nullptr;
    ApiLink* serverLink = nullptr;
    int32_t stdinCompanionOn = 0;
    QueuedScript* queueHead = nullptr;
    QueuedScript* queueTail = nullptr;
    int32_t queueCount = 0;
    int32_t verbose = 0;
    int32_t commandSource = ZC_SOURCE_UNSET;
    ZI_Window* mainWindow = nullptr;
    ZI_Window* currentWindowLink = nullptr;
    ZI_Window* currentWindowScript = nullptr;
    ZI_Window* currentWindowHotspot = nullptr;
    ZI_Window* currentWindowMenu = nullptr;
    int32_t magnifierOpen = 0;
    float magnifierFactor = 0.0f;
    int32_t magnifierMaxMegabytes = 0;
    int32_t magnifierX = 0;
    int32_t magnifierY = 0;
    int32_t magnifierWidth = 0;
    int32_t magnifierHeight = 0;
    int32_t magnifierMode = 0;
    int32_t maxColors = 0;
    int32_t echoApi = 0;
    LastEditCommand lastEditCommand;
    ZI_Window* controlWindow = nullptr;
    std::string selectionTool;
    int32_t toolsDisabled = 0;
    ImageSet* imageSet = nullptr;
    int32_t crosshairPreference = 0;
    int32_t pointerWithCrosshair = 0;
    int32_t coordinateReadout = 0;
    int32_t halos = 0;
    int32_t arrowsShown = 0;
    int32_t centreText = 0;
    int32_t clearText = 0;
    int32_t saveVariant = 0;
    ConditionNode* toolCondition = nullptr;
    std::string replySeparator;
    int32_t snapEnabled = 0;
    int32_t snapSwitches[ZC_SNAP_SWITCHES] = {};
    int32_t snapAperture = 0;
    double timerStart = 0.0;           // seconds when "timer" was last reset; 0 before any reset
    double lastCircleRadius = -987.65; // offered to the radius prompt: the last accepted, or no one's choice
};

// ---- reading accessors ----
int ZC_GetApplicationKind();
BshInterpreter* ZC_GetInterpreter();
ApiLink* ZC_GetClientLink();
ApiLink* ZC_GetServerLink();
int ZC_HasApiLink();                 // 1 when the server or the client link is set
int ZC_IsStdinCompanionOn();         // 1 when the companion flag is exactly 1
int ZC_GetCommandSource();
ZI_Window* ZC_GetMainWindow();
int ZC_IsVerbose();
int ZC_IsMagnifierOpen();
float ZC_GetMagnifierFactor();
int ZC_GetMagnifierMaxMegabytes();
int ZC_GetMagnifierX();
int ZC_GetMagnifierY();
int ZC_GetMagnifierWidth();
int ZC_GetMagnifierHeight();
int ZC_GetMagnifierMode();
int ZC_GetMaxColors();
ZI_Window* ZC_GetControlWindow();
int ZC_ToolsDisabled();
ConditionNode* ZC_GetToolCondition();
int ZC_GetCrosshairPreference();
int ZC_GetPointerWithCrosshair();
int ZC_GetReadoutPreference();
int ZC_GetHalos();
int ZC_GetArrows();
int ZC_GetClearText();
int ZC_GetCenterText();
int ZC_GetSaveOption();
int ZC_GetEchoApi();
const char* ZC_GetReplySeparator();
int ZC_GetSnapEnabled();
int ZC_GetSnapAperture();
int ZC_IsSnapModeEnabled(int mode);  // the switch of a snap mode 1 to 9 (3 and 4 share one); 0 otherwise
const char* ZC_GetSelectionTool();   // null while tools are disabled; "selectobject" for "default"
double ZC_GetTimerStart();
double ZC_GetLastCircleRadius();

// ---- writing accessors ----
void ZC_SetApplicationKind(int kind);          // only 0, 1 or 2 are stored
void ZC_SetStdinCompanionOn(int flag);
int ZC_SetVerbose(int flag);                   // stores flag != 0; answers 1
int ZC_SetEchoApi(int flag);                   // stores flag != 0; answers 1
void ZC_SetMaxColors(int count);
void ZC_SetMagnifierOpen(int flag);
void ZC_SetMagnifierFactor(float factor);
void ZC_SetMagnifierMaxMegabytes(int megabytes);
void ZC_SetMagnifierX(int x);
void ZC_SetMagnifierY(int y);
void ZC_SetMagnifierWidth(int width);
void ZC_SetMagnifierHeight(int height);
void ZC_SetMagnifierMode(int mode);
void ZC_SetControlWindow(ZI_Window* window);
void ZC_SetClearText(int flag);
void ZC_SetReplySeparator(const char* text);   // keeps at most 256 characters
void ZC_SetSelectionTool(const char* text);    // keeps at most 255 characters
void ZC_SetHalos(int flag);                    // also into every window's properties (0x200)
void ZC_SetArrows(int flag);                   // also into every window's properties (0x400)
void ZC_SetCenterText(int flag);               // also into every window's properties (0x2000)
void ZC_SetCrosshairPreference(int flag);
void ZC_SetSnapEnabled(int flag);
void ZC_SetSnapModeEnabled(int mode, int flag);  // mode 1 to 9; others are ignored
void ZC_SetTimerStart(double seconds);
void ZC_SetLastCircleRadius(double radius);

// ---- command sources and current windows ----
int ZC_SetCommandSource(int kind);             // stores 1 to 5, ignores others; answers 0
int ZC_SetCurrentWindow(ZI_Window* window);    // into the current source's field; 0 while the source is unset
void ZC_SetAllCurrentWindows(ZI_Window* window);
int ZC_ReplaceCurrentWindow(ZI_Window* oldWindow, ZI_Window* newWindow);  // every field holding old; 1
// The target window of the current source: 0 without one; 1 for the main window (state null);
// else the window's kind with its state, or 0 with the id when it has no state.
int ZC_GetCurrentWindow(ZI_Window** window, WindowState** state);

// ---- the last edit command ----
// Keeps the handler and, when both are given, a deep copy of the arguments and the label;
// (0, 0, 0, 0) clears the record.
void ZC_SetLastCommand(BshHandler handler, int hasArguments, char** arguments, const char* label);
const LastEditCommand& ZC_GetLastCommand();

// ---- the interpreter ----
int ZC_CreateInterpreter(const CommandRecord* commandTable, int trace);  // 1, or 0 when it cannot be made
int ZC_InterpreterOutput(int* descriptor, const char* text, int length); // writes to 1..29, else stderr; answers length

// ---- start and shut-down of the state ----
// 0 when already started, without a main window or without an interpreter; else 1 when the
// start-up script gate answers non-zero.
int ZC_RuntimeStart(ZI_Window* mainWindow, const CommandRecord* commandTable, const char* startupScriptName);
int ZC_IsRuntimeStarted();                     // the started flag
void ZC_RunQueuedScripts();                    // runs and frees every queued script, then restores the source
int ZC_OpenClientLinkFromArgs(int* count, char** words, ZI_Window* window);  // options "host" and "client"
int ZC_OpenServerLinkFromArgs(int* count, char** words, ZI_Window* window);  // options "host" and "server"
int ZC_StartStdinCompanion(ZI_Window* window); // hook 22; its answer 1 sets the companion flag
void ZC_RuntimeShutdown();                     // frees the interpreter, links, queue; resets; clears started
void ZC_ResetRuntimeGlobals();                 // every field to its reset value
