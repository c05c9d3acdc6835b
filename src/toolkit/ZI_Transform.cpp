// Coordinate conversions between sheets, world units and device pixels, the affine
// transformation of objects and the defining points of the primitives.
#include "toolkit/ZI_Transform.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Draw.h"
#include "did/draw/DID_Geometry.h"
#include "did/draw/DID_TextLayout.h"
#include "foundation/GEO_Geometry.h"
#include "image/IMG_Image.h"
#include "toolkit/ZI_Internal.h"

namespace {
constexpr double _ZI_TwoPi = 6.283185307179586;
// In radians. A rotation smaller than this counts as none, so cell and tile arrays still move and
// text directions stay untouched. The arc code compares with exactly 0 instead.
constexpr float _ZI_RotationEpsilon = 1e-7f;
}  // namespace

// ---- helpers ----

// The window of any record, or null with error 5.
static ZI_Window* _ZI_WindowOf(const void* object)
{
    ZI_Window* window = nullptr;
    // A lookup can succeed and still yield no window: the default properties sheet has a null one.
    // Both cases end as the same error.
    if (ZI_GetObjectWindow(object, &window) != ZI_OK || !window) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return nullptr;
    }
    ZI_SetError(ZI_ERR_NONE);
    return window;
}

// The sheet of any record, or null with error 5.
static ZI_Sheet* _ZI_SheetOf(const void* object)
{
    ZI_Sheet* sheet = nullptr;
    if (ZI_GetObjectSheet(object, &sheet) != ZI_OK || !sheet) {
        ZI_SetError(ZI_ERR_BAD_OBJECT);
        return nullptr;
    }
    ZI_SetError(ZI_ERR_NONE);
    return sheet;
}

static DidPair _ZI_Apply(const DidMatrix& m, DidPair p)
{
    return DID_MatrixApply(m, p.x, p.y);
}

// A length through a transform: (a + c) * length. The formula is exact only for transforms
// without shear or rotation (c = 0 there), which is what a window's view transform is; the
// system uses it as it stands.
static float _ZI_MatrixLength(const DidMatrix& m, float length)
{
    // The sum is formed in double and narrowed once. With a = 2 and c = 0 a length of 3 becomes 6;
    // a negative a gives a negative length, as no absolute value is taken.
    return static_cast<float>((static_cast<double>(m.a) + m.c) * length);
}

// An angle brought into [0, 2 pi).
static float _ZI_NormaliseAngle(double angle)
{
    // fmod keeps the sign of its argument, so -1 stays -1 and the next line lifts it to about
    // 5.283. A tiny negative such as -1e-20 plus a full turn rounds to the full turn itself, which
    // the last test folds back to 0.
    angle = std::fmod(angle, _ZI_TwoPi);
    if (angle < 0.0) angle += _ZI_TwoPi;
    if (angle >= _ZI_TwoPi) angle = 0.0;
    return static_cast<float>(angle);
}

// ---- points ----

int ZI_WorldToDevicePoint(const void* object, DidPair* out, DidPair point)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!out) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const ZI_Window* window = _ZI_WindowOf(object);
    if (!window) return ZI_FAIL;
    *out = _ZI_Apply(window->properties.windowToDevice, point);
    return ZI_OK;
}

// Reads the inverse stored in the window instead of inverting windowToDevice here. The two
// matrices have to be updated together, or a point taken to device and back lands elsewhere.
int ZI_DeviceToWorldPoint(const void* object, DidPair* out, DidPair point)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!out) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const ZI_Window* window = _ZI_WindowOf(object);
    if (!window) return ZI_FAIL;
    *out = _ZI_Apply(window->properties.deviceToWorld, point);
    return ZI_OK;
}

int ZI_WorldToSheetPoint(const void* object, DidPair* out, DidPair point)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!out) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const ZI_Sheet* sheet = _ZI_SheetOf(object);
    if (!sheet) return ZI_FAIL;
    const ZI_SheetProperties& p = sheet->properties;
    // Sheet properties refuse a zero scale; a record that has one anyway is not converted.
    if (p.scale == 0.0f) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // With scale 2 and x offset 10, world x 16 gives sheet x 3. The output is written only after
    // every check has passed, so a failure leaves the caller's pair as it was.
    out->x = (point.x - p.xOffset) / p.scale;
    out->y = (point.y - p.yOffset) / p.scale;
    return ZI_OK;
}

