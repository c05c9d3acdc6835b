// What the window and sheet commands need of the runtime's prompt, tool and selection modules
// before those are built: the window's last accepted point forgotten, its selection tool named
// and its sheet list refreshed. The modules that build them replace this file.
#pragma once

struct ZI_Window;

int ZC_ResetPromptPoints(ZI_Window* window);  // the window's last points back to (0, 0); 1
// With a window: its tool name (null clears it, 255 characters kept); without one the runtime's
// selection tool goes back to "default". 1, 0 for a window without a WindowState.
int ZC_RegisterTool(ZI_Window* window, const char* name);
// Rebuilds the window's sheet list for the host: until the selection code keeps the list, the
// host is only told that the lists changed. The hook's answer.
int ZC_RefreshSheetList(ZI_Window* window);
