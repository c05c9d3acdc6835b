// The object picks of prompts: whether a selection's press lies on a selected object (then the
// selection is dragged), and the model object whose attributes a command copies.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "toolkit/ZI_Search.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr float _ZC_SELECT_PICK_PIXELS = 3.0f;
constexpr float _ZC_MODEL_PICK_PIXELS = 4.0f;
constexpr int32_t _ZC_PATH_POINTS = 1000;  // the points of a path that the pick measures
constexpr double _ZC_DEGREES_PER_RADIAN = 180.0 / 3.14159265358979323846;

// A point of the prompt's units in sheet coordinates.
DidPair _ZC_SheetPoint(ZI_Window* window, int units, DidPair point) {
    DidPair sheet = point;
    if (units == ZC_UNITS_WORLD) ZC_WindowToSheetPoint(window, units, &sheet, point);
    return sheet;
}

// The square of half-size pixels around a point of the prompt's units, in sheet coordinates.
DidRect _ZC_PickRect(ZI_Window* window, int units, DidPair point, float pixels) {
    float half = 0.0f;
    ZC_DeviceToUnitsLength(window, units, &half, pixels);
    const DidPair centre = _ZC_SheetPoint(window, units, point);
    return DidRect{centre.x - half, centre.y - half, centre.x + half, centre.y + half};
}

uint32_t _ZC_TypeMask(ZI_Window* window) {
    const WindowState* state = ZC_GetWindowState(window);
    return state ? static_cast<uint32_t>(state->objectTypeMask) : ZI_MASK_ALL;
}

// The last object of the mask that the hit search finds in the rectangle, or null.
ZI_Object* _ZC_LastHit(void* container, const DidRect& rect, uint32_t mask) {
    ZI_Object* cursor = nullptr;
    ZI_Object* last = nullptr;
    ZI_BeginHitSearch(container, &rect, mask, 0, 0, 0, 0);
    while (ZI_FindNextHit(container, &cursor, &rect, mask, 0) == ZI_OK && cursor) last = cursor;
    return last;
}

void _ZC_CopyAttributes(ModelObjectRecord* record, ZI_Object* object, int32_t type) {
    const bool lined = type == ZI_TYPE_CALLOUT || type == ZI_TYPE_ARC || type == ZI_TYPE_POLYLINE || type == ZI_TYPE_POLYGON;
    const bool filled = type == ZI_TYPE_ARC || type == ZI_TYPE_POLYLINE || type == ZI_TYPE_POLYGON;
    const bool texted = type == ZI_TYPE_CALLOUT || type == ZI_TYPE_TEXT;
    if (lined) ZI_GetLineAttributes(object, reinterpret_cast<LineAttributes**>(&record->lineAttributes));
    if (filled) ZI_GetFillAttributes(object, reinterpret_cast<FillAttributes**>(&record->fillAttributes));
    if (texted) ZI_GetTextAttributes(object, reinterpret_cast<TextAttributes**>(&record->textAttributes), 0x7FFFF);
    if (type == ZI_TYPE_CALLOUT)
        ZI_GetCalloutAttributes(object, reinterpret_cast<CalloutAttributes**>(&record->calloutAttributes));
    ZI_Group* group = nullptr;
    ZI_GetObjectGroup(object, &group);
    record->group = group;
    record->object = object;
}

// The length and angle the pick reports: a text's height and the direction of its up vector, the
// direction and length of a path's segment nearest to the point, an arc's first radius and the
// direction of its first axis (degrees).
void _ZC_TakeMeasures(ModelObjectRecord* record, ZI_Object* object, int32_t type, DidPair point) {
    if (type == ZI_TYPE_TEXT) {
        const auto* text = static_cast<const TextAttributes*>(record->textAttributes);
        if (!text) return;
        double angle = std::atan2(text->upY, text->upX) * _ZC_DEGREES_PER_RADIAN;
        if (angle < 0.0) angle += 360.0;
        record->angle = static_cast<float>(angle);
        record->length = text->characterHeight;
    } else if (type == ZI_TYPE_ARC) {
        ArcData arc{};
        if (ZI_GetArcData(object, &arc) != ZI_OK) return;
        record->length = arc.geometry.firstRadius;
        record->angle = static_cast<float>(arc.geometry.rotation * _ZC_DEGREES_PER_RADIAN);
    } else if (type == ZI_TYPE_POLYLINE || type == ZI_TYPE_POLYGON || type == ZI_TYPE_CALLOUT) {
        std::vector<DidPair> points(_ZC_PATH_POINTS);
        int32_t count = 0;
        if (ZI_GetObjectPoints(object, points.data(), &count, _ZC_PATH_POINTS) != ZI_OK || count < 2) return;
        size_t nearest = 1;
        float best = ZC_PointSegmentDistance(point, points[0], points[1]);
        for (size_t i = 2; i < static_cast<size_t>(count); ++i) {
            const float d = ZC_PointSegmentDistance(point, points[i - 1], points[i]);
            if (d < best) best = d, nearest = i;
        }
        const DidPair a = points[nearest - 1], b = points[nearest];
        record->angle = ZC_AngleOfVector(b, a);
        record->length = std::hypot(b.x - a.x, b.y - a.y);
    }
}

}  // namespace

int ZC_SelectObjects(ZI_Window* window, PromptState* prompt) {
    if (!prompt || prompt->points.empty()) return 0;
    void* container = nullptr;
    ZC_GetActiveObject(window, &container);
    if (!container) return 0;
    const DidRect rect = _ZC_PickRect(window, prompt->units, prompt->points.back(), _ZC_SELECT_PICK_PIXELS);
    const uint32_t mask = _ZC_TypeMask(window);
    ZI_Object* cursor = nullptr;
    ZI_BeginHitSearch(container, &rect, mask, 0, 0, 0, 0);
    while (ZI_FindNextHit(container, &cursor, &rect, mask, 0) == ZI_OK && cursor) {
        int32_t state = 0;
        if (ZI_GetSelectionState(cursor, &state) != ZI_OK) {
            std::printf("[ZC_SelectObjects] Error\n");
            continue;
        }
        if (state == 1 || state == 2) return 1;
    }
    return 0;
}

int ZC_CountSelectedObjects(ZI_Window* window) {
    void* container = nullptr;
    ZC_GetActiveObject(window, &container);
    int32_t count = 0;
    if (!container || ZI_CountSelected(container, _ZC_TypeMask(window), ZI_STATE_SELECTED, &count) != ZI_OK) return 0;
    return count;
}

void ZC_PickModelObject(ZI_Window* window, PromptState* prompt) {
    prompt->exitCode = ZC_PROMPT_FINISHED;
    auto* record = static_cast<ModelObjectRecord*>(prompt->callerData);
    void* container = nullptr;
    ZC_GetActiveObject(window, &container);
    if (!record || !container || prompt->points.empty()) return;
    const DidRect rect = _ZC_PickRect(window, prompt->units, prompt->points.back(), _ZC_MODEL_PICK_PIXELS);
    ZI_Object* object = _ZC_LastHit(container, rect, record->typeMask);
    if (!object) return;
    int32_t type = -1;
    ZI_GetObjectType(object, &type);
    _ZC_CopyAttributes(record, object, type);
    _ZC_TakeMeasures(record, object, type, _ZC_SheetPoint(window, prompt->units, prompt->points.back()));
}
