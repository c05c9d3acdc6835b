// The message queue: sending, posting, retrieval in the system's order, dispatching, waiting in
// poll() on watched descriptors, and the pump's sources (descriptors, the input script).
#include "platform/user/USR_Message.h"

#include <poll.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel/KRN_Time.h"
#include "platform/user/USR_Presenter.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_State.h"
#include "platform/user/USR_Window.h"

#define _USR_THREAD_FILTER (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))

// ---- sending and posting ------------------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops;
        for (uint32_t slot : USR_State().windows[0].children)
            tops.push_back(USR_HandleOf(slot));
        for (HWND top : tops)
            SendMessageA(top, message, wParam, lParam);
        return 0;
    }
    UsrWindow* w = USR_WindowOf(hwnd);
    if (!w || USR_IsDesktop(hwnd))
        return 0;
    WNDPROC proc = w->proc ? w->proc : &DefWindowProcA;
    return proc(hwnd, message, wParam, lParam);
}

static MSG _USR_Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = USR_Now();
    msg.pt = USR_State().cursor;
    return msg;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    UsrState& state = USR_State();
    if (hwnd == HWND_BROADCAST) {
        for (uint32_t slot : state.windows[0].children)
            state.posted.push_back(_USR_Message(USR_HandleOf(slot), message, wParam, lParam));
        return TRUE;
    }
    if (hwnd && (!USR_WindowOf(hwnd) || USR_IsDesktop(hwnd)))
        return FALSE;
    state.posted.push_back(_USR_Message(hwnd, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    UsrState& state = USR_State();
    state.quitPending = true;
    state.quitCode = exitCode;
}

void USR_QueueInput(const MSG& msg)
{
    UsrState& state = USR_State();
    UsrInput input;
    input.msg = msg;
    std::memcpy(input.keys, state.asyncKeys, sizeof input.keys);
    state.input.push_back(input);
}

static_assert(USR_WATCH_READ == POLLIN, "the read event is poll's");

// ---- the pump's sources -------------------------------------------------------------------------

// Polls the watched descriptors (timeout in milliseconds, -1 for no limit) and calls the ready
// callbacks; answers whether any was ready.
static bool _USR_PollDescriptors(int timeout)
{
    UsrState& state = USR_State();
    if (state.watches.empty())
        return false;
    std::vector<pollfd> fds;
    for (const auto& watch : state.watches)
        fds.push_back({watch.fd, watch.events, 0});
    int n = 0;
    do
        n = poll(fds.data(), nfds_t(fds.size()), timeout);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    // A callback may watch or unwatch descriptors: look each one up again before calling it.
    for (const auto& fd : fds) {
        if (!fd.revents)
            continue;
        for (const auto& watch : state.watches) {
            if (watch.fd == fd.fd) {
                const UsrWatch copy = watch;
                copy.ready(copy.fd, fd.revents, copy.data);
                break;
            }
        }
    }
    return true;
}

static bool _USR_AnyPaint()
{
    UsrState& state = USR_State();
    for (uint32_t slot = 1; slot < state.windows.size(); ++slot)
        if (state.windows[slot].alive && state.windows[slot].updatePending && IsWindowVisible(USR_HandleOf(slot)))
            return true;
    return false;
}

static bool _USR_Available()
{
    const UsrState& state = USR_State();
    return !state.posted.empty() || !state.input.empty() || state.quitPending || _USR_AnyPaint();
}

// The end of everything that could come: the event wait's abort, then the quit.
static void _USR_PostEnd()
{
    USR_State().posted.push_back(_USR_Message(nullptr, USR_MSG_ABORT_WAIT, 0, 0));
    PostQuitMessage(0);
}

// Brings in what the sources have without waiting; when the queue is still empty and the input
// script has run out, posts the end.
static void _USR_Gather()
{
    _USR_PollDescriptors(0);
    USR_PresenterPump(0);
    while (!_USR_Available() && USR_ScriptActive() && !USR_ScriptExhausted())
        USR_ScriptStep();
    if (!_USR_Available() && USR_ScriptActive() && USR_ScriptExhausted())
        _USR_PostEnd();
}

// ---- retrieving ---------------------------------------------------------------------------------

static bool _USR_Matches(const MSG& msg, HWND hwnd, UINT first, UINT last)
{
    if ((first || last) && (msg.message < first || msg.message > last))
        return false;
    if (hwnd == _USR_THREAD_FILTER)
        return msg.hwnd == nullptr;
    if (hwnd)
        return msg.hwnd == hwnd || IsChild(hwnd, msg.hwnd);
    return true;
}

// The first visible window, parents before children in Z-order, that waits for WM_PAINT.
static HWND _USR_FindPaint(uint32_t slot, HWND filter)
{
    UsrState& state = USR_State();
    for (uint32_t child : state.windows[slot].children) {
        const UsrWindow& w = state.windows[child];
        if (!(w.style & WS_VISIBLE))
            continue;
        const HWND hwnd = USR_HandleOf(child);
        if (w.updatePending && (!filter || filter == hwnd || IsChild(filter, hwnd)))
            return hwnd;
        if (HWND inner = _USR_FindPaint(child, filter))
            return inner;
    }
    return nullptr;
}

// Finds (and with remove takes) the next matching message in the system's order.
static bool _USR_Take(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    UsrState& state = USR_State();
    for (auto it = state.posted.begin(); it != state.posted.end(); ++it) {
        if (_USR_Matches(*it, hwnd, first, last)) {
            *msg = *it;
            if (remove)
                state.posted.erase(it);
            return true;
        }
    }
    for (auto it = state.input.begin(); it != state.input.end(); ++it) {
        if (_USR_Matches(it->msg, hwnd, first, last)) {
            *msg = it->msg;
            if (remove) {
                std::memcpy(state.keys, it->keys, sizeof state.keys);
                state.input.erase(it);
                // The window under the pointer chooses the cursor shape before it hears the message.
                if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST && !state.capture)
                    SendMessageA(msg->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg->hwnd),
                                 LPARAM(MAKELONG(WORD(HTCLIENT), WORD(msg->message))));
            }
            return true;
        }
    }
    if (state.quitPending && (!(first || last) || (WM_QUIT >= first && WM_QUIT <= last))) {
        *msg = _USR_Message(nullptr, WM_QUIT, WPARAM(state.quitCode), 0);
        if (remove)
            state.quitPending = false;
        return true;
    }
    if (!(first || last) || (WM_PAINT >= first && WM_PAINT <= last)) {
        const HWND filter = hwnd == _USR_THREAD_FILTER ? nullptr : hwnd;
        if (hwnd != _USR_THREAD_FILTER) {
            if (HWND paint = _USR_FindPaint(0, filter)) {
                *msg = _USR_Message(paint, WM_PAINT, 0, 0);
                return true;  // WM_PAINT stays until the area is validated
            }
        }
    }
    return false;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    if (!msg)
        return FALSE;
    _USR_Gather();
    if (!_USR_Take(msg, hwnd, first, last, (remove & PM_REMOVE) != 0))
        return FALSE;
    USR_State().current = *msg;
    return TRUE;
}

