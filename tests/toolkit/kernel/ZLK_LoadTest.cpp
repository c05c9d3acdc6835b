// Loading metafiles into sheets: real files written by other programs, pictures and the metafile
// defaults, the VDC orientation, composite files picture by picture, and the picture inquiry.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ZLK_TestSupport.h"
#include "did/draw/DID_ColorTable.h"

using namespace zlk_test;

namespace {

using LoadTest = Kernel;

// Element counts of a fixture, as its .counts file lists them.
std::map<std::string, int> Counts(const std::string& path)
{
    std::map<std::string, int> counts;
    std::ifstream in(path + ".counts");
    std::string name;
    int n = 0;
    while (in >> name >> n) counts[name] = n;
    return counts;
}

// Every real fixture loads to its end, one object per drawable element.
TEST_F(LoadTest, RealFixturesLoadToTheirEndWithOneObjectPerPrimitive)
{
    const char* files[] = {"pu_lines_binary.cgm", "pu_lines_clear_text.cgm", "pu_fill_binary.cgm",
                           "pu_fill_clear_text.cgm", "pu_long_clear_text.cgm", "gp_plot_binary.cgm"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string path = std::string(KARVELIN_TEST_DATA) + "/cgm/" + file;
        std::map<std::string, int> c = Counts(path);
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0);
        const int lines = c["LINE"] + c["DISJTLINE"] + c["POLYGON"] + c["RECT"] + c["POLYGONSET"];
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_POLYLINE), lines);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_POLYMARKER), c["MARKER"]);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_TEXT), c["TEXT"] + c["RESTRTEXT"]);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_ARC),
                  c["CIRCLE"] + c["ELLIPSE"] + c["ARCCTR"] + c["ARC3PT"] + c["ELLIPARC"] + c["ARCCTRCLOSE"]);
        EXPECT_EQ(sheet->objects.count, lines + c["MARKER"] + c["TEXT"] + c["RESTRTEXT"] + c["CIRCLE"] +
                                            c["ELLIPSE"] + c["ARCCTR"] + c["ARC3PT"] + c["ELLIPARC"] +
                                            c["ARCCTRCLOSE"] + c["CELLARRAY"]);
    }
}

// The sample files of the shared corpus load to their end with one object per primitive (the
// element counts come from tests/data/cgm/count_elements.py run on the files where they lie).
TEST_F(LoadTest, CorpusFilesLoadToTheirEnd)
{
    const std::filesystem::path folder = std::filesystem::path(KARVELIN_CORPUS) / "cgm";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no corpus";
    struct Expected {
        const char* file;
        int polylines, markers, texts, arcs, cells;
    } files[] = {{"techdraw.cgm", 1213 + 89, 0, 47, 0, 0}, {"allelm01.cgm", 5, 1, 6, 8, 1}};
    for (const Expected& e : files) {
        const std::filesystem::path path = folder / e.file;
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(e.file);
        ZI_Sheet* sheet = NewSheet();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Load(path.string(), sheet), 0) << "reader error " << RTI_GetError();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_POLYLINE), e.polylines);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_POLYMARKER), e.markers);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_TEXT), e.texts);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_ARC), e.arcs);
        EXPECT_EQ(Count(sheet->objects, ZI_TYPE_CELL_ARRAY), e.cells);
    }
    // Any further sample file loads to its end.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".cgm") continue;
        ZI_Sheet* sheet = NewSheet();
        EXPECT_EQ(Load(entry.path().string(), sheet), 0) << entry.path();
    }
}

TEST_F(LoadTest, MissingAndCharacterEncodedFilesFailAndLeaveAFreshDescriptor)
{
    EXPECT_EQ(Load(File("absent.cgm")), 1);
    ASSERT_NE(sheet_->pictureDescriptor, nullptr);
    EXPECT_EQ(sheet_->pictureDescriptor->maximumColorIndex, 63);
    // The character encoding starts with the BEGMF opcode byte 0x30 0x20.
    const std::string path = File("character.cgm");
    std::ofstream(path, std::ios::binary) << std::string("\x30\x20\x05hello\x30\x21", 10);
    EXPECT_EQ(Load(path), 1);
    EXPECT_EQ(sheet_->objects.count, 0);
    ASSERT_NE(sheet_->pictureDescriptor, nullptr);
    EXPECT_EQ(sheet_->pictureDescriptor->colorTableCapacity, 64);
}

