// "setdisplay": the view's width and centre, only the values given changing it.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/views/ZC_Views.h"

namespace {
// The last values given stay between calls; only a call's own values are passed on.
struct DisplayValues {
    float width = 0.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
};
DisplayValues g_display;
}  // namespace

static float* _ZLCMD_ReadReal(ZI_Window* window, const char* name, double lowest, double highest, float* kept,
                              int* count, char** words) {
    double value = 0.0;
    if (!OPT_ScalarOrPrompt(window, &value, name, 1, lowest, highest, nullptr, nullptr, 0, count, words)) return nullptr;
    *kept = static_cast<float>(value);
    return kept;
}

int ZLCMD_SetDisplay(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_SetDisplay", &window, nullptr)) return 0;
    float* width = _ZLCMD_ReadReal(window, "zoomwidth", 0.001, 500000.0, &g_display.width, &count, words);
    const float* x = _ZLCMD_ReadReal(window, "xcenter", -500000.0, 500000.0, &g_display.centreX, &count, words);
    const float* y = _ZLCMD_ReadReal(window, "ycenter", -500000.0, 500000.0, &g_display.centreY, &count, words);
    ZC_SetDisplay(window, width, x, y);
    ZC_InvalidateArea(window, 1, nullptr, nullptr);
    return 1;
}
