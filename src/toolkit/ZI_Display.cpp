// The display traversal: a window sheet by sheet, a sheet object by object, single objects, and
// the decorations the toolkit draws around primitives.
#include "toolkit/ZI_Display.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Draw.h"
#include "did/draw/DID_Region.h"
#include "did/draw/DID_TextLayout.h"
#include "did/draw/DID_Transform.h"
#include "toolkit/ZI_Module.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"

namespace {

// The highlight colour when the window has no grid colour.
ColorEntry _ZI_BuiltinRed = {"red", 255, 0, 0};

// Everything one traversal passes down unchanged.
struct _ZI_DrawContext {
    DidDevice* device;
    // Also the source of the live redrawInterval, the colour table and the selection-marks flag
    // during the drawing.
    ZI_Window* window;
    int mode;                    // the caller's mode (2 keeps the world window)
    int drawMode;                // handed to the drawing layer: 0 for mode 1, else 1
    // Both corners must be given and the clip bit must be set in flags, else ZI_PrepareDisplay
    // leaves the clip rectangle alone.
    const DidPair* min;          // optional area, world coordinates
    const DidPair* max;
    ZI_RedrawCallback interrupt; // the window's redraw interrupt, or null
    void* interruptArgument;
    int32_t flags;               // 0x100 clip, low byte primitive types
    // Returns 0 to leave a primitive out. Hotspots are not put to it, but their members are,
    // because each member goes through ZI_DrawPrimitive itself.
    ZI_ObjectFilter filter;      // optional per-primitive test
    // Borrowed; it must stay alive until the traversal returns.
    void* filterData;
    ZI_PreDrawCallback preDraw;  // optional, before every object
    // Mutable because the context is passed as const everywhere, yet ZI_ApplyViewChange has to
    // tell _ZI_RestoreClip, which runs after the traversal, that the view was replaced.
    mutable bool viewApplied;    // the window's changed view was set on the device
};

// The interrupt rule shared by sheets and hotspots: the callback runs before the first object
// and then every interval objects; the interval is read again after each callback.
class _ZI_InterruptCounter {
public:
    // Keeps a reference, so the context must outlive the counter. Each sheet and each hotspot
    // builds its own counter, so the count starts at 0 again for each of them.
    explicit _ZI_InterruptCounter(const _ZI_DrawContext& context) : context_(context) { readInterval(); }
    // True when the drawing must stop before the next object.
    bool stopBeforeNext()
    {
        if (!context_.interrupt) return false;
        const bool due = counter_ % interval_ == 0;
        ++counter_;
        if (!due) return false;
        if (context_.interrupt(context_.interruptArgument) == 1) return true;
        // The callback may have changed window->redrawInterval; the running count is kept, so the
        // new interval applies to multiples counted from the first object.
        readInterval();
        return false;
    }

private:
    // The lower bound of 1 keeps the modulo in stopBeforeNext from dividing by zero when the
    // window's interval is 0, and means a check before every object.
    void readInterval() { interval_ = std::max<int32_t>(1, context_.window->redrawInterval); }
    const _ZI_DrawContext& context_;
    int32_t interval_ = 1;
    int64_t counter_ = 0;
};

// Relies on every toolkit record starting with its int32_t type code. Null gives -1, so callers
// can switch on the result without a null test of their own.
int32_t _ZI_Type(const void* record)
{
    return record ? *static_cast<const int32_t*>(record) : -1;
}

// The sheet that holds a hotspot, primitive or link (through its hotspot), or the sheet itself.
ZI_Sheet* _ZI_SheetOf(const void* record)
{
    const void* at = record;
    // The deepest regular chain is three records, such as link, hotspot, sheet or member, hotspot,
    // sheet. The bound of four ends the walk even if parent pointers form a loop.
    for (int depth = 0; at && depth < 4; ++depth) {
        const int32_t type = _ZI_Type(at);
        if (type == ZI_TYPE_SHEET) return static_cast<ZI_Sheet*>(const_cast<void*>(at));
        // A link is followed through its hotspot field and not through parent, so it needs its own
        // cast.
        if (type == ZI_TYPE_LINK) at = static_cast<const ZI_Link*>(at)->hotspot;
        else if (type == ZI_TYPE_HOTSPOT || ZI_IsPrimitiveType(type)) at = static_cast<const ZI_Object*>(at)->parent;
        else return nullptr;
    }
    return nullptr;
}

// The window an object is drawn in (none for groups and NGPs).
ZI_Window* _ZI_WindowOf(void* object)
{
    // A window and a transform carry the answer directly; what is left after the switch is
    // resolved through its sheet.
    switch (_ZI_Type(object)) {
    case ZI_TYPE_WINDOW: return static_cast<ZI_Window*>(object);
    case ZI_TYPE_TRANSFORM: return static_cast<ZI_Transform*>(object)->window;
    case ZI_TYPE_GROUP:
    case ZI_TYPE_NGP: return nullptr;
    default: break;
    }
    ZI_Sheet* sheet = _ZI_SheetOf(object);
    return sheet ? sheet->window : nullptr;
}

// Switches the device to draw in the entry's colour whatever colour a primitive carries; a null
// entry switches that off.
void _ZI_SetOverride(DidDevice* device, const ColorEntry* entry)
{
    if (!entry) {
        DID_SetColorOverride(device, 0, nullptr);
        return;
    }
    const int32_t rgb[3] = {entry->red, entry->green, entry->blue};
    DID_SetColorOverride(device, 1, rgb);
}

// A saved colour override state, put back as it was.
struct _ZI_SavedOverride {
    int flag = 0;
    int32_t rgb[3] = {0, 0, 0};
    // Pair each save with a restore on the same device. The flag is kept as well as the colour,
    // because a state without an override must come back as off and not as black.
    void save(DidDevice* device) { DID_GetColorOverride(device, &flag, rgb); }
    void restore(DidDevice* device) const { DID_SetColorOverride(device, flag ? 1 : 0, flag ? rgb : nullptr); }
};


// The type bit of a primitive in the display flags; 0 for types without one.
int32_t _ZI_TypeBit(int32_t type)
{
    switch (type) {
    case ZI_TYPE_ARC: return ZI_DISPLAY_ARC;
    case ZI_TYPE_CELL_ARRAY: return ZI_DISPLAY_CELL_ARRAY;
    case ZI_TYPE_TILE_ARRAY: return ZI_DISPLAY_TILE_ARRAY;
    case ZI_TYPE_CALLOUT: return ZI_DISPLAY_CALLOUT;
    case ZI_TYPE_TEXT: return ZI_DISPLAY_TEXT;
    case ZI_TYPE_POLYGON: return ZI_DISPLAY_POLYGON;
    case ZI_TYPE_POLYLINE: return ZI_DISPLAY_POLYLINE;
    case ZI_TYPE_POLYMARKER: return ZI_DISPLAY_POLYMARKER;
    default: return 0;
    }
}

// A closed rectangle of five points.
void _ZI_BoxPoints(const DidRect& box, DidPoint out[5])
{
    out[0] = DidPoint{box.x1, box.y1, 0};
    out[1] = DidPoint{box.x1, box.y2, 0};
    out[2] = DidPoint{box.x2, box.y2, 0};
    out[3] = DidPoint{box.x2, box.y1, 0};
    out[4] = out[0];
}

// A solid filled polygon record over caller points (kind 2), in one colour with a thin edge.
PolylineData _ZI_SolidPolygon(DidPoint* points, int count, ColorEntry* colour, float edgeWidth, int edgeVisible)
{
    PolylineData polygon{};
    polygon.kind = 2;
    polygon.count = count;
    polygon.points = points;
    polygon.line.lineType = 1;
    polygon.line.lineWidth = edgeWidth;
    polygon.line.lineColor = colour;
    polygon.fill.interiorStyle = 2;
    polygon.fill.fillColor = colour;
    polygon.fill.edgeVisible = edgeVisible;
    DID_PolylineExtent(&polygon);
    return polygon;
}

}  // namespace

