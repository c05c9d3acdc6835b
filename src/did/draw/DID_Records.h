// The primitive records of the drawing layer and their attribute bundles, with the copies and
// frees under bit masks, the extents, and the small geometry of text alignment codes, regular
// polygons and callout anchors. Records are plain structures in the field order the masks and
// the sheet writer refer to; the records own their strings, arrays and images.
#pragma once

#include <cstdint>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_ImageTypes.h"
#include "did/draw/DID_Types.h"

struct FontEntry;  // an entry of the stroke-font registry
struct DidDevice;

// ---- attribute bundles ----

// Line bundle (masks: type 0x1, width 0x2, cap 0x4, join 0x8, width mode 0x10, colour 0x20).
struct LineAttributes {
    int32_t lineType;        // 0 to 5 (1 solid, 2 to 5 dashed kinds)
    float lineWidth;         // width
    int32_t widthMode;       // 0 world units scaled by the device matrix, other values absolute
    int32_t endCap;          // 0 to 2
    int32_t join;            // 0 to 4
    ColorEntry* lineColor;   // shared colour entry
};

// Fill bundle (masks: style 0x1, edge 0x2, hatch 0x4, pattern 0x8, vectors 0x10, colour 0x20, word 1 0x40).
struct FillAttributes {
    int32_t interiorStyle;     // 1 hollow, 2 solid, 3 pattern, 4 hatch, 5 empty, 7 background colour
    int32_t secondFillWord;    // copied, not read by the drawing layer
    ColorEntry* fillColor;     // shared colour entry
    int32_t edgeVisible;       // 1 draws the edge with the line bundle
    int32_t hatchIndex;        // 1 to 7 for style 4 (beside the edge word: no padding)
    PatternEntry* pattern;     // shared pattern entry, for style 3
    float referenceX, referenceY;        // pattern reference point
    float heightVectorX, heightVectorY;  // pattern height vector
    float widthVectorX, widthVectorY;    // pattern width vector
};

// Marker bundle (masks 0x1 type, 0x2 size, 0x4 colour, 0x8 size mode).
struct MarkerAttributes {
    int32_t markerType;       // 1 dot, 2 plus, 3 asterisk, 4 circle, 5 cross
    float markerSize;         // size
    ColorEntry* markerColor;  // shared colour entry
    int32_t sizeMode;         // 1 scaled by the size factor
};

// Callout bundle (masks 0x1 arrow type, 0x2 arrow size, 0x4 bubble type).
struct CalloutAttributes {
    int32_t arrowType;   // arrow type
    float arrowSize;     // arrow size
    int32_t bubbleType;  // bubble type
};

// Text bundle, 22 words; all mask bits together are DID_TEXT_ALL.
struct TextAttributes {
    char* fontName;               // 0x1 owned text
    float characterHeight;        // 0x2 world units
    float upX, upY;               // 0x4 up vector
    float baseX, baseY;           // 0x4 base vector
    int32_t horizontalAlignment;  // 0x8 1 left, 2 centre, 3 right
    int32_t verticalAlignment;    // 0x10 1 top, 2 cap, 3 half, 4 base, 5 bottom
    int32_t textPath;             // 0x20 0 right, 1 left, 2 down, 3 up
    int32_t textPrecision;        // 0x40 1 string, 2 character, 3 stroke
    float expansionFactor;        // 0x80 character expansion factor
    float characterSpacing;       // 0x100
    float continuousVertical;     // 0x200 continuous vertical alignment
    float continuousHorizontal;   // 0x400 continuous horizontal alignment
    FontEntry* fontEntry;         // 0x800 font registry entry (shared)
    float xAdvance;               // 0x1000 x advance factor
    float yAdvance;               // 0x2000 y advance factor
    int32_t alignmentCode;        // 0x4000 0 to 8; copying it also sets words 6 and 7
    int32_t word18;               // 0x8000 1 in a finished bundle
    int32_t word19;               // 0x10000 0 in a finished bundle
    int32_t backgroundBox;        // 0x20000 1 draws a background box behind the text
    ColorEntry* textColor;        // 0x40000 shared colour entry
};

