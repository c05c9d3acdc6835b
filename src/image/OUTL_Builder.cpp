// The outline builder: draws what the window shows inside a polygon, white on black, into a
// pixmap of the polygon's box at the window's scale, reads it back, traces the boundaries of the
// drawn areas inside the polygon and hands them back in world units. Everything it changes on
// the window is recorded as it goes and put back on the way out, whatever step failed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "image/IMG_Convert.h"
#include "image/IMG_Simplify.h"
#include "image/OUTL_Outline.h"

namespace {

// A remembered visible sheet and the display colour it had.
struct SheetColour {
    void* sheet = nullptr;
    std::string name;
    bool named = false;
};

// What one tracing holds and has changed, for the clean-up of the last step.
struct Build {
    const OutlineServices* s = nullptr;
    void* window = nullptr;
    void* state = nullptr;
    void* device = nullptr;
    bool cursorSet = false;
    bool dcHeld = false;
    void** sheetList = nullptr;
    std::vector<SheetColour> sheets;
    bool coloursChanged = false;
    bool viewRead = false;
    OutlineView view{};
    void* pixmap = nullptr;
    bool targetRead = false;
    void* target = nullptr;
    int32_t targetKind = 0;
    int32_t background[3] = {0, 0, 0};
    void* region = nullptr;
    RasterImage* image = nullptr;
    ContourPointArray* contours = nullptr;
};

}  // namespace

static void _OUTL_PutColoursBack(Build& b)
{
    if (!b.coloursChanged) return;
    for (const SheetColour& c : b.sheets) b.s->SetSheetColour(c.sheet, c.named ? c.name.c_str() : nullptr);
    b.coloursChanged = false;
}

// Step 18: puts back what was changed and frees what was made.
static void _OUTL_CleanUp(Build& b)
{
    _OUTL_PutColoursBack(b);
    if (b.targetRead) {
        b.s->SetBackground(b.device, b.background[0], b.background[1], b.background[2]);
        b.s->SelectTarget(b.device, b.target, b.targetKind);
    }
    if (b.viewRead) b.s->SetView(b.window, b.device, &b.view);
    OUTL_FreeContourChain(b.contours);
    if (b.region) b.s->FreeRegion(b.region);
    if (b.pixmap) b.s->FreePixmap(b.device, b.pixmap);
    if (b.sheetList) b.s->FreeSheetList(b.sheetList);
    IMG_Destroy(b.image);
    if (b.cursorSet) b.s->SetCursor(b.window, OUTL_CURSOR_NORMAL);
    if (b.dcHeld) b.s->ReleaseWindowDC(b.window);
}

// Step 2: remembers every visible sheet with its display colour.
static int32_t _OUTL_RememberSheets(Build& b)
{
    int32_t count = 0;
    if (b.s->ListSheets(b.window, &b.sheetList, &count) != 0 || count < 0) return OUTL_FAILED;
    try {
        b.sheets.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            SheetColour c;
            c.sheet = b.sheetList[i];
            int32_t visible = 0;
            if (b.s->GetSheetDisplay(c.sheet, &c.name, &c.named, &visible) != 0) return OUTL_FAILED;
            if (visible == 1) b.sheets.push_back(std::move(c));
        }
    } catch (const std::bad_alloc&) {
        return IMG_ERR_MEMORY;
    }
    return IMG_OK;
}

// Step 13: whether a cell array with a colour image lies under the box. The hit search keeps
// its place between calls, so one cursor walks on from sheet to sheet and is never emptied.
static bool _OUTL_ColourImageUnder(const Build& b, const float box[4])
{
    void* cursor = nullptr;
    for (size_t i = 0; i < b.sheets.size(); ++i) {
        b.s->FindNextHit(b.sheets[i].sheet, &cursor, box);
        if (!cursor) return false;
        const RasterImage* image = b.s->CellArrayImage(cursor);
        if (image && IMG_GetFormatType(image) != IMG_TYPE_BITONAL) return true;
    }
    return false;
}

// Steps 13 and 14: the read-back image made grey, simplified first when asked and needed.
static int32_t _OUTL_MakeGrey(Build& b, const float box[4], int32_t simplify)
{
    if (simplify && _OUTL_ColourImageUnder(b, box)) {
        ConvertOptions none{};
        RasterImage* simplified = nullptr;
        const int32_t code = IMG_SimplifyColors(b.image, &none, 3, &simplified);
        if (code != IMG_OK) return code;
        IMG_Destroy(b.image);
        b.image = simplified;
    }
    if (IMG_GetFormatType(b.image) != IMG_TYPE_GREY) {
        ConvertOptions none{};
        RasterImage* grey = nullptr;
        const int32_t code = IMG_Convert(b.image, &none, &IMG_FormatGrey, &grey);
        if (code != IMG_OK) return code;
        IMG_Destroy(b.image);
        b.image = grey;
    }
    return IMG_OK;
}

// Steps 15 and 16: the region's mask over the grey image, traced.
static int32_t _OUTL_TraceMasked(Build& b)
{
    float box[4] = {0, 0, 0, 0};
    b.s->RegionBox(b.region, box);
    b.s->RegionOffset(b.region, -box[0], -box[1]);
    b.s->GetCanvasHwnd(b.region, b.state);
    ContourMask mask{};
    void* handle = nullptr;
    const int made = b.s->RegionMask(b.region, &mask, &handle);
    int32_t result = made;
    if (made == 0) {
        result = OUTL_TraceContours(b.image, nullptr, &mask, &b.contours);
        b.s->FreeMask(handle);
    }
    b.s->FreeRegion(b.region);
    b.region = nullptr;
    return result;
}

