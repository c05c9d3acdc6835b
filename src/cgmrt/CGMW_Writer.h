// The CGM writer: up to ten output metafiles in the binary or the clear-text encoding, their
// buffers and encoding state, the encoders of every kind of parameter, and one writer function
// per element (or family of like elements). Every function answers 0 for success and 1 for
// failure, with the reason (3000 to 3018) in LastErrorCode, unless its comment says otherwise.
//
// Calling order: CGMW_Init, CGMW_SetOption, CGMW_Open, CGMW_Select, element writers, CGMW_Close;
// after any failure CGMW_Close of the slot and CGMW_CloseAll. The target file is replaced only by
// a successful CGMW_Close: a failed or abandoned write leaves it as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cgmrt/CGM_Tables.h"
#include "foundation/ERR_Error.h"

// Writer error codes.
constexpr int CGMW_ERR_OPTION = 3000;          // CGMW_SetOption value outside 0 to 7
constexpr int CGMW_ERR_NO_MEMORY = 3001;       // memory allocation failed
constexpr int CGMW_ERR_CREATE = 3002;          // the file cannot be created for writing
constexpr int CGMW_ERR_WRITE = 3003;           // writing the buffer to the file was short
constexpr int CGMW_ERR_ENCODING = 3004;        // encoding other than 2 or 3
constexpr int CGMW_ERR_TOO_MANY_FILES = 3005;  // ten files are open
constexpr int CGMW_ERR_SLOT = 3006;            // slot index outside 0 to 9
constexpr int CGMW_ERR_NO_FILE = 3007;         // no open file in the slot
constexpr int CGMW_ERR_DATA_TYPE = 3008;       // data type or precision code unknown
constexpr int CGMW_ERR_PARTITION = 3009;       // a value does not fit the partition, or ragged cells
constexpr int CGMW_ERR_REAL_PREC = 3010;       // real precision code outside 0 to 3 (4, 5 current)
constexpr int CGMW_ERR_FORMAT_INTEGER = 3011;  // an integer could not be formatted
constexpr int CGMW_ERR_FORMAT_REAL = 3012;     // a real could not be formatted
constexpr int CGMW_ERR_PARAMETER = 3013;       // a parameter outside its allowed values
constexpr int CGMW_ERR_DEFAULTS_FULL = 3014;   // the 512-byte defaults buffer is full
constexpr int CGMW_ERR_INCREMENTAL = 3015;     // an incremental element in the binary encoding
constexpr int CGMW_ERR_EMPTY_LIST = 3016;      // an empty list
constexpr int CGMW_ERR_SDR_TYPE = 3017;        // a structured data record type outside 1-22, or 7
constexpr int CGMW_ERR_CELLS = 3018;           // clear-text cell data that cannot be written

// Sizes of the writer's files and buffers.
constexpr int CGMW_MAX_FILES = 10;             // output slots
constexpr size_t CGMW_BUFFER_ALLOC = 8192;     // bytes allocated for an output buffer
constexpr size_t CGMW_BUFFER_USED = 8191;      // bytes of it used
constexpr long CGMW_FLUSH_MARGIN = 16;         // flush first when fewer bytes than this are free
constexpr size_t CGMW_DEFAULTS_ALLOC = 513;    // bytes allocated for a defaults replacement
constexpr size_t CGMW_DEFAULTS_USED = 512;     // bytes of it used
constexpr long CGMW_PARTITION_MAX = 32704;     // bytes of a full binary partition
constexpr long CGMW_STRING_MAX = 32704;        // longest binary string
constexpr int CGMW_LINE_LIMIT = 80;            // clear-text tokens wrap before passing this column

typedef void* (*CgmwAllocFunc)(size_t size);   // allocation hook: a byte count
typedef void (*CgmwReleaseFunc)(void* pointer); // release hook

