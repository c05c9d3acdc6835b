// What the control needs of the runtime's redline state and text preferences before those modules
// are built: the redline state answers the empty answer. The modules that build these operations
// replace this file.
#pragma once

#include <cstdint>

#include "platform/user/USR_Types.h"
#include "zc/hotspots/ZC_Hotspots.h"

struct ZI_Window;
struct MenuDefinition;
struct RedlineState;

RedlineState* ZC_NewRedlineState(ZI_Window* window, int mode);             // null
// Checks a line width and a text height given as text and keeps them as the defaults; 1 kept,
// 0 when either is no number or out of range.
int CheckTextPreferences(const char* lineWidth, const char* textHeight);
void ZC_GetTextPreferences(double* lineWidth, double* textHeight);
