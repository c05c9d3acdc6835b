// The primitives drawn onto the current DC: polygons and polylines, polygon sets with per-edge
// visibility, polymarkers, elliptical arcs, stroke-font glyphs, background rectangles, extent
// boxes and point marks. The pen, brush and mode were selected before (the fill-attribute and
// pen operations); the pen-set and brush-set flags say whether to stroke, fill or both.
#include "did/didw/DIDW_Driver.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "did/draw/DID_Draw.h"
#include "did/draw/DID_Transform.h"
#include "did/draw/FNT_Font.h"
#include "foundation/ERR_Error.h"

// Degrees in one radian, for turning arc angles into the whole degrees that DidCosSinTable is
// indexed by.
static constexpr double _DIDW_DegPerRad = 57.29577951308232;

// Gives the point and kind arrays the same length, so one index serves both. Resizing may move the
// storage, so a pointer into `scratch` must be taken after this call, and one from before it is no
// longer valid.
bool DIDW_ReserveScratch(DidwDriverRecord* record, size_t count)
{
    try {
        record->scratch.resize(count);
        record->kinds.resize(count);
    } catch (const std::exception&) {  // no memory, or more points than a vector can hold
        DID_SetError(DID_ERR_TOO_MANY);
        return false;
    }
    return true;
}

// The record of a drawing call with a current DC; 4006 without a record.
static DidwDriverRecord* _DIDW_Drawing(DidDevice* device)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return nullptr;
    return record->currentDC ? record : nullptr;
}

// Draws the first `count` entries of `scratch` as `kinds` directs. When GDI's PolyDraw fails, the
// same figures are drawn with single moves and lines. A count of 0 is valid: DIDW_DrawMarkers
// arrives with it when its markers were drawn as arcs.
int DIDW_PolyDraw(DidwDriverRecord* record, int count)
{
    const HDC dc = record->currentDC;
    if (count <= 0) return DID_OK;
    if (PolyDraw(dc, record->scratch.data(), record->kinds.data(), count)) return DID_OK;
    POINT start{0, 0};
    for (int i = 0; i < count; ++i) {
        const POINT p = record->scratch[size_t(i)];
        switch (record->kinds[size_t(i)]) {
        case PT_MOVETO:
            // The start of the figure is remembered because LineTo has no closing form: a
            // close-figure entry needs a second line back to this point.
            start = p;
            MoveToEx(dc, p.x, p.y, nullptr);
            break;
        case PT_LINETO: LineTo(dc, p.x, p.y); break;
        case PT_LINETO | PT_CLOSEFIGURE:
            LineTo(dc, p.x, p.y);
            LineTo(dc, start.x, start.y);
            break;
        // Curve kinds are passed over here; the callers in these primitives store only moves and
        // lines.
        default: break;
        }
    }
    return DID_OK;
}

// True when the points lie on one line (or there are two of them).
static bool _DIDW_Degenerate(const POINT* p, int count)
{
    if (count == 2) return true;
    if (count < 2) return true;
    // Leading copies of the first point are skipped, because a direction of length zero would make
    // each cross product 0 and any shape look like a line.
    int second = 1;
    while (second < count && p[second].x == p[0].x && p[second].y == p[0].y) ++second;
    if (second >= count) return true;
    const double ax = double(p[second].x) - p[0].x, ay = double(p[second].y) - p[0].y;
    for (int i = second + 1; i < count; ++i) {
        // The cross product is 0 for a point on the line through the first two distinct points.
        // For (0,0), (10,0), (5,1) it is 1 * 10 - 5 * 0 = 10, so the shape has area. The inputs
        // are whole pixels, so a point off the line gives at least 1, and doubles keep the
        // products from overflowing an int.
        const double cross = (double(p[i].y) - p[0].y) * ax - (double(p[i].x) - p[0].x) * ay;
        if (std::fabs(cross) >= 1e-7) return false;
    }
    return true;
}

// Fills points with the DC's brush through a region, so the outline is left to the pen.
static void _DIDW_PaintPolygon(HDC dc, const POINT* points, int count)
{
    // The region takes the DC's own fill mode, so an outline that crosses itself is filled by the
    // rule selected there.
    const HRGN region = CreatePolygonRgn(points, count, GetPolyFillMode(dc));
    if (!region) return;
    PaintRgn(dc, region);
    DeleteObject(region);
}