// One open output file.
struct CgmOutFile {
    int encoding = 0;                          // CGM_ENCODING_BINARY or CGM_ENCODING_CLEAR_TEXT
    unsigned char* bufferStart = nullptr;      // output buffer (8,192 bytes, 8,191 used)
    unsigned char* bufferPos = nullptr;        // write position in it
    unsigned char* bufferEnd = nullptr;        // end of the used part
    FILE* file = nullptr;                      // the temporary file being written
    std::string targetPath;                    // the file the metafile replaces on close
    std::string tempPath;                      // the temporary file beside it
    int failCode = 0;                          // first failure on this file; 0 while whole
    CgmDecodingState state{};                  // precisions and modes the next values follow
    int realDigits = 4;                        // fraction digits of clear-text reals
    int vdcRealDigits = 4;                     // fraction digits of clear-text VDC reals
    int defaultsFlag = 0;                      // set while a binary defaults replacement collects
    int dryRun = 0;                            // set while an element is checked without output
    size_t dryCount = 0;                       // bytes the element being checked would write
    std::vector<std::pair<long, bool>> dryValues; // its values: byte count, may span partitions
    std::vector<long> plan;                    // partition lengths of the element being written
    size_t planNext = 0;                       // next partition of the plan
    int planned = 0;                           // set while the element follows the plan
    unsigned char* defaultsStart = nullptr;    // defaults buffer (513 bytes, 512 used)
    unsigned char* defaultsPos = nullptr;      // write position in it
    unsigned char* defaultsEnd = nullptr;      // end of the used part
    std::vector<unsigned char>* capture = nullptr; // set while a parameter is encoded into memory
};

// Bytes go straight to the output buffer: the file is neither checked, nor captured, nor
// collecting defaults.
inline bool CGMW_WritesStraight(const CgmOutFile* out)
{
    return out->dryRun == 0 && out->capture == nullptr && out->defaultsFlag == 0;
}

// The element is only checked, with no defaults to count and nothing captured: its values need
// no bytes made.
inline bool CGMW_OnlyChecks(const CgmOutFile* out)
{
    return out->dryRun != 0 && out->capture == nullptr && out->defaultsFlag == 0;
}

// The element being written.
struct CgmOutElement {
    int element = 0;                           // element number 0 to 185
    long declaredLength = 0;                   // parameter bytes (binary), computed up front
    long written = 0;                          // parameter bytes written so far
    long partitionLeft = 0;                    // bytes left in the current partition
    int more = 0;                              // a further partition is announced
    int odd = 0;                               // the current partition's length is odd
    int column = 0;                            // clear-text column
};

// Writer state, files and buffers.
int CGMW_Init(CgmwAllocFunc alloc, CgmwReleaseFunc release); // reset the writer; always 0
int CGMW_SetOption(int value);                 // store 0 <= value < 8, else 3000
int CGMW_Open(const char* path, int encoding); // open a new output file: slot 0-9, or -1
int CGMW_Select(int slot);                     // make the slot current
int CGMW_Close(int slot);                      // finish the file; replaces the target only when whole
int CGMW_CloseAll();                           // abandon every open file and reset the writer; 0
int CGMW_GetError();                           // last error when in 3000-3999, else -1
int CGMW_SystemError();                        // the errno with which the system refused the file since CGMW_Init, 0 for none
const char* CGMW_ErrorText(int code);          // what a writer code tells the user, or null
void* CGMW_Alloc(size_t size);                 // allocate through the hooks (3001 on failure)
void CGMW_Free(void* pointer);                 // release through the hooks
int CGMW_Flush(int slot);                      // write out the slot's buffered bytes
int CGMW_PutBytes(const void* bytes, size_t n); // append to the current output (or defaults)
int CGMW_PutDefaultsBytes(const void* bytes, size_t n); // append to the defaults buffer
CgmOutFile* CGMW_CurrentFile();                // the current slot's file, or null
int CGMW_CurrentSlot();                        // the current slot, -1 none
int CGMW_SetError(int code);                   // store code in LastErrorCode; answers 1
int CGMW_FailElement(int code);                // as CGMW_SetError, and marks the current file failed
bool CGMW_Writing();                           // false while an element is only being checked
const CgmElementRow* CGMW_ElementTable();      // the shared element table
const CgmEnumRow* CGMW_EnumTable();            // the shared enumeration keyword table

// Element framing.
int CGMW_BeginElement(CgmOutElement* element); // binary header, or clear-text keyword
int CGMW_EndElement(CgmOutElement* element);   // pad byte, or ";" and a line feed
int CGMW_EncodeHeader(CgmOutElement* element, unsigned char* out, int* size); // header bytes
int CGMW_CheckPartition(CgmOutElement* element); // step into the next partition when full
int CGMW_PlanPartitions(CgmOutFile* out);      // partitions for the values of a checked element

