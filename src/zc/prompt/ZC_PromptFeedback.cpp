/*
 * Draws the feedback that follows the pointer while a prompt runs. Installing picks a rubber-band
 * routine and perhaps a crosshair from a table indexed by prompt type; showing and hiding then run
 * the same drawing group, the second pass taking away what the first drew. That works while the
 * pointer slot, the accepted points, the flags and the caller data stay unchanged between the two
 * passes, so feedback is hidden before they change and shown again afterwards. Segments between
 * accepted points have their own show and hide pair and flag. Drag figures can also be kept in
 * world units and rebuilt in pixels after the view's mapping has changed.
 */
#include "zc/prompt/ZC_PromptFeedback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"
#include "toolkit/ZI_Transform.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

// Device coordinates are held to this range on both sides of zero, so two converted points differ
// by at most 16000, which fits the int16_t differences of a relative polyline.
constexpr float _ZC_DEVICE_LIMIT = 8000.0f;
constexpr int _ZC_SHIFT_CROSS_HALF = 14;
constexpr int _ZC_RULER_REACH = 4;

int _ZC_Int(float value) { return ZC_TruncatePixel(value); }

// Slots below pointCount hold accepted points and the slot at pointCount holds the moving pointer.
// Neither accessor checks its index, so _ZC_HasPrevious or _ZC_HasCurrent has to be asked first.
DidPair _ZC_Previous(const PromptState* prompt) { return prompt->devicePoints[prompt->pointCount - 1]; }
DidPair _ZC_Current(const PromptState* prompt) { return prompt->devicePoints[prompt->pointCount]; }
// True when both pointCount - 1 and pointCount are valid indices, which covers _ZC_Previous and
// _ZC_Current together.
bool _ZC_HasPrevious(const PromptState* prompt) {
    return prompt->pointCount > 0 && static_cast<size_t>(prompt->pointCount) < prompt->devicePoints.size();
}

// Absolute device points to the relative form of the polyline hook (differences truncated).
void _ZC_DrawClosed(PromptState* prompt, const std::vector<DidPair>& points) {
    if (points.empty()) return;
    std::vector<int16_t> relative;
    relative.reserve(points.size() * 2);
    DidPair before{};
    for (size_t i = 0; i < points.size(); ++i) {
        // The first pair stays absolute and later ones are steps from their predecessor: (10,20),
        // (15,18) becomes 10, 20, 5, -2. No closing segment is added, so a caller wanting a closed
        // figure repeats its first point at the end.
        const DidPair delta = i == 0 ? points[0] : DidPair{points[i].x - before.x, points[i].y - before.y};
        relative.push_back(static_cast<int16_t>(_ZC_Int(delta.x)));
        relative.push_back(static_cast<int16_t>(_ZC_Int(delta.y)));
        before = points[i];
    }
    AppHook_RubberPolyline(prompt, relative.data(), static_cast<int>(points.size()));
}

void _ZC_LineFeedback(PromptState* prompt) {
    if (!_ZC_HasPrevious(prompt)) return;
    const DidPair a = _ZC_Previous(prompt), b = _ZC_Current(prompt);
    AppHook_RubberLine(prompt, _ZC_Int(a.x), _ZC_Int(a.y), _ZC_Int(b.x), _ZC_Int(b.y));
}

// Serves zoom boxes, rectangles and selections. For a selection cursorKind decides whether
// anything is drawn, so it must not change while the feedback is shown, or the hiding pass would
// not match the showing pass.
void _ZC_RectangleFeedback(PromptState* prompt) {
    if (!_ZC_HasPrevious(prompt)) return;
    // A selection shows its rectangle only once the pointer has left the press point.
    if (prompt->promptType == ZC_PROMPT_SELECT && prompt->cursorKind != 8) return;
    const DidPair a = _ZC_Previous(prompt), b = _ZC_Current(prompt);
    AppHook_RubberRectangle(prompt, _ZC_Int(a.x), _ZC_Int(a.y), _ZC_Int(b.x), _ZC_Int(b.y));
}

void _ZC_CircleFeedback(PromptState* prompt) {
    if (!_ZC_HasPrevious(prompt)) return;
    const DidPair a = _ZC_Previous(prompt), b = _ZC_Current(prompt);
    // The radius is the distance from the accepted centre to the pointer: centre (100,100) and
    // pointer (130,140) give 50.
    const int radius = _ZC_Int(std::hypot(b.x - a.x, b.y - a.y));
    AppHook_RubberArc(prompt, _ZC_Int(a.x), _ZC_Int(a.y), radius);
}

