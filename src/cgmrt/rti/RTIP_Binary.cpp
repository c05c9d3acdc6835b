// Binary encoding: element and partition headers and the parameter values of every data type,
// read through the element's CgmElementInfo so that nothing is read past its parameters.
#include <cmath>
#include <cstring>

#include "cgmrt/rti/RTIP_Reader.h"
#include "foundation/UTIL_Bytes.h"

// Takes n bytes (n <= 8) at the reading position into out, refilling first when needed.
static int _RTIP_Take(uint8_t* out, size_t n)
{
    CgmParseFile* f = RTIP_CurrentFile();
    if (RTIP_Available(f) < n && RTIP_EnsureBytes(n, nullptr)) return 1;
    std::memcpy(out, f->buffer + f->position, n);
    f->position += n;
    return 0;
}

// A header where fewer than four bytes are at hand: it may need a refill, or the data end.
int RTIP_ReadBinaryHeaderChecked(int32_t lookup, int32_t* element, int32_t* length, int32_t* more)
{
    uint8_t b[2];
    CgmParseFile* f = RTIP_CurrentFile();
    if (f && RTIP_Available(f) >= 2) {
        b[0] = f->buffer[f->position];
        b[1] = f->buffer[f->position + 1];
        f->position += 2;
    } else if (_RTIP_Take(b, 2)) {
        return 1;
    }
    const uint32_t word = UTIL_BigEndian16(b);
    if (!lookup) {
        *length = static_cast<int32_t>(word & 0x7FFF);
        *more = (word & 0x8000) ? 1 : 0;
        return 0;
    }
    // An element the table does not know (a private one, or classes 10 to 15) comes back as -1
    // with its length, so that the caller can step over it.
    *element = CGM_LookupBinary(static_cast<int32_t>(word >> 12), static_cast<int32_t>((word >> 5) & 0x7F));
    *length = static_cast<int32_t>(word & 0x1F);
    *more = 0;
    if (*length == 31) {
        if (_RTIP_Take(b, 2)) return 1;
        const uint32_t second = UTIL_BigEndian16(b);
        *length = static_cast<int32_t>(second & 0x7FFF);
        *more = (second & 0x8000) ? 1 : 0;
    }
    return 0;
}

// Steps from a used-up partition into the next one: its pad byte, then the partition word.
static int _RTIP_StepPartition(CgmElementInfo* info)
{
    if (info->odd && RTIP_SkipBytes(1)) return 1;
    int32_t element = 0;
    int32_t length = 0;
    int32_t more = 0;
    if (RTIP_ReadBinaryHeader(0, &element, &length, &more)) return 1;
    info->bytesLeft = length;
    info->more = more;
    info->odd = length & 1;
    return 0;
}

int RTIP_NextPartition(CgmElementInfo* info)
{
    while (info->bytesLeft <= 0) {
        if (!info->more) return RTIP_Fail(RTI_ERR_PARAMETERS);
        if (_RTIP_StepPartition(info)) return 1;
    }
    return 0;
}

// Width in bytes and signedness of a data type under the file's decoding state; 1 when the data
// type or its precision is not known.
static int _RTIP_TypeWidth(int32_t dataType, size_t* width, bool* isSigned)
{
    *width = RTIP_IntegerWidth(RTIP_CurrentFile()->state, dataType, isSigned);
    return *width ? 0 : 1;
}

// The next n bytes of the current partition where they lie in the input buffer, taken; null
// (nothing taken) when the partition or the buffer holds fewer.
static inline const uint8_t* _RTIP_TakeInPlace(CgmElementInfo* info, size_t n)
{
    CgmParseFile* f = RTIP_CurrentFile();
    return f ? RTIP_TakeInPlace(f, info, n) : nullptr;
}

// Takes a value of n bytes that must lie within the current partition.
static int _RTIP_TakeValue(CgmElementInfo* info, uint8_t* out, size_t n)
{
    if (const uint8_t* at = _RTIP_TakeInPlace(info, n)) {
        std::memcpy(out, at, n);
        return 0;
    }
    if (RTIP_NextPartition(info)) return 1;
    if (static_cast<size_t>(info->bytesLeft) < n) return RTIP_Fail(RTI_ERR_PARAMETERS);
    if (_RTIP_Take(out, n)) return 1;
    info->bytesLeft -= static_cast<int32_t>(n);
    return 0;
}