// A fill without area drawn as a line: the edge pen is null then, so the line takes a one-pixel
// pen of the fill colour (the current colour) for this one call.
static void _DIDW_FillColourLine(HDC dc, COLORREF colour, const POINT* points, int count)
{
    // Width 0 gives a pen of one pixel under every mapping mode.
    const HPEN pen = CreatePen(PS_SOLID, 0, colour);
    const HGDIOBJ old = pen ? SelectObject(dc, pen) : nullptr;
    Polyline(dc, points, count);
    // The old pen goes back before the new one is deleted, since GDI does not free a pen that is
    // still selected.
    if (old) SelectObject(dc, old);
    if (pen) DeleteObject(pen);
}

// Maps the points to device pixels, fills them if a brush is set, and then strokes. Kind 1 means
// separate segments, kind 2 a closed polygon, and another kind an open polyline.
int DIDW_FillPolygon(DidDevice* device, const DidPoint* points, int count, int kind, int /*interiorStyle*/,
                     int edgeVisible, int /*flag*/)
{
    DidwDriverRecord* record = _DIDW_Drawing(device);
    if (!record) return DID_FAIL;
    if (!points || count < 1) return DID_OK;
    // One more point for the closing edge of a polygon outline.
    if (!DIDW_ReserveScratch(record, size_t(count) + 1)) return DID_FAIL;
    POINT* scratch = record->scratch.data();
    const DidMatrix& m = DID_CurrentMatrix(device);
    for (int i = 0; i < count; ++i) scratch[i] = DIDW_ToDevice(m, points[i].x, points[i].y);
    const HDC dc = record->currentDC;
    // The fill comes before the outline, so that the edge stays on top. A shape without area would
    // vanish in a region fill, so it becomes a line instead, unless a visible edge will draw that
    // line anyway.
    if (record->brushSet) {
        if (!_DIDW_Degenerate(scratch, count))
            _DIDW_PaintPolygon(dc, scratch, count);
        else if (edgeVisible != 1)
            _DIDW_FillColourLine(dc, record->currentColor, scratch, count);
    }
    if (kind == 1) {
        // Points are taken two by two as separate segments, and an odd last point is dropped: 5
        // points give 2 segments. This branch returns before the pen flag is looked at.
        const int pairs = count / 2;
        for (int i = 0; i < 2 * pairs; ++i) record->kinds[size_t(i)] = (i % 2) ? PT_LINETO : PT_MOVETO;
        return DIDW_PolyDraw(record, 2 * pairs);
    }
    if (record->penSet) {
        // The closing point uses the extra slot reserved above. A triangle with 3 distinct points
        // becomes 4; if the last point already falls on the same pixel as the first, nothing is
        // added.
        int n = count;
        // A polygon's outline is closed: CGM polygons need not repeat their first point.
        if (kind == 2 && count > 2 && (scratch[count - 1].x != scratch[0].x || scratch[count - 1].y != scratch[0].y))
            scratch[n++] = scratch[0];
        Polyline(dc, scratch, n);
    }
    return DID_OK;
}

