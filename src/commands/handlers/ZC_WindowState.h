// The state of existing top-level windows: closing with the save questions, showing, hiding,
// iconifying and restoring through the host, toggling the visibility of every sheet, and the
// many-window forms over a list of window names or over every window.
#pragma once

struct ZI_Window;
struct BshInterpreter;

// The per-window operations: each asks its host hook and answers 1 whatever the host does.
int ZC_IconifyOneWindow(ZI_Window* window);
int ZC_UniconifyOneWindow(ZI_Window* window);
int ZC_ShowOneWindow(ZI_Window* window);
int ZC_HideOneWindow(ZI_Window* window);
int ZC_ToggleOneWindow(ZI_Window* window);  // every sheet's visibility reversed, the view fitted; 0 unlisted
int ZC_MoveWindow(ZI_Window* window, int x, int y);
int ZC_ResizeWindow(ZI_Window* window, int width, int height, int canvas);
int ZC_SetWindowTitle(ZI_Window* window, const char* text);

// The many-window forms: names null-terminated, or null for every window but the main window
// ("hide" takes the main window too). 0 when the windows cannot be listed or at the first name
// without a window (the windows before it are done), else 1.
int ZC_IconifyWindows(char** names);
int ZC_UniconifyWindows(char** names);
int ZC_ShowWindows(char** names);
int ZC_HideWindows(char** names);
int ZC_ToggleWindows(char** names);

// Closes the window, or with all every window; 1 closed, 0 when a save question stopped it.
int ZC_CloseWindows(ZI_Window* window, int all);

// What the five show and hide commands share: "all", else "list", else the target window.
int ZC_RunWindowStateCommand(const char* handler, int (*one)(ZI_Window*), int (*many)(char**), int count,
                             char** words);