// Defaults of a fresh descriptor and its colour table.
TEST_F(LoadTest, DefaultColourTableCyclesSevenColours)
{
    ASSERT_EQ(ZLK_NewPictureDescriptor(sheet_), 1);
    const PictureDescriptor* d = sheet_->pictureDescriptor;
    ASSERT_EQ(d->colorTableCapacity, 64);
    EXPECT_EQ(d->colorTable[0].red, 255);
    EXPECT_EQ(d->colorTable[0].blue, 255);
    EXPECT_EQ(d->colorTable[9].red, 255);  // 9 mod 7 = 2, red
    EXPECT_EQ(d->colorTable[9].green, 0);
    EXPECT_EQ(d->colorTable[63].red, 255);  // 63 mod 7 = 0, yellow
    EXPECT_EQ(d->colorTable[63].green, 255);
    EXPECT_EQ(d->colorTable[63].blue, 0);
    EXPECT_EQ(std::string(d->fontList[0]), "SWISS");
    ASSERT_NE(d->backgroundColor, nullptr);
    EXPECT_TRUE(DID_CompareColorRGB(d->backgroundColor, 255, 255, 255));
    EXPECT_TRUE(DID_CompareColorRGB(d->lineColor, 0, 0, 0));
}

// Two pictures in one sheet: the second starts again from the metafile defaults.
TEST_F(LoadTest, AttributesOfThePictureOneDoNotReachPictureTwo)
{
    for (int encoding : {B, T}) {
        SCOPED_TRACE(encoding);
        const std::string path = Write("two.cgm", encoding, [] {
            return Begin() || Picture("one") || Colour(CGM_ELEM_LINECOLR, Index(2)) ||
                   Line({P(0, 0), P(100, 100)}) || EndPicture() || Picture("two") || Line({P(0, 0), P(50, 10)}) ||
                   EndPicture() || End();
        });
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0);
        ASSERT_EQ(sheet->objects.count, 2);
        const ColorEntry* first = sheet->objects.first->data.polyline.line.lineColor;
        const ColorEntry* second = sheet->objects.last->data.polyline.line.lineColor;
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(DID_CompareColorRGB(first, 255, 0, 0));
        EXPECT_TRUE(DID_CompareColorRGB(second, 0, 0, 0));
    }
}

// Widths given inside the metafile defaults do not survive the picture body; those of the
// picture descriptor do.
TEST_F(LoadTest, WidthsOfTheMetafileDefaultsAreReplacedAtThePictureBody)
{
    struct Case {
        int mode;
        bool inDefaults;
        float expected;
    } cases[] = {{1, true, 1.0f}, {0, true, 0.001f * 32767.0f}, {1, false, 5.0f}};
    for (const Case& c : cases) {
        for (int encoding : {B, T}) {
            SCOPED_TRACE(testing::Message() << c.mode << c.inDefaults << encoding);
            const std::string path = Write("w.cgm", encoding, [&]() -> int {
                const auto width = [&]() -> int {
                    return Width(CGM_ELEM_LINEWIDTH, c.mode, c.mode == 1 ? 1 : 0, c.mode == 1 ? R(5.0) : I(5));
                };
                if (Begin()) return 1;
                if (c.inDefaults && (CGMW_BegMfDefaults() || CGMW_ModeElement(CGM_ELEM_LINEWIDTHMODE, c.mode) ||
                                     width() || CGMW_EndMfDefaults()))
                    return 1;
                return Picture("p", [&]() -> int {
                           return CGMW_ModeElement(CGM_ELEM_LINEWIDTHMODE, c.mode) || (c.inDefaults ? 0 : width());
                       }) ||
                       EndPicture() || End();
            });
            ZI_Sheet* sheet = NewSheet();
            ASSERT_EQ(Load(path, sheet), 0);
            EXPECT_NEAR(sheet->pictureDescriptor->lineWidth, c.expected, 1e-3);
        }
    }
}

