// The selection of a window's active object: listing it, taking it away again with its
// drawing, and the marking of one object with the groups it touches.
#include "zc/select/ZC_Select.h"

#include <algorithm>
#include <cstdlib>

#include "did/draw/DID_Transform.h"
#include "toolkit/ZI_Search.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

static constexpr int _ZC_POINT_MARK_KIND = 0;
static constexpr float _ZC_PICK_REACH_PIXELS = 2.0f;  // how near a click must come to an object

// The container's objects of the window's types in the state, as a new array: their count, -1
// when the toolkit refuses.
static int _ZC_ListFlagged(const WindowState* state, void* container, int selection, ZI_Object*** array) {
    int32_t count = 0;
    const uint32_t mask = static_cast<uint32_t>(state->objectTypeMask);
    if (ZI_ListFlaggedObjects(container, mask, selection, array, &count) != ZI_OK) return -1;
    return count;
}

int ZC_ListSelectedObjects(ZI_Window* window, int state, ZI_Object*** array) {
    if (!array) return -1;
    *array = nullptr;
    WindowState* windowState = ZC_GetWindowState(window);
    void* active = nullptr;
    if (!windowState || !ZC_GetActiveObject(window, &active) || !active) return -1;
    return _ZC_ListFlagged(windowState, active, state, array);
}

void ZC_FreeList(ZI_Object** objects) { std::free(objects); }

int ZC_CollectObjectGroup(ZI_Object* object, ZC_GroupCollection* groups, int32_t flag) {
    ZI_Group* group = nullptr;
    if (!groups || ZI_GetObjectGroup(object, &group) != ZI_OK || !group) return 0;
    if (!groups->held.insert(group).second) return 0;
    groups->groups.push_back(group);
    groups->flags.push_back(flag);
    return 1;
}

// Marks the selected points of a primitive; polygons show none. true when any was drawn.
static bool _ZC_DrawPointMarks(ZI_Object* object, DidDevice* device) {
    int32_t type = -1;
    ZI_GetObjectType(object, &type);
    if (type == ZI_TYPE_POLYGON) return false;
    std::vector<int32_t> indexes(static_cast<size_t>(ZC_MAX_POINT_MARKS) + 1);
    int32_t count = 0;
    if (ZI_GetSelectedPoints(object, indexes.data(), &count, ZC_MAX_POINT_MARKS) != ZI_OK) return false;
    for (int32_t i = 0; i < count; ++i) {
        DidPair point;
        if (ZI_GetObjectPoint(object, indexes[static_cast<size_t>(i)], &point) == ZI_OK)
            AppHook_DrawPointMarker(device, point, _ZC_POINT_MARK_KIND);
    }
    return count > 0;
}

static void _ZC_DrawAtOnce(DidDevice* device, ZI_Object* object, int* changed) {
    ZC_DrawObjectNow(device, object, 0, 0, ZC_RedrawCheckCallback);
    if (changed) *changed = 1;
}

int ZC_MarkObject(ZI_Object* object, int showSelection, DidDevice* device, int* changed, ZC_GroupCollection* groups,
                  int select) {
    int32_t state = 0;
    if (!object || ZI_GetSelectionState(object, &state) != ZI_OK) return 0;
    // Without selection marks a selected object looks highlighted: only its points show.
    if (!select && state == 1 && !showSelection) state = 2;
    bool marked = false;
    if (!select) {
        if (state == 1) {
            ZI_DeselectObject(object);
            _ZC_DrawAtOnce(device, object, changed);
            ZC_CollectObjectGroup(object, groups, 0);
        } else if (state == 2) {
            marked = _ZC_DrawPointMarks(object, device);
            ZI_DeselectObject(object);
            ZC_CollectObjectGroup(object, groups, 0);
        }
    } else if (state == 0 || state == 2) {
        if (state == 2) marked = _ZC_DrawPointMarks(object, device);
        ZI_SelectObject(object);
        _ZC_DrawAtOnce(device, object, changed);
        ZC_CollectObjectGroup(object, groups, 1);
    }
    if (marked && device) DID_Flush(device);
    return 1;
}

