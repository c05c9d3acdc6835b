// The pattern cache, pattern rendering into pixmaps, fill selection and pen selection.
#include "did/draw/DID_PatternCache.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "did/draw/DID_Geometry.h"
#include "did/draw/DID_Transform.h"

// Renders fill patterns into driver pixmaps, keeps them in a fixed-size cache per device, and
// selects brush and pen for the primitives that use them. A fill selection first decides whether
// the pattern has just two values, then asks for its pixmap. The render step works out the cell
// size in device pixels, looks for an entry with that key and colour, and paints a new pixmap on a
// miss. Painting borrows the device's clip and target, so both are saved first and put back before
// the pixmap enters the cache. The cache keeps ownership of the pixmaps it hands out, so callers
// must not free them.
#define _DID_ALLOC(size) DID_Alloc((size), __FILE__, __LINE__)
#define _DID_FREE(memory) DID_Free((memory), __FILE__, __LINE__)

static bool _DID_CheckDevice(const DidDevice* device)
{
    if (device) return true;
    DID_SetError(DID_ERR_NO_DEVICE);
    return false;
}

// A cache without its entry array counts as no cache, so the functions that pass this test can
// index entries up to capacity without a further check.
static bool _DID_CheckCache(const DidPatternCache* cache)
{
    if (cache && cache->entries) return true;
    DID_SetError(DID_ERR_NO_CACHE);
    return false;
}

// ---- the cache ----

int DID_NewPatternCache(DidPatternCache** cacheOut, int capacity)
{
    // The output is cleared before the tests so that a failing call leaves null behind rather than
    // an old pointer. The capacity is tested before the output pointer, so a bad size sets its
    // error code even when no output was given.
    if (cacheOut) *cacheOut = nullptr;
    if (capacity <= 0) return DID_Fail(DID_ERR_BAD_CACHE_SIZE);
    if (!cacheOut) return DID_FAIL;
    DidPatternCache* cache = static_cast<DidPatternCache*>(_DID_ALLOC(sizeof(DidPatternCache)));
    if (!cache) return DID_FAIL;
    cache->entries = static_cast<DidCachedPattern*>(_DID_ALLOC(sizeof(DidCachedPattern) * static_cast<size_t>(capacity)));
    // The record is already allocated here and has to be given back, since the caller gets no
    // pointer to it.
    if (!cache->entries) {
        _DID_FREE(cache);
        return DID_FAIL;
    }
    cache->capacity = capacity;
    cache->lastIndex = 0;
    // Marking the entries free is what makes DID_CachePattern fill them from index 0 upwards. With
    // capacity 4 the fourth store leaves lastIndex at 3, so the first replacement takes (3 + 1) %
    // 4 = 0, the oldest entry.
    for (int i = 0; i < capacity; ++i) {
        cache->entries[i].pixmap = nullptr;
        cache->entries[i].coloured = 0;
        cache->entries[i].state = DID_CACHE_FREE;
    }
    *cacheOut = cache;
    return DID_OK;
}

// Pixmaps belong to the driver and go back through its slot, so the device must still be usable
// when this runs. Without a device or with an empty slot just the cache's own memory is released.
void DID_FreePatternCache(DidDevice* device, DidPatternCache* cache)
{
    if (!cache) return;
    if (cache->entries) {
        for (int i = 0; i < cache->capacity; ++i) {
            DidCachedPattern& entry = cache->entries[i];
            if (entry.state == DID_CACHE_USED && device && device->slots.FreePixmap && entry.pixmap)
                device->slots.FreePixmap(device, entry.pixmap);
        }
        _DID_FREE(cache->entries);
    }
    _DID_FREE(cache);
}

// Both uncoloured, or both coloured in the same colour.
static bool _DID_SameColour(const DidCachedPattern& entry, int red, int green, int blue, int coloured)
{
    if (!entry.coloured && !coloured) return true;
    return entry.coloured && coloured && entry.red == red && entry.green == green && entry.blue == blue;
}

