// Outline tracing: the boundaries of areas of equal value in a grey image, walked one pixel
// outside each area with the area on the left-hand side, as chains of integer pixel positions;
// and the growable point arrays in which traced outlines are handed on.
//
// Status convention: 0, or 1 for out of memory, or the code of a failed engine step (ImageError).
// A failed creation stores a null pointer.
#pragma once

#include <cstdint>
#include <string>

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

// ---- outlines of drawn objects -----------------------------------------------------------------
// The image engine sits below the toolkit, the drawing layer and the runtime, so the outline
// builder reaches them through this table of operations, which the layers above fill: the
// toolkit and drawing-layer slots from their own operations, the runtime's slots from its window
// state and application hooks. Windows, sheets, objects, devices, pixmaps, targets and regions
// pass through as opaque handles. Every slot must be filled.

// Answers of OUTL_TraceObjectOutlines besides the engine's codes.
constexpr int32_t OUTL_FAILED = 2;  // no window state, a failed toolkit or drawing step, an empty polygon

// The window's view: what the world window is made of.
struct OutlineView {
    float viewWidth;      // view width in world units
    float centreX;        // view centre in world units
    float centreY;
    int32_t pixelWidth;   // canvas width in pixels
    int32_t pixelHeight;  // canvas height in pixels
};

// Cursor kinds the builder shows.
constexpr int32_t OUTL_CURSOR_NORMAL = 0;
constexpr int32_t OUTL_CURSOR_WAIT = 2;

struct OutlineServices {
    // The runtime: the window's state and its device, the cursor, the window's drawing DC and the
    // canvas window a region borrows to paint its mask.
    void* (*GetWindowState)(void* window);                     // the WindowState, or null
    void* (*GetDevice)(void* state);                           // its drawing device, or null
    void (*SetCursor)(void* window, int32_t kind);             // OUTL_CURSOR_*
    int (*GetWindowDC)(void* window, int32_t mode);            // makes the DC current; 0 failed
    void (*ReleaseWindowDC)(void* window);                     // gives the DC back
    int (*GetCanvasHwnd)(void* region, void* state);           // stores the canvas window; 0 failed
    // The toolkit: sheets, the window's view, drawing with a region, the hit search.
    int (*ListSheets)(void* window, void*** sheets, int32_t* count);  // 0 ok; stacking order
    void (*FreeSheetList)(void** sheets);
    // The sheet's display colour name (named false when it has none) and visible flag; 0 ok.
    int (*GetSheetDisplay)(void* sheet, std::string* colourName, bool* named, int32_t* visible);
    int (*SetSheetColour)(void* sheet, const char* name);      // null takes the name away; 0 ok
    int (*GetView)(void* window, OutlineView* view);           // 0 ok
    // Sets the window's view and the device's world window to it; 0 ok.
    int (*SetView)(void* window, void* device, const OutlineView* view);
    int (*DrawWindow)(void* device, void* window, void* region);  // the visible sheets; 1 ok
    // The hit search of cell and tile arrays under a world box {x1, y1, x2, y2}: with *cursor
    // null it starts, else goes on from where the last call stopped; *cursor null at the end.
    int (*FindNextHit)(void* container, void** cursor, const float box[4]);
    const RasterImage* (*CellArrayImage)(void* object);        // a cell array's image, else null
    // The drawing layer: pixmaps, targets, background, coordinates, read-back and regions.
    int (*CreatePixmap)(void* device, const float box[4], void** pixmap);  // 1 ok
    void (*FreePixmap)(void* device, void* pixmap);
    int (*GetTarget)(void* device, void** target, int32_t* kind);          // 1 ok
    int (*SelectTarget)(void* device, void* target, int32_t kind);         // 1 ok
    void (*GetBackground)(void* device, int32_t rgb[3]);
    int (*SetBackground)(void* device, int32_t red, int32_t green, int32_t blue);  // 1 ok
    int (*WorldToDevice)(void* device, float* x, float* y);                // 1 ok
    int (*DeviceToWorld)(void* device, float* x, float* y);                // 1 ok
    // The world box read back from the current target; 1 ok (an image may still be missing).
    int (*ReadPixels)(void* device, const float box[4], RasterImage** image);
    void* (*RegionFromPoints)(const float* points, int32_t count);        // even-odd; null failed
    int (*RegionIsEmpty)(void* region);                                    // 1 empty
    void (*RegionBox)(void* region, float box[4]);                         // left, top, right, bottom
    void (*RegionOffset)(void* region, float dx, float dy);
    // Paints the region into a mask; 0 with the mask and its handle, else the region layer's code.
    int (*RegionMask)(void* region, ContourMask* mask, void** handle);
    void (*FreeMask)(void* handle);
    void (*FreeRegion)(void* region);
};

// Traces what the window draws inside the polygon of count world points {x, y} into one outline
// per traced boundary, one pixel outside the drawn objects, in world units. The list is emptied
// first; on failure it is empty. The points are overwritten with their device pixels. With
// simplify, a colour cell array under the polygon has the read-back colours simplified first.
// Whatever the builder changes on the window is put back. 0, 1 (no memory), OUTL_FAILED, or the
// code of a failed engine or region step.
int32_t OUTL_TraceObjectOutlines(const OutlineServices* services, void* window, float* points, int32_t count,
                                 PointPairArrayList* result, int32_t simplify);