// A value the inline reading could not take: at a partition's end, across a refill, or wrong.
int RTIP_ReadBinaryIntegerChecked(CgmElementInfo* info, int32_t dataType, int32_t* value)
{
    if (info->bytesLeft > 0) {
        size_t width = 0;
        bool isSigned = true;
        if (!_RTIP_TypeWidth(dataType, &width, &isSigned)) {
            if (const uint8_t* at = _RTIP_TakeInPlace(info, width)) {
                *value = RTIP_IntegerAt(at, width, isSigned);
                return 0;
            }
        }
    }
    if (RTIP_NextPartition(info)) return 1;
    size_t width = 0;
    bool isSigned = true;
    if (_RTIP_TypeWidth(dataType, &width, &isSigned)) return RTIP_Fail(RTI_ERR_DATA_TYPE);
    uint8_t b[4];
    if (_RTIP_TakeValue(info, b, width)) return 1;
    *value = RTIP_IntegerAt(b, width, isSigned);
    return 0;
}

// Infinities and NaNs are no coordinates, sizes or angles: every later conversion to pixels would
// be undefined, so the element that holds one is refused.
static int _RTIP_CheckFinite(double value)
{
    return std::isfinite(value) ? 0 : RTIP_Fail(RTI_ERR_PARAMETERS);
}

// Bytes of a real precision code 0 to 3, 0 for another code.
static size_t _RTIP_RealWidth(int32_t precision)
{
    switch (precision) {
    case CGM_REAL_FIXED32: case CGM_REAL_FLOAT32: return 4;
    case CGM_REAL_FIXED64: case CGM_REAL_FLOAT64: return 8;
    default: return 0;
    }
}

// The real of a precision code 0 to 3 at b.
static int _RTIP_RealAt(const uint8_t* b, int32_t precision, double* value)
{
    switch (precision) {
    case CGM_REAL_FIXED32: {
        const int16_t whole = static_cast<int16_t>(UTIL_BigEndian16(b));
        *value = whole + UTIL_BigEndian16(b + 2) * 1.52587890625e-5;
        return 0;
    }
    case CGM_REAL_FIXED64: {
        const int32_t whole = static_cast<int32_t>(UTIL_BigEndian32(b));
        *value = whole + UTIL_BigEndian32(b + 4) * 2.3283064365386963e-10;
        return 0;
    }
    case CGM_REAL_FLOAT32: {
        const uint32_t bits = UTIL_BigEndian32(b);
        float f;
        std::memcpy(&f, &bits, 4);
        *value = f;
        return _RTIP_CheckFinite(*value);
    }
    default: {
        const uint64_t bits = UTIL_BigEndian(b, 8);
        std::memcpy(value, &bits, 8);
        return _RTIP_CheckFinite(*value);
    }
    }
}

int RTIP_ReadBinaryReal(CgmElementInfo* info, int32_t precision, double* value)
{
    if (info->bytesLeft <= 0 && RTIP_NextPartition(info)) return 1;
    const CgmDecodingState& s = RTIP_CurrentFile()->state;
    if (precision == CGM_REAL_CURRENT) precision = s.realPrecision;
    if (precision == CGM_REAL_CURRENT_VDC) precision = s.vdcRealPrecision;
    const size_t width = _RTIP_RealWidth(precision);
    if (!width) return RTIP_Fail(RTI_ERR_REAL_PRECISION);
    uint8_t b[8];
    if (const uint8_t* at = _RTIP_TakeInPlace(info, width)) return _RTIP_RealAt(at, precision, value);
    if (_RTIP_TakeValue(info, b, width)) return 1;
    return _RTIP_RealAt(b, precision, value);
}

// Copies n string bytes of the current partition (refilling the input buffer as needed).
static int _RTIP_CopyBytes(CgmElementInfo* info, uint8_t* out, size_t n)
{
    CgmParseFile* f = RTIP_CurrentFile();
    while (n > 0) {
        if (RTIP_Available(f) == 0 && RTIP_EnsureBytes(1, nullptr)) return 1;
        const size_t step = RTIP_Available(f) < n ? RTIP_Available(f) : n;
        if (out) {
            std::memcpy(out, f->buffer + f->position, step);
            out += step;
        }
        f->position += step;
        info->bytesLeft -= static_cast<int32_t>(step);
        n -= step;
    }
    return 0;
}