// The entry holds this pattern: the same record, made by the same table insertion.
static bool _DID_SamePattern(const DidCachedPattern& entry, const PatternEntry* pattern)
{
    return entry.pattern == pattern && pattern && entry.serial == pattern->serial;
}

// A miss is not a failure: the answer is DID_OK with found 0, and indexOut keeps its old value.
// Callers must therefore test found before they use the index.
int DID_FindCachedPattern(DidPatternCache* cache, const PatternEntry* pattern, const float cell[4], int red,
                          int green, int blue, int coloured, int* foundOut, int* indexOut)
{
    if (!_DID_CheckCache(cache)) return DID_FAIL;
    if (foundOut) *foundOut = 0;
    for (int i = 0; i < cache->capacity; ++i) {
        const DidCachedPattern& entry = cache->entries[i];
        if (entry.state != DID_CACHE_USED || !_DID_SamePattern(entry, pattern)) continue;
        // The floats are compared exactly. This works because DID_RenderPattern derives the key by
        // the same arithmetic each time, so an equal request gives bit-identical numbers.
        if (entry.cell[0] != cell[0] || entry.cell[1] != cell[1] || entry.cell[2] != cell[2] || entry.cell[3] != cell[3])
            continue;
        if (!_DID_SameColour(entry, red, green, blue, coloured)) continue;
        if (foundOut) *foundOut = 1;
        if (indexOut) *indexOut = i;
        return DID_OK;
    }
    return DID_OK;
}

// The pointer handed out stays the cache's property. It holds until the entry is replaced by a
// later DID_CachePattern or the cache is freed, because both give the pixmap back to the driver.
int DID_CachedPixmap(DidPatternCache* cache, int index, DidPixmap** pixmapOut)
{
    if (!_DID_CheckCache(cache)) return DID_FAIL;
    if (index < 0 || index >= cache->capacity) return DID_FAIL;
    if (pixmapOut) *pixmapOut = cache->entries[index].pixmap;
    return DID_OK;
}

// Cell size and colour are left out of the comparison because the flag describes the pattern's
// cells, not one rendering of them. A hit on a pattern rendered at another size spares
// DID_PatternIsTwoValued its scan of the pixels.
int DID_FindPatternTwoValued(DidPatternCache* cache, const PatternEntry* pattern, int* foundOut, int* twoValuedOut)
{
    if (!_DID_CheckCache(cache)) return DID_FAIL;
    if (foundOut) *foundOut = 0;
    // A null pattern ends the loop before its first pass and gives found 0.
    for (int i = 0; pattern && i < cache->capacity; ++i) {
        if (!_DID_SamePattern(cache->entries[i], pattern)) continue;
        if (foundOut) *foundOut = 1;
        if (twoValuedOut) *twoValuedOut = cache->entries[i].twoValued;
        break;
    }
    return DID_OK;
}

// Takes over the pixmap on success. On failure nothing is stored and the caller still has to free
// it, as _DID_RenderIntoPixmap does.
int DID_CachePattern(DidDevice* device, DidPatternCache* cache, PatternEntry* pattern, const float cell[4],
                     DidPixmap* pixmap, int red, int green, int blue, int coloured, int twoValued, int* indexOut)
{
    if (!_DID_CheckCache(cache)) return DID_FAIL;
    int index = -1;
    // Free entries are used up before a used one is given away, so replacement starts when the
    // cache is full.
    for (int i = 0; i < cache->capacity; ++i) {
        if (cache->entries[i].state == DID_CACHE_FREE) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (device && device->slots.FreePixmap) {
            // Full: replace in index order, oldest first.
            index = (cache->lastIndex + 1) % cache->capacity;
            DidCachedPattern& old = cache->entries[index];
            // The old pixmap goes back to the driver before the entry is overwritten, as the entry
            // holds the pointer needed to free it.
            if (old.pixmap) device->slots.FreePixmap(device, old.pixmap);
            old.pixmap = nullptr;
            old.state = DID_CACHE_FREE;
        } else {
            index = cache->lastIndex;
        }
    }
    cache->lastIndex = index;
    DidCachedPattern& entry = cache->entries[index];
    entry.pattern = pattern;
    entry.serial = pattern ? pattern->serial : 0;
    std::memcpy(entry.cell, cell, sizeof entry.cell);
    entry.pixmap = pixmap;
    // When the pattern is uncoloured the three colour fields keep whatever they held.
    // _DID_SameColour does not look at them in that case, so old values cannot cause a false miss.
    if (coloured == 1) {
        entry.red = red;
        entry.green = green;
        entry.blue = blue;
        entry.coloured = 1;
    } else {
        entry.coloured = 0;
    }
    entry.twoValued = twoValued;
    entry.state = DID_CACHE_USED;
    if (indexOut) *indexOut = index;
    return DID_OK;
}