// Sizes (binary).
int CGMW_TypeSize(int dataType);               // bytes 1-4 of a data type; 0 with 3008
int CGMW_RealSize(int realPrec);               // bytes 4 or 8 of a real precision 0-5; 0 with 3010
long CGMW_StringSize(size_t length);           // bytes of a binary string of that length
long CGMW_VdcSize();                           // bytes of one VDC value of the current VDC type
long CGMW_ColourSize(int direct);              // bytes of a colour, direct or indexed

// Parameter encoders.
int CGMW_PutInteger(CgmOutElement* element, int dataType, int64_t value); // integer by data type
int CGMW_PutReal(CgmOutElement* element, int realPrec, double value); // real by precision 0-5
int CGMW_PutColour(CgmOutElement* element, int direct, int64_t index, int64_t red, int64_t green,
                   int64_t blue);              // a direct colour or a colour index
int CGMW_PutEnum(CgmOutElement* element, const CgmEnumList& rows, int value); // enumerated
int CGMW_PutVdc(CgmOutElement* element, int vdcIsReal, const CgmVdcValue& value); // VDC value
int CGMW_PutPoint(CgmOutElement* element, const CgmPoint& point); // x then y
int CGMW_PutPoints(CgmOutElement* element, const CgmPoint* points, int count); // as many CGMW_PutPoint
int CGMW_PutString(CgmOutElement* element, const char* text, size_t length); // string
int CGMW_PutSdr(CgmOutElement* element, CgmSdrNode* node);  // structured data record
long CGMW_SdrLength(const CgmSdrNode* node);   // binary bytes of a record with its count; -1 with 3017
int CGMW_PutCellColours(CgmOutElement* element, const unsigned char* data, size_t length,
                        int bytesPerCell, int nx, int rowAlign); // cell data (0 bytes: 1-bit)
int CGMW_TextCellColours(CgmOutElement* element, const unsigned char* data, size_t length,
                         int bytesPerCell, int nx, int rowAlign); // clear-text cell values
int CGMW_PutRawData(CgmOutElement* element, const void* bytes, size_t n); // one boundary at most
int CGMW_PutPartitionedData(CgmOutElement* element, const void* bytes, size_t n); // any number
int CGMW_PutToken(CgmOutElement* element, const char* text, size_t length, size_t width); // clear text
size_t CGMW_QuotedLength(const char* text, size_t length); // line-breaking width of a string token
int CGMW_FormatReal(double value, int digits, char* out, size_t size); // clear-text real text, length or -1

