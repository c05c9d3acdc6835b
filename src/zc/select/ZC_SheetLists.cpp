// The cached rows of a window's sheets and views that the host's dialogs read, rebuilt when the
// runtime tells the host that its lists changed.
#include "zc/select/ZC_Select.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/window/ZC_Window.h"

static constexpr int _ZC_SHEET_TYPE_TEXTS = 2;  // the toolkit's texts of sheet types
static constexpr int _ZC_MAX_DIGITS = 17;       // more digits than a double holds tell nothing

static void _ZC_DeleteSheetRow(SheetInfoRow* row) { delete row; }
static void _ZC_DeleteViewRow(ViewInfoRow* row) { delete row; }

// The rows are the window state's: they go with it.
static void _ZC_InstallRowReleasers() {
    // Both build functions call this before they store a row, so a list with rows in it has its
    // releasers set. Setting the same two pointers again on a later build changes nothing.
    WindowStateReleasers* releasers = ZC_GetWindowStateReleasers();
    releasers->sheetRow = _ZC_DeleteSheetRow;
    releasers->viewRow = _ZC_DeleteViewRow;
}

// A null name gives an empty text. The length is bounded before the copy, so a longer name is cut
// to its first 256 characters and nothing beyond them is read.
static std::string _ZC_RowName(const char* name) {
    return name ? std::string(name, strnlen(name, ZC_ROW_NAME_MAX)) : std::string();
}

int ZC_RoundSignificant(float* value, int digits) {
    if (!value) return 0;
    if (digits < 1) digits = 1;
    if (digits > _ZC_MAX_DIGITS) digits = _ZC_MAX_DIGITS;
    char text[64];
    std::snprintf(text, sizeof text, "%-8.*g", digits, static_cast<double>(*value));
    size_t length = std::strlen(text);
    // The format pads short numbers on the right to 8 characters, so 2.5 comes out with five
    // blanks after it; they are cut off before the text is read.
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\n' || text[length - 1] == '\r'))
        text[--length] = '\0';
    *value = static_cast<float>(std::strtod(text, nullptr));
    return 1;
}

// With a view at offset 10 and scale 2, a sheet at offset 110 and scale 3 gives offset (110 - 10)
// / 2 = 50 and scale 3 / 2 = 1.5. When 0 is returned the three outputs have not been written.
int ZC_ToViewUnits(ZI_Sheet* sheet, float* scale, float* x, float* y) {
    if (!scale || !x || !y) return 0;
    ZI_SheetProperties* placement = nullptr;
    if (ZI_GetSheetProperties(sheet, &placement, ZI_SHEET_PROP_PLACEMENT) != ZI_OK || !placement) return 0;
    *scale = placement->scale;
    *x = placement->xOffset;
    *y = placement->yOffset;
    // The numbers are copied out above because the block is gone after this call; it is released
    // with the mask it was fetched with.
    ZI_FreeSheetProperties(placement, ZI_SHEET_PROP_PLACEMENT);
    ZI_Transform* view = nullptr;
    // These defaults stand for a sheet without a view: subtracting 0 and dividing by 1 leaves its
    // own placement, which is then only rounded.
    float viewScale = 1.0f, viewX = 0.0f, viewY = 0.0f;
    if (ZI_GetSheetTransform(sheet, &view) == ZI_OK && view) ZI_GetTransform(view, &viewScale, &viewX, &viewY);
    // A view is never made with scale 0; one that had it would leave the placement as it is.
    if (viewScale == 0.0f) viewScale = 1.0f;
    *x = (*x - viewX) / viewScale;
    *y = (*y - viewY) / viewScale;
    *scale = *scale / viewScale;
    ZC_RoundSignificant(scale, ZC_ROW_DIGITS);
    ZC_RoundSignificant(x, ZC_ROW_DIGITS);
    ZC_RoundSignificant(y, ZC_ROW_DIGITS);
    return 1;
}

// Emptying the vector along with the rows keeps deleted pointers out of it, so a second call does
// no harm. A row pointer taken from the list earlier is no longer valid.
void ZC_FreeSheetRows(std::vector<SheetInfoRow*>* rows) {
    if (!rows) return;
    for (SheetInfoRow* row : *rows) delete row;
    rows->clear();
}

void ZC_FreeViewRows(std::vector<ViewInfoRow*>* rows) {
    if (!rows) return;
    for (ViewInfoRow* row : *rows) delete row;
    rows->clear();
}

