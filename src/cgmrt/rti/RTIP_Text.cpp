// Clear-text encoding: the lexical and value level. Every primitive works on a window of text
// (text, position, available) and answers 1 when it found what it looks for, with the position
// after it, or 0 with the position back where it was (unless said otherwise in the header).
#include <cmath>
#include <cstring>

#include "cgmrt/rti/RTIP_Reader.h"

static inline void _RTIP_End(int32_t p, int32_t n, int32_t* e)
{
    if (e) *e = p >= n ? 1 : 0;
}

static inline bool _RTIP_IsKeywordChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

static inline bool _RTIP_IsSeparator(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\v' || c == '\f' || c == '(' || c == ')';
}

static inline bool _RTIP_IsDigit(char c) { return c >= '0' && c <= '9'; }

static inline int _RTIP_HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

static inline char _RTIP_Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The position just after a complete comment starting at q, or -1.
static int32_t _RTIP_CommentEnd(const char* t, int32_t q, int32_t n)
{
    if (q >= n || t[q] != '%') return -1;
    for (int32_t i = q + 1; i < n; ++i)
        if (t[i] == '%') return i + 1;
    return -1;
}

// Passes over separators and comments; the number passed.
static int32_t _RTIP_PassWhite(const char* t, int32_t* q, int32_t n)
{
    int32_t passed = 0;
    while (*q < n) {
        if (_RTIP_IsSeparator(t[*q])) {
            ++*q;
        } else {
            const int32_t after = _RTIP_CommentEnd(t, *q, n);
            if (after < 0) break;
            *q = after;
        }
        ++passed;
    }
    return passed;
}

