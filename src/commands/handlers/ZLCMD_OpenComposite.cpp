// "opencomposite": opens a composite file as the sheets it lists, with or without their redlines.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/window/ZC_Window.h"

int ZLCMD_OpenComposite(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    // Without a window the command says so; a window without runtime state has no sheets to hold.
    const int kind = ZC_TargetWindow("ZLCMD_OpenComposite", &window, &state);
    if (!kind || !state) return 0;
    int mode = kind == ZC_KIND_REDLINE ? ZC_REDLINE_LOAD : kind == ZC_KIND_REDLINE_RUNTIME ? ZC_REDLINE_ASK : ZC_REDLINE_SKIP;
    // Only redlining windows read the redline options.
    if (ZC_IsRedlineKind(kind)) {
        if (OPT_TakeFlag("loadredlines", 1, &count, words)) mode = ZC_REDLINE_LOAD;
        else if (OPT_TakeFlag("noloadredlines", 3, &count, words)) mode = ZC_REDLINE_SKIP;
    }
    std::string file;
    const bool named =
        OPT_StringOrPrompt(window, &file, OPT_TEXT_ROOM, "filename", 1, nullptr, nullptr, 0, &count, words) != 0;
    return ZC_OpenComposite(window, named ? file.c_str() : nullptr, mode);
}