// On false the row may be partly filled, as the placement is read last, so the caller must drop
// it. The texts are copied into the row before the property block that holds them is released.
static bool _ZC_FillSheetRow(ZI_Sheet* sheet, SheetInfoRow* row) {
    const uint32_t mask =
        ZI_SHEET_PROP_NAME | ZI_SHEET_PROP_DISPLAY_COLOR | ZI_SHEET_PROP_TYPE | ZI_SHEET_PROP_VISIBLE | ZI_SHEET_PROP_BOUNDARY;
    ZI_SheetProperties* properties = nullptr;
    if (ZI_GetSheetProperties(sheet, &properties, mask) != ZI_OK || !properties) return false;
    row->sheet = sheet;
    row->name = _ZC_RowName(properties->name);
    row->displayColour = properties->displayColorName ? properties->displayColorName : "";
    const char* typeText = nullptr;
    ZI_GetString(_ZC_SHEET_TYPE_TEXTS, properties->sheetType, &typeText);
    row->typeWord = typeText ? typeText : "";
    row->visible = properties->visible ? 1 : 0;
    row->shownAsBoundary = properties->shownAsBoundary ? 1 : 0;
    ZI_FreeSheetProperties(properties, mask);
    return ZC_ToViewUnits(sheet, &row->scale, &row->xOffset, &row->yOffset) == 1;
}

// The old rows go before the toolkit is asked, so a refusal leaves an empty list and not rows of
// sheets that may no longer exist.
int ZC_BuildSheetRows(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    _ZC_InstallRowReleasers();
    ZC_FreeSheetRows(&state->sheetRows);
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return 0;
    for (int32_t i = 0; i < count; ++i) {
        auto row = std::make_unique<SheetInfoRow>();
        // The vector takes ownership only of a complete row; otherwise the unique_ptr deletes it.
        // The list can therefore be shorter than the window's sheets, and a row's index need not
        // be the sheet's index.
        if (_ZC_FillSheetRow(sheets[i], row.get())) state->sheetRows.push_back(row.release());
    }
    // Only the array is freed here; the rows go on pointing to the sheets it listed.
    std::free(sheets);
    return 1;
}

// Works like ZC_BuildSheetRows, but a view's offsets and scale are its own values, rounded and not
// converted to other units.
int ZC_BuildViewRows(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    _ZC_InstallRowReleasers();
    ZC_FreeViewRows(&state->viewRows);
    ZI_Transform** views = nullptr;
    int32_t count = 0;
    if (ZI_ListTransforms(window, &views, &count) != ZI_OK) return 0;
    for (int32_t i = 0; i < count; ++i) {
        auto row = std::make_unique<ViewInfoRow>();
        char* name = nullptr;
        // A view that cannot be read is skipped before its name is fetched, so there is no name to
        // free on this path.
        if (ZI_GetTransform(views[i], &row->scale, &row->xOffset, &row->yOffset) != ZI_OK) continue;
        ZI_GetObjectName(views[i], &name);
        row->view = views[i];
        row->name = _ZC_RowName(name);
        std::free(name);
        ZC_RoundSignificant(&row->xOffset, ZC_ROW_DIGITS);
        ZC_RoundSignificant(&row->yOffset, ZC_ROW_DIGITS);
        ZC_RoundSignificant(&row->scale, ZC_ROW_DIGITS);
        state->viewRows.push_back(row.release());
    }
    std::free(views);
    return 1;
}

// The host is told last, when rows and colour are both in place. It is told even if the rows could
// not be rebuilt, and a colour that cannot be read leaves the previous one standing.
int ZC_RefreshSheetList(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    ZC_BuildSheetRows(window);
    ZI_WindowProperties* properties = nullptr;
    if (ZI_GetWindowProperties(window, &properties, ZI_WIN_PROP_ACTIVE_COLOR) == ZI_OK && properties) {
        state->activeSheetColour = properties->activeSheetColorName ? properties->activeSheetColorName : "";
        ZI_FreeWindowProperties(properties, ZI_WIN_PROP_ACTIVE_COLOR);
    }
    AppHook_NotifyWindowChanged(window);
    return 1;
}

// Uses another host notification than ZC_RefreshSheetList and leaves the stored active-sheet
// colour alone.
int ZC_RefreshLists(ZI_Window* window) {
    if (!ZC_GetWindowState(window)) return 0;
    ZC_BuildViewRows(window);
    ZC_BuildSheetRows(window);
    AppHook_ListsChanged(window);
    return 1;
}