constexpr uint32_t DID_TEXT_ALL = 0x7FFFF;  // every text bundle field

// ---- primitive records ----

// Polyline, disjoint polyline, polygon or polygon set.
struct PolylineData {
    int32_t kind;         // 0 polyline, 1 disjoint polyline, 2 polygon, 3 polygon set
    int32_t count;        // point count
    DidPoint* points;     // owned points
    int32_t* edgeFlags;   // kind 3: one per point (1 invisible, 2 visible, 3 close invisible, 4 close visible)
    DidRect extent;       // extent
    LineAttributes line;  // line bundle
    FillAttributes fill;  // fill bundle
    int32_t group;        // the object's group word
};

// Regular polygon.
struct PolygonData {
    DidPoint centre;      // "PolygonCenterPoint"
    float rotation;       // "PolygonRotation", radians
    float filletRadius;   // "PolygonFilletRadius"
    float radius;         // "PolygonRadius"
    int32_t sides;        // "PolygonNumSides"
    DidPoint* vertices;   // sides + 1 owned points, the last repeats the first
    DidRect extent;       // extent
    LineAttributes line;  // line bundle
    FillAttributes fill;  // fill bundle
    int32_t group;        // group word
};

// The canonical form of every circle, arc and ellipse.
struct ArcGeometry {
    int32_t closeType;    // 0 open (also full curve), 1 pie, 2 chord
    DidPoint centre;      // centre
    float firstRadius;    // first semi-axis
    float secondRadius;   // second semi-axis
    float rotation;       // angle of the first axis, radians counter-clockwise
    DidPoint start;       // start point on the curve
    DidPoint end;         // end point on the curve (equal to start: the full curve)
};

// Arc, circle or ellipse.
struct ArcData {
    ArcGeometry geometry;  // the curve
    DidRect extent;        // extent
    LineAttributes line;   // line bundle
    FillAttributes fill;   // fill bundle
    int32_t group;         // group word
};

// Polymarker.
struct PolymarkerData {
    int32_t count;            // point count
    DidPoint* points;         // owned points
    DidRect extent;           // extent
    MarkerAttributes marker;  // marker bundle
    int32_t group;            // group word
};

// One line of text.
struct TextData {
    char* string;               // owned text
    DidPoint position;          // position
    DidRect extent;             // extent
    TextAttributes attributes;  // text bundle
    int32_t group;              // group word
};

// Callout: a leader, a text and a second text.
struct CalloutData {
    int32_t kind;               // leader kind, as in PolylineData
    int32_t count;              // leader point count
    DidPoint* points;           // owned leader points
    int32_t* edgeFlags;         // owned leader edge flags or null
    char* string;               // owned text
    DidPoint textPosition;      // text position
    char* secondText;           // owned, not read by the drawing layer
    DidRect extent;             // extent
    LineAttributes line;        // leader line bundle
    TextAttributes text;        // text bundle
    CalloutAttributes callout;  // callout bundle
    int32_t group;              // group word
};

// One entry of a cell array's colour list.
struct DidColorTriple {
    int32_t red, green, blue;  // components
};

// Cell array.
struct CellArrayData {
    DidPoint p;                  // first corner (row 1, column 1)
    DidPoint q;                  // corner opposite p
    DidPoint r;                  // third corner: p to r is the first row
    DidPoint s;                  // fourth corner, p + q - r
    int32_t nx;                  // cells per row
    int32_t ny;                  // rows
    RasterImage* image;          // the cells
    RasterImage* deviceImage;    // converted for the device, or the image itself
    RasterImage* scaledImage;    // the device-form image scaled to the device
    int32_t scaledPosition[2];   // position words of the scaled image
    ColorEntry* firstColor;      // colour of set pixels of a bitonal image
    ColorEntry* secondColor;     // second colour
    void (*releaseCallback)(void* argument);  // called with callbackArgument when freed
    intptr_t callbackWord;       // copied
    void* callbackArgument;      // the image drawing's cached matrix
    int32_t flags;               // bit 0: the record owns the image's pixel buffer
    DidColorTriple* colorList;   // owned colour list
    int32_t colorCount;          // its count
    DidRect extent;              // extent
    int32_t group;               // group word
};

