// What the runtime needs of the command language before the interpreter, the command table, the
// menu definitions, the socket links and the window commands are built: their records and calls,
// each answering the empty answer (nothing made, nothing done). Each group below lives in its own
// source file, which the real module replaces.
#pragma once

#include <cstdint>

#include "commands/api/API_Connection.h"
// The menu definitions are the menu-bar language's own.
#include "commands/menu/ZCP_MenuScanner.h"
#include "commands/menu/ZC_MenuConfig.h"
#include "commands/menu/ZC_MenuPredicates.h"
#include "commands/menu/ZC_MenuRecords.h"
#include "commands/menu/ZC_MenuSensitivity.h"

struct BshInterpreter;
struct ZI_Window;
struct ApiLink;
struct MenuDefinition;
struct WindowState;

// A builtin's handler: the interpreter, the argument count and the argument vector.
typedef int (*BshHandler)(BshInterpreter* interpreter, int argc, char** argv);

// One row of the command table: command word, handler, data word (-1).
struct CommandRecord {
    const char* word;
    BshHandler handler;
    int32_t data;
};

// ---- the interpreter (ZC_InterpreterSeam.cpp) ----
BshInterpreter* BSH_Create();                                              // null when memory runs out
int BSH_AddBuiltin(BshInterpreter* interpreter, const CommandRecord* row); // 0 without an interpreter
int BSH_SetOptions(BshInterpreter* interpreter, const int* options);      // 1; keeps nothing
int BSH_SetOutputFunc(BshInterpreter* interpreter, int (*output)(int*, const char*, int));  // 1
int BSH_SetClientData(BshInterpreter* interpreter, intptr_t value);        // 1; keeps nothing
int BSH_Execute(BshInterpreter* interpreter, const char* text);            // 0 without an interpreter
int BSH_Destroy(BshInterpreter* interpreter);                              // 1
int ZC_RunStartupScript(const CommandRecord* commandTable, const char* scriptName);  // prints the refusal; 1
int ZC_RunScript(BshInterpreter* interpreter, const char* text);           // 0 refused, -1 run

// ---- the command table and the start-up window (ZC_CommandTableSeam.cpp) ----
extern const CommandRecord CommandTable[];                                 // ends with a row without a word
int ZC_OpenStartupWindow(int count, char** words);                         // 1 when a window is current

// ---- socket links and the companion: commands/api/ZC_ApiLinks.h ----
#include "commands/api/ZC_ApiLinks.h"

// ---- window commands (ZC_WindowCommandSeam.cpp) ----
int ZC_SaveRedlinesOnClose(ZI_Window* window, int* asked);                 // 1: go on closing, asked 0
int ZC_CloseOneWindow(ZI_Window* window);                                  // destroys the records and window; 1
