// Copies, frees and extents of the primitive records and their attribute bundles.
#include "did/draw/DID_Records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Draw.h"
#include "did/draw/DID_ImageTypes.h"
#include "did/draw/DID_TextLayout.h"

// Copies, releases and measures the drawing primitives, with one family of functions for each kind
// of record. A copy takes a mask: the record level picks extent, group, bundles and geometry, and
// passes a finer mask to the function for that part. Arrays, texts, images and tiles are
// duplicated, so source and copy can be freed independently. The geometry copies overwrite the
// destination's pointers without freeing them, so the destination should own nothing there
// beforehand. A failed copy can leave earlier parts in place, to be released by the matching free
// function. The extent functions take the box of the points and widen it for line width or marker
// size.
#define _DID_ALLOC(size) DID_Alloc((size), __FILE__, __LINE__)
#define _DID_FREE(memory) DID_Free((memory), __FILE__, __LINE__)

// Duplicates an array of count elements; null for none. Sets ok false on allocation failure.
template <typename T>
static T* _DID_DupArray(const T* source, int count, bool* ok)
{
    // Nothing to copy gives null and leaves ok alone, so callers must read ok, not the pointer, to
    // tell an empty array from a failed allocation. As ok is not set to true here, one flag can
    // serve several calls in a row.
    if (!source || count <= 0) return nullptr;
    T* copy = static_cast<T*>(_DID_ALLOC(sizeof(T) * static_cast<size_t>(count)));
    if (!copy) {
        *ok = false;
        return nullptr;
    }
    // The elements are copied byte by byte, so T must be a plain type. A pointer inside an element
    // would end up shared with the source.
    std::memcpy(copy, source, sizeof(T) * static_cast<size_t>(count));
    return copy;
}

// Duplicates a text; sets ok false on allocation failure.
static char* _DID_DupText(const char* text, bool* ok)
{
    if (!text) return nullptr;
    char* copy = DID_StrDup(text);
    if (!copy) *ok = false;
    return copy;
}

// ---- bundles ----

int DID_CopyLineAttributes(LineAttributes* destination, const LineAttributes* source, uint32_t mask)
{
    // Fields whose bit is clear keep their value in the destination. The six bits together are
    // 0x3F, the mask the record copies pass.
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x1) destination->lineType = source->lineType;
    if (mask & 0x2) destination->lineWidth = source->lineWidth;
    if (mask & 0x4) destination->endCap = source->endCap;
    if (mask & 0x8) destination->join = source->join;
    if (mask & 0x10) destination->widthMode = source->widthMode;
    if (mask & 0x20) destination->lineColor = source->lineColor;
    return DID_OK;
}

int DID_CopyFillAttributes(FillAttributes* destination, const FillAttributes* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x1) destination->interiorStyle = source->interiorStyle;
    if (mask & 0x40) destination->secondFillWord = source->secondFillWord;
    // Colour and pattern are copied as pointers, so both bundles refer to the same entries. This
    // is why DID_FreeFillAttributes releases neither.
    if (mask & 0x20) destination->fillColor = source->fillColor;
    if (mask & 0x2) destination->edgeVisible = source->edgeVisible;
    if (mask & 0x8) destination->pattern = source->pattern;
    if (mask & 0x4) destination->hatchIndex = source->hatchIndex;
    // The reference point and both pattern vectors travel under one bit, because the vectors of
    // one pattern placed at the reference point of another would not describe a valid fill.
    if (mask & 0x10) {
        destination->referenceX = source->referenceX;
        destination->referenceY = source->referenceY;
        destination->heightVectorX = source->heightVectorX;
        destination->heightVectorY = source->heightVectorY;
        destination->widthVectorX = source->widthVectorX;
        destination->widthVectorY = source->widthVectorY;
    }
    return DID_OK;
}

int DID_CopyMarkerAttributes(MarkerAttributes* destination, const MarkerAttributes* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x1) destination->markerType = source->markerType;
    if (mask & 0x2) destination->markerSize = source->markerSize;
    if (mask & 0x4) destination->markerColor = source->markerColor;
    if (mask & 0x8) destination->sizeMode = source->sizeMode;
    return DID_OK;
}

int DID_CopyCalloutAttributes(CalloutAttributes* destination, const CalloutAttributes* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x1) destination->arrowType = source->arrowType;
    if (mask & 0x2) destination->arrowSize = source->arrowSize;
    if (mask & 0x4) destination->bubbleType = source->bubbleType;
    return DID_OK;
}

int DID_CopyTextAttributes(TextAttributes* destination, const TextAttributes* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    const TextAttributes& s = *source;
    TextAttributes& d = *destination;
    if (mask & 0x2) d.characterHeight = s.characterHeight;
    if (mask & 0x4) {
        d.upX = s.upX;
        d.upY = s.upY;
        d.baseX = s.baseX;
        d.baseY = s.baseY;
    }
    if (mask & 0x8) d.horizontalAlignment = s.horizontalAlignment;
    if (mask & 0x10) d.verticalAlignment = s.verticalAlignment;
    if (mask & 0x20) d.textPath = s.textPath;
    if (mask & 0x40) d.textPrecision = s.textPrecision;
    if (mask & 0x80) d.expansionFactor = s.expansionFactor;
    if (mask & 0x100) d.characterSpacing = s.characterSpacing;
    if (mask & 0x200) d.continuousVertical = s.continuousVertical;
    if (mask & 0x400) d.continuousHorizontal = s.continuousHorizontal;
    if (mask & 0x800) d.fontEntry = s.fontEntry;
    if (mask & 0x1000) d.xAdvance = s.xAdvance;
    if (mask & 0x2000) d.yAdvance = s.yAdvance;
    // This comes after the two separate alignment bits, so when a mask sets them all, the values
    // derived from the code win. Code 4 gives horizontal 2 and vertical 3.
    if (mask & 0x4000) {
        d.alignmentCode = s.alignmentCode;
        int horizontal = 0, vertical = 0;
        DID_SplitTextAlignment(s.alignmentCode, &horizontal, &vertical);
        d.horizontalAlignment = horizontal;
        d.verticalAlignment = vertical;
    }
    if (mask & 0x8000) d.word18 = s.word18;
    if (mask & 0x10000) d.word19 = s.word19;
    if (mask & 0x20000) d.backgroundBox = s.backgroundBox;
    if (mask & 0x40000) d.textColor = s.textColor;
    // Copying a bundle onto itself skips the name, which would otherwise be duplicated for no
    // gain.
    if ((mask & 0x1) && destination != source) {
        // Last, so that a failing duplicate leaves every other field copied. The destination owns
        // its old name, which goes once the copy is made; a name it shares with the source (a
        // bundle copied by value) is the source's and stays.
        bool ok = true;
        char* name = _DID_DupText(s.fontName, &ok);
        if (!ok) return DID_FAIL;
        if (d.fontName != s.fontName) _DID_FREE(d.fontName);
        d.fontName = name;
    }
    return DID_OK;
}

