// Element framing and parameter encoders of the CGM writer, in both encodings.
//
// Binary: every element function computes its exact parameter length first, so the header (with
// its long form and partitions) is written up front and nothing is ever back-patched. A value
// never spans two partitions; strings and cell data may. An integer that does not fit the width
// it is written in is refused (3013) before any byte of it is written, rather than cut.
//
// Clear text: every value is a token " text" that wraps onto a new line before it would pass
// column 80. Reals are formatted without the C locale, so a decimal comma can never leak in.
#include "cgmrt/CGMW_Writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The binary encoding in use on this file?
bool IsBinary(const CgmOutFile* out) {
    return out->encoding == CGM_ENCODING_BINARY;
}

// Precision code (0-3) of an integer-like data type on this file, or -1 for a fixed width.
int PrecisionCode(const CgmOutFile* out, int dataType) {
    switch (dataType) {
    case CGM_DT_COLOUR: return out->state.colourPrecision;
    case CGM_DT_COLOUR_INDEX: return out->state.colourIndexPrecision;
    case CGM_DT_INDEX: return out->state.indexPrecision;
    case CGM_DT_INTEGER: return out->state.integerPrecision;
    case CGM_DT_VDC_INTEGER: return out->state.vdcIntegerPrecision;
    default: return -1;
    }
}

// Does the data type hold unsigned values?
bool IsUnsigned(int dataType) {
    return (dataType >= CGM_DT_UINT8 && dataType <= CGM_DT_UINT32) ||
           dataType == CGM_DT_COLOUR || dataType == CGM_DT_COLOUR_INDEX;
}

} // namespace

// Bytes 1-4 of a data type on the given file (null: none open); 0 with 3008 or 3007.
static int _CGMW_TypeSizeOn(const CgmOutFile* out, int dataType) {
    if (dataType < 0 || dataType > CGM_DT_VDC_INTEGER) {
        CGMW_SetError(CGMW_ERR_DATA_TYPE);
        return 0;
    }
    if (dataType <= CGM_DT_INT32) return (dataType % 4) + 1;
    if (dataType == CGM_DT_ENUM) return 2;
    if (out == nullptr) {
        CGMW_SetError(CGMW_ERR_NO_FILE);
        return 0;
    }
    const int code = PrecisionCode(out, dataType);
    if (code < 0 || code > 3) {
        CGMW_SetError(CGMW_ERR_DATA_TYPE);
        return 0;
    }
    return code + 1;
}

int CGMW_TypeSize(int dataType) {
    return _CGMW_TypeSizeOn(CGMW_CurrentFile(), dataType);
}

// Resolve real precision codes 4 (current real) and 5 (current VDC real) to 0-3; -1 otherwise.
static int _CGMW_ResolveReal(const CgmOutFile* out, int realPrec) {
    if (realPrec == 4) realPrec = out->state.realPrecision;
    else if (realPrec == 5) realPrec = out->state.vdcRealPrecision;
    return (realPrec >= 0 && realPrec <= 3) ? realPrec : -1;
}

int CGMW_RealSize(int realPrec) {
    const CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr && (realPrec == 4 || realPrec == 5)) {
        CGMW_SetError(CGMW_ERR_NO_FILE);
        return 0;
    }
    const int code = out != nullptr ? _CGMW_ResolveReal(out, realPrec)
                                    : (realPrec >= 0 && realPrec <= 3 ? realPrec : -1);
    if (code < 0) {
        CGMW_SetError(CGMW_ERR_REAL_PREC);
        return 0;
    }
    return (code == 0 || code == 2) ? 4 : 8;
}

long CGMW_StringSize(size_t length) {
    if (length > static_cast<size_t>(CGMW_STRING_MAX)) length = CGMW_STRING_MAX;
    return static_cast<long>(length) + (length < 255 ? 1 : 3);
}

long CGMW_VdcSize() {
    const CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return 0;
    return out->state.vdcType == 1 ? CGMW_RealSize(5) : _CGMW_TypeSizeOn(out, CGM_DT_VDC_INTEGER);
}

long CGMW_ColourSize(int direct) {
    return direct != 0 ? 3L * CGMW_TypeSize(CGM_DT_COLOUR)
                       : CGMW_TypeSize(CGM_DT_COLOUR_INDEX);
}

// ---------------------------------------------------------------------------------------------
// Framing