// Cell array flag: the record owns the pixel buffer of its image.
constexpr int32_t DID_CELL_OWNS_PIXELS = 0x1;

// One tile of a tile array.
struct TileRecord {
    int32_t compressionType;   // compression type
    ColorEntry* background;    // background colour
    ColorEntry* foreground;    // foreground colour
    RasterImage* image;        // tile image
    RasterImage* deviceImage;  // the driver's device-form image
    RasterImage* scaledImage;  // the driver's scaled image
    int32_t scaledX, scaledY;  // the driver's scaled image offset
    uint8_t* t6Data;           // owned T.6 data
    int32_t t6Length;          // its length in bytes
    int (*freeCellData)(DidDevice*, void*);           // the driver's release of cellData
    int (*copyCellData)(DidDevice*, void*, void**);   // the driver's copy of cellData
    void* cellData;            // the driver's cached data of the tile
    int32_t flags;             // bit 0: bitonal tile
};

// Most tiles one tile array may hold: every tile is an element of its own in a file, so a
// larger count only comes from broken or hostile data.
constexpr int32_t DID_MAX_TILES = 1 << 20;

// Tile flag: a bitonal tile.
constexpr int32_t DID_TILE_BITONAL = 0x1;

// Tile array.
struct TileArrayData {
    float originX, originY;     // origin
    int32_t cellPath;           // cell path direction, as the parameters give it
    int32_t lineDirection;      // line progression direction
    int32_t tilesPath;          // tiles along the path nx
    int32_t tilesLine;          // tiles along the line ny
    int32_t cellsPerTilePath;   // cells per tile along the path
    int32_t cellsPerTileLine;   // cells per tile along the line
    float cellSize1;            // first cell-size value
    float cellSize2;            // second cell-size value
    int32_t imageOffsetPath;    // image offset along the path
    int32_t imageOffsetLine;    // image offset along the line
    int32_t cellCountPath;      // cell count along the path
    int32_t cellCountLine;      // cell count along the line
    TileRecord* tiles;          // nx x ny tiles, row by row
    ColorMap* colorMap;         // colour map of an indexed tile array
    DidPoint corners[4];        // four corners
    DidRect extent;             // extent
    int32_t group;              // group word
};

// Symbol instance.
struct SymbolInstanceData {
    char* name;           // owned symbol name
    DidPoint position;    // position
    int32_t geometry[3];  // copied, not interpreted
    DidRect extent;       // extent
    intptr_t reference;   // reference word
    int32_t group;        // group word
};

// Record copy masks.
constexpr uint32_t DID_COPY_GEOMETRY = 0x1;   // points, geometry, string/position, data fields
constexpr uint32_t DID_COPY_LINE = 0x2;       // line bundle
constexpr uint32_t DID_COPY_MARKER = 0x4;     // polymarker's marker bundle
constexpr uint32_t DID_COPY_FILL = 0x8;       // fill bundle
constexpr uint32_t DID_COPY_TEXT = 0x10;      // text bundle
constexpr uint32_t DID_COPY_CALLOUT = 0x40;   // callout bundle
constexpr uint32_t DID_COPY_EXTENT = 0x80;    // extent
constexpr uint32_t DID_COPY_GROUP = 0x100;    // group word
constexpr uint32_t DID_COPY_REFERENCE = 0x200; // symbol reference

