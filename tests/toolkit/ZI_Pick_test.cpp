// The hit test of one object, polyline crossings, hotspot picking and the image zoom query.
#include <gtest/gtest.h>

#include "toolkit/ZI_Pick.h"
#include "toolkit/ZI_Transform.h"
#include "ZI_PickScene.h"

namespace {

using zi_test::MadeRegions;

class Pick : public zi_test::Scene {
protected:
    // The hit test of a click at the sheet point with the pick tolerance of 2 device units.
    int HitAt(ZI_Object* object, float x, float y, int insideCounts = 1, int whollyInside = 0)
    {
        ZI_Sheet* s = nullptr;
        EXPECT_EQ(ZI_GetObjectSheet(object, &s), ZI_OK);
        DidMatrix m;
        EXPECT_EQ(ZI_GetSheetToDeviceMatrix(window, s, &m), ZI_OK);
        DidPair device;
        EXPECT_EQ(ZI_SheetToDevicePoint(s, &device, DidPair{x, y}), ZI_OK);
        float tolerance = 0.0f;
        EXPECT_EQ(ZI_DeviceToSheetLength(s, &tolerance, ZI_PICK_TOLERANCE), ZI_OK);
        const DidRect sheetRect{x - tolerance, y - tolerance, x + tolerance, y + tolerance};
        const DidRect deviceRect{device.x - 2, device.y - 2, device.x + 2, device.y + 2};
        return ZI_HitTestObject(object, &m, &deviceRect, &sheetRect, insideCounts, whollyInside, nullptr);
    }
};

TEST_F(Pick, RectangleHoldingTheObjectHitsWithoutRegion)
{
    ZI_Object* line = AddLine(sheet, 40, 40, 60, 45);
    DidMatrix m;
    ASSERT_EQ(ZI_GetSheetToDeviceMatrix(window, sheet, &m), ZI_OK);
    const DidRect sheetRect{30, 30, 70, 70};
    const DidRect deviceRect{30, 30, 70, 70};
    EXPECT_EQ(ZI_HitTestObject(line, &m, &deviceRect, &sheetRect, 0, 1, nullptr), ZI_HIT);
    EXPECT_EQ(MadeRegions(), 0);
    // Wholly inside answers no hit for an object that the rectangle only crosses.
    const DidRect crossing{45, 30, 50, 70};
    EXPECT_EQ(ZI_HitTestObject(line, &m, &deviceRect, &crossing, 1, 1, nullptr), ZI_NO_HIT);
}

TEST_F(Pick, PolygonsAreHitNearTheOutlineOrInsideWhenFilled)
{
    // A square of "radius" 20 around (50, 50): its sides lie at 50 +- 14.14.
    struct Case {
        int32_t style;
        float x, y;
        int hit;
    } cases[] = {
        {5, 65.14f, 50, ZI_HIT},     // 1 unit outside the outline
        {5, 63.14f, 50, ZI_HIT},     // 1 unit inside it
        {5, 50, 50, ZI_NO_HIT},      // inside, away from the outline
        {1, 50, 50, ZI_NO_HIT},      // hollow
        {2, 50, 50, ZI_HIT},         // solid
        {4, 50, 50, ZI_HIT},         // hatch
        {6, 50, 50, ZI_HIT},         // style 6 counts as filled
        {7, 50, 50, ZI_HIT},         // background colour
        {2, 80, 50, ZI_NO_HIT},      // away from the extent
    };
    for (const Case& c : cases) {
        ZI_Object* polygon = AddPolygon(sheet, 50, 50, 20, 4, c.style);
        EXPECT_EQ(HitAt(polygon, c.x, c.y), c.hit) << "style " << c.style << " at " << c.x;
        // Without inside counts a filled interior does not hit either.
        if (c.x == 50) {
            EXPECT_EQ(HitAt(polygon, c.x, c.y, 0), ZI_NO_HIT);
        }
        ZI_DestroyObject(polygon);
    }
}

TEST_F(Pick, PolylinesByCrossingAndFilledClosedArea)
{
    ZI_Object* open = AddPolyline(sheet, {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}});
    EXPECT_EQ(HitAt(open, 50, 21), ZI_HIT);     // on a segment
    EXPECT_EQ(HitAt(open, 50, 50), ZI_NO_HIT);  // not filled: the inside does not count
    EXPECT_EQ(HitAt(open, 20, 50), ZI_NO_HIT);  // the unfilled figure is not closed
    ZI_Object* filled = AddPolyline(sheet, {{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}}, 2);
    EXPECT_EQ(HitAt(filled, 20, 50), ZI_HIT);   // the closing segment
    EXPECT_EQ(HitAt(filled, 50, 50), ZI_HIT);   // the enclosed area
    EXPECT_EQ(HitAt(filled, 90, 50), ZI_NO_HIT);
}

