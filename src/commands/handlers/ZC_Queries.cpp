/*
 * Answers queries about a window, each through fresh toolkit calls or from the window's
 * WindowState. Single properties come through a Properties holder that fetches just the masked
 * fields and frees them on leaving the function. Lists arrive as toolkit arrays, are released by
 * ToolkitArray, and pass through ZC_JoinNames to become one text. The list queries store their
 * count before joining, so an empty list gives count 0 along with the answer 0.
 */
#include "commands/handlers/ZC_Queries.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "commands/handlers/ZC_HandlerSupport.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

// Joins into a local string and moves it out at the end, so a name that fails halfway leaves the
// text empty rather than partly filled. With separator "," the names a, b and c give "a,b,c".
int ZC_JoinNames(void* const* objects, int count, std::string* text) {
    text->clear();
    if (count <= 0 || !objects) return 0;
    const std::string separator = ZC_GetReplySeparator();
    std::string joined;
    for (int i = 0; i < count; ++i) {
        char* name = nullptr;
        if (ZI_GetObjectName(objects[i], &name) != ZI_OK || !name) return 0;
        if (i > 0) joined += separator;
        joined += name;
        // Each name is an allocation of its own that the caller must free, here once its
        // characters are copied.
        std::free(name);
    }
    *text = std::move(joined);
    return 1;
}

// The window's properties of the mask, freed when it goes.
namespace {
// A failed fetch leaves record null, which each user must test before reading. Only the fields
// asked for in the mask may be relied on, and the same mask goes to the free call. Copying is
// deleted because two holders would free one record twice.
struct Properties {
    Properties(ZI_Window* window, uint32_t wanted) : mask(wanted) {
        if (ZI_GetWindowProperties(window, &record, mask) != ZI_OK) record = nullptr;
    }
    ~Properties() {
        if (record) ZI_FreeWindowProperties(record, mask);
    }
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;
    uint32_t mask;
    ZI_WindowProperties* record = nullptr;
};
}  // namespace

// Device y grows downward, so the lower-left corner is (0, height) and the upper-right one (width,
// 0): a canvas of 800 by 600 converts (0, 600) and (800, 0). Both conversions finish before an
// output is written.
int ZC_QueryZoomBox(ZI_Window* window, float* x1, float* y1, float* x2, float* y2) {
    int32_t width = 0, height = 0;
    ZC_GetWindowPixelSize(window, &width, &height);
    DidPair lowerLeft{}, upperRight{};
    if (ZI_DeviceToWorldPoint(window, &lowerLeft, DidPair{0.0f, static_cast<float>(height)}) != ZI_OK) return 0;
    if (ZI_DeviceToWorldPoint(window, &upperRight, DidPair{static_cast<float>(width), 0.0f}) != ZI_OK) return 0;
    *x1 = lowerLeft.x;
    *y1 = lowerLeft.y;
    *x2 = upperRight.x;
    *y2 = upperRight.y;
    return 1;
}

int ZC_GetZoomFactor(ZI_Window* window, float* factor) {
    // The state serves only as a test here; nothing is read from it.
    if (!ZC_GetWindowState(window)) return 0;
    DidPair minimum{}, maximum{};
    if (ZI_GetWindowExtent(window, &minimum, &maximum) != ZI_OK) return 0;
    Properties view(window, ZI_WIN_PROP_VIEW_WIDTH);
    if (!view.record) return 0;
    // A view 50 wide on an extent 200 wide gives 0.25, so the factor shrinks as the view closes
    // in. The negated comparison below turns away NaN as well as zero.
    const float extentWidth = std::fabs(maximum.x - minimum.x);
    // A drawing without width has no factor to tell.
    if (!(extentWidth > 0.0f)) return 0;
    *factor = view.record->viewWidth / extentWidth;
    return 1;
}

int ZC_GetZoomIncrement(ZI_Window* window, float* increment) {
    const WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    *increment = state->zoomIncrement;
    return 1;
}

int ZC_GetDisplayWidth(ZI_Window* window, float* width) {
    Properties view(window, ZI_WIN_PROP_VIEW_WIDTH);
    if (!view.record) return 0;
    *width = view.record->viewWidth;
    return 1;
}

int ZC_GetDisplayCenter(ZI_Window* window, float* x, float* y) {
    Properties view(window, ZI_WIN_PROP_VIEW_CENTRE);
    if (!view.record) return 0;
    *x = view.record->viewCentreX;
    *y = view.record->viewCentreY;
    return 1;
}

int ZC_GetPixelWidth(ZI_Window* window, int32_t* width) {
    Properties canvas(window, ZI_WIN_PROP_PIXEL_WIDTH);
    if (!canvas.record) return 0;
    *width = canvas.record->pixelWidth;
    return 1;
}

