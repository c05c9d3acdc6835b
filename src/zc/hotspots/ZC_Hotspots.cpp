// Hotspot tracking, link popups and link activation. An action may close the sheet or the window
// it came from, so the click path reads nothing it held before the action once the action ran:
// it finds the window again from the canvas handle, and the track record forgets a hotspot or
// sheet the toolkit frees (the watcher below).
#include "zc/hotspots/ZC_Hotspots.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "script/gate/ZC_ScriptGate.h"
#include "toolkit/ZI_Pick.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/select/ZC_Select.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

// ---- the track record and the toolkit's frees ----

static void _ZC_ForgetFreedRecord(const void* record) {
    // The watcher is handed nothing but an address, which may be a hotspot, a sheet or something
    // else, so it is compared with both pointers of each record and never read through. A match on
    // either clears both, since the hotspot and its sheet are kept as a pair.
    ZI_Window** windows = nullptr;
    int32_t count = 0;
    if (ZI_ListWindows(&windows, &count) != ZI_OK) return;
    for (int32_t i = 0; i < count; ++i) {
        // A window has no track record before its first tracked move, so those windows are passed
        // over.
        WindowState* state = ZC_GetWindowState(windows[i]);
        HotspotTrackRecord* track = state ? state->hotspotTrack : nullptr;
        if (track && (track->hotspot == record || track->sheet == record)) {
            track->hotspot = nullptr;
            track->sheet = nullptr;
        }
    }
    // The list belongs to the caller; the windows in it stay the toolkit's.
    std::free(windows);
}

// The popup menu belongs to the record and goes with it. IsMenu passes over a handle that no
// longer names a menu.
void ZC_FreeHotspotTrackRecord(HotspotTrackRecord* record) {
    if (!record) return;
    if (record->popupMenu && IsMenu(record->popupMenu)) DestroyMenu(record->popupMenu);
    delete record;
}

// The mouse move asks with make set; the click and the menu command do not, so before the first
// tracked move they find no record and do nothing.
static HotspotTrackRecord* _ZC_TrackRecord(WindowState* state, bool make) {
    if (!state) return nullptr;
    if (!state->hotspotTrack && make) {
        state->hotspotTrack = new HotspotTrackRecord();
        // The releaser and the watcher are set together with the record, before any hotspot is
        // stored in it. Later windows set the same two functions again, which changes nothing.
        ZC_GetWindowStateReleasers()->hotspotTrack = ZC_FreeHotspotTrackRecord;
        ZI_SetFreeWatcher(_ZC_ForgetFreedRecord);
    }
    return state->hotspotTrack;
}

static void _ZC_SetTrackedHotspot(HotspotTrackRecord* record, ZI_Object* hotspot) {
    // The sheet is cleared before it is looked up, so a hotspot whose sheet is not found does not
    // keep the sheet of the one tracked before.
    record->hotspot = hotspot;
    record->sheet = nullptr;
    if (hotspot) ZI_GetObjectSheet(hotspot, &record->sheet);
}

static void _ZC_DestroyPopup(HotspotTrackRecord* record) {
    // The record lives on here, so the handle is set to null afterwards and the next popup starts
    // from nothing.
    if (record->popupMenu && IsMenu(record->popupMenu)) DestroyMenu(record->popupMenu);
    record->popupMenu = nullptr;
}

// The highlight drawn at once (its name on the message line while on) or its box redrawn, each
// through a fresh device context of the canvas.
static void _ZC_SetHighlight(ZI_Object* hotspot, int on) {
    if (hotspot) ZC_SetHotspotHighlight(hotspot, on, 1);
}

// A window is answered only together with its state, so a caller that got one may use the state
// without testing it. Being a lookup by handle, it can be repeated after an action to learn
// whether the window still exists.
static ZI_Window* _ZC_WindowOfCanvas(HWND canvasHandle, WindowState** state) {
    auto* window = static_cast<ZI_Window*>(FindToolkitObjectForHwnd(canvasHandle, ZI_TYPE_WINDOW));
    *state = window ? ZC_GetWindowState(window) : nullptr;
    return *state ? window : nullptr;
}

