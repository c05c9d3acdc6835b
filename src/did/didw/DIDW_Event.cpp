// Window event sources: translation of window messages into toolkit events, the key-code table
// and the event wait of interactive input.
#include "did/didw/DIDW_Event.h"

#include <new>

#include "platform/user/USR_User.h"

namespace {

// One row of the key-code table: key values first..last map to codes from firstCode upwards;
// character is the character of the first row value (-1: none), rising with the value when
// characterRises is set.
struct EvsKeyRow {
    int first, last;
    int firstCode;
    int character;
    bool characterRises;
};

// Key values are what VkKeyScanA answers for the virtual-key code taken as a character (Escape
// and the arrows excepted). That look-up feeds virtual-key codes to a character table, so keys
// such as F1 (0x70, 'p') or the numeric pad (0x60, '`') arrive as other values and their rows
// below are never reached; the table is kept whole as the system has it, and those keys still
// come through as characters (WM_CHAR) where they type one.
constexpr EvsKeyRow _EVS_KeyTable[] = {
    {3, 3, 29, -1, false},
    {8, 8, 2, 8, false},
    {9, 9, 3, 9, false},
    {12, 12, 5, -1, false},
    {13, 13, 6, 10, false},
    {16, 16, 104, -1, false},
    {17, 17, 106, -1, false},
    {162, 162, 106, -1, false},
    {18, 18, 27, -1, false},
    {164, 164, 27, -1, false},
    {165, 165, 27, -1, false},
    {19, 19, 7, -1, false},
    {20, 20, 108, -1, false},
    {27, 27, 10, 27, false},
    {32, 32, 34, ' ', false},
    {33, 35, 17, -1, false},
    {36, 36, 12, -1, false},
    {37, 37, 13, 128, false},
    {38, 38, 14, 130, false},
    {39, 39, 15, 129, false},
    {40, 40, 16, 131, false},
    {41, 43, 21, -1, false},
    {45, 45, 24, -1, false},
    {46, 46, 11, -1, false},
    {47, 47, 30, -1, false},
    {96, 105, 59, '0', true},
    {106, 106, 53, '*', false},
    {107, 107, 54, '+', false},
    {108, 108, 55, -1, false},
    {109, 109, 56, '-', false},
    {110, 110, 57, '.', false},
    {111, 111, 58, '/', false},
    {112, 135, 69, -1, false},
    {144, 144, 33, -1, false},
    {145, 145, 8, -1, false},
    {163, 163, 107, -1, false},
};

constexpr int _EVS_KEY_ESCAPE_CODE = 10;  // the key code of Escape
constexpr int _EVS_KEY_RETURN = 13;       // the key value of Return

}  // namespace

int EVS_MapVirtualKey(int keyValue, ToolkitEvent* event, int ownWindow)
{
    if (keyValue < 1 || keyValue > 254) {
        if (event) event->keyCode = 0;
        return 0;
    }
    for (const EvsKeyRow& row : _EVS_KeyTable) {
        if (keyValue < row.first || keyValue > row.last) continue;
        const int code = row.firstCode + (keyValue - row.first);
        if (event) {
            event->keyCode = code;
            if (row.character >= 0)
                event->character[0] = char(row.characterRises ? row.character + (keyValue - row.first) : row.character);
            if (code == _EVS_KEY_ESCAPE_CODE) {
                // Escape answers a prompt like the middle button; a key of another window stays a key.
                event->button = 2;
                if (ownWindow) event->type = EVS_BUTTON_PRESS;
            }
        }
        return code;
    }
    if (event) event->keyCode = 0;
    return 0;
}

// ---- translation ----

// The key modifiers as of the message last taken.
static int32_t _EVS_KeyModifiers()
{
    int32_t bits = 0;
    if (GetKeyState(VK_SHIFT) < 0) bits += EVS_MOD_SHIFT;
    if (GetKeyState(VK_CAPITAL) & 1) bits += EVS_MOD_CAPS;
    if (GetKeyState(VK_CONTROL) < 0) bits += EVS_MOD_CONTROL;
    return bits;
}

// The message's pointer position in client pixels of the waiting window.
static void _EVS_Position(HWND waiting, const MSG* msg, ToolkitEvent* event)
{
    POINT p = msg->pt;
    if (waiting) ScreenToClient(waiting, &p);
    event->x = p.x;
    event->y = p.y;
}

