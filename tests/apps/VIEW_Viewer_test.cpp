// The viewer end to end: small drawings written with the system's CGM writer, loaded, fitted,
// drawn through the GDI driver on a window surface and probed pixel by pixel; the real sample
// files; the command line and the program's answers.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "VIEW_Viewer.h"
#include "../support/CCITT_Fixtures.h"
#include "cgmrt/CGMW_Writer.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"
#include "platform/user/USR_User.h"
#include "toolkit/ZI_Toolkit.h"

namespace {

namespace fs = std::filesystem;

// Makes an integer coordinate or length. The value is zeroed first, so nothing besides the integer
// is left indeterminate.
CgmVdcValue I(int32_t v)
{
    CgmVdcValue x{};
    x.integer = v;
    return x;
}

CgmPoint P(int32_t x, int32_t y) { return CgmPoint{I(x), I(y)}; }

// Marks the colour as direct, which fits the colour mode 1 that BeginPicture writes; the tests
// pass components in the range 0..255.
CgmColour Rgb(int32_t r, int32_t g, int32_t b)
{
    CgmColour c{};
    c.direct = 1;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// Like the other small writers here, it answers the writer's code, zero for success. That is why
// calls are chained with ||: the chain stops at the first failure, and the elements after it are
// not written.
int Colour(int element, CgmColour c) { return CGMW_ColourElement(element, &c); }

// Takes the points by value, so a braced list can be passed in place. The CgmPointList only points
// into that vector, which lives until the call has returned.
int Points(int element, std::vector<CgmPoint> points)
{
    const CgmPointList list{static_cast<int32_t>(points.size()), 0, points.data()};
    return CGMW_PointList(element, &list);
}

// Two white specks at (0, 0) and (100, 100): the drawing's extent, so that the view shows the
// whole square 0..100 and every fixture has white around what it probes.
int Frame()
{
    return Colour(CGM_ELEM_LINECOLR, Rgb(255, 255, 255)) || Points(CGM_ELEM_LINE, {P(0, 0), P(1, 0)}) ||
           Points(CGM_ELEM_LINE, {P(99, 100), P(100, 100)});
}

// Leaves the picture open with its body begun. The colour mode is a picture descriptor element and
// so has to stand before BEGPICBODY; the caller writes the content and ENDPIC.
int BeginPicture(const char* name)
{
    return CGMW_StringElement(CGM_ELEM_BEGPIC, name) || CGMW_ModeElement(CGM_ELEM_COLRMODE, 1) ||
           CGMW_NoParamElement(CGM_ELEM_BEGPICBODY);
}

// Only opens the application structure. The caller adds its attributes with AttrText, then
// BEGAPSBODY, the graphics and ENDAPS, in that order.
int Aps(const char* identifier, const char* type)
{
    const CgmBegApsParams p{identifier, type, 0};
    return CGMW_BegAps(&p);
}

// An attribute whose value is a record with a single string member. The record is a chain of
// pointers to locals, so it is valid only during the CGMW_ApsAttr call.
int AttrText(const char* name, const char* text)
{
    const char* values[1] = {text};
    CgmSdrNode node{14, 1, CGM_SDR_STRINGS, values};
    const CgmApsAttrParams a{name, &node};
    return CGMW_ApsAttr(&a);
}

// The random 37 x 29 image of the CCITT fixtures and its Group 4 coding by libtiff.
ccitt::FixtureImage LoadG4Image() { return ccitt::FindFixture("t6.bin", 37, 29); }

// Gives each test a folder and a viewer session of its own. The usual path is Drawing, which wraps
// a test's elements in a metafile through Write, then Show, which loads and renders it, then At
// and Ink, which read the session's surface. Tests of the whole program call VIEW_Run instead and
// leave this session unopened.
class ViewEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        USR_ResetForTests();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id keep tests that run at the same time out of each other's
        // folders. Whatever an earlier process with the same id left there is removed before the
        // folder is made.
        folder_ = fs::temp_directory_path() / (std::string("view_") + info->test_suite_name() + "_" + info->name() +
                                                  "_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        // The session is closed before the window system's state is reset beneath it. This also
        // runs after tests that never opened the session.
        VIEW_Close(&session);
        USR_ResetForTests();
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that can't be removed does
        // not fail the test.
        fs::remove_all(folder_, ignored);
    }
    std::string File(const std::string& name) const { return (folder_ / name).string(); }

    // A binary metafile of one or more pictures, written by body; the path.
    std::string Write(const std::string& name, int version, const std::function<int()>& body)
    {
        const std::string path = File(name);
        CGMW_Init(nullptr, nullptr);
        const int slot = CGMW_Open(path.c_str(), CGM_ENCODING_BINARY);
        // EXPECT and not ASSERT, because ASSERT can only return from a function without a result
        // and this one returns the path.
        EXPECT_GE(slot, 0);
        if (slot < 0) return path;
        CGMW_Select(slot);
        // The order is the metafile's own: name, version, pictures, end. The || turns any failure
        // into 1, so the message below takes the writer's own code from LastErrorCode.
        const int result = CGMW_StringElement(CGM_ELEM_BEGMF, name.c_str()) ||
                           CGMW_IntegerElement(CGM_ELEM_MFVERSION, version) || body() ||
                           CGMW_NoParamElement(CGM_ELEM_ENDMF);
        EXPECT_EQ(result, 0) << "writer error " << LastErrorCode;
        EXPECT_EQ(CGMW_Close(slot), 0);
        CGMW_CloseAll();
        return path;
    }
    // A one-picture drawing framed by the square 0..100.
    std::string Drawing(const std::string& name, const std::function<int()>& body, int version = 1)
    {
        return Write(name, version, [&] {
            // Frame comes before the body, so the body paints over the specks. It also leaves the
            // line colour white: a body that draws lines has to set its own colour or they won't
            // show.
            return BeginPicture("picture") || Frame() || body() || CGMW_NoParamElement(CGM_ELEM_ENDPIC);
        });
    }
    // Opens a 600 x 600 viewer, loads, fits and draws.
    void Show(const std::string& path)
    {
        // A failed ASSERT returns from Show only; the calling test still runs on to its probes.
        // The fit has to follow the load, since it depends on the drawing's extent, and the
        // drawing comes last.
        ASSERT_EQ(VIEW_Open(&session, 600, 600), 0);
        ASSERT_EQ(VIEW_LoadFile(&session, path.c_str()), 0);
        ASSERT_EQ(VIEW_FitToDrawing(&session), 0);
        ASSERT_EQ(VIEW_Draw(&session), 0);
    }
    // The pixel at drawing coordinates (x, y) of the square 0..100 (6 pixels a unit, y up).
    COLORREF At(double x, double y) const
    {
        // At(25, 75) reads column 150, row 600 - 450 = 150. Both values are cut to whole pixels.
        // At y = 0 the row would be 600 and at x = 100 the column would be 600, each one past the
        // end, so probes have to stay inside the square.
        return GDI_SurfacePixel(*VIEW_Surface(&session), int(x * 6.0), int(600.0 - y * 6.0));
    }
    // Pixels of the surface that are not white in device rows and columns [x0, x1) x [y0, y1).
    int Ink(int x0, int y0, int x1, int y1) const
    {
        const GDI_Surface& s = *VIEW_Surface(&session);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += GDI_SurfacePixel(s, x, y) != RGB(255, 255, 255);
        return n;
    }

    fs::path folder_;
    ViewSession session;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST_F(ViewEndToEnd, RedFilledRectangleOnWhite)
{
    Show(Drawing("rect.cgm", [] {
        // Interior style 1 is solid. The lambda called on the spot gives the corner array a place
        // to live inside a single || expression.
        return CGMW_IntStyle(1) || Colour(CGM_ELEM_FILLCOLR, Rgb(255, 0, 0)) ||
               [] {
                   const CgmPoint corners[2] = {P(20, 20), P(80, 80)};
                   return CGMW_VdcRectangle(CGM_ELEM_RECT, corners);
               }();
    }));
    // The rectangle covers columns and rows 120 to 480. Two probes lie inside, one of them near
    // the upper left corner, and three lie outside: below left, right and above.
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(25, 75), kRed);
    EXPECT_EQ(At(10, 10), kWhite);
    EXPECT_EQ(At(90, 50), kWhite);
    EXPECT_EQ(At(50, 90), kWhite);
}

TEST_F(ViewEndToEnd, TextMakesDarkPixelsWhereItStands)
{
    Show(Drawing("text.cgm", [] {
        // A box 60 wide and 10 high from (20, 50) takes columns 120 to 480 and rows 240 to 300;
        // the region counted below adds ten pixels at the left, above and below.
        const CgmRestrTextParams text{I(60), I(10), P(20, 50), 1, "HELLO"};
        return Colour(CGM_ELEM_TEXTCOLR, Rgb(0, 0, 0)) || CGMW_CharHeight(I(10)) || CGMW_RestrText(&text);
    }));
    // The text stands on y = 50 from x = 20: device rows above 300, columns from 120.
    EXPECT_GT(Ink(110, 230, 480, 310), 200);
    // Nothing may be drawn well below or well above the text, which would show a flipped or
    // misplaced baseline.
    EXPECT_EQ(Ink(0, 360, 600, 590), 0);
    EXPECT_EQ(Ink(0, 10, 600, 200), 0);
}

TEST_F(ViewEndToEnd, GroupFourTileDrawsBlackOnWhite)
{
    const ccitt::FixtureImage g4 = LoadG4Image();
    // The tile below is written with 37 x 29 as fixed numbers, so the fixture has to agree before
    // its bits are compared.
    ASSERT_EQ(g4.width, 37u);
    // One tile of 37 x 29 cells, one drawing unit a cell, its first row at the top (y = 80).
    Show(Drawing(
        "tile.cgm",
        [&] {
            CgmTileArrayParams array{};
            array.colourMode = 1;
            array.position = P(20, 80);
            array.cellPath = 0;
            array.lineProgression = 1;  // rows go downwards
            array.tilesPath = 1;
            array.tilesLine = 1;
            // As many cells in the tile as in the whole array, so the one tile covers it.
            array.cellsPerTilePath = 37;
            array.cellsPerTileLine = 29;
            array.cellSizePath = 1.0;
            array.cellSizeLine = 1.0;
            array.cellsPath = 37;
            array.cellsLine = 29;
            CgmSdrNode empty{6, 0, CGM_SDR_SIGNED, nullptr};
            // tile.data points into this copy, so it has to live until CGMW_BitonalTile has
            // returned.
            std::vector<uint8_t> data = g4.coded;
            CgmBitonalTileParams tile{};
            tile.colourMode = 1;
            tile.compression = 2;  // T.6
            tile.background = Rgb(255, 255, 255);
            tile.foreground = Rgb(0, 0, 0);
            tile.sdr = &empty;
            tile.dataLength = static_cast<int32_t>(data.size());
            tile.data = data.data();
            return CGMW_BegTileArray(&array) || CGMW_BitonalTile(&tile) ||
                   CGMW_NoParamElement(CGM_ELEM_ENDTILEARRAY);
        },
        3));
    int ink = 0, black = 0;
    // Rows are padded to whole bytes: 37 pixels take (37 + 7) / 8 = 5 bytes. The leftmost pixel is
    // the highest bit, so x = 10 is byte 1 shifted right by 5.
    const size_t stride = (g4.width + 7) / 8;
    for (uint32_t y = 0; y < g4.height; ++y)
        for (uint32_t x = 0; x < g4.width; ++x) ink += (g4.bits[stride * y + x / 8] >> (7 - x % 8)) & 1;
    const GDI_Surface& s = *VIEW_Surface(&session);
    // Only pure black counts. The tolerance below is 6 of the 36 pixels of each black cell, one
    // sixth of the expected total.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) black += GDI_SurfacePixel(s, x, y) == RGB(0, 0, 0);
    // Every cell is 6 x 6 pixels: the black pixels are the image's ink, within the rounding.
    EXPECT_NEAR(black, ink * 36, ink * 6);
    // Nothing outside the tile's box (x 20..57, y 51..80).
    EXPECT_EQ(Ink(0, 0, 600, 110), 0);
    // The lowest cell row ends at y = 51, device row 294, so everything from row 300 down is
    // white. In the same way the tile starts at column 120, clear of the columns checked next.
    EXPECT_EQ(Ink(0, 300, 600, 590), 0);
    EXPECT_EQ(Ink(10, 0, 110, 590), 0);
}

TEST_F(ViewEndToEnd, HollowPolygonIsVisible)
{
    Show(Drawing("hollow.cgm", [] {
        // Style 0 is hollow and the edge is switched off, so any outline that appears comes from
        // the hollow interior itself.
        return CGMW_IntStyle(0) || Colour(CGM_ELEM_FILLCOLR, Rgb(0, 0, 255)) ||
               CGMW_OnOffElement(CGM_ELEM_EDGEVIS, 0) ||
               Points(CGM_ELEM_POLYGON, {P(20, 20), P(80, 20), P(80, 80), P(20, 80)});
    }));
    // The side x = 20 falls on column 120 and the side y = 20 on row 480; each band reaches five
    // pixels to both sides, to allow for rounding.
    EXPECT_GT(Ink(115, 115, 125, 485), 0);  // the left side
    EXPECT_GT(Ink(115, 475, 485, 485), 0);  // the bottom side
    EXPECT_EQ(Ink(140, 140, 460, 460), 0);  // hollow inside
    EXPECT_EQ(At(50, 50), kWhite);
}

TEST_F(ViewEndToEnd, HotspotSheetDrawsNothingUntilAHotspotIsHighlighted)
{
    const std::string path = Write("hotspot.cgm", 4, [] {
        // The picture's name carries the sheet type, which is checked below as ZI_SHEET_HOTSPOT.
        // The attribute stands before BEGAPSBODY and the polygon after it, which makes the polygon
        // the structure's content.
        return BeginPicture("links:type:hotspot") || Frame() || Aps("door", "Hotspot") ||
               AttrText("HotspotColor", "native") || CGMW_NoParamElement(CGM_ELEM_BEGAPSBODY) ||
               CGMW_IntStyle(1) || Colour(CGM_ELEM_FILLCOLR, Rgb(255, 0, 0)) ||
               Points(CGM_ELEM_POLYGON, {P(30, 30), P(70, 30), P(70, 70), P(30, 70)}) ||
               CGMW_NoParamElement(CGM_ELEM_ENDAPS) || CGMW_NoParamElement(CGM_ELEM_ENDPIC);
    });
    Show(path);
    ZI_Sheet* sheet = session.window->sheets.first;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->properties.sheetType, ZI_SHEET_HOTSPOT);
    ASSERT_EQ(sheet->hotspots.count, 1);
    EXPECT_EQ(At(50, 50), kWhite);
    // Sets the hover flag directly, with no pointer movement. The flag alone changes no pixels;
    // the second VIEW_Draw makes the polygon appear, in its own red fill.
    sheet->hotspots.first->flags |= ZI_FLAG_HOVER;
    ASSERT_EQ(VIEW_Draw(&session), 0);
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(20, 50), kWhite);
}