// The mask is ignored because the bundle owns nothing besides its own memory. With freeRecord 0,
// for a bundle embedded in a larger record, the call does nothing.
void DID_FreeLineAttributes(LineAttributes* bundle, uint32_t /*mask*/, int freeRecord)
{
    if (bundle && freeRecord) _DID_FREE(bundle);
}

void DID_FreeFillAttributes(FillAttributes* bundle, uint32_t /*mask*/, int freeRecord)
{
    if (bundle && freeRecord) _DID_FREE(bundle);
}

void DID_FreeMarkerAttributes(MarkerAttributes* bundle, uint32_t /*mask*/, int freeRecord)
{
    if (bundle && freeRecord) _DID_FREE(bundle);
}

void DID_FreeCalloutAttributes(CalloutAttributes* bundle, uint32_t /*mask*/, int freeRecord)
{
    if (bundle && freeRecord) _DID_FREE(bundle);
}

// The font name is the one thing a text bundle owns, so here the mask matters. The name is freed
// before the record that holds its pointer, and the pointer is cleared for bundles that live on
// inside another record.
void DID_FreeTextAttributes(TextAttributes* bundle, uint32_t mask, int freeRecord)
{
    if (!bundle) return;
    if (mask & 0x1) {
        _DID_FREE(bundle->fontName);
        bundle->fontName = nullptr;
    }
    if (freeRecord) _DID_FREE(bundle);
}

// ---- point lists ----

int DID_CopyPointList(PolylineData* destination, const PolylineData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x1) destination->kind = source->kind;
    if (mask & 0x2) destination->count = source->count;
    bool ok = true;
    // The length comes from the source's count, not the destination's. A mask with 0x4 but without
    // 0x2 therefore leaves the destination with a count that may not match its new array.
    if (mask & 0x4) destination->points = _DID_DupArray(source->points, source->count, &ok);
    // If the first array failed, this one is not attempted. If this one fails, the points already
    // copied stay in the destination for DID_FreePointList.
    if (ok && (mask & 0x8)) destination->edgeFlags = _DID_DupArray(source->edgeFlags, source->count, &ok);
    return ok ? DID_OK : DID_FAIL;
}

// The pointers are cleared but the count stays. DID_PointsBoundingBox tests the pointer as well as
// the count, so measuring a released list does not read freed points.
void DID_FreePointList(PolylineData* record, uint32_t mask)
{
    if (!record) return;
    if (mask & 0x4) {
        _DID_FREE(record->points);
        record->points = nullptr;
    }
    if (mask & 0x8) {
        _DID_FREE(record->edgeFlags);
        record->edgeFlags = nullptr;
    }
}

// ---- polyline ----

int DID_CopyPolyline(PolylineData* destination, const PolylineData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & DID_COPY_EXTENT) destination->extent = source->extent;
    if (mask & DID_COPY_GROUP) destination->group = source->group;
    // The bundles cannot fail once both records are present, so their answers are not looked at.
    // The geometry allocates memory and is the one step here whose failure is passed on.
    if (mask & DID_COPY_LINE) DID_CopyLineAttributes(&destination->line, &source->line, 0x3F);
    if (mask & DID_COPY_FILL) DID_CopyFillAttributes(&destination->fill, &source->fill, 0x7F);
    if ((mask & DID_COPY_GEOMETRY) && !DID_CopyPointList(destination, source, 0xF)) return DID_FAIL;
    return DID_OK;
}

int DID_FreePolyline(PolylineData* record, int freeRecord)
{
    if (!record) return DID_FAIL;
    // 0xC selects the two owned arrays. The line and fill bundles are part of the record and own
    // nothing, so they need no call.
    DID_FreePointList(record, 0xC);
    if (freeRecord) _DID_FREE(record);
    return DID_OK;
}

// Widens an extent by w on every side.
static void _DID_Widen(DidRect* extent, float w)
{
    extent->x1 -= w;
    extent->y1 -= w;
    extent->x2 += w;
    extent->y2 += w;
}

// With no points the result is a box of zeros, because DID_PointsBoundingBox then answers zero for
// both corners.
static DidRect _DID_BoxOf(int count, const DidPoint* points)
{
    DidPair minimum, maximum;
    DID_PointsBoundingBox(count, points, &minimum, &maximum);
    return DidRect{minimum.x, minimum.y, maximum.x, maximum.y};
}

int DID_PolylineExtent(PolylineData* record)
{
    if (!record) return DID_FAIL;
    record->extent = _DID_BoxOf(record->count, record->points);
    // The line is centred on its path, so half its width reaches past the outermost points. Points
    // (0, 0) and (10, 5) with width 2 give -1, -1, 11, 6.
    _DID_Widen(&record->extent, record->line.lineWidth / 2.0f);
    return DID_OK;
}

// ---- regular polygon ----