// Append n bytes (fewer than CGMW_FLUSH_MARGIN) to the file: in place when it is written
// straight out and the buffer has room to spare, nothing when it is only checked outside a
// defaults replacement, else through CGMW_PutBytes.
static int _CGMW_PutShort(CgmOutFile* out, const unsigned char* bytes, size_t n) {
    if (CGMW_OnlyChecks(out)) return 0;
    if (CGMW_WritesStraight(out) && out->bufferEnd - out->bufferPos >= CGMW_FLUSH_MARGIN) {
        std::memcpy(out->bufferPos, bytes, n);
        out->bufferPos += n;
        return 0;
    }
    return CGMW_PutBytes(bytes, n);
}

// The header of the element's next partition, following the plan of the file (null: none).
static void _CGMW_EncodeHeaderOn(CgmOutFile* file, CgmOutElement* element, unsigned char* out, int* size) {
    const CgmElementRow& row = CGMW_ElementTable()[element->element];
    const long rest = element->declaredLength - element->written;
    int n = 0;
    auto putWord = [&](unsigned word) {
        out[n++] = static_cast<unsigned char>(word >> 8);
        out[n++] = static_cast<unsigned char>(word & 0xFF);
    };
    long partition = rest;
    int more = 0;
    if (file != nullptr && file->planned && file->planNext < file->plan.size()) {
        partition = file->plan[file->planNext++];
        more = file->planNext < file->plan.size() ? 1 : 0;
    } else if (rest >= 32768) {
        partition = CGMW_PARTITION_MAX;
        more = 1;
    }
    if (element->written == 0) {
        const unsigned word = static_cast<unsigned>(row.elementClass) * 4096u +
                              static_cast<unsigned>(row.elementId) * 32u;
        if (rest < 31) {
            putWord(word + static_cast<unsigned>(rest));
        } else {
            putWord(word + 31u);
            putWord(static_cast<unsigned>(partition) | (more ? 0x8000u : 0u));
        }
    } else {
        putWord(static_cast<unsigned>(partition) | (more ? 0x8000u : 0u));
    }
    element->partitionLeft = partition;
    element->more = more;
    element->odd = static_cast<int>(partition & 1);
    *size = n;
}

int CGMW_EncodeHeader(CgmOutElement* element, unsigned char* out, int* size) {
    _CGMW_EncodeHeaderOn(CGMW_CurrentFile(), element, out, size);
    return 0;
}

int CGMW_BeginElement(CgmOutElement* element) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    if (element->element < 0 || element->element >= CGM_ELEMENT_COUNT)
        return CGMW_FailElement(CGMW_ERR_PARAMETER);
    const CgmElementRow& row = CGMW_ElementTable()[element->element];
    element->written = 0;
    element->column = 0;
    if (IsBinary(out)) {
        // Group names of element lists are no elements; clear-text-only elements have no header.
        if (row.elementClass < 0) return CGMW_FailElement(CGMW_ERR_PARAMETER);
        if (element->declaredLength < 0) return CGMW_FailElement(CGMW_ERR_PARTITION);
        unsigned char header[4];
        int size = 0;
        if (out->dryRun) {
            // Checking: one partition without limit; the real partitions are planned from the
            // values once they are all known. Only a defaults replacement counts the header.
            const bool counted = !CGMW_OnlyChecks(out);
            if (counted) _CGMW_EncodeHeaderOn(out, element, header, &size);
            element->partitionLeft = std::numeric_limits<long>::max() / 2;
            element->more = 0;
            element->odd = static_cast<int>(element->declaredLength & 1);
            return counted ? _CGMW_PutShort(out, header, static_cast<size_t>(size)) : 0;
        }
        _CGMW_EncodeHeaderOn(out, element, header, &size);
        return _CGMW_PutShort(out, header, static_cast<size_t>(size));
    }
    element->column = static_cast<int>(row.length);
    const unsigned char* keyword = reinterpret_cast<const unsigned char*>(row.keyword);
    const size_t length = static_cast<size_t>(row.length);
    return row.length < CGMW_FLUSH_MARGIN ? _CGMW_PutShort(out, keyword, length) : CGMW_PutBytes(keyword, length);
}

