// The runtime's process-wide state block and its accessors.
#include "zc/state/ZC_Globals.h"

#include <cstdio>
#include <cstring>

#include "foundation/OPT_Option.h"
#include "foundation/STRV_StringArray.h"
#include "image/IMG_Image.h"
#include "platform/kernel/KRN_Descriptor.h"
#include "script/bsh/BSH_Interpreter.h"
#include "script/gate/ZC_ScriptGate.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/window/ZC_Window.h"

namespace {
// Keeps the one state block of the process, g_runtime, and the functions that read and change it.
// The block begins at the values set here; ZC_RuntimeStart adds the interpreter and the main
// window and runs the start-up script, and ZC_RuntimeShutdown releases what the block holds before
// putting the same values back. In between, the command source decides which of four
// current-window fields ZC_SetCurrentWindow and ZC_GetCurrentWindow work on, so a caller sets the
// source first. Halos, arrows and centred text are also copied into the toolkit's windows.
RuntimeGlobals _ZC_ResetBlock() {
    RuntimeGlobals block;
    // Fields not named in this function keep the initial values given in RuntimeGlobals, so
    // assigning this block also turns every pointer to null.
    block.applicationKind = ZC_APP_RUNTIME;
    block.magnifierFactor = 6.0f;
    block.magnifierMaxMegabytes = 16;
    block.magnifierWidth = 360;
    block.magnifierHeight = 300;
    block.selectionTool = "default";
    block.pointerWithCrosshair = 1;
    block.arrowsShown = 1;
    block.saveVariant = 1;
    block.replySeparator = "\n";
    block.snapEnabled = 1;
    for (int32_t& on : block.snapSwitches) on = 1;
    block.snapAperture = 20;
    return block;
}

// The block starts at its reset values: the start-up sets only the kind and the options, and a
// zero separator, aperture or magnification would be no usable setting.
RuntimeGlobals g_runtime = _ZC_ResetBlock();
// Beside the block: whether the runtime runs, and standard error's descriptor once looked up.
struct RuntimeRunState {
    // Kept outside the block, so ZC_ResetRuntimeGlobals leaves it alone; ZC_RuntimeShutdown clears
    // it itself.
    int started = 0;
    // Stays -1 until ZC_InterpreterOutput first needs standard error, and is then kept across
    // shut-down and a new start.
    int outputDescriptor = -1;
};
RuntimeRunState g_run;

// Each mask belongs to one property field; _ZC_SpreadPreference has to fill the field that the
// mask announces to the toolkit.
constexpr int ZC_WINDOW_PROPERTY_HALOS = 0x200;
constexpr int ZC_WINDOW_PROPERTY_ARROWS = 0x400;
constexpr int ZC_WINDOW_PROPERTY_CENTRE_TEXT = 0x2000;

// The snap switch that serves a mode: modes 3 and 4 share one.
int _ZC_SnapSwitchIndex(int mode) {
    // The position is the mode and the value is the index in snapSwitches: mode 5 gives switch 2,
    // while modes 3 and 4 both give switch 4, so setting one sets the other. Entry 0 only fills
    // the place before mode 1. Values must stay below ZC_SNAP_SWITCHES.
    static constexpr int kIndex[10] = {-1, 0, 1, 4, 4, 2, 3, 5, 6, 7};
    // The range test guards the table read; callers take a negative index to mean that no switch
    // exists.
    return mode >= 1 && mode <= 9 ? kIndex[mode] : -1;
}

// Puts one display preference into every toolkit window's properties; 0 when the windows
// cannot be listed.
int _ZC_SpreadPreference(uint32_t mask, int32_t value) {
    ZI_Window** windows = nullptr;
    int32_t count = 0;
    if (ZI_ListWindows(&windows, &count) != ZI_OK) return 0;
    for (int32_t i = 0; i < count; ++i) {
        ZI_WindowProperties properties{};
        // The mask is compared whole, so a call carries one preference. Two masks joined would
        // match none of these tests and put zeros into both properties.
        if (mask == ZC_WINDOW_PROPERTY_HALOS) properties.textHalos = value;
        if (mask == ZC_WINDOW_PROPERTY_ARROWS) properties.calloutArrows = value;
        if (mask == ZC_WINDOW_PROPERTY_CENTRE_TEXT) properties.centreText = value;
        ZI_PutWindowProperties(windows[i], &properties, mask);
    }
    // The array from ZI_ListWindows is released here; the windows it lists are left alone.
    std::free(windows);
    return 1;
}

// Gives the field's address, so that reading and writing share one mapping. Since start-up and
// menus share a field, a window set under source 5 is also the target of the next menu command. An
// unset source gives null, which callers must test.
ZI_Window** _ZC_SourceSlot(int source) {
    switch (source) {
    case ZC_SOURCE_LINK: return &g_runtime.currentWindowLink;
    case ZC_SOURCE_SCRIPT: return &g_runtime.currentWindowScript;
    case ZC_SOURCE_HOTSPOT: return &g_runtime.currentWindowHotspot;
    case ZC_SOURCE_MENU:
    case ZC_SOURCE_STARTUP: return &g_runtime.currentWindowMenu;
    default: return nullptr;
    }
}

// Frees the copy made by ZC_SetLastCommand and leaves an empty record, so a second call has
// nothing to free. Shut-down depends on this, as it calls here directly and again through the
// reset.
void _ZC_FreeLastCommand() {
    if (g_runtime.lastEditCommand.arguments) STRV_Free(g_runtime.lastEditCommand.arguments, 1);
    g_runtime.lastEditCommand = LastEditCommand{};
}

// Drops the waiting scripts without running them. The next pointer is read before its node is
// deleted, and both ends are cleared so that a repeated call finds an empty queue.
void _ZC_FreeQueue() {
    QueuedScript* node = g_runtime.queueHead;
    while (node) {
        QueuedScript* next = node->next;
        delete node;
        node = next;
    }
    g_runtime.queueHead = g_runtime.queueTail = nullptr;
    g_runtime.queueCount = 0;
}

// Reads "host" (text) and the port option; a missing or non-numeric port gives the default.
ApiLink* _ZC_OpenLinkFromArgs(int* count, char** words, ZI_Window* window, const char* portOption,
                              ApiLink* (*open)(const char*, int, ZI_Window*)) {
    // An absent host is passed on as null and not as this empty text, which lets the opener tell
    // the two apart.
    char host[256] = "";
    const bool hasHost = count && words && OPT_GetValue("%s", "host", 1, host, sizeof host, count, words) == 1;
    int port = ZC_DEFAULT_API_PORT;
    // The default is assigned again because the failed read was given the address of port and may
    // have changed it.
    if (count && words && OPT_GetValue("%d", portOption, 1, &port, sizeof port, count, words) != 1)
        port = ZC_DEFAULT_API_PORT;
    // The opener comes in as a parameter, so client and server links share the option reading and
    // differ only in option name and hook.
    return open(hasHost ? host : nullptr, port, window);
}
}  // namespace

