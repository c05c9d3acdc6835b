// libFuzzer target over the CGM reader: every input is written to a file, opened, parsed with a
// callback on every element that reads through every pointer it is handed, so that the
// sanitizers see any record that points outside its data. RTI_FUZZ_BINARY makes every input a
// binary metafile (its first two bytes a BEGMF header); RTI_FUZZ_TEXT puts "BEGMF" in front.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cgmrt/rti/RTI_Reader.h"
#include "foundation/ERR_Error.h"

namespace {

// Volatile, so the compiler must carry out the store and cannot drop the reads in Touch whose sum
// ends here.
volatile uint32_t g_sink;

// Reads each of the n bytes, which lets the address sanitizer report a range that leaves its
// allocation. With n = 0 nothing is read, so an empty list may come with a null pointer.
void Touch(const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += b[i];
    g_sink = g_sink + sum;
}

// The terminator is counted in, and strlen itself runs off the end of a text that lacks one, so
// both the text and its ending are tested. A null text is passed over.
void TouchText(const char* s)
{
    if (s) Touch(s, std::strlen(s) + 1);
}

// Walks a structured data record. The group of a node tells what its values point to and how wide
// each of the count entries is; a wrong width here would report a fault the reader does not have,
// or miss one. Nested records recurse, and nodes deeper than level 100 are not read, which bounds
// the stack.
void TouchSdr(const CgmSdrNode* node, int depth = 0)
{
    if (!node || depth > 100) return;
    const int32_t n = node->count;
    switch (node->group) {
    case CGM_SDR_RECORDS:
        // The values of this group are an array of nodes lying side by side, not of pointers to
        // nodes, hence the addition.
        for (int32_t i = 0; i < n; ++i) TouchSdr(static_cast<const CgmSdrNode*>(node->values) + i, depth + 1);
        break;
    case CGM_SDR_SIGNED: case CGM_SDR_UNSIGNED: if (n) Touch(node->values, 4u * n); break;
    // A colour takes 12 bytes, so a node of 3 colours is read over 36 bytes.
    case CGM_SDR_COLOURS: Touch(node->values, 12u * n); break;
    case CGM_SDR_REALS: Touch(node->values, 8u * n); break;
    case CGM_SDR_VDCS: Touch(node->values, sizeof(CgmVdcValue) * n); break;
    case CGM_SDR_STRINGS:
        // Here the values are an array of pointers, so the pointer array and each text behind it
        // are read.
        for (int32_t i = 0; i < n; ++i) TouchText(static_cast<char* const*>(node->values)[i]);
        break;
    default: break;
    }
}

// Callbacks of these kinds get plain numbers or nothing, so there is no memory to read and they
// only answer 1.
int OnNone(const CgmCallbackHeader*) { return 1; }
int OnInt(const CgmCallbackHeader*, int32_t) { return 1; }
int OnIntInt(const CgmCallbackHeader*, int32_t, int32_t) { return 1; }
int OnReal(const CgmCallbackHeader*, double) { return 1; }
int OnIntReal(const CgmCallbackHeader*, int32_t, double) { return 1; }
int OnRealRealInt(const CgmCallbackHeader*, double, double, int32_t) { return 1; }
int OnText(const CgmCallbackHeader*, const char* s) { TouchText(s); return 1; }
// Both pointers are read over a fixed 12 bytes, as this kind brings no count with it.
int OnDataData(const CgmCallbackHeader*, const void* a, const void* b) { Touch(a, 12); Touch(b, 12); return 1; }

// One signature serves many elements, so the element number in the header decides which structure
// d points to. Each case must cast to the structure the reader passes for that element, then reads
// the arrays and texts it refers to over their stated counts. An element added to the reader with
// a list of its own needs a case here, or only its first four bytes are looked at.
int OnData(const CgmCallbackHeader* h, const void* d)
{
    switch (h->element) {
    case CGM_ELEM_LINE: case CGM_ELEM_POLYGON: case CGM_ELEM_DISJTLINE: case CGM_ELEM_MARKER: case CGM_ELEM_INCRLINE:
    case CGM_ELEM_INCRDISJTLINE: case CGM_ELEM_INCRMARKER: case CGM_ELEM_INCRPOLYGON: {
        const CgmPointList* l = static_cast<const CgmPointList*>(d);
        Touch(l->points, sizeof(CgmPoint) * l->count);
        break;
    }
    case CGM_ELEM_POLYGONSET: case CGM_ELEM_INCRPOLYGONSET: {
        const CgmPolygonSetList* l = static_cast<const CgmPolygonSetList*>(d);
        Touch(l->vertices, sizeof(CgmPolygonSetVertex) * l->count);
        break;
    }
    case CGM_ELEM_TEXT: TouchText(static_cast<const CgmTextParams*>(d)->text); break;
    case CGM_ELEM_RESTRTEXT: TouchText(static_cast<const CgmRestrTextParams*>(d)->text); break;
    case CGM_ELEM_APNDTEXT: TouchText(static_cast<const CgmApndTextParams*>(d)->text); break;
    case CGM_ELEM_MESSAGE: TouchText(static_cast<const CgmMessageParams*>(d)->text); break;
    case CGM_ELEM_ESCAPE: case CGM_ELEM_APPLDATA: TouchText(static_cast<const CgmApplDataParams*>(d)->data); break;
    // Carries both a point list and a text, and each is read on its own.
    case CGM_ELEM_GDP: {
        const CgmGdpParams* g = static_cast<const CgmGdpParams*>(d);
        Touch(g->points, sizeof(CgmPoint) * g->count);
        TouchText(g->data);
        break;
    }
    case CGM_ELEM_PATTABLE: {
        const CgmPatTableParams* p = static_cast<const CgmPatTableParams*>(d);
        Touch(p->data, p->dataLength);
        break;
    }
    case CGM_ELEM_COLRTABLE: {
        const CgmColourTable* t = static_cast<const CgmColourTable*>(d);
        Touch(t->colours, 12u * t->count);
        break;
    }
    case CGM_ELEM_ASF: {
        const CgmAsfList* l = static_cast<const CgmAsfList*>(d);
        // Types and values are parallel arrays sharing one count, so both are read to the same
        // length.
        Touch(l->types, 4u * l->count);
        Touch(l->values, 4u * l->count);
        break;
    }
    case CGM_ELEM_FONTLIST: {
        const CgmStringList* l = static_cast<const CgmStringList*>(d);
        for (int32_t i = 0; i < l->count; ++i) TouchText(l->strings[i]);
        break;
    }
    case CGM_ELEM_CHARSETLIST: {
        const CgmCharSetList* l = static_cast<const CgmCharSetList*>(d);
        for (int32_t i = 0; i < l->count; ++i) TouchText(l->designations[i]);
        Touch(l->types, 4u * l->count);
        break;
    }
    case CGM_ELEM_MFELEMLIST: {
        const CgmElementList* l = static_cast<const CgmElementList*>(d);
        Touch(l->elements, 4u * l->count);
        break;
    }
    case CGM_ELEM_BEGAPS: {
        const CgmBegApsParams* a = static_cast<const CgmBegApsParams*>(d);
        TouchText(a->identifier);
        TouchText(a->type);
        break;
    }
    case CGM_ELEM_APSATTR: {
        const CgmApsAttrParams* a = static_cast<const CgmApsAttrParams*>(d);
        TouchText(a->type);
        TouchSdr(a->sdr);
        break;
    }
    // Elements without a case are taken to point to at least four bytes.
    default: Touch(d, 4); break;
    }
    return 1;
}

// Handles the elements that bring cell data. The data is read over the byte length stated beside
// it, not one worked out from the cell counts, so the two must agree in the reader. Whatever is
// neither a cell array nor a tile is read as a bitonal tile.
int OnCells(const CgmCallbackHeader* h, const void* d, int32_t*)
{
    if (h->element == CGM_ELEM_CELLARRAY) {
        const CgmCellArrayParams* c = static_cast<const CgmCellArrayParams*>(d);
        Touch(c->data, c->dataLength);
    } else if (h->element == CGM_ELEM_TILE) {
        const CgmTileParams* t = static_cast<const CgmTileParams*>(d);
        Touch(t->data, t->dataLength);
        TouchSdr(t->sdr);
    } else {
        const CgmBitonalTileParams* t = static_cast<const CgmBitonalTileParams*>(d);
        Touch(t->data, t->dataLength);
        TouchSdr(t->sdr);
    }
    return 1;
}

// Gives each element a callback whose signature fits the kind the reader reports for it. The pairs
// must stay matched, because the reader calls through the signature of the kind and a wrong one
// would receive garbage arguments. Kinds not listed get OnNone, which takes the header alone.
void RegisterAll(int32_t file)
{
    for (int32_t e = 0; e < CGM_ELEMENT_COUNT; ++e) {
        switch (RTI_CallbackKind(e)) {
        case CGM_CB_INT: RTI_SetElementCallback(file, e, OnInt); break;
        case CGM_CB_INT_INT: RTI_SetElementCallback(file, e, OnIntInt); break;
        case CGM_CB_REAL: RTI_SetElementCallback(file, e, OnReal); break;
        case CGM_CB_INT_REAL: RTI_SetElementCallback(file, e, OnIntReal); break;
        case CGM_CB_REAL_REAL_INT: RTI_SetElementCallback(file, e, OnRealRealInt); break;
        case CGM_CB_TEXT: RTI_SetElementCallback(file, e, OnText); break;
        case CGM_CB_DATA: RTI_SetElementCallback(file, e, OnData); break;
        case CGM_CB_DATA_DATA: RTI_SetElementCallback(file, e, OnDataData); break;
        case CGM_CB_CELLS: RTI_SetElementCallback(file, e, OnCells); break;
        default: RTI_SetElementCallback(file, e, OnNone); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process number keeps fuzzers running side by side from overwriting each other's file;
    // within one process each input replaces the last.
    static const std::string path = "/tmp/karvelin_rti_fuzz_" + std::to_string(getpid()) + ".cgm";
    // Static, so the reader is set up once, on the first input, and not again for each one. If
    // that fails, all inputs are passed over.
    static bool initialised = RTI_Initialize(nullptr, nullptr) == 0;
    if (!initialised) return 0;
    std::string content(reinterpret_cast<const char*>(data), size);
#if defined(RTI_FUZZ_BINARY)
    // Both header bytes are written below, so shorter inputs are first padded to two.
    if (content.size() < 2) content.resize(2, '\0');
    content[0] = 0x00;
    // Sets element class 0 and id 1 and keeps the low five bits, the parameter length, from the
    // input: 47 becomes 27, a length of 7.
    content[1] = static_cast<char>(0x20 | (content[1] & 0x1F));
#else
    content = "BEGMF" + content;
#endif
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(path.c_str(), &encoding, &hasHeader);
    if (file >= 0) {
        // Callbacks must be in place before the parse, since it is the parse that calls them.
        RegisterAll(file);
        const int result = RTI_ParseFile(file, 0, nullptr);
        // Fetched before ERR_Clear below, which would otherwise wipe the reason that the check
        // needs.
        const int32_t code = RTI_GetError();
        // A failed parse must say why.
        if (result != 0 && (code < 2000 || code > 2026)) __builtin_trap();
    }
    // Runs even when the file was not opened, so errors of one input do not carry over to the
    // next.
    ERR_Clear();
    return 0;
}