int RTIP_ReadBinaryString(CgmElementInfo* info, char** text, char* buffer, size_t capacity)
{
    int32_t length = 0;
    if (RTIP_ReadBinaryInteger(info, CGM_DT_UINT8, &length)) return 1;
    if (length == 255) {
        int32_t word = 0;
        if (RTIP_ReadBinaryInteger(info, CGM_DT_UINT16, &word)) return 1;
        if (word & 0x8000) return RTIP_Fail(RTI_ERR_PARAMETERS);
        length = word & 0x7FFF;
    }
    if (length > info->bytesLeft && !info->more) return RTIP_Fail(RTI_ERR_PARAMETERS);
    char* out = buffer;
    if (!out || capacity < static_cast<size_t>(length) + 1) {
        out = static_cast<char*>(RTIP_DataReserve(static_cast<size_t>(length) + 1));
        if (!out) return 1;
    }
    // The usual string lies whole in its partition and in the input buffer.
    CgmParseFile* f = RTIP_CurrentFile();
    if (const uint8_t* at = f ? RTIP_TakeInPlace(f, info, static_cast<size_t>(length)) : nullptr) {
        std::memcpy(out, at, static_cast<size_t>(length));
        out[length] = '\0';
        *text = out;
        return 0;
    }
    // A string may cross into the next partition once; the remainder must lie within it.
    const int32_t first = length < info->bytesLeft ? length : info->bytesLeft;
    if (_RTIP_CopyBytes(info, reinterpret_cast<uint8_t*>(out), static_cast<size_t>(first))) return 1;
    const int32_t rest = length - first;
    if (rest > 0) {
        if (RTIP_NextPartition(info)) return 1;
        if (rest > info->bytesLeft) return RTIP_Fail(RTI_ERR_PARAMETERS);
        if (_RTIP_CopyBytes(info, reinterpret_cast<uint8_t*>(out) + first, static_cast<size_t>(rest))) return 1;
    }
    out[length] = '\0';
    *text = out;
    return 0;
}

int RTIP_ReadBinaryColour(CgmElementInfo* info, int32_t direct, int32_t* index, int32_t* red,
                          int32_t* green, int32_t* blue)
{
    if (!direct) return RTIP_ReadBinaryInteger(info, CGM_DT_COLOUR_INDEX, index);
    return RTIP_ReadBinaryInteger(info, CGM_DT_COLOUR, red) || RTIP_ReadBinaryInteger(info, CGM_DT_COLOUR, green) ||
           RTIP_ReadBinaryInteger(info, CGM_DT_COLOUR, blue);
}

int RTIP_ReadBinaryPointChecked(CgmElementInfo* info, CgmPoint* point)
{
    const int32_t isReal = RTIP_CurrentFile()->state.vdcType == CGM_VDC_REAL;
    return RTIP_ReadBinaryVdc(info, isReal, &point->x) || RTIP_ReadBinaryVdc(info, isReal, &point->y);
}

// The integer points that fill the rest of the current partition, when they lie whole in the
// input buffer (refilled for them when the file still holds them all): *bytes the first byte,
// *count and *width their number and VDC integer width. Null, nothing read, when the VDC type is
// real, the bytes left are no whole number of points, or the file holds fewer; an error gives
// null with *failed set.
static inline const uint8_t* _RTIP_PartitionPoints(CgmParseFile* f, CgmElementInfo* info, size_t* count,
                                                   size_t* width, int* failed)
{
    *failed = 0;
    if (!f || info->bytesLeft <= 0 || f->state.vdcType == CGM_VDC_REAL) return nullptr;
    bool isSigned = true;
    *width = RTIP_IntegerWidth(f->state, CGM_DT_VDC_INTEGER, &isSigned);
    if (!*width) return nullptr;
    const size_t bytes = static_cast<size_t>(info->bytesLeft);
    // A point of the usual widths is 4 or 8 bytes: a mask and a shift instead of a division.
    const size_t pointBytes = 2 * *width;
    const bool powerOfTwo = (pointBytes & (pointBytes - 1)) == 0;
    const size_t n = powerOfTwo ? bytes >> (*width == 1 ? 1 : *width == 2 ? 2 : 3) : bytes / pointBytes;
    if (n * pointBytes != bytes) return nullptr;
    // A partition is at most 32,767 bytes, well within the input buffer: refill only when the
    // file still holds all of them, so that a short file fails as the value-by-value reading does.
    if (RTIP_Available(f) < bytes) {
        if (!f->streaming || f->unread < bytes - RTIP_Available(f) || bytes > f->capacity) return nullptr;
        if (RTIP_EnsureBytes(bytes, nullptr)) {
            *failed = 1;
            return nullptr;
        }
    }
    *count = n;
    return f->buffer + f->position;
}

// Decodes count points of width-byte VDC integers at b into out.
static inline void _RTIP_DecodePointsOf(const uint8_t* b, size_t count, size_t width, CgmPoint* out)
{
    for (size_t i = 0; i < count; ++i, b += 2 * width) {
        out[i].x = CgmVdcValue{};
        out[i].x.integer = RTIP_IntegerAt(b, width, true);
        out[i].y = CgmVdcValue{};
        out[i].y.integer = RTIP_IntegerAt(b + width, width, true);
    }
}

