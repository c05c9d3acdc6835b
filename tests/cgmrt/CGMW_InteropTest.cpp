// The sample drawing used to check, by hand, that an outside CGM reader takes what this writer
// produces (see tests/data/cgmw/README.md). The test writes it in both encodings into the folder
// named by CGMW_INTEROP_DIR and is skipped when that is not set; CI never sets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cgmrt/CGMW_Writer.h"

namespace {

// Builds a point with integer coordinates, the form the writer takes as long as no VDC type
// element has chosen otherwise. The sample writes none.
CgmPoint P(int32_t x, int32_t y) {
    CgmPoint p{};
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

// Builds a direct colour. The writer refuses these in a file whose colour mode is indexed, the
// default, so COLRMODE 1 has to be written before the first of them is used.
CgmColour Rgb(int32_t r, int32_t g, int32_t b) {
    CgmColour c{};
    c.direct = 1;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// A white page 1600 × 900 with a red diagonal, a blue filled rectangle with a black edge, a
// green circle, a yellow polygon and a black text along the bottom.
int WriteSample(const std::string& path, int encoding) {
    // Starting afresh abandons files left open by an earlier run, so the two encodings do not
    // affect each other. Opening a file does not select it, and the element calls work on the
    // selected one.
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(path.c_str(), encoding);
    if (slot < 0 || CGMW_Select(slot) != 0) return 1;
    const int32_t elements[] = {CGM_ELEM_DRAWINGSET};
    const CgmElementList list{1, elements};
    const char* fonts[] = {"Helvetica"};
    const CgmStringList fontList{1, fonts};
    const CgmPoint extent[2] = {P(0, 0), P(1600, 900)};
    const CgmColour white = Rgb(255, 255, 255);
    const CgmColour red = Rgb(255, 0, 0);
    const CgmColour blue = Rgb(0, 0, 255);
    const CgmColour green = Rgb(0, 160, 0);
    const CgmColour yellow = Rgb(240, 200, 0);
    const CgmColour black = Rgb(0, 0, 0);
    CgmWidthParams width{1, 1, {}};
    width.value.real = 4.0;
    const CgmPoint diagonal[2] = {P(50, 50), P(1550, 850)};
    const CgmPointList line{2, 0, diagonal};
    const CgmPoint box[2] = {P(100, 500), P(450, 800)};
    const CgmCircleParams circle{P(800, 300), {}};
    const CgmPoint star[5] = {P(1150, 150), P(1400, 150), P(1400, 400), P(1275, 480), P(1150, 400)};
    const CgmPointList polygon{5, 0, star};
    CgmVdcValue height{};
    height.integer = 40;
    CgmRestrTextParams text{{}, {}, P(650, 60), 1, "Karvelin writer"};
    text.width.integer = 400;
    text.height.integer = 50;
    // The copy is the circle that gets drawn; the first one has no radius yet. With centre (800,
    // 300) and radius 150 it spans 650 to 950 across and 150 to 450 up, inside the page.
    CgmCircleParams round = circle;
    round.radius.integer = 150;

    // The chain stops at the first refused element. Its order is part of the format: metafile
    // description, picture description, then the body between BEGPICBODY and ENDPIC. Attributes
    // hold until changed, so each colour comes before its shape, and the edge is switched on for
    // the rectangle and off again before the circle.
    const bool ok =
        CGMW_StringElement(CGM_ELEM_BEGMF, "writer interop sample") == 0 && CGMW_IntegerElement(CGM_ELEM_MFVERSION, 1) == 0 &&
        CGMW_StringElement(CGM_ELEM_MFDESC, "written by the CGM writer") == 0 && CGMW_MfElemList(&list) == 0 &&
        CGMW_FontList(&fontList) == 0 && CGMW_StringElement(CGM_ELEM_BEGPIC, "sample") == 0 &&
        CGMW_ModeElement(CGM_ELEM_COLRMODE, 1) == 0 && CGMW_ModeElement(CGM_ELEM_LINEWIDTHMODE, 1) == 0 &&
        CGMW_VdcRectangle(CGM_ELEM_VDCEXT, extent) == 0 && CGMW_ColourElement(CGM_ELEM_BACKCOLR, &white) == 0 &&
        CGMW_NoParamElement(CGM_ELEM_BEGPICBODY) == 0 &&
        CGMW_ColourElement(CGM_ELEM_LINECOLR, &red) == 0 && CGMW_WidthElement(CGM_ELEM_LINEWIDTH, &width) == 0 &&
        CGMW_PointList(CGM_ELEM_LINE, &line) == 0 && CGMW_IntStyle(1) == 0 &&
        CGMW_ColourElement(CGM_ELEM_FILLCOLR, &blue) == 0 && CGMW_OnOffElement(CGM_ELEM_EDGEVIS, 1) == 0 &&
        CGMW_ColourElement(CGM_ELEM_EDGECOLR, &black) == 0 && CGMW_VdcRectangle(CGM_ELEM_RECT, box) == 0 &&
        CGMW_OnOffElement(CGM_ELEM_EDGEVIS, 0) == 0 && CGMW_ColourElement(CGM_ELEM_FILLCOLR, &green) == 0 &&
        CGMW_Circle(&round) == 0 && CGMW_ColourElement(CGM_ELEM_FILLCOLR, &yellow) == 0 &&
        CGMW_PointList(CGM_ELEM_POLYGON, &polygon) == 0 && CGMW_ColourElement(CGM_ELEM_TEXTCOLR, &black) == 0 &&
        CGMW_CharHeight(height) == 0 && CGMW_RestrText(&text) == 0 && CGMW_NoParamElement(CGM_ELEM_ENDPIC) == 0 &&
        CGMW_NoParamElement(CGM_ELEM_ENDMF) == 0;
    // The file is closed even after a refused element, which releases the slot. Both results
    // count, because a write error may not show until the closing.
    const int closed = CGMW_Close(slot);
    CGMW_CloseAll();
    return ok && closed == 0 ? 0 : 1;
}

TEST(CgmwInterop, WritesTheSampleDrawingWhenAsked) {
    const char* folder = std::getenv("CGMW_INTEROP_DIR");
    // An empty variable counts as not set; otherwise the samples would be written to the root
    // folder.
    if (folder == nullptr || folder[0] == '\0') GTEST_SKIP() << "CGMW_INTEROP_DIR not set";
    // The folder must already exist, since the writer does not create it and opening would fail.
    EXPECT_EQ(WriteSample(std::string(folder) + "/sample_binary.cgm", CGM_ENCODING_BINARY), 0);
    EXPECT_EQ(WriteSample(std::string(folder) + "/sample_clear.cgm", CGM_ENCODING_CLEAR_TEXT), 0);
}

} // namespace
