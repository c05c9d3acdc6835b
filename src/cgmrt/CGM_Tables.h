// The element and keyword tables of the CGM codec, shared by the reader and the writer.
//
// The element number (0 to 185) is the one key of the whole codec: the reader hands it to every
// element callback and the writer takes it as the first argument of its element functions.
#pragma once

#include <cstdint>

#include "cgmrt/CGM_Types.h"

// Number of rows of CgmElementTable (element numbers 0 to 185).
constexpr int32_t CGM_ELEMENT_COUNT = 186;
// Number of rows of CgmEnumTable.
constexpr int32_t CGM_ENUM_COUNT = 68;
// Length of the longest element keyword; a longer word names no element.
constexpr int32_t CGM_MAX_KEYWORD_LENGTH = 18;
// Number of attribute names an ASF pair can carry in clear text (types 0 to 17).
constexpr int32_t CGM_ASF_ATTRIBUTE_COUNT = 18;

// Element numbers, the row indexes of CgmElementTable.
enum CgmElementNumber : int32_t {
    CGM_ELEM_LINE = 0,
    CGM_ELEM_POLYGON = 1,
    CGM_ELEM_TEXT = 2,
    CGM_ELEM_RESTRTEXT = 3,
    CGM_ELEM_ELLIPSE = 4,
    CGM_ELEM_ELLIPARC = 5,
    CGM_ELEM_LINETYPE = 6,
    CGM_ELEM_LINEWIDTH = 7,
    CGM_ELEM_LINECOLR = 8,
    CGM_ELEM_INTSTYLE = 9,
    CGM_ELEM_FILLCOLR = 10,
    CGM_ELEM_EDGECOLR = 11,
    CGM_ELEM_BEGMF = 12,
    CGM_ELEM_ENDMF = 13,
    CGM_ELEM_BEGPIC = 14,
    CGM_ELEM_BEGPICBODY = 15,
    CGM_ELEM_ENDPIC = 16,
    CGM_ELEM_MFVERSION = 17,
    CGM_ELEM_MFDESC = 18,
    CGM_ELEM_VDCTYPE = 19,
    CGM_ELEM_INTEGERPREC = 20,
    CGM_ELEM_REALPREC = 21,
    CGM_ELEM_INDEXPREC = 22,
    CGM_ELEM_COLRPREC = 23,
    CGM_ELEM_COLRINDEXPREC = 24,
    CGM_ELEM_MAXCOLRINDEX = 25,
    CGM_ELEM_COLRVALUEEXT = 26,
    CGM_ELEM_MFELEMLIST = 27,
    CGM_ELEM_BEGMFDEFAULTS = 28,
    CGM_ELEM_ENDMFDEFAULTS = 29,
    CGM_ELEM_FONTLIST = 30,
    CGM_ELEM_CHARSETLIST = 31,
    CGM_ELEM_CHARCODING = 32,
    CGM_ELEM_SCALEMODE = 33,
    CGM_ELEM_COLRMODE = 34,
    CGM_ELEM_LINEWIDTHMODE = 35,
    CGM_ELEM_MARKERSIZEMODE = 36,
    CGM_ELEM_EDGEWIDTHMODE = 37,
    CGM_ELEM_VDCEXT = 38,
    CGM_ELEM_BACKCOLR = 39,
    CGM_ELEM_VDCINTEGERPREC = 40,
    CGM_ELEM_VDCREALPREC = 41,
    CGM_ELEM_AUXCOLR = 42,
    CGM_ELEM_TRANSPARENCY = 43,
    CGM_ELEM_CLIPRECT = 44,
    CGM_ELEM_CLIP = 45,
    CGM_ELEM_INCRLINE = 46,
    CGM_ELEM_DISJTLINE = 47,
    CGM_ELEM_INCRDISJTLINE = 48,
    CGM_ELEM_MARKER = 49,
    CGM_ELEM_INCRMARKER = 50,
    CGM_ELEM_APNDTEXT = 51,
    CGM_ELEM_INCRPOLYGON = 52,
    CGM_ELEM_POLYGONSET = 53,
    CGM_ELEM_INCRPOLYGONSET = 54,
    CGM_ELEM_CELLARRAY = 55,
    CGM_ELEM_GDP = 56,
    CGM_ELEM_RECT = 57,
    CGM_ELEM_CIRCLE = 58,
    CGM_ELEM_ARC3PT = 59,
    CGM_ELEM_ARC3PTCLOSE = 60,
    CGM_ELEM_ARCCTR = 61,
    CGM_ELEM_ARCCTRCLOSE = 62,
    CGM_ELEM_ELLIPARCCLOSE = 63,
    CGM_ELEM_LINEINDEX = 64,
    CGM_ELEM_MARKERINDEX = 65,
    CGM_ELEM_MARKERTYPE = 66,
    CGM_ELEM_MARKERSIZE = 67,
    CGM_ELEM_MARKERCOLR = 68,
    CGM_ELEM_TEXTINDEX = 69,
    CGM_ELEM_TEXTFONTINDEX = 70,
    CGM_ELEM_TEXTPREC = 71,
    CGM_ELEM_CHAREXPAN = 72,
    CGM_ELEM_CHARSPACE = 73,
    CGM_ELEM_TEXTCOLR = 74,
    CGM_ELEM_CHARHEIGHT = 75,
    CGM_ELEM_CHARORI = 76,
    CGM_ELEM_TEXTPATH = 77,
    CGM_ELEM_TEXTALIGN = 78,
    CGM_ELEM_CHARSETINDEX = 79,
    CGM_ELEM_ALTCHARSETINDEX = 80,
    CGM_ELEM_FILLINDEX = 81,
    CGM_ELEM_HATCHINDEX = 82,
    CGM_ELEM_PATINDEX = 83,
    CGM_ELEM_EDGEINDEX = 84,
    CGM_ELEM_EDGETYPE = 85,
    CGM_ELEM_EDGEWIDTH = 86,
    CGM_ELEM_EDGEVIS = 87,
    CGM_ELEM_FILLREFPT = 88,
    CGM_ELEM_PATTABLE = 89,
    CGM_ELEM_PATSIZE = 90,
    CGM_ELEM_COLRTABLE = 91,
    CGM_ELEM_ASF = 92,
    CGM_ELEM_ESCAPE = 93,
    CGM_ELEM_MESSAGE = 94,
    CGM_ELEM_APPLDATA = 95,
    CGM_ELEM_DRAWINGSET = 96,
    CGM_ELEM_DRAWINGPLUS = 97,
    CGM_ELEM_NOOP = 98,
    CGM_ELEM_BEGAPS = 99,
    CGM_ELEM_BEGAPSBODY = 100,
    CGM_ELEM_ENDAPS = 101,
    CGM_ELEM_APSATTR = 102,
    CGM_ELEM_BEGTILEARRAY = 103,
    CGM_ELEM_ENDTILEARRAY = 104,
    CGM_ELEM_BITONALTILE = 105,
    CGM_ELEM_TILE = 106,
    CGM_ELEM_TRANSPCELLCOLR = 107,
    CGM_ELEM_ARCCTRREV = 108,
    CGM_ELEM_CONNEDGE = 109,
    CGM_ELEM_HYPERBARC = 110,
    CGM_ELEM_PARABARC = 111,
    CGM_ELEM_NUB = 112,
    CGM_ELEM_NURB = 113,
    CGM_ELEM_POLYBEZIER = 114,
    CGM_ELEM_SYMBOL = 115,
    CGM_ELEM_BEGSEG = 116,
    CGM_ELEM_ENDSEG = 117,
    CGM_ELEM_BEGFIGURE = 118,
    CGM_ELEM_ENDFIGURE = 119,
    CGM_ELEM_BEGPROTREGION = 120,
    CGM_ELEM_ENDPROTREGION = 121,
    CGM_ELEM_BEGCOMPOLINE = 122,
    CGM_ELEM_ENDCOMPOLINE = 123,
    CGM_ELEM_BEGCOMPOTEXTPATH = 124,
    CGM_ELEM_ENDCOMPOTEXTPATH = 125,
    CGM_ELEM_NAMEPREC = 126,
    CGM_ELEM_MAXVDCEXT = 127,
    CGM_ELEM_SEGPRIEXT = 128,
    CGM_ELEM_COLRMODEL = 129,
    CGM_ELEM_COLRCALIB = 130,
    CGM_ELEM_FONTPROP = 131,
    CGM_ELEM_GLYPHMAP = 132,
    CGM_ELEM_SYMBOLLIST = 133,
    CGM_ELEM_DEVVP = 134,
    CGM_ELEM_DEVVPMODE = 135,
    CGM_ELEM_DEVVPMAP = 136,
    CGM_ELEM_LINEREP = 137,
    CGM_ELEM_MARKERREP = 138,
    CGM_ELEM_TEXTREP = 139,
    CGM_ELEM_FILLREP = 140,
    CGM_ELEM_EDGEREP = 141,
    CGM_ELEM_INTSTYLEMODE = 142,
    CGM_ELEM_LINEEDGETYPEDEF = 143,
    CGM_ELEM_HATCHSTYLEDEF = 144,
    CGM_ELEM_GEOPATDEF = 145,
    CGM_ELEM_LINECLIPMODE = 146,
    CGM_ELEM_MARKERCLIPMODE = 147,
    CGM_ELEM_EDGECLIPMODE = 148,
    CGM_ELEM_NEWREGION = 149,
    CGM_ELEM_SAVEPRIMCONT = 150,
    CGM_ELEM_RESPRIMCONT = 151,
    CGM_ELEM_PROTREGION = 152,
    CGM_ELEM_GENTEXTPATHMODE = 153,
    CGM_ELEM_MITRELIMIT = 154,
    CGM_ELEM_PICKID = 155,
    CGM_ELEM_LINECAP = 156,
    CGM_ELEM_LINEJOIN = 157,
    CGM_ELEM_LINETYPECONT = 158,
    CGM_ELEM_LINETYPEINITOFFSET = 159,
    CGM_ELEM_TEXTSCORETYPE = 160,
    CGM_ELEM_RESTRTEXTTYPE = 161,
    CGM_ELEM_INTERPINT = 162,
    CGM_ELEM_EDGECAP = 163,
    CGM_ELEM_EDGEJOIN = 164,
    CGM_ELEM_EDGETYPECONT = 165,
    CGM_ELEM_EDGETYPEINITOFFSET = 166,
    CGM_ELEM_SYMBOLINDEX = 167,
    CGM_ELEM_SYMBOLCOLR = 168,
    CGM_ELEM_SYMBOLSIZE = 169,
    CGM_ELEM_SYMBOLORI = 170,
    CGM_ELEM_COPYSEG = 171,
    CGM_ELEM_INHFILTER = 172,
    CGM_ELEM_CLIPINH = 173,
    CGM_ELEM_SEGTRAN = 174,
    CGM_ELEM_SEGHIGHL = 175,
    CGM_ELEM_SEGDISPPRI = 176,
    CGM_ELEM_SEGPICKPRI = 177,
    CGM_ELEM_PICDIR = 178,
    CGM_ELEM_APSDIR = 179,
    CGM_ELEM_VERSION2 = 180,
    CGM_ELEM_EXTDPRIM = 181,
    CGM_ELEM_VERSION2GKSM = 182,
    CGM_ELEM_VERSION3 = 183,
    CGM_ELEM_VERSION4 = 184,
    CGM_ELEM_OBSAPSATTR = 185,
};

