// Stand-in for the window-management hooks that make and end a window's drawing device and tell
// whether a window is top-level, until the window-management module is built.
#pragma once

struct WindowState;
struct RuntimeWindowData;
struct ZI_Window;

int ZC_CreateWindowDevice(WindowState* state, RuntimeWindowData* data);  // hook 37: 1 with a device
int ZC_DestroyWindowDevice(WindowState* state);                          // hook 42
int ZC_IsTopLevelWindowHook(ZI_Window* window);                          // hook 76: the topLevel mark
