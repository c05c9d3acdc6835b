// The CGM writer's element functions: one per element or family of like elements.
//
// Each follows one pattern: check what the element restricts before anything is written, compute
// the exact binary parameter length from the current precisions, frame the element and write
// its parameters through the encoders, then update the file's encoding state. A failed encoder
// ends the element at once; the file is then marked failed and is never committed.
#include "cgmrt/CGMW_Writer.h"

#include <cmath>
#include <cstring>

namespace {

// The binary encoding in use on the current file (which must exist)?
bool Binary(const CgmOutFile* out) {
    // Callers have two branches only: any encoding value other than this one is written as clear
    // text.
    return out->encoding == CGM_ENCODING_BINARY;
}

// Is the element one of the listed ones?
bool OneOf(int element, std::initializer_list<int> allowed) {
    // A linear scan is enough for these short lists. The bodies use it as a whitelist, so an
    // element code that belongs to another function is refused instead of being framed with the
    // wrong parameters.
    for (const int e : allowed)
        if (e == element) return true;
    return false;
}

// Bytes of a data type on the current file (CGMW_TypeSize without its error side).
long Size(int dataType) {
    // The width is that of the state at the moment of the call, so a length has to be worked out
    // after earlier precision elements have updated the state and before the element itself
    // changes it.
    return CGMW_TypeSize(dataType);
}

// Bytes of a point of the current VDC type.
long PointSize() {
    // Two coordinates of equal width: with 2-byte VDCs a point takes 4 bytes, with 8-byte VDCs it
    // takes 16.
    return 2 * CGMW_VdcSize();
}

// Precision code of a precision given in bits (8, 16, 24, 32), or -1.
int CodeOfBits(int64_t bits) {
    // Only exact matches count. A value such as 12 gives -1, and the callers then leave the
    // precision in the state as it was, although the element has been written.
    switch (bits) {
    case 8: return CGM_PREC_8;
    case 16: return CGM_PREC_16;
    case 24: return CGM_PREC_24;
    case 32: return CGM_PREC_32;
    default: return -1;
    }
}

// Precision code of a clear-text precision given by its largest value, as the reader derives it.
int CodeOfLargest(int64_t largest) {
    // The limits are the largest unsigned values of each width: 255 gives 8 bits, 256 gives 16,
    // 65536 gives 24 and 16777216 gives 32. Zero and negative values fall into the 8-bit case, so
    // this function has no -1 answer, unlike CodeOfBits.
    if (largest < 256) return CGM_PREC_8;
    if (largest < 65536) return CGM_PREC_16;
    if (largest <= 16777215) return CGM_PREC_24;
    return CGM_PREC_32;
}

// Round a real to the nearest integer, halfway toward zero (the system's one rounding rule).
int64_t RoundHalfTowardZero(double value) {
    // Working on the magnitude makes the rule symmetric around zero: 2.5 gives 2 and -2.5 gives
    // -2, while 2.51 gives 3 and -2.51 gives -3. The sign is put back in the last step.
    const double magnitude = std::fabs(value);
    double whole = std::floor(magnitude);
    // The comparison is strict so that an exact half stays at the lower magnitude; with >= the
    // rule would become half away from zero.
    if (magnitude - whole > 0.5) whole += 1.0;
    return static_cast<int64_t>(value < 0 ? -whole : whole);
}

} // namespace

// Frame an element: the current file must exist; binary elements carry their length.
static int _CGMW_Begin(CgmOutElement& e, int element, long length) {
    // Both fields are set first because CGMW_BeginElement receives nothing but the struct. Callers
    // pass 0 for elements without parameters and on branches that only clear text reaches, where
    // no byte count is declared.
    e.element = element;
    e.declaredLength = length;
    return CGMW_BeginElement(&e);
}

// The current file, or null with 3007.
static CgmOutFile* _CGMW_File() {
    // The bodies call this before they look at their arguments, so a missing file is reported as
    // such even when the parameters are bad too.
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) CGMW_SetError(CGMW_ERR_NO_FILE);
    return out;
}

// A refused parameter: 3013 (or the given code), nothing written.
static int _CGMW_Refuse(int code = CGMW_ERR_PARAMETER) {
    // The result of CGMW_FailElement becomes the caller's own return value, which lets a refusal
    // be a single return statement.
    return CGMW_FailElement(code);
}

// ---------------------------------------------------------------------------------------------
// Elements without parameters, strings and scalars

static int _CGMW_NoParamElementBody(int element) {
    if (_CGMW_File() == nullptr) return 1;
    // The start and end of the metafile defaults are left out on purpose: in binary they open and
    // close a collection, which CGMW_BegMfDefaults and CGMW_EndMfDefaults handle.
    if (!OneOf(element, {CGM_ELEM_ENDMF, CGM_ELEM_BEGPICBODY, CGM_ELEM_ENDPIC, CGM_ELEM_BEGAPSBODY,
                         CGM_ELEM_ENDAPS, CGM_ELEM_ENDTILEARRAY}))
        return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, element, 0) != 0) return 1;
    return CGMW_EndElement(&e);
}

// In binary this writes nothing: it raises the flag and rewinds the buffer position, and
// CGMW_EndMfDefaults later writes all that was gathered as one element. In clear text the start is
// an element in its own right and is written at once. The call does not go through CGMW_Checked.
int CGMW_BegMfDefaults() {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (Binary(out)) {
        // The defaults are one element whose parameters are the default elements: collect them.
        // A second start while collecting would drop what was collected.
        if (out->defaultsFlag != 0) return _CGMW_Refuse();
        out->defaultsFlag = 1;
        // The length of the collection is later taken as the distance from defaultsStart to
        // defaultsPos, so the position has to begin at the start or old bytes would be counted.
        out->defaultsPos = out->defaultsStart;
        return 0;
    }
    CgmOutElement e;
    if (_CGMW_Begin(e, CGM_ELEM_BEGMFDEFAULTS, 0) != 0) return 1;
    return CGMW_EndElement(&e);
}

// Clear text gets an end element. Binary has none, so there the collected elements are written
// here, framed under the code of the start element because their total length is known only now.
int CGMW_EndMfDefaults() {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    CgmOutElement e;
    if (!Binary(out)) {
        if (_CGMW_Begin(e, CGM_ELEM_ENDMFDEFAULTS, 0) != 0) return 1;
        return CGMW_EndElement(&e);
    }
    // The flag is cleared before the element is framed, so the writer no longer counts as
    // collecting when the gathered bytes go out.
    out->defaultsFlag = 0;
    // The size must be taken before the next line rewinds the position. If the position stands 46
    // bytes past the start, 46 is declared and 46 bytes are written.
    const size_t collected = static_cast<size_t>(out->defaultsPos - out->defaultsStart);
    // Only the position moves; the bytes stay in the buffer and are still read from defaultsStart
    // below.
    out->defaultsPos = out->defaultsStart;
    if (_CGMW_Begin(e, CGM_ELEM_BEGMFDEFAULTS, static_cast<long>(collected)) != 0) return 1;
    // The collected elements together can be longer than one CGM partition holds, so they go
    // through the partitioning encoder and not through a plain string or byte encoder.
    if (CGMW_PutPartitionedData(&e, out->defaultsStart, collected) != 0) return 1;
    return CGMW_EndElement(&e);
}

