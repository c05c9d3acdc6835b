// "displayvideo": plays an MPEG-1 file inside a hotspot's rectangle of the target window.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_Video.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "mpeg/MPEG_Dither.h"

// Plays a video once the sheet, the hotspot and the file have all been read from the line. They
// are checked in that order, and the first one missing prints its diagnostic and ends the command
// with 0, so a line lacking all three reports only the sheet. Past those checks the answer is 1,
// because the player's outcome is not looked at.
int ZLCMD_DisplayVideo(BshInterpreter*, int count, char** words) {
    constexpr const char* kHandler = "ZLCMD_DisplayVideo";
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow(kHandler, &window, nullptr)) return 0;
    std::string sheet, hotspot, file;
    if (!OPT_StringOrPrompt(window, &sheet, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) {
        ZC_CommandDiagnostic(kHandler, "Expected '-sheet' option for 'displayvideo' command");
        return 0;
    }
    if (!OPT_StringOrPrompt(window, &hotspot, OPT_TEXT_ROOM, "hotspot", 1, nullptr, nullptr, 0, &count, words)) {
        ZC_CommandDiagnostic(kHandler, "Expected '-hotspot' option for 'displayvideo' command");
        return 0;
    }
    if (!OPT_StringOrPrompt(window, &file, OPT_TEXT_ROOM, "file", 3, nullptr, nullptr, 0, &count, words)) {
        ZC_CommandDiagnostic(kHandler, "Expected '-file' option for 'displayvideo' command");
        return 0;
    }
    const int fit = OPT_TakeFlag("fit", 3, &count, words);
    // Ordered dithering is fixed here; the line can only choose the fit.
    ZC_Video(window, sheet.c_str(), hotspot.c_str(), file.c_str(), MPEG_DITHER_ORDERED, fit);
    return 1;
}
