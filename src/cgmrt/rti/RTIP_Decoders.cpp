// The element decoders: each reads one element's parameters in either encoding, hands them to
// the element's callback in the fixed form of its family, moves past the element and, for the
// state elements, updates the file's decoding state after the callback.
#include <cstring>
#include <vector>

#include "cgmrt/rti/RTIP_Reader.h"

namespace {

// The parameter reading of one element, in either encoding.
struct Ctx {
    CgmElementInfo* info;   // the element
    CgmParseFile* f;        // its file
    bool text;              // clear text
    // Points into the file's buffer, so a refill makes it stale; _RTIP_Refresh sets it again
    // together with p and n.
    const char* t;          // clear text: the window, from the file's reading position
    int32_t p;              // clear text: position in the window
    int32_t n;              // clear text: characters in the window
    int32_t e;              // clear text: end flag
    // Decides which separator rule _RTIP_Sep applies; code that reads a parameter without
    // _RTIP_Sep has to clear it itself.
    bool first;             // no parameter read yet
    // Set by _RTIP_Call so that _RTIP_End does not look for a second terminator.
    bool terminated;        // clear text: the terminator has been read
};

// Needs an open current file, since its encoding is read without a test. In clear text the file's
// reading position stays where it is while c.p moves; the two are brought together in
// _RTIP_Refresh and _RTIP_End.
Ctx _RTIP_Begin(CgmElementInfo* info)
{
    Ctx c{};
    c.info = info;
    c.f = RTIP_CurrentFile();
    c.text = c.f->encoding == CGM_ENCODING_CLEAR_TEXT;
    c.first = true;
    if (c.text) {
        c.t = reinterpret_cast<const char*>(c.f->buffer + c.f->position);
        c.n = static_cast<int32_t>(RTIP_Available(c.f));
    }
    return c;
}

// Clear text: a parameter that cannot be read.
int _RTIP_Syntax()
{
    return RTIP_Fail(RTI_ERR_SYNTAX);
}

// Clear text: moves the file's reading position up to the window position and makes sure that
// the next list item is in the buffer, so that lists longer than the buffer can be read.
int _RTIP_Refresh(Ctx& c, size_t ahead = RTIP_TEXT_ITEM_AHEAD)
{
    // The used characters are given up first: with position 1,000 and p 120 the position becomes
    // 1,120 and p 0. A refill then keeps what lies behind the new position and moves it to the
    // front of the buffer, which is why t, p and n are all set again afterwards, refill or not.
    c.f->position += static_cast<size_t>(c.p);
    if (RTIP_Available(c.f) < ahead && RTIP_EnsureBytes(ahead, nullptr)) return 1;
    c.t = reinterpret_cast<const char*>(c.f->buffer + c.f->position);
    c.p = 0;
    c.n = static_cast<int32_t>(RTIP_Available(c.f));
    return 0;
}

// Clear text: the separator before a parameter: at least one after the keyword, a soft
// separator between parameters. A string may follow the keyword directly.
bool _RTIP_Sep(Ctx& c, bool isString = false)
{
    // For a string the separator is optional, so this branch answers true whatever it finds; a
    // missing string shows up when the quoted string itself is read.
    if (isString) {
        if (!RTIP_ReadSoftSeparator(c.t, &c.p, c.n, &c.e)) RTIP_SkipWhite(c.t, &c.p, c.n, &c.e);
        c.first = false;
        return true;
    }
    if (c.first) {
        c.first = false;
        return RTIP_SkipSeparators(c.t, &c.p, c.n, &c.e) == 1;
    }
    return RTIP_ReadSoftSeparator(c.t, &c.p, c.n, &c.e) == 1;
}

// The data type matters in binary alone, where it selects width and sign. In clear text the number
// is read as written, and a missing separator is as much a syntax error as a missing number.
int _RTIP_Int(Ctx& c, int32_t dataType, int32_t* v)
{
    if (!c.text) return RTIP_ReadBinaryIntegerIn(c.f, c.info, dataType, v);
    if (!_RTIP_Sep(c) || !RTIP_ReadTextInteger(c.t, &c.p, c.n, v, &c.e)) return _RTIP_Syntax();
    return 0;
}

// The precision applies to binary; the default means the file's real precision at the time of
// reading. Clear text ignores it.
int _RTIP_Real(Ctx& c, double* v, int32_t precision = CGM_REAL_CURRENT)
{
    if (!c.text) return RTIP_ReadBinaryReal(c.info, precision, v);
    if (!_RTIP_Sep(c) || !RTIP_ReadTextReal(c.t, &c.p, c.n, v, &c.e)) return _RTIP_Syntax();
    return 0;
}

// Takes the real or integer form from the caller, for _RTIP_DecodeWidth, which settles the form
// itself and hands it to the callback as well.
int _RTIP_VdcAs(Ctx& c, int32_t isReal, CgmVdcValue* v)
{
    if (!c.text) return RTIP_ReadBinaryVdcIn(c.f, c.info, isReal, v);
    if (!_RTIP_Sep(c) || !RTIP_ReadTextVdc(c.t, &c.p, c.n, isReal, v, &c.e)) return _RTIP_Syntax();
    return 0;
}

int _RTIP_Vdc(Ctx& c, CgmVdcValue* v)
{
    return _RTIP_VdcAs(c, c.f->state.vdcType == CGM_VDC_REAL, v);
}

int _RTIP_Point(Ctx& c, CgmPoint* pt)
{
    *pt = CgmPoint{};
    if (!c.text) return RTIP_ReadBinaryPointIn(c.f, c.info, pt);
    if (!_RTIP_Sep(c) || !RTIP_ReadTextPoint(c.t, &c.p, c.n, c.f->state.vdcType == CGM_VDC_REAL, pt, &c.e))
        return _RTIP_Syntax();
    return 0;
}

// Fills count points in a row from pts on, so pts may also be the first of several neighbouring
// point members of a parameter record. Stops at the first point that fails.
int _RTIP_Points(Ctx& c, CgmPoint* pts, int count)
{
    for (int i = 0; i < count; ++i)
        if (_RTIP_Point(c, &pts[i])) return 1;
    return 0;
}

int _RTIP_Colour(Ctx& c, int32_t direct, CgmColour* col)
{
    *col = CgmColour{};
    // Any nonzero mode becomes 1. Just the index or the red, green and blue values are then
    // filled; the other members stay 0 from the clearing above.
    col->direct = direct ? 1 : 0;
    if (!c.text) return RTIP_ReadBinaryColour(c.info, direct, &col->index, &col->red, &col->green, &col->blue);
    if (!_RTIP_Sep(c) || !RTIP_ReadTextColour(c.t, &c.p, c.n, direct, &col->index, &col->red, &col->green, &col->blue, &c.e))
        return _RTIP_Syntax();
    return 0;
}

int _RTIP_Enum(Ctx& c, const CgmEnumList& list, int32_t* v)
{
    // Binary takes the number as it stands, without comparing it with the list, so a decoder that
    // stores an enumeration has to check its range. In clear text a word outside the list is a
    // syntax error.
    if (!c.text) return RTIP_ReadBinaryIntegerIn(c.f, c.info, CGM_DT_ENUM, v);
    char word[RTIP_MAX_TOKEN + 1];
    if (!_RTIP_Sep(c) || !RTIP_ReadEnumWord(c.t, &c.p, c.n, word, &c.e) ||
        !RTIP_MatchEnum(word, list.rows, list.count, v))
        return _RTIP_Syntax();
    return 0;
}

// A string placed in element data.
int _RTIP_String(Ctx& c, const char** out)
{
    if (!c.text) {
        // No buffer and a capacity of 0 make the string reader reserve length + 1 bytes in element
        // data, so the result outlives this call.
        char* s = nullptr;
        if (RTIP_ReadBinaryString(c.info, &s, nullptr, 0)) return 1;
        *out = s;
        return 0;
    }
    std::vector<char> text;
    _RTIP_Sep(c, true);
    if (!RTIP_ReadQuotedString(c.t, &c.p, c.n, &text, &c.e)) return _RTIP_Syntax();
    // The vector is copied at its full size and nothing is appended, so the closing zero has to be
    // part of it already.
    char* s = static_cast<char*>(RTIP_DataReserve(text.size()));
    if (!s) return 1;
    std::memcpy(s, text.data(), text.size());
    *out = s;
    return 0;
}

// Binary: 1 while parameter bytes are left. Clear text: never asked.
int _RTIP_More(Ctx& c, int32_t* left)
{
    // Steps over empty partitions on the way, so after an answer of 1 there is at least one byte
    // in the current partition.
    return RTIP_ParametersLeft(c.info, left);
}

// Moves past the element: clear text past the terminator, binary past all parameter bytes left.
int _RTIP_End(Ctx& c)
{
    // After the callback: it may have ended the reader, and then the file is no longer there.
    if (!c.text) return RTIP_SkipParameters(c.info, nullptr);
    if (!c.terminated && !RTIP_ReadTerminator(c.t, &c.p, c.n, &c.e)) return _RTIP_Syntax();
    // The file's reading position moves here, at the very end; until then a clear-text element
    // without a refresh has changed the window position alone.
    c.f->position += static_cast<size_t>(c.p);
    c.p = 0;
    return 0;
}

// Places a copy of values in element data.
template <typename T>
T* _RTIP_Store(const std::vector<T>& values)
{
    // Callers take null for a failure even when the list is empty, so a reservation of 0 bytes has
    // to answer an address. The copy is bytewise, so T must be a plain record or pointer.
    T* at = static_cast<T*>(RTIP_DataReserve(values.size() * sizeof(T)));
    if (at && !values.empty()) std::memcpy(static_cast<void*>(at), values.data(), values.size() * sizeof(T));
    return at;
}

// ---------------------------------------------------------------------------------------------
// Callback dispatchers: one per family. No callback registered answers 1 (go on).

const CgmCallback* _RTIP_Slot(const CgmParseFile* f, const CgmElementInfo* info)
{
    // Indexes the table without a range test: info->element must be a valid element number here.
    const CgmCallback* cb = &f->callbacks[info->element];
    return cb->fn ? cb : nullptr;
}

CgmCallbackHeader _RTIP_Header(const CgmElementInfo* info)
{
    return CgmCallbackHeader{info->element, info->userData};
}

// Answer of a dispatcher whose element failed its terminator: the callback was not called.
constexpr int _RTIP_NOT_CALLED = -1000000;

// Calls the element's callback through the type of its family. In clear text the terminator
// is checked first, so that a callback never sees an element that turns out to be malformed.
template <typename Fn, typename... Args>
inline int _RTIP_Call(Ctx& c, Args... args)
{
    // On failure the error is recorded at once and the special answer tells _RTIP_Finish to stop
    // without moving on or reporting a refusal by the callback.
    if (c.text && !RTIP_ReadTerminator(c.t, &c.p, c.n, &c.e)) {
        _RTIP_Syntax();
        return _RTIP_NOT_CALLED;
    }
    // Set for binary too, where _RTIP_End does not look at it.
    c.terminated = true;
    const CgmCallback* cb = _RTIP_Slot(c.f, c.info);
    // An element without a callback is still read and checked in full, and the state elements
    // still take effect.
    if (!cb) return 1;
    const CgmCallbackHeader header = _RTIP_Header(c.info);
    // Calling through the wrong function type is undefined, so the registered function must have
    // the type that belongs to the element's kind in _RTIP_Row.
    return reinterpret_cast<Fn>(cb->fn)(&header, args...);
}

int _RTIP_CallNone(Ctx& c) { return _RTIP_Call<CgmCbNone>(c); }
int _RTIP_CallInt(Ctx& c, int32_t v) { return _RTIP_Call<CgmCbInt>(c, v); }
int _RTIP_CallIntInt(Ctx& c, int32_t a, int32_t b) { return _RTIP_Call<CgmCbIntInt>(c, a, b); }
int _RTIP_CallReal(Ctx& c, double v) { return _RTIP_Call<CgmCbReal>(c, v); }
int _RTIP_CallIntReal(Ctx& c, int32_t a, double b) { return _RTIP_Call<CgmCbIntReal>(c, a, b); }
int _RTIP_CallRealRealInt(Ctx& c, double a, double b, int32_t d) { return _RTIP_Call<CgmCbRealRealInt>(c, a, b, d); }
int _RTIP_CallText(Ctx& c, const char* s) { return _RTIP_Call<CgmCbText>(c, s); }
// The record passed is normally a local variable of the decoder, so a callback has to copy what it
// wants to keep after it returns.
int _RTIP_CallData(Ctx& c, const void* d) { return _RTIP_Call<CgmCbData>(c, d); }
int _RTIP_CallDataData(Ctx& c, const void* a, const void* b) { return _RTIP_Call<CgmCbDataData>(c, a, b); }
// The second pointer is the ownership flag of the cell data: a callback that sets it to 0 keeps
// the buffer.
int _RTIP_CallCells(Ctx& c, const void* d, int32_t* own) { return _RTIP_Call<CgmCbCells>(c, d, own); }

// The end of a decoder: move past the element, then turn the callback's answer into the result.
inline int _RTIP_Finish(Ctx& c, int answer)
{
    // The syntax error is already recorded, and the callback's answer has nothing to add to it.
    if (answer == _RTIP_NOT_CALLED) return 1;
    // Done before the answer is judged, so that even after a pause or a refusal the reading
    // position is behind the element.
    if (_RTIP_End(c)) return 1;
    if (answer >= 1) return 0;
    const int32_t element = c.info->element;
    // A pause is honoured at these three elements. The same answer at another element counts as a
    // plain refusal, like 0 or another negative number.
    const bool mayPause = element == CGM_ELEM_BEGMF || element == CGM_ELEM_BEGPIC || element == CGM_ELEM_MFDESC;
    return RTIP_Fail(answer == RTI_CALLBACK_PAUSE && mayPause ? RTI_ERR_PAUSED : RTI_ERR_CALLBACK);
}

// The precision code of a bit count, or -1.
int32_t _RTIP_CodeFromBits(int32_t bits)
{
    // A bit count outside these four gives -1, which the callers take as leaving the precision as
    // it was.
    switch (bits) {
    case 8: return CGM_PREC_8;
    case 16: return CGM_PREC_16;
    case 24: return CGM_PREC_24;
    case 32: return CGM_PREC_32;
    default: return -1;
    }
}

// The precision code of a clear-text largest value.
int32_t _RTIP_CodeFromLargest(int64_t largest)
{
    // 255 gives 8 bits, 256 and 65,535 give 16, 65,536 and 16,777,215 give 24, and anything larger
    // 32.
    if (largest < 256) return CGM_PREC_8;
    if (largest < 65536) return CGM_PREC_16;
    if (largest <= 16777215) return CGM_PREC_24;
    return CGM_PREC_32;
}

// The callers write through the result without a null test, so they may pass just the five
// elements listed here. An element newly routed to _RTIP_DecodeIntPrecision needs a case of its
// own.
int32_t* _RTIP_PrecisionField(CgmDecodingState& s, int32_t element)
{
    switch (element) {
    case CGM_ELEM_COLRPREC: return &s.colourPrecision;
    case CGM_ELEM_COLRINDEXPREC: return &s.colourIndexPrecision;
    case CGM_ELEM_INDEXPREC: return &s.indexPrecision;
    case CGM_ELEM_INTEGERPREC: return &s.integerPrecision;
    case CGM_ELEM_VDCINTEGERPREC: return &s.vdcIntegerPrecision;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Decoders.

int _RTIP_DecodeNone(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    // An element without parameters that announces some is malformed.
    if (!c.text && (info->bytesLeft != 0 || info->more)) return RTIP_Fail(RTI_ERR_PARAMETERS);
    // With no callback registered the answer is 1, so such an element passes quietly.
    return _RTIP_Finish(c, _RTIP_CallNone(c));
}

int _RTIP_DecodeText(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    const char* s = nullptr;
    // Starts at 1 so that clear text, which does not ask for bytes left, goes on to read its
    // string; there a missing string is a syntax error.
    int32_t left = 1;
    // In binary an empty parameter list stands for an empty string.
    if (!c.text && _RTIP_More(c, &left)) return 1;
    if (!left) {
        s = "";
    } else if (_RTIP_String(c, &s)) {
        return 1;
    }
    return _RTIP_Finish(c, _RTIP_CallText(c, s));
}

int _RTIP_DecodeInteger(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    const int32_t element = info->element;
    // Most elements that come here hold an index. The version and the two colour precisions are
    // plain integers, and the largest colour index has the width of a colour index, so the
    // precision set before it decides how many bytes it takes.
    int32_t dataType = CGM_DT_INDEX;
    if (element == CGM_ELEM_MFVERSION || element == CGM_ELEM_COLRPREC || element == CGM_ELEM_COLRINDEXPREC)
        dataType = CGM_DT_INTEGER;
    else if (element == CGM_ELEM_MAXCOLRINDEX)
        dataType = CGM_DT_COLOUR_INDEX;
    int32_t v = 0;
    if (_RTIP_Int(c, dataType, &v)) return 1;
    const int answer = _RTIP_CallInt(c, v);
    // A refused or malformed element returns here, before the decoding state is touched.
    if (_RTIP_Finish(c, answer)) return 1;
    if (element == CGM_ELEM_COLRPREC || element == CGM_ELEM_COLRINDEXPREC) {
        // The same precision is written in two ways: 16 bits are the number 16 in binary, but a
        // largest value such as 65,535 in clear text. Both end up as one code, and a bit count
        // without a code leaves the old precision in force.
        const int32_t code = c.text ? _RTIP_CodeFromLargest(v) : _RTIP_CodeFromBits(v);
        if (code >= 0) *_RTIP_PrecisionField(c.f->state, element) = code;
    }
    return 0;
}

const CgmEnumList& _RTIP_EnumListOf(int32_t element)
{
    switch (element) {
    case CGM_ELEM_INTSTYLE: return CgmEnumIntStyle;
    case CGM_ELEM_TEXTPATH: return CgmEnumTextPath;
    case CGM_ELEM_TEXTPREC: return CgmEnumTextPrec;
    case CGM_ELEM_CHARCODING: return CgmEnumCharCoding;
    case CGM_ELEM_VDCTYPE: return CgmEnumVdcType;
    case CGM_ELEM_COLRMODE: return CgmEnumColourMode;
    case CGM_ELEM_LINEWIDTHMODE:
    case CGM_ELEM_MARKERSIZEMODE:
    case CGM_ELEM_EDGEWIDTHMODE: return CgmEnumSpecMode;
    default: return CgmEnumOnOff;  // TRANSPARENCY, CLIP, EDGEVIS
    }
}

int _RTIP_DecodeEnum(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    const int32_t element = info->element;
    int32_t v = 0;
    if (_RTIP_Enum(c, _RTIP_EnumListOf(element), &v)) return 1;
    if (_RTIP_Finish(c, _RTIP_CallInt(c, v))) return 1;
    // Binary hands over whatever number the file holds. A value such as 7 reaches the callback but
    // does not become part of the state, where the later elements would be read by it.
    if (v == 0 || v == 1) {
        CgmDecodingState& s = c.f->state;
        if (element == CGM_ELEM_VDCTYPE) s.vdcType = v;
        if (element == CGM_ELEM_COLRMODE) s.colourMode = v;
        if (element == CGM_ELEM_LINEWIDTHMODE) s.lineWidthMode = v;
        if (element == CGM_ELEM_MARKERSIZEMODE) s.markerSizeMode = v;
        if (element == CGM_ELEM_EDGEWIDTHMODE) s.edgeWidthMode = v;
    }
    return 0;
}

int _RTIP_DecodeColour(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    // The background colour is direct whatever the colour mode; the others follow the mode in
    // force.
    const int32_t direct = info->element == CGM_ELEM_BACKCOLR ? 1 : c.f->state.colourMode;
    CgmColour col{};
    if (_RTIP_Colour(c, direct, &col)) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &col));
}

int _RTIP_DecodeWidth(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    const CgmDecodingState& s = c.f->state;
    CgmWidthParams w{};
    // Three elements share this decoder, each with a mode of its own; what is not line width or
    // marker size is taken as edge width.
    w.mode = info->element == CGM_ELEM_LINEWIDTH    ? s.lineWidthMode
             : info->element == CGM_ELEM_MARKERSIZE ? s.markerSizeMode
                                                    : s.edgeWidthMode;
    // A scaled width is a factor and therefore real even when coordinates are integers. An
    // absolute width follows the VDC type, so isReal tells the callback which member of value was
    // filled.
    w.isReal = w.mode == CGM_SPEC_SCALED ? 1 : s.vdcType;
    if (w.mode == CGM_SPEC_SCALED) {
        // A factor has the file's real precision, while an absolute width has one of the VDC
        // precisions; reading it the other way could take the wrong number of bytes.
        if (_RTIP_Real(c, &w.value.real)) return 1;
    } else if (_RTIP_VdcAs(c, w.isReal, &w.value)) {
        return 1;
    }
    return _RTIP_Finish(c, _RTIP_CallData(c, &w));
}

int _RTIP_DecodeReal(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    double v = 0.0;
    if (_RTIP_Real(c, &v)) return 1;
    return _RTIP_Finish(c, _RTIP_CallReal(c, v));
}

// The value is passed by address, unlike the plain real of _RTIP_DecodeReal, because it is an
// integer or a real depending on the VDC type.
int _RTIP_DecodeVdc(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmVdcValue v{};
    if (_RTIP_Vdc(c, &v)) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &v));
}

