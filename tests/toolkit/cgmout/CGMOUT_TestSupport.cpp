// The recorder and the sheet builders of the sheet writer tests.
#include "CGMOUT_TestSupport.h"

#include <cstring>

#include "did/draw/DID_ColorTable.h"

namespace cgmouttest {

namespace {

// Read opens a metafile, registers one callback per element number and parses; each callback
// appends an Element to the current recording, which Read then returns. The callbacks are plain
// functions given only the element header and its values, so they reach the recording through this
// pointer. It is set only while Read runs, which means that Read must not be nested or run in two
// threads. The WriterTest members below build sheets through the toolkit, and Save joins both
// halves by writing a sheet and reading the file back.
Recording* g_recording = nullptr;

// The returned reference is valid only until the next Push, which may move the vector's storage; a
// callback must finish filling its element before it returns.
Element& Push(const CgmCallbackHeader* h)
{
    g_recording->elements.push_back(Element{});
    g_recording->elements.back().element = h->element;
    return g_recording->elements.back();
}

// The union member to read depends on the last VDCTYPE seen. Until one arrives vdcType is 0 and
// coordinates count as integers.
double Vdc(const CgmVdcValue& v) { return g_recording->vdcType ? v.real : double(v.integer); }

// Coordinates are stored flat, x before y: the points (1,2) and (3,4) become 1, 2, 3, 4.
void Points(Element& e, const CgmPoint* points, int count)
{
    for (int i = 0; i < count; ++i) {
        e.numbers.push_back(Vdc(points[i].x));
        e.numbers.push_back(Vdc(points[i].y));
    }
}

// The group tells the real type behind the untyped values pointer, so each cast must match its
// case. A null node or an unlisted group adds nothing, and only the one node passed in is read.
void Sdr(Element& e, const CgmSdrNode* node)
{
    if (!node) return;
    for (int32_t i = 0; i < node->count; ++i) {
        switch (node->group) {
        case CGM_SDR_STRINGS: e.strings.push_back(static_cast<const char* const*>(node->values)[i]); break;
        case CGM_SDR_SIGNED: e.numbers.push_back(static_cast<const int32_t*>(node->values)[i]); break;
        case CGM_SDR_UNSIGNED: e.numbers.push_back(static_cast<const uint32_t*>(node->values)[i]); break;
        case CGM_SDR_REALS: e.numbers.push_back(static_cast<const double*>(node->values)[i]); break;
        case CGM_SDR_VDCS: e.numbers.push_back(Vdc(static_cast<const CgmVdcValue*>(node->values)[i])); break;
        default: break;
        }
    }
}

int OnNone(const CgmCallbackHeader* h) { Push(h); return 1; }
int OnInt(const CgmCallbackHeader* h, int32_t v)
{
    // The type must be remembered as the file is read, because coordinates that follow are decoded
    // with it.
    if (h->element == CGM_ELEM_VDCTYPE) g_recording->vdcType = v;
    Push(h).numbers = {double(v)};
    return 1;
}
int OnIntInt(const CgmCallbackHeader* h, int32_t a, int32_t b) { Push(h).numbers = {double(a), double(b)}; return 1; }
int OnReal(const CgmCallbackHeader* h, double v) { Push(h).numbers = {v}; return 1; }
int OnIntReal(const CgmCallbackHeader* h, int32_t a, double b) { Push(h).numbers = {double(a), b}; return 1; }
int OnRealRealInt(const CgmCallbackHeader* h, double a, double b, int32_t c)
{
    Push(h).numbers = {a, b, double(c)};
    return 1;
}
int OnText(const CgmCallbackHeader* h, const char* text) { Push(h).text = text ? text : ""; return 1; }
// For these and for cell arrays only the fact that the element occurred is recorded, not its
// values.
int OnDataData(const CgmCallbackHeader* h, const void*, const void*) { Push(h); return 1; }
int OnCells(const CgmCallbackHeader* h, const void*, int32_t*) { Push(h); return 1; }

int OnData(const CgmCallbackHeader* h, const void* p)
{
    // The element is pushed before the switch, so kinds without a case still appear in the
    // recording, with their number alone.
    Element& e = Push(h);
    switch (h->element) {
    // A structure's identifier goes into text and its type into strings[0]; tests that look for
    // "SheetData" in text match the identifier.
    case CGM_ELEM_BEGAPS: {
        const auto* b = static_cast<const CgmBegApsParams*>(p);
        e.text = b->identifier ? b->identifier : "";
        e.strings.push_back(b->type ? b->type : "");
        break;
    }
    // The attribute's name is the text, and its values go to strings or numbers according to their
    // type.
    case CGM_ELEM_APSATTR: {
        const auto* a = static_cast<const CgmApsAttrParams*>(p);
        e.text = a->type ? a->type : "";
        Sdr(e, a->sdr);
        break;
    }
    case CGM_ELEM_APPLDATA: case CGM_ELEM_ESCAPE: {
        const auto* a = static_cast<const CgmApplDataParams*>(p);
        e.numbers.push_back(a->identifier);
        e.text = a->data ? a->data : "";
        break;
    }
    // The layout is start, count, then red, green and blue for each colour: two colours starting
    // at 0 give 0, 2 and six components.
    case CGM_ELEM_COLRTABLE: {
        const auto* t = static_cast<const CgmColourTable*>(p);
        e.numbers = {double(t->start), double(t->count)};
        for (int32_t i = 0; i < 3 * t->count; ++i) e.numbers.push_back(t->colours[i]);
        break;
    }
    case CGM_ELEM_RESTRTEXT: {
        const auto* t = static_cast<const CgmRestrTextParams*>(p);
        e.text = t->text ? t->text : "";
        Points(e, &t->position, 1);
        break;
    }
    case CGM_ELEM_LINE: case CGM_ELEM_POLYGON: case CGM_ELEM_DISJTLINE: case CGM_ELEM_MARKER: {
        const auto* l = static_cast<const CgmPointList*>(p);
        Points(e, l->points, l->count);
        break;
    }
    case CGM_ELEM_FONTLIST: {
        const auto* l = static_cast<const CgmStringList*>(p);
        for (int32_t i = 0; i < l->count; ++i) e.strings.push_back(l->strings[i]);
        break;
    }
    // The extent is two corner points, so it is recorded as four numbers.
    case CGM_ELEM_VDCEXT: Points(e, static_cast<const CgmPoint*>(p), 2); break;
    // The value carries its own isReal flag, so vdcType is not consulted here.
    case CGM_ELEM_LINEWIDTH: case CGM_ELEM_EDGEWIDTH: case CGM_ELEM_MARKERSIZE: {
        const auto* w = static_cast<const CgmWidthParams*>(p);
        e.numbers = {double(w->mode), w->isReal ? w->value.real : double(w->value.integer)};
        break;
    }
    // Four numbers are kept in both colour modes; for an indexed colour the second one is the
    // index.
    case CGM_ELEM_LINECOLR: case CGM_ELEM_FILLCOLR: case CGM_ELEM_EDGECOLR: case CGM_ELEM_TEXTCOLR:
    case CGM_ELEM_MARKERCOLR: case CGM_ELEM_BACKCOLR: {
        const auto* c = static_cast<const CgmColour*>(p);
        e.numbers = {double(c->direct), double(c->red), double(c->green), double(c->blue)};
        break;
    }
    default: break;
    }
    return 1;
}

// The reader states which signature an element needs, and the function registered must have
// exactly that one. Elements of another kind get no callback and are missing from the recording;
// Read ignores the 1 returned for them.
int Register(int32_t file, int32_t element)
{
    switch (RTI_CallbackKind(element)) {
    case CGM_CB_NONE: return RTI_SetElementCallback(file, element, OnNone);
    case CGM_CB_INT: return RTI_SetElementCallback(file, element, OnInt);
    case CGM_CB_INT_INT: return RTI_SetElementCallback(file, element, OnIntInt);
    case CGM_CB_REAL: return RTI_SetElementCallback(file, element, OnReal);
    case CGM_CB_INT_REAL: return RTI_SetElementCallback(file, element, OnIntReal);
    case CGM_CB_REAL_REAL_INT: return RTI_SetElementCallback(file, element, OnRealRealInt);
    case CGM_CB_TEXT: return RTI_SetElementCallback(file, element, OnText);
    case CGM_CB_DATA: return RTI_SetElementCallback(file, element, OnData);
    case CGM_CB_DATA_DATA: return RTI_SetElementCallback(file, element, OnDataData);
    case CGM_CB_CELLS: return RTI_SetElementCallback(file, element, OnCells);
    default: return 1;
    }
}

}  // namespace

Recording Read(const std::string& path)
{
    Recording recording;
    // The pointer must be in place before parsing starts, since the callbacks use it without a
    // check.
    g_recording = &recording;
    RTI_Initialize(nullptr, nullptr);
    int32_t encoding = 0, header = 0;
    const int32_t file = RTI_OpenCgmFile(path.c_str(), &encoding, &header);
    // A file that cannot be opened gives a negative handle; the recording then stays empty with ok
    // false, which the tests assert on.
    if (file >= 0) {
        for (int32_t element = 0; element < CGM_ELEMENT_COUNT; ++element) Register(file, element);
        recording.ok = RTI_ParseFile(file, 1, nullptr) == 0;
    }
    RTI_Terminate();
    // The recording is a local of this call, so the pointer must not outlive it.
    g_recording = nullptr;
    return recording;
}

ZI_Sheet* WriterTest::NewSheet(int32_t type, const char* name)
{
    ZI_SheetProperties p{};
    p.sheetType = type;
    p.scale = 1.0f;
    p.visible = 1;
    // The property field is not const, hence the cast. A null name gives an unnamed sheet.
    p.name = const_cast<char*>(name);
    ZI_Sheet* s = nullptr;
    // ASSERT cannot be used in a function that returns a value, so a failed creation is only
    // reported here and the test goes on.
    EXPECT_EQ(ZI_CreateSheet(window, nullptr, &p, &s), ZI_OK);
    return s;
}

ZI_Object* WriterTest::AddLine(void* container, const std::vector<DidPoint>& points, int kind, int interior)
{
    PolylineData d{};
    d.kind = kind;
    d.count = static_cast<int32_t>(points.size());
    d.points = const_cast<DidPoint*>(points.data());
    d.line.lineType = 1;
    d.line.lineWidth = 0.0f;
    d.fill.interiorStyle = interior;
    d.fill.edgeVisible = 1;
    // The container may be something inside a sheet, so its sheet is looked up first: the colour
    // must come from that sheet's table. Without a sheet the line colour stays null.
    ZI_Sheet* sheet = nullptr;
    ZI_GetObjectSheet(container, &sheet);
    if (sheet) d.line.lineColor = Colour(sheet, "black");
    ZI_Object* o = nullptr;
    EXPECT_EQ(ZI_CreatePolyline(container, &d, &o), ZI_OK);
    return o;
}

ZI_Object* WriterTest::AddText(void* container, const char* text, float x, float y)
{
    ZI_Sheet* sheet = nullptr;
    ZI_GetObjectSheet(container, &sheet);
    TextData d{};
    d.string = const_cast<char*>(text);
    d.position = DidPoint{x, y, 0};
    // The text takes the sheet's current attributes, or zeroed ones if the container has no sheet.
    d.attributes = sheet ? sheet->textAttributes : TextAttributes{};
    ZI_Object* o = nullptr;
    EXPECT_EQ(ZI_CreateText(container, &d, &o), ZI_OK);
    return o;
}

ZI_Object* WriterTest::AddHotspot(ZI_Sheet* sheet, const char* name)
{
    ToolkitState* state = ZI_GetState();
    HotspotInfo info{};
    info.name = const_cast<char*>(name);
    info.active = 1;
    ZI_Object* h = nullptr;
    // The last object and the last hotspot of the sheet are passed as predecessors, because a
    // hotspot is kept in both lists.
    EXPECT_EQ(ZI_CreateObject(&h, 1, state->objectTable, state->objectPool, sheet, ZI_TYPE_HOTSPOT,
                              sheet->objects.last, sheet->hotspots.last, &info, 1, 1),
              ZI_OK);
    return h;
}

ColorEntry* WriterTest::Colour(ZI_Sheet* sheet, const char* name)
{
    // Starts as null, so that a lookup that finds nothing does not hand back an uninitialised
    // pointer.
    ColorEntry* entry = nullptr;
    DID_FindColorByName(sheet->colorTable, name, &entry);
    return entry;
}

Recording WriterTest::Save(ZI_Sheet* sheet, int version, int binary, int composite)
{
    // The name depends on version and encoding, for example save4.cgm or save1.txt. A second save
    // with the same two values replaces the first file, even if composite differs, so the file is
    // read back at once.
    const std::string path = folder.File("save" + std::to_string(version) + (binary ? ".cgm" : ".txt"));
    const CgmSaveOptions options{0, version, binary};
    EXPECT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, ZI_GetState()->fontRegistry, composite), 0)
        << "writer error " << CGMW_GetError();
    return Read(path);
}

}  // namespace cgmouttest
