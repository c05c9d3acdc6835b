// The kernel's primitive builder: graphical primitive elements become toolkit objects in the
// container on top of the structure stack, with attribute bundles derived from the descriptor.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "did/draw/DID_Device.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Internal.h"

// ---- attribute bundles ----

void ZLK_LineAttributesFromDescriptor(ZI_Sheet* sheet, LineAttributes* line, int which)
{
    if (!line) return;
    const PictureDescriptor* d = sheet ? sheet->pictureDescriptor : nullptr;
    *line = LineAttributes{};
    line->endCap = 1;
    line->join = 3;
    if (!d) return;
    if (which == 1) {
        line->lineType = d->edgeType;
        line->lineWidth = d->edgeWidth;
        line->widthMode = d->edgeWidthMode;
        line->lineColor = d->edgeColor;
    } else {
        line->lineType = d->lineType;
        line->lineWidth = d->lineWidth;
        line->widthMode = d->lineWidthMode;
        line->lineColor = d->lineColor;
    }
}

int ZLK_TintColor(int* redOut, int* greenOut, int* blueOut, int red, int green, int blue, float tint)
{
    if (tint < 0.0f || tint > 1.0f) return 0;
    float h = 0, s = 0, v = 0;
    DID_RgbToHsv(&h, &s, &v, red / 255.0f, green / 255.0f, blue / 255.0f);
    if (red == green && green == blue) {
        v = v + (1.0f - v) * (1.0f - tint);
    } else {
        s = tint * s;
    }
    float r = 0, g = 0, b = 0;
    DID_HsvToRgb(&r, &g, &b, h, s, v);
    // Nearest integer, exact halves going down.
    auto round = [](float c) { return static_cast<int>(std::ceil(static_cast<double>(c) * 255.0 - 0.5)); };
    if (redOut) *redOut = round(r);
    if (greenOut) *greenOut = round(g);
    if (blueOut) *blueOut = round(b);
    return 1;
}

int ZLK_FillAttributesFromDescriptor(ZI_Sheet* sheet, NameTable* colorTable, NameTable* /*patternTable*/,
                                     FillAttributes* fill)
{
    if (!fill) return 1;
    *fill = FillAttributes{};
    const PictureDescriptor* d = sheet ? sheet->pictureDescriptor : nullptr;
    if (!d) return 1;
    fill->interiorStyle = d->interiorStyle;
    fill->fillColor = d->fillColor;
    fill->edgeVisible = d->edgeVisibility;
    fill->hatchIndex = d->hatchIndex;
    fill->referenceX = d->fillReferencePoint[0];
    fill->referenceY = d->fillReferencePoint[1];
    fill->heightVectorX = d->patternSize[0];
    fill->heightVectorY = d->patternSize[1];
    fill->widthVectorX = d->patternSize[2];
    fill->widthVectorY = d->patternSize[3];
    if (fill->interiorStyle == 2 && fill->fillColor && d->backgroundColor &&
        DID_CompareColorRGB(fill->fillColor, d->backgroundColor->red, d->backgroundColor->green,
                            d->backgroundColor->blue)) {
        fill->interiorStyle = 7;
    } else if (fill->interiorStyle == 3) {
        float tint = 0.0f;
        if (ZLK_FindTint(d->patternIndex, &tint)) {
            fill->interiorStyle = 2;
            const ColorEntry* base = d->fillColor;
            int r = 0, g = 0, b = 0;
            ZLK_TintColor(&r, &g, &b, base ? base->red : 0, base ? base->green : 0, base ? base->blue : 0, tint);
            fill->fillColor = _ZLK_FindOrAddRGB(colorTable, r, g, b);
            if (!fill->fillColor) return 0;
        } else {
            fill->pattern = ZLK_FindPatternByIndex(d->patternIndex);
        }
    }
    return 1;
}