int DID_RegularPolygonPoints(DidPoint* verticesOut, const PolygonData* polygon)
{
    // verticesOut must have room for sides + 1 points, because the first vertex is repeated at the
    // end.
    if (!verticesOut || !polygon) return DID_FAIL;
    const int n = polygon->sides;
    if (n < 1) return DID_FAIL;  // no polygon without sides; avoids a division by zero
    const float step = static_cast<float>((360.0 / n) * M_PI / 180.0);
    // This start angle makes the first edge horizontal, on the side of the lowest y. With four
    // sides it is 270 - 45 = 225 degrees and the next vertex lies at 315, both at the same height.
    float angle = static_cast<float>((270.0 - 180.0 / n) * M_PI / 180.0);
    const double r = polygon->radius;
    // The rotation is passed to cos and sin directly, so it is in radians. It turns the vertices
    // about the centre, which is why the centre is added after it.
    const double rho = polygon->rotation;
    const double cr = std::cos(rho), sr = std::sin(rho);
    for (int k = 0; k < n; ++k) {
        double x = r * std::cos(angle);
        double y = r * std::sin(angle);
        if (rho != 0.0) {
            const double rx = x * cr - y * sr;
            const double ry = x * sr + y * cr;
            x = rx;
            y = ry;
        }
        verticesOut[k].x = static_cast<float>(x + polygon->centre.x);
        verticesOut[k].y = static_cast<float>(y + polygon->centre.y);
        verticesOut[k].flag = 0;
        angle += step;
    }
    // The closing point is a copy, not a computed one. The angle collects rounding errors as it is
    // summed in float, and a computed last point could miss the first by a little and leave the
    // outline open.
    verticesOut[n] = verticesOut[0];
    return DID_OK;
}

int DID_CopyPolygonGeometry(PolygonData* destination, const PolygonData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x1) destination->centre = source->centre;
    if (mask & 0x2) destination->filletRadius = source->filletRadius;
    if (mask & 0x4) destination->radius = source->radius;
    if (mask & 0x8) destination->rotation = source->rotation;
    if (mask & 0x10) destination->sides = source->sides;
    if (mask & 0x20) {
        // Cleared first so that the destination never keeps an unowned pointer when the code below
        // returns early. A polygon without sides is copied successfully with no vertices.
        destination->vertices = nullptr;
        if (source->sides < 1) return DID_OK;
        const size_t count = static_cast<size_t>(source->sides) + 1;
        DidPoint* vertices = static_cast<DidPoint*>(_DID_ALLOC(sizeof(DidPoint) * count));
        if (!vertices) return DID_FAIL;
        // A source that has no vertices yet gets them computed from its centre, radius and
        // rotation. The source is used rather than the destination because the mask may have left
        // the destination's values uncopied.
        if (source->vertices) {
            std::memcpy(vertices, source->vertices, sizeof(DidPoint) * count);
        } else if (!DID_RegularPolygonPoints(vertices, source)) {
            _DID_FREE(vertices);
            return DID_FAIL;
        }
        destination->vertices = vertices;
    }
    return DID_OK;
}

// Bit 0x20 stands for the vertices here as in DID_CopyPolygonGeometry. Without it there is nothing
// to free, as the other geometry fields are plain values.
void DID_FreePolygonPoints(PolygonData* record, uint32_t mask)
{
    if (!record || !(mask & 0x20)) return;
    _DID_FREE(record->vertices);
    record->vertices = nullptr;
}

int DID_CopyPolygon(PolygonData* destination, const PolygonData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & DID_COPY_EXTENT) destination->extent = source->extent;
    if (mask & DID_COPY_GROUP) destination->group = source->group;
    if (mask & DID_COPY_LINE) DID_CopyLineAttributes(&destination->line, &source->line, 0x3F);
    if (mask & DID_COPY_FILL) DID_CopyFillAttributes(&destination->fill, &source->fill, 0x7F);
    if ((mask & DID_COPY_GEOMETRY) && !DID_CopyPolygonGeometry(destination, source, 0x3F)) return DID_FAIL;
    return DID_OK;
}

int DID_FreePolygon(PolygonData* record, int freeRecord)
{
    if (!record) return DID_FAIL;
    DID_FreePolygonPoints(record, 0x20);
    if (freeRecord) _DID_FREE(record);
    return DID_OK;
}

int DID_PolygonExtent(PolygonData* record)
{
    if (!record) return DID_FAIL;
    // The box is taken from the computed vertices, including the repeated one, and not from the
    // radius. Without vertices it is a box of zeros, which is still widened by half the line
    // width.
    if (record->vertices && record->sides >= 1)
        record->extent = _DID_BoxOf(record->sides + 1, record->vertices);
    else
        record->extent = _DID_BoxOf(0, nullptr);
    _DID_Widen(&record->extent, record->line.lineWidth / 2.0f);
    return DID_OK;
}

// ---- arc ----

int DID_CopyArcGeometry(ArcGeometry* destination, const ArcGeometry* source, uint32_t mask)
{
    // The geometry consists of plain values, so nothing is allocated and a missing record is the
    // one cause of failure. DID_FreeArc accordingly has just the record itself to release.
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x40) destination->closeType = source->closeType;
    if (mask & 0x1) destination->centre = source->centre;
    if (mask & 0x2) destination->firstRadius = source->firstRadius;
    if (mask & 0x4) destination->secondRadius = source->secondRadius;
    if (mask & 0x8) destination->rotation = source->rotation;
    if (mask & 0x10) destination->start = source->start;
    if (mask & 0x20) destination->end = source->end;
    return DID_OK;
}

int DID_CopyArc(ArcData* destination, const ArcData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & DID_COPY_EXTENT) destination->extent = source->extent;
    if (mask & DID_COPY_GROUP) destination->group = source->group;
    if (mask & DID_COPY_LINE) DID_CopyLineAttributes(&destination->line, &source->line, 0x3F);
    if (mask & DID_COPY_FILL) DID_CopyFillAttributes(&destination->fill, &source->fill, 0x7F);
    if (mask & DID_COPY_GEOMETRY) DID_CopyArcGeometry(&destination->geometry, &source->geometry, 0x7F);
    return DID_OK;
}

int DID_FreeArc(ArcData* record, int freeRecord)
{
    if (!record) return DID_FAIL;
    if (freeRecord) _DID_FREE(record);
    return DID_OK;
}