int ZI_SheetToWorldPoint(const void* object, DidPair* out, DidPair point)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!out) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const ZI_Sheet* sheet = _ZI_SheetOf(object);
    if (!sheet) return ZI_FAIL;
    const ZI_SheetProperties& p = sheet->properties;
    // The inverse of the step in ZI_WorldToSheetPoint: sheet x 3 with scale 2 and offset 10
    // returns to 16. A zero scale needs no test, as nothing is divided.
    out->x = point.x * p.scale + p.xOffset;
    out->y = point.y * p.scale + p.yOffset;
    return ZI_OK;
}

int ZI_SheetToDevicePoint(const void* sheet, DidPair* out, DidPair point)
{
    // The intermediate point is kept in a local, so the caller's pair is untouched if the first
    // step fails. A null output is caught by the second step, after the sheet has been looked up.
    // The record must lead to both a sheet and a window.
    DidPair world;
    if (ZI_SheetToWorldPoint(sheet, &world, point) != ZI_OK) return ZI_FAIL;
    return ZI_WorldToDevicePoint(sheet, out, world);
}

int ZI_DeviceToSheetPoint(const void* sheet, DidPair* out, DidPair point)
{
    DidPair world;
    if (ZI_DeviceToWorldPoint(sheet, &world, point) != ZI_OK) return ZI_FAIL;
    return ZI_WorldToSheetPoint(sheet, out, world);
}

// ---- lengths ----

int ZI_WorldToDeviceLength(const void* object, float* out, float length)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!out) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const ZI_Window* window = _ZI_WindowOf(object);
    if (!window) return ZI_FAIL;
    *out = _ZI_MatrixLength(window->properties.windowToDevice, length);
    return ZI_OK;
}

int ZI_DeviceToWorldLength(const void* object, float* out, float length)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!out) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const ZI_Window* window = _ZI_WindowOf(object);
    if (!window) return ZI_FAIL;
    *out = _ZI_MatrixLength(window->properties.deviceToWorld, length);
    return ZI_OK;
}

int ZI_SheetToWorldLength(const void* object, float* out, float length)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!out) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const ZI_Sheet* sheet = _ZI_SheetOf(object);
    if (!sheet) return ZI_FAIL;
    *out = length * sheet->properties.scale;
    return ZI_OK;
}

// Lengths ignore the sheet's offset, unlike points; only the scale counts. With a deviceToWorld a
// of 0.5, c of 0 and a sheet scale of 2, 8 pixels are 4 world units and 2 sheet units.
int ZI_DeviceToSheetLength(const void* sheet, float* out, float length)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!out) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const ZI_Sheet* s = _ZI_SheetOf(sheet);
    if (!s) return ZI_FAIL;
    float world = 0.0f;
    if (ZI_DeviceToWorldLength(s, &world, length) != ZI_OK) return ZI_FAIL;
    if (s->properties.scale == 0.0f) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *out = world / s->properties.scale;
    return ZI_OK;
}

int ZI_SheetToDeviceLength(const void* sheet, float* out, float length)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!out) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    float world = 0.0f;
    if (ZI_SheetToWorldLength(sheet, &world, length) != ZI_OK) return ZI_FAIL;
    return ZI_WorldToDeviceLength(sheet, out, world);
}

// Only the two type words are checked; nothing here requires the sheet to belong to the window.
// The result must not be written over the window's own windowToDevice, because w refers to it and
// w.a is read again for e after matrix->a has been set.
int ZI_GetSheetToDeviceMatrix(const ZI_Window* window, const ZI_Sheet* sheet, DidMatrix* matrix)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!matrix) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (_ZI_TypeOf(window) != ZI_TYPE_WINDOW || _ZI_TypeOf(sheet) != ZI_TYPE_SHEET)
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    const DidMatrix& w = window->properties.windowToDevice;
    const float s = sheet->properties.scale;
    const float ox = sheet->properties.xOffset, oy = sheet->properties.yOffset;
    matrix->a = w.a * s;
    matrix->b = w.b * s;
    matrix->c = w.c * s;
    matrix->d = w.d * s;
    // The translation is the sheet's offset sent through the window's matrix. With s = 2, ox = 10,
    // oy = 0, w.a = 3 and w.e = 5, a is 6 and e is 35; sheet x 1 then gives 41, the same as going
    // through world x 12.
    matrix->e = w.a * ox + w.c * oy + w.e;
    matrix->f = w.b * ox + w.d * oy + w.f;
    return ZI_OK;
}

