// Stand-in for a runtime service that its own module will provide: the menu command that runs
// a text on behalf of the menu source. The default redline attributes live with the redline files.
#pragma once

#include "platform/user/USR_Types.h"
#include "zc/redline/ZC_Redline.h"

int ExecuteMenuCommand(HWND handle, const char* text);  // runs text for the menu source
