// Toolkit state, objects, windows, sheets, transforms, colours, groups, names and attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Device.h"
#include "did/draw/FNT_Font.h"
#include "image/IMG_Image.h"
#include "toolkit/ngp/NGP_Value.h"
#include "toolkit/ZI_Toolkit.h"

namespace {

// An open toolkit for each test.
class Toolkit : public ::testing::Test {
protected:
    // Opens with 0, so no start-up file is searched. A fatal failure in SetUp makes googletest
    // skip the test body but still run TearDown, which is fine because closing an unopened toolkit
    // answers ZI_OK.
    void SetUp() override { ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK); }
    void TearDown() override { ZI_ToolkitClose(); }

    ZI_Window* NewWindow()
    {
        ZI_Window* w = nullptr;
        // A non-fatal check, because the ASSERT macros return without a value and so can't stand
        // in a function that returns a pointer. On failure the caller gets whatever the call left,
        // starting from null.
        EXPECT_EQ(ZI_NewWindow(&w), ZI_OK);
        return w;
    }
    // Passes the outcome back through result instead of checking it, since some tests want a
    // refusal. The sheet pointer starts as null and the refused cases expect it to stay so. A
    // caller that leaves result out learns of a failure just by the null pointer.
    ZI_Sheet* NewSheet(ZI_Window* w, int32_t type, int* result = nullptr)
    {
        ZI_SheetProperties p{};
        p.sheetType = type;
        p.scale = 1.0f;
        p.visible = 1;
        ZI_Sheet* s = nullptr;
        const int r = ZI_CreateSheet(w, nullptr, &p, &s);
        if (result) *result = r;
        return s;
    }
    // A polyline record of two points (the caller's, copied by the toolkit).
    static PolylineData Line(float x1, float y1, float x2, float y2)
    {
        // The points live in one static array, so a second call overwrites the points of the
        // record returned first. Hand a record to the toolkit before building the next one; the
        // toolkit's copy then no longer depends on the array.
        static DidPoint points[2];
        points[0] = DidPoint{x1, y1, 0};
        points[1] = DidPoint{x2, y2, 0};
        PolylineData d{};
        d.kind = 0;
        d.count = 2;
        d.points = points;
        d.line.lineType = 1;
        return d;
    }
    // Works for a sheet or for a hotspot as container. With a hotspot the line becomes one of its
    // members and not an entry in the sheet's own list.
    ZI_Object* AddLine(void* container, float x1, float y1, float x2, float y2)
    {
        PolylineData d = Line(x1, y1, x2, y2);
        ZI_Object* o = nullptr;
        EXPECT_EQ(ZI_CreatePolyline(container, &d, &o), ZI_OK);
        return o;
    }
    ZI_Object* AddHotspot(ZI_Sheet* sheet, const char* name)
    {
        ToolkitState* state = ZI_GetState();
        HotspotInfo info{};
        info.name = const_cast<char*>(name);
        info.active = 1;
        ZI_Object* h = nullptr;
        // The two `last` pointers put the hotspot at the end of both of the sheet's lists, objects
        // and hotspots. The 1 before the final argument has the info copied, which is needed
        // because the record sits on this function's stack.
        EXPECT_EQ(ZI_CreateObject(&h, 1, state->objectTable, state->objectPool, sheet, ZI_TYPE_HOTSPOT,
                                  sheet->objects.last, sheet->hotspots.last, &info, 1, 1),
                  ZI_OK);
        return h;
    }
    // A cell array record taken over by the toolkit (no image: only its place in the sheet matters).
    ZI_Object* AddCellArray(ZI_Sheet* sheet)
    {
        ToolkitState* state = ZI_GetState();
        // Taken from DID_Alloc and not from the stack, because the object keeps this very record
        // and the toolkit gives it back when the object dies. The 0 before the final argument of
        // the create call below says so; with 1 the record would be copied and this one lost.
        auto* data = static_cast<CellArrayData*>(DID_Alloc(sizeof(CellArrayData), __FILE__, __LINE__));
        data->q = DidPoint{1, 1, 0};
        data->r = DidPoint{1, 0, 0};
        data->s = DidPoint{0, 1, 0};
        ZI_Object* o = nullptr;
        EXPECT_EQ(ZI_CreateObject(&o, 0, state->objectTable, state->objectPool, sheet, ZI_TYPE_CELL_ARRAY,
                                  sheet->objects.last, nullptr, data, 0, 1),
                  ZI_OK);
        return o;
    }
};

// Uses a plain TEST because it has to begin with a closed toolkit. It shows that opening twice
// isn't nested: the second open fails and also tears down the first, so the next open starts
// afresh.
TEST(ToolkitState, SecondOpenClosesAndAnswersOne)
{
    ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
    ZI_Window* w = nullptr;
    ASSERT_EQ(ZI_NewWindow(&w), ZI_OK);
    EXPECT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_FAIL);
    EXPECT_EQ(ZI_GetState(), nullptr);
    ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
    // The window made before the failed open went with the old state, so the new state counts
    // none. The pointer w is stale from that failed open onward and is not read again.
    EXPECT_EQ(ZI_GetState()->windows.count, 0);
    EXPECT_EQ(ZI_ToolkitClose(), ZI_OK);
    EXPECT_EQ(ZI_ToolkitClose(), ZI_OK);  // closing a closed toolkit does nothing
}

TEST_F(Toolkit, DefaultSheetHasNameAndNineteenPatterns)
{
    ZI_Sheet* defaults = ZI_GetDefaultSheet();
    ASSERT_NE(defaults, nullptr);
    // The name has spaces here, as no start-up file was loaded. The start-up test, which opens
    // with 1 and finds a file, expects underscores instead.
    EXPECT_STREQ(defaults->properties.name, "default properties sheet");
    EXPECT_EQ(defaults->properties.sheetType, ZI_SHEET_BASE);
    EXPECT_FLOAT_EQ(defaults->properties.scale, 1.0f);
    EXPECT_EQ(NTAB_Count(defaults->patternTable), 19);
    PatternEntry* zip = nullptr;
    ASSERT_EQ(DID_FindPatternByName(defaults->patternTable, "Zip 75", &zip), DID_OK);
    EXPECT_EQ(zip->width, 32);
    EXPECT_EQ(zip->height, 32);
    // One byte holds one pixel, 1 for black and 0 otherwise, so adding the bytes counts the black
    // pixels. Rows are stride bytes apart, which may be more than the width, hence y * stride + x
    // and not y * 32 + x.
    const uint8_t* pixels = IMG_GetData(zip->image);
    const uint32_t stride = IMG_GetStride(zip->image);
    int black = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) black += pixels[y * stride + x];
    for (int x = 0; x < 32; ++x) {
        // The first two rows are solid black from edge to edge. Checking them fixes where the
        // pattern starts, which the total alone can't show: 768 of 32 * 32 = 1024 pixels could be
        // spread in other ways.
        EXPECT_EQ(pixels[x], 1);
        EXPECT_EQ(pixels[stride + x], 1);
    }
    EXPECT_EQ(black, 768);  // three quarters black
    ASSERT_NE(defaults->pictureDescriptor, nullptr);
}

// The sheets are made in the order base, hotspot, overlay, redline, but listed as base, overlay,
// redline, hotspot. The list order therefore comes from the type and not from the time of
// creation, and the hotspot sheet ends up last.
TEST_F(Toolkit, SheetsStackByType)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* base = NewSheet(w, ZI_SHEET_BASE);
    ZI_Sheet* hotspot = NewSheet(w, ZI_SHEET_HOTSPOT);
    ZI_Sheet* overlay = NewSheet(w, ZI_SHEET_OVERLAY);
    ZI_Sheet* redline = NewSheet(w, ZI_SHEET_REDLINE);
    ZI_Sheet** array = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ZI_ListSheets(w, &array, &count), ZI_OK);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(array[0], base);
    EXPECT_EQ(array[1], overlay);
    EXPECT_EQ(array[2], redline);
    EXPECT_EQ(array[3], hotspot);
    // The array belongs to the caller and is freed with std::free; the sheets it points at still
    // belong to the window.
    std::free(array);

    int result = 0;
    // A window takes one base sheet and one hotspot sheet. The refusals have separate error codes,
    // and the count of 4 below proves that no half-made sheet stayed behind. Redline sheets aren't
    // limited this way: another test puts two in one window.
    EXPECT_EQ(NewSheet(w, ZI_SHEET_BASE, &result), nullptr);
    EXPECT_EQ(result, ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_SECOND_BASE);
    EXPECT_EQ(NewSheet(w, ZI_SHEET_HOTSPOT, &result), nullptr);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_SECOND_HOTSPOT);
    EXPECT_EQ(w->sheets.count, 4);
    int32_t type = -1;
    // A window is passed where a sheet is wanted. The call fails but still writes its output,
    // which goes from -1 to 4, so a caller must look at the result before using the type.
    EXPECT_EQ(ZI_GetSheetType(w, &type), ZI_FAIL);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
}