// ---- colour entries ----

// The window's entry of the device background, else its "white".
static ColorEntry* ZI_BackgroundColorEntry(DidDevice* device, ZI_Window* window)
{
    int32_t rgb[3] = {255, 255, 255};
    DID_GetBackground(device, rgb);
    ColorEntry* entry = nullptr;
    if (DID_FindColorByRGB(window->colorTable, rgb[0], rgb[1], rgb[2], &entry) == DID_OK && entry) return entry;
    // Cleared so that nothing left by the first lookup can be taken for the result of the second.
    entry = nullptr;
    DID_FindColorByName(window->colorTable, "white", &entry);
    return entry;
}

// The window's entry of the device's active override colour, or null when no override is on.
static ColorEntry* ZI_OverrideColorEntry(DidDevice* device, ZI_Window* window)
{
    int flag = 0;
    int32_t rgb[3] = {0, 0, 0};
    DID_GetColorOverride(device, &flag, rgb);
    if (!flag) return nullptr;
    ColorEntry* entry = nullptr;
    if (DID_FindColorByRGB(window->colorTable, rgb[0], rgb[1], rgb[2], &entry) != DID_OK) return nullptr;
    return entry;
}

// ---- set-up ----

void ZI_ResetSegmentTransform(DidDevice* device)
{
    const DidMatrix identity{};
    DID_SetSegmentTransform(device, &identity, &identity);
}

// The window's view onto the device when it changed since the last display; 1 when the view
// cannot be set (the changed flag stays, so the next display tries again).
static int ZI_ApplyViewChange(const _ZI_DrawContext& c)
{
    ZI_Window* window = c.window;
    // Only the first set-up of a display does the work: once the flag is cleared, the set-up of
    // each following sheet passes straight through. A mode that keeps the world window leaves the
    // flag set for a later display.
    if (c.mode == ZI_DISPLAY_KEEP_WORLD || !(window->displayFlags & ZI_FLAG_VIEW_CHANGED)) return ZI_OK;
    const ZI_WindowProperties& p = window->properties;
    const int reset = (c.flags & ZI_DISPLAY_CLIP) ? 1 : 0;
    if (DID_SetWorldWindow(c.device, p.viewWidth, DidPair{p.viewCentreX, p.viewCentreY},
                           static_cast<float>(p.pixelWidth), static_cast<float>(p.pixelHeight), nullptr,
                           reset) != DID_OK)
        return ZI_FAIL;
    // Cleared only after the device accepted the view.
    window->displayFlags &= ~ZI_FLAG_VIEW_CHANGED;
    c.viewApplied = true;
    return ZI_OK;
}

// The sheet's scale and offset as the device's segment transform.
static void ZI_SetSheetTransform(DidDevice* device, const ZI_Sheet* sheet)
{
    const float s = sheet->properties.scale;
    if (s == 0.0f) {  // never stored; identity rather than a division by zero
        ZI_ResetSegmentTransform(device);
        return;
    }
    // A sheet point p lands at s * p + offset, and the inverse takes it back with (p - offset) /
    // s. With s = 2 and xOffset = 10, x = 5 goes to 20, and 20 * 0.5 - 10 / 2 gives 5 again. Both
    // matrices must change together.
    const float ox = sheet->properties.xOffset, oy = sheet->properties.yOffset;
    const DidMatrix segment{s, 0.0f, 0.0f, s, ox, oy};
    const DidMatrix inverse{1.0f / s, 0.0f, 0.0f, 1.0f / s, -ox / s, -oy / s};
    DID_SetSegmentTransform(device, &segment, &inverse);
}

// The sheet's colour override: the window's active-sheet colour for the active sheet, else the
// sheet's display colour; no name, "native" or an unknown name switch it off.
static void _ZI_SetSheetOverride(DidDevice* device, ZI_Window* window, ZI_Sheet* sheet)
{
    const char* active = window->properties.activeSheetColorName;
    const char* name = sheet->properties.displayColorName;
    // An active-sheet colour of "native" does not switch the override off; it only leaves the
    // choice to the sheet's own display colour, which may still name one.
    if (sheet == window->activeSheet && active && std::strcmp(active, "native") != 0) name = active;
    ColorEntry* entry = nullptr;
    if (!name || std::strcmp(name, "native") == 0 || DID_FindColorByName(window->colorTable, name, &entry) != DID_OK ||
        !entry) {
        DID_SetColorOverride(device, 0, nullptr);
        return;
    }
    _ZI_SetOverride(device, entry);
}

