// Window classes and windows: creation and destruction, hierarchy, titles and styles, show
// state, geometry and Z-order, properties, system metrics, painting, scroll bars and the client
// surfaces of the raster core.
//
// A window's rectangle includes a frame computed from its style and the metrics table (border,
// dialog frame or sizing frame, caption, menu bar, scroll bars); its client area is what is left.
// Every window has a client surface that GetDC(hwnd) draws on; a child's surface appears in its
// top-level window's picture when the picture is composed (USR_ComposeWindow).
//
// Any call on a destroyed or unknown window fails harmlessly (FALSE, 0 or NULL). The desktop
// window (GetDesktopWindow) answers 0 to every message and cannot be destroyed.
#pragma once

#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_Types.h"

// ---- classes ----------------------------------------------------------------------------------
ATOM RegisterClassA(const WNDCLASSA* wc);                       // registers a class; 0 when the name is taken or missing
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out);  // a class's record
int GetClassNameA(HWND hwnd, LPSTR out, int size);              // the class name; its length, 0 on failure
constexpr int GCL_HBRBACKGROUND = -10;  // class word: erase brush
constexpr int GCL_HCURSOR = -12;        // class word: cursor
constexpr int GCL_HICON = -14;          // class word: icon
constexpr int GCLP_WNDPROC = -24;       // class word: window procedure
constexpr int GCL_STYLE = -26;          // class word: CS_ bits
// Changes a word of the window's class (for every window of the class); answers the old value.
uintptr_t SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
uintptr_t GetClassLongPtrA(HWND hwnd, int index);              // a word of the window's class, 0 on failure
DWORD SetClassLongA(HWND hwnd, int index, LONG value);          // the 32-bit form (handles are kept whole inside)

// ---- windows ----------------------------------------------------------------------------------
// Makes a window: WM_NCCREATE (FALSE refuses), WM_CREATE (-1 refuses), then WM_SIZE and WM_MOVE.
// For WS_CHILD the menu argument is the child's identifier. NULL on failure.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys a window and its children (WM_DESTROY parent first, WM_NCDESTROY children first) and
// the windows it owns; FALSE for the desktop or a window that is not alive.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);                                       // TRUE for a live window and the desktop
HWND GetDesktopWindow();                                        // the desktop pseudo-window
HWND GetParent(HWND hwnd);                                      // the parent of a child, the owner of a top-level window
HWND SetParent(HWND hwnd, HWND parent);                         // moves a window under a new parent (NULL: top-level); the old parent
BOOL IsChild(HWND parent, HWND hwnd);                           // hwnd is a descendant of parent
HWND GetAncestorTop(HWND hwnd);                                 // the top-level window that holds hwnd
// Calls proc for every descendant of parent (NULL: every top-level window and its descendants),
// depth first in Z-order; stops when proc answers FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);              // every top-level window in Z-order
HWND GetDlgItem(HWND parent, int id);                           // the direct child with that identifier
int GetDlgCtrlID(HWND hwnd);                                    // a child's identifier, 0 for others
HWND FindWindowA(LPCSTR className, LPCSTR title);               // a top-level window by class and/or title (ignoring case)
constexpr UINT GW_HWNDFIRST = 0;  // GetWindow: the topmost sibling
constexpr UINT GW_HWNDLAST = 1;   // the bottom sibling
constexpr UINT GW_HWNDNEXT = 2;   // the sibling below
constexpr UINT GW_HWNDPREV = 3;   // the sibling above
constexpr UINT GW_OWNER = 4;      // the owner of a top-level window
constexpr UINT GW_CHILD = 5;      // the topmost child
HWND GetWindow(HWND hwnd, UINT relation);                       // a related window, NULL for none

// ---- text, styles, window words -----------------------------------------------------------------
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);                    // sets the title (logged)
int GetWindowTextA(HWND hwnd, LPSTR out, int size);             // the title, cut to size-1; its length
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);               // GWL_STYLE, GWLP_USERDATA, GWLP_ID, ... or an extra slot
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);  // sets one; answers the old value
BOOL EnableWindow(HWND hwnd, BOOL enable);                      // answers TRUE when it was disabled before
BOOL IsWindowEnabled(HWND hwnd);                                // WS_DISABLED is clear

// ---- show state ---------------------------------------------------------------------------------
BOOL ShowWindow(HWND hwnd, int command);                        // SW_ command; answers whether it was visible
BOOL IsWindowVisible(HWND hwnd);                                // it and all its ancestors are visible
BOOL IsIconic(HWND hwnd);                                       // minimised