// The right-button, Control and Shift flags of a mouse message (the right button wins the
// button word).
static void _EVS_MouseFlags(WPARAM keys, ToolkitEvent* event)
{
    if (keys & MK_RBUTTON) {
        event->modifiers |= EVS_MOD_BUTTON;
        event->button = 3;
    }
    if (keys & MK_CONTROL) event->modifiers += EVS_MOD_CONTROL;
    if (keys & MK_SHIFT) event->modifiers += EVS_MOD_SHIFT;
}

// A button message of the left (primary = 1) or middle (primary = 2) button.
static void _EVS_Button(int32_t type, int primary, HWND waiting, const MSG* msg, ToolkitEvent* event)
{
    event->type = type;
    event->button = primary;
    const WPARAM other = primary == 1 ? MK_MBUTTON : MK_LBUTTON;
    if (msg->wParam & other) {
        event->button = primary == 1 ? 2 : 1;
        event->modifiers |= EVS_MOD_BUTTON;
    }
    _EVS_Position(waiting, msg, event);
    event->time = msg->time;
    if (type == EVS_BUTTON_PRESS && primary == 1) SetFocus(msg->hwnd);
    _EVS_MouseFlags(msg->wParam, event);
}

// The key value of a key message: VkKeyScanA of the virtual-key code, except Escape and the arrows.
static int _EVS_KeyValue(int vk)
{
    if (vk == VK_ESCAPE || vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT) return vk;
    return VkKeyScanA(char(vk));
}

int EVS_TranslateMessage(const EvsWindowHolder* holder, const MSG* msg, ToolkitEvent* event)
{
    if (!msg || !event) return 1;
    *event = ToolkitEvent{};
    const HWND waiting = holder ? static_cast<HWND>(holder->window) : nullptr;
    event->window = msg->hwnd;
    event->message = msg->message;
    switch (msg->message) {
    case WM_MOUSEMOVE: {
        event->type = EVS_MOTION;
        if (msg->wParam & MK_LBUTTON) {
            event->modifiers |= EVS_MOD_BUTTON;
            event->button = 1;
        }
        if (msg->wParam & MK_MBUTTON) {
            event->modifiers |= EVS_MOD_BUTTON;
            event->button = 2;
        }
        _EVS_MouseFlags(msg->wParam, event);
        event->time = msg->time;
        _EVS_Position(waiting, msg, event);
        const HWND under = WindowFromPoint(msg->pt);
        if (EVS_GetEnterFlag() == 0 && waiting && under == waiting) {
            event->type = EVS_ENTER;
            EVS_SetEnterFlag(1);
        } else if (EVS_GetEnterFlag() == 1 && under != waiting) {
            event->type = EVS_LEAVE;
            EVS_SetEnterFlag(0);
        }
        return 0;
    }
    case WM_LBUTTONDOWN: _EVS_Button(EVS_BUTTON_PRESS, 1, waiting, msg, event); return 0;
    case WM_LBUTTONUP: _EVS_Button(EVS_BUTTON_RELEASE, 1, waiting, msg, event); return 0;
    case WM_LBUTTONDBLCLK: _EVS_Button(EVS_DOUBLE_CLICK, 1, waiting, msg, event); return 0;
    case WM_MBUTTONDOWN: _EVS_Button(EVS_BUTTON_PRESS, 2, waiting, msg, event); return 0;
    case WM_MBUTTONUP: _EVS_Button(EVS_BUTTON_RELEASE, 2, waiting, msg, event); return 0;
    case WM_RBUTTONDOWN: event->type = EVS_ABORT; return 1;
    case WM_KEYDOWN: {
        event->type = EVS_KEY_PRESS;
        event->time = msg->time;
        const int value = _EVS_KeyValue(int(msg->wParam & 0xFF));
        if (value == -1) return 0;
        event->character[0] = 0;
        EVS_MapVirtualKey(value, event, msg->hwnd == waiting);
        event->modifiers += _EVS_KeyModifiers();
        if (value == _EVS_KEY_RETURN) {
            // Return comes to the prompt as its character message instead.
            event->type = EVS_NONE;
            return 1;
        }
        return 0;
    }
    case WM_KEYUP:
        event->type = EVS_KEY_RELEASE;
        event->character[0] = char(VkKeyScanA(char(msg->wParam & 0xFF)) & 0xFF);
        event->modifiers += _EVS_KeyModifiers();
        event->time = msg->time;
        return 0;
    case WM_CHAR:
        if (msg->hwnd != waiting) return 1;
        event->type = EVS_KEY_PRESS;
        event->keyCode = 1;
        event->character[0] = char(msg->wParam & 0xFF);
        event->modifiers += _EVS_KeyModifiers();
        event->time = msg->time;
        return 0;
    case EVS_MSG_ABORT: event->type = EVS_ABORT; return 1;
    case EVS_MSG_ENTER_LEAVE: {
        event->time = msg->time;
        _EVS_Position(waiting, msg, event);
        const WORD state = LOWORD(msg->wParam);
        if (state == 0) event->type = EVS_LEAVE;
        if (state == 1 || state == 2) event->type = EVS_ENTER;
        return event->type == EVS_NONE ? 1 : 0;
    }
    default: return 1;
    }
}

