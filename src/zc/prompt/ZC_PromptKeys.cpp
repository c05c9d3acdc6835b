/*
 * Turns key events into an action code for the caller and formats the coordinate read-out. A key
 * is tried in turn as arrow, Enter, zoom sign and letter; in a selection a letter goes first to
 * the edit commands, then to the prompt commands and last to the snaps. Results are left in the
 * PromptState, above all in snap.keyPoint and its flag, to be read together with the returned
 * code. The arrow step is module state, shared by all windows, so it has to be reset when a prompt
 * starts.
 */
#include "zc/prompt/ZC_PromptKeys.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "did/draw/DID_Event.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Window.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/prompt/ZC_PromptFeedback.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/select/ZC_Select.h"
#include "zc/snap/ZC_Snap.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr int _ZC_VK_LEFT = 0x25, _ZC_VK_UP = 0x26, _ZC_VK_RIGHT = 0x27, _ZC_VK_DOWN = 0x28;
constexpr uint32_t _ZC_ARROW_REPEAT_MS = 201;  // a key sooner than this after the last move repeats
constexpr float _ZC_ARROW_GROWTH = 1.1f;
constexpr double _ZC_PI = 3.14159265358979323846;

// The module's state: the arrow keys' step, which grows while a key repeats.
struct ArrowKeyState {
    float step = 1.0f;
    uint32_t lastTime = 0;
    bool moved = false;
};
ArrowKeyState g_arrows;

std::string _ZC_Format(const char* format, double a, double b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Modes without a wording get seven blanks, the width of the short prefixes, so the X column stays
// put when a snap comes and goes; only "equal length" shifts it.
const char* _ZC_SnapPrefix(int snapMode) {
    switch (snapMode) {
    case 1: return "point: ";
    case 2: return "mid:   ";
    case 3: return "perp:  ";
    case 4: return "para:  ";
    case 5: return "touch: ";
    case 6: return "inter: ";
    case 8: return "grid:  ";
    case 9: return "equal length:  ";
    default: return "       ";
    }
}

bool _ZC_ShowsPointOnly(int type) {
    return type == 0 || type == 5 || type == 9 || type == 10 || type == 12 || type == 13 || type == 14 || type == 16;
}

// The part relative to the last accepted point; false for a type with none.
bool _ZC_RelativeText(int type, DidPair current, DidPair last, std::string* text) {
    // Widths and heights are shown without sign, so it does not matter which corner is dragged,
    // while DX and DY keep theirs.
    const double dx = current.x - last.x, dy = current.y - last.y;
    switch (type) {
    case 1: *text = _ZC_Format("  W  %-8.4g   H  %-8.4g", std::fabs(dx), std::fabs(dy)); return true;
    case 7: *text = _ZC_Format("   W  %-8.4g   H  %-8.4g", std::fabs(dx), std::fabs(dy)); return true;
    // From (0, 0) to (3, 4) this gives L 5 and A 53. atan2 keeps the quadrant, so angles run from
    // -180 to 180 degrees.
    case 2:
    case 4:
    case 8:
        *text = _ZC_Format("   L  %-8.4g   A  %-4.0f", std::hypot(dx, dy), std::atan2(dy, dx) * 180.0 / _ZC_PI);
        return true;
    case 3:
    case 17: *text = _ZC_Format("   DX  %-8.4g   DY  %-8.4g", dx, dy); return true;
    case 6:
    case 11: *text = _ZC_Format("   Radius  %-8.4g", std::hypot(dx, dy), 0.0); return true;
    default: return false;
    }
}

// Covers 0 to 17. A new type has to be added here, or ZC_DisplayCoords reports it as unknown and
// shows nothing.
bool _ZC_KnownType(int type) {
    return _ZC_ShowsPointOnly(type) || type == 15 || type == 1 || type == 7 || type == 2 || type == 4 || type == 8 ||
           type == 3 || type == 17 || type == 6 || type == 11;
}

}  // namespace

// lastTime may keep its old value, because it is not looked at while moved is false.
void ZC_ResetArrowStep() {
    g_arrows.step = 1.0f;
    g_arrows.moved = false;
}

float ZC_ArrowStep() { return g_arrows.step; }

