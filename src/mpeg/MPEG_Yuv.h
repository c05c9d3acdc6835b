// Decoding a stream to raw planes: every picture in display order as yuv420p at the picture
// size (not the macroblock-aligned size), without any display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes the file; 0 with the pictures appended to out (Y, then Cb, then Cr of each picture,
// rows of the picture's width), else the player's code. frames (optional) gets the count.
int32_t MPEG_DecodeToYuv(const char* path, std::vector<uint8_t>* out, uint32_t* width, uint32_t* height,
                         uint32_t* frames);