// Decides from the depth first: one bit is two-valued by nature, eight bits need a scan, and other
// depths answer 0. In the scan a single index above 1 settles it; the break leaves the row and the
// loop condition ends the rows.
int DID_PatternIsTwoValued(const PatternEntry* pattern, int* twoValuedOut)
{
    if (!pattern || !pattern->image) return DID_FAIL;
    RasterImage* image = pattern->image;
    int twoValued = 0;
    const uint32_t bpp = IMG_GetBitsPerPixel(image);
    if (bpp == 1) {
        twoValued = 1;
    } else if (bpp == 8) {
        twoValued = 1;
        const uint8_t* data = IMG_GetData(image);
        // Rows are addressed by the stride, not the width, because a row may carry padding bytes
        // whose values must not count as cells.
        const uint32_t stride = IMG_GetStride(image);
        const uint32_t width = IMG_GetWidth(image), height = IMG_GetHeight(image);
        for (uint32_t y = 0; data && y < height && twoValued; ++y)
            for (uint32_t x = 0; x < width; ++x)
                if (data[static_cast<size_t>(stride) * y + x] > 1) {
                    twoValued = 0;
                    break;
                }
    }
    if (twoValuedOut) *twoValuedOut = twoValued;
    return DID_OK;
}

// ---- rendering ----

int DID_PatternStepVector(double area, DidPair origin, DidPair* corner1, DidPair* corner2, DidRect* boxOut)
{
    if (!corner1 || !corner2) return DID_FAIL;
    // dx is the width of the first vector and dy the height of the opposite corner. This branch
    // treats the cell as upright: corner2 gets the same x as corner1, and the y of corner1 is left
    // as it is.
    const double dx = static_cast<double>(corner1->x) - origin.x;
    const double dy = static_cast<double>(corner2->y) - origin.y;
    if (dx != 0.0 && dy != 0.0) {
        // k is the height to width ratio, which is kept. From sx * sy = area and sy = k * sx
        // follows sx = sqrt(area / k). With dx 4, dy 1 and area 16, k is 0.25, sx is sqrt(64) = 8
        // and sy is 2. The copysign calls keep vectors that point left or down pointing that way.
        const double k = std::fabs(dy / dx);
        const double sx = std::copysign(std::sqrt(area / k), dx);
        const double sy = std::copysign(k * std::fabs(sx), dy);
        corner1->x = static_cast<float>(origin.x + sx);
        corner2->x = static_cast<float>(origin.x + sx);
        corner2->y = static_cast<float>(origin.y + sy);
    } else {
        // The first vector has no x component (or the parallelogram no height along y): scale
        // both corners about the origin so that the box keeps its aspect ratio and gets the area.
        const double w = std::fabs(static_cast<double>(corner2->x) - origin.x);
        const double h = std::fabs(static_cast<double>(corner2->y) - origin.y);
        const double w1 = std::fabs(static_cast<double>(corner1->x) - origin.x);
        const double h1 = std::fabs(static_cast<double>(corner1->y) - origin.y);
        // The larger extents of both corners give the box, and lengths grow with the square root
        // of the area. For A = (0, 4) and A + B = (1, 4) the box is 1 by 4; area 16 gives f = 2
        // and a box of 2 by 8.
        const double boxArea = std::fmax(w, w1) * std::fmax(h, h1);
        // A flat box cannot be scaled to an area, and dividing by it would give an infinite
        // factor.
        if (boxArea <= 0.0) return DID_FAIL;
        const double f = std::sqrt(area / boxArea);
        corner1->x = static_cast<float>(origin.x + (corner1->x - origin.x) * f);
        corner1->y = static_cast<float>(origin.y + (corner1->y - origin.y) * f);
        corner2->x = static_cast<float>(origin.x + (corner2->x - origin.x) * f);
        corner2->y = static_cast<float>(origin.y + (corner2->y - origin.y) * f);
    }
    // Origin, A and A + B span the box of an axis-aligned cell, so the fourth corner is not needed
    // here.
    if (boxOut) {
        boxOut->x1 = std::fmin(origin.x, std::fmin(corner1->x, corner2->x));
        boxOut->y1 = std::fmin(origin.y, std::fmin(corner1->y, corner2->y));
        boxOut->x2 = std::fmax(origin.x, std::fmax(corner1->x, corner2->x));
        boxOut->y2 = std::fmax(origin.y, std::fmax(corner1->y, corner2->y));
    }
    return DID_OK;
}

