// The writer's strongest check: every element it writes, in both encodings and across integer,
// VDC, real and colour precisions, is read back through the reader's callbacks and the decoded
// record compared with the one written. One table of elements, one table of precisions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"
#include "cgmrt/rti/RTI_Reader.h"
#include "CGMW_TestSupport.h"

using cgmw_test::ScratchFolder;

namespace {

// One set of precisions and modes a metafile is written with.
struct Config {
    // Becomes both the metafile name written by WritePreamble and the gtest instance name, so it
    // must be unique in the table and made of letters, digits or underscores.
    const char* name;
    int encoding;
    // Binary writes this as a bit count. Clear text writes the symmetric range it allows, so 16
    // becomes -32767 to 32767.
    int intBits;          // integer precision
    int vdcType;          // 0 integer, 1 real
    int vdcIntBits;       // VDC integer precision
    // Indexes the forms table in WritePreamble, so it must stay within 0 to 3. Clear text ignores
    // the code and writes one fixed range for reals.
    int realPrec;         // real precision code 0-3
    int vdcRealPrec;      // VDC real precision code 0-3
    int colourMode;       // 0 indexed, 1 direct
    int colourBits;       // colour precision
    // Sets the largest index that Colour hands out, and the cell width of an indexed cell array
    // whose own precision is 0.
    int indexBits;        // colour index precision
};

constexpr int B = CGM_ENCODING_BINARY;
constexpr int T = CGM_ENCODING_CLEAR_TEXT;

// Each row becomes one test instance that runs the cases allowed for its encoding. A new row must
// keep colourBits at 8 or more, because some cases write components of 200 and 255 whatever the
// precision.
const Config kConfigs[] = {
    {"Binary16Fixed32Indexed", B, 16, 0, 16, 0, 0, 0, 8, 8},
    {"Binary24Fixed64Direct16", B, 24, 0, 24, 1, 0, 1, 16, 8},
    {"Binary32Float32Direct24", B, 32, 0, 32, 2, 0, 1, 24, 16},
    {"BinaryRealVdcFixed32", B, 16, 1, 16, 3, 0, 0, 8, 16},
    {"BinaryRealVdcFixed64", B, 16, 1, 16, 0, 1, 1, 32, 8},
    {"BinaryRealVdcFloat32", B, 32, 1, 16, 1, 2, 0, 8, 24},
    {"BinaryRealVdcFloat64", B, 24, 1, 16, 2, 3, 1, 8, 8},
    {"Text16Indexed", T, 16, 0, 16, 0, 0, 0, 8, 8},
    {"Text24Direct16", T, 24, 0, 24, 0, 0, 1, 16, 8},
    {"Text32Indexed16", T, 32, 0, 32, 0, 0, 0, 8, 16},
    {"TextRealVdcDirect", T, 16, 1, 16, 0, 0, 1, 8, 8},
};

// ---------------------------------------------------------------------------------------------
// Values that survive every precision of a configuration exactly.

int64_t MaxSigned(int bits) {
    // The shift is done in 64 bits because 32-bit precisions are used: 1 << 31 does not fit a
    // signed 32-bit int. 16 bits give 32767 and 32 bits give 2147483647.
    return (int64_t{1} << (bits - 1)) - 1;
}

// For 32 bits this is 4294967295, more than an int32_t holds, so callers that store the result in
// a colour component first clamp it to INT32_MAX.
int64_t MaxUnsigned(int bits) {
    return (int64_t{1} << bits) - 1;
}

// Gives a repeatable coordinate for a sequence number. Only the member that the VDC type selects
// is set, and DVdc later reads that same member.
CgmVdcValue Vdc(const Config& c, int which) {
    CgmVdcValue v{};
    if (c.vdcType == 1) {
        // Each value is a multiple of 1/16 and well below 32767, so 16 fraction bits, a float and
        // a double all hold it without rounding. A value such as 0.1 would come back changed in
        // some configurations.
        static const double reals[] = {1234.75, -0.0625, 0.5, -2.25, 100.0, 7.125};
        v.real = reals[which % 6];
    } else {
        // Staying 5 below the limit gives values near both ends of the range, 32762 and -32762 for
        // 16 bits.
        const int64_t big = MaxSigned(c.vdcIntBits) - 5;
        static const int64_t factors[] = {1, -1, 0, 3, -7, 11};
        // With 16 bits, numbers 0 to 5 give 32762, -32762, 0, 12, -35 and 66. The last four kinds
        // grow with the number: 1997 gives 11 * 1998 = 21978, which still fits, but numbers past
        // about 2977 can exceed 16 bits.
        v.integer = static_cast<int32_t>(which % 6 < 2 ? big * factors[which % 6] : factors[which % 6] * (which + 1));
    }
    return v;
}

// Takes two consecutive values, so x and y differ and an exchange of the coordinates shows in the
// description.
CgmPoint Pt(const Config& c, int which) {
    return CgmPoint{Vdc(c, which), Vdc(c, which + 1)};
}

// Builds a colour in the configuration's own mode. The number varies it, so that two colours in
// one record can be told apart.
CgmColour Colour(const Config& c, int which) {
    CgmColour colour{};
    colour.direct = c.colourMode;
    if (c.colourMode == 0) {
        // Counts down from the top index so the full width is used: with 8 bits, number 1 gives
        // 254.
        colour.index = static_cast<int32_t>(MaxUnsigned(c.indexBits) - which);
    } else {
        // The clamp matters for 32-bit components, where the maximum does not fit the signed field
        // and 2147483647 is used instead. With 16 bits, number 1 gives red 65534, green 1 and blue
        // 21845, three different values that expose a wrong component order.
        colour.red = static_cast<int32_t>(std::min<int64_t>(MaxUnsigned(c.colourBits), INT32_MAX) - which);
        colour.green = which;
        colour.blue = static_cast<int32_t>(MaxUnsigned(c.colourBits) / 3);
    }
    return colour;
}

// ---------------------------------------------------------------------------------------------
// Canonical descriptions of decoded parameters: the same text for the record written and the
// record the reader hands back.

std::string Num(double v) {
    // Twelve significant digits are enough for the reals used in the cases. Two doubles that
    // differ only beyond that compare as equal.
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", v);
    return text;
}

// Callers cast an int32_t to int64_t before calling, because a plain int converts equally well to
// double and to int64_t and the call would be ambiguous.
std::string Num(int64_t v) {
    return std::to_string(v);
}

// The configuration decides which member is read, not the value itself, so the written and the
// decoded record must be described with the same configuration.
std::string DVdc(const Config& c, const CgmVdcValue& v) {
    return c.vdcType == 1 ? Num(v.real) : Num(static_cast<int64_t>(v.integer));
}

std::string DPt(const Config& c, const CgmPoint& p) {
    return "(" + DVdc(c, p.x) + "," + DVdc(c, p.y) + ")";
}

std::string DColour(const CgmColour& colour) {
    // The colour's own flag decides here rather than the configuration's mode, because a
    // background colour is direct even in an indexed file.
    if (colour.direct == 0) return "i" + Num(static_cast<int64_t>(colour.index));
    return "rgb" + Num(static_cast<int64_t>(colour.red)) + "/" + Num(static_cast<int64_t>(colour.green)) + "/" +
           Num(static_cast<int64_t>(colour.blue));
}

std::string DText(const char* text) {
    // A null pointer gives null without quotes, so it stays distinct from an empty string, which
    // gives '', and from the text 'null'. Quotes inside the text are not escaped.
    return text != nullptr ? "'" + std::string(text) + "'" : "null";
}

// Describes a structured data record recursively as type, count and values, for example [4x2 7
// -9]. The node must not be null, but its values may be when the count is 0, since the loop then
// reads nothing.
std::string DSdr(const Config& c, const CgmSdrNode* node) {
    std::string d = "[" + Num(static_cast<int64_t>(node->type)) + "x" + Num(static_cast<int64_t>(node->count));
    for (int32_t i = 0; i < node->count; ++i) {
        d += " ";
        switch (node->group) {
        // A member of this group is itself a node, so nested records come out as nested brackets.
        case CGM_SDR_RECORDS: d += DSdr(c, static_cast<const CgmSdrNode*>(node->values) + i); break;
        case CGM_SDR_SIGNED: d += Num(static_cast<int64_t>(static_cast<const int32_t*>(node->values)[i])); break;
        case CGM_SDR_UNSIGNED: d += Num(static_cast<int64_t>(static_cast<const uint32_t*>(node->values)[i])); break;
        case CGM_SDR_COLOURS: {
            // A colour entry takes three consecutive integers, so entry i starts at 3 * i and the
            // count is in colours, not components.
            const int32_t* v = static_cast<const int32_t*>(node->values) + 3 * i;
            d += Num(static_cast<int64_t>(v[0])) + "/" + Num(static_cast<int64_t>(v[1])) + "/" + Num(static_cast<int64_t>(v[2]));
            break;
        }
        case CGM_SDR_REALS: d += Num(static_cast<const double*>(node->values)[i]); break;
        case CGM_SDR_STRINGS: d += DText(static_cast<const char* const*>(node->values)[i]); break;
        case CGM_SDR_VDCS: d += DVdc(c, static_cast<const CgmVdcValue*>(node->values)[i]); break;
        // A group without a case gives the same mark on both sides whatever its values are, so a
        // new group needs its own case before its values are really compared.
        default: d += "?";
        }
    }
    return d + "]";
}

// Cell values of packed cell data: cells per row, bits per cell, rows aligned to the code.
std::string DCells(const uint8_t* data, int32_t length, int64_t cellsPerRow, int bits, int rowAlign) {
    std::string d = "{";
    // The alignment code is one less than the number of bytes a row is rounded up to: code 0 means
    // 8 bits, 1 means 16 and 3 means 32.
    const int64_t alignBits = 8 * (rowAlign + 1);
    // Rounds the row up to whole alignment units. Three 8-bit cells with code 1 are 24 bits,
    // rounded to 32, so a row takes 4 bytes; with code 0 it takes 3.
    const int64_t rowBytes = (cellsPerRow * bits + alignBits - 1) / alignBits * alignBits / 8;
    const int bytes = bits / 8;
    // The test for a positive row size ends the loop at once for zero cells, where the step would
    // be 0. Null data with length 0 is therefore not touched and gives {}.
    for (int64_t row = 0; rowBytes > 0 && row + rowBytes <= length; row += rowBytes) {
        // Only cells are described, not the padding after them, so rows packed with different
        // alignment still compare equal when their cells are the same.
        for (int64_t c = 0; c < cellsPerRow; ++c) {
            int64_t value = 0;
            if (bits == 1) {
                // One-bit cells run from the most significant bit down: cell 0 is bit 7 of the
                // first byte and cell 8 is bit 7 of the second.
                value = (data[row + c / 8] >> (7 - c % 8)) & 1;
            } else {
                // Builds the cell from its bytes with the most significant first. The 64-bit value
                // keeps a 32-bit cell from turning negative.
                for (int b = 0; b < bytes; ++b) value = (value << 8) | data[row + c * bytes + b];
            }
            d += Num(value) + ",";
        }
    }
    return d + "}";
}

// Bits per cell of a local precision p (0: the file's default for its colour mode).
int CellBits(const Config& c, int32_t p, bool colourOnly) {
    if (p != 0) return p;
    // Tiles and pattern tables pass colourOnly and fall back to the colour precision even in an
    // indexed file, while cell arrays use the index precision there. In BinaryRealVdcFixed32,
    // precision 0 thus means 8 bits for a tile and 16 for a cell array.
    return (c.colourMode == 1 || colourOnly) ? c.colourBits : c.indexBits;
}

// Runs on both sides of the comparison: on the record a case writes and, through OnData, on the
// record the reader delivers. The element number alone decides the cast, so the pointer must lead
// to the record type of that element.
std::string Describe(const Config& c, int element, const void* params) {
    switch (element) {
    case CGM_ELEM_LINE: case CGM_ELEM_POLYGON: case CGM_ELEM_DISJTLINE: case CGM_ELEM_MARKER:
    case CGM_ELEM_INCRLINE: case CGM_ELEM_INCRPOLYGON: case CGM_ELEM_INCRMARKER: case CGM_ELEM_INCRDISJTLINE: {
        const auto* l = static_cast<const CgmPointList*>(params);
        // The incremental mark is part of the text, so a reader that returns the right points but
        // the wrong form still fails.
        std::string d = "n" + Num(static_cast<int64_t>(l->count)) + (l->incremental ? " incr" : "");
        for (int32_t i = 0; i < l->count; ++i) d += " " + DPt(c, l->points[i]);
        return d;
    }
    case CGM_ELEM_POLYGONSET: case CGM_ELEM_INCRPOLYGONSET: {
        const auto* l = static_cast<const CgmPolygonSetList*>(params);
        std::string d = "n" + Num(static_cast<int64_t>(l->count));
        for (int32_t i = 0; i < l->count; ++i)
            d += " " + DPt(c, l->vertices[i].point) + "f" + Num(static_cast<int64_t>(l->vertices[i].edgeFlag));
        return d;
    }
    case CGM_ELEM_LINECOLR: case CGM_ELEM_FILLCOLR: case CGM_ELEM_EDGECOLR: case CGM_ELEM_MARKERCOLR:
    case CGM_ELEM_TEXTCOLR: case CGM_ELEM_AUXCOLR: case CGM_ELEM_BACKCOLR:
        return DColour(*static_cast<const CgmColour*>(params));
    case CGM_ELEM_LINEWIDTH: case CGM_ELEM_MARKERSIZE: case CGM_ELEM_EDGEWIDTH: {
        const auto* w = static_cast<const CgmWidthParams*>(params);
        // The record's isReal flag picks the member, because a scaled width is real even where
        // coordinates are integers.
        return "m" + Num(static_cast<int64_t>(w->mode)) + " " +
               (w->isReal ? Num(w->value.real) : Num(static_cast<int64_t>(w->value.integer)));
    }
    case CGM_ELEM_CHARHEIGHT:
        return DVdc(c, *static_cast<const CgmVdcValue*>(params));
    case CGM_ELEM_CHARORI: case CGM_ELEM_PATSIZE: case CGM_ELEM_VDCEXT: case CGM_ELEM_CLIPRECT: case CGM_ELEM_RECT: {
        // These elements have no record type of their own. The pointer must lead to an array of at
        // least two points.
        const auto* p = static_cast<const CgmPoint*>(params);
        return DPt(c, p[0]) + DPt(c, p[1]);
    }
    case CGM_ELEM_FILLREFPT:
        return DPt(c, *static_cast<const CgmPoint*>(params));
    case CGM_ELEM_TEXTALIGN: {
        const auto* a = static_cast<const CgmTextAlignParams*>(params);
        return Num(static_cast<int64_t>(a->horizontal)) + " " + Num(static_cast<int64_t>(a->vertical)) + " " +
               Num(a->contHorizontal) + " " + Num(a->contVertical);
    }
    case CGM_ELEM_COLRTABLE: {
        const auto* t = static_cast<const CgmColourTable*>(params);
        std::string d = "s" + Num(static_cast<int64_t>(t->start));
        // The count is in colours, so three times as many components are read.
        for (int32_t i = 0; i < 3 * t->count; ++i) d += " " + Num(static_cast<int64_t>(t->colours[i]));
        return d;
    }
    case CGM_ELEM_CIRCLE: {
        const auto* p = static_cast<const CgmCircleParams*>(params);
        return DPt(c, p->centre) + DVdc(c, p->radius);
    }
    case CGM_ELEM_ARCCTR: case CGM_ELEM_ARCCTRCLOSE: {
        const auto* p = static_cast<const CgmArcCtrParams*>(params);
        // The close type is described only for the closed form, so its value in an open arc's
        // record does not affect the comparison. The elliptical arcs below follow the same rule.
        return DPt(c, p->centre) + DPt(c, p->start) + DPt(c, p->end) + DVdc(c, p->radius) +
               (element == CGM_ELEM_ARCCTRCLOSE ? " close" + Num(static_cast<int64_t>(p->closeType)) : "");
    }
    case CGM_ELEM_ELLIPSE: {
        // The reader delivers three bare points here, although CGMW_Ellipse takes the larger
        // elliptical arc record. The Ellipse case therefore builds its expected text by hand.
        const auto* p = static_cast<const CgmPoint*>(params);
        return DPt(c, p[0]) + DPt(c, p[1]) + DPt(c, p[2]);
    }
    case CGM_ELEM_ELLIPARC: case CGM_ELEM_ELLIPARCCLOSE: {
        const auto* p = static_cast<const CgmEllipArcParams*>(params);
        return DPt(c, p->centre) + DPt(c, p->first) + DPt(c, p->second) + DPt(c, p->start) + DPt(c, p->end) +
               (element == CGM_ELEM_ELLIPARCCLOSE ? " close" + Num(static_cast<int64_t>(p->closeType)) : "");
    }
    case CGM_ELEM_RESTRTEXT: {
        const auto* p = static_cast<const CgmRestrTextParams*>(params);
        return DVdc(c, p->width) + " " + DVdc(c, p->height) + DPt(c, p->position) + " f" +
               Num(static_cast<int64_t>(p->finalFlag)) + " " + DText(p->text);
    }
    case CGM_ELEM_ESCAPE: case CGM_ELEM_APPLDATA: {
        const auto* p = static_cast<const CgmApplDataParams*>(params);
        return Num(static_cast<int64_t>(p->identifier)) + " " + DText(p->data);
    }
    case CGM_ELEM_FONTLIST: {
        const auto* p = static_cast<const CgmStringList*>(params);
        std::string d;
        for (int32_t i = 0; i < p->count; ++i) d += DText(p->strings[i]) + " ";
        return d;
    }
    case CGM_ELEM_MFELEMLIST: {
        const auto* p = static_cast<const CgmElementList*>(params);
        std::string d;
        for (int32_t i = 0; i < p->count; ++i) d += Num(static_cast<int64_t>(p->elements[i])) + " ";
        return d;
    }
    case CGM_ELEM_BEGAPS: {
        const auto* p = static_cast<const CgmBegApsParams*>(params);
        return DText(p->identifier) + DText(p->type) + Num(static_cast<int64_t>(p->inheritance));
    }
    case CGM_ELEM_APSATTR: {
        const auto* p = static_cast<const CgmApsAttrParams*>(params);
        return DText(p->type) + DSdr(c, p->sdr);
    }
    case CGM_ELEM_BEGTILEARRAY: {
        const auto* p = static_cast<const CgmTileArrayParams*>(params);
        // Widens the integer fields into one array so that a single loop can print them. The cell
        // sizes are real and are added separately below.
        const int64_t v[] = {p->cellPath, p->lineProgression, p->tilesPath, p->tilesLine, p->cellsPerTilePath,
                             p->cellsPerTileLine, p->offsetPath, p->offsetLine, p->cellsPath, p->cellsLine};
        std::string d = DPt(c, p->position);
        for (const int64_t x : v) d += " " + Num(x);
        return d + " " + Num(p->cellSizePath) + " " + Num(p->cellSizeLine);
    }
    case CGM_ELEM_TILE: {
        const auto* p = static_cast<const CgmTileParams*>(params);
        // The precision is resolved through CellBits, so a record that says 0 and one that states
        // the default number of bits compare equal.
        return Num(static_cast<int64_t>(p->compression)) + " " + Num(static_cast<int64_t>(p->rowPadding)) + " p" +
               Num(static_cast<int64_t>(CellBits(c, p->precision, true))) + DSdr(c, p->sdr) +
               DCells(p->data, p->dataLength, p->dataLength, 8, 0);
    }
    case CGM_ELEM_BITONALTILE: {
        const auto* p = static_cast<const CgmBitonalTileParams*>(params);
        return Num(static_cast<int64_t>(p->compression)) + " " + Num(static_cast<int64_t>(p->rowPadding)) + " " +
               DColour(p->background) + DColour(p->foreground) + DSdr(c, p->sdr) +
               DCells(p->data, p->dataLength, p->dataLength, 8, 0);
    }
    case CGM_ELEM_PATTABLE: {
        const auto* p = static_cast<const CgmPatTableParams*>(params);
        const int bits = CellBits(c, p->precision, true);
        // A direct colour cell counts as three values in a row. Rows of 1-bit cells are taken as
        // aligned to 16 bits, rows of wider cells as aligned to bytes.
        return Num(static_cast<int64_t>(p->index)) + " " + Num(static_cast<int64_t>(p->nx)) + "x" +
               Num(static_cast<int64_t>(p->ny)) +
               DCells(p->data, p->dataLength, p->nx * (c.colourMode ? 3 : 1), bits, bits == 1 ? 1 : 0);
    }
    case CGM_ELEM_CELLARRAY: {
        const auto* p = static_cast<const CgmCellArrayParams*>(params);
        const int bits = CellBits(c, p->precision, false);
        return DPt(c, p->p) + DPt(c, p->q) + DPt(c, p->r) + " " + Num(static_cast<int64_t>(p->nx)) + "x" +
               Num(static_cast<int64_t>(p->ny)) +
               DCells(p->data, p->dataLength, p->nx * (c.colourMode ? 3 : 1), bits, p->rowAlignment);
    }
    default:
        // An element without a case gives this text on both sides. Add a case here before adding a
        // row that relies on Describe, or its parameters go uncompared.
        return "?";
    }
}

// ---------------------------------------------------------------------------------------------
// Reading back

struct Capture {
    // Must outlive the parse, because OnData describes records with it from inside the callbacks.
    const Config* config;
    // One description for each callback, in the order the reader makes them. The test compares it
    // as a whole, so a missing, extra or reordered call fails.
    std::vector<std::string> got;
};

// The pointer given to RTI_ParseFile comes back in the header, so it must be a Capture.
Capture* Cap(const CgmCallbackHeader* h) {
    return static_cast<Capture*>(h->userData);
}

int OnNone(const CgmCallbackHeader* h) {
    // An element without parameters still leaves an entry, which proves that its callback was
    // made.
    Cap(h)->got.push_back("none");
    return 1;
}
int OnInt(const CgmCallbackHeader* h, int32_t v) {
    Cap(h)->got.push_back(Num(static_cast<int64_t>(v)));
    return 1;
}
int OnIntInt(const CgmCallbackHeader* h, int32_t a, int32_t b) {
    // The single space is part of the contract with cases that spell out their expected text, such
    // as "16 0" for the index precision.
    Cap(h)->got.push_back(Num(static_cast<int64_t>(a)) + " " + Num(static_cast<int64_t>(b)));
    return 1;
}
int OnReal(const CgmCallbackHeader* h, double v) {
    Cap(h)->got.push_back(Num(v));
    return 1;
}
int OnIntReal(const CgmCallbackHeader* h, int32_t m, double f) {
    Cap(h)->got.push_back(Num(static_cast<int64_t>(m)) + " " + Num(f));
    return 1;
}
int OnRealRealInt(const CgmCallbackHeader* h, double a, double b, int32_t n) {
    // The first two values are doubles and the third is an integer. RealPrecision builds its
    // expected text through the same Num overloads.
    Cap(h)->got.push_back(Num(a) + " " + Num(b) + " " + Num(static_cast<int64_t>(n)));
    return 1;
}
int OnText(const CgmCallbackHeader* h, const char* text) {
    Cap(h)->got.push_back(DText(text));
    return 1;
}
int OnData(const CgmCallbackHeader* h, const void* p) {
    // The element number in the header picks the record type, so this one function serves each
    // element that delivers a single record.
    Cap(h)->got.push_back(Describe(*Cap(h)->config, h->element, p));
    return 1;
}
int OnDataData(const CgmCallbackHeader* h, const void* a, const void* b) {
    const auto* x = static_cast<const int32_t*>(a);
    const auto* y = static_cast<const int32_t*>(b);
    std::string d;
    // Reads exactly three integers from each pointer. The space after the last number belongs to
    // the text that ColourValueExtent expects.
    for (int i = 0; i < 3; ++i) d += Num(static_cast<int64_t>(x[i])) + " ";
    for (int i = 0; i < 3; ++i) d += Num(static_cast<int64_t>(y[i])) + " ";
    Cap(h)->got.push_back(d);
    return 1;
}
int OnCells(const CgmCallbackHeader* h, const void* p, int32_t*) {
    // The third argument is left unread, and the cells are described from the record in the same
    // way as for OnData.
    return OnData(h, p);
}

// Asks the reader which kind of callback an element has and installs the function with that
// signature. Nothing is installed for other elements, so they are parsed without leaving entries
// in the capture.
int Register(int32_t file, int element) {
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
    // A nonzero answer makes the test's assertion fail, so an element of an unlisted kind is
    // reported rather than silently skipped.
    default: return 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

// The precision and mode elements of a configuration, in its encoding.
int WritePreamble(const Config& c) {
    // The two encodings state a precision differently: binary as field widths, clear text as the
    // range of values. The three helpers below turn one configuration into either form.
    const bool bin = c.encoding == B;
    auto range = [&](int element, int bits) {
        return bin ? CGMW_IntegerPrec(element, bits, 0)
                   : CGMW_IntegerPrec(element, -MaxSigned(bits), MaxSigned(bits));
    };
    auto realPrec = [&](int element, int code) {
        // Indexed by the real precision code. The two widths add up to 32, 64, 32 and 64 bits,
        // matching the Fixed32, Fixed64, Float32 and Float64 names in the table. RealPrecision
        // repeats these rows and must be kept in step.
        static const int forms[4][3] = {{1, 16, 16}, {1, 32, 32}, {0, 9, 23}, {0, 12, 52}};
        if (bin) return CGMW_RealPrec(element, forms[code][0], forms[code][1], forms[code][2]);
        // The code is not used for clear text, so the text configurations share one range and
        // digit count for reals and real coordinates.
        return CGMW_RealPrec(element, -32767.0, 32767.0, 4);
    };
    auto colourPrec = [&](int element, int bits) {
        // Binary gives the bit count and clear text the largest value, so 8 stays 8 or becomes
        // 255, and 16 becomes 65535.
        return CGMW_IntegerElement(element, bin ? bits : MaxUnsigned(bits));
    };
    // The metafile must begin before its descriptor elements, and these must come before the
    // case's element, which is encoded and decoded by the precisions in force at that point. The
    // first failure stops the sequence, and the test then prints LastErrorCode.
    if (CGMW_StringElement(CGM_ELEM_BEGMF, c.name) != 0) return 1;
    if (range(CGM_ELEM_INTEGERPREC, c.intBits) != 0) return 1;
    if (realPrec(CGM_ELEM_REALPREC, c.realPrec) != 0) return 1;
    if (colourPrec(CGM_ELEM_COLRPREC, c.colourBits) != 0) return 1;
    if (colourPrec(CGM_ELEM_COLRINDEXPREC, c.indexBits) != 0) return 1;
    if (CGMW_ModeElement(CGM_ELEM_COLRMODE, c.colourMode) != 0) return 1;
    if (CGMW_VdcType(c.vdcType) != 0) return 1;
    if (range(CGM_ELEM_VDCINTEGERPREC, c.vdcIntBits) != 0) return 1;
    return realPrec(CGM_ELEM_VDCREALPREC, c.vdcRealPrec);
}

// One row of the element table: which element's callback is compared, in which encodings, and
// how it is written (answering the writer's result and the descriptions it expects back).
struct Case {
    // Shown in the failure trace only, so it need not be unique: the four point list rows share
    // one name.
    const char* name;
    // The only element given a callback. A case may write others around it, but their values are
    // not compared.
    int element;
    unsigned encodings;  // 1 binary, 2 clear text
    // Appends its expected descriptions and returns 0 when the writer accepted everything. Any
    // other result stops the test before the file is read.
    std::function<int(const Config&, std::vector<std::string>&)> write;
};

// The union of the two bits below. The test skips a row whose mask lacks the bit of the
// configuration's encoding.
constexpr unsigned kBoth = 3;
constexpr unsigned kBinaryOnly = 1;
constexpr unsigned kTextOnly = 2;

// Writes an element given by its record and expects the record's description back.
template <class Record, class Writer>
int Expect(const Config& c, std::vector<std::string>& want, int element, const Record& record, Writer write) {
    // The writer callback runs at once, before this function returns, so callers may let it
    // capture their local records by reference.
    want.push_back(Describe(c, element, &record));
    return write();
}

// Builds the table afresh for each configuration. The functions take the configuration as an
// argument, so one row serves all precisions and computes its limits when it is run.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto add = [&](const char* name, int element, unsigned encodings,
                   std::function<int(const Config&, std::vector<std::string>&)> write) {
        cases.push_back({name, element, encodings, std::move(write)});
    };

