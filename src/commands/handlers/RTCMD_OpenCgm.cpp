// "opencgm": loads a CGM file as a new sheet of the target window.
#include <cstring>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "foundation/UTIL_File.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/window/ZC_Window.h"

static constexpr double _RTCMD_MaxOffset = 500000.0;
static constexpr double _RTCMD_MinScale = 0.001;
static constexpr double _RTCMD_MaxScale = 500000.0;
static constexpr size_t kDrawingPathRoom = 4096;   // a full path, not a name

// A real option, or its default when it is missing, not a number or out of range.
static double _RTCMD_RealOr(ZI_Window* window, const char* name, int minimum, double lowest, double highest,
                            double fallback, int* count, char** words) {
    double value = fallback;
    if (!OPT_ScalarOrPrompt(window, &value, name, minimum, lowest, highest, nullptr, nullptr, 0, count, words))
        return fallback;
    return value;
}

// Only redlining windows read the redline options; elsewhere they stay in the vector unread.
static int _RTCMD_RedlineMode(int kind, int* count, char** words) {
    if (kind != ZC_KIND_REDLINE_RUNTIME && kind != ZC_KIND_REDLINE) return ZC_REDLINE_SKIP;
    if (OPT_TakeFlag("loadredlines", 1, count, words)) return ZC_REDLINE_LOAD;
    if (OPT_TakeFlag("noloadredlines", 3, count, words)) return ZC_REDLINE_SKIP;
    return kind == ZC_KIND_REDLINE ? ZC_REDLINE_LOAD : ZC_REDLINE_ASK;
}

// The sheet type word, compared exactly; anything else is an overlay.
static int32_t _RTCMD_SheetType(const std::string& word) {
    if (word == "base") return ZC_SHEET_BASE;
    if (word == "redline") return ZC_SHEET_REDLINE;
    if (word == "hotspot") return ZC_SHEET_HOTSPOT;
    return ZC_SHEET_OVERLAY;
}

int RTCMD_OpenCgm(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    const int kind = ZC_TargetWindow("RTCMD_OpenCgm", &window, nullptr);
    if (!kind) return 0;
    const int show = OPT_TakeFlag("noshow", 4, &count, words) ? 0 : 1;
    const double x = _RTCMD_RealOr(window, "xoffset", 1, -_RTCMD_MaxOffset, _RTCMD_MaxOffset, 0.0, &count, words);
    const double y = _RTCMD_RealOr(window, "yoffset", 1, -_RTCMD_MaxOffset, _RTCMD_MaxOffset, 0.0, &count, words);
    const double scale = _RTCMD_RealOr(window, "scale", 2, _RTCMD_MinScale, _RTCMD_MaxScale, 1.0, &count, words);
    const int redlineMode = _RTCMD_RedlineMode(kind, &count, words);
    // The open dialog shows this type first.
    int32_t sheetType = ZC_SHEET_OVERLAY;
    ZI_Sheet* sheet = nullptr;
    if (OPT_TakeFlag("menu", 1, &count, words)) {
        ZC_OpenCgm(window, nullptr, nullptr, &sheetType, 1, 0, show, redlineMode, 0, static_cast<float>(x),
                   static_cast<float>(y), static_cast<float>(scale), &sheet);
        return 1;
    }
    std::string file;
    if (!OPT_StringOrPrompt(window, &file, OPT_TEXT_ROOM, "file", 1, nullptr, nullptr, 0, &count, words)) return 0;
    std::string name;
    if (!OPT_StringOrPrompt(window, &name, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) {
        char base[OPT_TEXT_ROOM] = {};
        UTIL_BaseName(file.c_str(), base, sizeof base);
        name = base;
    }
    std::string type;
    OPT_StringOrPrompt(window, &type, OPT_TEXT_ROOM, "type", 1, nullptr, nullptr, 0, &count, words);
    sheetType = _RTCMD_SheetType(type);
    // A file that is a copy of a drawing (the control's download) has its redlines where the
    // drawing itself has them: "-drawing" names it, in full.
    std::string drawing;
    const bool copy = OPT_StringOrPrompt(window, &drawing, kDrawingPathRoom, "drawing", 8, nullptr, nullptr, 0,
                                         &count, words) && !drawing.empty();
    // The runtime shows its own failures; the command has done its part either way.
    if (copy)
        ZC_OpenCgmCopy(window, file.c_str(), drawing.c_str(), name.c_str(), &sheetType, show, redlineMode,
                       static_cast<float>(x), static_cast<float>(y), static_cast<float>(scale), &sheet);
    else
        ZC_OpenCgm(window, file.c_str(), name.c_str(), &sheetType, 0, 0, show, redlineMode, 0, static_cast<float>(x),
                   static_cast<float>(y), static_cast<float>(scale), &sheet);
    return 1;
}
