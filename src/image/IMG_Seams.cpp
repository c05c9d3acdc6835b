// The image engine's test seam: the random-bit generator's word, read and set for a known
// sequence. Built into test programs only.
#include "image/IMG_Convert.h"
#include "image/IMG_Internal.h"

uint32_t IMG_GetNoiseState() { return _IMG_Module().noiseState; }
void IMG_SetNoiseState(uint32_t state) { _IMG_Module().noiseState = state; }
