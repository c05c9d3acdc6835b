// A sheet's display colour, visibility, boundary mode and placement, with the repaints each needs.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/select/ZC_Select.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

// Changes sheet properties by writing just the fields named in a mask, then repaints what the
// change touched. Colour changes draw at once through the window's device, while visibility
// changes and repainting moves clear a sheet's world rectangle and invalidate it. Setting the
// boundary mode by itself repaints nothing. Calls that take a list of names resolve the whole list
// before they touch a sheet, so one unknown name leaves every sheet as it was.
bool _ZC_IsColourName(ZI_Window* window, const char* colour) {
    char** names = nullptr;
    int32_t count = 0;
    bool known = false;
    if (colour && ZI_ListColorNames(window, &names, &count) == ZI_OK && names) {
        // The match is exact, including case. The loop ends at the first hit instead of returning,
        // so the array is still freed below.
        for (int32_t i = 0; i < count && !known; ++i) known = names[i] && std::strcmp(names[i], colour) == 0;
        ZI_FreeNameArray(names);
    }
    return known;
}

// The sheets named (each must exist), or every sheet of the window when names is null.
bool _ZC_NamedSheets(ZI_Window* window, char** names, std::vector<ZI_Sheet*>* sheets) {
    // A failed lookup leaves the sheets found so far in the vector, so its content counts only
    // when the result is true.
    sheets->clear();
    if (names) {
        for (char** name = names; *name; ++name) {
            ZI_Sheet* sheet = nullptr;
            if (!ZC_FindSheet(window, *name, &sheet)) return false;
            sheets->push_back(sheet);
        }
        return true;
    }
    ZI_Sheet** array = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &array, &count) != ZI_OK) return false;
    sheets->assign(array, array + count);
    // The array is ours to free; the sheets it points to stay with the window.
    std::free(array);
    return true;
}

// The object is either a sheet or the window itself. A window without state is skipped silently.
void _ZC_DrawNow(ZI_Window* window, void* object) {
    if (WindowState* state = ZC_GetWindowState(window))
        ZC_DrawObjectNow(state->device, object, 0, 0, ZC_RedrawCheckCallback);
}

bool _ZC_ClearNow(ZI_Window* window, ZI_Sheet* sheet, DidPair* minimum, DidPair* maximum) {
    // Despite its name this call only reads the sheet's extent; the clearing is left to the hook.
    // On false the two pairs must not be used.
    if (!ZC_ClearObjectArea(sheet, minimum, maximum)) return false;
    AppHook_ClearWorldRect(window, minimum, maximum);
    return true;
}

void _ZC_SetVisibility(ZI_Sheet* sheet, int hide, int mode) {
    ZI_SheetProperties properties{};
    // Only 1 hides: 0, 2 or any other value shows the sheet.
    properties.visible = hide == 1 ? 0 : 1;
    uint32_t mask = ZI_SHEET_PROP_VISIBLE;
    // Any other mode, such as the 0 from ZC_ShowSheet, keeps the boundary field out of the mask,
    // so the sheet's present setting survives.
    if (mode == 1 || mode == 2) {
        properties.shownAsBoundary = mode == 2 ? 1 : 0;
        mask |= ZI_SHEET_PROP_BOUNDARY;
    }
    ZI_PutSheetProperties(sheet, &properties, mask);
}

}  // namespace

int ZC_ColorSheet(ZI_Window* window, const char* sheetName, const char* colour) {
    ZI_Sheet* sheet = nullptr;
    if (!ZC_GetWindowState(window) || !_ZC_IsColourName(window, colour) || !ZC_FindSheet(window, sheetName, &sheet))
        return 0;
    ZI_SheetProperties properties{};
    properties.displayColorName = const_cast<char*>(colour);
    if (ZI_PutSheetProperties(sheet, &properties, ZI_SHEET_PROP_DISPLAY_COLOR) != ZI_OK) return 0;
    _ZC_DrawNow(window, sheet);
    return 1;
}

int ZC_ColorAllSheets(ZI_Window* window, const char* colour, char** names) {
    std::vector<ZI_Sheet*> sheets;
    if (!ZC_GetWindowState(window) || !_ZC_IsColourName(window, colour) || !_ZC_NamedSheets(window, names, &sheets))
        return 0;
    ZI_SheetProperties properties{};
    properties.displayColorName = const_cast<char*>(colour);
    for (ZI_Sheet* sheet : sheets) ZI_PutSheetProperties(sheet, &properties, ZI_SHEET_PROP_DISPLAY_COLOR);
    // One draw of the window covers all the recoloured sheets.
    _ZC_DrawNow(window, window);
    return 1;
}

