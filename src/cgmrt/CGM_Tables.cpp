// Constant tables of the CGM codec and the look-ups over them.
#include "cgmrt/CGM_Tables.h"

#include <cstring>

// Ties together the three ways an element is named: its keyword, its binary class and identifier,
// and its element number, which is the position of its row in this table. Keywords are found by
// walking the table; binary pairs go through a 16 by 128 index that is filled from the table on
// the first look-up and only read afterwards. Enumerated parameters take two steps: a small list
// turns the value into a row of the shared keyword table, and that row holds the text. Because row
// positions serve as numbers throughout, inserting or reordering rows changes what the look-ups
// answer. The default decoding state depends on none of these tables.
const CgmElementRow CgmElementTable[CGM_ELEMENT_COUNT] = {
    {"LINE", 4, 4, 1},                  // 0
    {"POLYGON", 7, 4, 7},               // 1
    {"TEXT", 4, 4, 4},                  // 2
    {"RESTRTEXT", 9, 4, 5},             // 3
    {"ELLIPSE", 7, 4, 17},              // 4
    {"ELLIPARC", 8, 4, 18},             // 5
    {"LINETYPE", 8, 5, 2},              // 6
    {"LINEWIDTH", 9, 5, 3},             // 7
    {"LINECOLR", 8, 5, 4},              // 8
    {"INTSTYLE", 8, 5, 22},             // 9
    {"FILLCOLR", 8, 5, 23},             // 10
    {"EDGECOLR", 8, 5, 29},             // 11
    {"BEGMF", 5, 0, 1},                 // 12
    {"ENDMF", 5, 0, 2},                 // 13
    {"BEGPIC", 6, 0, 3},                // 14
    {"BEGPICBODY", 10, 0, 4},            // 15
    {"ENDPIC", 6, 0, 5},                // 16
    {"MFVERSION", 9, 1, 1},             // 17
    {"MFDESC", 6, 1, 2},                // 18
    {"VDCTYPE", 7, 1, 3},               // 19
    {"INTEGERPREC", 11, 1, 4},           // 20
    {"REALPREC", 8, 1, 5},              // 21
    {"INDEXPREC", 9, 1, 6},             // 22
    {"COLRPREC", 8, 1, 7},              // 23
    {"COLRINDEXPREC", 13, 1, 8},         // 24
    {"MAXCOLRINDEX", 12, 1, 9},          // 25
    {"COLRVALUEEXT", 12, 1, 10},         // 26
    {"MFELEMLIST", 10, 1, 11},           // 27
    {"BEGMFDEFAULTS", 13, 1, 12},        // 28
    {"ENDMFDEFAULTS", 13, 1, 0},         // 29
    {"FONTLIST", 8, 1, 13},             // 30
    {"CHARSETLIST", 11, 1, 14},          // 31
    {"CHARCODING", 10, 1, 15},           // 32
    {"SCALEMODE", 9, 2, 1},             // 33
    {"COLRMODE", 8, 2, 2},              // 34
    {"LINEWIDTHMODE", 13, 2, 3},         // 35
    {"MARKERSIZEMODE", 14, 2, 4},        // 36
    {"EDGEWIDTHMODE", 13, 2, 5},         // 37
    {"VDCEXT", 6, 2, 6},                // 38
    {"BACKCOLR", 8, 2, 7},              // 39
    {"VDCINTEGERPREC", 14, 3, 1},        // 40
    {"VDCREALPREC", 11, 3, 2},           // 41
    {"AUXCOLR", 7, 3, 3},               // 42
    {"TRANSPARENCY", 12, 3, 4},          // 43
    {"CLIPRECT", 8, 3, 5},              // 44
    {"CLIP", 4, 3, 6},                  // 45
    {"INCRLINE", 8, 4, 0},              // 46
    {"DISJTLINE", 9, 4, 2},             // 47
    {"INCRDISJTLINE", 13, 4, 0},         // 48
    {"MARKER", 6, 4, 3},                // 49
    {"INCRMARKER", 10, 4, 0},            // 50
    {"APNDTEXT", 8, 4, 6},              // 51
    {"INCRPOLYGON", 11, 4, 0},           // 52
    {"POLYGONSET", 10, 4, 8},            // 53
    {"INCRPOLYGONSET", 14, 4, 0},        // 54
    {"CELLARRAY", 9, 4, 9},             // 55
    {"GDP", 3, 4, 10},                  // 56
    {"RECT", 4, 4, 11},                 // 57
    {"CIRCLE", 6, 4, 12},               // 58
    {"ARC3PT", 6, 4, 13},               // 59
    {"ARC3PTCLOSE", 11, 4, 14},          // 60
    {"ARCCTR", 6, 4, 15},               // 61
    {"ARCCTRCLOSE", 11, 4, 16},          // 62
    {"ELLIPARCCLOSE", 13, 4, 19},        // 63
    {"LINEINDEX", 9, 5, 1},             // 64
    {"MARKERINDEX", 11, 5, 5},           // 65
    {"MARKERTYPE", 10, 5, 6},            // 66
    {"MARKERSIZE", 10, 5, 7},            // 67
    {"MARKERCOLR", 10, 5, 8},            // 68
    {"TEXTINDEX", 9, 5, 9},             // 69
    {"TEXTFONTINDEX", 13, 5, 10},        // 70
    {"TEXTPREC", 8, 5, 11},             // 71
    {"CHAREXPAN", 9, 5, 12},            // 72
    {"CHARSPACE", 9, 5, 13},            // 73
    {"TEXTCOLR", 8, 5, 14},             // 74
    {"CHARHEIGHT", 10, 5, 15},           // 75
    {"CHARORI", 7, 5, 16},              // 76
    {"TEXTPATH", 8, 5, 17},             // 77
    {"TEXTALIGN", 9, 5, 18},            // 78
    {"CHARSETINDEX", 12, 5, 19},         // 79
    {"ALTCHARSETINDEX", 15, 5, 20},      // 80
    {"FILLINDEX", 9, 5, 21},            // 81
    {"HATCHINDEX", 10, 5, 24},           // 82
    {"PATINDEX", 8, 5, 25},             // 83
    {"EDGEINDEX", 9, 5, 26},            // 84
    {"EDGETYPE", 8, 5, 27},             // 85
    {"EDGEWIDTH", 9, 5, 28},            // 86
    {"EDGEVIS", 7, 5, 30},              // 87
    {"FILLREFPT", 9, 5, 31},            // 88
    {"PATTABLE", 8, 5, 32},             // 89
    {"PATSIZE", 7, 5, 33},              // 90
    {"COLRTABLE", 9, 5, 34},            // 91
    {"ASF", 3, 5, 35},                  // 92
    {"ESCAPE", 6, 6, 1},                // 93
    {"MESSAGE", 7, 7, 1},               // 94
    {"APPLDATA", 8, 7, 2},              // 95
    {"DRAWINGSET", 10, -1, 0},           // 96
    {"DRAWINGPLUS", 11, -1, 1},          // 97
    {"NOOP", 4, 0, 0},                  // 98
    {"BEGAPS", 6, 0, 21},               // 99
    {"BEGAPSBODY", 10, 0, 22},           // 100
    {"ENDAPS", 6, 0, 23},               // 101
    {"APSATTR", 7, 9, 1},               // 102
    {"BEGTILEARRAY", 12, 0, 19},         // 103
    {"ENDTILEARRAY", 12, 0, 20},         // 104
    {"BITONALTILE", 11, 4, 28},          // 105
    {"TILE", 4, 4, 29},                 // 106
    {"TRANSPCELLCOLR", 14, 3, 20},       // 107
    {"ARCCTRREV", 9, 4, 20},            // 108
    {"CONNEDGE", 8, 4, 21},             // 109
    {"HYPERBARC", 9, 4, 22},            // 110
    {"PARABARC", 8, 4, 23},             // 111
    {"NUB", 3, 4, 24},                  // 112
    {"NURB", 4, 4, 25},                 // 113
    {"POLYBEZIER", 10, 4, 26},           // 114
    {"SYMBOL", 6, 4, 27},               // 115
    {"BEGSEG", 6, 0, 6},                // 116
    {"ENDSEG", 6, 0, 7},                // 117
    {"BEGFIGURE", 9, 0, 8},             // 118
    {"ENDFIGURE", 9, 0, 9},             // 119
    {"BEGPROTREGION", 13, 0, 13},        // 120
    {"ENDPROTREGION", 13, 0, 14},        // 121
    {"BEGCOMPOLINE", 12, 0, 15},         // 122
    {"ENDCOMPOLINE", 12, 0, 16},         // 123
    {"BEGCOMPOTEXTPATH", 16, 0, 17},     // 124
    {"ENDCOMPOTEXTPATH", 16, 0, 18},     // 125
    {"NAMEPREC", 8, 1, 16},             // 126
    {"MAXVDCEXT", 9, 1, 17},            // 127
    {"SEGPRIEXT", 9, 1, 18},            // 128
    {"COLRMODEL", 9, 1, 19},            // 129
    {"COLRCALIB", 9, 1, 20},            // 130
    {"FONTPROP", 8, 1, 21},             // 131
    {"GLYPHMAP", 8, 1, 22},             // 132
    {"SYMBOLLIST", 10, 1, 23},           // 133
    {"DEVVP", 5, 2, 8},                 // 134
    {"DEVVPMODE", 9, 2, 9},             // 135
    {"DEVVPMAP", 8, 2, 10},             // 136
    {"LINEREP", 7, 2, 11},              // 137
    {"MARKERREP", 9, 2, 12},            // 138
    {"TEXTREP", 7, 2, 13},              // 139
    {"FILLREP", 7, 2, 14},              // 140
    {"EDGEREP", 7, 2, 15},              // 141
    {"INTSTYLEMODE", 12, 2, 16},         // 142
    {"LINEEDGETYPEDEF", 15, 2, 17},      // 143
    {"HATCHSTYLEDEF", 13, 2, 18},        // 144
    {"GEOPATDEF", 9, 2, 19},            // 145
    {"LINECLIPMODE", 12, 3, 7},          // 146
    {"MARKERCLIPMODE", 14, 3, 8},        // 147
    {"EDGECLIPMODE", 12, 3, 9},          // 148
    {"NEWREGION", 9, 3, 10},            // 149
    {"SAVEPRIMCONT", 12, 3, 11},         // 150
    {"RESPRIMCONT", 11, 3, 12},          // 151
    {"PROTREGION", 10, 3, 17},           // 152
    {"GENTEXTPATHMODE", 15, 3, 18},      // 153
    {"MITRELIMIT", 10, 3, 19},           // 154
    {"PICKID", 6, 5, 36},               // 155
    {"LINECAP", 7, 5, 37},              // 156
    {"LINEJOIN", 8, 5, 38},             // 157
    {"LINETYPECONT", 12, 5, 39},         // 158
    {"LINETYPEINITOFFSET", 18, 5, 40},   // 159
    {"TEXTSCORETYPE", 13, 5, 41},        // 160
    {"RESTRTEXTTYPE", 13, 5, 42},        // 161
    {"INTERPINT", 9, 5, 43},            // 162
    {"EDGECAP", 7, 5, 44},              // 163
    {"EDGEJOIN", 8, 5, 45},             // 164
    {"EDGETYPECONT", 12, 5, 46},         // 165
    {"EDGETYPEINITOFFSET", 18, 5, 47},   // 166
    {"SYMBOLINDEX", 11, 5, 48},          // 167
    {"SYMBOLCOLR", 10, 5, 49},           // 168
    {"SYMBOLSIZE", 10, 5, 50},           // 169
    {"SYMBOLORI", 9, 5, 51},            // 170
    {"COPYSEG", 7, 8, 1},               // 171
    {"INHFILTER", 9, 8, 2},             // 172
    {"CLIPINH", 7, 8, 3},               // 173
    {"SEGTRAN", 7, 8, 4},               // 174
    {"SEGHIGHL", 8, 8, 5},              // 175
    {"SEGDISPPRI", 10, 8, 6},            // 176
    {"SEGPICKPRI", 10, 8, 7},            // 177
    {"PICDIR", 6, 1, 24},               // 178
    {"APSDIR", 6, 2, 20},               // 179
    {"VERSION2", 8, -1, 2},             // 180
    {"EXTDPRIM", 8, -1, 3},             // 181
    {"VERSION2GKSM", 12, -1, 4},         // 182
    {"VERSION3", 8, -1, 5},             // 183
    {"VERSION4", 8, -1, 6},             // 184
    {"OBSAPSATTR", 10, 7, 3},            // 185
};

