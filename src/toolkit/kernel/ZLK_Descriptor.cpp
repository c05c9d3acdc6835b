// The kernel's descriptor and attribute handlers: metafile and picture descriptor values, control
// values, the current attributes, colours and the colour cache, the colour and pattern tables,
// tinted patterns (ESCAPE 500) and group membership (APPLICATION DATA 3284 and 3285).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Internal.h"

// ---- numbers in texts ----

bool _ZLK_ParseFloat(const char*& text, double* value)
{
    // Parsing runs on a copy of the pointer, so a failed parse leaves the caller's text where it
    // was. Only success moves it on.
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    // std::from_chars skips no white space and rejects a leading plus sign, so both are consumed
    // by hand before the call.
    if (*p == '+') ++p;
    const char* end = p + std::strlen(p);
    // std::from_chars ignores the locale, so the decimal separator is a point whatever the host
    // program has set.
    const std::from_chars_result r = std::from_chars(p, end, *value);
    if (r.ec != std::errc()) return false;
    // The caller gets the position of the first character that is not part of the number and can
    // go on from there.
    text = r.ptr;
    return true;
}

// Decimal integers, with the same contract as _ZLK_ParseFloat: text moves only on success.
// _ZLK_Escape relies on this to test the separator straight after the first number. A value too
// large for long counts as a failure.
bool _ZLK_ParseLong(const char*& text, long* value)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (*p == '+') ++p;
    const char* end = p + std::strlen(p);
    const std::from_chars_result r = std::from_chars(p, end, *value);
    if (r.ec != std::errc()) return false;
    text = r.ptr;
    return true;
}

// ---- colours ----

int _ZLK_Component(const PictureDescriptor* d, int32_t value)
{
    // The offset is already in scaled units, so it is subtracted after the multiplication. With an
    // extent of 100 to 355 the scale is 1 and the offset 100, and a value of 228 gives 128.
    // Without a descriptor the value is taken as 0 to 255 already.
    const float scale = d ? d->colorScale : 1.0f;
    const float offset = d ? d->colorOffset : 0.0f;
    // The scale is kept as a float, so an extent's exact maximum can land a hair below its
    // integer (65535 x 255/65535 gives 254.99998); such values count as the integer.
    const double c = std::trunc(static_cast<double>(value) * scale - offset + 1e-3);
    // Written as a negated test so that a NaN also ends up as 0. Both limits are applied before
    // the cast, because converting an out-of-range double to int is undefined.
    if (!(c > 0.0)) return 0;
    return c > 255.0 ? 255 : static_cast<int>(c);
}

// Colours are shared by value: an entry with the same RGB is reused, and a new one is added only
// when none is found. The result is null without a table or when the add fails.
ColorEntry* _ZLK_FindOrAddRGB(NameTable* table, int red, int green, int blue)
{
    if (!table) return nullptr;
    ColorEntry* entry = nullptr;
    if (DID_FindColorByRGB(table, red, green, blue, &entry)) return entry;
    if (DID_AddColor(table, red, green, blue, nullptr, &entry)) return entry;
    return nullptr;
}

// Sizes the cache to the colour table, one slot for each table entry. A null slot means "not
// converted yet" and is filled by ZLK_ConvertColor on first use. This has to run again whenever
// table entries change, as _ZLK_ColourTable does, or old colours would still be served.
int ZLK_ResetColorCache(ZI_Sheet* sheet, const PictureDescriptor* table)
{
    ZLK_KernelState& s = _ZLK_State();
    // Emptied before the checks, so every failing path leaves an empty cache. ZLK_ConvertColor
    // then refuses indexed colours instead of using stale entries.
    s.colorCache.clear();
    if (!sheet || !sheet->colorTable || !table || !table->colorTable || table->colorTableCapacity <= 0) return 0;
    try {
        s.colorCache.assign(size_t(table->colorTableCapacity), nullptr);
    } catch (...) {
        return 0;
    }
    return 1;
}

// Swapping with an empty temporary releases the storage, which clear() need not do. The colour
// entries themselves are not touched.
void ZLK_FreeColorCache() { std::vector<ColorEntry*>().swap(_ZLK_State().colorCache); }

// Turns a CGM colour into an entry of the sheet's colour table. Direct colours are scaled and
// looked up each time; indexed ones go through the cache, then the descriptor's table. Returns 1
// only with a non-null entry.
int ZLK_ConvertColor(ZI_Sheet* sheet, ColorEntry** colour, const CgmColour* cgm)
{
    // The output is cleared first. Handlers pass the address of a descriptor field here, so a
    // failed conversion leaves that field null rather than holding its previous colour.
    if (colour) *colour = nullptr;
    if (!sheet || !colour || !cgm) return 0;
    PictureDescriptor* d = sheet->pictureDescriptor;
    if (cgm->direct) {
        ColorEntry* e = _ZLK_FindOrAddRGB(sheet->colorTable, _ZLK_Component(d, cgm->red), _ZLK_Component(d, cgm->green),
                                          _ZLK_Component(d, cgm->blue));
        *colour = e;
        return e ? 1 : 0;
    }
    ZLK_KernelState& s = _ZLK_State();
    const int64_t n = static_cast<int64_t>(s.colorCache.size());
    // An empty cache means that no usable colour table was set up, so an index has nothing to
    // refer to.
    if (n == 0) return 0;
    int64_t slot = 0;
    const int64_t index = cgm->index;
    // Slot 0 is kept for index 0 and negative indexes. Positive indexes wrap round slots 1 to n -
    // 1, so they never reach slot 0 while the table has more than one slot. With n = 64, index 63
    // stays 63, 64 becomes 1 and 130 becomes 4.
    if (n > 1 && index > 0) {
        slot = index % (n - 1);
        if (slot == 0) slot = n - 1;
    }
    if (ColorEntry* cached = s.colorCache[size_t(slot)]) {
        *colour = cached;
        return 1;
    }
    // While the defaults are being read, the triples come from the defaults' table, but they are
    // still scaled with the sheet's own descriptor. The slot is checked against this table's
    // capacity because the cache may have been sized from another one.
    const PictureDescriptor* table = s.defaultsMode ? &s.defaults : d;
    if (!table || !table->colorTable || slot >= table->colorTableCapacity) return 0;
    const ZLK_ColorTriple& t = table->colorTable[slot];
    ColorEntry* e = _ZLK_FindOrAddRGB(sheet->colorTable, _ZLK_Component(d, t.red), _ZLK_Component(d, t.green),
                                      _ZLK_Component(d, t.blue));
    if (!e) return 0;
    // Only a successful conversion is cached, so a failed slot is tried again at the next use.
    s.colorCache[size_t(slot)] = e;
    *colour = e;
    return 1;
}

