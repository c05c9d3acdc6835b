// A video played inside the rectangle of a hotspot: the player is driven open, fit, display,
// play, finish, close, and the hotspot's area is repainted from the drawing afterwards.
#pragma once

#include <cstdint>

struct ZI_Window;

// Plays the MPEG-1 file inside the named hotspot of the named sheet of the window, with the
// dither type, scaled to the hotspot's rectangle when fit is 1. 1 when the video played to its
// end; otherwise 0, with the reasons shown in one box captioned "Display Video" (unless a box
// already told the user) and left on the error stack.
int ZC_Video(ZI_Window* window, const char* sheetName, const char* hotspotName, const char* path, int32_t ditherType,
             int fit);
