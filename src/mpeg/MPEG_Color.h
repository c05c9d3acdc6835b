// The colour set-up shared by the indexed dithers (level values, colour conversion, the pixel
// table into the device's colour map) and the display of a frame through the drawing layer.
#pragma once

#include <cstdint>

#include "mpeg/MPEG_Stream.h"

// Fills the three level-value arrays: value i = 256 i / n + 256 / (2 n).
void MPEG_SetupColorLevels(MpegStream* stream);
// Full-range conversion with clamping, truncated to bytes.
void MPEG_YCbCrToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t* r, uint8_t* g, uint8_t* b);
// The pixel table of the indexed colour dithers; discards the display image; 0.
int32_t MPEG_SetupPixelTable(MpegStream* stream);
// The grey pixel table (type 6); discards the display image; 0.
int32_t MPEG_SetupGreyPixels(MpegStream* stream);
// Discards the display image; 0.
int32_t MPEG_ResetDisplayImage(MpegStream* stream);
// Shows the current frame in the target rectangle (scaled to fit with flag 128), then hands it
// to the frame sink.
void MPEG_DisplayFrame(MpegStream* stream);
