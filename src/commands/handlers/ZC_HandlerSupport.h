// What the command handlers share: finding the window a command works on and printing a
// diagnostic in the handlers' form, "[" handler "] ***" text "***" and a line end on standard
// output.
#pragma once

#include <string>
#include <vector>

struct ZI_Window;
struct WindowState;

constexpr const char* ZC_NO_TARGET_WINDOW = "Can't get current target window";
constexpr const char* ZC_NO_MAIN_WINDOW = "Can't get main window";

void ZC_CommandDiagnostic(const char* handler, const char* text);
// The current window of the current command source when it is a drawing window (kinds 2 to 8):
// its kind, or 0 without one (window null).
int ZC_QuietTargetWindow(ZI_Window** window, WindowState** state);
// The same, printing "Can't get current target window" for the handler when there is none.
int ZC_TargetWindow(const char* handler, ZI_Window** window, WindowState** state);
// The words of a named list in list order; false when the list is missing or has no member.
bool ZC_ListMembers(const char* name, std::vector<std::string>* members);