// Serves the three elements whose whole parameter list is one string.
static int _CGMW_StringElementBody(int element, const char* text) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (!OneOf(element, {CGM_ELEM_BEGMF, CGM_ELEM_BEGPIC, CGM_ELEM_MFDESC})) return _CGMW_Refuse();
    // Null is accepted and counts as an empty string, so the element is still written with a
    // string of length 0.
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // The limit belongs to the binary string form; clear text has no such bound here. It is tested
    // before framing, so an overlong text leaves no half-written element.
    if (Binary(out) && length > static_cast<size_t>(CGMW_STRING_MAX)) return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, element, CGMW_StringSize(length)) != 0) return 1;
    if (CGMW_PutString(&e, text, length) != 0) return 1;
    return CGMW_EndElement(&e);
}

// Data type of the value of an integer element, or -1 when the element is not one.
static int _CGMW_IntegerElementType(int element) {
    // This switch is both the whitelist and the choice of width. The type decides which precision
    // applies: the maximum colour index, for instance, is written at the colour index precision in
    // force at that moment, so a new COLRINDEXPREC has to come before it to affect it.
    switch (element) {
    case CGM_ELEM_MFVERSION:
    case CGM_ELEM_COLRPREC:
    case CGM_ELEM_COLRINDEXPREC:
        return CGM_DT_INTEGER;
    case CGM_ELEM_MAXCOLRINDEX:
        return CGM_DT_COLOUR_INDEX;
    case CGM_ELEM_LINETYPE:
    case CGM_ELEM_LINEINDEX:
    case CGM_ELEM_MARKERINDEX:
    case CGM_ELEM_MARKERTYPE:
    case CGM_ELEM_TEXTINDEX:
    case CGM_ELEM_TEXTFONTINDEX:
    case CGM_ELEM_CHARSETINDEX:
    case CGM_ELEM_ALTCHARSETINDEX:
    case CGM_ELEM_FILLINDEX:
    case CGM_ELEM_HATCHINDEX:
    case CGM_ELEM_PATINDEX:
    case CGM_ELEM_EDGEINDEX:
    case CGM_ELEM_EDGETYPE:
        return CGM_DT_INDEX;
    default:
        return -1;
    }
}

// The same data type is used for the declared length and for the encoder, which keeps the two in
// agreement. Two of the elements also change how later colours are encoded, and that is recorded
// only once the element is complete.
static int _CGMW_IntegerElementBody(int element, int64_t value) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    const int dataType = _CGMW_IntegerElementType(element);
    if (dataType < 0) return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, element, Size(dataType)) != 0) return 1;
    if (CGMW_PutInteger(&e, dataType, value) != 0) return 1;
    // The state is touched only past this point, so a failed write does not leave a precision in
    // force that the file never announced.
    if (CGMW_EndElement(&e) != 0) return 1;
    if (element == CGM_ELEM_COLRPREC || element == CGM_ELEM_COLRINDEXPREC) {
        // Binary gives the bits; clear text the largest value, from which the reader derives
        // the same code.
        const int code = Binary(out) ? CodeOfBits(value) : CodeOfLargest(value);
        // When CGMW_Writing() is false the body must leave no trace in the state. A code of -1
        // also keeps the old precision. As an example, a binary value of 16 and a clear-text value
        // of 65535 both lead to CGM_PREC_16.
        if (code >= 0 && CGMW_Writing()) {
            if (element == CGM_ELEM_COLRPREC) out->state.colourPrecision = code;
            else out->state.colourIndexPrecision = code;
        }
    }
    return 0;
}

// Write a precision element of integers (bits in binary, smallest and largest in clear text) and
// answer the precision code it sets, or -1 when it leaves the state.
static int _CGMW_WriteIntegerPrec(CgmOutFile* out, int element, int64_t first, int64_t second,
                                  int* code) {
    // The state is not changed here. The callers do that from the code, after the element is
    // finished, so a precision element is itself encoded at the precision it replaces.
    CgmOutElement e;
    *code = -1;
    // Binary carries one number, the bit count; the second argument is ignored.
    if (Binary(out)) {
        // For INTEGERPREC this is still the old integer width: when going from 16 to 32 bits, the
        // value 32 is itself written in 16 bits.
        if (_CGMW_Begin(e, element, Size(CGM_DT_INTEGER)) != 0) return 1;
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, first) != 0) return 1;
        *code = CodeOfBits(first);
    } else {
        if (_CGMW_Begin(e, element, 0) != 0) return 1;
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, first) != 0) return 1;
        // A range of -32768 to 32767 has no bit count as its first value, so the code comes from
        // 32767 and is CGM_PREC_16. With 16 as the first value the code is also CGM_PREC_16,
        // whatever the second value is.
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, second) != 0) return 1;
        // A bit count as the first value (the binary convention) sets the code as in binary;
        // a range sets what the reader will derive from its largest value.
        *code = CodeOfBits(first) >= 0 ? CodeOfBits(first) : CodeOfLargest(second);
    }
    // The code is already filled in if this fails, so callers have to test the return value before
    // they use it.
    return CGMW_EndElement(&e);
}

// Handles the two integer precisions, which share one layout and differ only in the state field
// they set.
static int _CGMW_IntegerPrecBody(int element, int64_t first, int64_t second) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (element != CGM_ELEM_INTEGERPREC && element != CGM_ELEM_VDCINTEGERPREC) return _CGMW_Refuse();
    int code = -1;
    if (_CGMW_WriteIntegerPrec(out, element, first, second, &code) != 0) return 1;
    // From here on the lengths and encoders use the new width, so this must follow the complete
    // element and must not happen while nothing is being written.
    if (code >= 0 && CGMW_Writing()) {
        if (element == CGM_ELEM_INTEGERPREC) out->state.integerPrecision = code;
        else out->state.vdcIntegerPrecision = code;
    }
    return 0;
}

// Does the same for the index precision; since it stands for one element only, no element code is
// taken or checked.
static int _CGMW_IndexPrecBody(int64_t first, int64_t second) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    int code = -1;
    if (_CGMW_WriteIntegerPrec(out, CGM_ELEM_INDEXPREC, first, second, &code) != 0) return 1;
    if (code >= 0 && CGMW_Writing()) out->state.indexPrecision = code;
    return 0;
}