TEST_F(Toolkit, TransformsAttachAndDetach)
{
    ZI_Window* w = NewWindow();
    ZI_Transform* t = nullptr;
    ASSERT_EQ(ZI_CreateTransform(w, "second", &t), ZI_OK);
    ASSERT_EQ(ZI_SetTransform(t, 2.0f, 1.0f, 1.0f), ZI_OK);
    ZI_SheetProperties p{};
    p.sheetType = ZI_SHEET_OVERLAY;
    p.scale = 0.5f;
    p.xOffset = 2.0f;
    p.yOffset = 3.0f;
    ZI_Sheet* s = nullptr;
    ASSERT_EQ(ZI_CreateSheet(w, t, &p, &s), ZI_OK);
    // The transform is applied on top of the sheet's own values: scale 0.5 * 2 = 1, x offset 2 * 2
    // + 1 = 5, y offset 3 * 2 + 1 = 7. The properties hold the combined result, not what the
    // caller passed in.
    EXPECT_FLOAT_EQ(s->properties.scale, 1.0f);
    EXPECT_FLOAT_EQ(s->properties.xOffset, 5.0f);
    EXPECT_FLOAT_EQ(s->properties.yOffset, 7.0f);
    // Setting scale 1 and no offset brings back exactly 0.5, 2 and 3. A new setting thus replaces
    // the former one; if it were applied over the combined values, the sheet would stay at 1, 5
    // and 7.
    ASSERT_EQ(ZI_SetTransform(t, 1.0f, 0.0f, 0.0f), ZI_OK);
    EXPECT_FLOAT_EQ(s->properties.scale, 0.5f);
    EXPECT_FLOAT_EQ(s->properties.xOffset, 2.0f);
    EXPECT_FLOAT_EQ(s->properties.yOffset, 3.0f);
    EXPECT_EQ(ZI_SetTransform(t, 0.0f, 0.0f, 0.0f), ZI_FAIL);  // zero scale refused
    // Destroying it hands its sheets to the first transform; the first one is never destroyed.
    ASSERT_EQ(ZI_SetTransform(t, 2.0f, 1.0f, 1.0f), ZI_OK);
    // The transform was set to 2, 1, 1 again just before, so that its removal has a visible
    // effect: the sheet must drop back to scale 0.5 and x offset 2 as it moves to the window's
    // first transform.
    ASSERT_EQ(ZI_DestroyObject(t), ZI_OK);
    EXPECT_EQ(s->transform, w->transforms.first);
    EXPECT_FLOAT_EQ(s->properties.scale, 0.5f);
    EXPECT_FLOAT_EQ(s->properties.xOffset, 2.0f);
    EXPECT_EQ(ZI_DestroyObject(w->transforms.first), ZI_FAIL);
}

TEST_F(Toolkit, NewWindowViewFollowsDefaultSheetExtent)
{
    // The view is as wide as the longer side of the extent and centred on its middle. For 0,0 to
    // 50,100 the sides are 50 and 100, so the width is 100 and the centre is 25,50.
    struct Case {
        DidRect extent;
        float width, cx, cy;
    } cases[] = {
        {{-5, -5, 5, 5}, 10, 0, 0},
        {{0, 0, 100, 50}, 100, 50, 25},
        {{0, 0, 50, 100}, 100, 25, 50},
    };
    for (const Case& c : cases) {
        ZI_GetDefaultSheet()->extent = c.extent;
        // A fresh window for each case, because the view is worked out from the default sheet's
        // extent when the window is made.
        ZI_Window* w = NewWindow();
        EXPECT_FLOAT_EQ(w->properties.viewWidth, c.width);
        EXPECT_FLOAT_EQ(w->properties.viewCentreX, c.cx);
        EXPECT_FLOAT_EQ(w->properties.viewCentreY, c.cy);
        EXPECT_EQ(w->properties.pixelWidth, 400);
        // Compares the whole flag word and not just one bit, so another flag set on a new window
        // would fail here too.
        EXPECT_EQ(w->displayFlags, ZI_FLAG_VIEW_CHANGED);
    }
}

