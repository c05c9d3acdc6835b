// Helpers shared by the engine's own sources; not for callers outside the image engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/IMG_Image.h"

struct FaxDecoder;
struct RefHandlePool;

// What the image engine keeps for the whole process, in one block.
struct ImgModuleState {
    uint32_t noiseState = 0x5620AF23;       // the random-bit generator's word
    FaxDecoder* faxSlots[3] = {};           // the open CCITT decoders, by slot (FAX_SLOT_COUNT)
    RefHandlePool* sharedBuffers = nullptr;  // the shared-buffer handles, made on first use
};
extern constinit ImgModuleState _IMG_ModuleStorage;
inline ImgModuleState& _IMG_Module() { return _IMG_ModuleStorage; }

// The engine's pool of shared-buffer handles, made on first call; null when it cannot be made.
RefHandlePool* IMG_GetSharedBufferPool();
// Release callback of shared buffers: frees the buffer; answers 0.
int32_t IMG_FreeSharedBuffer(void* buffer);
// Shares the parent's owned buffer with a new view; 0, 1 or 6005.
int32_t IMG_ShareBuffer(RasterImage* parent, RasterImage* view);
// Drops the image's reference on its shared buffer (freeing it with the last one).
void IMG_DropShare(RasterImage* image);

// Bytes of one row's own pixels (without padding).
inline uint32_t IMG_RowBytes(const RasterImage* image) {
    return static_cast<uint32_t>((static_cast<uint64_t>(image->format.bitsPerPixel) *
                                      image->width + 7) / 8);
}
// Address of row y of a flat image.
inline uint8_t* IMG_Row(const RasterImage* image, uint32_t y) {
    return image->data + static_cast<size_t>(image->stride) * y;
}
// Whether an image is a flat, non-empty buffer that pixel loops may walk.
inline bool IMG_HasPixels(const RasterImage* image) {
    return image != nullptr && image->data != nullptr && image->width != 0 && image->height != 0;
}
// Whether an image has pixels to read: a flat buffer or tiles.
inline bool IMG_CanRead(const RasterImage* image) {
    return image != nullptr && image->width != 0 && image->height != 0 &&
           (image->data != nullptr || (image->flags & IMG_FLAG_TILED));
}

// Reads the rows of a source image as contiguous bytes: a flat image's own rows, or a tiled
// image's row gathered from its tiles (pixels in no tile read as 0).
class IMG_RowReader {
public:
    explicit IMG_RowReader(const RasterImage* image) : image_(image) {}
    const RasterImage* Image() const { return image_; }  // the image read
    const uint8_t* Row(uint32_t y);                      // bytes of row y
private:
    const RasterImage* image_;
    std::vector<uint8_t> scratch_;
};

// Supplies the colours of source row y: rgb receives 3 bytes per pixel and own each pixel's
// own colormap index (-1 when the source has none).
using IMG_RowSource = void (*)(const void* context, uint32_t y, uint8_t* rgb, int32_t* own);

// How a mapped target is dithered.
enum IMG_MapDither {
    IMG_MAP_NEAREST,    // nearest colour of each pixel
    IMG_MAP_DIFFUSION,  // serpentine error diffusion
    IMG_MAP_ORDERED,    // ordered dither onto the colour cube
};

// The colormap a mapped target is dithered onto, and how its indexes are written.
struct IMG_MapSettings {
    const ColorMap* map = nullptr;  // map the indexes are looked up in
    bool remap = false;             // pass indexes through the map's remap table
    bool deviceColors = false;      // the diffusion reads chosen colours from device colours
    uint32_t phaseX = 0;            // ordered dither phase (region origin)
    uint32_t phaseY = 0;
    bool keepOwnIndex = false;      // a missed lookup keeps the pixel's own index, else the
                                    // previous pixel's index
};

// Dithers a source onto a bitonal target: method 0 threshold, 7 ordered, others random error
// diffusion; 0 or 1 (no memory).
int32_t IMG_DitherBitonal(RasterImage* target, int32_t method, IMG_RowSource source,
                          const void* context);
// Dithers a source onto a mapped target; 0 or 1 (no memory).
int32_t IMG_DitherMapped(RasterImage* target, IMG_MapDither kind, const IMG_MapSettings& settings,
                         IMG_RowSource source, const void* context);