TEST_F(Pick, MarkersArcsTextsAndSymbols)
{
    DidPoint markers[2] = {{10, 10, 0}, {30, 30, 0}};
    PolymarkerData pm{};
    pm.count = 2;
    pm.points = markers;
    ZI_Object* marker = Add(sheet, ZI_TYPE_POLYMARKER, &pm);
    EXPECT_EQ(HitAt(marker, 31, 29), ZI_HIT);
    EXPECT_EQ(HitAt(marker, 20, 20), ZI_NO_HIT);

    ArcData arc{};
    arc.geometry.centre = DidPoint{50, 50, 0};
    arc.geometry.firstRadius = arc.geometry.secondRadius = 20;
    arc.geometry.start = arc.geometry.end = DidPoint{70, 50, 0};  // the full circle
    arc.fill.interiorStyle = 5;
    ZI_Object* circle = Add(sheet, ZI_TYPE_ARC, &arc);
    EXPECT_EQ(HitAt(circle, 50, 69), ZI_HIT);
    EXPECT_EQ(HitAt(circle, 50, 50), ZI_NO_HIT);

    SymbolInstanceData symbol{};
    symbol.position = DidPoint{50, 50, 0};
    symbol.extent = DidRect{45, 45, 55, 55};
    ZI_Object* sym = Add(sheet, ZI_TYPE_SYMBOL_INSTANCE, &symbol);
    EXPECT_EQ(HitAt(sym, 50, 50), ZI_NO_HIT);

    // A hotspot is no primitive: no hit and error 5.
    ZI_Sheet* hotspots = NewSheet(ZI_SHEET_HOTSPOT);
    ZI_Object* hotspot = AddHotspot(hotspots, 1);
    DidMatrix m;
    const DidRect r{0, 0, 100, 100};
    EXPECT_EQ(ZI_HitTestObject(hotspot, &m, &r, &r, 1, 0, nullptr), ZI_NO_HIT);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
}

TEST_F(Pick, CallbackIsToldBeforeTheTest)
{
    static ZI_Object* told = nullptr;
    ZI_Object* line = AddLine(sheet, 10, 10, 20, 10);
    DidMatrix m;
    ASSERT_EQ(ZI_GetSheetToDeviceMatrix(window, sheet, &m), ZI_OK);
    const DidRect far{80, 80, 90, 90};
    EXPECT_EQ(ZI_HitTestObject(line, &m, &far, &far, 1, 0, [](ZI_Object* o) { told = o; return 0; }), ZI_NO_HIT);
    EXPECT_EQ(told, line);
}

TEST(PickGeometry, PolylineCrossesRect)
{
    const DidRect box{0, 0, 10, 10};
    struct Case {
        DidPoint a, b;
        int crosses;
    } cases[] = {
        {{-5, 5, 0}, {15, 5, 0}, 1},   // through
        {{2, 2, 0}, {8, 8, 0}, 1},     // inside
        {{-5, 5, 0}, {5, 5, 0}, 1},    // into
        {{-5, -5, 0}, {-1, 20, 0}, 0}, // beside
        {{11, 0, 0}, {20, 20, 0}, 0},  // both to the right
    };
    for (const Case& c : cases) {
        const DidPoint points[2] = {c.a, c.b};
        EXPECT_EQ(ZI_PolylineCrossesRect(points, 2, &box), c.crosses) << c.a.x << "," << c.a.y;
    }
    const DidPoint one[1] = {{5, 5, 0}};
    EXPECT_EQ(ZI_PolylineCrossesRect(one, 1, &box), 0);
}