TEST_F(Toolkit, WindowViewChangesAndTransformErrors)
{
    ZI_Window* w = NewWindow();
    // Creation leaves the view-changed flag set. It has to be cleared first, or the check after
    // writing the same width could not tell an old flag from a new one.
    w->displayFlags = 0;
    ZI_WindowProperties p{};
    p.viewWidth = w->properties.viewWidth;
    // The mask names the fields to take from p. The rest of p is zero and must be ignored,
    // otherwise this call would wipe the window's other properties.
    ASSERT_EQ(ZI_PutWindowProperties(w, &p, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    EXPECT_EQ(w->displayFlags & ZI_FLAG_VIEW_CHANGED, 0);  // same value: nothing changed
    p.viewWidth = 20;
    ASSERT_EQ(ZI_PutWindowProperties(w, &p, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    EXPECT_NE(w->displayFlags & ZI_FLAG_VIEW_CHANGED, 0);
    // World (10, 0) is at the right edge of a 20-wide view on 400 pixels; the inverse maps it back.
    const DidMatrix& m = w->properties.windowToDevice;
    const DidMatrix& inv = w->properties.deviceToWorld;
    // The matrix maps x to a * x + c * y + e and y to b * x + d * y + f. Feeding the device point
    // through the second matrix has to return 10, 0, which ties the two matrices together without
    // fixing their single values.
    const float dx = m.a * 10 + m.c * 0 + m.e, dy = m.b * 10 + m.d * 0 + m.f;
    EXPECT_NEAR(inv.a * dx + inv.c * dy + inv.e, 10.0f, 1e-3);
    EXPECT_NEAR(inv.b * dx + inv.d * dy + inv.f, 0.0f, 1e-3);
    const DidMatrix before = m;
    testing::internal::CaptureStderr();
    p.viewWidth = 0;
    // A zero width can't give a transform, yet the call answers ZI_OK. The trouble shows in the
    // error code and on stderr, the new width is stored, and the old matrix stays in use. Callers
    // who look at the result alone will miss it.
    EXPECT_EQ(ZI_PutWindowProperties(w, &p, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ZI_PutWindowProperties] Can't calculate transform!\n");
    EXPECT_EQ(ZI_GetError(), ZI_ERR_VIEW_TRANSFORM);
    EXPECT_FLOAT_EQ(w->properties.windowToDevice.a, before.a);
    EXPECT_FLOAT_EQ(w->properties.viewWidth, 0.0f);
}

TEST_F(Toolkit, GridColourDefaultsToRedAndNativeClearsCache)
{
    ZI_Window* w = NewWindow();
    ColorEntry* grid = nullptr;
    ASSERT_EQ(ZI_GetGridColor(w, &grid), ZI_OK);
    ASSERT_NE(grid, nullptr);
    EXPECT_STREQ(grid->name, "red");
    // Asking for the grid colour also leaves the entry found in the window's cache. Changing the
    // name must therefore drop or replace the cached entry, or the next request would answer with
    // the old colour.
    EXPECT_EQ(w->properties.cachedGridColor, grid);
    ZI_WindowProperties p{};
    p.gridColorName = const_cast<char*>("native");
    ASSERT_EQ(ZI_PutWindowProperties(w, &p, ZI_WIN_PROP_GRID_COLOR), ZI_OK);
    // For "native" the cache is emptied and not refilled. The step to "blue" afterwards checks
    // that a lookup works again from an empty cache.
    EXPECT_EQ(w->properties.cachedGridColor, nullptr);
    p.gridColorName = const_cast<char*>("blue");
    ASSERT_EQ(ZI_PutWindowProperties(w, &p, ZI_WIN_PROP_GRID_COLOR), ZI_OK);
    ASSERT_EQ(ZI_GetGridColor(w, &grid), ZI_OK);
    EXPECT_STREQ(grid->name, "blue");
}

TEST_F(Toolkit, WindowExtentOfEmptySheetsIsTheDefaultSheets)
{
    ZI_Window* w = NewWindow();
    NewSheet(w, ZI_SHEET_BASE);
    DidPair a, b;
    // The sheet in the window has no objects, so the default sheet's extent is used. When that is
    // all zero too, the answer is the square from -5 to 5, which keeps the result from having no
    // size.
    ZI_GetDefaultSheet()->extent = DidRect{0, 0, 0, 0};
    ASSERT_EQ(ZI_GetWindowExtent(w, &a, &b), ZI_OK);
    EXPECT_FLOAT_EQ(a.x, -5);
    EXPECT_FLOAT_EQ(b.y, 5);
    ZI_GetDefaultSheet()->extent = DidRect{1, 2, 3, 4};
    ASSERT_EQ(ZI_GetWindowExtent(w, &a, &b), ZI_OK);
    EXPECT_FLOAT_EQ(a.x, 1);
    EXPECT_FLOAT_EQ(b.y, 4);
}

TEST_F(Toolkit, HotspotReferencesAndRemoval)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_HOTSPOT);
    ZI_Object* h = AddHotspot(sheet, "valve");
    // The two references come from the two lists the hotspot stands on, the sheet's objects and
    // its hotspots. A line inside a hotspot is on one list and has a count of 1.
    EXPECT_EQ(REF_GetCount(h->handle), 2);
    EXPECT_EQ(sheet->objects.count, 1);
    EXPECT_EQ(sheet->hotspots.count, 1);
    ZI_Object* member = AddLine(h, 0, 0, 4, 2);
    AddLine(h, -1, 1, 1, 3);
    EXPECT_EQ(REF_GetCount(member->handle), 1);
    EXPECT_FLOAT_EQ(h->data.hotspot.extent.x1, -1);
    EXPECT_FLOAT_EQ(h->data.hotspot.extent.y2, 3);
    // An undo holder keeps the removed hotspot alive until it lets go.
    REF_AddRef(h->handle);
    ASSERT_EQ(ZI_DestroyObject(h), ZI_OK);
    EXPECT_EQ(sheet->objects.count, 0);
    EXPECT_EQ(sheet->hotspots.count, 0);
    // Three references existed and the two lists gave up theirs, leaving the one held here.
    // Without it, h would already be freed and could not be read. Removal also marks the sheet's
    // extent as stale.
    EXPECT_EQ(REF_GetCount(h->handle), 1);
    EXPECT_NE(sheet->flags & ZI_FLAG_EXTENT_STALE, 0);
    REF_Release(h->handle);  // frees the hotspot with its members
    ZI_Object* again = AddHotspot(sheet, "pump");
    ASSERT_EQ(ZI_RemoveObject(again, 1), ZI_OK);
    EXPECT_EQ(sheet->hotspots.count, 0);
}

TEST_F(Toolkit, SheetExtentFollowsInsertedObjects)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_BASE);
    AddLine(sheet, 1, 1, 3, 2);
    EXPECT_FLOAT_EQ(sheet->extent.x1, 1);
    EXPECT_FLOAT_EQ(sheet->extent.y2, 2);
    // The second line joins its box to the first: 1,1 to 3,2 and -2,0 to 0,5 give -2,0 to 3,5. The
    // sheet's extent is kept up to date on insertion, with no separate recompute call.
    AddLine(sheet, -2, 0, 0, 5);
    EXPECT_FLOAT_EQ(sheet->extent.x1, -2);
    EXPECT_FLOAT_EQ(sheet->extent.y2, 5);
    ZI_Sheet* hotspots = NewSheet(w, ZI_SHEET_HOTSPOT);
    AddHotspot(hotspots, "empty");
    // A hotspot without members is an object in the list but has nothing to draw. The recompute
    // must not take such a sheet as having content, and falls back to the square from -5 to 5.
    EXPECT_EQ(ZI_HasDrawableContent(hotspots), 0);
    ZI_RecomputeSheetExtent(hotspots);
    EXPECT_FLOAT_EQ(hotspots->extent.x1, -5);
    EXPECT_FLOAT_EQ(hotspots->extent.y2, 5);
}

TEST_F(Toolkit, AnEmptyLoadedRedlineSheetKeepsItsFilesExtent)
{
    ZI_Window* w = NewWindow();
    // A new redline sheet has no extent of its own yet: the first mark gives it.
    ZI_Sheet* fresh = NewSheet(w, ZI_SHEET_REDLINE);
    AddLine(fresh, 10, 10, 12, 11);
    EXPECT_FLOAT_EQ(fresh->extent.x1, 10);
    EXPECT_FLOAT_EQ(fresh->extent.y2, 11);
    // One read from a file without objects holds the file's extent (the drawing's): a mark
    // widens it.
    ZI_Sheet* loaded = NewSheet(w, ZI_SHEET_REDLINE);
    // The sheet has no objects in either half of this test, so the flag is what tells an extent
    // that counts from one that is still unset. The extent is written by hand, in place of a file
    // load.
    loaded->flags |= ZI_FLAG_LOADED;
    loaded->extent = DidRect{0, 0, 100, 50};
    AddLine(loaded, 10, 10, 120, 11);
    EXPECT_FLOAT_EQ(loaded->extent.x1, 0);
    EXPECT_FLOAT_EQ(loaded->extent.y1, 0);
    // The mark runs from 10,10 to 120,11 and the file's extent from 0,0 to 100,50. Just the right
    // edge moves, from 100 to 120. Had the mark replaced the extent, the left edge would be 10.
    EXPECT_FLOAT_EQ(loaded->extent.x2, 120);
    EXPECT_FLOAT_EQ(loaded->extent.y2, 50);
}

TEST_F(Toolkit, RemovingTheImageObjectPromotesTheNext)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_BASE);
    ZI_Object* first = AddCellArray(sheet);
    // The line lies between the two cell arrays on purpose: when the first goes, the search for a
    // new image object has to step over objects of other types, and ends in null once no image is
    // left.
    AddLine(sheet, 0, 0, 1, 1);
    ZI_Object* second = AddCellArray(sheet);
    EXPECT_EQ(sheet->imageObject, first);
    ASSERT_EQ(ZI_RemoveObject(first, 0), ZI_OK);
    EXPECT_EQ(sheet->imageObject, second);
    ASSERT_EQ(ZI_RemoveObject(second, 0), ZI_OK);
    EXPECT_EQ(sheet->imageObject, nullptr);
}

TEST_F(Toolkit, CopyPartnersPointAtEachOtherAndClearOnFree)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_HOTSPOT);
    ZI_Object* h = AddHotspot(sheet, "a");
    AddLine(h, 0, 0, 1, 1);
    LinkInfo info{const_cast<char*>("open"), const_cast<char*>("opencgm x.cgm")};
    ZI_Link* link = ZI_NewLink(&info);
    ASSERT_EQ(ZI_AddLink(h, link), ZI_OK);
    // Set by hand so that the copy has a current link to carry over. The pointer leads into the
    // source's own link list, so copying it as it is would leave the copy pointing at a link it
    // doesn't own.
    h->data.hotspot.currentLink = link;
    ToolkitState* state = ZI_GetState();
    ZI_Object* copy = ZI_CopyObject(state->objectTable, state->objectPool, h, sheet);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->copyPartner, h);
    EXPECT_EQ(h->copyPartner, copy);
    EXPECT_EQ(copy->data.hotspot.members.count, 1);
    ASSERT_EQ(copy->data.hotspot.links.count, 1);
    // The copy's current link is the matching entry of its own list. It survives when the source
    // and the source's links are destroyed.
    EXPECT_EQ(copy->data.hotspot.currentLink, copy->data.hotspot.links.first);
    EXPECT_EQ(h->data.hotspot.currentLink, link);  // the source keeps its own current link
    EXPECT_STREQ(copy->data.hotspot.info.name, "a");
    // A second copy breaks the first pairing, so that no partner pointer outlives its record.
    ZI_Object* second = ZI_CopyObject(state->objectTable, state->objectPool, h, sheet);
    EXPECT_EQ(copy->copyPartner, nullptr);
    // Inserting gives the second copy its references and an owner, so the window frees it at the
    // end. The first copy is never inserted and has to be disposed of by hand on the next line.
    ASSERT_EQ(ZI_InsertObject(sheet, second, sheet->objects.last, sheet->hotspots.last, 1, 1), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(copy, 0), ZI_OK);  // never inserted: freed now
    ASSERT_EQ(ZI_DestroyObject(h), ZI_OK);
    // Destroying the source must clear the pointer in its living partner, which would otherwise
    // lead to a freed record.
    EXPECT_EQ(second->copyPartner, nullptr);
    // Freeing the current link clears it.
    ASSERT_EQ(ZI_DestroyLink(second->data.hotspot.links.first), ZI_OK);
    EXPECT_EQ(second->data.hotspot.currentLink, nullptr);
}