TEST_F(ViewEndToEnd, EveryPictureOfACompositeFileBecomesASheet)
{
    // The second picture has no frame of its own. Its square from 40 to 60 must be placed by the
    // same view as the first picture: were it fitted alone, it would also cover (30, 30), which is
    // expected to be white.
    const std::string path = Write("two.cgm", 1, [] {
        return BeginPicture("plan:type:base") || Frame() || CGMW_NoParamElement(CGM_ELEM_ENDPIC) ||
               BeginPicture("marks:type:overlay") ||
               CGMW_IntStyle(1) || Colour(CGM_ELEM_FILLCOLR, Rgb(255, 0, 0)) ||
               Points(CGM_ELEM_POLYGON, {P(40, 40), P(60, 40), P(60, 60), P(40, 60)}) ||
               CGMW_NoParamElement(CGM_ELEM_ENDPIC);
    });
    Show(path);
    EXPECT_EQ(session.sheetCount, 2);
    ASSERT_EQ(session.window->sheets.count, 2);
    EXPECT_STREQ(session.window->sheets.first->properties.name, "plan");
    EXPECT_EQ(session.window->sheets.last->properties.sheetType, ZI_SHEET_OVERLAY);
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(30, 30), kWhite);
}

// ---- real files ----

// The share of the surface's pixels that differ from white. Thin line art at 600 x 600 inks
// well under one per cent (the plotutils arcs: 0.4 %), so "not blank" is 0.3 %.
double InkShare(const GDI_Surface& s)
{
    size_t ink = 0;
    // The mask leaves out the top byte, so only the three colour components decide; white is the
    // same in whichever order they are stored.
    for (uint32_t p : s.pixels) ink += (p & 0xFFFFFF) != 0xFFFFFF;
    // An empty surface answers 0 and so counts as blank, without a division by zero.
    return s.pixels.empty() ? 0.0 : double(ink) / double(s.pixels.size());
}