// The mouse reports canvas pixels, while picking works in world units.
static DidPair _ZC_WorldPoint(ZI_Window* window, int x, int y) {
    DidPair world{};
    ZI_DeviceToWorldPoint(window, &world, DidPair{static_cast<float>(x), static_cast<float>(y)});
    return world;
}

// ---- picking ----

int ZC_GetActiveObject(ZI_Window* window, void** object) {
    if (!object) return 0;
    *object = nullptr;
    ZI_Sheet* sheet = nullptr;
    // Having no active sheet is an ordinary answer, null with 1; 0 is left for a missing result
    // pointer.
    if (ZI_GetActiveSheet(window, &sheet) != ZI_OK || !sheet) return 1;
    ZI_Object* current = nullptr;
    ZI_GetSheetCurrentObject(sheet, &current);
    *object = current ? static_cast<void*>(current) : static_cast<void*>(sheet);
    return 1;
}

int ZC_PickObjectAt(ZI_Window* window, float x, float y, ZI_Object** hotspot) {
    if (!hotspot) return 0;
    *hotspot = nullptr;
    ZI_Object* hit = nullptr;
    // The toolkit answers 0 for a successful pick, the reverse of this function's own 1. The
    // object is tested too, so 1 always comes with a hotspot.
    if (ZI_PickHotspot(window, DidPair{x, y}, &hit) != 0 || !hit) return 0;
    *hotspot = hit;
    return 1;
}

ZI_Link* ZC_FirstLink(ZI_Object* hotspot) {
    ZI_Link** links = nullptr;
    int32_t count = 0;
    if (ZI_ListLinks(hotspot, &links, &count) != ZI_OK) return nullptr;
    ZI_Link* first = count > 0 ? links[0] : nullptr;
    // Just the list is freed; the link picked from it remains the toolkit's and is not the
    // caller's to free.
    std::free(links);
    return first;
}

// ---- popups ----

int ZC_BuildLinkPopup(ZI_Link** links, int count, const char* title, HMENU* popupMenu) {
    if (!popupMenu) return 0;
    // The handle is read as well as written: it must be null or an earlier popup, which is
    // destroyed so that rebuilding on each click does not pile up menus.
    if (*popupMenu && IsMenu(*popupMenu)) DestroyMenu(*popupMenu);
    *popupMenu = CreatePopupMenu();
    if (!*popupMenu) return 0;
    if (title) AppendMenuA(*popupMenu, MF_STRING | MF_GRAYED, ZC_LINK_TITLE_ID, title);
    // Identifiers past the link range would reach the menu items' range: those links are left out.
    const int limit = static_cast<int>(ZC_LINK_LAST_ID - ZC_LINK_TITLE_ID);
    // The limit is 31899 - 31000 = 899, so link 1 gets identifier 31001 and link 899 gets 31899.
    for (int n = 1; n <= count && n <= limit; ++n) {
        LinkInfo* info = nullptr;
        // A link that cannot be read is skipped without renumbering the rest. If link 2 of three
        // fails, the entries are 31001 and 31003, and OnLinkMenuCommand still turns 31003 into the
        // third link.
        if (ZI_GetLinkInfo(links[n - 1], &info) != ZI_OK || !info) continue;
        // AppendMenuA copies the string, so the description can be freed right after it.
        AppendMenuA(*popupMenu, MF_STRING, ZC_LINK_TITLE_ID + n, info->name ? info->name : "");
        ZI_FreeLinkInfo(info);
    }
    return 1;
}