// Turns points with edge flags into moves and lines for DIDW_PolyDraw. The flag of a point
// describes the edge that leaves it: 2 and 4 draw it, and 3 and 4 also end the figure. A square
// with flags 2, 1, 2, 4 becomes move, line, move, line and a closing line, so the edge from the
// second to the third point is not drawn.
int DIDW_DrawPolygonSet(DidDevice* device, const PolylineData* polyline, int /*flag*/)
{
    DidwDriverRecord* record = _DIDW_Drawing(device);
    if (!record) return DID_FAIL;
    if (!polyline || !polyline->points || polyline->count < 1) return DID_OK;
    const int count = polyline->count;
    // Each point may end a figure and so add one closing point, hence twice the count.
    if (!DIDW_ReserveScratch(record, size_t(count) * 2)) return DID_FAIL;
    int n = 0;
    bool figureStart = true;
    POINT first{0, 0};
    int previousFlag = 2;
    for (int i = 0; i < count; ++i) {
        const POINT p = DIDW_ToDevice(device, polyline->points[i].x, polyline->points[i].y);
        // Without flags each edge is visible and no figure ends, so the points form one open run.
        const int flag = polyline->edgeFlags ? polyline->edgeFlags[i] : 2;
        record->scratch[size_t(n)] = p;
        if (figureStart) {
            record->kinds[size_t(n)] = PT_MOVETO;
            first = p;
            figureStart = false;
        } else {
            // The kind of an entry says how it is reached, so it depends on the flag of the point
            // before it, not on its own.
            record->kinds[size_t(n)] = (previousFlag == 2 || previousFlag == 4) ? PT_LINETO : PT_MOVETO;
        }
        ++n;
        if (flag == 3 || flag == 4) {
            // The closing point is the figure's first point itself: a plain line to it (or a
            // move). A close-figure bit would close back to the last move, which after an
            // invisible edge is another vertex, and draw an edge the set does not have.
            record->scratch[size_t(n)] = first;
            record->kinds[size_t(n)] = flag == 4 ? BYTE(PT_LINETO) : BYTE(PT_MOVETO);
            ++n;
            figureStart = true;
        }
        previousFlag = flag;
    }
    const HDC dc = record->currentDC;
    if (record->brushSet) {
        // The fill uses all the points, including those behind invisible edges, because hidden
        // edges still bound the area. The null pen keeps Polygon from outlining it; the visible
        // edges are drawn afterwards from the kinds.
        const LOGBRUSH brush{BS_SOLID, 0, 0};
        HPEN nullPen = ExtCreatePen(PS_GEOMETRIC | PS_NULL, 1, &brush, 0, nullptr);
        if (!nullPen) nullPen = CreatePen(PS_NULL, 1, 0);
        const HGDIOBJ old = nullPen ? SelectObject(dc, nullPen) : nullptr;
        Polygon(dc, record->scratch.data(), n);
        if (old) SelectObject(dc, old);
        if (nullPen) DeleteObject(nullPen);
    }
    if (record->penSet) DIDW_PolyDraw(record, n);
    return DID_OK;
}

// Appends one stroke (move to, line to) to the scratch points.
static void _DIDW_Stroke(DidwDriverRecord* record, int* n, POINT a, POINT b)
{
    // Nothing is checked here: the caller must have reserved room for two more entries.
    record->scratch[size_t(*n)] = a;
    record->kinds[size_t(*n)] = PT_MOVETO;
    record->scratch[size_t(*n) + 1] = b;
    record->kinds[size_t(*n) + 1] = PT_LINETO;
    *n += 2;
}

// Type 1 is a dot, 2 a plus, 3 a plus and a cross together, 4 a circle and 5 a cross. Dots and
// circles are drawn at once with Arc, while the strokes of the others are collected and drawn in
// one DIDW_PolyDraw at the end. Other types draw nothing and still succeed.
int DIDW_DrawMarkers(DidDevice* device, const PolymarkerData* markers, float sizeFactor, int /*flag*/)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (!record->currentDC || !markers || !markers->points || markers->count < 1) return DID_OK;
    const int type = markers->marker.markerType;
    if (type < 1 || type > 5) return DID_OK;
    const DidMatrix& m = DID_CurrentMatrix(device);
    const double scale = double(m.a) + m.c;
    const double size = markers->marker.markerSize, h = size / 2.0;
    const bool scaled = markers->marker.sizeMode == 1;
    // Half the marker's size in pixels for scaled markers, with `sizeFactor` as a percentage.
    // Factor 50, scale 2 and size 10 give 50 * 0.01 * 2 * 5 = 5.
    const int deviceHalf = static_cast<int>(std::trunc(sizeFactor * 0.01 * scale * h));
    // Type 3 needs the most room: four strokes of two points each, so 8 entries for a marker.
    if (!DIDW_ReserveScratch(record, size_t(markers->count) * 8)) return DID_FAIL;
    const HDC dc = record->currentDC;
    int n = 0;
    for (int i = 0; i < markers->count; ++i) {
        const double x = markers->points[i].x, y = markers->points[i].y;
        const POINT c = DIDW_ToDevice(device, x, y);
        if (type == 1) {
            // Arc draws the complete ellipse when its start and end points are the same; the
            // circle below relies on this as well.
            Arc(dc, c.x - 1, c.y - 1, c.x + 1, c.y + 1, c.x, c.y, c.x, c.y);
            continue;
        }
        if (type == 4) {
            const double diameter = scaled ? sizeFactor * 0.01 * scale * size : DIDW_Round(scale * size);
            const int r = static_cast<int>(std::trunc(diameter)) / 2;
            Arc(dc, c.x - r, c.y - r, c.x + r, c.y + r, c.x + r, c.y, c.x + r, c.y);
            continue;
        }
        const int d = deviceHalf;
        if (type == 2 || type == 3) {
            // Scaled markers are offset in device pixels and stay upright whatever the matrix. The
            // others are offset in drawing units before the mapping, so they turn and stretch with
            // the drawing.
            if (scaled) {
                _DIDW_Stroke(record, &n, POINT{c.x, c.y - d}, POINT{c.x, c.y + d});
                _DIDW_Stroke(record, &n, POINT{c.x - d, c.y}, POINT{c.x + d, c.y});
            } else {
                _DIDW_Stroke(record, &n, DIDW_ToDevice(device, x, y + h), DIDW_ToDevice(device, x, y - h));
                _DIDW_Stroke(record, &n, DIDW_ToDevice(device, x + h, y), DIDW_ToDevice(device, x - h, y));
            }
        }
        if (type == 5 || type == 3) {
            if (scaled) {
                _DIDW_Stroke(record, &n, POINT{c.x + d, c.y - d}, POINT{c.x - d, c.y + d});
                _DIDW_Stroke(record, &n, POINT{c.x - d, c.y - d}, POINT{c.x + d, c.y + d});
            } else {
                _DIDW_Stroke(record, &n, DIDW_ToDevice(device, x + h, y + h), DIDW_ToDevice(device, x - h, y - h));
                _DIDW_Stroke(record, &n, DIDW_ToDevice(device, x - h, y + h), DIDW_ToDevice(device, x + h, y - h));
            }
        }
    }
    return DIDW_PolyDraw(record, n);
}

