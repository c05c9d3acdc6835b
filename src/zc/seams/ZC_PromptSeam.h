// What the view commands need of the runtime's interactive prompts before those are built: a
// request described, and its points taken from "xy" options of the command line. Without them
// no prompt is shown and the request is not complete. The prompt module replaces this file.
#pragma once

#include <cstddef>

#include "did/draw/DID_Types.h"
#include "toolkit/ZI_Types.h"

struct PromptState;

constexpr int ZC_REQUEST_MAGNIFY = 14;   // one point, "Magnify"
constexpr int ZC_REQUEST_ZOOM_BOX = 15;  // two corners

// Describes the request of that kind in the prompt record; worldPoints (room for capacity
// points) receives the world points.
int ZC_SetupPrompt(PromptState* prompt, int kind, DidPair* worldPoints, size_t capacity, void* callerData);
// The points of the window's prompt from "xy" options (two reals each, removed from the words)
// up to its maximum: 1 when its minimum was reached, else 0.
int ZC_GetPoints(ZI_Window* window, int* argumentCount, char** arguments);