// The caller data is one float, the radius in the prompt's units. It is converted at each drawing,
// so the circle follows the current scale, and a radius that comes to 0 pixels draws nothing.
void _ZC_FixedCircleFeedback(PromptState* prompt) {
    if (!prompt->callerData) return;
    float pixels = 0.0f;
    ZC_UnitsToDeviceLength(prompt->window, prompt->units, &pixels, *static_cast<const float*>(prompt->callerData));
    const int radius = _ZC_Int(pixels);
    if (radius == 0) return;
    const DidPair c = _ZC_Current(prompt);
    AppHook_RubberArc(prompt, _ZC_Int(c.x), _ZC_Int(c.y), radius);
}

void _ZC_EllipseFeedback(PromptState* prompt) {
    if (!_ZC_HasPrevious(prompt)) return;
    const DidPair a = _ZC_Previous(prompt), b = _ZC_Current(prompt);
    const float dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
    // The accepted point is the centre and the pointer sets both half axes, passed on as a corner
    // with full width and height. Centre (100,80) and pointer (130,60) give corner (70,60), width
    // 60, height 40.
    AppHook_RubberEllipse(prompt, _ZC_Int(a.x - dx), _ZC_Int(a.y - dy), _ZC_Int(2 * dx), _ZC_Int(2 * dy));
}

void _ZC_ParallelogramFeedback(PromptState* prompt) {
    // With one accepted point there is just a first side to show, so it is drawn as a line to the
    // pointer.
    if (prompt->pointCount < 2) return _ZC_LineFeedback(prompt);
    if (prompt->points.size() < 2) return;
    // The corners are worked out in world units from two accepted points and the pointer, the last
    // being left for ZC_ParallelogramCorner to fill in. Index 0 is repeated below to close the
    // outline.
    DidPair corners[4] = {prompt->points[0], prompt->points[1], ZC_PromptToWorld(prompt, _ZC_Current(prompt)), {}};
    ZC_ParallelogramCorner(corners);
    std::vector<DidPair> outline;
    for (int i : {0, 1, 2, 3, 0}) outline.push_back(ZC_PromptToDevice(prompt, corners[i]));
    _ZC_DrawClosed(prompt, outline);
}

// The polygon's outline, its y mirrored about the centre (the vertices come in y-up form).
void _ZC_DrawPolygon(PromptState* prompt, PolygonData* polygon) {
    if (ZI_AllocPolygonPoints(polygon) != ZI_OK || !polygon->vertices) return;
    std::vector<DidPair> outline;
    // Reads sides + 1 vertices, the last one closing the outline. Mirroring keeps the distance
    // from the centre: with the centre at y 100, a vertex at 130 is drawn at 70.
    for (int32_t i = 0; i <= polygon->sides; ++i)
        outline.push_back({polygon->vertices[i].x, 2 * polygon->centre.y - polygon->vertices[i].y});
    // The vertices are allocated afresh for each drawing, so they are released here and the
    // pointer cleared, leaving no stale pointer in a record that may belong to the caller.
    DID_Free(polygon->vertices, __FILE__, __LINE__);
    polygon->vertices = nullptr;
    _ZC_DrawClosed(prompt, outline);
}

void _ZC_PolygonFeedback(PromptState* prompt) {
    if (!_ZC_HasPrevious(prompt) || !prompt->callerData) return;
    // Works directly on the caller's record: centre and radius are overwritten in device pixels,
    // and the rotation too unless Shift is held, which keeps the angle reached so far.
    auto* polygon = static_cast<PolygonData*>(prompt->callerData);
    const DidPair centre = _ZC_Previous(prompt), current = _ZC_Current(prompt);
    polygon->centre = DidPoint{centre.x, centre.y, 0};
    polygon->radius = std::hypot(current.x - centre.x, current.y - centre.y);
    if (!(prompt->flags & ZC_PROMPT_FLAG_SHIFT)) ZI_PolygonRotation(centre, current, polygon->sides, &polygon->rotation);
    _ZC_DrawPolygon(prompt, polygon);
}