// The arguments mean different things in the two encodings. In binary they are the form (0
// floating, 1 fixed) and the two field widths; in clear text they are the smallest and largest
// real and the number of digits. Binary updates the precision code in the state, clear text only
// the digit count.
static int _CGMW_RealPrecBody(int element, double first, double second, int third) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (element != CGM_ELEM_REALPREC && element != CGM_ELEM_VDCREALPREC) return _CGMW_Refuse();
    CgmOutElement e;
    if (Binary(out)) {
        // The values arrive as doubles and are converted to integers below. Converting a NaN, an
        // infinity or a value beyond the target type is undefined in C++, so those are refused
        // first.
        if (!std::isfinite(first) || !std::isfinite(second) || std::fabs(first) > 32767 ||
            std::fabs(second) > 2147483647.0)
            return _CGMW_Refuse();
        // The conversion drops a fraction: a form of 1.9 is taken as 1.
        const int form = static_cast<int>(first);
        const int64_t widthA = static_cast<int64_t>(second);
        // The layout is one enumerated value and two integers, in that order, all at the
        // precisions in force before this element.
        if (_CGMW_Begin(e, element, Size(CGM_DT_ENUM) + 2 * Size(CGM_DT_INTEGER)) != 0) return 1;
        if (CGMW_PutInteger(&e, CGM_DT_ENUM, form) != 0) return 1;
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, widthA) != 0) return 1;
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, third) != 0) return 1;
        if (CGMW_EndElement(&e) != 0) return 1;
        // Only four combinations have a code. In each, the two widths add up to the size of the
        // real: 9 + 23 and 16 + 16 are 32 bits, 12 + 52 and 32 + 32 are 64. Any other combination
        // is written as given, but the state keeps its earlier precision.
        int code = -1;
        if (form == 0 && widthA == 9 && third == 23) code = CGM_REAL_FLOAT32;
        else if (form == 0 && widthA == 12 && third == 52) code = CGM_REAL_FLOAT64;
        else if (form == 1 && widthA == 16 && third == 16) code = CGM_REAL_FIXED32;
        else if (form == 1 && widthA == 32 && third == 32) code = CGM_REAL_FIXED64;
        // The new code takes effect only after the element is complete, and then governs the size
        // of each later real of that kind.
        if (code >= 0 && CGMW_Writing()) {
            if (element == CGM_ELEM_REALPREC) out->state.realPrecision = code;
            else out->state.vdcRealPrecision = code;
        }
        return 0;
    }
    // The digits become the fraction digits of later reals; a count no real could be written
    // with is refused here rather than at every later real.
    if (third < 0 || third > 60) return _CGMW_Refuse();
    if (_CGMW_Begin(e, element, 0) != 0) return 1;
    // The limits are written with the digit count in force until now; the new count applies from
    // the next real onwards.
    if (CGMW_PutReal(&e, CGM_REAL_CURRENT, first) != 0) return 1;
    if (CGMW_PutReal(&e, CGM_REAL_CURRENT, second) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, third) != 0) return 1;
    if (CGMW_EndElement(&e) != 0) return 1;
    // Without this test, a run that writes nothing would still change the digits of later reals.
    if (!CGMW_Writing()) return 0;
    // Ordinary reals and VDC reals have separate digit counts, and each element sets only its own.
    if (element == CGM_ELEM_REALPREC) out->realDigits = third;
    else out->vdcRealDigits = third;
    return 0;
}

// One enumerated value as a whole element.
static int _CGMW_EnumElement(int element, const CgmEnumList& rows, int value) {
    // Several bodies rely on this helper for both the file test and the range test, so their own
    // code can assume a file exists once it returns 0.
    if (_CGMW_File() == nullptr) return 1;
    // The value is a position in the list, so valid values run from 0 to count - 1. The test comes
    // before the encoder has to find the row.
    if (value < 0 || value >= rows.count) return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, element, Size(CGM_DT_ENUM)) != 0) return 1;
    if (CGMW_PutEnum(&e, rows, value) != 0) return 1;
    return CGMW_EndElement(&e);
}

// The type chosen here decides both the width of later coordinates and which member of a
// CgmVdcValue is written, so the state has to change in step with the file.
static int _CGMW_VdcTypeBody(int value) {
    if (_CGMW_EnumElement(CGM_ELEM_VDCTYPE, CgmEnumVdcType, value) != 0) return 1;
    // The current file cannot be null here, because _CGMW_EnumElement returns non-zero when there
    // is none.
    if (CGMW_Writing()) CGMW_CurrentFile()->state.vdcType = value;
    return 0;
}

// The switch picks the state field and the list of allowed values together, then one shared path
// writes the element and stores the value. The stored modes are what the colour and width elements
// are checked against or converted to later.
static int _CGMW_ModeElementBody(int element, int value) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    int32_t* mode = nullptr;
    // The three width and size modes share this list; the colour mode replaces it with its own.
    const CgmEnumList* rows = &CgmEnumSpecMode;
    switch (element) {
    case CGM_ELEM_COLRMODE: mode = &out->state.colourMode; rows = &CgmEnumColourMode; break;
    case CGM_ELEM_LINEWIDTHMODE: mode = &out->state.lineWidthMode; break;
    case CGM_ELEM_MARKERSIZEMODE: mode = &out->state.markerSizeMode; break;
    case CGM_ELEM_EDGEWIDTHMODE: mode = &out->state.edgeWidthMode; break;
    default: return _CGMW_Refuse();
    }
    if (_CGMW_EnumElement(element, *rows, value) != 0) return 1;
    // The pointer is written through only after a successful element, so a refused or failed mode
    // leaves the previous one in force.
    if (CGMW_Writing()) *mode = value;
    return 0;
}

// No state is kept for these switches, so nothing follows the write.
static int _CGMW_OnOffElementBody(int element, int value) {
    // The element is tested first here, but the branch still looks for the file before refusing,
    // so the error for a missing file keeps its priority.
    if (!OneOf(element, {CGM_ELEM_TRANSPARENCY, CGM_ELEM_CLIP, CGM_ELEM_EDGEVIS})) {
        if (_CGMW_File() == nullptr) return 1;
        return _CGMW_Refuse();
    }
    return _CGMW_EnumElement(element, CgmEnumOnOff, value);
}

// The value is checked against its list inside _CGMW_EnumElement. It does not affect how later
// elements are encoded, so it is not recorded.
static int _CGMW_IntStyleBody(int value) {
    return _CGMW_EnumElement(CGM_ELEM_INTSTYLE, CgmEnumIntStyle, value);
}

static int _CGMW_TextPrecBody(int value) {
    return _CGMW_EnumElement(CGM_ELEM_TEXTPREC, CgmEnumTextPrec, value);
}

static int _CGMW_TextPathBody(int value) {
    return _CGMW_EnumElement(CGM_ELEM_TEXTPATH, CgmEnumTextPath, value);
}

// Each alignment is checked against its own list, since the horizontal and vertical lists may
// differ in length.
static int _CGMW_TextAlignBody(const CgmTextAlignParams* params) {
    if (_CGMW_File() == nullptr) return 1;
    if (params == nullptr || params->horizontal < 0 || params->horizontal >= CgmEnumTextAlignHoriz.count ||
        params->vertical < 0 || params->vertical >= CgmEnumTextAlignVert.count)
        return _CGMW_Refuse();
    CgmOutElement e;
    // The length covers two enumerated values and two reals. The reals are written for each
    // alignment, not just the continuous ones, so the layout stays fixed.
    const long length = 2 * Size(CGM_DT_ENUM) + 2 * CGMW_RealSize(CGM_REAL_CURRENT);
    if (_CGMW_Begin(e, CGM_ELEM_TEXTALIGN, length) != 0) return 1;
    if (CGMW_PutEnum(&e, CgmEnumTextAlignHoriz, params->horizontal) != 0) return 1;
    if (CGMW_PutEnum(&e, CgmEnumTextAlignVert, params->vertical) != 0) return 1;
    if (CGMW_PutReal(&e, CGM_REAL_CURRENT, params->contHorizontal) != 0) return 1;
    if (CGMW_PutReal(&e, CGM_REAL_CURRENT, params->contVertical) != 0) return 1;
    return CGMW_EndElement(&e);
}

