// Selection flags, listing and counting, the hit search, the area walk and vertex collection.
#include <gtest/gtest.h>

#include <cstdlib>

#include "toolkit/ZI_Search.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Transform.h"
#include "ZI_PickScene.h"

namespace {

using zi_test::MadeRegions;

// Fixture for the selection and search tests. Scene opens the toolkit and supplies one window and
// one visible base sheet, and its teardown checks that no region is left alive.
class Search : public zi_test::Scene {
protected:
    // Compares the ZI_POINT_SELECTED bit of each point with the wanted state and stops at the
    // first mismatch. An object without points passes for either value of selected.
    static bool AllPoints(ZI_Object* o, bool selected)
    {
        for (int32_t i = 0; i < ZI_GetPointCount(o); ++i)
            if (((ZI_GetPointAddress(o, i)->flag & ZI_POINT_SELECTED) != 0) != selected) return false;
        return true;
    }
    static bool Selected(const ZI_Object* o) { return (o->flags & ZI_FLAG_SELECTED) != 0; }
};

// The steps run in order on the same line, so each result depends on the one before: mode 0
// selects, mode 2 toggles to deselected, the next mode 2 toggles back, and mode 1 deselects.
// Reordering the table changes the expected values.
TEST_F(Search, SelectionModes)
{
    ZI_Object* line = AddPolyline(sheet, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    line->flags |= ZI_FLAG_TOUCHED;
    struct Step {
        int mode;
        bool selected;
    } steps[] = {{0, true}, {2, false}, {2, true}, {1, false}, {7, true}, {1, false}};
    for (const Step& s : steps) {
        ASSERT_EQ(ZI_SetObjectSelection(line, s.mode), ZI_OK);
        EXPECT_EQ(Selected(line), s.selected) << "mode " << s.mode;
        EXPECT_TRUE(AllPoints(line, s.selected)) << "mode " << s.mode;
        EXPECT_EQ(line->flags & ZI_FLAG_TOUCHED, 0);  // every mode clears the highlight
    }
    // This sets the points and leaves the object's own flag alone. The last step deselected the
    // line, so the points now read selected while the line does not.
    EXPECT_EQ(ZI_SetPointFlags(line, 1), ZI_OK);
    EXPECT_TRUE(AllPoints(line, true));
    EXPECT_FALSE(Selected(line));
    EXPECT_EQ(ZI_SetObjectSelection(reinterpret_cast<ZI_Object*>(sheet), 0), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
}

// Selecting or deselecting a hotspot carries over to the objects in its list, while the queries
// can be asked of the hotspot, of a member or of the sheet that holds the hotspot.
TEST_F(Search, HotspotsSelectTheirMembers)
{
    ZI_Sheet* hotspots = NewSheet(ZI_SHEET_HOTSPOT);
    ZI_Object* h = AddHotspot(hotspots, 1);
    ZI_Object* a = AddLine(h, 0, 0, 1, 1);
    ZI_Object* b = AddLine(h, 2, 2, 3, 3);
    // Neither -1 is a value the queries are expected to give, so a call that returned ZI_OK
    // without writing its result would fail the checks.
    int32_t state = -1, flag = -1;
    ASSERT_EQ(ZI_SelectObject(h), ZI_OK);
    EXPECT_TRUE(Selected(h) && Selected(a) && Selected(b));
    ASSERT_EQ(ZI_GetSelectionState(h, &state), ZI_OK);
    EXPECT_EQ(state, 1);
    ASSERT_EQ(ZI_AnySelected(h, &flag), ZI_OK);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(ZI_AnySelected(hotspots, &flag), ZI_OK);  // the hotspot itself counts in its sheet
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(ZI_DeselectObject(h), ZI_OK);
    EXPECT_FALSE(Selected(h) || Selected(a) || Selected(b));
    // Highlight and selection are separate flags. With a touched but not selected, its state is 2,
    // and the hotspot reports a highlighted member and no selected one.
    a->flags |= ZI_FLAG_TOUCHED;
    ASSERT_EQ(ZI_GetSelectionState(a, &state), ZI_OK);
    EXPECT_EQ(state, 2);
    ASSERT_EQ(ZI_AnyHighlighted(h, &flag), ZI_OK);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(ZI_AnySelected(h, &flag), ZI_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ZI_SelectObject(reinterpret_cast<ZI_Object*>(window)), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
}

// Two objects are selected and a third is highlighted, so ZI_STATE_EITHER finds 3. The list and
// the count must agree for each mask and state.
TEST_F(Search, ListingAndCountingFlaggedObjects)
{
    ZI_Object* line = AddLine(sheet, 0, 0, 1, 1);
    ZI_Object* polygon = AddPolygon(sheet, 5, 5, 1, 3, 5);
    ZI_Object* other = AddLine(sheet, 2, 2, 3, 3);
    ZI_SetObjectSelection(line, 0);
    ZI_SetObjectSelection(polygon, 0);
    other->flags |= ZI_FLAG_TOUCHED;
    struct Case {
        uint32_t mask;
        int state;
        int32_t count;
    } cases[] = {
        {ZI_MASK_ALL, ZI_STATE_SELECTED, 2},   {ZI_MASK_POLYLINE, ZI_STATE_SELECTED, 1},
        {ZI_MASK_ALL, ZI_STATE_HIGHLIGHTED, 1}, {ZI_MASK_ALL, ZI_STATE_EITHER, 3},
        {ZI_MASK_TEXT, ZI_STATE_EITHER, 0},
    };
    for (const Case& c : cases) {
        // The caller owns the returned array and releases it with free. An empty result leaves the
        // pointer null, which free accepts.
        ZI_Object** array = nullptr;
        int32_t count = -1;
        ASSERT_EQ(ZI_ListFlaggedObjects(sheet, c.mask, c.state, &array, &count), ZI_OK);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(array == nullptr, c.count == 0);
        std::free(array);
        ASSERT_EQ(ZI_CountSelected(sheet, c.mask, c.state, &count), ZI_OK);
        EXPECT_EQ(count, c.count);
    }
    int32_t points = 0;
    // Given a primitive instead of a container, ZI_CountSelected counts selected points. Selecting
    // the polygon above also selected its vertices.
    ASSERT_EQ(ZI_CountSelected(polygon, 0, 0, &points), ZI_OK);
    EXPECT_EQ(points, 4);  // three vertices and the closing one
}

TEST_F(Search, SelectedPointsEndWithMinusOne)
{
    // The third member of each DidPoint is its flag, so points 0, 2 and 3 start out selected and
    // point 1 does not.
    ZI_Object* line = AddPolyline(sheet, {{0, 0, ZI_POINT_SELECTED}, {1, 0, 0}, {2, 0, ZI_POINT_SELECTED},
                                          {3, 0, ZI_POINT_SELECTED}});
    // The value 9 marks entries that have not been written, which shows how far each call reaches
    // into the array.
    int32_t indexes[4] = {9, 9, 9, 9};
    int32_t count = 0;
    // The maximum does not include the closing -1, so the array needs one entry more than the
    // maximum. With 2, entries 0 to 2 become 0, 2, -1 and entry 3 keeps its 9; with 3, all four
    // entries are used.
    ASSERT_EQ(ZI_GetSelectedPoints(line, indexes, &count, 2), ZI_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(indexes[0], 0);
    EXPECT_EQ(indexes[1], 2);
    EXPECT_EQ(indexes[2], -1);
    EXPECT_EQ(indexes[3], 9);
    ASSERT_EQ(ZI_GetSelectedPoints(line, indexes, &count, 3), ZI_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(indexes[3], -1);
    EXPECT_EQ(ZI_GetSelectedPoints(line, indexes, &count, 0), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);

    DidPair point, all[8];
    ASSERT_EQ(ZI_GetObjectPoint(line, 3, &point), ZI_OK);
    EXPECT_FLOAT_EQ(point.x, 3);
    // The line has four points, so 3 is the last valid index and 4 is refused.
    EXPECT_EQ(ZI_GetObjectPoint(line, 4, &point), ZI_FAIL);
    ASSERT_EQ(ZI_GetObjectPoints(line, all, &count, 3), ZI_OK);
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(all[2].x, 2);
}

// The cursor carries the search from call to call: null starts at the beginning, each hit is
// written back, and null afterwards means that nothing more was found. The horizontal and the
// vertical line both pass through (50, 50), in the middle of the rectangle.
TEST_F(Search, FindNextHitWalksTheOverlappingObjects)
{
    ZI_Object* first = AddLine(sheet, 10, 50, 90, 50);
    AddLine(sheet, 10, 10, 20, 10);  // elsewhere
    ZI_Object* second = AddLine(sheet, 50, 10, 50, 90);
    const DidRect rect{48, 48, 52, 52};
    ZI_Object* cursor = nullptr;
    ASSERT_EQ(ZI_FindNextHit(sheet, &cursor, &rect, ZI_MASK_ALL, 0), ZI_OK);
    EXPECT_EQ(cursor, first);
    ASSERT_EQ(ZI_FindNextHit(sheet, &cursor, &rect, ZI_MASK_ALL, 0), ZI_OK);
    EXPECT_EQ(cursor, second);
    ASSERT_EQ(ZI_FindNextHit(sheet, &cursor, &rect, ZI_MASK_ALL, 0), ZI_OK);
    EXPECT_EQ(cursor, nullptr);
    // The mask restricts the search.
    ASSERT_EQ(ZI_FindNextHit(sheet, &cursor, &rect, ZI_MASK_TEXT, 0), ZI_OK);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(ZI_FindNextHit(sheet, nullptr, &rect, ZI_MASK_ALL, 0), ZI_FAIL);
    // A cursor the search did not hand out ends it.
    cursor = second;
    ASSERT_EQ(ZI_FindNextHit(sheet, &cursor, &rect, ZI_MASK_ALL, 0), ZI_OK);
    EXPECT_EQ(cursor, nullptr);
    // So does one that has left the sheet since it was found (a holder keeps it allocated).
    ASSERT_EQ(ZI_FindNextHit(sheet, &cursor, &rect, ZI_MASK_ALL, 0), ZI_OK);
    ASSERT_EQ(cursor, first);
    // This reference keeps first allocated after its removal, so the cursor still points to an
    // existing object that is no longer in the sheet. The release below balances it.
    REF_AddRef(first->handle);
    ASSERT_EQ(ZI_RemoveObject(first, 1), ZI_OK);
    ASSERT_EQ(ZI_FindNextHit(sheet, &cursor, &rect, ZI_MASK_ALL, 0), ZI_OK);
    EXPECT_EQ(cursor, nullptr);
    REF_Release(first->handle);
    // And one whose sheet has been destroyed since: nothing of the freed sheet is read.
    ZI_Sheet* overlay = NewSheet(ZI_SHEET_OVERLAY);
    AddLine(overlay, 10, 50, 90, 50);
    AddLine(overlay, 50, 10, 50, 90);
    cursor = nullptr;
    ASSERT_EQ(ZI_FindNextHit(overlay, &cursor, &rect, ZI_MASK_ALL, 0), ZI_OK);
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(ZI_DestroyObject(overlay), ZI_OK);
    // The cursor now holds the address of an object that went with its overlay. The search runs on
    // the base sheet, because the overlay itself may no longer be passed.
    ASSERT_EQ(ZI_FindNextHit(sheet, &cursor, &rect, ZI_MASK_ALL, 0), ZI_OK);
    EXPECT_EQ(cursor, nullptr);
}

// Counts the objects an area walk hands to it, and selects them.
static int g_touched = 0;
// Passes the action and rectangle on unchanged and returns the result of ZI_ApplySelectAction to
// the walk. The counter is static and keeps its value between walks, so each walk must be preceded
// by setting it to 0.
static int Touch(ZI_Object* o, int action, const DidRect* rect)
{
    ++g_touched;
    return ZI_ApplySelectAction(o, action, rect);
}

// Three solid squares share the centre (50, 50) and the small rectangle there lies in all of them,
// so the walk's mode alone decides which one is handed to Touch.
TEST_F(Search, TopmostModeTouchesOnlyTheLastObject)
{
    AddPolygon(sheet, 50, 50, 20, 4, 2);
    AddPolygon(sheet, 50, 50, 15, 4, 2);
    ZI_Object* top = AddPolygon(sheet, 50, 50, 10, 4, 2);
    DidMatrix m;
    ASSERT_EQ(ZI_GetSheetToDeviceMatrix(window, sheet, &m), ZI_OK);
    const DidRect rect{49, 49, 51, 51};
    int32_t count = 0;
    g_touched = 0;
    ASSERT_EQ(ZI_WalkArea(sheet, &m, nullptr, &rect, &count, ZI_AREA_TOPMOST, 0, ZI_MASK_ALL, nullptr, Touch), ZI_OK);
    EXPECT_EQ(g_touched, 1);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(Selected(top));
    EXPECT_NE(top->flags & ZI_FLAG_TOUCHED, 0);
    // First-hit mode takes the bottom one; the top one, already selected, is not reached.
    g_touched = 0;
    ASSERT_EQ(ZI_WalkArea(sheet, &m, nullptr, &rect, &count, ZI_AREA_FIRST, 0, ZI_MASK_ALL, nullptr, Touch), ZI_OK);
    EXPECT_EQ(g_touched, 1);
    EXPECT_TRUE(Selected(sheet->objects.first));
    // A touching walk counts what it hits and what is already selected.
    ZI_SetObjectSelection(sheet->objects.first, 1);
    // With the bottom square deselected and the top one selected, the next count of 2 is made up
    // of one new hit and one object selected beforehand that the rectangle does not reach.
    ZI_SetObjectSelection(top, 0);
    // The sides of a four-sided polygon lie at the centre plus or minus 0.7071 times its radius:
    // 64.14 for radius 20, 60.61 for 15 and 57.07 for 10. A rectangle starting at 63 therefore
    // misses the two smaller squares.
    const DidRect corner{63, 63, 65, 65};  // only the largest square reaches here
    g_touched = 0;
    ASSERT_EQ(ZI_WalkArea(sheet, &m, nullptr, &corner, &count, ZI_AREA_TOUCHING, 0, ZI_MASK_ALL, nullptr, Touch),
              ZI_OK);
    EXPECT_EQ(g_touched, 1);
    EXPECT_EQ(count, 2);
}

TEST_F(Search, EnclosingRectangleSelectsEveryObjectWithoutHitTests)
{
    AddPolygon(sheet, 30, 30, 5, 4, 5);
    AddLine(sheet, 60, 60, 70, 70);
    // This object is a polyline in spite of its name, so ZI_MASK_POLYLINE reaches it in the
    // deselection below.
    ZI_Object* text = AddLine(sheet, 40, 80, 45, 80);
    ZI_RecomputeSheetExtent(sheet);
    const DidRect all{0, 0, 100, 100};
    ZI_Object** array = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ZI_SelectInArea(sheet, &all, &array, &count, ZI_AREA_WHOLLY_INSIDE, 0,
                              ZI_MASK_POLYGON | ZI_MASK_POLYLINE, nullptr),
              ZI_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(MadeRegions(), 0);
    std::free(array);
    // Mode 4 takes every object of the mask even far outside the rectangle; action 1 deselects.
    const DidRect nowhere{200, 200, 201, 201};
    // The polygon stays selected because the mask leaves it out, and the count of 0 shows that the
    // mask applies to the count as well.
    ASSERT_EQ(ZI_MarkInArea(sheet, &nowhere, &count, ZI_AREA_EVERY, 1, ZI_MASK_POLYLINE, nullptr), ZI_OK);
    EXPECT_EQ(count, 0);  // nothing is selected afterwards
    EXPECT_FALSE(Selected(text));
    EXPECT_TRUE(Selected(sheet->objects.first));
    // An invisible sheet gives nothing.
    ZI_SheetProperties hidden{};
    // The zeroed record supplies visible = 0, and the mask limits the change to that property. The
    // walk then succeeds with a count of 0, although the polygon is still selected.
    ASSERT_EQ(ZI_PutSheetProperties(sheet, &hidden, ZI_SHEET_PROP_VISIBLE), ZI_OK);
    ASSERT_EQ(ZI_MarkInArea(sheet, &all, &count, ZI_AREA_EVERY, 0, ZI_MASK_ALL, nullptr), ZI_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(Search, AreaOperationsOnAHotspotWorkOnItsMembers)
{
    // A scaled hotspot sheet: its members are tested through its own sheet-to-device matrix.
    ZI_Sheet* hotspots = NewSheet(ZI_SHEET_HOTSPOT, 2.0f, 0.0f, 0.0f);
    ZI_Object* h = AddHotspot(hotspots, 1);
    ZI_Object* near = AddLine(h, 10, 10, 20, 10);
    ZI_Object* far = AddLine(h, 10, 40, 20, 40);
    // The rectangle is in the units of the hotspot's sheet. Its centre (15, 10) lies on the near
    // line and, at scale 2 without offset, corresponds to world (30, 20).
    const DidRect rect{14, 9, 16, 11};
    ZI_Object** array = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ZI_SelectInArea(h, &rect, &array, &count, ZI_AREA_TOUCHING, 0, ZI_MASK_ALL, nullptr), ZI_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(array[0], near);
    std::free(array);
    EXPECT_FALSE(Selected(far));
    // Toggling again deselects it; the walk leaves it highlighted as touched.
    ASSERT_EQ(ZI_SelectInArea(h, &rect, &array, &count, ZI_AREA_TOUCHING, 2, ZI_MASK_ALL, nullptr), ZI_OK);
    // The list holds what is selected after the action, not what was hit, so toggling the one hit
    // object off gives an empty list and a null array.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);
    EXPECT_FALSE(Selected(near));
    EXPECT_NE(near->flags & ZI_FLAG_TOUCHED, 0);
    // A sheet outside any window has no device matrix.
    ASSERT_EQ(ZI_MarkInArea(ZI_GetDefaultSheet(), &rect, &count, 0, 0, ZI_MASK_ALL, nullptr), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
}

TEST_F(Search, CollectVerticesStopsAtTheMaximum)
{
    // Four of the five points lie in the rectangle; (50, 50) lies outside and must not be
    // collected. A maximum of 3 is therefore reached within this first object.
    AddPolyline(sheet, {{10, 10, 0}, {11, 10, 0}, {12, 10, 0}, {13, 10, 0}, {50, 50, 0}});
    ZI_Object* polygon = AddPolygon(sheet, 12, 12, 1, 4, 5);
    const DidRect rect{0, 0, 20, 20};
    DidPair points[16];
    int32_t count = 0;
    ASSERT_EQ(ZI_CollectVerticesInArea(sheet, &rect, ZI_MASK_ALL, points, &count, 3), ZI_OK);
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(points[2].x, 12);
    ASSERT_EQ(ZI_CollectVerticesInArea(sheet, &rect, ZI_MASK_ALL, points, &count, 16), ZI_OK);
    EXPECT_EQ(count, 4 + 1 + 5);  // four line points, the polygon's centre and its five vertices
    EXPECT_FLOAT_EQ(points[4].x, polygon->data.polygon.centre.x);
    ASSERT_EQ(ZI_CollectVerticesInArea(sheet, &rect, ZI_MASK_POLYGON, points, &count, 16), ZI_OK);
    EXPECT_EQ(count, 6);
    // Clearing the error first lets the check below show that a maximum of 0 fails without setting
    // an error code.
    ZI_SetError(ZI_ERR_NONE);
    EXPECT_EQ(ZI_CollectVerticesInArea(sheet, &rect, ZI_MASK_ALL, points, &count, 0), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_NONE);
}

}  // namespace