TEST_F(Toolkit, EveryObjectTypeLivesAndDiesCleanly)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* base = NewSheet(w, ZI_SHEET_BASE);
    ZI_Sheet* hotspots = NewSheet(w, ZI_SHEET_HOTSPOT);
    ToolkitState* state = ZI_GetState();

    ArcData arc{};
    arc.geometry.firstRadius = arc.geometry.secondRadius = 1;
    ZI_Object* arcObject = nullptr;
    ASSERT_EQ(ZI_CreateArc(base, &arc, &arcObject), ZI_OK);
    ArcData arcCopy{};
    ASSERT_EQ(ZI_GetArcData(arcObject, &arcCopy), ZI_OK);
    // The 0 frees what the copied arc owns but not the structure itself, which is on the stack.
    // Bundles that the toolkit allocates are released with 1 instead.
    DID_FreeArc(&arcCopy, 0);

    char text[] = "label";
    TextData textData{};
    textData.string = text;
    textData.attributes.characterHeight = 0.25f;
    ZI_Object* textObject = nullptr;
    ASSERT_EQ(ZI_CreateText(base, &textData, &textObject), ZI_OK);
    EXPECT_NE(textObject->data.text.string, text);  // copied

    DidPoint leader[2] = {{0, 0, 0}, {1, 1, 0}};
    char calloutText[] = "note";
    CalloutData callout{};
    callout.count = 2;
    callout.points = leader;
    callout.string = calloutText;
    ZI_Object* calloutObject = nullptr;
    ASSERT_EQ(ZI_CreateCallout(base, &callout, &calloutObject), ZI_OK);

    DidPoint markers[3] = {{0, 0, 0}, {1, 0, 0}, {2, 2, 0}};
    PolymarkerData marker{};
    marker.count = 3;
    marker.points = markers;
    marker.marker.markerSize = 1;
    ZI_Object* markerObject = nullptr;
    ASSERT_EQ(ZI_CreateObject(&markerObject, 1, state->objectTable, state->objectPool, base, ZI_TYPE_POLYMARKER,
                              base->objects.last, nullptr, &marker, 1, 1),
              ZI_OK);

    PolygonData polygon{};
    polygon.sides = 5;
    polygon.radius = 1;
    ZI_Object* polygonObject = nullptr;
    ASSERT_EQ(ZI_CreateObject(&polygonObject, 1, state->objectTable, state->objectPool, base, ZI_TYPE_POLYGON,
                              base->objects.last, nullptr, &polygon, 1, 1),
              ZI_OK);

    char symbolName[] = "valve";
    SymbolInstanceData symbol{};
    symbol.name = symbolName;
    ZI_Object* symbolObject = nullptr;
    ASSERT_EQ(ZI_CreateObject(&symbolObject, 1, state->objectTable, state->objectPool, base,
                              ZI_TYPE_SYMBOL_INSTANCE, base->objects.last, nullptr, &symbol, 1, 1),
              ZI_OK);
    AddCellArray(base);

    ZI_Object* h = AddHotspot(hotspots, "h");
    AddLine(h, 0, 0, 2, 2);
    // Seven objects: arc, text, callout, polymarker, polygon, symbol instance and cell array. The
    // polyline isn't among them because it went into the hotspot on the other sheet.
    EXPECT_EQ(base->objects.count, 7);

    // Copy every object of the base sheet into the hotspot sheet's list and move one across.
    ZI_List<ZI_Object> copies{};
    ZI_List<ZI_Object> copiedHotspots{};
    // The copies go to a list with no owner, hence the null parent at the end. No sheet will clean
    // them up, so the list has to be destroyed explicitly.
    ASSERT_EQ(ZI_CopyObjectList(state->objectTable, state->objectPool, &copies, &base->objects, &copiedHotspots,
                                nullptr),
              ZI_OK);
    EXPECT_EQ(copies.count, 7);
    ASSERT_EQ(ZI_DestroyObjectList(&copies), ZI_OK);
    ZI_List<ZI_Object> members{};
    ASSERT_EQ(ZI_CopyObjectList(state->objectTable, state->objectPool, &h->data.hotspot.members, &base->objects,
                                nullptr, h),
              ZI_OK);
    // The hotspot already held one line, yet 7 is expected and not 8: copying fills the target
    // list anew and doesn't append to it.
    EXPECT_EQ(h->data.hotspot.members.count, 7);
    (void)members;

    // Removal drops the sheet's reference, which is the last one for a text. The reference taken
    // here keeps the object alive between the two lists, and it is released once the hotspot has
    // taken its own.
    REF_AddRef(textObject->handle);
    ASSERT_EQ(ZI_RemoveObject(textObject, 0), ZI_OK);
    ASSERT_EQ(ZI_InsertObject(hotspots->objects.first, textObject, nullptr, nullptr, 1, 1), ZI_OK);
    REF_Release(textObject->handle);
    // The new parent is the hotspot, reached through the first entry of its sheet. From here on
    // the text no longer depends on the base sheet, which is destroyed next.
    EXPECT_EQ(textObject->parent, h);

    ASSERT_EQ(ZI_DestroyObject(calloutObject), ZI_OK);
    ASSERT_EQ(ZI_DestroyObject(base), ZI_OK);
    EXPECT_EQ(w->sheets.count, 1);
    ASSERT_EQ(ZI_DestroyObject(w), ZI_OK);
    EXPECT_EQ(state->windows.count, 0);
}

TEST_F(Toolkit, RecordsAreSizedByKindAndACallersPoolMustHoldTheKind)
{
    ZI_Sheet* sheet = NewSheet(NewWindow(), ZI_SHEET_BASE);
    ZI_Object* line = AddLine(sheet, 0, 0, 1, 1);
    ASSERT_NE(line, nullptr);
    // A record is taken from a pool whose blocks have the size of its own kind, and the object
    // remembers that pool, so that freeing returns the block to the right place.
    EXPECT_EQ(line->pool->blockSize, ZI_ObjectRecordSize(ZI_TYPE_POLYLINE));
    EXPECT_LT(ZI_ObjectRecordSize(ZI_TYPE_POLYLINE), sizeof(ZI_Object)) << "not the room of the largest kind";
    EXPECT_LT(ZI_ObjectRecordSize(ZI_TYPE_POLYMARKER), ZI_ObjectRecordSize(ZI_TYPE_POLYLINE))
        << "a record held apart keeps only its pointer";

    BlockPool* small = nullptr;
    // A pool of four blocks, each just large enough for a polyline. A bigger kind must be turned
    // down before a block is used, as writing an arc into it would run over the neighbouring
    // block.
    ASSERT_EQ(POOL_Create(&small, 4, static_cast<uint32_t>(ZI_ObjectRecordSize(ZI_TYPE_POLYLINE))), 0);
    ZI_Object* o = nullptr;
    EXPECT_EQ(ZI_NewObjectRecord(&o, ZI_GetState()->objectTable, small, ZI_TYPE_ARC), ZI_FAIL)
        << "an arc does not fit a polyline's block";
    EXPECT_EQ(o, nullptr);
    ASSERT_EQ(ZI_NewObjectRecord(&o, ZI_GetState()->objectTable, small, ZI_TYPE_POLYLINE), ZI_OK);
    EXPECT_EQ(o->pool, small);
    // The record lies inside the pool, so it has to be freed before the pool is destroyed.
    EXPECT_EQ(ZI_FreeObject(o), ZI_OK);
    POOL_Destroy(small);
}