// VDC extent corner orders and the picture-body fix-up.
TEST_F(LoadTest, VdcExtentOrientationAndFixup)
{
    struct Case {
        CgmPoint a, b;
        float matrixA, matrixD;
        float extent[4];
        float characterHeight;
    } cases[] = {
        {P(0, 1000), P(2000, 0), 1, -1, {0, 0, 2000, 0}, 20.0f},
        {P(100, 100), P(1100, 900), 1, 1, {0, 0, 1100, 900}, 11.0f},
        {P(2000, 0), P(0, 1000), -1, 1, {0, 0, 0, 1000}, 10.0f},
    };
    for (const Case& c : cases) {
        const std::string path = Write("o.cgm", B, [&] {
            const CgmPoint corners[2] = {c.a, c.b};
            return Begin() || Picture("p", [&] { return CGMW_VdcRectangle(CGM_ELEM_VDCEXT, corners); }) ||
                   Line({P(10, 10), P(20, 20)}) || EndPicture() || End();
        });
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0);
        const PictureDescriptor* d = sheet->pictureDescriptor;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(d->vdcExtent[i], c.extent[i]) << i;
        EXPECT_FLOAT_EQ(d->characterHeight, c.characterHeight);
        // The polyline's points went through the orientation matrix.
        const DidPoint& p = sheet->objects.first->data.polyline.points[0];
        EXPECT_FLOAT_EQ(p.x, 10.0f * c.matrixA);
        EXPECT_FLOAT_EQ(p.y, 10.0f * c.matrixD);
    }
}

// Scaled markers are sized against the whole drawing: ones read before the drawing has grown,
// inside a hotspot or after one, end with the size the finished sheet gives them.
TEST_F(LoadTest, ScaledMarkersTakeTheFinishedSheetsSize)
{
    const std::string path = Write("m.cgm", B, [&] {
        const CgmPoint corners[2] = {P(0, 0), P(1000, 1000)};
        return Begin() || Picture("p", [&] { return CGMW_VdcRectangle(CGM_ELEM_VDCEXT, corners); }) ||
               Aps("Valve", "Hotspot") || ApsBody() || Line({P(100, 100)}, CGM_ELEM_MARKER) || EndAps() ||
               Line({P(200, 300)}, CGM_ELEM_MARKER) || Line({P(0, 0), P(20000, 10000)}) || EndPicture() || End();
    });
    ZI_Sheet* sheet = NewSheet();
    ASSERT_EQ(Load(path, sheet), 0);
    ASSERT_EQ(sheet->objects.count, 3);
    ZI_Object* hotspot = sheet->objects.first;
    ZI_Object* marker = hotspot->next;
    ASSERT_EQ(hotspot->type, ZI_TYPE_HOTSPOT);
    ASSERT_EQ(marker->type, ZI_TYPE_POLYMARKER);
    const ZI_Object* member = hotspot->data.hotspot.members.first;
    ASSERT_TRUE(member && member->type == ZI_TYPE_POLYMARKER);
    // Size 1 of the scaled mode reaches half a hundredth of the larger side, here 20000 and the
    // line's half width.
    const float reach = 0.5f * 20000.0f * 0.01f;
    struct Expect {
        const DidRect& box;
        float x, y;
    } expects[] = {{member->data.polymarker->extent, 100, 100}, {marker->data.polymarker->extent, 200, 300}};
    for (const Expect& e : expects) {
        EXPECT_NEAR(e.box.x1, e.x - reach, 0.01f);
        EXPECT_NEAR(e.box.y1, e.y - reach, 0.01f);
        EXPECT_NEAR(e.box.x2, e.x + reach, 0.01f);
        EXPECT_NEAR(e.box.y2, e.y + reach, 0.01f);
    }
    EXPECT_NEAR(hotspot->data.hotspot.extent.x1, 100 - reach, 0.01f);
}

TEST_F(LoadTest, RealVdcWithoutExtentGetsTheUnitSquare)
{
    const std::string path = Write("r.cgm", T, [] {
        return Begin() || CGMW_VdcType(1) ||
               Picture("p", [] { return CGMW_ModeElement(CGM_ELEM_LINEWIDTHMODE, 0); }) || EndPicture() || End();
    });
    ASSERT_EQ(Load(path), 0);
    const PictureDescriptor* d = sheet_->pictureDescriptor;
    EXPECT_EQ(d->vdcType, 1);
    EXPECT_FLOAT_EQ(d->vdcExtent[2], 1.0f);
    EXPECT_FLOAT_EQ(d->vdcExtent[3], 1.0f);
    EXPECT_NEAR(d->characterHeight, 0.01f, 1e-6);
    EXPECT_NEAR(d->lineWidth, 0.001f, 1e-6);
}