int CGMW_EndElement(CgmOutElement* element) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    if (IsBinary(out)) {
        // Everything announced must have been written, or the file would be unreadable.
        if (element->written != element->declaredLength) return CGMW_FailElement(CGMW_ERR_PARTITION);
        if (!out->dryRun && (element->partitionLeft != 0 || element->more != 0))
            return CGMW_FailElement(CGMW_ERR_PARTITION);
        if (element->odd) {
            const unsigned char pad = 0;
            return _CGMW_PutShort(out, &pad, 1);
        }
        return 0;
    }
    return _CGMW_PutShort(out, reinterpret_cast<const unsigned char*>(";\n"), 2);
}

int CGMW_CheckPartition(CgmOutElement* element) {
    if (element->partitionLeft > 0) return 0;
    if (element->more == 0) return CGMW_FailElement(CGMW_ERR_PARTITION);
    if (element->odd) {
        const unsigned char pad = 0;
        if (CGMW_PutBytes(&pad, 1) != 0) return 1;
    }
    unsigned char header[4];
    int size = 0;
    CGMW_EncodeHeader(element, header, &size);
    return CGMW_PutBytes(header, static_cast<size_t>(size));
}

// While an element is checked on the file, note a value (its byte count, whether it may span
// partitions) and count its bytes; answers true when checking.
static bool _CGMW_NoteValueOn(CgmOutFile* out, CgmOutElement* element, long n, bool spans, int* result) {
    if (!out->dryRun) return false;
    // Only an element that needs more than one partition has its values planned.
    if (element->declaredLength >= 32768) out->dryValues.emplace_back(n, spans);
    element->written += n;
    // While checking, CGMW_PutBytes only counts (the defaults buffer's room) and reads nothing;
    // outside a defaults replacement it has nothing to count.
    static const unsigned char kNothing = 0;
    *result = CGMW_OnlyChecks(out) ? 0 : CGMW_PutBytes(&kNothing, static_cast<size_t>(n));
    return true;
}

static bool _CGMW_NoteValue(CgmOutElement* element, long n, bool spans, int* result) {
    CgmOutFile* out = CGMW_CurrentFile();
    return out != nullptr && _CGMW_NoteValueOn(out, element, n, spans, result);
}

// Can a value of n bytes (at most 8) go straight into the file's output buffer? It can when
// the file is written (not checked, captured or collecting defaults), the value fits the
// partition, and the buffer has the room below which CGMW_PutBytes would flush first, so that
// the flushes fall where they always did.
static bool _CGMW_InPlace(const CgmOutFile* out, const CgmOutElement* element, long n) {
    return CGMW_WritesStraight(out) && element->partitionLeft >= n && out->bufferEnd - out->bufferPos >= CGMW_FLUSH_MARGIN;
}

// Count n bytes just stored at the buffer position.
static void _CGMW_Advance(CgmOutFile* out, CgmOutElement* element, long n) {
    out->bufferPos += n;
    element->partitionLeft -= n;
    element->written += n;
}

// Write n bytes (at most 8) of one value inside the current partition of the file.
static int _CGMW_PutValueOn(CgmOutFile* out, CgmOutElement* element, const unsigned char* bytes, long n) {
    if (_CGMW_InPlace(out, element, n)) {
        std::memcpy(out->bufferPos, bytes, static_cast<size_t>(n));
        _CGMW_Advance(out, element, n);
        return 0;
    }
    int checked = 0;
    if (_CGMW_NoteValueOn(out, element, n, false, &checked)) return checked;
    if (CGMW_CheckPartition(element) != 0) return 1;
    if (n > element->partitionLeft) return CGMW_FailElement(CGMW_ERR_PARTITION);
    if (CGMW_PutBytes(bytes, static_cast<size_t>(n)) != 0) return 1;
    element->partitionLeft -= n;
    element->written += n;
    return 0;
}

// Append n bytes that may cross partition boundaries; at most maxCrossings of them.
static int _CGMW_PutSpanning(CgmOutElement* element, const unsigned char* bytes, size_t n,
                             int maxCrossings) {
    int checked = 0;
    if (n > 0 && _CGMW_NoteValue(element, static_cast<long>(n), true, &checked)) return checked;
    int crossings = 0;
    while (n > 0) {
        if (element->partitionLeft == 0) {
            if (crossings == maxCrossings) return CGMW_FailElement(CGMW_ERR_PARTITION);
            if (CGMW_CheckPartition(element) != 0) return 1;
            ++crossings;
        }
        const size_t room = static_cast<size_t>(element->partitionLeft);
        const size_t take = n < room ? n : room;
        if (CGMW_PutBytes(bytes, take) != 0) return 1;
        element->partitionLeft -= static_cast<long>(take);
        element->written += static_cast<long>(take);
        bytes += take;
        n -= take;
    }
    return 0;
}

