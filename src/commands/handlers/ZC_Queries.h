// The values the query commands reply: the view and canvas of a window, its host identifier and
// last entered point, and the names of windows, sheets, hotspots and links joined by the reply
// separator. Each answers 1 with its value, 0 when it cannot be had (outputs then unchanged or
// empty).
#pragma once

#include <cstdint>
#include <string>

struct ZI_Window;

// The objects' names joined by the reply separator, without one after the last; 0 for no object
// or a name that cannot be read (text then empty).
int ZC_JoinNames(void* const* objects, int count, std::string* text);

// World points of the canvas's lower-left pixel corner, then of its upper-right one.
int ZC_QueryZoomBox(ZI_Window* window, float* x1, float* y1, float* x2, float* y2);
// The view width over the width of the drawing extent; 0 when the extent has no width.
int ZC_GetZoomFactor(ZI_Window* window, float* factor);
int ZC_GetZoomIncrement(ZI_Window* window, float* increment);
int ZC_GetDisplayWidth(ZI_Window* window, float* width);
int ZC_GetDisplayCenter(ZI_Window* window, float* x, float* y);
int ZC_GetPixelWidth(ZI_Window* window, int32_t* width);
int ZC_GetPixelHeight(ZI_Window* window, int32_t* height);
int ZC_QueryWindowId(ZI_Window* window, unsigned long* identifier);
// Replies the window's last entered world point; 0 only without the window's WindowState.
int ZC_QueryLocation(ZI_Window* window);
int ZC_QueryTargetWindow(std::string* name);  // the current drawing window's name
int ZC_QueryWindows(std::string* text, int* count);  // every window but the main window
int ZC_QuerySheets(ZI_Window* window, std::string* text, int* count);  // in stacking order
int ZC_QueryHotspots(ZI_Window* window, const char* sheetName, std::string* text, int* count);
int ZC_QueryLinks(ZI_Window* window, const char* sheetName, const char* hotspotName, std::string* text, int* count);
int ZC_QueryAction(ZI_Window* window, const char* sheetName, const char* hotspotName, const char* linkName,
                   std::string* text);

// Replies a formatted value through the window's reply channels; the reply's answer.
int ZC_ReplyFormatted(ZI_Window* window, const char* format, ...) __attribute__((format(printf, 2, 3)));
