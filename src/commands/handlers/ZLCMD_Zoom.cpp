// "zoom": to the drawing, by the window's increment, to the selection, or to a box of two
// corners given as "xy" options or entered.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

// The options are tried in the order written and the first one present decides: with both "fit"
// and "in" given, only the fit happens. The answer is 0 only when no target window or no state for
// it is found; a prompt that ends without a value or points still answers 1.
int ZLCMD_Zoom(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    if (!ZC_TargetWindow("ZLCMD_Zoom", &window, &state) || !state) return 0;
    if (OPT_TakeFlag("fit", 1, &count, words)) return ZC_ZoomToFit(window), 1;
    if (OPT_IsPresent("increment", 3, &count, words)) {
        if (!OPT_HasValue("increment", 3, &count, words)) {
            OPT_TakeFlag("increment", 3, &count, words);
            ZC_SetZoomIncrement(window, nullptr);
            return 1;
        }
        double value = 0.0;
        // Here the increment is only stored and nothing zooms; when no value comes back, the old
        // increment stays.
        if (OPT_ScalarOrPrompt(window, &value, "increment", 3, 1.01, 2.0, nullptr, nullptr, 0, &count, words)) {
            const float increment = static_cast<float>(value);
            ZC_SetZoomIncrement(window, &increment);
        }
        return 1;
    }
    if (OPT_TakeFlag("in", 1, &count, words)) return ZC_ZoomStep(window, 0), 1;
    if (OPT_TakeFlag("out", 1, &count, words)) return ZC_ZoomStep(window, 1), 1;
    if (OPT_TakeFlag("selected", 1, &count, words)) return ZC_ZoomToSelection(window), 1;
    // ZC_GetPoints is not passed this array: the prompt set up just before carries its address, so
    // the setup must come first and the corners are read only after success.
    DidPair corners[2];
    ZC_SetupPrompt(&state->prompt, ZC_REQUEST_ZOOM_BOX, corners, 2, nullptr);
    if (ZC_GetPoints(window, &count, words))
        ZC_ZoomToBox(window, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    return 1;
}