// Writes the mode and the factor. Both are present whatever the mode is, so the length does not
// depend on it.
static int _CGMW_ScaleModeBody(int mode, double factor) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (mode < 0 || mode >= CgmEnumScaleMode.count) return _CGMW_Refuse();
    // The factor is always floating point, of the width of the current real precision.
    const int realPrec = out->state.realPrecision;
    // A fixed-point precision is mapped to the floating one of the same size: CGM_REAL_FIXED32
    // leads to CGM_REAL_FLOAT32, and CGM_REAL_FIXED64 to CGM_REAL_FLOAT64.
    const int floatPrec = (realPrec == CGM_REAL_FIXED32 || realPrec == CGM_REAL_FLOAT32)
                              ? CGM_REAL_FLOAT32 : CGM_REAL_FLOAT64;
    CgmOutElement e;
    // The length must use floatPrec, the same precision as the encoder below, so that the two
    // agree.
    if (_CGMW_Begin(e, CGM_ELEM_SCALEMODE, Size(CGM_DT_ENUM) + CGMW_RealSize(floatPrec)) != 0) return 1;
    if (CGMW_PutEnum(&e, CgmEnumScaleMode, mode) != 0) return 1;
    // Clear text has no bit layout to choose, so the factor is written there as an ordinary real.
    if (CGMW_PutReal(&e, Binary(out) ? floatPrec : CGM_REAL_CURRENT, factor) != 0) return 1;
    return CGMW_EndElement(&e);
}

// ---------------------------------------------------------------------------------------------
// Colours

static int _CGMW_ColourElementBody(int element, const CgmColour* colour) {
    // The file is needed not only for the usual test but also for its colour selection mode, which
    // is compared below.
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (colour == nullptr ||
        !OneOf(element, {CGM_ELEM_LINECOLR, CGM_ELEM_FILLCOLR, CGM_ELEM_EDGECOLR, CGM_ELEM_MARKERCOLR,
                         CGM_ELEM_TEXTCOLR, CGM_ELEM_AUXCOLR, CGM_ELEM_BACKCOLR}))
        return _CGMW_Refuse();
    // The background colour is written as direct colour in each case: the colour's own flag and
    // the file's selection mode are both ignored for it.
    const bool background = element == CGM_ELEM_BACKCOLR;
    // Any non-zero flag is reduced to 1 so that it can be compared with the stored mode. A flag of
    // 2 would otherwise differ from a mode of 1 and be refused.
    const int direct = background ? 1 : (colour->direct != 0 ? 1 : 0);
    // The reader takes a colour in the form of the file's colour selection mode; a colour of
    // the other form would be misread together with everything after it.
    if (!background && direct != out->state.colourMode) return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, element, CGMW_ColourSize(direct)) != 0) return 1;
    // All four values are handed over; the direct argument tells the encoder which form to write,
    // matching the size declared above.
    if (CGMW_PutColour(&e, direct, colour->index, colour->red, colour->green, colour->blue) != 0) return 1;
    return CGMW_EndElement(&e);
}

// Each pointer must lead to three values, in the order red, green, blue. The two colours are
// direct in either selection mode, so the mode is not consulted.
static int _CGMW_ColrValueExtBody(const int32_t* smallest, const int32_t* largest) {
    if (_CGMW_File() == nullptr) return 1;
    if (smallest == nullptr || largest == nullptr) return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, CGM_ELEM_COLRVALUEEXT, 2 * CGMW_ColourSize(1)) != 0) return 1;
    // The index argument plays no part in a direct colour, hence the 0.
    if (CGMW_PutColour(&e, 1, 0, smallest[0], smallest[1], smallest[2]) != 0) return 1;
    if (CGMW_PutColour(&e, 1, 0, largest[0], largest[1], largest[2]) != 0) return 1;
    return CGMW_EndElement(&e);
}

// Writes the start index and then count direct colours, whatever the selection mode is.
static int _CGMW_ColrTableBody(const CgmColourTable* table) {
    if (_CGMW_File() == nullptr) return 1;
    // An empty table is allowed, even with a null colour pointer; it produces an element that
    // holds the start index alone.
    if (table == nullptr || table->count < 0 || (table->count > 0 && table->colours == nullptr))
        return _CGMW_Refuse();
    CgmOutElement e;
    // With a 1-byte index and 3-byte colours, a table of 10 entries declares 1 + 10 * 3 = 31
    // bytes.
    const long length = Size(CGM_DT_COLOUR_INDEX) + table->count * CGMW_ColourSize(1);
    if (_CGMW_Begin(e, CGM_ELEM_COLRTABLE, length) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_COLOUR_INDEX, table->start) != 0) return 1;
    for (int32_t i = 0; i < table->count; ++i) {
        // The colours are stored as packed triples, so entry 2 starts at position 6.
        const int32_t* c = table->colours + 3 * i;
        if (CGMW_PutColour(&e, 1, 0, c[0], c[1], c[2]) != 0) return 1;
    }
    return CGMW_EndElement(&e);
}

// ---------------------------------------------------------------------------------------------
// Widths, reals and VDC values

// A VDC value in the requested form, taken from a value that holds the other form when needed.
static CgmVdcValue _CGMW_VdcAs(const CgmVdcValue& value, int valueIsReal, int wantReal) {
    // Starting from zero leaves the member that is not requested at 0 and not undefined.
    CgmVdcValue result{};
    if (wantReal) result.real = valueIsReal ? value.real : static_cast<double>(value.integer);
    else if (valueIsReal) {
        // Going from real to integer follows the shared rounding rule: a width of 2.5 becomes 2, a
        // width of 2.6 becomes 3.
        const int64_t rounded = RoundHalfTowardZero(value.real);
        result.integer = (rounded > INT32_MAX || rounded < INT32_MIN) ? INT32_MAX : static_cast<int32_t>(rounded);
        if (!std::isfinite(value.real)) result.integer = INT32_MAX;
    } else {
        // The value already has the requested form and is copied without change.
        result.integer = value.integer;
    }
    return result;
}

// A scaled width is a plain real and an absolute one is a VDC value. The mode element that was
// last written for this kind of width decides which, and the caller's value is converted to fit.
static int _CGMW_WidthElementBody(int element, const CgmWidthParams* params) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    int mode;
    switch (element) {
    case CGM_ELEM_LINEWIDTH: mode = out->state.lineWidthMode; break;
    case CGM_ELEM_MARKERSIZE: mode = out->state.markerSizeMode; break;
    case CGM_ELEM_EDGEWIDTH: mode = out->state.edgeWidthMode; break;
    default: return 1;  // no code, but CGMW_Checked still marks the file failed
    }
    if (params == nullptr) return _CGMW_Refuse();
    // The file's mode decides the form; the record's flag only says which member holds the value.
    const int wantReal = mode == CGM_SPEC_SCALED ? 1 : out->state.vdcType;
    // In scaled mode an integer 3 becomes the real 3.0. In absolute mode with integer VDCs a real
    // 2.5 becomes 2.
    const CgmVdcValue value = _CGMW_VdcAs(params->value, params->isReal != 0, wantReal);
    CgmOutElement e;
    // The two forms have different sizes, real precision against VDC precision, so length and
    // encoder are chosen together in each branch.
    if (mode == CGM_SPEC_SCALED) {
        if (_CGMW_Begin(e, element, CGMW_RealSize(CGM_REAL_CURRENT)) != 0) return 1;
        if (CGMW_PutReal(&e, CGM_REAL_CURRENT, value.real) != 0) return 1;
    } else {
        if (_CGMW_Begin(e, element, CGMW_VdcSize()) != 0) return 1;
        if (CGMW_PutVdc(&e, out->state.vdcType, value) != 0) return 1;
    }
    return CGMW_EndElement(&e);
}

