#include "RT_Host.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/api/ZC_ApiLinks.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "platform/kernel/KRN_Process.h"
#include "platform/kernel/KRN_System.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"
#include "script/bsh/BSH_Interpreter.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/menus/ZC_MenuCommands.h"
#include "zc/menus/ZC_MenuStatePredicates.h"
#include "zc/menus/ZC_Menus.h"
#include "zc/menus/ZC_Redraw.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

constexpr const char* kHostClass = "KarvelinRuntimeHost";
constexpr const char* kFrameClass = "KarvelinRuntimeFrame";
constexpr const char* kCanvasProperty = "karvelin_canvas";  // a frame's canvas child
constexpr UINT kCompanionReady = WM_USER + 21;  // a private notice: the companion has written
constexpr UINT kTerminationAsked = WM_USER + 22;  // a private notice: SIGINT or SIGTERM came
constexpr UINT kLinkMenuFirst = 31000;          // the commands of a hotspot's link popup
constexpr UINT kLinkMenuLast = 31899;

// The exit question of the runtime, answered by the host: a peer that sends "exitdrovane" has
// asked for the end itself, and the question comes only when no window holds unsaved redlines
// (those are asked about instead, and nobody here can answer that question).
constexpr const char* kExitReply = "messagebox \"Runtime Exit\" \"Do you really want to exit Runtime?\" yes\n";

// Links whose peers have gone; the program ends once every link and the companion are gone.
int closedLinks = 0;

ApiLink* _RT_LinkOf(SOCKET socket)
{
    for (const ApiLinkNode* node = ZC_FirstApiLinkNode(); node; node = node->next)
        if (node->link && (node->link->socket == socket || ZC_LinkListener(node->link) == socket)) return node->link;
    return nullptr;
}

int _RT_OpenLinks()
{
    int count = 0;
    for (const ApiLinkNode* node = ZC_FirstApiLinkNode(); node; node = node->next) ++count;
    return count - closedLinks;
}

bool _RT_NothingLeft()
{
    return _RT_OpenLinks() <= 0 && ZC_CompanionDescriptor() < 0;
}

// Nobody sees this runtime's message boxes: those that took their safe default are written on
// standard error as they come ("unanswered ...", as the container does), and those the host
// answered itself here.
void _RT_ReportRequests()
{
    const std::vector<std::string>& log = USR_RequestLog();
    for (const std::string& line : log)
        if (line.rfind("MessageBoxA", 0) == 0) std::fprintf(stderr, "%s\n", line.c_str());
    // The log holds every request of the window layer: it is read and let go, so that a runtime
    // that runs for days does not keep them all.
    USR_ClearRequestLog();
    if (USR_RepliesLeft() == 0) USR_LoadReplyScript(kExitReply, nullptr);
}

void _RT_CompanionReady(int fd, short, void* data)
{
    USR_UnwatchDescriptor(fd);  // watched again once its lines are taken
    PostMessageA(static_cast<HWND>(data), kCompanionReady, 0, 0);
}

void _RT_WatchCompanion(HWND host)
{
    const int fd = ZC_CompanionDescriptor();
    if (fd >= 0) USR_WatchDescriptor(fd, USR_WATCH_READ, _RT_CompanionReady, host);
}

void _RT_TerminationAsked(int fd, short, void* data)
{
    USR_UnwatchDescriptor(fd);
    PostMessageA(static_cast<HWND>(data), kTerminationAsked, 0, 0);
}

// Lines typed into the companion run on behalf of the script and standard-input source.
void _RT_RunCompanionLines(HWND host)
{
    std::string line;
    while (CompanionInputPending(&line)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
        BSH_Execute(ZC_GetInterpreter(), line.c_str());
        if (!ZC_IsRuntimeStarted()) return;
    }
    _RT_WatchCompanion(host);
}

ZI_Window* _RT_WindowOf(HWND handle)
{
    return static_cast<ZI_Window*>(FindToolkitObjectForHwnd(handle, ZI_TYPE_WINDOW));
}

// A command of the menu bar, the popup menu or a hotspot's link popup.
void _RT_Command(HWND handle, UINT identifier)
{
    if (identifier >= kLinkMenuFirst && identifier <= kLinkMenuLast) {
        OnLinkMenuCommand(handle, identifier);
        return;
    }
    if (char* text = GetMenuCommandText(handle, identifier)) {
        ExecuteMenuCommand(handle, text);
        std::free(text);
    }
}

// The drawing painted into the canvas; hotspot clicks wait until it is.
void _RT_Paint(HWND canvas)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(canvas, &paint);
    ZI_Window* window = _RT_WindowOf(canvas);
    WindowState* state = ZC_GetWindowState(window);
    if (dc && state && state->device && state->windowData) {
        RuntimeWindowData* data = state->windowData;
        data->painted = 0;
        SetWindowDrawDC(window, dc, 0);
        RedrawWindow(window, 1, nullptr, nullptr);
        // The DC is BeginPaint's: it is detached here and released by EndPaint.
        data->currentDC = nullptr;
        SetWindowDrawDC(window, nullptr, 0);
        data->painted = 1;
    }
    EndPaint(canvas, &paint);
}