// ---- tints and pattern indexes ----

int ZLK_FindTint(int32_t patternIndex, float* tint)
{
    // The search runs from the front, so the first tint recorded for a pattern index is the one
    // returned. ZLK_FindPatternByIndex works the other way round.
    for (const ZLK_Tint& t : _ZLK_State().tints) {
        if (t.patternIndex == patternIndex) {
            // The output may be null when the caller only wants to know whether a tint exists.
            if (tint) *tint = t.tint;
            return 1;
        }
    }
    return 0;
}

// Drops the tints collected by _ZLK_Escape and gives their storage back.
void ZLK_FreeTints() { std::vector<ZLK_Tint>().swap(_ZLK_State().tints); }

// Maps a pattern index from the metafile to the entry that _ZLK_PatternTable recorded for it. The
// name of an entry is not a reliable key, since a pattern may carry the name of a default fill
// pattern or a numbered variant.
PatternEntry* ZLK_FindPatternByIndex(int32_t patternIndex)
{
    const std::vector<ZLK_PatternIndex>& table = _ZLK_State().patternIndexes;
    // The most recent definition of an index wins.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->patternIndex == patternIndex) return it->entry;
    return nullptr;
}

// Only the pairs of index and pointer go; the pattern entries they point to are not freed here.
void ZLK_FreePatternIndexTable() { std::vector<ZLK_PatternIndex>().swap(_ZLK_State().patternIndexes); }

// ---- metafile descriptor values ----

// The sheet's descriptor for a metafile descriptor element: refused inside the defaults.
static PictureDescriptor* _ZLK_MetafileTarget(const CgmCallbackHeader* header)
{
    // The null result makes each handler that calls this return 0 and leave the descriptor
    // unchanged.
    if (_ZLK_State().defaultsMode) return nullptr;
    return _ZLK_SheetDescriptor(_ZLK_Context(header));
}

static int _ZLK_VdcType(const CgmCallbackHeader* h, int32_t v)
{
    PictureDescriptor* d = _ZLK_MetafileTarget(h);
    if (!d) return 0;
    // CGM uses 0 for integer and 1 for real coordinates; any other value is stored as integer.
    d->vdcType = v == 1 ? 1 : 0;
    return 1;
}

static int _ZLK_IntegerPrecision(const CgmCallbackHeader* h, int32_t a, int32_t b)
{
    PictureDescriptor* d = _ZLK_MetafileTarget(h);
    if (!d) return 0;
    d->integerPrecision[0] = a;
    d->integerPrecision[1] = b;
    return 1;
}

static int _ZLK_RealPrecision(const CgmCallbackHeader* h, double a, double b, int32_t digits)
{
    PictureDescriptor* d = _ZLK_MetafileTarget(h);
    if (!d) return 0;
    d->realPrecision[0] = static_cast<float>(a);
    d->realPrecision[1] = static_cast<float>(b);
    d->realDigits = digits;
    return 1;
}

static int _ZLK_IndexPrecision(const CgmCallbackHeader* h, int32_t a, int32_t b)
{
    PictureDescriptor* d = _ZLK_MetafileTarget(h);
    if (!d) return 0;
    d->indexPrecision[0] = a;
    d->indexPrecision[1] = b;
    return 1;
}

static int _ZLK_ColourPrecision(const CgmCallbackHeader* h, int32_t v)
{
    PictureDescriptor* d = _ZLK_MetafileTarget(h);
    if (!d) return 0;
    d->colorPrecision = v;
    return 1;
}

static int _ZLK_ColourIndexPrecision(const CgmCallbackHeader* h, int32_t v)
{
    PictureDescriptor* d = _ZLK_MetafileTarget(h);
    if (!d) return 0;
    d->colorIndexPrecision = v;
    return 1;
}

static int _ZLK_MaximumColourIndex(const CgmCallbackHeader* h, int32_t v)
{
    PictureDescriptor* d = _ZLK_MetafileTarget(h);
    if (!d) return 0;
    d->maximumColorIndex = v;
    return 1;
}

// Stores the extent and derives the scale and offset that _ZLK_Component applies to each colour
// component. Both pointers must lead to three integers, in the order red, green, blue.
static int _ZLK_ColourValueExtent(const CgmCallbackHeader* h, const void* lowData, const void* highData)
{
    PictureDescriptor* d = _ZLK_MetafileTarget(h);
    if (!d || !lowData || !highData) return 0;
    const int32_t* low = static_cast<const int32_t*>(lowData);
    const int32_t* high = static_cast<const int32_t*>(highData);
    for (int i = 0; i < 3; ++i) {
        d->colorValueExtent[i] = low[i];
        d->colorValueExtent[3 + i] = high[i];
    }
    // The red extent alone sets scale and offset for all three components.
    const int64_t range = static_cast<int64_t>(high[0]) - low[0];
    // The difference is taken in 64 bits because two 32-bit limits can lie further apart than an
    // int32_t holds. Limits of 0 and 65535 give a scale of about 0.00389 and an offset of 0. Equal
    // limits would divide by zero, so the scale is then set to 255.
    d->colorScale = range == 0 ? 255.0f : static_cast<float>(255.0 / static_cast<double>(range));
    d->colorOffset = static_cast<float>(low[0]) * d->colorScale;
    return 1;
}