int DID_ArcExtent(ArcData* record, DidRect* extentOut, int circleFlag)
{
    if (!record) return DID_FAIL;
    // With extentOut given, the result goes there and the extent stored in the record stays
    // unchanged.
    DidRect* extent = extentOut ? extentOut : &record->extent;
    const ArcGeometry& g = record->geometry;
    if (circleFlag) {
        // The larger radius gives a box that holds the whole figure whatever its rotation, at the
        // price of being wider than needed when the radii differ. Centre (5, 5) with radii 3 and 2
        // gives 2, 2, 8, 8.
        const float r = std::max(g.firstRadius, g.secondRadius);
        *extent = DidRect{g.centre.x - r, g.centre.y - r, g.centre.x + r, g.centre.y + r};
    } else {
        const DidPair centre{g.centre.x, g.centre.y};
        // The outline function is given start and end as vectors from the centre, while the record
        // stores them as points, hence the subtraction.
        const DidPair startVector{g.start.x - g.centre.x, g.start.y - g.centre.y};
        const DidPair endVector{g.end.x - g.centre.x, g.end.y - g.centre.y};
        DID_ArcOutlineExtent(centre, g.firstRadius, g.secondRadius, &startVector, &endVector, g.rotation,
                             g.closeType == 1, 0.0f, extent);
    }
    _DID_Widen(extent, record->line.lineWidth / 2.0f);
    return DID_OK;
}

// ---- polymarker ----

int DID_CopyMarkerPoints(PolymarkerData* destination, const PolymarkerData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x1) destination->count = source->count;
    if (mask & 0x2) {
        bool ok = true;
        // The old pointer is overwritten, not freed, so the destination must not own points when
        // this is called.
        destination->points = _DID_DupArray(source->points, source->count, &ok);
        if (!ok) return DID_FAIL;
    }
    return DID_OK;
}

void DID_FreeMarkerPoints(PolymarkerData* record, uint32_t mask)
{
    if (!record || !(mask & 0x2)) return;
    _DID_FREE(record->points);
    record->points = nullptr;
}

int DID_CopyPolymarker(PolymarkerData* destination, const PolymarkerData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & DID_COPY_EXTENT) destination->extent = source->extent;
    if (mask & DID_COPY_GROUP) destination->group = source->group;
    if (mask & DID_COPY_MARKER) DID_CopyMarkerAttributes(&destination->marker, &source->marker, 0xF);
    if ((mask & DID_COPY_GEOMETRY) && !DID_CopyMarkerPoints(destination, source, 0x3)) return DID_FAIL;
    return DID_OK;
}

int DID_FreePolymarker(PolymarkerData* record, int freeRecord)
{
    if (!record) return DID_FAIL;
    // The marker bundle lies inside the record and owns nothing, so the points are the one thing
    // to release before the record.
    DID_FreeMarkerPoints(record, 0x2);
    if (freeRecord) _DID_FREE(record);
    return DID_OK;
}

// How far a marker other than the dot reaches from its point.
static float _DID_MarkerReach(const MarkerAttributes& marker, float sizeFactor)
{
    // The size is a full width, so half of it reaches to each side. In size mode 1 it is scaled by
    // sizeFactor as a percentage: size 4 with factor 50 reaches 2 * 50 * 0.01 = 1.
    const float h = marker.markerSize / 2.0f;
    return marker.sizeMode == 1 ? h * sizeFactor * 0.01f : h;
}

// The extent box of one marker.
static DidRect _DID_MarkerBox(const DidPoint& p, const MarkerAttributes& marker, float sizeFactor)
{
    // A dot has no size of its own and gets a thin margin of one per cent of its coordinates:
    // (100, -50) gives 99 to 101 and -50.5 to -49.5. The min and max calls are needed because a
    // negative coordinate swaps the two ends.
    if (marker.markerType == 1) {
        if (p.x != 0.0f && p.y != 0.0f) {
            const float ax = 0.99f * p.x, bx = 1.01f * p.x;
            const float ay = 0.99f * p.y, by = 1.01f * p.y;
            return DidRect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
        }
        // One per cent of zero would leave the box without width, so a point with a zero
        // coordinate gets a fixed margin in both directions.
        return DidRect{p.x - 0.0001f, p.y - 0.0001f, p.x + 0.0001f, p.y + 0.0001f};
    }
    const float reach = _DID_MarkerReach(marker, sizeFactor);
    return DidRect{p.x - reach, p.y - reach, p.x + reach, p.y + reach};
}

int DID_PolymarkerExtent(PolymarkerData* record, float sizeFactor)
{
    if (!record) return DID_FAIL;
    // No markers give an extent of zeros and count as success.
    if (record->count < 1 || !record->points) {
        record->extent = DidRect{};
        return DID_OK;
    }
    const float reach = _DID_MarkerReach(record->marker, sizeFactor);
    if (record->marker.markerType != 1 && std::isfinite(reach)) {
        // Every marker but the dot reaches as far from its point: the box of the points, widened.
        // Rounding keeps the order of the coordinates, so this is the union of the markers' boxes.
        record->extent = _DID_BoxOf(record->count, record->points);
        _DID_Widen(&record->extent, reach);
        return DID_OK;
    }
    // The dot comes here because its margin depends on where it lies, so the boxes have to be
    // joined one by one. A reach that is not finite takes this path too. Starting from the first
    // marker's box, not from zeros, keeps the origin out of the result.
    DidRect box = _DID_MarkerBox(record->points[0], record->marker, sizeFactor);
    for (int i = 1; i < record->count; ++i) {
        const DidRect b = _DID_MarkerBox(record->points[i], record->marker, sizeFactor);
        box.x1 = std::min(box.x1, b.x1);
        box.y1 = std::min(box.y1, b.y1);
        box.x2 = std::max(box.x2, b.x2);
        box.y2 = std::max(box.y2, b.y2);
    }
    record->extent = box;
    return DID_OK;
}

// ---- text ----

int DID_CopyTextString(TextData* destination, const TextData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x2) destination->position = source->position;
    if (mask & 0x1) {
        bool ok = true;
        // The answer is null both for a source without text and for a failed duplicate. The flag
        // tells them apart, so a text record without a string still copies successfully.
        destination->string = _DID_DupText(source->string, &ok);
        if (!ok) return DID_FAIL;
    }
    return DID_OK;
}

void DID_FreeTextString(TextData* record, uint32_t mask)
{
    if (!record || !(mask & 0x1)) return;
    _DID_FREE(record->string);
    record->string = nullptr;
}

