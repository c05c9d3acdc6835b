// A small scene for the picking, search and undo tests: an open toolkit, one window whose view
// maps world (x, y) to device (x, 100 - y), sheets and primitives made through the toolkit, and
// a region table of plain polygons in place of the window system's regions (the tests judge the
// toolkit's decisions, not the window system's pixel rules).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Draw.h"
#include "did/draw/DID_Region.h"
#include "toolkit/ZI_Toolkit.h"

namespace zi_test {

// ---- polygon regions ----

inline RegionRecord* NewPolygon(std::vector<float> points)
{
    auto* r = new RegionRecord{};
    r->pointCount = static_cast<int32_t>(points.size() / 2);
    r->points = std::move(points);
    return r;
}

// Even-odd test of a point against the polygon of a record.
inline bool Inside(const RegionRecord* r, double x, double y)
{
    bool in = false;
    const int n = r->pointCount;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = r->points[2 * i], yi = r->points[2 * i + 1];
        const double xj = r->points[2 * j], yj = r->points[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

inline std::vector<float> Through(const DidMatrix* m, const DidPoint* points, int count)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        const DidPair p = DID_MatrixApply(m ? *m : DID_IdentityMatrix(), points[i].x, points[i].y);
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

// The outline of a polyline: a band one unit wide for a straight line, else its polygon.
inline RegionRecord* PolylineRegion(const PolylineData* line, const DidMatrix* m)
{
    std::vector<float> p = Through(m, line->points, line->count);
    if (p.size() < 4) return nullptr;
    if (RGN_IsStraightLine(p.data(), line->count, 1.0f)) {
        const float x0 = p[0], y0 = p[1], x1 = p[p.size() - 2], y1 = p[p.size() - 1];
        const float nx = y0 - y1, ny = x1 - x0, len = std::hypot(nx, ny);
        p = {x0, y0, x1, y1, x1 + nx / len, y1 + ny / len, x0 + nx / len, y0 + ny / len};
    }
    return NewPolygon(std::move(p));
}

inline RegionRecord* BoxRegion(const DidRect& e, const DidMatrix* m)
{
    const DidPoint corners[4] = {{e.x1, e.y1, 0}, {e.x1, e.y2, 0}, {e.x2, e.y2, 0}, {e.x2, e.y1, 0}};
    return NewPolygon(Through(m, corners, 4));
}

inline RegionRecord* ArcRegion(const ArcData* arc, const DidMatrix* m)
{
    const ArcGeometry& g = arc->geometry;
    const DidPair sv{g.start.x - g.centre.x, g.start.y - g.centre.y};
    const DidPair ev{g.end.x - g.centre.x, g.end.y - g.centre.y};
    DidPair* points = nullptr;
    int count = 0;
    DID_ArcToPoints(DidPair{g.centre.x, g.centre.y}, g.firstRadius, g.secondRadius, &sv, &ev, g.rotation,
                    g.closeType, 14.0f * std::fmax(g.firstRadius, g.secondRadius), &points, &count, m);
    std::vector<float> p;
    for (int i = 0; i < count; ++i) {
        p.push_back(points[i].x);
        p.push_back(points[i].y);
    }
    DID_Free(points, __FILE__, __LINE__);
    return NewPolygon(std::move(p));
}

inline int RectIn(const RegionRecord* r, float x, float y, float w, float h)
{
    const int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
    const int right = left + static_cast<int>(std::lround(std::fabs(w))) - 1;
    const int bottom = top + static_cast<int>(std::lround(std::fabs(h))) - 1;
    bool any = false;
    for (int py = top; py <= bottom && !any; ++py)
        for (int px = left; px <= right && !any; ++px) any = Inside(r, px + 0.5, py + 0.5);
    if (!any) return RGN_RECT_OUTSIDE;
    const bool all = Inside(r, left + 0.5, top + 0.5) && Inside(r, right + 0.5, top + 0.5) &&
                     Inside(r, left + 0.5, bottom + 0.5) && Inside(r, right + 0.5, bottom + 0.5);
    return all ? RGN_RECT_INSIDE : RGN_RECT_PARTLY;
}

// Counts the regions made and freed, so that a test can see that none is left behind.
inline int& LiveRegions()
{
    static int live = 0;
    return live;
}

// Counts the regions made, so that a test can see that a decision needed no region.
inline int& MadeRegions()
{
    static int made = 0;
    return made;
}

inline RegionRecord* Counted(RegionRecord* r)
{
    if (r) {
        ++LiveRegions();
        ++MadeRegions();
    }
    return r;
}

inline void InstallPolygonRegions()
{
    RegionFunctionTable& t = RGN_Table();
    t = RegionFunctionTable{};
    t.PolylineRegion = [](const PolylineData* l, const DidMatrix* m) { return Counted(PolylineRegion(l, m)); };
    t.ArcRegion = [](const ArcData* a, const DidMatrix* m) { return Counted(ArcRegion(a, m)); };
    t.TextRegion = [](const TextData* d, const DidMatrix* m) { return Counted(BoxRegion(d->extent, m)); };
    t.CellArrayRegion = [](const CellArrayData* d, const DidMatrix* m) { return Counted(BoxRegion(d->extent, m)); };
    t.TileArrayRegion = [](const TileArrayData* d, const DidMatrix* m) { return Counted(BoxRegion(d->extent, m)); };
    t.CalloutRegion = [](const CalloutData* d, const DidMatrix* m) { return Counted(BoxRegion(d->extent, m)); };
    t.PolygonRegion = [](const float* p, int n, int) { return Counted(NewPolygon(std::vector<float>(p, p + 2 * n))); };
    t.RectInRegion = RectIn;
    t.FreeRegion = [](RegionRecord*) { --LiveRegions(); };
}

// ---- the scene ----

class Scene : public ::testing::Test {
protected:
    ZI_Window* window = nullptr;
    ZI_Sheet* sheet = nullptr;

    void SetUp() override
    {
        saved_ = RGN_Table();
        InstallPolygonRegions();
        LiveRegions() = 0;
        MadeRegions() = 0;
        ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
        ASSERT_EQ(ZI_NewWindow(&window), ZI_OK);
        ZI_WindowProperties view{};
        view.viewWidth = 100.0f;
        view.viewCentreX = 50.0f;
        view.viewCentreY = 50.0f;
        view.pixelWidth = 100;
        view.pixelHeight = 100;
        ASSERT_EQ(ZI_PutWindowProperties(window, &view,
                                         ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH |
                                             ZI_WIN_PROP_PIXEL_HEIGHT),
                  ZI_OK);
        sheet = NewSheet(ZI_SHEET_BASE);
    }
    void TearDown() override
    {
        ZI_ToolkitClose();
        EXPECT_EQ(LiveRegions(), 0);
        RGN_Table() = saved_;
    }

    ZI_Sheet* NewSheet(int32_t type, float scale = 1.0f, float ox = 0.0f, float oy = 0.0f)
    {
        ZI_SheetProperties p{};
        p.sheetType = type;
        p.scale = scale;
        p.xOffset = ox;
        p.yOffset = oy;
        p.visible = 1;
        ZI_Sheet* s = nullptr;
        EXPECT_EQ(ZI_CreateSheet(window, nullptr, &p, &s), ZI_OK);
        return s;
    }

    // A polyline through the points, copied into the container; style is the fill's interior style.
    static ZI_Object* AddPolyline(void* container, std::vector<DidPoint> points, int32_t style = 5)
    {
        PolylineData d{};
        d.kind = 0;
        d.count = static_cast<int32_t>(points.size());
        d.points = points.data();
        d.line.lineType = 1;
        d.fill.interiorStyle = style;
        ZI_Object* o = nullptr;
        EXPECT_EQ(ZI_CreatePolyline(container, &d, &o), ZI_OK);
        return o;
    }
    static ZI_Object* AddLine(void* container, float x1, float y1, float x2, float y2)
    {
        return AddPolyline(container, {{x1, y1, 0}, {x2, y2, 0}});
    }
    // An object of the type made from a record the toolkit copies.
    static ZI_Object* Add(void* container, int32_t type, void* record, ZI_Object* after = nullptr, bool atEnd = true)
    {
        ToolkitState* state = ZI_GetState();
        ZI_List<ZI_Object>* list = ZI_GetObjectList(container);
        ZI_Object* o = nullptr;
        EXPECT_EQ(ZI_CreateObject(&o, 0, state->objectTable, state->objectPool, container, type,
                                  atEnd ? list->last : after, nullptr, record, 1, 1),
                  ZI_OK);
        return o;
    }
    // A regular polygon with its vertices made.
    static ZI_Object* AddPolygon(void* container, float cx, float cy, float radius, int32_t sides, int32_t style)
    {
        PolygonData d{};
        d.centre = DidPoint{cx, cy, 0};
        d.radius = radius;
        d.sides = sides;
        d.fill.interiorStyle = style;
        return Add(container, ZI_TYPE_POLYGON, &d);
    }
    static ZI_Object* AddHotspot(ZI_Sheet* s, int32_t active)
    {
        ToolkitState* state = ZI_GetState();
        HotspotInfo info{};
        info.active = active;
        ZI_Object* h = nullptr;
        EXPECT_EQ(ZI_CreateObject(&h, 0, state->objectTable, state->objectPool, s, ZI_TYPE_HOTSPOT, s->objects.last,
                                  s->hotspots.last, &info, 1, 1),
                  ZI_OK);
        return h;
    }

private:
    RegionFunctionTable saved_{};
};

}  // namespace zi_test