// Partitions of an element of 32,768 or more parameter bytes: each full partition takes at most
// 32,704 bytes and ends between two values, since no value may span two partitions (32,704 is
// no multiple of 3-byte values, and a string of odd length shifts what follows); strings and
// cell data are split where the partition ends. The last partition takes the rest.
int CGMW_PlanPartitions(CgmOutFile* out) {
    out->plan.clear();
    out->planNext = 0;
    long rest = 0;
    for (const auto& value : out->dryValues) rest += value.first;
    if (rest < 32768) return 0;
    size_t i = 0;
    long used = 0;  // bytes of value i already placed
    while (rest >= 32768) {
        long fill = 0;
        while (i < out->dryValues.size() && fill < CGMW_PARTITION_MAX) {
            const long left = out->dryValues[i].first - used;
            if (!out->dryValues[i].second) {
                if (fill + left > CGMW_PARTITION_MAX) break;
                fill += left;
                ++i;
                used = 0;
            } else {
                const long take = std::min(left, CGMW_PARTITION_MAX - fill);
                fill += take;
                used += take;
                if (used == out->dryValues[i].first) {
                    ++i;
                    used = 0;
                }
            }
        }
        if (fill == 0) return CGMW_FailElement(CGMW_ERR_PARTITION);
        out->plan.push_back(fill);
        rest -= fill;
    }
    out->plan.push_back(rest);
    out->planned = 1;
    return 0;
}

int CGMW_PutRawData(CgmOutElement* element, const void* bytes, size_t n) {
    // A partition that is full before the first byte does not count as crossed by the data.
    const CgmOutFile* out = CGMW_CurrentFile();
    if (n > 0 && out != nullptr && !out->dryRun && element->partitionLeft == 0 && CGMW_CheckPartition(element) != 0)
        return 1;
    return _CGMW_PutSpanning(element, static_cast<const unsigned char*>(bytes), n, 1);
}

int CGMW_PutPartitionedData(CgmOutElement* element, const void* bytes, size_t n) {
    return _CGMW_PutSpanning(element, static_cast<const unsigned char*>(bytes), n,
                             std::numeric_limits<int>::max());
}

// ---------------------------------------------------------------------------------------------
// Clear-text tokens

// A clear-text token on the file: a blank and the text, after a line feed when the token's
// width would pass the line limit.
static int _CGMW_PutTokenOn(CgmOutFile* out, CgmOutElement* element, const char* text, size_t length, size_t width) {
    const bool wraps = element->column >= 1 && static_cast<size_t>(element->column) + width > CGMW_LINE_LIMIT;
    const int column = wraps ? static_cast<int>(width) : element->column + static_cast<int>(width);
    // Checking writes nothing and has nothing to count.
    if (CGMW_OnlyChecks(out)) {
        element->column = column;
        return 0;
    }
    // With room for the line feed, the blank and the text above the flush margin, the three
    // pieces go into the buffer at once: CGMW_PutBytes would not have flushed between them.
    if (CGMW_WritesStraight(out) &&
        static_cast<size_t>(out->bufferEnd - out->bufferPos) >= CGMW_FLUSH_MARGIN + 2 + length) {
        unsigned char* to = out->bufferPos;
        if (wraps) *to++ = '\n';
        *to++ = ' ';
        std::memcpy(to, text, length);
        out->bufferPos = to + length;
        element->column = column;
        return 0;
    }
    if (wraps) {
        if (CGMW_PutBytes("\n", 1) != 0) return 1;
        element->column = 0;
    }
    if (CGMW_PutBytes(" ", 1) != 0 || CGMW_PutBytes(text, length) != 0) return 1;
    element->column += static_cast<int>(width);
    return 0;
}

int CGMW_PutToken(CgmOutElement* element, const char* text, size_t length, size_t width) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    return _CGMW_PutTokenOn(out, element, text, length, width);
}

// A token whose width is its text and the blank before it.
static int _CGMW_PutWord(CgmOutElement* element, const char* text, size_t length) {
    return CGMW_PutToken(element, text, length, length + 1);
}