TEST_F(Toolkit, ContainersAreChecked)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_BASE);
    GroupInfo info{const_cast<char*>("g"), const_cast<char*>("cmd"), 0};
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(sheet, &info, &group), ZI_OK);
    PolylineData d = Line(0, 0, 1, 1);
    ZI_Object* o = nullptr;
    // A group names objects of a sheet but doesn't hold them, so it is refused as a container. A
    // missing output pointer is refused too, with a separate code.
    EXPECT_EQ(ZI_CreatePolyline(group, &d, &o), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_WRONG_KIND);
    EXPECT_EQ(ZI_CreatePolyline(sheet, &d, nullptr), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_MISSING_ARGUMENT);
    ZI_Object* line = AddLine(sheet, 0, 0, 1, 1);
    TileArrayData* tiles = nullptr;
    EXPECT_EQ(ZI_GetTileArrayData(line, &tiles), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    ZI_Object* cells = AddCellArray(sheet);
    // A cell array and a tile array can both be a sheet's image, but the getters don't stand in
    // for each other: asking for the wrong one fails just as it does for a line.
    EXPECT_EQ(ZI_GetTileArrayData(cells, &tiles), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    CellArrayData* cellData = nullptr;
    EXPECT_EQ(ZI_GetCellArrayData(cells, &cellData), ZI_OK);
    // The getter hands out the object's own record and not a copy. The caller must not free it,
    // and a change made through it changes the object.
    EXPECT_EQ(cellData, cells->data.cellArray);
}

// A builder fills a record in place, with points it owns; placing it gives it its handle and
// extent, and a refused place frees it with its points (the sanitized build sees any leak).
TEST_F(Toolkit, ARecordBuiltInPlaceIsPlacedWholeOrFreedWhole)
{
    ZI_Sheet* sheet = NewSheet(NewWindow(), ZI_SHEET_BASE);
    GroupInfo info{const_cast<char*>("g"), const_cast<char*>("cmd"), 0};
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(sheet, &info, &group), ZI_OK);
    ToolkitState* state = ZI_GetState();
    // Fills a record the way a reader would: take it, then set its fields directly. The points
    // come from DID_Alloc because the record owns them and they are freed with it. There is no
    // handle before the record is placed.
    auto build = [&](float x2, float y2) {
        ZI_Object* o = nullptr;
        EXPECT_EQ(ZI_TakeObjectRecord(&o, state->objectPool, ZI_TYPE_POLYLINE), ZI_OK);
        EXPECT_EQ(o->handle, nullptr);
        PolylineData& d = o->data.polyline;
        d.count = 2;
        d.points = static_cast<DidPoint*>(DID_Alloc(2 * sizeof(DidPoint), __FILE__, __LINE__));
        d.points[0] = DidPoint{1, 1, 0};
        d.points[1] = DidPoint{x2, y2, 0};
        d.line.lineType = 1;
        return o;
    };
    // After this failure the record and its points are gone, so nothing may touch them. Since the
    // caller gives up the record whatever the result, it can be built right inside the call.
    EXPECT_EQ(ZI_PlaceObject(build(3, 3), state->objectTable, group, nullptr, nullptr, 0, 1), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_WRONG_KIND);
    EXPECT_EQ(sheet->objects.count, 0);

    ZI_Object* line = build(4, 6);
    ASSERT_EQ(ZI_PlaceObject(line, state->objectTable, sheet, sheet->objects.last, nullptr, 0, 1), ZI_OK);
    EXPECT_EQ(REF_GetCount(line->handle), 1) << "the sheet's reference";
    EXPECT_EQ(line->parent, sheet);
    EXPECT_EQ(sheet->objects.last, line);
    // The builder never set an extent. Placing works it out from the points 1,1 and 4,6, and the
    // sheet then takes it over as its first content.
    EXPECT_FLOAT_EQ(line->data.polyline.extent.x2, 4);
    EXPECT_FLOAT_EQ(sheet->extent.x1, 1);
    EXPECT_FLOAT_EQ(sheet->extent.y2, 6);
}

TEST_F(Toolkit, StandardColoursAndSortedNames)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_BASE);
    ColorEntry* black = nullptr;
    ASSERT_EQ(ZI_LookupColor(sheet, "black", &black), ZI_OK);
    EXPECT_EQ(black->red + black->green + black->blue, 0);
    // "native" appears in the list of names but has no entry to find. Code that offers the listed
    // names has to treat it separately before looking a colour up.
    EXPECT_EQ(ZI_LookupColor(sheet, "native", &black), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_NO_COLOR);

    char** names = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ZI_ListColorNames(sheet, &names, &count), ZI_OK);
    const std::vector<std::string> expected = {"native", "black", "blue", "cyan", "green",
                                               "magenta", "red", "white", "yellow"};
    ASSERT_EQ(count, 9);
    for (int i = 0; i < count; ++i) EXPECT_EQ(names[i], expected[static_cast<size_t>(i)]);
    // The array has one more slot than count says, holding a null that ends it.
    EXPECT_EQ(names[9], nullptr);
    ZI_FreeNameArray(names);

    const int32_t rgb[3] = {255, 0, 128};
    // The name exists already, so this changes the colour instead of adding another. The lookup
    // then finds the new blue part of 128.
    ASSERT_EQ(ZI_DefineColor(sheet, "red", rgb), ZI_OK);
    ColorEntry* red = nullptr;
    ASSERT_EQ(ZI_LookupColor(sheet, "red", &red), ZI_OK);
    EXPECT_EQ(red->blue, 128);

    // Small initials, then capitals, then the rest by falling first byte; ties by full bytes.
    NameTable* table = DID_NewColorTable();
    ColorEntry* e = nullptr;
    for (const char* n : {"Grey", "blue", "2b", "2a", "#x"}) DID_AddColor(table, 1, 2, 3, n, &e);
    // A bare sheet built by hand, with just a type and a colour table. Its table holds only the
    // five names added here, so the standard colours can't disturb the order; "native" is still
    // put first, which makes six.
    ZI_Sheet probe{};
    probe.type = ZI_TYPE_SHEET;
    probe.colorTable = table;
    ASSERT_EQ(ZI_ListColorNames(&probe, &names, &count), ZI_OK);
    // "blue" has a small initial and goes before "Grey". Of the others, "2" is byte 50 and "#" is
    // byte 35, so both names with a 2 precede "#x", and "2a" beats "2b" on the second byte.
    const std::vector<std::string> order = {"native", "blue", "Grey", "2a", "2b", "#x"};
    ASSERT_EQ(count, 6);
    for (int i = 0; i < count; ++i) EXPECT_EQ(names[i], order[static_cast<size_t>(i)]);
    ZI_FreeNameArray(names);
    DID_FreeColorTable(table);
}

TEST_F(Toolkit, FontLookupFallsBackToSwiss)
{
    FontEntry* entry = nullptr;
    ASSERT_EQ(ZI_GetFontIndex("NoSuchFont", &entry), ZI_OK);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->alternateName, "SWISS");
    FontEntry* again = nullptr;
    ASSERT_EQ(ZI_GetFontIndex("NoSuchFont", &again), ZI_OK);
    // The same entry comes back for the same unknown name, so repeated requests don't pile up
    // entries in the font table.
    EXPECT_EQ(again, entry);
    EXPECT_EQ(ZI_GetFontIndex(nullptr, &entry), ZI_FAIL);
}