// The set-up of a window (its view only), a sheet, or an object's sheet.
static int ZI_PrepareDisplay(const _ZI_DrawContext& c, void* object)
{
    if (ZI_ApplyViewChange(c) != ZI_OK) return ZI_FAIL;
    if (_ZI_Type(object) == ZI_TYPE_WINDOW) return ZI_OK;
    ZI_Sheet* sheet = _ZI_SheetOf(object);
    if (!sheet) return ZI_FAIL;
    ZI_SetSheetTransform(c.device, sheet);
    // The area is given in world coordinates and is undone through the sheet's scale and offset.
    // For min x = 30, offset 10 and scale 2 the clip starts at (30 - 10) / 2 = 10. Each sheet sets
    // its own rectangle, since each has its own transform.
    if (c.min && c.max && (c.flags & ZI_DISPLAY_CLIP)) {
        // Scale 0 is drawn with the identity transform, and 1 here avoids the division by zero.
        const float s = sheet->properties.scale != 0.0f ? sheet->properties.scale : 1.0f;
        const float ox = sheet->properties.xOffset, oy = sheet->properties.yOffset;
        DID_SetClipRect(c.device, (c.min->x - ox) / s, (c.min->y - oy) / s, (c.max->x - ox) / s,
                        (c.max->y - oy) / s);
    }
    _ZI_SetSheetOverride(c.device, c.window, sheet);
    return ZI_OK;
}

// ---- geometry of callouts ----

int ZI_PointAlongPolyline(const DidPoint* points, int count, float distance, int /*fromStart*/, DidPair* point)
{
    if (!points || count < 1) return 0;
    double sum = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
        const double dx = points[i + 1].x - points[i].x, dy = points[i + 1].y - points[i].y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // The strict comparison puts a distance that falls exactly on a vertex at the start of the
        // next segment, and steps over segments of zero length.
        if (sum + length > distance) {
            const double t = length > 0.0 ? (distance - sum) / length : 0.0;
            if (point) *point = DidPair{static_cast<float>(points[i].x + t * dx), static_cast<float>(points[i].y + t * dy)};
            return i;
        }
        sum += length;
    }
    // The line is no longer than the distance: the start point and segment 0 come back, which a
    // caller sees as a base that coincides with the tip.
    if (point) *point = DidPair{points[0].x, points[0].y};
    return 0;
}

// Builds a closed triangle whose height is length and whose base is half as wide. Tip (0,0), base
// (8,0) and length 8 give the corners (8,2) and (8,-2). Only the direction of base counts: around
// a bend it lies nearer to the tip than length, and the vector is stretched to full length.
void ZI_CalloutArrowHead(DidPair tip, DidPair base, float length, DidPoint out[4])
{
    const double vx = base.x - tip.x, vy = base.y - tip.y;
    const double norm = std::sqrt(vx * vx + vy * vy);
    // A base on the tip has no direction; factor 0 collapses all four points onto the tip instead
    // of dividing by zero.
    const double u = norm < 1e-7 ? 0.0 : length / norm;
    const double cx = tip.x + u * vx, cy = tip.y + u * vy;
    // The direction turned by 90 degrees and cut to a quarter of the length, so each base corner
    // lies that far from the centre line.
    const double px = -vy * u / 4.0, py = vx * u / 4.0;
    out[0] = DidPoint{tip.x, tip.y, 0};
    out[1] = DidPoint{static_cast<float>(cx + px), static_cast<float>(cy + py), 0};
    out[2] = DidPoint{static_cast<float>(cx - px), static_cast<float>(cy - py), 0};
    out[3] = out[0];
}

// ---- primitives ----

// A text of one or several lines; true when drawn.
static bool ZI_DrawTextLines(DidDevice* device, TextData* text, int drawMode)
{
    TextData* lines = nullptr;
    int count = 0;
    if (DID_LayoutText(text, &lines, &count) != DID_OK) return false;
    // With no array or a single line the original record is drawn, since the layout adds nothing.
    // The array and the contents of its lines are still released, because the layout result
    // belongs to this function.
    if (!lines || count <= 1) {
        if (lines) {
            for (int i = 0; i < count; ++i) DID_FreeText(&lines[i], 0);
            DID_Free(lines, __FILE__, __LINE__);
        }
        return DID_DrawText(device, text, -1, 3, drawMode, 0) == DID_OK;
    }
    for (int i = 0; i < count; ++i) {
        DID_DrawText(device, &lines[i], -1, 3, drawMode, 0);
        // Each line is released right after it is drawn; the array that holds the records goes
        // last.
        DID_FreeText(&lines[i], 0);
    }
    DID_Free(lines, __FILE__, __LINE__);
    return true;
}

// A filled polygon in the background colour, with the device override switched to that colour
// for it and then back (to overrideRgb when given, else to what was in force before).
static void _ZI_DrawInBackground(DidDevice* device, ColorEntry* background, ColorEntry* previous,
                                 const int32_t* overrideRgb, PolylineData* polygon, int drawMode)
{
    // While an override is on, the polygon's own colour would be replaced by it, so the override
    // itself has to become the background colour for this one call.
    _ZI_SetOverride(device, background);
    DID_DrawPolyline(device, polygon, -1, 3, drawMode, 0);
    if (overrideRgb) DID_SetColorOverride(device, 1, overrideRgb);
    else _ZI_SetOverride(device, previous);
}