TEST_F(ViewEndToEnd, RealFilesRenderToPicturesThatAreNotBlank)
{
    std::vector<std::string> files;
    for (const char* folder : {"/cgm", "/arc", "/cgmw"})
        for (const auto& entry : fs::directory_iterator(std::string(KARVELIN_TEST_DATA) + folder))
            if (entry.path().extension() == ".cgm") files.push_back(entry.path().string());
    const fs::path corpus = fs::path(KARVELIN_CORPUS) / "cgm";
    // This folder is optional, while the three test data folders above must exist:
    // directory_iterator throws for a missing one.
    if (fs::exists(corpus))
        for (const auto& entry : fs::directory_iterator(corpus))
            if (entry.path().extension() == ".cgm") files.push_back(entry.path().string());
    // Keeps the test from passing with hardly any files to look at.
    ASSERT_GE(files.size(), 8u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ViewOptions options;
        options.file = file;
        options.output = File("out.png");
        // All files share one output name, so the last picture is removed first; otherwise a run
        // that wrote nothing could be judged by its predecessor's picture.
        fs::remove(options.output);
        ASSERT_EQ(VIEW_Run(options), 0);
        GDI_Surface picture;
        ASSERT_EQ(GDI_ReadPng(options.output.c_str(), picture), 0);
        EXPECT_EQ(picture.width, 600);
        EXPECT_EQ(picture.height, 600);
        // Of 360000 pixels, more than 1080 have to differ from white.
        EXPECT_GT(InkShare(picture), 0.003);
        // SetUp and TearDown reset the window system once a test, but this loop runs the program
        // once a file, so it resets in between.
        USR_ResetForTests();
    }
}

