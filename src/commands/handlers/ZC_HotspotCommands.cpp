/*
 * Switches the tracking of hotspots on or off and highlights them, one by one, by named list or
 * for a whole sheet. The two ZC_Run functions read the options from the command words and pass a
 * sheet name plus a hotspot choice to the functions above them. There a null choice stands for the
 * whole sheet, and a null sheet name for the active sheet. Activation is a read, change and store
 * of the hotspot's information; highlighting goes through ZC_SetHotspotHighlight.
 */
#include "commands/handlers/ZC_HotspotCommands.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "foundation/OPT_Option.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

int ZC_SetHotspotActive(ZI_Object* hotspot, int flag) {
    HotspotInfo* information = nullptr;
    if (ZI_GetHotspotInfo(hotspot, &information) != ZI_OK || !information) return 0;
    information->active = flag;
    // The change is made in the fetched information and takes effect through this store, which has
    // to come before the free.
    const int stored = ZI_PutHotspotInfo(hotspot, information) == ZI_OK ? 1 : 0;
    ZI_FreeHotspotInfo(information);
    return stored;
}

static ZI_Sheet* _ZC_FindSheet(ZI_Window* window, const char* name) {
    ZI_Sheet* sheet = nullptr;
    // A null name is a request for the active sheet, but a name that is not found gives null and
    // does not fall back to it.
    if (!name) {
        if (ZI_GetActiveSheet(window, &sheet) != ZI_OK) return nullptr;
        return sheet;
    }
    if (ZI_FindSheet(window, name, &sheet) != ZI_OK) return nullptr;
    return sheet;
}

int ZC_SetHotspotActiveByName(ZI_Window* window, const char* sheetName, const char* hotspotName, int flag) {
    ZI_Object* hotspot = ZC_HotspotOfSheet(_ZC_FindSheet(window, sheetName), hotspotName);
    return hotspot ? ZC_SetHotspotActive(hotspot, flag) : 0;
}

int ZC_SetHotspotsActive(ZI_Window* window, const char* sheetName, int flag, char** names) {
    ZI_Sheet* sheet = _ZC_FindSheet(window, sheetName);
    if (!sheet) return 0;
    if (!names) {
        ZI_Object** hotspots = nullptr;
        int32_t count = 0;
        if (ZI_ListHotspots(sheet, &hotspots, &count) != ZI_OK) return 0;
        int answer = 1;
        // Stops at the first hotspot that cannot be stored, and those before it keep the new flag.
        // A sheet without hotspots answers 1.
        for (int32_t i = 0; i < count && answer; ++i) answer = ZC_SetHotspotActive(hotspots[i], flag);
        std::free(hotspots);
        return answer;
    }
    int previous = 0;
    for (char** name = names; *name; ++name) {
        ZI_Object* hotspot = ZC_HotspotOfSheet(sheet, *name);
        // With names a, x, b where x is unknown, a is switched, previous is 1, and the answer here
        // is 1 with b untouched. With x first, previous is still 0 and so is the answer.
        if (!hotspot) return previous;
        previous = ZC_SetHotspotActive(hotspot, flag);
        if (!previous) return 0;
    }
    return 1;
}

int ZC_HighlightHotspots(ZI_Window* window, const char* sheetName, const char* hotspotName, int on) {
    ZI_Sheet* sheet = _ZC_FindSheet(window, sheetName);
    if (!sheet) return 0;
    if (hotspotName) {
        ZI_Object* hotspot = ZC_HotspotOfSheet(sheet, hotspotName);
        if (!hotspot) return 0;
        ZC_SetHotspotHighlight(hotspot, on, 0);
        return 1;
    }
    ZI_Object** hotspots = nullptr;
    int32_t count = 0;
    if (ZI_ListHotspots(sheet, &hotspots, &count) != ZI_OK) return 0;
    for (int32_t i = 0; i < count; ++i) ZC_SetHotspotHighlight(hotspots[i], on, 0);
    // Releases the array alone; the hotspots it points to stay with the sheet.
    std::free(hotspots);
    return 1;
}

int ZC_RunHotspotActivation(ZI_Window* window, int flag, int count, char** words) {
    std::string sheet, text;
    if (!OPT_StringOrPrompt(window, &sheet, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    // The options are tried in the order all, list, hotspot, and the first one present decides.
    // ZC_RunHotspotHighlight tries list before all, so words holding both act on the whole sheet
    // here but on the list there.
    if (OPT_TakeFlag("all", 1, &count, words)) return ZC_SetHotspotsActive(window, sheet.c_str(), flag, nullptr);
    if (OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words)) {
        std::vector<std::string> names;
        std::vector<char*> vector;
        if (!ZC_ListNameVector(text.c_str(), &names, &vector)) return 0;
        // The pointers in vector refer to the texts in names, so both must live until this call
        // returns.
        return ZC_SetHotspotsActive(window, sheet.c_str(), flag, vector.data());
    }
    if (!OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "hotspot", 1, nullptr, nullptr, 0, &count, words)) return 0;
    ZC_SetHotspotActiveByName(window, sheet.c_str(), text.c_str(), flag);
    return 1;
}

int ZC_RunHotspotHighlight(const char* handler, int on, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow(handler, &window, nullptr)) return 0;
    std::string sheet, text;
    if (!OPT_StringOrPrompt(window, &sheet, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words)) return 0;
    if (OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words)) {
        std::vector<std::string> names;
        if (!ZC_ListMembers(text.c_str(), &names)) return 0;
        // The answer for a single name is not looked at, so a member the sheet does not hold is
        // passed over and the rest are still highlighted.
        for (const std::string& name : names) ZC_HighlightHotspots(window, sheet.c_str(), name.c_str(), on);
        return 1;
    }
    if (OPT_TakeFlag("all", 1, &count, words)) return ZC_HighlightHotspots(window, sheet.c_str(), nullptr, on);
    if (!OPT_StringOrPrompt(window, &text, OPT_TEXT_ROOM, "hotspot", 1, nullptr, nullptr, 0, &count, words)) return 0;
    return ZC_HighlightHotspots(window, sheet.c_str(), text.c_str(), on);
}