int ZC_PrepareLinkPopup(HotspotTrackRecord* record) {
    if (!record || !record->hotspot) return 0;
    ZI_Link** links = nullptr;
    int32_t count = 0;
    // A hotspot without links gets no popup even when it has a title; OnHotspotClick then reports
    // its name instead.
    if (ZI_ListLinks(record->hotspot, &links, &count) != ZI_OK || count == 0) {
        std::free(links);
        return 0;
    }
    std::string title;
    HotspotInfo* info = nullptr;
    if (ZI_GetHotspotInfo(record->hotspot, &info) == ZI_OK && info) {
        if (info->buttonTitle) title = info->buttonTitle;
        ZI_FreeHotspotInfo(info);
    }
    // A title or a second link calls for a popup. A single untitled link gets one only in
    // application kind 0 with the window's flag at 1; otherwise the answer is 0 and the click
    // follows that link directly.
    bool wanted = !title.empty() || count >= 2;
    if (!wanted && count == 1 && ZC_GetApplicationKind() == 0) {
        ZI_Window* window = nullptr;
        WindowState* state = nullptr;
        if (ZI_GetObjectWindow(record->hotspot, &window) == ZI_OK && (state = ZC_GetWindowState(window)))
            wanted = state->linkPopupFlag == 1;
    }
    int built = 0;
    if (wanted) built = ZC_BuildLinkPopup(links, count, title.empty() ? nullptr : title.c_str(), &record->popupMenu);
    std::free(links);
    return built;
}

// ---- activation ----

int ZC_AppendHotspotText(ZI_Window* window, const char* text) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !text) return 0;
    state->hotspotText += text;
    return 1;
}

int ZC_ExecuteText(ZI_Window*, const char* text) {
    BshInterpreter* interpreter = ZC_GetInterpreter();
    if (!interpreter) return 0;
    // Null text runs as an empty script, and the queue is still worked off after it.
    ZC_RunScript(interpreter, text ? text : "");
    ZC_RunQueuedScripts();
    return 1;
}

int ZC_RunCommandText(ZI_Window* window, const char* text) {
    // The message line and the status text are emptied before the script runs, so whatever the
    // script itself shows there stays.
    ZC_ShowMessage(window, "", nullptr, 0);
    AppHook_StatusText(window, "");
    ZC_ExecuteText(window, text);
    return 1;
}