// Elements of a fixed number of points: FILLREFPT, the two-point elements, ELLIPSE, ELLIPARC.
int _RTIP_DecodeFixedPoints(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmEllipArcParams a{};
    // Relies on the five points of the record lying one after the other from centre on. Elements
    // with fewer points fill the front of the same record, and their callbacks see just those.
    CgmPoint* pts = &a.centre;
    // Two points is the rule for the extents, rectangles, pattern size and character orientation
    // routed here, so a new element of another size needs a line below.
    int count = 2;
    if (info->element == CGM_ELEM_FILLREFPT) count = 1;
    if (info->element == CGM_ELEM_ELLIPSE) count = 3;
    if (info->element == CGM_ELEM_ELLIPARC || info->element == CGM_ELEM_ELLIPARCCLOSE) count = 5;
    if (_RTIP_Points(c, pts, count)) return 1;
    // The close type follows the points in the element and so has to be read after them; for the
    // other elements the field stays 0.
    if (info->element == CGM_ELEM_ELLIPARCCLOSE && _RTIP_Enum(c, CgmEnumCloseType, &a.closeType)) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodeTextAlign(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmTextAlignParams a{};
    // The order of the conditions is the order of the parameters in the element, and || stops at
    // the first that fails, so these calls cannot be rearranged.
    if (_RTIP_Enum(c, CgmEnumTextAlignHoriz, &a.horizontal) || _RTIP_Enum(c, CgmEnumTextAlignVert, &a.vertical) ||
        _RTIP_Real(c, &a.contHorizontal) || _RTIP_Real(c, &a.contVertical))
        return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodeScaleMode(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    int32_t mode = 0;
    double factor = 0.0;
    // The factor is always floating point in binary: single with the 32-bit real precisions.
    const int32_t rp = c.f->state.realPrecision;
    // With fixed-point 32-bit reals in force the factor is thus read as a 4-byte float, and with
    // either 64-bit code as an 8-byte one. The callback gets a double in each case.
    const int32_t precision = (rp == CGM_REAL_FIXED32 || rp == CGM_REAL_FLOAT32) ? CGM_REAL_FLOAT32 : CGM_REAL_FLOAT64;
    if (_RTIP_Enum(c, CgmEnumScaleMode, &mode) || _RTIP_Real(c, &factor, precision)) return 1;
    return _RTIP_Finish(c, _RTIP_CallIntReal(c, mode, factor));
}

int _RTIP_DecodeIntPrecision(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    int32_t a = 0;
    int32_t b = 0;
    // Binary holds one number, the bit count. Clear text holds two, of which the second is the
    // largest value; in binary b stays 0 and is passed on like that.
    if (_RTIP_Int(c, CGM_DT_INTEGER, &a)) return 1;
    if (c.text && _RTIP_Int(c, CGM_DT_INTEGER, &b)) return 1;
    if (_RTIP_Finish(c, _RTIP_CallIntInt(c, a, b))) return 1;
    // A clear-text range of -32,768 to 32,767 gives the 16-bit code through its largest value, and
    // a binary 16 gives the same code directly.
    const int32_t code = c.text ? _RTIP_CodeFromLargest(b) : _RTIP_CodeFromBits(a);
    if (code >= 0) *_RTIP_PrecisionField(c.f->state, info->element) = code;
    return 0;
}

int _RTIP_DecodeRealPrecision(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    double a = 0.0;
    double b = 0.0;
    int32_t digits = 0;
    if (c.text) {
        if (_RTIP_Real(c, &a) || _RTIP_Real(c, &b) || _RTIP_Int(c, CGM_DT_INTEGER, &digits)) return 1;
        // The clear-text form goes to the callback without changing the state: the stored real
        // precisions are binary layouts, which the text number reader is not given.
        return _RTIP_Finish(c, _RTIP_CallRealRealInt(c, a, b, digits));
    }
    int32_t form = 0;
    int32_t width = 0;
    // The form takes the width of an enumeration and the two others that of an integer, so an
    // integer precision set earlier in the file also decides how this element is read.
    if (_RTIP_Int(c, CGM_DT_ENUM, &form) || _RTIP_Int(c, CGM_DT_INTEGER, &width) ||
        _RTIP_Int(c, CGM_DT_INTEGER, &digits))
        return 1;
    if (_RTIP_Finish(c, _RTIP_CallRealRealInt(c, form, width, digits))) return 1;
    // Four combinations are known, and in each the two numbers add up to the bits of the stored
    // value: 9 + 23 = 32, 12 + 52 = 64, 16 + 16 = 32, 32 + 32 = 64. Another combination still
    // reaches the callback but leaves the previous precision in force.
    int32_t code = -1;
    if (form == 0 && width == 9 && digits == 23) code = CGM_REAL_FLOAT32;
    if (form == 0 && width == 12 && digits == 52) code = CGM_REAL_FLOAT64;
    if (form == 1 && width == 16 && digits == 16) code = CGM_REAL_FIXED32;
    if (form == 1 && width == 32 && digits == 32) code = CGM_REAL_FIXED64;
    if (code >= 0) {
        if (info->element == CGM_ELEM_REALPREC)
            c.f->state.realPrecision = code;
        else
            c.f->state.vdcRealPrecision = code;
    }
    return 0;
}

int _RTIP_DecodeColourValueExtent(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmColour lo{};
    CgmColour hi{};
    // Both ends are read as direct colours whatever the colour mode, and reach the callback as two
    // arrays in the order red, green, blue.
    if (_RTIP_Colour(c, 1, &lo) || _RTIP_Colour(c, 1, &hi)) return 1;
    const int32_t low[3] = {lo.red, lo.green, lo.blue};
    const int32_t high[3] = {hi.red, hi.green, hi.blue};
    return _RTIP_Finish(c, _RTIP_CallDataData(c, low, high));
}

// MESSAGE, APNDTEXT: enumeration, string.
int _RTIP_DecodeFlagText(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    const bool message = info->element == CGM_ELEM_MESSAGE;
    int32_t flag = 0;
    const char* s = nullptr;
    // Both elements have the same layout and differ in the words allowed for the flag and in the
    // record handed over.
    if (_RTIP_Enum(c, message ? CgmEnumMessage : CgmEnumFinalFlag, &flag) || _RTIP_String(c, &s)) return 1;
    if (message) {
        const CgmMessageParams m{flag, s};
        return _RTIP_Finish(c, _RTIP_CallData(c, &m));
    }
    const CgmApndTextParams a{flag, s};
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

// ESCAPE, APPLDATA: integer, string.
int _RTIP_DecodeApplData(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmApplDataParams a{};
    // The string lies in element data and the record points to it; the record itself is gone once
    // the decoder returns.
    if (_RTIP_Int(c, CGM_DT_INTEGER, &a.identifier) || _RTIP_String(c, &a.data)) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodeTextElement(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmTextParams a{};
    if (_RTIP_Point(c, &a.position) || _RTIP_Enum(c, CgmEnumFinalFlag, &a.finalFlag) || _RTIP_String(c, &a.text))
        return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodeRestrText(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmRestrTextParams a{};
    // The two extents come before the position, unlike the plain text element, which starts with
    // its position.
    if (_RTIP_Vdc(c, &a.width) || _RTIP_Vdc(c, &a.height) || _RTIP_Point(c, &a.position) ||
        _RTIP_Enum(c, CgmEnumFinalFlag, &a.finalFlag) || _RTIP_String(c, &a.text))
        return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodeCircle(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmCircleParams a{};
    if (_RTIP_Point(c, &a.centre) || _RTIP_Vdc(c, &a.radius)) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodeArcCtr(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmArcCtrParams a{};
    if (_RTIP_Point(c, &a.centre) || _RTIP_Point(c, &a.start) || _RTIP_Point(c, &a.end) || _RTIP_Vdc(c, &a.radius))
        return 1;
    // The close type is present in the closing form of the arc alone; reading it for the open arc
    // would run past the element's parameters.
    if (info->element == CGM_ELEM_ARCCTRCLOSE && _RTIP_Enum(c, CgmEnumCloseType, &a.closeType)) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodeArc3Pt(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmArc3PtParams a{};
    if (_RTIP_Point(c, &a.start) || _RTIP_Point(c, &a.middle) || _RTIP_Point(c, &a.end)) return 1;
    // As with the centre arc, just the closing form carries a close type, so an open arc is
    // delivered with 0 there.
    if (info->element == CGM_ELEM_ARC3PTCLOSE && _RTIP_Enum(c, CgmEnumCloseType, &a.closeType)) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

// Clear-text list reading: the items after the keyword, each found by read (which answers 1
// when an item was read), separated by soft separators (or only by separators when
// separatorsOnly); the list ends at the first item that cannot be read.
template <typename ReadFn>
int _RTIP_TextList(Ctx& c, ReadFn read, bool separatorsOnly = false, bool needSeparator = true)
{
    if (needSeparator) {
        if (!_RTIP_Sep(c)) return _RTIP_Syntax();
    } else {
        // With needSeparator false the first item may stand directly behind the keyword, as a
        // quoted string can.
        _RTIP_Sep(c, true);
    }
    for (;;) {
        // Renews the window before every item, so a long list is limited by the file and not by
        // the buffer. The read functions must therefore use c.t, c.p and c.n afresh at each call
        // and keep no pointer into the window.
        if (_RTIP_Refresh(c)) return 1;
        const int got = read();
        // A negative answer is a failure that read has already recorded, such as element data
        // running out.
        if (got < 0) return 1;
        // No error here: the list may simply be over. If something else stands at this place, the
        // terminator test in _RTIP_Call finds it and the callback is not called.
        if (got == 0) break;
        const int sep = separatorsOnly ? RTIP_SkipSeparators(c.t, &c.p, c.n, &c.e)
                                       : RTIP_ReadSoftSeparator(c.t, &c.p, c.n, &c.e);
        if (!sep) break;
    }
    return 0;
}

// Binary: a point list over several partitions, measured first so that its points go straight
// into element data of their number, partition by partition where a partition holds whole
// points. 0 read, 1 failed, -1 when the list is to be read point by point instead (the
// measuring failed, or the bytes are no whole number of points): that reading meets any fault
// where it lies and reports it as it always did.
int _RTIP_MeasuredPointList(Ctx& c, CgmPointList* list)
{
    size_t pointBytes = 0;
    uint64_t total = 0;
    // The order of the tests matters: the point size is known to be nonzero before it divides.
    // With 16-bit VDC integers a point has 4 bytes, so 40,000 bytes are 10,000 points, while
    // 40,002 bytes give -1. Measuring puts the reading position back, so after -1 the list is
    // still unread.
    if (RTIP_BinaryPointSize(&pointBytes) || RTIP_MeasureParameters(c.info, &total) || total % pointBytes != 0)
        return -1;
    const uint64_t count = total / pointBytes;
    // The count is delivered as a 32-bit number, so a longer list cannot be handed over from here.
    if (count > static_cast<uint64_t>(INT32_MAX)) return -1;
    CgmPoint* out = static_cast<CgmPoint*>(RTIP_DataReserve(static_cast<size_t>(count) * sizeof(CgmPoint)));
    if (!out) return -1;
    size_t read = 0;
    while (read < count) {
        int32_t left = 0;
        if (_RTIP_More(c, &left)) return 1;
        if (!left) return RTIP_Fail(RTI_ERR_PARAMETERS);
        int32_t taken = 0;
        // The room left is passed along so that a partition cannot write past the points reserved.
        if (RTIP_ReadBinaryPartitionPoints(c.info, out + read, static_cast<size_t>(count) - read, &taken)) return 1;
        // 0 taken is no failure. It means that the partition has to be read by single points: its
        // coordinates are real, or its bytes are no whole number of points.
        if (taken) {
            read += static_cast<size_t>(taken);
            continue;
        }
        out[read] = CgmPoint{};
        // A point may lie across two partitions, a coordinate may not. With 4-byte points and 10
        // bytes in a partition, two points are read here, then the x of a third from the last 2
        // bytes and its y from the next partition.
        if (RTIP_ReadBinaryPoint(c.info, &out[read])) return 1;
        ++read;
    }
    // Empty partitions after the last point are stepped over before the callback, as the
    // reading point by point does.
    int32_t left = 0;
    if (_RTIP_More(c, &left)) return 1;
    // The count came from the measured bytes, so bytes still left here mean that measuring and
    // reading disagree.
    if (left) return RTIP_Fail(RTI_ERR_PARAMETERS);
    list->points = out;
    list->count = static_cast<int32_t>(count);
    return 0;
}

// POLYBEZIER: the continuity indicator (index), then the points to the end of the element.
int _RTIP_DecodePolyBezier(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmPolyBezierParams a{};
    // Must be read before the points: it belongs to the same parameter bytes, and the list runs
    // from behind it to the end of the element.
    if (_RTIP_Int(c, CGM_DT_INDEX, &a.continuity)) return 1;
    std::vector<CgmPoint> points;
    if (!c.text) {
        for (;;) {
            int32_t left = 0;
            // The element gives no point count, so the bytes left decide. A list that stops in the
            // middle of a point fails in the point reader, because no further partition follows.
            if (_RTIP_More(c, &left)) return 1;
            if (!left) break;
            CgmPoint pt{};
            if (RTIP_ReadBinaryPoint(c.info, &pt)) return 1;
            points.push_back(pt);
        }
    } else {
        // Taken once for the list, as the VDC type cannot change inside an element.
        const int32_t isReal = c.f->state.vdcType == CGM_VDC_REAL;
        if (_RTIP_TextList(c, [&]() {
                CgmPoint pt{};
                if (!RTIP_ReadTextPoint(c.t, &c.p, c.n, isReal, &pt, &c.e)) return 0;
                points.push_back(pt);
                return 1;
            }))
            return 1;
    }
    a.points.count = static_cast<int32_t>(points.size());
    // The vector dies with this function and may move while it grows, so the callback gets a copy
    // of its final state in element data.
    a.points.points = _RTIP_Store(points);
    if (!a.points.points) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodePointList(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    const int32_t e = info->element;
    CgmPointList list{};
    // The flag only tells the callback how to take the points. They are delivered as they stand in
    // the file, without adding the increments up.
    list.incremental = (e == CGM_ELEM_INCRLINE || e == CGM_ELEM_INCRDISJTLINE || e == CGM_ELEM_INCRMARKER ||
                        e == CGM_ELEM_INCRPOLYGON) ? 1 : 0;
    if (!c.text) {
        CgmPoint* inPlace = nullptr;
        // The quick way, for a list in a single partition of integer points that is or can be
        // brought whole into the input buffer. A null list with a result of 0 means that nothing
        // was read, and the slower ways below start from the same place.
        if (RTIP_ReadBinaryPointsInPlace(c.info, &inPlace, &list.count)) return 1;
        if (inPlace) {
            list.points = inPlace;
            return _RTIP_Finish(c, _RTIP_CallData(c, &list));
        }
    }
    if (!c.text) {
        // The second way, for lists over several partitions. 0 and 1 are final, while -1 leaves
        // the list unread for the loop below, which reads point by point and so reports a fault
        // where it meets it.
        const int done = _RTIP_MeasuredPointList(c, &list);
        if (done >= 0) return done ? 1 : _RTIP_Finish(c, _RTIP_CallData(c, &list));
    }
    std::vector<CgmPoint> points;
    if (!c.text) {
        for (;;) {
            int32_t left = 0;
            if (_RTIP_More(c, &left)) return 1;
            if (!left) break;
            CgmPoint pt{};
            if (RTIP_ReadBinaryPoint(c.info, &pt)) return 1;
            points.push_back(pt);
        }
    } else {
        const int32_t isReal = c.f->state.vdcType == CGM_VDC_REAL;
        if (_RTIP_TextList(c, [&]() {
                CgmPoint pt{};
                if (!RTIP_ReadTextPoint(c.t, &c.p, c.n, isReal, &pt, &c.e)) return 0;
                points.push_back(pt);
                return 1;
            }))
            return 1;
    }
    list.count = static_cast<int32_t>(points.size());
    // An empty list is delivered with a count of 0; null stands for a failed reservation alone.
    list.points = _RTIP_Store(points);
    if (!list.points) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &list));
}

int _RTIP_DecodePolygonSet(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    std::vector<CgmPolygonSetVertex> vertices;
    if (!c.text) {
        for (;;) {
            int32_t left = 0;
            if (_RTIP_More(c, &left)) return 1;
            if (!left) break;
            CgmPolygonSetVertex v{};
            // A vertex is a point followed by its edge flag, so an element that ends between the
            // two fails here and no half vertex enters the list.
            if (RTIP_ReadBinaryPoint(c.info, &v.point) || RTIP_ReadBinaryInteger(c.info, CGM_DT_ENUM, &v.edgeFlag)) return 1;
            vertices.push_back(v);
        }
    } else {
        const int32_t isReal = c.f->state.vdcType == CGM_VDC_REAL;
        if (_RTIP_TextList(c, [&]() {
                CgmPolygonSetVertex v{};
                // Point and flag are read as one item, so a vertex that lacks its flag is not
                // added, and what remains has to pass the terminator test.
                if (!RTIP_ReadPolygonSetVertex(c.t, &c.p, c.n, isReal, &v, &c.e)) return 0;
                vertices.push_back(v);
                return 1;
            }))
            return 1;
    }
    CgmPolygonSetList list{};
    list.count = static_cast<int32_t>(vertices.size());
    list.incremental = info->element == CGM_ELEM_INCRPOLYGONSET ? 1 : 0;
    // The vertices have to be in element data before the call, since the record passed on holds
    // just a pointer to them.
    list.vertices = _RTIP_Store(vertices);
    if (!list.vertices) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &list));
}

int _RTIP_DecodeGdp(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmGdpParams g{};
    std::vector<CgmPoint> points;
    if (_RTIP_Int(c, CGM_DT_INTEGER, &g.identifier)) return 1;
    if (!c.text) {
        int32_t count = 0;
        // Binary announces its number of points, because a string follows them and the end of the
        // element cannot mark the end of the list. Clear text tells the two apart by trying to
        // read a point.
        if (_RTIP_Int(c, CGM_DT_INTEGER, &count)) return 1;
        // A negative count would otherwise pass for an empty list, as the loop would not run.
        if (count < 0) return RTIP_Fail(RTI_ERR_PARAMETERS);
        for (int32_t i = 0; i < count; ++i) {
            CgmPoint pt{};
            // The vector grows with the points really read, so a huge count in a short element
            // fails at the first missing point without a large allocation.
            if (RTIP_ReadBinaryPoint(c.info, &pt)) return 1;
            points.push_back(pt);
        }
    } else {
        const int32_t isReal = c.f->state.vdcType == CGM_VDC_REAL;
        for (;;) {
            if (_RTIP_Refresh(c)) return 1;
            // Separator and point are tried on a copy of the position and accepted together. When
            // no point follows, c.p still stands before the separator, where the reading of the
            // string has to begin.
            int32_t q = c.p;
            CgmPoint pt{};
            if (!RTIP_ReadSoftSeparator(c.t, &q, c.n, &c.e) || !RTIP_ReadTextPoint(c.t, &q, c.n, isReal, &pt, &c.e)) break;
            c.p = q;
            points.push_back(pt);
        }
    }
    // Read before the points are stored, following the order of the element; both results lie in
    // element data, where a later reservation does not move an earlier one.
    if (_RTIP_String(c, &g.data)) return 1;
    g.count = static_cast<int32_t>(points.size());
    g.points = _RTIP_Store(points);
    if (!g.points) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &g));
}

int _RTIP_DecodeColourTable(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmColourTable table{};
    // Flat list of red, green and blue, three numbers for a colour, in the form in which the
    // callback gets it.
    std::vector<int32_t> rgb;
    if (_RTIP_Int(c, CGM_DT_COLOUR_INDEX, &table.start)) return 1;
    if (!c.text) {
        for (;;) {
            int32_t left = 0;
            if (_RTIP_More(c, &left)) return 1;
            if (!left) break;
            CgmColour col{};
            // The entries of a colour table are direct colours even while the colour mode of the
            // file is indexed.
            if (_RTIP_Colour(c, 1, &col)) return 1;
            rgb.insert(rgb.end(), {col.red, col.green, col.blue});
        }
    } else {
        // Between colours stand only separators and comments; a comma there is a syntax error
        // (the terminator test below then fails).
        if (!RTIP_ReadSoftSeparator(c.t, &c.p, c.n, &c.e)) return _RTIP_Syntax();
        c.first = false;
        for (;;) {
            if (_RTIP_Refresh(c)) return 1;
            int32_t r = 0, g = 0, b = 0;
            // Reads the three numbers as a unit, so rgb grows by three at a time and the division
            // below leaves no remainder.
            if (!RTIP_ReadTextRgb(c.t, &c.p, c.n, &r, &g, &b, &c.e)) break;
            rgb.insert(rgb.end(), {r, g, b});
            if (!RTIP_SkipSeparators(c.t, &c.p, c.n, &c.e)) break;
        }
    }
    // Counts colours, not numbers: 6 values are 2 colours.
    table.count = static_cast<int32_t>(rgb.size() / 3);
    table.colours = _RTIP_Store(rgb);
    if (!table.colours) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &table));
}

int _RTIP_DecodeAsf(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    std::vector<int32_t> types;
    std::vector<int32_t> values;
    if (!c.text) {
        for (;;) {
            int32_t left = 0;
            if (_RTIP_More(c, &left)) return 1;
            if (!left) break;
            int32_t type = 0, value = 0;
            // The two numbers of a pair are enumerations in binary. They go into two lists that
            // must stay equally long, since one count describes both.
            if (RTIP_ReadBinaryInteger(c.info, CGM_DT_ENUM, &type) || RTIP_ReadBinaryInteger(c.info, CGM_DT_ENUM, &value))
                return 1;
            types.push_back(type);
            values.push_back(value);
        }
    } else if (_RTIP_TextList(c, [&]() {
                   int32_t type = 0, value = 0;
                   // Nothing is added unless the whole pair was read, which keeps the two lists in
                   // step.
                   if (!RTIP_ReadAsfPair(c.t, &c.p, c.n, &type, &value, &c.e)) return 0;
                   types.push_back(type);
                   values.push_back(value);
                   return 1;
               })) {
        return 1;
    }
    CgmAsfList list{};
    list.count = static_cast<int32_t>(types.size());
    list.types = _RTIP_Store(types);
    list.values = _RTIP_Store(values);
    // Both reservations are tested together; the record needs the pair, and one list without the
    // other is useless to the callback.
    if (!list.types || !list.values) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &list));
}

