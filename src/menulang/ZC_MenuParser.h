// The menu-bar definition parser: reads a definition text with the tokens of the menu scanner,
// checks it and builds a MenuDefinition. A definition is all or nothing: any message recorded
// during the parse (an overwrite warning included) rejects the whole text, and the messages stay
// in the scanner's error list (ZC_GetMenuBarErrors) for the caller to show.
//
// Answers: the new definition, owned by the caller (ZC_FreeMenuDefinition), or null.
// Not reentrant: the parse state is module state, reset before and released after each parse.
#pragma once

#include <cstddef>

struct MenuDefinition;

constexpr int ZCP_STACK_DEPTH = 150;          // parser states one parse may hold
constexpr int ZCP_MAX_MENU_DEPTH = 1024;      // levels of nested menus
constexpr int ZCP_MAX_CONDITION_DEPTH = 256;  // levels of one CONDITION tree
constexpr int ZCP_MAX_BUILT_ENTRIES = 65536;  // menu and item records one definition may build

// Reads the file whole and parses it; diagnostics of the file itself go to standard error.
MenuDefinition* ZC_ParseMenuBar(const char* path, const char* tracePath);
// Parses length bytes of text; with a trace path that file becomes the scanner's trace stream.
MenuDefinition* ZC_ParseMenuBarFromString(const char* text, size_t length, const char* tracePath);
// Runs the parser over the scanner's input: 0 accepted, 1 stopped. The result is taken with
// ZCP_TakeResult.
int ZCPparse();
MenuDefinition* ZCP_TakeResult();             // the definition built by the last ZCPparse, or null
