/*
 * Makes polylines, circles, texts and callouts in the active object of an edit window, and holds
 * the frame in which the add commands run. Each maker takes the same path: find the target, copy
 * the attributes, fill a data record, have the toolkit create the object, then pass it to
 * _ZC_Finish. A command first calls ZC_BeginAddCommand, since the prompt, the accepted points and
 * the typed text are reached through the window and state that it puts in the frame. An
 * interactive mode begun by ZC_BeginAddPrompt lasts until ZC_EndAddCommand. Typing in place shows
 * a temporary text object for each key and removes it before the key is handled.
 */
#include "commands/handlers/ZC_AddObjects.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "commands/api/ZC_ApiLinks.h"
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"
#include "foundation/OPT_Option.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Undo.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/menus/ZC_Redraw.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/select/ZC_Select.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr int kDrawErrorIcon = 2;
// These codes are compared with the first byte of what AppHook_ModalKeyInput returns. A key with
// another nonzero first byte is taken as text to append.
constexpr uint8_t kKeyAccept = 10;
constexpr uint8_t kKeyCancel = 1;
constexpr uint8_t kKeyIgnore = 2;
constexpr uint8_t kKeyBackspace = 8;
constexpr float kCalloutTextGap = 0.3f;   // text heights between the leader's end and the text

// The attribute copies one object is made with, freed on every path.
struct _ZC_Attributes {
    LineAttributes* line = nullptr;
    FillAttributes* fill = nullptr;
    TextAttributes* text = nullptr;
    CalloutAttributes* callout = nullptr;
    // Needed because declaring the copy constructor, even as deleted, suppresses the implicit
    // default one.
    _ZC_Attributes() = default;
    // The destructor frees the pointers, so a copy would free the same records twice.
    _ZC_Attributes(const _ZC_Attributes&) = delete;
    _ZC_Attributes& operator=(const _ZC_Attributes&) = delete;
    ~_ZC_Attributes() {
        DID_Free(line, __FILE__, __LINE__);
        DID_Free(fill, __FILE__, __LINE__);
        DID_Free(callout, __FILE__, __LINE__);
        // Text attributes have a release call of their own; _ZC_TakeAttributes releases the
        // current text with the same arguments.
        if (text) DID_FreeTextAttributes(text, 0x1, 1);
    }
};

// The redline colour by its name: the sheet's, else the window's, else defined in the sheet.
ColorEntry* _ZC_RedlineColour(ZI_Sheet* sheet) {
    RedlineAttributes* redline = nullptr;
    ZC_GetRedlineAttributes(nullptr, &redline);
    // A redline record without a colour name counts as no record: its red, green and blue are then
    // ignored too, and "red" is looked up, or defined as 255, 0, 0.
    const bool named = redline && !redline->colourName.empty();
    const std::string name = named ? redline->colourName : "red";
    ColorEntry* colour = nullptr;
    if (ZI_LookupColor(sheet, name.c_str(), &colour) == ZI_OK && colour) return colour;
    ZI_Window* window = nullptr;
    if (ZI_GetObjectWindow(sheet, &window) == ZI_OK && window && ZI_LookupColor(window, name.c_str(), &colour) == ZI_OK)
        return colour;
    const int32_t rgb[3] = {named ? redline->red : 255, named ? redline->green : 0, named ? redline->blue : 0};
    // The definition answers just a status, so the entry is fetched by a second lookup. A null
    // result here makes _ZC_TakeAttributes keep the colours of the fixed defaults.
    if (ZI_DefineColor(sheet, name.c_str(), rgb) != ZI_OK) return nullptr;
    return ZI_LookupColor(sheet, name.c_str(), &colour) == ZI_OK ? colour : nullptr;
}

