// The dithers: turn a decoded picture into the pixels of its display buffer (device colour
// indexes, grey indexes, packed one-bit pixels or full-colour words), one of fourteen types.
// Type 9, the 4 by 4 ordered dither, is the one the video command uses.
#pragma once

#include <cstdint>

#include "mpeg/MPEG_Stream.h"

// The fourteen dither types.
enum DitherType : int32_t {
    MPEG_DITHER_HYBRID = 0,        // ordered luminance, chroma by a fixed 2 x 2 pattern
    MPEG_DITHER_HYBRID2 = 1,       // "hybrid2": as 0 with the chroma error carried on
    MPEG_DITHER_FS4 = 2,           // Floyd-Steinberg, four weights, serpentine
    MPEG_DITHER_FS2 = 3,           // error diffusion with two weights
    MPEG_DITHER_FS2FAST = 4,       // "fs2fast": all components at once, two weights
    MPEG_DITHER_2X2 = 5,           // "2x2": each pixel becomes a 2 x 2 block
    MPEG_DITHER_GRAY = 6,          // "gray": luminance through the grey pixel table
    MPEG_DITHER_COLOR = 7,         // "color": 32-bit 0x00BBGGRR words
    MPEG_DITHER_NONE = 8,          // "none": frames are never shown
    MPEG_DITHER_ORDERED = 9,       // "ordered": the 4 x 4 ordered dither
    MPEG_DITHER_MONO = 10,         // "mono": one bit per pixel by error diffusion
    MPEG_DITHER_THRESHOLD = 11,    // "threshold": one bit per pixel, luminance above 128
    MPEG_DITHER_ORDERED2 = 12,     // "ordered2": ordered with the pixel table folded in
    MPEG_DITHER_MBORDERED = 13,    // "mbordered": as 12, only for refreshed macroblocks
};

// The names of the types that have one, in the system's order.
struct MpegDitherName {
    const char* name;
    int32_t type;
};
extern const MpegDitherName MPEG_DitherNames[11];

// The dither matrix of the ordered dithers, by row y mod 4 and column x mod 4.
extern const uint8_t MPEG_DitherMatrix[4][4];

// Stores the type and runs its set-up; 0, or 1 when a table cannot be allocated.
int32_t MPEG_InitDither(MpegStream* stream, int32_t type);
// The type's per-frame step over rows x columns pixels; a type above 13 does nothing.
void MPEG_DitherFrame(MpegStream* stream, const uint8_t* luminance, const uint8_t* cb, const uint8_t* cr,
                      uint8_t* display, int32_t rows, int32_t columns);
// The 48 tables of type 9; 0.
int32_t MPEG_InitOrderedDither(MpegStream* stream);
// The per-frame step of type 9.
void MPEG_OrderedDitherFrame(MpegStream* stream, const uint8_t* luminance, const uint8_t* cb, const uint8_t* cr,
                             uint8_t* display, int32_t rows, int32_t columns);
// Type 13: copies the macroblock's 16 x 16 display pixels from the reference's display buffer,
// moved by the integer part of the vector (kept inside the buffer), and clears its refresh flag.
void MPEG_MbOrderedCopy(MpegStream* stream, int32_t address, const MpegFrame* reference, int32_t right, int32_t down);
// One component's ordered-dither table for position k: sample value to level x weight.
void MPEG_OrderedTable(const std::vector<int32_t>& values, int32_t weight, int32_t k, uint8_t* table);
