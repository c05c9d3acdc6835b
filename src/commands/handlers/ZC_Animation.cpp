/*
 * Moves sheets of a window along a path by compositing pixmaps instead of redrawing the sheets for
 * each frame. ZC_Animate finds the sheets, turns the pairs into path segments, has the layers
 * below, in and above the movement rendered once, shows the frames and then writes the sheets'
 * final offsets. The bit mask "made" travels with the pixmap array and tells which slots must be
 * freed at the end, even after a failure halfway. Rendering changes the world window and target of
 * the window's device, so each render puts both back before it returns.
 */
#include "commands/handlers/ZC_Animation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "did/didw/DID_SlotHelpers.h"
#include "did/draw/DID_Transform.h"
#include "foundation/UTIL_Time.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

// Target kinds of the drawing layer's DID_SelectTarget.
constexpr int kTargetWindow = 0;
// The moving and upper layers are each drawn twice from the same sheets, on black for the image
// and on white for the mask. The layer below is drawn once, on the background.
constexpr int kTargetBlack = 2;
constexpr int kTargetBackground = 3;
constexpr int kTargetWhite = 4;

// Composition flag: 1 while the frame is being set up and timed, 0 for the frames of the path.
constexpr int kComposeSetUp = 1;
constexpr int kComposeFrame = 0;

// A composition that measures 0 seconds (a coarse or stopped clock) counts as this long.
constexpr double kLeastFrameSeconds = 0.05;

struct ViewSize {
    float width = 0.0f;
    DidPair centre;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    // The view's height in world units, from the pixel proportions: a width of 200 on 800 by 600
    // pixels gives 150. A pixel width of 0 gives 0 instead of a division by zero.
    float height() const { return pixelWidth > 0.0f ? width * pixelHeight / pixelWidth : 0.0f; }
};

bool _ZC_ReadView(ZI_Window* window, ViewSize* view) {
    // The same mask serves reading and freeing, so that the free call covers exactly the fields
    // that were asked for.
    constexpr uint32_t mask =
        ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_HEIGHT | ZI_WIN_PROP_PIXEL_WIDTH;
    ZI_WindowProperties* properties = nullptr;
    if (ZI_GetWindowProperties(window, &properties, mask) != ZI_OK || !properties) return false;
    view->width = properties->viewWidth;
    view->centre = DidPair{properties->viewCentreX, properties->viewCentreY};
    view->pixelWidth = static_cast<float>(properties->pixelWidth);
    view->pixelHeight = static_cast<float>(properties->pixelHeight);
    ZI_FreeWindowProperties(properties, mask);
    return true;
}

// Leaves the offset untouched when it answers false, so callers test the answer before they use
// the value.
bool _ZC_SheetOffset(ZI_Sheet* sheet, DidPair* offset) {
    ZI_SheetProperties* properties = nullptr;
    if (ZI_GetSheetProperties(sheet, &properties, ZI_SHEET_PROP_PLACEMENT) != ZI_OK || !properties) return false;
    *offset = DidPair{properties->xOffset, properties->yOffset};
    ZI_FreeSheetProperties(properties, ZI_SHEET_PROP_PLACEMENT);
    return true;
}

// The slots are passed as they are: the background and upper ones are still null when those layers
// have nothing in view.
void _ZC_Compose(DidDevice* device, DidPixmap* const* pixmaps, int flag, float dx, float dy) {
    DID_CompositePixmaps(device, pixmaps[ZC_PIXMAP_BACKGROUND], pixmaps[ZC_PIXMAP_MOVING],
                         pixmaps[ZC_PIXMAP_MOVING_MASK], pixmaps[ZC_PIXMAP_UPPER], pixmaps[ZC_PIXMAP_UPPER_MASK], flag,
                         dx, dy);
}

// Renders one pixmap of a layer and records it as made.
bool _ZC_RenderLayer(ZI_Window* window, ZI_Sheet* const* sheets, const int32_t* marks, int count, int32_t layer,
                     int targetKind, const DidRect& box, int pixmap, DidPixmap** pixmaps, int* made) {
    if (!ZC_RenderSheetsToPixmap(window, sheets, marks, count, layer, targetKind, &pixmaps[pixmap], &box)) return false;
    *made |= 1 << pixmap;
    return true;
}