// ---- defining points ----

int32_t ZI_GetPointCount(const void* object)
{
    const int32_t type = _ZI_TypeOf(object);
    // This test must come before the cast: windows, sheets and links have other layouts, and their
    // bytes cannot be read as an object's type data.
    if (!ZI_IsPrimitiveType(type)) return -1;
    const ZI_PrimitiveData& d = static_cast<const ZI_Object*>(object)->data;
    switch (type) {
    // The text position counts as a defining point ahead of the leader's points, so a callout with
    // two leader points has three.
    case ZI_TYPE_CALLOUT: return d.callout ? d.callout->count + 1 : -1;
    case ZI_TYPE_CELL_ARRAY: return d.cellArray ? 4 : -1;
    case ZI_TYPE_ARC: return 3;
    case ZI_TYPE_POLYLINE: return d.polyline.count;
    case ZI_TYPE_POLYMARKER: return d.polymarker ? d.polymarker->count : -1;
    case ZI_TYPE_TEXT: return 1;
    case ZI_TYPE_TILE_ARRAY: return d.tileArray ? 4 : -1;
    // The centre is not among these points. The count follows from the sides alone, so it is given
    // even while no vertices are allocated; ZI_GetPointAddress then answers null.
    case ZI_TYPE_POLYGON: return d.polygon.sides + 1;
    case ZI_TYPE_SYMBOL_INSTANCE: return 1;
    default: return -1;
    }
}

// The address lies inside the object's own data, so writing through it moves the point but leaves
// the stored extents as they were; the caller has to bring those up to date.
DidPoint* ZI_GetPointAddress(void* object, int32_t index)
{
    // The count is -1 when a callout, cell array, polymarker or tile array has no record, so this
    // check also lets the cases below follow those pointers without testing them again.
    const int32_t count = ZI_GetPointCount(object);
    if (count < 1 || index < 0 || index >= count) return nullptr;
    ZI_PrimitiveData& d = static_cast<ZI_Object*>(object)->data;
    switch (_ZI_TypeOf(object)) {
    case ZI_TYPE_CALLOUT:
        if (index == 0) return &d.callout->textPosition;
        // Index 0 is the text position, so index 1 is the first leader point, points[0].
        return d.callout->points ? &d.callout->points[index - 1] : nullptr;
    case ZI_TYPE_CELL_ARRAY: {
        DidPoint* corners[4] = {&d.cellArray->p, &d.cellArray->q, &d.cellArray->r, &d.cellArray->s};
        return corners[index];
    }
    case ZI_TYPE_ARC: {
        DidPoint* points[3] = {&d.arc.geometry.centre, &d.arc.geometry.start, &d.arc.geometry.end};
        return points[index];
    }
    case ZI_TYPE_POLYLINE: return d.polyline.points ? &d.polyline.points[index] : nullptr;
    case ZI_TYPE_POLYMARKER: return d.polymarker->points ? &d.polymarker->points[index] : nullptr;
    case ZI_TYPE_TEXT: return &d.text.position;
    case ZI_TYPE_TILE_ARRAY: return &d.tileArray->corners[index];
    case ZI_TYPE_POLYGON: return d.polygon.vertices ? &d.polygon.vertices[index] : nullptr;
    case ZI_TYPE_SYMBOL_INSTANCE: return &d.symbolInstance.position;
    default: return nullptr;
    }
}

// The vertices pointer is replaced without freeing an earlier array, so call this only for a
// polygon that holds none, as _ZI_TransformPolygon does. The polygon is changed only at the end,
// so a failed allocation leaves it as it was.
int ZI_AllocPolygonPoints(PolygonData* polygon)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!polygon) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (polygon->sides < 1) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // Widened before the addition, so the largest 32-bit side count cannot overflow when 1 is
    // added.
    const size_t count = static_cast<size_t>(polygon->sides) + 1;
    auto* vertices = static_cast<DidPoint*>(DID_Alloc(count * sizeof(DidPoint), __FILE__, __LINE__));
    if (!vertices) return ZI_Fail(ZI_ERR_NO_MEMORY);
    DID_RegularPolygonPoints(vertices, polygon);
    polygon->vertices = vertices;
    return ZI_OK;
}