int ZC_RunLinkScript(ZI_Window*, const char* text) {
    // The script could free the buffer the text came from, so it runs from a copy.
    const std::string copy = text ? text : "";
    if (ZC_IsVerbose()) {
        std::fputs("****\n", stdout);
        std::fputs(copy.c_str(), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
    }
    // The script runs in the current window, not in the one passed in. ZC_ActivateLink makes the
    // link's window current first; another caller has to do the same if it wants a particular
    // window.
    ZI_Window* current = nullptr;
    ZC_GetCurrentWindow(&current, nullptr);
    if (!current) return 0;
    ZC_RunCommandText(current, copy.c_str());
    return 1;
}

int ZC_ActivateLink(ZI_Link* link) {
    ZI_Window* window = nullptr;
    if (!link || ZI_GetObjectWindow(link, &window) != ZI_OK || !window) return 0;
    // Source and current window are set before the action starts, because ZC_RunLinkScript takes
    // its window from there and the script runs under that source.
    ZC_SetCommandSource(ZC_SOURCE_HOTSPOT);
    ZC_SetCurrentWindow(window);
    LinkInfo* info = nullptr;
    if (ZI_GetLinkInfo(link, &info) != ZI_OK || !info) return 0;
    // Everything the action needs is copied out first: the action may free the link.
    std::string action = info->actions ? info->actions : "";
    const std::string linkName = info->name ? info->name : "";
    ZI_FreeLinkInfo(info);
    action = ZC_TrimmedText(action.c_str());
    // Less than two characters counts as no action: a lone "@" would have nothing to reply.
    if (action.size() >= 2) {
        if (action[0] == '@') {
            ZC_Reply(window, action.c_str() + 1);
            // The end mark must stand on a line of its own. "@yes" sends "yes" and then "\n!0!"; a
            // reply that already ends in a line break is followed by the bare mark.
            ZC_Reply(window, action.back() == '\n' ? ZC_REPLY_END : "\n!0!");
        } else {
            ZC_RunLinkScript(window, action.c_str());
        }
        return 1;
    }
    // A link without an action is reported as text: link "open" of hotspot "door" adds
    // "door:open%". The link may still be read here, as no action has run on this path.
    char* hotspotName = nullptr;
    ZI_GetObjectName(link->hotspot, &hotspotName);
    const std::string text = std::string(hotspotName ? hotspotName : "") + ":" + linkName + "%";
    std::free(hotspotName);
    ZC_AppendHotspotText(window, text.c_str());
    return 0;
}

int ZC_ActivateHotspotByName(ZI_Window* window, const char* linkName, const char* hotspotName, const char* sheetName) {
    ZI_Sheet* sheet = nullptr;
    ZI_Object* hotspot = nullptr;
    ZI_Link* link = nullptr;
    int32_t type = 0;
    // Sheet, sheet type, hotspot and link are settled in this order, and a failure at any step
    // answers 0 before anything has run.
    if (ZI_FindSheet(window, sheetName, &sheet) != ZI_OK || !sheet) return 0;
    if (ZI_GetSheetType(sheet, &type) != ZI_OK || type != ZI_SHEET_HOTSPOT) return 0;
    if (ZI_FindHotspot(sheet, hotspotName, &hotspot) != ZI_OK || !hotspot) return 0;
    // Without a link name the hotspot's first link is the one a click would follow.
    if (!linkName) link = ZC_FirstLink(hotspot);
    else if (ZI_FindLink(hotspot, linkName, &link) != ZI_OK) link = nullptr;
    if (!link) return 0;
    ZC_ActivateLink(link);
    // Of the paths through ZC_ActivateLink just the script one works off the queue itself; this
    // call covers a reply and a link without an action too. The answer is 1 for those as well.
    ZC_RunQueuedScripts();
    return 1;
}

// ---- the mouse ----

void TrackHotspot(HWND canvasHandle, int x, int y) {
    WindowState* state = nullptr;
    ZI_Window* window = _ZC_WindowOfCanvas(canvasHandle, &state);
    if (!window) return;
    // In viewer mode 0 the active sheet must be a hotspot sheet; if it is not, the highlight and
    // the record stay as they are. Other modes skip this test.
    if (state->viewerMode == 0) {
        ZI_Sheet* active = nullptr;
        int32_t type = 0;
        if (ZI_GetActiveSheet(window, &active) != ZI_OK || !active) return;
        if (ZI_GetSheetType(active, &type) != ZI_OK || type != ZI_SHEET_HOTSPOT) return;
    }
    ZI_Object* highlighted = nullptr;
    // The old highlight is asked of the toolkit, since the record may have been emptied while a
    // hotspot was still highlighted.
    ZI_GetHighlightedHotspot(window, &highlighted);
    HotspotTrackRecord* record = _ZC_TrackRecord(state, true);
    // OnHotspotClick decides by this copy, so a click follows the mode of the last tracked move.
    record->viewerMode = state->viewerMode;
    const DidPair world = _ZC_WorldPoint(window, x, y);
    ZI_Object* hit = nullptr;
    if (ZC_PickObjectAt(window, world.x, world.y, &hit)) {
        // Moving within one hotspot redraws nothing. On a change the old highlight goes first:
        // clearing it empties the message line and resets the cursor, which in the other order
        // would wipe out the new hotspot's name.
        if (hit != highlighted) {
            _ZC_SetHighlight(highlighted, 0);
            _ZC_SetHighlight(hit, 1);
        }
        // Stored even when the hotspot is unchanged, because a click may have emptied the record
        // in between.
        _ZC_SetTrackedHotspot(record, hit);
        return;
    }
    _ZC_SetHighlight(highlighted, 0);
    _ZC_SetTrackedHotspot(record, nullptr);
    _ZC_DestroyPopup(record);
}

void OnHotspotClick(HWND canvasHandle, int x, int y) {
    WindowState* state = nullptr;
    ZI_Window* window = _ZC_WindowOfCanvas(canvasHandle, &state);
    HotspotTrackRecord* record = window ? _ZC_TrackRecord(state, false) : nullptr;
    // The click does not search for a hotspot; it relies on the one remembered by the last move.
    if (!record || !record->hotspot) return;
    if (record->viewerMode != 1) {
        WindowSystemHooks* hooks = ZC_GetWindowSystemHooks();
        if (hooks && hooks->HotspotClick) hooks->HotspotClick(window, record->hotspot);
        return;
    }
    ZI_Object* hotspot = record->hotspot;
    if (!ZC_PrepareLinkPopup(record)) {
        ZI_Link* link = ZC_FirstLink(hotspot);
        // A hotspot without links is reported by its name alone, as "door%", with no colon.
        if (!link) {
            char* name = nullptr;
            ZI_GetObjectName(hotspot, &name);
            ZC_AppendHotspotText(window, (std::string(name ? name : "") + "%").c_str());
            std::free(name);
            return;
        }
        ZC_ActivateLink(link);
        // The action may have closed the sheet or the window: find both again.
        window = _ZC_WindowOfCanvas(canvasHandle, &state);
        if (!window) return;
        ZI_Object* highlighted = nullptr;
        ZI_GetHighlightedHotspot(window, &highlighted);
        _ZC_SetHighlight(highlighted, 0);
        // The record is fetched again through the state just found. With the hotspot cleared, a
        // second click does nothing until the pointer moves again.
        if (HotspotTrackRecord* after = _ZC_TrackRecord(state, false)) _ZC_SetTrackedHotspot(after, nullptr);
        return;
    }
    const DidPair world = _ZC_WorldPoint(window, x, y);
    ZI_Object* again = nullptr;
    // The remembered hotspot may come from an older pointer position, so the menu opens only if
    // the clicked point still hits the same one.
    if (!ZC_PickObjectAt(window, world.x, world.y, &again) || again != hotspot) return;
    POINT screen{x, y};
    ClientToScreen(canvasHandle, &screen);
    // The choice arrives later as a command message at the canvas, for OnLinkMenuCommand to
    // handle. That is why the menu is kept in the record and not destroyed here.
    TrackPopupMenu(record->popupMenu, TPM_CENTERALIGN, screen.x, screen.y, 0, canvasHandle, nullptr);
}

int OnLinkMenuCommand(HWND canvasHandle, UINT commandId) {
    if (commandId <= ZC_LINK_TITLE_ID || commandId > ZC_LINK_LAST_ID) return 0;
    WindowState* state = nullptr;
    ZI_Window* window = _ZC_WindowOfCanvas(canvasHandle, &state);
    HotspotTrackRecord* record = window ? _ZC_TrackRecord(state, false) : nullptr;
    if (!record || !record->hotspot) return 0;
    ZI_Link** links = nullptr;
    int32_t count = 0;
    if (ZI_ListLinks(record->hotspot, &links, &count) != ZI_OK) return 0;
    // Identifier 31001 is position 0. The range test above keeps the position from going negative,
    // and the list is read afresh, so a link gone since the popup was built fails the count test.
    const int64_t position = static_cast<int64_t>(commandId) - (ZC_LINK_TITLE_ID + 1);
    ZI_Link* link = position < count ? links[position] : nullptr;
    std::free(links);
    if (!link) return 0;
    ZC_ActivateLink(link);
    return 1;
}

int OnCanvasButtonDown(HWND canvasHandle, int, int x, int y, UINT keyFlags) {
    WindowState* state = nullptr;
    ZI_Window* window = _ZC_WindowOfCanvas(canvasHandle, &state);
    if (!window) return 0;
    const DidPair world = _ZC_WorldPoint(window, x, y);
    // Noted for every press that reaches a window with a state, even one that is handed on or
    // refused below.
    state->prompt.lastWorldPoint = world;
    if (ZC_IsMagnifierOpen()) {
        POINT cursor{x, y};
        ClientToScreen(canvasHandle, &cursor);
        HWND under = WindowFromPoint(cursor);
        if (under && under != canvasHandle) {
            // Only the runtime's own windows get the press: a foreign window must not see it.
            if (FindToolkitObjectForHwnd(under, ZI_TYPE_WINDOW)) {
                POINT client = cursor;
                ScreenToClient(under, &client);
                // The position is packed for the window under the pointer, x in the low and y in
                // the high 16 bits. The masks keep a negative x from spilling into y: -1 becomes
                // 0xFFFF.
                SendMessageA(under, WM_LBUTTONDOWN, keyFlags, static_cast<LPARAM>((client.x & 0xFFFF) | ((client.y & 0xFFFF) << 16)));
                return 1;
            }
            return 0;
        }
    }
    if (!state->windowData || state->windowData->painted != 1) return 0;
    // The click may close this window, so neither window nor state is read after it.
    OnHotspotClick(canvasHandle, x, y);
    return 1;
}

int OnCanvasMouseMove(HWND canvasHandle, int x, int y, UINT) {
    WindowState* state = nullptr;
    ZI_Window* window = _ZC_WindowOfCanvas(canvasHandle, &state);
    if (!window || !state->windowData) return 0;
    const int tracked = state->windowData->painted == 1 ? 1 : 0;
    if (tracked) TrackHotspot(canvasHandle, x, y);
    // No tool runs while a rubber band follows the pointer.
    const RuntimeWindowData* data = ZC_GetWindowData(window);
    if (data && data->rubberBandActive == 0 && data->toolsOnMove == 1) ZC_ToolOnMove(x, y, window);
    return tracked;
}

// ---- highlighting ----

static constexpr int _ZC_HOTSPOT_CURSOR = 4;
static constexpr int _ZC_NORMAL_CURSOR = 0;

static int _ZC_HighlightRedrawCheck(void*) { return ZC_RedrawCheck(); }

int ZC_SetHotspotHighlight(ZI_Object* hotspot, int on, int notify) {
    ZI_Window* window = nullptr;
    if (ZI_GetObjectWindow(hotspot, &window) != ZI_OK) return 0;
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    if (on) {
        HotspotInfo* information = nullptr;
        // The description is read before anything changes, so a failure leaves message line,
        // highlight and cursor as they were.
        if (ZI_GetHotspotInfo(hotspot, &information) != ZI_OK || !information) return 0;
        ZC_ShowMessage(window, information->name ? information->name : "", nullptr, 0);
        ZI_FreeHotspotInfo(information);
        // The highlight is set before the drawing, so that the object is drawn in its new state.
        ZI_SetObjectHighlight(hotspot, 1, notify);
        AppHook_DrawObjectWithDC(state->device, hotspot, 0, 0, _ZC_HighlightRedrawCheck);
    } else {
        ZC_ShowMessage(window, "", nullptr, 0);
        ZI_SetObjectHighlight(hotspot, 0, notify);
        DidPair minimum, maximum;
        // Clearing redraws the whole box, which brings back what lies under the hotspot. Without
        // an extent the highlight is still cleared, just not redrawn.
        if (ZI_GetObjectExtent(hotspot, &minimum, &maximum) == ZI_OK)
            AppHook_RedrawAreaWithDC(state->device, window, 0, 0, &minimum, &maximum, _ZC_HighlightRedrawCheck);
    }
    AppHook_SetCursorKind(&state->prompt, on ? _ZC_HOTSPOT_CURSOR : _ZC_NORMAL_CURSOR);
    return 1;
}