// ---- the program ----

TEST_F(ViewEndToEnd, AFileThatCannotBeLoadedWritesNothingAndFails)
{
    const std::string broken = File("broken.cgm");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(broken) << "this is no metafile";
    // Two ways to fail: a file that does not exist and one whose content is no metafile. Both must
    // give a non-zero answer, some message and no picture.
    for (const std::string& file : {File("missing.cgm"), broken}) {
        SCOPED_TRACE(file);
        ViewOptions options;
        options.file = file;
        options.output = File("out.png");
        testing::internal::CaptureStderr();
        EXPECT_NE(VIEW_Run(options), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(said.empty());
        EXPECT_FALSE(fs::exists(options.output));
        USR_ResetForTests();
    }
}

TEST_F(ViewEndToEnd, AlignedTextLiesInsideItsExtentAndTheFitKeepsAMargin)
{
    // Centred, top-aligned restricted text: its extent is the box its glyphs are drawn in, so
    // the fitted picture shows every glyph whole, a few pixels clear of the border.
    const std::string path = File("text.cgm");
    // Written directly in the clear text encoding and without the white frame, so the text alone
    // decides the extent.
    std::ofstream(path) << "BEGMF 'text'; MFVERSION 1; BEGPIC 'p'; VDCEXT (0,0) (1000,1000); BEGPICBODY;\n"
                           "TEXTALIGN CTR TOP 0.0 0.0; RESTRTEXT 400 100 (500,50) FINAL 'ABC'; ENDPIC; ENDMF;\n";
    ASSERT_EQ(VIEW_Open(&session, 600, 600), 0);
    ASSERT_EQ(VIEW_LoadFile(&session, path.c_str()), 0);
    DidPair minimum{}, maximum{};
    // The steps of Show are written out here because the extent is read between loading and
    // fitting.
    ASSERT_EQ(ZI_GetWindowExtent(session.window, &minimum, &maximum), ZI_OK);
    ASSERT_EQ(VIEW_FitToDrawing(&session), 0);
    ASSERT_EQ(VIEW_Draw(&session), 0);
    const GDI_Surface* picture = VIEW_Surface(&session);
    ASSERT_NE(picture, nullptr);
    // Taken after the fit, so it is the matrix the picture was drawn with. Below it is used as
    // column = a * x + e and row = d * y + f, and solved for x and y.
    const DidMatrix m = DID_CurrentMatrix(session.device);
    // The box starts inside out, so the first inked pixel sets all four sides. On a blank picture
    // x1 stays -1, which the ASSERT after the loops catches.
    int x0 = picture->width, y0 = picture->height, x1 = -1, y1 = -1;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
            if ((picture->pixels[size_t(y) * size_t(picture->width) + size_t(x)] & 0xFFFFFF) != 0xFFFFFF) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, 0);
    // Clear of the border by the margin, less a pixel of rounding.
    EXPECT_GE(x0, 3);
    EXPECT_GE(y0, 3);
    // x1 is the last inked column itself: at most 596 of 600 leaves columns 597 to 599 free, as
    // many as x0 >= 3 leaves at the left.
    EXPECT_LE(x1, picture->width - 4);
    EXPECT_LE(y1, picture->height - 4);
    // The ink in world units lies inside the extent (a pixel of rounding either way).
    const double pixel = 1.0 / std::fabs(m.a);
    EXPECT_GE((x0 - m.e) / m.a, minimum.x - pixel);
    EXPECT_LE((x1 - m.e) / m.a, maximum.x + pixel);
    // Rows grow downwards and y upwards, so the lowest inked row y1 is held against the minimum
    // and y0 against the maximum.
    EXPECT_GE((y1 - m.f) / m.d, minimum.y - pixel);
    EXPECT_LE((y0 - m.f) / m.d, maximum.y + pixel);
}