// Replaces the descriptor's font list, a null-terminated array in which the array and each string
// are allocated separately with the C allocator. Code that frees it must use std::free and walk to
// the null.
static int _ZLK_FontList(const CgmCallbackHeader* h, const void* data)
{
    PictureDescriptor* d = _ZLK_MetafileTarget(h);
    if (!d) return 0;
    const CgmStringList* list = static_cast<const CgmStringList*>(data);
    // The old list is released and its pointer cleared before anything can fail, so an error
    // further down leaves no list rather than a dangling one.
    if (d->fontList) {
        for (char** n = d->fontList; *n; ++n) std::free(*n);
        std::free(d->fontList);
        d->fontList = nullptr;
    }
    const int32_t count = list && list->strings ? list->count : 0;
    if (count <= 0) return 1;
    // The extra zeroed element is the terminator. Since calloc clears the whole array, the
    // clean-up after a failed strdup can also stop at the first null.
    char** fonts = static_cast<char**>(std::calloc(size_t(count) + 1, sizeof(char*)));
    bool ok = fonts != nullptr;
    for (int32_t i = 0; ok && i < count; ++i) {
        // A missing name becomes an empty string. A null here would end the list early and shift
        // the meaning of later font indexes.
        fonts[i] = strdup(list->strings[i] ? list->strings[i] : "");
        ok = fonts[i] != nullptr;
    }
    if (!ok) {
        if (fonts) {
            for (char** n = fonts; *n; ++n) std::free(*n);
            std::free(fonts);
        }
        return 0;
    }
    d->fontList = fonts;
    ZLK_KernelState& s = _ZLK_State();
    // The list in the kernel state is secondary: if it cannot be built, the flag says so and the
    // handler still succeeds with the descriptor's list.
    try {
        s.metafileFonts.assign(fonts, fonts + count);
        s.haveMetafileFonts = true;
    } catch (...) {
        s.metafileFonts.clear();
        s.haveMetafileFonts = false;
    }
    return 1;
}

// ---- picture descriptor and control values ----

static int _ZLK_ScaleMode(const CgmCallbackHeader* h, int32_t mode, double factor)
{
    PictureDescriptor* d = _ZLK_Target(_ZLK_Context(h));
    if (!d) return 1;
    // A metric factor of practically zero would collapse all lengths multiplied by it, so it is
    // replaced by 1.
    if (mode == 1 && std::fabs(factor) < 1e-9) factor = 1.0;
    d->scaleMode = mode;
    d->metricScaleFactor = static_cast<float>(factor);
    return 1;
}

static int _ZLK_ColourMode(const CgmCallbackHeader* h, int32_t v)
{
    PictureDescriptor* d = _ZLK_Target(_ZLK_Context(h));
    // In CGM 1 selects direct colour and 0 indexed colour; unknown values fall back to indexed.
    // _ZLK_BackgroundColour depends on this value.
    if (d) d->colorSelectionMode = v == 1 ? 1 : 0;
    return 1;
}

// The three width modes (absolute or scaled); flag only on the sheet's own descriptor.
static int _ZLK_WidthMode(const CgmCallbackHeader* h, int32_t v, int32_t PictureDescriptor::*field, uint32_t flag)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    PictureDescriptor* d = _ZLK_Target(c);
    if (!d || !_ZLK_SheetDescriptor(c)) return 0;
    // The member pointer lets one body serve line, marker and edge. Every non-zero mode is stored
    // as 1, the value that _ZLK_Width tests for a scaled width.
    d->*field = v != 0 ? 1 : 0;
    if (!_ZLK_State().defaultsMode) d->setByPicture |= flag;
    return 1;
}

static int _ZLK_LineWidthMode(const CgmCallbackHeader* h, int32_t v)
{
    return _ZLK_WidthMode(h, v, &PictureDescriptor::lineWidthMode, ZLK_SET_LINE_WIDTH_MODE);
}

static int _ZLK_MarkerSizeMode(const CgmCallbackHeader* h, int32_t v)
{
    return _ZLK_WidthMode(h, v, &PictureDescriptor::markerSizeMode, ZLK_SET_MARKER_SIZE_MODE);
}

static int _ZLK_EdgeWidthMode(const CgmCallbackHeader* h, int32_t v)
{
    return _ZLK_WidthMode(h, v, &PictureDescriptor::edgeWidthMode, ZLK_SET_EDGE_WIDTH_MODE);
}

// Sets the picture's coordinate extent and the orientation signs used for later points. It has to
// come before elements that pass through _ZLK_OrientPoint, since those read the stored matrix when
// they arrive.
static int _ZLK_VdcExtent(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    ZI_Sheet* sheet = _ZLK_Sheet(c);
    PictureDescriptor* d = _ZLK_Target(c);
    PictureDescriptor* own = _ZLK_SheetDescriptor(c);
    if (!sheet || !d || !own || !data) return 0;
    const CgmPoint* p = static_cast<const CgmPoint*>(data);
    const float x1 = _ZLK_Vdc(own, p[0].x), y1 = _ZLK_Vdc(own, p[0].y);
    const float x2 = _ZLK_Vdc(own, p[1].x), y2 = _ZLK_Vdc(own, p[1].y);
    ZLK_KernelState& s = _ZLK_State();
    // The matrix is reset first, so a mirrored extent from an earlier element cannot carry over.
    s.orientation = DidMatrix{};
    float a = 1.0f, dd = 1.0f;
    // An axis that runs backwards is mirrored by a sign of -1, so that the first corner becomes
    // the smaller one. Corners (0,100) and (200,0) give signs 1 and -1 and the extent 0, -100,
    // 200, 0. If the corners share an x or a y, no branch applies and both signs stay 1.
    if (x1 < x2 && y1 > y2) {
        dd = -1.0f;
    } else if (x1 > x2 && y1 > y2) {
        a = -1.0f;
        dd = -1.0f;
    } else if (x1 > x2 && y1 < y2) {
        a = -1.0f;
    }
    s.orientation.a = a;
    s.orientation.d = dd;
    const float m = _ZLK_Metric(own);
    d->vdcExtent[0] = a * x1 * m;
    d->vdcExtent[1] = dd * y1 * m;
    d->vdcExtent[2] = a * x2 * m;
    d->vdcExtent[3] = dd * y2 * m;
    // The sheet's extent follows the stored values in both modes, including while the defaults are
    // being read.
    sheet->extent = DidRect{d->vdcExtent[0], d->vdcExtent[1], d->vdcExtent[2], d->vdcExtent[3]};
    if (!s.defaultsMode) {
        d->setByPicture |= ZLK_SET_VDC_EXTENT;
    } else {
        _ZLK_PictureBodyFixup(own);
    }
    return 1;
}