int CGMW_FormatReal(double value, int digits, char* out, size_t size) {
    if (!std::isfinite(value) || digits < 0 || size == 0) return -1;
    const auto result = std::to_chars(out, out + size, value, std::chars_format::fixed, digits);
    if (result.ec != std::errc()) return -1;
    size_t length = static_cast<size_t>(result.ptr - out);
    // Drop trailing zeros two at a time, so that one zero always follows the last digit kept:
    // 2.0000 becomes 2.0, 1.5000 becomes 1.50.
    if (std::memchr(out, '.', length) != nullptr) {
        while (length >= 3 && out[length - 1] == '0' && out[length - 2] == '0') --length;
    }
    return static_cast<int>(length);
}

// ---------------------------------------------------------------------------------------------
// Values

// Is the value inside the range of an n-byte integer of the given signedness?
static bool _CGMW_Fits(int64_t value, int bytes, bool isUnsigned) {
    const int bits = bytes * 8;
    if (isUnsigned) return value >= 0 && value <= ((int64_t{1} << bits) - 1);
    const int64_t limit = int64_t{1} << (bits - 1);
    return value >= -limit && value < limit;
}

// Store the low n bytes (1 to 4) of an integer, most significant first.
static void _CGMW_StoreInt(unsigned char* to, uint64_t bits, int bytes) {
    switch (bytes) {
    case 4: *to++ = static_cast<unsigned char>(bits >> 24); [[fallthrough]];
    case 3: *to++ = static_cast<unsigned char>(bits >> 16); [[fallthrough]];
    case 2: *to++ = static_cast<unsigned char>(bits >> 8); [[fallthrough]];
    default: *to = static_cast<unsigned char>(bits);
    }
}

// Write an n-byte integer (1 to 4), refused (3013) when it does not fit.
static int _CGMW_PutIntOn(CgmOutFile* out, CgmOutElement* element, int64_t value, int bytes, bool isUnsigned) {
    if (!_CGMW_Fits(value, bytes, isUnsigned)) return CGMW_FailElement(CGMW_ERR_PARAMETER);
    int checked = 0;
    if (_CGMW_NoteValueOn(out, element, bytes, false, &checked)) return checked;
    const uint64_t bits = static_cast<uint64_t>(value);
    if (_CGMW_InPlace(out, element, bytes)) {
        _CGMW_StoreInt(out->bufferPos, bits, bytes);
        _CGMW_Advance(out, element, bytes);
        return 0;
    }
    unsigned char buffer[4];
    _CGMW_StoreInt(buffer, bits, bytes);
    return _CGMW_PutValueOn(out, element, buffer, bytes);
}

int CGMW_PutInteger(CgmOutElement* element, int dataType, int64_t value) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    const int size = _CGMW_TypeSizeOn(out, dataType);
    if (size == 0) return CGMW_FailElement(LastErrorCode);
    if (IsBinary(out)) return _CGMW_PutIntOn(out, element, value, size, IsUnsigned(dataType));
    // Every integer has a clear-text form, so checking one has nothing to format.
    if (CGMW_OnlyChecks(out)) return 0;
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    if (result.ec != std::errc()) return CGMW_FailElement(CGMW_ERR_FORMAT_INTEGER);
    return _CGMW_PutWord(element, text, static_cast<size_t>(result.ptr - text));
}

