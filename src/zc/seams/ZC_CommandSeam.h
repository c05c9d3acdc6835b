// What the runtime uses of the command language, gathered in one place: the menu definitions,
// the socket links, the command table with the start-up window and the closing of windows.
// The runtime sits below the command language, so it reaches these records and calls through
// this header rather than each module's own.
#pragma once

#include <cstdint>

#include "commands/api/API_Connection.h"
#include "script/bsh/BSH_Interpreter.h"
#include "script/gate/ZC_ScriptGate.h"
// The menu definitions are the menu-bar language's own.
#include "menulang/ZCP_MenuScanner.h"
#include "menulang/ZC_MenuPredicates.h"
#include "menulang/ZC_MenuRecords.h"
#include "zc/menus/ZC_MenuConfig.h"
#include "zc/menus/ZC_MenuSensitivity.h"

struct ZI_Window;
struct ApiLink;
struct MenuDefinition;
struct WindowState;

// ---- the command table and the start-up window: commands/table/ZC_CommandTable.h ----
extern const CommandRecord CommandTable[];                                 // ends with a row without a word
int ZC_OpenStartupWindow(int count, char** words);                         // 1 when a window is current

// ---- socket links and the companion: commands/api/ZC_ApiLinks.h ----
#include "commands/api/ZC_ApiLinks.h"

// ---- closing windows: zc/windowclose ----
#include "zc/windowclose/ZC_WindowClose.h"