// ---- bundles ----
// Copy the fields of each bundle selected by mask; answer 1 (0 when a copy fails).
int DID_CopyLineAttributes(LineAttributes* destination, const LineAttributes* source, uint32_t mask);
// Fill bundle fields under the mask.
int DID_CopyFillAttributes(FillAttributes* destination, const FillAttributes* source, uint32_t mask);
// Marker bundle fields under the mask.
int DID_CopyMarkerAttributes(MarkerAttributes* destination, const MarkerAttributes* source, uint32_t mask);
// Callout bundle fields under the mask.
int DID_CopyCalloutAttributes(CalloutAttributes* destination, const CalloutAttributes* source, uint32_t mask);
// Text bundle fields; the font name duplicated (the destination's own name freed), the code split.
int DID_CopyTextAttributes(TextAttributes* destination, const TextAttributes* source, uint32_t mask);
// Free what the bundle owns under mask (only the text bundle owns its font name) and the bundle when asked.
void DID_FreeLineAttributes(LineAttributes* bundle, uint32_t mask, int freeRecord);
// Owns nothing; frees the bundle when asked.
void DID_FreeFillAttributes(FillAttributes* bundle, uint32_t mask, int freeRecord);
// Owns nothing; frees the bundle when asked.
void DID_FreeMarkerAttributes(MarkerAttributes* bundle, uint32_t mask, int freeRecord);
// Owns nothing; frees the bundle when asked.
void DID_FreeCalloutAttributes(CalloutAttributes* bundle, uint32_t mask, int freeRecord);
// The font name under 0x1, then the bundle when asked.
void DID_FreeTextAttributes(TextAttributes* bundle, uint32_t mask, int freeRecord);

// ---- geometry-level copies and frees ----
// Point list of a polyline (0x1 kind, 0x2 count, 0x4 points, 0x8 edge flags).
int DID_CopyPointList(PolylineData* destination, const PolylineData* source, uint32_t mask);
void DID_FreePointList(PolylineData* record, uint32_t mask);
// Regular polygon geometry (0x1 centre, 0x2 fillet, 0x4 radius, 0x8 rotation, 0x10 sides, 0x20 vertices).
int DID_CopyPolygonGeometry(PolygonData* destination, const PolygonData* source, uint32_t mask);
void DID_FreePolygonPoints(PolygonData* record, uint32_t mask);
// Arc geometry (0x40 close type, 0x1 centre, 0x2, 0x4 radii, 0x8 rotation, 0x10 start, 0x20 end).
int DID_CopyArcGeometry(ArcGeometry* destination, const ArcGeometry* source, uint32_t mask);
// Marker points (0x1 count, 0x2 points).
int DID_CopyMarkerPoints(PolymarkerData* destination, const PolymarkerData* source, uint32_t mask);
void DID_FreeMarkerPoints(PolymarkerData* record, uint32_t mask);
// Text string (0x1 string, 0x2 position).
int DID_CopyTextString(TextData* destination, const TextData* source, uint32_t mask);
void DID_FreeTextString(TextData* record, uint32_t mask);
// Callout text (0x1 leader, 0x2 string and position, 0x4 second text).
int DID_CopyCalloutText(CalloutData* destination, const CalloutData* source, uint32_t mask);
void DID_FreeCalloutText(CalloutData* record, uint32_t mask);
// Cell array data (0x1 P .. 0x8 S, 0x10 nx, 0x20 ny, 0x40 images and colour list, 0x80, 0x100 colours).
int DID_CopyCellArrayData(CellArrayData* destination, const CellArrayData* source, uint32_t mask);
void DID_FreeCellArrayData(CellArrayData* record, uint32_t mask);
// Tile array data (0x1 origin, 0x2..0x1000 words 2..13, 0x2000 tiles, 0x4000 colour map, 0x8000..0x40000 corners).
int DID_CopyTileArrayData(TileArrayData* destination, const TileArrayData* source, uint32_t mask);
void DID_FreeTileArrayData(TileArrayData* record, uint32_t mask);
// Symbol geometry (0x1 name, 0x2 position, 0x4, 0x8, 0x10 geometry words) and reference (0x1).
int DID_CopySymbolGeometry(SymbolInstanceData* destination, const SymbolInstanceData* source, uint32_t mask);
void DID_FreeSymbolGeometry(SymbolInstanceData* record, uint32_t mask);
int DID_CopySymbolReference(SymbolInstanceData* destination, const SymbolInstanceData* source, uint32_t mask);

