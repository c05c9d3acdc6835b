// The pointer over a painted window: the hotspot under it is highlighted and remembered in the
// window's track record; a left click activates its link or opens a popup of its links. A link
// whose action begins with "@" answers the linked process; any other action runs as a command
// script on behalf of the hotspot-link source.
#pragma once

#include <cstdint>

#include "platform/user/USR_Types.h"
#include "toolkit/ZI_Types.h"

constexpr UINT ZC_LINK_TITLE_ID = 31000;      // the disabled title entry of a link popup
constexpr UINT ZC_LINK_LAST_ID = 31899;       // link popup identifiers end here
constexpr const char* ZC_REPLY_END = "!0!";   // ends every reply of a link

// One per window, made on the first tracked move. sheet is the hotspot's sheet; the record forgets
// both as soon as the toolkit frees either of them.
struct HotspotTrackRecord {
    HMENU popupMenu = nullptr;
    ZI_Object* hotspot = nullptr;
    ZI_Sheet* sheet = nullptr;
    int32_t viewerMode = 0;
};

// ---- the control's mouse ----
// The left button: 1 when the press went to a hotspot click or to another runtime window.
int OnCanvasButtonDown(HWND canvasHandle, int button, int x, int y, UINT keyFlags);
int OnCanvasMouseMove(HWND canvasHandle, int x, int y, UINT keyFlags);  // 1 when the hotspot was tracked
void TrackHotspot(HWND canvasHandle, int x, int y);
void OnHotspotClick(HWND canvasHandle, int x, int y);
// 1 when a link ran; 0 for an identifier outside the links, or without a record or hotspot.
int OnLinkMenuCommand(HWND canvasHandle, UINT commandId);

// ---- activation ----
int ZC_ActivateLink(ZI_Link* link);  // 1 when an action ran or a reply was sent
// The link of that name (the first link when linkName is null) of the hotspot of the sheet,
// activated as a click would; 0 when any of them is missing.
int ZC_ActivateHotspotByName(ZI_Window* window, const char* linkName, const char* hotspotName, const char* sheetName);
int ZC_RunLinkScript(ZI_Window* window, const char* text);  // 1 when a current window exists
int ZC_RunCommandText(ZI_Window* window, const char* text); // 1
int ZC_ExecuteText(ZI_Window* window, const char* text);    // 1 when an interpreter exists
int ZC_AppendHotspotText(ZI_Window* window, const char* text);

// ---- highlighting ----
// Highlights the hotspot (its name in the message line, drawn at once) or clears it (its area
// redrawn); the pointer shows the hotspot cursor while on. 0 without the window's state or the
// hotspot's description.
int ZC_SetHotspotHighlight(ZI_Object* hotspot, int on, int notify);

// ---- popups and picking ----
int ZC_PrepareLinkPopup(HotspotTrackRecord* record);  // 1 when a popup was built
int ZC_BuildLinkPopup(ZI_Link** links, int count, const char* title, HMENU* popupMenu);
ZI_Link* ZC_FirstLink(ZI_Object* hotspot);
int ZC_GetActiveObject(ZI_Window* window, void** object);  // 1; null without an active sheet
int ZC_PickObjectAt(ZI_Window* window, float x, float y, ZI_Object** hotspot);  // x, y in world units
void ZC_FreeHotspotTrackRecord(HotspotTrackRecord* record);
