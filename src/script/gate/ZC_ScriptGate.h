// The script gate: command scripts from menus, hotspot links, blocks and the script queue pass it
// before the interpreter sees them. A text that looks like a BASIC program ("end", optional
// blanks and tabs, "sub" or "function", any case, then the end of a line or of the text) cannot
// be run and is refused with "*** ZadozErevoz not supported in this version! ***" on standard
// error; every other text runs through BSH_Execute. Command lines the system builds itself go to
// the interpreter directly. The gate changes neither the command source nor its current window.
#pragma once

#include "script/bsh/BSH_Types.h"

// The refusal line, with its line end.
inline constexpr const char* ZC_BASIC_REFUSAL = "*** ZadozErevoz not supported in this version! ***\n";

// ZC_RunScript's answers.
constexpr int ZC_SCRIPT_REFUSED = 0;  // refused as a BASIC program
constexpr int ZC_SCRIPT_HANDED = -1;  // handed to the interpreter, whose own answer is dropped

// Refuses a BASIC program, else runs the text through BSH_Execute.
int ZC_RunScript(BshInterpreter* interpreter, const char* text);

// 1 when the text is a BASIC program by the rule above, else 0 (0 for an empty or missing text).
int ZC_IsBasicScript(const char* text);

// The start-up script in place: prints the refusal line and runs nothing. Answers 1.
int ZC_RunStartupScript(const CommandRecord* table, const char* scriptName);