int DID_CopyText(TextData* destination, const TextData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & DID_COPY_EXTENT) destination->extent = source->extent;
    if (mask & DID_COPY_GROUP) destination->group = source->group;
    if ((mask & DID_COPY_GEOMETRY) && !DID_CopyTextString(destination, source, 0x3)) return DID_FAIL;
    // When the name bit is set, DID_CopyTextAttributes frees the destination's previous font name.
    // The destination's bundle must therefore be initialised, with a null name, an owned one or
    // the source's own, before a text is copied into it.
    if ((mask & DID_COPY_TEXT) && !DID_CopyTextAttributes(&destination->attributes, &source->attributes, DID_TEXT_ALL))
        return DID_FAIL;
    return DID_OK;
}

int DID_FreeText(TextData* record, int freeRecord)
{
    if (!record) return DID_FAIL;
    DID_FreeTextString(record, 0x1);
    // The bundle is embedded, so its font name is freed but not the bundle itself, which goes with
    // the record.
    DID_FreeTextAttributes(&record->attributes, 0x1, 0);
    if (freeRecord) _DID_FREE(record);
    return DID_OK;
}

// ---- callout ----

int DID_CopyCalloutText(CalloutData* destination, const CalloutData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    bool ok = true;
    // The leader's kind, count, points and edge flags share one bit, because both arrays have
    // count elements. If the second array cannot be allocated, the first stays in the destination
    // for DID_FreeCalloutText.
    if (mask & 0x1) {
        destination->kind = source->kind;
        destination->count = source->count;
        destination->points = _DID_DupArray(source->points, source->count, &ok);
        if (ok) destination->edgeFlags = _DID_DupArray(source->edgeFlags, source->count, &ok);
        if (!ok) return DID_FAIL;
    }
    if (mask & 0x2) {
        destination->textPosition = source->textPosition;
        destination->string = _DID_DupText(source->string, &ok);
        if (!ok) return DID_FAIL;
    }
    // The second text has a bit of its own and comes last, so when it fails, the leader and the
    // first string are already in the destination.
    if (mask & 0x4) {
        destination->secondText = _DID_DupText(source->secondText, &ok);
        if (!ok) return DID_FAIL;
    }
    return DID_OK;
}

void DID_FreeCalloutText(CalloutData* record, uint32_t mask)
{
    if (!record) return;
    if (mask & 0x1) {
        _DID_FREE(record->points);
        _DID_FREE(record->edgeFlags);
        record->points = nullptr;
        record->edgeFlags = nullptr;
    }
    if (mask & 0x2) {
        _DID_FREE(record->string);
        record->string = nullptr;
    }
    if (mask & 0x4) {
        _DID_FREE(record->secondText);
        record->secondText = nullptr;
    }
}

int DID_CopyCallout(CalloutData* destination, const CalloutData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & DID_COPY_EXTENT) destination->extent = source->extent;
    if (mask & DID_COPY_GROUP) destination->group = source->group;
    if (mask & DID_COPY_LINE) DID_CopyLineAttributes(&destination->line, &source->line, 0x3F);
    if (mask & DID_COPY_CALLOUT) DID_CopyCalloutAttributes(&destination->callout, &source->callout, 0x7);
    if ((mask & DID_COPY_GEOMETRY) && !DID_CopyCalloutText(destination, source, 0x7)) return DID_FAIL;
    if ((mask & DID_COPY_TEXT) && !DID_CopyTextAttributes(&destination->text, &source->text, DID_TEXT_ALL))
        return DID_FAIL;
    return DID_OK;
}

int DID_FreeCallout(CalloutData* record, int freeRecord)
{
    if (!record) return DID_FAIL;
    // 0x7 covers the leader arrays and both texts. The font name in the text bundle is separate
    // and needs the call that follows.
    DID_FreeCalloutText(record, 0x7);
    DID_FreeTextAttributes(&record->text, 0x1, 0);
    if (freeRecord) _DID_FREE(record);
    return DID_OK;
}

int DID_CalloutExtent(CalloutData* record)
{
    if (!record) return DID_FAIL;
    DidRect leader = _DID_BoxOf(record->count, record->points);
    // The leader's box gets a margin of a quarter of the character height: height 8 adds 2 on each
    // side.
    if (record->text.characterHeight != 0.0f) _DID_Widen(&leader, record->text.characterHeight / 4.0f);

    // The callout's text laid out as a text record of its own; it borrows the callout's fields.
    TextData text{};
    // Strings and attributes are shared with the callout, including the font name, so this local
    // record must not be passed to DID_FreeText.
    text.string = record->string;
    text.position = record->textPosition;
    text.attributes = record->text;
    // On failure the callout's previous extent stays as it was, because it is written after the
    // last step that can fail.
    if (!DID_TextExtent(&text)) return DID_FAIL;

    DidRect box{std::min(leader.x1, text.extent.x1), std::min(leader.y1, text.extent.y1),
                std::max(leader.x2, text.extent.x2), std::max(leader.y2, text.extent.y2)};
    // The line width is added once, after joining, so it widens the text's side of the box as well
    // as the leader's.
    _DID_Widen(&box, record->line.lineWidth / 2.0f);
    record->extent = box;
    return DID_OK;
}

// ---- cell array ----

// Destroys each distinct image of a cell array once.
static void _DID_DestroyCellImages(CellArrayData* record)
{
    RasterImage* image = record->image;
    RasterImage* deviceImage = record->deviceImage;
    RasterImage* scaled = record->scaledImage;
    // The three pointers may name the same image, for instance when no conversion or scaling was
    // needed. Each comparison leaves a shared image to a later step, so that it is destroyed once.
    if (scaled && scaled != deviceImage && scaled != image) IMG_Destroy(scaled);
    if (deviceImage && deviceImage != image) IMG_Destroy(deviceImage);
    if (image) {
        if (record->flags & DID_CELL_OWNS_PIXELS) {
            // The record owns the pixel buffer; the image only points at it.
            uint8_t* data = nullptr;
            // The attribute value carries the address of data, and the query writes the pixel
            // pointer there. It must be read before the image is destroyed, since afterwards it
            // could no longer be found.
            AttrPair pair{IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(&data)};
            IMG_GetAttributes(image, &pair, 1);
            _DID_FREE(data);
            record->flags &= ~DID_CELL_OWNS_PIXELS;
        }
        IMG_Destroy(image);
    }
    record->image = record->deviceImage = record->scaledImage = nullptr;
}