// A clear-text string copied into element data.
const char* _RTIP_KeepText(const std::vector<char>& text)
{
    // Null when element data has no room; the list readers then answer -1 so that the decoder
    // fails instead of ending its list early.
    char* s = static_cast<char*>(RTIP_DataReserve(text.size()));
    if (s) std::memcpy(s, text.data(), text.size());
    return s;
}

int _RTIP_DecodeFontList(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    std::vector<const char*> strings;
    if (!c.text) {
        for (;;) {
            int32_t left = 0;
            if (_RTIP_More(c, &left)) return 1;
            if (!left) break;
            const char* s = nullptr;
            // Each string is a reservation of its own in element data, and the vector collects the
            // pointers. They stay good because a full first buffer is followed by separate blocks
            // and not by a larger copy.
            if (_RTIP_String(c, &s)) return 1;
            strings.push_back(s);
        }
    } else {
        std::vector<char> text;
        bool failed = false;
        // The vector text is used again for the next string, so each string has to be copied out
        // before the pointer is kept.
        if (_RTIP_TextList(c, [&]() {
                if (!RTIP_ReadQuotedString(c.t, &c.p, c.n, &text, &c.e)) return 0;
                const char* s = _RTIP_KeepText(text);
                if (!s) return -1;
                strings.push_back(s);
                return 1;
            }, false, false))
            failed = true;
        if (failed) return 1;
    }
    CgmStringList list{};
    list.count = static_cast<int32_t>(strings.size());
    list.strings = _RTIP_Store(strings);
    if (!list.strings) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &list));
}

