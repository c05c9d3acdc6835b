// The inverse transform of 8 by 8 coefficient blocks: the separable integer transform of
// Loeffler, Ligtenberg and Moschytz with 13-bit constants, and the short path of a block with a
// single non-zero coefficient through a table of the transforms of each position.
#pragma once

#include <cstdint>

// Builds the sparse-transform table (row p: the transform of 2048 at position p).
void MPEG_InitSparseIdct();
// Full inverse transform in place; the outputs are not clamped.
void MPEG_Idct(int16_t* block);
// Inverse transform in place of a block whose only non-zero coefficient is at the position.
void MPEG_IdctSparse(int16_t* block, int32_t position);
