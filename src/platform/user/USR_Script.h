// Driving the user layer without a person: the input script, the reply script, the virtual
// clock and the log of what the layer was asked.
//
// Input script, one step a line ("#" starts a comment; coordinates are screen pixels; inside
// quotes \" is a quote and \\ a backslash, any other backslash stays as it is):
//   move X Y                      the pointer moves (WM_MOUSEMOVE)
//   press BUTTON [X Y]            a button goes down (left, middle, right), after moving when X Y are given
//   release BUTTON [X Y]          it comes up
//   click BUTTON [X Y]            press and release
//   dblclick BUTTON [X Y]         two quick clicks (a double click on CS_DBLCLKS classes)
//   keydown KEY | keyup KEY | key KEY   a key (shift, control, alt, escape, return, tab, space, back,
//                                 delete, insert, home, end, pageup, pagedown, left, right, up, down,
//                                 capslock, f1..f24, numpad0..numpad9, a..z, 0..9, or 0xNN)
//   type "TEXT"                   the keys that type the text on the US layout
//   wait MS                       the clock moves on (at once on the virtual clock)
//   post MESSAGE WPARAM LPARAM [to "TITLE"]   a posted message (a number, WM_ name or user+N) to the
//                                 window of that title, else to the focus window, else to no window
// The pump runs the next step whenever its queue is empty; once the script has run out it posts
// WM_USER + 2000 (the event wait's abort) and then WM_QUIT.
//
// Reply script, one answer a line:
//   menu id N | menu label "TEXT" | menu position N | menu cancel     the next popup menu's choice
//   messagebox "CAPTION" "TEXT" ANSWER    the answer (ok, cancel, abort, retry, ignore, yes, no, or a
//                                 number) of the first message box whose caption and text match the
//                                 patterns ("*" and "?" as in file names, ignoring case)
//   dialog "CAPTION" BUTTON       the button (ok, cancel, ... or a control identifier) pressed in the
//                                 first modal dialog whose caption matches the pattern
//   openfile "PATH" | openfile cancel     what the next open-file dialog returns
//   savefile "PATH" | savefile cancel     what the next save-file dialog returns
// A request with no reply takes the safe default (cancel, "no") and is logged as "unanswered".
#pragma once

#include <string>
#include <vector>

#include "platform/user/USR_Types.h"

// ---- the input script ---------------------------------------------------------------------------
// Replaces the input script by the steps of text; 0 ok, 1 with the failing line in errorLine
// (which may be null), nothing loaded then.
int USR_LoadInputScript(const char* text, int* errorLine);
int USR_LoadInputScriptFile(const char* path, int* errorLine);  // the same from a file (a Windows or POSIX name)
void USR_ClearInputScript();          // no script: an empty queue stays empty
bool USR_ScriptActive();              // a script was loaded (it may have run out)
bool USR_ScriptExhausted();           // every step has run
int USR_ScriptRemaining();            // steps not run yet
void USR_ScriptStep();                // runs the next step (the pump calls it)

// ---- the reply script ---------------------------------------------------------------------------
// Replaces the replies; 0 ok, 1 with the failing line in errorLine, nothing loaded then.
int USR_LoadReplyScript(const char* text, int* errorLine);
void USR_ClearReplyScript();
// How a popup menu reply chooses.
enum USR_MenuChoice { USR_MENU_CANCEL = 0, USR_MENU_BY_ID = 1, USR_MENU_BY_LABEL = 2, USR_MENU_BY_POSITION = 3 };
struct USR_MenuReply {
    USR_MenuChoice choice = USR_MENU_CANCEL;
    int number = 0;       // identifier or position
    std::string label;    // label (matched ignoring case and "&")
};
bool USR_TakeMenuReply(USR_MenuReply* out);                           // the next menu reply; false when none
bool USR_TakeMessageBoxReply(const char* caption, const char* text, int* answer);  // the first matching box reply
bool USR_TakeDialogReply(const char* caption, int* button);           // the first matching dialog reply
bool USR_TakeOpenFileReply(std::string* path);                        // the next open-file reply (empty path: cancel)
bool USR_TakeSaveFileReply(std::string* path);                        // the next save-file reply (empty path: cancel)
int USR_RepliesLeft();                                                // replies not used yet

// ---- the virtual clock --------------------------------------------------------------------------
// Runs the kernel's time (tick count, wall clock, Sleep) on a virtual clock that starts at
// startMicros (microseconds since 1970) and moves only when slept or advanced; off: real time.
void USR_UseVirtualClock(bool on, int64_t startMicros);
void USR_AdvanceClock(DWORD milliseconds);  // moves the virtual clock on (nothing on the real clock)

// ---- the request log ----------------------------------------------------------------------------
// Lines such as "CreateWindowExA #2 class=\"Canvas\" title=\"x\"", "SetWindowTextA #2 \"t\"",
// "SetCursor cross", "ShowWindow #2 5", "DestroyWindow #2", "MessageBoxA ...", "unanswered ...".
const std::vector<std::string>& USR_RequestLog();
void USR_ClearRequestLog();
int USR_LogCount(const char* prefix);       // how many lines begin with prefix
// With on, every "unanswered ..." line is also written to standard error as it is logged (line
// ends inside it written as "\n"), for a program that runs with nobody to answer.
void USR_EchoUnanswered(bool on);