static int _ZLK_BackgroundColour(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    ZI_Sheet* sheet = _ZLK_Sheet(c);
    PictureDescriptor* d = _ZLK_Target(c);
    PictureDescriptor* own = _ZLK_SheetDescriptor(c);
    if (!sheet || !d || !own || !data) return 1;
    const CgmColour* colour = static_cast<const CgmColour*>(data);
    ColorEntry* entry = nullptr;
    // The result is not checked: on failure entry stays null, and the background is stored as
    // null.
    ZLK_ConvertColor(sheet, &entry, colour);
    d->backgroundColor = entry;
    // With indexed colours, index 0 stands for the background, so table slot 0 must follow it. The
    // raw triple is stored, because ZLK_ConvertColor scales table values when it reads them.
    if (own->colorSelectionMode == 0) {
        if (own->colorTable && own->colorTableCapacity > 0)
            own->colorTable[0] = ZLK_ColorTriple{colour->red, colour->green, colour->blue};
        ZLK_KernelState& s = _ZLK_State();
        // The cached entry must change together with the table, or index 0 would go on returning
        // the former background. A null entry simply makes the next lookup convert the new triple.
        if (!s.colorCache.empty()) s.colorCache[0] = entry;
    }
    return 1;
}

static int _ZLK_AuxiliaryColour(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    PictureDescriptor* d = _ZLK_Target(c);
    ZI_Sheet* sheet = _ZLK_Sheet(c);
    if (!d || !sheet || !data) return 1;
    // Converted straight into the field, so a colour that cannot be resolved leaves the auxiliary
    // colour null.
    ZLK_ConvertColor(sheet, &d->auxiliaryColor, static_cast<const CgmColour*>(data));
    return 1;
}

static int _ZLK_Transparency(const CgmCallbackHeader* h, int32_t v)
{
    PictureDescriptor* d = _ZLK_Target(_ZLK_Context(h));
    if (d) d->transparency = v;
    return 1;
}

// Point i of an element through the orientation matrix and the metric factor.
static void _ZLK_OrientPoint(const PictureDescriptor* own, const CgmPoint& p, bool metric, float* out)
{
    // Only the diagonal is applied, which suffices because _ZLK_VdcExtent sets no more than a and
    // d on a fresh matrix. The metric factor is left out for direction vectors, where only the
    // direction counts. Two consecutive floats are written to out.
    const DidMatrix& m = _ZLK_State().orientation;
    const float factor = metric ? _ZLK_Metric(own) : 1.0f;
    out[0] = m.a * _ZLK_Vdc(own, p.x) * factor;
    out[1] = m.d * _ZLK_Vdc(own, p.y) * factor;
}

static int _ZLK_ClipRectangle(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    PictureDescriptor* d = _ZLK_Target(c);
    PictureDescriptor* own = _ZLK_SheetDescriptor(c);
    if (!d || !own || !data) return 0;
    const CgmPoint* p = static_cast<const CgmPoint*>(data);
    // The corners are stored in the order received, x and y of the first and then of the second.
    // They are not sorted here.
    _ZLK_OrientPoint(own, p[0], true, &d->clipRectangle[0]);
    _ZLK_OrientPoint(own, p[1], true, &d->clipRectangle[2]);
    if (!_ZLK_State().defaultsMode) d->setByPicture |= ZLK_SET_CLIP_RECTANGLE;
    return 1;
}

// ---- attribute values ----

static int32_t _ZLK_Kind(int32_t v) { return v >= 2 && v <= 5 ? v : 1; }

// Defines a handler for an element with one integer. The body must use the names d and v as
// spelled here. It is skipped when there is no target descriptor, and the handler still returns 1.
#define ZLK_INT_ATTRIBUTE(name, body)                                  \
    static int name(const CgmCallbackHeader* h, int32_t v)             \
    {                                                                  \
        PictureDescriptor* d = _ZLK_Target(_ZLK_Context(h));           \
        if (d) { body; }                                               \
        return 1;                                                      \
    }

