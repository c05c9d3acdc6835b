// The runtime windows' cursor shapes, the pointer moves and the modal key and click reader that
// text entry reads one key at a time with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/user/USR_Types.h"
#include "toolkit/ZI_Types.h"

// Cursor kinds (a prompt's cursorKind).
constexpr int ZC_CURSOR_NORMAL = 0;
constexpr int ZC_CURSOR_PENCIL = 1;
constexpr int ZC_CURSOR_BUSY = 2;
constexpr int ZC_CURSOR_HOT = 4;
constexpr int ZC_CURSOR_NONE = 5;
constexpr int ZC_CURSOR_HIDDEN = 7;
constexpr int ZC_CURSOR_SELECTING = 8;
constexpr int ZC_CURSOR_KEEP = 9;      // 9 and 10 leave the cursor as it is
constexpr int ZC_CURSOR_LAST = 12;

// The three special shapes come from files in the folder named by this variable.
constexpr const char* ZC_CURSOR_FOLDER_VARIABLE = "CURSORS";

// The cursor of a kind: null for kinds that change nothing and for a file that cannot be loaded.
HCURSOR ZC_LoadCursorKind(int kind);

// Hook 110: the class cursor of the canvas of the prompt's locator holder becomes the kind's
// (only for a canvas of a runtime window with window data); kinds 0 and 2 are shown at once.
// 1 when changed.
int ZC_SetCursorKind(void* prompt, int kind);
int ZC_SetCursor(ZI_Window* window, int kind);  // the same for the window's own prompt; always 1
int ZC_SetBusyCursorHook(ZI_Window* window);    // hook 10: kind 2
int ZC_NormalCursorHook(ZI_Window* window);     // hook 83: kind 0
// Hook 80: the canvas point (x, y) to the screen and the pointer there; 0.
int ZC_SetPointerPosHook(ZI_Window* window, int x, int y);

// Results of the modal reader besides a key's code.
constexpr uint8_t ZC_MODAL_CANCEL = 1;   // ended: a menu, the tool bar, a caption, the quit
constexpr uint8_t ZC_MODAL_CLICK = 2;    // a left click in the canvas
// Maps a virtual key for the modal reader: 1 and the code when accepted, 0 for other keys.
int ZC_MapModalKey(int virtualKey, uint8_t* code);
// Hook 69: reads one key or click of the window modally; the result pair, its first byte the
// answer (0 when the window has no canvas).
uint8_t* ZC_ModalKeyInput(ZI_Window* window);

// Interactive text entry into buffer (size bytes): the reader's characters are appended, a
// Backspace takes one back, Enter or a click ends the entry. Typing stops two characters
// before the buffer's end so that the insertion mark and the terminator still fit. 1 ended,
// 0 cancelled (the buffer then holds what was typed so far).
int ZC_ReadTextEntry(ZI_Window* window, char* buffer, size_t size);

// 1 when window is the open magnifier's dialog, one of its controls or a child of those; else 0,
// and with a magnifier open its picture is told that the pointer left it (the enter-leave
// message, first parameter 0).
int ZC_IsMagnifierControl(HWND window);
// The reason of the last common dialog's failure, 0 when none.
DWORD ZC_CommonDialogError();

// Stores the cursor and modal reader operations in their slots of the application hook table.
void ZC_FillCursorHooks();
