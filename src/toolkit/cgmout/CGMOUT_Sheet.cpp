// The sheet writer's metafile part: the VDC scale chosen from the sheet's extent, the metafile
// header and defaults, the font list, the pictures with their names, colour tables and sheet
// data, and the helpers of values and application structures that the object part shares.
//
// A file is first written with 16-bit integers and 16.16 fixed-point reals, the precisions every
// reader of these drawings takes. When a value does not fit them (a large NGP number, a far point,
// a scale factor the fixed point would distort), that attempt is abandoned, which leaves the
// target untouched, and the file is written again with 32-bit integers and 64-bit floating reals
// instead of cutting the value.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/FNT_Font.h"
#include "toolkit/cgmout/CGMOUT_Internal.h"
#include "toolkit/ZI_Internal.h"

namespace {

// The largest absolute coordinate of the extent is scaled to this value. That leaves room in 16
// bits for points up to about twice as far out, since 2 x 16350 = 32700.
constexpr double kVdcLimit = 16350.0;        // the largest VDC coordinate of a written extent
// The range is used symmetrically, so -32768 counts as too large as well.
constexpr int32_t kNarrowInteger = 32767;    // the range of 16-bit integers and VDC integers
constexpr size_t kModelTextLimit = 2047;     // characters kept of a text copied from the model
constexpr size_t kNamedColourLimit = 128;   // the longest "PM_NamedColor" entry the reader takes
constexpr const char* kPlainPictureName = "Pelmorth-Picture";

}  // namespace

// One state serves the whole program, so an armed failure carries over from one writer state to
// the next, including from a narrow attempt to the wide one.
CgmoutModuleState& _CGMOUT_Module()
{
    static CgmoutModuleState state;
    return state;
}

// Takes the result of a writer call that has already run and turns 0 into true. With failAt at 3,
// the first two calls report their own results. The third reports a write error whatever its
// result was, and the count stops there.
bool _CGMOUT_Ok(int result)
{
    CgmoutModuleState& module = _CGMOUT_Module();
    if (module.failAt > 0 && ++module.counted >= module.failAt) {
        // Disarmed before returning, so one injection causes one failure and later saves run
        // normally.
        module.failAt = 0;
        CGMW_SetError(CGMW_ERR_WRITE);
        return false;
    }
    return result == 0;
}

// ---- values ----

static double _CGMOUT_RoundHalfTowardZero(double value)
{
    // Works on the magnitude and puts the sign back, so both directions behave alike: 2.5 gives 2,
    // -2.5 gives -2 and 2.51 gives 3. NaN and infinity come through unchanged, and the caller has
    // to catch them.
    const double magnitude = std::fabs(value);
    const double whole = std::floor(magnitude);
    const double rounded = magnitude - whole > 0.5 ? whole + 1.0 : whole;
    return value < 0 ? -rounded : rounded;
}

// Raises a flag and leaves the value alone; the element is still written. CGMOUT_WriteSheet reads
// the flag after the attempt and decides there whether to start again, so nothing here may clear
// it.
void _CGMOUT_CheckInteger(CgmWriterState& w, int64_t value)
{
    if (value > kNarrowInteger || value < -kNarrowInteger) w.needsWide = true;
}

void _CGMOUT_CheckReal(CgmWriterState& w, double value, bool exact)
{
    if (!std::isfinite(value)) return;  // refused by the writer itself
    // The bound itself counts as too large here: a real of 32767.0 asks for the wide file, while
    // the integer 32767 still fits.
    if (std::fabs(value) >= kNarrowInteger) {
        w.needsWide = true;
        return;
    }
    // Without exact, only the range matters and the loss of fraction digits is accepted.
    if (!exact) return;
    // What the reader gets back: 16.16 binary reals are cut to 1/65536, clear-text reals keep
    // eight fraction digits.
    const double held = w.binary ? std::floor(value * 65536.0) / 65536.0 : std::round(value * 1e8) / 1e8;
    // The tolerance is relative, so small values are the ones that fail. In binary, 0.001 becomes
    // 65/65536 = 0.00099182, which is off by far more than 1e-9, and asks for the wide file. 0.5
    // is held exactly, and 0 passes because the comparison is strict.
    if (std::fabs(held - value) > 1e-6 * std::fabs(value)) w.needsWide = true;
}

// Common end of the three conversions below. The value is already in VDC units here, and length
// marks sizes that must not vanish, such as a thin line's width.
static CgmVdcValue _CGMOUT_VdcOf(CgmWriterState& w, double value, bool length)
{
    CgmVdcValue v{};
    if (w.vdcType == CGM_VDC_REAL) {
        // A zero length becomes w.k, the written size of one sheet unit. Other small real lengths
        // are kept, as no rounding takes place.
        v.real = (length && value == 0.0) ? w.k : value;
        if (std::isfinite(v.real) && std::fabs(v.real) >= kNarrowInteger) w.needsWide = true;
        return v;
    }
    double r = _CGMOUT_RoundHalfTowardZero(value);
    // A length that rounds to nothing becomes one VDC unit: 0.4 gives 1. Coordinates may round to
    // 0.
    if (length && r == 0.0) r = 1.0;
    // The test is written as a negation so that NaN, which fails every comparison, lands here too.
    // Zero is put in its place because casting such a value to an integer would be undefined.
    if (!(std::fabs(r) <= 2147483647.0)) {  // beyond any VDC integer: the save fails
        r = 0.0;
        // Wide precisions cannot mend this, so the flag makes CGMOUT_WriteSheet drop the file even
        // when every writer call succeeded.
        w.overflow = true;
    }
    _CGMOUT_CheckInteger(w, static_cast<int64_t>(r));
    v.integer = static_cast<int32_t>(r);
    return v;
}