int ZC_ArrowKeyMove(ZI_Window* window, PromptState* prompt, int virtualKey, uint32_t time) {
    int sx = 0, sy = 0;
    switch (virtualKey) {
    case _ZC_VK_LEFT: sx = -1; break;
    case _ZC_VK_RIGHT: sx = 1; break;
    case _ZC_VK_UP: sy = -1; break;
    case _ZC_VK_DOWN: sy = 1; break;
    default: return 0;
    }
    const LocatorHolder* holder = prompt ? prompt->locator : nullptr;
    if (!holder || !holder->canvas) return 0;
    // The unsigned subtraction stays right when the millisecond counter wraps. The cast below
    // drops the step's fraction, so the first eight moves of a run are one pixel each and the
    // ninth is the first of two (1.1 to the eighth power is about 2.14).
    if (g_arrows.moved && time - g_arrows.lastTime < _ZC_ARROW_REPEAT_MS) g_arrows.step *= _ZC_ARROW_GROWTH;
    else g_arrows.step = 1.0f;
    g_arrows.lastTime = time;
    g_arrows.moved = true;
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(holder->canvas, &pointer);
    const int stepped = static_cast<int>(g_arrows.step);
    // std::clamp needs a lower bound no greater than the upper, which std::max ensures even for an
    // empty area. With the pointer at 398, a step of 5 and a maximum of 400, it stops at 400.
    const int x = std::clamp(static_cast<int>(pointer.x) + sx * stepped, holder->x + 1,
                             std::max(holder->x + 1, static_cast<int>(prompt->locatorMaximum.x)));
    const int y = std::clamp(static_cast<int>(pointer.y) + sy * stepped, holder->y + 1,
                             std::max(holder->y + 1, static_cast<int>(prompt->locatorMaximum.y)));
    AppHook_SetPointerPos(window, x, y);
    return 1;
}

// The old figure is shifted so that its point at the anchor's index falls on the last entered
// point. With last points (0, 0), (10, 0), (10, 5) and one point entered at (3, 4), the offset is
// (3, 4) and the prompt gains (13, 4) and (13, 9). With none entered, the pointer becomes the
// first point and the anchor.
int ZC_RepeatLastPoints(PromptState* prompt, const std::vector<DidPair>& lastPoints, DidPair pointer) {
    if (!prompt) return 0;
    const size_t entered = static_cast<size_t>(std::max(prompt->pointCount, 0));
    if (lastPoints.size() <= entered || lastPoints.size() < 2 || entered > ZC_PROMPT_MAX_POINTS) return 0;
    size_t limit = ZC_PROMPT_MAX_POINTS;
    if (prompt->maximumPoints > 0) limit = std::min(limit, static_cast<size_t>(prompt->maximumPoints));
    prompt->points.resize(entered);
    if (entered == 0) prompt->points.push_back(pointer);
    const size_t anchor = prompt->points.size() - 1;
    const float offsetX = prompt->points[anchor].x - lastPoints[anchor].x;
    const float offsetY = prompt->points[anchor].y - lastPoints[anchor].y;
    for (size_t i = prompt->points.size(); i < lastPoints.size() && i < limit; ++i)
        prompt->points.push_back(DidPair{lastPoints[i].x + offsetX, lastPoints[i].y + offsetY});
    prompt->pointCount = static_cast<int32_t>(prompt->points.size());
    prompt->lastWorld = prompt->points.back();
    prompt->exitCode = 2;
    return 1;
}

std::string ZC_CoordsText(int promptType, int snapMode, DidPair current, const DidPair* last) {
    if (promptType == 15 || !_ZC_KnownType(promptType)) return std::string();
    std::string text = _ZC_SnapPrefix(snapMode) + _ZC_Format("X  %-8.4g   Y  %-8.4g", current.x, current.y);
    std::string relative;
    if (last && !_ZC_ShowsPointOnly(promptType) && _ZC_RelativeText(promptType, current, *last, &relative))
        text += relative;
    return text;
}

// Before a point is accepted there is nothing to measure from, so the relative part is left out.
// Type 15 is known but has an empty text, so it returns 0 without a report.
int ZC_DisplayCoords(ZI_Window* window, PromptState* prompt, DidPair current, int snapMode) {
    if (!prompt || prompt->readout != 1) return 0;
    if (!_ZC_KnownType(prompt->promptType)) {
        std::fprintf(stderr, "[ZC_DisplayCoords] unknown type (%d)\n", prompt->promptType);
        return 0;
    }
    const std::string text =
        ZC_CoordsText(prompt->promptType, snapMode, current, prompt->pointCount > 0 ? &prompt->lastWorld : nullptr);
    if (text.empty()) return 0;
    return ZC_ShowMessage(window, text.c_str(), nullptr, 0);
}

// ---- one-letter keys ----

