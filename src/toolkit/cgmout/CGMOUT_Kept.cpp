// What the load kept of the elements it did not turn into objects, written back where it stood:
// application structures of unknown types and POLYBEZIER curves in either encoding (their VDC
// values through the save's own scale), and the bytes of the other elements passed over when the
// save's encoding and precisions are the file's and the bytes hold no VDC value. What cannot be
// written is counted by kind, so that the save can say so before it writes.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "toolkit/cgmout/CGMOUT_Internal.h"
#include "cgmrt/CGM_Tables.h"
#include "toolkit/kernel/ZLK_Kept.h"
#include "toolkit/ZI_Types.h"

namespace {

// The decoding state of the save's output, as the narrow header sets it up (the state of the
// file itself once it is open).
CgmDecodingState _CGMOUT_OutputState(const PictureDescriptor& d, const CgmOutFile* out)
{
    if (out) return out->state;
    CgmDecodingState s = CGM_DefaultDecodingState();
    s.vdcType = d.vdcType == CGM_VDC_REAL ? CGM_VDC_REAL : CGM_VDC_INTEGER;
    s.colourMode = d.colorSelectionMode == 1 ? CGM_COLOUR_DIRECT : CGM_COLOUR_INDEXED;
    s.integerPrecision = CGM_PREC_16;
    s.realPrecision = CGM_REAL_FIXED32;
    s.indexPrecision = CGM_PREC_16;
    s.colourPrecision = CGM_PREC_8;
    s.colourIndexPrecision = CGM_PREC_16;
    s.vdcIntegerPrecision = CGM_PREC_16;
    return s;
}

// Elements whose parameters are indexes, enumerations and strings only.
bool _CGMOUT_IndexesOnly(int32_t element)
{
    switch (element) {
    case CGM_ELEM_CHARSETLIST: case CGM_ELEM_CHARCODING: case CGM_ELEM_MESSAGE:
    case CGM_ELEM_LINEINDEX: case CGM_ELEM_MARKERINDEX: case CGM_ELEM_TEXTINDEX: case CGM_ELEM_CHARSETINDEX:
    case CGM_ELEM_ALTCHARSETINDEX: case CGM_ELEM_FILLINDEX: case CGM_ELEM_EDGEINDEX: case CGM_ELEM_LINECAP:
    case CGM_ELEM_LINEJOIN: case CGM_ELEM_EDGECAP: case CGM_ELEM_EDGEJOIN: case CGM_ELEM_LINETYPECONT:
    case CGM_ELEM_EDGETYPECONT: case CGM_ELEM_INTERPINT: case CGM_ELEM_TEXTSCORETYPE: case CGM_ELEM_SYMBOLINDEX:
    case CGM_ELEM_INTSTYLEMODE: case CGM_ELEM_BEGPROTREGION: case CGM_ELEM_LINECLIPMODE:
    case CGM_ELEM_MARKERCLIPMODE: case CGM_ELEM_EDGECLIPMODE: case CGM_ELEM_CLIP: case CGM_ELEM_ASF:
    case CGM_ELEM_GENTEXTPATHMODE:
        return true;
    default:
        return false;
    }
}

// Whether the bytes of a binary element read the same in the save's output. An element without
// parameters always does, and one of indexes when the index precision is the file's. Integers
// and reals are written 16-bit and fixed-point, or 32-bit and floating when a value needs it,
// which is known only while the file is written: bytes that hold them are not copied.
bool _CGMOUT_SameValues(const ZLK_KeptElement& e, const CgmDecodingState& out)
{
    if (e.bytes.size() >= 2 && ((e.bytes[0] << 8 | e.bytes[1]) & 0x1F) == 0) return true;
    return _CGMOUT_IndexesOnly(e.element) && e.state.indexPrecision == out.indexPrecision;
}

bool _CGMOUT_Writable(const ZLK_KeptElement& e, bool binary, bool structures, const CgmDecodingState& output)
{
    switch (e.kind) {
    case ZLK_KEPT_POLYBEZIER: return true;
    case ZLK_KEPT_BYTES:
        // Outside a picture only the metafile descriptor's own elements have a place.
        if (e.place == ZLK_KEPT_OUTSIDE_PICTURE &&
            (e.element < 0 || e.element >= CGM_ELEMENT_COUNT || CgmElementTable[e.element].elementClass != 1))
            return false;
        if (e.encoding != (binary ? CGM_ENCODING_BINARY : CGM_ENCODING_CLEAR_TEXT)) return false;
        if (ZLK_KeptHoldsVdc(e)) return false;
        return !binary || _CGMOUT_SameValues(e, output);
    default:
        return structures;  // application structures are version 4 elements
    }
}

// A kept record as the writer takes it; the storage lives as long as the builder.
class _CGMOUT_RecordBuilder {
public:
    explicit _CGMOUT_RecordBuilder(CgmWriterState& w) : w_(w) {}
    CgmSdrNode Build(const ZLK_KeptRecord& r)
    {
        CgmSdrNode node{r.type, 0, r.group, nullptr};
        switch (r.group) {
        case CGM_SDR_RECORDS: {
            auto& members = nodes_.emplace_back();
            for (const ZLK_KeptRecord& m : r.members) members.push_back(Build(m));
            node.count = int32_t(members.size());
            node.values = members.data();
            break;
        }
        case CGM_SDR_SIGNED: case CGM_SDR_UNSIGNED: case CGM_SDR_COLOURS: {
            auto& words = words_.emplace_back(r.words);
            node.count = int32_t(r.group == CGM_SDR_COLOURS ? words.size() / 3 : words.size());
            node.values = words.data();
            break;
        }
        case CGM_SDR_REALS: {
            auto& reals = reals_.emplace_back(r.numbers);
            node.count = int32_t(reals.size());
            node.values = reals.data();
            break;
        }
        case CGM_SDR_STRINGS: {
            auto& pointers = texts_.emplace_back();
            for (const std::string& t : r.texts) pointers.push_back(t.c_str());
            node.count = int32_t(pointers.size());
            node.values = pointers.data();
            break;
        }
        case CGM_SDR_VDCS: {
            auto& vdcs = vdcs_.emplace_back();
            for (double v : r.numbers) vdcs.push_back(_CGMOUT_Coordinate(w_, v));
            node.count = int32_t(vdcs.size());
            node.values = vdcs.data();
            break;
        }
        default:
            break;
        }
        if (node.count == 0) {
            node.group = CGM_SDR_SIGNED;
            node.values = nullptr;
        }
        return node;
    }

private:
    CgmWriterState& w_;
    // Lists of lists: the inner vectors keep their storage when more are added.
    std::vector<std::vector<CgmSdrNode>> nodes_;
    std::vector<std::vector<int32_t>> words_;
    std::vector<std::vector<double>> reals_;
    std::vector<std::vector<const char*>> texts_;
    std::vector<std::vector<CgmVdcValue>> vdcs_;
};

int _CGMOUT_WriteKeptElement(CgmWriterState& w, const ZLK_KeptElement& e)
{
    switch (e.kind) {
    case ZLK_KEPT_BYTES:
        return _CGMOUT_Ok(CGMW_RawElement(e.bytes.data(), e.bytes.size())) ? 0 : 1;
    case ZLK_KEPT_POLYBEZIER: {
        std::vector<CgmPoint> points;
        for (size_t i = 0; i + 1 < e.points.size(); i += 2) points.push_back(_CGMOUT_Point(w, e.points[i], e.points[i + 1]));
        _CGMOUT_CheckPoints(w, points.data(), int32_t(points.size()));
        const CgmPolyBezierParams params{e.continuity, {int32_t(points.size()), 0, points.data()}};
        return _CGMOUT_Ok(CGMW_PolyBezier(&params)) ? 0 : 1;
    }
    case ZLK_KEPT_BEGAPS:
        ++w.keptDepth;
        return _CGMOUT_BeginStructure(e.identifier.c_str(), e.type.c_str());
    case ZLK_KEPT_APSATTR: {
        if (w.keptDepth == 0) return 0;
        _CGMOUT_RecordBuilder builder(w);
        CgmSdrNode node = builder.Build(e.record);
        const CgmApsAttrParams params{e.type.c_str(), &node};
        return _CGMOUT_Ok(CGMW_ApsAttr(&params)) ? 0 : 1;
    }
    case ZLK_KEPT_BEGAPSBODY:
        return w.keptDepth == 0 ? 0 : _CGMOUT_Body();
    case ZLK_KEPT_ENDAPS:
        if (w.keptDepth == 0) return 0;  // the end of a structure that was not kept
        --w.keptDepth;
        return _CGMOUT_End();
    }
    return 0;
}

const ZLK_KeptElements* _CGMOUT_KeptOf(const CgmWriterState& w)
{
    return w.descriptor && w.wholeSheet ? w.descriptor->kept : nullptr;
}

}  // namespace

