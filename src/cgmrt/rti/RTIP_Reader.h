// Internals of the CGM reader shared by its source files: the reader state, the input buffer,
// the binary and clear-text primitives and the element decoders.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cgmrt/rti/RTI_Reader.h"
#include "foundation/UTIL_Bytes.h"

// Start size of the element data buffer; lists that need more get further blocks.
constexpr size_t RTIP_DATA_BUFFER_SIZE = 32768;
// Size of the streaming input buffer; smaller metafiles are read whole at opening.
constexpr size_t RTIP_INPUT_BUFFER_SIZE = 65536;
// Bytes of clear text kept ahead of each element header and of each list item.
constexpr size_t RTIP_TEXT_AHEAD = 32768;
constexpr size_t RTIP_TEXT_ITEM_AHEAD = 8192;
// Bytes the inquiry looks at.
constexpr size_t RTIP_INQUIRE_SIZE = 1024;
// Deepest nesting of structured data records; deeper ones cannot be held.
constexpr int32_t RTIP_MAX_SDR_DEPTH = 64;
// Longest token or digit run accepted by the clear-text readers.
constexpr int32_t RTIP_MAX_TOKEN = 64;

// Decodes one element: 0 success, 1 failure with the code in the last error.
using RtipDecoder = int (*)(CgmElementInfo* info);

// The reader's state: one per process.
struct RtipReaderState {
    RtiAllocFn allocate = nullptr;                      // allocation hook
    RtiFreeFn release = nullptr;                        // release hook
    CgmParseFile* slots[RTI_MAX_FILES] = {};            // open files
    int32_t openCount = 0;                              // number of open files
    int32_t current = -1;                               // slot of the parse in progress, -1 none
    int32_t option = 0;                                 // value of RTI_SetOption
    uint8_t* dataBuffer = nullptr;                      // element data buffer (first block)
    size_t dataUsed = 0;                                // bytes reserved in the first block
    std::vector<std::unique_ptr<uint8_t[]>> dataExtra;  // further blocks of the current element
    size_t dataFloor = 0;                               // first-block bytes a reset keeps
    size_t extraFloor = 0;                              // further blocks a reset keeps
    CgmFileHeader* header = nullptr;                    // the last "srcdocid" header found
    const CgmElementRow* elements = nullptr;            // element table
    const CgmEnumRow* enums = nullptr;                  // enumeration table
    const RtipDecoder* decoders = nullptr;              // decoders by element number
    int32_t initialized = 0;                            // 1 between RTI_Initialize and RTI_Terminate
    RtiFailure failure{};                               // where the last parse stopped on an error
    int32_t failed = 0;                                 // 1 when failure holds the last parse's
    uint64_t elementStart = 0;                          // metafile data offset of the element read
    uint32_t skipped[CGM_ELEMENT_COUNT + 1] = {};       // elements passed over undecoded, by number;
                                                        // the last slot: elements of no known kind
};

// The reader's state.
extern RtipReaderState RTIP_State;