// ---- reading accessors ----
int ZC_GetApplicationKind() { return g_runtime.applicationKind; }
BshInterpreter* ZC_GetInterpreter() { return g_runtime.interpreter; }
ApiLink* ZC_GetClientLink() { return g_runtime.clientLink; }
ApiLink* ZC_GetServerLink() { return g_runtime.serverLink; }
int ZC_HasApiLink() { return g_runtime.serverLink || g_runtime.clientLink ? 1 : 0; }
// The setter stores any number, so a flag of 2 reads as off here.
int ZC_IsStdinCompanionOn() { return g_runtime.stdinCompanionOn == 1 ? 1 : 0; }
int ZC_GetCommandSource() { return g_runtime.commandSource; }
ZI_Window* ZC_GetMainWindow() { return g_runtime.mainWindow; }
int ZC_IsVerbose() { return g_runtime.verbose; }
int ZC_IsMagnifierOpen() { return g_runtime.magnifierOpen == 1 ? 1 : 0; }
float ZC_GetMagnifierFactor() { return g_runtime.magnifierFactor; }
int ZC_GetMagnifierMaxMegabytes() { return g_runtime.magnifierMaxMegabytes; }
int ZC_GetMagnifierX() { return g_runtime.magnifierX; }
int ZC_GetMagnifierY() { return g_runtime.magnifierY; }
int ZC_GetMagnifierWidth() { return g_runtime.magnifierWidth; }
int ZC_GetMagnifierHeight() { return g_runtime.magnifierHeight; }
int ZC_GetMagnifierMode() { return g_runtime.magnifierMode; }
int ZC_GetMaxColors() { return g_runtime.maxColors; }
ZI_Window* ZC_GetControlWindow() { return g_runtime.controlWindow; }
int ZC_ToolsDisabled() { return g_runtime.toolsDisabled == 1 ? 1 : 0; }
ConditionNode* ZC_GetToolCondition() { return g_runtime.toolCondition; }
int ZC_GetCrosshairPreference() { return g_runtime.crosshairPreference; }
int ZC_GetPointerWithCrosshair() { return g_runtime.pointerWithCrosshair; }
int ZC_GetReadoutPreference() { return g_runtime.coordinateReadout; }
int ZC_GetHalos() { return g_runtime.halos; }
int ZC_GetArrows() { return g_runtime.arrowsShown; }
int ZC_GetClearText() { return g_runtime.clearText; }
int ZC_GetCenterText() { return g_runtime.centreText; }
int ZC_GetSaveOption() { return g_runtime.saveVariant; }
int ZC_GetEchoApi() { return g_runtime.echoApi; }
// Points into the block's own string: use or copy it before the separator is set again or the
// block is reset.
const char* ZC_GetReplySeparator() { return g_runtime.replySeparator.c_str(); }
int ZC_GetSnapEnabled() { return g_runtime.snapEnabled; }
int ZC_GetSnapAperture() { return g_runtime.snapAperture; }
double ZC_GetTimerStart() { return g_runtime.timerStart; }
double ZC_GetLastCircleRadius() { return g_runtime.lastCircleRadius; }