int _RTIP_DecodeCharSetList(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    std::vector<int32_t> types;
    std::vector<const char*> names;
    if (!c.text) {
        for (;;) {
            int32_t left = 0;
            if (_RTIP_More(c, &left)) return 1;
            if (!left) break;
            int32_t type = 0;
            const char* s = nullptr;
            // The type comes first and its string second; the pair is entered after both were
            // read, so that one count holds for both lists.
            if (RTIP_ReadBinaryInteger(c.info, CGM_DT_ENUM, &type) || _RTIP_String(c, &s)) return 1;
            types.push_back(type);
            names.push_back(s);
        }
    } else {
        std::vector<char> text;
        if (_RTIP_TextList(c, [&]() {
                int32_t type = 0;
                if (!RTIP_ReadCharSetEntry(c.t, &c.p, c.n, &type, &text, &c.e)) return 0;
                const char* s = _RTIP_KeepText(text);
                if (!s) return -1;
                types.push_back(type);
                names.push_back(s);
                return 1;
            }))
            return 1;
    }
    CgmCharSetList list{};
    list.count = static_cast<int32_t>(types.size());
    list.types = _RTIP_Store(types);
    // Stores the pointers, not the characters, which already lie in element data.
    list.designations = _RTIP_Store(names);
    if (!list.types || !list.designations) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &list));
}

