// Stand-ins for the runtime's interaction modules as the control reaches them.
#include "zc/seams/ZC_ControlSeam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/window/ZC_Window.h"

namespace {
double g_lineWidth = 0.0;
double g_textHeight = 0.0;
}

int ShowPopupMenu(HWND, int, int) { return 0; }
char* GetMenuCommandText(HWND, UINT) { return nullptr; }
HMENU BuildMenuBar(HWND, MenuDefinition*, const char*) { return nullptr; }
RedlineState* ZC_NewRedlineState(ZI_Window*, int) { return nullptr; }

// A number of the whole text within [lowest, highest].
static bool _ZC_NumberIn(const char* text, double lowest, double highest, double* value)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end && *end == '\0' && *value >= lowest && *value <= highest;
}

int CheckTextPreferences(const char* lineWidth, const char* textHeight)
{
    double width = 0.0, height = 0.0;
    if (!_ZC_NumberIn(lineWidth, 0.0, 1.0, &width) || !_ZC_NumberIn(textHeight, 0.0, 1000.0, &height)) return 0;
    g_lineWidth = width;
    g_textHeight = height;
    return 1;
}

void ZC_GetTextPreferences(double* lineWidth, double* textHeight)
{
    if (lineWidth) *lineWidth = g_lineWidth;
    if (textHeight) *textHeight = g_textHeight;
}

// Centres the view on the drawing and scales it to fit the window's pixels.
static void _ZC_FitView(ZI_Window* window)
{
    DidPair minimum, maximum;
    if (ZI_GetWindowExtent(window, &minimum, &maximum) != ZI_OK) return;
    int32_t pw = 0, ph = 0;
    ZC_GetWindowPixelSize(window, &pw, &ph);
    if (pw <= 0 || ph <= 0) return;
    const double w = std::fabs(maximum.x - minimum.x), h = std::fabs(maximum.y - minimum.y);
    const double unitsPerPixel = std::max(w / pw, h / ph);
    ZI_WindowProperties p{};
    p.viewWidth = static_cast<float>(unitsPerPixel * pw);
    if (!(p.viewWidth > 0.0f)) p.viewWidth = 10.0f;
    p.viewCentreX = static_cast<float>((minimum.x + maximum.x) / 2.0);
    p.viewCentreY = static_cast<float>((minimum.y + maximum.y) / 2.0);
    ZI_PutWindowProperties(window, &p, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE);
}

int RedrawWindow(ZI_Window* window, int fit)
{
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->device) return 0;
    if (fit) _ZC_FitView(window);
    ZI_DisplayObject(state->device, window, 0, 0, 1, nullptr);
    return 1;
}
