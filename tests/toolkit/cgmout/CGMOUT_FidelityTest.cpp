// Saving a drawing read from another producer and reading the save back changes no picture: EMPTY
// polygons stay closed areas with their edge flags, short arcs stay short, and restricted text is
// fitted to its box as its restricted text type says; what the load passed over is written back
// where it stood, or told as left out (tests/data/save, written by hand).
#include <cmath>
#include <string>

#include "CGMOUT_TestSupport.h"
#include "did/didw/DIDW_Region.h"
#include "did/draw/DID_Region.h"
#include "did/draw/FNT_Font.h"
#include "toolkit/ZI_Pick.h"
#include "toolkit/kernel/ZLK_Kept.h"
#include "toolkit/kernel/ZLK_Kernel.h"
#include "toolkit/kernel/ZLK_Picture.h"

namespace cgmouttest {
namespace {

std::string Fixture(const char* name) { return std::string(KARVELIN_TEST_DATA) + "/save/" + name; }

class FidelityTest : public WriterTest {
protected:
    ZI_Sheet* Load(const std::string& path)
    {
        ZI_Sheet* sheet = NewSheet(ZI_SHEET_OVERLAY);
        EXPECT_EQ(ZLK_LoadFile(sheet, path.c_str(), nullptr, nullptr), 0) << path;
        return sheet;
    }
    std::string SaveAs(ZI_Sheet* sheet, int binary)
    {
        const std::string path = folder.File(binary ? "saved.cgm" : "saved.txt");
        const CgmSaveOptions options{0, 4, binary};
        EXPECT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, ZI_GetState()->fontRegistry, 0), 0)
            << "writer error " << CGMW_GetError();
        return path;
    }
};

TEST_F(FidelityTest, EmptyPolygonsAreSavedAsClosedAreasWithTheirEdgeFlags)
{
    ZI_Sheet* original = Load(Fixture("empty_polygons.cgm"));
    ASSERT_EQ(original->objects.count, 2);
    const PolylineData& set = original->objects.last->data.polyline;
    ASSERT_EQ(set.kind, 3);
    const std::vector<int32_t> flags(set.edgeFlags, set.edgeFlags + set.count);
    for (int binary : {1, 0}) {
        SCOPED_TRACE(binary);
        const std::string path = SaveAs(original, binary);
        const Recording r = Read(path);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.Of(CGM_ELEM_LINE).size(), 0u);
        EXPECT_EQ(r.Of(CGM_ELEM_POLYGON).size(), 1u);
        EXPECT_EQ(r.Of(CGM_ELEM_POLYGONSET).size(), 1u);

        ZI_Sheet* again = Load(path);
        ASSERT_EQ(again->objects.count, 2);
        const PolylineData& box = again->objects.first->data.polyline;
        EXPECT_EQ(box.kind, 2);  // drawn with its closing edge
        EXPECT_EQ(box.count, 4);
        EXPECT_EQ(box.fill.edgeVisible, 1);
        const PolylineData& back = again->objects.last->data.polyline;
        ASSERT_EQ(back.kind, 3);
        ASSERT_TRUE(back.edgeFlags);
        EXPECT_EQ(std::vector<int32_t>(back.edgeFlags, back.edgeFlags + back.count), flags);
    }
}

// The direction of a start or end vector, in degrees.
double Direction(const DidPoint& point, const DidPoint& centre)
{
    return std::atan2(point.y - centre.y, point.x - centre.x) * 180.0 / M_PI;
}

TEST_F(FidelityTest, ShortArcsStayShortInBothArcForms)
{
    ZI_Sheet* original = Load(Fixture("short_arcs.cgm"));
    ASSERT_EQ(original->objects.count, 2);
    for (int binary : {1, 0}) {
        for (int vdcType : {0, 1}) {
            SCOPED_TRACE(std::to_string(binary) + " vdc " + std::to_string(vdcType));
            original->pictureDescriptor->vdcType = vdcType;
            ZI_Sheet* again = Load(SaveAs(original, binary));
            ASSERT_EQ(again->objects.count, 2);
            const ZI_Object* before = original->objects.first;
            for (const ZI_Object* after = again->objects.first; after; after = after->next, before = before->next) {
                const ArcGeometry& a = before->data.arc.geometry;
                const ArcGeometry& b = after->data.arc.geometry;
                ASSERT_EQ(after->type, ZI_TYPE_ARC);
                // Still a short arc: its ends apart, where they were, not the whole curve.
                EXPECT_FALSE(b.start.x == b.end.x && b.start.y == b.end.y);
                const DidPoint ca{a.centre.x, a.centre.y, 0}, cb{b.centre.x, b.centre.y, 0};
                const double span = Direction(b.end, cb) - Direction(b.start, cb);
                EXPECT_GT(span, 0.0);
                EXPECT_LT(span, 0.1);
                EXPECT_NEAR(Direction(b.start, cb), Direction(a.start, ca), 0.01);
            }
        }
    }
}

