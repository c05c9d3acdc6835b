// The contour tracer: a row scan finds the first pixel of each area not yet walked round, and a
// wall-following walk on the positions just outside the area records its boundary. Markers left
// on the walked positions tell the row scan where it enters and leaves areas already traced, so
// that each area is walked once and the holes inside it are not walked at all.
#include <algorithm>
#include <cmath>

#include "image/OUTL_Outline.h"

namespace {

// Marker cell of a step from the previous direction (row) to the new direction (column), rows
// and columns in the order up, right, down, left.
constexpr uint8_t kStepMarker[4][4] = {
    {OUTL_MARK_LEAVE, OUTL_MARK_LEAVE, OUTL_MARK_ENTER, OUTL_MARK_LEAVE},
    {OUTL_MARK_LEAVE, OUTL_MARK_LEAVE, OUTL_MARK_ENTER, OUTL_MARK_ENTER},
    {OUTL_MARK_ENTER, OUTL_MARK_LEAVE, OUTL_MARK_ENTER, OUTL_MARK_ENTER},
    {OUTL_MARK_LEAVE, OUTL_MARK_LEAVE, OUTL_MARK_LEAVE, OUTL_MARK_LEAVE},
};

// What one tracing works on: the area of the image, its mask and the marker image.
struct Tracer {
    const RasterImage* image = nullptr;
    const ContourMask* mask = nullptr;  // null: every pixel counts
    int32_t x0 = 0, y0 = 0;             // area origin in the image
    int32_t width = 0, height = 0;      // area size
    int64_t stopCount = 0;              // a boundary holding this many positions ends
    uint8_t* markers = nullptr;         // (width + 2) x (height + 2), (x + 1, y + 1) for (x, y)
    int32_t markerStride = 0;
};

}  // namespace

static bool _OUTL_Inside(const Tracer& t, int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < t.width && y < t.height;
}

static uint8_t _OUTL_MaskByte(const Tracer& t, int32_t x, int32_t y)
{
    if (!t.mask) return 0xFF;
    return t.mask->bytes[size_t(y + 1) * size_t(t.mask->rowBytes) + size_t(x + 1)];
}

static uint8_t _OUTL_ImageByte(const Tracer& t, int32_t x, int32_t y)
{
    const uint8_t* address = IMG_GetPixelAddress(t.image, t.x0 + x, t.y0 + y, nullptr, nullptr, nullptr);
    return address ? *address : 0;
}

static uint8_t& _OUTL_Marker(const Tracer& t, int32_t x, int32_t y)
{
    return t.markers[size_t(y + 1) * size_t(t.markerStride) + size_t(x + 1)];
}

// A walked position always lies next to the area, so inside the marker frame; the test keeps a
// stray position from writing outside it all the same.
static bool _OUTL_HasMarker(const Tracer& t, int32_t x, int32_t y)
{
    return x >= -1 && y >= -1 && x <= t.width && y <= t.height;
}

static bool _OUTL_Belongs(const Tracer& t, int32_t x, int32_t y, uint8_t value)
{
    return _OUTL_Inside(t, x, y) && _OUTL_MaskByte(t, x, y) != 0 && _OUTL_ImageByte(t, x, y) == value;
}

static void _OUTL_Step(int32_t direction, int32_t& x, int32_t& y)
{
    switch (direction) {
        case OUTL_DIR_UP: --y; break;
        case OUTL_DIR_RIGHT: ++x; break;
        case OUTL_DIR_DOWN: ++y; break;
        default: --x; break;
    }
}

static int32_t _OUTL_Clockwise(int32_t direction) { return direction == OUTL_DIR_LEFT ? OUTL_DIR_UP : direction + 2; }
static int32_t _OUTL_CounterClockwise(int32_t direction) { return direction == OUTL_DIR_UP ? OUTL_DIR_LEFT : direction - 2; }
static int32_t _OUTL_Opposite(int32_t direction) { return direction > 4 ? direction - 4 : direction + 4; }

// Marks the position a step leaves, from the previous and the new direction.
static void _OUTL_MarkStep(const Tracer& t, int32_t x, int32_t y, int32_t previous, int32_t direction)
{
    if (!_OUTL_HasMarker(t, x, y)) return;
    uint8_t& marker = _OUTL_Marker(t, x, y);
    if (previous == OUTL_DIR_NONE || direction == _OUTL_Opposite(previous)) marker = OUTL_MARK_ENTER;
    if (previous == OUTL_DIR_NONE) return;
    const uint8_t cell = kStepMarker[previous / 2 - 1][direction / 2 - 1];
    if (cell == OUTL_MARK_ENTER)
        marker = OUTL_MARK_ENTER;
    else if (marker == OUTL_MARK_NONE)
        marker = OUTL_MARK_LEAVE;
}

