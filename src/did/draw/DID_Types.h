// Small records shared by every module of the drawing layer: points, rectangles, matrices,
// the layer's status values, its error codes and the drawing target kinds.
#pragma once

#include <cstdint>

// Status values of the whole drawing layer (1 success, 0 failure).
constexpr int DID_OK = 1;
constexpr int DID_FAIL = 0;

// The reasons the drawing layer and its driver leave in LastErrorCode.
enum DidErrorCode : int {
    DID_ERR_NO_MEMORY = 4000,          // memory not available; also a failed polygon/polyline/marker slot
    DID_ERR_NO_DEVICE = 4002,          // no device was given
    DID_ERR_NO_DRIVER_RECORD = 4006,   // the device has no driver record (set by the driver)
    DID_ERR_ZERO_RECT = 4007,          // an off-screen area or copy of zero size
    DID_ERR_BAD_RESOLUTION = 4008,     // an off-screen resolution below 1
    DID_ERR_NOT_OFFSCREEN = 4010,      // no off-screen drawing is under way
    DID_ERR_TOO_MANY = 4019,           // more than 2048 points in one call or pattern cells in a direction
    DID_ERR_PATTERN_NO_AREA = 4020,    // a fill pattern covers no area on the device
    DID_ERR_BAD_CACHE_SIZE = 4021,     // a pattern cache of capacity 0 or less
    DID_ERR_NO_CACHE = 4022,           // the device has no pattern cache
    DID_ERR_EMPTY_PATTERN = 4023,      // a fill pattern of zero width or height
    DID_ERR_NO_PATTERN = 4024,         // no fill pattern was given
};

// Display mode of the draw operations that selects the all-zero default bundles.
constexpr int DID_DISPLAY_DEFAULT_BUNDLES = 2;

// What the device currently draws into.
enum DidTargetKind : int32_t {
    DID_TARGET_WINDOW = 0,         // the window
    DID_TARGET_OFFSCREEN = 1,      // the off-screen bitmap (also marks off-screen drawing under way)
    DID_TARGET_PIXMAP_BLACK = 2,   // a pixmap cleared to black
    DID_TARGET_PIXMAP_BACKGROUND = 3, // a pixmap cleared to the background colour
    DID_TARGET_PIXMAP_WHITE = 4,   // a pixmap cleared to white
    DID_TARGET_SECOND_DC = 5,      // the driver's second device context
};

// The point of every primitive record: single-precision coordinates and an 8-bit flag. Packed
// to its nine bytes: a drawing is mostly points, and padding the flag to a word would make every
// point a third larger. Its coordinates are therefore not aligned: read and write them by value,
// never through a float pointer or reference (the build refuses the address of a packed member).
struct __attribute__((packed)) DidPoint {
    float x = 0.0f;  // x coordinate
    float y = 0.0f;  // y coordinate
    uint8_t flag = 0; // 0 unless a record says otherwise
};
static_assert(sizeof(DidPoint) == 9, "a point is its two coordinates and its flag");

// A pair of floats: a device point, a vector, a world corner.
struct DidPair {
    float x = 0.0f;  // first value
    float y = 0.0f;  // second value
};

// A rectangle {x1, y1, x2, y2}; an extent uses it as {min x, min y, max x, max y}.
struct DidRect {
    float x1 = 0.0f;  // first corner x (or minimum x)
    float y1 = 0.0f;  // first corner y (or minimum y)
    float x2 = 0.0f;  // second corner x (or maximum x)
    float y2 = 0.0f;  // second corner y (or maximum y)
};

// A 2x3 matrix mapping (x, y) to (a x + c y + e, b x + d y + f).
struct DidMatrix {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;  // identity by default
};

// The identity matrix.
constexpr DidMatrix DID_IdentityMatrix() { return DidMatrix{}; }

// Rounds to the nearest integer with halves going toward zero (2.5 -> 2, -2.5 -> -2); the
// result stays a float. Every float-to-pixel conversion of the layer and its driver uses it.
float DID_RoundDevice(double value);

// Maps a pair through the whole matrix.
DidPair DID_MatrixApply(const DidMatrix& m, double x, double y);

// Leaves a drawing-layer error code in the program-wide LastErrorCode.
void DID_SetError(int code);
// Leaves the code as DID_SetError does and answers DID_FAIL: every failing return of the layer.
int DID_Fail(int code);