// The height of the built-in font's "T" in character heights.
float CapHeight(const TextAttributes& text)
{
    const FontRecord* font = FNT_GetFont(text.fontEntry);
    return font ? font->cells[uint8_t('T')].height : 0.0f;
}

bool Hits(ZI_Object* object, float x, float y)
{
    const DidMatrix identity{1, 0, 0, 1, 0, 0};
    const DidRect rect{x - 1, y - 1, x + 1, y + 1};
    return ZI_HitTestObject(object, &identity, &rect, &rect, 1, 0, nullptr) == ZI_HIT;
}

TEST_F(FidelityTest, BoxedCapTextFillsItsBoxFromBaseLineToCapLine)
{
    ZI_Sheet* sheet = Load(Fixture("boxed_cap.cgm"));
    ASSERT_EQ(sheet->objects.count, 3);
    ZI_Object* boxed = sheet->objects.first->next;
    ZI_Object* basic = boxed->next;
    ASSERT_EQ(boxed->type, ZI_TYPE_TEXT);
    const TextData& t = boxed->data.text;
    const float h = t.attributes.characterHeight;
    // Base line to cap line is the box's height; the strokes of "HHH" span its width.
    EXPECT_NEAR(h * CapHeight(t.attributes), 1000.0f, 1.0f);
    EXPECT_NEAR(t.extent.y1, 500.0f, 0.02f * h);
    EXPECT_NEAR(t.extent.y2, 1500.0f, 0.02f * h);
    EXPECT_GE(t.extent.x1, 500.0f - 0.02f * h);
    EXPECT_LE(t.extent.x2, 3500.0f + 0.02f * h);
    EXPECT_GT(t.extent.x2, 3300.0f);
    // Picking follows the drawn box: near the top of the box only the boxed-cap text is there.
    const RegionFunctionTable saved = RGN_Table();
    RGN_InitTable();
    EXPECT_TRUE(Hits(boxed, 2000, 1450));
    EXPECT_FALSE(Hits(basic, 2000, 1450));
    RGN_Table() = saved;
    // Basic text keeps the whole body of the font inside the box.
    const TextData& b = basic->data.text;
    EXPECT_LT(b.extent.y2, 1500.0f);
    EXPECT_GT(b.extent.y2, 1000.0f);

    // Saved and read back, the text is drawn at the same size.
    for (int binary : {1, 0}) {
        SCOPED_TRACE(binary);
        ZI_Sheet* again = Load(SaveAs(sheet, binary));
        ASSERT_EQ(again->objects.count, 3);
        const TextData& back = again->objects.first->next->data.text;
        EXPECT_NEAR(back.attributes.characterHeight, h, 0.01f * h);
        EXPECT_NEAR(back.extent.y2 - back.extent.y1, t.extent.y2 - t.extent.y1, 0.02f * h);
        EXPECT_NEAR(back.extent.x2 - back.extent.x1, t.extent.x2 - t.extent.x1, 0.02f * h);
    }
}


// What a sheet kept, one word per element: the kept kind with its element's keyword.
std::vector<std::string> Kept(ZI_Sheet* sheet)
{
    std::vector<std::string> words;
    const ZLK_KeptElements* kept = sheet->pictureDescriptor ? sheet->pictureDescriptor->kept : nullptr;
    for (size_t i = 0; kept && i < kept->elements.size(); ++i) {
        const ZLK_KeptElement& e = kept->elements[i];
        std::string word = ZLK_KeptKeyword(e);
        if (e.kind == ZLK_KEPT_BEGAPS) word += " " + e.type;
        if (e.kind == ZLK_KEPT_APSATTR) word += " " + e.type;
        words.push_back(word + "@" + std::to_string(e.anchor));
    }
    return words;
}

const std::vector<std::string> kKept = {
    "LINEEDGETYPEDEF@0", "BEGAPS grobject@0", "APSATTR name@0", "APSATTR region@0", "BEGAPSBODY@0",
    "ENDAPS@1",          "BEGFIGURE@1",       "POLYBEZIER@1",   "ENDFIGURE@1"};

const ZLK_KeptElement* KeptOf(ZI_Sheet* sheet, ZLK_KeptKind kind, const char* type = nullptr)
{
    for (const ZLK_KeptElement& e : sheet->pictureDescriptor->kept->elements)
        if (e.kind == kind && (!type || e.type == type)) return &e;
    return nullptr;
}