// ---- the wait ----

namespace {

// What the wait knows of its source; the source itself may be destroyed by a message that is
// dispatched meanwhile (a window closed from a menu), so it is only read while it is alive.
struct EvsWaiting {
    EventSource* source;
    uint64_t serial;
    EvsWindowHolder holder;  // a copy: the source's own holder goes with the source
};

}  // namespace

// Removes the message that PeekMessageA just showed (the first of the queue matching its window
// and number, which is that message).
static void _EVS_Take(const MSG& shown, MSG* taken)
{
    const HWND filter = shown.hwnd ? shown.hwnd : reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
    if (!PeekMessageA(taken, filter, shown.message, shown.message, PM_REMOVE)) *taken = shown;
}

// Ends the wait with type t.
static int _EVS_End(ToolkitEvent* event, int32_t type)
{
    event->type = type;
    return EVS_OK;
}

// Whether the waiting source and its window survived a dispatch. When the source is gone the
// event says abort and points at no source; when only the window is gone (nothing can answer
// the prompt any more) the event says abort for the source.
static bool _EVS_Survived(const EvsWaiting& waiting, ToolkitEvent* event)
{
    if (!EVS_IsAlive(waiting.source, waiting.serial)) {
        event->type = EVS_ABORT;
        event->source = nullptr;
        return false;
    }
    if (waiting.holder.window && !IsWindow(static_cast<HWND>(waiting.holder.window))) {
        event->type = EVS_ABORT;
        event->source = waiting.source;
        return false;
    }
    return true;
}

int EVS_WaitEvent(EventSource* source, uint32_t ownMask, uint32_t otherMask, uint32_t backgroundMask,
                  ToolkitEvent* event)
{
    if (!source || !event) return EVS_FAIL;
    EvsWaiting waiting{source, source->serial, EvsWindowHolder{source->windowHolder ? source->windowHolder->window : nullptr}};
    for (;;) {
        MSG msg{};
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // Sleep until something arrives rather than spin; the queue's end (an exhausted
            // input script) arrives as the abort message and the quit.
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The quit stays in the queue for the loop that owns it.
            *event = ToolkitEvent{};
            event->source = source;
            event->message = WM_QUIT;
            return _EVS_End(event, EVS_QUIT);
        }
        if (!msg.hwnd || !IsWindow(msg.hwnd)) {
            // Nobody can take a message without a live window: left in the queue it would end
            // every later wait at once.
            MSG taken{};
            _EVS_Take(msg, &taken);
            *event = ToolkitEvent{};
            event->source = source;
            event->window = msg.hwnd;
            event->message = msg.message;
            return _EVS_End(event, EVS_ABORT);
        }

        EventSource* target = EVS_FindWindowSource(msg.hwnd);
        if (target) {
            _EVS_Take(msg, &msg);
            TranslateMessage(&msg);
            if ((ownMask & EVS_MASK_MOTION_COALESCED) && msg.message == WM_MOUSEMOVE) {
                // Only the latest position of a run of moves matters to a rubber band.
                MSG next{};
                while (PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE)) {
                    if (next.message == WM_QUIT) {
                        *event = ToolkitEvent{};
                        event->source = source;
                        event->message = WM_QUIT;
                        return _EVS_End(event, EVS_QUIT);
                    }
                    if (next.message != WM_MOUSEMOVE || next.hwnd != msg.hwnd) break;
                    _EVS_Take(next, &msg);
                }
            }
            const int notEvent = EVS_TranslateMessage(&waiting.holder, &msg, event);
            event->source = target;
            if (notEvent) {
                const int32_t type = event->type;
                DispatchMessageA(&msg);
                if (!_EVS_Survived(waiting, event)) return EVS_OK;
                if (type == EVS_ABORT) {
                    event->source = source;
                    return _EVS_End(event, EVS_ABORT);
                }
                continue;
            }
            if (target != source) {
                // A press in another toolkit window gives up this prompt; other events there
                // are shown to the filter only.
                if (event->type == EVS_BUTTON_PRESS) return _EVS_End(event, EVS_ABORT);
                if (source->otherWindowFilter) {
                    const int answer = source->otherWindowFilter(source, event, source->otherWindowData);
                    if (!_EVS_Survived(waiting, event)) return EVS_OK;
                    if (answer) return _EVS_End(event, EVS_ABORT);
                }
                continue;
            }
            if (EVS_EventMaskBit(event->type, ownMask) & ownMask) {
                EVS_Dispatch(source, event);
                _EVS_Survived(waiting, event);
                return EVS_OK;
            }
            const int took = EVS_Dispatch(source, event);
            if (!_EVS_Survived(waiting, event)) return EVS_OK;
            if (!took) {
                DispatchMessageA(&msg);
                if (!_EVS_Survived(waiting, event)) return EVS_OK;
            }
            continue;
        }

        // A window outside the toolkit.
        if (otherMask != 0 && source->otherWindowFilter) {
            EVS_TranslateMessage(&waiting.holder, &msg, event);
            event->source = source;
            if ((EVS_EventMaskBit(event->type, otherMask) & otherMask) || event->type == EVS_NONE) {
                const int answer = source->otherWindowFilter(source, event, source->otherWindowData);
                if (!_EVS_Survived(waiting, event)) return EVS_OK;
                if (answer) return _EVS_End(event, EVS_ABORT);
            }
            if (event->type == EVS_LEAVE) {
                // The message stays: once the leave is known it comes back as plain motion.
                EVS_Dispatch(source, event);
                _EVS_Survived(waiting, event);
                return EVS_OK;
            }
            if (event->type == EVS_KEY_PRESS || event->type == EVS_KEY_RELEASE) {
                MSG taken{};
                _EVS_Take(msg, &taken);
                TranslateMessage(&taken);
                if (event->keyCode == _EVS_KEY_ESCAPE_CODE) return _EVS_End(event, EVS_BUTTON_PRESS);
                return EVS_OK;
            }
        }
        MSG taken{};
        _EVS_Take(msg, &taken);
        TranslateMessage(&taken);
        DispatchMessageA(&taken);
        if (!_EVS_Survived(waiting, event)) return EVS_OK;
        if (backgroundMask != 0 && source->backgroundFilter) {
            EVS_TranslateMessage(&waiting.holder, &taken, event);
            event->source = source;
            if (EVS_EventMaskBit(event->type, backgroundMask) & backgroundMask) {
                const int answer = source->backgroundFilter(source, event, source->backgroundData);
                if (!_EVS_Survived(waiting, event)) return EVS_OK;
                if (answer == 1) return _EVS_End(event, EVS_ABORT);
                if (answer == 2) return _EVS_End(event, EVS_STOPPED);
            }
        }
    }
}

