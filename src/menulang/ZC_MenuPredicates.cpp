// The predicates that ask the toolkit about a window's sheets, objects, undo lists and windows,
// and those that hand the runtime's state keywords to the runtime's readers.
#include "menulang/ZC_MenuPredicates.h"

#include <cstdlib>

#include "menulang/ZCP_MenuScanner.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"

namespace {

// Object types a menu condition counts as selectable: every type but hotspots, the runtime's
// default selection mask.
constexpr uint32_t kSelectableTypes = 767;

// Ties one scanner token to the function that answers it, so a new keyword needs only a row in the
// table below and no change to the lookup.
struct PredicateEntry {
    int token;
    ZC_ConditionPredicate predicate;
};

// Row order carries no meaning, since the lookup compares tokens for equality and the first match
// wins. ZC_CondMagnifierOpen has no row, so no token leads to it through this table.
constexpr PredicateEntry kPredicates[] = {
    {SHEET_IS_LOADED, ZC_CondSheetIsLoaded},
    {ONE_SHEET_LOADED, ZC_CondOneSheetLoaded},
    {ACTIVE_SHEET_IS_SET, ZC_CondActiveSheetIsSet},
    {ACTIVE_SHEET_IS_BASE, ZC_CondActiveSheetIsBase},
    {ACTIVE_SHEET_IS_CALLOUT, ZC_CondActiveSheetIsCallout},
    {ACTIVE_SHEET_IS_REDLINE, ZC_CondActiveSheetIsRedline},
    {ACTIVE_SHEET_IS_HOTSPOT, ZC_CondActiveSheetIsHotspot},
    {ACTIVE_SHEET_HAS_GEOMETRY, ZC_CondActiveSheetHasGeometry},
    {ACTIVE_HOTSPOT_IS_SET, ZC_CondActiveHotspotIsSet},
    {UNDO_IS_AVAILABLE, ZC_CondUndoIsAvailable},
    {REDO_IS_AVAILABLE, ZC_CondRedoIsAvailable},
    {REGROUP_IS_AVAILABLE, ZC_CondRegroupIsAvailable},
    {PASTE_IS_AVAILABLE, ZC_CondPasteIsAvailable},
    {OBJECTS_SELECTED, ZC_CondObjectsSelected},
    {OBJECTS_PARTIALLY_SELECTED, ZC_CondObjectsPartiallySelected},
    {ONE_OBJECT_SELECTED, ZC_CondOneObjectSelected},
    {ONE_GROUP_SELECTED, ZC_CondOneGroupSelected},
    {ONE_DRAWING_FILE_LOADED, ZC_CondOneDrawingFileLoaded},
    {MULTIPLE_WINDOWS_OPEN, ZC_CondMultipleWindowsOpen},
    {FILE_MENU_IS_ON, ZC_CondFileMenuIsOn},
    {MODE_IS_AUTHOR, ZC_CondModeIsAuthor},
    {MAGNIFY_IN_RANGE, ZC_CondMagnifyInRange},
    {MAGNIFIER_IS_ACTIVE, ZC_CondMagnifierIsActive},
    {REDLINING_IS_ENABLED, ZC_CondRedliningIsEnabled},
    {REDLINING_IS_ACTIVE, ZC_CondRedliningIsActive},
    {REDLINING_EXISTS, ZC_CondRedliningExists},
};
// Adding or dropping a row stops the build until this number is changed too. Only rows are
// counted: a token listed twice or paired with the wrong function still compiles.
static_assert(sizeof(kPredicates) / sizeof(kPredicates[0]) == 26, "the language has 26 predicate keywords");

}  // namespace

ZC_ConditionPredicate ZC_PredicateForToken(int token)
{
    for (const PredicateEntry& entry : kPredicates) {
        if (entry.token == token)
            return entry.predicate;
    }
    // A token without a row is an ordinary outcome here, so callers must test for null before
    // calling the result.
    return nullptr;
}

static int32_t _ZC_SheetCount(ZI_Window* window)
{
    int32_t count = 0;
    // The null test comes first so that a null window never reaches the toolkit. A failed call
    // answers 0 whatever it may have left in count.
    if (!window || ZI_GetSheetCount(window, &count) != 0)
        return 0;
    return count;
}

// Null stands for a null window, a failed call and a window without an active sheet alike; the
// predicates built on this answer 0 for all three.
static ZI_Sheet* _ZC_ActiveSheet(ZI_Window* window)
{
    ZI_Sheet* sheet = nullptr;
    if (!window || ZI_GetActiveSheet(window, &sheet) != 0)
        return nullptr;
    return sheet;
}

