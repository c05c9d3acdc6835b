// Round trips through the metafile kernel: a sheet with every kind of the system's own data saved
// as version 4 in both encodings and loaded back; real sample files loaded, saved and loaded again.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "CGMOUT_TestSupport.h"
#include "../../support/CCITT_Fixtures.h"
#include "../../support/CGMW_TileFiles.h"
#include "did/draw/DID_ColorTable.h"
#include "toolkit/ngp/NGP_Value.h"
#include "toolkit/ZI_Transform.h"
#include "toolkit/kernel/ZLK_Kernel.h"

namespace cgmouttest {
namespace {

// Builds or loads a sheet, writes it out with CGMOUT_WriteSheet, reads the file into a second
// sheet with ZLK_LoadFile and compares the two. SaveAndLoad is the path the tests share: its
// binary flag picks the encoding and the file name, and the sheet it returns is what the checks
// read. The tests differ in where the first sheet comes from: objects made in code, a small file
// written for the purpose, a hand-written file, or a folder of samples.
class RoundTripTest : public WriterTest {
protected:
    // Saves the sheet and loads the file into a new sheet of the window.
    ZI_Sheet* SaveAndLoad(ZI_Sheet* sheet, int binary, int version = 4)
    {
        // The name depends only on the encoding, so a second save in the same encoding within a
        // test replaces the first file. DirectColourCellsSaveInBothEncodings reads round.txt again
        // after its loop and relies on this name.
        const std::string path = folder.File(std::string("round") + (binary ? ".cgm" : ".txt"));
        const CgmSaveOptions options{0, version, binary};
        // EXPECT rather than ASSERT, since a fatal googletest assertion can only stand in a
        // function returning void. After a failed save or load the sheet is still returned, so
        // callers check counts and types before they reach into it.
        EXPECT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, ZI_GetState()->fontRegistry, 0), 0)
            << "writer error " << CGMW_GetError();
        ZI_Sheet* loaded = NewSheet(ZI_SHEET_OVERLAY);
        EXPECT_EQ(ZLK_LoadFile(loaded, path.c_str(), nullptr, nullptr), 0) << path;
        return loaded;
    }
    static std::vector<ZI_Object*> OfType(ZI_Sheet* sheet, int32_t type)
    {
        std::vector<ZI_Object*> out;
        // Follows the sheet's own object list only. The members of a hotspot hang in the hotspot's
        // list and are checked through it.
        for (ZI_Object* o = sheet->objects.first; o; o = o->next)
            if (o->type == type) out.push_back(o);
        return out;
    }
};

