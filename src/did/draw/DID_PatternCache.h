// The per-device cache of rendered fill patterns, the rendering of a pattern into a driver
// pixmap, and the selection of pen and brush for a filled primitive.
#pragma once

#include <cstdint>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"

// State of a cache entry.
constexpr uint8_t DID_CACHE_FREE = 255;
constexpr uint8_t DID_CACHE_USED = 1;

// One rendered pattern.
struct DidCachedPattern {
    PatternEntry* pattern;  // the pattern rendered, compared by identity
    uint32_t serial;        // the pattern's serial when rendered (its address may be reused)
    float cell[4];          // key: first vector (x, y) and the sum of both vectors (x, y), device pixels
    DidPixmap* pixmap;      // the rendered pattern
    int32_t red, green, blue;  // colour it was rendered in, when coloured
    int32_t coloured;       // 1: rendered in one colour
    int32_t twoValued;      // 1: the pattern's cells take only two values
    uint8_t state;          // DID_CACHE_FREE or DID_CACHE_USED
};

// The cache, replaced round-robin when full.
struct DidPatternCache {
    int32_t capacity;            // number of entries
    int32_t lastIndex;           // index of the entry stored last
    DidCachedPattern* entries;   // capacity entries
};

// Largest pixel area of a rendered pattern.
constexpr double DID_PATTERN_MAX_AREA = 262144.0;
// Most pattern cells (or grid steps) in one direction.
constexpr int DID_MAX_CELLS = 2048;

// A new cache of capacity entries, all free; 4021 for capacity <= 0, 4000 for memory.
int DID_NewPatternCache(DidPatternCache** cacheOut, int capacity);
// Frees the pixmaps of the used entries (slot 11 when filled), the entries and the cache.
void DID_FreePatternCache(DidDevice* device, DidPatternCache* cache);
// The first used entry with the same pattern, cell floats and colour; 1 (found 0/1), or 0 (4022).
int DID_FindCachedPattern(DidPatternCache* cache, const PatternEntry* pattern, const float cell[4], int red,
                          int green, int blue, int coloured, int* foundOut, int* indexOut);
// The pixmap of an entry; 1, or 0 (4022).
int DID_CachedPixmap(DidPatternCache* cache, int index, DidPixmap** pixmapOut);
// The two-valued flag of the first entry (any state) holding the pattern; 1, or 0 (4022).
int DID_FindPatternTwoValued(DidPatternCache* cache, const PatternEntry* pattern, int* foundOut, int* twoValuedOut);
// Stores a rendered pattern in the first free entry, or evicts round-robin; 1, or 0 (4022).
int DID_CachePattern(DidDevice* device, DidPatternCache* cache, PatternEntry* pattern, const float cell[4],
                     DidPixmap* pixmap, int red, int green, int blue, int coloured, int twoValued, int* indexOut);
// 1 bit per cell: two-valued; 8 bits: when every cell is 0 or 1. Answers 1; 0 without pattern or image.
int DID_PatternIsTwoValued(const PatternEntry* pattern, int* twoValuedOut);
// The pixmap of the pattern for this device, from the cache or newly rendered.
int DID_RenderPattern(DidDevice* device, PatternEntry* pattern, float widthX, float widthY, float heightX,
                      float heightY, const ColorEntry* fillColor, int one, int twoValued, DidPixmap** pixmapOut);
// Rescales the pattern parallelogram (origin, corner1 = A, corner2 = A + B) to the given area.
int DID_PatternStepVector(double area, DidPair origin, DidPair* corner1, DidPair* corner2, DidRect* boxOut);
// Selects pen and brush for a primitive through slot 34.
int DID_SetFillAttributes(DidDevice* device, const LineAttributes* line, const FillAttributes* fill,
                          int drawingMode, int displayMode);
// Slot 32 with the colour entry.
int DID_SetPenRGB(DidDevice* device, const ColorEntry* colour);
// Slot 33 with the colour.
int DID_SetPenColor(DidDevice* device, const ColorEntry* colour);
