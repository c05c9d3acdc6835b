// Runtime start-up and shut-down. The hosting module starts the runtime once per process
// (RuntimeStartup with the module instance, the parent window and a command line); the exit
// command shuts it down after a confirmation (ZC_ConfirmExit, then hook 60 CloseAllAndExit).
//
// Start-up options ("-" and the name, down to the minimum letters, case-sensitive): version (1),
// verbose (4), echoapi (5), nowindow (8), stdin (2), client (1) and server (1) with a port and
// "host" (1), maxcolors (4) with a number, demo (2).
#pragma once

#include <cstddef>

#include "platform/user/USR_Types.h"

struct ZI_Window;

constexpr const char* ZC_PRODUCT_NAME = "Drovane Runtime";
constexpr const char* ZC_INSTALL_VARIABLE = "DROVANE";
constexpr const char* ZC_STARTUP_SCRIPT = "startup.bas";
constexpr size_t ZC_BUILD_DATE_SIZE = 25;
constexpr size_t ZC_VERSION_TEXT_SIZE = 131;

// The build date the version banner shows: 24 characters and the terminator.
void GetBuildDateText(char* buffer);

// 1 started (or nothing to do without a parent window); 0 when start-up stopped early, when
// "nowindow" was given without "stdin", "client" or "server", or after "-version" in a container.
int RuntimeStartup(HINSTANCE instance, int a, int b, HWND parentWindow, const char* commandLine);
// The second half of the start-up: hooks, drawing tables, interpreter and the main window's
// records. 1, or 0 when the main window cannot be found.
int RuntimeInit(HINSTANCE instance, HWND parentWindow);
// The hook tables' filling (RuntimeInit runs both): the application table cleared, then the
// runtime's implementations and, when the command language handed them over, its links and
// companion; the window-system table cleared, then slots 1, 2, 5, 6, 8, 10, 11, 13 and 15.
void FillAppHooks();
void FillWindowSystemHooks();
// Runs a command file line by line as menu commands; 1 run, 0 when it cannot be opened or no
// window is current.
int RunCommandFile(const char* path);
// The exit path: confirms (unless forced), then closes everything through hook 60.
void ZC_ConfirmExit(int force, int applicationKind);
// Hook 60: closes the top-level runtime windows, releases the main window's records and ends the
// runtime state, the drawing layer and the help. Takes the window array over and frees it.
int CloseAllAndExit(ZI_Window** windows, int count);