void _ZC_PolygonAtPointerFeedback(PromptState* prompt) {
    if (!prompt->callerData) return;
    // A copy is changed here, because the caller's radius is in prompt units and is needed
    // unchanged for the next conversion. Clearing vertices in the copy keeps the caller's own
    // array from being freed by the drawing.
    PolygonData polygon = *static_cast<const PolygonData*>(prompt->callerData);
    float pixels = 0.0f;
    ZC_UnitsToDeviceLength(prompt->window, prompt->units, &pixels, polygon.radius);
    if (_ZC_Int(pixels) == 0) return;
    const DidPair current = _ZC_Current(prompt);
    polygon.centre = DidPoint{current.x, current.y, 0};
    polygon.radius = pixels;
    polygon.vertices = nullptr;
    _ZC_DrawPolygon(prompt, &polygon);
}

// The absolute device points of an entry.
std::vector<DidPair> _ZC_Absolute(const DragEntry& entry) {
    std::vector<DidPair> points;
    DidPair at{};
    for (size_t i = 0; i + 1 < entry.points.size(); i += 2) {
        const DidPair delta{static_cast<float>(entry.points[i]), static_cast<float>(entry.points[i + 1])};
        at = points.empty() ? delta : DidPair{at.x + delta.x, at.y + delta.y};
        points.push_back(at);
    }
    return points;
}

void _ZC_DragFeedback(PromptState* prompt) {
    const auto* list = static_cast<const DragList*>(prompt->callerData);
    if (!list) return;
    DidPair offset;
    // A prompt for several points moves the figures by the distance from the accepted point: from
    // (100,100) to (130,90) is an offset of (30,-10). A one-point prompt has no such start, so the
    // offset is measured from the device position of the world origin.
    if (prompt->maximumPoints > 1) {
        if (!_ZC_HasPrevious(prompt)) return;
        const DidPair a = _ZC_Previous(prompt), b = _ZC_Current(prompt);
        offset = {b.x - a.x, b.y - a.y};
    } else {
        const DidPair origin = ZC_PromptToDevice(prompt, DidPair{0.0f, 0.0f});
        const DidPair b = _ZC_Current(prompt);
        offset = {b.x - origin.x, b.y - origin.y};
    }
    for (const DragEntry& entry : list->entries) {
        std::vector<DidPair> points = _ZC_Absolute(entry);
        for (size_t i = 0; i < points.size(); ++i) {
            // A point without a mark moves as well. Points that stay keep their place while their
            // neighbours move, so the segments between them stretch.
            const bool moves = entry.kind == 1 || i >= entry.marks.size() || entry.marks[i] == 0;
            if (moves) points[i] = {points[i].x + offset.x, points[i].y + offset.y};
        }
        _ZC_DrawClosed(prompt, points);
    }
}

// The magnifier's box and picture: drawn while not shown, taken away while shown.
void _ZC_MagnifierFeedback(PromptState* prompt) {
    ZC_MagnifierFeedback(prompt->window, _ZC_Current(prompt), prompt->feedbackShown);
}

void _ZC_CrosshairFeedback(PromptState* prompt) {
    const DidPair c = _ZC_Current(prompt);
    AppHook_RubberCrosshair(prompt, _ZC_Int(c.x), _ZC_Int(c.y));
}

struct TypeFeedback {
    PromptFeedback rubber;
    bool crosshair;
};

// Indexed directly by promptType, so the rows must keep the order of ZC_PromptType and number
// ZC_PROMPT_TYPES. A null routine means the type has no rubber band; the flag allows a crosshair
// if the user's preference asks for one.
const TypeFeedback kTypeFeedback[ZC_PROMPT_TYPES] = {
    {nullptr, true},                        // 0 single point
    {_ZC_RectangleFeedback, false},         // 1 zoom box
    {_ZC_LineFeedback, true},               // 2 line, two-point callout
    {_ZC_DragFeedback, true},               // 3 drag of objects, sheet or view
    {_ZC_LineFeedback, true},               // 4 polyline, three-point callout
    {_ZC_PolygonAtPointerFeedback, true},   // 5 regular polygon of given size
    {_ZC_PolygonFeedback, true},            // 6 regular polygon by centre and vertex
    {_ZC_RectangleFeedback, true},          // 7 rectangle
    {_ZC_ParallelogramFeedback, true},      // 8 parallelogram
    {_ZC_LineFeedback, false},              // 9 sketch
    {_ZC_FixedCircleFeedback, true},        // 10 circle of given radius
    {_ZC_CircleFeedback, true},             // 11 circle by centre and point
    {_ZC_LineFeedback, true},               // 12 circle through three points: the chord being entered
    {_ZC_EllipseFeedback, true},            // 13 ellipse
    {nullptr, false},                       // 14 text location
    {_ZC_RectangleFeedback, false},         // 15 selection
    {_ZC_MagnifierFeedback, false},         // 16 magnifier
    {_ZC_DragFeedback, false},              // 17 drag of the selection
    {nullptr, false},                       // 18 model object
};

