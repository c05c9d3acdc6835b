// Stand-in for the runtime's sheet and selection operations (see ZC_SheetSeam.h).
#include "zc/seams/ZC_SheetSeam.h"

#include <cstdlib>
#include <string>

#include "commands/menu/ZC_MenuSensitivity.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_UndoApply.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/window/ZC_Window.h"

static std::string _ZC_Trimmed(const char* text) {
    std::string name = text ? text : "";
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = name.find_last_not_of(" \t");
    return name.substr(first, last - first + 1);
}

static int _ZC_SheetCount(ZI_Window* window) {
    int32_t count = 0;
    return ZI_GetSheetCount(window, &count) == ZI_OK ? count : 0;
}

// Unlinks and destroys one sheet; the undo steps may refer to its objects, so they go too.
static void _ZC_DestroySheet(ZI_Window* window, ZI_Sheet* sheet) {
    ZI_Sheet* active = nullptr;
    if (ZI_GetActiveSheet(window, &active) != ZI_OK || !active || active == sheet) ZI_ClearActiveSheet(window);
    ZI_DestroyObject(sheet);
    ZI_ClearUndo(window);
}

int ZC_OpenCgm(ZI_Window* window, const char* fileName, const char* sheetName, int32_t* sheetType, int interactive,
               int newSheet, int, int, int, float xOffset, float yOffset, float scale, ZI_Sheet** sheet) {
    if (sheet) *sheet = nullptr;
    if (!ZC_GetWindowState(window) || interactive || newSheet || !fileName || !*fileName) return 0;
    std::string name = _ZC_Trimmed(sheetName);
    ZC_MakeUniqueName(window, &name, 1);
    std::string file = fileName;
    std::string native = "native";
    ZI_SheetProperties properties{};
    properties.sheetType = sheetType ? *sheetType : 1;
    properties.name = name.data();
    properties.fileName = file.data();
    properties.displayColorName = native.data();
    properties.text = native.data();
    properties.visible = 1;
    properties.xOffset = xOffset;
    properties.yOffset = yOffset;
    properties.scale = scale;
    ZI_Sheet* made = nullptr;
    if (ZI_CreateSheet(window, nullptr, &properties, &made) != ZI_OK || !made) return 0;
    int32_t layer = 0;
    uint8_t flag = 0;
    if (ZI_LoadCgm(fileName, made, nullptr, nullptr, &layer, &flag) != ZI_OK) {
        _ZC_DestroySheet(window, made);
        return 0;
    }
    int32_t drawings = 0;
    ZC_GetDrawingCount(window, &drawings);
    ZC_SetDrawingCount(window, drawings + 1);
    ZC_SetWindowName(window, fileName);
    ZC_UpdateMenuSensitivity(window);
    if (sheet) *sheet = made;
    return 1;
}

int ZC_CloseSheetByName(ZI_Window* window, const char* name, int) {
    ZI_Sheet* sheet = nullptr;
    if (!name || ZI_FindSheet(window, name, &sheet) != ZI_OK || !sheet) return 0;
    if (_ZC_SheetCount(window) == 1) ZC_SetDrawingCount(window, 0);
    _ZC_DestroySheet(window, sheet);
    return 1;
}

int ZC_CloseSheets(ZI_Window* window, int all, int) {
    if (!all) {
        ZI_Sheet* active = nullptr;
        if (ZI_GetActiveSheet(window, &active) != ZI_OK || !active) return 0;
        _ZC_DestroySheet(window, active);
        return 1;
    }
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return 0;
    ZC_SetDrawingCount(window, 0);
    for (int32_t i = 0; i < count; ++i) _ZC_DestroySheet(window, sheets[i]);
    std::free(sheets);
    return 1;
}

int ZC_IndicateObjects(ZI_Window*, ZI_Object*** objects, int) {
    if (objects) *objects = nullptr;
    return -1;
}

int ZC_DeleteObjects(ZI_Window*, int, ZI_Object**) { return 1; }

int ZC_DrawSelection(ZI_Window*) { return 1; }

void ZC_FreeList(ZI_Object** objects) { std::free(objects); }
