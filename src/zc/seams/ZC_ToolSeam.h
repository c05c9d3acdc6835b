// What window opening needs of the runtime's prompt and tool modules before those are built: the
// window's last accepted point forgotten, its canvas rectangle in world units stored, and its
// selection tool named. The modules that build prompts and tools replace this file.
#pragma once

struct ZI_Window;

int ZC_ResetPromptPoints(ZI_Window* window);  // the window's last points back to (0, 0); 1
// The device corners (0, H) and (W, 0) of the canvas in world units into the window's worldRect;
// 0 without a WindowState or when a corner does not convert.
int ZC_StoreWorldRect(ZI_Window* window);
// With a window: its tool name (null clears it, 255 characters kept); without one the runtime's
// selection tool goes back to "default". 1, 0 for a window without a WindowState.
int ZC_RegisterTool(ZI_Window* window, const char* name);