// A callout: its leader with an arrowhead, the halos and background box, and its text.
static bool ZI_DrawCallout(DidDevice* device, ZI_Window* window, ZI_Sheet* sheet, const int32_t* overrideRgb,
                           CalloutData* callout, int drawMode)
{
    const ZI_WindowProperties& wp = window->properties;
    // Done before the text extent is taken, because the callout's attributes and position are
    // copied into the local text just below.
    ZI_SetCalloutCentred(callout, wp.centreText != 0 ? 1 : 0);

    const bool hasLeader = callout->count >= 2 && callout->points;
    const bool hasText = callout->string != nullptr;
    if (!hasLeader && !hasText) return true;

    // A local record that borrows the callout's string; it is not freed here. Its extent later
    // gives the size of the background box.
    TextData text{};
    if (hasText) {
        text.string = callout->string;
        text.position = callout->textPosition;
        text.attributes = callout->text;
        DID_TextExtent(&text);
    }

    // The leader from the arrowhead's base onwards: its first point is the base point B, the
    // rest are the callout's points after the segment that holds B.
    std::vector<DidPoint> leaderPoints;
    // Moves on together with the start of the leader when the arrowhead cuts off the front; the
    // callout keeps the array.
    int32_t* leaderFlags = callout->edgeFlags;
    DidPoint arrow[4];
    // Arrowheads are a window setting, and a callout without at least two points has no direction
    // to draw one in.
    const bool hasArrow = hasLeader && wp.calloutArrows != 0;
    if (hasLeader) {
        int first = 0;
        if (hasArrow) {
            // The head grows with the text: a character height of 11 gives a length of 10.
            const float length = callout->text.characterHeight * 0.9090909090909091f;
            DidPair base{};
            // When the whole leader is shorter than the head, this gives segment 0 and the first
            // point: the leader below then keeps all its points, and the head collapses to a
            // single spot.
            const int k = ZI_PointAlongPolyline(callout->points, callout->count, length, 1, &base);
            ZI_CalloutArrowHead(DidPair{callout->points[0].x, callout->points[0].y}, base, length, arrow);
            leaderPoints.push_back(DidPoint{base.x, base.y, 0});
            first = k + 1;
            // The new first point lies on segment k, so the flag of that segment must become the
            // first one. If B lies on segment 1, the leader is B, point 2, point 3 and so on, and
            // the flags start at entry 1.
            if (leaderFlags) leaderFlags += k;
        }
        for (int i = first; i < callout->count; ++i) leaderPoints.push_back(callout->points[i]);
    }
    PolylineData leader{};
    if (hasLeader) {
        leader.kind = callout->kind;
        leader.count = static_cast<int32_t>(leaderPoints.size());
        // Points into leaderPoints, so the vector must not grow or be destroyed while leader or
        // its copy halo is in use.
        leader.points = leaderPoints.data();
        leader.edgeFlags = leaderFlags;
        leader.line = callout->line;
        leader.fill.interiorStyle = 5;
        leader.fill.edgeVisible = 1;
        DID_PolylineExtent(&leader);
    }

    // Halos are painted first and the leader and head over them, then the text box over the
    // leader, then the text. Another order would let a background shape cover what it is meant to
    // set off.
    const bool halos = wp.textHalos != 0;
    ColorEntry* background = halos ? ZI_BackgroundColorEntry(device, window) : nullptr;
    if (halos && background && hasLeader) {
        // Read before the override is switched, since afterwards the query would give the
        // background colour.
        ColorEntry* previous = ZI_OverrideColorEntry(device, window);
        _ZI_SetOverride(device, background);
        float deviceWidth = 0.0f;
        ZI_SheetToDeviceLength(sheet, &deviceWidth, callout->line.lineWidth);
        // The line width is compared in device units, so a halo never gets thinner than 7 on the
        // device. A line of 2 gives max(7, 6) = 7, a line of 4 gives 12.
        const float haloWidth = std::max(7.0f, 3.0f * deviceWidth);
        // A shallow copy that shares the leader's points and flags; only the line and fill
        // attributes differ, and the extent is computed again for the greater width.
        PolylineData halo = leader;
        halo.line.lineWidth = haloWidth;
        halo.line.widthMode = 1;
        halo.line.lineColor = background;
        halo.fill.fillColor = background;
        DID_PolylineExtent(&halo);
        DID_DrawPolyline(device, &halo, -1, 3, drawMode, 0);
        if (hasArrow) {
            float half = 0.0f;
            // The head's halo widens the triangle and not its edge. The halo width, at most 20
            // device units, is converted to sheet units and halved, so each base corner moves
            // outwards by that half; a halo of 12 moves each by 6 device units.
            ZI_DeviceToSheetLength(sheet, &half, std::min(haloWidth, 20.0f));
            half *= 0.5f;
            DidPoint wide[4] = {arrow[0], arrow[1], arrow[2], arrow[3]};
            const double bx = arrow[1].x - arrow[2].x, by = arrow[1].y - arrow[2].y;
            const double base = std::sqrt(bx * bx + by * by);
            // A collapsed head has no base direction, so its points stay as they are.
            if (base > 1e-7) {
                const float ex = static_cast<float>(bx / base * half), ey = static_cast<float>(by / base * half);
                wide[1].x += ex;
                wide[1].y += ey;
                wide[2].x -= ex;
                wide[2].y -= ey;
            }
            PolylineData haloArrow = _ZI_SolidPolygon(wide, 4, background, 0.0f, 0);
            DID_DrawPolyline(device, &haloArrow, -1, 3, drawMode, 0);
        }
        // A highlighted callout is restored by RGB, because the highlight colour may have no entry
        // in the window's table and previous would then be null, which switches the override off.
        if (overrideRgb) DID_SetColorOverride(device, 1, overrideRgb);
        else _ZI_SetOverride(device, previous);
    }

    if (hasLeader) {
        if (DID_DrawPolyline(device, &leader, -1, 3, drawMode, 0) != DID_OK) return false;
        if (hasArrow) {
            PolylineData head = _ZI_SolidPolygon(arrow, 4, callout->line.lineColor, 0.0f, 0);
            if (DID_DrawPolyline(device, &head, -1, 3, drawMode, 0) != DID_OK) return false;
        }
    }

    // The box hides the part of the leader that runs under the text, so a callout without a leader
    // gets none.
    if (halos && background && hasLeader && hasText) {
        DidRect box = text.extent;
        // In this mode the box grows by the size on each side, in the coordinates of the text
        // extent: with size 2, x from 10 to 30 becomes 8 to 32. In other modes the box fits the
        // extent exactly.
        if (_ZI_Module().textHalo.mode == ZI_HALO_WIDTH) {
            box.x1 -= _ZI_Module().textHalo.size;
            box.y1 -= _ZI_Module().textHalo.size;
            box.x2 += _ZI_Module().textHalo.size;
            box.y2 += _ZI_Module().textHalo.size;
        }
        DidPoint corners[5];
        _ZI_BoxPoints(box, corners);
        PolylineData textBox = _ZI_SolidPolygon(corners, 5, background, 0.0f, 0);
        // The current override is looked up while the arguments are evaluated, so before
        // _ZI_DrawInBackground changes it.
        _ZI_DrawInBackground(device, background, ZI_OverrideColorEntry(device, window), overrideRgb, &textBox,
                             drawMode);
    }

    const bool textDrawn = hasText ? ZI_DrawTextLines(device, &text, drawMode) : true;
    // A leader that was drawn is enough for success, even if the text was not; a callout with text
    // alone depends on its text.
    return textDrawn || hasLeader;
}