// Answers for the mode's own switch only. The general snapEnabled flag is not consulted, so a
// caller has to ask for it separately.
int ZC_IsSnapModeEnabled(int mode) {
    const int index = _ZC_SnapSwitchIndex(mode);
    return index < 0 ? 0 : g_runtime.snapSwitches[index];
}

// The block stores "default" as it is and translates it only here. Other names are returned as a
// pointer into the block, which holds until the tool is set again or the block is reset.
const char* ZC_GetSelectionTool() {
    if (ZC_ToolsDisabled()) return nullptr;
    if (g_runtime.selectionTool == "default") return "selectobject";
    return g_runtime.selectionTool.c_str();
}

// ---- writing accessors ----
void ZC_SetApplicationKind(int kind) {
    // An unknown kind is dropped without notice and the earlier one stays.
    if (kind == ZC_APP_AUTHOR || kind == ZC_APP_RUNTIME || kind == ZC_APP_SPARVEL) g_runtime.applicationKind = kind;
}
void ZC_SetStdinCompanionOn(int flag) { g_runtime.stdinCompanionOn = flag; }
int ZC_SetVerbose(int flag) {
    g_runtime.verbose = flag != 0;
    return 1;
}
int ZC_SetEchoApi(int flag) {
    g_runtime.echoApi = flag != 0;
    return 1;
}
void ZC_SetMaxColors(int count) { g_runtime.maxColors = count; }
void ZC_SetMagnifierOpen(int flag) { g_runtime.magnifierOpen = flag; }
void ZC_SetMagnifierFactor(float factor) { g_runtime.magnifierFactor = factor; }
void ZC_SetMagnifierMaxMegabytes(int megabytes) { g_runtime.magnifierMaxMegabytes = megabytes; }
void ZC_SetMagnifierX(int x) { g_runtime.magnifierX = x; }
void ZC_SetMagnifierY(int y) { g_runtime.magnifierY = y; }
void ZC_SetMagnifierWidth(int width) { g_runtime.magnifierWidth = width; }
void ZC_SetMagnifierHeight(int height) { g_runtime.magnifierHeight = height; }
void ZC_SetMagnifierMode(int mode) { g_runtime.magnifierMode = mode; }
void ZC_SetControlWindow(ZI_Window* window) { g_runtime.controlWindow = window; }
void ZC_SetClearText(int flag) { g_runtime.clearText = flag; }
void ZC_SetCrosshairPreference(int flag) { g_runtime.crosshairPreference = flag; }
void ZC_SetSnapEnabled(int flag) { g_runtime.snapEnabled = flag; }
void ZC_SetTimerStart(double seconds) { g_runtime.timerStart = seconds; }
void ZC_SetLastCircleRadius(double radius) { g_runtime.lastCircleRadius = radius; }
void ZC_SetSnapModeEnabled(int mode, int flag) {
    const int index = _ZC_SnapSwitchIndex(mode);
    if (index >= 0) g_runtime.snapSwitches[index] = flag;
}

void ZC_SetReplySeparator(const char* text) {
    // strnlen bounds the reading as well as the copy. Null gives an empty separator, not the
    // newline of the reset block.
    g_runtime.replySeparator.assign(text ? text : "", text ? strnlen(text, ZC_REPLY_SEPARATOR_MAX) : 0);
}

