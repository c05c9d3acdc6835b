// Draw operations of the primitive records and the sampling of elliptical arcs.
#include "did/draw/DID_Draw.h"

#include <cmath>
#include <vector>

#include "did/draw/DID_Geometry.h"
#include "did/draw/DID_ImagePrimitive.h"
#include "did/draw/DID_PatternCache.h"
#include "did/draw/DID_Transform.h"

static constexpr double _DID_TwoPi = 6.283185307179586;
static constexpr double _DID_DegPerRad = 57.29577951308232;

static bool _DID_CheckDevice(const DidDevice* device)
{
    if (device) return true;
    DID_SetError(DID_ERR_NO_DEVICE);
    return false;
}

int DID_BoxVisible(const DidRect* box, const DidRect* rects, int count)
{
    if (!box || !rects || count < 1) return 0;
    for (int i = 0; i < count; ++i) {
        const DidRect& r = rects[i];
        if (r.x2 >= box->x1 && box->y1 <= r.y2 && box->x2 >= r.x1 && r.y1 <= box->y2) return 1;
    }
    return 0;
}

// The extent against the device's active clip rectangles.
static bool _DID_Visible(const DidDevice* device, const DidRect& extent)
{
    int count = 0;
    const DidRect* clips = DID_ActiveClips(device, &count);
    return DID_BoxVisible(&extent, clips, count) == 1;
}

// The caller's flag, forced to 0 while drawing off-screen.
static int _DID_SlotFlag(const DidDevice* device, int flag)
{
    return device->targetKind == DID_TARGET_OFFSCREEN ? 0 : flag;
}

// The last step of every draw: the extent box when the primitive drew and extents are shown.
static int _DID_Finish(DidDevice* device, int answer, bool showExtents, const DidRect& extent)
{
    if (answer == DID_OK && showExtents && device->slots.DrawExtentBox) return device->slots.DrawExtentBox(device, &extent);
    return answer;
}

static bool _DID_EmptyWithoutEdge(const FillAttributes& fill)
{
    return fill.interiorStyle == 5 && fill.edgeVisible != 1;
}

// Slot 21 with points; a failing slot is reported as 4000, an empty one counts as drawn.
static int _DID_FillPolygon(DidDevice* device, const DidPoint* points, int count, int kind, const FillAttributes& fill,
                            int flag)
{
    if (!device->slots.FillPolygon) return DID_OK;
    if (device->slots.FillPolygon(device, points, count, kind, fill.interiorStyle, fill.edgeVisible, flag) != DID_OK)
        return DID_Fail(DID_ERR_NO_MEMORY);
    return DID_OK;
}

static int _DID_DrawPolyline(DidDevice* device, PolylineData* record, int /*extra*/, int drawingMode, int displayMode, int flag)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!record) return DID_FAIL;
    if (!_DID_Visible(device, record->extent)) return DID_OK;
    const bool showExtents = device->showExtents != 0;
    flag = _DID_SlotFlag(device, flag);
    if (_DID_EmptyWithoutEdge(record->fill)) return DID_OK;
    DID_SetFillAttributes(device, &record->line, &record->fill, drawingMode, displayMode);
    int answer;
    if (record->edgeFlags && device->slots.DrawPolygonSet) {
        answer = device->slots.DrawPolygonSet(device, record, flag);
        if (answer != DID_OK) {
            DID_SetError(DID_ERR_NO_MEMORY);
            answer = DID_FAIL;
        }
    } else {
        answer = _DID_FillPolygon(device, record->points, record->count, record->kind, record->fill, flag);
    }
    return _DID_Finish(device, answer, showExtents, record->extent);
}

static int _DID_DrawPolygon(DidDevice* device, PolygonData* record, int /*extra*/, int drawingMode, int displayMode, int flag)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!record) return DID_Fail(DID_ERR_NO_DEVICE);
    if (!_DID_Visible(device, record->extent)) return DID_OK;
    const bool showExtents = device->showExtents != 0;
    flag = _DID_SlotFlag(device, flag);
    if (_DID_EmptyWithoutEdge(record->fill)) return DID_OK;
    DID_SetFillAttributes(device, &record->line, &record->fill, drawingMode, displayMode);
    const int count = record->vertices && record->sides >= 1 ? record->sides + 1 : 0;
    const int answer = _DID_FillPolygon(device, record->vertices, count, 2, record->fill, flag);
    return _DID_Finish(device, answer, showExtents, record->extent);
}

