/*
 * Asks the user for the points of a command and hands them back in world units. ZC_SetupPrompt
 * turns a request kind into the settings of a PromptState, and ZC_GetPoints then takes the points
 * from the command's arguments or, when there are none, runs the interactive prompt. That prompt
 * is a loop within a loop: one pass per point, and inside it an event loop that runs until a
 * handler changes exitCode. Presses, keys and sketch motions meet in _ZC_Accept, which applies
 * snap and Shift constraint and stores the point. ZC_PromptInit and ZC_EndPrompt must enclose each
 * run, since the filled devicePoints mark a prompt as running. The last accepted point is kept per
 * window and once more for the whole process.
 */
#include "zc/prompt/ZC_Prompt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "did/didw/DIDW_Event.h"
#include "foundation/OPT_Option.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/prompt/ZC_PromptFeedback.h"
#include "zc/prompt/ZC_PromptKeys.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/snap/ZC_Snap.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

// Stands in snap.segmentLength after ZC_ResetPromptPoints, while no segment has been entered to
// take a length from.
constexpr float _ZC_NO_SEGMENT_LENGTH = 1.0e33f;
// Start value of snap.bestDistance for each prompt, far beyond any distance on a screen.
constexpr float _ZC_NO_SNAP_DISTANCE = 1.0e25f;
// Limit, in x and in y, within which two clicks of a polyline count as one spot: 2 pixels apart
// ends the line, 3 pixels apart adds a point.
constexpr float _ZC_SAME_SPOT_PIXELS = 2.5f;
// A selection's pointer may stray this far in x and in y and still count as a click. Exactly 3
// pixels is still within the slack.
constexpr float _ZC_SELECT_SLACK_PIXELS = 3.0f;
// Device position of a pointer that is not in the canvas. Being negative, it fails the x >= 0 test
// in _ZC_Move and lies outside a locator that starts at 0,0.
constexpr DidPair _ZC_NOWHERE{-1.0f, -1.0f};

// What Shift does to a point while the request runs; _ZC_ConstraintCallback maps each value to its
// function.
enum class Constraint { None, Angle, Square, Unrotated };

// Settings of one request kind, copied into the PromptState by ZC_SetupPrompt. A row with fewer
// than three texts leaves the rest null, and those are skipped.
struct RequestRow {
    const char* texts[3];
    int type;
    int cursor;
    // Fewest points with which the prompt succeeds; finishing earlier is allowed but makes
    // ZC_InteractivePrompt return 0.
    int minimum;
    // The prompt ends by itself at this count. Rows with 10000 are meant to be ended by the user,
    // and a smaller array of the caller lowers the limit.
    int maximum;
    int units;
    int snap;
    Constraint constraint;
};

// Indexed directly by the request kind, so the order of the rows is part of the interface. Kind 5,
// for example, is the line: exactly two points, snapping allowed, Shift holding it to an angle.
const RequestRow kRequests[ZC_REQUEST_KINDS] = {
    {{"Enter callout pointer point", "Enter callout dogleg point", "Enter callout text point"}, 4, 1, 3, 3, 0, 1, Constraint::Angle},
    {{"Enter callout pointer point", "Enter callout text point"}, 2, 1, 2, 2, 0, 1, Constraint::Angle},
    {{"Enter circle center", "Enter point on circle"}, 11, 1, 2, 2, 0, 1, Constraint::None},
    {{"Enter first point on circle", "Enter second point on circle", "Enter third point on circle"}, 12, 1, 3, 3, 0, 1, Constraint::None},
    {{"Enter circle center"}, 10, 1, 1, 1, 0, 1, Constraint::None},
    {{"Enter line start point", "Enter line end point"}, 2, 1, 2, 2, 0, 1, Constraint::Angle},
    {{"Press button to start", "Release button to finish"}, 9, 1, 2, 10000, 0, 0, Constraint::Angle},
    {{"Press button to start", "Release button to finish"}, 9, 1, 2, 10000, 0, 0, Constraint::Angle},
    {{"Enter first point", "Enter next point"}, 4, 1, 2, 10000, 0, 1, Constraint::Angle},
    {{"Enter polygon center"}, 5, 1, 1, 1, 0, 1, Constraint::None},
    {{"Enter polygon center", "Enter point on polygon"}, 6, 1, 2, 2, 0, 1, Constraint::Unrotated},
    {{"Enter first corner", "Enter second corner"}, 7, 1, 2, 2, 0, 1, Constraint::Square},
    {{"Enter first corner", "Enter second corner", "Enter third corner"}, 8, 1, 3, 3, 0, 1, Constraint::Angle},
    {{"Enter text location"}, 14, 11, 1, 1, 0, 1, Constraint::None},
    {{"Magnify"}, 16, 7, 1, 1, 1, 0, Constraint::None},
    {{"Enter first corner", "Enter second corner"}, 1, 12, 2, 2, 1, 0, Constraint::None},
    {{"Enter ellipse center", "Enter corner of bounding box"}, 13, 1, 2, 2, 0, 1, Constraint::Square},
    {{"Locate drag origin", "Drag objects to new location"}, 3, 6, 2, 2, 0, 1, Constraint::Angle},
    {{"Indicate object(s) to drag", "Drag objects to new location"}, 17, 9, 2, 2, 0, 1, Constraint::Angle},
    {{"Enter new display center"}, 0, 0, 1, 1, 1, 0, Constraint::None},
    {{"Enter point to rotate about"}, 0, 0, 1, 1, 0, 1, Constraint::None},
    {{"Enter point to scale about"}, 0, 0, 1, 1, 0, 1, Constraint::None},
    {{"Select objects"}, 15, 9, 1, 2, 0, 0, Constraint::None},
    {{"Select points"}, 15, 9, 1, 2, 0, 0, Constraint::None},
    {{""}, 15, 9, 1, 2, 1, 0, Constraint::None},
    {{"Indicate model object"}, 18, 9, 1, 1, 0, 0, Constraint::None},
    {{"Locate drag origin", "Drag sheet to new location"}, 3, 6, 2, 2, 1, 0, Constraint::Angle},
    {{"Locate sheet"}, 3, 6, 1, 1, 1, 0, Constraint::Angle},
    {{"Locate drag origin", "Drag view to new location"}, 3, 6, 2, 2, 1, 0, Constraint::Angle},
    {{"Indicate object on sheet to be made active"}, 15, 9, 1, 1, 1, 0, Constraint::None},
    {{"Indicate object on hotspot to be made active"}, 15, 9, 1, 1, 1, 0, Constraint::None},
};