int _CGMOUT_WriteKeptMetafilePart(CgmWriterState& w)
{
    const ZLK_KeptElements* kept = _CGMOUT_KeptOf(w);
    if (!kept) return 0;
    const CgmDecodingState output = _CGMOUT_OutputState(*w.descriptor, CGMW_CurrentFile());
    for (const ZLK_KeptElement& e : kept->elements)
        if (e.place == ZLK_KEPT_OUTSIDE_PICTURE && _CGMOUT_Writable(e, w.binary, w.structures, output) &&
            _CGMOUT_WriteKeptElement(w, e))
            return 1;
    return 0;
}

int _CGMOUT_WriteKeptDescriptorPart(CgmWriterState& w)
{
    const ZLK_KeptElements* kept = _CGMOUT_KeptOf(w);
    if (!kept) return 0;
    const CgmDecodingState output = _CGMOUT_OutputState(*w.descriptor, CGMW_CurrentFile());
    for (const ZLK_KeptElement& e : kept->elements)
        if (e.place == ZLK_KEPT_IN_PICTURE_DESCRIPTOR && _CGMOUT_Writable(e, w.binary, w.structures, output) &&
            _CGMOUT_WriteKeptElement(w, e))
            return 1;
    return 0;
}

int _CGMOUT_WriteKeptBody(CgmWriterState& w, int64_t before)
{
    const ZLK_KeptElements* kept = _CGMOUT_KeptOf(w);
    if (!kept) return 0;
    const CgmDecodingState output = _CGMOUT_OutputState(*w.descriptor, CGMW_CurrentFile());
    for (; w.keptNext < kept->elements.size(); ++w.keptNext) {
        const ZLK_KeptElement& e = kept->elements[w.keptNext];
        if (e.place != ZLK_KEPT_IN_BODY) continue;
        if (before >= 0 && e.anchor > before) break;
        if (_CGMOUT_Writable(e, w.binary, w.structures, output) && _CGMOUT_WriteKeptElement(w, e)) return 1;
    }
    // At the end of the picture a structure still open is closed, so that the file stays whole.
    for (; before < 0 && w.keptDepth > 0; --w.keptDepth)
        if (_CGMOUT_End()) return 1;
    return 0;
}