// The box of the parallelogram O, A, A + B, B.
static DidRect _DID_ParallelogramBox(DidPair a, DidPair b)
{
    // One corner is the origin, so vectors that point left or down give negative box edges: a =
    // (-8, 0) and b = (0, 4) give the box -8, 0, 0, 4.
    const DidPair corners[4] = {{0.0f, 0.0f}, a, {a.x + b.x, a.y + b.y}, b};
    DidRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const DidPair& c : corners) {
        box.x1 = std::fmin(box.x1, c.x);
        box.y1 = std::fmin(box.y1, c.y);
        box.x2 = std::fmax(box.x2, c.x);
        box.y2 = std::fmax(box.y2, c.y);
    }
    return box;
}

// A one-bit pattern as an 8-bit image with a two-entry colour map, index 0 in the background
// colour and 1 in the drawing colour, so that the driver's two-colour cell fill paints set cells
// in the drawing colour and clear cells in the background.
static RasterImage* _DID_BitonalAsTwoColours(RasterImage* bitonal, const int32_t background[3], const int fore[3])
{
    uint8_t red[2] = {static_cast<uint8_t>(background[0]), static_cast<uint8_t>(fore[0])};
    uint8_t green[2] = {static_cast<uint8_t>(background[1]), static_cast<uint8_t>(fore[1])};
    uint8_t blue[2] = {static_cast<uint8_t>(background[2]), static_cast<uint8_t>(fore[2])};
    uint8_t* arrays[3] = {red, green, blue};
    const AttrPair mapPairs[3] = {{CMAP_ATTR_FAST, 0}, {CMAP_ATTR_ENTRY_COUNT, 2},
                                  {CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(arrays)}};
    ColorMap* map = nullptr;
    if (CMAP_Create(&map, mapPairs, 3) != 0 || !map) return nullptr;
    const uint32_t width = IMG_GetWidth(bitonal), height = IMG_GetHeight(bitonal);
    const AttrPair imagePairs[3] = {{IMG_ATTR_ALLOCATE, 1}, {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(map)},
                                    {IMG_ATTR_ALIGNMENT, 8}};
    RasterImage* mapped = nullptr;
    const int32_t created = IMG_Create(&mapped, &IMG_FormatMapped, width, height, imagePairs, 3);
    // This handle is given up before the result is tested, so that success and failure share one
    // release. The code below must not use map again.
    CMAP_Destroy(map);
    if (created != 0 || !mapped) return nullptr;
    const uint8_t* source = IMG_GetData(bitonal);
    uint8_t* target = IMG_GetData(mapped);
    if (!source || !target) {
        IMG_Destroy(mapped);
        return nullptr;
    }
    const uint32_t sourceStride = IMG_GetStride(bitonal), targetStride = IMG_GetStride(mapped);
    // The bit order is a property of the source image and decides which bit of a byte is the
    // leftmost cell. Source rows pack cells as bits and target rows hold a byte per cell, hence
    // the two strides.
    const uint32_t order = IMG_GetBitOrder(bitonal);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            target[static_cast<size_t>(targetStride) * y + x] =
                static_cast<uint8_t>(IMG_RowBit(source + static_cast<size_t>(sourceStride) * y, x, order) ? 1 : 0);
    return mapped;
}

