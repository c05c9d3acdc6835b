// "saveredlining": saves every redline sheet of a redlining window.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/menus/ZC_MenuStatePredicates.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ZLCMD_SaveRedlining(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    const int kind = ZC_EditTargetWindow("ZLCMD_SaveRedlining", &window, nullptr);
    if (!kind) return 0;
    if (kind != ZC_KIND_REDLINE_RUNTIME && kind != ZC_KIND_REDLINE) {
        ZC_CommandDiagnostic("ZLCMD_SaveRedlining", ZC_NOT_REDLINE_EDIT_WINDOW);
        return 0;
    }
    ZC_SetLastCommand(nullptr, 0, nullptr, nullptr);
    // A save that would write nothing says so instead of answering as if it had saved.
    const WindowState* state = ZC_GetWindowState(window);
    if (state && state->redliningActive && !ZC_StateRedliningExists(window)) {
        ZC_CommandDiagnostic("ZLCMD_SaveRedlining", "No redlines to save: none was added or changed since the last save");
        return 0;
    }
    std::string path;
    const bool named = OPT_StringOrPrompt(window, &path, OPT_TEXT_ROOM, "as", 2, nullptr, nullptr, 0, &count, words) != 0;
    return ZC_SaveRedlining(window, named ? path.c_str() : nullptr, 1);
}
