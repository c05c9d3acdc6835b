/*
 * Clears a prompt's remembered world and device points and its hasPrevious mark; a window without
 * a state also answers 1.
 */
#include "zc/seams/ZC_ToolSeam.h"


#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ZC_ResetPromptPoints(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 1;
    state->prompt.lastWorldPoint = DidPair{};
    state->prompt.lastWorld = DidPair{};
    state->prompt.lastDevice = DidPair{};
    state->prompt.hasPrevious = 0;
    return 1;
}