namespace {
// The device's clip state as pattern rendering found it; restoring it hands the same rectangles
// to the driver again through the same matrix, so that the next primitive is clipped as before.
struct _DID_ClipState {
    int32_t activeClips;
    int32_t activeClipCount;
    // The rows are window world, window segment, offscreen world and offscreen segment clips, in
    // that order. _DID_SaveClips and _DID_RestoreClips both rely on it.
    DidRect lists[4][DID_MAX_CLIPS];
};
}  // namespace

static void _DID_SaveClips(const DidDevice* device, _DID_ClipState* state)
{
    state->activeClips = device->activeClips;
    state->activeClipCount = device->activeClipCount;
    std::memcpy(state->lists[0], device->windowWorldClips, sizeof state->lists[0]);
    std::memcpy(state->lists[1], device->windowSegmentClips, sizeof state->lists[1]);
    std::memcpy(state->lists[2], device->offscreenWorldClips, sizeof state->lists[2]);
    std::memcpy(state->lists[3], device->offscreenSegmentClips, sizeof state->lists[3]);
}

static void _DID_RestoreClips(DidDevice* device, const _DID_ClipState* state)
{
    device->activeClips = state->activeClips;
    device->activeClipCount = state->activeClipCount;
    std::memcpy(device->windowWorldClips, state->lists[0], sizeof state->lists[0]);
    std::memcpy(device->windowSegmentClips, state->lists[1], sizeof state->lists[1]);
    std::memcpy(device->offscreenWorldClips, state->lists[2], sizeof state->lists[2]);
    std::memcpy(device->offscreenSegmentClips, state->lists[3], sizeof state->lists[3]);
    // The fields must be written back before this call, because the active list is looked up from
    // the device.
    int count = 0;
    const DidRect* active = DID_ActiveClips(device, &count);
    if (device->slots.ClipRects) {
        DID_ApplyClipRects(device, active, count);
    } else if (device->slots.ClipRect && count >= 1) {
        // A driver with just the single-rectangle slot gets the first active clip. Its world
        // corners go through the current matrix and are rounded, since the slot takes device
        // coordinates.
        const DidMatrix& m = DID_CurrentMatrix(device);
        const DidPair c1 = DID_MatrixApply(m, active[0].x1, active[0].y1);
        const DidPair c2 = DID_MatrixApply(m, active[0].x2, active[0].y2);
        device->slots.ClipRect(device, DID_RoundDevice(c1.x), DID_RoundDevice(c1.y), DID_RoundDevice(c2.x),
                               DID_RoundDevice(c2.y));
    }
}