// Walks the boundary of the area of value that starts left of its pixel (x, y).
static int32_t _OUTL_Walk(const Tracer& t, ContourPointArray* contour, int32_t x, int32_t y, uint8_t value)
{
    const int32_t startX = x - 1, startY = y;
    if (OUTL_AppendContourPoint(contour, startX, startY) != IMG_OK) return IMG_ERR_MEMORY;
    if (contour->count >= t.stopCount) return IMG_OK;

    int32_t direction = OUTL_DIR_DOWN;
    if (_OUTL_Belongs(t, startX, startY + 1, value)) {
        if (_OUTL_Belongs(t, startX - 1, startY, value)) return IMG_OK;  // given up at its start
        direction = OUTL_DIR_LEFT;
    }
    int32_t previous = OUTL_DIR_NONE;
    int32_t px = startX, py = startY;
    for (;;) {
        // Turn away from the area; a position the area surrounds on all four sides has no way
        // on, and its boundary ends there.
        int tries = 0;
        for (;; ++tries) {
            if (tries == 4) return IMG_OK;
            int32_t nx = px, ny = py;
            _OUTL_Step(direction, nx, ny);
            if (!_OUTL_Belongs(t, nx, ny, value)) break;
            direction = _OUTL_Clockwise(direction);
        }
        _OUTL_MarkStep(t, px, py, previous, direction);
        _OUTL_Step(direction, px, py);
        previous = direction;
        if (px == startX && py == startY) return IMG_OK;
        if (OUTL_AppendContourPoint(contour, px, py) != IMG_OK) return IMG_ERR_MEMORY;
        if (contour->count >= t.stopCount) return IMG_OK;
        direction = _OUTL_CounterClockwise(direction);
    }
}

// The traced area: the options' region kept inside the image, cut to what the mask covers.
static void _OUTL_Area(const RasterImage* image, const ConvertOptions* options, const ContourMask* mask, Tracer& t)
{
    int64_t x = 0, y = 0, w = IMG_GetWidth(image), h = IMG_GetHeight(image);
    if (options && (options->flags & IMG_CONV_REGION)) {
        auto truncated = [](float v) { return std::isfinite(v) ? int64_t(std::clamp(v, -2e9f, 2e9f)) : 0; };
        const int64_t rx = truncated(options->regionX), ry = truncated(options->regionY);
        const int64_t right = std::min<int64_t>(w, rx + truncated(options->regionWidth));
        const int64_t bottom = std::min<int64_t>(h, ry + truncated(options->regionHeight));
        x = std::max<int64_t>(0, rx);
        y = std::max<int64_t>(0, ry);
        w = right - x;
        h = bottom - y;
    }
    if (mask) {
        w = std::min<int64_t>(w, mask->bytes ? int64_t(mask->rowBytes) - 2 : 0);
        h = std::min<int64_t>(h, mask->bytes ? int64_t(mask->rowCount) - 2 : 0);
    }
    t.x0 = int32_t(x);
    t.y0 = int32_t(y);
    t.width = int32_t(std::max<int64_t>(0, w));
    t.height = int32_t(std::max<int64_t>(0, h));
    t.stopCount = int64_t(t.width) * t.height;
}

// The row scan of step 2 to 5: starts a walk at every pixel where an untraced area begins.
static int32_t _OUTL_Scan(const Tracer& t, ContourPointArray** first)
{
    ContourPointArray* last = nullptr;
    for (int32_t y = 0; y < t.height; ++y) {
        uint8_t previousValue = 0;
        bool inside = false;
        uint8_t previousMarker = _OUTL_Marker(t, -1, y);
        for (int32_t x = 0; x < t.width; ++x) {
            const bool counted = _OUTL_MaskByte(t, x, y) == 0xFF;
            const uint8_t value = counted ? _OUTL_ImageByte(t, x, y) : 0;
            const uint8_t marker = _OUTL_Marker(t, x, y);
            if (marker == OUTL_MARK_ENTER) inside = true;
            if (marker == OUTL_MARK_LEAVE) inside = false;
            if (value != previousValue && previousMarker != OUTL_MARK_ENTER && marker == OUTL_MARK_NONE && !inside &&
                counted) {
                inside = true;
                ContourPointArray* contour = nullptr;
                if (OUTL_CreateContour(&contour) != IMG_OK) return IMG_ERR_MEMORY;
                (last ? last->next : *first) = contour;
                last = contour;
                if (_OUTL_Walk(t, contour, x, y, value) != IMG_OK) return IMG_ERR_MEMORY;
            }
            previousValue = value;
            previousMarker = marker;
        }
    }
    return IMG_OK;
}

int32_t OUTL_TraceContours(const RasterImage* image, const ConvertOptions* options, const ContourMask* mask,
                           ContourPointArray** first)
{
    if (!image || !first) return IMG_ERR_UNSUPPORTED;
    if (IMG_GetBitsPerPixel(image) != 8) return IMG_ERR_UNSUPPORTED;
    Tracer t;
    t.image = image;
    t.mask = mask;
    _OUTL_Area(image, options, mask, t);
    if (t.width == 0 || t.height == 0) return IMG_OK;

    RasterImage* markerImage = nullptr;
    const AttrPair allocate[] = {{IMG_ATTR_ALLOCATE, 1}};
    const int32_t made = IMG_Create(&markerImage, &IMG_FormatGrey, uint32_t(t.width) + 2, uint32_t(t.height) + 2,
                                    allocate, 1);
    if (made != IMG_OK) return made;
    t.markers = IMG_GetData(markerImage);
    t.markerStride = int32_t(IMG_GetStride(markerImage));
    const int32_t result = _OUTL_Scan(t, first);
    IMG_Destroy(markerImage);
    return result;
}
