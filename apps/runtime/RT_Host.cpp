#include "RT_Host.h"

#include <cstdio>
#include <string>

#include "commands/api/ZC_ApiLinks.h"
#include "platform/kernel/KRN_Process.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"
#include "zc/seams/ZC_CommandSeam.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

constexpr const char* kHostClass = "KarvelinRuntimeHost";
constexpr const char* kFrameClass = "KarvelinRuntimeFrame";
constexpr int kDefaultSide = 600;  // a window whose size the options leave open
constexpr UINT kCompanionReady = WM_USER + 21;  // a private notice: the companion has written
constexpr UINT kTerminationAsked = WM_USER + 22;  // a private notice: SIGINT or SIGTERM came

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

// The runtime asks its host for a new top-level window ("openwindow" and the start-up's first
// window): a frame of its own becomes a runtime window, current for the asking source.
LRESULT _RT_OpenTopWindow(const OpenTopWindowRequest* request)
{
    if (!request) return 0;
    const int width = request->width > 0 ? request->width : kDefaultSide;
    const int height = request->height > 0 ? request->height : kDefaultSide;
    HWND frame = CreateWindowExA(0, kFrameClass, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, request->x < 0 ? 0 : request->x,
                                 request->y < 0 ? 0 : request->y, width, height, nullptr, nullptr, nullptr, nullptr);
    if (!frame) return 0;
    ZI_Window* window = NewRuntimeWindow(frame);
    if (!window) {
        DestroyWindow(frame);
        return 0;
    }
    SetWindowIdProperty(frame, window);
    if (RuntimeWindowData* data = ZC_GetWindowData(window)) data->ownedByRuntime = 1;
    RECT client{};
    GetClientRect(frame, &client);
    ZC_SetWindowPixelSize(window, client.right - client.left, client.bottom - client.top);
    ZC_SetCurrentWindow(window);
    return 1;
}

LRESULT _RT_HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == ZC_MSG_OPEN_TOP_WINDOW) return _RT_OpenTopWindow(reinterpret_cast<const OpenTopWindowRequest*>(lParam));
    if (message == ZC_MSG_SOCKET) {
        ApiLink* link = _RT_LinkOf(SOCKET(wParam));
        if (link && ZC_ServiceApiLink(link) < 0) ++closedLinks;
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

std::string _RT_CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

int RT_RunRuntime(int argc, char** argv)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = _RT_HostProc;
    wc.lpszClassName = kHostClass;
    RegisterClassA(&wc);
    WNDCLASSA frame{};
    frame.lpfnWndProc = DefWindowProcA;
    frame.lpszClassName = kFrameClass;
    RegisterClassA(&frame);
    HWND host = CreateWindowExA(0, kHostClass, "Karvelin Runtime", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!host) return 1;
    // Nobody answers the runtime's boxes: what they would have told goes to standard error.
    USR_EchoUnanswered(true);
    InitializeApi();
    const std::string commandLine = _RT_CommandLine(argc, argv);
    if (!RuntimeStartup(nullptr, 0, 1, host, commandLine.c_str())) return ZC_IsRuntimeStarted() ? 0 : 1;
    _RT_WatchCompanion(host);
    // SIGINT and SIGTERM end the runtime cleanly: a running script stops, the loop ends, and the
    // runtime shuts down as at its normal end.
    const int termination = KRN_CatchTermination();
    if (termination >= 0) USR_WatchDescriptor(termination, USR_WATCH_READ, _RT_TerminationAsked, host);
    if (_RT_NothingLeft()) {
        std::fputs("[karvelin-runtime] no link and no companion: nothing can bring a command\n", stderr);
        return 0;
    }
    MSG msg;
    while (ZC_IsRuntimeStarted() && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (ZC_IsRuntimeStarted()) ZC_ConfirmExit(1, ZC_GetApplicationKind());
    const int signal = KRN_TerminationSignal();
    return signal != 0 ? 128 + signal : 0;
}