TEST_F(LoadTest, VdcTypeInsideTheMetafileDefaultsStopsTheLoad)
{
    const std::string path = Write("d.cgm", T, [] {
        return Begin() || CGMW_BegMfDefaults() || CGMW_VdcType(1) || CGMW_EndMfDefaults() || Picture() ||
               EndPicture() || End();
    });
    EXPECT_EQ(Load(path), 1);
}

TEST(PictureName, SplitsNameAndLayer)
{
    struct Case {
        const char* text;
        int answer;
        int32_t layer;
        const char* name;
    } cases[] = {{"Plan A:type:redline", 0, 2, "Plan A"}, {"Plan A:type:Redline", 1, 4, "Plan A"},
                 {"Plan A", 1, 4, ""},                     {"b:type:base", 0, 0, "b"},
                 {"h:type:hotspot", 0, 3, "h"},            {"x:type:overlay:type:base", 1, 4, "x"}};
    for (const Case& c : cases) {
        int32_t layer = -1;
        std::string name = "old";
        EXPECT_EQ(ZLK_SplitPictureName(c.text, &layer, &name), c.answer) << c.text;
        EXPECT_EQ(layer, c.layer) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
    }
}

TEST_F(LoadTest, InquiryAnswersTheFirstPicture)
{
    const std::string none = Write("none.cgm", B, [] { return Begin() || End(); });
    int32_t layer = -1;
    std::string name = "x";
    EXPECT_EQ(ZLK_InquireFirstPicture(none.c_str(), &layer, &name), 0);
    EXPECT_EQ(layer, 4);
    EXPECT_EQ(name, "");
    const std::string two = Write("two.cgm", T, [] {
        return Begin() || Picture("Ground floor:type:overlay") || EndPicture() || Picture("b:type:base") ||
               EndPicture() || End();
    });
    EXPECT_EQ(ZI_InquireFirstPicture(two.c_str(), &layer, &name), ZI_OK);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(name, "Ground floor");
    EXPECT_EQ(ZI_InquireFirstPicture(File("absent.cgm").c_str(), &layer, &name), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_CGM);
}

// A pattern index that a picture read into one sheet defined does not reach the next picture
// when that goes into another sheet: the entry belongs to the first sheet's pattern table, and an
// object of the second sheet holding it would be left pointing into a table freed with the first.
TEST_F(LoadTest, CompositePatternIndexesStayWithTheirSheet)
{
    for (int encoding : {B, T}) {
        SCOPED_TRACE(encoding);
        const std::string path = Write("pat.cgm", encoding, [] {
            uint8_t cells[4] = {1, 0, 0, 1};
            CgmPatTableParams p{0, 5, 2, 2, 8, 4, cells};
            return Begin() || Picture("A:type:base") || CGMW_PatTable(&p) ||
                   CGMW_IntegerElement(CGM_ELEM_PATINDEX, 5) || CGMW_IntStyle(2) ||
                   Line({P(0, 0), P(10, 0), P(10, 10)}, CGM_ELEM_POLYGON) || EndPicture() ||
                   Picture("B:type:overlay") || CGMW_IntegerElement(CGM_ELEM_PATINDEX, 5) || CGMW_IntStyle(2) ||
                   Line({P(0, 0), P(10, 0), P(10, 10)}, CGM_ELEM_POLYGON) || EndPicture() || End();
        });
        ZI_Sheet* sheets[2] = {NewSheet(), NewSheet()};
        ASSERT_EQ(ZI_OpenComposite(path.c_str(), sheets[0], nullptr, nullptr), ZI_OK);
        int32_t layer = -1;
        std::string name;
        ASSERT_EQ(ZI_LoadNextPicture(path.c_str(), sheets[0], nullptr, nullptr, &layer, &name), ZI_OK);
        ASSERT_EQ(ZI_LoadNextPicture(path.c_str(), sheets[1], nullptr, nullptr, &layer, &name), ZI_OK);
        ASSERT_NE(sheets[0]->objects.first, nullptr);
        ASSERT_NE(sheets[1]->objects.first, nullptr);
        EXPECT_NE(sheets[0]->objects.first->data.polyline.fill.pattern, nullptr);
        const PatternEntry* pattern = sheets[1]->objects.first->data.polyline.fill.pattern;
        if (pattern) {
            PatternEntry* own = nullptr;
            EXPECT_TRUE(pattern->name && DID_FindPatternByName(sheets[1]->patternTable, pattern->name, &own) &&
                        own == pattern);
        }
        ZI_CloseComposite();
    }
}

