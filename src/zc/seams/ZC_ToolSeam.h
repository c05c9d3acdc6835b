// What the window, sheet and hotspot commands need of the runtime's prompt, tool, selection and
// hotspot-tracking modules before those are built: the window's last accepted point forgotten,
// its selection tool named, its sheet list refreshed and a hotspot's link activated. The modules
// that build them replace this file.
#pragma once

struct ZI_Window;

int ZC_ResetPromptPoints(ZI_Window* window);  // the window's last points back to (0, 0); 1
// With a window: its tool name (null clears it, 255 characters kept); without one the runtime's
// selection tool goes back to "default". 1, 0 for a window without a WindowState.
int ZC_RegisterTool(ZI_Window* window, const char* name);
// Rebuilds the window's sheet list for the host: until the selection code keeps the list, the
// host is only told that the lists changed. The hook's answer.
int ZC_RefreshSheetList(ZI_Window* window);
// Activates a hotspot's link as a click would (link null: its first link): an action text that
// begins with "@" goes to the linked process as a reply, any other runs as commands of the
// hotspot source, then the queued scripts run. 1 when a link was found. The hotspot tracking
// module replaces this plain form.
int ZC_ActivateHotspotByName(ZI_Window* window, const char* linkName, const char* hotspotName, const char* sheetName);
