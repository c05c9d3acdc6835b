// Stand-ins for runtime services that their own modules will provide: the default redline
// attributes and the menu command that runs a text on behalf of the menu source.
#pragma once

#include "platform/user/USR_Types.h"

void ZC_InitRedlineAttributes();    // the default colour of new redline objects
void ZC_ClearRedlineAttributes();
int ExecuteMenuCommand(HWND handle, const char* text);  // runs text for the menu source