// The window's attributes for a new object: the defaults of the default properties sheet, or in
// redline windows the fixed defaults with the current line width and text height, in the
// redline colour.
bool _ZC_TakeAttributes(const WindowState* state, ZI_Sheet* sheet, _ZC_Attributes* a) {
    if (!ZC_IsRedlineKind(state->kind)) {
        // The chain stops at the first failure. What was fetched until then already hangs in the
        // caller's _ZC_Attributes and is freed with it.
        return ZI_GetLineAttributes(nullptr, &a->line) == ZI_OK && ZI_GetFillAttributes(nullptr, &a->fill) == ZI_OK &&
               ZI_GetTextAttributes(nullptr, &a->text, DID_TEXT_ALL) == ZI_OK &&
               ZI_GetCalloutAttributes(nullptr, &a->callout) == ZI_OK;
    }
    // These two copies serve just to carry over the line width and the text height. They are not
    // part of the result, so they are freed below whether or not the fixed defaults could be read.
    LineAttributes* currentLine = nullptr;
    TextAttributes* currentText = nullptr;
    const bool current = ZI_GetLineAttributes(nullptr, &currentLine) == ZI_OK &&
                         ZI_GetTextAttributes(nullptr, &currentText, DID_TEXT_ALL) == ZI_OK;
    const bool fixed = current && ZI_GetDefaultAttributes(&a->line, &a->fill, &a->text) == ZI_OK &&
                       ZI_GetCalloutAttributes(nullptr, &a->callout) == ZI_OK;
    if (fixed) {
        a->line->lineWidth = currentLine->lineWidth;
        a->text->characterHeight = currentText->characterHeight;
        // One entry colours both lines and text. The fill attributes stay as the fixed defaults
        // have them.
        if (ColorEntry* colour = _ZC_RedlineColour(sheet)) a->line->lineColor = a->text->textColor = colour;
    }
    DID_Free(currentLine, __FILE__, __LINE__);
    if (currentText) DID_FreeTextAttributes(currentText, 0x1, 1);
    return fixed;
}

// The container, its sheet and the group of a new object; false when any is missing.
struct _ZC_Target {
    WindowState* state = nullptr;
    void* container = nullptr;
    ZI_Sheet* sheet = nullptr;
    ZI_Group* group = nullptr;
};
bool _ZC_FindTarget(ZI_Window* window, const char* groupName, _ZC_Target* target) {
    target->state = ZC_GetWindowState(window);
    if (!target->state || !target->state->device) return false;
    // A redline window must have its redline state before anything is added to it; other kinds of
    // window are not asked for one.
    if (ZC_IsRedlineKind(target->state->kind) && !target->state->redlineState) return false;
    if (!ZC_GetActiveObject(window, &target->container) || !target->container) return false;
    if (ZI_GetObjectSheet(target->container, &target->sheet) != ZI_OK || !target->sheet) return false;
    // Success means that the lookup answered 1. The group pointer itself is tested again in
    // _ZC_Finish, which leaves the object's group unset when it is null.
    return ZC_GetGroupForNewObjects(target->state, target->sheet, groupName, &target->group) == 1;
}

// What follows a made object: its group, the undo step (not in redline windows), the sheet
// marked, the object drawn, the scroll bars and the menus brought up to date.
int _ZC_Finish(ZI_Window* window, const _ZC_Target& target, ZI_Object* object, int undoList) {
    // The makers have checked the create call's status but not the pointer, so a creation that
    // gave no object ends here as a failure, before any undo step or sheet mark.
    if (!object) return 0;
    if (target.group) ZI_SetObjectGroup(object, target.group);
    // The group is set before this, so the object already belongs to it when the undo step is
    // recorded.
    if (!ZC_IsRedlineKind(target.state->kind)) ZC_RecordUndo(object, ZI_UNDO_ADDED, undoList);
    ZC_MarkSheetModified(target.container);
    ZC_DrawObjectNow(target.state->device, object, 0, 0, ZC_RedrawCheckCallback);
    ZC_UpdateScrollBars(window, 1, 1);
    AppHook_RefreshMenus(window);
    return 1;
}

