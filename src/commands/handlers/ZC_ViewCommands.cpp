// The view and preference commands' shared operations.
#include "commands/handlers/ZC_ViewCommands.h"

#include <cstring>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "did/draw/DID_Transform.h"
#include "foundation/OPT_Option.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/window/ZC_Window.h"

int ZC_PreferenceMenu(ZI_Window* window) {
    AppHook_RaiseWindow(window);
    return 1;
}

// Answers 1 even without a state or device, when nothing is flipped. The device is given the
// stored flag, which keeps the two in step.
int ZC_ToggleBoxVisibility(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->device) return 1;
    state->boxVisible = state->boxVisible ? 0 : 1;
    DID_SetShowExtents(state->device, state->boxVisible);
    return 1;
}

int ZC_EnableWindowControls(ZI_Window* window, int flag) { return AppHook_EnableWindowControls(window, flag); }
int ZC_GraphicsMenuForward() { return AppHook_GraphicsMenu(); }
int ZC_RedlineMenuForward() { return AppHook_RedlineMenu(); }
int ZC_TextMenuForward() { return AppHook_TextMenu(); }

void ZC_DefaultMagnifierGeometry(int32_t geometry[ZC_MAGNIFIER_GEOMETRY_WORDS]) {
    const int32_t defaults[ZC_MAGNIFIER_GEOMETRY_WORDS] = {0, 1, 0, 0, 0, -1, -1, -1, -1};
    // The size must come from the local array: geometry is a pointer here despite its brackets,
    // and its sizeof would copy too little.
    std::memcpy(geometry, defaults, sizeof(defaults));
}

// An absent option returns 0 before the prompting reader is reached.
int ZC_ReadMagnifierGeometry(ZI_Window* window, const char* name, int32_t* word, int* count, char** words) {
    if (!OPT_HasValue(name, 1, count, words)) return 0;
    // Sizes and positions have different limits: 30 is too small for "width" but fits "x". Reading
    // into a local keeps a refused value out of the word.
    const bool isSize = std::strcmp(name, "width") == 0 || std::strcmp(name, "height") == 0;
    int value = 0;
    if (!OPT_IntegerOrPrompt(window, &value, name, 1, isSize ? 50 : 0, isSize ? 1000 : 1280, nullptr, nullptr, 0, count,
                             words))
        return 0;
    *word = value;
    return 1;
}