int RTIP_SkipComment(const char* t, int32_t* p, int32_t n, int32_t* e)
{
    int32_t q = *p;
    while (q < n && _RTIP_IsSeparator(t[q])) ++q;
    const int32_t after = _RTIP_CommentEnd(t, q, n);
    if (after < 0) return 0;
    *p = after;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_AtSeparator(const char* t, int32_t* p, int32_t n, int32_t* e)
{
    _RTIP_End(*p, n, e);
    if (*p >= n) return 0;
    return _RTIP_IsSeparator(t[*p]) || _RTIP_CommentEnd(t, *p, n) >= 0;
}

int RTIP_SkipWhite(const char* t, int32_t* p, int32_t n, int32_t* e)
{
    _RTIP_PassWhite(t, p, n);
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_SkipSeparators(const char* t, int32_t* p, int32_t n, int32_t* e)
{
    int32_t q = *p;
    if (_RTIP_PassWhite(t, &q, n) == 0) return 0;
    *p = q;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_ReadComma(const char* t, int32_t* p, int32_t n, int32_t* e)
{
    int32_t q = *p;
    _RTIP_PassWhite(t, &q, n);
    if (q >= n || t[q] != ',') return 0;
    ++q;
    _RTIP_PassWhite(t, &q, n);
    *p = q;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_ReadSoftSeparator(const char* t, int32_t* p, int32_t n, int32_t* e)
{
    return RTIP_ReadComma(t, p, n, e) || RTIP_SkipSeparators(t, p, n, e);
}

int RTIP_ReadKeyword(const char* t, int32_t* p, int32_t n, int32_t* element, int32_t* e)
{
    int32_t q = *p;
    _RTIP_PassWhite(t, &q, n);
    char word[CGM_MAX_KEYWORD_LENGTH + 1];
    int32_t length = 0;
    int32_t collected = 0;
    while (q < n && _RTIP_IsKeywordChar(t[q])) {
        const char c = t[q++];
        ++collected;
        if (c == '_' || c == '$') continue;
        if (length <= CGM_MAX_KEYWORD_LENGTH) {
            if (length < CGM_MAX_KEYWORD_LENGTH) word[length] = _RTIP_Upper(c);
            ++length;
        }
    }
    if (collected == 0) return 0;
    // A word that names no element (a private one, or longer than any keyword) comes back as
    // element -1 with the position after it, so that the caller can skip the element.
    *element = length <= CGM_MAX_KEYWORD_LENGTH ? CGM_LookupKeyword(word, length) : -1;
    *p = q;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_ReadTerminator(const char* t, int32_t* p, int32_t n, int32_t* e)
{
    _RTIP_PassWhite(t, p, n);
    _RTIP_End(*p, n, e);
    if (*p >= n || (t[*p] != ';' && t[*p] != '/')) return 0;
    ++*p;
    _RTIP_PassWhite(t, p, n);
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_ReadQuotedString(const char* t, int32_t* p, int32_t n, std::vector<char>* out, int32_t* e)
{
    int32_t q = *p;
    _RTIP_PassWhite(t, &q, n);
    if (q >= n || (t[q] != '\'' && t[q] != '"')) return 0;
    const char quote = t[q++];
    out->clear();
    for (;;) {
        if (q >= n) return 0;
        const char c = t[q];
        if (c == quote) {
            // The text must go on after a quote: only then can a doubled quote be told apart.
            if (q + 1 >= n) return 0;
            if (t[q + 1] == quote) {
                out->push_back(quote);
                q += 2;
                continue;
            }
            ++q;
            break;
        }
        out->push_back(c);
        ++q;
    }
    out->push_back('\0');
    *p = q;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_ReadStringAndSeparator(const char* t, int32_t* p, int32_t n, std::vector<char>* out, int32_t* e)
{
    int32_t q = *p;
    if (!RTIP_ReadQuotedString(t, &q, n, out, e) || !RTIP_ReadSoftSeparator(t, &q, n, e)) return 0;
    *p = q;
    return 1;
}

int RTIP_ReadStringAndTerminator(const char* t, int32_t* p, int32_t n, std::vector<char>* out, int32_t* e)
{
    int32_t q = *p;
    if (!RTIP_ReadQuotedString(t, &q, n, out, e) || !RTIP_ReadTerminator(t, &q, n, e)) return 0;
    *p = q;
    return 1;
}

// Collects a word of any characters up to a separator, comma, comment or terminator.
static int _RTIP_CollectToken(const char* t, int32_t* q, int32_t n, char* out)
{
    _RTIP_PassWhite(t, q, n);
    int32_t length = 0;
    while (*q < n) {
        const char c = t[*q];
        if (_RTIP_IsSeparator(c) || c == ',' || c == '%' || c == ';' || c == '/') break;
        ++*q;
        if (c == '_' || c == '$') continue;
        if (length >= RTIP_MAX_TOKEN) return 0;
        out[length++] = _RTIP_Upper(c);
    }
    out[length] = '\0';
    return length > 0;
}

int RTIP_ReadToken(const char* t, int32_t* p, int32_t n, char* out, int32_t* e)
{
    int32_t q = *p;
    if (!_RTIP_CollectToken(t, &q, n, out) || !RTIP_ReadSoftSeparator(t, &q, n, e)) return 0;
    *p = q;
    return 1;
}

int RTIP_ReadLastToken(const char* t, int32_t* p, int32_t n, char* out, int32_t* e)
{
    int32_t q = *p;
    if (!_RTIP_CollectToken(t, &q, n, out) || !RTIP_ReadTerminator(t, &q, n, e)) return 0;
    *p = q;
    return 1;
}

int RTIP_ReadEnumWord(const char* t, int32_t* p, int32_t n, char* out, int32_t* e)
{
    int32_t q = *p;
    _RTIP_PassWhite(t, &q, n);
    int32_t length = 0;
    while (q < n && _RTIP_IsKeywordChar(t[q])) {
        const char c = t[q++];
        if (c == '_' || c == '$') continue;
        if (length >= RTIP_MAX_TOKEN) return 0;
        out[length++] = _RTIP_Upper(c);
    }
    if (length == 0) return 0;
    out[length] = '\0';
    *p = q;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_MatchEnum(const char* word, const int32_t* rows, int32_t count, int32_t* value)
{
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(CgmEnumTable[rows[i]].keyword, word) == 0) {
            *value = i;
            return 1;
        }
    return 0;
}

int RTIP_MatchElementKeyword(const char* word, const int32_t* rows, int32_t count, int32_t* value)
{
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(CgmElementTable[rows[i]].keyword, word) == 0) {
            *value = i;
            return 1;
        }
    return 0;
}

int RTIP_ReadSign(const char* t, int32_t* p, int32_t n, int32_t* sign, int32_t* e)
{
    _RTIP_End(*p, n, e);
    if (*p >= n) return 0;
    *sign = 1;
    if (t[*p] == '+') {
        ++*p;
    } else if (t[*p] == '-') {
        *sign = -1;
        ++*p;
    }
    return 1;
}

// Decimal digits (passing over "_" and "$") as a double; count gets the number of digits.
// A run of digits from t[*q] on, underscores and dollar signs passed over, at most
// RTIP_MAX_TOKEN digits; *count gets the digits. With Fraction false *value gets the run as a
// whole number: the first fifteen digits (below 2^53) are summed in an integer, exactly as the
// floating-point sum is, which goes on from there. With Fraction true *value gets the run as
// the digits after a decimal point, the tenths first.
template <bool Fraction>
static int _RTIP_DigitRun(const char* t, int32_t* q, int32_t n, double* value, int32_t* count)
{
    constexpr int32_t kExactDigits = 15;
    int32_t at = *q;
    uint64_t exact = 0;
    double sum = 0.0;
    double scale = 0.1;
    int32_t digits = 0;
    for (; at < n; ++at) {
        const uint32_t digit = uint32_t(t[at] - '0');
        if (digit > 9) {
            if (t[at] == '_' || t[at] == '$') continue;
            break;
        }
        if (++digits > RTIP_MAX_TOKEN) {
            *q = at + 1;
            return 0;
        }
        if constexpr (Fraction) {
            sum += double(digit) * scale;
            scale /= 10.0;
        } else if (digits <= kExactDigits) {
            exact = exact * 10 + digit;
        } else {
            if (digits == kExactDigits + 1) sum = double(exact);
            sum = sum * 10.0 + double(digit);
        }
    }
    *q = at;
    if constexpr (!Fraction) {
        if (digits <= kExactDigits) sum = double(exact);
    }
    if (value) *value = sum;
    *count = digits;
    return 1;
}

int RTIP_ReadDigits(const char* t, int32_t* p, int32_t n, int64_t* value, int32_t* e)
{
    int32_t q = *p;
    double whole = 0.0;
    int32_t count = 0;
    if (!_RTIP_DigitRun<false>(t, &q, n, &whole, &count) || count == 0) return 0;
    // Digit runs beyond the signed 32-bit range (one more for a negative sign) are refused.
    if (whole > 2147483648.0) return 0;
    *value = static_cast<int64_t>(whole);
    *p = q;
    _RTIP_End(*p, n, e);
    return 1;
}

static int _RTIP_SignedRange(int64_t magnitude, int32_t sign, int32_t* value)
{
    const int64_t v = sign * magnitude;
    if (v > INT32_MAX || v < INT32_MIN) return 0;
    *value = static_cast<int32_t>(v);
    return 1;
}

int RTIP_ReadSignedDecimal(const char* t, int32_t* p, int32_t n, int32_t* value, int32_t* e)
{
    int32_t q = *p;
    int32_t sign = 1;
    int64_t magnitude = 0;
    if (!RTIP_ReadSign(t, &q, n, &sign, e) || !RTIP_ReadDigits(t, &q, n, &magnitude, e)) return 0;
    if (!_RTIP_SignedRange(magnitude, sign, value)) return 0;
    *p = q;
    return 1;
}

int RTIP_ReadBase(const char* t, int32_t* p, int32_t n, int32_t* base, int32_t* e)
{
    int32_t q = *p;
    int64_t b = 0;
    if (!RTIP_ReadDigits(t, &q, n, &b, e) || b < 2 || b > 16 || q >= n || t[q] != '#') return 0;
    *base = static_cast<int32_t>(b);
    *p = q + 1;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_ReadExtendedDigits(const char* t, int32_t* p, int32_t n, char* out, int32_t* e)
{
    int32_t q = *p;
    int32_t length = 0;
    while (q < n && (_RTIP_HexValue(t[q]) >= 0 || t[q] == '_' || t[q] == '$')) {
        const char c = t[q++];
        if (c == '_' || c == '$') continue;
        if (length >= RTIP_MAX_TOKEN) return 0;
        out[length++] = c;
    }
    if (length == 0) return 0;
    out[length] = '\0';
    *p = q;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_DigitsToValue(const char* digits, int32_t base, int64_t* value)
{
    // Digits are not checked against the base (8#19 is 17), as files in the field rely on it.
    int64_t v = 0;
    for (const char* d = digits; *d; ++d) {
        const int digit = _RTIP_HexValue(*d);
        if (digit < 0) return 0;
        v = v * base + digit;
        if (v > 2147483648LL) return 0;
    }
    *value = v;
    return 1;
}

int RTIP_ReadBasedInteger(const char* t, int32_t* p, int32_t n, int32_t* value, int32_t* e)
{
    int32_t q = *p;
    int32_t sign = 1;
    int32_t base = 10;
    char digits[RTIP_MAX_TOKEN + 1];
    int64_t magnitude = 0;
    if (!RTIP_ReadSign(t, &q, n, &sign, e) || !RTIP_ReadBase(t, &q, n, &base, e) ||
        !RTIP_ReadExtendedDigits(t, &q, n, digits, e) || !RTIP_DigitsToValue(digits, base, &magnitude) ||
        !_RTIP_SignedRange(magnitude, sign, value)) {
        _RTIP_End(*p, n, e);
        return 0;
    }
    *p = q;
    return 1;
}

// Whether a '#' follows the sign and digits from p on: only then can they begin a based integer.
static bool _RTIP_BaseMarkFollows(const char* t, int32_t p, int32_t n)
{
    if (p < n && (t[p] == '+' || t[p] == '-')) ++p;
    while (p < n && (_RTIP_IsDigit(t[p]) || t[p] == '_' || t[p] == '$')) ++p;
    return p < n && t[p] == '#';
}

int RTIP_ReadTextInteger(const char* t, int32_t* p, int32_t n, int32_t* value, int32_t* e)
{
    // Most integers are plain decimals: the based form is tried only where its mark follows (a
    // failed try leaves nothing that the decimal reading does not set again).
    if (_RTIP_BaseMarkFollows(t, *p, n) && RTIP_ReadBasedInteger(t, p, n, value, e)) return 1;
    return RTIP_ReadSignedDecimal(t, p, n, value, e);
}

int RTIP_ReadDecimalReal(const char* t, int32_t* p, int32_t n, double* value, int32_t* e)
{
    int32_t q = *p;
    int32_t sign = 1;
    if (!RTIP_ReadSign(t, &q, n, &sign, e)) return 0;
    double whole = 0.0;
    int32_t wholeDigits = 0;
    if (!_RTIP_DigitRun<false>(t, &q, n, &whole, &wholeDigits)) return 0;
    if (q >= n || t[q] != '.') return 0;
    ++q;
    double fraction = 0.0;
    int32_t fractionDigits = 0;
    if (!_RTIP_DigitRun<true>(t, &q, n, &fraction, &fractionDigits)) return 0;
    if (wholeDigits == 0 && fractionDigits == 0) return 0;
    *value = sign * (whole + fraction);
    *p = q;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_ReadMantissa(const char* t, int32_t* p, int32_t n, double* value, int32_t* e)
{
    if (RTIP_ReadDecimalReal(t, p, n, value, e)) return 1;
    int32_t q = *p;
    int32_t sign = 1;
    double whole = 0.0;
    int32_t digits = 0;
    // A mantissa written without a point may exceed the 32-bit range (1E10 is 1 and 10).
    if (!RTIP_ReadSign(t, &q, n, &sign, e) || !_RTIP_DigitRun<false>(t, &q, n, &whole, &digits) || digits == 0)
        return 0;
    *value = sign * whole;
    *p = q;
    return 1;
}

int RTIP_ReadExponent(const char* t, int32_t* p, int32_t n, int32_t* value, int32_t* e)
{
    int32_t q = *p;
    if (q >= n || (t[q] != 'E' && t[q] != 'e')) return 0;
    ++q;
    if (!RTIP_ReadSignedDecimal(t, &q, n, value, e)) return 0;
    *p = q;
    return 1;
}

// The exponent form: 1 read, 0 not of that form, -1 of that form but beyond the double range.
static int _RTIP_ExponentReal(const char* t, int32_t* p, int32_t n, double* value, int32_t* e)
{
    int32_t q = *p;
    double mantissa = 0.0;
    int32_t exponent = 0;
    if (!RTIP_ReadMantissa(t, &q, n, &mantissa, e) || !RTIP_ReadExponent(t, &q, n, &exponent, e)) {
        _RTIP_End(*p, n, e);
        return 0;
    }
    const double v = exponent >= 1 ? mantissa * std::pow(10.0, exponent) : mantissa / std::pow(10.0, -static_cast<double>(exponent));
    if (!std::isfinite(v)) return -1;
    *value = v;
    *p = q;
    return 1;
}

int RTIP_ReadExponentReal(const char* t, int32_t* p, int32_t n, double* value, int32_t* e)
{
    return _RTIP_ExponentReal(t, p, n, value, e) == 1;
}

int RTIP_ReadTextReal(const char* t, int32_t* p, int32_t n, double* value, int32_t* e)
{
    // The exponent form, else the decimal form, else an integer (whose digits may exceed the
    // 32-bit range where a real is expected). A number beyond the double range is refused whole.
    const int exponential = _RTIP_ExponentReal(t, p, n, value, e);
    if (exponential != 0) return exponential == 1;
    return RTIP_ReadMantissa(t, p, n, value, e);
}

int RTIP_ReadTextVdc(const char* t, int32_t* p, int32_t n, int32_t vdcIsReal, CgmVdcValue* v, int32_t* e)
{
    *v = CgmVdcValue{};
    if (vdcIsReal) return RTIP_ReadTextReal(t, p, n, &v->real, e);
    return RTIP_ReadTextInteger(t, p, n, &v->integer, e);
}

int RTIP_ReadVdcPair(const char* t, int32_t* p, int32_t n, int32_t vdcIsReal, CgmPoint* pt, int32_t* e)
{
    int32_t q = *p;
    if (!RTIP_ReadTextVdc(t, &q, n, vdcIsReal, &pt->x, e) || !RTIP_ReadSoftSeparator(t, &q, n, e) ||
        !RTIP_ReadTextVdc(t, &q, n, vdcIsReal, &pt->y, e))
        return 0;
    *p = q;
    return 1;
}

int RTIP_ReadTextPoint(const char* t, int32_t* p, int32_t n, int32_t vdcIsReal, CgmPoint* pt, int32_t* e)
{
    if (!RTIP_ReadVdcPair(t, p, n, vdcIsReal, pt, e)) return 0;
    if (*p < n && t[*p] == ')') ++*p;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_ReadTextRgb(const char* t, int32_t* p, int32_t n, int32_t* r, int32_t* g, int32_t* b, int32_t* e)
{
    int32_t q = *p;
    if (!RTIP_ReadTextInteger(t, &q, n, r, e) || !RTIP_ReadSoftSeparator(t, &q, n, e) ||
        !RTIP_ReadTextInteger(t, &q, n, g, e) || !RTIP_ReadSoftSeparator(t, &q, n, e) ||
        !RTIP_ReadTextInteger(t, &q, n, b, e))
        return 0;
    *p = q;
    return 1;
}

int RTIP_ReadTextColour(const char* t, int32_t* p, int32_t n, int32_t direct, int32_t* index, int32_t* r,
                        int32_t* g, int32_t* b, int32_t* e)
{
    if (direct) return RTIP_ReadTextRgb(t, p, n, r, g, b, e);
    return RTIP_ReadTextInteger(t, p, n, index, e);
}

// An enumeration word of the list; its value.
static int _RTIP_ReadEnum(const char* t, int32_t* p, int32_t n, const CgmEnumList& list, int32_t* value, int32_t* e)
{
    int32_t q = *p;
    char word[RTIP_MAX_TOKEN + 1];
    if (!RTIP_ReadEnumWord(t, &q, n, word, e) || !RTIP_MatchEnum(word, list.rows, list.count, value)) return 0;
    *p = q;
    return 1;
}

int RTIP_ReadAsfPair(const char* t, int32_t* p, int32_t n, int32_t* type, int32_t* value, int32_t* e)
{
    int32_t q = *p;
    char word[RTIP_MAX_TOKEN + 1];
    if (!RTIP_ReadEnumWord(t, &q, n, word, e)) return 0;
    int32_t found = -1;
    for (int32_t i = 0; i < CGM_ASF_ATTRIBUTE_COUNT && found < 0; ++i)
        if (std::strcmp(CgmElementTable[CgmAsfAttributeElements[i]].keyword, word) == 0) found = i;
    if (found < 0 && std::strcmp(word, "CHAREXP") == 0) found = 8;
    int32_t group = 0;
    if (found < 0 && RTIP_MatchEnum(word, CgmEnumAsfGroup.rows, CgmEnumAsfGroup.count, &group))
        found = CGM_ASF_ATTRIBUTE_COUNT + group;
    // A name that is neither an attribute nor a group is refused rather than taken as LINETYPE.
    if (found < 0) return 0;
    if (!RTIP_ReadSoftSeparator(t, &q, n, e) || !_RTIP_ReadEnum(t, &q, n, CgmEnumAsfValue, value, e)) return 0;
    *type = found;
    *p = q;
    return 1;
}

int RTIP_ReadCloseType(const char* t, int32_t* p, int32_t n, int32_t* type, int32_t* e)
{
    int32_t q = *p;
    if (!RTIP_ReadSoftSeparator(t, &q, n, e) || !_RTIP_ReadEnum(t, &q, n, CgmEnumCloseType, type, e)) return 0;
    *p = q;
    return 1;
}

int RTIP_ReadEdgeFlag(const char* t, int32_t* p, int32_t n, int32_t* flag, int32_t* e)
{
    return _RTIP_ReadEnum(t, p, n, CgmEnumEdgeFlag, flag, e);
}

int RTIP_ReadPolygonSetVertex(const char* t, int32_t* p, int32_t n, int32_t vdcIsReal, CgmPolygonSetVertex* vertex,
                              int32_t* e)
{
    int32_t q = *p;
    if (!RTIP_ReadTextPoint(t, &q, n, vdcIsReal, &vertex->point, e) || !RTIP_ReadSoftSeparator(t, &q, n, e) ||
        !RTIP_ReadEdgeFlag(t, &q, n, &vertex->edgeFlag, e))
        return 0;
    *p = q;
    return 1;
}

int RTIP_ReadCharSetEntry(const char* t, int32_t* p, int32_t n, int32_t* type, std::vector<char>* name, int32_t* e)
{
    int32_t q = *p;
    if (!_RTIP_ReadEnum(t, &q, n, CgmEnumCharSetType, type, e)) return 0;
    _RTIP_PassWhite(t, &q, n);
    if (q < n && t[q] == ',') ++q;
    if (!RTIP_ReadQuotedString(t, &q, n, name, e)) return 0;
    *p = q;
    return 1;
}

// Walks from q to the terminator, passing over comments; calls digit for each hexadecimal digit.
template <typename DigitFn>
static int _RTIP_WalkHex(const char* t, int32_t* q, int32_t n, DigitFn digit)
{
    while (*q < n) {
        const char c = t[*q];
        if (c == ';' || c == '/') return 1;
        if (c == '%') {
            const int32_t after = _RTIP_CommentEnd(t, *q, n);
            if (after < 0) return 0;
            *q = after;
            continue;
        }
        const int v = _RTIP_HexValue(c);
        if (v >= 0) digit(v);
        ++*q;
    }
    return 0;
}

int RTIP_CountHexBytes(const char* t, int32_t* p, int32_t n, int64_t* bytes, int32_t* e)
{
    int32_t q = *p;
    int64_t digits = 0;
    if (!_RTIP_WalkHex(t, &q, n, [&](int) { ++digits; })) {
        _RTIP_End(q, n, e);
        return 0;
    }
    *bytes = (digits + 1) / 2;
    return 1;
}

int RTIP_ReadHexBytes(const char* t, int32_t* p, int32_t n, uint8_t* out, int32_t* e)
{
    int32_t q = *p;
    int64_t index = 0;
    const int found = _RTIP_WalkHex(t, &q, n, [&](int v) {
        if (index % 2 == 0)
            out[index / 2] = static_cast<uint8_t>(v << 4);
        else
            out[index / 2] = static_cast<uint8_t>(out[index / 2] | v);
        ++index;
    });
    if (!found) return 0;
    *p = q;
    _RTIP_End(*p, n, e);
    return 1;
}

int RTIP_SkipToTerminator(const char* t, int32_t* p, int32_t n, int32_t* e)
{
    int32_t q = *p;
    if (!_RTIP_WalkHex(t, &q, n, [](int) {})) return 0;
    *p = q + 1;
    _RTIP_End(*p, n, e);
    return 1;
}