static int _DID_DrawArc(DidDevice* device, ArcData* record, int /*extra*/, int drawingMode, int displayMode, int flag)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!record) return DID_FAIL;
    if (!_DID_Visible(device, record->extent)) return DID_OK;
    const bool showExtents = device->showExtents != 0;
    flag = _DID_SlotFlag(device, flag);
    if (_DID_EmptyWithoutEdge(record->fill)) return DID_OK;
    DID_SetFillAttributes(device, &record->line, &record->fill, drawingMode, displayMode);
    if (!device->slots.DrawArc) return DID_OK;
    const int answer = device->slots.DrawArc(device, record, flag);
    return _DID_Finish(device, answer, showExtents, record->extent);
}

static int _DID_DrawPolymarker(DidDevice* device, PolymarkerData* record, float sizeFactor, int /*extra*/, int /*drawingMode*/,
                              int /*displayMode*/, int flag)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!record) return DID_FAIL;
    if (!_DID_Visible(device, record->extent)) return DID_OK;
    const bool showExtents = device->showExtents != 0;
    flag = _DID_SlotFlag(device, flag);
    const int pen = DID_SetPenColor(device, record->marker.markerColor);
    if (pen != DID_OK) return pen;
    if (!device->slots.DrawMarkers) return pen;
    int answer = device->slots.DrawMarkers(device, record, sizeFactor, flag);
    if (answer != DID_OK) {
        DID_SetError(DID_ERR_NO_MEMORY);
        answer = DID_FAIL;
    }
    return _DID_Finish(device, answer, showExtents, record->extent);
}

static int _DID_DrawTileArray(DidDevice* device, TileArrayData* record, int /*extra*/, int drawingMode, int displayMode, int flag)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!record || !record->tiles) return DID_OK;
    if (!_DID_Visible(device, record->extent)) return DID_OK;
    const bool showExtents = device->showExtents != 0;
    flag = _DID_SlotFlag(device, flag);
    // Without the tile slot there is nothing to draw tiles with.
    if (!device->slots.DrawTileArray) return DID_OK;
    // A zero cell size would give endless tiles.
    if (record->cellSize1 == 0.0f || record->cellSize2 == 0.0f) return DID_FAIL;
    const double tw = static_cast<double>(record->cellsPerTilePath) / record->cellSize1;
    const double th = static_cast<double>(record->cellsPerTileLine) / record->cellSize2;
    const double x0 = record->originX, y0 = record->originY;
    const int nx = record->tilesPath, ny = record->tilesLine;
    if (ny < 1) return DID_FAIL;
    if (static_cast<int64_t>(nx) * ny > DID_MAX_TILES) return DID_FAIL;
    const DidMatrix& m = DID_CurrentMatrix(device);
    int answer = DID_FAIL;
    for (int r = 0; r < ny; ++r) {
        for (int c = 0; c < nx; ++c) {
            TileRecord& tile = record->tiles[r * nx + c];
            tile.freeCellData = device->slots.FreeCellData;
            tile.copyCellData = device->slots.CopyCellData;
            const DidPair c1 = DID_MatrixApply(m, x0 + c * tw, y0 - r * th);
            const DidPair c2 = DID_MatrixApply(m, x0 + c * tw + tw, y0 - r * th - th);
            answer = device->slots.DrawTileArray(device, tile.image, DID_RoundDevice(c1.x), DID_RoundDevice(c1.y),
                                                 DID_RoundDevice(c2.x), DID_RoundDevice(c2.y), &tile.cellData,
                                                 &tile.image, tile.foreground, drawingMode, displayMode, flag);
        }
    }
    return _DID_Finish(device, answer, showExtents, record->extent);
}