// This one and _CGMOUT_Length take sheet units and multiply by w.k, while _CGMOUT_Vdc takes values
// already in VDC units. With w.k at 2, a coordinate of 100 is written as 200. _CGMOUT_ChooseScale
// must have set w.k before either of the first two is called.
CgmVdcValue _CGMOUT_Coordinate(CgmWriterState& w, double value) { return _CGMOUT_VdcOf(w, value * w.k, false); }
CgmVdcValue _CGMOUT_Length(CgmWriterState& w, double value) { return _CGMOUT_VdcOf(w, value * w.k, true); }
CgmVdcValue _CGMOUT_Vdc(CgmWriterState& w, double value) { return _CGMOUT_VdcOf(w, value, false); }

CgmPoint _CGMOUT_Point(CgmWriterState& w, double x, double y)
{
    return CgmPoint{_CGMOUT_Coordinate(w, x), _CGMOUT_Coordinate(w, y)};
}

// For points that are already in VDC form. Which member of each value is read depends on
// w.vdcType, so the points must have been built for the same type. A null array is passed over.
void _CGMOUT_CheckPoints(CgmWriterState& w, const CgmPoint* points, int32_t count)
{
    for (int32_t i = 0; points && i < count; ++i) {
        if (w.vdcType == CGM_VDC_REAL) {
            if (std::fabs(points[i].x.real) >= kNarrowInteger || std::fabs(points[i].y.real) >= kNarrowInteger)
                w.needsWide = true;
        } else {
            _CGMOUT_CheckInteger(w, points[i].x.integer);
            _CGMOUT_CheckInteger(w, points[i].y.integer);
        }
    }
}