// A row is addressed by its position, through the CGM_KW_ constants in the lists further down, so
// those constants and the row order have to change together. The second column is the length of
// the word. One row can serve several lists: LEFT and RIGHT are used both for text path and for
// horizontal alignment.
const CgmEnumRow CgmEnumTable[CGM_ENUM_COUNT] = {
    {"INTEGER", 7},           // 0
    {"REAL", 4},              // 1
    {"BASIC7BIT", 9},         // 2
    {"BASIC8BIT", 9},         // 3
    {"EXTD7BIT", 8},          // 4
    {"EXTD8BIT", 8},          // 5
    {"ABSTRACT", 8},          // 6
    {"METRIC", 6},            // 7
    {"INDEXED", 7},           // 8
    {"DIRECT", 6},            // 9
    {"ABS", 3},               // 10
    {"SCALED", 6},            // 11
    {"OFF", 3},               // 12
    {"ON", 2},                // 13
    {"INVIS", 5},             // 14
    {"VIS", 3},               // 15
    {"CLOSEINVIS", 10},        // 16
    {"CLOSEVIS", 8},          // 17
    {"STRING", 6},            // 18
    {"CHAR", 4},              // 19
    {"STROKE", 6},            // 20
    {"RIGHT", 5},             // 21
    {"LEFT", 4},              // 22
    {"UP", 2},                // 23
    {"DOWN", 4},              // 24
    {"NORMHORIZ", 9},         // 25
    {"CTR", 3},               // 26
    {"CONTHORIZ", 9},         // 27
    {"NORMVERT", 8},          // 28
    {"TOP", 3},               // 29
    {"CAP", 3},               // 30
    {"HALF", 4},              // 31
    {"BASE", 4},              // 32
    {"BOTTOM", 6},            // 33
    {"CONTVERT", 8},          // 34
    {"HOLLOW", 6},            // 35
    {"SOLID", 5},             // 36
    {"PAT", 3},               // 37
    {"HATCH", 5},             // 38
    {"EMPTY", 5},             // 39
    {"INDIV", 5},             // 40
    {"BUNDLED", 7},           // 41
    {"ASFNAME", 7},           // 42
    {"PSEUDOASF", 9},         // 43
    {"ALL", 3},               // 44
    {"ALLLINE", 7},           // 45
    {"ALLMARKER", 9},         // 46
    {"ALLTEXT", 7},           // 47
    {"ALLFILL", 7},           // 48
    {"ALLEDGE", 7},           // 49
    {"ACTION", 6},            // 50
    {"NOACTION", 8},          // 51
    {"FINAL", 5},             // 52
    {"NOTFINAL", 8},          // 53
    {"PIE", 3},               // 54
    {"CHORD", 5},             // 55
    {"STD94", 5},             // 56
    {"STD96", 5},             // 57
    {"STD94MULTIBYTE", 14},    // 58
    {"STD96MULTIBYTE", 14},    // 59
    {"COMPLETECODE", 12},      // 60
    {"INDEX", 5},             // 61
    {"STLIST", 6},            // 62
    {"PIC", 3},               // 63
    {"0", 1},                 // 64
    {"90", 2},                // 65
    {"180", 3},               // 66
    {"270", 3},               // 67
};

