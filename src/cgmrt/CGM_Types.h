// Values, codes and element parameter records shared by the CGM reader and the CGM writer.
//
// Every integer handed between the codec and its callers is a 32-bit word, so that records look
// the same to the reader, the writer and the layers that turn elements into drawing objects.
#pragma once

#include <cstdint>

// Encodings are named by numbers throughout the codec.
enum CgmEncoding : int32_t {
    CGM_ENCODING_NONE = 0,       // no encoding start recognised
    CGM_ENCODING_CHARACTER = 1,  // character encoding: recognised, never read
    CGM_ENCODING_BINARY = 2,     // binary encoding
    CGM_ENCODING_CLEAR_TEXT = 3  // clear-text encoding
};

// Data type codes through which every integer-like parameter is read and written.
enum CgmDataType : int32_t {
    CGM_DT_UINT8 = 0,          // unsigned 8 bits
    CGM_DT_UINT16 = 1,         // unsigned 16 bits
    CGM_DT_UINT24 = 2,         // unsigned 24 bits
    CGM_DT_UINT32 = 3,         // unsigned 32 bits
    CGM_DT_INT8 = 4,           // signed 8 bits
    CGM_DT_INT16 = 5,          // signed 16 bits
    CGM_DT_INT24 = 6,          // signed 24 bits
    CGM_DT_INT32 = 7,          // signed 32 bits
    CGM_DT_COLOUR = 8,         // colour component, unsigned, colour precision
    CGM_DT_COLOUR_INDEX = 9,   // colour index, unsigned, colour index precision
    CGM_DT_INDEX = 10,         // index, signed, index precision
    CGM_DT_ENUM = 11,          // enumerated, signed 16 bits
    CGM_DT_INTEGER = 12,       // integer, signed, integer precision
    CGM_DT_VDC_INTEGER = 13    // VDC integer, signed, VDC integer precision
};

// Precision codes of integer-like values.
enum CgmIntPrecision : int32_t {
    CGM_PREC_8 = 0,   // 8 bits
    CGM_PREC_16 = 1,  // 16 bits
    CGM_PREC_24 = 2,  // 24 bits
    CGM_PREC_32 = 3   // 32 bits
};

// Precision codes of reals; 4 and 5 stand for the file's current real and VDC real precision.
enum CgmRealPrecision : int32_t {
    CGM_REAL_FIXED32 = 0,      // signed 16-bit whole part, unsigned 16-bit fraction
    CGM_REAL_FIXED64 = 1,      // signed 32-bit whole part, unsigned 32-bit fraction
    CGM_REAL_FLOAT32 = 2,      // IEEE 754 single
    CGM_REAL_FLOAT64 = 3,      // IEEE 754 double
    CGM_REAL_CURRENT = 4,      // the file's real precision
    CGM_REAL_CURRENT_VDC = 5   // the file's VDC real precision
};

// VDC type, colour selection mode and width mode values.
enum : int32_t {
    CGM_VDC_INTEGER = 0,      // VDC values are integers
    CGM_VDC_REAL = 1,         // VDC values are reals
    CGM_COLOUR_INDEXED = 0,   // colours are indexes
    CGM_COLOUR_DIRECT = 1,    // colours are red, green, blue
    CGM_SPEC_ABSOLUTE = 0,    // widths and sizes in VDC units
    CGM_SPEC_SCALED = 1       // widths and sizes as scale factors
};

// The decoding state of one metafile, kept by the reader per open file and by the writer per
// output file; every later parameter is read or written by it.
struct CgmDecodingState {
    int32_t vdcType;               // CGM_VDC_INTEGER or CGM_VDC_REAL
    int32_t colourMode;            // CGM_COLOUR_INDEXED or CGM_COLOUR_DIRECT
    int32_t lineWidthMode;         // CGM_SPEC_ABSOLUTE or CGM_SPEC_SCALED
    int32_t markerSizeMode;        // CGM_SPEC_ABSOLUTE or CGM_SPEC_SCALED
    int32_t edgeWidthMode;         // CGM_SPEC_ABSOLUTE or CGM_SPEC_SCALED
    int32_t colourPrecision;       // CgmIntPrecision of colour components
    int32_t colourIndexPrecision;  // CgmIntPrecision of colour indexes
    int32_t indexPrecision;        // CgmIntPrecision of indexes
    int32_t integerPrecision;      // CgmIntPrecision of integers
    int32_t vdcIntegerPrecision;   // CgmIntPrecision of VDC integers
    int32_t realPrecision;         // CgmRealPrecision (0 to 3) of reals
    int32_t vdcRealPrecision;      // CgmRealPrecision (0 to 3) of VDC reals
};

// A VDC value: the integer when the VDC type is integer (the rest zero), else the double.
union CgmVdcValue {
    double real;      // value when the VDC type is real
    int32_t integer;  // value when the VDC type is integer
};

// A point of two VDC values.
struct CgmPoint {
    CgmVdcValue x;  // x coordinate
    CgmVdcValue y;  // y coordinate
};