// Deep copies the images of a cell array, keeping which of them are one and the same.
static bool _DID_CopyCellImages(CellArrayData* destination, const CellArrayData* source)
{
    // Cleared first so that after a failure the destination names just the images copied so far,
    // and freeing it cannot touch those of the source.
    destination->image = destination->deviceImage = destination->scaledImage = nullptr;
    if (source->image && IMG_Copy(source->image, &destination->image) != 0) {
        destination->image = nullptr;
        return false;
    }
    // Sharing is carried over: a source with image and deviceImage both X and scaledImage Y gives
    // two copies, X used twice and Y once. Three independent copies would waste memory, and
    // _DID_DestroyCellImages expects equal pointers for shared images. Two null pointers are equal
    // too and give null.
    if (source->deviceImage == source->image) {
        destination->deviceImage = destination->image;
    } else if (source->deviceImage && IMG_Copy(source->deviceImage, &destination->deviceImage) != 0) {
        destination->deviceImage = nullptr;
        return false;
    }
    if (source->scaledImage == source->deviceImage) {
        destination->scaledImage = destination->deviceImage;
    } else if (source->scaledImage == source->image) {
        destination->scaledImage = destination->image;
    } else if (source->scaledImage && IMG_Copy(source->scaledImage, &destination->scaledImage) != 0) {
        destination->scaledImage = nullptr;
        return false;
    }
    return true;
}

int DID_CopyCellArrayData(CellArrayData* destination, const CellArrayData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x1) destination->p = source->p;
    if (mask & 0x2) destination->q = source->q;
    if (mask & 0x4) destination->r = source->r;
    if (mask & 0x8) destination->s = source->s;
    if (mask & 0x10) destination->nx = source->nx;
    if (mask & 0x20) destination->ny = source->ny;
    if (mask & 0x80) destination->firstColor = source->firstColor;
    if (mask & 0x100) destination->secondColor = source->secondColor;
    destination->releaseCallback = source->releaseCallback;
    destination->callbackWord = source->callbackWord;
    // The copy keeps the callback but not its argument. DID_FreeCellArray calls it for each
    // record, and with the same argument in both, freeing source and copy would release it twice.
    destination->callbackArgument = nullptr;
    // The copied images do not use a pixel buffer owned by this record, so the flag must be off or
    // the free function would release their pixels itself. The other flags keep the destination's
    // values, so the destination must be initialised.
    destination->flags &= ~DID_CELL_OWNS_PIXELS;
    if (mask & 0x40) {
        destination->scaledPosition[0] = source->scaledPosition[0];
        destination->scaledPosition[1] = source->scaledPosition[1];
        if (!_DID_CopyCellImages(destination, source)) return DID_FAIL;
        bool ok = true;
        destination->colorList = _DID_DupArray(source->colorList, source->colorCount, &ok);
        // After a failed duplicate the count is 0, so that it does not promise entries the null
        // list lacks.
        destination->colorCount = ok ? source->colorCount : 0;
        if (!ok) return DID_FAIL;
    }
    return DID_OK;
}

void DID_FreeCellArrayData(CellArrayData* record, uint32_t mask)
{
    if (!record) return;
    if (mask & 0x40) {
        _DID_DestroyCellImages(record);
        _DID_FREE(record->colorList);
        record->colorList = nullptr;
        record->colorCount = 0;
    }
}

int DID_CopyCellArray(CellArrayData* destination, const CellArrayData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & DID_COPY_EXTENT) destination->extent = source->extent;
    if (mask & DID_COPY_GROUP) destination->group = source->group;
    if ((mask & DID_COPY_GEOMETRY) && !DID_CopyCellArrayData(destination, source, 0x1FF)) return DID_FAIL;
    return DID_OK;
}

int DID_FreeCellArray(CellArrayData* record, int freeRecord)
{
    if (!record) return DID_FAIL;
    DID_FreeCellArrayData(record, 0x40);
    // The callback runs after the images are gone and before the record is freed, since the
    // callback and its argument are read from the record.
    if (record->releaseCallback) record->releaseCallback(record->callbackArgument);
    if (freeRecord) _DID_FREE(record);
    return DID_OK;
}

int DID_CellArrayExtent(CellArrayData* record)
{
    if (!record) return DID_FAIL;
    // The four corners are enough because the cells lie between them. There is no line width to
    // add, so the box is not widened.
    const DidPoint corners[4] = {record->p, record->q, record->r, record->s};
    record->extent = _DID_BoxOf(4, corners);
    return DID_OK;
}

// ---- tile array ----

// Frees the tiles of a tile array: images, pixel buffers of bitonal tiles, T.6 data and what the
// driver cached in each tile (its images and its cell data), so that nothing outlives the record.
static void _DID_FreeTiles(TileRecord* tiles, int count)
{
    if (!tiles) return;
    for (int i = 0; i < count; ++i) {
        TileRecord& tile = tiles[i];
        // As with cell arrays, the three image pointers of a tile may coincide, and the
        // comparisons keep a shared image from being destroyed twice.
        if (tile.scaledImage && tile.scaledImage != tile.deviceImage && tile.scaledImage != tile.image)
            IMG_Destroy(tile.scaledImage);
        if (tile.deviceImage && tile.deviceImage != tile.image) IMG_Destroy(tile.deviceImage);
        if (tile.cellData) {
            // The driver knows what its cell data holds, so its own function is preferred when it
            // left one. It is called with null as first argument because no device is at hand
            // here.
            if (tile.freeCellData)
                tile.freeCellData(nullptr, tile.cellData);
            else
                _DID_FREE(tile.cellData);
        }
        if (tile.image) {
            uint8_t* data = nullptr;
            uint32_t owns = 0;
            // Both answers are fetched while the image exists and used after it is destroyed. A
            // bitonal tile whose image did not allocate its pixels leaves the buffer to be freed
            // here; when the image did allocate them, freeing them again would be a double
            // release.
            AttrPair pairs[2] = {{IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(&data)},
                                 {IMG_ATTR_ALLOCATE, reinterpret_cast<uintptr_t>(&owns)}};
            IMG_GetAttributes(tile.image, pairs, 2);
            IMG_Destroy(tile.image);
            if ((tile.flags & DID_TILE_BITONAL) && !owns) _DID_FREE(data);
        }
        _DID_FREE(tile.t6Data);
    }
    _DID_FREE(tiles);
}