// Turns the caller's pairs into the point array that the toolkit records take. The unique_ptr
// keeps the array until the maker returns, so data.points stays valid during the create call. Null
// comes back for a count below 1 or a failed conversion.
std::unique_ptr<DidPoint[]> _ZC_Vertices(const DidPair* points, int count) {
    DidPoint* list = nullptr;
    if (count <= 0 || !ZC_MakeVertexList(&list, count, points)) return nullptr;
    return std::unique_ptr<DidPoint[]>(list);
}

// Alignment 6, 7 and 8 (texts at the leader's left) become 7, every other 1.
int _ZC_CalloutAlignment(int code) { return code >= 6 && code <= 8 ? 7 : 1; }

}  // namespace

// Asks for less than _ZC_FindTarget, which also needs a device, a sheet and a group, so a maker
// can still answer 0 after this answered 1. The test for active redlining is made here and not in
// the makers.
int ZC_CanAddToActiveSheet(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    void* active = nullptr;
    if (!state || !ZC_GetActiveObject(window, &active) || !active) return 0;
    if (ZC_IsRedlineKind(state->kind) && !ZC_RedliningActiveNotMagnifying(window)) return 0;
    return 1;
}

// With first set to 0 the polyline is recorded under ZC_UNDO_MORE, so a command that makes several
// can keep them in one undo step. The other makers pass ZC_UNDO_FIRST. In redline windows the
// value has no effect, because _ZC_Finish records no undo there.
int ZC_AddPolyline(ZI_Window* window, const DidPair* points, int count, int first, const char* group) {
    _ZC_Target target;
    _ZC_Attributes attributes;
    if (!points || count < 1 || !_ZC_FindTarget(window, group, &target) ||
        !_ZC_TakeAttributes(target.state, target.sheet, &attributes))
        return 0;
    std::unique_ptr<DidPoint[]> vertices = _ZC_Vertices(points, count);
    if (!vertices) return 0;
    PolylineData data{};
    data.kind = 0;
    data.count = count;
    data.points = vertices.get();
    // The records are copied out of attributes, which lives until the function returns, so
    // whatever the copies point to is still there during the create call.
    data.line = *attributes.line;
    data.fill = *attributes.fill;
    ZI_Object* object = nullptr;
    if (ZI_CreatePolyline(target.container, &data, &object) != ZI_OK) return 0;
    return _ZC_Finish(window, target, object, first ? ZC_UNDO_FIRST : ZC_UNDO_MORE);
}

int ZC_AddCircle(ZI_Window* window, float radius, float centreX, float centreY, const char* group) {
    _ZC_Target target;
    _ZC_Attributes attributes;
    // Written as a negated comparison so that a radius that is not a number is refused along with
    // zero and negative ones.
    if (!(radius > 0.0f) || !_ZC_FindTarget(window, group, &target) ||
        !_ZC_TakeAttributes(target.state, target.sheet, &attributes))
        return 0;
    ArcData data{};
    data.geometry.closeType = 0;
    data.geometry.centre = DidPoint{centreX, centreY};
    data.geometry.firstRadius = data.geometry.secondRadius = radius;
    // Equal radii and coinciding ends describe the whole circle. Centre (10, 20) with radius 5
    // puts both start and end at (15, 20).
    data.geometry.start = data.geometry.end = DidPoint{centreX + radius, centreY};
    data.line = *attributes.line;
    data.fill = *attributes.fill;
    ZI_Object* object = nullptr;
    if (ZI_CreateArc(target.container, &data, &object) != ZI_OK) return 0;
    return _ZC_Finish(window, target, object, ZC_UNDO_FIRST);
}