// A composite file of three pictures read picture by picture into three sheets.
TEST_F(LoadTest, CompositeOfThreePictures)
{
    for (int encoding : {B, T}) {
        SCOPED_TRACE(encoding);
        const std::string path = Write("c.cgm", encoding, [] {
            const CgmPoint extent[2] = {P(0, 0), P(1000, 1000)};
            return Begin() || CGMW_VdcType(0) || Picture("Base:type:base", [&] {
                       return CGMW_VdcRectangle(CGM_ELEM_VDCEXT, extent);
                   }) ||
                   Colour(CGM_ELEM_LINECOLR, Index(2)) || Line({P(0, 0), P(10, 10)}) || EndPicture() ||
                   Picture("Marks:type:redline") || Line({P(1, 1), P(2, 2)}) || Line({P(3, 3), P(4, 4)}) ||
                   EndPicture() || Picture("Links:type:hotspot") || Line({P(5, 5), P(6, 6)}) || EndPicture() ||
                   End();
        });
        ZI_Sheet* sheets[3] = {NewSheet(), NewSheet(), NewSheet()};
        ASSERT_EQ(ZI_OpenComposite(path.c_str(), sheets[0], nullptr, nullptr), ZI_OK);
        EXPECT_EQ(ZLK_CompositeOpen(), 1);
        int32_t layer = -1;
        std::string name;
        ASSERT_EQ(ZI_LoadNextPicture(path.c_str(), sheets[0], nullptr, nullptr, &layer, &name), ZI_OK);
        EXPECT_EQ(layer, 2);
        EXPECT_EQ(name, "Marks");
        EXPECT_EQ(sheets[0]->objects.count, 1);
        ASSERT_EQ(ZI_LoadNextPicture(path.c_str(), sheets[1], nullptr, nullptr, &layer, &name), ZI_OK);
        EXPECT_EQ(layer, 3);
        EXPECT_EQ(name, "Links");
        EXPECT_EQ(sheets[1]->objects.count, 2);
        // Picture 2 starts from the defaults: black lines, not picture 1's red.
        const ColorEntry* black = sheets[1]->objects.first->data.polyline.line.lineColor;
        EXPECT_TRUE(DID_CompareColorRGB(black, 0, 0, 0));
        // The colour is the later sheet's own entry, not one of the first sheet's table.
        ColorEntry* own = nullptr;
        ASSERT_TRUE(DID_FindColorByName(sheets[1]->colorTable, black->name, &own));
        EXPECT_EQ(own, black);
        ASSERT_EQ(ZI_LoadNextPicture(path.c_str(), sheets[2], nullptr, nullptr, &layer, &name), ZI_OK);
        EXPECT_EQ(layer, 4);
        EXPECT_EQ(name, "");
        EXPECT_EQ(sheets[2]->objects.count, 1);
        EXPECT_EQ(ZLK_CompositeOpen(), 0);
        EXPECT_TRUE(sheets[2]->flags & ZI_FLAG_LOADED);
    }
}