bool _ZC_HasCurrent(const PromptState* prompt) {
    if (prompt->pointCount < 0 || static_cast<size_t>(prompt->pointCount) >= prompt->devicePoints.size()) return false;
    const DidPair c = _ZC_Current(prompt);
    // A negative coordinate counts as no pointer position, so nothing is shown for it.
    return c.x >= 0.0f && c.y >= 0.0f;
}

// The small cross stands in for the crosshair while Shift constrains the pointer. It depends on
// the Shift flag, so feedback has to be hidden before that flag changes.
bool _ZC_ShowsShiftCross(const PromptState* prompt) {
    return !prompt->crosshairFeedback && prompt->constraint.callback && prompt->promptType != ZC_PROMPT_POLYGON &&
           prompt->promptType != ZC_PROMPT_ELLIPSE && (prompt->flags & ZC_PROMPT_FLAG_SHIFT);
}

void _ZC_ShiftCross(PromptState* prompt) {
    const DidPair c = _ZC_Current(prompt);
    const int x = _ZC_Int(c.x), y = _ZC_Int(c.y);
    AppHook_RubberLine(prompt, x - _ZC_SHIFT_CROSS_HALF, y, x + _ZC_SHIFT_CROSS_HALF, y);
    AppHook_RubberLine(prompt, x, y - _ZC_SHIFT_CROSS_HALF, x, y + _ZC_SHIFT_CROSS_HALF);
}

// Ticks in the rulers beside the drawing area: drawn with the locator's origin at the canvas's.
void _ZC_RulerMarks(PromptState* prompt) {
    WindowState* state = ZC_GetWindowState(prompt->window);
    LocatorHolder* holder = prompt->locator;
    if (!state || !state->rulersWanted || !holder) return;
    const DidPair c = _ZC_Current(prompt);
    const int x = _ZC_Int(c.x), y = _ZC_Int(c.y);
    if (x <= holder->x || y <= holder->y) return;
    const int originX = holder->x, originY = holder->y;
    // The origin is set to zero just for the two ticks, which lie outside the drawing area, and is
    // put back afterwards for later drawing. With originX 30 the first tick runs from x 26 to x 2.
    holder->x = 0;
    holder->y = 0;
    AppHook_RubberLine(prompt, originX - _ZC_RULER_REACH, y, 2, y);
    AppHook_RubberLine(prompt, x, originY - _ZC_RULER_REACH, x, 2);
    holder->x = originX;
    holder->y = originY;
}

// Used for both showing and hiding, so whatever is added here must draw the same thing from the
// same state on both passes.
void _ZC_DrawGroup(PromptState* prompt) {
    if (prompt->rubberFeedback) prompt->rubberFeedback(prompt);
    if (prompt->crosshairFeedback) prompt->crosshairFeedback(prompt);
    if (_ZC_ShowsShiftCross(prompt)) _ZC_ShiftCross(prompt);
    _ZC_RulerMarks(prompt);
}

void _ZC_DrawSegments(PromptState* prompt) {
    // Joins accepted points only, so n points give n - 1 lines; the piece from the last one to the
    // pointer belongs to the rubber band.
    const int count = std::min<int>(prompt->pointCount, static_cast<int>(prompt->devicePoints.size()));
    for (int i = 1; i < count; ++i) {
        const DidPair a = prompt->devicePoints[i - 1], b = prompt->devicePoints[i];
        AppHook_RubberLine(prompt, _ZC_Int(a.x), _ZC_Int(a.y), _ZC_Int(b.x), _ZC_Int(b.y));
    }
}

bool _ZC_KeepsSegments(const PromptState* prompt) {
    return prompt->promptType == ZC_PROMPT_POLYLINE || prompt->promptType == ZC_PROMPT_SKETCH;
}

// Nearest integer, an exact half toward zero.
float _ZC_RoundHalfTowardZero(float value) {
    const float away = std::round(value);
    // std::round takes halves away from zero, so a distance of exactly 0.5 marks a tie, and
    // truncation turns it back: 2.5 gives 2, -2.5 gives -2, while 2.6 gives 3.
    return std::fabs(away - value) == 0.5f ? std::trunc(value) : away;
}

}  // namespace