namespace {

constexpr int _ZC_KEY_CODE_CHARACTER = 1;   // a character message
constexpr int _ZC_KEY_CODE_LEFT = 13, _ZC_KEY_CODE_UP = 14, _ZC_KEY_CODE_RIGHT = 15, _ZC_KEY_CODE_DOWN = 16;
constexpr float _ZC_KEY_SEARCH_PIXELS = 25.0f, _ZC_KEY_WIDE_SEARCH_PIXELS = 100.0f;

int _ZC_ArrowVirtualKey(int keyCode) {
    switch (keyCode) {
    case _ZC_KEY_CODE_LEFT: return _ZC_VK_LEFT;
    case _ZC_KEY_CODE_UP: return _ZC_VK_UP;
    case _ZC_KEY_CODE_RIGHT: return _ZC_VK_RIGHT;
    case _ZC_KEY_CODE_DOWN: return _ZC_VK_DOWN;
    default: return 0;
    }
}

DidPair _ZC_PointerWorld(const PromptState* prompt) { return ZC_PromptToWorld(prompt, prompt->pointer); }

// The geometry near the pointer for a snap key: 25 pixels around it, else 100.
SnapScene _ZC_KeyScene(const SnapPromptSide& side, DidPair point) {
    SnapScene scene;
    if (!side.collect) return scene;
    // Pixels become world units here: at 0.02 units per pixel the first search is given 0.5 and
    // the second 2. The second runs only when the first left no path, vertex or circle.
    side.collect(side.argument, point, _ZC_KEY_SEARCH_PIXELS * side.worldPerPixel, &scene);
    if (scene.paths.empty() && scene.vertices.empty() && scene.circles.empty())
        side.collect(side.argument, point, _ZC_KEY_WIDE_SEARCH_PIXELS * side.worldPerPixel, &scene);
    return scene;
}

int _ZC_SnapKey(PromptState* prompt, int letter) {
    SnapPromptSide side;
    if (!ZC_PromptSnapSide(prompt, &side)) return ZC_KEY_REDRAW;
    SnapWork* work = &prompt->snap;
    const DidPair point = _ZC_PointerWorld(prompt);
    const SnapScene scene = _ZC_KeyScene(side, point);
    // The reach stays at 25 pixels even when the scene came from the wider search.
    const float reach = _ZC_KEY_SEARCH_PIXELS * side.worldPerPixel;
    work->bestDistance = 1.0e25f;
    int found = 0;
    switch (letter) {
    case 'c': found = ZC_SnapCentre(work, scene, point, reach); break;
    case 'g': found = ZC_SnapGrid(work, &side, point); break;
    case 'i': found = ZC_SnapIntersection(work, scene, point); break;
    case 'm': found = ZC_SnapMidpointKey(work, scene, point); break;
    case 'p': found = ZC_SnapDataPoint(work, &side, scene, point); break;
    case 's': found = ZC_SnapSameVector(work, scene, point, reach); break;
    case 't': found = ZC_SnapTouch(work, scene, point, reach); break;
    case 'v': found = ZC_SnapAlongAngle(work, scene, point); break;
    default: break;
    }
    work->keyPointFlag = found ? 1 : 0;
    return found ? ZC_KEY_POINT : ZC_KEY_REDRAW;
}

// An edit command named by a key in a selection: kept as the last edit command, and the
// selection ends with the pointer as its one point.
int _ZC_EditCommand(PromptState* prompt, const char* name, const char* argument) {
    // The list ends at the first null, so a command without an argument has just its name. The
    // words are string literals: the cast lets them be passed, but they must never be written to.
    char* words[3] = {const_cast<char*>(name), const_cast<char*>(argument), nullptr};
    ZC_SetLastCommand(nullptr, 1, words, name);
    prompt->snap.keyPoint = _ZC_PointerWorld(prompt);
    prompt->snap.keyPointFlag = 1;
    prompt->flags |= 8;
    return ZC_KEY_POINT;
}

// -1 means the letter is no edit key and may go on to the other prompt keys. Control matters only
// for v: plain v answers a redraw, which keeps it from reaching the along-angle snap.
int _ZC_SelectionKey(PromptState* prompt, int letter, bool control) {
    switch (letter) {
    case 'c': return _ZC_EditCommand(prompt, "Copy", nullptr);
    case 'd': return _ZC_EditCommand(prompt, "Cut", "-noclipboard");
    case 'm': return _ZC_EditCommand(prompt, "Move", "-menu");
    case 'p': return _ZC_EditCommand(prompt, "Paste", nullptr);
    case 'r': return _ZC_EditCommand(prompt, "Rotate", "-menu");
    case 's': return _ZC_EditCommand(prompt, "Scale", "-menu");
    case 'u': return _ZC_EditCommand(prompt, "Undo", nullptr);
    case 'v': return control ? _ZC_EditCommand(prompt, "Paste", nullptr) : ZC_KEY_REDRAW;
    case 'x': return _ZC_EditCommand(prompt, "Cut", nullptr);
    default: return -1;
    }
}

// A change of view under a running prompt: the drag list follows it.
template <class Change>
int _ZC_ChangeView(PromptState* prompt, Change change) {
    // The order matters. The figure was drawn by inversion in the old view and can only be taken
    // away there, and the drag list needs the old mapping to reach world units. Only after the
    // change can it be turned back into pixels of the new view.
    ZC_HidePromptFeedback(prompt);
    ZC_KeepDragListWorld(prompt);
    change();
    ZC_RecomputeDragList(prompt);
    return ZC_KEY_REDRAW;
}

int _ZC_LetterKey(ZI_Window* window, PromptState* prompt, int letter, bool control) {
    const bool selection = prompt->promptType == 15;
    if (selection) {
        const int action = _ZC_SelectionKey(prompt, letter, control);
        if (action >= 0) return action;
    }
    switch (letter) {
    case 'a':
        prompt->snap.keyPoint = _ZC_PointerWorld(prompt);
        prompt->snap.keyPointFlag = 1;
        return ZC_KEY_POINT;
    case 'b': {
        // Moves the reference point without entering one: points and pointCount stay as they are.
        // A snap in force wins over the bare pointer.
        const DidPair world = prompt->snap.mode != ZC_SNAP_NONE ? prompt->snap.keyPoint : _ZC_PointerWorld(prompt);
        prompt->lastWorld = world;
        prompt->lastDevice = ZC_PromptToDevice(prompt, world);
        prompt->snap.lastAccepted = world;
        ZC_SetLastPromptPoint(world, prompt->lastDevice);
        return ZC_KEY_REDRAW;
    }
    case 'd': return ZC_KEY_BACK_UP;
    case 'e': return ZC_KEY_FINISH;
    case 'f': return _ZC_ChangeView(prompt, [&] { ZC_ZoomToFit(window); });
    case 'k': AppHook_SnapHook(prompt); return ZC_KEY_REDRAW;
    case 'r': {
        WindowState* state = ZC_GetWindowState(window);
        // On success the exit code is already set, so only the figure is left to take away.
        if (!state || !ZC_RepeatLastPoints(prompt, state->lastPoints, _ZC_PointerWorld(prompt))) return ZC_KEY_REDRAW;
        ZC_HidePromptFeedback(prompt);
        return ZC_KEY_DONE;
    }
    case 'u':
        ZC_Undo(window);
        ZC_SetCursor(window, prompt->cursorKind);
        return ZC_KEY_REDRAW;
    // Without this case x would fall to the snap keys and search the geometry for nothing.
    case 'x': return ZC_KEY_REDRAW;
    default: return _ZC_SnapKey(prompt, letter);
    }
}

}  // namespace