// The entries are element numbers, not parameter values, grouped as line, marker, text, fill and
// edge attributes. The array takes its size from CGM_ASF_ATTRIBUTE_COUNT, so raising that constant
// without adding an entry would leave a trailing 0, which is the element number of LINE.
const int32_t CgmAsfAttributeElements[CGM_ASF_ATTRIBUTE_COUNT] = {
    CGM_ELEM_LINETYPE,   CGM_ELEM_LINEWIDTH,  CGM_ELEM_LINECOLR,      CGM_ELEM_MARKERTYPE,
    CGM_ELEM_MARKERSIZE, CGM_ELEM_MARKERCOLR, CGM_ELEM_TEXTFONTINDEX, CGM_ELEM_TEXTPREC,
    CGM_ELEM_CHAREXPAN,  CGM_ELEM_CHARSPACE,  CGM_ELEM_TEXTCOLR,      CGM_ELEM_INTSTYLE,
    CGM_ELEM_FILLCOLR,   CGM_ELEM_HATCHINDEX, CGM_ELEM_PATINDEX,      CGM_ELEM_EDGETYPE,
    CGM_ELEM_EDGEWIDTH,  CGM_ELEM_EDGECOLR,
};

// In each of these row arrays the position is the parameter value and the entry is the keyword's
// row in CgmEnumTable. Here 0 gives INTEGER and 1 gives REAL. Reordering an array changes the
// meaning of the values, even though the same words stay available.
static const int32_t _CGM_RowsVdcType[] = {CGM_KW_INTEGER, CGM_KW_REAL};
// The count is written by hand and is the only bound CGM_EnumKeyword tests, so it must equal the
// length of the row array: a larger one would read past the array, a smaller one would hide the
// last values.
const CgmEnumList CgmEnumVdcType = {_CGM_RowsVdcType, 2};
static const int32_t _CGM_RowsCharCoding[] = {CGM_KW_BASIC7BIT, CGM_KW_BASIC8BIT, CGM_KW_EXTD7BIT, CGM_KW_EXTD8BIT};
const CgmEnumList CgmEnumCharCoding = {_CGM_RowsCharCoding, 4};
static const int32_t _CGM_RowsScaleMode[] = {CGM_KW_ABSTRACT, CGM_KW_METRIC};
const CgmEnumList CgmEnumScaleMode = {_CGM_RowsScaleMode, 2};
static const int32_t _CGM_RowsColourMode[] = {CGM_KW_INDEXED, CGM_KW_DIRECT};
const CgmEnumList CgmEnumColourMode = {_CGM_RowsColourMode, 2};
static const int32_t _CGM_RowsSpecMode[] = {CGM_KW_ABS, CGM_KW_SCALED};
const CgmEnumList CgmEnumSpecMode = {_CGM_RowsSpecMode, 2};
static const int32_t _CGM_RowsOnOff[] = {CGM_KW_OFF, CGM_KW_ON};
const CgmEnumList CgmEnumOnOff = {_CGM_RowsOnOff, 2};
// Values 2 and 3 are the closing forms of 0 and 1, so here adding 2 to a visibility value gives
// its closing counterpart.
static const int32_t _CGM_RowsEdgeFlag[] = {CGM_KW_INVIS, CGM_KW_VIS, CGM_KW_CLOSEINVIS, CGM_KW_CLOSEVIS};
const CgmEnumList CgmEnumEdgeFlag = {_CGM_RowsEdgeFlag, 4};
static const int32_t _CGM_RowsTextPrec[] = {CGM_KW_STRING, CGM_KW_CHAR, CGM_KW_STROKE};
const CgmEnumList CgmEnumTextPrec = {_CGM_RowsTextPrec, 3};
static const int32_t _CGM_RowsTextPath[] = {CGM_KW_RIGHT, CGM_KW_LEFT, CGM_KW_UP, CGM_KW_DOWN};
const CgmEnumList CgmEnumTextPath = {_CGM_RowsTextPath, 4};
// Value order is not keyword table order here: LEFT is 1 and RIGHT is 3, while in the text path
// list RIGHT is 0 and LEFT is 1. A value therefore has to be looked up in the list of its own
// parameter.
static const int32_t _CGM_RowsTextAlignHoriz[] = {CGM_KW_NORMHORIZ, CGM_KW_LEFT, CGM_KW_CTR, CGM_KW_RIGHT, CGM_KW_CONTHORIZ};
const CgmEnumList CgmEnumTextAlignHoriz = {_CGM_RowsTextAlignHoriz, 5};
static const int32_t _CGM_RowsTextAlignVert[] = {CGM_KW_NORMVERT, CGM_KW_TOP, CGM_KW_CAP, CGM_KW_HALF, CGM_KW_BASE, CGM_KW_BOTTOM, CGM_KW_CONTVERT};
const CgmEnumList CgmEnumTextAlignVert = {_CGM_RowsTextAlignVert, 7};
static const int32_t _CGM_RowsIntStyle[] = {CGM_KW_HOLLOW, CGM_KW_SOLID, CGM_KW_PAT, CGM_KW_HATCH, CGM_KW_EMPTY};
const CgmEnumList CgmEnumIntStyle = {_CGM_RowsIntStyle, 5};
static const int32_t _CGM_RowsAsfValue[] = {CGM_KW_INDIV, CGM_KW_BUNDLED};
const CgmEnumList CgmEnumAsfValue = {_CGM_RowsAsfValue, 2};
static const int32_t _CGM_RowsAsfGroup[] = {CGM_KW_ALL, CGM_KW_ALLLINE, CGM_KW_ALLMARKER, CGM_KW_ALLTEXT, CGM_KW_ALLFILL, CGM_KW_ALLEDGE};
const CgmEnumList CgmEnumAsfGroup = {_CGM_RowsAsfGroup, 6};
// NOACTION comes first because it is value 0, although ACTION has the earlier row in the keyword
// table.
static const int32_t _CGM_RowsMessage[] = {CGM_KW_NOACTION, CGM_KW_ACTION};
const CgmEnumList CgmEnumMessage = {_CGM_RowsMessage, 2};
// As with the message flag, the negative word is value 0: NOTFINAL is 0 and FINAL is 1, the
// reverse of their order in the keyword table.
static const int32_t _CGM_RowsFinalFlag[] = {CGM_KW_NOTFINAL, CGM_KW_FINAL};
const CgmEnumList CgmEnumFinalFlag = {_CGM_RowsFinalFlag, 2};
static const int32_t _CGM_RowsCloseType[] = {CGM_KW_PIE, CGM_KW_CHORD};
const CgmEnumList CgmEnumCloseType = {_CGM_RowsCloseType, 2};
static const int32_t _CGM_RowsCharSetType[] = {CGM_KW_STD94, CGM_KW_STD96, CGM_KW_STD94MULTIBYTE, CGM_KW_STD96MULTIBYTE, CGM_KW_COMPLETECODE};
const CgmEnumList CgmEnumCharSetType = {_CGM_RowsCharSetType, 5};
static const int32_t _CGM_RowsInheritance[] = {CGM_KW_STLIST, CGM_KW_PIC};
const CgmEnumList CgmEnumInheritance = {_CGM_RowsInheritance, 2};
// The values count quarter turns and are not degrees: 1 gives the word "90" and 3 gives "270".
// Passing 90 itself is out of range and yields no keyword.
static const int32_t _CGM_RowsCellPath[] = {CGM_KW_DEG0, CGM_KW_DEG90, CGM_KW_DEG180, CGM_KW_DEG270};
const CgmEnumList CgmEnumCellPath = {_CGM_RowsCellPath, 4};
// Only two of the four angles are allowed, so the numbering differs from the cell path: value 1 is
// "270" here but "90" there.
static const int32_t _CGM_RowsLineProgression[] = {CGM_KW_DEG90, CGM_KW_DEG270};
const CgmEnumList CgmEnumLineProgression = {_CGM_RowsLineProgression, 2};