// The frames: the set-up composition timed, the path sampled by that time, one composition per
// sample. False when the path cannot be sampled.
bool _ZC_ShowFrames(ZI_Window* window, DidDevice* device, DidPixmap* const* pixmaps, const std::vector<GeoPoint>& vectors,
                    double duration) {
    AppHook_GetWindowDC(window, 0);
    const bool memory = DID_CreateMemoryDC(device) == 1;
    // This first pass is not timed, which keeps costs that arise just once out of the measured
    // frame time.
    _ZC_Compose(device, pixmaps, kComposeSetUp, 0.0f, 0.0f);
    double before = 0.0, after = 0.0;
    UTIL_TimeSeconds(&before);
    _ZC_Compose(device, pixmaps, kComposeSetUp, 0.0f, 0.0f);
    UTIL_TimeSeconds(&after);
    double frameTime = after - before;
    // The negated test also catches a clock that was set back between the two readings.
    if (!(frameTime > 0.0)) frameTime = kLeastFrameSeconds;
    // A fast display would ask for more samples than a path may have, and the sampling would
    // refuse the whole path: the frames are spaced so that they fit.
    frameTime = std::max(frameTime, duration / GEO_SAMPLE_MAX_STEPS);
    std::vector<GeoPoint> samples(ZC_ANIMATE_MAX_FRAMES);
    int count = 0;
    const bool sampled = GEO_SamplePath(vectors.data(), static_cast<int>(vectors.size()), static_cast<float>(duration),
                                        static_cast<float>(frameTime), ZC_ANIMATE_MAX_FRAMES, samples.data(),
                                        &count) == 1;
    // There is no waiting between frames. The samples are spaced by about the time one composition
    // takes, so showing them back to back fills the duration.
    for (int i = 0; sampled && i < count; ++i) _ZC_Compose(device, pixmaps, kComposeFrame, samples[i].x, samples[i].y);
    if (memory) DID_ReleaseObjects(device);
    AppHook_ReleaseWindowDC(window, 0);
    return sampled;
}

}  // namespace

// Gives one displacement per pair, so vectors must have room for pairCount entries. Relative pairs
// already are displacements and need no sheets. Absolute pairs are offsets to visit in turn: from
// a start at (10, 10), the pairs (30, 10) and (30, 40) become (20, 0) and (0, 30).
int ZC_AnimationSegments(const DidPair* pairs, int pairCount, int relative, ZI_Sheet* const* sheets, int sheetCount,
                         GeoPoint* vectors) {
    if (!pairs || !vectors || pairCount < 1) return 0;
    if (relative) {
        for (int i = 0; i < pairCount; ++i) vectors[i] = GeoPoint{pairs[i].x, pairs[i].y};
        return 1;
    }
    DidPair start;
    if (!sheets || sheetCount < 1 || !_ZC_SheetOffset(sheets[0], &start)) return 0;
    for (int i = 1; i < sheetCount; ++i) {
        DidPair other;
        // The moving sheets share one pixmap and one path, so absolute offsets make sense just
        // when they start at the same place. The comparison is exact.
        if (!_ZC_SheetOffset(sheets[i], &other) || other.x != start.x || other.y != start.y) return 0;
    }
    vectors[0] = GeoPoint{pairs[0].x - start.x, pairs[0].y - start.y};
    for (int i = 1; i < pairCount; ++i) vectors[i] = GeoPoint{pairs[i].x - pairs[i - 1].x, pairs[i].y - pairs[i - 1].y};
    return 1;
}

int ZC_AnimationBox(ZI_Window* window, ZI_Sheet* const* sheets, const int32_t* marks, int count, int32_t layer,
                    DidRect* box) {
    if (!box) return 0;
    *box = DidRect{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int i = 0; i < count; ++i) {
        DidPair minimum, maximum;
        // A sheet of another layer, or one whose extent cannot be read, adds nothing to the box.
        // The box starts inverted, so the first extent found replaces it whole.
        if (marks[i] != layer || ZI_GetObjectExtent(sheets[i], &minimum, &maximum) != ZI_OK) continue;
        *box = DidRect{std::min(box->x1, minimum.x), std::min(box->y1, minimum.y), std::max(box->x2, maximum.x),
                       std::max(box->y2, maximum.y)};
    }
    // The moving layer is not cut to the view, because parts outside it now may come into sight
    // along the path.
    if (layer == ZC_LAYER_MOVING) return 1;
    DidPair low, high;
    if (!ZC_GetVisibleExtent(window, &low, &high)) return 0;
    // A box that merely touches the view's edge counts as outside. A layer without sheets is
    // refused here as well, since its box is still inverted.
    if (box->x2 <= low.x || box->x1 >= high.x || box->y2 <= low.y || box->y1 >= high.y) return 0;
    *box = DidRect{std::max(box->x1, low.x), std::max(box->y1, low.y), std::min(box->x2, high.x),
                   std::min(box->y2, high.y)};
    return 1;
}

