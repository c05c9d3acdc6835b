// Metafiles written by outside programs (GNU plotutils, gnuplot: tests/data/cgm) are read with
// the reader, every element the writer knows is written again through the writer in the same
// encoding, and the copy is read back: it must decode to the same elements. For the binary
// files the copy must also be byte for byte the original without the elements the writer has no
// function for (TEXT, CHARSETLIST, CHARCODING and the version 3 and 4 elements): the writer
// frames and encodes every element exactly as GNU plotutils does.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"
#include "cgmrt/rti/RTI_Reader.h"
#include "CGMW_TestSupport.h"

using cgmw_test::ReadBytes;
using cgmw_test::ScratchFolder;

namespace {

// Elements that have a decoder but no writer function.
const std::set<int> kNoWriter = {CGM_ELEM_TEXT,        CGM_ELEM_APNDTEXT, CGM_ELEM_ARC3PT,
                                 CGM_ELEM_ARC3PTCLOSE, CGM_ELEM_GDP,      CGM_ELEM_MESSAGE,
                                 CGM_ELEM_CHARSETLIST, CGM_ELEM_CHARCODING, CGM_ELEM_ASF,
                                 CGM_ELEM_TRANSPCELLCOLR, CGM_ELEM_NOOP};

// Parse uses this to choose the elements that get a callback, and the byte comparison uses it to
// drop elements from the source. Both must use the same rule, or the expected bytes would hold
// elements that were never copied. Numbers outside the table range are refused before the set is
// consulted.
bool Writable(int element) {
    return element >= 0 && element <= CGM_ELEM_TRANSPCELLCOLR && element != CGM_ELEM_DRAWINGSET &&
           element != CGM_ELEM_DRAWINGPLUS && kNoWriter.count(element) == 0;
}

// What a parse collects: a description per element, and whether the writer took each one.
struct Copy {
    bool writing = false;   // re-emit through the writer (the first pass)
    int vdcType = 0;        // the metafile's VDC type, for the descriptions
    int failures = 0;       // writer calls that failed
    // One line per element in file order, the keyword followed by its values. The two passes are
    // compared line by line through this list.
    std::vector<std::string> seen;
};

// The Copy handed to RTI_ParseFile comes back in the callback header, which is how the callbacks
// reach the state of their pass.
Copy* C(const CgmCallbackHeader* h) {
    return static_cast<Copy*>(h->userData);
}

// Clear-text reals are written with the fraction digits REALPREC declares (4 in these files),
// so a clear-text copy keeps four of them; binary reals are copied exactly.
int g_fractionDigits = -1;

// Both passes format reals in the same way, so a value the clear-text copy has rounded still
// matches its source: with 4 digits 0.123456 becomes 0.1235 in either pass. With -1 it stays
// 0.123456. The largest double needs 309 digits before the point, so 400 characters are enough.
std::string N(double v) {
    char text[400];
    if (g_fractionDigits >= 0) std::snprintf(text, sizeof text, "%.*f", g_fractionDigits, v);
    else std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Picks the member by the VDC type noted so far. Coordinates that arrive before any VDCTYPE
// element are described as integers, because vdcType starts at 0.
std::string V(const Copy* c, const CgmVdcValue& v) {
    return c->vdcType ? N(v.real) : std::to_string(v.integer);
}

// The trailing space lets callers append points one after another, as in "5,7 9,7 ".
std::string P(const Copy* c, const CgmPoint& p) {
    return V(c, p.x) + "," + V(c, p.y) + " ";
}

// A direct colour reads like "255/0/0" and an indexed one like "i3", so a copy that changes the
// kind of colour cannot match.
std::string Col(const CgmColour& k) {
    return k.direct ? std::to_string(k.red) + "/" + std::to_string(k.green) + "/" + std::to_string(k.blue)
                    : "i" + std::to_string(k.index);
}

// Runs in both passes, whether or not anything is written, since the second pass exists only for
// these descriptions.
void Note(const CgmCallbackHeader* h, const std::string& d) {
    C(h)->seen.push_back(std::string(CgmElementTable[h->element].keyword) + " " + d);
}

// Does nothing on the reading pass. A failure is recorded without ending the parse, so one run can
// report several elements that the writer refused.
void Wrote(const CgmCallbackHeader* h, int result) {
    if (C(h)->writing && result != 0) {
        ++C(h)->failures;
        ADD_FAILURE() << "writing " << CgmElementTable[h->element].keyword << " failed with " << LastErrorCode;
    }
}

// Like the other callbacks it returns 1 even when the writer failed; the failure goes into the
// Copy and not back to the reader.
int OnNone(const CgmCallbackHeader* h) {
    Note(h, "");
    if (!C(h)->writing) return 1;
    // The two ends of the defaults block have writer functions of their own. Other elements
    // without parameters are written by their number.
    if (h->element == CGM_ELEM_BEGMFDEFAULTS) Wrote(h, CGMW_BegMfDefaults());
    else if (h->element == CGM_ELEM_ENDMFDEFAULTS) Wrote(h, CGMW_EndMfDefaults());
    else Wrote(h, CGMW_NoParamElement(h->element));
    return 1;
}

int OnInt(const CgmCallbackHeader* h, int32_t v) {
    Note(h, std::to_string(v));
    const int e = h->element;
    // Must come before the early return below: the second pass writes nothing but still needs the
    // type to describe its coordinates.
    if (e == CGM_ELEM_VDCTYPE) C(h)->vdcType = v;
    if (!C(h)->writing) return 1;
    int r;
    // Elements with a dedicated writer call are picked out here. An integer element that is not
    // listed goes to CGMW_IntegerElement, so a new one that needs its own call must get a case.
    switch (e) {
    case CGM_ELEM_VDCTYPE: r = CGMW_VdcType(v); break;
    case CGM_ELEM_COLRMODE: case CGM_ELEM_LINEWIDTHMODE: case CGM_ELEM_MARKERSIZEMODE: case CGM_ELEM_EDGEWIDTHMODE:
        r = CGMW_ModeElement(e, v); break;
    case CGM_ELEM_TRANSPARENCY: case CGM_ELEM_CLIP: case CGM_ELEM_EDGEVIS: r = CGMW_OnOffElement(e, v); break;
    case CGM_ELEM_INTSTYLE: r = CGMW_IntStyle(v); break;
    case CGM_ELEM_TEXTPREC: r = CGMW_TextPrec(v); break;
    case CGM_ELEM_TEXTPATH: r = CGMW_TextPath(v); break;
    default: r = CGMW_IntegerElement(e, v); break;
    }
    Wrote(h, r);
    return 1;
}

int OnIntInt(const CgmCallbackHeader* h, int32_t a, int32_t b) {
    Note(h, std::to_string(a) + " " + std::to_string(b));
    if (C(h)->writing)
        Wrote(h, h->element == CGM_ELEM_INDEXPREC ? CGMW_IndexPrec(a, b) : CGMW_IntegerPrec(h->element, a, b));
    return 1;
}

int OnReal(const CgmCallbackHeader* h, double v) {
    Note(h, N(v));
    // The writer receives the full value; only the description is rounded by N.
    if (C(h)->writing) Wrote(h, CGMW_RealElement(h->element, v));
    return 1;
}

int OnIntReal(const CgmCallbackHeader* h, int32_t mode, double factor) {
    Note(h, std::to_string(mode) + " " + N(factor));
    // CGMW_ScaleMode takes no element number, so this callback suits only the scaling mode.
    // Another element of the same callback kind would be written as one.
    if (C(h)->writing) Wrote(h, CGMW_ScaleMode(mode, factor));
    return 1;
}

int OnRealRealInt(const CgmCallbackHeader* h, double a, double b, int32_t n) {
    Note(h, N(a) + " " + N(b) + " " + std::to_string(n));
    if (C(h)->writing) Wrote(h, CGMW_RealPrec(h->element, a, b, n));
    return 1;
}

int OnText(const CgmCallbackHeader* h, const char* text) {
    Note(h, text);
    if (C(h)->writing) Wrote(h, CGMW_StringElement(h->element, text));
    return 1;
}

int OnDataData(const CgmCallbackHeader* h, const void* a, const void* b) {
    // Both pointers are read as three integers each, without a count to check, so only elements
    // that hand over two such triples may be routed here.
    const auto* x = static_cast<const int32_t*>(a);
    const auto* y = static_cast<const int32_t*>(b);
    Note(h, std::to_string(x[0]) + " " + std::to_string(x[1]) + " " + std::to_string(x[2]) + " " +
                std::to_string(y[0]) + " " + std::to_string(y[1]) + " " + std::to_string(y[2]));
    if (C(h)->writing) Wrote(h, CGMW_ColrValueExt(x, y));
    return 1;
}

// Describes and re-writes the elements that hand over a parameter record.
int OnData(const CgmCallbackHeader* h, const void* params) {
    Copy* c = C(h);
    const int e = h->element;
    std::string d;
    // Stays 0 on the reading pass and for an element with no case, so Wrote sees no writer error
    // then.
    int r = 0;
    // The element number alone decides what params is cast to. A case placed in the wrong group
    // would still compile and read the record as another type.
    switch (e) {
    case CGM_ELEM_LINECOLR: case CGM_ELEM_FILLCOLR: case CGM_ELEM_EDGECOLR: case CGM_ELEM_MARKERCOLR:
    case CGM_ELEM_TEXTCOLR: case CGM_ELEM_AUXCOLR: case CGM_ELEM_BACKCOLR: {
        const auto* k = static_cast<const CgmColour*>(params);
        d = Col(*k);
        if (c->writing) r = CGMW_ColourElement(e, k);
        break;
    }
    case CGM_ELEM_LINEWIDTH: case CGM_ELEM_MARKERSIZE: case CGM_ELEM_EDGEWIDTH: {
        const auto* w = static_cast<const CgmWidthParams*>(params);
        // Widths carry their own isReal flag, so the choice of member does not depend on the VDC
        // type as it does in V.
        d = std::to_string(w->mode) + " " + (w->isReal ? N(w->value.real) : std::to_string(w->value.integer));
        if (c->writing) r = CGMW_WidthElement(e, w);
        break;
    }
    case CGM_ELEM_CHARHEIGHT: {
        const auto* v = static_cast<const CgmVdcValue*>(params);
        d = V(c, *v);
        if (c->writing) r = CGMW_CharHeight(*v);
        break;
    }
    case CGM_ELEM_CHARORI: case CGM_ELEM_PATSIZE: case CGM_ELEM_VDCEXT: case CGM_ELEM_CLIPRECT: case CGM_ELEM_RECT: {
        const auto* p = static_cast<const CgmPoint*>(params);
        d = P(c, p[0]) + P(c, p[1]);
        if (c->writing)
            r = (e == CGM_ELEM_CHARORI || e == CGM_ELEM_PATSIZE) ? CGMW_VectorPair(e, p) : CGMW_VdcRectangle(e, p);
        break;
    }
    case CGM_ELEM_FILLREFPT: {
        const auto* p = static_cast<const CgmPoint*>(params);
        d = P(c, *p);
        if (c->writing) r = CGMW_FillRefPt(*p);
        break;
    }
    case CGM_ELEM_TEXTALIGN: {
        const auto* a = static_cast<const CgmTextAlignParams*>(params);
        d = std::to_string(a->horizontal) + " " + std::to_string(a->vertical) + " " + N(a->contHorizontal) + " " +
            N(a->contVertical);
        if (c->writing) r = CGMW_TextAlign(a);
        break;
    }
    case CGM_ELEM_COLRTABLE: {
        const auto* t = static_cast<const CgmColourTable*>(params);
        d = std::to_string(t->start);
        // An entry is three numbers, so a table with count 2 adds six values after the start
        // index.
        for (int32_t i = 0; i < 3 * t->count; ++i) d += " " + std::to_string(t->colours[i]);
        if (c->writing) r = CGMW_ColrTable(t);
        break;
    }
    case CGM_ELEM_LINE: case CGM_ELEM_POLYGON: case CGM_ELEM_DISJTLINE: case CGM_ELEM_MARKER:
    case CGM_ELEM_INCRLINE: case CGM_ELEM_INCRDISJTLINE: case CGM_ELEM_INCRMARKER: case CGM_ELEM_INCRPOLYGON: {
        const auto* l = static_cast<const CgmPointList*>(params);
        // An empty list leaves the description empty, but the element still gets its line in seen.
        for (int32_t i = 0; i < l->count; ++i) d += P(c, l->points[i]);
        if (c->writing) r = CGMW_PointList(e, l);
        break;
    }
    case CGM_ELEM_POLYGONSET: case CGM_ELEM_INCRPOLYGONSET: {
        const auto* l = static_cast<const CgmPolygonSetList*>(params);
        for (int32_t i = 0; i < l->count; ++i) d += P(c, l->vertices[i].point) + std::to_string(l->vertices[i].edgeFlag) + " ";
        if (c->writing) r = CGMW_PolygonSet(e, l);
        break;
    }
    case CGM_ELEM_CIRCLE: {
        const auto* p = static_cast<const CgmCircleParams*>(params);
        d = P(c, p->centre) + V(c, p->radius);
        if (c->writing) r = CGMW_Circle(p);
        break;
    }
    case CGM_ELEM_ARCCTR: case CGM_ELEM_ARCCTRCLOSE: {
        const auto* p = static_cast<const CgmArcCtrParams*>(params);
        d = P(c, p->centre) + P(c, p->start) + P(c, p->end) + V(c, p->radius);
        // The close type is described only for the closed arc, so the open one is not compared on
        // a value it does not use.
        if (e == CGM_ELEM_ARCCTRCLOSE) d += " " + std::to_string(p->closeType);
        if (c->writing) r = e == CGM_ELEM_ARCCTR ? CGMW_ArcCtr(p) : CGMW_ArcCtrClose(p);
        break;
    }
    case CGM_ELEM_ELLIPSE: {
        const auto* p = static_cast<const CgmPoint*>(params);
        d = P(c, p[0]) + P(c, p[1]) + P(c, p[2]);
        // The reader hands over three bare points, while CGMW_Ellipse wants the record shared with
        // the elliptical arcs. The remaining members are zeroed.
        const CgmEllipArcParams full{p[0], p[1], p[2], {}, {}, 0};
        if (c->writing) r = CGMW_Ellipse(&full);
        break;
    }
    case CGM_ELEM_ELLIPARC: case CGM_ELEM_ELLIPARCCLOSE: {
        const auto* p = static_cast<const CgmEllipArcParams*>(params);
        d = P(c, p->centre) + P(c, p->first) + P(c, p->second) + P(c, p->start) + P(c, p->end);
        if (e == CGM_ELEM_ELLIPARCCLOSE) d += std::to_string(p->closeType);
        if (c->writing) r = e == CGM_ELEM_ELLIPARC ? CGMW_EllipArc(p) : CGMW_EllipArcClose(p);
        break;
    }
    case CGM_ELEM_RESTRTEXT: {
        const auto* p = static_cast<const CgmRestrTextParams*>(params);
        // The text goes last because it may contain spaces, which would blur the borders of fields
        // after it.
        d = V(c, p->width) + " " + V(c, p->height) + " " + P(c, p->position) + std::to_string(p->finalFlag) + " " + p->text;
        if (c->writing) r = CGMW_RestrText(p);
        break;
    }
    case CGM_ELEM_ESCAPE: case CGM_ELEM_APPLDATA: {
        const auto* p = static_cast<const CgmApplDataParams*>(params);
        d = std::to_string(p->identifier) + " " + p->data;
        if (c->writing) r = CGMW_ApplData(e, p);
        break;
    }
    case CGM_ELEM_FONTLIST: {
        const auto* p = static_cast<const CgmStringList*>(params);
        // The bar keeps names with spaces apart: one font "A B" gives "A B|", two fonts give
        // "A|B|".
        for (int32_t i = 0; i < p->count; ++i) d += std::string(p->strings[i]) + "|";
        if (c->writing) r = CGMW_FontList(p);
        break;
    }
    case CGM_ELEM_MFELEMLIST: {
        const auto* p = static_cast<const CgmElementList*>(params);
        for (int32_t i = 0; i < p->count; ++i) d += std::to_string(p->elements[i]) + " ";
        if (c->writing) r = CGMW_MfElemList(p);
        break;
    }
    default:
        d = "(not described)";
        // An element that passes Writable but has no case fails the test here, so it cannot be
        // dropped from the copy unnoticed.
        ADD_FAILURE() << "no copy for " << CgmElementTable[e].keyword;
    }
    Note(h, d);
    Wrote(h, r);
    return 1;
}

// The cells themselves are not described, so the comparison of descriptions shows only that a cell
// array is present. Its contents are compared only where the test also checks bytes.
int OnCells(const CgmCallbackHeader* h, const void* params, int32_t*) {
    Note(h, "(cells)");
    if (C(h)->writing && h->element == CGM_ELEM_CELLARRAY)
        Wrote(h, CGMW_CellArray(static_cast<const CgmCellArrayParams*>(params)));
    return 1;
}

// Parses a file with a callback on every element the writer knows.
void Parse(const std::string& path, Copy* copy) {
    // A failed ASSERT returns from Parse alone, not from the test, so the caller continues with
    // whatever the Copy holds by then.
    ASSERT_EQ(RTI_Initialize(nullptr, nullptr), 0);
    int32_t encoding = 0;
    int32_t hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(path.c_str(), &encoding, &hasHeader);
    ASSERT_GE(file, 0);
    for (int e = 0; e < CGM_ELEMENT_COUNT; ++e) {
        // Skipped elements get no callback and leave no line in seen. Both passes therefore list
        // the same set, although the copy lacks those elements.
        if (!Writable(e)) continue;
        // The kind fixes the signature of the callback, so each case must install a function with
        // matching parameters.
        switch (RTI_CallbackKind(e)) {
        case CGM_CB_NONE: RTI_SetElementCallback(file, e, OnNone); break;
        case CGM_CB_INT: RTI_SetElementCallback(file, e, OnInt); break;
        case CGM_CB_INT_INT: RTI_SetElementCallback(file, e, OnIntInt); break;
        case CGM_CB_REAL: RTI_SetElementCallback(file, e, OnReal); break;
        case CGM_CB_INT_REAL: RTI_SetElementCallback(file, e, OnIntReal); break;
        case CGM_CB_REAL_REAL_INT: RTI_SetElementCallback(file, e, OnRealRealInt); break;
        case CGM_CB_TEXT: RTI_SetElementCallback(file, e, OnText); break;
        case CGM_CB_DATA: RTI_SetElementCallback(file, e, OnData); break;
        case CGM_CB_DATA_DATA: RTI_SetElementCallback(file, e, OnDataData); break;
        case CGM_CB_CELLS: RTI_SetElementCallback(file, e, OnCells); break;
        default: break;
        }
    }
    // An EXPECT and not an ASSERT, so that RTI_Terminate still runs after a failed parse.
    EXPECT_EQ(RTI_ParseFile(file, 1, copy), 0) << RTI_GetError();
    RTI_Terminate();
}

// The elements of a binary metafile, each as its complete bytes (header, partitions, pads).
std::vector<std::pair<int, std::vector<unsigned char>>> SplitBinary(const std::vector<unsigned char>& bytes) {
    std::vector<std::pair<int, std::vector<unsigned char>>> elements;
    size_t at = 0;
    // Joins two bytes with the high one first: 0x10 and 0x22 give 0x1022.
    auto word = [&](size_t i) { return static_cast<unsigned>(bytes[i] << 8 | bytes[i + 1]); };
    // This condition covers only the two header bytes. The lengths that follow are taken as they
    // stand, so the input must be a complete metafile.
    while (at + 2 <= bytes.size()) {
        const size_t start = at;
        const unsigned header = word(at);
        at += 2;
        // The header packs the class into 4 bits, the element id into 7 and the length into 5.
        // 0x0022 is class 0, id 1, with 2 bytes of parameters.
        const int element = CGM_LookupBinary(static_cast<int32_t>(header >> 12), static_cast<int32_t>((header >> 5) & 0x7F));
        unsigned length = header & 31;
        bool more = false;
        // 31 is not a length but the mark of the long form: the next word holds the length in its
        // low 15 bits, and its top bit says that another partition follows.
        if (length == 31) {
            const unsigned w = word(at);
            at += 2;
            length = w & 0x7FFF;
            more = (w & 0x8000) != 0;
        }
        // Parameters of odd length are followed by one pad byte that the length does not count, so
        // a length of 5 moves 6 bytes on.
        at += length + (length & 1);
        // Each further partition starts with its own length word. After 0x8064, which is 100 bytes
        // with more to come, a word 0x0005 adds 5 bytes and a pad and ends the element.
        while (more) {
            const unsigned w = word(at);
            at += 2;
            length = w & 0x7FFF;
            more = (w & 0x8000) != 0;
            at += length + (length & 1);
        }
        elements.emplace_back(element, std::vector<unsigned char>(bytes.begin() + static_cast<long>(start),
                                                                  bytes.begin() + static_cast<long>(at)));
        // Stops after END METAFILE has been stored, so bytes behind it are not read as elements.
        if (element == CGM_ELEM_ENDMF) break;
    }
    return elements;
}

// The parameter is a file name under the cgm test data, and it also steers the test: "binary" in
// it selects the encoding and the "pu_" prefix the byte comparison. A new fixture has to be named
// accordingly.
class CgmwCopy : public ::testing::TestWithParam<const char*> {};

TEST_P(CgmwCopy, OutsideMetafilesCopyElementForElement) {
    const std::string source = std::string(KARVELIN_TEST_DATA) + "/cgm/" + GetParam();
    ScratchFolder folder;
    const std::string target = folder.File("copy.cgm");
    const bool binary = std::string(GetParam()).find("binary") != std::string::npos;
    // Set before the first Parse and left alone until the second is done, because both passes must
    // format reals alike.
    g_fractionDigits = binary ? -1 : 4;

    Copy first;
    first.writing = true;
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(target.c_str(), binary ? CGM_ENCODING_BINARY : CGM_ENCODING_CLEAR_TEXT);
    ASSERT_GE(slot, 0);
    // The callbacks name no slot in their writer calls, so the target has to be selected before
    // the source is parsed.
    ASSERT_EQ(CGMW_Select(slot), 0);
    Parse(source, &first);
    // The copy is closed before it is read back, and a failure to close ends the test here.
    ASSERT_EQ(CGMW_Close(slot), 0) << LastErrorCode;
    CGMW_CloseAll();
    EXPECT_EQ(first.failures, 0);
    // Two empty lists would match each other, so this makes sure that the source really yielded
    // elements.
    EXPECT_GT(first.seen.size(), 20u);

    // writing stays false, so this pass only describes the copy and calls no writer function.
    Copy second;
    Parse(target, &second);
    // Asserted because the loop below indexes both lists by the same number.
    ASSERT_EQ(second.seen.size(), first.seen.size());
    for (size_t i = 0; i < first.seen.size(); ++i) EXPECT_EQ(second.seen[i], first.seen[i]) << "element " << i;

    // gnuplot counts a terminating NUL into its string lengths; plotutils' files are plain.
    if (binary && std::string(GetParam()).rfind("pu_", 0) == 0) {
        // Holds the source's writable elements in their order, each with its header and pads, so
        // framing and partitioning are compared as well as values.
        std::vector<unsigned char> expected;
        for (const auto& [element, bytes] : SplitBinary(ReadBytes(source)))
            if (Writable(element)) expected.insert(expected.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(ReadBytes(target), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CgmwCopy,
                         ::testing::Values("gp_plot_binary.cgm", "pu_fill_binary.cgm", "pu_lines_binary.cgm",
                                           "pu_fill_clear_text.cgm", "pu_lines_clear_text.cgm", "pu_long_clear_text.cgm"),
                         [](const ::testing::TestParamInfo<const char*>& instance) {
                             // Test names may hold only letters, digits and underscores, so the
                             // name is cut at its first dot: "pu_fill_binary.cgm" becomes
                             // "pu_fill_binary".
                             std::string name = instance.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