int _RTIP_DecodeElementList(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    std::vector<int32_t> elements;
    bool unknownKeyword = false;
    if (!c.text) {
        int32_t count = 0;
        if (_RTIP_Int(c, CGM_DT_INTEGER, &count)) return 1;
        // The loop is bounded by the parameter bytes and not by the announced count, so a wrong
        // count cannot lead it past the element.
        for (;;) {
            int32_t left = 0;
            if (_RTIP_More(c, &left)) return 1;
            if (!left) break;
            int32_t cls = 0, id = 0;
            if (RTIP_ReadBinaryInteger(c.info, CGM_DT_INDEX, &cls) || RTIP_ReadBinaryInteger(c.info, CGM_DT_INDEX, &id))
                return 1;
            const int32_t element = CGM_LookupBinary(cls, id);
            // In binary an unknown pair of class and id fails the element, unlike the unknown
            // keyword of clear text below.
            if (element < 0) return RTIP_Fail(RTI_ERR_UNKNOWN_ELEMENT);
            elements.push_back(element);
        }
    } else {
        std::vector<char> text;
        _RTIP_Sep(c, true);
        if (!RTIP_ReadQuotedString(c.t, &c.p, c.n, &text, &c.e)) return _RTIP_Syntax();
        // Leaves out the closing zero, so the keyword reader works on the characters alone.
        const int32_t length = static_cast<int32_t>(text.size()) - 1;
        int32_t q = 0;
        for (;;) {
            int32_t element = -1;
            int32_t end = 0;
            // The keywords stand inside one quoted string and are read with a position and end
            // flag of their own; the window position c.p is already behind that string.
            if (!RTIP_ReadKeyword(text.data(), &q, length, &element, &end)) break;
            if (element < 0) {
                // An unknown keyword ends the list; the keywords before it are delivered and
                // the parse goes on with 2012 left as the last error.
                unknownKeyword = true;
                break;
            }
            elements.push_back(element);
            RTIP_ReadSoftSeparator(text.data(), &q, length, &end);
        }
    }
    CgmElementList list{};
    list.count = static_cast<int32_t>(elements.size());
    list.elements = _RTIP_Store(elements);
    if (!list.elements) return 1;
    if (_RTIP_Finish(c, _RTIP_CallData(c, &list))) return 1;
    // Set after the callback and the terminator, so that a failure there keeps its own code. The
    // result is still 0, so the code is a notice and does not stop the parse.
    if (unknownKeyword) RTIP_SetError(RTI_ERR_UNKNOWN_ELEMENT);
    return 0;
}

int _RTIP_DecodeNoop(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    uint64_t passed = 0;
    if (!c.text) {
        // The element is passed before the callback runs, because the callback is told how much
        // was passed.
        if (RTIP_SkipParameters(info, &passed)) return 1;
    } else if (RTIP_SkipTextElement(&passed)) {
        return 1;
    }
    // The callback takes a 32-bit number, so a longer filler is reported as INT32_MAX, although
    // all of it was skipped.
    const int32_t count = passed > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(passed);
    c.text = false;  // the terminator is behind us
    const int answer = _RTIP_CallInt(c, count);
    // Does without _RTIP_Finish, which would skip a second time. A request to pause counts as a
    // refusal here.
    return answer >= 1 ? 0 : RTIP_Fail(RTI_ERR_CALLBACK);
}