TEST_F(Toolkit, AttributeBundles)
{
    LineAttributes* line = nullptr;
    // Passing null asks for the defaults, which are taken from the default sheet. The bundle is
    // allocated for the caller, who frees it with a mask of the parts to release and 1 for the
    // structure.
    ASSERT_EQ(ZI_GetLineAttributes(nullptr, &line), ZI_OK);
    EXPECT_FLOAT_EQ(line->lineWidth, 0.00667f);
    EXPECT_STREQ(line->lineColor->name, "black");
    DID_FreeLineAttributes(line, 0x3F, 1);

    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_BASE);
    ZI_Object* polyline = AddLine(sheet, 0, 0, 1, 1);
    // Inserting the line may have left the flag set. It is cleared so that the two changes below
    // can be told apart: a colour leaves the extent as it was, a width does not.
    sheet->flags &= ~ZI_FLAG_EXTENT_STALE;
    // A colour the sheet lacks is registered under its name; the colour alone keeps the extent.
    ColorEntry orange{"orange", 255, 128, 0};
    LineAttributes in{};
    in.lineColor = &orange;
    ASSERT_EQ(ZI_SetLineAttributes(polyline, &in, 0x20), ZI_OK);
    ColorEntry* registered = nullptr;
    ASSERT_EQ(ZI_LookupColor(sheet, "orange", &registered), ZI_OK);
    // The line points at the entry in the sheet's table and not at `orange`, a local variable that
    // is gone when the test ends.
    EXPECT_EQ(polyline->data.polyline.line.lineColor, registered);
    EXPECT_EQ(sheet->flags & ZI_FLAG_EXTENT_STALE, 0);
    in.lineWidth = 0.5f;
    // The mask 0x2 picks the width and 0x20 the colour; fields outside the mask are ignored. A
    // wider line covers more room, so the sheet's extent has to be worked out again.
    ASSERT_EQ(ZI_SetLineAttributes(polyline, &in, 0x2), ZI_OK);
    EXPECT_NE(sheet->flags & ZI_FLAG_EXTENT_STALE, 0);

    char label[] = "t";
    TextData textData{};
    textData.string = label;
    ZI_Object* text = nullptr;
    ASSERT_EQ(ZI_CreateText(sheet, &textData, &text), ZI_OK);
    FillAttributes* fill = nullptr;
    // A text has no interior to fill, so the request fails as a bad object instead of handing out
    // defaults.
    EXPECT_EQ(ZI_GetFillAttributes(text, &fill), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    TextAttributes font{};
    font.fontName = const_cast<char*>("Roman");
    ASSERT_EQ(ZI_SetTextAttributes(text, &font, 0x1), ZI_OK);
    EXPECT_STREQ(text->data.text.attributes.fontName, "Roman");
    TextAttributes* out = nullptr;
    ASSERT_EQ(ZI_GetTextAttributes(sheet, &out, DID_TEXT_ALL), ZI_OK);
    EXPECT_STREQ(out->fontName, "Swiss");
    EXPECT_FLOAT_EQ(out->characterHeight, 0.25f);
    DID_FreeTextAttributes(out, DID_TEXT_ALL, 1);
    CalloutAttributes* callout = nullptr;
    ASSERT_EQ(ZI_GetCalloutAttributes(nullptr, &callout), ZI_OK);
    EXPECT_EQ(callout->arrowType, 2);
    DID_FreeCalloutAttributes(callout, 0x7, 1);
    // Callout defaults are given for null but not for a sheet, unlike the text attributes above,
    // which a sheet does answer.
    EXPECT_EQ(ZI_GetCalloutAttributes(sheet, &callout), ZI_FAIL);

    LineAttributes* l = nullptr;
    FillAttributes* f = nullptr;
    TextAttributes* t = nullptr;
    // Three separately allocated bundles come back from one call, and each has to be released with
    // its own function and mask.
    ASSERT_EQ(ZI_GetDefaultAttributes(&l, &f, &t), ZI_OK);
    EXPECT_EQ(f->interiorStyle, 5);
    EXPECT_FLOAT_EQ(t->characterHeight, 0.25f);
    DID_FreeLineAttributes(l, 0x3F, 1);
    DID_FreeFillAttributes(f, 0x7F, 1);
    DID_FreeTextAttributes(t, DID_TEXT_ALL, 1);
}

TEST(ToolkitClosed, DefaultBundlesNeedTheDefaultSheet)
{
    LineAttributes* line = nullptr;
    // Needs the toolkit closed, hence no fixture. The defaults live in the default sheet, so
    // without an open toolkit there is nothing to answer from, and the call reports an error code
    // instead of crashing.
    EXPECT_EQ(ZI_GetLineAttributes(nullptr, &line), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_NO_DEFAULT_SHEET);
    ZI_Window* w = nullptr;
    EXPECT_EQ(ZI_FindWindow("main", &w), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_NO_WINDOW);
}

TEST_F(Toolkit, AnNgpRecordOfUnknownTypeIsRefusedWithoutLeakingItsCopy)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* a = NewSheet(w, ZI_SHEET_BASE);
    GroupInfo info{const_cast<char*>("pipes"), const_cast<char*>("select"), 3};
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(a, &info, &group), ZI_OK);
    NgpRecord record{};
    // Here 1 means success, while POOL_Create in this same file reports it with 0.
    ASSERT_EQ(NGP_SetName(&record, "odd"), 1);
    record.valueType = 7;  // no such type; the sanitizer build's leak check sees a lost copy
    GroupNgpEntry* entry = nullptr;
    EXPECT_EQ(ZI_AddGroupNgp(group, &record, &entry), ZI_FAIL);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(group->ngps.count, 0);
}

TEST_F(Toolkit, GroupsAndTheirNgps)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* a = NewSheet(w, ZI_SHEET_BASE);
    ZI_Sheet* b = NewSheet(w, ZI_SHEET_OVERLAY);
    GroupInfo info{const_cast<char*>("pipes"), const_cast<char*>("select"), 3};
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(a, &info, &group), ZI_OK);
    ZI_Group* other = nullptr;
    EXPECT_EQ(ZI_CreateGroup(a, &info, &other), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_GROUP_NAME_USED);
    // Group names have to be unique within one sheet only. The same info is refused in sheet a but
    // accepted in sheet b.
    ASSERT_EQ(ZI_CreateGroup(b, &info, &other), ZI_OK);
    // Kept under its own name because the next call gets `other` as its output again and might
    // overwrite it.
    ZI_Group* inOtherSheet = other;
    GroupInfo noCommand{const_cast<char*>("x"), nullptr, 0};
    EXPECT_EQ(ZI_CreateGroup(a, &noCommand, &other), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_GROUP_INCOMPLETE);

    ZI_Object* line = AddLine(a, 0, 0, 1, 1);
    ASSERT_EQ(ZI_SetObjectGroup(line, group), ZI_OK);
    ZI_Group* found = nullptr;
    ASSERT_EQ(ZI_GetObjectGroup(line, &found), ZI_OK);
    EXPECT_EQ(found, group);
    // The refusal must leave the line in its earlier group; the failed destruction further down
    // relies on that membership.
    EXPECT_EQ(ZI_SetObjectGroup(line, inOtherSheet), ZI_FAIL);  // a group of another sheet

    NgpRecord* record = NGP_NewRecord();
    ASSERT_EQ(NGP_SetName(record, "volume"), 1);
    record->valueType = NGP_TYPE_NUMBER;
    record->valueSet = 1;
    record->value.number.value = 3.5f;
    GroupNgpEntry* first = nullptr;
    ASSERT_EQ(ZI_AddGroupNgp(group, record, &first), ZI_OK);
    // The same record is offered twice. The name decides, so it is refused until it is renamed to
    // "pressure", even though the value stays the same.
    GroupNgpEntry* duplicate = nullptr;
    EXPECT_EQ(ZI_AddGroupNgp(group, record, &duplicate), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_NGP_NAME_USED);
    NGP_SetName(record, "pressure");
    GroupNgpEntry* second = nullptr;
    ASSERT_EQ(ZI_AddGroupNgp(group, record, &second), ZI_OK);
    // The record can go right away because the group holds copies. The value 3.5 read back from
    // the first entry below proves it.
    NGP_FreeRecord(record, NGP_MASK_ALL, 1);
    GroupNgpEntry** entries = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ZI_ListGroupNgps(group, &entries, &count), ZI_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(entries[0], first);
    EXPECT_EQ(entries[1], second);
    EXPECT_EQ(entries[2], nullptr);
    // This frees the array alone, which is ended by a null like the colour names. The entries stay
    // with the group.
    std::free(entries);
    NgpRecord* copy = nullptr;
    ASSERT_EQ(ZI_GetNgpRecord(first, &copy, NGP_MASK_ALL), ZI_OK);
    EXPECT_FLOAT_EQ(copy->value.number.value, 3.5f);
    ZI_FreeNgpRecord(copy, NGP_MASK_ALL, 1);
    char* name = nullptr;
    ASSERT_EQ(ZI_GetObjectName(second, &name), ZI_OK);
    EXPECT_STREQ(name, "pressure");
    // The name is a copy made for the caller, so it must be freed, and destroying the entry
    // afterwards doesn't depend on it.
    std::free(name);
    ASSERT_EQ(ZI_DestroyObject(second), ZI_OK);
    EXPECT_EQ(group->ngps.count, 1);

    // A group with a member stays; once ungrouped it goes with its NGPs.
    EXPECT_EQ(ZI_DestroyObject(group), ZI_FAIL);
    EXPECT_NE(ZI_GetError(), ZI_ERR_NONE);
    EXPECT_EQ(a->groups.count, 1);
    ASSERT_EQ(ZI_SetObjectGroup(line, nullptr), ZI_OK);
    ASSERT_EQ(ZI_DestroyObject(group), ZI_OK);
    EXPECT_EQ(a->groups.count, 0);
    EXPECT_EQ(ZI_FindGroupByName(a, "pipes"), nullptr);
}

