// Colormaps: colour cubes with grey ramps, entry tables, inverse tables, nearest-colour lookup.
#pragma once

#include <cstdint>
#include <vector>

#include "image/IMG_Types.h"

// Colormap flag bits.
enum ColorMapFlag : uint32_t {
    CMAP_FLAG_REMAP = 2,    // remap table present
    CMAP_FLAG_DEVICE = 4,   // device colours present
    CMAP_FLAG_CUBE = 8,     // entries form a colour cube followed by a grey ramp
    CMAP_FLAG_FAST = 16,    // fast lookup built
};

// Colormap attribute tags of CMAP_Create, CMAP_SetAttributes and CMAP_GetAttributes.
enum ColorMapAttrTag : uint32_t {
    CMAP_ATTR_CHANNELS = 0,       // channel count
    CMAP_ATTR_BITS = 1,           // bits per entry value
    CMAP_ATTR_COUNT = 2,          // entry count (with tag 5)
    CMAP_ATTR_CUBE = 3,           // cube mode on
    CMAP_ATTR_LEVELS = 4,         // address of four u32: levels of R, G, B and the grey count
    CMAP_ATTR_ENTRIES = 5,        // address of an array of per-channel entry arrays
    CMAP_ATTR_ENTRY_COUNT = 6,    // same as tag 2
    CMAP_ATTR_REMAP = 7,          // remap table (one byte per entry)
    CMAP_ATTR_FAST = 8,           // build the fast lookup
    CMAP_ATTR_INVERSE_BITS = 9,   // inverse-table bits per channel
    CMAP_ATTR_MODEL = 10,         // colour model
    CMAP_ATTR_DEVICE = 11,        // address of an array of per-channel device-colour arrays
};

// Colour models.
enum ColorModel : uint32_t {
    CMAP_MODEL_GREY = 1,  // one channel
    CMAP_MODEL_RGB = 3,   // red, green, blue
};

constexpr uint32_t CMAP_MAX_CHANNELS = 4;

// A colormap; the vectors hold entry values of 1, 2 or 4 bytes each (see bits).
struct ColorMap {
    uint32_t flags = 0;                                 // ColorMapFlag bits
    uint32_t model = CMAP_MODEL_RGB;                    // colour model
    uint32_t channels = 0;                              // channel count
    std::vector<uint8_t> entries[CMAP_MAX_CHANNELS];    // entry values per channel
    std::vector<uint8_t> device[CMAP_MAX_CHANNELS];     // device colours per channel
    uint32_t bits = 0;                                  // bits per value: 8, 16, 24 or 32
    uint32_t count = 0;                                 // entry count
    std::vector<uint8_t> remap;                         // remap table, one byte per entry
    uint32_t levels[3] = {0, 0, 0};                     // cube levels of R, G, B
    uint32_t greyCount = 0;                             // grey entries after the cube
    std::vector<uint8_t> cubeTables[CMAP_MAX_CHANNELS]; // 256-byte cube index tables
    std::vector<uint8_t> greyTable;                     // 256-byte grey table
    uint32_t firstGrey = 0;                             // index of the first grey, 8 bits
    uint32_t inverseBits = 5;                           // inverse-table bits per channel
    uint32_t inverseSide = 0;                           // 1 << bits
    uint32_t inverseShift = 3;                          // 8 - bits
    std::vector<uint8_t> inverse;                       // side^3 entry indexes
};

// Makes a colormap from an attribute list; 0 with *out set, else 1 with *out null.
int32_t CMAP_Create(ColorMap** out, const AttrPair* attrs, int32_t count);
// Frees a colormap and all its tables; null is ignored.
void CMAP_Destroy(ColorMap* map);
// Deep copy; 0 with *out set, else 1 with *out null.
int32_t CMAP_Copy(const ColorMap* source, ColorMap** out);
// Changes device colours, remap table, entries and fast lookup; 0 or 1.
int32_t CMAP_SetAttributes(ColorMap* map, const AttrPair* attrs, int32_t count);
// Writes the answers of the tags through the pairs' addresses; always 0.
int32_t CMAP_GetAttributes(ColorMap* map, AttrPair* attrs, int32_t count);
// The number of entries.
uint32_t CMAP_GetEntryCount(const ColorMap* map);
// The entry nearest to (r, g, b) by squared distance (first minimum wins); 0 when not RGB.
uint32_t CMAP_NearestIndex(const ColorMap* map, uint8_t r, uint8_t g, uint8_t b);
// The converters' lookup of (r, g, b), 0-255 each; -1 when the model gives no index.
int32_t CMAP_FastIndex(const ColorMap* map, uint32_t r, uint32_t g, uint32_t b);
// Value of entry index of a channel, read as a byte (0 outside the map).
uint8_t CMAP_EntryByte(const ColorMap* map, uint32_t channel, uint32_t index);
// Device colour of entry index of a channel, read as a byte (0 outside the map).
uint8_t CMAP_DeviceByte(const ColorMap* map, uint32_t channel, uint32_t index);
// The colour of entry index as three bytes (grey maps repeat channel 1); false outside the map
// or for a model that is neither grey nor RGB.
bool CMAP_EntryColor(const ColorMap* map, uint32_t index, bool deviceColors, uint8_t rgb[3]);

// Allocates zeroed entry and device arrays for channels x count values of bits; 0 or 1.
int32_t CMAP_AllocEntries(ColorMap* map, uint32_t channels, uint32_t count, uint32_t bits);
// Fills the entries of a colour cube and its grey ramp (8-bit values only).
void CMAP_FillCube(ColorMap* map);
// Builds the cube index tables and the grey table; 0 or 1.
int32_t CMAP_BuildCubeTables(ColorMap* map);
// Builds the inverse table with the given bits per channel; 0 or 1.
int32_t CMAP_BuildInverseMap(ColorMap* map, uint32_t bits);