// Elements that only name character sets and font properties for other readers, or shape the
// ends and joins of lines: this system draws single bytes in its own fonts and plain ends, so
// leaving them out changes nothing it shows. They are still written back where they can be, and
// a save does not stop to tell them.
static bool _CGMOUT_WithoutPictureOfItsOwn(int32_t element)
{
    switch (element) {
    case CGM_ELEM_CHARSETLIST: case CGM_ELEM_CHARCODING: case CGM_ELEM_FONTPROP: case CGM_ELEM_CHARSETINDEX:
    case CGM_ELEM_ALTCHARSETINDEX: case CGM_ELEM_LINECAP: case CGM_ELEM_LINEJOIN: case CGM_ELEM_EDGECAP:
    case CGM_ELEM_EDGEJOIN: case CGM_ELEM_MITRELIMIT: case CGM_ELEM_LINETYPECONT: case CGM_ELEM_EDGETYPECONT:
        return true;
    default:
        return false;
    }
}

int CGMOUT_LeftOut(ZI_Sheet* sheet, const CgmSaveOptions* options, std::string* summary)
{
    if (summary) summary->clear();
    if (!sheet || !options || !sheet->pictureDescriptor || !sheet->pictureDescriptor->kept) return 0;
    const bool binary = options->encoding != 0;
    const bool structures = options->version == 4;
    const CgmDecodingState output = _CGMOUT_OutputState(*sheet->pictureDescriptor, nullptr);
    std::map<std::string, int> counts;
    int total = 0;
    for (const ZLK_KeptElement& e : sheet->pictureDescriptor->kept->elements) {
        if (_CGMOUT_Writable(e, binary, structures, output)) continue;
        if (e.kind == ZLK_KEPT_BYTES && _CGMOUT_WithoutPictureOfItsOwn(e.element)) continue;
        // A structure counts once, under its type; its attributes, body and end go with it.
        if (e.kind == ZLK_KEPT_APSATTR || e.kind == ZLK_KEPT_BEGAPSBODY || e.kind == ZLK_KEPT_ENDAPS) continue;
        const std::string kind = e.kind == ZLK_KEPT_BEGAPS ? "application structure of type \"" + e.type + "\""
                                                           : std::string(ZLK_KeptKeyword(e));
        ++counts[kind];
        ++total;
    }
    if (summary) {
        for (const auto& [kind, count] : counts) {
            if (!summary->empty()) *summary += ", ";
            const bool structure = kind.rfind("application structure", 0) == 0;
            *summary += std::to_string(count) + " ";
            if (structure)
                *summary += count == 1 ? kind : "application structures" + kind.substr(std::string("application structure").size());
            else
                *summary += kind + (count == 1 ? " element" : " elements");
        }
    }
    return total;
}