// CGM values are mapped to the descriptor's own numbering, and unknown ones to a default. Interior
// styles 0 to 3 become 1 to 4 and all others 5; text precisions 0 to 2 become 1 to 3. Text path
// swaps 2 and 3. The one-based font index becomes zero-based and is never below 0, so font 1 is
// entry 0 of the font list.
ZLK_INT_ATTRIBUTE(_ZLK_LineType, d->lineType = _ZLK_Kind(v))
ZLK_INT_ATTRIBUTE(_ZLK_MarkerType, d->markerType = _ZLK_Kind(v))
ZLK_INT_ATTRIBUTE(_ZLK_EdgeType, d->edgeType = _ZLK_Kind(v))
ZLK_INT_ATTRIBUTE(_ZLK_InteriorStyle, d->interiorStyle = v >= 0 && v <= 3 ? v + 1 : 5)
ZLK_INT_ATTRIBUTE(_ZLK_TextPrecision, d->textPrecision = v >= 0 && v <= 2 ? v + 1 : 1)
ZLK_INT_ATTRIBUTE(_ZLK_RestrictedTextType, d->restrictedTextType = v >= 1 && v <= 6 ? v : 1)
ZLK_INT_ATTRIBUTE(_ZLK_TextPath, d->textPath = v == 1 ? 1 : v == 2 ? 3 : v == 3 ? 2 : 0)
ZLK_INT_ATTRIBUTE(_ZLK_TextFontIndex, d->textFontIndex = v - 1 < 0 ? 0 : v - 1)
ZLK_INT_ATTRIBUTE(_ZLK_EdgeVisibility, d->edgeVisibility = v == 0 || v == 2 ? 0 : 1)
ZLK_INT_ATTRIBUTE(_ZLK_HatchIndex, d->hatchIndex = v)
ZLK_INT_ATTRIBUTE(_ZLK_PatternIndex, d->patternIndex = v)

#undef ZLK_INT_ATTRIBUTE

static int _ZLK_CharacterExpansion(const CgmCallbackHeader* h, double v)
{
    PictureDescriptor* d = _ZLK_Target(_ZLK_Context(h));
    // Unlike the integer attributes above, a missing target is reported with 0 here.
    if (!d) return 0;
    d->characterExpansion = static_cast<float>(v);
    return 1;
}

static int _ZLK_CharacterSpacing(const CgmCallbackHeader* h, double v)
{
    PictureDescriptor* d = _ZLK_Target(_ZLK_Context(h));
    if (!d) return 0;
    d->characterSpacing = static_cast<float>(v);
    return 1;
}

static int _ZLK_TextAlignment(const CgmCallbackHeader* h, const void* data)
{
    PictureDescriptor* d = _ZLK_Target(_ZLK_Context(h));
    if (!d || !data) return 1;
    const CgmTextAlignParams* a = static_cast<const CgmTextAlignParams*>(data);
    // Values outside the CGM range become 0, the normal alignment. The continuous offsets are
    // stored whatever the alignment type, so a reader must look at the type before using them.
    d->textAlignment[0] = a->horizontal >= 1 && a->horizontal <= 4 ? a->horizontal : 0;
    d->textAlignment[1] = a->vertical >= 1 && a->vertical <= 6 ? a->vertical : 0;
    d->continuousAlignment[0] = static_cast<float>(a->contHorizontal);
    d->continuousAlignment[1] = static_cast<float>(a->contVertical);
    return 1;
}

// The colour attributes.
static int _ZLK_Colour(const CgmCallbackHeader* h, const void* data, ColorEntry* PictureDescriptor::*field)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    PictureDescriptor* d = _ZLK_Target(c);
    ZI_Sheet* sheet = _ZLK_Sheet(c);
    if (!d || !sheet || !data) return 1;
    // The return value is ignored: an unresolved colour leaves the attribute null and the load
    // goes on.
    ZLK_ConvertColor(sheet, &(d->*field), static_cast<const CgmColour*>(data));
    return 1;
}

// These wrappers exist because a callback is a plain function and cannot carry the member pointer
// that selects the field.
static int _ZLK_LineColour(const CgmCallbackHeader* h, const void* p) { return _ZLK_Colour(h, p, &PictureDescriptor::lineColor); }
static int _ZLK_MarkerColour(const CgmCallbackHeader* h, const void* p) { return _ZLK_Colour(h, p, &PictureDescriptor::markerColor); }
static int _ZLK_TextColour(const CgmCallbackHeader* h, const void* p) { return _ZLK_Colour(h, p, &PictureDescriptor::textColor); }
static int _ZLK_FillColour(const CgmCallbackHeader* h, const void* p) { return _ZLK_Colour(h, p, &PictureDescriptor::fillColor); }
static int _ZLK_EdgeColour(const CgmCallbackHeader* h, const void* p) { return _ZLK_Colour(h, p, &PictureDescriptor::edgeColor); }

static int _ZLK_CharacterHeight(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    PictureDescriptor* d = _ZLK_Target(c);
    PictureDescriptor* own = _ZLK_SheetDescriptor(c);
    if (!d || !own || !data) return 0;
    // A height is a length, so it gets the metric factor but not the orientation signs; a mirrored
    // axis must not make it negative.
    d->characterHeight = _ZLK_Vdc(own, *static_cast<const CgmVdcValue*>(data)) * _ZLK_Metric(own);
    if (!_ZLK_State().defaultsMode) d->setByPicture |= ZLK_SET_CHARACTER_HEIGHT;
    return 1;
}

static int _ZLK_CharacterOrientation(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    PictureDescriptor* d = _ZLK_Target(c);
    PictureDescriptor* own = _ZLK_SheetDescriptor(c);
    if (!d || !own || !data) return 0;
    const CgmPoint* p = static_cast<const CgmPoint*>(data);
    // The up vector goes to elements 0 and 1, the base vector to 2 and 3. They are directions, so
    // the metric factor is left out, but the signs are needed to keep text upright relative to the
    // mirrored axes.
    _ZLK_OrientPoint(own, p[0], false, &d->characterOrientation[0]);
    _ZLK_OrientPoint(own, p[1], false, &d->characterOrientation[2]);
    return 1;
}

static int _ZLK_FillReferencePoint(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    PictureDescriptor* d = _ZLK_Target(c);
    PictureDescriptor* own = _ZLK_SheetDescriptor(c);
    if (!d || !own || !data) return 1;
    _ZLK_OrientPoint(own, *static_cast<const CgmPoint*>(data), true, d->fillReferencePoint);
    return 1;
}