int ZI_PolygonRotation(DidPair centre, DidPair point, int32_t sides, float* angle)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!angle) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (sides < 1) return ZI_FAIL;
    const double pi = _ZI_TwoPi / 2.0;
    // The y difference is negated, so the angle is measured with the y axis flipped. The loop then
    // walks from vertex to vertex, one step at a time, until it meets the sector between low and
    // high.
    double a = GEO_VectorAngle(-(point.y - centre.y), point.x - centre.x, 1);
    const double step = _ZI_TwoPi / sides;
    // The sector is centred on 1.5 pi and exactly one step wide; its low edge stands for rotation
    // 0. For 4 sides it runs from 1.25 pi to 1.75 pi: an angle of 0 advances by 0.5 pi three times
    // to 1.5 pi, and the rotation is 0.25 pi. The low edge belongs to the sector and the high edge
    // does not, so neighbouring vertices cannot both match.
    const double low = 1.5 * pi - pi / sides;
    const double high = 1.5 * pi + pi / sides;
    for (int32_t i = 0; i < sides; ++i) {
        if (a >= low && a < high) {
            *angle = static_cast<float>(a - low);
            return ZI_OK;
        }
        a += step;
        if (a >= _ZI_TwoPi) a -= _ZI_TwoPi;
    }
    return ZI_FAIL;
}

// ---- transforming objects ----

// Applies the matrix to one defining point (only a selected one with selectedOnly).
static void _ZI_TransformPoint(DidPoint& point, const DidMatrix& m, int selectedOnly)
{
    // With selectedOnly 0 the flag is not looked at and every point moves. The flag itself is
    // never changed here, so a selection outlives the transform.
    if (selectedOnly && !(point.flag & ZI_POINT_SELECTED)) return;
    const DidPair p = DID_MatrixApply(m, point.x, point.y);
    point.x = p.x;
    point.y = p.y;
}

static void _ZI_TransformPoints(DidPoint* points, int32_t count, const DidMatrix& m, int selectedOnly)
{
    if (!points) return;
    for (int32_t i = 0; i < count; ++i) _ZI_TransformPoint(points[i], m, selectedOnly);
}

// A vector rotated by the angle and made of length 1 (a zero vector stays as it is).
static void _ZI_RotateUnit(float& x, float& y, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Both components are computed before either is stored, since x and y are references and ry
    // still needs the old x. The vector (3, 4) turned by 0 would come out as (0.6, 0.8).
    const double rx = x * c - y * s, ry = x * s + y * c;
    const double length = std::sqrt(rx * rx + ry * ry);
    if (length <= 0.0) return;
    x = static_cast<float>(rx / length);
    y = static_cast<float>(ry / length);
}

// The present ends serve only as directions from the centre: their parameter angles are found
// first, then both points are put back on the ellipse given by the radii and rotation. Those three
// fields must therefore hold their new values before the call. It also resets the error code.
int ZI_RecomputeArcEnds(ArcData* arc)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!arc) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    ArcGeometry& g = arc->geometry;
    const DidPair sv{g.start.x - g.centre.x, g.start.y - g.centre.y};
    const DidPair ev{g.end.x - g.centre.x, g.end.y - g.centre.y};
    float ts = 0.0f, te = 0.0f;
    // Coinciding ends mark the full curve: both go to parameter 0.
    const bool full = g.start.x == g.end.x && g.start.y == g.end.y;
    // For a full curve both angles keep their initial 0, so the two ends are computed identically
    // and remain exactly equal. The next call can then still recognise the curve as full.
    if (!full) DID_ArcAngles(sv, ev, g.rotation, g.firstRadius, g.secondRadius, &ts, &te);
    const double cr = std::cos(g.rotation), sr = std::sin(g.rotation);
    // Takes the point (firstRadius cos t, secondRadius sin t), turns it by the rotation and moves
    // it to the centre. With radii 4 and 2, rotation 0, centre (1, 1) and t = 0 the result is (5,
    // 1).
    auto place = [&](DidPoint& p, double t) {
        const double ct = std::cos(t), st = std::sin(t);
        p.x = static_cast<float>(g.firstRadius * ct * cr - g.secondRadius * st * sr + g.centre.x);
        p.y = static_cast<float>(g.secondRadius * st * cr + g.firstRadius * ct * sr + g.centre.y);
    };
    place(g.start, ts);
    place(g.end, te);
    return ZI_OK;
}