// The selected defining points of a primitive, as {x, y} pairs.
static std::vector<float> ZI_CollectSelectedPoints(ZI_Object* object)
{
    std::vector<float> points;
    const int32_t count = ZI_GetPointCount(object);
    for (int32_t i = 0; i < count; ++i) {
        const DidPoint* p = ZI_GetPointAddress(object, i);
        if (p && (p->flag & ZI_POINT_SELECTED)) {
            points.push_back(p->x);
            points.push_back(p->y);
        }
    }
    return points;
}

// Declared ahead because the two call each other: a hotspot draws its members through
// ZI_DrawPrimitive, which draws hotspots through this.
static int ZI_DrawHotspot(const _ZI_DrawContext& c, ZI_Object* hotspot, ColorEntry* highlight, int showSelection);

// One hotspot or primitive: 0 drawn (or skipped), 1 not drawn.
static int ZI_DrawPrimitive(const _ZI_DrawContext& c, ZI_Object* object, ColorEntry* highlightEntry,
                            int showSelection)
{
    DidDevice* device = c.device;
    // Runs before the tests below, so it is also called for objects that are then skipped.
    if (c.preDraw) c.preDraw();
    if (object->flags & ZI_FLAG_NOT_DRAWN) return 0;
    const bool primitive = ZI_IsPrimitiveType(object->type);
    if (primitive && c.filter && c.filter(object, c.filterData) == 0) return 0;

    ColorEntry* highlight = highlightEntry ? highlightEntry : &_ZI_BuiltinRed;
    const int32_t highlightRgb[3] = {highlight->red, highlight->green, highlight->blue};
    const bool selected = (object->flags & ZI_FLAG_SELECTED) != 0;

    _ZI_SavedOverride saved;
    // Selection shows in one of two ways: with showSelection the whole primitive is drawn in the
    // highlight colour, without it the primitive keeps its colour and gets marks on its selected
    // points.
    const bool inHighlight = showSelection && primitive && selected;
    if (inHighlight) {
        saved.save(device);
        DID_SetColorOverride(device, 1, highlightRgb);
    }

    bool drawn = false;
    const int32_t bit = _ZI_TypeBit(object->type);
    // Types without a bit, such as hotspots, cannot be switched off by the flags. A type that is
    // switched off counts as not drawn and gives 1, while a hidden or filtered object gives 0.
    if (bit && !(c.flags & bit)) {
        drawn = false;
    } else {
        switch (object->type) {
        // An interrupted hotspot is not 1 and so counts as drawn; the loop over the sheet goes on
        // to its own next interrupt check.
        case ZI_TYPE_HOTSPOT: drawn = ZI_DrawHotspot(c, object, highlightEntry, showSelection) != 1; break;
        case ZI_TYPE_LINK: drawn = true; break;
        case ZI_TYPE_CALLOUT: {
            ZI_Sheet* sheet = _ZI_SheetOf(object);
            // The highlight is handed down as RGB because the callout switches the override itself
            // for its halos and must come back to this colour.
            drawn = sheet && object->data.callout &&
                    ZI_DrawCallout(device, c.window, sheet, inHighlight ? highlightRgb : nullptr, object->data.callout,
                                   c.drawMode);
            break;
        }
        case ZI_TYPE_CELL_ARRAY: drawn = DID_DrawCellArray(device, object->data.cellArray) == DID_OK; break;
        case ZI_TYPE_ARC: drawn = DID_DrawArc(device, &object->data.arc, -1, 3, c.drawMode, 0) == DID_OK; break;
        case ZI_TYPE_POLYLINE:
            drawn = DID_DrawPolyline(device, &object->data.polyline, -1, 3, c.drawMode, 0) == DID_OK;
            break;
        case ZI_TYPE_TILE_ARRAY:
            drawn = DID_DrawTileArray(device, object->data.tileArray, -1, 3, c.drawMode, 0) == DID_OK;
            break;
        case ZI_TYPE_POLYGON:
            drawn = DID_DrawPolygon(device, &object->data.polygon, -1, 3, c.drawMode, 0) == DID_OK;
            break;
        case ZI_TYPE_POLYMARKER: {
            ZI_Sheet* sheet = _ZI_SheetOf(object);
            if (sheet) {
                const DidRect& e = sheet->extent;
                // The marker size is based on the longer side of the sheet's extent: a sheet of
                // 200 by 50 passes 200.
                const float size = std::max(std::fabs(e.x2 - e.x1), std::fabs(e.y2 - e.y1));
                drawn = DID_DrawPolymarker(device, object->data.polymarker, size, -1, 3, c.drawMode, 0) == DID_OK;
            }
            break;
        }
        case ZI_TYPE_TEXT: drawn = ZI_DrawTextLines(device, &object->data.text, c.drawMode); break;
        default: drawn = false; break;  // symbol instances and records without a drawing
        }
    }

    const bool highlighted = (object->flags & ZI_FLAG_TOUCHED) != 0;
    // Marks go on top of a primitive that was really drawn. A touched one gets them in either
    // selection mode, but only at points that are themselves flagged as selected.
    if (drawn && primitive && (highlighted || (selected && !showSelection))) {
        const std::vector<float> points = ZI_CollectSelectedPoints(object);
        if (!points.empty())
            DID_DrawSelectionMarks(device, highlight, points.data(), static_cast<int>(points.size() / 2));
    }

    // Comes after the marks, and must be reached on every path that switched the highlight on, or
    // the following objects would be drawn in it.
    if (inHighlight) {
        if (saved.flag) saved.restore(device);
        else DID_SetColorOverride(device, 0, nullptr);
    }
    return drawn ? 0 : 1;
}