static int _DID_TileCount(const TileArrayData* record)
{
    // The product is taken in 64 bits, since 100000 by 100000 tiles would overflow an int. Counts
    // that are not positive or exceed DID_MAX_TILES give 0. Copy and free both size the array with
    // this function, so the two tile counts must not change while a record holds tiles.
    if (record->tilesPath <= 0 || record->tilesLine <= 0) return 0;
    const int64_t count = static_cast<int64_t>(record->tilesPath) * record->tilesLine;
    return count > DID_MAX_TILES ? 0 : static_cast<int>(count);
}

// Copies the tiles: a fresh image, colours, the data; the driver's words stay 0.
static bool _DID_CopyTiles(TileArrayData* destination, const TileArrayData* source)
{
    destination->tiles = nullptr;
    const int count = _DID_TileCount(source);
    if (!source->tiles || count == 0) return true;
    TileRecord* tiles = static_cast<TileRecord*>(_DID_ALLOC(sizeof(TileRecord) * static_cast<size_t>(count)));
    if (!tiles) return false;
    // The array is attached before it is filled, so that after a failure DID_FreeTileArrayData can
    // release the tiles copied so far. That function depends on the destination's tile counts,
    // which DID_CopyTileArrayData sets beforehand when their bits are in the mask.
    destination->tiles = tiles;
    for (int i = 0; i < count; ++i) {
        const TileRecord& from = source->tiles[i];
        TileRecord& to = tiles[i];
        if (from.image && IMG_Copy(from.image, &to.image) != 0) {
            to.image = nullptr;
            return false;
        }
        to.compressionType = from.compressionType;
        to.background = from.background;
        to.foreground = from.foreground;
        // The copied image does not rely on a separately owned pixel buffer, so the flag that
        // makes _DID_FreeTiles look for one is removed.
        to.flags = from.flags & ~DID_TILE_BITONAL;
        to.t6Length = from.t6Length;
        // The compressed data is duplicated when there is a pointer and a positive length;
        // otherwise the copy has none.
        if (from.t6Data && from.t6Length > 0) {
            bool ok = true;
            to.t6Data = _DID_DupArray(from.t6Data, from.t6Length, &ok);
            if (!ok) {
                IMG_Destroy(to.image);
                to.image = nullptr;
                return false;
            }
        }
    }
    return true;
}

int DID_CopyTileArrayData(TileArrayData* destination, const TileArrayData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x1) {
        destination->originX = source->originX;
        destination->originY = source->originY;
    }
    if (mask & 0x2) destination->cellPath = source->cellPath;
    if (mask & 0x4) destination->lineDirection = source->lineDirection;
    if (mask & 0x8) destination->tilesPath = source->tilesPath;
    if (mask & 0x10) destination->tilesLine = source->tilesLine;
    if (mask & 0x20) destination->cellsPerTilePath = source->cellsPerTilePath;
    if (mask & 0x40) destination->cellsPerTileLine = source->cellsPerTileLine;
    if (mask & 0x80) destination->cellSize1 = source->cellSize1;
    if (mask & 0x100) destination->cellSize2 = source->cellSize2;
    if (mask & 0x200) destination->imageOffsetPath = source->imageOffsetPath;
    if (mask & 0x400) destination->imageOffsetLine = source->imageOffsetLine;
    if (mask & 0x800) destination->cellCountPath = source->cellCountPath;
    if (mask & 0x1000) destination->cellCountLine = source->cellCountLine;
    // The corners take the four bits 0x8000, 0x10000, 0x20000 and 0x40000. With the bits below
    // them they make up the 0x7FFFF that DID_CopyTileArray passes.
    for (int i = 0; i < 4; ++i)
        if (mask & (0x8000u << i)) destination->corners[i] = source->corners[i];
    if (mask & 0x4000) {
        destination->colorMap = nullptr;
        if (source->colorMap && CMAP_Copy(source->colorMap, &destination->colorMap) != 0) {
            destination->colorMap = nullptr;
            return DID_FAIL;
        }
    }
    // The tiles come last because _DID_FreeTiles needs the counts copied above to clean up after a
    // failure.
    if ((mask & 0x2000) && !_DID_CopyTiles(destination, source)) return DID_FAIL;
    return DID_OK;
}

void DID_FreeTileArrayData(TileArrayData* record, uint32_t mask)
{
    if (!record) return;
    if (mask & 0x2000) {
        // The number of tiles is computed from the record's own counts, so these must still be the
        // ones the array was made with.
        _DID_FreeTiles(record->tiles, _DID_TileCount(record));
        record->tiles = nullptr;
    }
    if (mask & 0x4000) {
        CMAP_Destroy(record->colorMap);
        record->colorMap = nullptr;
    }
}

int DID_CopyTileArray(TileArrayData* destination, const TileArrayData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & DID_COPY_EXTENT) destination->extent = source->extent;
    if (mask & DID_COPY_GROUP) destination->group = source->group;
    if ((mask & DID_COPY_GEOMETRY) && !DID_CopyTileArrayData(destination, source, 0x7FFFF)) return DID_FAIL;
    return DID_OK;
}

int DID_FreeTileArray(TileArrayData* record, int freeRecord)
{
    if (!record) return DID_FAIL;
    // 0x6000 joins the tiles (0x2000) and the colour map (0x4000), the two things the record owns.
    DID_FreeTileArrayData(record, 0x6000);
    if (freeRecord) _DID_FREE(record);
    return DID_OK;
}