// Picks the angle in whole degrees between the points of an arc from its diameter in pixels. About
// 180 / d degrees keeps a chord near 1.5 pixels, and larger values are lowered to a round step.
// Diameter 10 gives 18 and so 15, diameter 40 gives 4, and diameter 200 gives 0, which becomes the
// minimum of 1.
int DIDW_ArcStep(double diameter)
{
    // The limit keeps the conversion to int in range for very large diameters.
    const int d = static_cast<int>(std::min(std::trunc(std::fabs(diameter)), 1e9));
    if (d < 3) return 90;
    const int a = 180 / d;
    if (a >= 91) return 90;
    if (a >= 61) return 60;
    if (a >= 46) return 45;
    if (a >= 31) return 30;
    if (a >= 16) return 15;
    if (a >= 11) return 10;
    if (a >= 6) return 5;
    if (a >= 1) return a;
    return 1;
}

// Draws an elliptical arc as a polyline. The two half axes are rotated and mapped to device space
// once, and each point is then centre + cos * u + sin * v, which holds for any rotation or skew in
// the matrix.
int DIDW_DrawArc(DidDevice* device, const ArcData* arc, int /*flag*/)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (!record->currentDC || !arc) return DID_FAIL;
    const ArcGeometry& g = arc->geometry;
    const DidPair startVector{g.start.x - g.centre.x, g.start.y - g.centre.y};
    const DidPair endVector{g.end.x - g.centre.x, g.end.y - g.centre.y};
    float thetaStart = 0, thetaEnd = 0;
    DID_ArcAngles(startVector, endVector, g.rotation, g.firstRadius, g.secondRadius, &thetaStart, &thetaEnd);
    const DidMatrix& m = DID_CurrentMatrix(device);
    const double ux0 = std::cos(g.rotation) * g.firstRadius, uy0 = std::sin(g.rotation) * g.firstRadius;
    const double vx0 = -std::sin(g.rotation) * g.secondRadius, vy0 = std::cos(g.rotation) * g.secondRadius;
    // The axes are directions, so they take only the linear part of the matrix. The centre is a
    // position and also takes the offset e, f.
    const double ux = m.a * ux0 + m.c * uy0, uy = m.b * ux0 + m.d * uy0;
    const double vx = m.a * vx0 + m.c * vy0, vy = m.b * vx0 + m.d * vy0;
    const double cx = m.a * double(g.centre.x) + m.c * double(g.centre.y) + m.e;
    const double cy = m.b * double(g.centre.x) + m.d * double(g.centre.y) + m.f;
    int step = DIDW_ArcStep(std::max(std::fabs(2 * ux), std::fabs(2 * uy)));
    double sweep = (double(thetaEnd) - thetaStart) * _DIDW_DegPerRad;
    // An arc that passes through angle 0 has an end below its start: from 350 to 10 degrees the
    // difference is -340, which becomes a sweep of 20.
    if (sweep < 0) sweep += 360.0;
    const int n = static_cast<int>(std::trunc(sweep));
    auto at = [&](double c, double s) {
        return POINT{DIDW_Round(cx + c * ux + s * vx), DIDW_Round(cy + c * uy + s * vy)};
    };
    // Both ends are computed from the exact angles, not from the whole-degree table, so the arc
    // meets its given end points.
    const POINT first = at(std::cos(thetaStart), std::sin(thetaStart));
    const POINT last = at(std::cos(thetaEnd), std::sin(thetaEnd));
    const HDC dc = record->currentDC;
    // A sweep shorter than one step is a single line. Past this point n is at least `step`, so k
    // is at least 1 and the division by k is valid.
    if (step > n) {
        const POINT line[2] = {first, last};
        Polyline(dc, line, 2);
        return DID_OK;
    }
    const int k = n / step;
    // The step is widened to spread the remainder over the k points. With n 100 and step 15, k is
    // 6 and the step becomes 16, so the last table point lies at 96 degrees and the exact end
    // follows.
    if (step > 1) step = n / k;
    // At most k + 4 points are stored: the two ends, the k between them and two for closing.
    if (!DIDW_ReserveScratch(record, size_t(k) + 5)) return DID_FAIL;
    POINT* p = record->scratch.data();
    int count = 0;
    p[count++] = first;
    const int base = static_cast<int>(std::trunc(double(thetaStart) * _DIDW_DegPerRad));
    for (int j = 1; j <= k; ++j) {
        // The double remainder brings negative angles into the table: -30 becomes 330.
        const DidCosSin& cs = DidCosSinTable[((base + j * step) % 360 + 360) % 360];
        p[count++] = at(cs.cos, cs.sin);
    }
    p[count++] = last;
    // Close type 1 goes through the centre and makes a pie slice; type 2 goes straight back to the
    // start and makes a chord segment. Another type leaves the outline open, though a fill still
    // closes it.
    if (g.closeType == 1) {
        p[count++] = POINT{DIDW_Round(cx), DIDW_Round(cy)};
        p[count++] = first;
    } else if (g.closeType == 2) {
        p[count++] = first;
    }
    if (record->brushSet) _DIDW_PaintPolygon(dc, p, count);
    if (record->penSet) Polyline(dc, p, count);
    return DID_OK;
}

