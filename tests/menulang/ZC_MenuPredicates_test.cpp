/*
 * Checks the condition functions that menu keywords resolve to. Apart from the keyword lookup, the
 * tests build windows, sheets and arcs with the fixture's helpers, change one piece of state, and
 * expect the predicates to answer 0 or 1 for it. Some answers come from toolkit objects, others
 * from the WindowState of the window, and the magnifier's from values set without naming a window.
 * The steps inside a test build on each other, so moving one changes what the later expectations
 * mean.
 */
#include "menulang/ZC_MenuPredicates.h"

#include "../support/ZC_MenuWindowFixture.h"
#include "menulang/ZCP_MenuScanner.h"
#include "toolkit/ZI_UndoApply.h"

namespace {

using MenuPredicates = MenuWindowTest;

TEST_F(MenuPredicates, EveryKeywordHasItsPredicate)
{
    int named = 0;
    // The loop relies on the condition tokens being numbered without gaps from
    // ACTIVE_HOTSPOT_IS_SET to NOT. A token that has no predicate adds 0, so the total alone would
    // not notice two swapped functions; the checks after it pin one exact pairing and one keyword
    // that has none.
    for (int token = ACTIVE_HOTSPOT_IS_SET; token <= NOT; ++token)
        named += ZC_PredicateForToken(token) ? 1 : 0;
    EXPECT_EQ(named, 26);
    EXPECT_EQ(ZC_PredicateForToken(REDLINING_EXISTS), &ZC_CondRedliningExists);
    EXPECT_EQ(ZC_PredicateForToken(LABEL), nullptr);
}

TEST_F(MenuPredicates, Sheets)
{
    ZI_Window* window = NewWindow();
    EXPECT_EQ(ZC_CondSheetIsLoaded(window), 0);
    EXPECT_EQ(ZC_CondActiveSheetIsSet(window), 0);
    ZI_Sheet* base = NewSheet(window, ZI_SHEET_BASE);
    EXPECT_EQ(ZC_CondSheetIsLoaded(window), 1);
    EXPECT_EQ(ZC_CondOneSheetLoaded(window), 1);
    ZI_Sheet* hotspots = NewSheet(window, ZI_SHEET_HOTSPOT);
    EXPECT_EQ(ZC_CondOneSheetLoaded(window), 0);
    // Each row names the sheet to activate and the answer of the four kind predicates, exactly one
    // of which is 1. An overlay sheet is what the callout predicate accepts. The last two sheets
    // are created while the table is initialised, so all four exist before the loop starts.
    struct Case {
        ZI_Sheet* active;
        int base, callout, redline, hotspot;
    } cases[] = {
        {base, 1, 0, 0, 0},
        {hotspots, 0, 0, 0, 1},
        {NewSheet(window, ZI_SHEET_OVERLAY), 0, 1, 0, 0},
        {NewSheet(window, ZI_SHEET_REDLINE), 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Activation moves from sheet to sheet in one window, so each pass also shows that the
        // kind of the previous sheet no longer answers 1.
        ASSERT_EQ(ZI_SetActiveSheet(c.active), ZI_OK);
        EXPECT_EQ(ZC_CondActiveSheetIsSet(window), 1);
        EXPECT_EQ(ZC_CondActiveSheetIsBase(window), c.base);
        EXPECT_EQ(ZC_CondActiveSheetIsCallout(window), c.callout);
        EXPECT_EQ(ZC_CondActiveSheetIsRedline(window), c.redline);
        EXPECT_EQ(ZC_CondActiveSheetIsHotspot(window), c.hotspot);
    }
}

TEST_F(MenuPredicates, ObjectsSelectionAndGroups)
{
    ZI_Window* window = NewWindow();
    ZI_Sheet* sheet = NewSheet(window, ZI_SHEET_BASE);
    ASSERT_EQ(ZI_SetActiveSheet(sheet), ZI_OK);
    EXPECT_EQ(ZC_CondActiveSheetHasGeometry(window), 0);
    ZI_Object* first = NewArc(sheet);
    ZI_Object* second = NewArc(sheet);
    EXPECT_EQ(ZC_CondActiveSheetHasGeometry(window), 1);
    EXPECT_EQ(ZC_CondObjectsSelected(window), 0);
    EXPECT_EQ(ZC_CondOneGroupSelected(window), 0);
    ASSERT_EQ(ZI_SelectObject(first), ZI_OK);
    EXPECT_EQ(ZC_CondObjectsSelected(window), 1);
    EXPECT_EQ(ZC_CondOneObjectSelected(window), 1);
    EXPECT_EQ(ZC_CondOneGroupSelected(window), 0);  // not in a group
    // Sets the flag directly instead of calling ZI_SelectObject, so the second arc is touched but
    // not selected.
    second->flags |= ZI_FLAG_TOUCHED;
    EXPECT_EQ(ZC_CondObjectsPartiallySelected(window), 1);
    EXPECT_EQ(ZC_CondOneObjectSelected(window), 0);  // selected or highlighted: two

    EXPECT_EQ(ZC_CondRegroupIsAvailable(window), 0);
    GroupInfo info{const_cast<char*>("g"), const_cast<char*>("cmd"), 0};
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(sheet, &info, &group), ZI_OK);
    // One group on the sheet is enough, although the selected arc does not belong to it yet.
    EXPECT_EQ(ZC_CondRegroupIsAvailable(window), 1);
    ASSERT_EQ(ZI_SetObjectGroup(first, group), ZI_OK);
    // The second arc is touched, not selected, and has no group, yet the answer is 1. Once it is
    // really selected below, its lack of a group turns the answer to 0.
    EXPECT_EQ(ZC_CondOneGroupSelected(window), 1);
    ASSERT_EQ(ZI_SelectObject(second), ZI_OK);
    EXPECT_EQ(ZC_CondOneGroupSelected(window), 0);  // the second is in no group
    ASSERT_EQ(ZI_SetObjectGroup(second, group), ZI_OK);
    EXPECT_EQ(ZC_CondOneGroupSelected(window), 1);

    EXPECT_EQ(ZC_CondActiveHotspotIsSet(window), 0);
    // Both arcs are selected at this point and the answer was still 0: the active hotspot is the
    // sheet's current object, not its selection.
    ASSERT_EQ(ZI_SetSheetCurrentObject(sheet, first), ZI_OK);
    EXPECT_EQ(ZC_CondActiveHotspotIsSet(window), 1);
    EXPECT_EQ(ZC_CondPasteIsAvailable(window), 0);
    EXPECT_EQ(ZC_CondMagnifierIsActive(window), 0);
}

TEST_F(MenuPredicates, UndoAndRedo)
{
    ZI_Window* window = NewWindow();
    ZI_Sheet* sheet = NewSheet(window, ZI_SHEET_BASE);
    ZI_Object* arc = NewArc(sheet);
    EXPECT_EQ(ZC_CondUndoIsAvailable(window), 0);
    // Creating the arc leaves nothing to undo; the step has to be recorded explicitly.
    ASSERT_EQ(ZI_RecordUndo(arc, ZI_UNDO_ADDED, ZI_UNDO_NEW_STEP), ZI_OK);
    EXPECT_EQ(ZC_CondUndoIsAvailable(window), 1);
    EXPECT_EQ(ZC_CondRedoIsAvailable(window), 0);
    DidPair minimum{}, maximum{};
    ASSERT_EQ(ZI_Undo(window, &minimum, &maximum, nullptr), ZI_OK);
    EXPECT_EQ(ZC_CondRedoIsAvailable(window), 1);
}

TEST_F(MenuPredicates, RuntimeState)
{
    ZI_Window* window = NewWindow(true, ZC_KIND_RUNTIME);
    // The test writes to the state directly, and the predicates must follow it on the next call.
    WindowState* state = ZC_GetWindowState(window);
    EXPECT_EQ(ZC_CondFileMenuIsOn(window), 1);
    state->fileMenuOn = 0;
    EXPECT_EQ(ZC_CondFileMenuIsOn(window), 0);
    EXPECT_EQ(ZC_CondModeIsAuthor(window), 1);
    state->viewerMode = 1;
    EXPECT_EQ(ZC_CondModeIsAuthor(window), 0);
    state->drawingCount = 1;
    EXPECT_EQ(ZC_CondOneDrawingFileLoaded(window), 1);
    state->drawingCount = 2;
    EXPECT_EQ(ZC_CondOneDrawingFileLoaded(window), 0);
    EXPECT_EQ(ZC_CondRedliningIsEnabled(window), 0);
    // This window's kind does not enable redlining, but the active predicate still follows its own
    // flag.
    state->redliningActive = 1;
    EXPECT_EQ(ZC_CondRedliningIsActive(window), 1);

    // No runtime state: author mode, and nothing of the file menu or redlining.
    ZI_Window* bare = NewWindow(false);
    EXPECT_EQ(ZC_CondModeIsAuthor(bare), 1);
    EXPECT_EQ(ZC_CondFileMenuIsOn(bare), 0);
    EXPECT_EQ(ZC_CondRedliningIsEnabled(bare), 0);
    EXPECT_EQ(ZC_CondRedliningIsActive(bare), 0);
    EXPECT_EQ(ZC_CondRedliningExists(bare), 0);
    NewSheet(bare, ZI_SHEET_BASE);
    EXPECT_EQ(ZC_CondSheetIsLoaded(bare), 1);  // the toolkit still answers
}

TEST_F(MenuPredicates, RedliningExists)
{
    for (int32_t kind : {ZC_KIND_REDLINE_RUNTIME, ZC_KIND_REDLINE, ZC_KIND_RUNTIME}) {
        ZI_Window* window = NewWindow(true, kind);
        // Enabling and existence both depend on the kind: a ZC_KIND_RUNTIME window answers 0 even
        // with a modified redline sheet that holds an arc.
        bool capable = kind != ZC_KIND_RUNTIME;
        EXPECT_EQ(ZC_CondRedliningIsEnabled(window), capable ? 1 : 0);
        NewSheet(window, ZI_SHEET_BASE);
        ZI_Sheet* redline = NewSheet(window, ZI_SHEET_REDLINE);
        EXPECT_EQ(ZC_CondRedliningExists(window), 0);
        // A redline sheet that is merely loaded does not count; it has to be marked modified.
        ASSERT_EQ(ZI_SetSheetModified(redline, 1), ZI_OK);
        EXPECT_EQ(ZC_CondRedliningExists(window), capable ? 1 : 0);
        // While redlining, the active redline sheet counts as modified only with an object.
        ZC_GetWindowState(window)->redliningActive = 1;
        ASSERT_EQ(ZI_SetActiveSheet(redline), ZI_OK);
        EXPECT_EQ(ZC_CondRedliningExists(window), 0);
        NewArc(redline);
        EXPECT_EQ(ZC_CondRedliningExists(window), capable ? 1 : 0);
    }
}

TEST_F(MenuPredicates, WindowsAndMagnification)
{
    ZI_Window* main = NewWindow(false);
    ZI_Window* first = NewWindow();
    // Two windows are open here, one of them without runtime state, and the answer is still 0. The
    // third window turns it to 1, also when the stateless window is the one asked.
    EXPECT_EQ(ZC_CondMultipleWindowsOpen(first), 0);
    NewWindow();
    EXPECT_EQ(ZC_CondMultipleWindowsOpen(main), 1);
    // The lower bound is exclusive: exactly 1.0 is out of range, and 1.0001 is in.
    ZC_SetMagnifierFactor(1.0f);
    EXPECT_EQ(ZC_CondMagnifyInRange(first), 0);
    ZC_SetMagnifierFactor(1.0001f);
    EXPECT_EQ(ZC_CondMagnifyInRange(first), 1);
    EXPECT_EQ(ZC_CondMagnifierOpen(first), 0);
    ZC_SetMagnifierOpen(1);
    EXPECT_EQ(ZC_CondMagnifierOpen(first), 1);
}

}  // namespace