// Step 17: each boundary reduced and turned into world units from the box's top-left pixel.
static int32_t _OUTL_Convert(Build& b, const float box[4], PointPairArrayList* result)
{
    float ox = box[0], oy = box[3];
    if (b.s->WorldToDevice(b.device, &ox, &oy) != 1) return OUTL_FAILED;
    const int32_t originX = int32_t(std::trunc(ox)), originY = int32_t(std::trunc(oy));
    for (ContourPointArray* c = b.contours; c; c = c->next) {
        const int kept = GEO_ReducePolyline(c->points, c->count, 1.0);
        if (kept <= 0) continue;
        PointPairArray* array = nullptr;
        if (OUTL_CreatePointArray(kept, &array) != IMG_OK) return IMG_ERR_MEMORY;
        OUTL_AppendPointArray(result, array);
        for (int i = 0; i < kept; ++i) {
            float x = float(c->points[i].x + originX), y = float(c->points[i].y + originY);
            if (b.s->DeviceToWorld(b.device, &x, &y) != 1) return OUTL_FAILED;
            if (OUTL_AppendPoint(array, x, y) != IMG_OK) return IMG_ERR_MEMORY;
        }
    }
    return IMG_OK;
}

// Steps 1 to 17; the clean-up is the caller's.
static int32_t _OUTL_Run(Build& b, float* points, int32_t count, PointPairArrayList* result, int32_t simplify)
{
    const OutlineServices& s = *b.s;
    s.SetCursor(b.window, OUTL_CURSOR_WAIT);
    b.cursorSet = true;
    b.state = s.GetWindowState(b.window);
    b.device = b.state ? s.GetDevice(b.state) : nullptr;
    if (!b.device || !points || count < 1) return OUTL_FAILED;

    if (const int32_t code = _OUTL_RememberSheets(b); code != IMG_OK) return code;
    if (s.GetView(b.window, &b.view) != 0 || b.view.pixelWidth <= 0) return OUTL_FAILED;
    b.viewRead = true;

    float box[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (int32_t i = 0; i < count; ++i) {
        box[0] = std::min(box[0], points[2 * i]);
        box[1] = std::min(box[1], points[2 * i + 1]);
        box[2] = std::max(box[2], points[2 * i]);
        box[3] = std::max(box[3], points[2 * i + 1]);
    }

    if (s.GetWindowDC(b.window, 0) == 0) return OUTL_FAILED;
    b.dcHeld = true;
    if (s.CreatePixmap(b.device, box, &b.pixmap) != 1) return OUTL_FAILED;
    if (s.GetTarget(b.device, &b.target, &b.targetKind) != 1) return OUTL_FAILED;
    s.GetBackground(b.device, b.background);
    b.targetRead = true;

    // The box's left and top edges at device pixel (0, 0), at the window's own scale.
    OutlineView moved = b.view;
    const float viewHeight = b.view.viewWidth * float(b.view.pixelHeight) / float(b.view.pixelWidth);
    moved.centreX = box[0] + b.view.viewWidth / 2;
    moved.centreY = box[3] - viewHeight / 2;
    if (s.SetView(b.window, b.device, &moved) != 0) return OUTL_FAILED;

    if (s.SelectTarget(b.device, b.pixmap, 3) != 1) return OUTL_FAILED;
    if (s.SetBackground(b.device, 0, 0, 0) != 1) return OUTL_FAILED;
    b.coloursChanged = true;
    for (const SheetColour& c : b.sheets) s.SetSheetColour(c.sheet, "white");

    for (int32_t i = 0; i < count; ++i)
        if (s.WorldToDevice(b.device, &points[2 * i], &points[2 * i + 1]) != 1) return OUTL_FAILED;
    b.region = s.RegionFromPoints(points, count);
    if (!b.region || s.RegionIsEmpty(b.region)) return OUTL_FAILED;

    s.DrawWindow(b.device, b.window, b.region);
    _OUTL_PutColoursBack(b);

    if (s.ReadPixels(b.device, box, &b.image) != 1 || !b.image) return OUTL_FAILED;
    if (const int32_t code = _OUTL_MakeGrey(b, box, simplify); code != IMG_OK) return code;
    if (const int32_t code = _OUTL_TraceMasked(b); code != IMG_OK) return code;
    return _OUTL_Convert(b, box, result);
}

int32_t OUTL_TraceObjectOutlines(const OutlineServices* services, void* window, float* points, int32_t count,
                                 PointPairArrayList* result, int32_t simplify)
{
    if (!result) return OUTL_FAILED;
    OUTL_EmptyPointArrayList(result);
    if (!services || !window) return OUTL_FAILED;
    Build b;
    b.s = services;
    b.window = window;
    const int32_t code = _OUTL_Run(b, points, count, result, simplify);
    if (code != IMG_OK) OUTL_EmptyPointArrayList(result);
    _OUTL_CleanUp(b);
    return code;
}