// Both elements are written at the ordinary real precision, independent of the VDC type.
static int _CGMW_RealElementBody(int element, double value) {
    if (_CGMW_File() == nullptr) return 1;
    if (element != CGM_ELEM_CHAREXPAN && element != CGM_ELEM_CHARSPACE) return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, element, CGMW_RealSize(CGM_REAL_CURRENT)) != 0) return 1;
    if (CGMW_PutReal(&e, CGM_REAL_CURRENT, value) != 0) return 1;
    return CGMW_EndElement(&e);
}

// There is no form flag here and no conversion, unlike the width elements: the caller has to fill
// the member that belongs to the file's current VDC type.
static int _CGMW_CharHeightBody(const CgmVdcValue& height) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    CgmOutElement e;
    if (_CGMW_Begin(e, CGM_ELEM_CHARHEIGHT, CGMW_VdcSize()) != 0) return 1;
    if (CGMW_PutVdc(&e, out->state.vdcType, height) != 0) return 1;
    return CGMW_EndElement(&e);
}

// An element of n points.
static int _CGMW_Points(int element, const CgmPoint* points, int n) {
    if (_CGMW_File() == nullptr) return 1;
    // A null pointer is accepted only with a count of 0. A negative count is not tested here, so
    // callers either check it beforehand or pass a constant.
    if (points == nullptr && n > 0) return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, element, n * PointSize()) != 0) return 1;
    // The number of points given here must be the one used for the length above.
    if (CGMW_PutPoints(&e, points, n) != 0) return 1;
    return CGMW_EndElement(&e);
}

// POLYBEZIER: the continuity indicator, then the control points.
static int _CGMW_PolyBezierBody(const CgmPolyBezierParams* params) {
    if (_CGMW_File() == nullptr) return 1;
    // The null test on the record has to stay first, since the later tests read its members. A
    // count of 0 passes and leaves only the continuity indicator.
    if (params == nullptr || params->points.count < 0 || (params->points.count > 0 && params->points.points == nullptr))
        return _CGMW_Refuse();
    const int n = params->points.count;
    CgmOutElement e;
    // The indicator is written at index precision, so its width is independent of the coordinates
    // that follow.
    if (_CGMW_Begin(e, CGM_ELEM_POLYBEZIER, Size(CGM_DT_INDEX) + n * PointSize()) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INDEX, params->continuity) != 0) return 1;
    if (CGMW_PutPoints(&e, params->points.points, n) != 0) return 1;
    return CGMW_EndElement(&e);
}

// The count is fixed at 2, so the array must hold two points; only a null pointer can be detected.
static int _CGMW_VectorPairBody(int element, const CgmPoint* vectors) {
    if (element != CGM_ELEM_CHARORI && element != CGM_ELEM_PATSIZE) {
        if (_CGMW_File() == nullptr) return 1;
        return _CGMW_Refuse();
    }
    return _CGMW_Points(element, vectors, 2);
}

// The two corners are written in the order given. They are not sorted, so a caller that needs
// lower-left before upper-right has to supply them that way.
static int _CGMW_VdcRectangleBody(int element, const CgmPoint* corners) {
    if (!OneOf(element, {CGM_ELEM_VDCEXT, CGM_ELEM_CLIPRECT, CGM_ELEM_RECT})) {
        if (_CGMW_File() == nullptr) return 1;
        return _CGMW_Refuse();
    }
    return _CGMW_Points(element, corners, 2);
}

static int _CGMW_FillRefPtBody(const CgmPoint& point) {
    // The single point is passed as an array of length 1 to reuse the shared path.
    return _CGMW_Points(CGM_ELEM_FILLREFPT, &point, 1);
}

// ---------------------------------------------------------------------------------------------
// Primitives

static int _CGMW_PointListBody(int element, const CgmPointList* list) {
    // The encoding is needed below, because the incremental elements are accepted in clear text
    // only.
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    bool incremental = false;
    // The switch is the whitelist and also separates absolute lists from incremental ones.
    switch (element) {
    case CGM_ELEM_LINE:
    case CGM_ELEM_POLYGON:
    case CGM_ELEM_DISJTLINE:
    case CGM_ELEM_MARKER:
        break;
    case CGM_ELEM_INCRLINE:
    case CGM_ELEM_INCRDISJTLINE:
    case CGM_ELEM_INCRMARKER:
    case CGM_ELEM_INCRPOLYGON:
        incremental = true;
        break;
    default:
        return _CGMW_Refuse();
    }
    // This has its own error code and comes before the list is examined, so in binary an
    // incremental element gives that code even when its list is bad as well.
    if (incremental && Binary(out)) return _CGMW_Refuse(CGMW_ERR_INCREMENTAL);
    // An empty list is accepted and yields an element without points.
    if (list == nullptr || list->count < 0 || (list->count > 0 && list->points == nullptr))
        return _CGMW_Refuse();
    return _CGMW_Points(element, list->points, list->count);
}

// Each vertex is a point followed by its edge flag, so the shared point path cannot be used. The
// checks come in the same order as for point lists: element, encoding, list, then contents.
static int _CGMW_PolygonSetBody(int element, const CgmPolygonSetList* list) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (element != CGM_ELEM_POLYGONSET && element != CGM_ELEM_INCRPOLYGONSET) return _CGMW_Refuse();
    if (element == CGM_ELEM_INCRPOLYGONSET && Binary(out)) return _CGMW_Refuse(CGMW_ERR_INCREMENTAL);
    if (list == nullptr || list->count < 0 || (list->count > 0 && list->vertices == nullptr))
        return _CGMW_Refuse();
    // All flags are examined before anything is framed, so one bad flag at the end does not cut an
    // element off halfway.
    for (int32_t i = 0; i < list->count; ++i)
        if (list->vertices[i].edgeFlag < 0 || list->vertices[i].edgeFlag >= CgmEnumEdgeFlag.count)
            return _CGMW_Refuse();
    CgmOutElement e;
    // With 4-byte points and 2-byte flags, three vertices declare 3 * (4 + 2) = 18 bytes.
    if (_CGMW_Begin(e, element, list->count * (PointSize() + Size(CGM_DT_ENUM))) != 0) return 1;
    for (int32_t i = 0; i < list->count; ++i) {
        if (CGMW_PutPoint(&e, list->vertices[i].point) != 0) return 1;
        if (CGMW_PutEnum(&e, CgmEnumEdgeFlag, list->vertices[i].edgeFlag) != 0) return 1;
    }
    return CGMW_EndElement(&e);
}

// The radius is a VDC value like the coordinates and must be held in the member that matches the
// current VDC type.
static int _CGMW_CircleBody(const CgmCircleParams* params) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (params == nullptr) return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, CGM_ELEM_CIRCLE, PointSize() + CGMW_VdcSize()) != 0) return 1;
    if (CGMW_PutPoint(&e, params->centre) != 0) return 1;
    if (CGMW_PutVdc(&e, out->state.vdcType, params->radius) != 0) return 1;
    return CGMW_EndElement(&e);
}