// The active sheet's type, or -1 when there is no active sheet or its type cannot be read.
static int32_t _ZC_ActiveSheetType(ZI_Window* window)
{
    ZI_Sheet* sheet = _ZC_ActiveSheet(window);
    int32_t type = -1;
    // -1 lies outside the sheet types 0 to 3, so each comparison with a type constant fails
    // without a separate error check.
    if (!sheet || ZI_GetSheetType(sheet, &type) != 0)
        return -1;
    return type;
}

// The active sheet, or its current object (an active hotspot) when it has one.
static void* _ZC_ActiveObject(ZI_Window* window)
{
    ZI_Sheet* sheet = _ZC_ActiveSheet(window);
    if (!sheet)
        return nullptr;
    ZI_Object* current = nullptr;
    // The status is not tested: current starts as null, and while it stays null the next line
    // falls back to the sheet.
    ZI_GetSheetCurrentObject(sheet, &current);
    return current ? static_cast<void*>(current) : static_cast<void*>(sheet);
}

int ZC_CondSheetIsLoaded(ZI_Window* window)
{
    return _ZC_SheetCount(window) > 0 ? 1 : 0;
}

int ZC_CondOneSheetLoaded(ZI_Window* window)
{
    return _ZC_SheetCount(window) == 1 ? 1 : 0;
}

int ZC_CondActiveSheetIsSet(ZI_Window* window)
{
    // The test is >= 0 and not > 0 because a base sheet has type 0 and must count as set.
    return _ZC_ActiveSheetType(window) >= 0 ? 1 : 0;
}

int ZC_CondActiveSheetIsBase(ZI_Window* window)
{
    return _ZC_ActiveSheetType(window) == ZI_SHEET_BASE ? 1 : 0;
}

int ZC_CondActiveSheetIsCallout(ZI_Window* window)
{
    return _ZC_ActiveSheetType(window) == ZI_SHEET_OVERLAY ? 1 : 0;
}

int ZC_CondActiveSheetIsRedline(ZI_Window* window)
{
    return _ZC_ActiveSheetType(window) == ZI_SHEET_REDLINE ? 1 : 0;
}

int ZC_CondActiveSheetIsHotspot(ZI_Window* window)
{
    return _ZC_ActiveSheetType(window) == ZI_SHEET_HOTSPOT ? 1 : 0;
}

int ZC_CondActiveSheetHasGeometry(ZI_Window* window)
{
    ZI_Sheet* sheet = _ZC_ActiveSheet(window);
    int32_t count = 0;
    // The && chain as a whole is the condition of ?:, and its order matters: count is looked at
    // only after a sheet was found and the call succeeded.
    return sheet && ZI_GetCount(sheet, &count) == 0 && count > 0 ? 1 : 0;
}

int ZC_CondActiveHotspotIsSet(ZI_Window* window)
{
    ZI_Sheet* sheet = _ZC_ActiveSheet(window);
    ZI_Object* current = nullptr;
    return sheet && ZI_GetSheetCurrentObject(sheet, &current) == 0 && current ? 1 : 0;
}

int ZC_CondUndoIsAvailable(ZI_Window* window)
{
    // Only a plain 0 from the toolkit counts as "not empty"; any other value answers 0.
    return window && ZI_IsUndoEmpty(window) == 0 ? 1 : 0;
}

int ZC_CondRedoIsAvailable(ZI_Window* window)
{
    return window && ZI_IsRedoEmpty(window) == 0 ? 1 : 0;
}

int ZC_CondRegroupIsAvailable(ZI_Window* window)
{
    ZI_Sheet* sheet = _ZC_ActiveSheet(window);
    ZI_Group** groups = nullptr;
    int32_t count = 0;
    if (!sheet || ZI_ListGroups(sheet, &groups, &count) != 0)
        return 0;
    // Only the count matters here, but the successful call hands over an array that has to be
    // released first.
    std::free(groups);
    return count > 0 ? 1 : 0;
}

int ZC_CondPasteIsAvailable(ZI_Window* /*window*/)
{
    // The pending list is asked for without a window, so the answer is the same whichever window's
    // menus are refreshed.
    return ZI_PendingListEmpty() == 0 ? 1 : 0;
}

int ZC_CondObjectsSelected(ZI_Window* window)
{
    // With a current object the question goes to that object alone and not to its sheet.
    void* object = _ZC_ActiveObject(window);
    int32_t flag = 0;
    return object && ZI_AnySelected(object, &flag) == 0 && flag ? 1 : 0;
}