// ---- the other class operations ----

int EVS_PollEvent(EventSource* source, int waitFlag, ToolkitEvent* event)
{
    if (!event) return EVS_FAIL;
    if (waitFlag) WaitMessage();
    MSG msg{};
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        *event = ToolkitEvent{};
        return EVS_OK;
    }
    // The message stays in the queue, so it is not turned into characters here: a second poll
    // of the same key would queue its character twice.
    EVS_TranslateMessage(source ? source->windowHolder : nullptr, &msg, event);
    event->source = EVS_FindWindowSource(msg.hwnd);
    return EVS_OK;
}

void EVS_CloseWindowSource(EventSource* source)
{
    if (!source || !source->windowHolder) return;
    SendMessageA(static_cast<HWND>(source->windowHolder->window), WM_QUIT, 0, 0);
    delete source->windowHolder;
    source->windowHolder = nullptr;
}

void* EVS_GetEventWindow(EventSource* source, const ToolkitEvent* event)
{
    (void)source;
    return event ? event->window : nullptr;
}

int EVS_GetModifiers(EventSource* source)
{
    (void)source;
    return _EVS_KeyModifiers();
}

const EventSourceClass* EVS_WindowSourceClass()
{
    static const EventSourceClass windowClass = {&EVS_WaitEvent, &EVS_CloseWindowSource, &EVS_GetEventWindow,
                                                 &EVS_GetModifiers, &EVS_PollEvent};
    return &windowClass;
}

int EVS_NewWindowSource(void* window, EventSource** sourceOut)
{
    if (sourceOut) *sourceOut = nullptr;
    EventSource* source = nullptr;
    if (EVS_New(&source) != EVS_OK) return EVS_FAIL;
    source->windowHolder = new (std::nothrow) EvsWindowHolder{window};
    if (!source->windowHolder) {
        EVS_Destroy(source);
        return EVS_FAIL;
    }
    source->sourceClass = EVS_WindowSourceClass();
    if (sourceOut) *sourceOut = source;
    return EVS_OK;
}