int ZC_DrawSelection(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    ZI_Sheet* sheet = nullptr;
    if (!state || ZI_GetActiveSheet(window, &sheet) != ZI_OK || !sheet) return 1;
    ZI_Object** objects = nullptr;
    const int count = _ZC_ListFlagged(state, sheet, ZI_STATE_EITHER, &objects);
    int32_t showSelection = 0;
    ZI_GetShowSelection(window, &showSelection);
    int changed = 0;
    ZC_GroupCollection groups;
    for (int i = 0; i < count; ++i) ZC_MarkObject(objects[i], showSelection, state->device, &changed, &groups, 0);
    ZC_FreeList(objects);
    if (state->device) {
        DID_Flush(state->device);
        const DidMatrix identity = DID_IdentityMatrix();
        DID_SetSegmentTransform(state->device, &identity, &identity);
    }
    return 1;
}

static const char* _ZC_IndicateText(int operation) {
    switch (operation) {
    case ZC_INDICATE_CHANGE: return "Indicate objects to change";
    case ZC_INDICATE_COPY: return "Indicate objects to copy";
    case ZC_INDICATE_CUT: return "Indicate objects to cut";
    case ZC_INDICATE_DRAG: return "Indicate objects to drag";
    case ZC_INDICATE_MOVE: return "Indicate objects to move";
    case ZC_INDICATE_ROTATE: return "Indicate objects to rotate";
    case ZC_INDICATE_SCALE: return "Indicate objects to scale";
    case ZC_INDICATE_SAVE: return "Indicate objects to save";
    default: return "Indicate objects";
    }
}

// The box the entered points stand for, in the prompt's units, and how the area walk takes it:
// one point picks the topmost object within a few pixels of it, two points take what lies
// wholly inside the box between them.
static int _ZC_PickBox(ZI_Window* window, const PromptState& prompt, DidRect* box) {
    const DidPair first = prompt.points[0];
    if (prompt.points.size() < 2) {
        float reach = 0.0f;
        ZC_DeviceToUnitsLength(window, prompt.units, &reach, _ZC_PICK_REACH_PIXELS);
        *box = DidRect{first.x - reach, first.y - reach, first.x + reach, first.y + reach};
        return ZI_AREA_TOPMOST;
    }
    const DidPair second = prompt.points[1];
    *box = DidRect{std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
                   std::max(first.y, second.y)};
    return ZI_AREA_WHOLLY_INSIDE;
}

int ZC_IndicateObjects(ZI_Window* window, ZI_Object*** objects, int operation) {
    if (!objects) return -1;
    *objects = nullptr;
    WindowState* state = ZC_GetWindowState(window);
    void* active = nullptr;
    if (!state || !ZC_GetActiveObject(window, &active) || !active) return -1;
    PromptState* prompt = &state->prompt;
    // A selection of one or two points in the active sheet's units, with this operation's text.
    ZC_SetupPrompt(prompt, ZC_REQUEST_SELECT_OBJECTS, nullptr, 0, nullptr);
    prompt->cursorKind = ZC_CURSOR_SELECTING;
    prompt->texts.assign(1, _ZC_IndicateText(operation));
    prompt->lastTextIndex = 0;
    if (!ZC_GetPoints(window, nullptr, nullptr) || prompt->points.empty()) return -1;
    DidRect box{};
    const int mode = _ZC_PickBox(window, *prompt, &box);
    int32_t count = 0;
    const uint32_t mask = static_cast<uint32_t>(state->objectTypeMask);
    if (ZI_SelectInArea(active, &box, objects, &count, mode, ZI_SELECT_SET, mask, nullptr) != ZI_OK) return 0;
    return count;
}