TEST_F(RoundTripTest, SheetDataSurvivesBothEncodings)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE, "plan");
    // 128 differs from the 255 expected later for the green text, so a mix-up of the two colours
    // shows in the green component alone.
    const int32_t teal[3] = {0, 128, 128};
    ASSERT_EQ(ZI_DefineColor(sheet, "deep teal", teal), ZI_OK);

    ZI_Object* hotspot = AddHotspot(sheet, "pump");
    // The order matters: after loading, "open" must be the first link and "stop" the last.
    for (const auto& [name, action] : {std::pair{"open", "show pump.pdf"}, std::pair{"stop", "send stop"}}) {
        LinkInfo info{const_cast<char*>(name), const_cast<char*>(action)};
        ASSERT_EQ(ZI_AddLink(hotspot, ZI_NewLink(&info)), ZI_OK);
    }
    // The hotspot is the parent here, not the sheet. Three points with a corner let the last one,
    // (4, 3), prove that the whole line came back.
    ZI_Object* member = AddLine(hotspot, {{1, 1, 0}, {4, 1, 0}, {4, 3, 0}});
    member->data.polyline.line.lineColor = Colour(sheet, "deep teal");

    GroupInfo groupInfo{const_cast<char*>("valves"), const_cast<char*>("list valves"), 0};
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(sheet, &groupInfo, &group), ZI_OK);
    // The record stores a pointer to this array, not its values, so the array must stay alive for
    // as long as the record is used. The same holds for the list of strings below.
    static float range[2] = {0.5f, 8.0f};
    NgpRecord pressure{};
    NGP_SetName(&pressure, "pressure");
    pressure.valueType = NGP_TYPE_NUMBER;
    pressure.valueSet = 1;
    // The value lies inside its range, 0.5 to 8, just as "brass" below is one of the two items of
    // its set.
    pressure.value.number.value = 2.25f;
    pressure.value.number.constraint = NGP_CONSTRAINT_RANGE;
    pressure.value.number.items = range;
    pressure.value.number.itemCount = 2;
    static char* members[2] = {const_cast<char*>("steel"), const_cast<char*>("brass")};
    NgpRecord material{};
    NGP_SetName(&material, "material");
    material.valueType = NGP_TYPE_TEXT;
    material.valueSet = 1;
    material.value.text.value = const_cast<char*>("brass");
    material.value.text.constraint = NGP_CONSTRAINT_SET;
    material.value.text.items = members;
    material.value.text.itemCount = 2;
    GroupNgpEntry* entry = nullptr;
    ASSERT_EQ(ZI_AddGroupNgp(group, &pressure, &entry), ZI_OK);
    // Added second, so this record is read back as the last of the group and pressure as the
    // first. The entry pointer is merely overwritten and not used afterwards.
    ASSERT_EQ(ZI_AddGroupNgp(group, &material, &entry), ZI_OK);
    // The line stays an object of the sheet. Its tie to the group is the group word in its
    // polyline data, which the check after loading compares.
    ZI_Object* grouped = AddLine(sheet, {{-3, -2, 0}, {6, 5, 0}});
    ASSERT_EQ(ZI_SetObjectGroup(grouped, group), ZI_OK);

    DidPoint leader[2] = {{0, 5, 0}, {2, 7, 0}};
    CalloutData callout{};
    callout.count = 2;
    callout.points = leader;
    callout.string = const_cast<char*>("check");
    callout.textPosition = DidPoint{2, 7, 0};
    callout.secondText = const_cast<char*>("C7");
    callout.text = sheet->textAttributes;
    callout.line.lineType = 1;
    callout.line.lineColor = Colour(sheet, "red");
    // In order: arrow type, arrow size and bubble type. Three different values reveal any swap
    // between the fields.
    callout.callout = CalloutAttributes{1, 0.25f, 2};
    ZI_Object* made = nullptr;
    ASSERT_EQ(ZI_CreateCallout(sheet, &callout, &made), ZI_OK);

    PolygonData polygon{};
    polygon.centre = DidPoint{-5, 4, 0};
    polygon.radius = 1.5f;
    polygon.sides = 6;
    polygon.rotation = 0.5f;
    polygon.fill.interiorStyle = 2;
    polygon.fill.fillColor = Colour(sheet, "blue");
    polygon.line.lineColor = Colour(sheet, "black");
    ASSERT_EQ(ZI_AllocPolygonPoints(&polygon), ZI_OK);
    ToolkitState* state = ZI_GetState();
    ASSERT_EQ(ZI_CreateObject(&made, 1, state->objectTable, state->objectPool, sheet, ZI_TYPE_POLYGON,
                              sheet->objects.last, nullptr, &polygon, 1, 1),
              ZI_OK);
    // The points allocated for the local polygon are released only once the object has been
    // created from it. The sheet is saved later, so the test relies on the object not needing them
    // any more.
    DID_FreePolygonPoints(&polygon, 0x20);
    ZI_Object* text = AddText(sheet, "line one\nline two\nline three", -6, -4);
    text->data.text.attributes.textColor = Colour(sheet, "green");

    for (int binary : {1, 0}) {
        SCOPED_TRACE(binary ? "binary" : "clear text");
        ZI_Sheet* loaded = SaveAndLoad(sheet, binary);
        // About 0.00037. Positions and lengths are compared within this step and not exactly, so a
        // 4 that comes back as 4.0003 passes while 4.001 fails.
        const double unit = 1.01 * 6.0 / 16350;  // one VDC unit in sheet units

        // Colours by name.
        ColorEntry* teal2 = nullptr;
        ASSERT_TRUE(DID_FindColorByName(loaded->colorTable, "deep teal", &teal2));
        EXPECT_EQ(teal2->green, 128);

        // The hotspot, its links and its member.
        const auto hotspots = OfType(loaded, ZI_TYPE_HOTSPOT);
        ASSERT_EQ(hotspots.size(), 1u);
        const ZI_HotspotData& h = hotspots[0]->data.hotspot;
        EXPECT_STREQ(h.info.name, "pump");
        ASSERT_EQ(h.links.count, 2);
        EXPECT_STREQ(h.links.first->info.name, "open");
        EXPECT_STREQ(h.links.first->info.actions, "show pump.pdf");
        EXPECT_STREQ(h.links.last->info.actions, "send stop");
        ASSERT_EQ(h.members.count, 1);
        const PolylineData& m = h.members.first->data.polyline;
        ASSERT_EQ(m.count, 3);
        EXPECT_NEAR(m.points[2].x, 4, unit);
        EXPECT_NEAR(m.points[2].y, 3, unit);
        ASSERT_NE(m.line.lineColor, nullptr);
        EXPECT_EQ(m.line.lineColor->green, 128);

        // The group, its NGP records and its member.
        ASSERT_EQ(loaded->groups.count, 1);
        ZI_Group* g = loaded->groups.first;
        EXPECT_STREQ(g->info.name, "valves");
        EXPECT_STREQ(g->info.command, "list valves");
        ASSERT_EQ(g->ngps.count, 2);
        const NgpRecord* p = g->ngps.first->record;
        EXPECT_STREQ(p->name, "pressure");
        EXPECT_EQ(p->valueType, NGP_TYPE_NUMBER);
        EXPECT_FLOAT_EQ(p->value.number.value, 2.25f);
        EXPECT_EQ(p->value.number.constraint, NGP_CONSTRAINT_RANGE);
        ASSERT_EQ(p->value.number.itemCount, 2);
        EXPECT_FLOAT_EQ(p->value.number.items[1], 8.0f);
        const NgpRecord* t = g->ngps.last->record;
        EXPECT_STREQ(t->value.text.value, "brass");
        EXPECT_EQ(t->value.text.constraint, NGP_CONSTRAINT_SET);
        ASSERT_EQ(t->value.text.itemCount, 2);
        EXPECT_STREQ(t->value.text.items[0], "steel");
        int groupedCount = 0;
        for (ZI_Object* o = loaded->objects.first; o; o = o->next) {
            const int32_t* word = o->type == ZI_TYPE_POLYLINE ? &o->data.polyline.group : nullptr;
            // Compared with the word of the loaded group, not that of the source sheet, so the
            // test does not demand that the number itself survives. The type is tested first
            // because the polyline data is valid only for polylines.
            if (word && *word == g->word) {
                ++groupedCount;
                EXPECT_NEAR(o->data.polyline.points[0].x, -3, unit);
                EXPECT_NEAR(o->data.polyline.points[1].y, 5, unit);
            }
        }
        // Exactly one: the count also fails if another polyline of the sheet picked up the group.
        EXPECT_EQ(groupedCount, 1);

        // The callout keeps its name, attributes, text and leader.
        const auto callouts = OfType(loaded, ZI_TYPE_CALLOUT);
        ASSERT_EQ(callouts.size(), 1u);
        const CalloutData* c = callouts[0]->data.callout;
        EXPECT_STREQ(c->secondText, "C7");
        EXPECT_STREQ(c->string, "check");
        EXPECT_EQ(c->callout.arrowType, 1);
        EXPECT_EQ(c->callout.bubbleType, 2);
        EXPECT_NEAR(c->callout.arrowSize, 0.25, unit);
        // At least two, as the loaded leader may carry more points than the two given; only its
        // start is compared.
        ASSERT_GE(c->count, 2);
        EXPECT_NEAR(c->points[0].y, 5, unit);
        ASSERT_NE(c->line.lineColor, nullptr);
        EXPECT_EQ(c->line.lineColor->red, 255);

        // The regular polygon.
        const auto polygons = OfType(loaded, ZI_TYPE_POLYGON);
        ASSERT_EQ(polygons.size(), 1u);
        const PolygonData& q = polygons[0]->data.polygon;
        EXPECT_EQ(q.sides, 6);
        EXPECT_NEAR(q.centre.x, -5, unit);
        EXPECT_NEAR(q.radius, 1.5, unit);
        // A rotation is not a length, so it has a tolerance of its own instead of the VDC step.
        EXPECT_NEAR(q.rotation, 0.5, 1e-4);
        ASSERT_NE(q.fill.fillColor, nullptr);
        EXPECT_EQ(q.fill.fillColor->blue, 255);

        // The three-line text is one text again.
        const auto texts = OfType(loaded, ZI_TYPE_TEXT);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_STREQ(texts[0]->data.text.string, "line one\nline two\nline three");
        EXPECT_NEAR(texts[0]->data.text.position.x, -6, unit);
        ASSERT_NE(texts[0]->data.text.attributes.textColor, nullptr);
        EXPECT_EQ(texts[0]->data.text.attributes.textColor->green, 255);
        ZI_DestroyObject(loaded);
    }
}