// The module's state, process-wide: the last accepted point of any window, the mark that a
// selection's press may still turn into a drag of the selection, and the companion's state a
// prompt put aside.
struct PromptModuleState {
    // Copy of the last accepted point that survives Shift: _ZC_TakeConstrainedAngle may replace
    // the prompt's own lastWorld by a snapped point, and _ZC_TakeFlags restores it from here when
    // Shift is released.
    DidPair lastWorld{};
    DidPair lastDevice{};
    int selectDragMark = 0;
    // Written when interactive mode begins and read when it ends, so the two calls of
    // ZC_SetInteractiveMode must come in pairs.
    int savedCompanion = 0;
};
PromptModuleState g_prompts;

// "Unrotated": a regular polygon entered with Shift keeps the rotation 0.
void _ZC_ConstrainUnrotated(PromptState* prompt, int) {
    // The cast relies on the table: the one row with this constraint is the polygon entered by
    // center and point, so its callerData has to be a PolygonData or null.
    if (prompt->callerData) static_cast<PolygonData*>(prompt->callerData)->rotation = 0.0f;
}

// A null result means that Shift has no effect on the points, as _ZC_Constrain returns at once
// without a callback.
PromptConstraintCallback _ZC_ConstraintCallback(Constraint constraint) {
    switch (constraint) {
    case Constraint::Angle: return ZC_ConstrainToAngle;
    case Constraint::Square: return ZC_ConstrainDiagonal;
    case Constraint::Unrotated: return _ZC_ConstrainUnrotated;
    default: return nullptr;
    }
}

// The slot after the accepted points, holding the point still being placed. It exists even when
// the prompt is full, because ZC_PromptInit allocates maximumPoints + 1 slots: with two points,
// slots 0 to 2.
DidPair& _ZC_Current(PromptState* prompt) { return prompt->devicePoints[prompt->pointCount]; }

// The constraint moves a point relative to the last accepted one: the constraint callbacks see
// the last accepted point as their previous point and the point being moved as their last one.
void _ZC_Constrain(PromptState* prompt, DidPair* device, DidPair* world) {
    // Without an accepted point there is nothing to measure an angle or a diagonal from, so the
    // first point stays free.
    if (!prompt->constraint.callback || prompt->pointCount < 1) return;
    const DidPair keptDevice = prompt->lastDevice, keptWorld = prompt->lastWorld;
    const DidPair keptPreviousDevice = prompt->previousDevice, keptPreviousWorld = prompt->previousWorld;
    const int32_t keptHasPrevious = prompt->hasPrevious;
    prompt->previousDevice = keptDevice;
    prompt->previousWorld = keptWorld;
    prompt->lastDevice = device ? *device : DidPair{};
    prompt->lastWorld = world ? *world : DidPair{};
    prompt->hasPrevious = 1;
    // The last argument tells which form of the point is to be moved: 1 for both device and world,
    // 0 for device alone, 2 for world alone.
    ZC_ApplyConstraint(prompt, device && world ? 1 : (device ? 0 : 2));
    if (device) *device = prompt->lastDevice;
    if (world) *world = prompt->lastWorld;
    // Everything borrowed is put back, since this also runs for mere pointer movement. Otherwise
    // the constrained pointer would become the point from which the next constraint is measured.
    prompt->lastDevice = keptDevice;
    prompt->lastWorld = keptWorld;
    prompt->previousDevice = keptPreviousDevice;
    prompt->previousWorld = keptPreviousWorld;
    prompt->hasPrevious = keptHasPrevious;
}

bool _ZC_ShiftHeld(const PromptState* prompt) { return (prompt->flags & ZC_PROMPT_FLAG_SHIFT) != 0; }

// A line of any number of points has no last point of its own: once it may end, the message line
// says how (unless the coordinate read-out has the line).
void _ZC_ShowHowToFinish(PromptState* prompt) {
    if (prompt->promptType != ZC_PROMPT_POLYLINE || prompt->maximumPoints <= prompt->minimumPoints ||
        prompt->readout == 1)
        return;
    // The empty text matters after backing up: with a minimum of 2 the hint appears at the second
    // point and is wiped when the line falls back to one.
    AppHook_ShowMessageLine(prompt->window, prompt->pointCount >= prompt->minimumPoints ? ZC_PROMPT_FINISH_HINT : "");
}

void _ZC_ShowText(PromptState* prompt) {
    if (prompt->texts.empty()) return;
    // Points beyond the last text repeat it. For a polyline with two texts, counts 0, 1 and 7 give
    // the indexes 0, 1 and 1.
    const int index = std::min(prompt->pointCount, prompt->lastTextIndex);
    AppHook_StatusText(prompt->window, prompt->texts[static_cast<size_t>(std::max(index, 0))].c_str());
    _ZC_ShowHowToFinish(prompt);
}

// The copies of the last accepted point must change together. Snapping, the constraint and the
// return from Shift each read a different one.
void _ZC_SetLastAccepted(PromptState* prompt, DidPair world, DidPair device) {
    prompt->lastWorld = world;
    prompt->lastDevice = device;
    prompt->lastWorldPoint = world;
    prompt->snap.lastAccepted = world;
    g_prompts.lastWorld = world;
    g_prompts.lastDevice = device;
}

// The world point shown in the read-out. A snapped key point is reported as it is; Shift is
// applied here to an unsnapped pointer.
DidPair _ZC_CurrentWorld(PromptState* prompt) {
    if (prompt->snap.mode != ZC_SNAP_NONE) return prompt->snap.keyPoint;
    DidPair world = ZC_PromptToWorld(prompt, _ZC_Current(prompt));
    if (_ZC_ShiftHeld(prompt)) _ZC_Constrain(prompt, nullptr, &world);
    return world;
}

void _ZC_ReadOut(PromptState* prompt) {
    if (prompt->readout != 1) return;
    ZC_DisplayCoords(prompt->window, prompt, _ZC_CurrentWorld(prompt), prompt->snap.mode);
}

// The pointer moved (or the figure must follow a change): the feedback is drawn anew at it.
void _ZC_Move(PromptState* prompt) {
    // The feedback is down while the current slot changes and comes back afterwards, so it is not
    // on the screen with a position it was not drawn for.
    ZC_HidePromptFeedback(prompt);
    DidPair& current = _ZC_Current(prompt);
    current = prompt->pointer;
    if (_ZC_ShiftHeld(prompt) && current.x >= 0) _ZC_Constrain(prompt, &current, nullptr);
    // After the press of a selection the cursor changes once, as soon as the pointer leaves the
    // slack around the first point. A click that trembles by a pixel or two keeps its cursor.
    if (prompt->promptType == ZC_PROMPT_SELECT && prompt->pointCount >= 1) {
        const DidPair last = prompt->devicePoints[prompt->pointCount - 1];
        const bool near = std::fabs(current.x - last.x) <= _ZC_SELECT_SLACK_PIXELS &&
                          std::fabs(current.y - last.y) <= _ZC_SELECT_SLACK_PIXELS;
        if (!near && prompt->cursorKind != ZC_CURSOR_SELECTING) {
            prompt->cursorKind = ZC_CURSOR_SELECTING;
            ZC_SetCursor(prompt->window, prompt->cursorKind);
        }
    }
    ZC_ShowPromptFeedback(prompt);
    _ZC_ReadOut(prompt);
}

