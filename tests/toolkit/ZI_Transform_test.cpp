// Coordinate conversions, the transformation of objects by type and the defining points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "did/draw/DID_Records.h"
#include "toolkit/ZI_Transform.h"
#include "ZI_PickScene.h"

namespace {

constexpr float kPi = 3.14159265f;

// ZI_TransformObject takes a matrix and, separately, two scales, a rotation and a selected-only
// flag, and does not derive one from the other. Positions go through the matrix, while sizes,
// radii and stored angles follow the separate arguments, so a test has to pass values that belong
// together, or differ on purpose to show which argument drove a result.
class Transform : public zi_test::Scene {
protected:
    // Sets just the offsets and relies on a default DidMatrix being the identity, which the arc
    // test also depends on when it passes an untouched matrix.
    static DidMatrix Translate(float dx, float dy)
    {
        DidMatrix m;
        m.e = dx;
        m.f = dy;
        return m;
    }
    // The offsets stay zero, so this scales about the origin: a point at (1, 2) under Scale(2, 2)
    // lands on (2, 4).
    static DidMatrix Scale(float sx, float sy)
    {
        DidMatrix m;
        m.a = sx;
        m.d = sy;
        return m;
    }
    // How far a point lies from the ellipse of an arc: 0 on the curve.
    static double EllipseResidual(const ArcGeometry& g, const DidPoint& p)
    {
        const double dx = p.x - g.centre.x, dy = p.y - g.centre.y;
        // Turns the offset from the centre back by the arc's rotation, so that u and v run along
        // the ellipse's own axes and the axis-aligned equation applies.
        const double c = std::cos(g.rotation), s = std::sin(g.rotation);
        const double u = dx * c + dy * s, v = -dx * s + dy * c;
        // This is a relative error, not a distance in sheet units: a point 1% too far out along an
        // axis gives 1.01 * 1.01 - 1, about 0.02, whatever the radii. Both radii must be non-zero.
        return std::fabs((u * u) / (g.firstRadius * g.firstRadius) + (v * v) / (g.secondRadius * g.secondRadius) - 1.0);
    }
};

TEST_F(Transform, PointsAndLengthsBetweenSheetWorldAndDevice)
{
    // The scene's view maps world (x, y) to device (x, 100 - y).
    ZI_Sheet* scaled = NewSheet(ZI_SHEET_OVERLAY, 2.0f, 10.0f, 20.0f);
    DidPair out;
    // Scale comes first, then offset: 1 * 2 + 10 = 12 and 1 * 2 + 20 = 22.
    ASSERT_EQ(ZI_SheetToWorldPoint(scaled, &out, DidPair{1, 1}), ZI_OK);
    EXPECT_FLOAT_EQ(out.x, 12);
    EXPECT_FLOAT_EQ(out.y, 22);
    ASSERT_EQ(ZI_WorldToSheetPoint(scaled, &out, DidPair{12, 22}), ZI_OK);
    EXPECT_FLOAT_EQ(out.x, 1);
    EXPECT_FLOAT_EQ(out.y, 1);
    // Passes through world (12, 22), and the view then flips y: 100 - 22 = 78.
    ASSERT_EQ(ZI_SheetToDevicePoint(scaled, &out, DidPair{1, 1}), ZI_OK);
    EXPECT_FLOAT_EQ(out.x, 12);
    EXPECT_FLOAT_EQ(out.y, 78);
    ASSERT_EQ(ZI_DeviceToSheetPoint(scaled, &out, DidPair{12, 78}), ZI_OK);
    EXPECT_FLOAT_EQ(out.x, 1);
    EXPECT_FLOAT_EQ(out.y, 1);

    DidMatrix m;
    // The combined matrix has to agree with the step-by-step conversion above, so the same sheet
    // point must give the same device point.
    ASSERT_EQ(ZI_GetSheetToDeviceMatrix(window, scaled, &m), ZI_OK);
    const DidPair viaMatrix = DID_MatrixApply(m, 1, 1);
    EXPECT_FLOAT_EQ(viaMatrix.x, 12);
    EXPECT_FLOAT_EQ(viaMatrix.y, 78);

    float length = 0;
    // Lengths ignore the sheet's offsets and the y flip: 3 * 2 = 6, with a view scale of 1 at this
    // stage.
    ASSERT_EQ(ZI_SheetToDeviceLength(scaled, &length, 3), ZI_OK);
    EXPECT_FLOAT_EQ(length, 6);
    ASSERT_EQ(ZI_DeviceToSheetLength(scaled, &length, 6), ZI_OK);
    EXPECT_FLOAT_EQ(length, 3);
    ASSERT_EQ(ZI_SheetToWorldLength(scaled, &length, 3), ZI_OK);
    EXPECT_FLOAT_EQ(length, 6);

    // A view of 50 world units over 100 pixels: a = 2, c = 0, so 3 world units are 6 pixels.
    ZI_WindowProperties view{};
    view.viewWidth = 50;
    // The mask names the view width alone, so the zeros in the rest of the record are not applied.
    // The view's centre therefore stays at world (50, 50), which the point checks below rely on.
    ASSERT_EQ(ZI_PutWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    ASSERT_EQ(ZI_WorldToDeviceLength(window, &length, 3), ZI_OK);
    EXPECT_FLOAT_EQ(length, 6);
    ASSERT_EQ(ZI_DeviceToWorldLength(window, &length, 6), ZI_OK);
    EXPECT_FLOAT_EQ(length, 3);
    ASSERT_EQ(ZI_WorldToDevicePoint(window, &out, DidPair{50, 50}), ZI_OK);
    EXPECT_FLOAT_EQ(out.x, 50);
    EXPECT_FLOAT_EQ(out.y, 50);
    // The top right device corner is 50 pixels from the centre each way, which is 25 world units
    // at 2 pixels per unit. Device y runs downwards, so y = 0 is the upper edge and gives 50 + 25
    // = 75.
    ASSERT_EQ(ZI_DeviceToWorldPoint(window, &out, DidPair{100, 0}), ZI_OK);
    EXPECT_FLOAT_EQ(out.x, 75);
    EXPECT_FLOAT_EQ(out.y, 75);
}

TEST_F(Transform, ConversionErrors)
{
    DidPair out;
    EXPECT_EQ(ZI_WorldToDevicePoint(window, nullptr, DidPair{}), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_MISSING_ARGUMENT);
    // The default properties sheet belongs to no window.
    EXPECT_EQ(ZI_SheetToDevicePoint(ZI_GetDefaultSheet(), &out, DidPair{}), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    EXPECT_EQ(ZI_WorldToSheetPoint(window, &out, DidPair{}), ZI_FAIL);  // a window has no sheet
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    DidMatrix m;
    // A null sheet is reported as a bad object, whereas a null output pointer above counts as a
    // missing argument.
    EXPECT_EQ(ZI_GetSheetToDeviceMatrix(window, nullptr, &m), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
}

TEST_F(Transform, DefiningPointsPerType)
{
    ZI_Object* line = AddPolyline(sheet, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(ZI_GetPointCount(line), 5);
    // The address points into the object's own array, so a write through it changes the object.
    // Valid indices run from 0 to count - 1; index 5 of 5 points gives null.
    EXPECT_EQ(ZI_GetPointAddress(line, 4), &line->data.polyline.points[4]);
    EXPECT_EQ(ZI_GetPointAddress(line, 5), nullptr);
    EXPECT_EQ(ZI_GetPointAddress(line, -1), nullptr);

    ZI_Object* polygon = AddPolygon(sheet, 0, 0, 1, 6, 5);
    // Six sides give seven points because the first vertex is repeated at the end to close the
    // outline.
    EXPECT_EQ(ZI_GetPointCount(polygon), 7);
    ArcData arc{};
    arc.geometry.firstRadius = arc.geometry.secondRadius = 1;
    ZI_Object* a = Add(sheet, ZI_TYPE_ARC, &arc);
    EXPECT_EQ(ZI_GetPointCount(a), 3);
    EXPECT_EQ(ZI_GetPointAddress(a, 2), &a->data.arc.geometry.end);
    // A type without defining points answers -1 rather than 0, so callers must not use the count
    // as a size unchecked.
    EXPECT_EQ(ZI_GetPointCount(window), -1);
    EXPECT_EQ(ZI_GetPointAddress(window, 0), nullptr);

    PolygonData bare{};
    bare.sides = 3;
    bare.radius = 2;
    // Sides and radius must be set before this call, since the vertices are computed from them.
    // Three sides need four entries, and vertex 3 repeats vertex 0.
    ASSERT_EQ(ZI_AllocPolygonPoints(&bare), ZI_OK);
    EXPECT_FLOAT_EQ(bare.vertices[3].x, bare.vertices[0].x);
    // The record was never added to a sheet, so the test releases the vertices itself.
    DID_FreePolygon(&bare, 0);
    EXPECT_EQ(ZI_AllocPolygonPoints(nullptr), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_MISSING_ARGUMENT);
}

TEST_F(Transform, CellAndTileArraysIgnoreRotation)
{
    CellArrayData cells{};
    cells.q = DidPoint{10, 10, 0};
    cells.r = DidPoint{10, 0, 0};
    cells.s = DidPoint{0, 10, 0};
    ZI_Object* c = Add(sheet, ZI_TYPE_CELL_ARRAY, &cells);
    const DidMatrix shift = Translate(5, 7);
    // A non-zero rotation leaves the whole cell array untouched, the shift included, yet the call
    // still reports success. Callers cannot tell from the result that nothing moved.
    EXPECT_EQ(ZI_TransformObject(c, &shift, 1, 1, 0.5f, 0), ZI_OK);
    EXPECT_FLOAT_EQ(c->data.cellArray->q.x, 10);
    // With rotation 0 the same matrix is applied: q.x becomes 10 + 5 = 15, and the extent is
    // brought up to date with the corners, from (5, 7) to (15, 17).
    EXPECT_EQ(ZI_TransformObject(c, &shift, 1, 1, 0, 0), ZI_OK);
    EXPECT_FLOAT_EQ(c->data.cellArray->q.x, 15);
    EXPECT_FLOAT_EQ(c->data.cellArray->p.y, 7);
    EXPECT_FLOAT_EQ(c->data.cellArray->extent.x1, 5);
    EXPECT_FLOAT_EQ(c->data.cellArray->extent.y2, 17);
    // With selected only an unselected cell array stays.
    EXPECT_EQ(ZI_TransformObject(c, &shift, 1, 1, 0, 1), ZI_OK);
    EXPECT_FLOAT_EQ(c->data.cellArray->q.x, 15);

    TileArrayData tiles{};
    tiles.cellPath = 0;
    tiles.tilesPath = tiles.tilesLine = 1;
    tiles.cellsPerTilePath = 5;
    tiles.cellsPerTileLine = 3;
    tiles.imageOffsetPath = 2;
    tiles.imageOffsetLine = 1;
    tiles.cellSize1 = tiles.cellSize2 = 1;
    ZI_Object* t = Add(sheet, ZI_TYPE_TILE_ARRAY, &tiles);
    const DidMatrix twice = Scale(2, 3);
    EXPECT_EQ(ZI_TransformObject(t, &twice, 2, 3, 0.25f, 0), ZI_OK);
    EXPECT_EQ(t->data.tileArray->cellsPerTilePath, 5);
    // With cellPath 0 the path direction takes the first scale and the line direction the second:
    // 5 * 2 = 10 and 2 * 2 = 4 along the path, 3 * 3 = 9 and 1 * 3 = 3 along the line.
    EXPECT_EQ(ZI_TransformObject(t, &twice, 2, 3, 0, 0), ZI_OK);
    EXPECT_EQ(t->data.tileArray->cellsPerTilePath, 10);
    EXPECT_EQ(t->data.tileArray->imageOffsetPath, 4);
    EXPECT_EQ(t->data.tileArray->cellsPerTileLine, 9);
    EXPECT_EQ(t->data.tileArray->imageOffsetLine, 3);
    // Sizes beyond the integer range stop at its end.
    t->data.tileArray->cellsPerTilePath = 0x40000000;
    t->data.tileArray->imageOffsetPath = -0x40000000;
    const DidMatrix huge = Scale(8, 1);
    EXPECT_EQ(ZI_TransformObject(t, &huge, 8, 1, 0, 0), ZI_OK);
    EXPECT_EQ(t->data.tileArray->cellsPerTilePath, INT32_MAX);
    EXPECT_EQ(t->data.tileArray->imageOffsetPath, INT32_MIN);
}

TEST_F(Transform, ArcEndsStayOnTheEllipse)
{
    ArcData arc{};
    ArcGeometry& g = arc.geometry;
    g.centre = DidPoint{10, 10, 0};
    g.firstRadius = 4;
    g.secondRadius = 2;
    g.rotation = 0.3f;
    // Start and end at parameter angles 0.2 and 2.0 of the ellipse.
    auto at = [&](double t) {
        const double c = std::cos(g.rotation), s = std::sin(g.rotation);
        return DidPoint{static_cast<float>(g.firstRadius * std::cos(t) * c - g.secondRadius * std::sin(t) * s + 10),
                        static_cast<float>(g.secondRadius * std::sin(t) * c + g.firstRadius * std::cos(t) * s + 10), 0};
    };
    g.start = at(0.2);
    g.end = at(2.0);
    ZI_Object* a = Add(sheet, ZI_TYPE_ARC, &arc);
    ArcGeometry& ag = a->data.arc.geometry;

    // Scales 1 and no rotation: the ends go where the matrix puts them.
    const DidPoint start = ag.start;
    const DidMatrix shift = Translate(3, -1);
    ASSERT_EQ(ZI_TransformObject(a, &shift, 1, 1, 0, 0), ZI_OK);
    EXPECT_FLOAT_EQ(ag.start.x, start.x + 3);
    EXPECT_FLOAT_EQ(ag.start.y, start.y - 1);

    // Scale 2: both radii double and the ends stay on the curve.
    const DidMatrix twice = Scale(2, 2);
    ASSERT_EQ(ZI_TransformObject(a, &twice, 2, 2, 0, 0), ZI_OK);
    EXPECT_FLOAT_EQ(ag.firstRadius, 8);
    EXPECT_FLOAT_EQ(ag.secondRadius, 4);
    EXPECT_LT(EllipseResidual(ag, ag.start), 1e-4);
    EXPECT_LT(EllipseResidual(ag, ag.end), 1e-4);

    // A rotation is added and brought into [0, 2 pi); the ends are put on the rotated curve.
    const DidMatrix identity;
    // The matrix is the identity, so the change comes from the rotation argument alone: 0.3 + 2 pi
    // - 0.1 is 2 pi + 0.2, which wraps to 0.2.
    ASSERT_EQ(ZI_TransformObject(a, &identity, 1, 1, 2 * kPi - 0.1f, 0), ZI_OK);
    EXPECT_NEAR(ag.rotation, 0.2, 1e-4);
    EXPECT_LT(EllipseResidual(ag, ag.start), 1e-4);
    EXPECT_LT(EllipseResidual(ag, ag.end), 1e-4);

    // A full ellipse (coinciding ends) puts both ends at parameter 0.
    ArcData full{};
    full.geometry.centre = DidPoint{0, 0, 0};
    full.geometry.firstRadius = full.geometry.secondRadius = 1;
    full.geometry.start = full.geometry.end = DidPoint{1, 0, 0};
    ZI_Object* f = Add(sheet, ZI_TYPE_ARC, &full);
    // Parameter 0 on the doubled circle is (2, 0), and both ends must land there together; if they
    // drifted apart the full ellipse would turn into an arc.
    ASSERT_EQ(ZI_TransformObject(f, &twice, 2, 2, 0, 0), ZI_OK);
    EXPECT_FLOAT_EQ(f->data.arc.geometry.start.x, 2);
    EXPECT_FLOAT_EQ(f->data.arc.geometry.end.x, 2);
    EXPECT_FLOAT_EQ(f->data.arc.geometry.end.y, 0);
}

TEST_F(Transform, TextVectorsRotateAndNormalise)
{
    TextData text{};
    text.position = DidPoint{1, 1, 0};
    text.attributes.characterHeight = 1;
    text.attributes.upX = 0;
    text.attributes.upY = 2;  // not of length 1: the rotation makes it so
    text.attributes.baseX = 1;
    text.attributes.baseY = 0;
    ZI_Object* t = Add(sheet, ZI_TYPE_TEXT, &text);
    const DidMatrix shift = Translate(1, 0);
    // A quarter turn maps (x, y) to (-y, x), so up (0, 2) becomes (-1, 0) after normalising and
    // base (1, 0) becomes (0, 1). The position follows the matrix and is not turned: 1 + 1 = 2.
    ASSERT_EQ(ZI_TransformObject(t, &shift, 1, 1, kPi / 2, 0), ZI_OK);
    const TextAttributes& at = t->data.text.attributes;
    EXPECT_NEAR(at.upX, -1, 1e-6);
    EXPECT_NEAR(at.upY, 0, 1e-6);
    EXPECT_NEAR(at.baseX, 0, 1e-6);
    EXPECT_NEAR(at.baseY, 1, 1e-6);
    EXPECT_FLOAT_EQ(t->data.text.position.x, 2);
    EXPECT_FLOAT_EQ(at.characterHeight, 1);  // the height changes only with selected only

    // Selected only: an unselected position leaves the text as it is; a selected one moves and scales.
    const DidMatrix twice = Scale(2, 2);
    ASSERT_EQ(ZI_TransformObject(t, &twice, 2, 3, 0, 1), ZI_OK);
    EXPECT_FLOAT_EQ(t->data.text.position.x, 2);
    t->data.text.position.flag = ZI_POINT_SELECTED;
    // The unequal scales show that the height takes the second one: 1 * 3 = 3. The position takes
    // the matrix instead: 2 * 2 = 4.
    ASSERT_EQ(ZI_TransformObject(t, &twice, 2, 3, 0, 1), ZI_OK);
    EXPECT_FLOAT_EQ(t->data.text.position.x, 4);
    EXPECT_FLOAT_EQ(at.characterHeight, 3);
}

TEST_F(Transform, CalloutTextFollowsTheLeaderUnlessCentred)
{
    DidPoint leader[2] = {{0, 0, 0}, {10, 0, 0}};
    CalloutData callout{};
    callout.count = 2;
    callout.points = leader;
    // The field is a plain char pointer, hence the cast; writing through it to the literal would
    // be undefined.
    callout.string = const_cast<char*>("note");
    callout.textPosition = DidPoint{10, 0, 0};
    callout.text.characterHeight = 1;
    callout.text.upY = 1;
    callout.text.baseX = 1;
    ZI_Object* c = Add(sheet, ZI_TYPE_CALLOUT, &callout);
    CalloutData* d = c->data.callout;

    // Without centred text the text goes 0.3 heights beyond the leader's end, away from it.
    const DidMatrix shift = Translate(5, 0);
    // The leader's end moves from 10 to 15, and the text is placed from that end: 15 + 0.3 * 1 =
    // 15.3. Moving the old text position by the matrix would have given 15.
    ASSERT_EQ(ZI_TransformObject(c, &shift, 1, 1, 0, 0), ZI_OK);
    EXPECT_FLOAT_EQ(d->points[1].x, 15);
    EXPECT_NEAR(d->textPosition.x, 15.3, 1e-5);
    EXPECT_EQ(d->text.alignmentCode, 1);
    // A leader running left puts the text on its left (alignment 7).
    d->points[0] = DidPoint{30, 0, 0};
    // After the shift the leader runs from 35 to 20, so its direction points left and the offset
    // changes sign.
    ASSERT_EQ(ZI_TransformObject(c, &shift, 1, 1, 0, 0), ZI_OK);
    EXPECT_NEAR(d->textPosition.x, 20 - 0.3, 1e-5);
    EXPECT_EQ(d->text.alignmentCode, 7);

    // With the window's centre-text property the text moves with the matrix.
    ZI_WindowProperties p{};
    p.centreText = 1;
    ASSERT_EQ(ZI_PutWindowProperties(window, &p, ZI_WIN_PROP_CENTRE_TEXT), ZI_OK);
    // Placed well away from the leader so that the two rules give different answers: the matrix
    // yields 55, while following the leader's end at 25 would yield 24.7.
    d->textPosition = DidPoint{50, 50, 0};
    ASSERT_EQ(ZI_TransformObject(c, &shift, 1, 1, 0, 0), ZI_OK);
    EXPECT_FLOAT_EQ(d->textPosition.x, 55);
    EXPECT_FLOAT_EQ(d->textPosition.y, 50);
}

TEST_F(Transform, SelectedOnlyMovesSelectedPoints)
{
    ZI_Object* line = AddPolyline(sheet, {{0, 0, 0}, {1, 0, ZI_POINT_SELECTED}, {2, 0, 0}});
    const DidMatrix shift = Translate(0, 5);
    ASSERT_EQ(ZI_TransformObject(line, &shift, 1, 1, 0, 1), ZI_OK);
    EXPECT_FLOAT_EQ(line->data.polyline.points[0].y, 0);
    EXPECT_FLOAT_EQ(line->data.polyline.points[1].y, 5);
    EXPECT_FLOAT_EQ(line->data.polyline.points[2].y, 0);
    // The object's own extent is recomputed at once to take in the moved point, whereas the
    // sheet's extent is marked stale.
    EXPECT_FLOAT_EQ(line->data.polyline.extent.y2, 5);
    EXPECT_NE(sheet->flags & ZI_FLAG_EXTENT_STALE, 0);
}

TEST_F(Transform, PolygonsKeepVertexFlags)
{
    ZI_Object* p = AddPolygon(sheet, 0, 0, 1, 4, 5);
    p->data.polygon.vertices[2].flag = ZI_POINT_SELECTED;
    const DidMatrix m = Scale(3, 3);
    // The radius takes the scale and the rotation is added to the stored 0. Vertex positions must
    // match both, while each flag stays with its index, so a selection survives the
    // transformation.
    ASSERT_EQ(ZI_TransformObject(p, &m, 3, 3, 0.5f, 0), ZI_OK);
    EXPECT_FLOAT_EQ(p->data.polygon.radius, 3);
    EXPECT_FLOAT_EQ(p->data.polygon.rotation, 0.5f);
    EXPECT_EQ(p->data.polygon.vertices[2].flag, ZI_POINT_SELECTED);
    EXPECT_EQ(p->data.polygon.vertices[1].flag, 0);
    EXPECT_NEAR(std::hypot(p->data.polygon.vertices[0].x, p->data.polygon.vertices[0].y), 3, 1e-5);
}

TEST_F(Transform, SymbolScalesAndRotation)
{
    SymbolInstanceData symbol{};
    symbol.position = DidPoint{1, 2, 0};
    const float geometry[3] = {1.0f, 2.0f, 0.5f};
    std::memcpy(symbol.geometry, geometry, sizeof geometry);
    ZI_Object* s = Add(sheet, ZI_TYPE_SYMBOL_INSTANCE, &symbol);
    const DidMatrix m = Scale(2, 2);
    // The first two floats are scales and take one factor each: 1 * 2 = 2 and 2 * 3 = 6. The third
    // is an angle: 0.5 + 6 = 6.5, which exceeds 2 pi and wraps to about 0.217.
    ASSERT_EQ(ZI_TransformObject(s, &m, 2, 3, 6.0f, 0), ZI_OK);
    float after[3];
    std::memcpy(after, s->data.symbolInstance.geometry, sizeof after);
    EXPECT_FLOAT_EQ(after[0], 2);
    EXPECT_FLOAT_EQ(after[1], 6);
    EXPECT_NEAR(after[2], 6.5 - 2 * kPi, 1e-5);
    EXPECT_FLOAT_EQ(s->data.symbolInstance.position.y, 4);
}

TEST_F(Transform, ContainersAndRecordsItDoesNotHandle)
{
    ZI_Sheet* hotspots = NewSheet(ZI_SHEET_HOTSPOT);
    ZI_Object* h = AddHotspot(hotspots, 1);
    AddLine(h, 0, 0, 1, 1);
    AddLine(sheet, 0, 0, 2, 2);
    const DidMatrix m = Translate(10, 0);
    // Passing the window reaches the objects on its sheets, including the line nested inside the
    // hotspot. The hotspot's extent has to follow its child, from x = 0 to 10.
    ASSERT_EQ(ZI_TransformObject(window, &m, 1, 1, 0, 0), ZI_OK);
    EXPECT_FLOAT_EQ(h->data.hotspot.extent.x1, 10);
    EXPECT_FLOAT_EQ(sheet->objects.first->data.polyline.points[1].x, 12);

    ZI_Transform* transform = window->transforms.first;
    // A transform record is not something this call can move, and it says so with a failure,
    // unlike the rotated cell array, which is skipped with success.
    EXPECT_EQ(ZI_TransformObject(transform, &m, 1, 1, 0, 0), ZI_FAIL);
    EXPECT_EQ(ZI_TransformObject(sheet, nullptr, 1, 1, 0, 0), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_MISSING_ARGUMENT);
}

TEST_F(Transform, SheetScaleIsBakedIntoObjects)
{
    ZI_Sheet* scaled = NewSheet(ZI_SHEET_OVERLAY, 2.0f, 1.0f, 0.0f);
    ZI_Object* line = AddLine(scaled, 1, 1, 2, 2);
    // The sheet's scale and offset go into the stored coordinates: x is 1 * 2 + 1 = 3 for the
    // first point, and y is 2 * 2 + 0 = 4 for the second.
    ASSERT_EQ(ZI_ApplySheetScaleToObjects(scaled, line), ZI_OK);
    EXPECT_FLOAT_EQ(line->data.polyline.points[0].x, 3);
    EXPECT_FLOAT_EQ(line->data.polyline.points[1].y, 4);
    // A sheet of scale 1 without offset changes nothing.
    ZI_Object* other = AddLine(sheet, 1, 1, 2, 2);
    ASSERT_EQ(ZI_ApplySheetScaleToObjects(sheet, other), ZI_OK);
    EXPECT_FLOAT_EQ(other->data.polyline.points[0].x, 1);
}

TEST(TransformGeometry, PolygonRotationPutsAVertexOnThePoint)
{
    // Starts at a value that is not the expected answer, so a call that succeeds without writing
    // the angle is caught.
    float angle = -1;
    ASSERT_EQ(ZI_PolygonRotation(DidPair{0, 0}, DidPair{5, 0}, 4, &angle), ZI_OK);
    EXPECT_NEAR(angle, kPi / 4, 1e-6);
    PolygonData square{};
    square.sides = 4;
    square.radius = 5;
    square.rotation = angle;
    // Room for four vertices and the closing one.
    DidPoint vertices[5];
    // This function reports success as 1, so the check does not use ZI_OK.
    ASSERT_EQ(DID_RegularPolygonPoints(vertices, &square), 1);
    bool onPoint = false;
    // Accepts a match at any index, since the rule under test is that some vertex meets the point,
    // not which one.
    for (const DidPoint& v : vertices) onPoint = onPoint || (std::fabs(v.x - 5) < 1e-4 && std::fabs(v.y) < 1e-4);
    EXPECT_TRUE(onPoint);
    // Zero sides leave no angle between vertices to work with, so the call fails.
    EXPECT_EQ(ZI_PolygonRotation(DidPair{0, 0}, DidPair{5, 0}, 0, &angle), ZI_FAIL);
}

}  // namespace
