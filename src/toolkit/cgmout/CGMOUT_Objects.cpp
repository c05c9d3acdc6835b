// The sheet writer's object part: the attribute elements that changed since the last object of
// the picture, the primitive elements of each toolkit object, the group framing (APPLICATION DATA
// 3284 and 3285) and, in version 4 files, the application structures that carry what plain CGM
// cannot hold: group definitions with their NGP records, hotspots and links, callouts, regular
// polygons and multi-line text blocks.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "did/bridge/ARC_Geometry.h"
#include "did/bridge/CVT_Raster.h"
#include "did/draw/DID_TextLayout.h"
#include "image/CMAP_ColorMap.h"
#include "image/IMG_Image.h"
#include "toolkit/cgmout/CGMOUT_Internal.h"
#include "toolkit/ngp/NGP_Value.h"
#include "toolkit/ZI_Internal.h"


// Writes one object at a time: _CGMOUT_WriteObject first settles the group change, then hands the
// object to its type's writer, which emits the attributes and then the primitive. The attribute
// helpers compare converted values with CgmWriterState::cache, write an element when they differ
// and update the cache after the write has succeeded, so the cache mirrors what the output holds.
// _CGMOUT_ResetPicture must run before the first object of a picture, because cache, pattern
// indexes and defined groups describe that picture alone. The int functions return 0 for success
// and 1 for failure, and callers stop at the first 1.
static void _CGMOUT_Free(void* memory)
{
    // Null is filtered here, so the writers can release a conversion's buffer on their failure
    // paths without knowing whether it was ever allocated.
    if (memory) DID_Free(memory, __FILE__, __LINE__);
}

constexpr int32_t kGroupEnds = 3284;    // APPLICATION DATA: the run of the named group ends here
constexpr int32_t kGroupBegins = 3285;  // APPLICATION DATA: the run of the named group begins here