int ZC_BoxExceedsView(ZI_Window* window, const DidRect* box) {
    ViewSize view;
    if (!box || !_ZC_ReadView(window, &view)) return 0;
    // One side too large is enough. A view that cannot be read answers 0, the same as a box that
    // fits.
    return box->x2 - box->x1 > view.width || box->y2 - box->y1 > view.height() ? 1 : 0;
}

int ZC_RenderSheetsToPixmap(ZI_Window* window, ZI_Sheet* const* sheets, const int32_t* marks, int count,
                            int32_t layer, int targetKind, DidPixmap** pixmap, const DidRect* box) {
    WindowState* state = ZC_GetWindowState(window);
    ViewSize view;
    if (!pixmap || !box || !state || !state->device || !_ZC_ReadView(window, &view)) return 0;
    *pixmap = nullptr;
    DidDevice* device = state->device;
    // Held from before the pixmap is created until the drawing is over. The failing exit below has
    // to release it too.
    AppHook_GetWindowDC(window, 0);
    if (DID_CreatePixmap(device, box->x1, box->y1, box->x2, box->y2, pixmap) != 1 || !*pixmap) {
        *pixmap = nullptr;
        AppHook_ReleaseWindowDC(window, 0);
        return 0;
    }
    // A world window of the view's size whose upper-left corner is the box's.
    const DidPair centre{box->x1 + view.width / 2.0f, box->y2 - view.height() / 2.0f};
    // Just the moving layer can need this: the boxes of the others were already cut to the view by
    // ZC_AnimationBox.
    const bool clip = layer == ZC_LAYER_MOVING && ZC_BoxExceedsView(window, box);
    // Width and pixel sizes are the window's own, so the scale is unchanged and only the centre
    // moves. With a view of 200 by 150 and a box corner at x1 = 100, y2 = 300, the centre is (200,
    // 225) and the view's upper-left corner falls on (100, 300).
    DID_SetWorldWindow(device, view.width, centre, view.pixelWidth, view.pixelHeight, clip ? box : nullptr, 1);
    DID_SelectTarget(device, *pixmap, targetKind);
    for (int i = 0; i < count; ++i) {
        if (marks[i] != layer) continue;
        ZI_DisplayObject(device, sheets[i], 0, 0, 0, ZC_RedrawPoll);
        ZI_EndDisplay(device);
    }
    // Restores the window's own view and target before the device context is released; later
    // drawing would otherwise still go to the pixmap with the shifted centre.
    DID_SetWorldWindow(device, view.width, view.centre, view.pixelWidth, view.pixelHeight, nullptr, 1);
    DID_SelectTarget(device, nullptr, kTargetWindow);
    AppHook_ReleaseWindowDC(window, 0);
    return 1;
}

int ZC_AnimationPixmaps(ZI_Window* window, ZI_Sheet* const* moving, int movingCount, DidPixmap** pixmaps, int* made) {
    if (!pixmaps || !made) return 0;
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return 0;
    // Runs parallel to the sheet list: marks[i] is the layer of sheets[i].
    std::vector<int32_t> marks(static_cast<size_t>(count));
    bool movingSeen = false, upper = false;
    for (int32_t i = 0; i < count; ++i) {
        const bool moves = std::find(moving, moving + movingCount, sheets[i]) != moving + movingCount;
        movingSeen = movingSeen || moves;
        // The layer depends on the place in the list. For A, M1, B, M2, C with M1 and M2 moving, A
        // is below and both B and C are above: a still sheet between two moving ones is drawn over
        // both.
        marks[i] = moves ? ZC_LAYER_MOVING : movingSeen ? ZC_LAYER_ABOVE : ZC_LAYER_BELOW;
        upper = upper || marks[i] == ZC_LAYER_ABOVE;
    }
    DidRect box;
    // Nothing to show below is not a failure: the background slot then stays null and the moving
    // layer is still rendered.
    bool ok = true;
    if (ZC_AnimationBox(window, sheets, marks.data(), count, ZC_LAYER_BELOW, &box))
        ok = _ZC_RenderLayer(window, sheets, marks.data(), count, ZC_LAYER_BELOW, kTargetBackground, box,
                             ZC_PIXMAP_BACKGROUND, pixmaps, made);
    // The answer is not needed, as the moving layer gets 1 whenever a box is passed. The call
    // resets the box, so nothing of the layer below remains in it.
    ZC_AnimationBox(window, sheets, marks.data(), count, ZC_LAYER_MOVING, &box);
    ok = ok && _ZC_RenderLayer(window, sheets, marks.data(), count, ZC_LAYER_MOVING, kTargetBlack, box,
                               ZC_PIXMAP_MOVING, pixmaps, made);
    ok = ok && _ZC_RenderLayer(window, sheets, marks.data(), count, ZC_LAYER_MOVING, kTargetWhite, box,
                               ZC_PIXMAP_MOVING_MASK, pixmaps, made);
    if (ok && upper && ZC_AnimationBox(window, sheets, marks.data(), count, ZC_LAYER_ABOVE, &box))
        ok = _ZC_RenderLayer(window, sheets, marks.data(), count, ZC_LAYER_ABOVE, kTargetBlack, box, ZC_PIXMAP_UPPER,
                             pixmaps, made) &&
             _ZC_RenderLayer(window, sheets, marks.data(), count, ZC_LAYER_ABOVE, kTargetWhite, box,
                             ZC_PIXMAP_UPPER_MASK, pixmaps, made);
    // Frees the list alone; the sheets belong to the window. Pixmaps rendered before a failure are
    // left to the caller, who finds them through "made".
    std::free(sheets);
    return ok ? 1 : 0;
}