void ZLK_MarkerAttributesFromDescriptor(ZI_Sheet* sheet, MarkerAttributes* marker)
{
    if (!marker) return;
    *marker = MarkerAttributes{};
    const PictureDescriptor* d = sheet ? sheet->pictureDescriptor : nullptr;
    if (!d) return;
    marker->markerType = d->markerType;
    marker->markerSize = d->markerSize;
    marker->markerColor = d->markerColor;
    marker->sizeMode = d->markerSizeMode;
}

int ZLK_TextAttributesFromDescriptor(ZI_Sheet* sheet, TextAttributes* text)
{
    if (!text) return 1;
    const PictureDescriptor* d = sheet ? sheet->pictureDescriptor : nullptr;
    *text = TextAttributes{};
    if (!d) return 1;
    if (d->fontList && d->textFontIndex >= 0) {
        int32_t count = 0;
        while (d->fontList[count]) ++count;
        if (d->textFontIndex < count) {
            text->fontName = DID_StrDup(d->fontList[d->textFontIndex]);
            if (!text->fontName) return 0;
        }
    }
    text->characterHeight = d->characterHeight;
    text->upX = d->characterOrientation[0];
    text->upY = d->characterOrientation[1];
    text->baseX = d->characterOrientation[2];
    text->baseY = d->characterOrientation[3];
    text->horizontalAlignment = d->textAlignment[0];
    text->verticalAlignment = d->textAlignment[1];
    text->textPath = d->textPath;
    text->textPrecision = d->textPrecision;
    text->expansionFactor = d->characterExpansion;
    text->characterSpacing = d->characterSpacing;
    text->continuousVertical = d->continuousAlignment[1];
    text->continuousHorizontal = d->continuousAlignment[0];
    text->backgroundBox = d->transparency == 0 ? 1 : 0;
    text->textColor = d->textColor;
    return 1;
}

// ---- the builder ----


static _ZLK_Conv _ZLK_Parameters(const PictureDescriptor* d)
{
    _ZLK_Conv c{};
    c.vdcType = d ? d->vdcType : 0;
    c.scaleFlag = d && d->scaleMode == 1 ? 1 : 0;
    c.scale = d ? d->metricScaleFactor : 1.0f;
    c.matrix = DidMatrix{};
    c.matrix.a = _ZLK_State().orientation.a;
    c.matrix.d = _ZLK_State().orientation.d;
    return c;
}

static FontCache* _ZLK_Fonts()
{
    ToolkitState* toolkit = ZI_GetState();
    return toolkit ? toolkit->fontRegistry : nullptr;
}

int32_t _ZLK_GroupWord(const ZLK_LoadContext* context)
{
    return context->currentGroup ? context->currentGroup->word : 0;
}

// Where a new object goes in its container: at the end of the drawing order (and of the
// sheet's hotspot list); the sheet's extent grows with it, a hotspot's is settled when the
// hotspot is finished.
struct _ZLK_Position {
    ZI_Object* after = nullptr;
    ZI_Object* hotspotAfter = nullptr;
    int updateExtent = 0;
};

static _ZLK_Position _ZLK_EndOf(void* container)
{
    _ZLK_Position at;
    if (*static_cast<int32_t*>(container) == ZI_TYPE_SHEET) {
        ZI_Sheet* sheet = static_cast<ZI_Sheet*>(container);
        at.after = sheet->objects.last;
        at.hotspotAfter = sheet->hotspots.last;
        at.updateExtent = 1;
    } else {
        at.after = static_cast<ZI_Object*>(container)->data.hotspot.members.last;
    }
    return at;
}

int _ZLK_Insert(ZLK_LoadContext* context, void* container, int32_t type, void* record, ZI_Object** made)
{
    const _ZLK_Position at = _ZLK_EndOf(container);
    ZI_Object* object = nullptr;
    if (ZI_CreateObject(&object, 0, context->objectTable, context->objectPool, container, type, at.after,
                        at.hotspotAfter, record, 0, at.updateExtent) != ZI_OK)
        return 0;
    context->lastObject = object;
    if (made) *made = object;
    return 1;
}