void ZC_SetSelectionTool(const char* text) {
    // Null stores an empty name, and ZC_GetSelectionTool then answers an empty text, since only
    // "default" is translated.
    g_runtime.selectionTool.assign(text ? text : "", text ? strnlen(text, ZC_TOOL_NAME_MAX) : 0);
}

void ZC_SetHalos(int flag) {
    // The block is written first and keeps the preference even when the windows cannot be listed,
    // as the answer of the spreading is not used.
    g_runtime.halos = flag;
    _ZC_SpreadPreference(ZC_WINDOW_PROPERTY_HALOS, flag);
}

void ZC_SetArrows(int flag) {
    g_runtime.arrowsShown = flag;
    _ZC_SpreadPreference(ZC_WINDOW_PROPERTY_ARROWS, flag);
}

void ZC_SetCenterText(int flag) {
    // Here the flag is brought to 0 or 1 and the windows receive the stored value: a flag of 5
    // reaches them as 1.
    g_runtime.centreText = flag != 0;
    _ZC_SpreadPreference(ZC_WINDOW_PROPERTY_CENTRE_TEXT, g_runtime.centreText);
}

// ---- command sources and current windows ----
int ZC_SetCommandSource(int kind) {
    // ZC_SOURCE_UNSET is outside the range as well, so this function cannot return the source to
    // unset.
    if (kind >= ZC_SOURCE_LINK && kind <= ZC_SOURCE_STARTUP) g_runtime.commandSource = kind;
    return 0;
}

int ZC_SetCurrentWindow(ZI_Window* window) {
    // Each source keeps its own target: under source 1 only the link's window changes, and a
    // script goes on with the window it had.
    ZI_Window** slot = _ZC_SourceSlot(g_runtime.commandSource);
    if (!slot) return 0;
    *slot = window;
    return 1;
}

void ZC_SetAllCurrentWindows(ZI_Window* window) {
    g_runtime.currentWindowLink = g_runtime.currentWindowScript = window;
    g_runtime.currentWindowHotspot = g_runtime.currentWindowMenu = window;
}

// Swaps by address, so one window may be held by several fields. A null old window matches the
// empty fields and fills them. The main and control window fields are not touched.
int ZC_ReplaceCurrentWindow(ZI_Window* oldWindow, ZI_Window* newWindow) {
    for (ZI_Window** slot : {&g_runtime.currentWindowLink, &g_runtime.currentWindowScript,
                             &g_runtime.currentWindowHotspot, &g_runtime.currentWindowMenu})
        if (*slot == oldWindow) *slot = newWindow;
    return 1;
}

int ZC_GetCurrentWindow(ZI_Window** window, WindowState** state) {
    // Both outputs are cleared before the other tests, so an early return leaves no stale pointer
    // behind. A caller that needs only the kind may pass a null state.
    if (state) *state = nullptr;
    if (!window) return 0;
    *window = nullptr;
    ZI_Window** slot = _ZC_SourceSlot(g_runtime.commandSource);
    if (!slot) return 0;
    *window = *slot;
    // The main window is recognised by address before any state is looked up; a null state beside
    // this kind is therefore no failure.
    if (*slot && *slot == g_runtime.mainWindow) return ZC_KIND_MAIN;
    WindowState* found = ZC_GetWindowState(*slot);
    if (!found) return 0;
    if (state) *state = found;
    return found->kind;
}

// ---- the last edit command ----
void ZC_SetLastCommand(BshHandler handler, int hasArguments, char** arguments, const char* label) {
    // After this the record is empty, so a call without arguments, or one whose copy fails, ends
    // with the handler alone and no label.
    _ZC_FreeLastCommand();
    g_runtime.lastEditCommand.handler = handler;
    if (!hasArguments || !arguments) return;
    int count = 0;
    STRV_Copy(&g_runtime.lastEditCommand.arguments, &count, arguments);
    if (!g_runtime.lastEditCommand.arguments) return;
    g_runtime.lastEditCommand.hasArguments = hasArguments;
    g_runtime.lastEditCommand.label = label ? label : "";
}

const LastEditCommand& ZC_GetLastCommand() { return g_runtime.lastEditCommand; }

// ---- the interpreter ----
int ZC_InterpreterOutput(int* descriptor, const char* text, int length) {
    if (!text || length <= 0) return length;
    int target = descriptor ? *descriptor : -1;
    // A descriptor of 5 is used as given; 0, 30 or a null pointer leads to standard error, which
    // is looked up once.
    if (target < 1 || target > 29) {
        if (g_run.outputDescriptor < 0) g_run.outputDescriptor = fileno(stderr);
        target = g_run.outputDescriptor;
    }
    // The cast cannot wrap, because lengths of zero and below have already returned.
    KRN_WriteDescriptor(target, text, static_cast<unsigned long>(length));
    return length;
}