// The reference size of a polymarker's extent: the larger side of its sheet's extent.
static float _ZI_MarkerReference(const ZI_Object* object)
{
    const ZI_Sheet* sheet = _ZI_SheetOfObject(object);
    // Without a sheet the reference is 10, the side of the extent a new sheet starts with.
    // Otherwise the extent is used as stored, even if it is marked stale.
    if (!sheet) return 10.0f;
    return std::fmax(std::fabs(sheet->extent.x2 - sheet->extent.x1), std::fabs(sheet->extent.y2 - sheet->extent.y1));
}

static void _ZI_TransformCallout(ZI_Object* object, const DidMatrix& m, float yScale, int selectedOnly)
{
    CalloutData* c = object->data.callout;
    if (!c) return;
    // The leader moves first because the text position below is derived from its new end points.
    _ZI_TransformPoints(c->points, c->count, m, selectedOnly);
    ZI_Window* window = nullptr;
    ZI_GetObjectWindow(object, &window);
    const bool centreText = window && window->properties.centreText;
    // The height follows yScale only when selected points are transformed; a whole-object
    // transform leaves it alone. It has to be set before the anchor is computed, as the margin is
    // 0.3 of it: a height of 10 gives a margin of 3.
    if (selectedOnly) c->text.characterHeight *= yScale;
    if (centreText) {
        _ZI_TransformPoint(c->textPosition, m, selectedOnly);
    } else if (c->points && c->count >= 1) {
        // The text follows the leader: it sits a margin beyond the leader's end, aligned away from it.
        const DidPoint& end = c->points[c->count - 1];
        // A leader of a single point has no direction, so its one point serves as both start and
        // end.
        const DidPoint& start = c->count >= 2 ? c->points[c->count - 2] : end;
        DidPair anchor;
        int code = 0;
        DID_CalloutTextAnchor(DidPair{start.x, start.y}, DidPair{end.x, end.y}, 0.3f * c->text.characterHeight,
                              &anchor, &code);
        c->textPosition.x = anchor.x;
        c->textPosition.y = anchor.y;
        // Codes 6, 7 and 8 become 7 and the rest become 1. The horizontal and vertical fields are
        // then derived from the new code, so that the three never disagree.
        c->text.alignmentCode = (code >= 6 && code <= 8) ? 7 : 1;
        int horizontal = 0, vertical = 0;
        DID_SplitTextAlignment(c->text.alignmentCode, &horizontal, &vertical);
        c->text.horizontalAlignment = horizontal;
        c->text.verticalAlignment = vertical;
    }
    // Centred text keeps the leader fitted to its box; otherwise only the extent follows.
    if (centreText) ZI_FitCalloutLeader(c, 1);
    else DID_CalloutExtent(c);
}

static void _ZI_TransformCellArray(ZI_Object* object, const DidMatrix& m, float rotation, int selectedOnly)
{
    CellArrayData* cells = object->data.cellArray;
    // Images are not rotated: a rotated cell array keeps its place.
    if (!cells || std::fabs(rotation) >= _ZI_RotationEpsilon) return;
    // The object must be selected as a whole, and even then each corner moves only if its own
    // point flag is set.
    if (selectedOnly && !(object->flags & ZI_FLAG_SELECTED)) return;
    _ZI_TransformPoint(cells->p, m, selectedOnly);
    _ZI_TransformPoint(cells->q, m, selectedOnly);
    _ZI_TransformPoint(cells->r, m, selectedOnly);
    _ZI_TransformPoint(cells->s, m, selectedOnly);
    DID_CellArrayExtent(cells);
    // The image scaled for the old place is no use any more; the display makes it anew.
    if (cells->scaledImage && cells->scaledImage != cells->image && cells->scaledImage != cells->deviceImage)
        IMG_Destroy(cells->scaledImage);
    // Cleared in every case. If the pointer was shared with image or deviceImage, the picture was
    // not destroyed above, because it is still reached through that other field.
    cells->scaledImage = nullptr;
}

