// Decoding a stream to raw planes: every picture in display order as yuv420p at the picture
// size (not the macroblock-aligned size), without any display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct MpegStream;

// Decodes the file; 0 with the pictures appended to out (Y, then Cb, then Cr of each picture,
// rows of the picture's width), else the player's code. frames (optional) gets the count.
// Every picture is kept: for a long stream MPEG_PlayToYuvFile writes each as it is shown.
int32_t MPEG_DecodeToYuv(const char* path, std::vector<uint8_t>* out, uint32_t* width, uint32_t* height,
                         uint32_t* frames);

// Plays an open stream and writes each picture to out as it is shown, in the layout of
// MPEG_DecodeToYuv, so that the memory held is the player's own ring of pictures whatever the
// stream's length. Answers the play's code (0, or the player's failure after the pictures
// shown before it were written); frames gets the pictures written, writeFailed whether a
// write failed (the play stops at the first failed write and answers 0).
int32_t MPEG_PlayToYuvFile(MpegStream* stream, FILE* out, uint32_t* frames, bool* writeFailed);