TEST_F(Pick, LaterActiveHotspotWinsAndInactiveIsNeverPicked)
{
    ZI_Sheet* hotspots = NewSheet(ZI_SHEET_HOTSPOT);
    ZI_Object* first = AddHotspot(hotspots, 1);
    ZI_Object* second = AddHotspot(hotspots, 1);
    AddPolygon(first, 50, 50, 20, 4, 2);
    AddPolygon(second, 50, 50, 10, 4, 2);
    ZI_Object* picked = nullptr;
    EXPECT_EQ(ZI_PickHotspot(window, DidPair{50, 50}, &picked), ZI_OK);
    EXPECT_EQ(picked, second);
    // Only the larger, earlier hotspot covers this point.
    EXPECT_EQ(ZI_PickHotspot(window, DidPair{40, 50}, &picked), ZI_OK);
    EXPECT_EQ(picked, first);

    second->data.hotspot.info.active = 0;
    EXPECT_EQ(ZI_PickHotspot(window, DidPair{50, 50}, &picked), ZI_OK);
    EXPECT_EQ(picked, first);
    first->data.hotspot.info.active = 0;
    EXPECT_EQ(ZI_PickHotspot(window, DidPair{50, 50}, &picked), ZI_FAIL);
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(ZI_PickHotspot(window, DidPair{50, 50}, nullptr), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_MISSING_ARGUMENT);
}

TEST_F(Pick, HotspotsOfAScaledSheetArePickedInWorldUnits)
{
    // Sheet units are half world units, shifted by (10, 10): sheet (20, 20) is world (50, 50).
    ZI_Sheet* hotspots = NewSheet(ZI_SHEET_HOTSPOT, 2.0f, 10.0f, 10.0f);
    ZI_Object* h = AddHotspot(hotspots, 1);
    AddLine(h, 10, 20, 30, 20);
    ZI_Object* picked = nullptr;
    EXPECT_EQ(ZI_PickHotspot(window, DidPair{50, 51}, &picked), ZI_OK);
    EXPECT_EQ(picked, h);
    EXPECT_EQ(ZI_PickHotspot(window, DidPair{50, 55}, &picked), ZI_FAIL);
}

TEST_F(Pick, ImageZoomFactor)
{
    float factor = 0.0f;
    EXPECT_EQ(ZI_GetImageZoomFactor(window, 0, 0, &factor), ZI_FAIL);  // no image object
    EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(ZI_GetImageZoomFactor(reinterpret_cast<ZI_Window*>(sheet), 0, 0, &factor), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);

    CellArrayData cells{};
    cells.q = DidPoint{20, 10, 0};
    cells.r = DidPoint{20, 0, 0};
    cells.s = DidPoint{0, 10, 0};
    cells.nx = 40;
    cells.ny = 20;
    Add(sheet, ZI_TYPE_CELL_ARRAY, &cells);
    ASSERT_NE(sheet->imageObject, nullptr);
    // 2 image pixels per unit; the view shows 100 units on 50 pixels: 4 image pixels per device
    // pixel, so the view may be magnified 4 times before the image's pixels grow.
    ZI_WindowProperties view{};
    view.viewWidth = 100.0f;
    view.pixelWidth = 50;
    ASSERT_EQ(ZI_PutWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_PIXEL_WIDTH), ZI_OK);
    factor = 0.0f;
    EXPECT_EQ(ZI_GetImageZoomFactor(window, 0, 0, &factor), ZI_OK);
    EXPECT_FLOAT_EQ(factor, 4.0f);
    // A window of no pixels tells nothing: 1.0.
    view.pixelWidth = 0;
    ASSERT_EQ(ZI_PutWindowProperties(window, &view, ZI_WIN_PROP_PIXEL_WIDTH), ZI_OK);
    EXPECT_EQ(ZI_GetImageZoomFactor(window, 0, 0, &factor), ZI_OK);
    EXPECT_EQ(factor, 1.0f);
}

}  // namespace