// Hands out pointers to the static tables themselves, so the caller must not release them and they
// stay valid for the whole run. The answer is 0 on every path.
int CGM_GetTables(const CgmElementRow** elementTable, const CgmEnumRow** enumTable)
{
    // Either argument may be null when the caller wants just the other table.
    if (elementTable) *elementTable = CgmElementTable;
    if (enumTable) *enumTable = CgmEnumTable;
    return 0;
}

namespace {

// The first row of every binary class (0-15) and identifier (0-127), -1 for none: every element
// read asks, so it is one look-up instead of a walk over the table.
struct CgmBinaryIndex {
    // Row numbers run from 0 to 185, so 16 bits hold them and the -1 marker as well; the whole
    // index takes 2,048 entries, or 4,096 bytes.
    int16_t rows[16][128];
    CgmBinaryIndex()
    {
        // The marker has to be -1 and not 0, because 0 is a real row: in a zeroed index every
        // unassigned pair would read as LINE. This pass must come before the table is entered, or
        // it would wipe the rows out again.
        for (auto& ids : rows)
            for (int16_t& row : ids) row = -1;
        // Several rows share a class and identifier (the incremental clear-text elements all
        // carry 4/0); the first row wins, so 4/0 reads as INCRLINE and 1/0 as ENDMFDEFAULTS.
        for (int32_t n = CGM_ELEMENT_COUNT - 1; n >= 0; --n) {
            const int32_t c = CgmElementTable[n].elementClass, id = CgmElementTable[n].elementId;
            // The range test keeps the group names out, such as DRAWINGSET with class -1, which
            // would otherwise write in front of the array. Counting down makes the lowest row the
            // last one stored: for 4/0 the rows 54, 52, 50 and 48 are each overwritten in turn,
            // and 46 remains.
            if (c >= 0 && c < 16 && id >= 0 && id < 128) rows[c][id] = static_cast<int16_t>(n);
        }
    }
};

}  // namespace