// Takes back the last point, or cancels the prompt when there is none. In the first case exitCode
// is left alone, so the event loop goes on waiting for the replacement.
void _ZC_BackUp(PromptState* prompt) {
    prompt->snap.keyPointFlag = 0;
    ZC_HidePromptFeedback(prompt);
    if (prompt->pointCount == 0) {
        prompt->exitCode = ZC_PROMPT_CANCELLED;
        return;
    }
    ZC_HidePromptSegments(prompt);
    --prompt->pointCount;
    prompt->points.resize(static_cast<size_t>(prompt->pointCount));
    // With the count lowered, the current slot is the one of the removed point, and the pointer's
    // position overwrites it.
    _ZC_Current(prompt) = prompt->pointer;
    if (prompt->pointCount > 0) {
        const DidPair world = prompt->points.back();
        _ZC_SetLastAccepted(prompt, world, prompt->devicePoints[prompt->pointCount - 1]);
    }
    ZC_ShowPromptSegments(prompt);
    ZC_ShowPromptFeedback(prompt);
    _ZC_ShowText(prompt);
}

// Ends the prompt whatever the number of points; ZC_InteractivePrompt compares it with the minimum
// afterwards.
void _ZC_Finish(PromptState* prompt) {
    ZC_HidePromptFeedback(prompt);
    prompt->exitCode = ZC_PROMPT_FINISHED;
}

// Magnifier click: the view narrows by the magnifier's factor around the point.
void _ZC_MagnifyAt(PromptState* prompt) {
    WindowState* state = ZC_GetWindowState(prompt->window);
    DidPair centre{};
    ZC_DevicePointToUnits(prompt->window, ZC_UNITS_WORLD, &centre, _ZC_Current(prompt));
    ZI_WindowProperties* properties = nullptr;
    if (state && ZI_GetWindowProperties(prompt->window, &properties, ZI_WIN_PROP_VIEW_WIDTH) == ZI_OK && properties) {
        // A factor of 0 counts as 1, which avoids the division by zero and keeps the width. A view
        // 100 wide with a factor of 4 becomes 25 wide.
        const float factor = state->magnifier.factor != 0.0f ? state->magnifier.factor : 1.0f;
        float width = properties->viewWidth / factor;
        // The width has been computed into a local by now, so the properties can be released
        // before the view is changed.
        ZI_FreeWindowProperties(properties, ZI_WIN_PROP_VIEW_WIDTH);
        ZC_SetViewWidth(prompt->window, &width);
        ZC_SetViewCenter(prompt->window, &centre.x, &centre.y);
        ZC_InvalidateArea(prompt->window, 1, nullptr, nullptr);
    }
    // The click is used up by the view and yields no point. The prompt therefore reports failure
    // although the magnification was done.
    prompt->exitCode = ZC_PROMPT_CANCELLED;
}

void _ZC_AfterFirstPoint(PromptState* prompt);

// The one way by which a point enters the prompt. It acts on prompt->button: 2 takes a point back,
// 1 adds the current one, any other finishes. Adding sets exitCode to accepted, which leaves the
// event loop so that the next point starts with its own text.
void _ZC_Accept(PromptState* prompt) {
    if (prompt->button == 2) return _ZC_BackUp(prompt);
    if (prompt->button != 1) {
        ZC_HidePromptSegments(prompt);
        return _ZC_Finish(prompt);
    }
    if (prompt->promptType == ZC_PROMPT_MAGNIFIER) return _ZC_MagnifyAt(prompt);
    // A full prompt ignores further points; one more would leave _ZC_Current without a slot.
    if (prompt->pointCount >= prompt->maximumPoints) return;
    ZC_HidePromptFeedback(prompt);
    ZC_HidePromptSegments(prompt);
    // The two press times are shifted along. _ZC_Release measures how long the button was down
    // from pressTime, and _ZC_OnMotion uses the gap between both to recognise a quick second
    // press.
    prompt->previousPressTime = prompt->pressTime;
    prompt->pressTime = prompt->eventTime;
    // Set before _ZC_AfterFirstPoint, which may replace it with finished or cancelled for some
    // prompt types.
    prompt->exitCode = ZC_PROMPT_ACCEPTED;
    prompt->buttonHeld = 1;

    DidPair device = _ZC_Current(prompt), world;
    SnapWork& snap = prompt->snap;
    // A snap found for where the pointer was before it moved on does not supply this point.
    const bool snapHere = snap.mode != ZC_SNAP_NONE && prompt->snappedPointer.x == prompt->pointer.x &&
                          prompt->snappedPointer.y == prompt->pointer.y;
    // The flag marks a key point that was set on purpose and counts wherever the pointer is. A
    // live snap counts just where it was computed.
    if (snap.keyPointFlag || snapHere) {
        world = snap.keyPoint;
        device = ZC_PromptToDevice(prompt, world);
        if (snap.edgeAngle >= 0.0f) {
            // An edge has no sense of direction, so the angle is brought below 180: 225 and 45
            // both give 45. Later points get their direction from the segment itself.
            if (prompt->pointCount == 0)
                snap.segmentDirection = snap.edgeAngle >= 180.0f ? snap.edgeAngle - 180.0f : snap.edgeAngle;
            snap.edgeAngle = ZC_SNAP_NO_EDGE;
        }
    } else {
        world = ZC_PromptToWorld(prompt, device);
    }
    snap.keyPointFlag = 0;
    // Comes after the snap, so with Shift held even a snapped point is moved onto the constraint.
    if (_ZC_ShiftHeld(prompt)) _ZC_Constrain(prompt, &device, &world);
    // Direction and length of the segment just closed are left in the snap state. As for edges,
    // opposite directions are the same: 270 is stored as 90.
    if (prompt->pointCount >= 1) {
        const DidPair before = prompt->points.back();
        const float angle = ZC_AngleOfVector(world, before);
        snap.segmentDirection = angle >= 180.0f ? angle - 180.0f : angle;
        snap.segmentLength = std::hypot(world.x - before.x, world.y - before.y);
    }
    prompt->points.push_back(world);
    // The device slot is written at the old count and the count raised next; the other order would
    // leave a gap and put the point in the current slot.
    prompt->devicePoints[prompt->pointCount] = device;
    ++prompt->pointCount;
    _ZC_Current(prompt) = device;
    _ZC_SetLastAccepted(prompt, world, device);
    _ZC_AfterFirstPoint(prompt);
}

