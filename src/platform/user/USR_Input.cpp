// Focus, capture, the pointer, key state, the US keyboard layout, cursors, and the making of
// input messages.
#include "platform/user/USR_Input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/PLT_Bytes.h"
#include "platform/kernel/KRN_Error.h"
#include "platform/kernel/KRN_File.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_State.h"
#include "platform/user/USR_Window.h"

// ---- focus, activation, capture -----------------------------------------------------------------

HWND SetFocus(HWND hwnd)
{
    UsrState& state = USR_State();
    // A null hwnd passes this test and clears the focus. The desktop and dead handles are refused
    // with NULL, which looks the same as "no previous focus".
    if (hwnd && (!USR_WindowOf(hwnd) || USR_IsDesktop(hwnd)))
        return nullptr;
    const HWND old = state.focus;
    if (old == hwnd)
        return old;
    state.focus = hwnd;
    // The active window follows the focus without a WM_ACTIVATE being sent from here. Clearing the
    // focus leaves the active window alone, so _USR_KeyTarget can still fall back to it.
    if (hwnd)
        state.active = GetAncestorTop(hwnd);
    // The stored handle may belong to a window destroyed since it took the focus, so it is checked
    // before the send.
    if (old && IsWindow(old))
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS procedure may have destroyed hwnd or moved the focus again. The nested
    // SetFocus has then told the new window already, and telling hwnd would leave two windows
    // believing they have the focus.
    if (hwnd && IsWindow(hwnd) && state.focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

// The state may still hold the handle of a destroyed window; it is filtered on reading, so callers
// get NULL instead of a stale handle.
HWND GetFocus() { return IsWindow(USR_State().focus) ? USR_State().focus : nullptr; }

HWND SetActiveWindow(HWND hwnd)
{
    UsrState& state = USR_State();
    // A child handle activates the top-level window it sits in, not itself.
    const HWND top = GetAncestorTop(hwnd);
    if (!top)
        return nullptr;
    const HWND old = GetActiveWindow();
    // The state changes before the sends, so both procedures already see the new window from
    // GetActiveWindow. The old window hears first, with wParam 0, then the new one with 1; lParam
    // names the other window.
    state.active = top;
    if (old != top) {
        if (old)
            SendMessageA(old, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(top));
        SendMessageA(top, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow() { return IsWindow(USR_State().active) ? USR_State().active : nullptr; }

HWND SetCapture(HWND hwnd)
{
    UsrState& state = USR_State();
    if (!USR_WindowOf(hwnd) || USR_IsDesktop(hwnd))
        return nullptr;
    const HWND old = GetCapture();
    // Stored before the old holder is told, so a GetCapture in its WM_CAPTURECHANGED procedure
    // answers the new window. Capturing again for the same window sends nothing.
    state.capture = hwnd;
    if (old && old != hwnd)
        SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    UsrState& state = USR_State();
    const HWND old = GetCapture();
    // Cleared before the send: a procedure that calls ReleaseCapture again from WM_CAPTURECHANGED
    // finds no capture and the calls do not recurse.
    state.capture = nullptr;
    if (old)
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return IsWindow(USR_State().capture) ? USR_State().capture : nullptr; }

// ---- the pointer --------------------------------------------------------------------------------

BOOL GetCursorPos(POINT* out)
{
    if (!out)
        return FALSE;
    *out = USR_State().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Uses the same path as real pointer input, so the clip applies and a WM_MOUSEMOVE is queued
    // even when the position does not change.
    USR_InputMove(x, y);
    return TRUE;
}

static RECT _USR_Screen()
{
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

BOOL ClipCursor(const RECT* rect)
{
    UsrState& state = USR_State();
    // The flag, not the rectangle, says whether a clip holds; after a NULL call the old rectangle
    // stays in the state but GetClipCursor ignores it.
    state.clipped = rect != nullptr;
    if (rect) {
        const RECT screen = _USR_Screen();
        // The clip is the part of the rectangle that lies on the screen.
        state.clip = {std::max(rect->left, screen.left), std::max(rect->top, screen.top),
                      std::min(rect->right, screen.right), std::min(rect->bottom, screen.bottom)};
        // Right and bottom are exclusive, so the clip must be at least one pixel wide and high.
        // Otherwise the clamps below would get an upper bound under the lower one, which
        // std::clamp does not allow. A clip from x 50 to 50 becomes 50 to 51 and holds the pointer
        // at 50.
        if (state.clip.right <= state.clip.left)
            state.clip.right = state.clip.left + 1;
        if (state.clip.bottom <= state.clip.top)
            state.clip.bottom = state.clip.top + 1;
        // The pointer moves into the clip at once.
        POINT p = state.cursor;
        p.x = std::clamp<LONG>(p.x, state.clip.left, state.clip.right - 1);
        p.y = std::clamp<LONG>(p.y, state.clip.top, state.clip.bottom - 1);
        // Written straight to the state: unlike SetCursorPos, this move queues no WM_MOUSEMOVE.
        state.cursor = p;
    }
    return TRUE;
}

BOOL GetClipCursor(RECT* out)
{
    if (!out)
        return FALSE;
    *out = USR_State().clipped ? USR_State().clip : _USR_Screen();
    return TRUE;
}

// ---- keys ---------------------------------------------------------------------------------------

static bool _USR_ValidKey(int vk) { return vk >= 0 && vk < 256; }

// Reads the keys array, while the input calls below write asyncKeys. The two can differ while key
// messages still wait in the queue.
SHORT GetKeyState(int vk)
{
    if (!_USR_ValidKey(vk))
        return 0;
    const BYTE k = USR_State().keys[vk];
    // Bit 0x80 of the stored byte becomes the sign bit of the result, so callers can test for
    // "down" with < 0. A held key that is toggled on, 0x81, gives 0x8001.
    return SHORT(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk)
{
    if (!_USR_ValidKey(vk))
        return 0;
    // The toggle bit is left out here; only the down state is reported.
    return SHORT((USR_State().asyncKeys[vk] & 0x80) ? 0x8000 : 0);
}

// The character a key makes on the US layout with the given modifiers; -1 for none.
static int _USR_CharOf(int vk, bool shift, bool caps, bool control)
{
    // Indexed by the digit itself: Shift with '2' takes entry 2, '@'.
    static const char shiftedDigits[] = ")!@#$%^&*(";
    struct Oem {
        int vk;
        char plain, shifted;
    };
    static const Oem oem[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                              {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                              {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
    // Letter key codes equal the ASCII capitals, so the code can be returned as the character or
    // shifted by plain arithmetic.
    if (vk >= 'A' && vk <= 'Z') {
        // Control wins over Shift and Caps Lock: Control+A gives 1 and Control+Z gives 26.
        if (control)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other, so a capital comes out when exactly one of them
        // is on.
        return (shift != caps) ? vk : vk - 'A' + 'a';
    }
    if (control) {
        // Control makes characters only with letters and a few keys.
        switch (vk) {
        // Control+Enter makes a line feed (10), while plain Enter makes a carriage return (13)
        // further down.
        case VK_RETURN: return '\n';
        case VK_BACK: return 0x7F;
        case VK_SPACE: return ' ';
        case VK_ESCAPE: return 0x1B;
        case 0xDB: return 0x1B;
        case 0xDC: return 0x1C;
        case 0xDD: return 0x1D;
        default: return -1;
        }
    }
    // Caps Lock has no say from here on; digits and punctuation follow Shift alone.
    if (vk >= '0' && vk <= '9')
        return shift ? shiftedDigits[vk - '0'] : vk;
    for (const Oem& key : oem)
        if (key.vk == vk)
            return shift ? key.shifted : key.plain;
    switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return ' ';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: break;
    }
    // The pad digits ignore Shift. They share their characters with the main digit keys.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return '0' + (vk - VK_NUMPAD0);
    return -1;
}

// The keys VkKeyScanA looks through, main keys before the numeric pad.
static const int _USR_ScanKeys[] = {VK_BACK, VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE, '0', '1', '2', '3', '4', '5',
                                    '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K',
                                    'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
                                    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};

// Inverts _USR_CharOf by trying it on each listed key under each modifier set, so the two cannot
// disagree about the layout. Caps Lock is taken as off; USR_InputChar corrects for it.
SHORT VkKeyScanA(char ch)
{
    // The cast keeps characters from 128 up positive where char is signed, so the range test below
    // catches them.
    const int c = (unsigned char)ch;
    if (c == 0 || c >= 128)
        return -1;
    // Plain keys first, then Shift, then Control, then both: the simplest way to type it.
    for (int mods = 0; mods < 4; ++mods) {
        // Bit 0 is Shift and bit 1 is Control, the same bits that go into the high byte of the
        // answer.
        const bool shift = mods & 1, control = mods & 2;
        // The first match wins, so the list order decides between keys that make the same
        // character. 'a' gives 0x041, '*' gives 0x138 (Shift+8), and a line feed gives 0x20D
        // because Enter comes before J.
        for (int vk : _USR_ScanKeys)
            if (_USR_CharOf(vk, shift, false, control) == c)
                return SHORT((mods << 8) | vk);
    }
    return -1;
}

// Answers TRUE for every key message, also for a release or a key that makes no character. Only a
// press that makes one adds a message to the queue.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool key = down || msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    if (!key)
        return FALSE;
    if (!down)
        return TRUE;
    const int vk = int(msg->wParam & 0xFF);
    // The modifiers come from GetKeyState and not from the asynchronous state: a Shift release
    // still waiting in the queue must not change the case of a letter typed before it.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const int ch = _USR_CharOf(vk, shift, caps, control);
    if (ch < 0)
        return TRUE;
    // The character comes next, before anything queued after the key.
    MSG charMsg = *msg;
    // The copy keeps the window, lParam, time and point of the key message; only the message
    // number and wParam change.
    charMsg.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    charMsg.wParam = WPARAM(ch);
    USR_State().posted.push_front(charMsg);
    return TRUE;
}

// ---- cursors ------------------------------------------------------------------------------------

namespace {
// A known cursor shape: its name and, for cursor files, its hot spot and size.
struct CursorShape {
    // The key of the table: a second load under the same name finds this entry and gets the same
    // handle.
    std::string name;
    POINT hotSpot{};
    SIZE size{};
};
}  // namespace

// The table is built on first use and entries are only ever added, so a handle stays valid for the
// rest of the run.
static std::vector<CursorShape>& _USR_Cursors()
{
    static std::vector<CursorShape> shapes;
    return shapes;
}

// A handle is this base plus the table index plus one: the first shape is 0x43000001. The base
// itself and NULL are therefore never valid handles.
static const uintptr_t _USR_CursorBase = 0x43000000u;

// Finds or adds a shape. For a known name the hot spot and size passed in are ignored, so those of
// the first load stay.
static HCURSOR _USR_CursorByName(const std::string& name, POINT hotSpot = {}, SIZE size = {})
{
    auto& shapes = _USR_Cursors();
    for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].name == name)
            return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(_USR_CursorBase + i + 1));
    shapes.push_back({name, hotSpot, size});
    // After the push the table size equals the new index plus one, the same formula as in the loop
    // above.
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(_USR_CursorBase + shapes.size()));
}

// Turns a handle back into its entry, or null. The pointer is good only until the next shape is
// added, as the vector may then move its entries.
static const CursorShape* _USR_Shape(HCURSOR cursor)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(cursor);
    const auto& shapes = _USR_Cursors();
    // With two shapes known, only 0x43000001 and 0x43000002 pass.
    if (value <= _USR_CursorBase || value > _USR_CursorBase + shapes.size())
        return nullptr;
    return &shapes[value - _USR_CursorBase - 1];
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(name);
    struct Standard {
        uintptr_t id;
        const char* name;
    };
    static const Standard standard[] = {
        {32512, "arrow"},    {32513, "ibeam"},    {32514, "wait"},    {32515, "cross"},    {32516, "uparrow"},
        {32642, "sizenwse"}, {32643, "sizenesw"}, {32644, "sizewe"},  {32645, "sizens"},   {32646, "sizeall"},
        {32648, "no"},       {32649, "hand"},     {32650, "appstarting"}, {32651, "help"}};
    // A value under 0x10000 is a resource number carried in the pointer and not the address of a
    // string. It is compared as a number and never read through.
    if (!instance && name && value < 0x10000)
        for (const Standard& s : standard)
            if (s.id == value)
                return _USR_CursorByName(s.name);
    return KRN_Fail(1814, nullptr);  // ERROR_RESOURCE_NAME_NOT_FOUND: no module here holds cursor resources
}

HCURSOR LoadCursorFromFileA(LPCSTR fileName)
{
    std::vector<unsigned char> bytes;
    if (!fileName || KRN_ReadFile(fileName, bytes) != 0) {
        USR_Log(std::string("LoadCursorFromFileA \"") + (fileName ? fileName : "") + "\": cannot be read");
        return nullptr;
    }
    // The cursor directory: reserved 0, type 2, an entry count, then 16-byte entries.
    bool good = bytes.size() >= 22 && PLT_LittleEndian(bytes, 0, 2) == 0 && PLT_LittleEndian(bytes, 2, 2) == 2 && PLT_LittleEndian(bytes, 4, 2) >= 1;
    POINT hotSpot{};
    SIZE size{};
    if (good) {
        // The first entry starts at byte 6, so its image length lies at 14 and its offset at 18.
        // Later entries are not looked at.
        const uint32_t length = PLT_LittleEndian(bytes, 14, 4), offset = PLT_LittleEndian(bytes, 18, 4);
        // The image must start after the header and first entry (6 + 16 = 22 bytes) and end inside
        // the file. The sum is made in 64 bits, as a huge offset plus the length could wrap in 32
        // bits and pass. At least 40 bytes of image also make the signature reads below stay in
        // range.
        good = length >= 40 && offset >= 22 && uint64_t(offset) + length <= bytes.size();
        // Width and height are single bytes in the directory, where 0 stands for 256.
        size = {bytes[6] ? LONG(bytes[6]) : 256, bytes[7] ? LONG(bytes[7]) : 256};
        hotSpot = {LONG(PLT_LittleEndian(bytes, 10, 2)), LONG(PLT_LittleEndian(bytes, 12, 2))};
        // The image is a bitmap header or a PNG.
        if (good)
            good = PLT_LittleEndian(bytes, offset, 4) == 40 || (bytes[offset] == 0x89 && bytes[offset + 1] == 'P');
    }
    if (!good) {
        USR_Log(std::string("LoadCursorFromFileA \"") + fileName + "\": not a cursor file");
        return nullptr;
    }
    // The prefix keeps file names apart from the standard ones: a file called "arrow" must not
    // find the standard arrow.
    return _USR_CursorByName(std::string("file:") + fileName, hotSpot, size);
}

// Either output may be null when the caller wants only the other. Both stay untouched when the
// handle is unknown.
BOOL USR_CursorInfo(HCURSOR cursor, POINT* hotSpot, SIZE* size)
{
    const CursorShape* shape = _USR_Shape(cursor);
    if (!shape)
        return FALSE;
    if (hotSpot)
        *hotSpot = shape->hotSpot;
    if (size)
        *size = shape->size;
    return TRUE;
}

// The text belongs to the table entry. Loading another cursor can move it, so a caller that keeps
// the name should copy it.
const char* USR_CursorName(HCURSOR cursor)
{
    const CursorShape* shape = _USR_Shape(cursor);
    return shape ? shape->name.c_str() : "";
}

HCURSOR SetCursor(HCURSOR cursor)
{
    UsrState& state = USR_State();
    const HCURSOR old = state.cursorShape;
    // Only a change is logged, so a window that sets the same cursor on each pointer move does not
    // fill the log.
    if (cursor != old)
        USR_Log(std::string("SetCursor ") + (cursor ? USR_CursorName(cursor) : "none"));
    state.cursorShape = cursor;
    return old;
}

HCURSOR GetCursor() { return USR_State().cursorShape; }

// ---- making input messages ----------------------------------------------------------------------

static WPARAM _USR_MouseKeys()
{
    // The live key state is right here because the flags are fixed when the message is queued.
    // USR_InputButton updates its key first, so a press carries its own button's flag and a
    // release does not.
    const BYTE* k = USR_State().asyncKeys;
    WPARAM flags = 0;
    if (k[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

// The window that gets a mouse message at the pointer: the capture, else the window there.
static HWND _USR_MouseTarget()
{
    const HWND capture = GetCapture();
    return capture ? capture : WindowFromPoint(USR_State().cursor);
}

static void _USR_QueueMouse(HWND target, UINT message)
{
    UsrState& state = USR_State();
    if (!target) {
        // Over no window nobody hears it; the log tells a test that its input went nowhere.
        USR_Log("dropped mouse message " + std::to_string(message) + " at " + std::to_string(state.cursor.x) + "," +
                std::to_string(state.cursor.y));
        return;
    }
    MSG msg{};
    msg.hwnd = target;
    // Over a frame's caption, menu bar, scroll bars or border the window hears the non-client
    // message with the part it is on and the screen point; a captured pointer is always the
    // client's.
    const LRESULT part = GetCapture() ? HTCLIENT : USR_HitTest(target, state.cursor);
    if (part != HTCLIENT && part != HTNOWHERE) {
        // Client mouse messages and their non-client partners lie a fixed distance apart, so one
        // subtraction serves moves, presses, releases and double clicks.
        msg.message = message - USR_NONCLIENT_OFFSET;
        msg.wParam = WPARAM(part);
        // Each coordinate is packed as a signed 16-bit value: -5 becomes 0xFFFB, and the receiver
        // must cast back to int16_t to get -5 again.
        msg.lParam = LPARAM(MAKELONG(WORD(int16_t(state.cursor.x)), WORD(int16_t(state.cursor.y))));
        msg.time = USR_Now();
        msg.pt = state.cursor;
        USR_QueueInput(msg);
        return;
    }
    // With a capture the pointer may be outside the target, so these client coordinates can be
    // negative or beyond its size.
    POINT client = state.cursor;
    ScreenToClient(target, &client);
    msg.message = message;
    msg.wParam = _USR_MouseKeys();
    msg.lParam = LPARAM(MAKELONG(WORD(int16_t(client.x)), WORD(int16_t(client.y))));
    msg.time = USR_Now();
    msg.pt = state.cursor;
    USR_QueueInput(msg);
}

void USR_InputMove(int x, int y)
{
    UsrState& state = USR_State();
    RECT area{};
    GetClipCursor(&area);
    // The inner max keeps the upper bound from falling below the lower one. With a screen width of
    // 0 the bounds would otherwise be 0 and -1.
    state.cursor = {std::clamp<LONG>(x, area.left, std::max(area.left, area.right - 1)),
                    std::clamp<LONG>(y, area.top, std::max(area.top, area.bottom - 1))};
    _USR_QueueMouse(_USR_MouseTarget(), WM_MOUSEMOVE);
}

// Whether a press makes a double click: the same button on the same window of a CS_DBLCLKS class,
// within the double-click time and rectangle of the last press.
static bool _USR_IsDoubleClick(HWND target, UINT downMessage)
{
    UsrState& state = USR_State();
    UsrWindow* w = USR_WindowOf(target);
    // Windows whose class did not ask for double clicks get every press as a plain one.
    if (!w || !(state.classes[size_t(w->classIndex)].info.style & CS_DBLCLKS))
        return false;
    if (state.lastDownMessage != downMessage || state.lastDownWindow != target)
        return false;
    const DWORD now = USR_Now();
    // Unsigned subtraction stays right when the tick counter wraps: 5 - 0xFFFFFFF0 is 21. The
    // metrics are the full width and height of the rectangle, so half is allowed on each side.
    return now - state.lastDownTime <= 500 &&
           std::abs(state.cursor.x - state.lastDownPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
           std::abs(state.cursor.y - state.lastDownPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

void USR_InputButton(USR_Button button, bool down)
{
    UsrState& state = USR_State();
    int vk = VK_LBUTTON;
    UINT downMessage = WM_LBUTTONDOWN;
    if (button == USR_BUTTON_MIDDLE) {
        vk = VK_MBUTTON;
        downMessage = WM_MBUTTONDOWN;
    } else if (button == USR_BUTTON_RIGHT) {
        vk = VK_RBUTTON;
        downMessage = WM_RBUTTONDOWN;
    }
    // The key state changes before anything is queued, as _USR_QueueMouse reads it for the
    // message's flags.
    if (down)
        state.asyncKeys[vk] |= 0x80;
    else
        state.asyncKeys[vk] &= BYTE(~0x80);
    const HWND target = _USR_MouseTarget();
    if (!down) {
        // For each button the release is the press message plus 1 and the double click is plus 2.
        _USR_QueueMouse(target, downMessage + 1);
        return;
    }
    // A press activates the window under it unless the pointer is captured. WM_ACTIVATE is sent at
    // once while the press is only queued, so the window is active before it takes the click.
    if (target && !GetCapture()) {
        const HWND top = GetAncestorTop(target);
        if (top && top != GetActiveWindow())
            SetActiveWindow(top);
    }
    if (_USR_IsDoubleClick(target, downMessage)) {
        _USR_QueueMouse(target, downMessage + 2);
        state.lastDownMessage = 0;  // a third press starts again
        return;
    }
    _USR_QueueMouse(target, downMessage);
    // Remembered for _USR_IsDoubleClick on the next press. Releases leave this record alone.
    state.lastDownMessage = downMessage;
    state.lastDownWindow = target;
    state.lastDownTime = USR_Now();
    state.lastDownPoint = state.cursor;
}

// The window that gets key messages: the focus, else the active window, else the top window.
static HWND _USR_KeyTarget()
{
    if (HWND focus = GetFocus())
        return focus;
    if (HWND active = GetActiveWindow())
        return active;
    // Slot 0 is the desktop, so its children are the top-level windows; the first visible one is
    // taken.
    for (uint32_t slot : USR_State().windows[0].children)
        if (USR_State().windows[slot].style & WS_VISIBLE)
            return USR_HandleOf(slot);
    return nullptr;
}

static void _USR_SetKey(int vk, bool down)
{
    BYTE* k = USR_State().asyncKeys;
    const bool wasDown = (k[vk] & 0x80) != 0;
    if (down) {
        // The lock keys flip their toggle bit only on the change from up to down, so auto-repeat
        // does not flip it again. Caps Lock goes 0x00, pressed 0x81, released 0x01, pressed 0x80,
        // released 0x00.
        if (!wasDown && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL))
            k[vk] ^= 1;
        k[vk] |= 0x80;
    } else {
        k[vk] &= BYTE(~0x80);
    }
}

void USR_InputKey(int vk, bool down)
{
    if (!_USR_ValidKey(vk))
        return;
    UsrState& state = USR_State();
    // Read before _USR_SetKey changes it; bit 30 of lParam needs the state before this event.
    const bool wasDown = (state.asyncKeys[vk] & 0x80) != 0;
    _USR_SetKey(vk, down);
    // The sided keys also move the generic one, as the system reports both.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        _USR_SetKey(VK_SHIFT, down);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        _USR_SetKey(VK_CONTROL, down);
    if (vk == VK_LMENU || vk == VK_RMENU)
        _USR_SetKey(VK_MENU, down);
    // The key state has already changed by now, so it stays correct even when no window takes the
    // message.
    const HWND target = _USR_KeyTarget();
    if (!target) {
        USR_Log("dropped key " + std::to_string(vk) + (down ? " down" : " up") + ": no window has the focus");
        return;
    }
    // When Alt itself is released its down bit is already clear, so the key code is tested too and
    // the release still counts as an Alt key.
    const bool alt = (state.asyncKeys[VK_MENU] & 0x80) != 0 || vk == VK_MENU;
    // Alt together with Control gives ordinary key messages, not the system ones.
    const bool system = alt && !(state.asyncKeys[VK_CONTROL] & 0x80);
    MSG msg{};
    msg.hwnd = target;
    msg.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = WPARAM(vk);
    // The low word is the repeat count, always 1 here. Bit 29 says Alt, bit 30 that the key was
    // down before, and bit 31 that it is being released. A first press gives 0x00000001, a repeat
    // 0x40000001 and a release 0xC0000001.
    LPARAM bits = 1;
    if (alt)
        bits |= LPARAM(1) << 29;
    if (wasDown)
        bits |= LPARAM(1) << 30;
    if (!down)
        bits |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    msg.lParam = LPARAM(uint32_t(bits));
    msg.time = USR_Now();
    msg.pt = state.cursor;
    USR_QueueInput(msg);
}

void USR_InputChar(char ch)
{
    const SHORT scan = VkKeyScanA(ch);
    if (scan == -1) {
        // No key types it: the character arrives on its own, as from an input method.
        const HWND target = _USR_KeyTarget();
        if (!target)
            return;
        MSG msg{};
        msg.hwnd = target;
        msg.message = WM_CHAR;
        msg.wParam = WPARAM((unsigned char)ch);
        msg.lParam = 1;
        msg.time = USR_Now();
        msg.pt = USR_State().cursor;
        USR_QueueInput(msg);
        return;
    }
    const BYTE* k = USR_State().asyncKeys;
    const int vk = scan & 0xFF;
    bool shift = (scan & 0x100) != 0;
    // VkKeyScanA answers for Caps Lock off. With it on, 'a' needs Shift and 'A' does not.
    if (vk >= 'A' && vk <= 'Z' && (k[VK_CAPITAL] & 1))
        shift = !shift;  // Caps Lock turns the case round
    const bool control = (scan & 0x200) != 0;
    // Only modifiers that are not already in the wanted state are touched. 'A' with nothing held
    // queues Shift down, A down, A up, Shift up; with Shift already held only the two A messages
    // are queued.
    const bool pressShift = shift && !(k[VK_SHIFT] & 0x80);
    const bool releaseShift = !shift && (k[VK_SHIFT] & 0x80);
    const bool pressControl = control && !(k[VK_CONTROL] & 0x80);
    if (releaseShift)
        USR_InputKey(VK_SHIFT, false);
    if (pressShift)
        USR_InputKey(VK_SHIFT, true);
    if (pressControl)
        USR_InputKey(VK_CONTROL, true);
    USR_InputKey(vk, true);
    USR_InputKey(vk, false);
    // The modifiers are put back in reverse order, so keys held before the call are held again
    // after it.
    if (pressControl)
        USR_InputKey(VK_CONTROL, false);
    if (pressShift)
        USR_InputKey(VK_SHIFT, false);
    if (releaseShift)
        USR_InputKey(VK_SHIFT, true);
}