// A tile array of a Group 4 tile coded by libtiff keeps its coded data through a save.
TEST_F(RoundTripTest, TileArraysKeepTheirCodedTiles)
{
    const ccitt::FixtureImage g4 = ccitt::FindFixture("t6.bin", 100, 50);  // the random 100 x 50 image
    const uint32_t width = g4.width, height = g4.height;
    // Kept as the reference: the loaded tile is compared with the bytes that went into the source
    // file, not with the first sheet, so damage in either load is noticed.
    std::vector<uint8_t> t6 = g4.coded;
    ASSERT_EQ(width, 100u);

    // The source file, written element by element.
    const std::string source = folder.File("tiles.cgm");
    ASSERT_TRUE(CGMW_WriteGroup4TileFile(source, width, height, t6));

    ZI_Sheet* original = NewSheet(ZI_SHEET_BASE);
    ASSERT_EQ(ZLK_LoadFile(original, source.c_str(), nullptr, nullptr), 0);
    ASSERT_EQ(original->objects.count, 1);
    ZI_Sheet* loaded = SaveAndLoad(original, 1);
    ASSERT_EQ(loaded->objects.count, 1);
    ASSERT_EQ(loaded->objects.first->type, ZI_TYPE_TILE_ARRAY);
    const TileArrayData* tiles = loaded->objects.first->data.tileArray;
    EXPECT_EQ(tiles->cellCountPath, int32_t(width));
    const TileRecord& back = tiles->tiles[0];
    // The length must match before memcmp, which reads t6.size() bytes from the loaded tile.
    ASSERT_EQ(back.t6Length, int32_t(t6.size()));
    EXPECT_EQ(std::memcmp(back.t6Data, t6.data(), t6.size()), 0);
    // Clear text has no form for coded cell data: the save fails and says so, rather than
    // writing the tile empty.
    const CgmSaveOptions text{0, 4, 0};
    EXPECT_EQ(CGMOUT_WriteSheet(original, folder.File("tiles.txt").c_str(), nullptr, 0, &text, nullptr, 0), 1);
    EXPECT_EQ(CGMW_GetError(), CGMW_ERR_CELLS);
    // Nothing else in this test writes tiles.txt, so a file found here could only be left by the
    // failed save.
    EXPECT_FALSE(std::filesystem::exists(folder.File("tiles.txt")));
}