// ---- records: copy (destination, source, mask), free (record, free flag), extent ----
// Extent, points, line, fill, group.
int DID_CopyPolyline(PolylineData* destination, const PolylineData* source, uint32_t mask);
// Points and edge flags, then the record when asked.
int DID_FreePolyline(PolylineData* record, int freeRecord);
// Box of the points widened by half the line width.
int DID_PolylineExtent(PolylineData* record);
// Extent, geometry (vertices made when missing), line, fill, group.
int DID_CopyPolygon(PolygonData* destination, const PolygonData* source, uint32_t mask);
// The vertices, then the record when asked.
int DID_FreePolygon(PolygonData* record, int freeRecord);
// Box of the vertices widened by half the line width.
int DID_PolygonExtent(PolygonData* record);
// Extent, geometry, line, fill, group.
int DID_CopyArc(ArcData* destination, const ArcData* source, uint32_t mask);
// The record when asked (an arc owns nothing).
int DID_FreeArc(ArcData* record, int freeRecord);
// With circleFlag: centre +- the larger radius; else the sampled outline. Stores into extentOut
// (the record's own extent when null).
int DID_ArcExtent(ArcData* record, DidRect* extentOut, int circleFlag);
// Extent, points, marker bundle (0x4), group.
int DID_CopyPolymarker(PolymarkerData* destination, const PolymarkerData* source, uint32_t mask);
// The points, then the record when asked.
int DID_FreePolymarker(PolymarkerData* record, int freeRecord);
// Union of the marker boxes; size mode 1 scales by the factor.
int DID_PolymarkerExtent(PolymarkerData* record, float sizeFactor);
// Extent, string and position, attributes, group.
int DID_CopyText(TextData* destination, const TextData* source, uint32_t mask);
// String and font name, then the record when asked.
int DID_FreeText(TextData* record, int freeRecord);
// Extent, leader and texts, line, text and callout bundles, group.
int DID_CopyCallout(CalloutData* destination, const CalloutData* source, uint32_t mask);
// Leader, texts and font name, then the record when asked.
int DID_FreeCallout(CalloutData* record, int freeRecord);
// Leader box and laid-out text, widened by half the line width.
int DID_CalloutExtent(CalloutData* record);
// Extent, data fields (deep image copies), group.
int DID_CopyCellArray(CellArrayData* destination, const CellArrayData* source, uint32_t mask);
// Images, colour list, release callback, then the record when asked.
int DID_FreeCellArray(CellArrayData* record, int freeRecord);
// Box of the four corners.
int DID_CellArrayExtent(CellArrayData* record);
// Extent, data fields (fresh tiles, colour map copy), group.
int DID_CopyTileArray(TileArrayData* destination, const TileArrayData* source, uint32_t mask);
// Tiles and colour map, then the record when asked.
int DID_FreeTileArray(TileArrayData* record, int freeRecord);
// From origin, tile counts and cell sizes by path and line.
int DID_TileArrayExtent(TileArrayData* record);
// Extent, geometry, reference, group.
int DID_CopySymbolInstance(SymbolInstanceData* destination, const SymbolInstanceData* source, uint32_t mask);
// The name, then the record when asked.
int DID_FreeSymbolInstance(SymbolInstanceData* record, int freeRecord);
// Answers 1 and computes nothing.
int DID_SymbolInstanceExtent(SymbolInstanceData* record);

// ---- small geometry ----
// Alignment code 0..8 into horizontal and vertical alignment; other codes give (1, 5).
void DID_SplitTextAlignment(int code, int* horizontalOut, int* verticalOut);
// The point at distance beyond the leader's end along its direction, and the code of a text there.
int DID_CalloutTextAnchor(DidPair leaderStart, DidPair leaderEnd, float distance, DidPair* anchorOut, int* codeOut);
// The sides + 1 vertices of a regular polygon; 0 without either argument (or no sides), else 1.
int DID_RegularPolygonPoints(DidPoint* verticesOut, const PolygonData* polygon);
// Bounding box of points: (0,0) for none, the point for one, else component-wise min and max.
void DID_PointsBoundingBox(int count, const DidPoint* points, DidPair* minimumOut, DidPair* maximumOut);