// A sheet that holds one picture of a file of several, whether the rest was read or not, is
// never written back to that file by a save without a path: the other pictures would be lost.
// A file's only picture and a save to a path given are written as ever.
TEST_F(LoadTest, APictureOfSeveralIsNeverWrittenOverItsFile)
{
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Pictures named without a layer end the runtime's loop after the first; both count here.
    const std::string two = Write("two.cgm", T, [] {
        return Begin() || Picture("a") || Line({P(0, 0), P(1, 1)}) || EndPicture() || Picture("b") ||
               Line({P(2, 2), P(3, 3)}) || EndPicture() || End();
    });
    const std::string one = Write("one.cgm", T, [] {
        return Begin() || Picture("a") || Line({P(0, 0), P(1, 1)}) || EndPicture() || End();
    });
    const CgmSaveOptions options{0, 1, 0};
    int32_t layer = 4;
    std::string name;
    const std::string before = bytes(two);
    ZI_Sheet* part = NewSheet();
    ASSERT_EQ(ZI_OpenComposite(two.c_str(), part, nullptr, nullptr), ZI_OK);
    ASSERT_EQ(ZI_LoadNextPicture(two.c_str(), part, nullptr, nullptr, &layer, &name), ZI_OK);
    EXPECT_TRUE(part->flags & ZI_FLAG_PICTURE_OF_SEVERAL);  // the load stopped at picture b
    ZI_CloseComposite();
    ZI_Sheet* first = NewSheet();
    ZI_Sheet* second = NewSheet();
    ASSERT_EQ(ZI_OpenComposite(two.c_str(), first, nullptr, nullptr), ZI_OK);
    ASSERT_EQ(ZI_LoadNextPicture(two.c_str(), first, nullptr, nullptr, &layer, &name), ZI_OK);
    ASSERT_EQ(ZI_LoadNextPicture(two.c_str(), second, nullptr, nullptr, &layer, &name), ZI_OK);
    EXPECT_EQ(ZLK_CompositeOpen(), 0);
    EXPECT_TRUE(second->flags & ZI_FLAG_PICTURE_OF_SEVERAL);  // the file's last picture
    for (ZI_Sheet* sheet : {part, first, second}) {
        EXPECT_EQ(ZI_SaveSheet(sheet, nullptr, &options), ZI_FAIL);
        EXPECT_EQ(ZI_GetError(), ZI_ERR_PICTURE_OF_SEVERAL);
    }
    EXPECT_EQ(bytes(two), before);
    const std::string elsewhere = File("elsewhere.cgm");
    EXPECT_EQ(ZI_SaveSheet(second, elsewhere.c_str(), &options), ZI_OK);
    EXPECT_TRUE(std::filesystem::exists(elsewhere));

    ZI_Sheet* only = NewSheet();
    ASSERT_EQ(ZI_OpenComposite(one.c_str(), only, nullptr, nullptr), ZI_OK);
    ASSERT_EQ(ZI_LoadNextPicture(one.c_str(), only, nullptr, nullptr, &layer, &name), ZI_OK);
    EXPECT_FALSE(only->flags & ZI_FLAG_PICTURE_OF_SEVERAL);
    std::filesystem::remove(one);
    EXPECT_EQ(ZI_SaveSheet(only, nullptr, &options), ZI_OK);
    EXPECT_TRUE(std::filesystem::exists(one));
}

// The next picture comes from the composite file opened, named by its path: a path naming another
// file loads nothing, leaves the sheet unnamed and unmarked, and the open file goes on from where
// it stood.
TEST_F(LoadTest, TheNextPictureIsReadOnlyUnderTheOpenFilesPath)
{
    const std::string two = Write("two.cgm", T, [] {
        return Begin() || Picture("a:type:base") || Line({P(0, 0), P(1, 1)}) || EndPicture() ||
               Picture("b:type:overlay") || Line({P(2, 2), P(3, 3)}) || EndPicture() || End();
    });
    const std::string other = Write("other.cgm", T, [] {
        return Begin() || Picture("c:type:base") || Line({P(0, 0), P(1, 1)}) || EndPicture() || End();
    });
    ZI_Sheet* sheet = NewSheet();
    ASSERT_EQ(ZI_OpenComposite(two.c_str(), sheet, nullptr, nullptr), ZI_OK);
    EXPECT_STREQ(ZLK_CompositePath(), two.c_str());
    int32_t layer = -1;
    std::string name = "left";
    EXPECT_EQ(ZI_LoadNextPicture(other.c_str(), sheet, nullptr, nullptr, &layer, &name), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_CGM);
    EXPECT_EQ(sheet->objects.count, 0);
    EXPECT_FALSE(sheet->flags & (ZI_FLAG_LOAD_FAILED | ZI_FLAG_LOADED));
    EXPECT_TRUE(sheet->properties.fileName == nullptr || *sheet->properties.fileName == '\0');
    EXPECT_EQ(ZLK_CompositeAtFirstPicture(), 1);

    ASSERT_EQ(ZI_LoadNextPicture(two.c_str(), sheet, nullptr, nullptr, &layer, &name), ZI_OK);
    EXPECT_EQ(sheet->objects.count, 1);
    EXPECT_STREQ(sheet->properties.fileName, two.c_str());
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(name, "b");
    ZI_CloseComposite();
    EXPECT_EQ(ZLK_CompositePath(), nullptr);
}

