// Outline tracing: the boundaries of areas of equal value in a grey image, walked one pixel
// outside each area with the area on the left-hand side, as chains of integer pixel positions;
// and the growable point arrays in which traced outlines are handed on.
//
// Status convention: 0, or 1 for out of memory, or the code of a failed engine step (ImageError).
// A failed creation stores a null pointer.
#pragma once

#include <cstdint>

#include "foundation/GEO_Geometry.h"
#include "image/IMG_Image.h"

// Points a new array holds, and the least it grows by when full.
constexpr int32_t OUTL_GROW_POINTS = 50;

// One outline in world units, a link of a PointPairArrayList.
struct PointPair {
    float x;  // x in world units
    float y;  // y in world units
};

struct PointPairArray {
    PointPairArray* next;      // next array of the list
    PointPairArray* previous;  // previous array of the list
    int32_t count;             // points held
    int32_t capacity;          // points the buffer can hold
    PointPair* points;         // capacity points
};

// The outlines found, in the order they were traced.
struct PointPairArrayList {
    PointPairArray* first;  // first array, or null
    PointPairArray* last;   // last array, or null
    int32_t count;          // number of arrays
};

// One traced boundary: integer pixel positions of the traced area (x, y may be -1 or W, H).
struct ContourPointArray {
    ContourPointArray* next;  // next boundary of the chain
    int32_t count;            // positions held
    int32_t capacity;         // positions the buffer can hold
    GeoIntPoint* points;      // capacity positions
};

// A byte mask that says which pixels of the traced area count: byte (x + 1, y + 1) belongs to
// pixel (x, y), 0xFF inside, 0 outside; the first and last rows and columns frame the area.
struct ContourMask {
    int32_t rowBytes;      // bytes per row (area width + 2)
    int32_t rowCount;      // rows (area height + 2)
    const uint8_t* bytes;  // rowBytes * rowCount bytes
};

// Marker values of the tracer's marker image.
constexpr uint8_t OUTL_MARK_NONE = 0;   // no boundary passed here
constexpr uint8_t OUTL_MARK_ENTER = 1;  // boundary on the left of an area: the row scan enters it
constexpr uint8_t OUTL_MARK_LEAVE = 2;  // boundary elsewhere: the row scan leaves the area

// Walking directions (image rows counted downwards).
constexpr int32_t OUTL_DIR_NONE = 0;
constexpr int32_t OUTL_DIR_UP = 2;
constexpr int32_t OUTL_DIR_RIGHT = 4;
constexpr int32_t OUTL_DIR_DOWN = 6;
constexpr int32_t OUTL_DIR_LEFT = 8;

// ---- point arrays ----------------------------------------------------------------------------
// A new empty array for capacity points (0 means 50); 0 or 1 (then *out is null).
int32_t OUTL_CreatePointArray(int32_t capacity, PointPairArray** out);
// Appends one point, growing the buffer when full; 0 or 1 (the array is unchanged then).
int32_t OUTL_AppendPoint(PointPairArray* array, float x, float y);
// Frees an array and its buffer; null is ignored. The array must be out of any list.
void OUTL_FreePointArray(PointPairArray* array);
// Appends an array at the end of the list.
void OUTL_AppendPointArray(PointPairArrayList* list, PointPairArray* array);
// Frees every array of the list and leaves it empty.
void OUTL_EmptyPointArrayList(PointPairArrayList* list);

// ---- boundaries ------------------------------------------------------------------------------
// A new empty boundary for 50 positions; 0 or 1 (then *out is null).
int32_t OUTL_CreateContour(ContourPointArray** out);
// Appends one position, growing the buffer when full; 0 or 1 (the boundary is unchanged then).
int32_t OUTL_AppendContourPoint(ContourPointArray* contour, int32_t x, int32_t y);
// Frees a boundary and its buffer (not the ones chained after it); null is ignored.
void OUTL_FreeContour(ContourPointArray* contour);
// Frees a whole chain of boundaries; null is ignored.
void OUTL_FreeContourChain(ContourPointArray* first);

// Traces the boundaries of the areas of equal value of an 8-bit grey image within the options'
// region (flag IMG_CONV_REGION; truncated x, y, width, height, kept inside the image), else
// within the whole image. Only pixels whose mask byte is 0xFF count; a null mask counts every
// pixel. Where the mask covers fewer pixels than the region, only the pixels both cover are
// traced. The boundaries are chained from *first, which is written only when one is found; on
// failure the boundaries made so far stay chained. 0, 1 (no memory for a boundary or a point),
// IMG_ERR_UNSUPPORTED for an image that is not 8 bits per pixel, or the marker image's code.
int32_t OUTL_TraceContours(const RasterImage* image, const ConvertOptions* options,
                           const ContourMask* mask, ContourPointArray** first);