// ARCCTR and ARCCTRCLOSE.
static int _CGMW_ArcCtr(int element, const CgmArcCtrParams* params, bool close) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (params == nullptr) return _CGMW_Refuse();
    // The close type is looked at only when it will be written, so callers of the open arc may
    // leave it unset.
    if (close && (params->closeType < 0 || params->closeType >= CgmEnumCloseType.count))
        return _CGMW_Refuse();
    CgmOutElement e;
    // The brackets around the conditional matter: without them the sum would become its condition.
    // With 2-byte VDCs and 2-byte flags the length is 12 + 2 = 14 for the open arc and 16 for the
    // closed one.
    const long length = 3 * PointSize() + CGMW_VdcSize() + (close ? Size(CGM_DT_ENUM) : 0);
    if (_CGMW_Begin(e, element, length) != 0) return 1;
    // The chain stops at the first failing encoder, which keeps the order centre, start, end and
    // writes nothing after a failure.
    if (CGMW_PutPoint(&e, params->centre) != 0 || CGMW_PutPoint(&e, params->start) != 0 ||
        CGMW_PutPoint(&e, params->end) != 0)
        return 1;
    if (CGMW_PutVdc(&e, out->state.vdcType, params->radius) != 0) return 1;
    if (close && CGMW_PutEnum(&e, CgmEnumCloseType, params->closeType) != 0) return 1;
    return CGMW_EndElement(&e);
}

// The close type in the record is ignored.
static int _CGMW_ArcCtrBody(const CgmArcCtrParams* params) {
    return _CGMW_ArcCtr(CGM_ELEM_ARCCTR, params, false);
}

static int _CGMW_ArcCtrCloseBody(const CgmArcCtrParams* params) {
    return _CGMW_ArcCtr(CGM_ELEM_ARCCTRCLOSE, params, true);
}

// ELLIPSE (three points), ELLIPARC (five) and ELLIPARCCLOSE (five and the close type).
static int _CGMW_Ellipse(int element, const CgmEllipArcParams* params, int points, bool close) {
    if (_CGMW_File() == nullptr) return 1;
    if (params == nullptr) return _CGMW_Refuse();
    if (close && (params->closeType < 0 || params->closeType >= CgmEnumCloseType.count))
        return _CGMW_Refuse();
    // The points are laid out in writing order, so each element is a prefix of this array: an
    // ellipse takes the first three, an arc all five.
    const CgmPoint all[5] = {params->centre, params->first, params->second, params->start, params->end};
    CgmOutElement e;
    // With 4-byte points and 2-byte flags this gives 12 for an ellipse, 20 for an arc and 22 for a
    // closed arc. The count here must match the loop below.
    if (_CGMW_Begin(e, element, points * PointSize() + (close ? Size(CGM_DT_ENUM) : 0)) != 0) return 1;
    for (int i = 0; i < points; ++i)
        if (CGMW_PutPoint(&e, all[i]) != 0) return 1;
    if (close && CGMW_PutEnum(&e, CgmEnumCloseType, params->closeType) != 0) return 1;
    return CGMW_EndElement(&e);
}

// Only the centre and the first and second points are written; start, end and close type have no
// effect.
static int _CGMW_EllipseBody(const CgmEllipArcParams* params) {
    return _CGMW_Ellipse(CGM_ELEM_ELLIPSE, params, 3, false);
}

static int _CGMW_EllipArcBody(const CgmEllipArcParams* params) {
    return _CGMW_Ellipse(CGM_ELEM_ELLIPARC, params, 5, false);
}

static int _CGMW_EllipArcCloseBody(const CgmEllipArcParams* params) {
    return _CGMW_Ellipse(CGM_ELEM_ELLIPARCCLOSE, params, 5, true);
}

// The length of a text, refused (3013) in binary when longer than a binary string can be.
static bool _CGMW_TextFits(const CgmOutFile* out, const char* text, size_t* length) {
    *length = text != nullptr ? std::strlen(text) : 0;
    // The length is stored even when the answer is false. In clear text any length is accepted.
    return !Binary(out) || *length <= static_cast<size_t>(CGMW_STRING_MAX);
}

// The box is written before the position, then the final flag and the text. Width and height must
// be in the current VDC type, as they are not converted.
static int _CGMW_RestrTextBody(const CgmRestrTextParams* params) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    size_t length = 0;
    // The order of this chain matters: the null test protects the reads after it, and the last
    // test also fills in length, which is therefore valid only once the whole check has passed.
    if (params == nullptr || params->finalFlag < 0 || params->finalFlag >= CgmEnumFinalFlag.count ||
        !_CGMW_TextFits(out, params->text, &length))
        return _CGMW_Refuse();
    CgmOutElement e;
    const long size = 2 * CGMW_VdcSize() + PointSize() + Size(CGM_DT_ENUM) + CGMW_StringSize(length);
    if (_CGMW_Begin(e, CGM_ELEM_RESTRTEXT, size) != 0) return 1;
    if (CGMW_PutVdc(&e, out->state.vdcType, params->width) != 0) return 1;
    if (CGMW_PutVdc(&e, out->state.vdcType, params->height) != 0) return 1;
    if (CGMW_PutPoint(&e, params->position) != 0) return 1;
    if (CGMW_PutEnum(&e, CgmEnumFinalFlag, params->finalFlag) != 0) return 1;
    if (CGMW_PutString(&e, params->text, length) != 0) return 1;
    return CGMW_EndElement(&e);
}

// Both elements have the same layout, an integer identifier and a data string, so only the element
// code differs.
static int _CGMW_ApplDataBody(int element, const CgmApplDataParams* params) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    size_t length = 0;
    // As in the restricted text body, the last test also sets the length used below, after the
    // null test has made the record readable.
    if ((element != CGM_ELEM_ESCAPE && element != CGM_ELEM_APPLDATA) || params == nullptr ||
        !_CGMW_TextFits(out, params->data, &length))
        return _CGMW_Refuse();
    CgmOutElement e;
    if (_CGMW_Begin(e, element, Size(CGM_DT_INTEGER) + CGMW_StringSize(length)) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, params->identifier) != 0) return 1;
    if (CGMW_PutString(&e, params->data, length) != 0) return 1;
    return CGMW_EndElement(&e);
}

// ---------------------------------------------------------------------------------------------
// Lists and application structures

static int _CGMW_FontListBody(const CgmStringList* list) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    // A list without entries has its own error code, apart from the general parameter error.
    if (list == nullptr || list->count <= 0 || list->strings == nullptr)
        return _CGMW_Refuse(CGMW_ERR_EMPTY_LIST);
    long length = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        size_t n = 0;
        // One name that does not fit refuses the whole list, and this happens before the element
        // is framed.
        if (!_CGMW_TextFits(out, list->strings[i], &n)) return _CGMW_Refuse();
        length += CGMW_StringSize(n);
    }
    CgmOutElement e;
    if (_CGMW_Begin(e, CGM_ELEM_FONTLIST, length) != 0) return 1;
    for (int32_t i = 0; i < list->count; ++i) {
        const char* text = list->strings[i];
        // A null entry is written as an empty string, just as the first pass counted it. The two
        // passes must treat each entry alike or the declared length would be wrong.
        if (CGMW_PutString(&e, text, text != nullptr ? std::strlen(text) : 0) != 0) return 1;
    }
    return CGMW_EndElement(&e);
}

