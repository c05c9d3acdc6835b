/*
 * Sets the canvas pointer by kind and reads keys and clicks for a window in a message loop of its
 * own. ZC_ModalKeyInput pulls messages until one ends the reading: canvas messages are judged
 * before dispatch, those of other windows after it. Each reading yields one code in a shared
 * static buffer, and ZC_ReadTextEntry calls it repeatedly to build a line of text. The window's
 * rubberBandActive flag is raised while reading and stays up between keys until a cancel or the
 * end of the text. ZC_FillCursorHooks enters the functions in the hook table and must run before
 * callers reach them through it.
 */
#include "zc/cursor/ZC_Cursor.h"

#include <string>

#include "did/didw/DIDW_Event.h"
#include "platform/kernel/KRN_System.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/window/ZC_Window.h"

namespace {

// Window messages the reader looks at that the platform names by number only.
constexpr UINT _ZC_NC_LBUTTONDOWN = 161;
constexpr UINT _ZC_NC_RBUTTONDOWN = 164;
constexpr UINT _ZC_NC_MBUTTONDOWN = 167;
constexpr UINT _ZC_MENU_CHAR_SELECT = 287;  // WM_MENUSELECT
constexpr int _ZC_HOST_TOOL_CONTROL = 805;
constexpr size_t _ZC_CURSOR_PATH_MAX = 260;

// A special cursor from its file in the cursor folder; null when there is none.
HCURSOR _ZC_CursorFile(const char* name) {
    const char* folder = KRN_GetEnv(ZC_CURSOR_FOLDER_VARIABLE);
    if (!folder) return nullptr;
    std::string path(folder);
    // Bounds the folder alone; the separator and file name come on top.
    if (path.size() >= _ZC_CURSOR_PATH_MAX) return nullptr;
    path += '\\';
    path += name;
    return LoadCursorFromFileA(path.c_str());
}

// The module holds no cursor resources: the resource is asked for first all the same, so a
// module that has one would be used.
HCURSOR _ZC_SpecialCursor(int resource, const char* file) {
    HCURSOR cursor = LoadCursorA(GetModuleInstance(), MAKEINTRESOURCEA(resource));
    return cursor ? cursor : _ZC_CursorFile(file);
}

bool _ZC_IsMenuMessage(UINT message) {
    return message == WM_SYSCOMMAND || message == WM_INITMENU || message == WM_INITMENUPOPUP ||
           message == _ZC_MENU_CHAR_SELECT;
}

bool _ZC_IsPress(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

bool _ZC_IsNonClientPress(UINT message) {
    return message == _ZC_NC_LBUTTONDOWN || message == _ZC_NC_RBUTTONDOWN || message == _ZC_NC_MBUTTONDOWN;
}

// A missing outer window contains nothing, so callers can pass handles that may be null.
bool _ZC_Within(HWND outer, HWND hwnd) { return outer && (hwnd == outer || IsChild(outer, hwnd)); }

// Keys whose characters the key press already answered.
bool _ZC_CharacterKeyHeld() {
    const int keys[] = {VK_SPACE, 106, 107, 109, 111, VK_DELETE, VK_BACK, VK_DECIMAL};
    for (int key : keys)
        if (GetKeyState(key) & 0x8000) return true;
    for (int key = VK_NUMPAD0; key <= VK_NUMPAD0 + 9; ++key)
        if (GetKeyState(key) & 0x8000) return true;
    return false;
}

// A message of the canvas: true when it ends the reading, with the result set.
bool _ZC_CanvasMessage(const MSG& msg, HWND canvas, uint8_t* result) {
    switch (msg.message) {
    case WM_LBUTTONUP: *result = ZC_MODAL_CLICK; return true;
    case WM_MBUTTONDOWN: *result = ZC_MODAL_CANCEL; return true;
    case WM_LBUTTONDOWN:
        // The press is not dispatched, so the focus is set here to bring the following keys to the
        // canvas.
        SetFocus(canvas);
        *result = ZC_MODAL_CLICK;
        return true;
    case WM_KEYDOWN: {
        uint8_t code = 0;
        // A key without a mapping falls through to dispatch, and its character arrives later as
        // WM_CHAR. Letters and top-row digits take that way.
        if (VkKeyScanA(static_cast<char>(msg.wParam)) != -1 && ZC_MapModalKey(static_cast<int>(msg.wParam), &code)) {
            *result = code;
            return true;
        }
        break;
    }
    case WM_CHAR:
        // Takes the low byte of the character as the code.
        if (!_ZC_CharacterKeyHeld()) {
            *result = static_cast<uint8_t>(msg.wParam);
            return true;
        }
        break;
    case _ZC_NC_LBUTTONDOWN:
    case _ZC_NC_MBUTTONDOWN: *result = ZC_MODAL_CANCEL; return true;
    default: break;
    }
    DispatchMessageA(&msg);
    return false;
}

// A message of another window, already dispatched: true when it ends the reading.
bool _ZC_OtherMessage(const MSG& msg, const RuntimeWindowData* data, uint8_t* result) {
    if (_ZC_IsMenuMessage(msg.message)) {
        *result = ZC_MODAL_CANCEL;
        return true;
    }
    if (_ZC_IsPress(msg.message)) {
        const HWND control = data->hostWindow ? GetDlgItem(data->hostWindow, _ZC_HOST_TOOL_CONTROL) : nullptr;
        if (_ZC_Within(data->toolBar, msg.hwnd) || _ZC_Within(control, msg.hwnd) || GetPropA(msg.hwnd, "toolbox")) {
            *result = ZC_MODAL_CANCEL;
            return true;
        }
        return false;
    }
    if (_ZC_IsNonClientPress(msg.message)) {
        *result = ZC_MODAL_CANCEL;
        // A frame press with the pointer over the window titled "Text Properties" ends the reading
        // as a click instead, so the text entered so far is accepted rather than cancelled.
        HWND properties = FindWindowA(nullptr, "Text Properties");
        RECT box{};
        POINT pointer{};
        if (properties && GetWindowRect(properties, &box) && GetCursorPos(&pointer) && pointer.x >= box.left &&
            pointer.x < box.right && pointer.y >= box.top && pointer.y < box.bottom)
            *result = ZC_MODAL_CLICK;
        return true;
    }
    return false;
}

}  // namespace

HCURSOR ZC_LoadCursorKind(int kind) {
    switch (kind) {
    case 0:
    case 3:
    case 8: return LoadCursorA(nullptr, IDC_ARROW);
    case 1: return _ZC_SpecialCursor(113, "pencil.cur");
    case 2: return LoadCursorA(nullptr, IDC_WAIT);
    case 4: return _ZC_SpecialCursor(816, "hot.cur");
    case 5:
    case 7: return _ZC_SpecialCursor(114, "null.cur");
    case 6: return LoadCursorA(nullptr, IDC_SIZEALL);
    case 11: return LoadCursorA(nullptr, IDC_IBEAM);
    case 12: return LoadCursorA(nullptr, IDC_CROSS);
    default: return nullptr;  // 9, 10 and unknown kinds keep the cursor
    }
}

// Works on the window class of the canvas, so other windows of that class get the cursor too. A
// kind without a cursor answers 0 and changes nothing.
int ZC_SetCursorKind(void* prompt, int kind) {
    const LocatorHolder* holder = prompt ? static_cast<PromptState*>(prompt)->locator : nullptr;
    if (!holder || !holder->canvas) return 0;
    WindowState* state = ZC_StateOfCanvas(holder->canvas);
    if (!state || !state->windowData) return 0;
    HCURSOR cursor = ZC_LoadCursorKind(kind);
    if (!cursor) return 0;
    SetClassLongPtrA(holder->canvas, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
    // The class cursor shows only when the system next asks for one, usually on a pointer move;
    // the arrow and the wait cursor are shown at once.
    if (kind == 0 || kind == 2) SetCursor(cursor);
    return 1;
}

// Answers 1 even if no cursor was set, unlike ZC_SetCursorKind.
int ZC_SetCursor(ZI_Window* window, int kind) {
    if (WindowState* state = ZC_GetWindowState(window)) ZC_SetCursorKind(&state->prompt, kind);
    return 1;
}

int ZC_SetBusyCursorHook(ZI_Window* window) { return ZC_SetCursor(window, ZC_CURSOR_BUSY); }
int ZC_NormalCursorHook(ZI_Window* window) { return ZC_SetCursor(window, ZC_CURSOR_NORMAL); }

int ZC_SetPointerPosHook(ZI_Window* window, int x, int y) {
    HWND canvas = GetCanvasHandle(window);
    if (!canvas) return 0;
    POINT point{x, y};
    // SetCursorPos takes screen coordinates while the caller gives canvas ones.
    ClientToScreen(canvas, &point);
    SetCursorPos(point.x, point.y);
    return 0;
}

// Delete acts as backspace (8), Enter gives 10 and keypad keys give their characters: key 97
// becomes '1'. Keys 112 to 135 answer 1 with code 0, so they end a reading without adding text,
// while an unmapped key answers 0.
int ZC_MapModalKey(int virtualKey, uint8_t* code) {
    static const char kKeypadDigits[] = "0123456789";
    uint8_t mapped = 0;
    if (virtualKey == VK_BACK || virtualKey == VK_DELETE) mapped = 8;
    else if (virtualKey == 13) mapped = 10;
    else if (virtualKey == 27) mapped = 1;
    else if (virtualKey == VK_SPACE) mapped = 32;
    else if (virtualKey >= 96 && virtualKey <= 105) mapped = static_cast<uint8_t>(kKeypadDigits[virtualKey - 96]);
    else if (virtualKey == 106) mapped = 42;
    else if (virtualKey == 107) mapped = 43;
    else if (virtualKey == 109) mapped = 45;
    else if (virtualKey == 110) mapped = 46;
    else if (virtualKey == 111) mapped = 47;
    else if (virtualKey >= 112 && virtualKey <= 135) mapped = 0;
    else return 0;
    if (code) *code = mapped;
    return 1;
}

uint8_t* ZC_ModalKeyInput(ZI_Window* window) {
    // One buffer serves all windows and is overwritten by the next reading, so callers must use
    // the code before reading again and must not free it.
    static uint8_t result[2] = {};
    WindowState* state = ZC_GetWindowState(window);
    RuntimeWindowData* data = state ? state->windowData : nullptr;
    if (!data || !data->canvas) return result;
    data->rubberBandActive = 1;
    result[0] = result[1] = 0;
    MSG msg{};
    for (;;) {
        // No window filter: all messages of the thread pass here, which keeps the other windows
        // working during the reading.
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The quit belongs to the loop outside this one: it is posted again for it.
            result[0] = ZC_MODAL_CANCEL;
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // A failed call leaves no valid message to handle, so the reading ends as cancelled.
        if (got == -1) {
            result[0] = ZC_MODAL_CANCEL;
            break;
        }
        TranslateMessage(&msg);
        if (msg.hwnd == data->canvas) {
            if (_ZC_CanvasMessage(msg, data->canvas, &result[0])) break;
        } else {
            DispatchMessageA(&msg);
            if (_ZC_OtherMessage(msg, data, &result[0])) break;
        }
    }
    // A click or key leaves the flag set for the next reading; ZC_ReadTextEntry lowers it when the
    // text is done.
    if (result[0] == ZC_MODAL_CANCEL) data->rubberBandActive = 0;
    return result;
}

// Answers 1 when Enter or a click ends the text and 0 when it is cancelled; the buffer gets the
// text typed so far in both cases. At most size - 2 characters are kept, so a size of 10 holds 8.
int ZC_ReadTextEntry(ZI_Window* window, char* buffer, size_t size) {
    if (!buffer || size < 2) return 0;
    std::string text;
    int ended = 0;
    for (;;) {
        const uint8_t code = ZC_ModalKeyInput(window)[0];
        if (code == ZC_MODAL_CANCEL) break;
        if (code == ZC_MODAL_CLICK || code == 10) {
            ended = 1;
            break;
        }
        if (code == 8) {
            if (!text.empty()) text.pop_back();
        } else if (code >= 32 && code != 127 && text.size() + 2 < size) {
            text += static_cast<char>(code);
        }
        // The carriage return a translated Enter leaves behind, function keys and controls add nothing.
    }
    // The string's copy writes no terminator, so it is added separately.
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    if (RuntimeWindowData* data = ZC_GetWindowData(window)) data->rubberBandActive = 0;
    return ended;
}

// Not a pure test: a window outside the magnifier's frame also makes it post a leave message to
// the picture.
int ZC_IsMagnifierControl(HWND window) {
    const RuntimeWindowData* data = ZC_GetWindowData(ZC_GetMagnifierWindow());
    const HWND dialog = data ? data->magnifierFrame : nullptr;
    if (!dialog) return 0;
    if (window && (window == dialog || IsChild(dialog, window))) return 1;
    // The pointer is elsewhere: the picture learns that it left, so its next entry redraws.
    if (data->magnifierPicture) PostMessageA(data->magnifierPicture, EVS_MSG_ENTER_LEAVE, 0, 0);
    return 0;
}

DWORD ZC_CommonDialogError() { return CommDlgExtendedError(); }

// Sets just these five entries and leaves the rest of the table alone.
void ZC_FillCursorHooks() {
    AppHooks* h = ZC_GetAppHooks();
    h->SetCursorKind = ZC_SetCursorKind;
    h->SetBusyCursor = ZC_SetBusyCursorHook;
    h->NormalCursor = ZC_NormalCursorHook;
    h->SetPointerPos = ZC_SetPointerPosHook;
    h->ModalKeyInput = ZC_ModalKeyInput;
}
