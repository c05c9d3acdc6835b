// "changepreference": text halos, arrows, clear text, line spacing and centred text for every
// window, or the host's preference menu.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_ViewCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "did/draw/DID_TextLayout.h"
#include "foundation/OPT_Option.h"
#include "toolkit/ZI_Display.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"

// The option's value as a real in range; 1 when accepted.
static int _ZLCMD_Real(ZI_Window* window, const char* name, int minimum, double lowest, double highest, double* value,
                       int* count, char** words) {
    // The range is looked at only when the option has a value on the line; otherwise the && stops
    // and *value keeps what it held.
    return OPT_HasValue(name, minimum, count, words) &&
           OPT_ScalarOrPrompt(window, value, name, minimum, lowest, highest, nullptr, nullptr, 0, count, words);
}

int ZLCMD_ChangePreference(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_ChangePreference", &window, nullptr)) return 0;
    // Ends the command here, so other options on the same line are not applied and the menu's
    // result is the answer.
    if (OPT_TakeFlag("menu", 1, &count, words)) return ZC_PreferenceMenu(window);
    bool changed = false;
    double value = 0.0;
    if (OPT_TakeFlag("halos", 1, &count, words)) {
        ZC_SetHalos(1);
        changed = true;
    }
    // The variable is shared by the three numeric options, so it is used only inside the branch
    // that accepted it. A value that is not accepted leaves the setting alone and the command
    // still returns 1.
    if (_ZLCMD_Real(window, "fraction", 3, 0.01, 10.0, &value, &count, words)) {
        ZI_SetTextHalo(ZI_HALO_FRACTION, static_cast<float>(value));
        changed = true;
    }
    // With both fraction and width on the line both calls are made, the width last.
    if (_ZLCMD_Real(window, "width", 3, 0.00001, 500.0, &value, &count, words)) {
        ZI_SetTextHalo(ZI_HALO_WIDTH, static_cast<float>(value));
        changed = true;
    }
    if (OPT_TakeFlag("noarrows", 3, &count, words)) {
        ZC_SetArrows(0);
        changed = true;
    }
    // Clear text only matters for texts still to be written: nothing to repaint.
    if (OPT_TakeFlag("cleartext", 9, &count, words)) ZC_SetClearText(1);
    if (_ZLCMD_Real(window, "interline", 9, 0.01, 10.0, &value, &count, words)) {
        DID_SetLineSpacing(static_cast<float>(value));
        changed = true;
    }
    // The negative form is tested first and wins: a line with both words turns centring off.
    if (OPT_TakeFlag("nocentertext", 3, &count, words)) {
        ZC_SetCenterText(0);
        changed = true;
    } else if (OPT_TakeFlag("centertext", 1, &count, words)) {
        ZC_SetCenterText(1);
        changed = true;
    }
    // One repaint serves however many settings changed; a line with only cleartext on it causes
    // none.
    if (changed) ZC_RedrawOtherWindows();
    return 1;
}
