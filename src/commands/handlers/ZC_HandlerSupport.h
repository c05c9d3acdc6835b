// What the command handlers share: finding the window a command works on and printing a
// diagnostic in the handlers' form, "[" handler "] ***" text "***" and a line end, on standard
// output unless the program chose another stream.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct ZI_Window;
struct ZI_Sheet;
struct ZI_Object;
struct WindowState;

// The diagnostics the handler families share.
constexpr const char* ZC_NO_TARGET_WINDOW = "Can't get current target window";
constexpr const char* ZC_NO_MAIN_WINDOW = "Can't get main window";
constexpr const char* ZC_NOT_EDIT_WINDOW = "Target window must be an edit window";
constexpr const char* ZC_NOT_AUTHOR_EDIT_WINDOW = "Target window must be an author edit window";
constexpr const char* ZC_NOT_REDLINE_EDIT_WINDOW = "Target window must be a redline edit window";
constexpr const char* ZC_NOT_GRAPHICS_WINDOW = "Target window must be a graphics window";
constexpr const char* ZC_NOT_DROVANE_GRAPHICS_WINDOW = "Target window must be a Drovane graphics window";

void ZC_CommandDiagnostic(const char* handler, const char* text);
// Where the handlers' diagnostics go: standard output, or the stream a program sets (a runtime
// without a person in front of it sends them to standard error, beside its other failures).
std::FILE* ZC_DiagnosticStream();
void ZC_SetDiagnosticStream(std::FILE* stream);  // null: standard output again
// A diagnostic of the handlers' families written as it stands (a printf format and its values).
void ZC_DiagnosticLine(const char* format, ...);
// The current window of the current command source when it is a drawing window (kinds 2 to 8):
// its kind, or 0 without one (window null).
int ZC_QuietTargetWindow(ZI_Window** window, WindowState** state);
// The same, printing "Can't get current target window" for the handler when there is none.
int ZC_TargetWindow(const char* handler, ZI_Window** window, WindowState** state);
// For the commands that edit: the current window of the current source whatever its kind (1 for
// the main window, with state null), so that the command can say which kind it needs; without
// one it prints "Can't get current target window" for the handler and answers 0.
int ZC_EditTargetWindow(const char* handler, ZI_Window** window, WindowState** state);
// The target window, else the main window (kind 1, state null); without either it prints "Can't
// get main window" for the handler and answers 0.
int ZC_TargetOrMainWindow(const char* handler, ZI_Window** window, WindowState** state);
// The words of a named list in list order; false when the list is missing or has no member.
bool ZC_ListMembers(const char* name, std::vector<std::string>* members);
// The members of the named list as a null-terminated vector over names (which keeps the texts);
// false for a missing or empty list.
bool ZC_ListNameVector(const char* list, std::vector<std::string>* names, std::vector<char*>* vector);
// The sheet's hotspot of that name; null for a null sheet or a name the sheet does not hold.
ZI_Object* ZC_HotspotOfSheet(ZI_Sheet* sheet, const char* name);
// The hotspot of that name on the window's sheet of that name; null when either is missing.
ZI_Object* ZC_HotspotOfNamedSheet(ZI_Window* window, const char* sheetName, const char* hotspotName);