static int _DID_DrawCellArray(DidDevice* device, CellArrayData* record)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!record) return DID_FAIL;
    if (record->nx < 1 || record->ny < 1) return DID_FAIL;
    if (!_DID_Visible(device, record->extent)) return DID_OK;
    const bool showExtents = device->showExtents != 0;
    const DidPoint& P = record->p;
    const DidPoint& Q = record->q;
    const DidPoint& R = record->r;

    if (std::fabs(P.y - R.y) < 1e-6f && std::fabs(Q.x - R.x) < 1e-6f && device->slots.DrawTileArray) {
        const int answer = DID_RenderImage(device, record);
        return _DID_Finish(device, answer, showExtents, record->extent);
    }
    if (!device->slots.FillCells) return DID_OK;
    const double area = (static_cast<double>(R.y) - P.y) * (static_cast<double>(Q.x) - P.x) -
                        (static_cast<double>(R.x) - P.x) * (static_cast<double>(Q.y) - P.y);
    if (std::fabs(area) < 1e-7) return DID_FAIL;
    if (record->nx > DID_MAX_CELLS || record->ny > DID_MAX_CELLS) return DID_FAIL;

    const DidMatrix& m = DID_CurrentMatrix(device);
    auto toDevice = [&m](const DidPoint& p) {
        const DidPair d = DID_MatrixApply(m, p.x, p.y);
        return DidPair{DID_RoundDevice(d.x), DID_RoundDevice(d.y)};
    };
    const DidPair dp = toDevice(P), dq = toDevice(Q), dr = toDevice(R);
    std::vector<float> xs1(DID_MAX_CELLS), ys1(DID_MAX_CELLS), xs2(DID_MAX_CELLS), ys2(DID_MAX_CELLS);
    if (!DID_GridSteps(dp, dr, dq, record->nx, record->ny, xs1.data(), ys1.data(), xs2.data(), ys2.data()))
        return DID_FAIL;
    int red = 0, green = 0, blue = 0, colourGiven = 0;
    if (device->colorOverride) {
        red = device->overrideColor[0];
        green = device->overrideColor[1];
        blue = device->overrideColor[2];
        colourGiven = 1;
    }
    const int answer = device->slots.FillCells(device, record->image, dp.x, dp.y, xs1.data(), ys1.data(), xs2.data(),
                                               ys2.data(), red, green, blue, colourGiven);
    return _DID_Finish(device, answer, showExtents, record->extent);
}

static int _DID_DrawSelectionMarks(DidDevice* device, const ColorEntry* colour, const float* points, int count)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!points || count < 1) return DID_OK;
    DidRect box{points[0], points[1], points[0], points[1]};
    for (int i = 1; i < count; ++i) {
        box.x1 = std::fmin(box.x1, points[2 * i]);
        box.y1 = std::fmin(box.y1, points[2 * i + 1]);
        box.x2 = std::fmax(box.x2, points[2 * i]);
        box.y2 = std::fmax(box.y2, points[2 * i + 1]);
    }
    if (!_DID_Visible(device, box) || !device->slots.DrawPointMarks) return DID_OK;
    const int pen = DID_SetPenRGB(device, colour);
    if (pen != DID_OK) return pen;
    return device->slots.DrawPointMarks(device, points, count);
}

// ---- the guarded entries ----

int DID_DrawPolyline(DidDevice* device, PolylineData* record, int extra, int drawingMode, int displayMode, int flag)
{
    return DID_GuardMemory([&] { return _DID_DrawPolyline(device, record, extra, drawingMode, displayMode, flag); });
}

int DID_DrawPolygon(DidDevice* device, PolygonData* record, int extra, int drawingMode, int displayMode, int flag)
{
    return DID_GuardMemory([&] { return _DID_DrawPolygon(device, record, extra, drawingMode, displayMode, flag); });
}

int DID_DrawArc(DidDevice* device, ArcData* record, int extra, int drawingMode, int displayMode, int flag)
{
    return DID_GuardMemory([&] { return _DID_DrawArc(device, record, extra, drawingMode, displayMode, flag); });
}

int DID_DrawPolymarker(DidDevice* device, PolymarkerData* record, float sizeFactor, int extra, int drawingMode,
                       int displayMode, int flag)
{
    return DID_GuardMemory([&] { return _DID_DrawPolymarker(device, record, sizeFactor, extra, drawingMode, displayMode, flag); });
}

int DID_DrawTileArray(DidDevice* device, TileArrayData* record, int extra, int drawingMode, int displayMode, int flag)
{
    return DID_GuardMemory([&] { return _DID_DrawTileArray(device, record, extra, drawingMode, displayMode, flag); });
}

int DID_DrawCellArray(DidDevice* device, CellArrayData* record)
{
    return DID_GuardMemory([&] { return _DID_DrawCellArray(device, record); });
}

int DID_DrawSelectionMarks(DidDevice* device, const ColorEntry* colour, const float* points, int count)
{
    return DID_GuardMemory([&] { return _DID_DrawSelectionMarks(device, colour, points, count); });
}

// ---- arcs ----

// Start and end vectors this close make a whole turn.
static bool _DID_IsFullTurn(DidPair startVector, DidPair endVector)
{
    return std::fabs(startVector.x - endVector.x) < 1e-5f && std::fabs(startVector.y - endVector.y) < 1e-5f;
}