int ZC_CondObjectsPartiallySelected(ZI_Window* window)
{
    void* object = _ZC_ActiveObject(window);
    int32_t flag = 0;
    return object && ZI_AnyHighlighted(object, &flag) == 0 && flag ? 1 : 0;
}

int ZC_CondOneObjectSelected(ZI_Window* window)
{
    ZI_Sheet* sheet = _ZC_ActiveSheet(window);
    int32_t count = 0;
    // Asks the sheet even when it has a current object, unlike the two predicates above. One
    // selected object plus another that is only highlighted gives count 2 and so answers 0.
    return sheet && ZI_CountSelected(sheet, kSelectableTypes, ZI_STATE_EITHER, &count) == 0 && count == 1 ? 1 : 0;
}

int ZC_CondOneGroupSelected(ZI_Window* window)
{
    ZI_Sheet* sheet = _ZC_ActiveSheet(window);
    ZI_Object** selected = nullptr;
    int32_t count = 0;
    if (!sheet || ZI_ListFlaggedObjects(sheet, kSelectableTypes, ZI_STATE_SELECTED, &selected, &count) != 0)
        return 0;
    ZI_Group* shared = nullptr;
    // An empty selection starts at 0, which also skips the loop.
    int answer = count > 0 ? 1 : 0;
    for (int32_t i = 0; i < count && answer; ++i) {
        ZI_Group* group = nullptr;
        // shared is null only for the first object, which sets the group to match. Groups A, A, B
        // pass twice and fail at B; an object without a group fails at once. A single grouped
        // object answers 1.
        if (ZI_GetObjectGroup(selected[i], &group) != 0 || !group || (shared && group != shared))
            answer = 0;
        shared = group;
    }
    // A mismatch ends the loop through answer instead of returning, so the array is released on
    // that path too.
    std::free(selected);
    return answer;
}

int ZC_CondMultipleWindowsOpen(ZI_Window* /*window*/)
{
    ZI_Window** windows = nullptr;
    int32_t count = 0;
    if (ZI_ListWindows(&windows, &count) != 0)
        return 0;
    std::free(windows);
    // Two windows answer 0 and three answer 1, because the main window is part of the count.
    return count > 2 ? 1 : 0;
}

int ZC_CondMagnifierIsActive(ZI_Window* /*window*/)
{
    // A constant, so a condition on MAGNIFIER_IS_ACTIVE gets 0 even while the magnifierOpen reader
    // reports 1.
    return 0;
}

// ---- the runtime's state keywords ----

static MenuStateReaders _ZC_StateReaders;

void ZC_SetMenuStateReaders(const MenuStateReaders& readers)
{
    // Replaces the whole set and does not merge: a reader left null in the new struct is gone
    // afterwards, even if an earlier call had stored one. The struct is copied, so the caller's
    // own may go out of scope.
    _ZC_StateReaders = readers;
}

static int _ZC_AskRuntime(ZC_ConditionPredicate reader, ZI_Window* window)
{
    // The reader's value is passed on unchanged and the window is not checked, so each reader must
    // itself return 1 or 0 and cope with a null window if it can be given one.
    return reader ? reader(window) : 0;
}

// This and the wrappers below fetch their reader at each call, so a predicate pointer taken from
// the table before the readers were stored still uses them later.
int ZC_CondFileMenuIsOn(ZI_Window* window) { return _ZC_AskRuntime(_ZC_StateReaders.fileMenuIsOn, window); }
int ZC_CondModeIsAuthor(ZI_Window* window) { return _ZC_AskRuntime(_ZC_StateReaders.modeIsAuthor, window); }
int ZC_CondOneDrawingFileLoaded(ZI_Window* window) { return _ZC_AskRuntime(_ZC_StateReaders.oneDrawingFileLoaded, window); }
int ZC_CondMagnifyInRange(ZI_Window* window) { return _ZC_AskRuntime(_ZC_StateReaders.magnifyInRange, window); }
int ZC_CondRedliningIsEnabled(ZI_Window* window) { return _ZC_AskRuntime(_ZC_StateReaders.redliningIsEnabled, window); }
int ZC_CondRedliningIsActive(ZI_Window* window) { return _ZC_AskRuntime(_ZC_StateReaders.redliningIsActive, window); }
int ZC_CondRedliningExists(ZI_Window* window) { return _ZC_AskRuntime(_ZC_StateReaders.redliningExists, window); }
int ZC_CondMagnifierOpen(ZI_Window* window) { return _ZC_AskRuntime(_ZC_StateReaders.magnifierOpen, window); }