int ZC_AddText(ZI_Window* window, const char* text, float x, float y, const char* group) {
    _ZC_Target target;
    _ZC_Attributes attributes;
    if (!text || !_ZC_FindTarget(window, group, &target) || !_ZC_TakeAttributes(target.state, target.sheet, &attributes))
        return 0;
    // The record takes a writable pointer while the caller's text is const, hence the local copy.
    // An empty text passes; null is refused above.
    std::string copy = text;
    TextData data{};
    data.string = copy.data();
    data.position = DidPoint{x, y};
    data.attributes = *attributes.text;
    ZI_Object* object = nullptr;
    if (ZI_CreateText(target.container, &data, &object) != ZI_OK) return 0;
    return _ZC_Finish(window, target, object, ZC_UNDO_FIRST);
}

int ZC_AddCallout(ZI_Window* window, const char* text, const DidPair* points, int count, const char* group) {
    _ZC_Target target;
    _ZC_Attributes attributes;
    // Two points are the least, because the text's place is worked out from the last two, at count
    // - 2 and count - 1.
    if (!text || !points || count < 2 || !_ZC_FindTarget(window, group, &target) ||
        !_ZC_TakeAttributes(target.state, target.sheet, &attributes))
        return 0;
    std::unique_ptr<DidPoint[]> vertices = _ZC_Vertices(points, count);
    if (!vertices) return 0;
    DidPair anchor{};
    int code = 1;
    // Finds where the text goes beyond the leader's end and which alignment suits that side. The
    // gap grows with the text: a character height of 10 gives a gap of 3.
    DID_CalloutTextAnchor(points[count - 2], points[count - 1], kCalloutTextGap * attributes.text->characterHeight,
                          &anchor, &code);
    std::string copy = text;
    CalloutData data{};
    data.kind = 0;
    data.count = count;
    data.points = vertices.get();
    data.string = copy.data();
    data.textPosition = DidPoint{static_cast<float>(anchor.x), static_cast<float>(anchor.y)};
    data.line = *attributes.line;
    data.text = *attributes.text;
    data.callout = *attributes.callout;
    data.text.alignmentCode = _ZC_CalloutAlignment(code);
    // The record holds the alignment both as one code and as two separate parts. The parts are
    // derived again after the code changes, or they would still describe the default alignment.
    DID_SplitTextAlignment(data.text.alignmentCode, &data.text.horizontalAlignment, &data.text.verticalAlignment);
    ZI_Object* object = nullptr;
    if (ZI_CreateCallout(target.container, &data, &object) != ZI_OK) return 0;
    return _ZC_Finish(window, target, object, ZC_UNDO_FIRST);
}

// ---- typing in place ----

namespace {

// Makes and draws the text with its "_" mark at the point, shown until the next key; null when it
// cannot be made.
ZI_Object* _ZC_ShowTypedText(const _ZC_Target& target, const std::string& typed, DidPair point, int alignment) {
    // The attributes are fetched anew for each key. The object is created straight in the
    // container without _ZC_Finish, so this temporary text gets no group and no undo step and does
    // not mark the sheet modified.
    _ZC_Attributes attributes;
    if (!_ZC_TakeAttributes(target.state, target.sheet, &attributes)) return nullptr;
    // An alignment of -1 keeps the default's. Another code replaces it, and its two parts are then
    // split again to match.
    if (alignment != -1 && alignment != attributes.text->alignmentCode) {
        attributes.text->alignmentCode = alignment;
        DID_SplitTextAlignment(alignment, &attributes.text->horizontalAlignment, &attributes.text->verticalAlignment);
    }
    std::string marked = typed + "_";
    TextData data{};
    data.string = marked.data();
    data.position = DidPoint{static_cast<float>(point.x), static_cast<float>(point.y)};
    data.attributes = *attributes.text;
    ZI_Object* shown = nullptr;
    if (ZI_CreateText(target.container, &data, &shown) != ZI_OK || !shown) return nullptr;
    ZC_DrawObjectNow(target.state->device, shown, 0, 0, ZC_RedrawCheckCallback);
    return shown;
}

// Takes the temporary text away again and redraws what it covered, at once rather than once the
// typing ends, so the text never shows two marks. The hook table has no slot for giving the
// device a world rectangle: the area redraw ends the device's display and draws only that area.
void _ZC_TakeBackTypedText(ZI_Window* window, ZI_Object* shown) {
    DidPair minimum{}, maximum{};
    // The extent has to be read while the object still exists. If that fails the object is removed
    // all the same, and just the redraw is left out.
    const bool covered = ZI_GetObjectExtent(shown, &minimum, &maximum) == ZI_OK;
    ZI_RemoveObject(shown, 1);
    if (covered) RedrawWindow(window, 1, &minimum, &maximum);
}

}  // namespace