// A zeroed record of the type for a primitive built in place, or null when memory runs out.
static ZI_Object* _ZLK_NewRecord(ZLK_LoadContext* context, int32_t type)
{
    ZI_Object* object = nullptr;
    if (ZI_TakeObjectRecord(&object, context->objectPool, type) != ZI_OK) return nullptr;
    return object;
}

// Puts a primitive built in place at the end of its container; 1, or 0 (the object is gone).
static int _ZLK_Place(ZLK_LoadContext* context, void* container, ZI_Object* object)
{
    const _ZLK_Position at = _ZLK_EndOf(container);
    if (ZI_PlaceObject(object, context->objectTable, container, at.after, at.hotspotAfter, 0, at.updateExtent) !=
        ZI_OK)
        return 0;
    context->lastObject = object;
    return 1;
}

int _ZLK_NoteMarkerHolder(ZLK_LoadContext* context, ZI_Object* object)
{
    try {
        context->markerHolders.push_back(object);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int _ZLK_NoteHotspotMarkers(ZLK_LoadContext* context, ZI_Object* hotspot)
{
    for (const ZI_Object* m = hotspot->data.hotspot.members.first; m; m = m->next)
        if (m->type == ZI_TYPE_POLYMARKER) return _ZLK_NoteMarkerHolder(context, hotspot);
    return 1;
}

// A conversion that had nothing to build skips its element (1); one that failed stops the load (0).
static int _ZLK_Skip(int answer) { return answer == CVT_DEGENERATE ? 1 : 0; }

// The same for the arc geometry's answers.
static int _ZLK_SkipArc(int answer) { return answer == ARC_NOTHING ? 1 : 0; }

static int _ZLK_PointList(ZLK_LoadContext* cx, void* container, ZI_Sheet* sheet, int32_t element, const void* params,
                          const _ZLK_Conv& c)
{
    ZI_Object* object = _ZLK_NewRecord(cx, ZI_TYPE_POLYLINE);
    if (!object) return 0;
    PolylineData& record = object->data.polyline;
    const CgmPointList* list = static_cast<const CgmPointList*>(params);
    int answer = CVT_FAILED;
    bool closed = false;
    switch (element) {
    case CGM_ELEM_LINE:
    case CGM_ELEM_INCRLINE:
        answer = CVT_Polyline2PointList(&record, element == CGM_ELEM_INCRLINE, list, c.vdcType, c.scaleFlag, c.scale,
                                        &c.matrix);
        break;
    case CGM_ELEM_DISJTLINE:
    case CGM_ELEM_INCRDISJTLINE:
        answer = CVT_DisjointPolyline2PointList(&record, element == CGM_ELEM_INCRDISJTLINE, list, c.vdcType,
                                                c.scaleFlag, c.scale, &c.matrix);
        break;
    case CGM_ELEM_POLYGON:
    case CGM_ELEM_INCRPOLYGON:
        closed = true;
        answer = CVT_Polygon2PointList(&record, element == CGM_ELEM_INCRPOLYGON, list, c.vdcType, c.scaleFlag,
                                       c.scale, &c.matrix);
        break;
    case CGM_ELEM_POLYGONSET:
    case CGM_ELEM_INCRPOLYGONSET:
        closed = true;
        answer = CVT_PolygonSet2PointList(&record, element == CGM_ELEM_INCRPOLYGONSET,
                                          static_cast<const CgmPolygonSetList*>(params), c.vdcType, c.scaleFlag,
                                          c.scale, &c.matrix);
        break;
    case CGM_ELEM_RECT: {
        closed = true;
        const CgmPoint* corners = static_cast<const CgmPoint*>(params);
        answer = CVT_Rect2Polygon(&record, &corners[0], &corners[1], c.vdcType, c.scaleFlag, c.scale, &c.matrix);
        break;
    }
    default:
        break;
    }
    if (answer != CVT_OK) {
        ZI_FreeObject(object);
        return _ZLK_Skip(answer);
    }
    ZLK_LineAttributesFromDescriptor(sheet, &record.line, closed ? 1 : 2);
    if (!ZLK_FillAttributesFromDescriptor(sheet, sheet->colorTable, sheet->patternTable, &record.fill)) {
        ZI_FreeObject(object);
        return 0;
    }
    if (!closed) {
        record.fill.interiorStyle = 5;
        record.fill.edgeVisible = 1;
    }
    record.group = _ZLK_GroupWord(cx);
    return _ZLK_Place(cx, container, object);
}

static int _ZLK_Arc(ZLK_LoadContext* cx, void* container, ZI_Sheet* sheet, int32_t element, const void* params,
                    const _ZLK_Conv& c)
{
    ZI_Object* object = _ZLK_NewRecord(cx, ZI_TYPE_ARC);
    if (!object) return 0;
    ArcData& record = object->data.arc;
    int answer = ARC_FAILED;
    bool closed = true;
    const int sm = c.scaleFlag ? ARC_SCALE_METRIC : 0;
    switch (element) {
    case CGM_ELEM_CIRCLE:
        answer = ARC_FromCircle(&record.geometry, static_cast<const CgmCircleParams*>(params), c.vdcType, sm, c.scale,
                                &c.matrix);
        break;
    case CGM_ELEM_ARC3PT:
        closed = false;
        answer = ARC_FromArc3Pt(&record.geometry, static_cast<const CgmArc3PtParams*>(params), c.vdcType, sm, c.scale,
                                &c.matrix);
        break;
    case CGM_ELEM_ARC3PTCLOSE:
        answer = ARC_FromArc3PtClose(&record.geometry, static_cast<const CgmArc3PtParams*>(params), c.vdcType, sm,
                                     c.scale, &c.matrix);
        break;
    case CGM_ELEM_ARCCTR:
        closed = false;
        answer = ARC_FromArcCtr(&record.geometry, static_cast<const CgmArcCtrParams*>(params), c.vdcType, sm, c.scale,
                                &c.matrix);
        break;
    case CGM_ELEM_ARCCTRCLOSE:
        answer = ARC_FromArcCtrClose(&record.geometry, static_cast<const CgmArcCtrParams*>(params), c.vdcType, sm,
                                     c.scale, &c.matrix);
        break;
    case CGM_ELEM_ELLIPSE:
        answer = ARC_FromEllipse(&record.geometry, static_cast<const CgmEllipArcParams*>(params), c.vdcType, sm,
                                 c.scale, &c.matrix);
        break;
    case CGM_ELEM_ELLIPARC:
        closed = false;
        answer = ARC_FromEllipArc(&record.geometry, static_cast<const CgmEllipArcParams*>(params), c.vdcType, sm,
                                  c.scale, &c.matrix);
        break;
    case CGM_ELEM_ELLIPARCCLOSE:
        answer = ARC_FromEllipArcClose(&record.geometry, static_cast<const CgmEllipArcParams*>(params), c.vdcType, sm,
                                       c.scale, &c.matrix);
        break;
    default:
        break;
    }
    if (answer != ARC_DONE) {
        ZI_FreeObject(object);
        return _ZLK_SkipArc(answer);
    }
    ZLK_LineAttributesFromDescriptor(sheet, &record.line, closed ? 1 : 2);
    if (!ZLK_FillAttributesFromDescriptor(sheet, sheet->colorTable, sheet->patternTable, &record.fill)) {
        ZI_FreeObject(object);
        return 0;
    }
    if (!closed) {
        record.fill.interiorStyle = 5;
        record.fill.edgeVisible = 1;
    }
    record.group = _ZLK_GroupWord(cx);
    return _ZLK_Place(cx, container, object);
}

static int _ZLK_Polymarker(ZLK_LoadContext* cx, void* container, ZI_Sheet* sheet, int32_t element, const void* params,
                           const _ZLK_Conv& c)
{
    PolymarkerData* record = static_cast<PolymarkerData*>(DID_Alloc(sizeof(PolymarkerData), __FILE__, __LINE__));
    if (!record) return 0;
    const int answer = CVT_Polymarker2PointList(record, element == CGM_ELEM_INCRMARKER,
                                                static_cast<const CgmPointList*>(params), c.vdcType, c.scaleFlag,
                                                c.scale, &c.matrix);
    if (answer != CVT_OK) {
        DID_FreePolymarker(record, 1);
        return _ZLK_Skip(answer);
    }
    ZLK_MarkerAttributesFromDescriptor(sheet, &record->marker);
    record->group = _ZLK_GroupWord(cx);
    ZI_Object* made = nullptr;
    if (!_ZLK_Insert(cx, container, ZI_TYPE_POLYMARKER, record, &made)) return 0;
    // One inside a hotspot is settled with its hotspot, once that is in the sheet.
    if (*static_cast<int32_t*>(container) == ZI_TYPE_SHEET) return _ZLK_NoteMarkerHolder(cx, made);
    return 1;
}

// A text record with its finished bundle; answers as the conversions do.
// geometry tells whether a non-zero answer came from the bundle's geometry (else the conversion).
static int _ZLK_MakeText(TextData* record, ZI_Sheet* sheet, int32_t element, const void* params, const _ZLK_Conv& c,
                         bool* geometry = nullptr)
{
    if (geometry) *geometry = false;
    float boxWidth = 0.0f, boxHeight = 0.0f;
    int answer;
    if (element == CGM_ELEM_RESTRTEXT) {
        answer = CVT_RestrictedText2TextData(record, static_cast<const CgmRestrTextParams*>(params), c.vdcType,
                                             c.scaleFlag, c.scale, &c.matrix, &boxWidth, &boxHeight);
    } else {
        answer = CVT_Text2TextData(record, static_cast<const CgmTextParams*>(params), c.vdcType, c.scaleFlag, c.scale,
                                   &c.matrix);
    }
    if (answer != CVT_OK) return answer;
    if (!ZLK_TextAttributesFromDescriptor(sheet, &record->attributes)) return CVT_FAILED;
    if (geometry) *geometry = true;
    // A restricted text is fitted to its box by the picture's restricted text type.
    const PictureDescriptor* d = sheet ? sheet->pictureDescriptor : nullptr;
    const int restricted = element != CGM_ELEM_RESTRTEXT ? 0 : d ? std::max(1, d->restrictedTextType) : 1;
    return CVT_TextAttr2TextGeometry(&record->attributes, record, _ZLK_Fonts(), restricted, boxWidth, boxHeight);
}

static int _ZLK_Text(ZLK_LoadContext* cx, void* container, ZI_Sheet* sheet, int32_t element, const void* params,
                     const _ZLK_Conv& c)
{
    ZI_Object* object = _ZLK_NewRecord(cx, ZI_TYPE_TEXT);
    if (!object) return 0;
    TextData& record = object->data.text;
    const int answer = _ZLK_MakeText(&record, sheet, element, params, c);
    if (answer != CVT_OK) {
        ZI_FreeObject(object);
        return _ZLK_Skip(answer);
    }
    record.group = _ZLK_GroupWord(cx);
    return _ZLK_Place(cx, container, object);
}

// The callout on top takes its first leader line and its first text; the rest is passed over.
static int _ZLK_IntoCallout(ZLK_LoadContext* cx, ZI_Object* callout, ZI_Sheet* sheet, int32_t element,
                            const void* params, const _ZLK_Conv& c)
{
    CalloutData* data = callout->data.callout;
    if (!data) return 0;
    if ((element == CGM_ELEM_LINE || element == CGM_ELEM_INCRLINE) && data->kind == 0 && data->count == 0 &&
        !data->points) {
        PolylineData line{};
        const int answer = CVT_Polyline2PointList(&line, element == CGM_ELEM_INCRLINE,
                                                  static_cast<const CgmPointList*>(params), c.vdcType, c.scaleFlag,
                                                  c.scale, &c.matrix);
        if (answer != CVT_OK) {
            DID_FreePolyline(&line, 0);
            return _ZLK_Skip(answer);
        }
        data->kind = line.kind;
        data->count = line.count;
        data->points = line.points;
        data->edgeFlags = line.edgeFlags;
        ZLK_LineAttributesFromDescriptor(sheet, &data->line, 2);
    } else if ((element == CGM_ELEM_TEXT || element == CGM_ELEM_RESTRTEXT) && !data->string &&
               data->textPosition.x == 0.0f && data->textPosition.y == 0.0f) {
        TextData text{};
        bool geometry = false;
        const int answer = _ZLK_MakeText(&text, sheet, element, params, c, &geometry);
        // A conversion that fails stops the load; a layout with nothing to lay out keeps the text.
        if (answer != CVT_OK && !(geometry && answer == CVT_DEGENERATE)) {
            DID_FreeText(&text, 0);
            return 0;
        }
        data->string = text.string;
        data->textPosition = text.position;
        DID_FreeTextAttributes(&data->text, DID_TEXT_ALL, 0);
        data->text = text.attributes;
    }
    data->group = _ZLK_GroupWord(cx);
    return 1;
}

// The collected lines of a text block, begun from its text when it has one.
static ZLK_PendingText& _ZLK_PendingFor(ZI_Object* block)
{
    std::vector<ZLK_PendingText>& pending = _ZLK_State().pendingText;
    for (ZLK_PendingText& p : pending)
        if (p.block == block) return p;
    const TextData& text = block->data.text;
    pending.push_back(ZLK_PendingText{block, text.string ? text.string : "", text.string != nullptr});
    return pending.back();
}

bool _ZLK_SettleTextBlock(ZI_Object* block)
{
    std::vector<ZLK_PendingText>& pending = _ZLK_State().pendingText;
    for (size_t i = 0; i < pending.size(); ++i) {
        if (pending[i].block != block) continue;
        char* copy = DID_StrDup(pending[i].text.c_str());
        pending.erase(pending.begin() + std::ptrdiff_t(i));
        if (!copy) return false;
        TextData& text = block->data.text;
        DID_Free(text.string, __FILE__, __LINE__);
        text.string = copy;
        DID_TextExtent(&text);
        return true;
    }
    return true;
}

// Each RESTRICTED TEXT inside a text block adds one line to the block (collected until the block
// is settled).
static int _ZLK_IntoTextBlock(ZLK_LoadContext* cx, ZI_Object* block, ZI_Sheet* sheet, int32_t element,
                              const void* params, const _ZLK_Conv& c)
{
    if (element != CGM_ELEM_RESTRTEXT) return 0;
    TextData line{};
    bool geometry = false;
    const int answer = _ZLK_MakeText(&line, sheet, element, params, c, &geometry);
    if (answer != CVT_OK && !(geometry && answer == CVT_DEGENERATE)) {
        DID_FreeText(&line, 0);
        return 0;
    }
    TextData& text = block->data.text;
    ZLK_PendingText& pending = _ZLK_PendingFor(block);
    const bool newEmpty = !line.string || !*line.string;
    if (pending.text.empty() && newEmpty) {
        DID_FreeText(&line, 0);
        text.group = _ZLK_GroupWord(cx);
        return 1;
    }
    if (pending.hasText) pending.text += '\n';
    if (line.string) pending.text += line.string;
    pending.hasText = true;
    // The copy duplicates the font name; the block's own goes first.
    DID_FreeTextAttributes(&text.attributes, 0x1, 0);
    text.attributes.fontName = nullptr;
    const bool copied = DID_CopyTextAttributes(&text.attributes, &line.attributes, DID_TEXT_ALL);
    DID_FreeText(&line, 0);
    if (!copied) return 0;
    text.group = _ZLK_GroupWord(cx);
    return 1;
}

static int _ZLK_IntoPolygon(ZLK_LoadContext* cx, ZI_Object* object, ZI_Sheet* sheet, int32_t element,
                            const void* params, const _ZLK_Conv& c)
{
    PolygonData& polygon = object->data.polygon;
    if (element == CGM_ELEM_POLYGON && !polygon.vertices) {
        const int answer = CVT_Polygon2ClosedPointList(&polygon, 0, static_cast<const CgmPointList*>(params),
                                                       c.vdcType, c.scaleFlag, c.scale, &c.matrix);
        if (answer != CVT_OK) return _ZLK_Skip(answer);
        ZLK_LineAttributesFromDescriptor(sheet, &polygon.line, 1);
        if (!ZLK_FillAttributesFromDescriptor(sheet, sheet->colorTable, sheet->patternTable, &polygon.fill)) return 0;
    }
    polygon.group = _ZLK_GroupWord(cx);
    return 1;
}


int ZLK_BuildPrimitive(ZLK_LoadContext* context, int32_t element, const void* params)
{
    if (!context) return 0;
    if (context->pollHook) context->pollHook();
    void* container = _ZLK_Container();
    ZI_Sheet* sheet = _ZLK_Sheet(context);
    if (!container || !sheet || !params || ZLK_MarkerKind(container)) return 0;
    const _ZLK_Conv c = _ZLK_Parameters(sheet->pictureDescriptor);
    const int32_t type = *static_cast<int32_t*>(container);
    if (type == ZI_TYPE_CALLOUT) return _ZLK_IntoCallout(context, static_cast<ZI_Object*>(container), sheet, element, params, c);
    if (type == ZI_TYPE_TEXT) return _ZLK_IntoTextBlock(context, static_cast<ZI_Object*>(container), sheet, element, params, c);
    if (type == ZI_TYPE_POLYGON) return _ZLK_IntoPolygon(context, static_cast<ZI_Object*>(container), sheet, element, params, c);
    if (type != ZI_TYPE_SHEET && type != ZI_TYPE_HOTSPOT) return 0;
    switch (element) {
    case CGM_ELEM_LINE: case CGM_ELEM_INCRLINE: case CGM_ELEM_DISJTLINE: case CGM_ELEM_INCRDISJTLINE:
    case CGM_ELEM_POLYGON: case CGM_ELEM_INCRPOLYGON: case CGM_ELEM_POLYGONSET: case CGM_ELEM_INCRPOLYGONSET:
    case CGM_ELEM_RECT:
        return _ZLK_PointList(context, container, sheet, element, params, c);
    case CGM_ELEM_MARKER: case CGM_ELEM_INCRMARKER:
        return _ZLK_Polymarker(context, container, sheet, element, params, c);
    case CGM_ELEM_TEXT: case CGM_ELEM_RESTRTEXT:
        return _ZLK_Text(context, container, sheet, element, params, c);
    case CGM_ELEM_APNDTEXT:
        return 1;
    case CGM_ELEM_CELLARRAY:
        return _ZLK_BuildCellArray(context, container, sheet, params, c);
    case CGM_ELEM_CIRCLE: case CGM_ELEM_ARC3PT: case CGM_ELEM_ARC3PTCLOSE: case CGM_ELEM_ARCCTR:
    case CGM_ELEM_ARCCTRCLOSE: case CGM_ELEM_ELLIPSE: case CGM_ELEM_ELLIPARC: case CGM_ELEM_ELLIPARCCLOSE:
        return _ZLK_Arc(context, container, sheet, element, params, c);
    case CGM_ELEM_BEGTILEARRAY:
        return _ZLK_BuildTileArray(context, container, sheet, params, c);
    default:
        return 0;
    }
}

// One handler for every primitive element: the element number comes with the header.
static int _ZLK_PrimitiveHandler(const CgmCallbackHeader* header, const void* params)
{
    return ZLK_BuildPrimitive(_ZLK_Context(header), header ? header->element : -1, params);
}

// POLYBEZIER is not drawn: its points are kept in sheet units, so that a save in either encoding
// writes the curve back where it stood.
static int _ZLK_PolyBezier(const CgmCallbackHeader* header, const void* params)
{
    ZLK_LoadContext* cx = _ZLK_Context(header);
    ZI_Sheet* sheet = cx ? _ZLK_Sheet(cx) : nullptr;
    const CgmPolyBezierParams* p = static_cast<const CgmPolyBezierParams*>(params);
    if (!sheet || !p) return 1;
    if (cx->pollHook) cx->pollHook();
    ZLK_KernelState& s = _ZLK_State();
    if (size_t(CGM_ELEM_POLYBEZIER) < s.keptNotDrawn.size()) ++s.keptNotDrawn[CGM_ELEM_POLYBEZIER];
    const _ZLK_Conv c = _ZLK_Parameters(sheet->pictureDescriptor);
    try {
        ZLK_KeptElement e;
        e.kind = ZLK_KEPT_POLYBEZIER;
        e.element = CGM_ELEM_POLYBEZIER;
        e.continuity = p->continuity;
        std::vector<DidPoint> points(size_t(std::max(0, p->points.count)));
        if (!points.empty() && CVT_VdcPoints2Points(points.data(), p->points.points, p->points.count, 0, c.vdcType,
                                                    c.scaleFlag, c.scale, &c.matrix) != CVT_OK)
            return 1;
        for (const DidPoint& point : points) e.points.insert(e.points.end(), {double(point.x), double(point.y)});
        ZLK_KeepStructureElement(cx, std::move(e));
    } catch (const std::bad_alloc&) {
    }
    return 1;
}

void _ZLK_RegisterPrimitiveHandlers(int32_t f)
{
    RTI_SetElementCallback(f, CGM_ELEM_POLYBEZIER, &_ZLK_PolyBezier);
    static const int32_t elements[] = {
        CGM_ELEM_LINE,        CGM_ELEM_INCRLINE,       CGM_ELEM_DISJTLINE,   CGM_ELEM_INCRDISJTLINE,
        CGM_ELEM_POLYGON,     CGM_ELEM_INCRPOLYGON,    CGM_ELEM_POLYGONSET,  CGM_ELEM_INCRPOLYGONSET,
        CGM_ELEM_MARKER,      CGM_ELEM_INCRMARKER,     CGM_ELEM_TEXT,        CGM_ELEM_RESTRTEXT,
        CGM_ELEM_APNDTEXT,    CGM_ELEM_RECT,           CGM_ELEM_CIRCLE,      CGM_ELEM_ARC3PT,
        CGM_ELEM_ARC3PTCLOSE, CGM_ELEM_ARCCTR,         CGM_ELEM_ARCCTRCLOSE, CGM_ELEM_ELLIPSE,
        CGM_ELEM_ELLIPARC,    CGM_ELEM_ELLIPARCCLOSE,  CGM_ELEM_BEGTILEARRAY};
    for (int32_t e : elements) RTI_SetElementCallback(f, e, &_ZLK_PrimitiveHandler);
    RTI_SetElementCallback(f, CGM_ELEM_CELLARRAY, &ZLK_CellArray);
    RTI_SetElementCallback(f, CGM_ELEM_BITONALTILE, &ZLK_BitonalTile);
    RTI_SetElementCallback(f, CGM_ELEM_TILE, &ZLK_Tile);
    RTI_SetElementCallback(f, CGM_ELEM_ENDTILEARRAY, &ZLK_EndTileArray);
}