// Waits for the person through the presenter; neither the person nor a watched descriptor may
// keep the other waiting, so with descriptors watched the presenter is asked in short waits.
static bool _USR_WaitPresenter()
{
    for (;;) {
        if (_USR_PollDescriptors(0))
            return true;
        if (USR_PresenterPump(USR_State().watches.empty() ? -1 : 10))
            return true;
    }
}

// Waits until a source brings something; false when no source could ever bring anything.
static bool _USR_WaitSources()
{
    if (USR_ScriptActive() && !USR_ScriptExhausted()) {
        USR_ScriptStep();
        return true;
    }
    if (USR_ScriptActive())
        return false;  // the script ran out: the end is posted by the caller
    if (USR_GetPresenter())
        return _USR_WaitPresenter();
    if (USR_State().watches.empty())
        return false;
    _USR_PollDescriptors(-1);
    return true;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last)
{
    if (!msg)
        return -1;
    if (hwnd && hwnd != _USR_THREAD_FILTER && !IsWindow(hwnd))
        return -1;
    for (;;) {
        if (PeekMessageA(msg, hwnd, first, last, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        if (_USR_WaitSources())
            continue;
        // Nothing can arrive any more: end the loop rather than wait for ever.
        if (!USR_State().quitPending)
            _USR_PostEnd();
        if (!_USR_Take(msg, hwnd, first, last, true)) {
            // The filter excludes even the quit: answer it anyway.
            *msg = _USR_Message(nullptr, WM_QUIT, 0, 0);
            USR_State().quitPending = false;
        }
        USR_State().current = *msg;
        return msg->message == WM_QUIT ? FALSE : TRUE;
    }
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd || !USR_WindowOf(msg->hwnd) || USR_IsDesktop(msg->hwnd))
        return 0;
    const LRESULT result = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that does not paint must not get the same WM_PAINT for ever.
        UsrWindow* w = USR_WindowOf(msg->hwnd);
        if (w && w->updatePending)
            ValidateRect(msg->hwnd, nullptr);
    }
    return result;
}

BOOL WaitMessage()
{
    for (;;) {
        _USR_Gather();
        if (_USR_Available())
            return TRUE;
        if (!_USR_WaitSources()) {
            _USR_PostEnd();
            return TRUE;
        }
    }
}

BOOL GetInputState()
{
    for (const auto& input : USR_State().input) {
        const UINT m = input.msg.message;
        if ((m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m > WM_MOUSEMOVE && m <= WM_MOUSELAST))
            return TRUE;
    }
    return FALSE;
}

DWORD GetMessagePos()
{
    const POINT pt = USR_State().current.pt;
    return MAKELONG(WORD(int16_t(pt.x)), WORD(int16_t(pt.y)));
}

LONG GetMessageTime() { return LONG(USR_State().current.time); }

DWORD GetTickCount() { return USR_Now(); }

void Sleep(DWORD milliseconds) { KRN_SleepMillis(milliseconds); }

// ---- other event sources ------------------------------------------------------------------------

int USR_WatchDescriptor(int fd, short events, USR_ReadyProc ready, void* data)
{
    if (fd < 0 || !ready)
        return 1;
    UsrState& state = USR_State();
    for (auto& watch : state.watches) {
        if (watch.fd == fd) {
            watch = {fd, events, ready, data};
            return 0;
        }
    }
    state.watches.push_back({fd, events, ready, data});
    return 0;
}

int USR_UnwatchDescriptor(int fd)
{
    auto& watches = USR_State().watches;
    for (auto it = watches.begin(); it != watches.end(); ++it) {
        if (it->fd == fd) {
            watches.erase(it);
            return 0;
        }
    }
    return 1;
}

// ---- tests --------------------------------------------------------------------------------------