    add("BeginPicture", CGM_ELEM_BEGPIC, kBoth, [](const Config&, auto& want) {
        // Both kinds of quote appear because clear text uses quotes to delimit strings. They must
        // come back exactly as given, neither doubled nor dropped.
        want.push_back(DText("Pic \"one\" and 'two'"));
        return CGMW_StringElement(CGM_ELEM_BEGPIC, "Pic \"one\" and 'two'");
    });
    add("Description", CGM_ELEM_MFDESC, kBoth, [](const Config&, auto& want) {
        want.push_back("'Drovane CGM version 4 MIL-D-28003A/BASIC-1.2'");
        return CGMW_StringElement(CGM_ELEM_MFDESC, "Drovane CGM version 4 MIL-D-28003A/BASIC-1.2");
    });
    add("PictureBody", CGM_ELEM_BEGPICBODY, kBoth, [](const Config&, auto& want) {
        // This is the text OnNone records for an element without parameters.
        want.push_back("none");
        return CGMW_NoParamElement(CGM_ELEM_BEGPICBODY);
    });
    add("Version", CGM_ELEM_MFVERSION, kBoth, [](const Config& c, auto& want) {
        // The largest integer the configuration allows, such as 8388607 for 24 bits, so a field
        // written or read too narrowly changes the value.
        const int64_t v = MaxSigned(c.intBits);
        want.push_back(Num(v));
        return CGMW_IntegerElement(CGM_ELEM_MFVERSION, v);
    });
    add("MaxColourIndex", CGM_ELEM_MAXCOLRINDEX, kBoth, [](const Config& c, auto& want) {
        // With 24-bit indexes this is 16777215. It needs the full unsigned width, so treating it
        // as signed would show.
        const int64_t v = MaxUnsigned(c.indexBits);
        want.push_back(Num(v));
        return CGMW_IntegerElement(CGM_ELEM_MAXCOLRINDEX, v);
    });
    add("LineType", CGM_ELEM_LINETYPE, kBoth, [](const Config&, auto& want) {
        // A negative value checks that the sign survives the encoding.
        want.push_back("-3");
        return CGMW_IntegerElement(CGM_ELEM_LINETYPE, -3);
    });
    add("Enumerations", CGM_ELEM_TEXTPATH, kBoth, [](const Config&, auto& want) {
        want.push_back("3");
        // These two elements have no callback in this case. They check that the writer accepts
        // them and that the reader gets past them to the text path.
        if (CGMW_IntStyle(4) != 0 || CGMW_TextPrec(2) != 0) return 1;
        return CGMW_TextPath(3);
    });
    add("InteriorStyle", CGM_ELEM_INTSTYLE, kBoth, [](const Config&, auto& want) {
        want.push_back("3");
        return CGMW_IntStyle(3);
    });
    add("EdgeVisibility", CGM_ELEM_EDGEVIS, kBoth, [](const Config&, auto& want) {
        want.push_back("1");
        return CGMW_OnOffElement(CGM_ELEM_EDGEVIS, 1);
    });
    add("Transparency", CGM_ELEM_TRANSPARENCY, kBoth, [](const Config&, auto& want) {
        want.push_back("0");
        return CGMW_OnOffElement(CGM_ELEM_TRANSPARENCY, 0);
    });
    add("IndexPrecision", CGM_ELEM_INDEXPREC, kBinaryOnly, [](const Config&, auto& want) {
        // Binary takes a bit count and leaves the second argument at 0, while clear text takes a
        // range. The element therefore has one row for each encoding.
        want.push_back("16 0");
        return CGMW_IndexPrec(16, 0);
    });
    add("IndexPrecisionText", CGM_ELEM_INDEXPREC, kTextOnly, [](const Config&, auto& want) {
        want.push_back("-32767 32767");
        return CGMW_IndexPrec(-32767, 32767);
    });
    add("RealPrecision", CGM_ELEM_REALPREC, kBinaryOnly, [](const Config& c, auto& want) {
        static const int forms[4][3] = {{1, 16, 16}, {1, 32, 32}, {0, 9, 23}, {0, 12, 52}};
        // Writes the same form as the preamble, so both callbacks give the same text, "1 16 16"
        // for code 0. In clear text the preamble states a range instead, which is why this row is
        // binary only.
        const int* f = forms[c.realPrec];
        // Once from the preamble, once from this element.
        const std::string d = Num(static_cast<double>(f[0])) + " " + Num(static_cast<double>(f[1])) + " " +
                              Num(static_cast<int64_t>(f[2]));
        want.push_back(d);
        want.push_back(d);
        return CGMW_RealPrec(CGM_ELEM_REALPREC, f[0], f[1], f[2]);
    });
    add("LineColour", CGM_ELEM_LINECOLR, kBoth, [](const Config& c, auto& want) {
        const CgmColour colour = Colour(c, 1);
        return Expect(c, want, CGM_ELEM_LINECOLR, colour, [&] { return CGMW_ColourElement(CGM_ELEM_LINECOLR, &colour); });
    });
    add("AuxColour", CGM_ELEM_AUXCOLR, kBoth, [](const Config& c, auto& want) {
        const CgmColour colour = Colour(c, 0);
        return Expect(c, want, CGM_ELEM_AUXCOLR, colour, [&] { return CGMW_ColourElement(CGM_ELEM_AUXCOLR, &colour); });
    });
    add("BackgroundIsAlwaysDirect", CGM_ELEM_BACKCOLR, kBoth, [](const Config& c, auto& want) {
        CgmColour colour{};
        // Set directly rather than through Colour, because this element carries three components
        // even when the configuration is indexed.
        colour.direct = 1;
        colour.red = static_cast<int32_t>(std::min<int64_t>(MaxUnsigned(c.colourBits), INT32_MAX));
        colour.green = 0;
        colour.blue = 7;
        return Expect(c, want, CGM_ELEM_BACKCOLR, colour, [&] { return CGMW_ColourElement(CGM_ELEM_BACKCOLR, &colour); });
    });
    add("ScaledLineWidth", CGM_ELEM_LINEWIDTH, kBoth, [](const Config& c, auto& want) {
        // The second field marks the value as real, so 2.5 is stored in the real member even when
        // coordinates are integers.
        CgmWidthParams w{1, 1, {}};
        w.value.real = 2.5;
        return Expect(c, want, CGM_ELEM_LINEWIDTH, w, [&] { return CGMW_WidthElement(CGM_ELEM_LINEWIDTH, &w); });
    });
    add("AbsoluteEdgeWidth", CGM_ELEM_EDGEWIDTH, kBoth, [](const Config& c, auto& want) {
        // The VDC type can serve as the isReal flag because both use 1 for real, and an absolute
        // width is a coordinate value.
        CgmWidthParams w{0, c.vdcType, Vdc(c, 3)};
        // Must come before the width itself, since the mode decides whether the value is encoded
        // as a VDC or as a real.
        if (CGMW_ModeElement(CGM_ELEM_EDGEWIDTHMODE, 0) != 0) return 1;
        return Expect(c, want, CGM_ELEM_EDGEWIDTH, w, [&] { return CGMW_WidthElement(CGM_ELEM_EDGEWIDTH, &w); });
    });
    add("CharacterExpansion", CGM_ELEM_CHAREXPAN, kBoth, [](const Config&, auto& want) {
        want.push_back("-0.75");
        return CGMW_RealElement(CGM_ELEM_CHAREXPAN, -0.75);
    });
    add("CharacterHeight", CGM_ELEM_CHARHEIGHT, kBoth, [](const Config& c, auto& want) {
        const CgmVdcValue h = Vdc(c, 0);
        return Expect(c, want, CGM_ELEM_CHARHEIGHT, h, [&] { return CGMW_CharHeight(h); });
    });
    add("CharacterOrientation", CGM_ELEM_CHARORI, kBoth, [](const Config& c, auto& want) {
        const CgmPoint v[2] = {Pt(c, 0), Pt(c, 2)};
        // The array is passed directly because Describe expects two points in a row for this
        // element.
        want.push_back(Describe(c, CGM_ELEM_CHARORI, v));
        return CGMW_VectorPair(CGM_ELEM_CHARORI, v);
    });
    add("VdcExtent", CGM_ELEM_VDCEXT, kBoth, [](const Config& c, auto& want) {
        const CgmPoint v[2] = {Pt(c, 1), Pt(c, 4)};
        want.push_back(Describe(c, CGM_ELEM_VDCEXT, v));
        return CGMW_VdcRectangle(CGM_ELEM_VDCEXT, v);
    });
    add("Rectangle", CGM_ELEM_RECT, kBoth, [](const Config& c, auto& want) {
        // The corners are not sorted: with 16-bit integers they are (12,-35) and (32762,-32762).
        // Both sides must keep the order given.
        const CgmPoint v[2] = {Pt(c, 3), Pt(c, 0)};
        want.push_back(Describe(c, CGM_ELEM_RECT, v));
        return CGMW_VdcRectangle(CGM_ELEM_RECT, v);
    });
    add("FillReferencePoint", CGM_ELEM_FILLREFPT, kBoth, [](const Config& c, auto& want) {
        const CgmPoint p = Pt(c, 5);
        return Expect(c, want, CGM_ELEM_FILLREFPT, p, [&] { return CGMW_FillRefPt(p); });
    });
    add("TextAlignment", CGM_ELEM_TEXTALIGN, kBoth, [](const Config& c, auto& want) {
        const CgmTextAlignParams a{4, 6, 0.5, -1.25};
        return Expect(c, want, CGM_ELEM_TEXTALIGN, a, [&] { return CGMW_TextAlign(&a); });
    });
    add("ScaleMode", CGM_ELEM_SCALEMODE, kBoth, [](const Config&, auto& want) {
        // The mode and the factor are joined as OnIntReal joins them. The factor is 1/16, which
        // fixed and floating reals hold exactly.
        want.push_back("1 0.0625");
        return CGMW_ScaleMode(1, 0.0625);
    });
    add("ColourValueExtent", CGM_ELEM_COLRVALUEEXT, kBoth, [](const Config& c, auto& want) {
        const int32_t lo[3] = {0, 1, 2};
        const int32_t hi[3] = {static_cast<int32_t>(std::min<int64_t>(MaxUnsigned(c.colourBits), INT32_MAX)), 200, 255};
        // The upper red follows the colour precision, while 200 and 255 are fixed and need at
        // least 8 bits. The trailing space matches OnDataData.
        want.push_back("0 1 2 " + Num(static_cast<int64_t>(hi[0])) + " 200 255 ");
        return CGMW_ColrValueExt(lo, hi);
    });
    add("ColourTable", CGM_ELEM_COLRTABLE, kBoth, [](const Config& c, auto& want) {
        const int32_t top = static_cast<int32_t>(std::min<int64_t>(MaxUnsigned(c.colourBits), INT32_MAX));
        // Puts the maximum in red and then in green, followed by three small different values, so
        // a shifted or swapped component is visible.
        const int32_t colours[9] = {top, 0, 0, 0, top, 0, 1, 2, 3};
        const CgmColourTable t{2, 3, colours};
        return Expect(c, want, CGM_ELEM_COLRTABLE, t, [&] { return CGMW_ColrTable(&t); });
    });
    add("ColourTableOverTwoPartitions", CGM_ELEM_COLRTABLE, kBoth, [](const Config& c, auto& want) {
        // With a 16-bit start index and 24-bit components the first partition must stop at
        // 32,702 bytes, before a colour component that would not fit.
        std::vector<int32_t> colours(3 * 12000);
        // Neighbouring components get different values, so one lost or repeated at the partition
        // boundary shifts the rest visibly. With 16 bits the first three are 0, 6121 and 12242.
        // Even at one byte each, the 36,000 components exceed a single partition.
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = static_cast<int32_t>((i * 2654435761u) % static_cast<uint64_t>(std::min<int64_t>(MaxUnsigned(c.colourBits), INT32_MAX)));
        const CgmColourTable t{1, 12000, colours.data()};
        return Expect(c, want, CGM_ELEM_COLRTABLE, t, [&] { return CGMW_ColrTable(&t); });
    });
    add("LargeRecordAfterAnOddString", CGM_ELEM_APSATTR, kBinaryOnly, [](const Config& c, auto& want) {
        // An odd-length string shifts the 16-bit values that follow onto odd offsets. (Binary
        // only: the reader takes a clear-text record only within its 32 KB look-ahead.)
        static const char* strings[] = {"od"};
        std::vector<int32_t> values(20000);
        // Runs from -10000 to 9999, so each value is unique and both signs occur. At two bytes
        // each they take 40,000 bytes, which forces a partition break inside the list.
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i) - 10000;
        CgmSdrNode members[2] = {{13, 1, CGM_SDR_STRINGS, strings}, {9, 20000, CGM_SDR_SIGNED, values.data()}};
        CgmSdrNode top{1, 2, CGM_SDR_RECORDS, members};
        const CgmApsAttrParams p{"NGP", &top};
        return Expect(c, want, CGM_ELEM_APSATTR, p, [&] { return CGMW_ApsAttr(&p); });
    });
    for (const int element : {CGM_ELEM_LINE, CGM_ELEM_POLYGON, CGM_ELEM_DISJTLINE, CGM_ELEM_MARKER}) {
        // The element is captured by value, because the loop variable is gone by the time the
        // function runs.
        add("PointList", element, kBoth, [element](const Config& c, auto& want) {
            std::vector<CgmPoint> points;
            // Six points run through all the value patterns of Vdc, both near-limit values among
            // them.
            for (int i = 0; i < 6; ++i) points.push_back(Pt(c, i));
            const CgmPointList l{6, 0, points.data()};
            return Expect(c, want, element, l, [&] { return CGMW_PointList(element, &l); });
        });
    }
    add("LongPolygon", CGM_ELEM_POLYGON, kBoth, [](const Config& c, auto& want) {
        std::vector<CgmPoint> points;
        // In binary a point takes at most 16 bytes, so the 2000 points need no more than 32,000
        // bytes, a long element that still fits one partition.
        for (int i = 0; i < 2000; ++i) points.push_back(Pt(c, i));
        const CgmPointList l{2000, 0, points.data()};
        return Expect(c, want, CGM_ELEM_POLYGON, l, [&] { return CGMW_PointList(CGM_ELEM_POLYGON, &l); });
    });
    add("PolygonOverManyPartitions", CGM_ELEM_POLYGON, kBoth, [](const Config& c, auto& want) {
        std::vector<CgmPoint> points;
        // Binary points take 4 to 16 bytes, so 12,000 of them need at least 48,000. The remainder
        // keeps integer values within 16 bits: number 11999 would otherwise give 11 * 12000 =
        // 132000.
        for (int i = 0; i < 12000; ++i) points.push_back(Pt(c, i % 2000));
        const CgmPointList l{12000, 0, points.data()};
        return Expect(c, want, CGM_ELEM_POLYGON, l, [&] { return CGMW_PointList(CGM_ELEM_POLYGON, &l); });
    });
    add("IncrementalLine", CGM_ELEM_INCRLINE, kTextOnly, [](const Config& c, auto& want) {
        const CgmPoint points[3] = {Pt(c, 0), Pt(c, 1), Pt(c, 2)};
        // The middle field marks the list as incremental, which adds " incr" to the expected text.
        const CgmPointList l{3, 1, points};
        return Expect(c, want, CGM_ELEM_INCRLINE, l, [&] { return CGMW_PointList(CGM_ELEM_INCRLINE, &l); });
    });
    add("PolygonSet", CGM_ELEM_POLYGONSET, kBoth, [](const Config& c, auto& want) {
        // The four edge flags occur once each and out of order, so a flag attached to the wrong
        // vertex is noticed.
        const CgmPolygonSetVertex v[4] = {{Pt(c, 0), 1}, {Pt(c, 1), 0}, {Pt(c, 2), 3}, {Pt(c, 3), 2}};
        const CgmPolygonSetList l{4, 0, v};
        return Expect(c, want, CGM_ELEM_POLYGONSET, l, [&] { return CGMW_PolygonSet(CGM_ELEM_POLYGONSET, &l); });
    });
    add("Circle", CGM_ELEM_CIRCLE, kBoth, [](const Config& c, auto& want) {
        const CgmCircleParams p{Pt(c, 2), Vdc(c, 0)};
        return Expect(c, want, CGM_ELEM_CIRCLE, p, [&] { return CGMW_Circle(&p); });
    });
    add("ArcCentre", CGM_ELEM_ARCCTR, kBoth, [](const Config& c, auto& want) {
        const CgmArcCtrParams p{Pt(c, 0), Pt(c, 1), Pt(c, 2), Vdc(c, 5), 0};
        return Expect(c, want, CGM_ELEM_ARCCTR, p, [&] { return CGMW_ArcCtr(&p); });
    });
    add("ArcCentreClose", CGM_ELEM_ARCCTRCLOSE, kBoth, [](const Config& c, auto& want) {
        const CgmArcCtrParams p{Pt(c, 3), Pt(c, 1), Pt(c, 0), Vdc(c, 1), 1};
        return Expect(c, want, CGM_ELEM_ARCCTRCLOSE, p, [&] { return CGMW_ArcCtrClose(&p); });
    });
    add("Ellipse", CGM_ELEM_ELLIPSE, kBoth, [](const Config& c, auto& want) {
        const CgmEllipArcParams p{Pt(c, 0), Pt(c, 1), Pt(c, 2), Pt(c, 3), Pt(c, 4), 0};
        // Only the centre and the first two points are expected back. The record's other two
        // points are not part of this comparison.
        want.push_back(DPt(c, p.centre) + DPt(c, p.first) + DPt(c, p.second));
        return CGMW_Ellipse(&p);
    });
    add("EllipticalArc", CGM_ELEM_ELLIPARC, kBoth, [](const Config& c, auto& want) {
        const CgmEllipArcParams p{Pt(c, 5), Pt(c, 4), Pt(c, 3), Pt(c, 2), Pt(c, 1), 0};
        return Expect(c, want, CGM_ELEM_ELLIPARC, p, [&] { return CGMW_EllipArc(&p); });
    });
    add("EllipticalArcClose", CGM_ELEM_ELLIPARCCLOSE, kBoth, [](const Config& c, auto& want) {
        const CgmEllipArcParams p{Pt(c, 0), Pt(c, 2), Pt(c, 4), Pt(c, 1), Pt(c, 3), 1};
        return Expect(c, want, CGM_ELEM_ELLIPARCCLOSE, p, [&] { return CGMW_EllipArcClose(&p); });
    });
    add("RestrictedText", CGM_ELEM_RESTRTEXT, kBoth, [](const Config& c, auto& want) {
        // The text holds an apostrophe and double quotes, so delimiting and escaping are tested
        // inside a record with other parameters, not just in a plain string element.
        const CgmRestrTextParams p{Vdc(c, 0), Vdc(c, 2), Pt(c, 1), 1, "redline: it's \"done\""};
        return Expect(c, want, CGM_ELEM_RESTRTEXT, p, [&] { return CGMW_RestrText(&p); });
    });
    add("LongRestrictedText", CGM_ELEM_RESTRTEXT, kBoth, [](const Config& c, auto& want) {
        // Far longer than the 254 characters a one-byte string length can state. Kept in a local
        // string because the record holds only a pointer to its characters.
        const std::string text(32704, 'q');
        const CgmRestrTextParams p{Vdc(c, 0), Vdc(c, 2), Pt(c, 1), 0, text.c_str()};
        return Expect(c, want, CGM_ELEM_RESTRTEXT, p, [&] { return CGMW_RestrText(&p); });
    });
    add("Escape", CGM_ELEM_ESCAPE, kBoth, [](const Config& c, auto& want) {
        const CgmApplDataParams p{500, "tint 0.5"};
        // Escape and application data share one record type and one writer function. The element
        // number passed along tells them apart.
        return Expect(c, want, CGM_ELEM_ESCAPE, p, [&] { return CGMW_ApplData(CGM_ELEM_ESCAPE, &p); });
    });
    add("ApplicationData", CGM_ELEM_APPLDATA, kBoth, [](const Config& c, auto& want) {
        const CgmApplDataParams p{3284, "group 7"};
        return Expect(c, want, CGM_ELEM_APPLDATA, p, [&] { return CGMW_ApplData(CGM_ELEM_APPLDATA, &p); });
    });
    add("FontList", CGM_ELEM_FONTLIST, kBoth, [](const Config& c, auto& want) {
        // The empty last name must come back as an entry of its own, described as '', rather than
        // shorten the list.
        const char* names[] = {"swiss", "Hershey 'Roman'", ""};
        const CgmStringList l{3, names};
        return Expect(c, want, CGM_ELEM_FONTLIST, l, [&] { return CGMW_FontList(&l); });
    });
    add("ElementList", CGM_ELEM_MFELEMLIST, kBoth, [](const Config& c, auto& want) {
        // The elements are compared in the order given, so the list must come back unsorted and
        // complete.
        const int32_t elements[] = {CGM_ELEM_DRAWINGSET, CGM_ELEM_BEGMFDEFAULTS, CGM_ELEM_COLRINDEXPREC,
                                    CGM_ELEM_CHARHEIGHT, CGM_ELEM_POLYGON};
        const CgmElementList l{5, elements};
        return Expect(c, want, CGM_ELEM_MFELEMLIST, l, [&] { return CGMW_MfElemList(&l); });
    });
    add("LongFontListAcrossPartitions", CGM_ELEM_FONTLIST, kBinaryOnly, [](const Config& c, auto& want) {
        // Two strings of 32,704 characters cannot share one partition. Their different letters
        // show any character that crosses from one string to the other.
        const std::string a(32704, 'a');
        const std::string b(32704, 'b');
        const char* names[] = {a.c_str(), b.c_str()};
        const CgmStringList l{2, names};
        return Expect(c, want, CGM_ELEM_FONTLIST, l, [&] { return CGMW_FontList(&l); });
    });
    add("BeginAps", CGM_ELEM_BEGAPS, kBoth, [](const Config& c, auto& want) {
        const CgmBegApsParams p{"hot1", "Hotspot", 1};
        return Expect(c, want, CGM_ELEM_BEGAPS, p, [&] { return CGMW_BegAps(&p); });
    });
    add("ApsAttribute", CGM_ELEM_APSATTR, kBoth, [](const Config& c, auto& want) {
        static int32_t ints[] = {7, -9};
        static const char* strings[] = {"it's"};
        static double reals[] = {2.5};
        static uint32_t bytes[] = {0, 255, 17};
        // Depends on the configuration and so is built on each run, unlike the static arrays
        // above.
        CgmVdcValue vdcs[2] = {Vdc(c, 0), Vdc(c, 1)};
        CgmSdrNode members[5] = {{4, 2, CGM_SDR_SIGNED, ints},
                                 {13, 1, CGM_SDR_STRINGS, strings},
                                 {12, 1, CGM_SDR_REALS, reals},
                                 {18, 3, CGM_SDR_UNSIGNED, bytes},
                                 {16, 2, CGM_SDR_VDCS, vdcs}};
        // One outer record holds five members, one for each of five value groups. With 16-bit
        // integer coordinates it is described as [1x5 [4x2 7 -9] [13x1 'it's'] [12x1 2.5] [18x3 0
        // 255 17] [16x2 32762 -32762]].
        CgmSdrNode top{1, 5, CGM_SDR_RECORDS, members};
        const CgmApsAttrParams p{"PM_Link", &top};
        return Expect(c, want, CGM_ELEM_APSATTR, p, [&] { return CGMW_ApsAttr(&p); });
    });
    add("TileArray", CGM_ELEM_BEGTILEARRAY, kBoth, [](const Config& c, auto& want) {
        // The two fields of each path and line pair differ, so an exchange between them shows.
        const CgmTileArrayParams p{c.colourMode, Pt(c, 1), 3, 1, 4, 2, 256, 128, 0.5, 1.25, 3, 4, 1000, 500};
        return Expect(c, want, CGM_ELEM_BEGTILEARRAY, p, [&] { return CGMW_BegTileArray(&p); });
    });
    add("Tile", CGM_ELEM_TILE, kBinaryOnly, [](const Config& c, auto& want) {
        static int32_t ints[] = {1};
        CgmSdrNode sdr{4, 1, CGM_SDR_SIGNED, ints};
        // Five bytes make an odd length, which the reader must return exactly, without any padding
        // byte counted as data.
        uint8_t data[5] = {0x26, 0xA0, 0x00, 0x80, 0x01};
        const CgmTileParams p{c.colourMode, 2, 1, 8, &sdr, 5, data, 0};
        return Expect(c, want, CGM_ELEM_TILE, p, [&] { return CGMW_Tile(&p); });
    });
    add("TileWithoutCells", CGM_ELEM_TILE, kBoth, [](const Config& c, auto& want) {
        // A record with count 0 may have null values. DSdr then gives [12x0] without reading them.
        CgmSdrNode sdr{12, 0, CGM_SDR_SIGNED, nullptr};
        // Null data goes with length 0, for which DCells gives {}. Without cells the element can
        // be checked in clear text too.
        const CgmTileParams p{c.colourMode, 1, 0, 8, &sdr, 0, nullptr, 0};
        return Expect(c, want, CGM_ELEM_TILE, p, [&] { return CGMW_Tile(&p); });
    });
    add("BitonalTile", CGM_ELEM_BITONALTILE, kBinaryOnly, [](const Config& c, auto& want) {
        CgmSdrNode sdr{12, 0, CGM_SDR_SIGNED, nullptr};
        uint8_t data[3] = {1, 2, 3};
        // The background and foreground differ, 255 and 253 with 8-bit indexes, so swapping them
        // is detected.
        CgmBitonalTileParams p{c.colourMode, 2, 1, Colour(c, 0), Colour(c, 2), &sdr, 3, data};
        return Expect(c, want, CGM_ELEM_BITONALTILE, p, [&] { return CGMW_BitonalTile(&p); });
    });
    add("BitonalTileWithoutCells", CGM_ELEM_BITONALTILE, kBoth, [](const Config& c, auto& want) {
        CgmSdrNode sdr{12, 0, CGM_SDR_SIGNED, nullptr};
        CgmBitonalTileParams p{c.colourMode, 1, 0, Colour(c, 3), Colour(c, 1), &sdr, 0, nullptr};
        return Expect(c, want, CGM_ELEM_BITONALTILE, p, [&] { return CGMW_BitonalTile(&p); });
    });
    add("PatternTable", CGM_ELEM_PATTABLE, kBoth, [](const Config& c, auto& want) {
        const int comps = c.colourMode ? 3 : 1;
        // Two rows of two cells, one byte for each value: 4 bytes indexed or 12 direct.
        std::vector<uint8_t> data(static_cast<size_t>(4 * comps));
        // Large products wrap to a byte: with direct colour the last one is 443, stored as 187. No
        // two of the bytes are equal.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(40 * i + 3);
        const CgmPatTableParams p{c.colourMode, 1, 2, 2, 8, static_cast<int32_t>(data.size()), data.data()};
        return Expect(c, want, CGM_ELEM_PATTABLE, p, [&] { return CGMW_PatTable(&p); });
    });
    add("CellArrayOddRows", CGM_ELEM_CELLARRAY, kBoth, [](const Config& c, auto& want) {
        // Rows of three 8-bit cells start on any byte here; binary pads them to 16 bits.
        const int comps = c.colourMode ? 3 : 1;
        std::vector<uint8_t> data(static_cast<size_t>(3 * 2 * comps));
        // Counts down in steps of 13 and stays positive: the longest case has 18 bytes and ends at
        // 34, so the values are all different.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(255 - 13 * i);
        CgmCellArrayParams p{};
        p.colourMode = c.colourMode;
        p.p = Pt(c, 0);
        p.q = Pt(c, 1);
        p.r = Pt(c, 2);
        p.nx = 3;
        p.ny = 2;
        p.precision = 8;
        p.representation = 1;
        p.dataLength = static_cast<int32_t>(data.size());
        p.data = data.data();
        // The input rows are packed without padding, 3 or 9 bytes each. If the reader reports
        // padded rows, DCells steps over the padding and the cells still match.
        p.rowAlignment = 0;
        return Expect(c, want, CGM_ELEM_CELLARRAY, p, [&] { return CGMW_CellArray(&p); });
    });
    add("CellArrayDefaultPrecision", CGM_ELEM_CELLARRAY, kBoth, [](const Config& c, auto& want) {
        const int bits = c.colourMode ? c.colourBits : c.indexBits;
        const int comps = c.colourMode ? 3 : 1;
        // The row alignment code: 16 bits for cells up to 16 bits wide and 32 bits for wider ones.
        const int align = bits <= 16 ? 1 : 3;
        const int alignBits = 8 * (align + 1);
        // Must agree with the row size DCells computes. Two direct cells of 24-bit components are
        // 144 bits, rounded up to 160, so a row takes 20 bytes, of which 18 hold cells.
        const int rowBytes = (2 * comps * bits + alignBits - 1) / alignBits * alignBits / 8;
        std::vector<uint8_t> data(static_cast<size_t>(2 * rowBytes));
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(7 * i + 1);
        CgmCellArrayParams p{};
        p.colourMode = c.colourMode;
        p.p = Pt(c, 3);
        p.q = Pt(c, 4);
        p.r = Pt(c, 5);
        p.nx = 2;
        p.ny = 2;
        // Zero leaves the precision to the file's default. CellBits resolves it for both records,
        // so the reader may report either 0 or the actual width.
        p.precision = 0;
        p.representation = 1;
        p.dataLength = static_cast<int32_t>(data.size());
        p.data = data.data();
        p.rowAlignment = align;
        return Expect(c, want, CGM_ELEM_CELLARRAY, p, [&] { return CGMW_CellArray(&p); });
    });
    add("CellArrayThirtyTwoBitCells", CGM_ELEM_CELLARRAY, kBoth, [](const Config& c, auto& want) {
        // The clear-text precision is the largest value, 4,294,967,295, beyond a signed word.
        const int comps = c.colourMode ? 3 : 1;
        std::vector<uint8_t> data(static_cast<size_t>(2 * comps * 4));
        // Each cell starts with 0x7F, so its value stays below 2147483648 while the declared
        // precision is the full 32 bits. The first cell is 0x7FF1F2F3, or 2146562803.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 4 == 0 ? 0x7F : 0xF0 + i);
        CgmCellArrayParams p{};
        p.colourMode = c.colourMode;
        p.p = Pt(c, 0);
        p.q = Pt(c, 1);
        p.r = Pt(c, 2);
        p.nx = 2;
        p.ny = 1;
        p.precision = 32;
        p.representation = 1;
        p.dataLength = static_cast<int32_t>(data.size());
        p.data = data.data();
        // Each cell fills a whole 32-bit unit, so this alignment adds no padding.
        p.rowAlignment = 3;
        return Expect(c, want, CGM_ELEM_CELLARRAY, p, [&] { return CGMW_CellArray(&p); });
    });
    add("DefaultsReplacement", CGM_ELEM_FILLCOLR, kBoth, [](const Config& c, auto& want) {
        const CgmColour colour = Colour(c, 4);
        // Opens the block that CGMW_EndMfDefaults closes. The elements between them must be
        // delivered through their ordinary callbacks.
        if (CGMW_BegMfDefaults() != 0) return 1;
        CgmWidthParams w{1, 1, {}};
        w.value.real = 0.5;
        // Puts another element ahead of the fill colour inside the block, so the reader has to
        // step over it to reach the compared one.
        if (CGMW_WidthElement(CGM_ELEM_LINEWIDTH, &w) != 0) return 1;
        want.push_back(Describe(c, CGM_ELEM_FILLCOLR, &colour));
        if (CGMW_ColourElement(CGM_ELEM_FILLCOLR, &colour) != 0) return 1;
        // The result of closing the block is the case's result, so a failure there stops the test
        // as well.
        return CGMW_EndMfDefaults();
    });
    return cases;
}