int ZC_GetPixelHeight(ZI_Window* window, int32_t* height) {
    Properties canvas(window, ZI_WIN_PROP_PIXEL_HEIGHT);
    if (!canvas.record) return 0;
    *height = canvas.record->pixelHeight;
    return 1;
}

int ZC_QueryWindowId(ZI_Window* window, unsigned long* identifier) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    *identifier = static_cast<unsigned long>(AppHook_GetHostWindowId(state));
    return 1;
}

// Sends the reply itself instead of handing back a value, so its answer is that of the reply.
int ZC_QueryLocation(ZI_Window* window) {
    const WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    const DidPair point = state->prompt.lastWorldPoint;
    return ZC_ReplyFormatted(window, "%f %f \n", point.x, point.y);
}

int ZC_QueryTargetWindow(std::string* name) {
    ZI_Window* window = nullptr;
    if (!ZC_QuietTargetWindow(&window, nullptr)) return 0;
    // The name belongs to the property record, so it is copied into the string before the holder
    // frees the record.
    Properties named(window, ZI_WIN_PROP_NAME);
    if (!named.record || !named.record->name) return 0;
    *name = named.record->name;
    return 1;
}

// A toolkit array the caller frees with free().
template <typename T>
struct ToolkitArray {
    // Frees the array alone; the objects it points to stay with the toolkit. After a failed
    // listing items may still be null, which free accepts.
    ~ToolkitArray() { std::free(items); }
    T** items = nullptr;
    int32_t count = 0;
};

// The main window is left out by pointer and the count is taken after that: three windows
// including the main one give 2. With the main window alone the answer is 0.
int ZC_QueryWindows(std::string* text, int* count) {
    ToolkitArray<ZI_Window> windows;
    if (ZI_ListWindows(&windows.items, &windows.count) != ZI_OK) return 0;
    std::vector<void*> shown;
    for (int32_t i = 0; i < windows.count; ++i)
        if (windows.items[i] != ZC_GetMainWindow()) shown.push_back(windows.items[i]);
    *count = static_cast<int>(shown.size());
    return ZC_JoinNames(shown.data(), *count, text);
}

int ZC_QuerySheets(ZI_Window* window, std::string* text, int* count) {
    ToolkitArray<ZI_Sheet> sheets;
    if (ZI_ListSheets(window, &sheets.items, &sheets.count) != ZI_OK) return 0;
    *count = sheets.count;
    return ZC_JoinNames(reinterpret_cast<void* const*>(sheets.items), sheets.count, text);
}

int ZC_QueryHotspots(ZI_Window* window, const char* sheetName, std::string* text, int* count) {
    ZI_Sheet* sheet = nullptr;
    if (ZI_FindSheet(window, sheetName, &sheet) != ZI_OK || !sheet) return 0;
    ToolkitArray<ZI_Object> hotspots;
    if (ZI_ListHotspots(sheet, &hotspots.items, &hotspots.count) != ZI_OK) return 0;
    *count = hotspots.count;
    return ZC_JoinNames(reinterpret_cast<void* const*>(hotspots.items), hotspots.count, text);
}

int ZC_QueryLinks(ZI_Window* window, const char* sheetName, const char* hotspotName, std::string* text, int* count) {
    ZI_Object* hotspot = ZC_HotspotOfNamedSheet(window, sheetName, hotspotName);
    if (!hotspot) return 0;
    ToolkitArray<ZI_Link> links;
    if (ZI_ListLinks(hotspot, &links.items, &links.count) != ZI_OK) return 0;
    *count = links.count;
    return ZC_JoinNames(reinterpret_cast<void* const*>(links.items), links.count, text);
}

int ZC_QueryAction(ZI_Window* window, const char* sheetName, const char* hotspotName, const char* linkName,
                   std::string* text) {
    ZI_Object* hotspot = ZC_HotspotOfNamedSheet(window, sheetName, hotspotName);
    ZI_Link* link = nullptr;
    // The hotspot is tested first, so the link lookup never runs on a null one.
    if (!hotspot || ZI_FindLink(hotspot, linkName, &link) != ZI_OK || !link) return 0;
    LinkInfo* information = nullptr;
    // A link without actions still answers 1, with an empty text; 0 means that the link or its
    // information could not be had.
    if (ZI_GetLinkInfo(link, &information) != ZI_OK || !information) return 0;
    *text = information->actions ? information->actions : "";
    ZI_FreeLinkInfo(information);
    return 1;
}

// Longer text is cut to 511 characters and a terminator. A float printed with %f takes at most 47
// characters (sign, 39 digits, point, 6 decimals), so four take 188 plus separators.
int ZC_ReplyFormatted(ZI_Window* window, const char* format, ...) {
    char text[512];  // four reals of any size fit
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return ZC_Reply(window, text);
}