// Renders a pattern that is not cached into a new pixmap and stores it; answers the entry index
// or -1. The clip state and the target are restored on every way out.
static int _DID_RenderIntoPixmap(DidDevice* device, PatternEntry* pattern, DidPair a, DidPair apb, const DidRect& box,
                                 float cw, float ch, const float key[4], int red, int green, int blue, int coloured,
                                 int twoValued)
{
    // Creation comes before the clip and target are touched, so this early return has nothing to
    // restore.
    DidPixmap* pixmap = nullptr;
    if (!device->slots.CreatePixmap || device->slots.CreatePixmap(device, box.x1, box.y1, box.x2, box.y2, &pixmap) != DID_OK)
        return -1;

    // DID_RenderPattern has already refused patterns with more than DID_MAX_CELLS cells in a
    // direction, which is what makes these lengths sufficient. The steps live on the heap as four
    // arrays of 2048 floats are 32 KB.
    std::vector<float> xs1(DID_MAX_CELLS), ys1(DID_MAX_CELLS), xs2(DID_MAX_CELLS), ys2(DID_MAX_CELLS);
    bool ok = DID_GridSteps(DidPair{0.0f, 0.0f}, a, apb, pattern->width, pattern->height, xs1.data(), ys1.data(),
                            xs2.data(), ys2.data());
    _DID_ClipState clips{};
    bool clipChanged = false;
    if (ok && device->slots.ClipRect) {
        _DID_SaveClips(device, &clips);
        // The clip left by the previous primitive could cut off part of the pixmap, so it is
        // replaced by the pixmap's own area. clipChanged records that there is something to undo.
        device->slots.ClipRect(device, 0.0f, 0.0f, cw, ch);
        clipChanged = true;
    }
    void* previousHandle = device->targetHandle;
    const int previousKind = device->targetKind;
    bool targetChanged = false;
    if (ok) {
        ok = DID_SelectTarget(device, pixmap, DID_TARGET_PIXMAP_BACKGROUND) == DID_OK;
        // The old target is selected again just when this switch succeeded.
        targetChanged = ok;
    }
    if (ok && device->slots.FillCells) {
        float ox = 0.0f, oy = 0.0f;
        // The pixmap's area starts at 0, 0, so a cell whose vectors run towards negative
        // coordinates starts at the far edge instead. With a.x = -8 and cw = 8 the cells run from
        // x = 8 down to 0.
        if (apb.y < 0.0f) oy = ch;
        if (a.x < 0.0f) ox = cw;
        RasterImage* image = pattern->image;
        RasterImage* twoColours = nullptr;
        int colourGiven = coloured;
        if (IMG_GetBitsPerPixel(image) == 1) {
            // Set cells in the drawing colour, clear cells in the background colour.
            const int fore[3] = {red, green, blue};
            // The converted image is kept in its own variable so that the clean-up destroys this
            // temporary and not the pattern's image. The colour flag is forced on because the
            // two-entry map needs the two-colour fill.
            twoColours = _DID_BitonalAsTwoColours(image, device->backgroundColor, fore);
            image = twoColours;
            colourGiven = 1;
            ok = image != nullptr;
        }
        if (ok)
            ok = device->slots.FillCells(device, image, ox, oy, xs1.data(), ys1.data(), xs2.data(), ys2.data(), red,
                                         green, blue, colourGiven) == DID_OK;
        IMG_Destroy(twoColours);
    }
    // The target is put back before the clip, so that the restored rectangles reach the driver
    // with the original target selected. Failing to get back counts as failure even if the
    // painting worked.
    if (targetChanged && DID_SelectTarget(device, previousHandle, previousKind) != DID_OK) ok = false;
    if (clipChanged) _DID_RestoreClips(device, &clips);

    int index = -1;
    // On success the cache owns the pixmap. Every other outcome falls through to the release
    // below, so it is neither lost nor cached half painted.
    if (ok && DID_CachePattern(device, device->patternCache, pattern, key, pixmap, red, green, blue, coloured, twoValued,
                               &index) == DID_OK)
        return index;
    DID_FreePixmap(device, pixmap);
    return -1;
}