TEST_F(ViewEndToEnd, KindsOfElementsThatAreNotDrawnAreCountedAndSaid)
{
    const std::string path = File("curves.cgm");
    // The line is there to be drawn. The second POLYBEZIER holds two joined curves in seven points
    // but is one element, so the count expected below is 2 and not 3.
    std::ofstream(path) << "BEGMF 'curves'; MFVERSION 3; BEGPIC 'p'; VDCEXT (0,0) (100,100); BEGPICBODY;\n"
                           "LINE (0,0) (100,100);\n"
                           "POLYBEZIER 1 (0,0) (10,10) (20,10) (30,0);\n"
                           "POLYBEZIER 2 (0,0) (10,10) (20,10) (30,0) (40,10) (50,10) (60,0);\n"
                           "GDP 7 (1,1) 'private';\n"
                           "ENDPIC; ENDMF;\n";
    ViewOptions options;
    options.file = path;
    options.output = File("out.png");
    testing::internal::CaptureStderr();
    // Elements that are left out are reported but do not make the run fail; the picture is still
    // written.
    EXPECT_EQ(VIEW_Run(options), 0);
    // GDP is named first although it comes last in the file, so the lines don't follow the order
    // of the elements. One element takes the singular, more take the plural.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "skipped 1 GDP element\nskipped 2 POLYBEZIER elements\n");
    EXPECT_TRUE(fs::exists(options.output));
}