static int _ZLK_PatternSize(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    PictureDescriptor* d = _ZLK_Target(c);
    PictureDescriptor* own = _ZLK_SheetDescriptor(c);
    if (!d || !own || !data) return 0;
    const CgmPoint* p = static_cast<const CgmPoint*>(data);
    // In CGM these are the height and width vectors of the pattern cell. They have a length as
    // well as a direction, so the metric factor applies.
    _ZLK_OrientPoint(own, p[0], true, &d->patternSize[0]);
    _ZLK_OrientPoint(own, p[1], true, &d->patternSize[2]);
    if (!_ZLK_State().defaultsMode) d->setByPicture |= ZLK_SET_PATTERN_SIZE;
    return 1;
}

// LINE WIDTH, EDGE WIDTH and MARKER SIZE under their width modes.
static int _ZLK_Width(const CgmCallbackHeader* h, const void* data, float PictureDescriptor::*field,
                      int32_t PictureDescriptor::*mode, bool zeroIsOne, uint32_t flag)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    PictureDescriptor* d = _ZLK_Target(c);
    PictureDescriptor* own = _ZLK_SheetDescriptor(c);
    if (!d || !own || !data) return 0;
    const CgmWidthParams* w = static_cast<const CgmWidthParams*>(data);
    // The element carries an integer or a real in a union, and isReal tells which member may be
    // read.
    float value = w->isReal ? static_cast<float>(w->value.real) : static_cast<float>(w->value.integer);
    // The mode is read from the sheet's own descriptor at the moment the width arrives, so the
    // mode element must come first. A later change of mode does not convert a width already
    // stored.
    const bool scaled = own->*mode == 1;
    // A scale factor of 0 would make lines and edges vanish, so it counts as 1. An absolute width
    // of 0 is kept, and so is a marker size of 0, for which zeroIsOne is false.
    if (zeroIsOne && scaled && value == 0.0f) value = 1.0f;
    // Only absolute widths are lengths and take the metric factor. With a factor of 0.5, an
    // absolute width of 4 is stored as 2, while a scaled width of 4 stays 4.
    if (own->scaleMode == 1 && !scaled) value *= own->metricScaleFactor;
    d->*field = value;
    if (!_ZLK_State().defaultsMode) d->setByPicture |= flag;
    return 1;
}

static int _ZLK_LineWidth(const CgmCallbackHeader* h, const void* p)
{
    return _ZLK_Width(h, p, &PictureDescriptor::lineWidth, &PictureDescriptor::lineWidthMode, true, ZLK_SET_LINE_WIDTH);
}

static int _ZLK_EdgeWidth(const CgmCallbackHeader* h, const void* p)
{
    return _ZLK_Width(h, p, &PictureDescriptor::edgeWidth, &PictureDescriptor::edgeWidthMode, true, ZLK_SET_EDGE_WIDTH);
}

static int _ZLK_MarkerSize(const CgmCallbackHeader* h, const void* p)
{
    return _ZLK_Width(h, p, &PictureDescriptor::markerSize, &PictureDescriptor::markerSizeMode, false,
                      ZLK_SET_MARKER_SIZE);
}

// ---- colour and pattern tables ----

static int _ZLK_ColourTable(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    ZI_Sheet* sheet = _ZLK_Sheet(c);
    PictureDescriptor* d = _ZLK_Target(c);
    if (!sheet || !d) return 0;
    const CgmColourTable* t = static_cast<const CgmColourTable*>(data);
    // An empty or malformed table is skipped without stopping the load.
    if (!t || !t->colours || t->count <= 0 || t->start < 0) return 1;
    // The sum is formed in 64 bits so that a large start and count cannot overflow. Without a
    // colour table the capacity is 0 and nothing is stored.
    const int64_t start = t->start, count = t->count, capacity = d->colorTable ? d->colorTableCapacity : 0;
    int64_t stored = count;
    if (start + count > capacity) {
        std::fprintf(stderr, "[ZLK_ColorTable] *** startindex %ld + number %ld beyond table size %ld\n",
                     static_cast<long>(start), static_cast<long>(count), static_cast<long>(capacity));
        // The part that fits is kept. With a capacity of 256, a start of 250 and a count of 10,
        // the first 6 colours are stored; a start at or past the end stores none.
        stored = start < capacity ? capacity - start : 0;
    }
    for (int64_t i = 0; i < stored; ++i) {
        const int32_t* rgb = t->colours + 3 * i;
        d->colorTable[start + i] = ZLK_ColorTriple{rgb[0], rgb[1], rgb[2]};
    }
    // Slots converted before this element may now be wrong, so the whole cache is emptied and
    // later lookups convert from the new triples.
    ZLK_ResetColorCache(sheet, d);
    return 1;
}

// True for a container that may hold a pattern table entry.
static bool _ZLK_PatternContainer(const void* top)
{
    // Container objects begin with their type as an int32_t, so it can be read before the actual
    // type is known. A null container gets -1.
    const int32_t type = top ? *static_cast<const int32_t*>(top) : -1;
    if (ZLK_MarkerKind(top)) return false;
    return type == ZI_TYPE_SHEET || type == ZI_TYPE_HOTSPOT || type == ZI_TYPE_POLYGON;
}