// A colour tile with 32-bit rows keeps its rows through a save: the row padding is written in the
// code the reader reads.
TEST_F(RoundTripTest, ColourTilesKeepTheirRowPadding)
{
    // 3 x 2 RGB cells in rows of 9 bytes padded to 12 with 0xEE (row padding code 3).
    std::vector<uint8_t> cells(24, 0xEE);
    // Row 0 holds 1, 4, up to 25 and row 1 holds 41, 44, up to 65, starting at byte 12. Bytes 9 to
    // 11 and 21 to 23 stay 0xEE (238), a value no cell has, so padding read as cells is noticed.
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 9; ++i) cells[size_t(12 * y + i)] = uint8_t(40 * y + 3 * i + 1);
    const std::string source = folder.File("rgbtiles.cgm");
    CgmSdrNode sdr{6, 0, CGM_SDR_SIGNED, nullptr};
    CgmTileParams tile{};
    tile.colourMode = 1;
    tile.compression = 5;
    tile.rowPadding = 3;
    tile.precision = 8;
    tile.sdr = &sdr;
    tile.dataLength = int32_t(cells.size());
    tile.data = cells.data();
    // The lambda captures by reference, and the tile points to sdr and cells. These locals must
    // therefore outlive the call that runs it.
    ASSERT_TRUE(CGMW_WriteOneTileFile(source, 3, 2, true, [&] { return CGMW_Tile(&tile); }));

    ZI_Sheet* original = NewSheet(ZI_SHEET_BASE);
    ASSERT_EQ(ZLK_LoadFile(original, source.c_str(), nullptr, nullptr), 0);
    ZI_Sheet* loaded = SaveAndLoad(original, 1);
    // Checking the first sheet too separates a fault in reading the source file from one in saving
    // it.
    for (ZI_Sheet* sheet : {original, loaded}) {
        ASSERT_EQ(sheet->objects.count, 1);
        ASSERT_EQ(sheet->objects.first->type, ZI_TYPE_TILE_ARRAY);
        const RasterImage* image = sheet->objects.first->data.tileArray->tiles[0].image;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(IMG_GetRowAlignment(image), 32u);
        // Steps by the stride but compares only the 9 cell bytes of each row; the content of the
        // padding is not part of the promise.
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t i = 0; i < 9; ++i)
                EXPECT_EQ(IMG_GetData(image)[y * IMG_GetStride(image) + i], uint8_t(40 * y + 3 * i + 1));
    }
}