// A direct flag that differs counts as a change even when the three components agree, so an
// indexed colour is not mistaken for a direct one.
static bool _CGMOUT_SameColour(const CgmColour& a, const CgmColour& b)
{
    return a.direct == b.direct && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The VDC type picks the one member of the value that is meaningful. Exact comparison of reals is
// enough: equal input converts to equal values, and a near miss costs no more than a repeated
// element.
static bool _CGMOUT_SameVdc(const CgmWriterState& w, const CgmVdcValue& a, const CgmVdcValue& b)
{
    return w.vdcType == CGM_VDC_REAL ? a.real == b.real : a.integer == b.integer;
}

static bool _CGMOUT_SamePoint(const CgmWriterState& w, const CgmPoint& a, const CgmPoint& b)
{
    return _CGMOUT_SameVdc(w, a.x, b.x) && _CGMOUT_SameVdc(w, a.y, b.y);
}

// Mode and number form are compared first because they decide how the value is read. A scale
// factor of 2.0 and an absolute width of 2 are different settings, and comparing their values
// would mean nothing.
static bool _CGMOUT_SameWidth(const CgmWriterState& w, const CgmWidthParams& a, const CgmWidthParams& b)
{
    if (a.mode != b.mode || a.isReal != b.isReal) return false;
    return a.isReal ? a.value.real == b.value.real : _CGMOUT_SameVdc(w, a.value, b.value);
}

// Types 2 to 5 pass unchanged and the rest become 1, the solid line: 3 stays 3, while 0 and 7 give
// 1. Line, edge and marker types share this range check.
static int32_t _CGMOUT_DashType(int32_t type) { return type >= 2 && type <= 5 ? type : 1; }

// A colour attribute element when the colour changed; a colour without an index fails it.
static int _CGMOUT_ColourAttribute(CgmWriterState& w, int element, const ColorEntry* entry, CgmColour* last, bool* set)
{
    // Failure is kept for an entry that is present but cannot be converted; a missing entry leaves
    // both the output and the cache as they are.
    if (!entry) return 0;  // a bundle without a colour keeps the picture's current one
    CgmColour colour;
    if (!_CGMOUT_Colour(w, entry, &colour)) {
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    // Until the first colour has been written the set flag is false and the cached value means
    // nothing, so the first colour goes out whatever it is.
    if (*set && _CGMOUT_SameColour(colour, *last)) return 0;
    if (!_CGMOUT_Ok(CGMW_ColourElement(element, &colour))) return 1;
    *last = colour;
    *set = true;
    return 0;
}

// LINEWIDTH, EDGEWIDTH and MARKERSIZE from a width, its bundle's fixed-width flag and the
// picture's width mode.
static CgmWidthParams _CGMOUT_Width(CgmWriterState& w, double width, bool fixedWidth, int32_t mode)
{
    CgmWidthParams p{};
    p.mode = mode ? 1 : 0;
    // In scaled mode the result is a real factor. With k = 2, a width of 0.5 gives 1.0, or stays
    // 0.5 when the bundle's width is fixed. A zero result is replaced by k, so the line does not
    // lose its width altogether.
    if (mode) {
        p.isReal = 1;
        double value = fixedWidth ? width : width * w.k;
        if (value == 0.0) value = w.k;
        _CGMOUT_CheckReal(w, value, false);
        p.value.real = value;
    } else {
        // In absolute mode the number form follows the picture's VDC type. A fixed width skips the
        // scaling by k; both helpers return a VDC length.
        p.isReal = w.vdcType;
        p.value = fixedWidth ? _CGMOUT_FixedLength(w, width) : _CGMOUT_Length(w, width);
    }
    return p;
}

static int _CGMOUT_WidthAttribute(CgmWriterState& w, int element, const CgmWidthParams& p, CgmWidthParams* last, bool* set)
{
    if (*set && _CGMOUT_SameWidth(w, p, *last)) return 0;
    if (!_CGMOUT_Ok(CGMW_WidthElement(element, &p))) return 1;
    *last = p;
    *set = true;
    return 0;
}

// There is no set flag here: the value the cache starts with counts as the current one. An
// attribute equal to that starting value is therefore left out at the beginning of a picture.
static int _CGMOUT_IntegerAttribute(int element, int32_t value, int32_t* last)
{
    if (value == *last) return 0;
    if (!_CGMOUT_Ok(CGMW_IntegerElement(element, value))) return 1;
    *last = value;
    return 0;
}

// The three attributes are compared separately, so a change of colour alone writes one element.
// The line bundle's widthMode becomes the fixed-width flag, while the scaled or absolute form
// comes from the picture's descriptor.
static int _CGMOUT_LineAttributesOf(CgmWriterState& w, const LineAttributes& line)
{
    CgmAttributeCache& c = w.cache;
    if (_CGMOUT_IntegerAttribute(CGM_ELEM_LINETYPE, _CGMOUT_DashType(line.lineType), &c.lineType)) return 1;
    if (_CGMOUT_ColourAttribute(w, CGM_ELEM_LINECOLR, line.lineColor, &c.lineColour, &c.lineColourSet)) return 1;
    const CgmWidthParams width = _CGMOUT_Width(w, line.lineWidth, line.widthMode != 0, w.descriptor->lineWidthMode);
    return _CGMOUT_WidthAttribute(w, CGM_ELEM_LINEWIDTH, width, &c.lineWidth, &c.lineWidthSet);
}

// A pattern is known by the address of its entry. The first use in a picture writes its table and
// gives it the next index; later uses select that index. For patterns A, B, A the output holds
// tables 1 and 2 and then just PATTERN INDEX 1 for the return to A.
static int _CGMOUT_PatternAttributes(CgmWriterState& w, const FillAttributes& fill)
{
    CgmAttributeCache& c = w.cache;
    if (!fill.pattern || fill.pattern == c.pattern) return 0;
    // Zero can stand for "not found" because _CGMOUT_ResetPicture starts the numbering at 1.
    int32_t index = 0;
    for (const auto& [entry, i] : w.patterns)
        if (entry == fill.pattern) index = i;
    if (index == 0) {
        index = w.nextPattern;
        const PatternImage image{fill.pattern->width, fill.pattern->height, fill.pattern->image};
        CgmPatTableParams params{};
        if (CVT_PatternImage2PatternTable(&params, index, w.direct ? 1 : 0, 0, &image, 0) != CVT_OK) {
            CGMW_SetError(CGMW_ERR_PARAMETER);
            return 1;
        }
        if (!_CGMOUT_Ok(CGMW_PatTable(&params))) return 1;
        // The entry is recorded after its table has been written. Recorded earlier, a failed write
        // would leave an index that later objects select without a table behind it.
        w.patterns.emplace_back(fill.pattern, index);
        ++w.nextPattern;
    }
    if (!_CGMOUT_Ok(CGMW_IntegerElement(CGM_ELEM_PATINDEX, index))) return 1;
    c.pattern = fill.pattern;
    const CgmPoint reference = _CGMOUT_Point(w, fill.referenceX, fill.referenceY);
    if (!c.referenceSet || !_CGMOUT_SamePoint(w, reference, c.referencePoint)) {
        if (!_CGMOUT_Ok(CGMW_FillRefPt(reference))) return 1;
        c.referencePoint = reference;
        c.referenceSet = true;
    }
    // The height vector comes first and the width vector second, the order PATTERN SIZE expects.
    // If either changes, both are written again, since the element carries the pair.
    const CgmPoint size[2] = {_CGMOUT_Point(w, fill.heightVectorX, fill.heightVectorY),
                              _CGMOUT_Point(w, fill.widthVectorX, fill.widthVectorY)};
    if (!c.patternSizeSet || !_CGMOUT_SamePoint(w, size[0], c.patternSize[0]) || !_CGMOUT_SamePoint(w, size[1], c.patternSize[1])) {
        if (!_CGMOUT_Ok(CGMW_VectorPair(CGM_ELEM_PATSIZE, size))) return 1;
        c.patternSize[0] = size[0];
        c.patternSize[1] = size[1];
        c.patternSizeSet = true;
    }
    return 0;
}

// The edge bundle is an ordinary LineAttributes, yet it drives the EDGE elements and their own
// cache fields. Line and edge settings are separate in CGM, so a change to one must not be
// recorded for the other.
static int _CGMOUT_FillAttributesOf(CgmWriterState& w, const FillAttributes& fill, const LineAttributes& edge)
{
    CgmAttributeCache& c = w.cache;
    int32_t style = 4;  // EMPTY
    // Toolkit styles map to CGM's HOLLOW 0, SOLID 1, PATTERN 2 and HATCH 3; whatever is not listed
    // stays EMPTY. Style 7 shares SOLID with style 2 and differs by its colour alone.
    switch (fill.interiorStyle) {
    case 1: style = 0; break;
    case 2: case 7: style = 1; break;
    case 3: style = 2; break;
    case 4: style = 3; break;
    default: break;
    }
    if (style != c.interiorStyle) {
        if (!_CGMOUT_Ok(CGMW_IntStyle(style))) return 1;
        c.interiorStyle = style;
    }
    // Style 7 paints with the background colour of the picture, so the bundle's own fill colour is
    // ignored for it.
    const ColorEntry* fillColour = fill.interiorStyle == 7 ? w.descriptor->backgroundColor : fill.fillColor;
    if (_CGMOUT_ColourAttribute(w, CGM_ELEM_FILLCOLR, fillColour, &c.fillColour, &c.fillColourSet)) return 1;
    // Hatch and pattern settings are written just for the style that uses them. A solid fill
    // leaves the last hatch index in force and in the cache, ready for the next hatched object.
    if (fill.interiorStyle == 4 && _CGMOUT_IntegerAttribute(CGM_ELEM_HATCHINDEX, fill.hatchIndex, &c.hatchIndex)) return 1;
    if (fill.interiorStyle == 3 && _CGMOUT_PatternAttributes(w, fill)) return 1;
    const CgmWidthParams width = _CGMOUT_Width(w, edge.lineWidth, edge.widthMode != 0, w.descriptor->edgeWidthMode);
    if (_CGMOUT_WidthAttribute(w, CGM_ELEM_EDGEWIDTH, width, &c.edgeWidth, &c.edgeWidthSet)) return 1;
    if (_CGMOUT_IntegerAttribute(CGM_ELEM_EDGETYPE, _CGMOUT_DashType(edge.lineType), &c.edgeType)) return 1;
    if (_CGMOUT_ColourAttribute(w, CGM_ELEM_EDGECOLR, edge.lineColor, &c.edgeColour, &c.edgeColourSet)) return 1;
    // A nonzero flag of whatever value becomes 1, so that the comparison with the cached 0 or 1
    // holds.
    const int32_t visible = fill.edgeVisible == 0 ? 0 : 1;
    if (visible != c.edgeVisibility) {
        if (!_CGMOUT_Ok(CGMW_OnOffElement(CGM_ELEM_EDGEVIS, visible))) return 1;
        c.edgeVisibility = visible;
    }
    return 0;
}

static int _CGMOUT_MarkerAttributesOf(CgmWriterState& w, const MarkerAttributes& marker)
{
    CgmAttributeCache& c = w.cache;
    if (_CGMOUT_IntegerAttribute(CGM_ELEM_MARKERTYPE, _CGMOUT_DashType(marker.markerType), &c.markerType)) return 1;
    // The absolute form is used as _CGMOUT_Width returns it. In scaled mode its factor already
    // contains k and is replaced: size 3 with k = 2 would otherwise be written as 6.
    const CgmWidthParams size = _CGMOUT_Width(w, marker.markerSize, false, w.descriptor->markerSizeMode);
    CgmWidthParams sized = size;
    if (size.mode) sized.value.real = marker.markerSize;  // a scaled size is the size itself
    if (_CGMOUT_WidthAttribute(w, CGM_ELEM_MARKERSIZE, sized, &c.markerSize, &c.markerSizeSet)) return 1;
    return _CGMOUT_ColourAttribute(w, CGM_ELEM_MARKERCOLR, marker.markerColor, &c.markerColour, &c.markerColourSet);
}

static int32_t _CGMOUT_FontIndex(const CgmWriterState& w, const TextAttributes& text)
{
    // The entry's address is tried first because it is exact. The name search is the second
    // choice, for attributes that point at an entry outside this list but name a font the list
    // does hold.
    for (const auto& [entry, index] : w.fonts)
        if (entry == text.fontEntry) return index;
    // A font the registry does not hold (or an empty registry, whose list is "SWISS" alone) is
    // written as the list's first font rather than failing the save.
    for (const auto& [entry, index] : w.fonts)
        if (text.fontName && entry->keyName && std::strcmp(entry->keyName, text.fontName) == 0) return index;
    return 1;
}

// Each setting is brought to its CGM value before it is compared, so two toolkit values that map
// to the same CGM value cause no second element.
static int _CGMOUT_TextAttributesOf(CgmWriterState& w, const TextAttributes& text)
{
    CgmAttributeCache& c = w.cache;
    if (_CGMOUT_ColourAttribute(w, CGM_ELEM_TEXTCOLR, text.textColor, &c.textColour, &c.textColourSet)) return 1;
    if (_CGMOUT_IntegerAttribute(CGM_ELEM_TEXTFONTINDEX, _CGMOUT_FontIndex(w, text), &c.fontIndex)) return 1;
    // These vectors give a direction, so their common scale is free. Multiplying by 10000 keeps
    // the fraction when the VDC type is integer: a base vector of (0.6, 0.8) becomes (6000, 8000)
    // instead of losing its angle to rounding.
    const CgmPoint orientation[2] = {{_CGMOUT_Vdc(w, text.upX * 10000.0), _CGMOUT_Vdc(w, text.upY * 10000.0)},
                                     {_CGMOUT_Vdc(w, text.baseX * 10000.0), _CGMOUT_Vdc(w, text.baseY * 10000.0)}};
    if (!c.orientationSet || !_CGMOUT_SamePoint(w, orientation[0], c.orientation[0]) ||
        !_CGMOUT_SamePoint(w, orientation[1], c.orientation[1])) {
        if (!_CGMOUT_Ok(CGMW_VectorPair(CGM_ELEM_CHARORI, orientation))) return 1;
        c.orientation[0] = orientation[0];
        c.orientation[1] = orientation[1];
        c.orientationSet = true;
    }
    // Codes outside CGM's range fall back to 0, normal alignment: horizontal runs to 4 and
    // vertical to 6, the last of each being the continuous form that uses the real values below.
    const int32_t horizontal = text.horizontalAlignment >= 1 && text.horizontalAlignment <= 4 ? text.horizontalAlignment : 0;
    const int32_t vertical = text.verticalAlignment >= 1 && text.verticalAlignment <= 6 ? text.verticalAlignment : 0;
    if (horizontal != c.horizontalAlignment || vertical != c.verticalAlignment) {
        _CGMOUT_CheckReal(w, text.continuousHorizontal, false);
        _CGMOUT_CheckReal(w, text.continuousVertical, false);
        const CgmTextAlignParams align{horizontal, vertical, text.continuousHorizontal, text.continuousVertical};
        if (!_CGMOUT_Ok(CGMW_TextAlign(&align))) return 1;
        c.horizontalAlignment = horizontal;
        c.verticalAlignment = vertical;
    }
    // The two numberings differ: toolkit 2 is CGM 3 (down) and toolkit 3 is CGM 2 (up). Value 1 is
    // left in both, and the rest become 0, right.
    const int32_t path = text.textPath == 1 ? 1 : text.textPath == 2 ? 3 : text.textPath == 3 ? 2 : 0;
    if (path != c.textPath) {
        if (!_CGMOUT_Ok(CGMW_TextPath(path))) return 1;
        c.textPath = path;
    }
    // Toolkit precisions 2 and 3 become CHARACTER 1 and STROKE 2; the others are written as STRING
    // 0.
    const int32_t precision = text.textPrecision == 2 ? 1 : text.textPrecision == 3 ? 2 : 0;
    if (precision != c.textPrecision) {
        if (!_CGMOUT_Ok(CGMW_TextPrec(precision))) return 1;
        c.textPrecision = precision;
    }
    // The sense is reversed: a text without a background box needs transparency on.
    // _CGMOUT_WriteText undoes the setting after the text when it differs from the picture's own.
    const int32_t transparency = text.backgroundBox == 0 ? 1 : 0;
    if (transparency != c.transparency) {
        if (!_CGMOUT_Ok(CGMW_OnOffElement(CGM_ELEM_TRANSPARENCY, transparency))) return 1;
        c.transparency = transparency;
    }
    if (!c.expansionSet || c.expansion != text.expansionFactor) {
        _CGMOUT_CheckReal(w, text.expansionFactor, false);
        if (!_CGMOUT_Ok(CGMW_RealElement(CGM_ELEM_CHAREXPAN, text.expansionFactor))) return 1;
        c.expansion = text.expansionFactor;
        c.expansionSet = true;
    }
    const CgmVdcValue height = _CGMOUT_Length(w, text.characterHeight);
    if (!c.heightSet || !_CGMOUT_SameVdc(w, height, c.height)) {
        if (!_CGMOUT_Ok(CGMW_CharHeight(height))) return 1;
        c.height = height;
        c.heightSet = true;
    }
    return 0;
}

// ---- primitives ----

static int _CGMOUT_WritePointList(CgmWriterState& w, int element, int converted, CgmPointList& list)
{
    if (converted != CVT_OK) {
        _CGMOUT_Free(const_cast<CgmPoint*>(list.points));
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    // An element without points draws nothing, and its clear-text form ("LINE;") is not one the
    // reader takes back: it is left out instead of making the saved file unreadable.
    if (list.count == 0) {
        _CGMOUT_Free(const_cast<CgmPoint*>(list.points));
        return 0;
    }
    _CGMOUT_CheckPoints(w, list.points, list.count);
    const bool ok = _CGMOUT_Ok(CGMW_PointList(element, &list));
    _CGMOUT_Free(const_cast<CgmPoint*>(list.points));
    return ok ? 0 : 1;
}

static int _CGMOUT_WritePolyline(CgmWriterState& w, const PolylineData& p)
{
    const float k = static_cast<float>(w.k);
    CgmPointList list{};
    // An open polyline (kinds 0 and 1) with an empty interior and a visible edge is a line. A
    // polygon or polygon set is an area whatever its interior: an EMPTY one read from a file has
    // the line's style too, and written as LINE it would lose its closing edge and draw the
    // invisible edges of a set.
    const bool open = p.kind == 0 || p.kind == 1;
    // Both conditions must hold. An open polyline with a real interior, or with its edge switched
    // off, goes on to the area branch and takes the fill and edge attributes.
    if (open && p.fill.interiorStyle == 5 && p.fill.edgeVisible == 1) {
        if (_CGMOUT_LineAttributesOf(w, p.line)) return 1;
        if (p.kind == 1)
            return _CGMOUT_WritePointList(w, CGM_ELEM_DISJTLINE, CVT_DisjointPolyline2VdcPoints(&list, w.vdcType, 1, k, &p), list);
        return _CGMOUT_WritePointList(w, CGM_ELEM_LINE, CVT_Polyline2VdcPoints(&list, w.vdcType, 1, k, &p), list);
    }
    if (_CGMOUT_FillAttributesOf(w, p.fill, p.line)) return 1;
    // Kind 3 is the polygon set; its vertices carry more than a point, so it needs its own list
    // type and cannot use _CGMOUT_WritePointList.
    if (p.kind != 3)
        return _CGMOUT_WritePointList(w, CGM_ELEM_POLYGON, CVT_Polygon2VdcPoints(&list, w.vdcType, 1, k, &p), list);
    CgmPolygonSetList set{};
    if (CVT_PolygonSet2VdcPoints(&set, w.vdcType, 1, k, &p) != CVT_OK) {
        _CGMOUT_Free(const_cast<CgmPolygonSetVertex*>(set.vertices));
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    // The points sit inside larger vertex records, so they are handed over one by one rather than
    // as an array.
    for (int32_t i = 0; i < set.count; ++i) _CGMOUT_CheckPoints(w, &set.vertices[i].point, 1);
    // An empty set counts as success without an element, the same rule _CGMOUT_WritePointList
    // follows for empty lists.
    const bool ok = set.count == 0 || _CGMOUT_Ok(CGMW_PolygonSet(CGM_ELEM_POLYGONSET, &set));
    _CGMOUT_Free(const_cast<CgmPolygonSetVertex*>(set.vertices));
    return ok ? 0 : 1;
}

// Writes one line of text. The attributes must already be out, since this function sends none; the
// converted string is released whether or not the element succeeds.
static int _CGMOUT_WriteRestrictedText(CgmWriterState& w, const TextData& line)
{
    CgmRestrTextParams params{};
    if (CVT_TextData2RestrictedText(&params, w.vdcType, 1, static_cast<float>(w.k), &line) != CVT_OK) {
        _CGMOUT_Free(const_cast<char*>(params.text));
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    _CGMOUT_CheckPoints(w, &params.position, 1);
    const bool ok = _CGMOUT_Ok(CGMW_RestrText(&params));
    _CGMOUT_Free(const_cast<char*>(params.text));
    return ok ? 0 : 1;
}

static int _CGMOUT_WriteText(CgmWriterState& w, const TextData& text)
{
    if (!text.string) return 0;  // a text without a string shows nothing
    if (_CGMOUT_TextAttributesOf(w, text.attributes)) return 1;
    TextData* lines = nullptr;
    int count = 1;
    // When the layout fails, lines is set to null and the text goes out as one RESTRICTED TEXT
    // element, without a PM_TextBlock structure around it.
    if (!DID_LayoutText(&text, &lines, &count)) lines = nullptr, count = 1;
    int result = 0;
    if (!lines) {
        result = _CGMOUT_WriteRestrictedText(w, text);
    } else {
        if (w.structures) {
            // The number rises with each block and keeps identifiers distinct: PM_TextBlock.1,
            // PM_TextBlock.2. _CGMOUT_ResetPicture leaves the counter alone, so a new picture does
            // not start at 1 again.
            char identifier[48];
            std::snprintf(identifier, sizeof identifier, "PM_TextBlock.%d", int(++w.textBlockCount));
            const CgmVdcValue box[4] = {_CGMOUT_Coordinate(w, text.extent.x1), _CGMOUT_Coordinate(w, text.extent.y1),
                                        _CGMOUT_Coordinate(w, text.extent.x2), _CGMOUT_Coordinate(w, text.extent.y2)};
            const CgmVdcValue location[2] = {_CGMOUT_Coordinate(w, text.position.x),
                                             _CGMOUT_Coordinate(w, text.position.y)};
            const double spacing = 1.0;
            const int32_t justification = text.attributes.alignmentCode;
            // The attributes must come between the begin and _CGMOUT_Body, and the text elements
            // after it. A failed step keeps result at 1, which skips the rest but still reaches
            // the release of the lines below.
            result = _CGMOUT_BeginStructure(identifier, "PM_TextBlock");
            if (!result) result = _CGMOUT_AttrVdcs(w, "TextBlockSurrounder", box, 4);
            if (!result) result = _CGMOUT_AttrVdcs(w, "TextBlockLocation", location, 2);
            if (!result) result = _CGMOUT_AttrReals(w, "TextBlockInterlineSpacing", &spacing, 1, false);
            if (!result) result = _CGMOUT_AttrInts(w, "TextBlockJustification", &justification, 1);
            if (!result) result = _CGMOUT_Body();
        }
        // Blank lines are skipped, since they draw nothing.
        for (int i = 0; i < count && !result; ++i)
            if (lines[i].string && lines[i].string[0]) result = _CGMOUT_WriteRestrictedText(w, lines[i]);
        // Runs over the whole count, also after a failure above: lines that were skipped or not
        // reached own storage as well.
        for (int i = 0; i < count; ++i) DID_FreeText(&lines[i], 0);
        _CGMOUT_Free(lines);
        if (!result && w.structures) result = _CGMOUT_End();
    }
    if (result) return 1;
    // A text with an opaque background box switched transparency; the picture gets its own back.
    const int32_t pictureTransparency = w.descriptor->transparency ? 1 : 0;
    if ((text.attributes.backgroundBox == 0 ? 1 : 0) != pictureTransparency) {
        if (!_CGMOUT_Ok(CGMW_OnOffElement(CGM_ELEM_TRANSPARENCY, pictureTransparency))) return 1;
        // The cache has to follow this element too. If the picture uses 1 and a boxed text wrote
        // 0, a cache still holding 0 would make the next boxed text leave out its own element and
        // appear transparent.
        w.cache.transparency = pictureTransparency;
    }
    return 0;
}

// Breaks a callout into the text and polyline writers, wrapped in a structure that keeps its arrow
// and bubble settings. One with neither text nor leader returns before the structure begins, so no
// empty structure appears.
static int _CGMOUT_WriteCallout(CgmWriterState& w, const CalloutData& c)
{
    const bool hasText = c.string && c.string[0];
    const bool hasLeader = c.count >= 1 && c.points;
    if (!hasText && !hasLeader) return 0;
    if (w.structures) {
        std::string identifier;
        // A second text, cut by _CGMOUT_Cut, serves as the identifier. The counter moves only when
        // there is none, so a named callout uses up no number.
        if (c.secondText && c.secondText[0]) {
            identifier = _CGMOUT_Cut(c.secondText);
        } else {
            identifier = "Callout." + std::to_string(++w.calloutCount);
        }
        const int32_t arrow = c.callout.arrowType, bubble = c.callout.bubbleType;
        const CgmVdcValue size = _CGMOUT_Coordinate(w, c.callout.arrowSize);
        if (_CGMOUT_BeginStructure(identifier.c_str(), "Callout")) return 1;
        if (_CGMOUT_AttrInts(w, "CalloutArrowType", &arrow, 1)) return 1;
        if (_CGMOUT_AttrInts(w, "CalloutBubbleType", &bubble, 1)) return 1;
        if (_CGMOUT_AttrVdcs(w, "CalloutArrowSize", &size, 1)) return 1;
        if (_CGMOUT_Body()) return 1;
    }
    if (hasText) {
        // The temporary text borrows the callout's string and bundle, so nothing here is released.
        // Its extent is worked out before the call because _CGMOUT_WriteText stores it as the
        // block's surrounding box.
        TextData text{};
        text.string = c.string;
        text.position = c.textPosition;
        text.attributes = c.text;
        text.group = c.group;
        DID_TextExtent(&text);
        if (_CGMOUT_WriteText(w, text)) return 1;
    }
    if (hasLeader) {
        PolylineData leader{};
        leader.kind = c.kind;
        leader.count = c.count;
        leader.points = c.points;
        leader.edgeFlags = c.edgeFlags;
        leader.line = c.line;
        // Style 5 with a visible edge is the combination _CGMOUT_WritePolyline tests for, so a
        // leader of kind 0 or 1 is written as a line and not as a filled area.
        leader.fill.interiorStyle = 5;
        leader.fill.edgeVisible = 1;
        leader.group = c.group;
        DID_PolylineExtent(&leader);
        if (_CGMOUT_WritePolyline(w, leader)) return 1;
    }
    return w.structures ? _CGMOUT_End() : 0;
}

// Writes the shape twice in a file with structures: its centre, radius and side count as
// attributes, and the computed outline as an ordinary POLYGON in the body. Without structures the
// outline alone remains.
static int _CGMOUT_WriteRegularPolygon(CgmWriterState& w, const PolygonData& p)
{
    // A polygon of radius 0 describes nothing and would stop the file's reload.
    if (p.sides <= 0 || !p.vertices || p.radius == 0.0f) return 0;
    if (w.structures) {
        const std::string identifier = "Polygon." + std::to_string(++w.polygonCount);
        const CgmVdcValue centre[2] = {_CGMOUT_Coordinate(w, p.centre.x), _CGMOUT_Coordinate(w, p.centre.y)};
        const double rotation = p.rotation;
        // A length: a radius too small for one VDC unit keeps one, since the reader refuses a
        // polygon of radius 0 and stops the reload there.
        const CgmVdcValue radius = _CGMOUT_Length(w, p.radius);
        const CgmVdcValue fillet = _CGMOUT_Coordinate(w, p.filletRadius);
        const int32_t sides = p.sides;
        if (_CGMOUT_BeginStructure(identifier.c_str(), "Polygon")) return 1;
        if (_CGMOUT_AttrVdcs(w, "PolygonCenterPoint", centre, 2)) return 1;
        if (_CGMOUT_AttrReals(w, "PolygonRotation", &rotation, 1, false)) return 1;
        if (_CGMOUT_AttrVdcs(w, "PolygonRadius", &radius, 1)) return 1;
        if (_CGMOUT_AttrVdcs(w, "PolygonFilletRadius", &fillet, 1)) return 1;
        if (_CGMOUT_AttrInts(w, "PolygonNumSides", &sides, 1)) return 1;
        if (_CGMOUT_Body()) return 1;
    }
    if (_CGMOUT_FillAttributesOf(w, p.fill, p.line)) return 1;
    CgmPointList list{};
    if (_CGMOUT_WritePointList(w, CGM_ELEM_POLYGON,
                       CVT_PolygonObject2VdcPoints(&list, w.vdcType, 1, static_cast<float>(w.k), &p), list))
        return 1;
    return w.structures ? _CGMOUT_End() : 0;
}

static int _CGMOUT_WriteArc(CgmWriterState& w, const ArcData& a)
{
    const void* params = nullptr;
    // Starting at -1 sends a conversion that sets no element to the default branch, where it fails
    // with a parameter error.
    int element = -1;
    ARC_ToElement(&params, &element, w.vdcType, ARC_SCALE_METRIC, static_cast<float>(w.k), &a.geometry);
    // The element chosen by the conversion decides both the parameter type behind the untyped
    // pointer and the attributes. Full ellipses, circles and closed circular arcs are areas and
    // take fill and edge; open arcs take line attributes.
    switch (element) {
    case CGM_ELEM_ELLIPSE:
        if (_CGMOUT_FillAttributesOf(w, a.fill, a.line)) return 1;
        return _CGMOUT_Ok(CGMW_Ellipse(static_cast<const CgmEllipArcParams*>(params))) ? 0 : 1;
    case CGM_ELEM_CIRCLE:
        if (_CGMOUT_FillAttributesOf(w, a.fill, a.line)) return 1;
        return _CGMOUT_Ok(CGMW_Circle(static_cast<const CgmCircleParams*>(params))) ? 0 : 1;
    case CGM_ELEM_ARCCTRCLOSE:
        if (_CGMOUT_FillAttributesOf(w, a.fill, a.line)) return 1;
        return _CGMOUT_Ok(CGMW_ArcCtrClose(static_cast<const CgmArcCtrParams*>(params))) ? 0 : 1;
    case CGM_ELEM_ELLIPARC:
        if (_CGMOUT_LineAttributesOf(w, a.line)) return 1;
        return _CGMOUT_Ok(CGMW_EllipArc(static_cast<const CgmEllipArcParams*>(params))) ? 0 : 1;
    case CGM_ELEM_ARCCTR:
        if (_CGMOUT_LineAttributesOf(w, a.line)) return 1;
        return _CGMOUT_Ok(CGMW_ArcCtr(static_cast<const CgmArcCtrParams*>(params))) ? 0 : 1;
    case CGM_ELEM_ELLIPARCCLOSE:
        // The closed elliptical arc gets both sets. The line attributes go first, and neither
        // disturbs the other because their cache fields are separate.
        if (_CGMOUT_LineAttributesOf(w, a.line) || _CGMOUT_FillAttributesOf(w, a.fill, a.line)) return 1;
        return _CGMOUT_Ok(CGMW_EllipArcClose(static_cast<const CgmEllipArcParams*>(params))) ? 0 : 1;
    default:
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
}

// The RGB entries of a colormap as a colour table from index 0; false for another colour model.
static bool _CGMOUT_ColourMapTable(const ColorMap* map, std::vector<int32_t>* rgb)
{
    if (!map || map->model != CMAP_MODEL_RGB || map->channels < 3) return false;
    // Bytes per stored entry follow from the depth: 8 bits take one, 12 or 16 take two, deeper
    // maps four.
    const uint32_t bytes = map->bits <= 8 ? 1 : map->bits <= 16 ? 2 : 4;
    for (uint32_t i = 0; i < map->count; ++i)
        for (int channel = 0; channel < 3; ++channel) {
            const std::vector<uint8_t>& values = map->entries[channel];
            // Wider entries keep their most significant byte first.
            rgb->push_back((i + 1) * bytes <= values.size() ? values[i * bytes] : 0);
        }
    return true;
}

// A null map is an error here, so callers test for one first. The new table replaces entries from
// index 0 and stays in force until _CGMOUT_RewriteColourTable puts the picture's colours back.
static int _CGMOUT_WriteColourMap(const ColorMap* map)
{
    std::vector<int32_t> rgb;
    if (!_CGMOUT_ColourMapTable(map, &rgb)) {
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    if (rgb.empty()) return 0;
    // Three values make one entry: 768 numbers give a count of 256.
    const CgmColourTable table{0, int32_t(rgb.size() / 3), rgb.data()};
    return _CGMOUT_Ok(CGMW_ColrTable(&table)) ? 0 : 1;
}

static int _CGMOUT_WriteCellArray(CgmWriterState& w, const CellArrayData& cells)
{
    ColorMap* map = nullptr;
    if (cells.image) {
        // The attribute call delivers its result through the address in the pair. Without an
        // image, map stays null and no colour table is written.
        AttrPair pair{IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(&map)};
        IMG_GetAttributes(cells.image, &pair, 1);
    }
    // The image's colours must be in force before the cell array that refers to them, and the
    // picture's table is written again after it. Otherwise later objects with indexed colours
    // would be drawn in the image's colours.
    if (map && _CGMOUT_WriteColourMap(map)) return 1;
    CgmCellArrayParams params{};
    if (CVT_PMCellArray2CellArray(&params, w.vdcType, 1, static_cast<float>(w.k), w.direct ? 1 : 0, &cells) != CVT_OK) {
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    if (!_CGMOUT_Ok(CGMW_CellArray(&params))) return 1;
    return _CGMOUT_RewriteColourTable(w);
}

// Writes a begin element, the tiles in storage order and an end element. The array parameters are
// converted before any output, so bad geometry leaves no opened tile array behind.
static int _CGMOUT_WriteTileArray(CgmWriterState& w, const TileArrayData& tiles)
{
    CgmTileArrayParams params{};
    if (ARC_TileArrayToParams(&params, &tiles, w.direct ? 1 : 0, w.vdcType, ARC_SCALE_METRIC,
                              static_cast<float>(w.k)) != 0) {
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    // Goes before the begin element, since a colour table has no place among the tiles. With
    // direct colour the cells hold their own values and need no table.
    if (!w.direct && tiles.colorMap && _CGMOUT_WriteColourMap(tiles.colorMap)) return 1;
    if (!_CGMOUT_Ok(CGMW_BegTileArray(&params))) return 1;
    // Negative counts become 0, and the product is formed in 64 bits: 70000 by 70000 is 4.9
    // billion, more than 32 bits can hold.
    const int64_t count = int64_t(std::max(0, tiles.tilesPath)) * std::max(0, tiles.tilesLine);
    const CgmColourTable pictureColours{0, int32_t(w.colourTable.size() / 3), w.colourTable.data()};
    // The tiles carry no structured data of their own: an empty record.
    CgmSdrNode noData{6, 0, CGM_SDR_SIGNED, nullptr};
    // A missing tile list or a zero count still produces the begin and end pair. The loop also
    // stops at DID_MAX_TILES, however large the declared grid is.
    for (int64_t i = 0; tiles.tiles && i < count && i < DID_MAX_TILES; ++i) {
        const TileRecord& tile = tiles.tiles[i];
        // The flag is read for each tile, so bitonal and ordinary tiles can share one array. The
        // bitonal conversion also receives the picture's colour table and the descriptor's colour
        // scale and offset.
        if (tile.flags & DID_TILE_BITONAL) {
            CgmBitonalTileParams p{};
            if (CVT_TileGeometry2BitonalTile(&p, &tile, w.descriptor->colorScale, w.descriptor->colorOffset,
                                             &pictureColours, w.direct ? 1 : 0) != CVT_OK) {
                CGMW_SetError(CGMW_ERR_PARAMETER);
                return 1;
            }
            if (!p.sdr) p.sdr = &noData;
            if (!_CGMOUT_Ok(CGMW_BitonalTile(&p))) return 1;
        } else {
            CgmTileParams p{};
            if (CVT_TileGeometry2Tile(&p, &tile, w.direct ? 1 : 0) != CVT_OK) {
                CGMW_SetError(CGMW_ERR_PARAMETER);
                return 1;
            }
            if (!p.sdr) p.sdr = &noData;
            if (!_CGMOUT_Ok(CGMW_Tile(&p))) return 1;
        }
    }
    if (!_CGMOUT_Ok(CGMW_NoParamElement(CGM_ELEM_ENDTILEARRAY))) return 1;
    return _CGMOUT_RewriteColourTable(w);
}

// ---- structures of the model ----

static int _CGMOUT_WriteNgp(CgmWriterState& w, const NgpRecord& r, int position)
{
    char identifier[32];
    std::snprintf(identifier, sizeof identifier, "NGP.%d", position);
    // The name field has a fixed size and may be filled to its last byte without a terminator, so
    // the length is bounded before the string is built.
    const std::string ngpName(r.name, strnlen(r.name, NGP_NAME_SIZE));
    const int32_t type = r.valueType, indicator = r.valueSet;
    if (_CGMOUT_BeginStructure(identifier, "NGP")) return 1;
    if (_CGMOUT_AttrText(w, "NGPName", ngpName.c_str())) return 1;
    if (_CGMOUT_AttrInts(w, "NGPTemplateType", &type, 1)) return 1;
    if (_CGMOUT_AttrInts(w, "NGPValueIndicator", &indicator, 1)) return 1;
    // Writes the constraint kind and then the item count, directly ahead of the items. The four
    // cases that have constraints share it; an action has none.
    auto constraint = [&](int32_t kind, int32_t count) {
        if (_CGMOUT_AttrInts(w, "NGPConstraintType", &kind, 1)) return 1;
        return _CGMOUT_AttrInts(w, "NGPNumConstraintItems", &count, 1);
    };
    switch (r.valueType) {
    case NGP_TYPE_TEXT: {
        const auto& v = r.value.text;
        // A missing item list counts as empty whatever itemCount says, so the count announced in
        // the file agrees with the items that follow.
        const int32_t n = v.items ? std::max(0, v.itemCount) : 0;
        if (_CGMOUT_AttrText(w, "NGPValue", v.value ? v.value : "")) return 1;
        if (constraint(v.constraint, n)) return 1;
        if (_CGMOUT_AttrTexts(w, "NGPConstraintItems", v.items, n)) return 1;
        break;
    }
    case NGP_TYPE_INTEGER: {
        const auto& v = r.value.integer;
        const int32_t n = v.items ? std::max(0, v.itemCount) : 0;
        if (_CGMOUT_AttrInts(w, "NGPValue", &v.value, 1)) return 1;
        if (constraint(v.constraint, n)) return 1;
        if (_CGMOUT_AttrInts(w, "NGPConstraintItems", v.items, n)) return 1;
        break;
    }
    case NGP_TYPE_NUMBER: {
        const auto& v = r.value.number;
        const int32_t n = v.items ? std::max(0, v.itemCount) : 0;
        const double value = v.value;
        std::vector<double> items(v.items, v.items + n);
        if (_CGMOUT_AttrReals(w, "NGPValue", &value, 1, true)) return 1;
        if (constraint(v.constraint, n)) return 1;
        if (_CGMOUT_AttrReals(w, "NGPConstraintItems", items.data(), n, true)) return 1;
        break;
    }
    case NGP_TYPE_POINT: {
        const auto& v = r.value.point;
        const int32_t n = v.items ? std::max(0, v.itemCount) : 0;
        const double value[2] = {v.x, v.y};
        std::vector<double> items;
        // Points are flattened to x, y pairs: three items become six reals. NGPNumConstraintItems
        // still says 3, since it counts points and not numbers.
        for (int32_t i = 0; i < n; ++i) items.insert(items.end(), {double(v.items[i].x), double(v.items[i].y)});
        if (_CGMOUT_AttrReals(w, "NGPValue", value, 2, true)) return 1;
        if (constraint(v.constraint, n)) return 1;
        if (_CGMOUT_AttrReals(w, "NGPConstraintItems", items.data(), 2 * n, true)) return 1;
        break;
    }
    case NGP_TYPE_ACTION: {
        const int32_t event = r.value.action.eventIndex;
        if (_CGMOUT_AttrText(w, "NGPValue", r.value.action.text ? r.value.action.text : "")) return 1;
        if (_CGMOUT_AttrInts(w, "NGPActionEventType", &event, 1)) return 1;
        break;
    }
    default:
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    if (_CGMOUT_Body()) return 1;
    return _CGMOUT_End();
}

// The identifier may be shortened by _CGMOUT_Cut, so the name is stored again as the GroupName
// attribute. The records are nested structures and go before the group's own body is opened.
static int _CGMOUT_DefineGroup(CgmWriterState& w, ZI_Group* group)
{
    const char* name = group->info.name ? group->info.name : "";
    if (_CGMOUT_BeginStructure(_CGMOUT_Cut(name).c_str(), "PM_DefineGroup")) return 1;
    if (_CGMOUT_AttrText(w, "GroupName", name)) return 1;
    if (group->info.command && _CGMOUT_AttrText(w, "GroupCommand", group->info.command)) return 1;
    int position = 0;
    // Position rises just for entries that hold a record, which keeps the identifiers NGP.1, NGP.2
    // and so on without gaps.
    for (GroupNgpEntry* entry = group->ngps.first; entry; entry = entry->next)
        if (entry->record && _CGMOUT_WriteNgp(w, *entry->record, ++position)) return 1;
    if (_CGMOUT_Body()) return 1;
    return _CGMOUT_End();
}

// Finds the group whose word equals the object's. A word of 0, or one that matches no group, gives
// null, which the callers treat as no group.
static ZI_Group* _CGMOUT_GroupOf(CgmWriterState& w, ZI_Object* object)
{
    const int32_t* word = _ZI_GroupWord(object);
    if (!word || *word == 0) return nullptr;
    ZI_Sheet* sheet = _ZI_SheetOfObject(object);
    // The object's own sheet is searched before the sheet being written, so its own group wins if
    // both hold the same word.
    for (ZI_Sheet* s : {sheet, w.sheet}) {
        if (!s) continue;
        for (ZI_Group* group = s->groups.first; group; group = group->next)
            if (group->word == *word) return group;
    }
    return nullptr;
}

// Compares the object's group with the running one and writes framing on a change. For objects in
// A, A, B and then none, the pairs are none to A, A to B and B to none; the second A writes
// nothing.
static int _CGMOUT_GroupBookkeeping(CgmWriterState& w, ZI_Object* object)
{
    // A hotspot itself counts as ungrouped. Its members pass through _CGMOUT_WriteObject one by
    // one and bring their own groups.
    ZI_Group* group = object->type == ZI_TYPE_HOTSPOT ? nullptr : _CGMOUT_GroupOf(w, object);
    if (group == w.currentGroup) return 0;
    if (w.structures) {
        bool defined = group == nullptr;
        // A group can return after others, so the definitions made in this picture are remembered
        // and not repeated. The definition comes before the framing that first names the group;
        // having no group needs none.
        for (ZI_Group* g : w.definedGroups) defined = defined || g == group;
        if (!defined) {
            if (_CGMOUT_DefineGroup(w, group)) return 1;
            w.definedGroups.push_back(group);
        }
        auto nameOf = [](ZI_Group* g) { return g && g->info.name ? g->info.name : "none"; };
        if (_CGMOUT_ApplData(kGroupEnds, nameOf(w.currentGroup))) return 1;
        if (_CGMOUT_ApplData(kGroupBegins, nameOf(group))) return 1;
    }
    // Updated in files without structures as well, where this is all a group change does.
    w.currentGroup = group;
    return 0;
}

// The attributes and links come first, then the body with the members. Without structures the
// hotspot disappears and its members are written as ordinary objects.
static int _CGMOUT_WriteHotspot(CgmWriterState& w, ZI_Object* hotspot)
{
    const ZI_HotspotData& h = hotspot->data.hotspot;
    if (w.structures) {
        const int32_t mode = h.info.displayMode, active = h.info.active;
        const CgmVdcValue button[2] = {_CGMOUT_Coordinate(w, h.info.buttonX), _CGMOUT_Coordinate(w, h.info.buttonY)};
        if (_CGMOUT_BeginStructure(_CGMOUT_Cut(h.info.name).c_str(), "Hotspot")) return 1;
        if (_CGMOUT_AttrText(w, "Description", h.info.description ? h.info.description : "")) return 1;
        if (_CGMOUT_AttrText(w, "ButtonTitle", h.info.buttonTitle ? h.info.buttonTitle : "")) return 1;
        if (_CGMOUT_AttrText(w, "HotspotColor", h.info.colorName ? h.info.colorName : "native")) return 1;
        if (_CGMOUT_AttrInts(w, "DisplayMode", &mode, 1)) return 1;
        if (_CGMOUT_AttrInts(w, "IsActive", &active, 1)) return 1;
        if (_CGMOUT_AttrVdcs(w, "ButtonXY", button, 2)) return 1;
        // Each link is a nested structure with an empty body, placed before the hotspot's body
        // opens. A link without actions keeps its structure and leaves out the attribute.
        for (ZI_Link* link = h.links.first; link; link = link->next) {
            if (_CGMOUT_BeginStructure(_CGMOUT_Cut(link->info.name).c_str(), "Link")) return 1;
            if (link->info.actions && _CGMOUT_AttrText(w, "Actions", link->info.actions)) return 1;
            if (_CGMOUT_Body() || _CGMOUT_End()) return 1;
        }
        if (_CGMOUT_Body()) return 1;
    }
    // Calls back into _CGMOUT_WriteObject, so members get the same type check, group handling and
    // attribute cache as objects at the top level.
    for (ZI_Object* member = h.members.first; member; member = member->next)
        if (_CGMOUT_WriteObject(w, member)) return 1;
    return w.structures ? _CGMOUT_End() : 0;
}


// Converts without the scaling by k. A result of zero is raised to the smallest useful length: 1
// in integer VDC, k in real VDC.
CgmVdcValue _CGMOUT_FixedLength(CgmWriterState& w, double value)
{
    CgmVdcValue v = _CGMOUT_Vdc(w, value);
    if (w.vdcType == CGM_VDC_REAL ? v.real == 0.0 : v.integer == 0) {
        if (w.vdcType == CGM_VDC_REAL) v.real = w.k;
        else v.integer = 1;
    }
    return v;
}

// Forgets what earlier pictures wrote, since CGM attributes return to their defaults at each new
// picture. Keeping the cache would leave out elements the new picture needs. The font list and the
// identifier counters are not touched.
void _CGMOUT_ResetPicture(CgmWriterState& w)
{
    w.cache = CgmAttributeCache{};
    w.patterns.clear();
    w.nextPattern = 1;
    w.currentGroup = nullptr;
    w.definedGroups.clear();
}

// Puts the picture's own colours back after a cell or tile array has loaded an image's map. With
// direct colour, or without a stored table, there is nothing to restore and it succeeds without
// output.
int _CGMOUT_RewriteColourTable(CgmWriterState& w)
{
    if (w.direct || w.colourTable.empty()) return 0;
    const CgmColourTable table{0, int32_t(w.colourTable.size() / 3), w.colourTable.data()};
    return _CGMOUT_Ok(CGMW_ColrTable(&table)) ? 0 : 1;
}

int _CGMOUT_WriteObject(CgmWriterState& w, ZI_Object* object)
{
    if (!object) return 0;
    // Links, groups and NGP records are reached through their owners, so one handed in directly is
    // a parameter error, as is a type that is neither a hotspot nor a primitive. A null object is
    // simply skipped.
    if (object->type == ZI_TYPE_LINK || object->type == ZI_TYPE_TRANSFORM || object->type == ZI_TYPE_GROUP ||
        object->type == ZI_TYPE_NGP || !(object->type == ZI_TYPE_HOTSPOT || ZI_IsPrimitiveType(object->type))) {
        CGMW_SetError(CGMW_ERR_PARAMETER);
        return 1;
    }
    // Must come before the type's writer, so that the group framing precedes the object's
    // attributes and structure. It also runs for objects that turn out to write nothing.
    if (_CGMOUT_GroupBookkeeping(w, object)) return 1;
    switch (object->type) {
    case ZI_TYPE_HOTSPOT: return _CGMOUT_WriteHotspot(w, object);
    case ZI_TYPE_CALLOUT: return object->data.callout ? _CGMOUT_WriteCallout(w, *object->data.callout) : 0;
    case ZI_TYPE_CELL_ARRAY: return object->data.cellArray ? _CGMOUT_WriteCellArray(w, *object->data.cellArray) : 0;
    case ZI_TYPE_ARC: return _CGMOUT_WriteArc(w, object->data.arc);
    case ZI_TYPE_POLYLINE: return _CGMOUT_WritePolyline(w, object->data.polyline);
    case ZI_TYPE_POLYMARKER: {
        // Types whose data sits behind a pointer may have none; such an object is skipped as a
        // success, before any attribute is written.
        if (!object->data.polymarker) return 0;
        if (_CGMOUT_MarkerAttributesOf(w, object->data.polymarker->marker)) return 1;
        CgmPointList list{};
        return _CGMOUT_WritePointList(w, CGM_ELEM_MARKER,
                              CVT_Polymarker2VdcPoints(&list, w.vdcType, 1, static_cast<float>(w.k),
                                                       object->data.polymarker),
                              list);
    }
    case ZI_TYPE_TEXT: return _CGMOUT_WriteText(w, object->data.text);
    case ZI_TYPE_TILE_ARRAY: return object->data.tileArray ? _CGMOUT_WriteTileArray(w, *object->data.tileArray) : 0;
    case ZI_TYPE_POLYGON: return _CGMOUT_WriteRegularPolygon(w, object->data.polygon);
    default: return 0;  // a symbol instance writes nothing
    }
}