// A highlighted hotspot's members in the hotspot's colour; nothing for one not highlighted.
static int ZI_DrawHotspot(const _ZI_DrawContext& c, ZI_Object* hotspot, ColorEntry* highlight, int showSelection)
{
    if (hotspot->flags & ZI_FLAG_NOT_DRAWN) return 0;
    ZI_Sheet* sheet = _ZI_Type(hotspot->parent) == ZI_TYPE_SHEET ? static_cast<ZI_Sheet*>(hotspot->parent) : nullptr;
    // Only a hotspot that lies directly on a sheet of the hotspot type can be drawn.
    if (!sheet || sheet->properties.sheetType != ZI_SHEET_HOTSPOT) return 1;
    _ZI_SavedOverride saved;
    saved.save(c.device);
    if (!(hotspot->flags & ZI_FLAG_HOVER)) return 0;
    ColorEntry* colour = nullptr;
    const char* name = hotspot->data.hotspot.info.colorName;
    // Without a colour name, or with one the sheet's table lacks, the members are drawn under the
    // override already in force.
    if (name && DID_FindColorByName(sheet->colorTable, name, &colour) == DID_OK && colour) _ZI_SetOverride(c.device, colour);
    int result = 0;
    _ZI_InterruptCounter interrupt(c);
    for (ZI_Object* member = hotspot->data.hotspot.members.first; member; member = member->next) {
        if (interrupt.stopBeforeNext()) {
            result = ZI_DISPLAY_INTERRUPTED;
            break;
        }
        // The result of one member does not stop the others. A selected member switches to the
        // highlight and puts the hotspot's colour back when it is done.
        ZI_DrawPrimitive(c, member, highlight, showSelection);
    }
    saved.restore(c.device);
    return result;
}

// ---- sheets and windows ----

// The crossed box over a sheet's extent and its name in a box of the background colour.
static int ZI_DrawSheetBoundary(DidDevice* device, ZI_Window* window, ZI_Sheet* sheet, ColorEntry* background,
                                int drawMode)
{
    if (!ZI_HasDrawableContent(sheet)) return 0;
    ColorEntry* black = nullptr;
    DID_FindColorByName(sheet->colorTable, "black", &black);
    // The extent may lag behind edits; it has to be brought up to date before the box and the
    // label position are taken from it.
    if (sheet->flags & ZI_FLAG_EXTENT_STALE) ZI_RecomputeSheetExtent(sheet);
    const DidRect& e = sheet->extent;
    // One stroke draws everything: around the box to its start, along one diagonal, back over the
    // side at y2, then along the other diagonal.
    DidPoint cross[8] = {{e.x1, e.y1, 0}, {e.x1, e.y2, 0}, {e.x2, e.y2, 0}, {e.x2, e.y1, 0},
                         {e.x1, e.y1, 0}, {e.x2, e.y2, 0}, {e.x1, e.y2, 0}, {e.x2, e.y1, 0}};
    PolylineData box{};
    box.kind = 0;
    box.count = 8;
    box.points = cross;
    box.line = LineAttributes{1, 4.0f, 1, 2, 4, black};
    box.fill.interiorStyle = 0;
    box.fill.secondFillWord = 1;
    box.fill.fillColor = black;
    box.fill.edgeVisible = 1;
    DID_PolylineExtent(&box);
    if (DID_DrawPolyline(device, &box, -1, 3, drawMode, 0) != DID_OK) return 0;

    // The attributes are allocated for this function and copied by value into the label. They are
    // released only after the label is drawn, since the copy may share pointers with them.
    TextAttributes* attributes = nullptr;
    const int result = ZI_GetTextAttributes(nullptr, &attributes, DID_TEXT_ALL);
    if (result != ZI_OK || !attributes) return result;
    float pixel = 0.0f;
    // The sheet length of one device unit. Multiplied by 10 for the text height and the box edge,
    // it keeps the label the same size on the device at any scale.
    ZI_DeviceToSheetLength(sheet, &pixel, 1.0f);
    TextData label{};
    // Borrowed from the sheet or a literal; the cast only satisfies the field type, and the string
    // must not be changed or freed through the label.
    label.string = const_cast<char*>(sheet->properties.name ? sheet->properties.name : "NO NAME");
    label.position = DidPoint{(e.x1 + e.x2) / 2.0f, (e.y1 + e.y2) / 2.0f, 0};
    label.attributes = *attributes;
    label.attributes.characterHeight = 10.0f * pixel;
    label.attributes.alignmentCode = 4;
    DID_SplitTextAlignment(4, &label.attributes.horizontalAlignment, &label.attributes.verticalAlignment);
    label.attributes.textColor = black;
    // Must follow the height and the alignment, as the label box is built from this extent.
    DID_TextExtent(&label);

    bool labelBoxDrawn = true;
    if (background) {
        DidPoint corners[5];
        _ZI_BoxPoints(label.extent, corners);
        PolylineData labelBox = _ZI_SolidPolygon(corners, 5, background, 10.0f * pixel, 1);
        // With no override on, the box's own colour takes effect and nothing needs switching;
        // otherwise the override would paint the box in the sheet's colour and hide the text.
        ColorEntry* active = ZI_OverrideColorEntry(device, window);
        if (active) _ZI_SetOverride(device, background);
        labelBoxDrawn = DID_DrawPolyline(device, &labelBox, -1, 3, drawMode, 0) == DID_OK;
        if (active) _ZI_SetOverride(device, active);
    }
    // Drawn after its box, so that the box covers the crossing lines beneath the name and not the
    // name itself.
    if (labelBoxDrawn) DID_DrawText(device, &label, -1, 3, drawMode, 0);
    DID_FreeTextAttributes(attributes, DID_TEXT_ALL, 1);
    return result;
}