// A real by precision code 0-5 on the file.
static int _CGMW_PutRealOn(CgmOutFile* out, CgmOutElement* element, int realPrec, double value) {
    const int code = _CGMW_ResolveReal(out, realPrec);
    if (code < 0) return CGMW_FailElement(CGMW_ERR_REAL_PREC);
    if (!IsBinary(out)) {
        char text[400];
        const int digits = realPrec == 5 ? out->vdcRealDigits : out->realDigits;
        const int length = CGMW_FormatReal(value, digits, text, sizeof text);
        if (length < 0) return CGMW_FailElement(CGMW_ERR_FORMAT_REAL);
        return _CGMW_PutWord(element, text, static_cast<size_t>(length));
    }
    unsigned char buffer[8];
    if (code == 0 || code == 1) {
        // Fixed point: a signed whole part and an unsigned fraction of 16 or 32 bits each.
        const int halfBits = code == 0 ? 16 : 32;
        const double whole = std::floor(value);
        const double limit = code == 0 ? 32768.0 : 2147483648.0;   // 2 to the power halfBits - 1
        if (!std::isfinite(value) || whole < -limit || whole >= limit)
            return CGMW_FailElement(CGMW_ERR_PARAMETER);
        const double scale = 2.0 * limit;
        double fraction = std::floor((value - whole) * scale);
        if (fraction >= scale) fraction = scale - 1; // (x - floor x) rounds up to 1 only by a hair
        const int64_t w = static_cast<int64_t>(whole);
        const uint64_t f = static_cast<uint64_t>(fraction);
        const int half = halfBits / 8;
        for (int i = 0; i < half; ++i) {
            buffer[i] = static_cast<unsigned char>(static_cast<uint64_t>(w) >> (8 * (half - 1 - i)));
            buffer[half + i] = static_cast<unsigned char>(f >> (8 * (half - 1 - i)));
        }
        return _CGMW_PutValueOn(out, element, buffer, 2 * half);
    }
    // A value the floating form cannot hold (beyond the single range, infinite or not a number)
    // is refused like a fixed-point value out of range, rather than written as something else.
    const double largest = code == 2 ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
    if (!(std::fabs(value) <= largest)) return CGMW_FailElement(CGMW_ERR_PARAMETER);
    if (code == 2) {
        const float single = static_cast<float>(value);
        uint32_t bits;
        std::memcpy(&bits, &single, 4);
        for (int i = 0; i < 4; ++i) buffer[i] = static_cast<unsigned char>(bits >> (8 * (3 - i)));
        return _CGMW_PutValueOn(out, element, buffer, 4);
    }
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) buffer[i] = static_cast<unsigned char>(bits >> (8 * (7 - i)));
    return _CGMW_PutValueOn(out, element, buffer, 8);
}

int CGMW_PutReal(CgmOutElement* element, int realPrec, double value) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    return _CGMW_PutRealOn(out, element, realPrec, value);
}

int CGMW_PutColour(CgmOutElement* element, int direct, int64_t index, int64_t red, int64_t green,
                   int64_t blue) {
    if (direct == 0) return CGMW_PutInteger(element, CGM_DT_COLOUR_INDEX, index);
    if (CGMW_PutInteger(element, CGM_DT_COLOUR, red) != 0) return 1;
    if (CGMW_PutInteger(element, CGM_DT_COLOUR, green) != 0) return 1;
    return CGMW_PutInteger(element, CGM_DT_COLOUR, blue);
}

int CGMW_PutEnum(CgmOutElement* element, const CgmEnumList& rows, int value) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    if (value < 0 || value >= rows.count) return CGMW_FailElement(CGMW_ERR_PARAMETER);
    if (IsBinary(out)) return CGMW_PutInteger(element, CGM_DT_ENUM, value);
    const CgmEnumRow& row = CGMW_EnumTable()[rows.rows[value]];
    return _CGMW_PutWord(element, row.keyword, row.length);
}

int CGMW_PutVdc(CgmOutElement* element, int vdcIsReal, const CgmVdcValue& value) {
    if (vdcIsReal != 0) return CGMW_PutReal(element, 5, value.real);
    return CGMW_PutInteger(element, CGM_DT_VDC_INTEGER, value.integer);
}

int CGMW_PutPoint(CgmOutElement* element, const CgmPoint& point) {
    return CGMW_PutPoints(element, &point, 1);
}

