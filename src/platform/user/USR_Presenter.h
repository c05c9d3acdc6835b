// The seam between the user layer and a presenter: what shows the windows to a person and brings
// the person's input (src/platform/display). Headless by default: with no presenter installed the
// layer behaves as it always does (scripts answer, nothing is shown, nothing is waited for).
//
// With a presenter installed the message pump asks it for input instead of ending a loop that has
// nothing left, and a popup menu or a message box that no reply script answers is shown to the
// person through it. Every slot may be empty; an empty slot answers as headless.
#pragma once

#include "platform/user/USR_Types.h"

// A presenter's operations, filled once by the presenter (the record must stay alive while
// installed).
struct USR_Presenter {
    // Shows the visible top-level windows and turns the person's waiting input into input
    // messages, waiting up to timeoutMs for some (0: no waiting, -1: no limit). Answers whether
    // anything was brought in.
    bool (*pump)(void* context, int timeoutMs);
    // Shows a popup menu at a screen point for owner until the person chooses or dismisses it:
    // USR_SHOWN_CHOSEN with the identifier in *id, USR_SHOWN_DISMISSED, or USR_SHOWN_NOT when it
    // cannot be shown.
    int (*trackPopupMenu)(void* context, HMENU menu, int x, int y, HWND owner, UINT* id);
    // Shows a message box until the person answers: the answer (IDOK ...), or 0 when it cannot
    // be shown.
    int (*messageBox)(void* context, HWND owner, const char* text, const char* caption, UINT type);
    void* context;
    // Shows the visible top-level windows as they are now, taking no input: what the program just
    // drew (a video's frame) reaches the person before the next pump.
    void (*present)(void* context) = nullptr;
};

constexpr int USR_SHOWN_NOT = -1;       // the presenter could not show it
constexpr int USR_SHOWN_DISMISSED = 0;  // shown; the person chose nothing
constexpr int USR_SHOWN_CHOSEN = 1;     // shown; the person chose an item

void USR_SetPresenter(const USR_Presenter* presenter);  // installs a presenter (NULL: headless again)
const USR_Presenter* USR_GetPresenter();                // the installed presenter, NULL when headless
// The dispatchers: the slot's answer, or the headless one (false, USR_SHOWN_NOT, 0) for an empty slot.
bool USR_PresenterPump(int timeoutMs);
int USR_PresenterTrackPopupMenu(HMENU menu, int x, int y, HWND owner, UINT* id);
int USR_PresenterMessageBox(HWND owner, const char* text, const char* caption, UINT type);
void USR_PresenterPresent();  // the present slot, nothing when headless (GdiFlush comes here)