int ZC_InteractiveText(ZI_Window* window, char* buffer, size_t size, DidPair point, int alignment) {
    // Three bytes are the least that hold one character, the mark and the terminator.
    if (!buffer || size < 3) return 0;
    // No group is looked up here: the target serves the temporary text alone, and the final object
    // is made later by the caller.
    _ZC_Target target;
    target.state = ZC_GetWindowState(window);
    if (!target.state || !target.state->device || !ZC_GetActiveObject(window, &target.container) ||
        !target.container || ZI_GetObjectSheet(target.container, &target.sheet) != ZI_OK || !target.sheet)
        return 0;
    // The buffer is input as well as output: a terminated text already in it is where the typing
    // starts.
    std::string typed = buffer;
    // The mark and the terminator always fit behind the text.
    const size_t room = size - 2;
    if (typed.size() > room) typed.resize(room);
    ZC_SetCursor(window, ZC_CURSOR_HIDDEN);
    AppHook_StatusText(window, "Enter text");
    bool accepted = false;
    // A full text ends the loop without an accepting key and still counts as a result. With a size
    // of 3000 that happens at 2998 characters; a starting text of that length skips the loop
    // altogether.
    while (typed.size() < room) {
        ZI_Object* shown = _ZC_ShowTypedText(target, typed, point, alignment);
        if (!shown) break;
        const uint8_t* key = AppHook_ModalKeyInput(window);
        _ZC_TakeBackTypedText(window, shown);
        // A missing or empty key ends the typing but keeps what was typed, unlike the cancel key,
        // which empties it.
        if (!key || key[0] == 0) break;
        if (key[0] == kKeyAccept) {
            accepted = true;
            break;
        }
        if (key[0] == kKeyIgnore) continue;
        if (key[0] == kKeyCancel) {
            typed.clear();
            break;
        }
        if (key[0] == kKeyBackspace) {
            if (!typed.empty()) typed.pop_back();
            continue;
        }
        const char* text = reinterpret_cast<const char*>(key);
        // One key may bring several characters, and they are cut to the space left. With room for
        // 8 and 6 typed, "abc" adds "ab" and the loop then ends.
        typed.append(text, std::min(std::strlen(text), room - typed.size()));
    }
    // The loop is left by its condition or by break and not by return, so the cursor and the
    // status text are put back on each way out.
    ZC_SetCursor(window, ZC_CURSOR_NORMAL);
    AppHook_StatusText(window, "");
    // copy writes no terminator, so it is added after. The length is at most size - 2, which keeps
    // the index inside the buffer.
    typed.copy(buffer, typed.size());
    buffer[typed.size()] = '\0';
    // An empty text succeeds just when it was accepted; after a cancel both parts are false and
    // the answer is 0.
    return !typed.empty() || accepted ? 1 : 0;
}

// ---- the commands' frame ----

