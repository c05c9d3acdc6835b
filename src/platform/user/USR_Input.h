// Input state and input: keyboard focus, mouse capture, the pointer, key state, the US keyboard
// layout (VkKeyScanA, TranslateMessage), cursors, and the calls that turn a person's actions
// (or the input script's, or a presenter's) into queued input messages.
#pragma once

#include "platform/user/USR_Types.h"

// ---- focus, activation, capture -----------------------------------------------------------------
HWND SetFocus(HWND hwnd);             // gives the keyboard focus (WM_KILLFOCUS, WM_SETFOCUS); the previous focus
HWND GetFocus();                      // the focus window, NULL for none
HWND SetActiveWindow(HWND hwnd);      // the active top-level window; the previous one
HWND GetActiveWindow();               // the active top-level window
HWND SetCapture(HWND hwnd);           // mouse messages go to hwnd until released; the previous capture
BOOL ReleaseCapture();                // ends the capture (WM_CAPTURECHANGED)
HWND GetCapture();                    // the capturing window

// ---- the pointer --------------------------------------------------------------------------------
BOOL GetCursorPos(POINT* out);        // pointer position, screen coordinates
BOOL SetCursorPos(int x, int y);      // moves the pointer (kept inside the clip) and queues a WM_MOUSEMOVE
BOOL ClipCursor(const RECT* rect);    // keeps the pointer inside rect (NULL frees it)
BOOL GetClipCursor(RECT* out);        // the clip, or the screen

// ---- keys ---------------------------------------------------------------------------------------
SHORT GetKeyState(int vk);            // as of the message last taken: high bit down, bit 0 toggled
SHORT GetAsyncKeyState(int vk);       // as of now: high bit down
SHORT VkKeyScanA(char ch);            // US layout: low byte key code, high byte 1 Shift, 2 Control; -1 for no key
// Queues WM_CHAR (WM_SYSCHAR with Alt) for a WM_KEYDOWN (WM_SYSKEYDOWN) that makes a character on
// the US layout with the Shift, Caps Lock and Control state of the message; TRUE when it did.
BOOL TranslateMessage(const MSG* msg);

// ---- cursors ------------------------------------------------------------------------------------
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)))     // standard arrow
#define IDC_IBEAM (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32513)))     // text beam
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32514)))      // hourglass
#define IDC_CROSS (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32515)))     // cross hair
#define IDC_UPARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32516)))   // upward arrow
#define IDC_SIZENWSE (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32642)))  // diagonal double arrow
#define IDC_SIZENESW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32643)))  // other diagonal double arrow
#define IDC_SIZEWE (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32644)))    // left-right double arrow
#define IDC_SIZENS (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32645)))    // up-down double arrow
#define IDC_SIZEALL (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32646)))   // four-way arrow
#define IDC_NO (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32648)))        // slashed circle
#define IDC_HAND (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32649)))      // pointing hand
#define IDC_APPSTARTING (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32650)))  // arrow with hourglass
#define IDC_HELP (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32651)))      // arrow with question mark
// A standard cursor (instance NULL and an IDC_ value); every call answers the same handle for it.
// Modules hold no cursor resources here: any other request answers NULL (ERROR_RESOURCE_NAME_NOT_FOUND),
// so callers fall back to cursor files as they do when a resource is missing.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// A cursor from a ".cur" file (a Windows or POSIX name, through the kernel's path mapping): the file
// must hold a cursor directory whose first image lies inside the file; NULL otherwise. The shape is
// known by the file name ("file:<name>") with its size and hot spot.
HCURSOR LoadCursorFromFileA(LPCSTR fileName);
// The hot spot and size of a cursor from a file (0 for standard cursors); FALSE for no cursor.
BOOL USR_CursorInfo(HCURSOR cursor, POINT* hotSpot, SIZE* size);
HCURSOR SetCursor(HCURSOR cursor);   // sets the shape (logged); answers the previous one
HCURSOR GetCursor();                 // the shape
const char* USR_CursorName(HCURSOR cursor);  // the name a cursor was loaded by ("arrow", "cross", a file name), "" for none

// ---- input, as a person (or a script or a presenter) gives it ---------------------------------
// Buttons of USR_InputButton.
enum USR_Button { USR_BUTTON_LEFT = 1, USR_BUTTON_MIDDLE = 2, USR_BUTTON_RIGHT = 3 };
void USR_InputMove(int x, int y);                   // pointer to a screen point: WM_MOUSEMOVE to the window there
void USR_InputButton(USR_Button button, bool down); // press or release at the pointer (a quick second press of a CS_DBLCLKS class is a double click)
void USR_InputKey(int vk, bool down);               // a key press or release (WM_KEYDOWN / WM_KEYUP to the focus)
void USR_InputChar(char ch);                        // the keys that type ch on the US layout (Shift as needed), or a bare WM_CHAR
