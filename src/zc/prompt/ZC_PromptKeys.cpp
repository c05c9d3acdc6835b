#include "zc/prompt/ZC_PromptKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/user/USR_Input.h"
#include "platform/user/USR_Window.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/window/ZC_Window.h"

namespace {

constexpr int _ZC_VK_LEFT = 0x25, _ZC_VK_UP = 0x26, _ZC_VK_RIGHT = 0x27, _ZC_VK_DOWN = 0x28;
constexpr uint32_t _ZC_ARROW_REPEAT_MS = 201;  // a key sooner than this after the last move repeats
constexpr float _ZC_ARROW_GROWTH = 1.1f;
constexpr double _ZC_PI = 3.14159265358979323846;

float g_arrowStep = 1.0f;
uint32_t g_lastArrowTime = 0;
bool g_arrowMoved = false;

std::string _ZC_Format(const char* format, double a, double b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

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
    const double dx = current.x - last.x, dy = current.y - last.y;
    switch (type) {
    case 1: *text = _ZC_Format("  W  %-8.4g   H  %-8.4g", std::fabs(dx), std::fabs(dy)); return true;
    case 7: *text = _ZC_Format("   W  %-8.4g   H  %-8.4g", std::fabs(dx), std::fabs(dy)); return true;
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

bool _ZC_KnownType(int type) {
    return _ZC_ShowsPointOnly(type) || type == 15 || type == 1 || type == 7 || type == 2 || type == 4 || type == 8 ||
           type == 3 || type == 17 || type == 6 || type == 11;
}

}  // namespace

void ZC_ResetArrowStep() {
    g_arrowStep = 1.0f;
    g_arrowMoved = false;
}

float ZC_ArrowStep() { return g_arrowStep; }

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
    if (g_arrowMoved && time - g_lastArrowTime < _ZC_ARROW_REPEAT_MS) g_arrowStep *= _ZC_ARROW_GROWTH;
    else g_arrowStep = 1.0f;
    g_lastArrowTime = time;
    g_arrowMoved = true;
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(holder->canvas, &pointer);
    const int stepped = static_cast<int>(g_arrowStep);
    const int x = std::clamp(static_cast<int>(pointer.x) + sx * stepped, holder->x + 1,
                             std::max(holder->x + 1, static_cast<int>(prompt->locatorMaximum.x)));
    const int y = std::clamp(static_cast<int>(pointer.y) + sy * stepped, holder->y + 1,
                             std::max(holder->y + 1, static_cast<int>(prompt->locatorMaximum.y)));
    AppHook_SetPointerPos(window, x, y);
    return 1;
}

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