// Draws each character of a stroke font as polylines. Glyph points go through the text matrix,
// then the pen position is added, and DIDW_ToDevice takes the result to pixels.
int DIDW_DrawStrokeText(DidDevice* device, const TextData* text, void* fontWord, const DidMatrix* textMatrix,
                        DidPair origin, int /*flag*/)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    const auto* font = static_cast<const FontRecord*>(fontWord);
    if (!record->currentDC || !text || !text->string || !font || !textMatrix) return DID_OK;
    const DidMatrix& t = *textMatrix;
    const HDC dc = record->currentDC;
    // The pen position stays in doubles and is never rounded; only the mapped points are, so
    // rounding errors do not add up along the string.
    double penX = origin.x, penY = origin.y;
    // The bytes are read as unsigned, since a code above 127 would otherwise become a negative
    // index into the cells.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text->string); *c; ++c) {
        const FontCell& cell = font->cells[*c];
        // A glyph with a top value is shifted down by the part of its height beyond it: height 10
        // and top 8 subtract 2 from each y. With top 0 there is no shift.
        const double dy = cell.top != 0 ? cell.height - cell.top : 0.0;
        for (const auto& line : cell.polylines) {
            if (line.empty()) continue;
            if (!DIDW_ReserveScratch(record, line.size())) return DID_FAIL;
            bool visible = false;
            for (size_t i = 0; i < line.size(); ++i) {
                const double x = line[i].x + cell.left, y = line[i].y - dy;
                const double wx = t.a * x + t.c * y + penX, wy = t.b * x + t.d * y + penY;
                const POINT p = DIDW_ToDevice(device, wx, wy);
                record->scratch[i] = p;
                visible = visible || (p.x >= 1 && p.x < device->targetWidth && p.y >= 1 && p.y < device->targetHeight);
            }
            // A line none of whose points falls inside the target is skipped. The bounds are those
            // of the bitmap between DIDW_BeginOffscreen and DIDW_EndOffscreen, and the device's
            // own after that.
            if (!visible) continue;
            // Polygon closes the shape and fills it with the current brush; Polyline leaves it
            // open and uses only the pen.
            if (font->outline)
                Polygon(dc, record->scratch.data(), int(line.size()));
            else
                Polyline(dc, record->scratch.data(), int(line.size()));
        }
        // The advance is turned by the text matrix like the glyphs, so the next character follows
        // the slanted baseline. An xAdvance of 1 with yAdvance 0 moves along the line by the
        // cell's advance; a yAdvance moves by the line spacing.
        const double ax = cell.advance * text->attributes.xAdvance, ay = font->lineSpacing * text->attributes.yAdvance;
        penX += t.a * ax + t.c * ay;
        penY += t.b * ax + t.d * ay;
    }
    return DID_OK;
}