// What particular prompt types do once a point is stored. It may overwrite the accepted exit code
// and so end the prompt early.
void _ZC_AfterFirstPoint(PromptState* prompt) {
    if (prompt->promptType == ZC_PROMPT_SELECT && prompt->pointCount == 1) {
        // With the keyboard flag one point completes the selection. Otherwise the mark is set and
        // _ZC_OnMotion decides whether the press becomes a drag.
        if (prompt->flags & ZC_PROMPT_FLAG_KEYBOARD) prompt->exitCode = ZC_PROMPT_FINISHED;
        else g_prompts.selectDragMark = 1;
    } else if (prompt->promptType == ZC_PROMPT_DRAG_SELECTION && prompt->pointCount == 1) {
        prompt->cursorKind = 6;
        ZC_SetCursor(prompt->window, prompt->cursorKind);
        // Nothing in this system fills drag lists: without one there is nothing to drag.
        if (!prompt->callerData) prompt->exitCode = ZC_PROMPT_CANCELLED;
    } else if (prompt->promptType == ZC_PROMPT_MODEL_OBJECT) {
        ZC_PickModelObject(prompt->window, prompt);
    }
}

// Puts button and time where _ZC_Accept reads them. Keys and the stop event go through here too,
// posing as button 1 or 2.
void _ZC_AcceptWith(PromptState* prompt, int button, uint32_t time) {
    prompt->button = button;
    prompt->eventTime = time;
    _ZC_Accept(prompt);
}

// A click in a selection: one point, as if the press alone had been taken.
void _ZC_SelectAtOnePoint(PromptState* prompt) {
    // _ZC_Accept would record the release as another press. With presses at 200 and 1000 and a
    // release at 1080 the times would become 1000 and 1080; restoring them keeps 200 and 1000 for
    // the next comparison.
    const uint32_t pressTime = prompt->pressTime, previousPressTime = prompt->previousPressTime;
    _ZC_Accept(prompt);
    prompt->pressTime = pressTime;
    prompt->previousPressTime = previousPressTime;
    // The release has added a second point next to the first. It is dropped, so the caller sees a
    // single point and not a tiny box.
    if (prompt->pointCount > 1) {
        --prompt->pointCount;
        prompt->points.resize(static_cast<size_t>(prompt->pointCount));
    }
    prompt->exitCode = ZC_PROMPT_FINISHED;
}

// Decides what letting go of the button means. A sketch takes its last point and ends. After a
// long hold, a pointer that has moved gives another point, so press, drag and release enter two. A
// short click adds nothing, as its press already did, except that it completes a selection.
void _ZC_Release(PromptState* prompt) {
    if (prompt->button != 1) return void(prompt->buttonHeld = 0);
    if (prompt->promptType == ZC_PROMPT_SKETCH) {
        _ZC_Accept(prompt);
        ZC_HidePromptFeedback(prompt);
        prompt->exitCode = ZC_PROMPT_FINISHED;
    } else if (prompt->eventTime - prompt->pressTime > ZC_CLICK_MS) {
        // For a long hold the current slot is compared with the last accepted point. If they are
        // equal, the button was held in place and no duplicate point is taken.
        const DidPair current = _ZC_Current(prompt);
        const bool moved = current.x != prompt->lastDevice.x || current.y != prompt->lastDevice.y;
        if (prompt->pointCount == 0 || moved) _ZC_Accept(prompt);
        else if (prompt->promptType == ZC_PROMPT_SELECT) _ZC_SelectAtOnePoint(prompt);
    } else if (prompt->promptType == ZC_PROMPT_SELECT) {
        _ZC_SelectAtOnePoint(prompt);
    }
    prompt->buttonHeld = 0;
}

// Constrained angle when Shift comes down: along a snapped edge, else the pointer's direction
// from the last accepted point rounded to the window's rotation increment.
void _ZC_TakeConstrainedAngle(PromptState* prompt) {
    SnapWork& snap = prompt->snap;
    float angle = 0.0f;
    if (snap.mode == ZC_SNAP_PARALLEL) {
        angle = snap.edgeAngle;
    } else if (snap.mode == ZC_SNAP_PERPENDICULAR) {
        // Square to the edge: one at 30 degrees gives 120.
        angle = snap.edgeAngle + 90.0f;
    } else if (snap.mode == ZC_SNAP_MIDPOINT || snap.mode == ZC_SNAP_TOUCH) {
        // The constraint line is to start at the snapped point, so that point takes the place of
        // the last accepted one while Shift is down. The real one is first saved in g_prompts,
        // from where _ZC_TakeFlags restores it.
        snap.segmentDirection = snap.edgeAngle;
        angle = snap.edgeAngle;
        g_prompts.lastWorld = prompt->lastWorld;
        g_prompts.lastDevice = prompt->lastDevice;
        prompt->lastWorld = snap.keyPoint;
        prompt->lastDevice = ZC_PromptToDevice(prompt, snap.keyPoint);
        if (snap.edgeLength > 0.0f) snap.segmentLength = snap.edgeLength;
    } else {
        WindowState* state = ZC_GetWindowState(prompt->window);
        const DidPair pointer = ZC_PromptToWorld(prompt, prompt->pointer);
        // Measured from the window's base angle. With a base of 0 and an increment of 45, a
        // pointer at 50 degrees gives 50 / 45 = 1.1, rounded to 1, hence 45.
        angle = ZC_AngleOfVector(pointer, prompt->lastWorld) - (state ? state->baseAngle : 0.0f);
        const float step = state ? state->rotationIncrement : 45.0f;
        // An increment of practically zero means no rounding and would otherwise be a division by
        // zero.
        if (std::fabs(step) > 0.1f) angle = std::round(angle / step) * step;
    }
    snap.constrainedAngle = angle;
    prompt->constraint.angle = angle;
}