int ZC_BeginAddCommand(const char* handler, const char* what, bool authorOnly, int* count, char** words,
                       AddCommandFrame* frame) {
    const int kind = ZC_EditTargetWindow(handler, &frame->window, &frame->state);
    if (!kind) return 0;
    // The flag authorOnly picks the message and nothing else: the same three kinds of window pass
    // whatever its value.
    if (!frame->state || (kind != ZC_KIND_REDLINE_RUNTIME && kind != ZC_KIND_AUTHOR && kind != ZC_KIND_REDLINE)) {
        ZC_CommandDiagnostic(handler, authorOnly ? ZC_NOT_AUTHOR_EDIT_WINDOW : ZC_NOT_EDIT_WINDOW);
        return 0;
    }
    // Comes after the window check, so a refused window leaves the last command remembered. A
    // failure of the later steps does not bring it back.
    ZC_SetLastCommand(nullptr, 0, nullptr, nullptr);
    if (!ZC_CanAddToActiveSheet(frame->window)) {
        const std::string text = std::string("Unable to add ") + what + " to active sheet";
        ZC_MessageBox(frame->window, text.c_str(), "Draw Error", kDrawErrorIcon);
        return 0;
    }
    // The kind is tested first, so in redline windows neither "generategroup" nor "group" is read
    // and both stay in the words.
    if (ZC_IsRedlineKind(kind) || OPT_TakeFlag("generategroup", 3, count, words)) {
        // Kind 4 asks for a generated name; redline windows always get one.
        if (!ZC_NewGroupName(frame->window, &frame->group)) return 0;
        frame->hasGroup = true;
    } else if (OPT_StringOrPrompt(frame->window, &frame->group, OPT_TEXT_ROOM, "group", 1, nullptr, nullptr, 0, count,
                                  words)) {
        frame->hasGroup = true;
    }
    // Reached without a group as well: hasGroup is then false and ZC_AddGroup hands null to the
    // makers.
    return 1;
}

// Needs a frame that ZC_BeginAddCommand has filled, as the state is used unchecked. The flag is
// set just when the mode call answers 1, so that ZC_EndAddCommand does not end a mode that was not
// begun here.
void ZC_BeginAddPrompt(AddCommandFrame* frame, int request, void* callerData) {
    ZC_SetupPrompt(&frame->state->prompt, request, nullptr, 0, callerData);
    frame->interactiveMode = ZC_SetInteractiveMode(frame->window, 1) == 1;
}

// Clearing the flag makes a second call do nothing but hand back the result.
int ZC_EndAddCommand(AddCommandFrame* frame, int result) {
    if (frame->interactiveMode) ZC_SetInteractiveMode(frame->window, 0);
    frame->interactiveMode = false;
    return result;
}

bool ZC_AddAgain(const AddCommandFrame& frame, bool watchLinks) {
    if (ZC_GetCommandSource() != ZC_SOURCE_MENU) return false;
    return !(watchLinks && ZC_ApiInputPending(frame.window));
}

std::vector<DidPair> ZC_AcceptedPoints(const AddCommandFrame& frame) {
    const PromptState& prompt = frame.state->prompt;
    // The count is held between 0 and the number of points stored: a pointCount of -1 gives none,
    // and 5 with three points stored gives three.
    const size_t count = std::min(prompt.points.size(), static_cast<size_t>(std::max(prompt.pointCount, 0)));
    return std::vector<DidPair>(prompt.points.begin(), prompt.points.begin() + static_cast<long>(count));
}

bool ZC_TakeAddText(const AddCommandFrame& frame, bool interactive, DidPair point, int alignment, std::string* text,
                    int* count, char** words) {
    // The new buffer is all zeros, so typing starts from an empty text. Accepting at once returns
    // true with an empty text, which callers must expect.
    if (interactive) {
        std::vector<char> buffer(ZC_ADD_TEXT_ROOM, '\0');
        if (!ZC_InteractiveText(frame.window, buffer.data(), buffer.size(), point, alignment)) return false;
        *text = buffer.data();
        return true;
    }
    return OPT_TextOrPrompt(frame.window, text, ZC_ADD_TEXT_ROOM, "text", 1, "Enter Text", nullptr, 0, count, words) == 1;
}