// Sets the program-wide last error code.
void RTIP_SetError(int32_t code);
// Sets the program-wide last error code and answers 1: every failing return of the reader.
inline int RTIP_Fail(int32_t code)
{
    RTIP_SetError(code);
    return 1;
}
// Pushes a message (printf form, severity Error) with its source file name on the error stack.
void RTIP_Message(const char* source, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The file of the parse in progress, or null (inline: every value read asks for it).
inline CgmParseFile* RTIP_CurrentFile()
{
    const int32_t slot = RTIP_State.current;
    return (slot >= 0 && slot < RTI_MAX_FILES) ? RTIP_State.slots[slot] : nullptr;
}

// Gives back the header record and the element data (all blocks).
void RTIP_ReleaseStateBuffers();
// Element data: empties the blocks of the previous element (down to the floors, which hold the
// element of an outer parse whose callback started this one). Inline: every element asks, and
// almost always no further block is there to give back.
void RTIP_DataDropBlocks();
inline void RTIP_DataReset()
{
    RTIP_State.dataUsed = RTIP_State.dataFloor;
    if (RTIP_State.dataExtra.size() != RTIP_State.extraFloor) RTIP_DataDropBlocks();
}
// Element data, the reservations the first block cannot take: a block of their own.
void* RTIP_DataReserveBlock(size_t size);
// Element data: reserves size bytes (a multiple of 8), or null with 2017 when it cannot be held.
// The usual reservation, a small one that fits the first block, is taken inline.
inline void* RTIP_DataReserve(size_t size)
{
    const size_t rounded = (size + 7) & ~static_cast<size_t>(7);
    if (rounded >= size && RTIP_State.dataBuffer && RTIP_DATA_BUFFER_SIZE - RTIP_State.dataUsed >= rounded) {
        void* at = RTIP_State.dataBuffer + RTIP_State.dataUsed;
        RTIP_State.dataUsed += rounded;
        return at;
    }
    return RTIP_DataReserveBlock(size);
}

// Input buffer.
// Bytes between the reading position and the end of the valid data.
inline size_t RTIP_Available(const CgmParseFile* f) { return f->end - f->position; }
// 1 when the reading position is at the end of the buffer and nothing is left in the file.
inline int RTIP_Exhausted(const CgmParseFile* f) { return f->position >= f->end && f->unread == 0; }
// Makes at least n bytes available from the reading position; refilled tells whether it refilled.
int RTIP_EnsureBytes(size_t n, int32_t* refilled);
// Moves the unread bytes to the buffer start and fills the rest from the file.
int RTIP_Refill(size_t* kept, int32_t* refilled);

// A remembered reading position.
struct RtipMark {
    uint64_t offset;  // offset in the metafile data of the reading position
};
// Remembers the reading position.
int RTIP_Tell(RtipMark* mark);
// Restores a remembered reading position.
int RTIP_Seek(const RtipMark* mark);
// Moves the reading position forward by n bytes, refilling as needed; 2022 when data run out.
int RTIP_SkipBytes(uint64_t n);

// Binary primitives (0 success, 1 failure).
//
// Nearly every value lies whole in its element's current partition and in the input buffer. The
// primitives read those inline, the width of a data type resolved at the call; a value that
// crosses a partition or a refill, a data type or precision not known and every error go to the
// checked reading (the ...Checked functions), which steps partitions, refills and sets the codes.
// The ...In forms take the file being read, which the decoders and the element loop hold at hand.

// Width in bytes (1 to 4) of an integer data type under a decoding state, with its signedness;
// 0 for a data type or a precision the binary encoding does not know.
inline size_t RTIP_IntegerWidth(const CgmDecodingState& s, int32_t dataType, bool* isSigned)
{
    int32_t precision = -1;
    *isSigned = true;
    switch (dataType) {
    case CGM_DT_UINT8: case CGM_DT_UINT16: case CGM_DT_UINT24: case CGM_DT_UINT32:
        precision = dataType;
        *isSigned = false;
        break;
    case CGM_DT_INT8: case CGM_DT_INT16: case CGM_DT_INT24: case CGM_DT_INT32:
        precision = dataType - CGM_DT_INT8;
        break;
    case CGM_DT_COLOUR: precision = s.colourPrecision; *isSigned = false; break;
    case CGM_DT_COLOUR_INDEX: precision = s.colourIndexPrecision; *isSigned = false; break;
    case CGM_DT_INDEX: precision = s.indexPrecision; break;
    case CGM_DT_ENUM: precision = CGM_PREC_16; break;
    case CGM_DT_INTEGER: precision = s.integerPrecision; break;
    case CGM_DT_VDC_INTEGER: precision = s.vdcIntegerPrecision; break;
    default: return 0;
    }
    if (precision < CGM_PREC_8 || precision > CGM_PREC_32) return 0;
    return static_cast<size_t>(precision) + 1;
}

// The value of width (1 to 4) bytes at b, most significant first, sign-extended when isSigned.
inline int32_t RTIP_IntegerAt(const uint8_t* b, size_t width, bool isSigned)
{
    switch (width) {
    case 1: return isSigned ? int32_t(int8_t(b[0])) : int32_t(b[0]);
    case 2: {
        const uint16_t v = UTIL_BigEndian16(b);
        return isSigned ? int32_t(int16_t(v)) : int32_t(v);
    }
    case 3: {
        uint32_t v = (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | b[2];
        if (isSigned && (v & 0x800000u)) v |= 0xFF000000u;
        return static_cast<int32_t>(v);
    }
    default: return static_cast<int32_t>(UTIL_BigEndian32(b));
    }
}

// The next n bytes of the element's current partition where they lie in the input buffer, taken
// (the reading position and the partition's count move past them); null, nothing taken, when the
// partition or the buffer holds fewer.
inline const uint8_t* RTIP_TakeInPlace(CgmParseFile* f, CgmElementInfo* info, size_t n)
{
    if (info->bytesLeft <= 0 || static_cast<size_t>(info->bytesLeft) < n || RTIP_Available(f) < n) return nullptr;
    const uint8_t* at = f->buffer + f->position;
    f->position += n;
    info->bytesLeft -= static_cast<int32_t>(n);
    return at;
}

int RTIP_ReadBinaryHeaderChecked(int32_t lookup, int32_t* element, int32_t* length, int32_t* more);
inline int RTIP_ReadBinaryHeaderIn(CgmParseFile* f, int32_t lookup, int32_t* element, int32_t* length, int32_t* more)
{
    // Four bytes at hand hold a header and its long-form length word.
    if (!f || RTIP_Available(f) < 4) return RTIP_ReadBinaryHeaderChecked(lookup, element, length, more);
    const uint8_t* b = f->buffer + f->position;
    const uint32_t word = UTIL_BigEndian16(b);
    if (!lookup) {
        *length = static_cast<int32_t>(word & 0x7FFF);
        *more = (word & 0x8000) ? 1 : 0;
        f->position += 2;
        return 0;
    }
    // An element the table does not know (a private one, or classes 10 to 15) comes back as -1
    // with its length, so that the caller can step over it.
    static const int16_t* const index = CGM_BinaryIndex();
    *element = index[word >> 5];
    *length = static_cast<int32_t>(word & 0x1F);
    *more = 0;
    if (*length == 31) {
        const uint32_t second = UTIL_BigEndian16(b + 2);
        *length = static_cast<int32_t>(second & 0x7FFF);
        *more = (second & 0x8000) ? 1 : 0;
        f->position += 4;
    } else {
        f->position += 2;
    }
    return 0;
}
inline int RTIP_ReadBinaryHeader(int32_t lookup, int32_t* element, int32_t* length, int32_t* more)
{
    return RTIP_ReadBinaryHeaderIn(RTIP_CurrentFile(), lookup, element, length, more);
}
int RTIP_NextPartition(CgmElementInfo* info);
int RTIP_ReadBinaryIntegerChecked(CgmElementInfo* info, int32_t dataType, int32_t* value);
inline int RTIP_ReadBinaryIntegerIn(CgmParseFile* f, CgmElementInfo* info, int32_t dataType, int32_t* value)
{
    if (f) {
        bool isSigned = true;
        const size_t width = RTIP_IntegerWidth(f->state, dataType, &isSigned);
        if (width) {
            if (const uint8_t* at = RTIP_TakeInPlace(f, info, width)) {
                *value = RTIP_IntegerAt(at, width, isSigned);
                return 0;
            }
        }
    }
    return RTIP_ReadBinaryIntegerChecked(info, dataType, value);
}
inline int RTIP_ReadBinaryInteger(CgmElementInfo* info, int32_t dataType, int32_t* value)
{
    return RTIP_ReadBinaryIntegerIn(RTIP_CurrentFile(), info, dataType, value);
}
int RTIP_ReadBinaryReal(CgmElementInfo* info, int32_t precision, double* value);
// Reads a string; *text points into buffer when it fits capacity, else into element data.
int RTIP_ReadBinaryString(CgmElementInfo* info, char** text, char* buffer, size_t capacity);
int RTIP_ReadBinaryColour(CgmElementInfo* info, int32_t direct, int32_t* index, int32_t* red,
                          int32_t* green, int32_t* blue);
int RTIP_ReadBinaryPointChecked(CgmElementInfo* info, CgmPoint* point);
inline int RTIP_ReadBinaryPointIn(CgmParseFile* f, CgmElementInfo* info, CgmPoint* point)
{
    if (f && f->state.vdcType != CGM_VDC_REAL) {
        bool isSigned = true;
        const size_t width = RTIP_IntegerWidth(f->state, CGM_DT_VDC_INTEGER, &isSigned);
        if (width) {
            if (const uint8_t* at = RTIP_TakeInPlace(f, info, 2 * width)) {
                point->x = CgmVdcValue{};
                point->x.integer = RTIP_IntegerAt(at, width, true);
                point->y = CgmVdcValue{};
                point->y.integer = RTIP_IntegerAt(at + width, width, true);
                return 0;
            }
        }
    }
    return RTIP_ReadBinaryPointChecked(info, point);
}
inline int RTIP_ReadBinaryPoint(CgmElementInfo* info, CgmPoint* point)
{
    return RTIP_ReadBinaryPointIn(RTIP_CurrentFile(), info, point);
}
// Reads all the integer points of an element's last partition at once, straight from the input
// buffer into element data, when they lie whole in it; *points stays null (nothing read) when
// they do not, and the caller reads point by point. 0, or 1 on an error.
int RTIP_ReadBinaryPointsInPlace(CgmElementInfo* info, CgmPoint** points, int32_t* count);
// The same for the current partition of a list that goes on over several: its integer points,
// when they lie whole in it and number at most room, into out; *count 0 (nothing read) otherwise.
int RTIP_ReadBinaryPartitionPoints(CgmElementInfo* info, CgmPoint* out, size_t room, int32_t* count);
// The bytes of one binary point under the file's VDC type and precision: 0, or 1 when the
// precision is not known.
int RTIP_BinaryPointSize(size_t* size);
inline int RTIP_ReadBinaryVdcIn(CgmParseFile* f, CgmElementInfo* info, int32_t vdcIsReal, CgmVdcValue* value)
{
    *value = CgmVdcValue{};
    if (vdcIsReal) return RTIP_ReadBinaryReal(info, CGM_REAL_CURRENT_VDC, &value->real);
    return RTIP_ReadBinaryIntegerIn(f, info, CGM_DT_VDC_INTEGER, &value->integer);
}
inline int RTIP_ReadBinaryVdc(CgmElementInfo* info, int32_t vdcIsReal, CgmVdcValue* value)
{
    return RTIP_ReadBinaryVdcIn(RTIP_CurrentFile(), info, vdcIsReal, value);
}
// All parameter bytes left over all partitions into out (which holds the measured total).
int RTIP_ReadBinaryBytes(CgmElementInfo* info, uint8_t* out);
// The number of parameter bytes left over all partitions, without moving.
int RTIP_MeasureParameters(CgmElementInfo* info, uint64_t* total);
// Passes over every parameter byte left, in all partitions; total gets their number.
int RTIP_SkipParametersChecked(CgmElementInfo* info, uint64_t* total);
// Every decoder ends here: the usual element has no further partition and its rest (often only
// the pad byte) lies in the input buffer.
inline int RTIP_SkipParametersIn(CgmParseFile* f, CgmElementInfo* info, uint64_t* total)
{
    if (f && !info->more) {
        const size_t left = info->bytesLeft > 0 ? static_cast<size_t>(info->bytesLeft) : 0;
        const size_t passed = left + (info->odd ? 1 : 0);
        if (RTIP_Available(f) >= passed) {
            f->position += passed;
            if (left) info->bytesLeft = 0;
            info->odd = 0;
            if (total) *total = left;
            return 0;
        }
    }
    return RTIP_SkipParametersChecked(info, total);
}
inline int RTIP_SkipParameters(CgmElementInfo* info, uint64_t* total)
{
    return RTIP_SkipParametersIn(RTIP_CurrentFile(), info, total);
}
// One structured data record (a member and what it nests) in either encoding: text null reads
// binary through info, else clear text from the window.
int RTIP_ReadSdr(CgmElementInfo* info, const char* text, int32_t* position, int32_t available,
                 CgmSdrNode* node, int32_t* endFlag);
// A record as an element parameter, in its frame: binary its byte count in front (the bare
// members of older files are still taken when no count fits), clear text a quoted string (or
// bare members). toEnd: the record is the element's last parameter, so its count must end it.
// One member comes back as it stands; none or several inside a member of type 1.
int RTIP_ReadSdrRecord(CgmElementInfo* info, const char* text, int32_t* position, int32_t available,
                       CgmSdrNode* node, int32_t* endFlag, int32_t toEnd);

// Clear-text primitives: each takes the window (text, &position, available) and the end flag;
// 1 found (position after it), 0 not found (position back unless said otherwise).
int RTIP_ReadKeyword(const char* t, int32_t* p, int32_t n, int32_t* element, int32_t* e);
int RTIP_ReadTerminator(const char* t, int32_t* p, int32_t n, int32_t* e);
int RTIP_SkipComment(const char* t, int32_t* p, int32_t n, int32_t* e);
int RTIP_AtSeparator(const char* t, int32_t* p, int32_t n, int32_t* e);
int RTIP_SkipWhite(const char* t, int32_t* p, int32_t n, int32_t* e);
int RTIP_SkipSeparators(const char* t, int32_t* p, int32_t n, int32_t* e);
int RTIP_ReadComma(const char* t, int32_t* p, int32_t n, int32_t* e);
int RTIP_ReadSoftSeparator(const char* t, int32_t* p, int32_t n, int32_t* e);
// A quoted string into out (cleared first).
int RTIP_ReadQuotedString(const char* t, int32_t* p, int32_t n, std::vector<char>* out, int32_t* e);
int RTIP_ReadStringAndSeparator(const char* t, int32_t* p, int32_t n, std::vector<char>* out, int32_t* e);
int RTIP_ReadStringAndTerminator(const char* t, int32_t* p, int32_t n, std::vector<char>* out, int32_t* e);
// Words into out (NUL-terminated, at most RTIP_MAX_TOKEN characters; a longer word fails).
int RTIP_ReadToken(const char* t, int32_t* p, int32_t n, char* out, int32_t* e);
int RTIP_ReadLastToken(const char* t, int32_t* p, int32_t n, char* out, int32_t* e);
int RTIP_ReadEnumWord(const char* t, int32_t* p, int32_t n, char* out, int32_t* e);
// Position of a word among rows of CgmEnumTable or CgmElementTable: 1 found, 0 none.
int RTIP_MatchEnum(const char* word, const int32_t* rows, int32_t count, int32_t* value);
int RTIP_MatchElementKeyword(const char* word, const int32_t* rows, int32_t count, int32_t* value);
int RTIP_ReadSign(const char* t, int32_t* p, int32_t n, int32_t* sign, int32_t* e);
int RTIP_ReadDigits(const char* t, int32_t* p, int32_t n, int64_t* value, int32_t* e);
int RTIP_ReadSignedDecimal(const char* t, int32_t* p, int32_t n, int32_t* value, int32_t* e);
int RTIP_ReadBase(const char* t, int32_t* p, int32_t n, int32_t* base, int32_t* e);
int RTIP_ReadExtendedDigits(const char* t, int32_t* p, int32_t n, char* out, int32_t* e);
int RTIP_DigitsToValue(const char* digits, int32_t base, int64_t* value);
int RTIP_ReadBasedInteger(const char* t, int32_t* p, int32_t n, int32_t* value, int32_t* e);
int RTIP_ReadTextInteger(const char* t, int32_t* p, int32_t n, int32_t* value, int32_t* e);
int RTIP_ReadMantissa(const char* t, int32_t* p, int32_t n, double* value, int32_t* e);
int RTIP_ReadExponent(const char* t, int32_t* p, int32_t n, int32_t* value, int32_t* e);
int RTIP_ReadDecimalReal(const char* t, int32_t* p, int32_t n, double* value, int32_t* e);
int RTIP_ReadExponentReal(const char* t, int32_t* p, int32_t n, double* value, int32_t* e);
int RTIP_ReadTextReal(const char* t, int32_t* p, int32_t n, double* value, int32_t* e);
int RTIP_ReadTextVdc(const char* t, int32_t* p, int32_t n, int32_t vdcIsReal, CgmVdcValue* v, int32_t* e);
int RTIP_ReadVdcPair(const char* t, int32_t* p, int32_t n, int32_t vdcIsReal, CgmPoint* pt, int32_t* e);
int RTIP_ReadTextPoint(const char* t, int32_t* p, int32_t n, int32_t vdcIsReal, CgmPoint* pt, int32_t* e);
int RTIP_ReadTextRgb(const char* t, int32_t* p, int32_t n, int32_t* r, int32_t* g, int32_t* b, int32_t* e);
int RTIP_ReadTextColour(const char* t, int32_t* p, int32_t n, int32_t direct, int32_t* index,
                        int32_t* r, int32_t* g, int32_t* b, int32_t* e);
int RTIP_ReadAsfPair(const char* t, int32_t* p, int32_t n, int32_t* type, int32_t* value, int32_t* e);
int RTIP_ReadCloseType(const char* t, int32_t* p, int32_t n, int32_t* type, int32_t* e);
int RTIP_ReadEdgeFlag(const char* t, int32_t* p, int32_t n, int32_t* flag, int32_t* e);
int RTIP_ReadPolygonSetVertex(const char* t, int32_t* p, int32_t n, int32_t vdcIsReal,
                              CgmPolygonSetVertex* vertex, int32_t* e);
int RTIP_ReadCharSetEntry(const char* t, int32_t* p, int32_t n, int32_t* type, std::vector<char>* name, int32_t* e);
// Counts hexadecimal digits up to the terminator without moving; bytes = (digits + 1) / 2.
int RTIP_CountHexBytes(const char* t, int32_t* p, int32_t n, int64_t* bytes, int32_t* e);
// Decodes the hexadecimal digits up to the terminator into out (high nibble first), moving to
// just before the terminator.
int RTIP_ReadHexBytes(const char* t, int32_t* p, int32_t n, uint8_t* out, int32_t* e);
int RTIP_SkipToTerminator(const char* t, int32_t* p, int32_t n, int32_t* e);

// The decoder table: 186 entries, null where an element has no decoder.
const RtipDecoder* RTIP_GetDecoders();
// The callback family of each element number.
int32_t RTIP_ElementCallbackKind(int32_t element);
// Runs one element through its decoder (or skips it when it has none); the parse loop and the
// binary defaults replacement use it.
int RTIP_DispatchElement(int32_t element, int32_t length, int32_t more, void* userData);

// The place of an element whose header starts at start (an offset in the metafile data).
void RTIP_PlaceOf(CgmParseFile* f, int32_t element, uint64_t start, RtiFailure* place);

// Binary: steps over empty partitions; left gets 1 when parameter bytes remain.
int RTIP_ParametersLeft(CgmElementInfo* info, int32_t* left);
// Clear text: passes over an element's parameters up to and including its terminator, through
// comments and strings and across refills; passed gets the number of bytes passed over.
int RTIP_SkipTextElement(uint64_t* passed);
// SDR data type details: its value group and the binary data type of one value (-1: not an
// integer type); 1 for a type outside 1 to 22 or 7.
int RTIP_SdrTypeInfo(int32_t type, int32_t* group, int32_t* dataType);