POINT _RT_Point(LPARAM lParam)
{
    return POINT{static_cast<short>(LOWORD(uintptr_t(lParam))), static_cast<short>(HIWORD(uintptr_t(lParam)))};
}

// The canvas shows the drawing and takes the pointer; its size is the window's size in pixels.
LRESULT _RT_CanvasProc(HWND canvas, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        if (ZI_Window* window = _RT_WindowOf(canvas))
            ZC_SetWindowPixelSize(window, LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));
        return 0;
    case WM_PAINT:
        _RT_Paint(canvas);
        return 0;
    case WM_LBUTTONDOWN: {
        const POINT at = _RT_Point(lParam);
        OnCanvasButtonDown(canvas, 0, at.x, at.y, UINT(wParam));
        return 0;
    }
    case WM_MOUSEMOVE: {
        const POINT at = _RT_Point(lParam);
        OnCanvasMouseMove(canvas, at.x, at.y, UINT(wParam));
        return 0;
    }
    case WM_RBUTTONDOWN: {
        POINT at = _RT_Point(lParam);
        ClientToScreen(canvas, &at);
        ShowPopupMenu(canvas, at.x, at.y);
        return 0;
    }
    case WM_COMMAND:
        _RT_Command(canvas, LOWORD(uintptr_t(wParam)));
        return 0;
    default:
        return DefWindowProcA(canvas, message, wParam, lParam);
    }
}

void _RT_FitCanvas(HWND frame)
{
    HWND canvas = static_cast<HWND>(GetPropA(frame, kCanvasProperty));
    RECT client{};
    if (canvas && IsWindow(canvas) && GetClientRect(frame, &client))
        MoveWindow(canvas, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
}

// A top-level window's frame: its menu bar, and its canvas filling its client area.
LRESULT _RT_FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        _RT_FitCanvas(frame);
        return 0;
    case WM_COMMAND:
        _RT_Command(frame, LOWORD(uintptr_t(wParam)));
        return 0;
    case WM_CLOSE:
        // Closed from outside: the runtime closes the window as its own command would.
        if (_RT_WindowOf(frame)) ExecuteMenuCommand(frame, "closewindow");
        else DestroyWindow(frame);
        return 0;
    case WM_DESTROY:
        // The runtime's window hook ends a window by sending this: the frame goes with it.
        // (While the frame is being destroyed already the call refuses and does nothing.)
        RemovePropA(frame, kCanvasProperty);
        DestroyWindow(frame);
        return 0;
    default:
        return DefWindowProcA(frame, message, wParam, lParam);
    }
}

// The runtime asks its host for a new top-level window ("openwindow" and the start-up's first
// window): a frame with a canvas becomes a runtime window of the kind, name, size, menus and
// redline state asked for, current for the asking source.
LRESULT _RT_OpenTopWindow(const OpenTopWindowRequest* request)
{
    if (!request || !request->options) return 0;
    const std::string& title = request->options->title;
    HWND frame = CreateWindowExA(0, kFrameClass, title.empty() ? ZC_PRODUCT_NAME : title.c_str(), WS_OVERLAPPEDWINDOW,
                                 request->x, request->y, request->width, request->height, nullptr, nullptr, nullptr,
                                 nullptr);
    if (!frame) return 0;
    RECT client{};
    GetClientRect(frame, &client);
    HWND canvas = CreateWindowExA(0, ZC_CANVAS_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right - client.left,
                                  client.bottom - client.top, frame, nullptr, nullptr, nullptr);
    if (!canvas) {
        DestroyWindow(frame);
        return 0;
    }
    SetPropA(frame, kCanvasProperty, canvas);
    CreateTopWindowRequest create;
    create.host = frame;
    create.canvas = canvas;
    create.name = request->name;
    create.options = request->options;
    ZI_Window* window = WSHook_CreateTopWindow(&create);
    if (!window) {
        DestroyWindow(frame);
        return 0;
    }
    if (RuntimeWindowData* data = ZC_GetWindowData(window)) data->ownedByRuntime = 1;
    // The frame was placed for the canvas size asked for (and has its menu bar now): the canvas
    // fills what is left, and the window's pixels are the canvas's.
    _RT_FitCanvas(frame);
    RECT area{};
    GetClientRect(canvas, &area);
    ZC_SetWindowPixelSize(window, area.right - area.left, area.bottom - area.top);
    ZC_SetCurrentWindow(window);
    return 1;
}