void DID_ArcAngles(DidPair startVector, DidPair endVector, float rotation, float firstRadius, float secondRadius,
                   float* startAngleOut, float* endAngleOut)
{
    if (_DID_IsFullTurn(startVector, endVector)) {
        if (startAngleOut) *startAngleOut = 0.0f;
        if (endAngleOut) *endAngleOut = static_cast<float>(_DID_TwoPi);
        return;
    }
    auto parametric = [&](DidPair v) {
        double theta = DID_VectorAngle(v.x, v.y);
        if (std::fabs(theta) < 0.0001) theta = 0.0;
        double phi = theta - rotation;
        if (phi < 0.0) phi += _DID_TwoPi;
        // atan(tan(phi) r1 / r2) on the quadrant of phi, written with atan2 so that phi at a
        // quarter turn (where the tangent has no value) and a flat ellipse stay on their branch.
        // A circle (also one of no size) keeps the polar angle as it is.
        if (firstRadius == secondRadius) return static_cast<float>(phi);
        double t = std::atan2(std::sin(phi) * firstRadius, std::cos(phi) * secondRadius);
        if (t < 0.0) t += _DID_TwoPi;
        return static_cast<float>(t);
    };
    if (startAngleOut) *startAngleOut = parametric(startVector);
    if (endAngleOut) *endAngleOut = parametric(endVector);
}

// {cos k°, sin k°} in double precision for the arc sampling.
static const double (*_DID_ArcTable())[2]
{
    static double table[360][2];
    static bool built = false;
    if (!built) {
        for (int k = 0; k < 360; ++k) {
            table[k][0] = std::cos(k * M_PI / 180.0);
            table[k][1] = std::sin(k * M_PI / 180.0);
        }
        built = true;
    }
    return table;
}

// Walks the points of the arc's outline in order, handing each to visit; answers their number.
// Both the flattening and the extent go through here, so an extent is always that of the points
// drawn, without a list of them being made.
template <typename Visit>
static int _DID_ArcSamples(DidPair centre, float firstRadius, float secondRadius, const DidPair* startVector,
                           const DidPair* endVector, float rotation, int closeType, float tolerance,
                           const DidMatrix* matrix, Visit&& visit)
{
    DidPair sv{1.0f, 0.0f}, ev{1.0f, 0.0f};
    if (startVector && endVector) {
        sv = *startVector;
        ev = *endVector;
    }
    int step = 15;
    if (tolerance > 0.0f) {
        const double larger = std::fmax(firstRadius, secondRadius);
        const double raw = larger > 0.0 ? std::trunc(tolerance / (2.0 * larger)) : 15.0;
        // Written so that a ratio of no value (infinite over infinite) takes the finest step.
        step = raw >= 1.0 ? (raw < 15.0 ? static_cast<int>(raw) : 15) : 1;
    }
    float a0 = 0.0f, a1 = 0.0f;
    DID_ArcAngles(sv, ev, rotation, firstRadius, secondRadius, &a0, &a1);
    const double d0 = a0 * _DID_DegPerRad;
    double sweep = a1 * _DID_DegPerRad - d0;
    if (sweep < 0.0) sweep += 360.0;
    // Angles of no value (a vector or rotation that is not a number, as a broken file can hold)
    // give no sweep: the arc is its two ends, and nothing of no value is turned into an integer.
    const bool angled = std::isfinite(d0) && std::isfinite(sweep);
    const int n = angled ? static_cast<int>(std::trunc(sweep)) : 0;
    const int k = step <= n ? n / step : 0;
    if (k > 0 && step >= 2) step = n / k;

    const DidMatrix frame = DID_EllipseFrame(centre, firstRadius, secondRadius, rotation);
    const DidMatrix M = matrix ? *matrix : DID_IdentityMatrix();
    const double ux = M.a * frame.a + M.c * frame.b, uy = M.b * frame.a + M.d * frame.b;
    const double vx = M.a * frame.c + M.c * frame.d, vy = M.b * frame.c + M.d * frame.d;
    const DidPair C = DID_MatrixApply(M, frame.e, frame.f);
    auto at = [&](double cosT, double sinT) {
        return DidPair{static_cast<float>(C.x + cosT * ux + sinT * vx), static_cast<float>(C.y + cosT * uy + sinT * vy)};
    };

    const DidPair first = at(std::cos(a0), std::sin(a0));
    int count = 1;
    visit(first);
    if (k > 1) {
        const auto* table = _DID_ArcTable();
        const int firstDegree = static_cast<int>(std::trunc(d0));
        for (int j = 1; j <= k; ++j, ++count) {
            int degree = (firstDegree + j * step) % 360;
            if (degree < 0) degree += 360;
            visit(at(table[degree][0], table[degree][1]));
        }
    }
    visit(at(std::cos(a1), std::sin(a1)));
    ++count;
    if (closeType == 1 && count >= 3) {
        visit(C);
        visit(first);
        count += 2;
    } else if (closeType == 2) {
        visit(first);
        ++count;
    }
    return count;
}