int ZC_HandlePromptKey(ZI_Window* window, PromptState* prompt, const ToolkitEvent* event) {
    if (!prompt || !event || prompt->promptType == 16) return ZC_KEY_REDRAW;
    const int arrow = _ZC_ArrowVirtualKey(event->keyCode);
    if (arrow) return ZC_ArrowKeyMove(window, prompt, arrow, event->time) ? ZC_KEY_MOVED : ZC_KEY_REDRAW;
    // Cleared so that a point left by an earlier key is not taken for this one's result. Arrow
    // keys have returned by now and leave the flag as it was.
    prompt->snap.keyPointFlag = 0;
    if (event->keyCode != _ZC_KEY_CODE_CHARACTER) return ZC_KEY_REDRAW;
    // The cast keeps characters above 127 from turning negative, which tolower must not be given.
    const int character = static_cast<unsigned char>(event->character[0]);
    const bool control = (event->modifiers & EVS_MOD_CONTROL) != 0;
    // Tested before control characters become letters, since 13 and 10 would turn into m and j.
    // Ctrl+M and Ctrl+J therefore count as Enter.
    if (character == '\r' || character == '\n') {
        if (prompt->promptType != 15) return ZC_KEY_REDRAW;
        if (WindowState* state = ZC_GetWindowState(window)) state->zoomBoxData = 1;
        prompt->snap.keyPoint = _ZC_PointerWorld(prompt);
        prompt->snap.keyPointFlag = 1;
        return ZC_KEY_POINT;
    }
    if (character == '+' || character == '-') {
        DidPair at{};
        // The zoom centre is worked out here, while the old view still holds.
        ZC_DevicePointToUnits(window, ZC_UNITS_WORLD, &at, prompt->pointer);
        return _ZC_ChangeView(prompt, [&] { ZC_ZoomAboutPoint(window, character == '+' ? 1 : 0, at.x, at.y); });
    }
    // Control turns letters into control characters; the letter is what counts.
    int letter = character;
    // Ctrl+C arrives as 3, and 3 + 96 is 'c'.
    if (letter >= 1 && letter <= 26) letter += 'a' - 1;
    letter = std::tolower(letter);
    if (letter < 'a' || letter > 'z') return ZC_KEY_REDRAW;
    return _ZC_LetterKey(window, prompt, letter, control);
}