LRESULT _RT_HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == ZC_MSG_OPEN_TOP_WINDOW) return _RT_OpenTopWindow(reinterpret_cast<const OpenTopWindowRequest*>(lParam));
    if (message == ZC_MSG_SOCKET) {
        ApiLink* link = _RT_LinkOf(SOCKET(wParam));
        if (link && ZC_ServiceApiLink(link) < 0 && ZC_IsRuntimeStarted()) ++closedLinks;
        if (ZC_IsRuntimeStarted() && _RT_NothingLeft()) PostQuitMessage(0);
        return 0;
    }
    if (message == kTerminationAsked) {
        PostQuitMessage(0);
        return 0;
    }
    if (message == kCompanionReady) {
        _RT_RunCompanionLines(hwnd);
        if (ZC_IsRuntimeStarted() && _RT_NothingLeft()) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Nothing is left that could bring a command: the runtime ends without asking. Redlines that
// were never saved are named on standard error, so that their loss is seen.
void _RT_EndUnattended()
{
    ZI_Window** windows = nullptr;
    int32_t count = 0;
    if (ZI_ListWindows(&windows, &count) == ZI_OK) {
        for (int32_t i = 0; i < count; ++i) {
            char* name = nullptr;
            if (ZC_StateRedliningExists(windows[i]) && ZI_GetObjectName(windows[i], &name) == ZI_OK && name)
                std::fprintf(stderr, "[karvelin-runtime] nothing can bring a command: the unsaved redlines of "
                                     "window \"%s\" are lost\n", name);
            std::free(name);
        }
    }
    std::free(windows);
    ZC_ConfirmExit(1, ZC_GetApplicationKind());
}

std::string _RT_CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

bool _RT_RegisterClasses()
{
    const struct {
        const char* name;
        LRESULT (*procedure)(HWND, UINT, WPARAM, LPARAM);
    } classes[] = {{kHostClass, _RT_HostProc}, {kFrameClass, _RT_FrameProc}, {ZC_CANVAS_CLASS, _RT_CanvasProc}};
    for (const auto& entry : classes) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = entry.procedure;
        wc.lpszClassName = entry.name;
        if (!RegisterClassA(&wc)) return false;
    }
    return true;
}

}  // namespace

int RT_RunRuntime(int argc, char** argv)
{
    if (!_RT_RegisterClasses()) return 1;
    HWND host = CreateWindowExA(0, kHostClass, "Karvelin Runtime", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!host) return 1;
    // An installation keeps its cursors in its runtime folder unless CURSORS names another.
    const char* installation = KRN_GetEnv(ZC_INSTALL_VARIABLE);
    if (installation && *installation && !KRN_GetEnv(ZC_CURSOR_FOLDER_VARIABLE))
        KRN_SetEnv(ZC_CURSOR_FOLDER_VARIABLE, (std::string(installation) + "/runtime/cursors").c_str());
    // A headless runtime: its failures go where the person who started it sees them, also
    // when the start-up ends the process itself ("-version").
    ZC_SetDiagnosticStream(stderr);
    USR_EchoUnanswered(true);
    USR_LoadReplyScript(kExitReply, nullptr);
    std::atexit(_RT_ReportRequests);  // after the window layer's first use: it outlives the call
    InitializeApi();
    // The runtime takes its command table, links and companion from the command language.
    ZC_FillCommandHooks();
    const std::string commandLine = _RT_CommandLine(argc, argv);
    const int started = RuntimeStartup(nullptr, 0, 1, host, commandLine.c_str());
    _RT_ReportRequests();
    if (!ZC_IsRuntimeStarted()) {
        std::fputs("[karvelin-runtime] the runtime could not start\n", stderr);
        return 1;
    }
    // Each link or companion that could not be had has said why; serving only what is left
    // would leave its peer waiting for a runtime that never answers.
    int failure = ZC_FailedOpenings() > 0 ? 1 : 0;
    if (!failure && (!started || _RT_NothingLeft())) {
        std::fputs("[karvelin-runtime] no link and no companion: nothing can bring a command "
                   "(give -server PORT, -client PORT or -stdin)\n", stderr);
        failure = 2;
    }
    if (failure) {
        ZC_ConfirmExit(1, ZC_GetApplicationKind());
        return failure;
    }
    _RT_WatchCompanion(host);
    // SIGINT and SIGTERM end the runtime cleanly: a running script stops, the loop ends, and the
    // runtime shuts down as at its normal end.
    const int termination = KRN_CatchTermination();
    if (termination >= 0) USR_WatchDescriptor(termination, USR_WATCH_READ, _RT_TerminationAsked, host);
    MSG msg;
    while (ZC_IsRuntimeStarted() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        _RT_ReportRequests();
    }
    if (ZC_IsRuntimeStarted()) _RT_EndUnattended();
    _RT_ReportRequests();
    const int signal = KRN_TerminationSignal();
    return signal != 0 ? 128 + signal : 0;
}
