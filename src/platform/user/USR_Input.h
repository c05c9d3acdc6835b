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
BOOL SetForegroundWindow(HWND hwnd);  // activates the window's top-level window
HWND GetForegroundWindow();           // the active top-level window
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
BOOL GetKeyboardState(BYTE* keys);    // the 256 GetKeyState bytes
SHORT VkKeyScanA(char ch);            // US layout: low byte key code, high byte 1 Shift, 2 Control; -1 for no key
// Queues WM_CHAR (WM_SYSCHAR with Alt) for a WM_KEYDOWN (WM_SYSKEYDOWN) that makes a character on
// the US layout with the Shift, Caps Lock and Control state of the message; TRUE when it did.
BOOL TranslateMessage(const MSG* msg);

// ---- cursors ------------------------------------------------------------------------------------
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)))     // standard arrow
#define IDC_IBEAM (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32513)))     // text beam
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32514)))      // hourglass
#define IDC_CROSS (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32515)))     // cross hair
#define IDC_SIZEALL (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32646)))   // four-way arrow
#define IDC_NO (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32648)))        // slashed circle
// A standard cursor (IDC_ value, instance NULL) or a named one; every call for the same name
// answers the same handle. Cursor files are a later step: a named cursor is a shape by name only.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);   // sets the shape (logged); answers the previous one
HCURSOR GetCursor();                 // the shape
int ShowCursor(BOOL show);           // the display counter, from 0
const char* USR_CursorName(HCURSOR cursor);  // the name a cursor was loaded by ("arrow", "cross", a file name), "" for none

// ---- input, as a person (or a script or a presenter) gives it ---------------------------------
// Buttons of USR_InputButton.
enum USR_Button { USR_BUTTON_LEFT = 1, USR_BUTTON_MIDDLE = 2, USR_BUTTON_RIGHT = 3 };
void USR_InputMove(int x, int y);                   // pointer to a screen point: WM_MOUSEMOVE to the window there
void USR_InputButton(USR_Button button, bool down); // press or release at the pointer (a quick second press of a CS_DBLCLKS class is a double click)
void USR_InputKey(int vk, bool down);               // a key press or release (WM_KEYDOWN / WM_KEYUP to the focus)
void USR_InputChar(char ch);                        // the keys that type ch on the US layout (Shift as needed), or a bare WM_CHAR