// A sheet's objects in drawing order: 0, 1 when its last object failed, 2 when interrupted.
static int ZI_DrawSheet(const _ZI_DrawContext& c, ZI_Sheet* sheet, int skipSetup)
{
    if (sheet->properties.visible != 1 || (sheet->flags & ZI_FLAG_NOT_DRAWN)) return 0;
    const int showSelection = (c.window->displayFlags & ZI_FLAG_SELECTION_MARKS) ? 1 : 0;
    ColorEntry* highlight = c.window->properties.cachedGridColor;
    ColorEntry* background = ZI_BackgroundColorEntry(c.device, c.window);
    if (!skipSetup && ZI_PrepareDisplay(c, sheet) != ZI_OK) return 1;
    // Needs the set-up above, because the box is drawn in sheet coordinates. The sheet's objects
    // are not visited in this case.
    if (sheet->properties.shownAsBoundary) return ZI_DrawSheetBoundary(c.device, c.window, sheet, background, c.drawMode);
    int result = 0;
    _ZI_InterruptCounter interrupt(c);
    for (ZI_Object* object = sheet->objects.first; object; object = object->next) {
        if (interrupt.stopBeforeNext()) return ZI_DISPLAY_INTERRUPTED;
        // Overwritten by each object, so an earlier failure does not show in the result once a
        // later object succeeds.
        result = ZI_DrawPrimitive(c, object, highlight, showSelection);
    }
    return result;
}

// Every sheet of the window from the bottom of the stack to its top.
static int ZI_DrawWindow(const _ZI_DrawContext& c, int skipSetup)
{
    ZI_Window* window = c.window;
    if (!window->sheets.first || window->sheets.count == 0 || (window->displayFlags & ZI_FLAG_NOT_DRAWN)) return 0;
    if (!skipSetup && ZI_PrepareDisplay(c, window) != ZI_OK) return 1;
    int result = 0;
    for (ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next) {
        // The set-up is not skipped here, even when the caller skips the window's own, because
        // each sheet needs its own transform, clip and colour.
        const int r = ZI_DrawSheet(c, sheet, 0);
        // An interrupt ends the whole window and not just the sheet. It is not passed on: the
        // caller gets the result of the sheets before it.
        if (r == ZI_DISPLAY_INTERRUPTED) break;
        // A failed sheet is remembered, but the sheets above it are still drawn.
        if (r == 1) result = 1;
    }
    return result;
}

// The dispatch by the object's type.
static int ZI_DrawObjectByKind(const _ZI_DrawContext& c, void* object, int skipSetup)
{
    const int32_t type = _ZI_Type(object);
    if (type == ZI_TYPE_WINDOW) {
        const int result = ZI_DrawWindow(c, skipSetup);
        // Done before the entry point restores the clip rectangle, so the saved corners are not
        // set under the last sheet's transform.
        ZI_ResetSegmentTransform(c.device);
        return result;
    }
    if (type == ZI_TYPE_SHEET) {
        const int result = ZI_DrawSheet(c, static_cast<ZI_Sheet*>(object), 0);
        ZI_ResetSegmentTransform(c.device);
        return result;
    }
    if (type == ZI_TYPE_HOTSPOT || ZI_IsPrimitiveType(type)) {
        if (!skipSetup && ZI_PrepareDisplay(c, object) != ZI_OK) return 1;
        const int showSelection = (c.window->displayFlags & ZI_FLAG_SELECTION_MARKS) ? 1 : 0;
        // The sheet's transform and colour override stay on the device afterwards. A caller can
        // therefore draw more objects of the same sheet with skipSetup and finish with
        // ZI_EndDisplay, which resets the transform.
        return ZI_DrawPrimitive(c, static_cast<ZI_Object*>(object), c.window->properties.cachedGridColor,
                                showSelection);
    }
    if (type == ZI_TYPE_LINK) return skipSetup || ZI_PrepareDisplay(c, object) == ZI_OK ? 0 : 1;  // nothing to draw
    return 1;
}

// ---- entry points ----

static _ZI_DrawContext _ZI_Context(DidDevice* device, ZI_Window* window, int mode, const DidPair* min,
                                   const DidPair* max, int32_t flags, ZI_ObjectFilter filter, void* filterData,
                                   ZI_PreDrawCallback preDraw)
{
    // The values follow the field order of _ZI_DrawContext, so a field added there needs its place
    // here too. The callback and its argument are fixed for the whole traversal, unlike the
    // interval, which is read from the window as it goes.
    return _ZI_DrawContext{device,  window,  mode,    mode == 1 ? 0 : 1, min, max, window->redrawCallback,
                           window->redrawArgument, flags, filter, filterData, preDraw, false};
}

// Puts back the clip rectangle saved before the display. When the display set a changed view,
// the saved rectangle belongs to the old view and would hide the new one, so the view's own
// clip stays instead.
static void _ZI_RestoreClip(const _ZI_DrawContext& context, DidPair corner1, DidPair corner2)
{
    if (context.viewApplied && (context.flags & ZI_DISPLAY_CLIP)) return;
    DID_SetClipRect(context.device, corner1.x, corner1.y, corner2.x, corner2.y);
}

// The window of the object, or null with error 5.
static ZI_Window* _ZI_DisplayWindow(void* object)
{
    ZI_Window* window = object ? _ZI_WindowOf(object) : nullptr;
    if (!window) ZI_SetError(ZI_ERR_BAD_OBJECT);
    return window;
}

// A null device is no error: nothing is drawn and the result is ZI_OK. The result of the drawing
// itself is not passed on; ZI_FAIL means only that the object has no window.
int ZI_DisplayObject(DidDevice* device, void* object, int mode, int skipSetup, int flush, ZI_PreDrawCallback preDraw)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!device) return ZI_OK;
    ZI_Window* window = _ZI_DisplayWindow(object);
    if (!window) return ZI_FAIL;
    ZI_DrawObjectByKind(_ZI_Context(device, window, mode, nullptr, nullptr, ZI_DISPLAY_ALL, nullptr, nullptr, preDraw),
                        object, skipSetup);
    if (flush) DID_Flush(device);
    return ZI_OK;
}