// One row of CgmElementTable.
struct CgmElementRow {
    const char* keyword;   // clear-text keyword, upper case
    int32_t length;        // length of the keyword
    int32_t elementClass;  // binary element class (-1 for element group names)
    int32_t elementId;     // binary element identifier
};

// One row of CgmEnumTable.
struct CgmEnumRow {
    const char* keyword;  // clear-text enumeration keyword
    int32_t length;       // length of the keyword
};

// Row indexes of CgmEnumTable (the "0" to "270" direction words are CGM_KW_DEG0 to CGM_KW_DEG270).
enum CgmEnumKeyword : int32_t {
    CGM_KW_INTEGER = 0,
    CGM_KW_REAL = 1,
    CGM_KW_BASIC7BIT = 2,
    CGM_KW_BASIC8BIT = 3,
    CGM_KW_EXTD7BIT = 4,
    CGM_KW_EXTD8BIT = 5,
    CGM_KW_ABSTRACT = 6,
    CGM_KW_METRIC = 7,
    CGM_KW_INDEXED = 8,
    CGM_KW_DIRECT = 9,
    CGM_KW_ABS = 10,
    CGM_KW_SCALED = 11,
    CGM_KW_OFF = 12,
    CGM_KW_ON = 13,
    CGM_KW_INVIS = 14,
    CGM_KW_VIS = 15,
    CGM_KW_CLOSEINVIS = 16,
    CGM_KW_CLOSEVIS = 17,
    CGM_KW_STRING = 18,
    CGM_KW_CHAR = 19,
    CGM_KW_STROKE = 20,
    CGM_KW_RIGHT = 21,
    CGM_KW_LEFT = 22,
    CGM_KW_UP = 23,
    CGM_KW_DOWN = 24,
    CGM_KW_NORMHORIZ = 25,
    CGM_KW_CTR = 26,
    CGM_KW_CONTHORIZ = 27,
    CGM_KW_NORMVERT = 28,
    CGM_KW_TOP = 29,
    CGM_KW_CAP = 30,
    CGM_KW_HALF = 31,
    CGM_KW_BASE = 32,
    CGM_KW_BOTTOM = 33,
    CGM_KW_CONTVERT = 34,
    CGM_KW_HOLLOW = 35,
    CGM_KW_SOLID = 36,
    CGM_KW_PAT = 37,
    CGM_KW_HATCH = 38,
    CGM_KW_EMPTY = 39,
    CGM_KW_INDIV = 40,
    CGM_KW_BUNDLED = 41,
    CGM_KW_ASFNAME = 42,
    CGM_KW_PSEUDOASF = 43,
    CGM_KW_ALL = 44,
    CGM_KW_ALLLINE = 45,
    CGM_KW_ALLMARKER = 46,
    CGM_KW_ALLTEXT = 47,
    CGM_KW_ALLFILL = 48,
    CGM_KW_ALLEDGE = 49,
    CGM_KW_ACTION = 50,
    CGM_KW_NOACTION = 51,
    CGM_KW_FINAL = 52,
    CGM_KW_NOTFINAL = 53,
    CGM_KW_PIE = 54,
    CGM_KW_CHORD = 55,
    CGM_KW_STD94 = 56,
    CGM_KW_STD96 = 57,
    CGM_KW_STD94MULTIBYTE = 58,
    CGM_KW_STD96MULTIBYTE = 59,
    CGM_KW_COMPLETECODE = 60,
    CGM_KW_INDEX = 61,
    CGM_KW_STLIST = 62,
    CGM_KW_PIC = 63,
    CGM_KW_DEG0 = 64,
    CGM_KW_DEG90 = 65,
    CGM_KW_DEG180 = 66,
    CGM_KW_DEG270 = 67,
};