// The flags of a new event; Shift coming or going redraws what depends on it.
void _ZC_TakeFlags(PromptState* prompt, const ToolkitEvent& event) {
    const int32_t before = prompt->flags;
    int32_t after = before;
    // Entering the window takes up the flags kept in previousFlags and ignores the event's
    // modifiers. Any other event first saves the current flags there and then builds new ones from
    // the base, so further bits such as the double-click one are dropped.
    if (event.type == EVS_ENTER) {
        after = prompt->previousFlags;
    } else {
        prompt->previousFlags = before;
        after = ZC_PROMPT_FLAG_BASE;
        if (event.modifiers & EVS_MOD_CONTROL) after |= ZC_PROMPT_FLAG_CONTROL;
        if (event.modifiers & EVS_MOD_SHIFT) after |= ZC_PROMPT_FLAG_SHIFT;
    }
    const bool shiftBefore = before & ZC_PROMPT_FLAG_SHIFT, shiftAfter = after & ZC_PROMPT_FLAG_SHIFT;
    if (shiftBefore == shiftAfter) return void(prompt->flags = after);
    // The feedback depends on Shift, so it is removed under the old flags and drawn again under
    // the new ones.
    ZC_HidePromptFeedback(prompt);
    prompt->flags = after;
    if (shiftAfter) {
        _ZC_TakeConstrainedAngle(prompt);
        // A prompt whose cursor is hidden shows one while Shift constrains it; the release below
        // sets the prompt's own kind again.
        if (prompt->cursorKind == ZC_CURSOR_HIDDEN && prompt->constraint.callback) ZC_SetCursor(prompt->window, 0);
    } else {
        ZC_SetCursor(prompt->window, prompt->cursorKind);
        // Undoes the replacement of the last accepted point that a midpoint or touch snap made
        // when Shift came down.
        prompt->lastWorld = g_prompts.lastWorld;
        prompt->lastDevice = g_prompts.lastDevice;
    }
    ZC_ShowPromptFeedback(prompt);
}

// Tests the left and top edge alone, against 0,0 when there is no locator. _ZC_NOWHERE is
// therefore outside once ZC_PromptInit has set the locator to 0,0.
bool _ZC_Outside(const PromptState* prompt, int x, int y) {
    const int left = prompt->locator ? prompt->locator->x : 0, top = prompt->locator ? prompt->locator->y : 0;
    return x < left || y < top;
}

void _ZC_TurnIntoDrag(PromptState* prompt);

void _ZC_OnMotion(PromptState* prompt, const ToolkitEvent& event, bool outside) {
    prompt->pointer = {static_cast<float>(event.x), static_cast<float>(event.y)};
    // The feedback follows the pointer even outside; the return below merely prevents points and
    // drags from starting there.
    _ZC_Move(prompt);
    if (outside) return;
    // A sketch takes a point at each motion with the button down, until its maximum is reached.
    if (prompt->promptType == ZC_PROMPT_SKETCH && prompt->buttonHeld) {
        _ZC_AcceptWith(prompt, 1, event.time);
        return;
    }
    if (prompt->promptType == ZC_PROMPT_SELECT && prompt->pointCount == 1 && g_prompts.selectDragMark) {
        const DidPair first = prompt->devicePoints[0];
        if (std::fabs(prompt->pointer.x - first.x) > _ZC_SELECT_SLACK_PIXELS ||
            std::fabs(prompt->pointer.y - first.y) > _ZC_SELECT_SLACK_PIXELS) {
            // Cleared before the test, so one press gets one chance to become a drag. If the
            // selection refuses, further motion goes on as an ordinary selection.
            g_prompts.selectDragMark = 0;
            // A quick second press is excluded so that a double click with a slight movement does
            // not drag. With Shift down the press remains a selection.
            if (!_ZC_ShiftHeld(prompt) && prompt->pressTime - prompt->previousPressTime > ZC_CLICK_MS &&
                ZC_SelectObjects(prompt->window, prompt) == 1)
                _ZC_TurnIntoDrag(prompt);
        }
    }
}

// A press on a selected object that moves on: the selection is dragged instead.
void _ZC_TurnIntoDrag(PromptState* prompt) {
    // Changes the running prompt in place. The point of the press stays as the first one and
    // serves as the drag's origin, so one more point, the destination, completes it.
    ZC_HidePromptFeedback(prompt);
    const int selected = ZC_CountSelectedObjects(prompt->window);
    // With nothing selected the prompt is left as it was, and the feedback just hidden is put
    // back.
    if (selected <= 0) return ZC_ShowPromptFeedback(prompt);
    ZC_ShowMessage(prompt->window, "# object& selected", &selected, 1);
    prompt->promptType = ZC_PROMPT_DRAG_SELECTION;
    prompt->units = ZC_UNITS_SHEET;
    // Has to follow the change of type, so that the feedback installed is that of a drag and not
    // of a selection.
    ZC_InstallPromptFeedback(prompt);
    prompt->constraint.callback = ZC_ConstrainToAngle;
    prompt->snapAllowed = 1;
    prompt->cursorKind = 6;
    ZC_SetCursor(prompt->window, prompt->cursorKind);
    ZC_SnapPoint(prompt);
    ZC_ShowPromptFeedback(prompt);
}

void _ZC_OnEnter(PromptState* prompt, const ToolkitEvent& event) {
    ZC_SetCursor(prompt->window, prompt->cursorKind);
    ZC_RecomputeDragList(prompt);
    // The pointer is taken from the event only after a leave, which had set it to nowhere. The
    // segments are shown in either case.
    if (prompt->pointerGone) {
        prompt->pointerGone = 0;
        prompt->pointer = {static_cast<float>(event.x), static_cast<float>(event.y)};
        _ZC_Current(prompt) = prompt->pointer;
        ZC_ShowPromptFeedback(prompt);
    }
    ZC_ShowPromptSegments(prompt);
}

// Takes the prompt's drawing off the window but keeps the accepted points, so _ZC_OnEnter can
// resume. With the pointer at nowhere, _ZC_HandleEvent ignores key presses until the pointer is
// back.
void _ZC_OnLeave(PromptState* prompt) {
    ZC_KeepDragListWorld(prompt);
    AppHook_LocatorInit(prompt);
    ZC_HidePromptFeedback(prompt);
    ZC_HidePromptSegments(prompt);
    AppHook_ShowMessageLine(prompt->window, "");
    prompt->snap.mode = ZC_SNAP_NONE;
    prompt->pointer = _ZC_NOWHERE;
    _ZC_Current(prompt) = _ZC_NOWHERE;
    prompt->pointerGone = 1;
}

void _ZC_OnKey(PromptState* prompt, const ToolkitEvent& event) {
    prompt->eventTime = event.time;
    prompt->arrowMoved = 0;
    switch (ZC_HandlePromptKey(prompt->window, prompt, &event)) {
    case ZC_KEY_POINT:
        _ZC_AcceptWith(prompt, 1, event.time);
        // _ZC_Accept can return before it clears the flag, for instance when the prompt is full. A
        // flag left set would make the next click take the old key point.
        prompt->snap.keyPointFlag = 0;
        break;
    case ZC_KEY_BACK_UP: _ZC_AcceptWith(prompt, 2, event.time); break;
    case ZC_KEY_FINISH:
        ZC_HidePromptSegments(prompt);
        _ZC_Finish(prompt);
        break;
    // Remembered for the key's release, which would otherwise call _ZC_Move and throw the point
    // back from the arrow's position to the pointer.
    case ZC_KEY_MOVED: prompt->arrowMoved = 1; break;
    case ZC_KEY_DONE: break;
    default: _ZC_Move(prompt); break;
    }
}

