// The decoder's layers inside the player: the header parsers, the macroblock layer with its
// motion vectors and reconstruction, and the block layer. The play loop calls the header
// parsers by start code and MPEG_ParseMacroblock once per macroblock.
#pragma once

#include <cstdint>

#include "mpeg/MPEG_Stream.h"

// Answers of the header parsers.
constexpr int32_t MPEG_HEADER_DONE = 1;
constexpr int32_t MPEG_PICTURE_SKIPPED = -10;

// Sequence header: 0, 1 (no memory) or 10003 (a picture size of 0). A header with another size
// than the frames have re-allocates them and drops the references.
int32_t MPEG_ParseSequenceHeader(MpegStream* stream);
// Group of pictures header: 1.
int32_t MPEG_ParseGOP(MpegStream* stream);
// Picture header: 1, or MPEG_PICTURE_SKIPPED for a picture the skip rules pass over (and for a
// picture of a reserved type or with a forbidden f code).
int32_t MPEG_ParsePicture(MpegStream* stream);
// Slice header: 1.
int32_t MPEG_ParseSlice(MpegStream* stream);

// One macroblock into the current frame: 0, 10004 (address beyond the picture, or an address
// increment that is no code) or a block's 10003.
int32_t MPEG_ParseMacroblock(MpegStream* stream);
// The reconstructed vector of one direction, in half-sample units.
void MPEG_ForwardVector(MpegStream* stream, int32_t* right, int32_t* down);
void MPEG_BackwardVector(MpegStream* stream, int32_t* right, int32_t* down);
// Reconstruction into the current frame. An intra block (0 to 5) from the coefficient block; a
// non-intra macroblock's prediction from the references its type and the picture's type name
// (the luminance only without chroma), and then each of its blocks with residuals added to it.
void MPEG_ReconIntra(MpegStream* stream, int32_t blockNumber);
void MPEG_PredictMacroblock(MpegStream* stream, bool forward, bool backward, int32_t forwardRight, int32_t forwardDown,
                            int32_t backwardRight, int32_t backwardDown, bool chroma);
void MPEG_ReconPredicted(MpegStream* stream, int32_t blockNumber);
// Skipped macroblocks between the previous and the current address.
void MPEG_SkipPMacroblocks(MpegStream* stream);
void MPEG_SkipBMacroblocks(MpegStream* stream);
// Prediction of a size x size area (8 or 16) at (row + down, column + right) of a plane of
// planeWidth x planeHeight, with the half-sample rule, into rows of outputStride bytes; the area
// is clamped into the plane.
void MPEG_PredictBlock(const uint8_t* plane, uint8_t* output, int32_t outputStride, int32_t row, int32_t column,
                       int32_t planeWidth, int32_t planeHeight, int32_t right, int32_t down, int32_t rightHalf,
                       int32_t downHalf, int32_t size, bool average = false);

// Decodes block 0 to 5 into the coefficient block as samples (intra) or residuals: 0, or 10003
// (coefficient index past 63, a DC size or a coefficient pattern that is no code). The answer
// tells whether the block holds any non-zero value.
int32_t MPEG_ParseBlock(MpegStream* stream, int32_t blockNumber, bool* nonZero = nullptr);
// Reads a block's codes and keeps nothing; 0 or 10003 as MPEG_ParseBlock.
int32_t MPEG_SkipBlock(MpegStream* stream, int32_t blockNumber);