// An integer size multiplied by a scale, rounded to the nearest integer (halves toward zero).
static int32_t _ZI_ScaleInteger(int32_t value, float scale)
{
    // The product is taken in double, which holds every 32-bit integer exactly. So 10 times 1.26
    // becomes 13. The tests below are written negated so that a NaN enters them too; it gives 0.
    const double scaled = DID_RoundDevice(static_cast<double>(value) * scale);
    // Sizes that leave the integer range (hostile data, absurd scales) stop at its ends.
    if (!(scaled > -2147483648.0)) return scaled != scaled ? 0 : INT32_MIN;
    if (!(scaled < 2147483647.0)) return INT32_MAX;
    // The limits above are what make this cast valid: converting a double outside the integer's
    // range is undefined in C++.
    return static_cast<int32_t>(scaled);
}

static void _ZI_TransformTileArray(ZI_Object* object, const DidMatrix& m, float xScale, float yScale,
                                   float rotation, int selectedOnly)
{
    TileArrayData* tiles = object->data.tileArray;
    // As with cell arrays, a rotated tile array is left where it is, and the caller still sees
    // success.
    if (!tiles || std::fabs(rotation) >= _ZI_RotationEpsilon) return;
    if (selectedOnly && !(object->flags & ZI_FLAG_SELECTED)) return;
    // The origin is a bare pair without a selection flag, so it moves with the array as a whole,
    // while the corners below go by their own flags.
    const DidPair origin = DID_MatrixApply(m, tiles->originX, tiles->originY);
    tiles->originX = origin.x;
    tiles->originY = origin.y;
    for (DidPoint& corner : tiles->corners) _ZI_TransformPoint(corner, m, selectedOnly);
    // The sizes that place the tiles: cells per tile (the tile's drawn size with the cell
    // sizes) and the image offsets, along the path by x and along the line by y.
    tiles->cellsPerTilePath = _ZI_ScaleInteger(tiles->cellsPerTilePath, xScale);
    tiles->imageOffsetPath = _ZI_ScaleInteger(tiles->imageOffsetPath, xScale);
    tiles->cellsPerTileLine = _ZI_ScaleInteger(tiles->cellsPerTileLine, yScale);
    tiles->imageOffsetLine = _ZI_ScaleInteger(tiles->imageOffsetLine, yScale);
    DID_TileArrayExtent(tiles);
}

static void _ZI_TransformArc(ZI_Object* object, const DidMatrix& m, float xScale, float yScale, float rotation,
                             int selectedOnly)
{
    ArcData& arc = object->data.arc;
    ArcGeometry& g = arc.geometry;
    _ZI_TransformPoint(g.centre, m, selectedOnly);
    _ZI_TransformPoint(g.start, m, selectedOnly);
    _ZI_TransformPoint(g.end, m, selectedOnly);
    g.firstRadius *= xScale;
    g.secondRadius *= yScale;
    g.rotation = _ZI_NormaliseAngle(static_cast<double>(g.rotation) + rotation);
    // After a pure move the ends stay where the matrix put them. Any scaling or rotation sets them
    // anew, which is why the radii and rotation are updated first.
    if (!(xScale == 1.0f && yScale == 1.0f && rotation == 0.0f)) ZI_RecomputeArcEnds(&arc);
    DID_ArcExtent(&arc, nullptr, 0);
}

static void _ZI_TransformText(ZI_Object* object, const DidMatrix& m, float yScale, float rotation, int selectedOnly)
{
    TextData& text = object->data.text;
    // A text has a single defining point, so that point's flag decides for the whole text:
    // unselected, its height and direction stay too.
    if (selectedOnly && !(text.position.flag & ZI_POINT_SELECTED)) return;
    _ZI_TransformPoint(text.position, m, selectedOnly);
    if (selectedOnly) text.attributes.characterHeight *= yScale;
    if (std::fabs(rotation) >= _ZI_RotationEpsilon) {
        // The up and base vectors turn by the same angle, which keeps the angle between them and
        // so the slant of the text.
        _ZI_RotateUnit(text.attributes.upX, text.attributes.upY, rotation);
        _ZI_RotateUnit(text.attributes.baseX, text.attributes.baseY, rotation);
    }
    DID_TextExtent(&text);
}