int DID_RenderPattern(DidDevice* device, PatternEntry* pattern, float widthX, float widthY, float heightX,
                      float heightY, const ColorEntry* fillColor, int /*one*/, int twoValued, DidPixmap** pixmapOut)
{
    if (pixmapOut) *pixmapOut = nullptr;
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!pattern || !pattern->image) return DID_Fail(DID_ERR_NO_PATTERN);
    const int w = pattern->width, h = pattern->height;
    if (w > DID_MAX_CELLS || h > DID_MAX_CELLS) return DID_Fail(DID_ERR_TOO_MANY);
    if (w <= 0 || h <= 0) return DID_Fail(DID_ERR_EMPTY_PATTERN);

    DidPair a{widthX, widthY}, b{heightX, heightY};
    // Aligned means that the two vectors lie along the axes, either way round. Other cells are
    // straightened: (3, 1) and (-1, 3) become (3, 0) and (0, 3).
    const bool aligned = (a.x == 0.0f && b.y == 0.0f) || (a.y == 0.0f && b.x == 0.0f);
    if (!aligned) {
        a = DidPair{a.x, 0.0f};
        b = DidPair{0.0f, b.y};
    }
    // A two-valued pattern is rendered at one pixel per cell, whatever its vectors and the view
    // say. An 8 by 8 pattern gives (8, 0) and (0, 8) at any zoom, so one cache entry per colour
    // serves all views.
    if (twoValued) {
        a = DidPair{static_cast<float>(w), 0.0f};
        b = DidPair{0.0f, static_cast<float>(h)};
    } else {
        // Just the linear part of the matrix is applied, because these are vectors: the
        // translation would move them without changing the cell.
        const DidMatrix& m = DID_CurrentMatrix(device);
        const DidPair da{m.a * a.x + m.c * a.y, m.b * a.x + m.d * a.y};
        const DidPair db{m.a * b.x + m.c * b.y, m.b * b.x + m.d * b.y};
        a = DidPair{DID_RoundDevice(da.x), DID_RoundDevice(da.y)};
        b = DidPair{DID_RoundDevice(db.x), DID_RoundDevice(db.y)};
    }
    // The cross product is the cell's area. It is tested after rounding, so a vector that rounded
    // to zero is refused here as well as a parallel pair such as (4, 0) and (8, 0).
    if (std::fabs(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x) < 1e-7)
        return DID_Fail(DID_ERR_PATTERN_NO_AREA);

    DidPair apb{a.x + b.x, a.y + b.y};
    DidRect box = _DID_ParallelogramBox(a, b);
    double W = static_cast<double>(box.x2) - box.x1, H = static_cast<double>(box.y2) - box.y1;
    float cw = DID_RoundDevice(W), ch = DID_RoundDevice(H);
    const bool fits = W * H <= DID_PATTERN_MAX_AREA;
    if (!fits || cw < w || ch < h) {
        // A cell too large is shrunk to the area limit: 1024 by 1024 becomes 512 by 512. A cell
        // with fewer pixels than pattern cells gets w * h pixels in its own proportions. The call
        // rescales a, apb and box but not b, so b must not be used afterwards.
        const double area = fits ? static_cast<double>(w) * h : DID_PATTERN_MAX_AREA;
        if (!DID_PatternStepVector(area, DidPair{0.0f, 0.0f}, &a, &apb, &box)) return DID_Fail(DID_ERR_PATTERN_NO_AREA);
        W = static_cast<double>(box.x2) - box.x1;
        H = static_cast<double>(box.y2) - box.y1;
        cw = DID_RoundDevice(W);
        ch = DID_RoundDevice(H);
    }

    int red = 0, green = 0, blue = 0, coloured = 0;
    // The device's override wins over the fill colour. A two-valued pattern without a fill colour
    // is drawn in 0, 0, 0, and other patterns stay uncoloured and keep the colours of their image.
    if (device->colorOverride) {
        red = device->overrideColor[0];
        green = device->overrideColor[1];
        blue = device->overrideColor[2];
        coloured = 1;
    } else if (twoValued) {
        if (fillColor) {
            red = fillColor->red;
            green = fillColor->green;
            blue = fillColor->blue;
        }
        coloured = 1;
    }

    // The key is taken after rescaling, so requests that end at the same pixel size share an
    // entry.
    const float key[4] = {a.x, a.y, apb.x, apb.y};
    int found = 0, index = -1;
    // The lookup fails when the device has no cache, so a pattern cannot be rendered without one.
    if (!DID_FindCachedPattern(device->patternCache, pattern, key, red, green, blue, coloured, &found, &index))
        return DID_FAIL;
    if (!found) {
        index = _DID_RenderIntoPixmap(device, pattern, a, apb, box, cw, ch, key, red, green, blue, coloured, twoValued);
        if (index < 0) return DID_FAIL;
    }
    return DID_CachedPixmap(device->patternCache, index, pixmapOut);
}