int _RTIP_DecodeBegAps(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmBegApsParams a{};
    // The identifier comes before the type, and the inheritance word or number after both strings.
    if (_RTIP_String(c, &a.identifier) || _RTIP_String(c, &a.type) || _RTIP_Enum(c, CgmEnumInheritance, &a.inheritance))
        return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

// The structured data record at the current parameters; toEnd when it is the element's last.
int _RTIP_Sdr(Ctx& c, CgmSdrNode** out, int32_t toEnd)
{
    // Reserved before the record is read, so the node has its final address while it is being
    // filled.
    CgmSdrNode* node = static_cast<CgmSdrNode*>(RTIP_DataReserve(sizeof(CgmSdrNode)));
    if (!node) return 1;
    if (!c.text) {
        if (RTIP_ReadSdrRecord(c.info, nullptr, nullptr, 0, node, nullptr, toEnd)) return 1;
    } else if (RTIP_ReadSdrRecord(c.info, c.t, &c.p, c.n, node, &c.e, toEnd)) {
        return 1;
    }
    // The record reader did not go through _RTIP_Sep, so the flag is cleared here; the next
    // parameter then follows the rule for separators between parameters.
    c.first = false;
    *out = node;
    return 0;
}

// A malformed record (an unknown data type, a count past the element's end, bad syntax) loses
// its attribute, not the drawing: one message, and the parse goes on after the element.
int _RTIP_DropAttribute(Ctx& c, const char* name, const RtipMark& mark, const CgmElementInfo& start)
{
    const int32_t code = RTI_GetError();
    const bool malformed = (code >= RTI_ERR_DATA_TYPE && code <= RTI_ERR_SDR_TYPE) || code == RTI_ERR_SYNTAX;
    // Other failures, such as a lack of memory or a failed refill, are no fault of this attribute
    // and still end the parse.
    if (!malformed) return 1;
    if (!c.text) {
        // The failed reading may have stopped in a later partition. The position and the copy of
        // the element's info go back together, as they describe the same place; skipping with one
        // restored and the other not would count the wrong bytes.
        if (RTIP_Seek(&mark)) return 1;
        *c.info = start;
        if (RTIP_SkipParameters(c.info, nullptr)) return 1;
    } else if (RTIP_SkipTextElement(nullptr)) {
        return 1;
    }
    RtiFailure place{};
    // Takes the place from the start of the element, so the message names where the element lies
    // and not where the reader is after skipping.
    RTIP_PlaceOf(c.f, c.info->element, RTIP_State.elementStart, &place);
    char text[256];
    RTI_FormatFailure(&place, code, text, sizeof text);
    // The name comes from the file, so at most 100 of its characters go into the message.
    RTIP_Message("RTIP_Decoders", __LINE__, "%s; the attribute \"%.100s\" is passed over", text, name);
    // Clears the recorded failure, since the result is 0 and a later look at the last error would
    // otherwise still find it.
    RTIP_SetError(RTI_ERR_NONE);
    return 0;
}

int _RTIP_DecodeApsAttr(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmApsAttrParams a{};
    if (_RTIP_String(c, &a.type)) return 1;
    RtipMark mark{};
    // Taken after the type string, at the same place as the mark, so that the two can be restored
    // together in _RTIP_DropAttribute.
    const CgmElementInfo start = *info;
    if (!c.text && RTIP_Tell(&mark)) return 1;
    // When the record is dropped the callback is not called for this attribute, and the result
    // decides whether the parse goes on.
    if (_RTIP_Sdr(c, &a.sdr, 1)) return _RTIP_DropAttribute(c, a.type, mark, start);
    // A separator may stand between the record and the terminator; its absence is fine, so the
    // answer is not used.
    if (c.text) RTIP_ReadSoftSeparator(c.t, &c.p, c.n, &c.e);
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodeTileArray(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmTileArrayParams a{};
    // Not a parameter of the element: the mode in force is passed along so that the callback need
    // not know the decoding state.
    a.colourMode = c.f->state.colourMode;
    // A long chain in the order of the file: position, two directions, the tile and cell counts,
    // two real cell sizes, then offsets and image size. In binary a swapped pair of different
    // types would shift everything behind it.
    if (_RTIP_Point(c, &a.position) || _RTIP_Enum(c, CgmEnumCellPath, &a.cellPath) ||
        _RTIP_Enum(c, CgmEnumLineProgression, &a.lineProgression) || _RTIP_Int(c, CGM_DT_INTEGER, &a.tilesPath) ||
        _RTIP_Int(c, CGM_DT_INTEGER, &a.tilesLine) || _RTIP_Int(c, CGM_DT_INTEGER, &a.cellsPerTilePath) ||
        _RTIP_Int(c, CGM_DT_INTEGER, &a.cellsPerTileLine) || _RTIP_Real(c, &a.cellSizePath) ||
        _RTIP_Real(c, &a.cellSizeLine) || _RTIP_Int(c, CGM_DT_INTEGER, &a.offsetPath) ||
        _RTIP_Int(c, CGM_DT_INTEGER, &a.offsetLine) || _RTIP_Int(c, CGM_DT_INTEGER, &a.cellsPath) ||
        _RTIP_Int(c, CGM_DT_INTEGER, &a.cellsLine))
        return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

int _RTIP_DecodeTranspCellColour(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    CgmTranspCellColourParams a{};
    // The flag comes first and the colour is read even when the flag is off, in the form that the
    // colour mode gives.
    if (_RTIP_Enum(c, CgmEnumOnOff, &a.flag) || _RTIP_Colour(c, c.f->state.colourMode, &a.colour)) return 1;
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

// ---------------------------------------------------------------------------------------------
// Cell data: CELLARRAY, PATTABLE, TILE, BITONALTILE.

// Cell data storage: element data when it fits the room left, else a buffer of its own.
struct Cells {
    uint8_t* data = nullptr;  // the cell data
    int32_t own = 0;          // 1 when data is a buffer of its own (RTIP_Alloc)
    // Frees the buffer on every way out of a decoder, errors after the allocation included.
    // Whoever hands the buffer to somebody else has to clear own first.
    ~Cells()
    {
        if (own) RTIP_Free(data);
    }
};

int _RTIP_CellStorage(Cells& cells, uint64_t length, bool ownWhenLong)
{
    // Lengths are delivered as 32-bit numbers, so the limit also makes the casts of the callers
    // exact.
    if (length > static_cast<uint64_t>(INT32_MAX)) return RTIP_Fail(RTI_ERR_TOO_LARGE);
    const size_t room = RTIP_DATA_BUFFER_SIZE - RTIP_State.dataUsed;
    // Short data shares the element data buffer and is not to be freed singly. Data longer than
    // the room left gets a buffer that a callback can take over, which spares it a copy.
    if (!ownWhenLong || length <= room) {
        cells.data = static_cast<uint8_t*>(RTIP_DataReserve(static_cast<size_t>(length)));
        if (!cells.data) return 1;
        return 0;
    }
    cells.data = static_cast<uint8_t*>(RTIP_Alloc(static_cast<size_t>(length)));
    if (!cells.data) return RTIP_Fail(RTI_ERR_TOO_LARGE);
    // Set after the allocation has succeeded, so the destructor does not release a buffer that was
    // not obtained.
    cells.own = 1;
    return 0;
}

// Binary: all parameter bytes left, measured first so that they are copied in one pass.
int _RTIP_BinaryCells(Ctx& c, Cells& cells, int32_t* length)
{
    uint64_t total = 0;
    // Walks through the partitions and returns to the start, so nothing is used up yet and a
    // refused length costs no allocation.
    if (RTIP_MeasureParameters(c.info, &total)) return 1;
    if (_RTIP_CellStorage(cells, total, true)) return 1;
    // Joins the bytes of the partitions without the partition words and pad bytes between them,
    // which is exactly what was measured. The last pad byte is left for _RTIP_Finish.
    if (RTIP_ReadBinaryBytes(c.info, cells.data)) return 1;
    *length = static_cast<int32_t>(total);
    return 0;
}

// Bytes of data that can still be in the file from the window position on.
uint64_t _RTIP_TextLeft(const Ctx& c)
{
    // Characters left in the window plus those not yet read from the file.
    return static_cast<uint64_t>(c.n - c.p) + c.f->unread;
}

// Clear text: count values (one per cell, three when direct) of bytesPerValue bytes each,
// stored big-endian, as the binary packed form holds them.
int _RTIP_TextCells(Ctx& c, Cells& cells, uint64_t count, int32_t bytesPerValue, int32_t* length)
{
    // Every value takes at least two characters; a count the rest of the file cannot hold is
    // refused before anything is allocated.
    if (count > _RTIP_TextLeft(c) / 2 + 1) return _RTIP_Syntax();
    // The count was limited by the size of the file just above, which keeps this product small
    // enough for 64 bits.
    const uint64_t bytes = count * static_cast<uint64_t>(bytesPerValue);
    if (_RTIP_CellStorage(cells, bytes, true)) return 1;
    uint8_t* out = cells.data;
    for (uint64_t i = 0; i < count; ++i) {
        // Renewed for each value, as cell data can be far longer than the buffer.
        if (_RTIP_Refresh(c)) return 1;
        int32_t v = 0;
        if (!RTIP_ReadSoftSeparator(c.t, &c.p, c.n, &c.e) || !RTIP_ReadTextInteger(c.t, &c.p, c.n, &v, &c.e))
            return _RTIP_Syntax();
        const uint32_t u = static_cast<uint32_t>(v);
        // Writes the high byte first: 4,660 (0x1234) in 2 bytes becomes 0x12, 0x34. Higher bits
        // that do not fit are dropped, so 300 in 1 byte becomes 44.
        for (int32_t b = bytesPerValue - 1; b >= 0; --b) *out++ = static_cast<uint8_t>(u >> (8 * b));
    }
    *length = static_cast<int32_t>(bytes);
    return 0;
}

// Bits of a clear-text precision given as a largest value, with 0 meaning the default.
int32_t _RTIP_TextCellBits(int32_t largest, int32_t defaultCode)
{
    if (largest == 0) {
        // Indexed by precision code. The 24-bit code takes 32 bits, as the clear-text cells are
        // stored in 1, 2 or 4 bytes; the mask keeps the index within the table.
        static const int32_t bits[4] = {8, 16, 32, 32};
        return bits[defaultCode & 3];
    }
    // 255 gives 8 bits, 256 gives 16, and 65,536 gives 32.
    if (largest <= 255) return 8;
    if (largest <= 65535) return 16;
    return 32;
}

int32_t _RTIP_BinaryCellBits(int32_t precision, int32_t defaultCode)
{
    // Binary gives the bits directly, with 0 for the default code: codes 0, 1, 2 and 3 become 8,
    // 16, 24 and 32 bits.
    return precision == 0 ? 8 * (defaultCode + 1) : precision;
}

// Packed cell data must hold nx by ny cells; dimensions that the data cannot hold are refused.
int _RTIP_CheckCells(const Ctx& c, int32_t nx, int32_t ny, int32_t bits, int32_t direct, int32_t packed, int32_t length)
{
    // Rules out negative and zero numbers before they are cast to unsigned below, where -1 would
    // become a huge size.
    if (nx < 1 || ny < 1 || bits < 1 || bits > 32) return RTIP_Fail(c.text ? RTI_ERR_SYNTAX : RTI_ERR_PARAMETERS);
    // The length of packed data follows from the dimensions; for the other representation no
    // length is worked out, so it is accepted here.
    if (!packed) return 0;
    const uint64_t rowBits = static_cast<uint64_t>(nx) * static_cast<uint64_t>(bits) * (direct ? 3 : 1);
    // Each row fills whole bytes. 10 by 4 indexed cells of 1 bit need 10 bits, so 2 bytes a row
    // and 8 bytes in all; with direct colour a row has 30 bits, so 4 bytes and 16 in all. More
    // data than needed is accepted.
    const uint64_t need = static_cast<uint64_t>(ny) * ((rowBits + 7) / 8);
    if (need > static_cast<uint64_t>(length)) return RTIP_Fail(c.text ? RTI_ERR_SYNTAX : RTI_ERR_PARAMETERS);
    return 0;
}

int _RTIP_DecodeCellArray(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    const CgmDecodingState& s = c.f->state;
    CgmCellArrayParams a{};
    a.colourMode = s.colourMode;
    a.integerPrecision = s.integerPrecision;
    // A cell holds a colour or a colour index, so the precision that stands in for a 0 depends on
    // the mode.
    const int32_t defaultCode = a.colourMode ? s.colourPrecision : s.colourIndexPrecision;
    // The three corner points are written from a.p on, so the record must hold them side by side.
    if (_RTIP_Points(c, &a.p, 3) || _RTIP_Int(c, CGM_DT_INTEGER, &a.nx) || _RTIP_Int(c, CGM_DT_INTEGER, &a.ny) ||
        _RTIP_Int(c, CGM_DT_INTEGER, &a.precision))
        return 1;
    Cells cells;
    if (!c.text) {
        if (_RTIP_Int(c, CGM_DT_ENUM, &a.representation)) return 1;
        // Has to come before the check of the dimensions, which needs real bit counts and would
        // refuse a 0.
        a.precision = _RTIP_BinaryCellBits(a.precision, defaultCode);
        if (_RTIP_BinaryCells(c, cells, &a.dataLength)) return 1;
        a.rowAlignment = a.precision <= 16 ? 1 : 3;
    } else {
        a.precision = _RTIP_TextCellBits(a.precision, defaultCode);
        // The clear-text reader writes its values in packed form, whatever the file's layout
        // looked like.
        a.representation = 1;
        if (a.nx < 1 || a.ny < 1) return _RTIP_Syntax();
        // Both factors are at least 1 here and below 2^31, so even three times their product fits
        // into 64 bits.
        const uint64_t count = static_cast<uint64_t>(a.nx) * static_cast<uint64_t>(a.ny) * (a.colourMode ? 3 : 1);
        if (_RTIP_TextCells(c, cells, count, a.precision / 8, &a.dataLength)) return 1;
        // The bytes of a value less one: 0 for 8 bits, 1 for 16 and 3 for 32.
        a.rowAlignment = a.precision == 8 ? 0 : a.precision == 16 ? 1 : 3;
    }
    if (_RTIP_CheckCells(c, a.nx, a.ny, a.precision, a.colourMode, a.representation == 1, a.dataLength)) return 1;
    a.data = cells.data;
    // The callback gets a copy of the flag, so its answer can be compared with what the decoder
    // really owns.
    int32_t own = cells.own;
    const int answer = _RTIP_CallCells(c, &a, &own);
    // A callback that cleared the flag has taken the buffer over.
    if (cells.own && !own) cells.own = 0;
    return _RTIP_Finish(c, answer);
}

int _RTIP_DecodePatTable(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    const CgmDecodingState& s = c.f->state;
    CgmPatTableParams a{};
    a.colourMode = s.colourMode;
    if (_RTIP_Int(c, CGM_DT_INDEX, &a.index) || _RTIP_Int(c, CGM_DT_INTEGER, &a.nx) ||
        _RTIP_Int(c, CGM_DT_INTEGER, &a.ny) || _RTIP_Int(c, CGM_DT_INTEGER, &a.precision))
        return 1;
    Cells cells;
    if (!c.text) {
        a.precision = _RTIP_BinaryCellBits(a.precision, s.colourPrecision);
        // The pattern element has no representation parameter; all bytes left are its packed
        // cells.
        if (_RTIP_BinaryCells(c, cells, &a.dataLength)) return 1;
    } else {
        a.precision = _RTIP_TextCellBits(a.precision, s.colourPrecision);
        // Tested before the multiplication, where a negative number cast to unsigned would give a
        // meaningless count.
        if (a.nx < 1 || a.ny < 1) return _RTIP_Syntax();
        const uint64_t count = static_cast<uint64_t>(a.nx) * static_cast<uint64_t>(a.ny) * (a.colourMode ? 3 : 1);
        if (_RTIP_TextCells(c, cells, count, a.precision / 8, &a.dataLength)) return 1;
    }
    if (_RTIP_CheckCells(c, a.nx, a.ny, a.precision, a.colourMode, 1, a.dataLength)) return 1;
    a.data = cells.data;
    // Unlike the cell array, this callback gets no ownership flag. A buffer of its own is freed
    // when the decoder returns, so the callback has to copy the cells that it wants to keep.
    return _RTIP_Finish(c, _RTIP_CallData(c, &a));
}

// Clear text: the hexadecimal cell data of a tile up to the terminator, decoded into bytes.
int _RTIP_TextHexCells(Ctx& c, Cells& cells, int32_t* length)
{
    int64_t bytes = 0;
    // The digits are gone through twice, first to learn the size and then to decode into storage
    // of exactly that size.
    if (!RTIP_CountHexBytes(c.t, &c.p, c.n, &bytes, &c.e)) return _RTIP_Syntax();
    if (_RTIP_CellStorage(cells, static_cast<uint64_t>(bytes), true)) return 1;
    if (!RTIP_ReadHexBytes(c.t, &c.p, c.n, cells.data, &c.e)) return _RTIP_Syntax();
    *length = static_cast<int32_t>(bytes);
    return 0;
}

int _RTIP_DecodeTile(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    const CgmDecodingState& s = c.f->state;
    const bool bitonal = info->element == CGM_ELEM_BITONALTILE;
    // Both records are prepared, but one of them is filled and delivered, depending on the
    // element.
    CgmTileParams t{};
    CgmBitonalTileParams b{};
    t.colourMode = b.colourMode = s.colourMode;
    // Asks for a full buffer from the start of the element, because this decoder does not renew
    // the window between the record and the hexadecimal data. A clear-text file that holds less is
    // no error at this point.
    if (c.text && _RTIP_Refresh(c, RTIP_INPUT_BUFFER_SIZE)) return 1;
    int32_t compression = 0, padding = 0;
    if (_RTIP_Int(c, CGM_DT_INDEX, &compression) || _RTIP_Int(c, CGM_DT_INTEGER, &padding)) return 1;
    if (bitonal) {
        // Background first, then foreground. The bitonal tile has these two colours in the place
        // where the other has its cell precision.
        if (_RTIP_Colour(c, s.colourMode, &b.background) || _RTIP_Colour(c, s.colourMode, &b.foreground)) return 1;
    } else {
        if (_RTIP_Int(c, CGM_DT_INTEGER, &t.precision)) return 1;
        t.precision = c.text ? _RTIP_TextCellBits(t.precision, s.colourPrecision)
                             : _RTIP_BinaryCellBits(t.precision, s.colourPrecision);
    }
    CgmSdrNode* sdr = nullptr;
    // Not the last parameter: the cell data follows, so the record reader must not take the rest
    // of the element as its own.
    if (_RTIP_Sdr(c, &sdr, 0)) return 1;
    Cells cells;
    int32_t length = 0;
    if (!c.text) {
        if (_RTIP_BinaryCells(c, cells, &length)) return 1;
    } else if (_RTIP_TextHexCells(c, cells, &length)) {
        return 1;
    }
    int32_t own = cells.own;
    int answer = 0;
    if (bitonal) {
        b.compression = compression;
        b.rowPadding = padding;
        b.sdr = sdr;
        b.dataLength = length;
        b.data = cells.data;
        answer = _RTIP_CallCells(c, &b, &own);
    } else {
        t.compression = compression;
        t.rowPadding = padding;
        t.sdr = sdr;
        t.dataLength = length;
        t.data = cells.data;
        // Tells the callback in the record as well whether the data is a buffer that it may take
        // over; the bitonal record is not given this here.
        t.ownBuffer = cells.own;
        answer = _RTIP_CallCells(c, &t, &own);
    }
    // As for the cell array: a buffer that the callback kept must not be freed by the destructor
    // of cells.
    if (cells.own && !own) cells.own = 0;
    return _RTIP_Finish(c, answer);
}

// ---------------------------------------------------------------------------------------------
// BEGMFDEFAULTS: in binary the default elements are its parameter data.

int _RTIP_DecodeDefaults(CgmElementInfo* info)
{
    Ctx c = _RTIP_Begin(info);
    // In clear text the default elements follow as elements of their own, and so does the closing
    // one, so this element ends like any other without parameters.
    if (c.text) return _RTIP_Finish(c, _RTIP_CallNone(c));
    // Called without _RTIP_Finish, which would skip the parameter bytes and with them the very
    // elements that are to be read.
    if (_RTIP_CallNone(c) < 1) return RTIP_Fail(RTI_ERR_CALLBACK);
    for (;;) {
        int32_t left = 0;
        if (RTIP_ParametersLeft(info, &left)) return 1;
        if (!left) break;
        RtipMark before{};
        RtipMark after{};
        // The inner elements are read from the file as usual and do not count down the outer
        // element's bytes, so the loop measures them by the marks before and after.
        if (RTIP_Tell(&before)) return 1;
        int32_t element = -1, length = 0, more = 0;
        if (RTIP_ReadBinaryHeader(1, &element, &length, &more)) return 1;
        // A replacement inside a replacement would let a file nest without bound.
        if (element == CGM_ELEM_BEGMFDEFAULTS) return RTIP_Fail(RTI_ERR_PARAMETERS);
        if (RTIP_DispatchElement(element, length, more, info->userData)) {
            // A parse cannot resume in the middle of the replacement: a pause asked for by one of
            // its elements stops the parse like any other refusal.
            if (RTI_GetError() == RTI_ERR_PAUSED) RTIP_SetError(RTI_ERR_CALLBACK);
            return 1;
        }
        if (RTIP_Tell(&after)) return 1;
        // Header, parameters and pad bytes together: a 2-byte header with 2 parameter bytes uses
        // up 4 bytes of the partition.
        const uint64_t consumed = after.offset - before.offset;
        // An inner element that reached past the outer partition would make bytesLeft negative and
        // the next header would be read from the wrong place.
        if (consumed > static_cast<uint64_t>(info->bytesLeft)) return RTIP_Fail(RTI_ERR_PARAMETERS);
        info->bytesLeft -= static_cast<int32_t>(consumed);
    }
    // No parameter bytes are left by now; this takes the pad byte that follows an odd length.
    if (RTIP_SkipParameters(info, nullptr)) return 1;
    CgmElementInfo end = *info;
    // Binary has no closing element here, so the end is reported from a copy of the info with the
    // closing number, and callbacks see the same pair in both encodings.
    end.element = CGM_ELEM_ENDMFDEFAULTS;
    Ctx closing = c;
    closing.info = &end;
    if (_RTIP_CallNone(closing) < 1) return RTIP_Fail(RTI_ERR_CALLBACK);
    return 0;
}

// The decoder and callback family of every element number.
struct DecoderRow {
    // Null also for element numbers that exist but have no case in _RTIP_Row.
    RtipDecoder decoder;  // null: no decoder, the element is skipped
    int32_t kind;         // CgmCallbackKind of its callback
};

// Keeps decoder and callback kind side by side because they have to agree: the decoder casts the
// registered function to the type of that kind. A change to a decoder's _RTIP_Call function needs
// the matching change here.
DecoderRow _RTIP_Row(int32_t element)
{
    using E = CgmElementNumber;
    switch (element) {
    case E::CGM_ELEM_LINE: case E::CGM_ELEM_POLYGON: case E::CGM_ELEM_INCRLINE: case E::CGM_ELEM_DISJTLINE:
    case E::CGM_ELEM_INCRDISJTLINE: case E::CGM_ELEM_MARKER: case E::CGM_ELEM_INCRMARKER: case E::CGM_ELEM_INCRPOLYGON:
        return {_RTIP_DecodePointList, CGM_CB_DATA};
    case E::CGM_ELEM_POLYBEZIER: return {_RTIP_DecodePolyBezier, CGM_CB_DATA};
    case E::CGM_ELEM_TEXT: return {_RTIP_DecodeTextElement, CGM_CB_DATA};
    case E::CGM_ELEM_RESTRTEXT: return {_RTIP_DecodeRestrText, CGM_CB_DATA};
    case E::CGM_ELEM_APNDTEXT: case E::CGM_ELEM_MESSAGE: return {_RTIP_DecodeFlagText, CGM_CB_DATA};
    case E::CGM_ELEM_ELLIPSE: case E::CGM_ELEM_ELLIPARC: case E::CGM_ELEM_ELLIPARCCLOSE: case E::CGM_ELEM_CHARORI:
    case E::CGM_ELEM_PATSIZE: case E::CGM_ELEM_FILLREFPT: case E::CGM_ELEM_VDCEXT: case E::CGM_ELEM_CLIPRECT:
    case E::CGM_ELEM_RECT:
        return {_RTIP_DecodeFixedPoints, CGM_CB_DATA};
    case E::CGM_ELEM_LINETYPE: case E::CGM_ELEM_LINEINDEX: case E::CGM_ELEM_MARKERINDEX: case E::CGM_ELEM_MARKERTYPE:
    case E::CGM_ELEM_TEXTINDEX: case E::CGM_ELEM_TEXTFONTINDEX: case E::CGM_ELEM_CHARSETINDEX:
    case E::CGM_ELEM_ALTCHARSETINDEX: case E::CGM_ELEM_FILLINDEX: case E::CGM_ELEM_HATCHINDEX: case E::CGM_ELEM_PATINDEX:
    case E::CGM_ELEM_EDGEINDEX: case E::CGM_ELEM_EDGETYPE: case E::CGM_ELEM_MFVERSION: case E::CGM_ELEM_COLRPREC:
    case E::CGM_ELEM_COLRINDEXPREC: case E::CGM_ELEM_MAXCOLRINDEX: case E::CGM_ELEM_RESTRTEXTTYPE:
        return {_RTIP_DecodeInteger, CGM_CB_INT};
    case E::CGM_ELEM_INTSTYLE: case E::CGM_ELEM_TEXTPATH: case E::CGM_ELEM_TEXTPREC: case E::CGM_ELEM_TRANSPARENCY:
    case E::CGM_ELEM_CLIP: case E::CGM_ELEM_EDGEVIS: case E::CGM_ELEM_CHARCODING: case E::CGM_ELEM_VDCTYPE:
    case E::CGM_ELEM_COLRMODE: case E::CGM_ELEM_LINEWIDTHMODE: case E::CGM_ELEM_MARKERSIZEMODE:
    case E::CGM_ELEM_EDGEWIDTHMODE:
        return {_RTIP_DecodeEnum, CGM_CB_INT};
    case E::CGM_ELEM_LINECOLR: case E::CGM_ELEM_FILLCOLR: case E::CGM_ELEM_EDGECOLR: case E::CGM_ELEM_MARKERCOLR:
    case E::CGM_ELEM_TEXTCOLR: case E::CGM_ELEM_AUXCOLR: case E::CGM_ELEM_BACKCOLR:
        return {_RTIP_DecodeColour, CGM_CB_DATA};
    case E::CGM_ELEM_LINEWIDTH: case E::CGM_ELEM_MARKERSIZE: case E::CGM_ELEM_EDGEWIDTH:
        return {_RTIP_DecodeWidth, CGM_CB_DATA};
    case E::CGM_ELEM_BEGMF: case E::CGM_ELEM_BEGPIC: case E::CGM_ELEM_MFDESC: return {_RTIP_DecodeText, CGM_CB_TEXT};
    case E::CGM_ELEM_ENDMF: case E::CGM_ELEM_BEGPICBODY: case E::CGM_ELEM_ENDPIC: case E::CGM_ELEM_ENDMFDEFAULTS:
    case E::CGM_ELEM_BEGAPSBODY: case E::CGM_ELEM_ENDAPS: case E::CGM_ELEM_ENDTILEARRAY:
        return {_RTIP_DecodeNone, CGM_CB_NONE};
    case E::CGM_ELEM_BEGMFDEFAULTS: return {_RTIP_DecodeDefaults, CGM_CB_NONE};
    case E::CGM_ELEM_INTEGERPREC: case E::CGM_ELEM_VDCINTEGERPREC: case E::CGM_ELEM_INDEXPREC:
        return {_RTIP_DecodeIntPrecision, CGM_CB_INT_INT};
    case E::CGM_ELEM_REALPREC: case E::CGM_ELEM_VDCREALPREC: return {_RTIP_DecodeRealPrecision, CGM_CB_REAL_REAL_INT};
    case E::CGM_ELEM_COLRVALUEEXT: return {_RTIP_DecodeColourValueExtent, CGM_CB_DATA_DATA};
    case E::CGM_ELEM_MFELEMLIST: return {_RTIP_DecodeElementList, CGM_CB_DATA};
    case E::CGM_ELEM_FONTLIST: return {_RTIP_DecodeFontList, CGM_CB_DATA};
    case E::CGM_ELEM_CHARSETLIST: return {_RTIP_DecodeCharSetList, CGM_CB_DATA};
    case E::CGM_ELEM_SCALEMODE: return {_RTIP_DecodeScaleMode, CGM_CB_INT_REAL};
    case E::CGM_ELEM_CHAREXPAN: case E::CGM_ELEM_CHARSPACE: return {_RTIP_DecodeReal, CGM_CB_REAL};
    case E::CGM_ELEM_CHARHEIGHT: return {_RTIP_DecodeVdc, CGM_CB_DATA};
    case E::CGM_ELEM_TEXTALIGN: return {_RTIP_DecodeTextAlign, CGM_CB_DATA};
    case E::CGM_ELEM_POLYGONSET: case E::CGM_ELEM_INCRPOLYGONSET: return {_RTIP_DecodePolygonSet, CGM_CB_DATA};
    case E::CGM_ELEM_CELLARRAY: return {_RTIP_DecodeCellArray, CGM_CB_CELLS};
    case E::CGM_ELEM_GDP: return {_RTIP_DecodeGdp, CGM_CB_DATA};
    case E::CGM_ELEM_CIRCLE: return {_RTIP_DecodeCircle, CGM_CB_DATA};
    case E::CGM_ELEM_ARC3PT: case E::CGM_ELEM_ARC3PTCLOSE: return {_RTIP_DecodeArc3Pt, CGM_CB_DATA};
    case E::CGM_ELEM_ARCCTR: case E::CGM_ELEM_ARCCTRCLOSE: return {_RTIP_DecodeArcCtr, CGM_CB_DATA};
    case E::CGM_ELEM_PATTABLE: return {_RTIP_DecodePatTable, CGM_CB_DATA};
    case E::CGM_ELEM_COLRTABLE: return {_RTIP_DecodeColourTable, CGM_CB_DATA};
    case E::CGM_ELEM_ASF: return {_RTIP_DecodeAsf, CGM_CB_DATA};
    case E::CGM_ELEM_ESCAPE: case E::CGM_ELEM_APPLDATA: return {_RTIP_DecodeApplData, CGM_CB_DATA};
    case E::CGM_ELEM_NOOP: return {_RTIP_DecodeNoop, CGM_CB_INT};
    case E::CGM_ELEM_BEGAPS: return {_RTIP_DecodeBegAps, CGM_CB_DATA};
    case E::CGM_ELEM_APSATTR: return {_RTIP_DecodeApsAttr, CGM_CB_DATA};
    case E::CGM_ELEM_BEGTILEARRAY: return {_RTIP_DecodeTileArray, CGM_CB_DATA};
    case E::CGM_ELEM_BITONALTILE: case E::CGM_ELEM_TILE: return {_RTIP_DecodeTile, CGM_CB_CELLS};
    case E::CGM_ELEM_TRANSPCELLCOLR: return {_RTIP_DecodeTranspCellColour, CGM_CB_DATA};
    // Numbers without a case land here. The kind is the same as that of elements without
    // parameters, so it does not tell whether a decoder exists.
    default: return {nullptr, CGM_CB_NONE};
    }
}

struct DecoderTable {
    RtipDecoder decoders[CGM_ELEMENT_COUNT];  // by element number; all 186 entries exist
    int32_t kinds[CGM_ELEMENT_COUNT];         // callback family by element number
    DecoderTable()
    {
        // Asks for every number from 0 up, so no entry is left unset when elements are added to
        // the enumeration.
        for (int32_t n = 0; n < CGM_ELEMENT_COUNT; ++n) {
            const DecoderRow row = _RTIP_Row(n);
            decoders[n] = row.decoder;
            kinds[n] = row.kind;
        }
    }
};

const DecoderTable& _RTIP_Table()
{
    // Built at the first call and kept until the program ends; C++ makes sure that this happens
    // once even with several threads.
    static const DecoderTable table;
    return table;
}

}  // namespace

// The array is indexed by element number and must not be read at CGM_ELEMENT_COUNT or beyond, or
// at a negative number such as the -1 of an unknown element.
const RtipDecoder* RTIP_GetDecoders()
{
    return _RTIP_Table().decoders;
}

// Answers -1 for a number outside the table, so an unknown element can be passed in without a
// test.
int32_t RTIP_ElementCallbackKind(int32_t element)
{
    if (element < 0 || element >= CGM_ELEMENT_COUNT) return -1;
    return _RTIP_Table().kinds[element];
}
