// The image engine's records and operations that the drawing layer's records use.
#pragma once

#include "image/CMAP_ColorMap.h"
#include "image/IMG_Image.h"
#include "image/IMG_Types.h"
