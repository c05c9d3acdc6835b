// Cursor pictures from ".cur" files, decoded for a presenter to show: the first image of the
// cursor directory, a bitmap of 1, 4, 8, 24 or 32 bits per pixel with its AND mask.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/user/USR_Types.h"

struct DSP_CursorPicture {
    int width = 0, height = 0;
    POINT hotSpot{};
    std::vector<uint32_t> argb;  // width x height, top row first; alpha 0 is see-through
};

constexpr int DSP_CURSOR_MAX_SIDE = 256;  // larger cursor images are refused
// Decodes a cursor file's first image; 0 ok, 1 for anything that is not a cursor image this
// reads (a PNG image, a bad size, data past the end of the file).
int DSP_DecodeCursorFile(const std::vector<unsigned char>& bytes, DSP_CursorPicture* out);
