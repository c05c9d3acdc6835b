// The menu-bar definition scanner: reads one definition held in memory and hands the parser one
// token at a time, with a text for words and strings. It also keeps the one error list into which
// the scanner, the parser and the builder put every message of a parse, each formatted
// "***<message> at line <n>***"; at most 30 entries, then "***Too many errors***".
//
// Calling order: ZCP_InitScanner, then ZCPlex until it answers ZCP_END_OF_INPUT (it answers that
// again on every later call); the error list lives on after the parse until ZCP_ClearErrors or
// the next ZCP_InitScanner. One scanner per program (module state): not reentrant.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Token codes. 0 is the end of the input; 256 is the parser's error token.
enum MenuToken : int {
    ZCP_END_OF_INPUT = 0,
    ZCP_ERROR_TOKEN = 256,
    ACTIVE_HOTSPOT_IS_SET = 257,
    ACTIVE_SHEET_HAS_GEOMETRY = 258,
    ACTIVE_SHEET_IS_BASE = 259,
    ACTIVE_SHEET_IS_CALLOUT = 260,
    ACTIVE_SHEET_IS_HOTSPOT = 261,
    ACTIVE_SHEET_IS_REDLINE = 262,
    ACTIVE_SHEET_IS_SET = 263,
    CONDITION = 264,
    END = 265,
    FILE_MENU_IS_ON = 266,
    EXECUTE = 267,
    HELP = 268,
    LABEL = 269,
    LPAREN = 270,
    MAGNIFY_IN_RANGE = 271,
    MAGNIFIER_IS_ACTIVE = 272,
    MENU_ITEM = 273,
    MNEMONIC = 274,
    MODE_IS_AUTHOR = 275,
    MENU_BAR = 276,
    MULTIPLE_WINDOWS_OPEN = 277,
    OBJECTS_PARTIALLY_SELECTED = 278,
    OBJECTS_SELECTED = 279,
    ONE_DRAWING_FILE_LOADED = 280,
    ONE_GROUP_SELECTED = 281,
    ONE_OBJECT_SELECTED = 282,
    ONE_SHEET_LOADED = 283,
    PASTE_IS_AVAILABLE = 284,
    POPUP_MENU = 285,
    REDO_IS_AVAILABLE = 286,
    RPAREN = 287,
    SHEET_IS_LOADED = 288,
    SUB_ITEMS = 289,
    UNDO_IS_AVAILABLE = 290,
    PROGRAM_NAME = 291,
    REDLINING_EXISTS = 292,
    REDLINING_IS_ACTIVE = 293,
    REDLINING_IS_ENABLED = 294,
    REGROUP_IS_AVAILABLE = 295,
    SEPARATOR = 296,
    STATUS_BAR_HELP = 297,
    TOOL_BAR = 298,
    TOOL_BAR_BITMAP = 299,
    STRING = 300,
    AUTHOR = 301,
    RUNTIME = 302,
    IDENTIFIER = 303,
    AND = 304,
    OR = 305,
    NOT = 306,
};

constexpr int ZCP_MAX_ERRORS = 30;  // ordinary entries of the error list

// Starts scanning text (length bytes; a byte 0 ends it early): line 1, empty error list. The
// trace stream (standard output when null) is kept for the parse; nothing is written to it.
void ZCP_InitScanner(const char* text, size_t length, FILE* trace);
int ZCPlex();                                 // the next token code; ZCP_END_OF_INPUT at the end
const std::string& ZCP_GetTokenText();        // text of the last IDENTIFIER, AUTHOR, RUNTIME or STRING
std::string ZCP_TakeTokenText();              // the same, moved out to the parser
void ZCPerror(const char* message);           // the parser's report: the message at the current line
void ZCP_AddError(const char* message);       // records the message at the current line
void ZCP_AddErrorAtLine(const char* message, int line);  // records the message at that line
int ZCP_GetLineNumber();                      // the current line
int ZCP_GetErrorCount();                      // ordinary entries (at most 30)
const char* const* ZCP_GetErrors();           // null-terminated list of the formatted entries
void ZCP_ClearErrors();                       // frees every entry and empties the list
const char* const* ZC_GetMenuBarErrors();     // the menu parser's name for ZCP_GetErrors
void ZC_FreeMenuBarErrors();                  // the menu parser's name for ZCP_ClearErrors
void ZCP_ReleaseLists();                      // exit sequence; the scanner has nothing to release