int DID_ArcToPoints(DidPair centre, float firstRadius, float secondRadius, const DidPair* startVector,
                    const DidPair* endVector, float rotation, int closeType, float tolerance, DidPair** pointsOut,
                    int* countOut, const DidMatrix* matrix)
{
    if (pointsOut) *pointsOut = nullptr;
    if (countOut) *countOut = 0;
    std::vector<DidPair> points;
    points.reserve(364);
    const int count = _DID_ArcSamples(centre, firstRadius, secondRadius, startVector, endVector, rotation, closeType,
                                      tolerance, matrix, [&](DidPair p) { points.push_back(p); });
    if (pointsOut) {
        DidPair* out = static_cast<DidPair*>(DID_Alloc(sizeof(DidPair) * points.size(), __FILE__, __LINE__));
        if (!out) return 0;
        for (int i = 0; i < count; ++i) out[i] = points[i];
        *pointsOut = out;
    }
    if (countOut) *countOut = count;
    return count;
}

// The box of the samples of a whole unturned ellipse, without walking them. Sampled without a
// tolerance, a whole turn takes every 15th degree from 0, so its samples include the four at 0,
// 90, 180 and 270 degrees, which lie on the axes exactly (their cosines and sines are 0 and +-1 in
// the table, the frame of an unturned ellipse has no cross terms). Every other sample lies inside
// in exact arithmetic, and rounding to float keeps that order, so this box is the walk's to the bit.
// False when the arc is not such an ellipse or a value has none, for the walk to decide.
static bool _DID_UnturnedEllipseBox(DidPair centre, float firstRadius, float secondRadius,
                                    const DidPair* startVector, const DidPair* endVector, float rotation,
                                    float tolerance, DidRect* box)
{
    const DidPair sv = startVector && endVector ? *startVector : DidPair{1.0f, 0.0f};
    const DidPair ev = startVector && endVector ? *endVector : DidPair{1.0f, 0.0f};
    if (!_DID_IsFullTurn(sv, ev) || rotation != 0.0f || tolerance > 0.0f) return false;
    if (!(firstRadius >= 0.0f && secondRadius >= 0.0f) || !std::isfinite(firstRadius) ||
        !std::isfinite(secondRadius) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return false;
    const double cx = centre.x, cy = centre.y, rx = firstRadius, ry = secondRadius;
    *box = DidRect{static_cast<float>(cx - rx), static_cast<float>(cy - ry), static_cast<float>(cx + rx),
                   static_cast<float>(cy + ry)};
    return true;
}

int DID_ArcOutlineExtent(DidPair centre, float firstRadius, float secondRadius, const DidPair* startVector,
                         const DidPair* endVector, float rotation, int pieFlag, float tolerance, DidRect* extentOut)
{
    DidRect box{};
    // A pie's centre lies inside a whole ellipse of no negative radius: it adds nothing there.
    if (_DID_UnturnedEllipseBox(centre, firstRadius, secondRadius, startVector, endVector, rotation, tolerance,
                                &box)) {
        if (extentOut) *extentOut = box;
        return DID_OK;
    }
    bool started = false;
    auto take = [&](DidPair p) {
        if (!started) {
            box = DidRect{p.x, p.y, p.x, p.y};
            started = true;
            return;
        }
        box.x1 = std::fmin(box.x1, p.x);
        box.y1 = std::fmin(box.y1, p.y);
        box.x2 = std::fmax(box.x2, p.x);
        box.y2 = std::fmax(box.y2, p.y);
    };
    if (pieFlag) take(centre);
    _DID_ArcSamples(centre, firstRadius, secondRadius, startVector, endVector, rotation, 0, tolerance, nullptr, take);
    if (extentOut) *extentOut = box;
    return DID_OK;
}