// Takes the current position exactly as it stands. The key point flag overrides a live snap, the
// edge values are cleared and the base flags switch off Shift.
void _ZC_OnStopped(PromptState* prompt, const ToolkitEvent& event) {
    prompt->snap.keyPoint = ZC_PromptToWorld(prompt, _ZC_Current(prompt));
    prompt->snap.keyPointFlag = 1;
    prompt->snap.edgeAngle = ZC_SNAP_NO_EDGE;
    prompt->snap.edgeLength = ZC_SNAP_NO_EDGE;
    prompt->flags = ZC_PROMPT_FLAG_BASE;
    _ZC_AcceptWith(prompt, 1, event.time);
    // Accepting marks the button as held, but no release belongs to this event.
    prompt->buttonHeld = 0;
}

// One event of the loop; false when the loop must stop waiting (nothing left to wait on).
bool _ZC_HandleEvent(PromptState* prompt, const ToolkitEvent& event) {
    const bool outside = _ZC_Outside(prompt, event.x, event.y);
    switch (event.type) {
    case EVS_ABORT: prompt->exitCode = ZC_PROMPT_ABORTED; break;
    case EVS_MOTION: _ZC_OnMotion(prompt, event, outside); break;
    case EVS_BUTTON_PRESS:
        if (!outside) _ZC_AcceptWith(prompt, event.button, event.time);
        break;
    case EVS_BUTTON_RELEASE:
        if (!outside && prompt->buttonHeld) {
            prompt->button = event.button;
            prompt->eventTime = event.time;
            _ZC_Release(prompt);
        }
        break;
    case EVS_KEY_PRESS:
        // Keys are judged by the last known pointer position and not by the coordinates of the key
        // event.
        if (!_ZC_Outside(prompt, static_cast<int>(prompt->pointer.x), static_cast<int>(prompt->pointer.y)))
            _ZC_OnKey(prompt, event);
        break;
    case EVS_KEY_RELEASE:
        if (prompt->arrowMoved) prompt->arrowMoved = 0;
        else _ZC_Move(prompt);
        break;
    case EVS_ENTER: _ZC_OnEnter(prompt, event); break;
    case EVS_LEAVE: _ZC_OnLeave(prompt); break;
    case EVS_DOUBLE_CLICK:
        if (!outside) {
            _ZC_AcceptWith(prompt, event.button, event.time);
            prompt->flags |= ZC_PROMPT_FLAG_DOUBLE;
            // The second press counts as a point before the prompt finishes. A cancellation, such
            // as backing up with no points, must not be turned into a finish.
            if (prompt->exitCode != ZC_PROMPT_CANCELLED) _ZC_Finish(prompt);
        }
        break;
    case EVS_STOPPED: _ZC_OnStopped(prompt, event); break;
    default:
        // A wait with nothing to wait on (no source, the quit) would come back at once forever.
        prompt->exitCode = ZC_PROMPT_ABORTED;
        return false;
    }
    return true;
}

void _ZC_EventLoop(PromptState* prompt, EventSource* source) {
    prompt->flags = ZC_PROMPT_FLAG_BASE;
    // The modifiers are read afresh for each point, since Shift may have been pressed before this
    // loop received any event.
    const int modifiers = EVS_Modifiers(source);
    if (modifiers & EVS_MOD_CONTROL) prompt->flags |= ZC_PROMPT_FLAG_CONTROL;
    if (modifiers & EVS_MOD_SHIFT) {
        ZC_HidePromptFeedback(prompt);
        prompt->flags |= ZC_PROMPT_FLAG_SHIFT;
        if (prompt->cursorKind == ZC_CURSOR_HIDDEN && prompt->constraint.callback) ZC_SetCursor(prompt->window, 0);
        ZC_ShowPromptFeedback(prompt);
    }
    // The world position is the lasting one. Its device position is computed again because the
    // view may have changed since the point was accepted.
    prompt->lastDevice = ZC_PromptToDevice(prompt, prompt->lastWorld);
    while (prompt->exitCode == ZC_PROMPT_RUNNING) {
        // Snapping waits until no input is pending, so a queue of motions is worked off first.
        // snappedPointer records where the snap was made, and _ZC_Accept rejects the snap if the
        // pointer has moved on since.
        if (!AppHook_InputPending()) {
            ZC_LiveSnap(prompt);
            prompt->snappedPointer = prompt->pointer;
        }
        ToolkitEvent event{};
        // A failed wait is treated as an event of no kind, which _ZC_HandleEvent answers by
        // aborting the prompt.
        if (EVS_NextEvent(source, EVS_OWN_WINDOW_MASK, EVS_OTHER_WINDOW_MASK, EVS_BACKGROUND_MASK, &event) != EVS_OK)
            event.type = EVS_NONE;
        _ZC_TakeFlags(prompt, event);
        // Input from the link ends the magnifier: as it holds no points, button 2 backs up into a
        // cancellation.
        if (prompt->promptType == ZC_PROMPT_MAGNIFIER && CommandHook_LinkInputPending(prompt->window) == 1) {
            _ZC_AcceptWith(prompt, 2, event.time);
            break;
        }
        // An abort asked for meanwhile wins over whatever the event was.
        if (prompt->exitCode == ZC_PROMPT_ABORTED) break;
        if (!_ZC_HandleEvent(prompt, event)) break;
    }
}

// One point of the prompt: the exit code of the step.
int _ZC_OnePoint(PromptState* prompt, EventSource* source) {
    prompt->exitCode = ZC_PROMPT_RUNNING;
    ZC_ShowPromptSegments(prompt);
    DidPair& current = _ZC_Current(prompt);
    const LocatorHolder* holder = prompt->locator;
    // The feedback appears at once if the pointer is already strictly inside the locator's area.
    // Otherwise the slot is nowhere until the first event brings a position.
    const bool inside = holder && prompt->pointer.x > holder->x && prompt->pointer.y > holder->y &&
                        prompt->pointer.x < prompt->locatorMaximum.x && prompt->pointer.y < prompt->locatorMaximum.y;
    current = inside ? prompt->pointer : _ZC_NOWHERE;
    if (inside) {
        ZC_ShowPromptFeedback(prompt);
        _ZC_ReadOut(prompt);
    }
    _ZC_EventLoop(prompt, source);
    if (prompt->exitCode == ZC_PROMPT_ACCEPTED && prompt->pointCount > 1 && prompt->promptType == ZC_PROMPT_POLYLINE) {
        const DidPair a = prompt->devicePoints[prompt->pointCount - 2], b = prompt->devicePoints[prompt->pointCount - 1];
        // Points at 100,50 and 102,51 differ by 2 and 1, both under 2.5, so the second is removed
        // and the line ends. At 103,50 the line would go on.
        if (std::fabs(a.x - b.x) < _ZC_SAME_SPOT_PIXELS && std::fabs(a.y - b.y) < _ZC_SAME_SPOT_PIXELS) {
            // A second click on the same spot ends the polyline.
            ZC_HidePromptSegments(prompt);
            --prompt->pointCount;
            prompt->points.resize(static_cast<size_t>(prompt->pointCount));
            prompt->exitCode = ZC_PROMPT_FINISHED;
        }
    }
    if (prompt->readout == 1) AppHook_ShowMessageLine(prompt->window, "");
    return prompt->exitCode;
}