// Later pictures of a real-VDC, direct-colour composite read their values as the file means.
TEST_F(LoadTest, LaterCompositePicturesGetTheMetafileDescriptor)
{
    const std::string path = Write("rc.cgm", B, [] {
        const int32_t lo[3] = {0, 0, 0};
        const int32_t hi[3] = {65535, 65535, 65535};
        const auto realLine = [] {
            const CgmPoint pts[2] = {CgmPoint{R(0.25), R(0.5)}, CgmPoint{R(0.75), R(1.0)}};
            const CgmPointList list{2, 0, pts};
            return CGMW_PointList(CGM_ELEM_LINE, &list);
        };
        return Begin() || CGMW_VdcType(1) || CGMW_IntegerElement(CGM_ELEM_COLRPREC, 16) || CGMW_ColrValueExt(lo, hi) || Picture("a:type:base", [] {
                   return CGMW_ModeElement(CGM_ELEM_COLRMODE, 1);
               }) ||
               EndPicture() || Picture("b:type:overlay", [] { return CGMW_ModeElement(CGM_ELEM_COLRMODE, 1); }) ||
               Colour(CGM_ELEM_LINECOLR, Rgb(65535, 32768, 0)) || realLine() || EndPicture() || End();
    });
    ZI_Sheet* first = NewSheet();
    ZI_Sheet* second = NewSheet();
    ASSERT_EQ(ZLK_OpenComposite(path.c_str(), first, nullptr, nullptr), 0);
    int32_t layer = 4;
    std::string name;
    ASSERT_EQ(ZLK_LoadNextPicture(first, nullptr, nullptr, &layer, &name), 0);
    EXPECT_EQ(layer, 1);
    ASSERT_EQ(ZLK_LoadNextPicture(second, nullptr, nullptr, &layer, &name), 0);
    ASSERT_EQ(second->objects.count, 1);
    EXPECT_EQ(second->pictureDescriptor->vdcType, 1);
    const PolylineData& line = second->objects.first->data.polyline;
    EXPECT_FLOAT_EQ(line.points[0].x, 0.25f);
    EXPECT_FLOAT_EQ(line.points[1].y, 1.0f);
    EXPECT_TRUE(DID_CompareColorRGB(line.line.lineColor, 255, 127, 0));
}

// Every early exit can close the composite; a new load closes an open one first.
TEST_F(LoadTest, CompositeCanBeClosedAtAnyPoint)
{
    const std::string path = Write("c2.cgm", T, [] {
        return Begin() || Picture("a:type:base") || Line({P(0, 0), P(1, 1)}) || EndPicture() ||
               Picture("b:type:base") || EndPicture() || End();
    });
    ASSERT_EQ(ZLK_OpenComposite(path.c_str(), sheet_, nullptr, nullptr), 0);
    EXPECT_EQ(ZI_CloseComposite(), ZI_OK);
    EXPECT_EQ(ZLK_CompositeOpen(), 0);
    int32_t layer = 0;
    std::string name;
    EXPECT_EQ(ZLK_LoadNextPicture(sheet_, nullptr, nullptr, &layer, &name), 1);
    ASSERT_EQ(ZLK_OpenComposite(path.c_str(), sheet_, nullptr, nullptr), 0);
    // A whole-file load in between ends the composite and still works.
    ZI_Sheet* other = NewSheet();
    EXPECT_EQ(Load(path, other), 0);
    EXPECT_EQ(ZLK_CompositeOpen(), 0);
    EXPECT_EQ(other->objects.count, 1);
    // The reader's slots are all free again: ten more opens succeed.
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(ZLK_OpenComposite(path.c_str(), sheet_, nullptr, nullptr), 0);
        ZLK_CloseComposite();
    }
}

// The toolkit's entry: file name, loaded flag, extent from the descriptor when empty.
TEST_F(LoadTest, ToolkitLoadSetsFileNameFlagAndExtent)
{
    const std::string empty = Write("e.cgm", B, [] {
        const CgmPoint corners[2] = {P(0, 0), P(400, 300)};
        return Begin() || Picture("p", [&] { return CGMW_VdcRectangle(CGM_ELEM_VDCEXT, corners); }) ||
               EndPicture() || End();
    });
    int32_t layer = -1;
    uint8_t flag = 9;
    ASSERT_EQ(ZI_LoadCgm(empty.c_str(), sheet_, nullptr, nullptr, &layer, &flag), ZI_OK);
    EXPECT_EQ(layer, 4);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(std::string(sheet_->properties.fileName), empty);
    EXPECT_TRUE(sheet_->flags & ZI_FLAG_LOADED);
    EXPECT_FLOAT_EQ(sheet_->extent.x2, 400.0f);
    EXPECT_FLOAT_EQ(sheet_->extent.y2, 300.0f);
    ColorEntry* background = nullptr;
    ASSERT_EQ(ZI_GetSheetBackground(sheet_, &background), ZI_OK);
    EXPECT_TRUE(DID_CompareColorRGB(background, 255, 255, 255));
    EXPECT_EQ(ZI_LoadCgm(File("absent.cgm").c_str(), sheet_, nullptr, nullptr, &layer, &flag), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_CGM);
}

