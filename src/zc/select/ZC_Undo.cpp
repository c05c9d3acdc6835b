// Undo steps of the editing operations, recorded in the toolkit's undo list of the object's
// window, and the undo of the newest step.
#include "zc/select/ZC_Select.h"

#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_UndoApply.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/views/ZC_Views.h"

static constexpr int _ZC_UNDO_ICON = 2;

int ZC_RecordUndo(void* object, int32_t kind, int list) {
    if (ZI_RecordUndo(object, kind, list) != ZI_OK) return 0;
    if (list == ZC_UNDO_FIRST) {
        // A new step makes "undo" possible: the menus learn it at once.
        ZI_Window* window = nullptr;
        if (ZI_GetObjectWindow(object, &window) == ZI_OK && window) AppHook_RefreshMenus(window);
    }
    return 1;
}

int ZC_Undo(ZI_Window* window) {
    ZC_SetBusyCursor(window);
    if (ZI_IsUndoEmpty(window)) {
        ZC_MessageBox(window, "Nothing to undo", "Undo", _ZC_UNDO_ICON);
    } else {
        // A step that failed part-way keeps what it undid: its area is repainted all the same.
        DidPair minimum{}, maximum{};
        ZI_Undo(window, &minimum, &maximum, ZC_RedrawPoll);
        ZC_InvalidateArea(window, 1, &minimum, &maximum);
    }
    AppHook_UndoDone(window);
    ZC_RestoreCursor(window);
    return 1;
}