// Converts a pattern to an image, names it, adds it to the sheet's pattern table or reuses an
// equal entry, and records the index for ZLK_FindPatternByIndex. Once the conversion succeeds,
// image holds memory that each later exit must release or hand over.
static int _ZLK_PatternTable(const CgmCallbackHeader* h, const void* data)
{
    const ZLK_LoadContext* c = _ZLK_Context(h);
    ZI_Sheet* sheet = _ZLK_Sheet(c);
    PictureDescriptor* d = _ZLK_SheetDescriptor(c);
    if (!sheet || !d || !data || !sheet->patternTable || !_ZLK_PatternContainer(_ZLK_Container())) return 0;
    const CgmPatTableParams* p = static_cast<const CgmPatTableParams*>(data);
    const CgmColourTable table = _ZLK_CgmTable(d);
    PatternImage image{};
    if (CVT_PatternTable2Image(&image, p->index, p, &table, 0, d->colorScale, d->colorOffset) == CVT_FAILED) return 0;
    if (!image.image) return 0;

    // A pattern equal to one of the named fill patterns takes its name.
    std::string matched;
    ZI_Sheet* defaults = ZI_GetDefaultSheet();
    PatternEntry* match = nullptr;
    if (defaults && defaults->patternTable && DID_FindPatternByImage(defaults->patternTable, &image, &match) && match) {
        matched = match->name ? match->name : "";
        // A 16 x 16 image can match a named pattern of 32 x 32. The named image then takes its
        // place, as a copy, because the original belongs to the default sheet. If the copy fails,
        // the small image is kept.
        if (image.width == 16 && image.height == 16 && match->width == 32 && match->height == 32) {
            PatternImage copy{};
            const PatternImage named{match->width, match->height, match->image};
            if (DID_CopyPatternImage(&copy, &named) && copy.image) {
                DID_FreePatternImage(&image, 0);
                image = copy;
            }
        }
    }
    char buffer[64];
    std::string candidate;
    if (!matched.empty()) {
        candidate = matched;
    } else {
        // Without a match the name is built from the index, so index 7 starts as
        // "7.0.FillPattern".
        std::snprintf(buffer, sizeof buffer, "%ld.0.FillPattern", static_cast<long>(p->index));
        candidate = buffer;
    }
    PatternEntry* entry = nullptr;
    PatternEntry* existing = nullptr;
    // Runs until the candidate name is free. Matched names continue as "name.1", "name.2";
    // unmatched ones as "7.1.FillPattern", "7.2.FillPattern". An existing entry with the same
    // image is reused only for matched names, so redefining an index without a match always gets a
    // new entry.
    for (int counter = 1; DID_FindPatternByName(sheet->patternTable, candidate.c_str(), &existing); ++counter) {
        // The probe only borrows the pixels for the comparison and must not be freed.
        const PatternEntry probe{nullptr, image.width, image.height, image.image};
        if (!matched.empty() && DID_PatternImagesEqual(existing, &probe)) {
            entry = existing;
            break;
        }
        if (!matched.empty()) {
            candidate = matched + "." + std::to_string(counter);
        } else {
            std::snprintf(buffer, sizeof buffer, "%ld.%ld.FillPattern", static_cast<long>(p->index),
                          static_cast<long>(counter));
            candidate = buffer;
        }
    }
    if (entry) {
        // The reused entry has its own pixels, so the converted image is no longer needed.
        DID_FreePatternImage(&image, 0);
    } else if (!DID_AddPattern(sheet->patternTable, &image, candidate.c_str(), &entry) || !entry) {
        DID_FreePatternImage(&image, 0);
        return 0;
    }
    try {
        // A redefined index is appended and not replaced, which is why ZLK_FindPatternByIndex
        // searches from the back. If this fails, the pattern stays in the table under its name but
        // cannot be found by index.
        _ZLK_State().patternIndexes.push_back(ZLK_PatternIndex{p->index, entry});
    } catch (...) {
        return 0;
    }
    return 1;
}

// ---- escapes and application data ----

static int _ZLK_Escape(const CgmCallbackHeader*, const void* data)
{
    if (!data) return 0;
    const CgmApplDataParams* e = static_cast<const CgmApplDataParams*>(data);
    // Other escapes are ignored and count as handled.
    if (e->identifier != 500) return 1;
    // An ESCAPE 500 without its text has always stopped the load; files rely on nothing else.
    if (!e->data) return 0;
    const char* text = e->data;
    long n = 0, percent = 0;
    // The text has the form index, colon, percentage: "12:35" gives pattern index 12 a tint of
    // 0.35. Malformed text is ignored, and whatever follows the percentage is not looked at.
    if (!_ZLK_ParseLong(text, &n) || *text != ':') return 1;
    ++text;
    if (!_ZLK_ParseLong(text, &percent)) return 1;
    // The index is checked while it is still a long, so the cast to int32_t below cannot change
    // it. Both 0 and 100 percent are accepted.
    if (n <= 0 || n > INT32_MAX || percent < 0 || percent > 100) return 1;
    try {
        _ZLK_State().tints.push_back(ZLK_Tint{static_cast<int32_t>(n), static_cast<float>(percent) * 0.01f});
    } catch (...) {
        return 0;
    }
    return 1;
}

static int _ZLK_ApplicationData(const CgmCallbackHeader* h, const void* data)
{
    ZLK_LoadContext* c = _ZLK_Context(h);
    if (!c || !data) return 1;
    const CgmApplDataParams* a = static_cast<const CgmApplDataParams*>(data);
    // The current group lives in the load context and holds until another of these elements
    // changes it. 3284 ends it, and so does 3285 with the text "none".
    if (a->identifier == 3284) {
        c->currentGroup = nullptr;
    } else if (a->identifier == 3285 && a->data) {
        if (std::strcmp(a->data, "none") == 0) {
            c->currentGroup = nullptr;
        } else if (ZI_Sheet* sheet = _ZLK_Sheet(c)) {
            // An unknown group name leaves the current group as it is.
            if (ZI_Group* group = ZI_FindGroupByName(sheet, a->data)) c->currentGroup = group;
        }
    }
    return 1;
}