// In binary the list becomes a count and pairs of class and id; in clear text it becomes one
// string of keywords.
static int _CGMW_MfElemListBody(const CgmElementList* list) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    if (list == nullptr || list->count <= 0 || list->elements == nullptr)
        return _CGMW_Refuse(CGMW_ERR_EMPTY_LIST);
    int32_t written = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        const int32_t element = list->elements[i];
        // The elements are used as positions in the element table below, so this test is also what
        // keeps those reads within the table.
        if (element < 0 || element >= CGM_ELEMENT_COUNT) return _CGMW_Refuse();
        // Counts the entries that binary will write; clear text makes no use of the number.
        if (element != CGM_ELEM_ENDMFDEFAULTS) ++written;
    }
    const CgmElementRow* table = CGMW_ElementTable();
    CgmOutElement e;
    if (Binary(out)) {
        // The defaults replacement is one element in binary: ENDMFDEFAULTS has no entry.
        if (written == 0) return _CGMW_Refuse(CGMW_ERR_EMPTY_LIST);
        // Each entry takes two index values. A list of three with one ENDMFDEFAULTS has written =
        // 2, so the length is one integer and four index values.
        if (_CGMW_Begin(e, CGM_ELEM_MFELEMLIST, Size(CGM_DT_INTEGER) + 2L * written * Size(CGM_DT_INDEX)) != 0)
            return 1;
        // The number announced is that of the pairs that follow, not list->count, which may
        // include the skipped entry.
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, written) != 0) return 1;
        for (int32_t i = 0; i < list->count; ++i) {
            const CgmElementRow& row = table[list->elements[i]];
            // This skip has to apply the same condition as the counting loop above, or the count,
            // the length and the pairs would disagree.
            if (list->elements[i] == CGM_ELEM_ENDMFDEFAULTS) continue;
            if (CGMW_PutInteger(&e, CGM_DT_INDEX, row.elementClass) != 0) return 1;
            if (CGMW_PutInteger(&e, CGM_DT_INDEX, row.elementId) != 0) return 1;
        }
        return CGMW_EndElement(&e);
    }
    // Clear text: one quoted string of keywords, each a token so that long lists wrap.
    if (_CGMW_Begin(e, CGM_ELEM_MFELEMLIST, 0) != 0) return 1;
    // Here ENDMFDEFAULTS is kept, since it is an element of its own in clear text.
    for (int32_t i = 0; i < list->count; ++i) {
        const CgmElementRow& row = table[list->elements[i]];
        std::string token;
        // The quotes are joined to the first and last keywords and are not tokens themselves.
        // Three keywords give three tokens, the first opening and the last closing the string; a
        // single keyword carries both.
        if (i == 0) token.push_back('"');
        // The length comes from the table row, so the keyword is not scanned for its end.
        token.append(row.keyword, static_cast<size_t>(row.length));
        if (i == list->count - 1) token.push_back('"');
        if (CGMW_PutToken(&e, token.data(), token.size(), token.size() + 1) != 0) return 1;
    }
    return CGMW_EndElement(&e);
}

// Writes identifier, type and inheritance. Both strings are measured inside the check, and null
// counts as empty for either.
static int _CGMW_BegApsBody(const CgmBegApsParams* params) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    size_t idLength = 0;
    size_t typeLength = 0;
    // Both lengths are set by the last two tests, so they may be used only after the whole
    // condition has been found false.
    if (params == nullptr || params->inheritance < 0 || params->inheritance >= CgmEnumInheritance.count ||
        !_CGMW_TextFits(out, params->identifier, &idLength) || !_CGMW_TextFits(out, params->type, &typeLength))
        return _CGMW_Refuse();
    CgmOutElement e;
    const long length = CGMW_StringSize(idLength) + CGMW_StringSize(typeLength) + Size(CGM_DT_ENUM);
    if (_CGMW_Begin(e, CGM_ELEM_BEGAPS, length) != 0) return 1;
    if (CGMW_PutString(&e, params->identifier, idLength) != 0) return 1;
    if (CGMW_PutString(&e, params->type, typeLength) != 0) return 1;
    if (CGMW_PutEnum(&e, CgmEnumInheritance, params->inheritance) != 0) return 1;
    return CGMW_EndElement(&e);
}

// The type string is followed by a structured data record, whose size has to be known before the
// element is framed.
static int _CGMW_ApsAttrBody(const CgmApsAttrParams* params) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    size_t length = 0;
    if (params == nullptr || params->sdr == nullptr || !_CGMW_TextFits(out, params->type, &length))
        return _CGMW_Refuse();
    // A negative answer means the record could not be measured. Adding it to the length would
    // declare too few bytes, so it is handled before framing.
    const long sdrLength = CGMW_SdrLength(params->sdr);
    // The code already set by the failed call is passed on, which tells more than the general
    // parameter error would.
    if (sdrLength < 0) return CGMW_FailElement(LastErrorCode);
    CgmOutElement e;
    if (_CGMW_Begin(e, CGM_ELEM_APSATTR, CGMW_StringSize(length) + sdrLength) != 0) return 1;
    if (CGMW_PutString(&e, params->type, length) != 0) return 1;
    // This must write exactly the number of bytes that CGMW_SdrLength gave, since that is what was
    // declared.
    if (CGMW_PutSdr(&e, params->sdr) != 0) return 1;
    return CGMW_EndElement(&e);
}

// The layout is fixed: position, two directions, four counts, two cell sizes, four further
// integers. Only the two directions are checked against a list here.
static int _CGMW_BegTileArrayBody(const CgmTileArrayParams* params) {
    if (_CGMW_File() == nullptr) return 1;
    if (params == nullptr || params->cellPath < 0 || params->cellPath >= CgmEnumCellPath.count ||
        params->lineProgression < 0 || params->lineProgression >= CgmEnumLineProgression.count)
        return _CGMW_Refuse();
    CgmOutElement e;
    // The 8 integers are the two groups of four written by the loops below; adding a parameter to
    // either group means changing this number too.
    const long length = PointSize() + 2 * Size(CGM_DT_ENUM) + 8 * Size(CGM_DT_INTEGER) +
                        2 * CGMW_RealSize(CGM_REAL_CURRENT);
    if (_CGMW_Begin(e, CGM_ELEM_BEGTILEARRAY, length) != 0) return 1;
    if (CGMW_PutPoint(&e, params->position) != 0) return 1;
    if (CGMW_PutEnum(&e, CgmEnumCellPath, params->cellPath) != 0) return 1;
    if (CGMW_PutEnum(&e, CgmEnumLineProgression, params->lineProgression) != 0) return 1;
    // The array sets the writing order, so its entries must not be rearranged.
    const int32_t counts[4] = {params->tilesPath, params->tilesLine, params->cellsPerTilePath,
                               params->cellsPerTileLine};
    for (const int32_t n : counts)
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, n) != 0) return 1;
    // The two reals stand between the groups of integers, which is why the integers are not
    // written in one loop.
    if (CGMW_PutReal(&e, CGM_REAL_CURRENT, params->cellSizePath) != 0) return 1;
    if (CGMW_PutReal(&e, CGM_REAL_CURRENT, params->cellSizeLine) != 0) return 1;
    const int32_t offsets[4] = {params->offsetPath, params->offsetLine, params->cellsPath, params->cellsLine};
    for (const int32_t n : offsets)
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, n) != 0) return 1;
    return CGMW_EndElement(&e);
}

// ---------------------------------------------------------------------------------------------
// Public entry points: each element is checked in full before any byte of it is written.

int CGMW_NoParamElement(int element) {
    // The body is handed over as a callable, so CGMW_Checked controls how it is run. A body must
    // therefore stay repeatable: a lasting change to the file's state belongs behind
    // CGMW_Writing(), as in the precision and mode bodies.
    return CGMW_Checked([&] { return _CGMW_NoParamElementBody(element); });
}

int CGMW_StringElement(int element, const char* text) {
    return CGMW_Checked([&] { return _CGMW_StringElementBody(element, text); });
}

int CGMW_IntegerElement(int element, int64_t value) {
    return CGMW_Checked([&] { return _CGMW_IntegerElementBody(element, value); });
}

