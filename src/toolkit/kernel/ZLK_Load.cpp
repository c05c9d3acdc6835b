// Loading a metafile into sheets: the single-file load, the composite load picture by picture,
// the picture inquiry, the structure stack, the pictures and the metafile defaults.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "did/bridge/CVT_Convert.h"
#include "foundation/ERR_Error.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Internal.h"

// Constant-initialised, so no other source's static initialiser can see it unbuilt, and the
// per-element look-ups need no guard.
constinit ZLK_KernelState _ZLK_KernelStateStorage;

PictureDescriptor* _ZLK_Target(const ZLK_LoadContext* context)
{
    ZLK_KernelState& s = _ZLK_State();
    return s.defaultsMode ? &s.defaults : _ZLK_SheetDescriptor(context);
}

// ---- structure stack ----

int ZLK_StackInit()
{
    ZLK_KernelState& s = _ZLK_State();
    s.stack.clear();
    s.known.clear();
    try {
        s.stack.reserve(32);
        s.known.reserve(32);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int kind = 1; kind <= 4; ++kind) s.markers[kind - 1] = ZLK_StructureMarker{0, kind, nullptr};
    s.stackReady = true;
    return 1;
}

void ZLK_StackFree()
{
    ZLK_KernelState& s = _ZLK_State();
    std::vector<void*>().swap(s.stack);
    std::vector<void*>().swap(s.known);
    s.stackReady = false;
}