// Colour table entries hold what was entered, unchecked; the file's colours are 0 to 255.
static int32_t _CGMOUT_Component(int32_t c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

// Gives the file's form of a colour: clamped components in direct mode, otherwise the index
// assigned by _CGMOUT_BuildColourIndexes, which must have run for the current picture. On false
// the colour has been reset to its empty value.
bool _CGMOUT_Colour(CgmWriterState& w, const ColorEntry* entry, CgmColour* colour)
{
    *colour = CgmColour{};
    if (!entry) return false;
    if (w.direct) {
        colour->direct = 1;
        colour->red = _CGMOUT_Component(entry->red);
        colour->green = _CGMOUT_Component(entry->green);
        colour->blue = _CGMOUT_Component(entry->blue);
        return true;
    }
    // The entry itself is looked for before its value, because two entries may share one RGB value
    // and each has its own index.
    for (const auto& [mapped, index] : w.colours)
        if (mapped == entry) {
            colour->index = index;
            return true;
        }
    // An entry of another table (a default bundle's colour, say) is written as the picture's
    // colour of the same value rather than failing the save.
    for (const auto& [mapped, index] : w.colours)
        if (DID_CompareColorRGB(mapped, entry->red, entry->green, entry->blue)) {
            colour->index = index;
            return true;
        }
    return false;
}

// ---- application structures ----

std::string _CGMOUT_Cut(const char* text)
{
    if (!text) return std::string();
    // Counting stops at the limit, so a longer text is not scanned to its end.
    const size_t length = strnlen(text, kModelTextLimit);
    return std::string(text, length);
}

// Returns 0 for success and 1 for failure, the reverse of _CGMOUT_Ok. The helpers below do the
// same, so callers can chain them with a plain if.
int _CGMOUT_BeginStructure(const char* identifier, const char* type)
{
    const CgmBegApsParams params{identifier ? identifier : "", type, 0};
    return _CGMOUT_Ok(CGMW_BegAps(&params)) ? 0 : 1;
}

static int _CGMOUT_Attr(const char* name, int32_t type, int32_t group, int32_t count, void* values)
{
    // The node and the values it points to are borrowed from the caller's stack or vectors, so
    // they have to be taken up before CGMW_ApsAttr returns.
    CgmSdrNode node{type, count, group, values};
    const CgmApsAttrParams params{name, &node};
    return _CGMOUT_Ok(CGMW_ApsAttr(&params)) ? 0 : 1;
}

int _CGMOUT_AttrText(CgmWriterState& w, const char* name, const char* text)
{
    const std::string cut = _CGMOUT_Cut(text);
    const char* values[1] = {cut.c_str()};
    return _CGMOUT_AttrTexts(w, name, values, 1);
}

int _CGMOUT_AttrTexts(CgmWriterState&, const char* name, const char* const* texts, int32_t count)
{
    std::vector<std::string> cut;
    std::vector<const char*> values;
    cut.reserve(count);
    for (int32_t i = 0; i < count; ++i) cut.push_back(_CGMOUT_Cut(texts[i]));
    // The pointers are collected in a second pass, once the vector of strings no longer grows. A
    // short string may keep its characters inside the string object, so moving it would leave a
    // pointer dangling.
    for (const std::string& text : cut) values.push_back(text.c_str());
    return _CGMOUT_Attr(name, 14, CGM_SDR_STRINGS, count, count ? values.data() : nullptr);
}

int _CGMOUT_AttrInts(CgmWriterState& w, const char* name, const int32_t* values, int32_t count)
{
    // The check comes first but does not stop the write. A value too large for the narrow file,
    // say 40000, marks the attempt for repetition.
    for (int32_t i = 0; i < count; ++i) _CGMOUT_CheckInteger(w, values[i]);
    return _CGMOUT_Attr(name, 6, CGM_SDR_SIGNED, count, const_cast<int32_t*>(values));
}

int _CGMOUT_AttrReals(CgmWriterState& w, const char* name, const double* values, int32_t count, bool exact)
{
    for (int32_t i = 0; i < count; ++i) _CGMOUT_CheckReal(w, values[i], exact);
    return _CGMOUT_Attr(name, 12, CGM_SDR_REALS, count, const_cast<double*>(values));
}

int _CGMOUT_AttrVdcs(CgmWriterState&, const char* name, const CgmVdcValue* values, int32_t count)
{
    // No range check is needed for values made by _CGMOUT_Coordinate, _CGMOUT_Length or
    // _CGMOUT_Vdc, as those check while converting.
    return _CGMOUT_Attr(name, 16, CGM_SDR_VDCS, count, const_cast<CgmVdcValue*>(values));
}

int _CGMOUT_Body() { return _CGMOUT_Ok(CGMW_NoParamElement(CGM_ELEM_BEGAPSBODY)) ? 0 : 1; }
int _CGMOUT_End() { return _CGMOUT_Ok(CGMW_NoParamElement(CGM_ELEM_ENDAPS)) ? 0 : 1; }

int _CGMOUT_ApplData(int32_t identifier, const char* text)
{
    const std::string cut = _CGMOUT_Cut(text);
    const CgmApplDataParams params{identifier, cut.c_str()};
    return _CGMOUT_Ok(CGMW_ApplData(CGM_ELEM_APPLDATA, &params)) ? 0 : 1;
}

// ---- picture names ----

const char* CGMOUT_LayerWord(int32_t sheetType)
{
    // Any type other than the first three is named as a hotspot layer.
    switch (sheetType) {
    case ZI_SHEET_BASE: return "base";
    case ZI_SHEET_OVERLAY: return "overlay";
    case ZI_SHEET_REDLINE: return "redline";
    default: return "hotspot";
    }
}

// A sheet named PLAN of overlay type gives "PLAN:type:overlay". CGMOUT_IsLayerMarker looks for the
// same ":type:" in a text, so the two must change together.
std::string CGMOUT_PictureName(const char* sheetName, int32_t sheetType)
{
    std::string name = sheetName ? sheetName : "NO NAME";
    name += ":type:";
    name += CGMOUT_LayerWord(sheetType);
    return name;
}

// Recognises the text object that separates layers: placed exactly at the origin, with flag 0,
// alignment code 4 and ":type:" in its string. _CGMOUT_WriteFile starts a new picture under that
// string and does not draw the text, so a looser test would swallow ordinary texts.
int CGMOUT_IsLayerMarker(const ZI_Object* object)
{
    if (!object || object->type != ZI_TYPE_TEXT) return 0;
    const TextData& text = object->data.text;
    return text.position.x == 0.0f && text.position.y == 0.0f && text.position.flag == 0 &&
           text.attributes.alignmentCode == 4 && text.string && std::strstr(text.string, ":type:");
}

// ---- the metafile ----


// The objects of the save: the caller's array or the sheet's list.
static std::vector<ZI_Object*> _CGMOUT_ObjectsToWrite(ZI_Sheet* sheet, ZI_Object* const* objects, int32_t count)
{
    std::vector<ZI_Object*> list;
    // A given array is used even when count is 0, which saves no objects. Only a null array stands
    // for the whole sheet. Null members are dropped here, so later loops need no check, and the
    // objects still belong to the sheet or caller.
    if (objects) {
        for (int32_t i = 0; i < count; ++i)
            if (objects[i]) list.push_back(objects[i]);
    } else {
        for (ZI_Object* object = sheet->objects.first; object; object = object->next) list.push_back(object);
    }
    return list;
}

// The scale and VDC extent from the sheet's extent widened by the objects that reach beyond it.
static void _CGMOUT_ChooseScale(CgmWriterState& w, const std::vector<ZI_Object*>& objects)
{
    const DidRect& e = w.sheet->extent;
    // The corners may be stored in either order, so they are sorted first.
    double x1 = std::fmin(e.x1, e.x2), x2 = std::fmax(e.x1, e.x2);
    double y1 = std::fmin(e.y1, e.y2), y2 = std::fmax(e.y1, e.y2);
    for (ZI_Object* object : objects) {
        const DidRect* extent = nullptr;
        switch (object->type) {
        case ZI_TYPE_HOTSPOT: extent = &object->data.hotspot.extent; break;
        case ZI_TYPE_CALLOUT: case ZI_TYPE_ARC: case ZI_TYPE_TEXT: case ZI_TYPE_POLYGON:
        case ZI_TYPE_SYMBOL_INSTANCE: extent = _ZI_ExtentField(object); break;
        // Other object types do not widen the extent, though their points may still lie outside
        // it.
        default: break;
        }
        if (!extent) continue;
        // fmin and fmax return the other argument when one is NaN, so a damaged object extent does
        // not spoil the whole result.
        x1 = std::fmin(x1, std::fmin(extent->x1, extent->x2));
        x2 = std::fmax(x2, std::fmax(extent->x1, extent->x2));
        y1 = std::fmin(y1, std::fmin(extent->y1, extent->y2));
        y2 = std::fmax(y2, std::fmax(extent->y1, extent->y2));
    }
    // A sheet without objects or with an all-zero extent gives no usable size, so it takes the
    // full square and a scale of about 1.
    if (w.sheet->objects.count == 0 || (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0))
        x1 = y1 = -kVdcLimit, x2 = y2 = kVdcLimit;
    // Scaling is about the origin and nothing is shifted, so the coordinate farthest from zero
    // decides. An extent from 0,0 to 800,400 gives w.s = 800/16350, about 0.0489, and is written
    // as 0,0 to 16350,8175.
    const double largest = std::fmax(std::fmax(std::fabs(x1), std::fabs(y1)), std::fmax(std::fabs(x2), std::fabs(y2)));
    w.s = largest * (1.0 / kVdcLimit);
    w.k = w.s != 0.0 && std::isfinite(w.s) ? 1.0 / w.s : 1.0;
    // Replaced after w.k is computed from the same test, so both end at 1 when the scale is zero
    // or not finite.
    if (!(w.s != 0.0 && std::isfinite(w.s))) w.s = 1.0;
    // The descriptor belongs to the sheet, so the chosen scale stays there after the save.
    w.descriptor->scaleMode = 1;
    w.descriptor->metricScaleFactor = static_cast<float>(w.s);
    w.vdcExtent[0] = _CGMOUT_Point(w, x1, y1);
    w.vdcExtent[1] = _CGMOUT_Point(w, x2, y2);
}

// Numbers the fonts from 1 in the order they are visited. _CGMOUT_WriteHeader writes the names in
// that same order, so a font's index equals its place in the font list.
static int _CGMOUT_FontEntryToMap(FontEntry* entry, void* data)
{
    auto* w = static_cast<CgmWriterState*>(data);
    w->fonts.emplace_back(entry, static_cast<int32_t>(w->fonts.size()) + 1);
    return 1;
}

static bool _CGMOUT_ColourCountIsWide(const CgmWriterState& w)
{
    // The 2 makes room for indexes 0 and 1, whose colours may not be in the table yet when the
    // header is written. 254 entries still fit, while 255 could need 257 indexes.
    return !w.direct && NTAB_Count(w.sheet->colorTable) + 2 > 256;
}

// Writes everything from the start of the metafile to the font list and the kept metafile part.
// w.vdcExtent must be set already, and w.fonts must be empty because the walk appends to it.
static int _CGMOUT_WriteHeader(CgmWriterState& w, FontCache* fontRegistry)
{
    const int version = w.options.version == 1 ? 1 : 4;
    const char* name = w.sheet->properties.name ? w.sheet->properties.name : "NO NAME";
    if (!_CGMOUT_Ok(CGMW_StringElement(CGM_ELEM_BEGMF, name))) return 1;
    if (!_CGMOUT_Ok(CGMW_IntegerElement(CGM_ELEM_MFVERSION, version))) return 1;
    char description[96];
    std::snprintf(description, sizeof description, "Drovane CGM version %d MIL-D-28003A/BASIC-1.2", version);
    if (!_CGMOUT_Ok(CGMW_StringElement(CGM_ELEM_MFDESC, description))) return 1;
    static const int32_t kElements[19] = {
        CGM_ELEM_DRAWINGSET,    CGM_ELEM_BEGMFDEFAULTS, CGM_ELEM_ENDMFDEFAULTS,  CGM_ELEM_COLRINDEXPREC,
        CGM_ELEM_MAXCOLRINDEX,  CGM_ELEM_INTEGERPREC,   CGM_ELEM_REALPREC,       CGM_ELEM_INDEXPREC,
        CGM_ELEM_COLRPREC,      CGM_ELEM_COLRVALUEEXT,  CGM_ELEM_FONTLIST,       CGM_ELEM_SCALEMODE,
        CGM_ELEM_COLRMODE,      CGM_ELEM_LINEWIDTHMODE, CGM_ELEM_MARKERSIZEMODE, CGM_ELEM_EDGEWIDTHMODE,
        CGM_ELEM_VDCINTEGERPREC, CGM_ELEM_CHARSPACE,    CGM_ELEM_CHARHEIGHT};
    // The count is given by hand and must follow the array when an element is added or removed.
    const CgmElementList elements{19, kElements};
    if (!_CGMOUT_Ok(CGMW_MfElemList(&elements))) return 1;
    if (!_CGMOUT_Ok(CGMW_VdcType(w.vdcType))) return 1;

    // More than 256 indexed colours need 16-bit colour indexes, or the indexes would wrap.
    const bool wideIndexes = _CGMOUT_ColourCountIsWide(w);
    // With 300 table entries the highest possible index is 301: 0 and 1, then 2 to 301.
    const int32_t maximumIndex = wideIndexes ? NTAB_Count(w.sheet->colorTable) + 1 : 255;
    if (w.binary) {
        if (!_CGMOUT_Ok(CGMW_IntegerPrec(CGM_ELEM_INTEGERPREC, w.wide ? 32 : 16, 0))) return 1;
        const bool realOk = w.wide ? CGMW_RealPrec(CGM_ELEM_REALPREC, 0, 12, 52) == 0
                                   : CGMW_RealPrec(CGM_ELEM_REALPREC, 1, 16, 16) == 0;
        // Passed through _CGMOUT_Ok as one call, so the test seam counts a single element
        // whichever precision was chosen.
        if (!_CGMOUT_Ok(realOk ? 0 : 1)) return 1;
        if (!_CGMOUT_Ok(CGMW_IndexPrec(16, 0))) return 1;
        if (!_CGMOUT_Ok(CGMW_IntegerElement(CGM_ELEM_COLRPREC, 8))) return 1;
        // 16-bit colour indexes: readers of other makers misread 8-bit indexes with a maximum
        // colour index of 255, the edge of their range.
        if (!_CGMOUT_Ok(CGMW_IntegerElement(CGM_ELEM_COLRINDEXPREC, 16))) return 1;
    } else {
        // Clear text declares precisions as ranges of values and digits, where binary declares bit
        // widths.
        const int64_t largest = w.wide ? 2147483647 : 32767;
        if (!_CGMOUT_Ok(CGMW_IntegerPrec(CGM_ELEM_INTEGERPREC, -largest, largest))) return 1;
        if (!_CGMOUT_Ok(CGMW_RealPrec(CGM_ELEM_REALPREC, -double(largest), double(largest), w.wide ? 15 : 8)))
            return 1;
        if (!_CGMOUT_Ok(CGMW_IndexPrec(-32767, 32767))) return 1;
        if (!_CGMOUT_Ok(CGMW_IntegerElement(CGM_ELEM_COLRPREC, 255))) return 1;
        if (!_CGMOUT_Ok(CGMW_IntegerElement(CGM_ELEM_COLRINDEXPREC, wideIndexes ? 65535 : 255))) return 1;
    }
    const int32_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    if (!_CGMOUT_Ok(CGMW_ColrValueExt(black, white))) return 1;
    if (!_CGMOUT_Ok(CGMW_IntegerElement(CGM_ELEM_MAXCOLRINDEX, maximumIndex))) return 1;

    if (!_CGMOUT_Ok(CGMW_BegMfDefaults())) return 1;
    if (w.binary) {
        // The VDC precisions have to stand before the extent below, because the extent's own
        // coordinates are coded with them.
        if (!_CGMOUT_Ok(CGMW_IntegerPrec(CGM_ELEM_VDCINTEGERPREC, w.wide ? 32 : 16, 0))) return 1;
        if (w.wide && !_CGMOUT_Ok(CGMW_RealPrec(CGM_ELEM_VDCREALPREC, 0, 12, 52))) return 1;
    } else {
        const int64_t largest = w.wide ? 2147483647 : 32767;
        if (!_CGMOUT_Ok(CGMW_IntegerPrec(CGM_ELEM_VDCINTEGERPREC, -largest, largest))) return 1;
        if (w.wide && !_CGMOUT_Ok(CGMW_RealPrec(CGM_ELEM_VDCREALPREC, -double(largest), double(largest), 15)))
            return 1;
    }
    if (!_CGMOUT_Ok(CGMW_VdcRectangle(CGM_ELEM_VDCEXT, w.vdcExtent))) return 1;
    if (!_CGMOUT_Ok(CGMW_EndMfDefaults())) return 1;

    if (fontRegistry) FNT_WalkEntries(fontRegistry, _CGMOUT_FontEntryToMap, &w);
    std::vector<const char*> fontNames;
    // A font without a name still takes a place in the list as an empty string. Skipping it would
    // shift the indexes of the fonts after it.
    for (const auto& [entry, index] : w.fonts) fontNames.push_back(entry->keyName ? entry->keyName : "");
    static const char* const kDefaultFont[1] = {"SWISS"};
    // An empty font list is replaced by one default name, as happens when no registry is given.
    const CgmStringList fonts = fontNames.empty() ? CgmStringList{1, kDefaultFont}
                                                  : CgmStringList{int32_t(fontNames.size()), fontNames.data()};
    if (!_CGMOUT_Ok(CGMW_FontList(&fonts))) return 1;
    return _CGMOUT_WriteKeptMetafilePart(w);
}

// Colour indexes 0 and 1 come from the loaded file's own colour table; the sheet's colours follow.
static int _CGMOUT_BuildColourIndexes(CgmWriterState& w)
{
    // Run for each picture, so the indexes of the previous picture are dropped first.
    w.colours.clear();
    w.colourTable.clear();
    if (w.direct) return 0;
    const ColorEntry* first[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        // A file's table may hold a single entry (MAXIMUM COLOUR INDEX 0); a missing one takes
        // the value a missing table gives.
        const bool held = w.descriptor->colorTable && i < w.descriptor->colorTableCapacity;
        // The fallback is white for index 0 and black for index 1.
        const ZLK_ColorTriple triple = held ? w.descriptor->colorTable[i]
                                            : ZLK_ColorTriple{i ? 0 : 255, i ? 0 : 255, i ? 0 : 255};
        auto convert = [&](int32_t c) {
            // Brings a stored component to the 0 to 255 scale. With a scale of 0.5 and an offset
            // of 0, 255 gives 127.5 and ends as 127.
            const double v = c * double(w.descriptor->colorScale) - w.descriptor->colorOffset;
            return static_cast<int32_t>(std::ceil(v - 0.5));  // an exact half goes down
        };
        const int32_t r = convert(triple.red), g = convert(triple.green), b = convert(triple.blue);
        ColorEntry* entry = nullptr;
        // A colour the sheet lacks is added to its table and stays there after the save. If both
        // colours are equal they share one entry, and a lookup then finds index 0.
        if (!DID_FindColorByRGB(w.sheet->colorTable, r, g, b, &entry) &&
            !DID_AddColor(w.sheet->colorTable, r, g, b, nullptr, &entry))
            return 1;
        first[i] = entry;
        w.colours.emplace_back(entry, i);
        // The table is flat with three numbers to a colour, so the colour of index n starts at 3n.
        // It must grow in step with w.colours.
        w.colourTable.insert(w.colourTable.end(), {_CGMOUT_Component(entry->red), _CGMOUT_Component(entry->green),
                                                   _CGMOUT_Component(entry->blue)});
    }
    int count = 0;
    // Listed after the first two colours were added, so they are in the list and have to be
    // skipped below.
    ColorEntry** list = DID_ListColorNames(w.sheet->colorTable, &count);
    // A null list with a count of 0 is an empty table and no failure.
    if (!list && count > 0) return 1;
    int32_t next = 2;
    for (int i = 0; i < count; ++i) {
        if (list[i] == first[0] || list[i] == first[1]) continue;
        w.colours.emplace_back(list[i], next++);
        w.colourTable.insert(w.colourTable.end(), {_CGMOUT_Component(list[i]->red), _CGMOUT_Component(list[i]->green),
                                                   _CGMOUT_Component(list[i]->blue)});
    }
    // The array is freed here but the entries in it belong to the sheet's table and stay in use
    // through w.colours.
    std::free(list);
    return 0;
}

static int _CGMOUT_WriteNamedColours(CgmWriterState& w)
{
    int count = 0;
    ColorEntry** list = DID_ListColorNames(w.sheet->colorTable, &count);
    if (!list && count > 0) return 1;
    int result = _CGMOUT_BeginStructure("PM_ColorTable", "PM_ColorTable");
    // A failure ends the loop instead of returning at once, so the list is still freed below.
    for (int i = 0; result == 0 && i < count; ++i) {
        char values[48];
        std::snprintf(values, sizeof values, " %d %d %d", _CGMOUT_Component(list[i]->red),
                      _CGMOUT_Component(list[i]->green), _CGMOUT_Component(list[i]->blue));
        // The reader passes over an entry longer than it takes; a longer name is cut here so that
        // the colour comes back under the cut name instead of being lost.
        std::string name = list[i]->name ? list[i]->name : "";
        // The limit covers name and values together: " 255 0 0" takes 8 characters, which leaves
        // 120 for the name.
        const size_t room = kNamedColourLimit - std::strlen(values);
        if (name.size() > room) name.resize(room);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        result = _CGMOUT_AttrText(w, "PM_NamedColor", (name + values).c_str());
    }
    std::free(list);
    if (result == 0) result = _CGMOUT_Body();
    if (result == 0) result = _CGMOUT_End();
    return result;
}

static int _CGMOUT_WriteSheetData(CgmWriterState& w)
{
    const ZI_SheetProperties& p = w.sheet->properties;
    static const char* const kTypes[4] = {"BaseGraphic", "Overlay", "Redline", "Hotspot"};
    // A sheet type outside 0 to 3 is written as BaseGraphic, which also keeps the array index in
    // range.
    const char* type = p.sheetType >= 0 && p.sheetType <= 3 ? kTypes[p.sheetType] : kTypes[0];
    if (_CGMOUT_BeginStructure("SheetData", "SheetData")) return 1;
    // A missing text leaves its attribute out, while SheetType is written in every case.
    if (p.name && _CGMOUT_AttrText(w, "SheetName", p.name)) return 1;
    if (_CGMOUT_AttrText(w, "SheetType", type)) return 1;
    if (p.creator && _CGMOUT_AttrText(w, "SheetCreator", p.creator)) return 1;
    if (p.date && _CGMOUT_AttrText(w, "SheetDate", p.date)) return 1;
    if (p.description && _CGMOUT_AttrText(w, "SheetDescription", p.description)) return 1;
    if (_CGMOUT_Body()) return 1;
    return _CGMOUT_End();
}

// Ends the previous picture if there is one, then writes the descriptor, opens the body and puts
// the colours and sheet data ahead of any object.
static int _CGMOUT_BeginPicture(CgmWriterState& w, const std::string& name, bool first)
{
    if (!first) {
        // The reader keeps a group run open across pictures; one still open is closed here so
        // that the next picture's objects do not join it.
        if (w.structures && w.currentGroup) {
            if (_CGMOUT_ApplData(3284, w.currentGroup->info.name ? w.currentGroup->info.name : "none")) return 1;
            if (_CGMOUT_ApplData(3285, "none")) return 1;
        }
        if (!_CGMOUT_Ok(CGMW_NoParamElement(CGM_ELEM_ENDPIC))) return 1;
        // Attributes fall back to their defaults at each new CGM picture, so what was remembered
        // from the last one must go before anything is written into the next.
        _CGMOUT_ResetPicture(w);
    }
    const PictureDescriptor& d = *w.descriptor;
    if (!_CGMOUT_Ok(CGMW_StringElement(CGM_ELEM_BEGPIC, name.c_str()))) return 1;
    // Checked for exactness because a reader applies this factor to the whole picture, so a small
    // error would change all sizes.
    _CGMOUT_CheckReal(w, w.s, true);
    if (!_CGMOUT_Ok(CGMW_ScaleMode(1, w.s))) return 1;
    if (!_CGMOUT_Ok(CGMW_ModeElement(CGM_ELEM_COLRMODE, w.direct ? 1 : 0))) return 1;
    if (!_CGMOUT_Ok(CGMW_ModeElement(CGM_ELEM_LINEWIDTHMODE, d.lineWidthMode ? 1 : 0))) return 1;
    if (!_CGMOUT_Ok(CGMW_ModeElement(CGM_ELEM_MARKERSIZEMODE, d.markerSizeMode ? 1 : 0))) return 1;
    if (!_CGMOUT_Ok(CGMW_ModeElement(CGM_ELEM_EDGEWIDTHMODE, d.edgeWidthMode ? 1 : 0))) return 1;
    if (!_CGMOUT_Ok(CGMW_VdcRectangle(CGM_ELEM_VDCEXT, w.vdcExtent))) return 1;
    // The background is given as direct RGB in indexed pictures too, and is white when the
    // descriptor names none.
    CgmColour background{};
    background.direct = 1;
    background.red = background.green = background.blue = 255;
    if (d.backgroundColor) {
        background.red = _CGMOUT_Component(d.backgroundColor->red);
        background.green = _CGMOUT_Component(d.backgroundColor->green);
        background.blue = _CGMOUT_Component(d.backgroundColor->blue);
    }
    if (!_CGMOUT_Ok(CGMW_ColourElement(CGM_ELEM_BACKCOLR, &background))) return 1;
    if (first && _CGMOUT_WriteKeptDescriptorPart(w)) return 1;
    if (!_CGMOUT_Ok(CGMW_NoParamElement(CGM_ELEM_BEGPICBODY))) return 1;
    if (!_CGMOUT_Ok(CGMW_OnOffElement(CGM_ELEM_TRANSPARENCY, d.transparency ? 1 : 0))) return 1;
    w.cache.transparency = d.transparency ? 1 : 0;
    if (w.structures && _CGMOUT_WriteNamedColours(w)) return 1;
    if (!w.direct) {
        // Indexes are assigned before the table is written and before any object asks
        // _CGMOUT_Colour for one.
        if (_CGMOUT_BuildColourIndexes(w)) return 1;
        if (_CGMOUT_RewriteColourTable(w)) return 1;
    }
    if (w.structures && first && _CGMOUT_WriteSheetData(w)) return 1;
    return 0;
}

// One attempt at the whole file; 0 success, 1 failure.
static int _CGMOUT_WriteFile(CgmWriterState& w, const char* path, const std::vector<ZI_Object*>& objects, FontCache* fontRegistry,
              int composite, int* slotOut)
{
    CGMW_Init(nullptr, nullptr);
    if (!_CGMOUT_Ok(CGMW_SetOption(0))) return 1;
    const int slot = CGMW_Open(path, w.binary ? CGM_ENCODING_BINARY : CGM_ENCODING_CLEAR_TEXT);
    if (slot < 0) return 1;
    *slotOut = slot;
    if (!_CGMOUT_Ok(CGMW_Select(slot))) return 1;
    // Each attempt has its own writer state, so the scale is worked out again here. It must
    // precede the header, which writes the extent.
    _CGMOUT_ChooseScale(w, objects);
    if (_CGMOUT_WriteHeader(w, fontRegistry)) return 1;
    w.patterns.clear();
    // A negative count is raised to 0, since as an unsigned size it would ask for a huge
    // reservation.
    w.patterns.reserve(w.sheet->patternTable ? std::max(0, NTAB_Count(w.sheet->patternTable)) + 1 : 1);
    _CGMOUT_ResetPicture(w);
    const std::string firstName =
        composite ? CGMOUT_PictureName(w.sheet->properties.name, w.sheet->properties.sheetType) : kPlainPictureName;
    if (_CGMOUT_BeginPicture(w, firstName, true)) return 1;
    int64_t position = 0;
    for (ZI_Object* object : objects) {
        // Kept parts go in ahead of the object at the same position. Markers count as positions
        // too, and the call with -1 after the loop deals with the end of the body.
        if (_CGMOUT_WriteKeptBody(w, position++)) return 1;
        if (CGMOUT_IsLayerMarker(object)) {
            if (_CGMOUT_BeginPicture(w, object->data.text.string, false)) return 1;
            continue;
        }
        if (_CGMOUT_WriteObject(w, object)) return 1;
    }
    if (_CGMOUT_WriteKeptBody(w, -1)) return 1;
    if (!_CGMOUT_Ok(CGMW_NoParamElement(CGM_ELEM_ENDPIC))) return 1;
    if (!_CGMOUT_Ok(CGMW_NoParamElement(CGM_ELEM_ENDMF))) return 1;
    return 0;
}


// Saves the given objects, or the whole sheet when objects is null, and returns 0 on success. On
// bad arguments the error is set and no file is opened.
int CGMOUT_WriteSheet(ZI_Sheet* sheet, const char* path, ZI_Object* const* objects, int32_t count,
                      const CgmSaveOptions* options, FontCache* fontRegistry, int composite)
{
    if (!sheet || sheet->type != ZI_TYPE_SHEET || !path || !options || (objects && count < 0)) {
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    if (!sheet->pictureDescriptor && !ZLK_NewPictureDescriptor(sheet)) {
        CGMW_SetError(CGMW_ERR_NO_MEMORY);
        return 1;
    }
    PictureDescriptor* d = sheet->pictureDescriptor;
    // Widths and sizes whose mode the loaded file did not choose are written as absolute.
    if (!(d->setByPicture & ZLK_SET_LINE_WIDTH_MODE)) d->lineWidthMode = 0;
    if (!(d->setByPicture & ZLK_SET_MARKER_SIZE_MODE)) d->markerSizeMode = 0;
    if (!(d->setByPicture & ZLK_SET_EDGE_WIDTH_MODE)) d->edgeWidthMode = 0;
    const std::vector<ZI_Object*> list = _CGMOUT_ObjectsToWrite(sheet, objects, count);

    // A scale that 16.16 fixed point would distort is known before anything is written: such a
    // file is written wide at once instead of twice.
    int firstAttempt = 0;
    {
        // The probe holds just the fields that the scale choice and the real check read, and
        // writes no file. For a binary sheet reaching to 800, the scale 0.04893 is 3206.65 steps
        // of 1/65536. Cutting it to 3206 is off by about 0.0002 of its value, so the save starts
        // wide.
        CgmWriterState probe;
        probe.binary = options->encoding != 0;
        probe.sheet = sheet;
        probe.descriptor = d;
        probe.vdcType = d->vdcType == CGM_VDC_REAL ? CGM_VDC_REAL : CGM_VDC_INTEGER;
        _CGMOUT_ChooseScale(probe, list);
        _CGMOUT_CheckReal(probe, probe.s, true);
        if (probe.needsWide) firstAttempt = 1;
    }
    for (int attempt = firstAttempt; attempt < 2; ++attempt) {
        // A fresh state for each attempt, so fonts, colours and flags of an abandoned attempt do
        // not leak into the next.
        CgmWriterState w;
        w.options = *options;
        w.structures = options->version == 4;
        w.binary = options->encoding != 0;
        w.wide = attempt == 1;
        w.sheet = sheet;
        w.descriptor = d;
        w.vdcType = d->vdcType == CGM_VDC_REAL ? CGM_VDC_REAL : CGM_VDC_INTEGER;
        w.direct = d->colorSelectionMode == 1;
        w.wholeSheet = objects == nullptr;
        int slot = -1;
        const int result = _CGMOUT_WriteFile(w, path, list, fontRegistry, composite, &slot);
        // A value refused for its size is what the wide precisions mend; a failed write is not.
        if (!w.wide && w.needsWide && (result == 0 || CGMW_GetError() == CGMW_ERR_PARAMETER)) {
            // This also drops a narrow file that was written without an error but holds a value
            // that does not fit. The next attempt is wide and cannot come back here.
            CGMW_CloseAll();  // abandoned: the target stays as it was
            continue;
        }
        if (result != 0 || w.overflow) {
            // An overflow may end the save without any writer call having failed, so an error code
            // is supplied for the caller.
            if (CGMW_GetError() < 0) CGMW_SetError(CGMW_ERR_PARAMETER);
            CGMW_CloseAll();
            return 1;
        }
        // The result of closing decides the save, so it is kept before the remaining slots are
        // closed.
        const int closed = CGMW_Close(slot);
        CGMW_CloseAll();
        return closed == 0 ? 0 : 1;
    }
    return 1;
}