// Connects the handlers to the CGM elements of metafile f. They are static, so this is how the
// reader gets to reach them. A handler's parameters must fit what its element delivers: integers,
// reals, or a pointer that the handler casts to its own parameter type.
void _ZLK_RegisterAttributeHandlers(int32_t f)
{
    RTI_SetElementCallback(f, CGM_ELEM_VDCTYPE, &_ZLK_VdcType);
    RTI_SetElementCallback(f, CGM_ELEM_INTEGERPREC, &_ZLK_IntegerPrecision);
    RTI_SetElementCallback(f, CGM_ELEM_REALPREC, &_ZLK_RealPrecision);
    RTI_SetElementCallback(f, CGM_ELEM_INDEXPREC, &_ZLK_IndexPrecision);
    RTI_SetElementCallback(f, CGM_ELEM_COLRPREC, &_ZLK_ColourPrecision);
    RTI_SetElementCallback(f, CGM_ELEM_COLRINDEXPREC, &_ZLK_ColourIndexPrecision);
    RTI_SetElementCallback(f, CGM_ELEM_MAXCOLRINDEX, &_ZLK_MaximumColourIndex);
    RTI_SetElementCallback(f, CGM_ELEM_COLRVALUEEXT, &_ZLK_ColourValueExtent);
    RTI_SetElementCallback(f, CGM_ELEM_FONTLIST, &_ZLK_FontList);
    // The handlers registered above go through _ZLK_MetafileTarget and refuse to work inside the
    // defaults; those from here on do not use that check.
    RTI_SetElementCallback(f, CGM_ELEM_SCALEMODE, &_ZLK_ScaleMode);
    RTI_SetElementCallback(f, CGM_ELEM_COLRMODE, &_ZLK_ColourMode);
    RTI_SetElementCallback(f, CGM_ELEM_LINEWIDTHMODE, &_ZLK_LineWidthMode);
    RTI_SetElementCallback(f, CGM_ELEM_MARKERSIZEMODE, &_ZLK_MarkerSizeMode);
    RTI_SetElementCallback(f, CGM_ELEM_EDGEWIDTHMODE, &_ZLK_EdgeWidthMode);
    RTI_SetElementCallback(f, CGM_ELEM_VDCEXT, &_ZLK_VdcExtent);
    RTI_SetElementCallback(f, CGM_ELEM_BACKCOLR, &_ZLK_BackgroundColour);
    RTI_SetElementCallback(f, CGM_ELEM_AUXCOLR, &_ZLK_AuxiliaryColour);
    RTI_SetElementCallback(f, CGM_ELEM_TRANSPARENCY, &_ZLK_Transparency);
    RTI_SetElementCallback(f, CGM_ELEM_CLIPRECT, &_ZLK_ClipRectangle);
    RTI_SetElementCallback(f, CGM_ELEM_LINETYPE, &_ZLK_LineType);
    RTI_SetElementCallback(f, CGM_ELEM_LINEWIDTH, &_ZLK_LineWidth);
    RTI_SetElementCallback(f, CGM_ELEM_LINECOLR, &_ZLK_LineColour);
    RTI_SetElementCallback(f, CGM_ELEM_MARKERTYPE, &_ZLK_MarkerType);
    RTI_SetElementCallback(f, CGM_ELEM_MARKERSIZE, &_ZLK_MarkerSize);
    RTI_SetElementCallback(f, CGM_ELEM_MARKERCOLR, &_ZLK_MarkerColour);
    RTI_SetElementCallback(f, CGM_ELEM_TEXTFONTINDEX, &_ZLK_TextFontIndex);
    RTI_SetElementCallback(f, CGM_ELEM_TEXTPREC, &_ZLK_TextPrecision);
    RTI_SetElementCallback(f, CGM_ELEM_CHAREXPAN, &_ZLK_CharacterExpansion);
    RTI_SetElementCallback(f, CGM_ELEM_CHARSPACE, &_ZLK_CharacterSpacing);
    RTI_SetElementCallback(f, CGM_ELEM_TEXTCOLR, &_ZLK_TextColour);
    RTI_SetElementCallback(f, CGM_ELEM_CHARHEIGHT, &_ZLK_CharacterHeight);
    RTI_SetElementCallback(f, CGM_ELEM_CHARORI, &_ZLK_CharacterOrientation);
    RTI_SetElementCallback(f, CGM_ELEM_TEXTPATH, &_ZLK_TextPath);
    RTI_SetElementCallback(f, CGM_ELEM_TEXTALIGN, &_ZLK_TextAlignment);
    RTI_SetElementCallback(f, CGM_ELEM_INTSTYLE, &_ZLK_InteriorStyle);
    RTI_SetElementCallback(f, CGM_ELEM_RESTRTEXTTYPE, &_ZLK_RestrictedTextType);
    RTI_SetElementCallback(f, CGM_ELEM_FILLCOLR, &_ZLK_FillColour);
    RTI_SetElementCallback(f, CGM_ELEM_HATCHINDEX, &_ZLK_HatchIndex);
    RTI_SetElementCallback(f, CGM_ELEM_PATINDEX, &_ZLK_PatternIndex);
    RTI_SetElementCallback(f, CGM_ELEM_FILLREFPT, &_ZLK_FillReferencePoint);
    RTI_SetElementCallback(f, CGM_ELEM_PATSIZE, &_ZLK_PatternSize);
    RTI_SetElementCallback(f, CGM_ELEM_EDGETYPE, &_ZLK_EdgeType);
    RTI_SetElementCallback(f, CGM_ELEM_EDGEWIDTH, &_ZLK_EdgeWidth);
    RTI_SetElementCallback(f, CGM_ELEM_EDGECOLR, &_ZLK_EdgeColour);
    RTI_SetElementCallback(f, CGM_ELEM_EDGEVIS, &_ZLK_EdgeVisibility);
    RTI_SetElementCallback(f, CGM_ELEM_COLRTABLE, &_ZLK_ColourTable);
    RTI_SetElementCallback(f, CGM_ELEM_PATTABLE, &_ZLK_PatternTable);
    RTI_SetElementCallback(f, CGM_ELEM_ESCAPE, &_ZLK_Escape);
    RTI_SetElementCallback(f, CGM_ELEM_APPLDATA, &_ZLK_ApplicationData);
}