// Paints a rectangle in the background colour. The corners are already device pixels, as no matrix
// is applied, and the pen takes the same colour so that no border shows.
int DIDW_ClearRect(DidDevice* device, DidPair corner1, DidPair corner2)
{
    DidwDriverRecord* record = _DIDW_Drawing(device);
    if (!record) return DID_FAIL;
    const HDC dc = record->currentDC;
    const HPEN pen = CreatePen(PS_SOLID, 1, record->background);
    const HBRUSH brush = CreateSolidBrush(record->background);
    if (!pen || !brush) {
        DIDW_DeletePenBrush(0, pen, brush);
        return DID_FAIL;
    }
    const HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    // Values are limited before the conversion, because a double outside the int range cannot be
    // converted validly.
    auto word = [](double v) { return static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9)); };
    // The first corner gives left and bottom, the second right and top. Rectangle leaves out its
    // right and bottom edge, so adding 0.99 takes in a pixel that is only partly covered: 10.2
    // becomes 11 and clears pixel 10, while 10.0 stays 10 and ends at pixel 9.
    Rectangle(dc, word(corner1.x), word(corner2.y), word(double(corner2.x) + 0.99), word(double(corner1.y) + 0.99));
    if (oldPen) SelectObject(dc, oldPen);
    if (oldBrush) SelectObject(dc, oldBrush);
    DIDW_DeletePenBrush(0, pen, brush);
    return DID_OK;
}

// Outlines an extent in the current colour without touching what is inside it, which is why the
// null brush is selected for the call.
int DIDW_DrawExtentBox(DidDevice* device, const DidRect* extent)
{
    DidwDriverRecord* record = _DIDW_Drawing(device);
    if (!record) return DID_FAIL;
    if (!extent) return DID_OK;
    const HDC dc = record->currentDC;
    const LOGBRUSH brush{BS_SOLID, record->currentColor, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 1, &brush, 0, nullptr);
    if (!pen) pen = CreatePen(PS_SOLID, 1, record->currentColor);
    if (!pen) return DID_FAIL;
    const POINT a = DIDW_ToDevice(device, extent->x1, extent->y1), b = DIDW_ToDevice(device, extent->x2, extent->y2);
    const HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // The matrix may mirror an axis, so the mapped corners are sorted again before drawing.
    Rectangle(dc, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    if (oldPen) SelectObject(dc, oldPen);
    if (oldBrush) SelectObject(dc, oldBrush);
    // The pen can be deleted now that the old one is selected again. The null brush is a stock
    // object and needs no deletion.
    DeleteObject(pen);
    return DID_OK;
}

// `points` holds x and y in turn, so it must have 2 * `count` floats. A missing record, DC or
// array is not an error here.
int DIDW_DrawPointMarks(DidDevice* device, const float* points, int count)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_OK;
    if (!record->currentDC || !points) return DID_OK;
    for (int i = 0; i < count; ++i) {
        const POINT p = DIDW_ToDevice(device, points[2 * i], points[2 * i + 1]);
        // The five points run along the top, diagonally down, along the bottom and diagonally
        // back, which gives an hourglass. The offsets are in pixels, so the mark keeps its size of
        // 6 by 12 at every zoom.
        const POINT mark[5] = {{p.x - 3, p.y - 6}, {p.x + 3, p.y - 6}, {p.x - 3, p.y + 6}, {p.x + 3, p.y + 6}, {p.x - 3, p.y - 6}};
        Polyline(record->currentDC, mark, 5);
    }
    return DID_OK;
}