void ZC_AnimationFinalOffsets(const DidPair* pairs, int pairCount, int relative, ZI_Sheet* const* sheets,
                              int sheetCount) {
    if (!pairs || pairCount < 1) return;
    DidPair moved;
    // The sum is used for relative pairs alone: (5, 0) and (0, 3) take a sheet at (10, 10) to (15,
    // 13). Absolute pairs need no sum, as the last one is the final offset.
    for (int i = 0; i < pairCount; ++i) moved = DidPair{moved.x + pairs[i].x, moved.y + pairs[i].y};
    for (int i = 0; i < sheetCount; ++i) {
        ZI_SheetProperties* properties = nullptr;
        // A sheet whose placement cannot be read keeps its offset, and the others are still moved.
        if (ZI_GetSheetProperties(sheets[i], &properties, ZI_SHEET_PROP_PLACEMENT) != ZI_OK || !properties) continue;
        if (relative) {
            properties->xOffset += moved.x;
            properties->yOffset += moved.y;
        } else {
            properties->xOffset = pairs[pairCount - 1].x;
            properties->yOffset = pairs[pairCount - 1].y;
        }
        ZI_PutSheetProperties(sheets[i], properties, ZI_SHEET_PROP_PLACEMENT);
        ZI_FreeSheetProperties(properties, ZI_SHEET_PROP_PLACEMENT);
    }
}

int ZC_Animate(ZI_Window* window, char* const* sheetNames, int nameCount, double duration, const DidPair* pairs,
               int pairCount, int relative) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->device || !sheetNames || !pairs || pairCount < 1) return 0;
    std::vector<ZI_Sheet*> moving;
    for (int i = 0; i < nameCount; ++i) {
        ZI_Sheet* sheet = nullptr;
        // Names that match no sheet are passed over; the animation is refused just when none is
        // left.
        if (sheetNames[i] && ZI_FindSheet(window, sheetNames[i], &sheet) == ZI_OK && sheet) moving.push_back(sheet);
    }
    if (moving.empty()) return 0;
    const int movingCount = static_cast<int>(moving.size());
    std::vector<GeoPoint> vectors(static_cast<size_t>(pairCount));
    // Comes before any rendering, so absolute pairs for sheets with differing offsets are refused
    // with nothing drawn.
    if (!ZC_AnimationSegments(pairs, pairCount, relative, moving.data(), movingCount, vectors.data())) return 0;
    double length = 0.0;
    for (const GeoPoint& v : vectors) length += std::hypot(double(v.x), double(v.y));
    // The length adds up the segments, so a path that goes out and back is not taken for standing
    // still. A path of practically no length succeeds at once, without frames and without touching
    // the offsets.
    if (length < 0.00001) return 1;
    DidPixmap* pixmaps[ZC_PIXMAP_COUNT] = {};
    int made = 0;
    const bool shown = ZC_AnimationPixmaps(window, moving.data(), movingCount, pixmaps, &made) &&
                       _ZC_ShowFrames(window, state->device, pixmaps, vectors, duration);
    // The offsets are written after the frames, so an animation that could not be shown leaves the
    // sheets where they were.
    if (shown) {
        ZC_AnimationFinalOffsets(pairs, pairCount, relative, moving.data(), movingCount);
        ZC_UpdateScrollBars(window, 1, 1);
    }
    // Runs after success and failure alike. The bits decide which slots are freed, matching the
    // bit that _ZC_RenderLayer sets for each finished pixmap.
    for (int i = 0; i < ZC_PIXMAP_COUNT; ++i)
        if (made & (1 << i)) DID_FreePixmap(state->device, pixmaps[i]);
    return shown ? 1 : 0;
}