int ZC_ShowSheet(ZI_Window* window, const char* name, int hide) {
    ZI_Sheet* sheet = nullptr;
    if (!ZC_GetWindowState(window) || !ZC_FindSheet(window, name, &sheet)) return 0;
    _ZC_SetVisibility(sheet, hide, 0);
    DidPair minimum, maximum;
    if (_ZC_ClearNow(window, sheet, &minimum, &maximum)) ZC_InvalidateArea(window, 0, &minimum, &maximum);
    return 1;
}

int ZC_ShowSheets(ZI_Window* window, int hide, int mode, char** names) {
    std::vector<ZI_Sheet*> sheets;
    if (!ZC_GetWindowState(window) || !_ZC_NamedSheets(window, names, &sheets)) return 0;
    bool any = false;
    DidPair low, high;
    for (ZI_Sheet* sheet : sheets) {
        _ZC_SetVisibility(sheet, hide, mode);
        DidPair minimum, maximum;
        if (!_ZC_ClearNow(window, sheet, &minimum, &maximum)) continue;
        // The first extent seeds the rectangle, since low and high hold nothing usable before it.
        // Sheets without an extent still change visibility but add no area, and if none has one
        // nothing is invalidated.
        if (!any) {
            low = minimum;
            high = maximum;
            any = true;
        } else {
            ZC_UnionRect(&low, &high, minimum, maximum);
        }
    }
    if (any) ZC_InvalidateArea(window, 0, &low, &high);
    return 1;
}

int ZC_SetSheetBoundaryMode(ZI_Window* window, const char* name, int mode) {
    ZI_Sheet* sheet = nullptr;
    if (!ZC_FindSheet(window, name, &sheet)) return 0;
    // Mode 0 means no change and succeeds, but only for a sheet that exists. Of the other values,
    // 2 turns the boundary on and the rest turn it off.
    if (mode == 0) return 1;
    ZI_SheetProperties properties{};
    properties.shownAsBoundary = mode == 2 ? 1 : 0;
    return ZI_PutSheetProperties(sheet, &properties, ZI_SHEET_PROP_BOUNDARY) == ZI_OK ? 1 : 0;
}

int ZC_TransformSheet(ZI_Window* window, const char* name, int menu, const float* scale, const float* x,
                      const float* y, const float* dx, const float* dy, int repaint) {
    // The author's menu variant only refreshes the cached sheet and view lists.
    if (menu == 1 && ZC_GetApplicationKind() == ZC_APP_AUTHOR) return ZC_RefreshLists(window);
    ZI_Sheet* sheet = nullptr;
    if (!ZC_FindSheet(window, name, &sheet)) return 0;
    ZI_SheetProperties* current = nullptr;
    if (ZI_GetSheetProperties(sheet, &current, ZI_SHEET_PROP_PLACEMENT) != ZI_OK || !current) return 0;
    // The three placement fields are written together, so the present values are copied first,
    // before their block is freed. An argument left null then keeps its field.
    ZI_SheetProperties placement{};
    placement.scale = current->scale;
    placement.xOffset = current->xOffset;
    placement.yOffset = current->yOffset;
    ZI_FreeSheetProperties(current, ZI_SHEET_PROP_PLACEMENT);
    DidPair oldMinimum, oldMaximum;
    // The old extent must be read before the new placement is written; afterwards the sheet would
    // report only its new place.
    const bool hadExtent = repaint == 1 && _ZC_ClearNow(window, sheet, &oldMinimum, &oldMaximum);
    if (scale) placement.scale = *scale;
    if (x) placement.xOffset = *x;
    if (y) placement.yOffset = *y;
    // Offsets add to the absolute value when both are given: a stored 3 with x 10 and dx 5 becomes
    // 15, and with dx 5 alone becomes 8.
    if (dx) placement.xOffset += *dx;
    if (dy) placement.yOffset += *dy;
    if (ZI_PutSheetProperties(sheet, &placement, ZI_SHEET_PROP_PLACEMENT) != ZI_OK) return 0;
    if (repaint == 1) {
        // The old and the new place are invalidated separately, so a long move does not repaint
        // the ground between them.
        if (hadExtent) ZC_InvalidateArea(window, 0, &oldMinimum, &oldMaximum);
        DidPair minimum, maximum;
        if (ZC_ClearObjectArea(sheet, &minimum, &maximum)) ZC_InvalidateArea(window, 0, &minimum, &maximum);
    } else {
        _ZC_DrawNow(window, sheet);
    }
    return 1;
}