int g_polls = 0;
void Poll() { ++g_polls; }

TEST_F(LoadTest, PollHookRunsOncePerPrimitive)
{
    const std::string path = Drawing("poll.cgm", B, [] {
        return Line({P(0, 0), P(1, 1)}) || Line({P(0, 0), P(2, 2)}) || Line({P(0, 0), P(3, 3)});
    });
    g_polls = 0;
    ASSERT_EQ(ZLK_LoadFile(sheet_, path.c_str(), &Poll, nullptr), 0);
    EXPECT_EQ(g_polls, 3);
}

} // namespace

namespace {

using FileEntryTest = Kernel;

// Loaded colours reach the default properties sheet, except when that sheet is the one loaded.
TEST_F(FileEntryTest, LoadedTablesMergeIntoTheDefaultSheet)
{
    const std::string path = Drawing("m.cgm", B, [] {
        return Aps("PM_ColorTable", "PM_ColorTable") || AttrText("PM_NamedColor", "plum tone 221 160 221") ||
               ApsBody() || EndAps() || Line({P(0, 0), P(5, 5)});
    });
    int32_t layer = 0;
    uint8_t flag = 0;
    ASSERT_EQ(ZI_LoadCgm(path.c_str(), sheet_, nullptr, nullptr, &layer, &flag), ZI_OK);
    ColorEntry* merged = nullptr;
    ZI_Sheet* defaults = ZI_GetDefaultSheet();
    ASSERT_NE(defaults, nullptr);
    EXPECT_TRUE(DID_FindColorByName(defaults->colorTable, "plum tone", &merged));
    // Into the default sheet itself: loads, nothing merged twice.
    ASSERT_EQ(ZI_LoadCgm(path.c_str(), defaults, nullptr, nullptr, &layer, &flag), ZI_OK);
    ColorEntry* twice = nullptr;
    EXPECT_FALSE(DID_FindColorByName(defaults->colorTable, "plum tone.1", &twice));
    EXPECT_EQ(ZI_LoadCgm(path.c_str(), nullptr, nullptr, nullptr, &layer, &flag), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_MISSING_ARGUMENT);
}

} // namespace

namespace {

using NestedLoadTest = Kernel;

std::string g_nestedPath;
ZI_Sheet* g_nestedSheet = nullptr;
int g_nestedAnswer = -1;

// A poll hook that tries to start loads of its own.
void NestedPoll()
{
    g_nestedAnswer = ZLK_LoadFile(g_nestedSheet, g_nestedPath.c_str(), nullptr, nullptr);
    int32_t layer = 0;
    std::string name;
    g_nestedAnswer += ZLK_InquireFirstPicture(g_nestedPath.c_str(), &layer, &name);
    g_nestedAnswer += ZLK_OpenComposite(g_nestedPath.c_str(), g_nestedSheet, nullptr, nullptr);
    ZLK_CloseComposite();
}

TEST_F(NestedLoadTest, APollHookCannotStartAnotherLoad)
{
    g_nestedPath = Drawing("n.cgm", B, [] { return Line({P(0, 0), P(1, 1)}) || Line({P(0, 0), P(2, 2)}); });
    g_nestedSheet = NewSheet();
    g_nestedAnswer = -1;
    ASSERT_EQ(ZLK_LoadFile(sheet_, g_nestedPath.c_str(), &NestedPoll, nullptr), 0);
    EXPECT_EQ(g_nestedAnswer, 3);
    EXPECT_EQ(sheet_->objects.count, 2);
    EXPECT_EQ(g_nestedSheet->objects.count, 0);
    // Afterwards loads work again.
    EXPECT_EQ(Load(g_nestedPath, g_nestedSheet), 0);
}

} // namespace