void* ZLK_StackPush(void* container)
{
    ZLK_KernelState& s = _ZLK_State();
    try {
        // Grows geometrically: deep nesting of structures costs linear time, not quadratic.
        void* known = ZLK_MarkerKind(container) != ZLK_MARKER_UNKNOWN ? container
                      : s.known.empty()                              ? nullptr
                                                                     : s.known.back();
        s.known.push_back(known);
        try {
            s.stack.push_back(container);
        } catch (const std::bad_alloc&) {
            s.known.pop_back();
            throw;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return container;
}

void* ZLK_StackTop()
{
    ZLK_KernelState& s = _ZLK_State();
    return s.stack.empty() ? nullptr : s.stack.back();
}

void* _ZLK_Container()
{
    // Kept at hand on every push: structures of unknown kinds may nest without limit.
    const ZLK_KernelState& s = _ZLK_State();
    return s.known.empty() ? nullptr : s.known.back();
}

void* ZLK_StackPop()
{
    ZLK_KernelState& s = _ZLK_State();
    if (s.stack.empty()) return nullptr;
    void* top = s.stack.back();
    s.stack.pop_back();
    s.known.pop_back();
    return top;
}

int ZLK_PushMarker(int32_t kind)
{
    if (kind != ZLK_MARKER_UNKNOWN && kind != ZLK_MARKER_USER_DATA && kind != ZLK_MARKER_SHEET_DATA) return 0;
    return ZLK_StackPush(&_ZLK_State().markers[kind - 1]) ? 1 : 0;
}

int ZLK_PushColorTableMarker(ZI_Sheet* sheet)
{
    ZLK_StructureMarker& marker = _ZLK_State().markers[ZLK_MARKER_COLOR_TABLE - 1];
    marker.sheet = sheet;
    return ZLK_StackPush(&marker) ? 1 : 0;
}

int32_t ZLK_MarkerKind(const void* container)
{
    const ZLK_KernelState& s = _ZLK_State();
    for (const ZLK_StructureMarker& m : s.markers)
        if (container == &m) return m.kind;
    return 0;
}

// ---- picture names ----

int ZLK_SplitPictureName(const char* pictureName, int32_t* layer, std::string* name)
{
    if (layer) *layer = 4;
    if (name) name->clear();
    if (!pictureName) return 1;
    const char* mark = std::strstr(pictureName, ":type:");
    if (!mark) return 1;
    if (name) name->assign(pictureName, static_cast<size_t>(mark - pictureName));
    static const char* const words[4] = {"base", "overlay", "redline", "hotspot"};
    const char* word = mark + 6;
    for (int32_t i = 0; i < 4; ++i) {
        if (std::strcmp(word, words[i]) == 0) {
            if (layer) *layer = i;
            return 0;
        }
    }
    return 1;
}

// ---- pictures and the metafile defaults ----

int32_t _ZLK_ColorCapacity(const PictureDescriptor* d)
{
    int64_t capacity = static_cast<int64_t>(d->maximumColorIndex) + 1;
    // The colour index precision comes as bits (binary) or as the largest index (clear text).
    int64_t addressable = 65536;
    const int32_t p = d->colorIndexPrecision;
    if (p == 8 || p == 16 || p == 24 || p == 32) {
        addressable = p >= 24 ? 65536 : (int64_t(1) << p);
    } else if (p > 0) {
        addressable = static_cast<int64_t>(p) + 1;
    }
    if (addressable > 65536) addressable = 65536;
    if (capacity > addressable) capacity = addressable;
    return capacity > 0 ? static_cast<int32_t>(capacity) : 0;
}

// The first and one-past-last byte of the picture part of a descriptor (the colour table aside).
static char* _ZLK_PictureBegin(PictureDescriptor* d) { return reinterpret_cast<char*>(&d->scaleMode); }
static char* _ZLK_PictureEnd(PictureDescriptor* d) { return reinterpret_cast<char*>(&d->colorTableUsed); }

void ZLK_FreePictureDescriptor(PictureDescriptor* descriptor, int whole, int release)
{
    if (!descriptor) return;
    std::free(descriptor->colorTable);
    descriptor->colorTable = nullptr;
    descriptor->colorTableCapacity = 0;
    descriptor->colorTableUsed = 0;
    if (whole) {
        ZLK_FreeKept(descriptor);
        if (descriptor->fontList) {
            for (char** n = descriptor->fontList; *n; ++n) std::free(*n);
            std::free(descriptor->fontList);
        }
        std::memset(descriptor, 0, reinterpret_cast<char*>(&descriptor->scaleMode) - reinterpret_cast<char*>(descriptor));
    }
    std::memset(_ZLK_PictureBegin(descriptor), 0, size_t(_ZLK_PictureEnd(descriptor) - _ZLK_PictureBegin(descriptor)));
    descriptor->setByPicture = 0;
    if (release) std::free(descriptor);
}

int ZLK_SetDescriptorDefaults(ZI_Sheet* sheet, PictureDescriptor* descriptor)
{
    if (!descriptor) return 0;
    ColorEntry* white = nullptr;
    ColorEntry* black = nullptr;
    if (sheet && sheet->colorTable) {
        if (!DID_FindColorByRGB(sheet->colorTable, 255, 255, 255, &white))
            DID_AddColor(sheet->colorTable, 255, 255, 255, "white", &white);
        if (!DID_FindColorByRGB(sheet->colorTable, 0, 0, 0, &black))
            DID_AddColor(sheet->colorTable, 0, 0, 0, "black", &black);
    }
    const int ok = ZLK_ResetPictureDescriptor(descriptor, sheet);
    // The colours are the table's entries of these values, whatever their names.
    descriptor->backgroundColor = descriptor->auxiliaryColor = white;
    descriptor->lineColor = descriptor->markerColor = descriptor->textColor = black;
    descriptor->fillColor = descriptor->edgeColor = black;
    if (!descriptor->colorTable) descriptor->colorTableCapacity = 0;
    return ok;
}

void _ZLK_BeginPicture(ZI_Sheet* sheet)
{
    ZLK_KernelState& s = _ZLK_State();
    PictureDescriptor* d = sheet->pictureDescriptor;
    if (!d) return;
    ZLK_FreePictureDescriptor(d, 0, 0);
    std::memcpy(_ZLK_PictureBegin(d), _ZLK_PictureBegin(&s.defaults),
                size_t(_ZLK_PictureEnd(d) - _ZLK_PictureBegin(d)));
    const int32_t capacity = _ZLK_ColorCapacity(d);
    d->colorTable = capacity > 0 ? static_cast<ZLK_ColorTriple*>(std::calloc(size_t(capacity), sizeof(ZLK_ColorTriple)))
                                 : nullptr;
    d->colorTableCapacity = d->colorTable ? capacity : 0;
    d->colorTableUsed = 0;
    d->setByPicture = 0;
    // Entries the defaults do not have stay black (calloc).
    const int32_t common = std::min(d->colorTableCapacity, s.defaults.colorTable ? s.defaults.colorTableCapacity : 0);
    for (int32_t i = 0; i < common; ++i) d->colorTable[i] = s.defaults.colorTable[i];
    ZLK_ResetColorCache(sheet, d);
}

void _ZLK_PictureBodyFixup(PictureDescriptor* d)
{
    const uint32_t set = d->setByPicture;
    // The first corner always becomes the origin: the writer and the composition count the
    // picture from (0, 0), so a file's own first corner is dropped here on purpose.
    d->vdcExtent[0] = 0.0f;
    d->vdcExtent[1] = 0.0f;
    float size;
    if (set & ZLK_SET_VDC_EXTENT) {
        size = std::max(std::fabs(d->vdcExtent[2]), std::fabs(d->vdcExtent[3]));
    } else {
        size = d->vdcType == 1 ? 1.0f : 32767.0f;
        d->vdcExtent[2] = d->vdcExtent[3] = size;
    }
    if (!(set & ZLK_SET_CLIP_RECTANGLE)) std::memcpy(d->clipRectangle, d->vdcExtent, sizeof d->clipRectangle);
    if (!(set & ZLK_SET_CHARACTER_HEIGHT)) d->characterHeight = 0.01f * size;
    if (!(set & ZLK_SET_LINE_WIDTH)) d->lineWidth = d->lineWidthMode == 1 ? 1.0f : 0.001f * size;
    if (!(set & ZLK_SET_EDGE_WIDTH)) d->edgeWidth = d->edgeWidthMode == 1 ? 1.0f : 0.001f * size;
    if (!(set & ZLK_SET_MARKER_SIZE)) d->markerSize = d->markerSizeMode == 1 ? 1.0f : 0.001f * size;
    if (!(set & ZLK_SET_PATTERN_SIZE)) {
        d->patternSize[0] = 0.0f;
        d->patternSize[1] = 1.0f;
        d->patternSize[2] = 1.0f;
        d->patternSize[3] = 0.0f;
    }
    bool none = true;
    for (int32_t v : d->colorValueExtent) none = none && v == 0;
    if (none) {
        for (int i = 3; i < 6; ++i) d->colorValueExtent[i] = 255;
        d->colorScale = 1.0f;
        d->colorOffset = 0.0f;
    }
}

static int _ZLK_BeginPictureHandler(const CgmCallbackHeader* header, const char* /*name*/)
{
    ZI_Sheet* sheet = _ZLK_Sheet(_ZLK_Context(header));
    if (_ZLK_State().defaultsMode || !sheet) return 1;
    _ZLK_State().place = ZLK_KEPT_IN_PICTURE_DESCRIPTOR;
    _ZLK_BeginPicture(sheet);
    return 1;
}

static int _ZLK_BeginPictureBody(const CgmCallbackHeader* header)
{
    PictureDescriptor* d = _ZLK_SheetDescriptor(_ZLK_Context(header));
    if (!d) return 0;
    _ZLK_State().place = ZLK_KEPT_IN_BODY;
    _ZLK_PictureBodyFixup(d);
    return 1;
}

static int _ZLK_EndPicture(const CgmCallbackHeader*)
{
    _ZLK_State().place = ZLK_KEPT_OUTSIDE_PICTURE;
    return 1;
}

// An element the parse passed over goes into the sheet's kept list as its bytes, with where it
// stood; a save writes it back there when it can (ZLK_Kept.h). NOOP holds nothing, and every
// save begins its own metafile; the start of a structure's body is the structure's own, written
// again with it, unless the structure is one the kernel keeps.
static void _ZLK_PassedOver(void* userData, const RtiPassedOver* passed)
{
    ZLK_KernelState& s = _ZLK_State();
    ZLK_LoadContext* cx = static_cast<ZLK_LoadContext*>(userData);
    ZI_Sheet* sheet = cx ? _ZLK_Sheet(cx) : nullptr;
    if (!sheet || s.defaultsMode || passed->element == CGM_ELEM_NOOP || passed->element == CGM_ELEM_BEGMF) return;
    ZLK_KeptElements* kept = ZLK_Kept(sheet->pictureDescriptor);
    if (!kept) return;
    try {
        ZLK_KeptElement e;
        e.element = passed->element;
        e.place = s.place;
        e.anchor = sheet->objects.count;
        if (passed->element == CGM_ELEM_BEGAPSBODY) {
            if (ZLK_MarkerKind(ZLK_StackTop()) != ZLK_MARKER_UNKNOWN) return;
            e.kind = ZLK_KEPT_BEGAPSBODY;
        } else {
            e.encoding = passed->encoding;
            e.bytes.assign(passed->bytes, passed->bytes + passed->length);
            if (passed->state) e.state = *passed->state;
        }
        kept->elements.push_back(std::move(e));
    } catch (const std::bad_alloc&) {
        // What cannot be kept is told by the save as left out, like any element it cannot place.
    }
}

void ZLK_KeepStructureElement(ZLK_LoadContext* cx, ZLK_KeptElement&& element)
{
    ZI_Sheet* sheet = cx ? _ZLK_Sheet(cx) : nullptr;
    ZLK_KeptElements* kept = sheet ? ZLK_Kept(sheet->pictureDescriptor) : nullptr;
    if (!kept) return;
    element.place = _ZLK_State().place;
    element.anchor = sheet->objects.count;
    try {
        kept->elements.push_back(std::move(element));
    } catch (const std::bad_alloc&) {
    }
}

static int _ZLK_AcceptText(const CgmCallbackHeader*, const char*) { return 1; }
static int _ZLK_AcceptInt(const CgmCallbackHeader*, int32_t) { return 1; }
static int _ZLK_AcceptData(const CgmCallbackHeader*, const void*) { return 1; }

static int _ZLK_BeginDefaults(const CgmCallbackHeader*)
{
    _ZLK_State().defaultsMode = true;
    return 1;
}

static int _ZLK_EndDefaults(const CgmCallbackHeader*)
{
    _ZLK_State().defaultsMode = false;
    return 1;
}

void ZLK_RegisterHandlers(int32_t file)
{
    _ZLK_RegisterPrimitiveHandlers(file);
    _ZLK_RegisterAttributeHandlers(file);
    RTI_SetElementCallback(file, CGM_ELEM_BEGAPS, &ZLK_BeginStructure);
    RTI_SetElementCallback(file, CGM_ELEM_ENDAPS, &ZLK_EndStructure);
    RTI_SetElementCallback(file, CGM_ELEM_APSATTR, &ZLK_StructureAttribute);
    RTI_SetElementCallback(file, CGM_ELEM_BEGPIC, &_ZLK_BeginPictureHandler);
    RTI_SetElementCallback(file, CGM_ELEM_BEGPICBODY, &_ZLK_BeginPictureBody);
    RTI_SetElementCallback(file, CGM_ELEM_ENDPIC, &_ZLK_EndPicture);
    RTI_SetPassedOverHook(file, &_ZLK_PassedOver);
    RTI_SetElementCallback(file, CGM_ELEM_BEGMFDEFAULTS, &_ZLK_BeginDefaults);
    RTI_SetElementCallback(file, CGM_ELEM_ENDMFDEFAULTS, &_ZLK_EndDefaults);
    RTI_SetElementCallback(file, CGM_ELEM_MFVERSION, &_ZLK_AcceptInt);
    RTI_SetElementCallback(file, CGM_ELEM_MFDESC, &_ZLK_AcceptText);
    RTI_SetElementCallback(file, CGM_ELEM_MFELEMLIST, &_ZLK_AcceptData);
}

// ---- finishing a sheet ----

// The smallest box holding both boxes.
static DidRect _ZLK_Union(const DidRect& a, const DidRect& b)
{
    return DidRect{std::min({a.x1, a.x2, b.x1, b.x2}), std::min({a.y1, a.y2, b.y1, b.y2}),
                   std::max({a.x1, a.x2, b.x1, b.x2}), std::max({a.y1, a.y2, b.y1, b.y2})};
}

// Polymarker extents depend on the sheet's size, which is complete only at the end.
static void _ZLK_MarkerExtentFixup(ZLK_LoadContext* context)
{
    ZI_Sheet* sheet = _ZLK_Sheet(context);
    if (!sheet || context->markerHolders.empty()) return;
    const DidRect& e = sheet->extent;
    const float reference = std::max(std::fabs(e.x2 - e.x1), std::fabs(e.y2 - e.y1));
    for (ZI_Object* o : context->markerHolders) {
        if (o->type == ZI_TYPE_POLYMARKER && o->data.polymarker) {
            DID_PolymarkerExtent(o->data.polymarker, reference);
            sheet->extent = _ZLK_Union(sheet->extent, o->data.polymarker->extent);
        } else if (o->type == ZI_TYPE_HOTSPOT) {
            for (ZI_Object* m = o->data.hotspot.members.first; m; m = m->next) {
                if (m->type != ZI_TYPE_POLYMARKER || !m->data.polymarker) continue;
                DID_PolymarkerExtent(m->data.polymarker, reference);
                ZI_GrowHotspotExtent(o, &m->data.polymarker->extent);
            }
            sheet->extent = _ZLK_Union(sheet->extent, o->data.hotspot.extent);
        }
    }
}

// The sheet's default bundles from the descriptor after a picture or a whole file.
static void _ZLK_FinishSheet(ZLK_LoadContext* context)
{
    ZI_Sheet* sheet = _ZLK_Sheet(context);
    if (!sheet || !sheet->pictureDescriptor) return;
    ZLK_LineAttributesFromDescriptor(sheet, &sheet->lineAttributes, 2);
    ZLK_FillAttributesFromDescriptor(sheet, sheet->colorTable, sheet->patternTable, &sheet->fillAttributes);
    DID_FreeTextAttributes(&sheet->textAttributes, DID_TEXT_ALL, 0);
    std::memset(&sheet->textAttributes, 0, sizeof sheet->textAttributes);
    ZLK_TextAttributesFromDescriptor(sheet, &sheet->textAttributes);
    ToolkitState* toolkit = ZI_GetState();
    CVT_TextAttr2TextGeometry(&sheet->textAttributes, nullptr, toolkit ? toolkit->fontRegistry : nullptr, 0, 0.0f,
                              0.0f);
    _ZLK_MarkerExtentFixup(context);
}

// Releases everything a load holds and the reader.
static void _ZLK_EndLoad()
{
    ZLK_KernelState& s = _ZLK_State();
    // Structures left open by a stopped load were never put in their place.
    // From the top down: a structure below owns what sits above it (a hotspot its links).
    while (s.stack.size() > 1) _ZLK_DiscardUnfinished(ZLK_StackPop());
    s.pendingText.clear();
    ZLK_StackFree();
    ZLK_FreeTints();
    ZLK_FreeColorCache();
    ZLK_FreePatternIndexTable();
    ZLK_FreePictureDescriptor(&s.defaults, 1, 0);
    ZLK_FreePictureDescriptor(&s.metafilePart, 1, 0);
    s.defaultsMode = false;
    s.metafileFonts.clear();
    s.haveMetafileFonts = false;
    s.tileIndex = 0;
    s.tilePixels = 0;
    s.cellBytes = 0;
    if (s.readerInitialised) RTI_Terminate();
    s.readerInitialised = false;
    s.file = -1;
    s.compositeOpen = false;
    s.compositePath.clear();
    s.firstPicture = false;
    s.descriptorSheet = nullptr;
    s.defaultColours.clear();
    s.nextLayer = nullptr;
    s.nextName = nullptr;
    s.composite = ZLK_LoadContext{};
}

// A parse that stopped on an error says why and where: the reader's text for its code, the
// element and its byte offset (binary) or line (clear text).
static void _ZLK_ReportParseFailure()
{
    const int32_t code = RTI_GetError();
    RtiFailure place{};
    if (code == RTI_ERR_PAUSED || RTI_GetFailure(&place) != 0) return;
    char message[256];
    RTI_FormatFailure(&place, code, message, sizeof message);
    ERR_Push(message, ERR_SEVERITY_ERROR, "ZLK_Load", __LINE__);
    LastErrorCode = code;
}

// Runs the parse with the kernel marked busy, so that a host's poll hook that tries to start
// another load is refused instead of pulling the reader from under this one.
static int _ZLK_Parse(int32_t file, void* context)
{
    ZLK_KernelState& s = _ZLK_State();
    s.parsing = true;
    const int answer = RTI_ParseFile(file, 1, context);
    s.parsing = false;
    if (answer != 0) _ZLK_ReportParseFailure();
    // The reader counts from its initialisation at the start of the load, over all its parses.
    s.skipped.assign(CGM_ELEMENT_COUNT, 0);
    for (int32_t e = 0; e < CGM_ELEMENT_COUNT; ++e) s.skipped[size_t(e)] = RTI_SkippedCount(e);
    // Kept for the save is still not drawn.
    for (size_t e = 0; e < s.keptNotDrawn.size() && e < s.skipped.size(); ++e) s.skipped[e] += s.keptNotDrawn[e];
    return answer;
}

uint32_t ZLK_SkippedDrawingElements(int32_t element)
{
    const ZLK_KernelState& s = _ZLK_State();
    if (element < 0 || element >= CGM_ELEMENT_COUNT || size_t(element) >= s.skipped.size()) return 0;
    // Primitives, and the elements that change how primitives look or what they make: copied
    // segments, line type, hatch and pattern definitions, and figures (counted at their start).
    const bool draws = CgmElementTable[element].elementClass == 4 || element == CGM_ELEM_COPYSEG ||
                       element == CGM_ELEM_LINEEDGETYPEDEF || element == CGM_ELEM_HATCHSTYLEDEF ||
                       element == CGM_ELEM_GEOPATDEF || element == CGM_ELEM_BEGFIGURE;
    return draws ? s.skipped[size_t(element)] : 0;
}

// Steps common to the single-file and the composite load: context, descriptor, reader, stack.
static bool _ZLK_StartLoad(ZLK_LoadContext* context, ZI_Sheet* sheet, const char* path, ZLK_PollHook pollHook,
                           ZLK_UserDataCallback userData)
{
    ZLK_KernelState& s = _ZLK_State();
    ToolkitState* toolkit = ZI_GetState();
    *context = ZLK_LoadContext{sheet, pollHook, toolkit ? toolkit->objectPool : nullptr,
                               toolkit ? toolkit->objectTable : nullptr, userData, nullptr, nullptr, {}};
    ZLK_FreeTints();
    s.orientation = DidMatrix{};
    s.skipped.clear();
    s.keptNotDrawn.assign(CGM_ELEMENT_COUNT, 0);
    s.place = ZLK_KEPT_OUTSIDE_PICTURE;
    if (!sheet || sheet->type != ZI_TYPE_SHEET || !path) return false;
    if (sheet->pictureDescriptor) {
        ZLK_FreePictureDescriptor(sheet->pictureDescriptor, 1, 1);
        sheet->pictureDescriptor = nullptr;
    }
    ZLK_FreePictureDescriptor(&s.defaults, 1, 0);
    ZLK_SetDescriptorDefaults(sheet, &s.defaults);
    sheet->pictureDescriptor = static_cast<PictureDescriptor*>(std::calloc(1, sizeof(PictureDescriptor)));
    if (!sheet->pictureDescriptor) return false;
    ZLK_SetDescriptorDefaults(sheet, sheet->pictureDescriptor);
    // Indexed colours before the first picture read the default table.
    ZLK_ResetColorCache(sheet, sheet->pictureDescriptor);
    if (RTI_Initialize(nullptr, nullptr) != 0) return false;
    s.readerInitialised = true;
    if (RTI_SetOption(0) != 0) return false;
    int32_t encoding = 0;
    int32_t hasHeader = 0;
    s.file = RTI_OpenCgmFile(path, &encoding, &hasHeader);
    if (s.file < 0) return false;
    if (encoding != CGM_ENCODING_BINARY && encoding != CGM_ENCODING_CLEAR_TEXT) return false;
    if (!ZLK_StackInit()) return false;
    if (!ZLK_StackPush(sheet)) return false;
    ZLK_RegisterHandlers(s.file);
    return true;
}

int ZLK_LoadFile(ZI_Sheet* sheet, const char* path, ZLK_PollHook pollHook, ZLK_UserDataCallback userData)
{
    // The reader and the kernel's statics serve one load at a time.
    if (_ZLK_State().parsing) return 1;
    ZLK_CloseComposite();
    ZLK_LoadContext context{};
    int answer = 1;
    if (_ZLK_StartLoad(&context, sheet, path, pollHook, userData) &&
        _ZLK_Parse(_ZLK_State().file, &context) == 0) {
        _ZLK_FinishSheet(&context);
        answer = 0;
    }
    _ZLK_EndLoad();
    return answer;
}

// The inquiry's own BEGIN PICTURE: take the name and stop.
struct _ZLK_Inquiry {
    int32_t* layer;
    std::string* name;
};

static int _ZLK_InquirePicture(const CgmCallbackHeader* header, const char* name)
{
    const _ZLK_Inquiry* inquiry = static_cast<const _ZLK_Inquiry*>(header->userData);
    ZLK_SplitPictureName(name, inquiry->layer, inquiry->name);
    return -1;
}

int ZLK_InquireFirstPicture(const char* path, int32_t* layer, std::string* name)
{
    if (_ZLK_State().parsing) return 1;
    ZLK_CloseComposite();
    int32_t dummyLayer = 4;
    std::string dummyName;
    _ZLK_Inquiry inquiry{layer ? layer : &dummyLayer, name ? name : &dummyName};
    *inquiry.layer = 4;
    inquiry.name->clear();
    if (!path || RTI_Initialize(nullptr, nullptr) != 0) return 1;
    int answer = 1;
    int32_t encoding = 0, hasHeader = 0;
    if (RTI_SetOption(0) == 0) {
        const int32_t file = RTI_OpenCgmFile(path, &encoding, &hasHeader);
        if (file >= 0 && (encoding == CGM_ENCODING_BINARY || encoding == CGM_ENCODING_CLEAR_TEXT)) {
            RTI_SetElementCallback(file, CGM_ELEM_BEGPIC, &_ZLK_InquirePicture);
            if (RTI_ParseFile(file, 1, &inquiry) == 0 || RTI_GetError() == RTI_ERR_CALLBACK) answer = 0;
        }
    }
    RTI_Terminate();
    return answer;
}

static int _ZLK_CountPicture(const CgmCallbackHeader* header, const char*)
{
    ++*static_cast<int32_t*>(header->userData);
    return 1;
}

int ZLK_CountPictures(const char* path, int32_t* count)
{
    if (!count) return 1;
    *count = 0;
    if (_ZLK_State().parsing || !path) return 1;
    ZLK_CloseComposite();
    if (RTI_Initialize(nullptr, nullptr) != 0) return 1;
    int answer = 1;
    int32_t encoding = 0, hasHeader = 0;
    if (RTI_SetOption(0) == 0) {
        const int32_t file = RTI_OpenCgmFile(path, &encoding, &hasHeader);
        if (file >= 0 && (encoding == CGM_ENCODING_BINARY || encoding == CGM_ENCODING_CLEAR_TEXT)) {
            RTI_SetElementCallback(file, CGM_ELEM_BEGPIC, &_ZLK_CountPicture);
            if (RTI_ParseFile(file, 1, count) == 0) answer = 0;
        }
    }
    RTI_Terminate();
    return answer;
}

// Copies the metafile descriptor values kept from the first picture into a later sheet's
// descriptor, so that its VDC values and colours read as the file means them.
static void _ZLK_ApplyMetafilePart(PictureDescriptor* d)
{
    ZLK_KernelState& s = _ZLK_State();
    char** fonts = d->fontList;
    std::memcpy(static_cast<void*>(d), &s.metafilePart,
                size_t(reinterpret_cast<char*>(&s.metafilePart.scaleMode) - reinterpret_cast<char*>(&s.metafilePart)));
    d->fontList = fonts;
}

// The colour fields of a descriptor, in one order.
static ColorEntry** _ZLK_ColourField(PictureDescriptor* d, int i)
{
    ColorEntry** fields[7] = {&d->backgroundColor, &d->auxiliaryColor, &d->lineColor, &d->markerColor,
                              &d->textColor,       &d->fillColor,      &d->edgeColor};
    return fields[i];
}

// Keeps the metafile defaults' colours by name and value.
static void _ZLK_KeepDefaultColours()
{
    ZLK_KernelState& s = _ZLK_State();
    s.defaultColours.assign(7, ZLK_KernelState::Colour{});
    for (int i = 0; i < 7; ++i) {
        const ColorEntry* e = *_ZLK_ColourField(&s.defaults, i);
        if (!e) continue;
        ZLK_KernelState::Colour& c = s.defaultColours[size_t(i)];
        c.set = true;
        c.name = e->name ? e->name : "";
        c.red = e->red;
        c.green = e->green;
        c.blue = e->blue;
    }
}

// Points a later sheet's descriptor at its own entries of the kept default colours.
static void _ZLK_ResolveDefaultColours(ZI_Sheet* sheet)
{
    ZLK_KernelState& s = _ZLK_State();
    PictureDescriptor* d = sheet->pictureDescriptor;
    for (int i = 0; i < 7; ++i) {
        ColorEntry** field = _ZLK_ColourField(d, i);
        *field = nullptr;
        if (size_t(i) >= s.defaultColours.size() || !s.defaultColours[size_t(i)].set || !sheet->colorTable) continue;
        const ZLK_KernelState::Colour& c = s.defaultColours[size_t(i)];
        ColorEntry* e = nullptr;
        if (DID_FindColorByName(sheet->colorTable, c.name.c_str(), &e) && DID_CompareColorRGB(e, c.red, c.green, c.blue)) {
            *field = e;
        } else if (!c.name.empty() && !DID_FindColorByName(sheet->colorTable, c.name.c_str(), &e) &&
                   DID_AddColor(sheet->colorTable, c.red, c.green, c.blue, c.name.c_str(), &e)) {
            *field = e;
        } else {
            *field = _ZLK_FindOrAddRGB(sheet->colorTable, c.red, c.green, c.blue);
        }
    }
}

static int _ZLK_CompositePicture(const CgmCallbackHeader* header, const char* name)
{
    ZLK_KernelState& s = _ZLK_State();
    ZI_Sheet* sheet = _ZLK_Sheet(_ZLK_Context(header));
    if (s.defaultsMode || !sheet) return RTI_CALLBACK_PAUSE;
    s.place = ZLK_KEPT_IN_PICTURE_DESCRIPTOR;
    if (s.firstPicture) {
        _ZLK_BeginPicture(sheet);
        // Keep the metafile descriptor for the pictures that follow.
        ZLK_FreePictureDescriptor(&s.metafilePart, 1, 0);
        if (sheet->pictureDescriptor)
            std::memcpy(static_cast<void*>(&s.metafilePart), sheet->pictureDescriptor,
                        size_t(reinterpret_cast<char*>(&s.metafilePart.scaleMode) -
                               reinterpret_cast<char*>(&s.metafilePart)));
        s.metafilePart.fontList = nullptr;
        s.descriptorSheet = sheet;
        try {
            _ZLK_KeepDefaultColours();
        } catch (...) {
            s.defaultColours.clear();
        }
    } else {
        ZLK_SplitPictureName(name, s.nextLayer, s.nextName);
    }
    return RTI_CALLBACK_PAUSE;
}

int ZLK_OpenComposite(const char* path, ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData)
{
    if (_ZLK_State().parsing) return 1;
    ZLK_CloseComposite();
    ZLK_KernelState& s = _ZLK_State();
    if (_ZLK_StartLoad(&s.composite, sheet, path, pollHook, userData)) {
        s.orientation = DidMatrix{};
        s.firstPicture = true;
        s.compositeOpen = true;
        RTI_SetElementCallback(s.file, CGM_ELEM_BEGPIC, &_ZLK_CompositePicture);
        if (_ZLK_Parse(s.file, &s.composite) == 0) {
            // A file without pictures is read to its end: nothing stays open.
            _ZLK_EndLoad();
            return 0;
        }
        if (RTI_GetError() == RTI_ERR_PAUSED) {
            s.compositePath = path;
            return 0;
        }
    }
    _ZLK_EndLoad();
    return 1;
}

int ZLK_CompositeOpen() { return _ZLK_State().compositeOpen ? 1 : 0; }

const char* ZLK_CompositePath() { return _ZLK_State().compositeOpen ? _ZLK_State().compositePath.c_str() : nullptr; }

int ZLK_CompositeAtFirstPicture() { return _ZLK_State().compositeOpen && _ZLK_State().firstPicture ? 1 : 0; }

void ZLK_CloseComposite()
{
    if (_ZLK_State().compositeOpen && !_ZLK_State().parsing) _ZLK_EndLoad();
}

int ZLK_LoadNextPicture(ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData, int32_t* layer,
                        std::string* name)
{
    ZLK_KernelState& s = _ZLK_State();
    if (!s.compositeOpen || s.parsing || !sheet || sheet->type != ZI_TYPE_SHEET) return 1;
    const bool first = s.firstPicture;
    s.firstPicture = false;
    s.nextLayer = layer;
    s.nextName = name;
    // Pattern indexes name entries of the pattern table of the sheet that read them; a picture
    // read into another sheet must not fill with them (they would dangle once that sheet goes).
    if (sheet != s.composite.sheet) ZLK_FreePatternIndexTable();
    ToolkitState* toolkit = ZI_GetState();
    s.composite = ZLK_LoadContext{sheet, pollHook, toolkit ? toolkit->objectPool : nullptr,
                                  toolkit ? toolkit->objectTable : nullptr, userData, nullptr, nullptr, {}};
    ZLK_FreeTints();
    if (!sheet->pictureDescriptor && !ZLK_NewPictureDescriptor(sheet)) {
        ZLK_CloseComposite();
        return 1;
    }
    PictureDescriptor* d = sheet->pictureDescriptor;
    // What this sheet kept of a file read before is no part of this picture.
    if (!(first && sheet == s.descriptorSheet)) ZLK_FreeKept(d);
    if (!(first && sheet == s.descriptorSheet)) {
        // A later picture starts from the metafile descriptor and defaults, as the first did.
        _ZLK_ApplyMetafilePart(d);
        _ZLK_BeginPicture(sheet);
        _ZLK_ResolveDefaultColours(sheet);
    }
    ZLK_ResetColorCache(sheet, d);
    if (s.haveMetafileFonts) {
        char** list = static_cast<char**>(std::calloc(s.metafileFonts.size() + 1, sizeof(char*)));
        bool ok = list != nullptr;
        for (size_t i = 0; ok && i < s.metafileFonts.size(); ++i) {
            list[i] = strdup(s.metafileFonts[i].c_str());
            ok = list[i] != nullptr;
        }
        if (d->fontList) {
            for (char** n = d->fontList; *n; ++n) std::free(*n);
            std::free(d->fontList);
            d->fontList = nullptr;
        }
        if (ok) {
            d->fontList = list;
        } else if (list) {
            for (char** n = list; *n; ++n) std::free(*n);
            std::free(list);
        }
    }
    s.orientation = DidMatrix{};
    // The previous picture's sheet, and anything a broken picture left above it.
    while (s.stack.size() > 1) _ZLK_DiscardUnfinished(ZLK_StackPop());
    ZLK_StackPop();
    if (!ZLK_StackPush(sheet)) {
        ZLK_CloseComposite();
        return 1;
    }
    const int parsed = _ZLK_Parse(s.file, &s.composite);
    const bool paused = parsed != 0 && RTI_GetError() == RTI_ERR_PAUSED;
    int answer = 1;
    if (parsed == 0 || paused) {
        _ZLK_FinishSheet(&s.composite);
        answer = 0;
    }
    if (!paused) _ZLK_EndLoad();
    return answer;
}