// Made on the first call, so that a look-up from any static initialiser finds it ready.
static const CgmBinaryIndex& _CGM_Index()
{
    // A static inside a function is constructed once, when control first passes here, and the
    // language makes other threads wait until that is done. Later calls just return the reference.
    static const CgmBinaryIndex index;
    return index;
}

// Gives the index as one flat run for callers that do their own look-up: the entry for a class and
// identifier is at class * 128 + identifier. For 4/1 that is 513, which holds 0, the row of LINE.
// The caller has to keep the class below 16 and the identifier below 128, and must expect -1 for
// an unassigned pair.
const int16_t* CGM_BinaryIndex()
{
    return &_CGM_Index().rows[0][0];
}

// Answers the element number for a class and identifier, or -1 when no row has them. For example,
// 5/3 gives 7, LINEWIDTH.
int32_t CGM_LookupBinary(int32_t elementClass, int32_t elementId)
{
    // Both numbers must be in range before the array is touched. A pair that passes is answered
    // from the index alone, even when the answer is -1, so the walk below never runs for it; class
    // -1 with identifier 2 does take the walk and finds row 180, VERSION2.
    if (elementClass >= 0 && elementClass < 16 && elementId >= 0 && elementId < 128)
        return _CGM_Index().rows[elementClass][elementId];
    // The element group names (class -1) and anything outside the binary range.
    for (int32_t n = 0; n < CGM_ELEMENT_COUNT; ++n)
        if (CgmElementTable[n].elementClass == elementClass && CgmElementTable[n].elementId == elementId)
            return n;
    return -1;
}