void _ZC_CopyToCaller(PromptState* prompt) {
    if (!prompt->callerPoints) return;
    // A smaller array gets the first points that fit and no error; the full number remains in
    // pointCount.
    const size_t count = std::min(prompt->points.size(), prompt->callerCapacity);
    std::copy_n(prompt->points.begin(), count, prompt->callerPoints);
}

}  // namespace

// Prepares a prompt without starting it; ZC_GetPoints does that. worldPoints is kept as a pointer
// and written when the prompt ends, so the array must live until then.
int ZC_SetupPrompt(PromptState* prompt, int kind, DidPair* worldPoints, size_t capacity, void* callerData) {
    if (!prompt) return 0;
    prompt->points.clear();
    prompt->callerPoints = worldPoints;
    prompt->callerCapacity = worldPoints ? capacity : 0;
    prompt->callerData = callerData;
    prompt->snapAllowed = 1;
    prompt->texts.clear();
    // An unknown kind leaves the texts empty, and ZC_GetPoints refuses to prompt without texts.
    if (kind < 0 || kind >= ZC_REQUEST_KINDS) {
        std::printf("[ZC_SetupPrompt] Unknown type in ZC_SetupPrompt [%d]\n", kind);
        return 0;
    }
    const RequestRow& row = kRequests[kind];
    for (const char* text : row.texts)
        if (text) prompt->texts.emplace_back(text);
    prompt->optionName = "xy";
    prompt->optionMinimum = 1;
    prompt->lastTextIndex = static_cast<int32_t>(prompt->texts.size()) - 1;
    prompt->promptType = row.type;
    prompt->cursorKind = row.cursor;
    prompt->minimumPoints = row.minimum;
    prompt->maximumPoints = row.maximum;
    // The caller's room limits the prompt: a polyline with an array for 50 points ends at 50
    // instead of 10000.
    if (worldPoints) prompt->maximumPoints = static_cast<int32_t>(std::min<size_t>(row.maximum, capacity));
    prompt->units = row.units;
    prompt->snapAllowed = row.snap;
    prompt->constraint.callback = _ZC_ConstraintCallback(row.constraint);
    prompt->constraint.restoresCursor = 1;
    return 1;
}

// Brackets a command that may prompt several times. The companion is stopped once here, so the
// single prompts in between find it off and do not stop and restart it themselves.
int ZC_SetInteractiveMode(ZI_Window* window, int begin) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    if (begin) {
        g_prompts.savedCompanion = ZC_IsStdinCompanionOn();
        if (g_prompts.savedCompanion) AppHook_SuspendCompanion();
        ZC_SetStdinCompanionOn(0);
        // While this mark is set, ZC_EndPrompt leaves the cursor alone, and it does not fall back
        // to normal between two prompts of a command.
        state->prompt.commandMark = 1;
    } else {
        ZC_SetStdinCompanionOn(g_prompts.savedCompanion);
        if (g_prompts.savedCompanion) ZC_StartStdinCompanion(window);
        ZC_SetCursor(window, ZC_CURSOR_NORMAL);
        state->prompt.commandMark = 0;
    }
    return 1;
}

// Points given as arguments take precedence over asking. Returns 1 when at least the minimum was
// obtained. ZC_SetupPrompt must have run for this window's prompt, since limits, texts and option
// name come from there.
int ZC_GetPoints(ZI_Window* window, int* argumentCount, char** arguments) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    PromptState* prompt = &state->prompt;
    prompt->pointCount = 0;
    prompt->points.clear();
    bool fromArguments = false;
    while (argumentCount && arguments && *argumentCount > 0 && prompt->pointCount < prompt->maximumPoints) {
        float x = 0.0f, y = 0.0f;
        const int found = OPT_GetPair("%f", prompt->optionName.c_str(), prompt->optionMinimum, &x, &y, argumentCount,
                                      arguments);
        if (found == 0) break;
        fromArguments = true;
        if (found < 0) break;  // values that are not numbers: the points stop there
        prompt->points.push_back({x, y});
        ++prompt->pointCount;
    }
    if (fromArguments) {
        _ZC_CopyToCaller(prompt);
        if (ZC_GetCommandSource() == ZC_SOURCE_MENU) ZC_SetCommandSource(ZC_SOURCE_STARTUP);
        // Arguments that supply too few points fail and do not lead to a prompt for the rest: one
        // pair for a line, which needs two, returns 0.
        return prompt->pointCount >= prompt->minimumPoints ? 1 : 0;
    }
    if (prompt->texts.empty()) return 0;
    return ZC_InteractivePrompt(window);
}

int ZC_PromptInit(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    PromptState* prompt = &state->prompt;
    // devicePoints is filled below and emptied by ZC_EndPrompt, so a filled one means that a
    // prompt is still running in this window. A nested call is refused before it changes anything.
    if (!prompt->devicePoints.empty()) {
        std::fprintf(stderr, "[ZC_PromptInit] *** Re-entrant call!***\n");
        return 0;
    }
    if (prompt->promptType < 0 || prompt->promptType >= ZC_PROMPT_TYPES) {
        // Nothing is taken for a prompt that cannot run, so later prompts are not refused.
        std::fprintf(stderr, "[ZC_PromptInit] unknown type (%d)\n", prompt->promptType);
        return 0;
    }
    // One slot more than the maximum, for the point being placed. Even a maximum of 0 gives a
    // slot, so the vector still marks the prompt as running.
    prompt->devicePoints.assign(static_cast<size_t>(std::max(prompt->maximumPoints, 0)) + 1, _ZC_NOWHERE);
    prompt->window = window;
    prompt->points.clear();
    prompt->pointCount = 0;
    prompt->button = 0;
    prompt->buttonHeld = 0;
    prompt->flags = ZC_PROMPT_FLAG_BASE;
    prompt->previousFlags = ZC_PROMPT_FLAG_BASE;
    prompt->exitCode = ZC_PROMPT_RUNNING;
    prompt->feedbackShown = 0;
    prompt->segmentsShown = 0;
    prompt->pointerGone = 0;
    prompt->arrowMoved = 0;
    prompt->constraint.angle = 0.0f;
    prompt->readout = (prompt->promptType == ZC_PROMPT_SELECT || prompt->promptType == ZC_PROMPT_MODEL_OBJECT)
                          ? 0
                          : ZC_GetReadoutPreference();
    SnapWork& snap = prompt->snap;
    snap.keyPointFlag = 0;
    snap.constrainedAngle = 0.0f;
    snap.active = 0;
    snap.bestDistance = _ZC_NO_SNAP_DISTANCE;
    snap.mode = ZC_SNAP_NONE;
    // The last point of an earlier prompt stays in lastWorld, so snapping can refer to it before
    // this prompt has a point of its own.
    snap.lastAccepted = prompt->lastWorld;
    AppHook_LocatorBegin(prompt);
    if (prompt->locator) {
        prompt->locator->x = 0;
        prompt->locator->y = 0;
    }
    prompt->pointer = prompt->firstDevice;
    ZC_InstallPromptFeedback(prompt);
    // The marker drawn and taken away again starts its messages afresh.
    ZC_ShowSnapMarker(prompt);
    ZC_ShowSnapMarker(prompt);
    // A crosshair drawn as feedback takes the place of the cursor, unless the preference asks for
    // both.
    if (!ZC_GetPointerWithCrosshair() && prompt->crosshairFeedback) prompt->cursorKind = ZC_CURSOR_HIDDEN;
    ZC_SetCursor(window, prompt->cursorKind);
    ZC_ResetArrowStep();
    return 1;
}