// A cell array of direct colours (red, blue, green, yellow, written by hand in clear text) saves
// in both encodings: its cells are written as three 8-bit components each, as they were read.
TEST_F(RoundTripTest, DirectColourCellsSaveInBothEncodings)
{
    const std::string source = std::string(KARVELIN_TEST_DATA) + "/outline/colour_cells.cgm";
    const std::vector<uint8_t> cells = {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 0};
    ZI_Sheet* original = NewSheet(ZI_SHEET_BASE);
    ASSERT_EQ(ZLK_LoadFile(original, source.c_str(), nullptr, nullptr), 0);
    // Gathers the cells row by row without row padding. A sheet of the wrong shape or a missing
    // image gives an empty vector, so the comparison fails instead of reading through a bad
    // pointer.
    auto cellsOf = [](ZI_Sheet* sheet) {
        std::vector<uint8_t> out;
        if (sheet->objects.count != 1 || sheet->objects.first->type != ZI_TYPE_CELL_ARRAY) return out;
        const RasterImage* image = sheet->objects.first->data.cellArray->image;
        for (uint32_t y = 0; image && y < IMG_GetHeight(image); ++y)
            for (uint32_t i = 0; i < 3 * IMG_GetWidth(image); ++i)
                out.push_back(IMG_GetData(image)[y * IMG_GetStride(image) + i]);
        return out;
    };
    // Establishes that the source was read correctly before any save is judged by it.
    ASSERT_EQ(cellsOf(original), cells);
    for (int binary : {1, 0}) {
        SCOPED_TRACE(binary ? "binary" : "clear text");
        ZI_Sheet* loaded = SaveAndLoad(original, binary);
        EXPECT_EQ(cellsOf(loaded), cells);
        ZI_DestroyObject(loaded);
    }
    // The clear text holds the cells as the standard writes direct colours: the components in order.
    std::ifstream text(folder.File("round.txt"));
    const std::string written((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    const size_t at = written.find("CELLARRAY");
    ASSERT_NE(at, std::string::npos);
    std::string flat;
    // Copies up to the semicolon that ends the element and folds each run of blanks and line ends
    // into one space, so "255 0" broken before the next "0" still reads "255 0 0". The cast is
    // needed because isspace is undefined for negative char values.
    for (size_t i = at; i < written.size() && written[i] != ';'; ++i) {
        const bool blank = std::isspace(static_cast<unsigned char>(written[i]));
        if (!blank) flat += written[i];
        else if (!flat.empty() && flat.back() != ' ') flat += ' ';
    }
    EXPECT_NE(flat.find("255 0 0 0 0 255 0 255 0 255 255 0"), std::string::npos) << flat;
}

// Every real sample file keeps its objects through a save in either encoding.
TEST_F(RoundTripTest, SampleFilesKeepTheirObjects)
{
    const std::filesystem::path corpus = std::filesystem::path(KARVELIN_CORPUS) / "cgm";
    // A missing folder skips the test, but a folder without a single .cgm file fails at the final
    // count. The extension is compared exactly, so names in upper case are passed over.
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no sample files";
    int files = 0;
    for (const auto& file : std::filesystem::directory_iterator(corpus)) {
        if (file.path().extension() != ".cgm") continue;
        SCOPED_TRACE(file.path().string());
        ZI_Sheet* original = NewSheet(ZI_SHEET_OVERLAY);
        ASSERT_EQ(ZLK_LoadFile(original, file.path().c_str(), nullptr, nullptr), 0);
        ++files;
        // Object types index this vector directly, so each must lie between 0 and 15. Only the
        // objects in the sheet's own list are counted.
        std::vector<int> counts(16, 0);
        for (ZI_Object* o = original->objects.first; o; o = o->next) ++counts[o->type];
        for (int binary : {1, 0}) {
            ZI_Sheet* loaded = SaveAndLoad(original, binary);
            std::vector<int> again(16, 0);
            for (ZI_Object* o = loaded->objects.first; o; o = o->next) ++again[o->type];
            EXPECT_EQ(again, counts) << (binary ? "binary" : "clear text");
            // The drawing stays where it was: every object's extent within a few VDC units.
            const DidRect& e = original->extent;
            // The largest absolute coordinate of the drawing divided by 16350: a drawing that
            // reaches 163.5 gives a step of 0.01.
            const double unit = std::max({std::fabs(e.x1), std::fabs(e.y1), std::fabs(e.x2), std::fabs(e.y2)}) / 16350;
            int compared = 0, moved = 0;
            // Objects are paired by position, so the save must also keep their order. The loop
            // ends with the shorter list; a difference in number is already reported by the counts
            // above.
            for (ZI_Object *a = original->objects.first, *b = loaded->objects.first; a && b; a = a->next, b = b->next) {
                DidRect ea{}, eb{};
                if (ZI_ComputeObjectExtent(a, &ea, 0) != ZI_OK || ZI_ComputeObjectExtent(b, &eb, 0) != ZI_OK) continue;
                ++compared;
                // Four steps plus a thousandth of the object's longer side. With a step of 0.01
                // and an object 50 wide that is 0.04 + 0.05 = 0.09.
                const double tolerance = 4 * unit + 1e-3 * std::max(ea.x2 - ea.x1, ea.y2 - ea.y1);
                // The sides are joined by "or", so an object adds one at most, however many of its
                // sides have moved.
                moved += std::fabs(ea.x1 - eb.x1) > tolerance || std::fabs(ea.y1 - eb.y1) > tolerance ||
                         std::fabs(ea.x2 - eb.x2) > tolerance || std::fabs(ea.y2 - eb.y2) > tolerance;
            }
            // Objects whose extent cannot be computed are skipped, so without this check a file in
            // which all were skipped would pass unexamined.
            EXPECT_GT(compared, 0);
            EXPECT_EQ(moved, 0) << "of " << compared;
            ZI_DestroyObject(loaded);
        }
        // Released only after both passes, since each encoding is saved from and compared with
        // this sheet.
        ZI_DestroyObject(original);
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace cgmouttest
