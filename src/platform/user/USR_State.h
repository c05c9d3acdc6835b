// The user module's program-wide state, in one place (private to src/platform/user).
//
// Windows live in a slot table; a handle is the slot number in the low 32 bits and the slot's
// generation in the high 32 bits, so a handle of a destroyed window never names its successor.
// Slot 0 is the desktop window.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_Types.h"

// Case-insensitive ordering of ASCII names (class names, property names).
struct USR_Presenter;

struct UsrNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct UsrClass {
    WNDCLASSA info{};
    std::string name;
    ATOM atom = 0;
};

struct UsrScrollBar {
    int minimum = 0, maximum = 100, position = 0;
    UINT page = 0;
    bool enabled = true;
};

struct UsrWindow {
    uint32_t generation = 0;
    bool alive = false;
    bool destroying = false;
    int classIndex = -1;
    WNDPROC proc = nullptr;
    std::string title;
    DWORD style = 0, exStyle = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;                 // child windows: the identifier given as the menu argument
    HMENU menu = nullptr;            // top-level windows: their menu bar
    uint32_t parent = 0;             // slot of the parent (0 = desktop: a top-level window)
    uint32_t owner = 0;              // slot of the owner of a top-level window, 0 for none
    std::vector<uint32_t> children;  // child slots in Z-order, topmost first
    RECT rect{};                     // window rectangle in the parent's client coordinates
    bool iconic = false, maximized = false;
    std::map<std::string, HANDLE, UsrNameLess> props;
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;     // cbWndExtra slots
    bool updatePending = false;      // the update area below waits for WM_PAINT
    bool erasePending = false;
    RECT update{};                   // union of the invalidated areas (client coordinates)
    UsrScrollBar scroll[2];          // SB_HORZ, SB_VERT
    std::unique_ptr<GDI_Surface> surface;  // the client surface
};

// An input message with the key table as it was when the input happened: taking the message
// makes that table the one GetKeyState reads.
struct UsrInput {
    MSG msg{};
    BYTE keys[256] = {};
};

struct UsrWatch {
    int fd = -1;
    short events = 0;
    void (*ready)(int fd, short revents, void* data) = nullptr;
    void* data = nullptr;
};

struct UsrMenuItem {
    UINT flags = 0;             // MF_ bits (MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED ...)
    UINT_PTR id = 0;            // command identifier (0 for a sub-menu)
    HMENU popup = nullptr;      // sub-menu of an MF_POPUP item
    std::string text;
};

struct UsrMenu {
    uint32_t generation = 0;
    bool alive = false;
    bool isBar = false;
    std::vector<UsrMenuItem> items;
};

struct USR_DialogTemplate;

struct UsrState {
    bool initialised = false;
    std::vector<UsrClass> classes;
    std::vector<UsrWindow> windows;  // slot 0: the desktop
    int metrics[SM_COUNT] = {};

    // The queue.
    std::deque<MSG> posted;
    std::deque<UsrInput> input;
    bool quitPending = false;
    int quitCode = 0;
    MSG current{};                   // the message last retrieved (GetMessagePos, GetMessageTime)
    std::vector<UsrWatch> watches;

    // Input state.
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    POINT cursor{};
    RECT clip{};
    bool clipped = false;
    BYTE keys[256] = {};             // as of the message last retrieved: 0x80 down, 0x01 toggled
    BYTE asyncKeys[256] = {};        // as of the input generated last
    std::vector<UsrMenu> menus;
    DWORD dialogError = 0;           // CommDlgExtendedError
    std::vector<const USR_DialogTemplate*> dialogTemplates;
    HCURSOR cursorShape = nullptr;
    int cursorShow = 0;
    // Double clicks: the last button press, to recognise a second one close by in time and place.
    UINT lastDownMessage = 0;
    HWND lastDownWindow = nullptr;
    DWORD lastDownTime = 0;
    POINT lastDownPoint{};

    // Kept for the whole process (a fresh desktop keeps them too).
    ATOM nextAtom = 0xC000;                 // the atom the next registered class takes
    const USR_Presenter* presenter = nullptr;  // the installed presenter, or none
    HBRUSH sysBrushes[32] = {};             // GetSysColorBrush's brushes, made on first use
};

UsrState& USR_State();                          // the one state, initialised on first use
void USR_InitState(UsrState& state);            // the desktop, the metrics and the surface hook of a fresh state
UsrWindow* USR_WindowOf(HWND hwnd);             // the live window of a handle, or null (desktop too)
HWND USR_HandleOf(uint32_t slot);               // the current handle of a slot
uint32_t USR_SlotOf(HWND hwnd);                 // slot of a live handle, or UINT32_MAX
bool USR_IsDesktop(HWND hwnd);                  // the desktop pseudo-window
DWORD USR_Now();                                // the tick count that stamps messages
void USR_QueueInput(const MSG& msg);            // appends a generated input message (with the async key table)
void USR_InstallSurfaceHook();                  // hands the raster core the window-surface look-up
#ifdef KARVELIN_TEST_SEAMS
void USR_ReleaseSysBrushes();                   // deletes the cached system-colour brushes
#endif
void USR_Log(const std::string& entry);         // one line of the request log
std::string USR_HandleText(HWND hwnd);          // a window as the log names it
// The text messages of DefWindowProcA: WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH.
LRESULT USR_DefaultText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
