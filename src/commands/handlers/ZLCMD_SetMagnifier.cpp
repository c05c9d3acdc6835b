// "setmagnifier": the magnifier's size, place, memory limit, factor and kind for later runs.
#include <string>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/handlers/ZC_ViewCommands.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/magnifier/ZC_Magnifier.h"

// Collects the options into a geometry array, three scalars and a mask, then hands them all to
// ZC_SetMagnifierOptions in one call. A mask bit marks a value as given, so the others can keep
// their starting values. A refused option does not end the command, and the setter's result is
// what it returns.
int ZLCMD_SetMagnifier(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetOrMainWindow("ZLCMD_SetMagnifier", &window, nullptr)) return 0;
    int32_t geometry[ZC_MAGNIFIER_GEOMETRY_WORDS];
    // Filled before the options are read, so that they overwrite the defaults and not the reverse.
    ZC_DefaultMagnifierGeometry(geometry);
    int megabytes = -1, raster = 0, mask = 0;
    float factor = 0.0f;
    // A width or height given counts even when refused: its -1 then changes nothing.
    if (OPT_HasValue("width", 1, &count, words)) mask |= ZC_MAGNIFIER_SET_WIDTH;
    ZC_ReadMagnifierGeometry(window, "width", &geometry[ZC_MAGNIFIER_GEOMETRY_WIDTH], &count, words);
    if (OPT_HasValue("height", 1, &count, words)) mask |= ZC_MAGNIFIER_SET_HEIGHT;
    ZC_ReadMagnifierGeometry(window, "height", &geometry[ZC_MAGNIFIER_GEOMETRY_HEIGHT], &count, words);
    // A refused place would be stored as it stands: only an accepted one counts.
    if (ZC_ReadMagnifierGeometry(window, "x", &geometry[ZC_MAGNIFIER_GEOMETRY_X], &count, words))
        mask |= ZC_MAGNIFIER_SET_X;
    if (ZC_ReadMagnifierGeometry(window, "y", &geometry[ZC_MAGNIFIER_GEOMETRY_Y], &count, words))
        mask |= ZC_MAGNIFIER_SET_Y;
    // OPT_HasValue comes first, so the read, with its bounds of 1 and 32, runs only when a value
    // was given; the bit is set only when the read succeeds too.
    if (OPT_HasValue("maxmeg", 3, &count, words) &&
        OPT_IntegerOrPrompt(window, &megabytes, "maxmeg", 3, 1, 32, nullptr, nullptr, 0, &count, words))
        mask |= ZC_MAGNIFIER_SET_MEGABYTES;
    double magnification = 0.0;
    if (OPT_HasValue("magnification", 3, &count, words) &&
        OPT_ScalarOrPrompt(window, &magnification, "magnification", 3, 1.0, 20.0, nullptr, nullptr, 0, &count, words)) {
        factor = static_cast<float>(magnification);
        mask |= ZC_MAGNIFIER_SET_FACTOR;
    }
    std::string type;
    if (OPT_HasValue("type", 1, &count, words) &&
        OPT_StringOrPrompt(window, &type, OPT_TEXT_ROOM, "type", 1, nullptr, nullptr, 0, &count, words)) {
        // Exactly "raster" gives 1; any other word, "Raster" included, gives 0 and still sets the
        // mode bit.
        raster = type == "raster" ? 1 : 0;
        mask |= ZC_MAGNIFIER_SET_MODE;
    }
    return ZC_SetMagnifierOptions(geometry, factor, megabytes, raster, mask);
}
