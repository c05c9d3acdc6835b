// The runtime's answers to the menu conditions about its own state. A window without runtime
// state is in author mode and has no file menu and no redlining.
#include "zc/menus/ZC_MenuStatePredicates.h"

#include <cstdlib>

#include "menulang/ZC_MenuPredicates.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr float kMagnificationEpsilon = 0.00001f;

}  // namespace

// The magnification the window would get: the runtime's factor limited for the window's view
// (the image zoom, 2 percent of the drawing's width).
static float _ZC_LimitedMagnification(ZI_Window* window)
{
    float factor = -1.0f;
    if (!ZC_LimitMagnification(window, &factor)) return ZC_GetMagnifierFactor();
    return factor;
}

// A sheet's modified state; while the window is redlining its active sheet counts as modified
// only when it holds an object.
static bool _ZC_SheetModified(ZI_Window* window, const WindowState* state, ZI_Sheet* sheet)
{
    int32_t modified = 0;
    if (ZI_GetSheetModified(sheet, &modified) != 0 || !modified)
        return false;
    ZI_Sheet* active = nullptr;
    if (state->redliningActive && ZI_GetActiveSheet(window, &active) == 0 && active == sheet) {
        int32_t count = 0;
        return ZI_GetCount(sheet, &count) == 0 && count > 0;
    }
    return true;
}

int ZC_StateFileMenuIsOn(ZI_Window* window)
{
    const WindowState* state = ZC_GetWindowState(window);
    return state && state->fileMenuOn ? 1 : 0;
}

int ZC_StateModeIsAuthor(ZI_Window* window)
{
    const WindowState* state = ZC_GetWindowState(window);
    return !state || state->viewerMode == 0 ? 1 : 0;
}

int ZC_StateOneDrawingFileLoaded(ZI_Window* window)
{
    const WindowState* state = ZC_GetWindowState(window);
    return state && state->drawingCount == 1 ? 1 : 0;
}

int ZC_StateMagnifyInRange(ZI_Window* window)
{
    return _ZC_LimitedMagnification(window) - kMagnificationEpsilon > 1.0f ? 1 : 0;
}

int ZC_StateRedliningIsEnabled(ZI_Window* window)
{
    const WindowState* state = ZC_GetWindowState(window);
    return ZC_IsRedlineCapable(state) ? 1 : 0;
}

int ZC_StateRedliningIsActive(ZI_Window* window)
{
    const WindowState* state = ZC_GetWindowState(window);
    return state && state->redliningActive ? 1 : 0;
}

int ZC_StateRedliningExists(ZI_Window* window)
{
    if (!ZC_StateRedliningIsEnabled(window))
        return 0;
    const WindowState* state = ZC_GetWindowState(window);
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &sheets, &count) != 0)
        return 0;
    int answer = 0;
    for (int32_t i = 0; i < count && !answer; ++i) {
        int32_t type = -1;
        if (ZI_GetSheetType(sheets[i], &type) == 0 && type == ZI_SHEET_REDLINE && _ZC_SheetModified(window, state, sheets[i]))
            answer = 1;
    }
    std::free(sheets);
    return answer;
}

int ZC_StateMagnifierOpen(ZI_Window* /*window*/)
{
    return ZC_IsMagnifierOpen() ? 1 : 0;
}

void ZC_FillMenuStateReaders()
{
    MenuStateReaders readers;
    readers.fileMenuIsOn = ZC_StateFileMenuIsOn;
    readers.modeIsAuthor = ZC_StateModeIsAuthor;
    readers.oneDrawingFileLoaded = ZC_StateOneDrawingFileLoaded;
    readers.magnifyInRange = ZC_StateMagnifyInRange;
    readers.redliningIsEnabled = ZC_StateRedliningIsEnabled;
    readers.redliningIsActive = ZC_StateRedliningIsActive;
    readers.redliningExists = ZC_StateRedliningExists;
    readers.magnifierOpen = ZC_StateMagnifierOpen;
    ZC_SetMenuStateReaders(readers);
}