// ---------------------------------------------------------------------------------------------

class CgmwRoundTrip : public ::testing::TestWithParam<const Config*> {};

TEST_P(CgmwRoundTrip, EveryElementReadsBackAsWritten) {
    const Config& c = *GetParam();
    ScratchFolder folder;
    const unsigned bit = c.encoding == B ? 1u : 2u;
    int index = 0;
    for (const Case& kase : Cases()) {
        // Counted before the skip, so a case has the same file number in both encodings: its
        // position in the table, starting at 1.
        ++index;
        if ((kase.encodings & bit) == 0) continue;
        // An assertion below ends the test for this configuration, including the cases that
        // follow, while an expectation lets them run. The trace names the case in either kind of
        // failure.
        SCOPED_TRACE(std::string(kase.name) + " in " + c.name);
        const std::string path = folder.File(std::to_string(index) + ".cgm");
        std::vector<std::string> want;
        CGMW_Init(nullptr, nullptr);
        const int slot = CGMW_Open(path.c_str(), c.encoding);
        ASSERT_GE(slot, 0);
        // The writer functions take no slot argument, so what follows goes to the slot selected
        // here.
        ASSERT_EQ(CGMW_Select(slot), 0);
        ASSERT_EQ(WritePreamble(c), 0) << LastErrorCode;
        ASSERT_EQ(kase.write(c, want), 0) << "writer error " << LastErrorCode;
        ASSERT_EQ(CGMW_NoParamElement(CGM_ELEM_ENDMF), 0);
        // The file must be ended and closed before it is opened for reading, or the reader could
        // see an incomplete metafile.
        ASSERT_EQ(CGMW_Close(slot), 0) << LastErrorCode;
        CGMW_CloseAll();

        ASSERT_EQ(RTI_Initialize(nullptr, nullptr), 0);
        int32_t encoding = 0;
        int32_t hasHeader = 0;
        const int32_t file = RTI_OpenCgmFile(path.c_str(), &encoding, &hasHeader);
        ASSERT_GE(file, 0) << RTI_GetError();
        // The encoding was not passed to the reader, so this checks that it recognises the one
        // written.
        EXPECT_EQ(encoding, c.encoding);
        // Must come before the parse. Occurrences of the same element in the preamble are captured
        // too, which RealPrecision allows for.
        ASSERT_EQ(Register(file, kase.element), 0);
        Capture capture{&c, {}};
        // An expectation rather than an assertion, so RTI_Terminate still runs after a parse error
        // and the partial capture is compared.
        EXPECT_EQ(RTI_ParseFile(file, 1, &capture), 0) << "reader error " << RTI_GetError();
        RTI_Terminate();
        // Compares number, order and text together: an element delivered twice fails just as a
        // wrong value does.
        EXPECT_EQ(capture.got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Precisions, CgmwRoundTrip, ::testing::ValuesIn([] {
                             std::vector<const Config*> configs;
                             // Must iterate by reference. The stored pointers lead into kConfigs,
                             // which lives for the whole program, whereas a copy made by the loop
                             // would be gone before the tests run.
                             for (const Config& c : kConfigs) configs.push_back(&c);
                             return configs;
                         }()),
                         [](const ::testing::TestParamInfo<const Config*>& instance) { return std::string(instance.param->name); });

} // namespace
