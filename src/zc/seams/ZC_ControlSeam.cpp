// Stand-ins for the runtime's interaction modules as the control reaches them.
#include "zc/seams/ZC_ControlSeam.h"

#include <cstdlib>

namespace {
double g_lineWidth = 0.0;
double g_textHeight = 0.0;
}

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
