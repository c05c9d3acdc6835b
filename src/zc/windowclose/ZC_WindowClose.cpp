// Closing a runtime window.
#include "zc/windowclose/ZC_WindowClose.h"

#include <cstdlib>

#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {

template <typename Action>
void _ZC_ForEachSheet(ZI_Window* window, Action action) {
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return;
    for (int32_t i = 0; i < count; ++i) action(sheets[i]);
    std::free(sheets);
}

}  // namespace

int ZC_SaveRedlinesOnClose(ZI_Window* window, int* asked) {
    if (asked) *asked = 0;
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 1;
    if (state->redliningActive) {
        const int answer = ZC_AskSaveRedlines(window, asked);
        if (answer == ZC_ANSWER_CANCEL) return 0;
        if (answer == ZC_ANSWER_YES)
            _ZC_ForEachSheet(window, [](ZI_Sheet* sheet) {
                int32_t type = -1;
                if (ZI_GetSheetType(sheet, &type) == ZI_OK && type == ZC_SHEET_REDLINE && ZC_SheetIsSavable(sheet))
                    ZC_SaveSheet(sheet, nullptr, nullptr, 0);
            });
        return 1;
    }
    // An author window holds changed sheets without redlining: each is asked about before the
    // window goes, instead of being lost with it. A sheet opened as not to be saved is not asked
    // about. A redline window's drawing sheets are not saved behind the user's back: only its
    // redlines are, through the question above.
    if (ZC_IsRedlineKind(state->kind)) return 1;
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return 1;
    int closable = 1;
    for (int32_t i = 0; i < count && closable; ++i) {
        if (!ZC_SheetIsSavable(sheets[i])) continue;
        int sheetAsked = 0;
        closable = _ZC_SheetClosable(sheets[i], &sheetAsked);
        if (asked && sheetAsked) *asked = 1;
    }
    std::free(sheets);
    return closable;
}

void ZC_FreeSheetGroupRecords(ZI_Window* window) { _ZC_ForEachSheet(window, ZC_FreeSheetRecord); }

int ZC_CloseOneWindow(ZI_Window* window) {
    if (!ZC_IsLiveWindow(window)) return 1;
    WindowState* state = ZC_GetWindowState(window);
    if (ZC_IsRedlineCapable(state)) ZC_EndRedlining(window);
    if (!AppHook_IsTopLevelWindow(window)) return 1;
    AppHook_CloseMagnifierWindow(window);
    AppHook_DestroyWindow(window);
    // Without a window hook the records are still the runtime's to free.
    ZC_DestroyWindowState(window);
    ZC_FreeSheetGroupRecords(window);
    ZI_DestroyWindow(window);
    return 1;
}
