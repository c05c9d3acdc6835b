// Sheets of a window moved along a path of offsets in timed frames: the sheets below, the moving
// sheets and the sheets above are drawn once into off-screen pixmaps, each frame composes them
// with the moving layer displaced, and the moving sheets keep their new offsets at the end.
#pragma once

#include <cstdint>

#include "did/draw/DID_Types.h"
#include "foundation/GEO_Geometry.h"

struct DidPixmap;
struct ZI_Sheet;
struct ZI_Window;

// The layer of each sheet of the window while animating.
enum AnimationLayer : int32_t {
    ZC_LAYER_BELOW = 0,   // below the first moving sheet
    ZC_LAYER_MOVING = 1,  // one of the moving sheets
    ZC_LAYER_ABOVE = 2,   // a still sheet stacked after a moving one
};

// The five pixmaps and the bit that records each one made.
enum AnimationPixmap : int32_t {
    ZC_PIXMAP_BACKGROUND = 0,    // the lower layer on the background colour
    ZC_PIXMAP_MOVING = 1,        // the moving layer on black (image)
    ZC_PIXMAP_MOVING_MASK = 2,   // the moving layer on white (mask)
    ZC_PIXMAP_UPPER = 3,         // the upper layer on black
    ZC_PIXMAP_UPPER_MASK = 4,    // the upper layer on white
    ZC_PIXMAP_COUNT = 5,
};

constexpr int ZC_ANIMATE_MAX_SHEETS = 10;
constexpr int ZC_ANIMATE_MAX_PAIRS = 10;
constexpr int ZC_ANIMATE_MAX_FRAMES = 2048;

// Moves the named sheets along the offset pairs (positions, or moves when relative is 1) over the
// duration in seconds. 1 done (also when the path is too short to move), 0 nothing moved.
int ZC_Animate(ZI_Window* window, char* const* sheetNames, int nameCount, double duration, const DidPair* pairs,
               int pairCount, int relative);
// The movement vectors of the pairs; 0 when absolute positions are given for sheets whose current
// offsets differ.
int ZC_AnimationSegments(const DidPair* pairs, int pairCount, int relative, ZI_Sheet* const* sheets, int sheetCount,
                         GeoPoint* vectors);
// The union of the extents of the layer's sheets; for the lower and upper layers clipped to the
// visible area, 0 when it does not overlap it (touching counts as outside) or the layer is empty.
int ZC_AnimationBox(ZI_Window* window, ZI_Sheet* const* sheets, const int32_t* marks, int count, int32_t layer,
                    DidRect* box);
// 1 when the box is wider or taller than the window's view.
int ZC_BoxExceedsView(ZI_Window* window, const DidRect* box);
// Draws the layer's sheets into a new pixmap of the box, the target cleared as the kind says (2
// black, 3 background, 4 white); 1, or 0 with no pixmap.
int ZC_RenderSheetsToPixmap(ZI_Window* window, ZI_Sheet* const* sheets, const int32_t* marks, int count,
                            int32_t layer, int targetKind, DidPixmap** pixmap, const DidRect* box);
// Marks the window's sheets by layer and makes the pixmaps of the three layers; the made bits
// (1 << pixmap) tell which exist, also after a failure (0).
int ZC_AnimationPixmaps(ZI_Window* window, ZI_Sheet* const* moving, int movingCount, DidPixmap** pixmaps, int* made);
// The moving sheets' offsets after the animation: the last position, or the sum of the moves.
void ZC_AnimationFinalOffsets(const DidPair* pairs, int pairCount, int relative, ZI_Sheet* const* sheets,
                              int sheetCount);