// Finds the element number of a clear-text keyword by an exact, case-sensitive comparison. The
// word needs no terminating zero, since its length is passed, so it can point straight into a
// larger text. A caller accepting lower case must convert the word first.
int32_t CGM_LookupKeyword(const char* word, int32_t length)
{
    // CGM_MAX_KEYWORD_LENGTH must be at least 18, the length of LINETYPEINITOFFSET and
    // EDGETYPEINITOFFSET, or this test would turn those keywords away before the table is
    // searched.
    if (!word || length <= 0 || length > CGM_MAX_KEYWORD_LENGTH) return -1;
    // Lengths are compared first, which keeps memcmp within both words and stops a prefix from
    // matching: "CLIP" with length 4 passes over CLIPRECT in row 44 and matches row 45. A wrong
    // length in the table would make its keyword impossible to find.
    for (int32_t n = 0; n < CGM_ELEMENT_COUNT; ++n)
        if (CgmElementTable[n].length == length && std::memcmp(CgmElementTable[n].keyword, word, length) == 0)
            return n;
    return -1;
}

// Turns a parameter value into its clear-text word by way of the list's row number: value 2 of
// CgmEnumTextPath selects CGM_KW_UP and so "UP". The text belongs to the static table and must not
// be released.
const char* CGM_EnumKeyword(const CgmEnumList& list, int32_t value)
{
    // A value outside the list gives null and not a substitute word, so the caller has to test the
    // result before using it as text.
    if (value < 0 || value >= list.count) return nullptr;
    // Just the value is tested above, so every row number in a list must be below CGM_ENUM_COUNT.
    return CgmEnumTable[list.rows[value]].keyword;
}

