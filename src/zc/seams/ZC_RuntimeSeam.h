// The menu command now lives with the runtime's menus; the default redline attributes live with
// the redline files.
#pragma once

#include "platform/user/USR_Types.h"
#include "zc/menus/ZC_MenuCommands.h"
#include "zc/redline/ZC_Redline.h"

