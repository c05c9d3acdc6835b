#include "commands/handlers/ZC_SheetCommands.h"

#include <cstdio>
#include <vector>

#include "foundation/ERR_Error.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

// Only sheets that are visible and not shown as boundary go into the file: the file holds what
// the window shows, and a boundary sheet shows only the outline of its extent, not its drawing.
// With nothing else shown there is nothing to save, and the box says why.
static bool _ZC_HasSavableSheet(ZI_Window* window) {
    for (ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next)
        if (sheet->properties.visible == 1 && sheet->properties.shownAsBoundary != 1) return true;
    return false;
}

int ZC_SaveSingleCgm(ZI_Window* window, std::string* path, int dialog) {
    int answer = 0;
    if (dialog) {
        std::string name, type;
        answer = AppHook_FileOpenDialog("Save to File", window, path, &name, &type, 5, 1);
        if (!answer) return 0;
    }
    if (!ZC_GetWindowState(window)) return answer;
    const CgmSaveOptions options{0, ZC_GetSaveOption() == 1 ? 4 : 1, ZC_GetClearText() == 1 ? 0 : 1};
    std::vector<ZI_Sheet*> shown;
    for (ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next)
        if (sheet->properties.visible == 1 && sheet->properties.shownAsBoundary != 1) shown.push_back(sheet);
    if (!ZC_ConfirmLeftOut(window, shown, *path, options, "Save Graphics As Single CGM")) return answer;
    LastErrorCode = 0;
    if (ZI_SaveWindowAsCgm(ZI_GetState(), window, path->c_str(), &options) != ZI_OK) {
        std::vector<std::string> lines{"Error saving graphics into " + *path + "."};
        std::string reason = ZC_SaveFailureReason();
        if (reason.empty() && !_ZC_HasSavableSheet(window))
            reason = "No sheet is shown to save (sheets shown as boundary are not saved).";
        if (!reason.empty()) lines.push_back(reason);
        ZC_MessageBoxLines(window, lines, "Save Graphics As Single CGM", ZC_ICON_ERROR);
    }
    return answer;
}
