// Menu commands: the text of a chosen menu item runs on behalf of the menu command source for the
// window the menu belongs to, unless the magnifier is open.
#pragma once

#include "platform/user/USR_Types.h"

constexpr const char* ZC_MAGNIFIER_REFUSAL = "Close magnifier window first";
constexpr const char* ZC_MAGNIFIER_REFUSAL_CAPTION = "Magnifier is open";

// Runs a menu item's text for the window of the handle; 1 when it ran, 0 without a window,
// while the magnifier is open (the refusal box is shown) or for an empty text.
int ExecuteMenuCommand(HWND windowHandle, const char* text);
