// Colour and pattern tables by name: the entries that attribute bundles point at, lookup by name
// and by value, merging of tables, pattern equality and the HSV/RGB colour models.
#pragma once

#include <cstdint>

#include "did/draw/DID_ImageTypes.h"
#include "foundation/NTAB_NameTable.h"

// The value of a colour table entry.
struct ColorEntry {
    const char* name;  // the table's own copy of the entry's key
    int32_t red;       // 0 to 255 as entered (no range check)
    int32_t green;     // 0 to 255
    int32_t blue;      // 0 to 255
};

// The value of a pattern table entry; the entry owns its image.
struct PatternEntry {
    const char* name;    // the table's copy of the key
    int32_t width;       // size of the pattern in cells
    int32_t height;      // size of the pattern in cells
    RasterImage* image;  // the cells: 1 or 8 bits per cell
    uint32_t serial = 0; // set when a table makes the entry: tells apart entries that reuse an address
};

// A fill pattern outside a table.
struct PatternImage {
    int32_t width;       // cells across
    int32_t height;      // cells down
    RasterImage* image;  // the cells
};

// ---- colour tables ----
// A new empty colour table, or null. Its entries are hashed by their components, so the
// components of an entry in a table change through DID_SetColorRGB only.
NameTable* DID_NewColorTable();
// Frees every ColorEntry and the table; null is ignored.
void DID_FreeColorTable(NameTable* table);
// Frees one colour entry record (its name belongs to the table).
void DID_FreeColorEntry(ColorEntry* entry);
// Adds a colour under name, or "R%dG%dB%d" when name is null; 0 when the name exists.
int DID_AddColor(NameTable* table, int red, int green, int blue, const char* name, ColorEntry** entryOut);
// 1 and the entry of exactly this name, else 0.
int DID_FindColorByName(NameTable* table, const char* name, ColorEntry** entryOut);
// 1 and the first entry (table order) with exactly these components, else 0.
int DID_FindColorByRGB(NameTable* table, int red, int green, int blue, ColorEntry** entryOut);
// 1 when the entry's components equal (red, green, blue), else 0.
int DID_CompareColorRGB(const ColorEntry* entry, int red, int green, int blue);
// Gives the table entry named like the given entry new components; 1, or 0 when not found.
int DID_SetColorRGB(NameTable* table, const ColorEntry* entry, int red, int green, int blue);
// Adds every colour of source to destination, renaming clashes "%s.%d"; 1 when all additions succeeded.
int DID_MergeColorTables(NameTable* destination, NameTable* source);
// A new null-terminated array of the table's entries in table order; the caller frees the array.
ColorEntry** DID_ListColorNames(NameTable* table, int* countOut);

// ---- pattern tables ----
// A new empty pattern table, or null.
NameTable* DID_NewPatternTable();
// Frees every PatternEntry with its image and the table; 1.
int DID_FreePatternTable(NameTable* table);
// Frees a pattern entry, its pixel data exactly once and its image.
void DID_FreePatternEntry(PatternEntry* entry);
// Adds a pattern under name or "Pattern--0x%x" (the record's address); the entry takes the image over.
int DID_AddPattern(NameTable* table, PatternImage* pattern, const char* name, PatternEntry** entryOut);
// 1 and the entry of exactly this name, else 0.
int DID_FindPatternByName(NameTable* table, const char* name, PatternEntry** entryOut);
// 1 and the first entry whose pattern equals the given one, else 0.
int DID_FindPatternByImage(NameTable* table, const PatternImage* pattern, PatternEntry** entryOut);
// The predicate of the lookup by image: entry against a PatternImage probe (1 equal).
int DID_ComparePatternEntry(const PatternEntry* entry, const PatternImage* probe);
// Adds every pattern of source to destination (copies), renaming clashes; 1 when all succeeded.
int DID_MergePatternTables(NameTable* destination, NameTable* source);
// Equality of lookup by image: A the table's entry, B the probe (a 16x16 B may match 32x32 A).
int DID_PatternImagesEqual(const PatternEntry* a, const PatternEntry* b);
// Copies width and height and deep-copies the image; 0 with no image when the copy fails.
int DID_CopyPatternImage(PatternImage* destination, const PatternImage* source);
// Destroys the pattern's image and, when asked, frees the record; null is ignored.
void DID_FreePatternImage(PatternImage* pattern, int freeRecord);

// ---- colour models ----
// HSV (hue degrees, negative = undefined; s, v 0..1) to RGB 0..1; 0 for an impossible hue.
int DID_HsvToRgb(float* red, float* green, float* blue, float hue, float saturation, float value);
// RGB 0..1 to HSV; the hue is -1 when the saturation is 0. Answers 1.
int DID_RgbToHsv(float* hue, float* saturation, float* value, float red, float green, float blue);