static inline void _RTIP_DecodePoints(const uint8_t* b, size_t count, size_t width, CgmPoint* out)
{
    // The width as a constant in the loops of the usual precisions.
    if (width == 2)
        _RTIP_DecodePointsOf(b, count, 2, out);
    else if (width == 4)
        _RTIP_DecodePointsOf(b, count, 4, out);
    else
        _RTIP_DecodePointsOf(b, count, width, out);
}

// Moves past the partition's points just decoded.
static void _RTIP_TakePartition(CgmParseFile* f, CgmElementInfo* info)
{
    f->position += static_cast<size_t>(info->bytesLeft);
    info->bytesLeft = 0;
}

int RTIP_ReadBinaryPointsInPlace(CgmElementInfo* info, CgmPoint** points, int32_t* count)
{
    *points = nullptr;
    *count = 0;
    if (info->more) return 0;
    CgmParseFile* f = RTIP_CurrentFile();
    size_t n = 0;
    size_t width = 0;
    int failed = 0;
    const uint8_t* b = _RTIP_PartitionPoints(f, info, &n, &width, &failed);
    if (!b) return failed;
    CgmPoint* out = static_cast<CgmPoint*>(RTIP_DataReserve(n * sizeof(CgmPoint)));
    if (!out) return 1;
    _RTIP_DecodePoints(b, n, width, out);
    _RTIP_TakePartition(f, info);
    *points = out;
    *count = static_cast<int32_t>(n);
    return 0;
}

int RTIP_ReadBinaryPartitionPoints(CgmElementInfo* info, CgmPoint* out, size_t room, int32_t* count)
{
    *count = 0;
    CgmParseFile* f = RTIP_CurrentFile();
    size_t n = 0;
    size_t width = 0;
    int failed = 0;
    const uint8_t* b = _RTIP_PartitionPoints(f, info, &n, &width, &failed);
    if (!b || n > room) return failed;
    _RTIP_DecodePoints(b, n, width, out);
    _RTIP_TakePartition(f, info);
    *count = static_cast<int32_t>(n);
    return 0;
}

int RTIP_BinaryPointSize(size_t* size)
{
    const CgmDecodingState& s = RTIP_CurrentFile()->state;
    if (s.vdcType == CGM_VDC_REAL) {
        *size = 2 * _RTIP_RealWidth(s.vdcRealPrecision);
    } else {
        bool isSigned = true;
        *size = 2 * RTIP_IntegerWidth(s, CGM_DT_VDC_INTEGER, &isSigned);
    }
    return *size ? 0 : 1;
}

int RTIP_MeasureParameters(CgmElementInfo* info, uint64_t* total)
{
    RtipMark mark;
    if (RTIP_Tell(&mark)) return 1;
    CgmElementInfo walk = *info;
    uint64_t sum = 0;
    const int failed = RTIP_SkipParameters(&walk, &sum);
    if (RTIP_Seek(&mark)) return 1;
    if (failed) return 1;
    *total = sum;
    return 0;
}

int RTIP_SkipParametersChecked(CgmElementInfo* info, uint64_t* total)
{
    uint64_t sum = 0;
    for (;;) {
        if (info->bytesLeft > 0) {
            if (RTIP_SkipBytes(static_cast<uint64_t>(info->bytesLeft))) return 1;
            sum += static_cast<uint64_t>(info->bytesLeft);
            info->bytesLeft = 0;
        }
        if (!info->more) break;
        if (_RTIP_StepPartition(info)) return 1;
    }
    // The pad byte of the last partition.
    if (info->odd) {
        if (RTIP_SkipBytes(1)) return 1;
        info->odd = 0;
    }
    if (total) *total = sum;
    return 0;
}

int RTIP_ReadBinaryBytes(CgmElementInfo* info, uint8_t* out)
{
    size_t done = 0;
    for (;;) {
        const size_t n = info->bytesLeft > 0 ? static_cast<size_t>(info->bytesLeft) : 0;
        if (n && _RTIP_CopyBytes(info, out ? out + done : nullptr, n)) return 1;
        done += n;
        if (!info->more) return 0;
        if (_RTIP_StepPartition(info)) return 1;
    }
}

int RTIP_ParametersLeft(CgmElementInfo* info, int32_t* left)
{
    while (info->bytesLeft <= 0 && info->more)
        if (_RTIP_StepPartition(info)) return 1;
    *left = info->bytesLeft > 0 ? 1 : 0;
    return 0;
}