static int _ZI_TransformPolygon(ZI_Object* object, const DidMatrix& m, float xScale, float rotation,
                                int selectedOnly)
{
    PolygonData& polygon = object->data.polygon;
    // The vertices never pass through the matrix; they are derived from the centre, radius and
    // rotation, so these three must be final before the vertices are made. The radius follows
    // xScale alone, as a regular polygon has only one.
    _ZI_TransformPoint(polygon.centre, m, selectedOnly);
    polygon.radius *= xScale;
    polygon.rotation = _ZI_NormaliseAngle(static_cast<double>(polygon.rotation) + rotation);
    // With no sides there are no vertices to make and no extent to compute, and this is not
    // treated as a failure.
    if (polygon.sides < 1) return ZI_OK;
    if (!polygon.vertices) {
        if (ZI_AllocPolygonPoints(&polygon) != ZI_OK) return ZI_FAIL;
    } else {
        // The vertices are made again around the new centre; each keeps its selection.
        const size_t count = static_cast<size_t>(polygon.sides) + 1;
        std::vector<uint8_t> flags(count);
        // The flags are set aside first because the vertices are about to be rewritten in place.
        // Both loops and the array depend on the same sides + 1 count that ZI_AllocPolygonPoints
        // uses.
        for (size_t i = 0; i < count; ++i) flags[i] = polygon.vertices[i].flag;
        DID_RegularPolygonPoints(polygon.vertices, &polygon);
        for (size_t i = 0; i < count; ++i) polygon.vertices[i].flag = flags[i];
    }
    DID_PolygonExtent(&polygon);
    return ZI_OK;
}

// A symbol instance keeps its x scale, y scale and rotation as single-precision reals in its
// three geometry words.
static void _ZI_TransformSymbol(ZI_Object* object, const DidMatrix& m, float xScale, float yScale, float rotation,
                                int selectedOnly)
{
    SymbolInstanceData& symbol = object->data.symbolInstance;
    _ZI_TransformPoint(symbol.position, m, selectedOnly);
    float values[3];
    // The words are copied bit for bit, not converted, and memcpy does this without breaking the
    // aliasing rules. A stored x scale of 1.5 with xScale 2 goes back as 3.0.
    std::memcpy(values, symbol.geometry, sizeof values);
    values[0] *= xScale;
    values[1] *= yScale;
    values[2] = _ZI_NormaliseAngle(static_cast<double>(values[2]) + rotation);
    std::memcpy(symbol.geometry, values, sizeof values);
}

// Fails only for an unknown type or when a polygon's vertices cannot be made. A callout, array or
// polymarker without its record is passed over as a success.
static int _ZI_TransformPrimitive(ZI_Object* object, const DidMatrix& m, float xScale, float yScale,
                                  float rotation, int selectedOnly)
{
    ZI_PrimitiveData& d = object->data;
    switch (object->type) {
    case ZI_TYPE_CALLOUT: _ZI_TransformCallout(object, m, yScale, selectedOnly); break;
    case ZI_TYPE_CELL_ARRAY: _ZI_TransformCellArray(object, m, rotation, selectedOnly); break;
    case ZI_TYPE_TILE_ARRAY: _ZI_TransformTileArray(object, m, xScale, yScale, rotation, selectedOnly); break;
    case ZI_TYPE_ARC: _ZI_TransformArc(object, m, xScale, yScale, rotation, selectedOnly); break;
    case ZI_TYPE_POLYLINE:
        _ZI_TransformPoints(d.polyline.points, d.polyline.count, m, selectedOnly);
        DID_PolylineExtent(&d.polyline);
        break;
    case ZI_TYPE_POLYMARKER:
        if (!d.polymarker) break;
        _ZI_TransformPoints(d.polymarker->points, d.polymarker->count, m, selectedOnly);
        DID_PolymarkerExtent(d.polymarker, _ZI_MarkerReference(object));
        break;
    case ZI_TYPE_TEXT: _ZI_TransformText(object, m, yScale, rotation, selectedOnly); break;
    case ZI_TYPE_POLYGON:
        if (_ZI_TransformPolygon(object, m, xScale, rotation, selectedOnly) != ZI_OK) return ZI_FAIL;
        break;
    case ZI_TYPE_SYMBOL_INSTANCE: _ZI_TransformSymbol(object, m, xScale, yScale, rotation, selectedOnly); break;
    default: return ZI_FAIL;
    }
    return ZI_OK;
}

