// "transformsheet": a sheet's scale and offsets, only those given replacing the sheet's own.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"

namespace {
// The last values given stay between calls; only a call's own values are passed on.
struct TransformValues {
    float scale = 1.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
};
// Static storage, so pointers to these fields stay valid after the command returns. The one set is
// shared by all windows.
TransformValues g_transform;
}  // namespace

// Returns kept when the option was read and null when it was not, so one result tells both whether
// a value was given and where it is. A failed read leaves kept as it was.
static const float* _ZLCMD_ReadReal(ZI_Window* window, const char* name, int minimum, double lowest, double highest,
                                    float* kept, int* count, char** words) {
    double value = 0.0;
    if (!OPT_ScalarOrPrompt(window, &value, name, minimum, lowest, highest, nullptr, nullptr, 0, count, words))
        return nullptr;
    *kept = static_cast<float>(value);
    return kept;
}

int ZLCMD_TransformSheet(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_TransformSheet", &window, nullptr)) return 0;
    if (OPT_TakeFlag("menu", 1, &count, words)) {
        // Only the author application gets the menu call; in others "menu" still returns 1, with
        // nothing transformed.
        if (ZC_GetApplicationKind() == ZC_APP_AUTHOR)
            ZC_TransformSheet(window, nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
        return 1;
    }
    std::string sheet;
    if (!OPT_StringOrPrompt(window, &sheet, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    const float* scale = _ZLCMD_ReadReal(window, "scale", 2, 0.001, 500000.0, &g_transform.scale, &count, words);
    const float* x = _ZLCMD_ReadReal(window, "xoffset", 1, -500000.0, 500000.0, &g_transform.xOffset, &count, words);
    const float* y = _ZLCMD_ReadReal(window, "yoffset", 1, -500000.0, 500000.0, &g_transform.yOffset, &count, words);
    // Null stands for a value not given: with only a scale of 2, x and y go as null even if an
    // earlier call left offsets in g_transform. With none of the three given, the call is still
    // made.
    ZC_TransformSheet(window, sheet.c_str(), 0, scale, x, y, nullptr, nullptr, 1);
    return 1;
}