int DID_TileArrayExtent(TileArrayData* record)
{
    if (!record) return DID_FAIL;
    // A zero cell size would make the tile array endless; leave its extent as it is.
    if (record->cellSize1 == 0.0f || record->cellSize2 == 0.0f) return DID_OK;
    // Counts come from the file: their products are taken in double so that they cannot overflow.
    const float W = static_cast<float>(
        static_cast<double>(record->tilesPath) * record->cellsPerTilePath / record->cellSize1 - 1.0);
    // The cell sizes divide, so they act as cells per unit of length. Three tiles of 100 cells at
    // size 2 give 300 / 2 - 1 = 149. W is found in the same way from the path counts.
    const float H = static_cast<float>(
        static_cast<double>(record->tilesLine) * record->cellsPerTileLine / record->cellSize2 - 1.0);
    const float x0 = record->originX, y0 = record->originY;
    const bool line90 = record->lineDirection == 90;
    DidRect e;
    switch (record->cellPath) {
    case 0: e = line90 ? DidRect{x0, y0, x0 + W, y0 + H} : DidRect{x0, y0 - H, x0 + W, y0}; break;
    case 90: e = line90 ? DidRect{x0 - H, y0, x0, y0 + W} : DidRect{x0, y0, x0 + H, y0 + W}; break;
    case 180: e = line90 ? DidRect{x0 - W, y0 - H, x0, y0} : DidRect{x0 - W, y0, x0, y0 + H}; break;
    case 270: e = line90 ? DidRect{x0, y0 - W, x0 + H, y0} : DidRect{x0 - H, y0 - W, x0, y0}; break;
    default: return DID_OK;
    }
    record->extent = e;
    return DID_OK;
}

// ---- symbol instance ----

int DID_CopySymbolGeometry(SymbolInstanceData* destination, const SymbolInstanceData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & 0x2) destination->position = source->position;
    // The three geometry values use bits 0x4, 0x8 and 0x10. With the name and position bits they
    // form the 0x1F of a full copy.
    for (int i = 0; i < 3; ++i)
        if (mask & (0x4u << i)) destination->geometry[i] = source->geometry[i];
    // The name is the one part that allocates memory and comes last, so a failure leaves the
    // position and geometry already copied.
    if (mask & 0x1) {
        bool ok = true;
        destination->name = _DID_DupText(source->name, &ok);
        if (!ok) return DID_FAIL;
    }
    return DID_OK;
}

void DID_FreeSymbolGeometry(SymbolInstanceData* record, uint32_t mask)
{
    if (!record || !(mask & 0x1)) return;
    _DID_FREE(record->name);
    record->name = nullptr;
}

int DID_CopySymbolReference(SymbolInstanceData* destination, const SymbolInstanceData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    // The reference is copied by plain assignment and DID_FreeSymbolInstance does not release it,
    // so whatever it refers to must be kept alive elsewhere.
    if (mask & 0x1) destination->reference = source->reference;
    return DID_OK;
}

int DID_CopySymbolInstance(SymbolInstanceData* destination, const SymbolInstanceData* source, uint32_t mask)
{
    if (!destination || !source) return DID_FAIL;
    if (mask & DID_COPY_EXTENT) destination->extent = source->extent;
    if (mask & DID_COPY_GROUP) destination->group = source->group;
    if (mask & DID_COPY_REFERENCE) DID_CopySymbolReference(destination, source, 0x1);
    if ((mask & DID_COPY_GEOMETRY) && !DID_CopySymbolGeometry(destination, source, 0x1F)) return DID_FAIL;
    return DID_OK;
}

int DID_FreeSymbolInstance(SymbolInstanceData* record, int freeRecord)
{
    if (!record) return DID_FAIL;
    DID_FreeSymbolGeometry(record, 0x1);
    if (freeRecord) _DID_FREE(record);
    return DID_OK;
}

// Nothing is computed: the extent already in the record stands, and the answer is success even for
// a null record.
int DID_SymbolInstanceExtent(SymbolInstanceData* /*record*/)
{
    return DID_OK;
}

// ---- small geometry ----

void DID_SplitTextAlignment(int code, int* horizontalOut, int* verticalOut)
{
    // The code is a three by three grid: code / 3 picks the horizontal value 1 to 3 and code % 3
    // the vertical value from this table. Code 7 gives 7 / 3 + 1 = 3 and rowVertical[1] = 3. A
    // code outside 0 to 8 keeps the defaults 1 and 5, the same as code 2.
    static constexpr int rowVertical[3] = {1, 3, 5};
    int horizontal = 1, vertical = 5;
    if (code >= 0 && code <= 8) {
        horizontal = code / 3 + 1;
        vertical = rowVertical[code % 3];
    }
    if (horizontalOut) *horizontalOut = horizontal;
    if (verticalOut) *verticalOut = vertical;
}

int DID_CalloutTextAnchor(DidPair leaderStart, DidPair leaderEnd, float distance, DidPair* anchorOut, int* codeOut)
{
    // The anchor lies on the leader's line, distance beyond its end. From (0, 0) to (3, 4) the
    // length is 5 and the direction (0.6, 0.8), so distance 10 puts the text at (9, 12) with code
    // 2.
    const double dx = static_cast<double>(leaderEnd.x) - leaderStart.x;
    const double dy = static_cast<double>(leaderEnd.y) - leaderStart.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Coincident end points have no direction: the text sits at the end, placed from its lower left.
    const double ux = length > 0.0 ? dx / length : 0.0;
    const double uy = length > 0.0 ? dy / length : 0.0;
    if (anchorOut) {
        anchorOut->x = static_cast<float>(leaderEnd.x + distance * ux);
        anchorOut->y = static_cast<float>(leaderEnd.y + distance * uy);
    }
    // The code has the form DID_SplitTextAlignment takes apart. A leader that runs left gives 6 or
    // 8, hence horizontal 3, and other leaders give 0 or 2, hence horizontal 1. A downward one
    // gets vertical 1, others 5, so the text extends away from the leader.
    if (codeOut) {
        // Compared with "< 0" so that a negative zero counts as non-negative.
        if (ux < 0.0)
            *codeOut = uy < 0.0 ? 6 : 8;
        else
            *codeOut = uy < 0.0 ? 0 : 2;
    }
    return DID_OK;
}

void DID_PointsBoundingBox(int count, const DidPoint* points, DidPair* minimumOut, DidPair* maximumOut)
{
    DidPair minimum{}, maximum{};
    if (count >= 1 && points) {
        // The search starts from the first point. Starting from the zeros above would pull the
        // origin into the box of points that lie far from it.
        minimum = maximum = DidPair{points[0].x, points[0].y};
        for (int i = 1; i < count; ++i) {
            minimum.x = std::min(minimum.x, points[i].x);
            minimum.y = std::min(minimum.y, points[i].y);
            maximum.x = std::max(maximum.x, points[i].x);
            maximum.y = std::max(maximum.y, points[i].y);
        }
    }
    if (minimumOut) *minimumOut = minimum;
    if (maximumOut) *maximumOut = maximum;
}