TEST_F(Toolkit, NamesFindingAndFixedTexts)
{
    const char* text = nullptr;
    // Even when the numbers match no text, the output gets a readable string, so it can be shown
    // without a null check. The texts are constant and aren't freed.
    EXPECT_EQ(ZI_GetString(4, 5, &text), ZI_FAIL);
    EXPECT_STREQ(text, "error in ZI_GetString");
    EXPECT_EQ(ZI_GetString(2, 3, &text), ZI_OK);
    EXPECT_STREQ(text, "hotspot");
    EXPECT_EQ(ZI_GetString(0, 0, &text), ZI_OK);
    EXPECT_STREQ(text, "X, Y coordinates");

    ZI_Window* w = NewWindow();
    const char caller[] = "  main\t";
    // Blanks and tabs at both ends are cut from the stored name, which is why the window is found
    // as "main". The cutting must be done on a copy, as the argument may be a constant.
    ASSERT_EQ(ZI_SetObjectName(w, caller), ZI_OK);
    EXPECT_STREQ(caller, "  main\t");  // the caller's text is left alone
    ZI_Window* found = nullptr;
    ASSERT_EQ(ZI_FindWindow("main", &found), ZI_OK);
    EXPECT_EQ(found, w);
    EXPECT_EQ(ZI_FindWindow("Main", &found), ZI_FAIL);  // exact comparison

    ZI_Sheet* overlay = NewSheet(w, ZI_SHEET_OVERLAY);
    ZI_Object* hotspot = nullptr;
    EXPECT_EQ(ZI_FindHotspot(overlay, "x", &hotspot), ZI_FAIL);
    // Not finding a hotspot is an ordinary answer: the result is ZI_FAIL but no error code is set.
    // Compare ZI_FindWindow on a closed toolkit, which does set one.
    EXPECT_EQ(ZI_GetError(), ZI_ERR_NONE);
    ZI_Sheet* hotspots = NewSheet(w, ZI_SHEET_HOTSPOT);
    ZI_Object* h = AddHotspot(hotspots, "valve");
    ASSERT_EQ(ZI_FindHotspot(hotspots, "valve", &hotspot), ZI_OK);
    EXPECT_EQ(hotspot, h);
    EXPECT_EQ(h->data.hotspot.info.active, 1);

    ZI_Group* group = nullptr;
    GroupInfo info{const_cast<char*>("g"), const_cast<char*>("c"), 0};
    ASSERT_EQ(ZI_CreateGroup(overlay, &info, &group), ZI_OK);
    // Group names must stay unique in their sheet, and this general call doesn't rename groups at
    // all; it treats them as the wrong kind of object.
    EXPECT_EQ(ZI_SetObjectName(group, "new"), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);

    LinkInfo* link = nullptr;
    // Null asks for a fresh default record. A link starts without a name, a hotspot starts as
    // active, and both records belong to the caller.
    ASSERT_EQ(ZI_GetLinkInfo(nullptr, &link), ZI_OK);
    EXPECT_EQ(link->name, nullptr);
    ZI_FreeLinkInfo(link);
    HotspotInfo* defaults = nullptr;
    ASSERT_EQ(ZI_GetHotspotInfo(nullptr, &defaults), ZI_OK);
    EXPECT_EQ(defaults->active, 1);
    ZI_FreeHotspotInfo(defaults);
}

TEST_F(Toolkit, HotspotHighlightFollowsNotify)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_HOTSPOT);
    ZI_Object* h = AddHotspot(sheet, "h");
    // The highlight is kept in two places, the sheet's pointer and the hotspot's hover flag. They
    // have to change together, both when it is switched on and when it is switched off.
    ASSERT_EQ(ZI_SetObjectHighlight(h, 1, 1), ZI_OK);
    EXPECT_EQ(sheet->highlightedHotspot, h);
    EXPECT_NE(h->flags & ZI_FLAG_HOVER, 0);
    ZI_Object* highlighted = nullptr;
    ZI_GetHighlightedHotspot(w, &highlighted);
    EXPECT_EQ(highlighted, h);
    ASSERT_EQ(ZI_SetObjectHighlight(h, 0, 1), ZI_OK);
    EXPECT_EQ(sheet->highlightedHotspot, nullptr);
    EXPECT_EQ(h->flags & ZI_FLAG_HOVER, 0);
    // A transform has nothing to show, so it is refused. A window is accepted with the same
    // arguments.
    EXPECT_EQ(ZI_SetObjectHighlight(w->transforms.first, 1, 0), ZI_FAIL);
    EXPECT_EQ(ZI_SetObjectHighlight(w, 1, 0), ZI_OK);
}

}  // namespace

namespace {

// Fails the drawing layer's allocation number _FailAt (counting from 0); -1 never fails.
int _AllocCount = 0;
int _FailAt = -1;
void* _FailingAlloc(size_t size)
{
    // The counter goes up on every request, so exactly one fails per round and later ones succeed
    // again. That also tests the clean-up code, which may itself allocate. A size of 0 becomes 1,
    // since malloc(0) may return null and look like a failure.
    if (_AllocCount++ == _FailAt) return nullptr;
    return std::malloc(size ? size : 1);
}
void _Release(void* memory) { std::free(memory); }

TEST_F(Toolkit, OutOfMemoryLeavesNoPartialObject)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_BASE);
    ZI_Sheet* hotspots = NewSheet(w, ZI_SHEET_HOTSPOT);
    ZI_Object* h = AddHotspot(hotspots, "h");
    AddLine(h, 0, 0, 1, 1);
    DidPoint leader[3] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}};
    char text[] = "note", second[] = "more";
    CalloutData callout{};
    // Several points and both texts are filled in so that building the callout takes more than one
    // allocation, and there are partly built states to clean up.
    callout.count = 3;
    callout.points = leader;
    callout.string = text;
    callout.secondText = second;
    bool succeeded = false;
    // Each round moves the failure one allocation further. If the callout took five, rounds 0 to 4
    // would break the callout and later ones the hotspot copy, until a round passes both. The
    // limit of 40 keeps the loop finite, and the check at the end fails if it was too low.
    for (int failAt = 0; failAt < 40 && !succeeded; ++failAt) {
        _AllocCount = 0;
        _FailAt = failAt;
        DID_InitTables(_FailingAlloc, _Release);
        ZI_Object* made = nullptr;
        // Read anew in each round, because the callout stays in the sheet in those rounds where it
        // succeeds and only the copy fails.
        const int count = sheet->objects.count;
        const int result = ZI_CreateCallout(sheet, &callout, &made);
        // Fetched before the copy is made, since the copy may fail too and replace the code.
        const int32_t code = ZI_GetError();
        ToolkitState* state = ZI_GetState();
        ZI_Object* copy = ZI_CopyObject(state->objectTable, state->objectPool, h, nullptr);
        // The normal allocator is put back before the checks and before the copy is freed, so an
        // early end of the test can't leave the failing one behind for others.
        DID_InitTables(nullptr, nullptr);
        if (result == ZI_OK) {
            succeeded = copy != nullptr;
        } else {
            EXPECT_EQ(code, ZI_ERR_NO_MEMORY);
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(sheet->objects.count, count);
        }
        if (copy) ZI_FreeObject(copy);
    }
    EXPECT_TRUE(succeeded);
}