// A colour: indexed (index) or direct (red, green, blue).
struct CgmColour {
    int32_t direct;  // 0 indexed, 1 direct
    union {
        int32_t index;  // colour index when indexed
        int32_t red;    // red component when direct
    };
    int32_t green;  // green component (direct only)
    int32_t blue;   // blue component (direct only)
};

// Value groups of a structured data record member: the form of its values.
enum CgmSdrGroup : int32_t {
    CGM_SDR_RECORDS = 0,   // nested CgmSdrNode records
    CGM_SDR_SIGNED = 1,    // int32_t values
    CGM_SDR_UNSIGNED = 2,  // uint32_t values
    CGM_SDR_COLOURS = 3,   // direct colours, three int32_t components each
    CGM_SDR_REALS = 4,     // double values
    CGM_SDR_STRINGS = 5,   // pointers to NUL-terminated strings
    CGM_SDR_VDCS = 6       // CgmVdcValue values
};

// One member of a structured data record.
struct CgmSdrNode {
    int32_t type;   // SDR data type 1 to 22 (7 is not allowed)
    int32_t count;  // number of values
    int32_t group;  // CgmSdrGroup of the values; CGM_SDR_SIGNED with no values when count is 0
    void* values;   // the values, in the form of the group
};

// ---------------------------------------------------------------------------------------------
// Element parameter records: what the reader hands to element callbacks and the writer's element
// functions take. Records handed by the reader are valid only during the callback.

// Point lists (LINE, POLYGON, DISJTLINE, MARKER and the incremental forms).
struct CgmPointList {
    int32_t count;           // number of points
    int32_t incremental;     // 1 for the incremental clear-text elements, else 0
    const CgmPoint* points;  // the points
};

// POLYBEZIER: the continuity indicator (1 discontinuous, 2 continuous) and the control points.
struct CgmPolyBezierParams {
    int32_t continuity;
    CgmPointList points;
};

// One vertex of a polygon set.
struct CgmPolygonSetVertex {
    CgmPoint point;    // the vertex
    int32_t edgeFlag;  // 0 INVIS, 1 VIS, 2 CLOSEINVIS, 3 CLOSEVIS
};

// POLYGONSET and INCRPOLYGONSET.
struct CgmPolygonSetList {
    int32_t count;                        // number of vertices
    int32_t incremental;                  // 1 for INCRPOLYGONSET
    const CgmPolygonSetVertex* vertices;  // the vertices with their edge flags
};

// TEXT.
struct CgmTextParams {
    CgmPoint position;  // text position
    int32_t finalFlag;  // 0 NOTFINAL, 1 FINAL
    const char* text;   // the text
};

// RESTRTEXT.
struct CgmRestrTextParams {
    CgmVdcValue width;   // restriction box width
    CgmVdcValue height;  // restriction box height
    CgmPoint position;   // text position
    int32_t finalFlag;   // 0 NOTFINAL, 1 FINAL
    const char* text;    // the text
};

// APNDTEXT.
struct CgmApndTextParams {
    int32_t finalFlag;  // 0 NOTFINAL, 1 FINAL
    const char* text;   // the text
};

// LINEWIDTH, MARKERSIZE, EDGEWIDTH.
struct CgmWidthParams {
    int32_t mode;       // width mode: 0 absolute, 1 scaled
    int32_t isReal;     // 1 when scaled, else the VDC type
    CgmVdcValue value;  // the width or size (a real when scaled)
};

// TEXTALIGN.
struct CgmTextAlignParams {
    int32_t horizontal;     // 0 NORMHORIZ, 1 LEFT, 2 CTR, 3 RIGHT, 4 CONTHORIZ
    int32_t vertical;       // 0 NORMVERT, 1 TOP, 2 CAP, 3 HALF, 4 BASE, 5 BOTTOM, 6 CONTVERT
    double contHorizontal;  // continuous horizontal alignment
    double contVertical;    // continuous vertical alignment
};

// CIRCLE.
struct CgmCircleParams {
    CgmPoint centre;     // centre
    CgmVdcValue radius;  // radius
};

// ARCCTR, ARCCTRCLOSE.
struct CgmArcCtrParams {
    CgmPoint centre;     // centre
    CgmPoint start;      // start vector
    CgmPoint end;        // end vector
    CgmVdcValue radius;  // radius
    int32_t closeType;   // 0 PIE, 1 CHORD (ARCCTRCLOSE only)
};

// ARC3PT, ARC3PTCLOSE.
struct CgmArc3PtParams {
    CgmPoint start;     // start point
    CgmPoint middle;    // intermediate point
    CgmPoint end;       // end point
    int32_t closeType;  // 0 PIE, 1 CHORD (ARC3PTCLOSE only)
};

// ELLIPARC, ELLIPARCCLOSE; ELLIPSE delivers the first three points.
struct CgmEllipArcParams {
    CgmPoint centre;    // centre
    CgmPoint first;     // end point of the first conjugate diameter
    CgmPoint second;    // end point of the second conjugate diameter
    CgmPoint start;     // start vector
    CgmPoint end;       // end vector
    int32_t closeType;  // 0 PIE, 1 CHORD (ELLIPARCCLOSE only)
};