// ---- geometry -----------------------------------------------------------------------------------
// Moves and sizes (parent client coordinates for children, screen for top-level windows).
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Moves, sizes and places in the Z-order (HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, a sibling).
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND hwnd);                               // SetWindowPos to the top without moving
BOOL GetClientRect(HWND hwnd, RECT* out);                       // {0, 0, width, height}: right and bottom exclusive
BOOL GetWindowRect(HWND hwnd, RECT* out);                       // the window rectangle in screen coordinates
BOOL ClientToScreen(HWND hwnd, POINT* point);                   // client to screen
BOOL ScreenToClient(HWND hwnd, POINT* point);                   // screen to client
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);  // between two windows' client areas
HWND WindowFromPoint(POINT point);                              // the deepest visible, enabled window there in Z-order
HWND ChildWindowFromPoint(HWND parent, POINT point);            // the visible child there (client point), else parent
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);  // client rectangle to window rectangle
int GetSystemMetrics(int index);                                // the metrics table (0 for an unknown index)
void USR_SetSystemMetric(int index, int value);                 // changes one entry of the metrics table

// ---- properties ---------------------------------------------------------------------------------
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE value);            // adds or replaces a property (names ignore case)
HANDLE GetPropA(HWND hwnd, LPCSTR name);                        // the property, NULL when absent
HANDLE RemovePropA(HWND hwnd, LPCSTR name);                     // removes it, answering its value

// ---- painting -----------------------------------------------------------------------------------
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);   // adds to the update area (NULL rect: all; NULL hwnd: every window)
BOOL ValidateRect(HWND hwnd, const RECT* rect);                 // takes from it (a rect that covers it empties it)
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);           // the update area's box; TRUE when not empty
BOOL UpdateWindow(HWND hwnd);                                   // sends WM_PAINT now when an update is pending
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);                  // erases when asked (WM_ERASEBKGND), validates, DC clipped to the area
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);             // releases the DC of BeginPaint
DWORD GetSysColor(int index);                                   // a system colour (COLOR_ index)
HBRUSH GetSysColorBrush(int index);                             // a solid brush of a system colour (kept by the module)

// ---- scroll bars --------------------------------------------------------------------------------
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);     // answers the previous position
int GetScrollPos(HWND hwnd, int bar);                                // the position
BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw);  // the range
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);                   // adds or removes WS_HSCROLL / WS_VSCROLL
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);              // ESB_ENABLE_BOTH or a disable code
BOOL USR_ScrollBarEnabled(HWND hwnd, int bar);                       // whether a bar's arrows are enabled

// Which part of a window a screen point lies on: HTCLIENT inside its client area, HTNOWHERE
// outside the window; on a top-level frame HTCLOSE on the caption's right square of SM_CXSIZE,
// HTSYSMENU on its left one (with WS_SYSMENU), HTCAPTION on the rest, HTMENU on the menu bar,
// HTVSCROLL and HTHSCROLL on the scroll bars, HTBORDER on the frame.
LRESULT USR_HitTest(HWND hwnd, POINT screen);

// ---- client surfaces ----------------------------------------------------------------------------
GDI_Surface* USR_WindowSurface(HWND hwnd);                      // a window's client surface, NULL for none
// The picture of a window: its client surface with every visible descendant's surface drawn over
// it at its place, bottom of the Z-order first, each cut to its parent's client area. 0 ok, 1 failure.
int USR_ComposeWindow(HWND hwnd, GDI_Surface& out);
int USR_WriteWindowPng(HWND hwnd, const char* path);            // the composed picture as PNG; 0 ok, 1 failure

// ---- the default procedure ----------------------------------------------------------------------
// What a window does with a message its procedure leaves alone: WM_ERASEBKGND fills with the class
// brush, WM_PAINT validates, WM_CLOSE destroys, WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH use the title,
// WM_SETCURSOR sets the class cursor over the client area, WM_NCHITTEST answers USR_HitTest, a
// release on the close box (WM_NCLBUTTONUP with HTCLOSE) sends SC_CLOSE, and SC_CLOSE sends WM_CLOSE.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- tests --------------------------------------------------------------------------------------
// Destroys every window, forgets the classes, empties the queue and resets the input state, the
// metrics table and the script driver, so that each test starts from a fresh desktop.
#ifdef KARVELIN_TEST_SEAMS
void USR_ResetForTests();
#endif