TEST_F(FidelityTest, WhatTheLoadPassedOverIsWrittenBackWhereItStood)
{
    for (const char* fixture : {"kept_elements.cgm", "kept_elements_clear.cgm"}) {
        SCOPED_TRACE(fixture);
        const int binary = std::string(fixture).find("clear") == std::string::npos;
        ZI_Sheet* original = Load(Fixture(fixture));
        ASSERT_EQ(original->objects.count, 2);  // the structure's line and the last line
        ASSERT_EQ(Kept(original), kKept);
        // What changes the picture is told as passed over, though it is kept.
        EXPECT_EQ(ZLK_SkippedDrawingElements(CGM_ELEM_POLYBEZIER), 1u);
        EXPECT_EQ(ZLK_SkippedDrawingElements(CGM_ELEM_LINEEDGETYPEDEF), 1u);
        EXPECT_EQ(ZLK_SkippedDrawingElements(CGM_ELEM_BEGFIGURE), 1u);
        EXPECT_EQ(ZLK_SkippedDrawingElements(CGM_ELEM_ENDFIGURE), 0u);
        const CgmSaveOptions same{0, 4, binary};
        std::string summary;
        // In binary the type definition's integers and real would be written in the save's own
        // precisions: its bytes cannot be copied, and the save says so.
        EXPECT_EQ(CGMOUT_LeftOut(original, &same, &summary), binary);
        EXPECT_EQ(summary, binary ? "1 LINEEDGETYPEDEF element" : "");
        std::vector<std::string> written = kKept;
        if (binary) written.erase(written.begin());

        const std::string path = SaveAs(original, binary);
        const Recording r = Read(path);
        ASSERT_TRUE(r.ok);
        // The structure holds its line; the curve stands before the last line.
        int begin = -1;
        for (int i = r.Find(CGM_ELEM_BEGAPS); i >= 0 && begin < 0; i = r.Find(CGM_ELEM_BEGAPS, i + 1))
            if (r.elements[i].strings == std::vector<std::string>{"grobject"}) begin = i;
        ASSERT_GE(begin, 0);
        EXPECT_EQ(r.elements[begin].text, "obj1");
        const int firstLine = r.Find(CGM_ELEM_LINE);
        EXPECT_LT(r.Find(CGM_ELEM_BEGAPSBODY, begin), firstLine);
        EXPECT_GT(r.Find(CGM_ELEM_ENDAPS, begin), firstLine);
        const int curve = r.Find(CGM_ELEM_POLYBEZIER);
        EXPECT_GT(curve, r.Find(CGM_ELEM_ENDAPS, begin));
        EXPECT_LT(curve, r.Find(CGM_ELEM_LINE, firstLine + 1));

        ZI_Sheet* again = Load(path);
        EXPECT_EQ(again->objects.count, 2);
        EXPECT_EQ(Kept(again), written);
        // Coordinates come back in the drawing's units, through the save's own VDC scale.
        const ZLK_KeptElement* before = KeptOf(original, ZLK_KEPT_APSATTR, "region");
        const ZLK_KeptElement* after = KeptOf(again, ZLK_KEPT_APSATTR, "region");
        ASSERT_TRUE(before && after);
        ASSERT_EQ(after->record.members.size(), 2u);
        ASSERT_EQ(after->record.members[1].numbers.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(after->record.members[1].numbers[i], before->record.members[1].numbers[i], 0.1);
        const ZLK_KeptElement* bezier = KeptOf(again, ZLK_KEPT_POLYBEZIER);
        ASSERT_TRUE(bezier);
        ASSERT_EQ(bezier->points.size(), 8u);
        EXPECT_NEAR(bezier->points[2], 200.0, 0.1);
        EXPECT_NEAR(bezier->points[3], 600.0, 0.1);
        EXPECT_EQ(bezier->continuity, 1);

        // Saved in the other encoding the bytes of the elements passed over cannot go: the save
        // tells them by kind and count. The structure and the curve go in either.
        const CgmSaveOptions other{0, 4, binary ? 0 : 1};
        EXPECT_EQ(CGMOUT_LeftOut(original, &other, &summary), 3);
        EXPECT_EQ(summary, "1 BEGFIGURE element, 1 ENDFIGURE element, 1 LINEEDGETYPEDEF element");
        // Version 1 has no application structures.
        const CgmSaveOptions v1{0, 1, binary};
        EXPECT_EQ(CGMOUT_LeftOut(original, &v1, &summary), 1 + binary);
        EXPECT_EQ(summary, std::string(binary ? "1 LINEEDGETYPEDEF element, " : "") +
                               "1 application structure of type \"grobject\"");
    }
}

}  // namespace
}  // namespace cgmouttest
