// Image primitives: a cell array that is an axis-aligned rectangle drawn as one raster image,
// converted once into the device's form, scaled once per view and clipped to the device; and the
// device operations the video player draws its frames with.
// Answers follow the drawing layer: 1 success, 0 failure.
#pragma once

#include <cstdint>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"

// Flag of DidImageOptions: the options carry the foreground colour of a one-bit image.
constexpr uint32_t DID_IMAGE_FOREGROUND = 0x1000;

// The options block handed to the driver's image slot: the image engine's conversion options
// followed by two words, the second holding the foreground colour's red, green and blue bytes.
struct DidImageOptions {
    ConvertOptions convert;     // words 0 to 13; flag DID_IMAGE_FOREGROUND in convert.flags
    uint32_t word14;            // 0
    uint8_t foreground[4];      // word 15: red, green, blue, 0
};

// Draws the cell array as an image through slot 41; 1 when the driver drew it, 0 on any failure.
int DID_RenderImage(DidDevice* device, CellArrayData* record);
// Slot 41: no device 4002 and 0; empty slot 1; else the slot's answer.
int DID_DrawImage(DidDevice* device, RasterImage* image, void* options, int sourceX, int sourceY, int width,
                  int height, int destinationX, int destinationY);
// The device colour map: slot 40 is asked first when filled (only its 1 gives the map, else
// null); with an empty slot the map held in the device.
ColorMap* DID_GetColorMap(DidDevice* device);
// Slot 23: DID_OK when the driver draws images of the class (1 bitonal) as they are; an empty
// slot DID_FAIL.
int DID_CanDrawImageClass(DidDevice* device, int imageClass);