// Like ZI_DisplayObject for an area in world coordinates, but it always flushes, returns the
// drawing's result and restores the clip rectangle. Without both corners it draws nothing and
// returns ZI_OK.
int ZI_DisplayArea(DidDevice* device, void* object, int mode, int skipSetup, const DidPair* min, const DidPair* max,
                   ZI_PreDrawCallback preDraw)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!device || !min || !max) return ZI_OK;
    DidPair corner1, corner2;
    // Saved before the traversal, because the set-up of each sheet can replace the rectangle.
    DID_GetClipRect(device, &corner1, &corner2);
    ZI_Window* window = _ZI_DisplayWindow(object);
    if (!window) return ZI_FAIL;
    const _ZI_DrawContext context =
        _ZI_Context(device, window, mode, min, max, ZI_DISPLAY_ALL, nullptr, nullptr, preDraw);
    const int result = ZI_DrawObjectByKind(context, object, skipSetup);
    DID_Flush(device);
    _ZI_RestoreClip(context, corner1, corner2);
    return result;
}

// The caller chooses the primitive types and the clipping through flags. The corners may be null,
// in which case the sheets set no clip rectangle of their own.
int ZI_DisplayClipped(DidDevice* device, void* object, int mode, int skipSetup, const DidPair* min,
                      const DidPair* max, int32_t flags, ZI_PreDrawCallback preDraw)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!device) return ZI_OK;
    DidPair corner1, corner2;
    const bool restoreClip = (flags & ZI_DISPLAY_CLIP) != 0;
    if (restoreClip) DID_GetClipRect(device, &corner1, &corner2);
    ZI_Window* window = _ZI_DisplayWindow(object);
    if (!window) return ZI_FAIL;
    const _ZI_DrawContext context = _ZI_Context(device, window, mode, min, max, flags, nullptr, nullptr, preDraw);
    const int result = ZI_DrawObjectByKind(context, object, skipSetup);
    DID_Flush(device);
    if (restoreClip) _ZI_RestoreClip(context, corner1, corner2);
    return result;
}

// Draws only primitives that pass ZI_ObjectRegionFilter for the given points. No area is passed
// on, so the clip bit here only governs how the view is set and whether the old clip rectangle
// comes back.
int ZI_DisplayToCallback(DidDevice* device, void* object, int mode, int skipSetup, int32_t flags,
                         const RegionPointList* pointList, ZI_PreDrawCallback preDraw)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!device) return ZI_OK;
    DidPair corner1, corner2;
    const bool restoreClip = (flags & ZI_DISPLAY_CLIP) != 0;
    if (restoreClip) DID_GetClipRect(device, &corner1, &corner2);
    ZI_Window* window = _ZI_DisplayWindow(object);
    if (!window) return ZI_FAIL;
    // Lives on the stack and is reached through the context, which is enough because the filter
    // runs only inside the traversal below.
    ZI_RegionFilterData data{pointList, DidMatrix{}};
    DID_GetTransform(device, &data.deviceMatrix);
    const _ZI_DrawContext context =
        _ZI_Context(device, window, mode, nullptr, nullptr, flags, ZI_ObjectRegionFilter, &data, preDraw);
    const int result = ZI_DrawObjectByKind(context, object, skipSetup);
    DID_Flush(device);
    if (restoreClip) _ZI_RestoreClip(context, corner1, corner2);
    return result;
}

// Closes a series of single-object displays that left a sheet's transform on the device.
int ZI_EndDisplay(DidDevice* device)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!device) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    ZI_ResetSegmentTransform(device);
    return ZI_OK;
}

// One setting for the whole module, used from the next callout on. The size counts only in the
// ZI_HALO_WIDTH mode, and text boxes appear only in windows that have halos switched on.
int ZI_SetTextHalo(int32_t mode, float size)
{
    _ZI_Module().textHalo = TextHaloSetting{mode, size};
    return ZI_OK;
}

TextHaloSetting ZI_GetTextHalo()
{
    return _ZI_Module().textHalo;
}

// Builds the object's region in device coordinates and tests the point list against it; 0 keeps
// the object from being drawn. Without an object or data, and for types that have no region here,
// such as texts, it returns 1 and the object is drawn.
int ZI_ObjectRegionFilter(ZI_Object* object, void* filterData)
{
    const auto* data = static_cast<const ZI_RegionFilterData*>(filterData);
    if (!object || !data) return 1;
    DidMatrix m = data->deviceMatrix;
    if (const ZI_Sheet* sheet = _ZI_SheetOf(object)) {
        const float s = sheet->properties.scale, ox = sheet->properties.xOffset, oy = sheet->properties.yOffset;
        const DidMatrix d = data->deviceMatrix;
        // Applies the sheet's scale and offset first and the device matrix second. For d = {2, 0,
        // 0, -2, 0, 100}, scale 3 and offset (1, 10) this gives {6, 0, 0, -6, 2, 80}: the sheet
        // point (1,1) is (4,13) in the world and (8,74) on the device, by either route.
        m = DidMatrix{d.a * s, d.b * s, d.c * s, d.d * s, d.a * ox + d.c * oy + d.e, d.b * ox + d.d * oy + d.f};
    }
    RegionRecord* region = nullptr;
    switch (object->type) {
    case ZI_TYPE_CALLOUT: region = RGN_FromCallout(object->data.callout, &m); break;
    case ZI_TYPE_ARC: region = RGN_FromArc(&object->data.arc, &m); break;
    case ZI_TYPE_POLYLINE: region = RGN_FromPolyline(&object->data.polyline, &m); break;
    case ZI_TYPE_POLYGON: {
        const PolygonData& polygon = object->data.polygon;
        // A polygon without an outline cannot hold a point, so it is left out.
        if (!polygon.vertices || polygon.sides < 1) return 0;
        PolylineData outline{};
        outline.kind = 2;
        // One more than the sides, for the closing point: a triangle passes 4, so the vertex array
        // must hold the first vertex again at its end. The outline only borrows that array.
        outline.count = polygon.sides + 1;
        outline.points = polygon.vertices;
        outline.line = polygon.line;
        outline.fill = polygon.fill;
        region = RGN_FromPolyline(&outline, &m);
        break;
    }
    default: return 1;
    }
    const int inside = RGN_PointsInRegion(region, data->pointList);
    // The region was made for this one test and belongs to this function, so it is released before
    // the result is returned.
    RGN_Free(region);
    return inside;
}