int CGMW_PutPoints(CgmOutElement* element, const CgmPoint* points, int count) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    const int vdcType = out->state.vdcType;
    if (!IsBinary(out) && vdcType == 0 && count > 0) {
        // Integer points in clear text: the precision is checked once, and checking has
        // nothing else to do, as every integer has a clear-text form.
        if (_CGMW_TypeSizeOn(out, CGM_DT_VDC_INTEGER) == 0) return CGMW_FailElement(LastErrorCode);
        if (CGMW_OnlyChecks(out)) return 0;
        for (int i = 0; i < 2 * count; ++i) {
            const CgmPoint& point = points[i / 2];
            char text[16];
            const auto result = std::to_chars(text, text + sizeof text, i % 2 == 0 ? point.x.integer : point.y.integer);
            const size_t length = static_cast<size_t>(result.ptr - text);
            if (_CGMW_PutTokenOn(out, element, text, length, length + 1) != 0) return 1;
        }
        return 0;
    }
    if (!IsBinary(out)) {
        for (int i = 0; i < count; ++i)
            if (CGMW_PutVdc(element, vdcType, points[i].x) != 0 || CGMW_PutVdc(element, vdcType, points[i].y) != 0)
                return 1;
        return 0;
    }
    // The file, the VDC type and the width are the same for every value of the list.
    if (vdcType != 0) {
        for (int i = 0; i < count; ++i) {
            if (_CGMW_PutRealOn(out, element, CGM_REAL_CURRENT_VDC, points[i].x.real) != 0 ||
                _CGMW_PutRealOn(out, element, CGM_REAL_CURRENT_VDC, points[i].y.real) != 0)
                return 1;
        }
        return 0;
    }
    if (count <= 0) return 0;
    const int size = _CGMW_TypeSizeOn(out, CGM_DT_VDC_INTEGER);
    if (size == 0) return CGMW_FailElement(LastErrorCode);
    if (CGMW_OnlyChecks(out) && element->declaredLength < 32768) {
        // Checking an element of one partition: nothing is planned or counted but the bytes,
        // so only the range of each value is left to check.
        for (int i = 0; i < count; ++i)
            if (!_CGMW_Fits(points[i].x.integer, size, false) || !_CGMW_Fits(points[i].y.integer, size, false))
                return CGMW_FailElement(CGMW_ERR_PARAMETER);
        element->written += 2L * count * size;
        return 0;
    }
    // A list that fits the partition, and leaves the buffer the room no value would flush
    // below, is stored in one pass; the rest goes value by value.
    const long total = 2L * count * size;
    if (_CGMW_InPlace(out, element, total) && out->bufferEnd - out->bufferPos - (total - size) >= CGMW_FLUSH_MARGIN) {
        unsigned char* to = out->bufferPos;
        for (int i = 0; i < count; ++i) {
            const int32_t x = points[i].x.integer;
            const int32_t y = points[i].y.integer;
            const bool xFits = _CGMW_Fits(x, size, false);
            if (!xFits || !_CGMW_Fits(y, size, false)) {
                // What came before the refused value stays written, as value by value.
                if (xFits) {
                    _CGMW_StoreInt(to, static_cast<uint64_t>(x), size);
                    to += size;
                }
                _CGMW_Advance(out, element, static_cast<long>(to - out->bufferPos));
                return CGMW_FailElement(CGMW_ERR_PARAMETER);
            }
            _CGMW_StoreInt(to, static_cast<uint64_t>(x), size);
            _CGMW_StoreInt(to + size, static_cast<uint64_t>(y), size);
            to += 2 * size;
        }
        _CGMW_Advance(out, element, total);
        return 0;
    }
    for (int i = 0; i < count; ++i)
        if (_CGMW_PutIntOn(out, element, points[i].x.integer, size, false) != 0 ||
            _CGMW_PutIntOn(out, element, points[i].y.integer, size, false) != 0)
            return 1;
    return 0;
}

size_t CGMW_QuotedLength(const char* text, size_t length) {
    // No text (a null string is written as the empty one) has no line feed to look for.
    if (text == nullptr || length == 0) return 3;
    const void* lineFeed = std::memchr(text, '\n', length);
    const size_t shown = lineFeed != nullptr ? static_cast<size_t>(static_cast<const char*>(lineFeed) - text)
                                             : length;
    return shown + 3;
}

int CGMW_PutString(CgmOutElement* element, const char* text, size_t length) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    if (text == nullptr) length = 0;
    if (IsBinary(out)) {
        // Longer strings are refused by the element functions; cutting here would lose text.
        if (length > static_cast<size_t>(CGMW_STRING_MAX)) return CGMW_FailElement(CGMW_ERR_PARAMETER);
        if (length < 255) {
            if (CGMW_PutInteger(element, CGM_DT_UINT8, static_cast<int64_t>(length)) != 0) return 1;
        } else {
            if (CGMW_PutInteger(element, CGM_DT_UINT8, 255) != 0) return 1;
            if (CGMW_PutInteger(element, CGM_DT_UINT16, static_cast<int64_t>(length)) != 0) return 1;
        }
        return CGMW_PutRawData(element, text, length);
    }
    size_t apostrophes = 0;
    size_t quotes = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\'') ++apostrophes;
        else if (text[i] == '"') ++quotes;
    }
    const char quote = (quotes > 0 && quotes >= apostrophes) ? '\'' : '"';
    std::string token;
    token.reserve(length + 2 + (quote == '\'' ? apostrophes : quotes));
    token.push_back(quote);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == quote) token.push_back(quote);
        token.push_back(text[i]);
    }
    token.push_back(quote);
    return CGMW_PutToken(element, token.data(), token.size(), CGMW_QuotedLength(text, length));
}