// ---- fill and pen selection ----

int DID_SetFillAttributes(DidDevice* device, const LineAttributes* line, const FillAttributes* fill,
                          int drawingMode, int displayMode)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!device->slots.SetFillAttributes) return DID_OK;
    // The default bundles mode replaces both bundles, so it is the one mode in which they may be
    // null.
    if (displayMode != DID_DISPLAY_DEFAULT_BUNDLES && (!line || !fill)) return DID_FAIL;
    if (displayMode == DID_DISPLAY_DEFAULT_BUNDLES) {
        const LineAttributes zeroLine{};
        const FillAttributes zeroFill{};
        return device->slots.SetFillAttributes(device, &zeroLine, &zeroFill, 0, nullptr) == DID_OK ? DID_OK : DID_FAIL;
    }
    // Style 5 without a visible edge leaves the driver's current selection as it is and counts as
    // success.
    if (fill->interiorStyle == 5 && fill->edgeVisible != 1) return DID_OK;

    FillAttributes solid{};
    const FillAttributes* chosen = fill;
    DidPixmap* pixmap = nullptr;
    if (fill->interiorStyle == 3) {
        PatternEntry* pattern = fill->pattern;
        int found = 0, twoValued = 0;
        // The cached flag is tried first because the alternative may read every pixel of the
        // pattern. Without a cache, found stays 0 and the image is examined.
        if (device->patternCache) DID_FindPatternTwoValued(device->patternCache, pattern, &found, &twoValued);
        if (!found && !DID_PatternIsTwoValued(pattern, &twoValued)) {
            // No pattern to draw: select the bundle without a pixmap, so the driver fills the
            // interior with the background rather than keeping the previous primitive's brush.
            return device->slots.SetFillAttributes(device, line, fill, drawingMode, nullptr) == DID_OK ? DID_OK
                                                                                                       : DID_FAIL;
        }
        // A colour override cannot be applied to a pattern of many colours, so that case becomes a
        // plain fill. If rendering fails, pixmap stays null and the driver is called without one.
        if (twoValued || !device->colorOverride) {
            DID_RenderPattern(device, pattern, fill->widthVectorX, fill->widthVectorY, fill->heightVectorX,
                              fill->heightVectorY, fill->fillColor, 1, twoValued, &pixmap);
        } else {
            // The style is changed in a local copy so that the caller's record keeps its pattern
            // for the next drawing.
            solid = *fill;
            solid.interiorStyle = 2;
            chosen = &solid;
        }
    }
    return device->slots.SetFillAttributes(device, line, chosen, drawingMode, pixmap) == DID_OK ? DID_OK : DID_FAIL;
}

// An empty slot counts as success, since there is no pen to set. Otherwise the driver's answer is
// passed on as it is, unlike DID_SetFillAttributes, which turns it into DID_OK or DID_FAIL.
int DID_SetPenRGB(DidDevice* device, const ColorEntry* colour)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!device->slots.SetPenRGB) return DID_OK;
    return device->slots.SetPenRGB(device, colour, 0);
}

int DID_SetPenColor(DidDevice* device, const ColorEntry* colour)
{
    if (!_DID_CheckDevice(device)) return DID_FAIL;
    if (!device->slots.SetPenColor) return DID_OK;
    return device->slots.SetPenColor(device, colour);
}