// The second value matters in clear text only. The new precision applies to elements written after
// this one.
int CGMW_IntegerPrec(int element, int64_t first, int64_t second) {
    return CGMW_Checked([&] { return _CGMW_IntegerPrecBody(element, first, second); });
}

int CGMW_IndexPrec(int64_t first, int64_t second) {
    return CGMW_Checked([&] { return _CGMW_IndexPrecBody(first, second); });
}

// What the three arguments mean depends on the file's encoding, so a caller has to know it before
// choosing the values.
int CGMW_RealPrec(int element, double first, double second, int third) {
    return CGMW_Checked([&] { return _CGMW_RealPrecBody(element, first, second, third); });
}

// Values for later elements, such as heights and radii, must be supplied in the form selected
// here.
int CGMW_VdcType(int value) {
    return CGMW_Checked([&] { return _CGMW_VdcTypeBody(value); });
}

// Should come before the colours or widths it governs, as these are encoded by the mode stored at
// the time they are written.
int CGMW_ModeElement(int element, int value) {
    return CGMW_Checked([&] { return _CGMW_ModeElementBody(element, value); });
}

int CGMW_OnOffElement(int element, int value) {
    return CGMW_Checked([&] { return _CGMW_OnOffElementBody(element, value); });
}

int CGMW_IntStyle(int value) {
    return CGMW_Checked([&] { return _CGMW_IntStyleBody(value); });
}

int CGMW_TextPrec(int value) {
    return CGMW_Checked([&] { return _CGMW_TextPrecBody(value); });
}

int CGMW_TextPath(int value) {
    return CGMW_Checked([&] { return _CGMW_TextPathBody(value); });
}

int CGMW_TextAlign(const CgmTextAlignParams* params) {
    return CGMW_Checked([&] { return _CGMW_TextAlignBody(params); });
}

int CGMW_ScaleMode(int mode, double factor) {
    return CGMW_Checked([&] { return _CGMW_ScaleModeBody(mode, factor); });
}

// An indexed colour in a file set to direct selection is refused, and the reverse as well, except
// for the background colour.
int CGMW_ColourElement(int element, const CgmColour* colour) {
    return CGMW_Checked([&] { return _CGMW_ColourElementBody(element, colour); });
}

int CGMW_ColrValueExt(const int32_t* smallest, const int32_t* largest) {
    return CGMW_Checked([&] { return _CGMW_ColrValueExtBody(smallest, largest); });
}

int CGMW_ColrTable(const CgmColourTable* table) {
    return CGMW_Checked([&] { return _CGMW_ColrTableBody(table); });
}

// The caller may give the value in either form, as long as the record's flag says which member
// holds it.
int CGMW_WidthElement(int element, const CgmWidthParams* params) {
    return CGMW_Checked([&] { return _CGMW_WidthElementBody(element, params); });
}

int CGMW_RealElement(int element, double value) {
    return CGMW_Checked([&] { return _CGMW_RealElementBody(element, value); });
}

int CGMW_CharHeight(const CgmVdcValue& height) {
    return CGMW_Checked([&] { return _CGMW_CharHeightBody(height); });
}

int CGMW_VectorPair(int element, const CgmPoint* vectors) {
    return CGMW_Checked([&] { return _CGMW_VectorPairBody(element, vectors); });
}

int CGMW_VdcRectangle(int element, const CgmPoint* corners) {
    return CGMW_Checked([&] { return _CGMW_VdcRectangleBody(element, corners); });
}

int CGMW_FillRefPt(const CgmPoint& point) {
    return CGMW_Checked([&] { return _CGMW_FillRefPtBody(point); });
}

int CGMW_PointList(int element, const CgmPointList* list) {
    return CGMW_Checked([&] { return _CGMW_PointListBody(element, list); });
}

int CGMW_PolyBezier(const CgmPolyBezierParams* params) {
    return CGMW_Checked([&] { return _CGMW_PolyBezierBody(params); });
}

// Writes ready-made bytes without framing and without going through CGMW_Checked. The contents are
// not interpreted, so a precision or mode element among them does not update the file's state, and
// later elements would still be encoded by the old values.
int CGMW_RawElement(const void* bytes, size_t length) {
    CgmOutFile* out = _CGMW_File();
    if (out == nullptr) return 1;
    // An empty block is refused along with a null pointer, so a successful call has written at
    // least one byte.
    if (bytes == nullptr || length == 0) return _CGMW_Refuse();
    // A binary element is whole with its pad byte: an odd length would put the next element's
    // header on an odd byte.
    if (Binary(out) && (length % 2) != 0) return _CGMW_Refuse();
    if (CGMW_PutBytes(bytes, length) != 0) return 1;
    // In clear text a line break is added so that the next element starts on a new line. Binary
    // gets no extra byte, as that would shift everything after it.
    return Binary(out) ? 0 : CGMW_PutBytes("\n", 1);
}

// The incremental set is for clear text only and gets its own error code in binary.
int CGMW_PolygonSet(int element, const CgmPolygonSetList* list) {
    return CGMW_Checked([&] { return _CGMW_PolygonSetBody(element, list); });
}

int CGMW_Circle(const CgmCircleParams* params) {
    return CGMW_Checked([&] { return _CGMW_CircleBody(params); });
}

int CGMW_ArcCtr(const CgmArcCtrParams* params) {
    return CGMW_Checked([&] { return _CGMW_ArcCtrBody(params); });
}

int CGMW_ArcCtrClose(const CgmArcCtrParams* params) {
    return CGMW_Checked([&] { return _CGMW_ArcCtrCloseBody(params); });
}

// Uses the same record as the elliptical arcs, of which only the first three points matter here.
int CGMW_Ellipse(const CgmEllipArcParams* params) {
    return CGMW_Checked([&] { return _CGMW_EllipseBody(params); });
}

int CGMW_EllipArc(const CgmEllipArcParams* params) {
    return CGMW_Checked([&] { return _CGMW_EllipArcBody(params); });
}

int CGMW_EllipArcClose(const CgmEllipArcParams* params) {
    return CGMW_Checked([&] { return _CGMW_EllipArcCloseBody(params); });
}

int CGMW_RestrText(const CgmRestrTextParams* params) {
    return CGMW_Checked([&] { return _CGMW_RestrTextBody(params); });
}

int CGMW_ApplData(int element, const CgmApplDataParams* params) {
    return CGMW_Checked([&] { return _CGMW_ApplDataBody(element, params); });
}

// An empty or null list is an error, unlike an empty colour table or point list.
int CGMW_FontList(const CgmStringList* list) {
    return CGMW_Checked([&] { return _CGMW_FontListBody(list); });
}

// In binary a list that holds nothing but ENDMFDEFAULTS is refused as empty, although clear text
// accepts it.
int CGMW_MfElemList(const CgmElementList* list) {
    return CGMW_Checked([&] { return _CGMW_MfElemListBody(list); });
}

int CGMW_BegAps(const CgmBegApsParams* params) {
    return CGMW_Checked([&] { return _CGMW_BegApsBody(params); });
}

int CGMW_ApsAttr(const CgmApsAttrParams* params) {
    return CGMW_Checked([&] { return _CGMW_ApsAttrBody(params); });
}

int CGMW_BegTileArray(const CgmTileArrayParams* params) {
    return CGMW_Checked([&] { return _CGMW_BegTileArrayBody(params); });
}