// Takes down what ZC_PromptInit set up and does nothing when no prompt is running. points and
// pointCount are kept, because ZC_InteractivePrompt reads the result from them afterwards.
void ZC_EndPrompt(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || state->prompt.devicePoints.empty()) return;
    PromptState* prompt = &state->prompt;
    ZC_HidePromptFeedback(prompt);
    ZC_HidePromptSegments(prompt);
    // The call toggles the marker, so it is made just when one is showing; otherwise it would draw
    // one.
    if (prompt->snap.markerShown) ZC_ShowSnapMarker(prompt);
    if (!prompt->commandMark) ZC_SetCursor(window, ZC_CURSOR_NORMAL);
    AppHook_ShowMessageLine(window, "");
    AppHook_LocatorEnd(prompt);
    // Comes after the hiding above, which may still need the device points, and opens the window
    // for the next prompt.
    prompt->devicePoints.clear();
    prompt->devicePoints.shrink_to_fit();
    prompt->dragWorld.clear();
}

// Runs a whole prompt and returns when it is over: 1 with enough points, 0 when it was refused,
// aborted, cancelled or finished too early.
int ZC_InteractivePrompt(ZI_Window* window) {
    if (!ZC_PromptInit(window)) return 0;
    WindowState* state = ZC_GetWindowState(window);
    PromptState* prompt = &state->prompt;
    EventSource* source = state->eventSource;
    EvsFilterFunction oldOther = nullptr, oldBackground = nullptr;
    void *oldOtherData = nullptr, *oldBackgroundData = nullptr;
    if (source) {
        EVS_SwapOtherWindowFilter(source, AppHook_InputMessageFilter, prompt, &oldOther, &oldOtherData);
        EVS_SwapBackgroundFilter(source, AppHook_InputFilterTest, prompt, &oldBackground, &oldBackgroundData);
    }
    // Events handled during the prompt may destroy the source. The serial lets EVS_IsAlive tell
    // below whether the filters can still be put back.
    const uint64_t serial = source ? source->serial : 0;
    if (ZC_IsStdinCompanionOn()) AppHook_SuspendCompanion();

    int step = ZC_PROMPT_ACCEPTED;
    // One pass per point. Any result other than accepted ends the prompt, as does reaching the
    // maximum.
    do {
        _ZC_ShowText(prompt);
        step = _ZC_OnePoint(prompt, source);
    } while (step == ZC_PROMPT_ACCEPTED && prompt->pointCount < prompt->maximumPoints);

    AppHook_StatusText(window, nullptr);
    ZC_EndPrompt(window);
    const bool success = prompt->pointCount >= prompt->minimumPoints && step != ZC_PROMPT_RUNNING &&
                         step != ZC_PROMPT_ABORTED && step != ZC_PROMPT_CANCELLED;
    // The points are remembered in the window for later use, at most ZC_PROMPT_MAX_POINTS of them.
    // Selections and picked model objects do not replace the ones kept.
    if (success && prompt->promptType != ZC_PROMPT_SELECT && prompt->promptType != ZC_PROMPT_MODEL_OBJECT) {
        const size_t kept = std::min(prompt->points.size(), ZC_PROMPT_MAX_POINTS);
        state->lastPoints.assign(prompt->points.begin(), prompt->points.begin() + static_cast<long>(kept));
    }
    // Done after a failure as well, so the caller must go by the return value and not by what is
    // in its array.
    _ZC_CopyToCaller(prompt);
    if (source && EVS_IsAlive(source, serial)) {
        // The filters were given this prompt as their data, so the former ones must return before
        // the source serves other input.
        EVS_SwapOtherWindowFilter(source, oldOther, oldOtherData, nullptr, nullptr);
        EVS_SwapBackgroundFilter(source, oldBackground, oldBackgroundData, nullptr, nullptr);
    }
    if (ZC_IsStdinCompanionOn()) ZC_StartStdinCompanion(window);
    return success ? 1 : 0;
}

// Forgets earlier points, press times and segment, so the next prompt has nothing to refer back
// to. Returns 1 even when the window has no state.
int ZC_ResetPromptPoints(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 1;
    PromptState& prompt = state->prompt;
    prompt.lastWorldPoint = DidPair{};
    prompt.lastWorld = DidPair{};
    prompt.lastDevice = DidPair{};
    prompt.hasPrevious = 0;
    g_prompts.lastWorld = DidPair{};
    g_prompts.lastDevice = DidPair{};
    prompt.pressTime = 0;
    prompt.previousPressTime = 0;
    prompt.snap.segmentDirection = ZC_SNAP_NO_SEGMENT;
    prompt.snap.edgeAngle = ZC_SNAP_NO_EDGE;
    prompt.snap.edgeLength = ZC_SNAP_NO_EDGE;
    prompt.snap.segmentLength = _ZC_NO_SEGMENT_LENGTH;
    return 1;
}

void ZC_AbortPrompt(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    // Just leaves a mark. _ZC_EventLoop sees it after its current wait and stops before that event
    // is handled.
    if (state) state->prompt.exitCode = ZC_PROMPT_ABORTED;
}

DidPair ZC_LastPromptWorldPoint() { return g_prompts.lastWorld; }
// Changes the process-wide copy and not the lastWorld of any window's prompt; a prompt takes it
// over when Shift is released.
void ZC_SetLastPromptPoint(DidPair world, DidPair device) {
    g_prompts.lastWorld = world;
    g_prompts.lastDevice = device;
}
