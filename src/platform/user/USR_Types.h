// Records, handle types and constants of the user module (windows, messages, input), with the
// numeric values the system's code relies on. The basic scalar types, RECT, POINT and HWND come
// from the shared platform header.
#pragma once

#include <cstdint>

#include "platform/gdi/PLT_Types.h"
#include "platform/kernel/KRN_Types.h"

// ---- scalar and handle types ----------------------------------------------------------------
typedef short SHORT;                // 16-bit signed
typedef WORD ATOM;                  // a registered class number
typedef intptr_t LONG_PTR;          // pointer-sized signed
typedef uintptr_t UINT_PTR;         // pointer-sized unsigned
typedef intptr_t INT_PTR;           // pointer-sized signed
struct PLT_InstanceTag {};          // tag of module instance handles
struct PLT_MenuTag {};              // tag of menu handles
struct PLT_CursorTag {};            // tag of cursor handles (icons share it)
typedef PLT_InstanceTag* HINSTANCE; // a module instance (opaque, never dereferenced)
typedef PLT_MenuTag* HMENU;         // a menu, or a child window's identifier in CreateWindowExA
typedef PLT_CursorTag* HCURSOR;     // a cursor
typedef PLT_CursorTag* HICON;       // an icon (same handles as cursors)

// A window procedure.
typedef LRESULT (*WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A callback of EnumChildWindows: answers FALSE to stop.
typedef BOOL (*WNDENUMPROC)(HWND hwnd, LPARAM lParam);

// ---- records --------------------------------------------------------------------------------
// A window class for RegisterClassA.
struct WNDCLASSA {
    UINT style;             // CS_ bits
    WNDPROC lpfnWndProc;    // window procedure
    int cbClsExtra;         // accepted, not used
    int cbWndExtra;         // bytes of GetWindowLongPtrA slots from offset 0 (a multiple of 8)
    HINSTANCE hInstance;    // module instance
    HICON hIcon;            // icon
    HCURSOR hCursor;        // class cursor, set on WM_SETCURSOR by DefWindowProcA
    HBRUSH hbrBackground;   // erase brush, or a COLOR_ index + 1, or NULL (no erase)
    LPCSTR lpszMenuName;    // accepted, not used
    LPCSTR lpszClassName;   // class name, matched ignoring case
};
// What WM_NCCREATE and WM_CREATE receive in lParam.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;  // the last argument of CreateWindowExA
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;       // size and position as given (after CW_USEDEFAULT is resolved)
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
// A message of the queue.
struct MSG {
    HWND hwnd;       // addressee, NULL for a thread message
    UINT message;    // WM_ number
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;      // tick count when it was queued
    POINT pt;        // pointer position (screen) when it was queued
};
typedef MSG* LPMSG;
// The painting record of BeginPaint.
struct PAINTSTRUCT {
    HDC hdc;                 // DC of the client surface, clipped to rcPaint
    BOOL fErase;             // TRUE when the background still has to be erased by the caller
    RECT rcPaint;            // the area to paint (client coordinates)
    BOOL fRestore;           // reserved
    BOOL fIncUpdate;         // reserved
    BYTE rgbReserved[32];    // reserved
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// ---- window messages ------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;  // no operation
constexpr UINT WM_CREATE = 0x0001;  // a window is being made (lParam: CREATESTRUCTA)
constexpr UINT WM_DESTROY = 0x0002;  // a window is being destroyed
constexpr UINT WM_MOVE = 0x0003;  // the client origin moved (lParam: x, y)
constexpr UINT WM_SIZE = 0x0005;  // the client size changed (lParam: width, height)
constexpr UINT WM_ACTIVATE = 0x0006;  // activation changed (wParam 1 active, 0 inactive)
constexpr UINT WM_SETFOCUS = 0x0007;  // the window got the keyboard focus
constexpr UINT WM_KILLFOCUS = 0x0008;  // the window lost the keyboard focus
constexpr UINT WM_ENABLE = 0x000A;  // enabled (wParam TRUE) or disabled
constexpr UINT WM_SETTEXT = 0x000C;  // set the title (lParam: text)
constexpr UINT WM_GETTEXT = 0x000D;  // copy the title (wParam: size, lParam: buffer)
constexpr UINT WM_GETTEXTLENGTH = 0x000E;  // length of the title
constexpr UINT WM_PAINT = 0x000F;  // the update area waits to be painted
constexpr UINT WM_CLOSE = 0x0010;  // a request to close
constexpr UINT WM_QUIT = 0x0012;  // ends the message loop (wParam: exit code)
constexpr UINT WM_ERASEBKGND = 0x0014;  // erase the background (wParam: DC)
constexpr UINT WM_SHOWWINDOW = 0x0018;  // shown (wParam TRUE) or hidden
constexpr UINT WM_SETCURSOR = 0x0020;  // choose the cursor shape (lParam: hit test, message)
constexpr UINT WM_MOUSEACTIVATE = 0x0021;  // a click on an inactive window
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;  // before a move or size (lParam: WINDOWPOS*, may be changed)
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;  // position, size or Z-order changed
constexpr UINT WM_NCCREATE = 0x0081;  // first message of a window being made; FALSE refuses
constexpr UINT WM_NCDESTROY = 0x0082;  // last message of a window
constexpr UINT WM_NCHITTEST = 0x0084;  // which part of the window is at a point
constexpr UINT WM_KEYDOWN = 0x0100;  // a key went down (wParam: key code)
constexpr UINT WM_KEYUP = 0x0101;  // a key came up
constexpr UINT WM_CHAR = 0x0102;  // a character (wParam) from TranslateMessage
constexpr UINT WM_SYSKEYDOWN = 0x0104;  // a key went down with Alt
constexpr UINT WM_SYSKEYUP = 0x0105;  // a key came up with Alt
constexpr UINT WM_SYSCHAR = 0x0106;  // a character typed with Alt
constexpr UINT WM_INITDIALOG = 0x0110;  // a dialog's controls exist (lParam: its parameter)
constexpr UINT WM_COMMAND = 0x0111;  // a menu item, control or accelerator (wParam: identifier, notification)
constexpr UINT WM_SYSCOMMAND = 0x0112;  // a window-menu command
constexpr UINT WM_TIMER = 0x0113;  // a timer elapsed
constexpr UINT WM_HSCROLL = 0x0114;  // horizontal scroll bar action
constexpr UINT WM_VSCROLL = 0x0115;  // vertical scroll bar action
constexpr UINT WM_INITMENU = 0x0116;  // a menu bar is about to open
constexpr UINT WM_INITMENUPOPUP = 0x0117;  // a popup menu is about to open (wParam: menu)
constexpr UINT WM_MENUSELECT = 0x011F;  // a menu item is highlighted
constexpr UINT WM_MOUSEFIRST = 0x0200;  // first mouse message
constexpr UINT WM_MOUSEMOVE = 0x0200;  // the pointer moved (lParam: client x, y)
constexpr UINT WM_LBUTTONDOWN = 0x0201;  // left button pressed
constexpr UINT WM_LBUTTONUP = 0x0202;  // left button released
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;  // left button double click
constexpr UINT WM_RBUTTONDOWN = 0x0204;  // right button pressed
constexpr UINT WM_RBUTTONUP = 0x0205;  // right button released
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;  // right button double click
constexpr UINT WM_MBUTTONDOWN = 0x0207;  // middle button pressed
constexpr UINT WM_MBUTTONUP = 0x0208;  // middle button released
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;  // middle button double click
constexpr UINT WM_MOUSELAST = 0x0209;  // last mouse message
constexpr UINT WM_KEYFIRST = 0x0100;  // first keyboard message
constexpr UINT WM_KEYLAST = 0x0108;  // last keyboard message
constexpr UINT WM_CAPTURECHANGED = 0x0215;  // the window lost the mouse capture
constexpr UINT WM_USER = 0x0400;  // first message number free for private use

// ---- mouse key flags (wParam of mouse messages) ---------------------------------------------
constexpr WPARAM MK_LBUTTON = 0x0001;  // left button down
constexpr WPARAM MK_RBUTTON = 0x0002;  // right button down
constexpr WPARAM MK_SHIFT = 0x0004;  // Shift down
constexpr WPARAM MK_CONTROL = 0x0008;  // Control down
constexpr WPARAM MK_MBUTTON = 0x0010;  // middle button down

// ---- PeekMessageA ---------------------------------------------------------------------------
constexpr UINT PM_NOREMOVE = 0x0000;  // leave the message in the queue
constexpr UINT PM_REMOVE = 0x0001;  // take the message out
constexpr UINT PM_NOYIELD = 0x0002;  // accepted, no effect (one thread)

// ---- virtual-key codes ----------------------------------------------------------------------
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

// ---- window styles --------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// ---- class styles ---------------------------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;  // the class receives double-click messages
constexpr UINT CS_OWNDC = 0x0020;

// ---- CreateWindowExA, SetWindowPos, ShowWindow ----------------------------------------------
constexpr int CW_USEDEFAULT = int(0x80000000u);  // position or size chosen by the system
#define HWND_DESKTOP (static_cast<HWND>(nullptr))                                       // parent NULL: top-level
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))                     // Z-order: top
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))                  // Z-order: bottom
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))                // above non-topmost
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))              // below topmost
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<intptr_t>(0xFFFF)))          // every top-level window
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// WM_WINDOWPOSCHANGING lParam: the position and size about to be set; the window procedure may
// change them (or add SWP_NOMOVE, SWP_NOSIZE) and the change takes what it leaves.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x, y, cx, cy;
    UINT flags;
};
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
// WM_SIZE wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// ---- GetWindowLongPtrA ----------------------------------------------------------------------
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWLP_ID = -12;

// ---- GetSystemMetrics -----------------------------------------------------------------------
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXSIZE = 30;  // width of a caption button
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_COUNT = 100;  // size of the metrics table (indexes 0..99)

// ---- system colours (class brushes given as COLOR_ + 1) -------------------------------------
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// ---- scroll bars ----------------------------------------------------------------------------
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LEFT = 0x0001;
constexpr UINT ESB_DISABLE_RIGHT = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

// ---- hit test answers -----------------------------------------------------------------------
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;

// ---- non-client mouse messages (the client ones less 0x160) and window-menu commands ---------
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT USR_NONCLIENT_OFFSET = 0x0160;  // WM_LBUTTONDOWN - WM_NCLBUTTONDOWN
constexpr WPARAM SC_CLOSE = 0xF060;

// ---- The event wait's private messages (posted by the script driver and the runtime) -------
constexpr UINT USR_MSG_ABORT_WAIT = WM_USER + 2000;   // ends an event wait as aborted
constexpr UINT USR_MSG_ENTER_LEAVE = WM_USER + 2001;  // pointer entered (1, 2) or left (0) a window