// The rows of CgmEnumTable an enumerated parameter accepts; a keyword's position in the list is
// the parameter's value (also its 16-bit value in the binary encoding).
struct CgmEnumList {
    const int32_t* rows;  // row indexes of CgmEnumTable in value order
    int32_t count;        // number of rows
};

// The element table: keyword, keyword length, binary class and identifier by element number.
extern const CgmElementRow CgmElementTable[CGM_ELEMENT_COUNT];
// The clear-text enumeration keywords.
extern const CgmEnumRow CgmEnumTable[CGM_ENUM_COUNT];
// ASF attribute names in type order 0 to 17 (LINETYPE ... EDGECOLR), element numbers.
extern const int32_t CgmAsfAttributeElements[CGM_ASF_ATTRIBUTE_COUNT];

// Accepted keywords of the VdcType parameter.
extern const CgmEnumList CgmEnumVdcType;
// Accepted keywords of the CharCoding parameter.
extern const CgmEnumList CgmEnumCharCoding;
// Accepted keywords of the ScaleMode parameter.
extern const CgmEnumList CgmEnumScaleMode;
// Accepted keywords of the ColourMode parameter.
extern const CgmEnumList CgmEnumColourMode;
// Accepted keywords of the SpecMode parameter.
extern const CgmEnumList CgmEnumSpecMode;
// Accepted keywords of the OnOff parameter.
extern const CgmEnumList CgmEnumOnOff;
// Accepted keywords of the EdgeFlag parameter.
extern const CgmEnumList CgmEnumEdgeFlag;
// Accepted keywords of the TextPrec parameter.
extern const CgmEnumList CgmEnumTextPrec;
// Accepted keywords of the TextPath parameter.
extern const CgmEnumList CgmEnumTextPath;
// Accepted keywords of the TextAlignHoriz parameter.
extern const CgmEnumList CgmEnumTextAlignHoriz;
// Accepted keywords of the TextAlignVert parameter.
extern const CgmEnumList CgmEnumTextAlignVert;
// Accepted keywords of the IntStyle parameter.
extern const CgmEnumList CgmEnumIntStyle;
// Accepted keywords of the AsfValue parameter.
extern const CgmEnumList CgmEnumAsfValue;
// Accepted keywords of the AsfGroup parameter.
extern const CgmEnumList CgmEnumAsfGroup;
// Accepted keywords of the Message parameter.
extern const CgmEnumList CgmEnumMessage;
// Accepted keywords of the FinalFlag parameter.
extern const CgmEnumList CgmEnumFinalFlag;
// Accepted keywords of the CloseType parameter.
extern const CgmEnumList CgmEnumCloseType;
// Accepted keywords of the CharSetType parameter.
extern const CgmEnumList CgmEnumCharSetType;
// Accepted keywords of the Inheritance parameter.
extern const CgmEnumList CgmEnumInheritance;
// Accepted keywords of the CellPath parameter.
extern const CgmEnumList CgmEnumCellPath;
// Accepted keywords of the LineProgression parameter.
extern const CgmEnumList CgmEnumLineProgression;

// Hands out the element table and the enumeration table; always 0.
int CGM_GetTables(const CgmElementRow** elementTable, const CgmEnumRow** enumTable);

// The first element number whose row has this binary class and identifier, or -1.
int32_t CGM_LookupBinary(int32_t elementClass, int32_t elementId);
// The same answers for every binary class (0-15) and identifier (0-127) as one table of
// 2,048 element numbers indexed by (class << 7) | identifier, which is bits 15 to 5 of an
// element header word: the reader looks every header up there without a call.
const int16_t* CGM_BinaryIndex();

// The first element number whose keyword equals the word (already upper-cased, without "_" and
// "$"), or -1.
int32_t CGM_LookupKeyword(const char* word, int32_t length);

// The keyword of a value of an enumerated parameter, or nullptr when the value is outside the list.
const char* CGM_EnumKeyword(const CgmEnumList& list, int32_t value);

// The decoding state a new metafile starts with.
CgmDecodingState CGM_DefaultDecodingState();
