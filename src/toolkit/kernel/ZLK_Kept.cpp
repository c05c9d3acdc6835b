// The list of what a load kept of the elements it did not turn into objects, held by the sheet's
// picture descriptor.
#include "toolkit/kernel/ZLK_Kept.h"

#include <new>

#include "cgmrt/CGM_Tables.h"
#include "toolkit/kernel/ZLK_Picture.h"

// The list is made with a non-throwing new, so running out of memory shows as null, which
// ZLK_AppendKept turns into false. The descriptor owns the list until ZLK_FreeKept deletes it.
ZLK_KeptElements* ZLK_Kept(PictureDescriptor* descriptor)
{
    if (!descriptor) return nullptr;
    if (!descriptor->kept) descriptor->kept = new (std::nothrow) ZLK_KeptElements;
    return descriptor->kept;
}

void ZLK_FreeKept(PictureDescriptor* descriptor)
{
    if (!descriptor) return;
    delete descriptor->kept;
    // Clearing the pointer makes a second call harmless and lets ZLK_Kept start a new list later.
    descriptor->kept = nullptr;
}

const char* ZLK_KeptKeyword(const ZLK_KeptElement& element)
{
    // The number can be -1 for an element of no known number, so it is checked before it indexes
    // the table.
    if (element.element >= 0 && element.element < CGM_ELEMENT_COUNT) return CgmElementTable[element.element].keyword;
    return "unknown element";
}

bool ZLK_KeptHoldsVdc(const ZLK_KeptElement& element)
{
    switch (element.element) {
    // Delimiters, indexes, names, enumerations, reals and colours only.
    case CGM_ELEM_BEGSEG: case CGM_ELEM_ENDSEG: case CGM_ELEM_BEGFIGURE: case CGM_ELEM_ENDFIGURE:
    case CGM_ELEM_BEGPROTREGION: case CGM_ELEM_ENDPROTREGION: case CGM_ELEM_BEGCOMPOLINE:
    case CGM_ELEM_ENDCOMPOLINE: case CGM_ELEM_BEGCOMPOTEXTPATH: case CGM_ELEM_ENDCOMPOTEXTPATH:
    case CGM_ELEM_NEWREGION: case CGM_ELEM_SAVEPRIMCONT: case CGM_ELEM_RESPRIMCONT: case CGM_ELEM_CLIP:
    case CGM_ELEM_LINEINDEX: case CGM_ELEM_MARKERINDEX: case CGM_ELEM_TEXTINDEX: case CGM_ELEM_CHARSETINDEX:
    case CGM_ELEM_ALTCHARSETINDEX: case CGM_ELEM_FILLINDEX: case CGM_ELEM_EDGEINDEX: case CGM_ELEM_ASF:
    case CGM_ELEM_MESSAGE: case CGM_ELEM_LINECLIPMODE: case CGM_ELEM_MARKERCLIPMODE: case CGM_ELEM_EDGECLIPMODE:
    case CGM_ELEM_MITRELIMIT: case CGM_ELEM_PICKID: case CGM_ELEM_LINECAP: case CGM_ELEM_LINEJOIN:
    case CGM_ELEM_LINETYPECONT: case CGM_ELEM_TEXTSCORETYPE: case CGM_ELEM_INTERPINT: case CGM_ELEM_EDGECAP:
    case CGM_ELEM_EDGEJOIN: case CGM_ELEM_EDGETYPECONT: case CGM_ELEM_SYMBOLINDEX: case CGM_ELEM_SYMBOLCOLR:
    case CGM_ELEM_INTSTYLEMODE: case CGM_ELEM_TRANSPCELLCOLR: case CGM_ELEM_GENTEXTPATHMODE:
    case CGM_ELEM_CHARSETLIST: case CGM_ELEM_CHARCODING: case CGM_ELEM_FONTPROP: case CGM_ELEM_NAMEPREC:
    case CGM_ELEM_COLRMODEL: case CGM_ELEM_SEGPRIEXT: case CGM_ELEM_SYMBOLLIST:
        return false;
    case CGM_ELEM_LINEEDGETYPEDEF:
        // Its dash cycle length is a size: a VDC value in absolute line width mode.
        return element.state.lineWidthMode != CGM_SPEC_SCALED;
    // An element number added without a case above lands here and counts as holding coordinates.
    default:
        return true;
    }
}

// VDC values of a record through the move: pairs as points, other counts as lengths.
static void _ZLK_MoveRecord(ZLK_KeptRecord* r, float scale, float ox, float oy)
{
    // Members go first, whatever this record's own group, because a record of another group can
    // still nest VDC values.
    for (ZLK_KeptRecord& m : r->members) _ZLK_MoveRecord(&m, scale, ox, oy);
    if (r->group != CGM_SDR_VDCS) return;
    // With scale 2, ox 10 and oy 5, the values 3, 4 become 16, 13, while a lone 3 becomes 6.
    const bool pairs = r->numbers.size() % 2 == 0;
    for (size_t i = 0; i < r->numbers.size(); ++i)
        r->numbers[i] = r->numbers[i] * scale + (pairs ? (i % 2 ? oy : ox) : 0.0f);
}

bool ZLK_AppendKept(PictureDescriptor* to, PictureDescriptor* from, int32_t offset, float scale, float ox, float oy)
{
    // Tested before ZLK_Kept, so that an empty source succeeds without making a list in the
    // destination.
    if (!from || !from->kept || from->kept->elements.empty()) return true;
    ZLK_KeptElements* list = ZLK_Kept(to);
    if (!list) return false;
    const bool move = scale != 1.0f || ox != 0.0f || oy != 0.0f;
    try {
        // Each element is copied by value, so the source stays unmoved. The two descriptors must
        // not share a list, since appending could invalidate this iteration.
        for (ZLK_KeptElement element : from->kept->elements) {
            // An anchor of 3 with an offset of 10 becomes 13.
            element.anchor += offset;
            if (move) {
                for (size_t i = 0; i < element.points.size(); ++i)
                    element.points[i] = element.points[i] * scale + (i % 2 ? oy : ox);
                _ZLK_MoveRecord(&element.record, scale, ox, oy);
            }
            list->elements.push_back(std::move(element));
        }
    } catch (const std::bad_alloc&) {
        // Elements appended before the failure stay in the destination.
        return false;
    }
    return true;
}