int ZC_InstallPromptFeedback(PromptState* prompt) {
    if (!prompt) return 0;
    // Both routines are cleared before the type is checked, so an unknown type leaves none behind
    // from an earlier prompt.
    prompt->rubberFeedback = nullptr;
    prompt->crosshairFeedback = nullptr;
    if (prompt->promptType < 0 || prompt->promptType >= ZC_PROMPT_TYPES) return 0;
    const TypeFeedback& feedback = kTypeFeedback[prompt->promptType];
    prompt->rubberFeedback = feedback.rubber;
    if (feedback.crosshair && ZC_GetCrosshairPreference()) prompt->crosshairFeedback = _ZC_CrosshairFeedback;
    return 1;
}

void ZC_ShowPromptFeedback(PromptState* prompt) {
    // Without a usable pointer position the flag stays 0, so a later hide does not draw something
    // that was never shown.
    if (!prompt || prompt->feedbackShown || !_ZC_HasCurrent(prompt)) return;
    _ZC_DrawGroup(prompt);
    // Set after the drawing, because the magnifier reads this flag to tell showing from taking
    // away; hiding clears it after the drawing for the same reason.
    prompt->feedbackShown = 1;
}

void ZC_HidePromptFeedback(PromptState* prompt) {
    if (!prompt || !prompt->feedbackShown) return;
    _ZC_DrawGroup(prompt);
    prompt->feedbackShown = 0;
}

void ZC_ShowPromptSegments(PromptState* prompt) {
    if (!prompt || prompt->segmentsShown || !_ZC_KeepsSegments(prompt)) return;
    _ZC_DrawSegments(prompt);
    prompt->segmentsShown = 1;
}

// Redraws from the accepted points and pointCount as they are now, so they must still describe the
// lines on the screen.
void ZC_HidePromptSegments(PromptState* prompt) {
    if (!prompt || !prompt->segmentsShown) return;
    _ZC_DrawSegments(prompt);
    prompt->segmentsShown = 0;
}

// Stores the points of all entries in one flat list, in entry order, while the old mapping still
// holds. ZC_RecomputeDragList later reads them back in that order, so the drag list must keep its
// entries and point counts in between.
void ZC_KeepDragListWorld(PromptState* prompt) {
    const auto* list = prompt ? static_cast<const DragList*>(prompt->callerData) : nullptr;
    if (!list || (prompt->promptType != ZC_PROMPT_DRAG && prompt->promptType != ZC_PROMPT_DRAG_SELECTION)) return;
    prompt->dragWorld.clear();
    for (const DragEntry& entry : list->entries)
        for (const DidPair& point : _ZC_Absolute(entry)) prompt->dragWorld.push_back(ZC_PromptToWorld(prompt, point));
}

void ZC_RecomputeDragList(PromptState* prompt) {
    auto* list = prompt ? static_cast<DragList*>(prompt->callerData) : nullptr;
    if (!list || prompt->dragWorld.empty()) return;
    // Runs on across the entries, matching the flat order in which the points were stored.
    size_t next = 0;
    for (DragEntry& entry : list->entries) {
        DidPair before{};
        for (size_t i = 0; i + 1 < entry.points.size() && next < prompt->dragWorld.size(); i += 2) {
            DidPair device{};
            ZC_UnitsPointToDevice(prompt->window, prompt->units, &device, prompt->dragWorld[next++]);
            // Differences are taken between unrounded device positions and rounded just when
            // stored. The marks and the kind of the entry are left alone.
            const DidPair delta = i == 0 ? device : DidPair{device.x - before.x, device.y - before.y};
            entry.points[i] = static_cast<int16_t>(_ZC_RoundHalfTowardZero(delta.x));
            entry.points[i + 1] = static_cast<int16_t>(_ZC_RoundHalfTowardZero(delta.y));
            before = device;
        }
    }
    // Emptying the store makes a second call do nothing until the points are kept again.
    prompt->dragWorld.clear();
}

DidPair ZC_PromptToDevice(const PromptState* prompt, DidPair world) {
    DidPair device{};
    ZC_UnitsPointToDevice(prompt->window, prompt->units, &device, world);
    // Clamps before rounding to whole pixels: 101.6 becomes 102 and 12000.4 becomes 8000. A point
    // that was clamped does not convert back to its original world position.
    const auto clamp = [](float v) { return std::round(std::clamp(v, -_ZC_DEVICE_LIMIT, _ZC_DEVICE_LIMIT)); };
    return {clamp(device.x), clamp(device.y)};
}

DidPair ZC_PromptToWorld(const PromptState* prompt, DidPair device) {
    DidPair world{};
    ZC_DevicePointToUnits(prompt->window, prompt->units, &world, device);
    return world;
}