int ZC_CreateInterpreter(const CommandRecord* commandTable, int trace) {
    BshInterpreter* interpreter = BSH_Create();
    if (!interpreter) return 0;
    const int options = 1;
    BSH_SetOptions(interpreter, &options);
    BSH_SetOutputFunc(interpreter, ZC_InterpreterOutput);
    BSH_SetClientData(interpreter, trace);
    // The table ends at the first row without a word, so it needs such a closing row; a null table
    // adds nothing.
    for (const CommandRecord* row = commandTable; row && row->word; ++row) BSH_AddBuiltin(interpreter, row);
    g_runtime.interpreter = interpreter;
    return 1;
}

// ---- start and shut-down of the state ----
int ZC_RuntimeStart(ZI_Window* mainWindow, const CommandRecord* commandTable, const char* startupScriptName) {
    if (g_run.started || !mainWindow) return 0;
    // Made before the main window is stored, so a failure leaves the block as it was and the start
    // can be tried again.
    if (!ZC_CreateInterpreter(commandTable, 0)) return 0;
    g_runtime.mainWindow = mainWindow;
    ZC_SetSelectionTool("default");
    ZC_SetAllCurrentWindows(mainWindow);
    // Set before the script runs, so a start attempted from within it is refused. If the script
    // answers 0 this function does too, yet the runtime counts as started and needs its shut-down.
    g_run.started = 1;
    return ZC_RunStartupScript(commandTable, startupScriptName) != 0 ? 1 : 0;
}

int ZC_IsRuntimeStarted() { return g_run.started; }

void ZC_RunQueuedScripts() {
    const int savedSource = g_runtime.commandSource;
    // A script may queue further scripts; each node is unlinked before it runs.
    while (QueuedScript* node = g_runtime.queueHead) {
        // The node leaves the queue before its script runs, so scripts queued meanwhile join a
        // consistent list and this loop alone owns the node.
        g_runtime.queueHead = node->next;
        if (g_runtime.queueHead) g_runtime.queueHead->prev = nullptr;
        else g_runtime.queueTail = nullptr;
        --g_runtime.queueCount;
        // A node with a source outside 1 to 5 runs under the source in force before it.
        ZC_SetCommandSource(node->sourceKind);
        ZC_RunScript(node->interpreter, node->text.c_str());
        delete node;
    }
    // Written directly, since ZC_SetCommandSource would ignore a saved source that was still
    // unset.
    g_runtime.commandSource = savedSource;
}

int ZC_OpenClientLinkFromArgs(int* count, char** words, ZI_Window* window) {
    g_runtime.clientLink = _ZC_OpenLinkFromArgs(count, words, window, "client", AppHook_OpenClientLink);
    return g_runtime.clientLink ? 1 : 0;
}

int ZC_OpenServerLinkFromArgs(int* count, char** words, ZI_Window* window) {
    g_runtime.serverLink = _ZC_OpenLinkFromArgs(count, words, window, "server", AppHook_OpenServerLink);
    return g_runtime.serverLink ? 1 : 0;
}

int ZC_StartStdinCompanion(ZI_Window* window) {
    const int started = AppHook_StartStdinCompanion(window);
    if (started == 1) g_runtime.stdinCompanionOn = 1;
    return started;
}

// Releases everything while the fields still point to it and resets last, because the reset
// overwrites those pointers.
void ZC_RuntimeShutdown() {
    if (g_runtime.interpreter) BSH_Destroy(g_runtime.interpreter);
    // The links' records, readers and sockets, and any link the start-up opened but the list
    // did not take (one whose reader could not be made).
    CommandHook_FreeLinks(&g_runtime.clientLink, &g_runtime.serverLink);
    if (g_runtime.imageSet) IMG_DestroyImageSet(g_runtime.imageSet);
    _ZC_FreeQueue();
    _ZC_FreeLastCommand();
    ZC_ResetRuntimeGlobals();
    g_run.started = 0;
}

// Frees only the queue and the last command. An interpreter, link or image set still held would
// merely be forgotten, so a running runtime has to end through ZC_RuntimeShutdown.
void ZC_ResetRuntimeGlobals() {
    _ZC_FreeQueue();
    _ZC_FreeLastCommand();
    g_runtime = _ZC_ResetBlock();
}