// Builds the modes and precisions in force before a metafile sets its own. The state is returned
// by value, so each caller can change its copy as elements are read or written without affecting
// another.
CgmDecodingState CGM_DefaultDecodingState()
{
    // The empty braces zero every field, so one that is not assigned below starts at 0 and not at
    // an indeterminate value.
    CgmDecodingState state{};
    state.vdcType = CGM_VDC_INTEGER;
    state.colourMode = CGM_COLOUR_INDEXED;
    // In CGM a scaled width is a real factor while an absolute one is a length in VDC units, so
    // the three width modes decide how a width value is encoded and not just how it is drawn.
    state.lineWidthMode = CGM_SPEC_SCALED;
    state.markerSizeMode = CGM_SPEC_SCALED;
    state.edgeWidthMode = CGM_SPEC_SCALED;
    state.colourPrecision = CGM_PREC_8;
    state.colourIndexPrecision = CGM_PREC_8;
    state.indexPrecision = CGM_PREC_16;
    state.integerPrecision = CGM_PREC_16;
    // Both VDC precisions are set although the default VDC type is integer: the real one starts to
    // count as soon as the type changes to real, without a precision element having to come first.
    state.vdcIntegerPrecision = CGM_PREC_16;
    // The 32-bit fixed-point form has a signed 16-bit whole part followed by an unsigned 16-bit
    // fraction. 1.5 is stored as 1 and 32768, and -1.5 as -2 and 32768, because the fraction is
    // always added.
    state.realPrecision = CGM_REAL_FIXED32;
    state.vdcRealPrecision = CGM_REAL_FIXED32;
    return state;
}