// GDP.
struct CgmGdpParams {
    int32_t identifier;      // GDP identifier
    int32_t count;           // number of points
    const CgmPoint* points;  // the points
    const char* data;        // the data record text
};

// CELLARRAY.
struct CgmCellArrayParams {
    int32_t colourMode;        // 0 indexed, 1 direct
    CgmPoint p;                // corner P
    CgmPoint q;                // corner Q
    CgmPoint r;                // corner R
    int32_t nx;                // number of columns
    int32_t ny;                // number of rows
    int32_t precision;         // local colour precision in bits
    int32_t representation;    // 0 run length, 1 packed
    int32_t dataLength;        // cell data length in bytes
    uint8_t* data;             // the cell data
    int32_t rowAlignment;      // 0 any byte, 1 16-bit, 3 32-bit boundaries
    int32_t integerPrecision;  // the file's integer precision code (for run lengths)
};

// PATTABLE.
struct CgmPatTableParams {
    int32_t colourMode;  // 0 indexed, 1 direct
    int32_t index;       // pattern table index
    int32_t nx;          // number of columns
    int32_t ny;          // number of rows
    int32_t precision;   // local colour precision in bits
    int32_t dataLength;  // cell data length in bytes
    uint8_t* data;       // the cell data
};

// BEGTILEARRAY.
struct CgmTileArrayParams {
    int32_t colourMode;        // 0 indexed, 1 direct
    CgmPoint position;         // position of the tile array
    int32_t cellPath;          // cell path direction: 0, 1, 2, 3 for 0, 90, 180, 270 degrees
    int32_t lineProgression;   // line progression direction: 0 for 90, 1 for 270 degrees
    int32_t tilesPath;         // tiles in path direction
    int32_t tilesLine;         // tiles in line direction
    int32_t cellsPerTilePath;  // cells per tile in path direction
    int32_t cellsPerTileLine;  // cells per tile in line direction
    double cellSizePath;       // cell size in path direction
    double cellSizeLine;       // cell size in line direction
    int32_t offsetPath;        // image offset in path direction
    int32_t offsetLine;        // image offset in line direction
    int32_t cellsPath;         // cells in path direction
    int32_t cellsLine;         // cells in line direction
};

// TILE.
struct CgmTileParams {
    int32_t colourMode;  // 0 indexed, 1 direct
    int32_t compression; // compression type
    int32_t rowPadding;  // row padding indicator
    int32_t precision;   // cell colour precision in bits
    CgmSdrNode* sdr;     // the structured data record
    int32_t dataLength;  // cell data length in bytes
    uint8_t* data;       // the cell data
    int32_t ownBuffer;   // 1 when the cell data lie in a buffer of their own (a copy)
};

// BITONALTILE.
struct CgmBitonalTileParams {
    int32_t colourMode;    // 0 indexed, 1 direct
    int32_t compression;   // compression type
    int32_t rowPadding;    // row padding indicator
    CgmColour background;  // background colour
    CgmColour foreground;  // foreground colour
    CgmSdrNode* sdr;       // the structured data record
    int32_t dataLength;    // cell data length in bytes
    uint8_t* data;         // the cell data
};

// COLRTABLE.
struct CgmColourTable {
    int32_t start;           // first colour index
    int32_t count;           // number of colours
    const int32_t* colours;  // red, green, blue per colour
};

// ASF.
struct CgmAsfList {
    int32_t count;          // number of pairs
    const int32_t* types;   // ASF types (clear text: 0 to 17 attributes, 18 to 23 groups)
    const int32_t* values;  // 0 INDIV, 1 BUNDLED
};

// FONTLIST.
struct CgmStringList {
    int32_t count;               // number of strings
    const char* const* strings;  // the strings
};

// CHARSETLIST.
struct CgmCharSetList {
    int32_t count;                    // number of entries
    const int32_t* types;             // 0 STD94 to 4 COMPLETECODE
    const char* const* designations;  // designation texts
};

// MFELEMLIST.
struct CgmElementList {
    int32_t count;            // number of entries
    const int32_t* elements;  // element numbers (group rows included)
};

// MESSAGE.
struct CgmMessageParams {
    int32_t action;    // 0 NOACTION, 1 ACTION
    const char* text;  // the message
};

// ESCAPE and APPLDATA.
struct CgmApplDataParams {
    int32_t identifier;  // escape or application data identifier
    const char* data;    // the data record text
};

// BEGAPS.
struct CgmBegApsParams {
    const char* identifier;  // APS identifier
    const char* type;        // APS type
    int32_t inheritance;     // 0 STLIST, 1 PIC
};

// APSATTR.
struct CgmApsAttrParams {
    const char* type;  // attribute type text
    CgmSdrNode* sdr;   // the structured data record
};

// TRANSPCELLCOLR.
struct CgmTranspCellColourParams {
    int32_t flag;      // 0 OFF, 1 ON
    CgmColour colour;  // the transparent cell colour
};
