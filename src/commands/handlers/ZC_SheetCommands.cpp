#include "commands/handlers/ZC_SheetCommands.h"

#include <cstdio>

#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ZC_SaveSingleCgm(ZI_Window* window, std::string* path, int dialog) {
    int answer = 0;
    if (dialog) {
        std::string name, type;
        answer = AppHook_FileOpenDialog("Save to File", window, path, &name, &type, 5, 1);
        if (!answer) return 0;
    }
    if (!ZC_GetWindowState(window)) return answer;
    const CgmSaveOptions options{0, ZC_GetSaveOption() == 1 ? 4 : 1, ZC_GetClearText() == 1 ? 0 : 1};
    if (ZI_SaveWindowAsCgm(ZI_GetState(), window, path->c_str(), &options) != ZI_OK) {
        std::string text = "Error saving graphics into " + *path + ".";
        ZC_MessageBox(window, text.c_str(), "Save Graphics As Single CGM", ZC_ICON_ERROR);
    }
    return answer;
}