TEST_F(Toolkit, TileArraysAndLongNgpNames)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_BASE);
    ToolkitState* state = ZI_GetState();
    auto* tiles = static_cast<TileArrayData*>(DID_Alloc(sizeof(TileArrayData), __FILE__, __LINE__));
    ZI_Object* tileObject = nullptr;
    ASSERT_EQ(ZI_CreateObject(&tileObject, 1, state->objectTable, state->objectPool, sheet, ZI_TYPE_TILE_ARRAY,
                              sheet->objects.last, nullptr, tiles, 0, 1),
              ZI_OK);
    EXPECT_EQ(sheet->imageObject, tileObject);
    TileArrayData* out = nullptr;
    ASSERT_EQ(ZI_GetTileArrayData(tileObject, &out), ZI_OK);
    // The 0 before the final argument hands the record over, so the getter returns the same
    // pointer that was passed in.
    EXPECT_EQ(out, tiles);
    ZI_Object* copy = ZI_CopyObject(state->objectTable, state->objectPool, tileObject, sheet);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(ZI_InsertObject(sheet, copy, sheet->objects.last, nullptr, 1, 1), ZI_OK);
    ASSERT_EQ(ZI_DestroyObject(tileObject), ZI_OK);
    // The copy stands in the list when the original goes, so it takes over as the sheet's image.
    // This is the same rule as for cell arrays.
    EXPECT_EQ(sheet->imageObject, copy);

    GroupInfo info{const_cast<char*>("g"), const_cast<char*>("c"), 0};
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(sheet, &info, &group), ZI_OK);
    NgpRecord unterminated{};
    // Fills the name to its last byte and leaves no room for the ending zero. Such a record has to
    // be refused before its name is compared or copied as a string, or the reading would run past
    // the array.
    std::memset(unterminated.name, 'n', sizeof unterminated.name);
    GroupNgpEntry* entry = nullptr;
    EXPECT_EQ(ZI_AddGroupNgp(group, &unterminated, &entry), ZI_FAIL);
    EXPECT_EQ(group->ngps.count, 0);
}

}  // namespace

namespace {

TEST_F(Toolkit, RemovalTwiceAndInsertionTwiceAreHarmless)
{
    ZI_Window* w = NewWindow();
    ZI_Sheet* sheet = NewSheet(w, ZI_SHEET_HOTSPOT);
    ZI_Object* a = AddLine(sheet, 0, 0, 1, 1);
    ZI_Object* b = AddLine(sheet, 1, 1, 2, 2);
    ZI_Object* h = AddHotspot(sheet, "h");
    REF_AddRef(b->handle);  // held, as undo holds a deleted object
    REF_AddRef(h->handle);
    // Removing b while a is still in the list lets b remember a as its neighbour. When a is then
    // freed, that memory leads nowhere, so the second removal of b must see that b is out and not
    // follow it.
    ASSERT_EQ(ZI_RemoveObject(b, 0), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(h, 0), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(a, 0), ZI_OK);  // b's kept neighbour goes
    EXPECT_EQ(ZI_RemoveObject(b, 0), ZI_OK);  // already out: nothing happens
    EXPECT_EQ(REF_GetCount(b->handle), 1);
    EXPECT_EQ(REF_GetCount(h->handle), 1);
    ASSERT_EQ(ZI_InsertObject(sheet, b, nullptr, nullptr, 1, 1), ZI_OK);
    // The object is already in the list. Linking it again would tangle the list and count its
    // reference twice, so the call fails and the count stays at 1.
    EXPECT_EQ(ZI_InsertObject(sheet, b, nullptr, nullptr, 1, 1), ZI_FAIL);
    EXPECT_EQ(sheet->objects.count, 1);
    // The hotspot position is null here, yet the hotspot still has to land on the sheet's hotspot
    // list, not just among the objects.
    ASSERT_EQ(ZI_InsertObject(sheet, h, sheet->objects.last, nullptr, 1, 1), ZI_OK);
    EXPECT_EQ(sheet->hotspots.count, 1);
    REF_Release(b->handle);
    REF_Release(h->handle);
    // With the held references released, what is left comes from the lists: one for the line and
    // two for the hotspot. Any other number would mean that a removal or a refused insertion
    // miscounted.
    EXPECT_EQ(REF_GetCount(b->handle), 1);
    EXPECT_EQ(REF_GetCount(h->handle), 2);

    // A list pair of the caller's own holding copied hotspots.
    ToolkitState* state = ZI_GetState();
    ZI_List<ZI_Object> copies{}, copiedHotspots{};
    ASSERT_EQ(ZI_CopyObjectList(state->objectTable, state->objectPool, &copies, &sheet->objects, &copiedHotspots,
                                nullptr),
              ZI_OK);
    EXPECT_EQ(copies.count, 2);
    EXPECT_EQ(copiedHotspots.count, 1);
    ASSERT_EQ(ZI_DestroyObjectList(&copies), ZI_OK);
    // The hotspot in this list was the same object as in `copies`, which has just been destroyed.
    // The list is simply emptied, because walking it would follow stale pointers.
    copiedHotspots = {};
    // Copying a whole sheet's lists into another sheet.
    ZI_Sheet* target = NewSheet(w, ZI_SHEET_OVERLAY);
    ASSERT_EQ(ZI_CopyObjectList(state->objectTable, state->objectPool, &target->objects, &sheet->objects,
                                &target->hotspots, target),
              ZI_OK);
    EXPECT_EQ(target->objects.count, 2);
    EXPECT_EQ(target->hotspots.count, 1);
    // The copied hotspot stands on both lists of the target sheet and so carries two references,
    // as if it had been inserted in the usual way.
    EXPECT_EQ(REF_GetCount(target->hotspots.first->handle), 2);
}

}  // namespace

namespace {

TEST_F(Toolkit, NamedPatternsHaveTheirSizesAndBlackShares)
{
    // The share is the black part of the tile: "Zip 12" has 0.125 * 256 = 32 black pixels. The
    // filled brick patterns are the reverse of the open ones, 0.736 + 0.264 = 1. The 19 rows match
    // the count checked on the default sheet.
    struct Row {
        const char* name;
        int size;
        double share;
    } rows[] = {
        {"Zip 75", 32, 0.75},          {"Zip 63", 16, 0.625},          {"Zip 50", 16, 0.5},
        {"Zip 38", 16, 0.375},         {"Zip 25", 16, 0.25},           {"Zip 12", 16, 0.125},
        {"Zigzag", 16, 0.375},         {"Zeros and Crosses", 32, 0.113}, {"Steel", 16, 0.25},
        {"Flexible", 16, 0.156},       {"Fish Scale", 16, 0.281},      {"Dashed Vertical", 16, 0.078},
        {"Dashed Right Diagonal", 16, 0.039}, {"Dashed Left Diagonal", 16, 0.039},
        {"Bricks Vertical Filled", 32, 0.736}, {"Bricks Vertical", 32, 0.264}, {"Bricks Filled", 32, 0.736},
        {"Bricks", 32, 0.264},         {"Basket Weave", 16, 0.469},
    };
    NameTable* table = ZI_GetDefaultSheet()->patternTable;
    for (const Row& row : rows) {
        // Adds the pattern's name to failure messages, as the checks below are the same for each
        // row.
        SCOPED_TRACE(row.name);
        PatternEntry* entry = nullptr;
        ASSERT_EQ(DID_FindPatternByName(table, row.name, &entry), DID_OK);
        ASSERT_EQ(entry->width, row.size);
        ASSERT_EQ(entry->height, row.size);
        const uint8_t* pixels = IMG_GetData(entry->image);
        const uint32_t stride = IMG_GetStride(entry->image);
        int black = 0;
        for (int y = 0; y < row.size; ++y)
            for (int x = 0; x < row.size; ++x) {
                // The sum equals the number of black pixels only if no byte is above 1. The bytes
                // are also indexes into the colour map, whose two entries are checked below.
                ASSERT_LE(pixels[y * stride + x], 1);
                black += pixels[y * stride + x];
            }
        // The tolerance of 0.03 is about 7 pixels in a 16 by 16 tile and 30 in a 32 by 32 one. It
        // allows for the rounded shares in the table but would not catch a few misplaced pixels.
        EXPECT_NEAR(static_cast<double>(black) / (row.size * row.size), row.share, 0.03);
        ASSERT_NE(IMG_GetColorMap(entry->image), nullptr);
        EXPECT_EQ(CMAP_GetEntryCount(IMG_GetColorMap(entry->image)), 2u);
    }
}

}  // namespace