// Transforms every object of a list in order; stops at the first failure.
static int _ZI_TransformList(ZI_Object* first, const DidMatrix& m, float xScale, float yScale, float rotation,
                             int selectedOnly)
{
    // Nothing is rolled back on failure: the objects before the failing one stay transformed.
    for (ZI_Object* o = first; o; o = o->next)
        if (ZI_TransformObject(o, &m, xScale, yScale, rotation, selectedOnly) != ZI_OK) return ZI_FAIL;
    return ZI_OK;
}

int ZI_TransformObject(void* object, const DidMatrix* matrix, float xScale, float yScale, float rotation,
                       int selectedOnly)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!object || !matrix) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const DidMatrix m = *matrix;
    const int32_t type = _ZI_TypeOf(object);
    if (type == ZI_TYPE_WINDOW) {
        // The same matrix goes to every sheet and acts on the coordinates stored in its objects.
        // The sheets' own scales and offsets are neither consulted nor changed.
        for (ZI_Sheet* s = static_cast<ZI_Window*>(object)->sheets.first; s; s = s->next)
            if (ZI_TransformObject(s, &m, xScale, yScale, rotation, selectedOnly) != ZI_OK) return ZI_FAIL;
        return ZI_OK;
    }
    if (type == ZI_TYPE_SHEET) {
        ZI_Sheet* sheet = static_cast<ZI_Sheet*>(object);
        const int result = _ZI_TransformList(sheet->objects.first, m, xScale, yScale, rotation, selectedOnly);
        // Marked even when the list failed, because objects before the failure may already have
        // moved.
        sheet->flags |= ZI_FLAG_EXTENT_STALE;
        return result;
    }
    ZI_Object* o = static_cast<ZI_Object*>(object);
    if (type == ZI_TYPE_HOTSPOT) {
        const int result = _ZI_TransformList(o->data.hotspot.members.first, m, xScale, yScale, rotation, selectedOnly);
        // Members held by this hotspot already refresh it through their parent pointer below. This
        // call also covers an empty list and one that stopped early.
        ZI_RecomputeHotspotExtent(o);
        if (ZI_Sheet* sheet = _ZI_SheetOfObject(o)) sheet->flags |= ZI_FLAG_EXTENT_STALE;
        return result;
    }
    if (!ZI_IsPrimitiveType(type)) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (_ZI_TransformPrimitive(o, m, xScale, yScale, rotation, selectedOnly) != ZI_OK) return ZI_FAIL;
    // The sheet's extent is only marked here and left for later, whereas a hotspot holding the
    // object has its extent recomputed at once.
    if (ZI_Sheet* sheet = _ZI_SheetOfObject(o)) sheet->flags |= ZI_FLAG_EXTENT_STALE;
    if (_ZI_TypeOf(o->parent) == ZI_TYPE_HOTSPOT) ZI_RecomputeHotspotExtent(static_cast<ZI_Object*>(o->parent));
    return ZI_OK;
}

int ZI_ApplySheetScaleToObjects(const ZI_Sheet* sheet, void* object)
{
    ZI_SetError(ZI_ERR_NONE);
    if (_ZI_TypeOf(sheet) != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    const float s = sheet->properties.scale;
    const float ox = sheet->properties.xOffset, oy = sheet->properties.yOffset;
    // With nothing to apply, the object is not examined at all, so even a null one gives success
    // here.
    if (s == 1.0f && ox == 0.0f && oy == 0.0f) return ZI_OK;
    DidMatrix m;
    // The same mapping as ZI_SheetToWorldPoint in matrix form: with s = 2 and offset (10, 0) the
    // point (3, 4) becomes (16, 8).
    m.a = s;
    m.b = 0.0f;
    m.c = 0.0f;
    m.d = s;
    m.e = ox;
    m.f = oy;
    // All points are transformed, selected or not, and character heights therefore keep their
    // values. The sheet is not changed, so a second call would apply its scale and offset again.
    return ZI_TransformObject(object, &m, s, s, 0.0f, 0);
}
