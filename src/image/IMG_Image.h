// Raster images: the built-in pixel formats, creation, copies, attributes, pixel addressing,
// pixel cursors and image sets.
#pragma once

#include <cstdint>

#include "image/CMAP_ColorMap.h"
#include "image/IMG_Types.h"

// Built-in formats: 1-bit bitonal, 8-bit mapped, 24-bit RGB and 8-bit grey.
extern const ImageFormat IMG_FormatBitonal;
extern const ImageFormat IMG_FormatMapped;
extern const ImageFormat IMG_FormatRgb;
extern const ImageFormat IMG_FormatGrey;

// Operation tables of the built-in formats and of unrecognised formats.
extern const ImageClass IMG_BitonalClass;
extern const ImageClass IMG_MappedClass;
extern const ImageClass IMG_RgbClass;
extern const ImageClass IMG_GreyClass;
extern const ImageClass IMG_UnknownClass;

// Makes an image of a format and size from an attribute list; 0, else a code with *out null.
int32_t IMG_Create(RasterImage** out, const ImageFormat* format, uint32_t width, uint32_t height,
                   const AttrPair* attrs, int32_t count);
// Releases an image, its own storage, its share of a shared buffer and its colormap copy.
void IMG_Destroy(RasterImage* image);
// Deep copy of an image, its pixels, colormap and linked image; 0, else a code with *out null.
int32_t IMG_Copy(const RasterImage* source, RasterImage** out);
// Writes the data address (1), owns flag (3) or own colormap (8) through the pairs; always 0.
int32_t IMG_GetAttributes(RasterImage* image, AttrPair* attrs, int32_t count);
// Replaces the data address (1) or the colormap by a copy (8); 0 or the copy's code.
int32_t IMG_SetAttributes(RasterImage* image, const AttrPair* attrs, int32_t count);

// Accessors.
uint32_t IMG_GetWidth(const RasterImage* image);           // width in pixels
uint32_t IMG_GetHeight(const RasterImage* image);          // height in pixels
uint32_t IMG_GetBitsPerPixel(const RasterImage* image);    // bits per pixel of the format
uint8_t* IMG_GetData(const RasterImage* image);            // address of pixel (0, 0)
uint32_t IMG_GetRowAlignment(const RasterImage* image);    // row alignment in bits
const ImageFormat* IMG_GetFormat(const RasterImage* image);  // the image's format copy
uint32_t IMG_GetFormatType(const RasterImage* image);      // ImageFormatType of the image
uint32_t IMG_GetBitOrder(const RasterImage* image);        // 2 MSB first, 1 LSB first
uint32_t IMG_GetStride(const RasterImage* image);          // bytes per row
uint32_t IMG_GetFullRowBytes(const RasterImage* image);    // stride x tiles across
uint32_t IMG_GetTileWidth(const RasterImage* image);       // tile width (width when flat)
uint32_t IMG_GetTileHeight(const RasterImage* image);      // tile height (height when flat)
ColorMap* IMG_GetColorMap(const RasterImage* image);       // own colormap or null
uint32_t IMG_GetBitOffset(const RasterImage* image, uint32_t x);  // (bpp x x) mod 8

// Byte address of pixel (x, y), inside the image; the tile out-parameters may be null.
uint8_t* IMG_GetPixelAddress(const RasterImage* image, int32_t x, int32_t y, ImageTile** tile,
                             uint32_t* columnInTile, uint32_t* rowInTile);
// 1 when two formats are equal in everything but their type word, else 0.
int32_t IMG_SameFormat(const ImageFormat* a, const ImageFormat* b);
// Allocates the owned storage of an image (zeroed); 0 or 1. The alignment is not used.
int32_t IMG_AllocateStorage(RasterImage* image, uint32_t alignment);
// Gives up the image's storage (own buffer or share of a shared buffer).
void IMG_ReleaseStorage(RasterImage* image);

// Sets a cursor on pixel (x, y) of an image.
void IMG_InitCursor(PixelCursor* cursor, const RasterImage* image, uint32_t x, uint32_t y);
void IMG_StepRight(PixelCursor* cursor);  // moves the cursor one pixel right
void IMG_StepLeft(PixelCursor* cursor);   // moves the cursor one pixel left
void IMG_StepDown(PixelCursor* cursor);   // moves the cursor one row down
void IMG_StepUp(PixelCursor* cursor);     // moves the cursor one row up
// The pixel under the cursor: a 1-bit value, a byte, or three bytes R, G, B packed 0xRRGGBB.
uint32_t IMG_CursorGet(const PixelCursor* cursor);
// Writes the pixel under the cursor (same packing as IMG_CursorGet).
void IMG_CursorSet(const PixelCursor* cursor, uint32_t value);

// Reads bit x of a 1-bit row in the given bit order.
inline uint32_t IMG_RowBit(const uint8_t* row, uint32_t x, uint32_t bitOrder) {
    const uint32_t shift = bitOrder == IMG_LSB_FIRST ? (x & 7) : 7 - (x & 7);
    return (row[x >> 3] >> shift) & 1u;
}
// Writes bit x of a 1-bit row in the given bit order.
inline void IMG_SetRowBit(uint8_t* row, uint32_t x, uint32_t bitOrder, uint32_t value) {
    const uint32_t shift = bitOrder == IMG_LSB_FIRST ? (x & 7) : 7 - (x & 7);
    const uint8_t mask = static_cast<uint8_t>(1u << shift);
    if (value) row[x >> 3] |= mask; else row[x >> 3] &= static_cast<uint8_t>(~mask);
}

struct ImageSet;
struct ImageSetGroup;
struct ImageSetEntry;

// Release hooks of image sets: slot 0 releases a set, slot 1 a group of an owner.
struct ImageSetClass {
    void (*releaseSet)(ImageSet* set);          // called with the set before it is freed
    void (*releaseGroup)(ImageSetGroup* group); // called with a group of an owner
};

// Owner of a group: its class's second slot releases the group.
struct ImageSetOwner {
    const ImageSetClass* cls;  // release hooks
};

// One entry: a first image, two derived images and a notify callback with two words.
struct ImageSetEntry {
    RasterImage* first;     // the first image
    ImageSetEntry* next;    // next entry of the group
    RasterImage* derived1;  // first derived image (may be the first image)
    RasterImage* derived2;  // second derived image (may be the first image)
    void (*notify)(uintptr_t wordB, ImageSetEntry* entry, int32_t reason, uintptr_t wordA);
    uintptr_t wordA;        // first word for the callback
    uintptr_t wordB;        // second word for the callback
};

// A group of entries with an optional owner.
struct ImageSetGroup {
    ImageSetOwner* owner;   // owner, or null
    ImageSetGroup* next;    // next group of the set
    ImageSetEntry* entries; // first entry
};

// An image set: release hooks and a list of groups. Every record is allocated with malloc.
struct ImageSet {
    const ImageSetClass* cls;  // release hooks, or null
    ImageSetGroup* groups;     // first group
};

// Releases an image set with its groups, entries and images; null is ignored.
void IMG_DestroyImageSet(ImageSet* set);
// Releases one group and its entries; null is ignored.
void IMG_DestroyImageSetGroup(ImageSetGroup* group);
// Releases one entry and its images; null is ignored.
void IMG_DestroyImageSetEntry(ImageSetEntry* entry);