TEST_F(ViewEndToEnd, AFailedLoadPrintsWhatFailedAndWhere)
{
    ViewOptions options;
    options.file = std::string(KARVELIN_TEST_DATA) + "/sdr/line_truncated.cgm";
    options.output = File("out.png");
    testing::internal::CaptureStderr();
    EXPECT_EQ(VIEW_Run(options), 1);
    // The whole output is compared: the first line names the file, the second the element, its
    // byte position, the reason and the error code.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Can't open CGM file '" + options.file + "'\nLINE at byte 36: not enough data left in a binary file (2022)\n");
    EXPECT_FALSE(fs::exists(options.output));
}

TEST_F(ViewEndToEnd, AnUnwritablePictureSaysTheSystemsReason)
{
    // Three kinds of failure: the folder is missing, the path is a folder, and a device that can
    // be opened but refuses every write, so that the error comes only once data is written out.
    // The reasons are the system's own texts.
    const struct {
        std::string output;
        std::string reason;
    } cases[] = {
        {File("no such folder/out.png"), "No such file or directory"},
        {folder_.string(), "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    ViewOptions options;
    // An empty body: the frame alone is enough for a drawing that loads.
    options.file = Drawing("line.cgm", [] { return 0; });
    for (const auto& c : cases) {
        // Not every system has this device; without it the case is passed over.
        if (c.output == "/dev/full" && !fs::exists(c.output)) continue;
        options.output = c.output;
        testing::internal::CaptureStderr();
        EXPECT_EQ(VIEW_Run(options), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to write " + c.output + ": " + c.reason + "\n");
    }
}

TEST_F(ViewEndToEnd, TheSizeOptionSizesThePicture)
{
    ViewOptions options;
    options.file = Drawing("size.cgm", [] { return 0; });
    options.output = File("wide.png");
    // Width and height differ, so a swap of the two would be noticed.
    options.width = 320;
    options.height = 200;
    ASSERT_EQ(VIEW_Run(options), 0);
    GDI_Surface picture;
    ASSERT_EQ(GDI_ReadPng(options.output.c_str(), picture), 0);
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
}

TEST(ViewArguments, CommandLines)
{
    // The first word stands for the program's name. Sizes are compared only where ok is true, so
    // the zeros of the other cases mean nothing. The refused lines cover a missing drawing, an
    // option without its value, sizes that are zero, incomplete, too large or followed by more
    // text, an unknown option and a second drawing.
    struct Case {
        std::vector<const char*> words;
        bool ok;
        int width, height;
    } cases[] = {
        {{"v", "a.cgm", "-o", "a.png"}, true, 600, 600},
        {{"v", "-o", "a.png", "a.cgm", "--size", "2000x1500"}, true, 2000, 1500},
        {{"v", "-o", "a.png"}, false, 0, 0},
        {{"v", "a.cgm", "-o"}, false, 0, 0},
        {{"v", "a.cgm", "-o", "a.png", "--size", "0x10"}, false, 0, 0},
        {{"v", "a.cgm", "-o", "a.png", "--size", "10x"}, false, 0, 0},
        {{"v", "a.cgm", "-o", "a.png", "--size", "99999x10"}, false, 0, 0},
        {{"v", "a.cgm", "-o", "a.png", "--size", "10x10x"}, false, 0, 0},
        {{"v", "a.cgm", "-o", "a.png", "--colour"}, false, 0, 0},
        {{"v", "a.cgm", "b.cgm", "-o", "a.png"}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // New for each case, so nothing carries over from the line before.
        ViewOptions options;
        std::string error;
        const int answer = VIEW_ParseArguments(static_cast<int>(c.words.size()), c.words.data(), &options, &error);
        SCOPED_TRACE(c.words.size());
        EXPECT_EQ(answer == 0, c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(options.file, "a.cgm");
            EXPECT_EQ(options.output, "a.png");
            EXPECT_EQ(options.width, c.width);
            EXPECT_EQ(options.height, c.height);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(ViewArguments, WithoutAnOutputTheDrawingIsOnlyShown)
{
    const char* words[] = {"v", "a.cgm", "--size", "300x200"};
    ViewOptions options;
    std::string error;
    ASSERT_EQ(VIEW_ParseArguments(4, words, &options, &error), 0) << error;
    EXPECT_TRUE(options.output.empty());
    EXPECT_TRUE(options.show);
    const char* written[] = {"v", "a.cgm", "-o", "a.png"};
    // The same options object is parsed into again while show is still true from the first call,
    // so the parser has to clear it when an output is given, not merely leave it alone.
    ASSERT_EQ(VIEW_ParseArguments(4, written, &options, &error), 0) << error;
    EXPECT_FALSE(options.show);
}

}  // namespace
