// The picture descriptor of a sheet: the metafile and picture descriptor values and the current
// attributes of the CGM loaded into it, with their defaults. The metafile kernel fills it while
// it loads a file; the sheet writer reads it back.
#pragma once

#include <cstdint>

struct ColorEntry;
struct ZI_Sheet;
struct ZLK_KeptElements;

constexpr int ZLK_DEFAULT_COLOR_CAPACITY = 64;  // entries of the default colour table

// Set-by-picture flags.
constexpr uint32_t ZLK_SET_EDGE_WIDTH_MODE = 1;
constexpr uint32_t ZLK_SET_LINE_WIDTH_MODE = 2;
constexpr uint32_t ZLK_SET_MARKER_SIZE_MODE = 4;
constexpr uint32_t ZLK_SET_VDC_EXTENT = 8;
constexpr uint32_t ZLK_SET_CLIP_RECTANGLE = 16;
constexpr uint32_t ZLK_SET_CHARACTER_HEIGHT = 32;
constexpr uint32_t ZLK_SET_LINE_WIDTH = 64;
constexpr uint32_t ZLK_SET_EDGE_WIDTH = 128;
constexpr uint32_t ZLK_SET_MARKER_SIZE = 256;
constexpr uint32_t ZLK_SET_PATTERN_SIZE = 512;

// One {red, green, blue} entry of the descriptor's colour table.
struct ZLK_ColorTriple {
    int32_t red, green, blue;
};

struct PictureDescriptor {
    // metafile part
    int32_t vdcType;                     // 0 integer, 1 real
    int32_t integerPrecision[2];         // minimum, maximum
    float realPrecision[2];              // minimum, maximum
    int32_t realDigits;                  // significant digits
    int32_t indexPrecision[2];           // minimum, maximum
    int32_t colorPrecision;
    int32_t colorIndexPrecision;
    int32_t maximumColorIndex;
    char** fontList;                     // null-terminated array of own texts
    int32_t colorValueExtent[6];         // minimum r, g, b, maximum r, g, b
    float colorScale;
    float colorOffset;
    // picture part
    int32_t scaleMode;                   // 0 abstract, 1 metric
    float metricScaleFactor;
    int32_t colorSelectionMode;          // 0 indexed, 1 direct
    int32_t lineWidthMode;               // 0 absolute, 1 scaled
    int32_t markerSizeMode;
    int32_t edgeWidthMode;
    float vdcExtent[4];                  // x1, y1, x2, y2
    ColorEntry* backgroundColor;
    ColorEntry* auxiliaryColor;
    int32_t transparency;
    float clipRectangle[4];
    int32_t lineType;
    float lineWidth;
    ColorEntry* lineColor;
    int32_t markerType;
    float markerSize;
    ColorEntry* markerColor;
    int32_t textFontIndex;               // 0-based
    int32_t textPrecision;
    float characterExpansion;
    float characterSpacing;
    ColorEntry* textColor;
    float characterHeight;
    float characterOrientation[4];       // up x, up y, base x, base y
    int32_t textPath;
    int32_t textAlignment[2];            // horizontal, vertical
    float continuousAlignment[2];        // horizontal, vertical
    int32_t interiorStyle;
    ColorEntry* fillColor;
    int32_t hatchIndex;
    int32_t patternIndex;
    int32_t edgeType;
    float edgeWidth;
    ColorEntry* edgeColor;
    int32_t edgeVisibility;
    float fillReferencePoint[2];
    float patternSize[4];                // height vector x, y, width vector x, y
    int32_t restrictedTextType;          // 1 basic, 2 boxed-cap, 3 boxed-all, 4 isotropic-cap, 5 isotropic-all, 6 justified
    int32_t colorTableUsed;              // always 0
    int32_t colorTableCapacity;
    ZLK_ColorTriple* colorTable;         // capacity entries (own)
    uint32_t setByPicture;               // ZLK_SET_* bits
    // What the load read and did not turn into objects (own; outside the parts, so the copies
    // of the metafile and picture parts never share it).
    ZLK_KeptElements* kept;
};

// Gives the sheet a descriptor set to the defaults (allocating one when it has none); 0 on failure.
int ZLK_NewPictureDescriptor(ZI_Sheet* sheet);
// Sets every field of a descriptor to its default; colours come from the sheet's colour table
// (null without one). 0 when memory runs out.
int ZLK_ResetPictureDescriptor(PictureDescriptor* descriptor, ZI_Sheet* sheet);
// Frees a descriptor with its font list and colour table; null is ignored.
void ZLK_FreePictureDescriptor(PictureDescriptor* descriptor);
