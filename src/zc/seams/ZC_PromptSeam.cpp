/*
 * Describes a point request and fills it from "xy" options. ZC_SetupPrompt must come first,
 * because it stores the caller's buffer in file-wide variables that ZC_GetPoints later writes
 * through. The buffer must live until then, and a new request replaces the previous one, whichever
 * window it was for.
 */
#include "zc/seams/ZC_PromptSeam.h"

#include "foundation/OPT_Option.h"
#include "zc/window/ZC_Window.h"

namespace {
DidPair* g_points = nullptr;  // the buffer of the request last described
size_t g_capacity = 0;
}  // namespace

int ZC_SetupPrompt(PromptState* prompt, int kind, DidPair* worldPoints, size_t capacity, void*) {
    if (!prompt) return 0;
    g_points = worldPoints;
    g_capacity = worldPoints ? capacity : 0;
    prompt->pointCount = 0;
    if (kind == ZC_REQUEST_MAGNIFY) {
        prompt->promptType = 16;
        prompt->minimumPoints = prompt->maximumPoints = 1;
        prompt->promptText = "Magnify";
    } else if (kind == ZC_REQUEST_ZOOM_BOX) {
        prompt->promptType = 1;
        prompt->minimumPoints = prompt->maximumPoints = 2;
        prompt->promptText = "Enter first corner";
        prompt->secondText = "Enter second corner";
    }
    return 1;
}

int ZC_GetPoints(ZI_Window* window, int* argumentCount, char** arguments) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !g_points || !argumentCount) return 0;
    PromptState& prompt = state->prompt;
    prompt.pointCount = 0;
    float x = 0.0f, y = 0.0f;
    // The prompt's maximum and the buffer's capacity both bound the writes. A zoom box given one
    // "xy" pair ends with pointCount 1, below its minimum of 2, and answers 0.
    while (prompt.pointCount < prompt.maximumPoints && size_t(prompt.pointCount) < g_capacity && *argumentCount > 0 &&
           OPT_GetPair("%f", "xy", 1, &x, &y, argumentCount, arguments) == 1)
        g_points[prompt.pointCount++] = DidPair{x, y};
    return prompt.pointCount > 0 && prompt.pointCount >= prompt.minimumPoints ? 1 : 0;
}
