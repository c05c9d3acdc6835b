// "magnify" and "openmagnifier": the magnifier follows the pointer during a magnify prompt and
// is closed again when the prompt ends, whatever happened on the way.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_ViewCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/cursor/ZC_ClickTracker.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr int kWarningIcon = 2;
constexpr int kTrackerThreshold = 3;   // pixels the pointer may move before a redraw stops
constexpr int kTrackerInterval = 50;   // objects drawn between two looks at the pointer

// Opens the magnifier for this run: 1 opened, 0 refused (its box shown where there is one).
int _ZLCMD_OpenForRun(ZI_Window* window, WindowState* state, const int32_t* geometry) {
    float factor = -1.0f;
    ZC_LimitMagnification(window, &factor);
    state->magnifier.factor = factor;
    int fits = 0;
    if (ZC_GetMagnifierMode() == 1 && (!ZC_MagnifierFitsMemory(window, factor, &fits) || !fits))
        ZC_EndRasterMagnifier(state);  // this run uses the vector magnifier
    if (ZC_GetMagnifierMode() == 0) {
        const int width = geometry[ZC_MAGNIFIER_GEOMETRY_WIDTH] != -1 ? geometry[ZC_MAGNIFIER_GEOMETRY_WIDTH]
                                                                      : ZC_GetMagnifierWidth();
        const int height = geometry[ZC_MAGNIFIER_GEOMETRY_HEIGHT] != -1 ? geometry[ZC_MAGNIFIER_GEOMETRY_HEIGHT]
                                                                        : ZC_GetMagnifierHeight();
        if (!ZC_MagnifierSizeFitsMemory(window, width, height, &fits) || !fits) {
            ZC_MessageBox(window, ZC_MAGNIFIER_MAXMEG, ZC_MAGNIFY_CAPTION, kWarningIcon);
            return 0;
        }
    }
    ZC_SetBusyCursor(window);
    const int opened = ZC_GetMagnifierMode() == 1 ? ZC_OpenMagnifierWindow(window, geometry, &state->magnifier.factor)
                                                  : ZC_OpenMagnifierBitmap(window, geometry);
    ZC_RestoreCursor(window);
    // A raster magnifier that could not open ends the command as well: the prompt needs an open one.
    if (!opened && ZC_GetMagnifierMode() == 0)
        ZC_MessageBox(window, ZC_MAGNIFIER_FAILED, ZC_MAGNIFY_CAPTION, kWarningIcon);
    return opened;
}

}  // namespace

int ZLCMD_OpenMagnifier(BshInterpreter*, int count, char** words) {
    const int mode = ZC_GetMagnifierMode();
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    void* tracker = nullptr;
    if (ZC_TargetWindow("ZLCMD_OpenMagnifier", &window, &state) && state) {
        if (ZC_IsMagnifierOpen()) {
            ZC_MessageBox(window, ZC_MAGNIFIER_IN_USE, ZC_MAGNIFY_CAPTION, kWarningIcon);
        } else {
            int32_t geometry[ZC_MAGNIFIER_GEOMETRY_WORDS];
            ZC_DefaultMagnifierGeometry(geometry);
            ZC_ReadMagnifierGeometry(window, "width", &geometry[ZC_MAGNIFIER_GEOMETRY_WIDTH], &count, words);
            ZC_ReadMagnifierGeometry(window, "height", &geometry[ZC_MAGNIFIER_GEOMETRY_HEIGHT], &count, words);
            ZC_ReadMagnifierGeometry(window, "x", &geometry[ZC_MAGNIFIER_GEOMETRY_X], &count, words);
            ZC_ReadMagnifierGeometry(window, "y", &geometry[ZC_MAGNIFIER_GEOMETRY_Y], &count, words);
            if (_ZLCMD_OpenForRun(window, state, geometry)) {
                ZC_SetMagnifierOpen(1);
                if (ZC_NewClickTracker(window, kTrackerThreshold, kTrackerThreshold, &tracker) && tracker) {
                    state->magnifier.interrupt = ZC_PointerMoved;
                    state->magnifier.interruptArgument = tracker;
                    state->magnifier.interruptInterval = kTrackerInterval;
                    ZC_UpdateMenuSensitivity(nullptr);
                    ZC_FlushDisplay();
                    AppHook_SetCursorKind(&state->prompt, ZC_CURSOR_HIDDEN);
                    ZC_MagnifierFollow(window, state->magnifier.factor);
                    DidPair point;
                    ZC_SetupPrompt(&state->prompt, ZC_REQUEST_MAGNIFY, &point, 1, nullptr);
                    int none = 0;
                    ZC_GetPoints(window, &none, nullptr);
                }
            }
        }
    }
    // The ending, on every path.
    if (window) {
        ZI_SetRedrawInterrupt(window, nullptr, nullptr, 0);
        ZC_CloseMagnifier(window);
    }
    // Another window's magnifier (a refused nested run) stays open and marked.
    if (!ZC_GetMagnifierWindow()) ZC_SetMagnifierOpen(0);
    ZC_UpdateMenuSensitivity(nullptr);
    if (state) AppHook_SetCursorKind(&state->prompt, ZC_CURSOR_NORMAL);
    if (tracker) {
        ZC_FreeClickTracker(tracker);
        state->magnifier.interrupt = nullptr;
        state->magnifier.interruptArgument = nullptr;
        state->magnifier.interruptInterval = 0;
    }
    ZC_SetMagnifierMode(mode);
    return 1;
}