// Element writers: one element on the current file, in its encoding. Restricted parameters are
// checked before anything is written (3013, or 3015 to 3018 as noted).
int CGMW_NoParamElement(int element);          // ENDMF, BEGPICBODY, ENDPIC, BEGAPSBODY, ENDAPS, ENDTILEARRAY
int CGMW_BegMfDefaults();                      // start of a metafile defaults replacement
int CGMW_EndMfDefaults();                      // end of it (binary: writes the collected BEGMFDEFAULTS)
int CGMW_StringElement(int element, const char* text); // BEGMF, BEGPIC, MFDESC
int CGMW_IntegerElement(int element, int64_t value); // MFVERSION, precisions, MAXCOLRINDEX, index elements
int CGMW_IntegerPrec(int element, int64_t first, int64_t second); // INTEGERPREC, VDCINTEGERPREC
int CGMW_IndexPrec(int64_t first, int64_t second); // INDEXPREC
int CGMW_RealPrec(int element, double first, double second, int third); // REALPREC, VDCREALPREC
int CGMW_VdcType(int value);                   // VDCTYPE: 0 integer, 1 real
int CGMW_ModeElement(int element, int value);  // COLRMODE and the three width modes (absolute or scaled)
int CGMW_OnOffElement(int element, int value); // TRANSPARENCY, CLIP, EDGEVIS
int CGMW_IntStyle(int value);                  // INTSTYLE 0-4
int CGMW_TextPrec(int value);                  // TEXTPREC 0-2
int CGMW_TextPath(int value);                  // TEXTPATH 0-3
int CGMW_TextAlign(const CgmTextAlignParams* params); // TEXTALIGN
int CGMW_ScaleMode(int mode, double factor);   // SCALEMODE: 0 abstract, 1 metric, and the factor
int CGMW_ColourElement(int element, const CgmColour* colour); // LINECOLR ... TEXTCOLR, AUXCOLR, BACKCOLR
int CGMW_ColrValueExt(const int32_t* smallest, const int32_t* largest); // COLRVALUEEXT (red, green, blue each)
int CGMW_ColrTable(const CgmColourTable* table); // COLRTABLE
int CGMW_WidthElement(int element, const CgmWidthParams* params); // LINEWIDTH, MARKERSIZE, EDGEWIDTH
int CGMW_RealElement(int element, double value); // CHAREXPAN, CHARSPACE
int CGMW_CharHeight(const CgmVdcValue& height); // CHARHEIGHT
int CGMW_VectorPair(int element, const CgmPoint* vectors); // CHARORI, PATSIZE (two points)
int CGMW_VdcRectangle(int element, const CgmPoint* corners); // VDCEXT, CLIPRECT, RECT (two points)
int CGMW_FillRefPt(const CgmPoint& point);     // FILLREFPT
int CGMW_PointList(int element, const CgmPointList* list); // LINE, POLYGON, DISJTLINE, MARKER, INCR*
int CGMW_PolygonSet(int element, const CgmPolygonSetList* list); // POLYGONSET, INCRPOLYGONSET
int CGMW_PolyBezier(const CgmPolyBezierParams* params); // POLYBEZIER
// An element as it stood in a metafile of the current file's encoding, with its header (binary,
// an even number of bytes) or its keyword and terminator (clear text, a line feed follows); the
// caller answers for its values following the file's precisions.
int CGMW_RawElement(const void* bytes, size_t length);
int CGMW_Circle(const CgmCircleParams* params); // CIRCLE
int CGMW_ArcCtr(const CgmArcCtrParams* params); // ARCCTR
int CGMW_ArcCtrClose(const CgmArcCtrParams* params); // ARCCTRCLOSE
int CGMW_Ellipse(const CgmEllipArcParams* params); // ELLIPSE (the first three points)
int CGMW_EllipArc(const CgmEllipArcParams* params); // ELLIPARC
int CGMW_EllipArcClose(const CgmEllipArcParams* params); // ELLIPARCCLOSE
int CGMW_RestrText(const CgmRestrTextParams* params); // RESTRTEXT
int CGMW_ApplData(int element, const CgmApplDataParams* params); // ESCAPE, APPLDATA
int CGMW_FontList(const CgmStringList* list);  // FONTLIST; empty: 3016
int CGMW_MfElemList(const CgmElementList* list); // MFELEMLIST; empty: 3016
int CGMW_BegAps(const CgmBegApsParams* params); // BEGAPS
int CGMW_ApsAttr(const CgmApsAttrParams* params); // APSATTR
int CGMW_BegTileArray(const CgmTileArrayParams* params); // BEGTILEARRAY
int CGMW_Tile(const CgmTileParams* params);    // TILE (no cell data in clear text)
int CGMW_BitonalTile(CgmBitonalTileParams* params); // BITONALTILE (types 0, 1: data length set to 0)
int CGMW_PatTable(const CgmPatTableParams* params); // PATTABLE
int CGMW_CellArray(const CgmCellArrayParams* params); // CELLARRAY

// Runs an element body twice: first with output off, so that every check and every encoder's
// range test runs without a byte written, then for real. An element that fails writes nothing.
template <class Body>
int CGMW_Checked(Body&& body) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    out->dryRun = 1;
    out->dryCount = 0;
    out->dryValues.clear();
    out->planned = 0;
    int result = body();
    out->dryRun = 0;
    if (result == 0) result = CGMW_PlanPartitions(out);
    if (result == 0) result = body();
    out->planned = 0;
    // Whatever made the element fail, the file is no longer whole and must not be committed.
    if (result != 0 && out->failCode == 0) out->failCode = CGMW_GetError() > 0 ? CGMW_GetError() : CGMW_ERR_PARAMETER;
    return result;
}
