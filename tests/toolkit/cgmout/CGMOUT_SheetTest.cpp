// The sheet writer's metafile part: scale and VDC extent, header, versions, fonts, colour
// tables, picture names and the failed saves that must leave the target alone.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "CGMOUT_TestSupport.h"
#include "did/draw/DID_ColorTable.h"
#include "toolkit/kernel/ZLK_Kernel.h"
#include "toolkit/kernel/ZLK_Picture.h"

namespace cgmouttest {
namespace {

// The tests build small sheets, save them as CGM metafiles in binary or clear text, read the files
// back through the reader and compare the recorded elements with exact expected values. Most go
// through Save, which also checks that the write succeeded; tests of failing saves, bad arguments
// or a null font registry call CGMOUT_WriteSheet directly and look at its answer, 0 for success
// and 1 for failure. The fixture supplies an open toolkit, one window and a folder private to the
// test. Contents compares raw bytes instead of elements, so that even a small change to a target
// is noticed after a failed save.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The VDC extent of the picture (the last VDCEXT: the first is the metafile default).
std::vector<double> PictureExtent(const Recording& r)
{
    // The empty vector for a file without VDCEXT makes the comparison in the test fail, whereas
    // back() on an empty list would be undefined.
    const auto all = r.Of(CGM_ELEM_VDCEXT);
    return all.empty() ? std::vector<double>{} : all.back().numbers;
}

TEST_F(WriterTest, ScaleFollowsTheLargestCoordinateOfTheExtent)
{
    // Each pass builds a fresh sheet, because the save also stores the scale in the sheet's
    // descriptor, which is checked below.
    for (int binary : {1, 0}) {
        ZI_Sheet* sheet = NewSheet(binary ? ZI_SHEET_BASE : ZI_SHEET_OVERLAY);
        AddLine(sheet, {{-2, -1, 0}, {5, 3, 0}});
        const Recording r = Save(sheet, 4, binary);
        ASSERT_TRUE(r.ok);
        // The largest coordinate by magnitude, 5, is mapped to 16350, so one sheet unit is 3270
        // VDC units: -2 gives -6540, -1 gives -3270 and 3 gives 9810. The extent keeps the
        // proportions of the drawing and is not widened to a square.
        EXPECT_EQ(PictureExtent(r), (std::vector<double>{-6540, -3270, 16350, 9810}));
        const auto scale = r.Of(CGM_ELEM_SCALEMODE);
        ASSERT_EQ(scale.size(), 1u);
        EXPECT_EQ(scale[0].numbers[0], 1);
        // The factor goes the other way, from VDC units to sheet units: 5 / 16350 is about
        // 0.000306.
        EXPECT_NEAR(scale[0].numbers[1], 5.0 / 16350, 1e-10);
        EXPECT_NEAR(sheet->pictureDescriptor->metricScaleFactor, 5.0 / 16350, 1e-9);
        EXPECT_EQ(sheet->pictureDescriptor->scaleMode, 1);
    }
}

TEST_F(WriterTest, EmptySheetUsesTheFullBoxAndScaleOne)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    const Recording r = Save(sheet, 4, 1);
    ASSERT_TRUE(r.ok);
    // Without objects there is no largest coordinate to scale by, so the extent is the whole
    // square from -16350 to 16350 and the factor stays 1.
    EXPECT_EQ(PictureExtent(r), (std::vector<double>{-16350, -16350, 16350, 16350}));
    EXPECT_EQ(r.Of(CGM_ELEM_SCALEMODE).at(0).numbers, (std::vector<double>{1, 1.0}));
    // Scale 1 is exact in 16.16 fixed point, so the narrow real precision stays.
    EXPECT_EQ(r.Of(CGM_ELEM_REALPREC).at(0).numbers, (std::vector<double>{1, 16, 16}));
    EXPECT_EQ(r.Of(CGM_ELEM_INTEGERPREC).at(0).numbers.at(0), 16);
}

TEST_F(WriterTest, VersionWordChoosesDescriptionAndStructures)
{
    // The option, the declared version and the application structures are separate matters: option
    // 2 declares version 4 like option 4 but writes no structures, and option 1 declares version 1
    // without them.
    struct Case {
        int option, version;
        bool structures;
    } cases[] = {{1, 1, false}, {4, 4, true}, {2, 4, false}};
    // One sheet serves all six saves, so a save that left something behind in the sheet and
    // changed the next file would show up here.
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE, "S1");
    AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    for (const Case& c : cases) {
        for (int binary : {1, 0}) {
            const Recording r = Save(sheet, c.option, binary);
            ASSERT_TRUE(r.ok) << c.option;
            EXPECT_EQ(r.Of(CGM_ELEM_BEGMF).at(0).text, "S1");
            EXPECT_EQ(r.Of(CGM_ELEM_MFVERSION).at(0).numbers.at(0), c.version);
            EXPECT_EQ(r.Of(CGM_ELEM_MFDESC).at(0).text,
                      "Drovane CGM version " + std::to_string(c.version) + " MIL-D-28003A/BASIC-1.2");
            // Structures are recognised by the presence of at least one BEGAPS element; their
            // number does not matter here.
            EXPECT_EQ(!r.Of(CGM_ELEM_BEGAPS).empty(), c.structures) << c.option;
            EXPECT_EQ(r.Of(CGM_ELEM_BEGPIC).at(0).text, "Pelmorth-Picture");
        }
    }
}

TEST_F(WriterTest, UnnamedSheetAndEmptyFontRegistryWriteTheDefaults)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    const std::string path = folder.File("fonts.cgm");
    const CgmSaveOptions options{0, 4, 1};
    // The null before the last argument is the font registry. Save cannot be used because it
    // passes the toolkit's own registry, and then the single default font would not appear.
    ASSERT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0), 0);
    const Recording r = Read(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Of(CGM_ELEM_BEGMF).at(0).text, "NO NAME");
    EXPECT_EQ(r.Of(CGM_ELEM_FONTLIST).at(0).strings, (std::vector<std::string>{"SWISS"}));
    // The element list names the 19 elements the file may use.
    EXPECT_EQ(r.Of(CGM_ELEM_MFELEMLIST).size(), 1u);
}

TEST_F(WriterTest, FontListFollowsTheRegistry)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    const Recording r = Save(sheet, 4, 1);
    ASSERT_TRUE(r.ok);
    const auto fonts = r.Of(CGM_ELEM_FONTLIST).at(0).strings;
    // Only the number of fonts is compared: one list entry for each name in the registry that Save
    // hands to the writer.
    EXPECT_EQ(static_cast<int>(fonts.size()), NTAB_Count(ZI_GetState()->fontRegistry->names));
}

TEST_F(WriterTest, NamedColoursAndIndexedColourTable)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    const int32_t grey[3] = {128, 128, 128};
    ASSERT_EQ(ZI_DefineColor(sheet, "light grey", grey), ZI_OK);  // blanks in a name are fine
    AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    // The count is taken after the new colour is defined, so it includes "light grey" as well as
    // the colours the sheet came with.
    const int colours = NTAB_Count(sheet->colorTable);
    const Recording r = Save(sheet, 4, 1);
    ASSERT_TRUE(r.ok);
    // Find gives the first BEGAPS of the file, so the test also fixes that the colour table comes
    // before the other structures.
    const int begin = r.Find(CGM_ELEM_BEGAPS);
    ASSERT_GE(begin, 0);
    EXPECT_EQ(r.elements[begin].text, "PM_ColorTable");
    std::vector<std::string> named;
    // The attributes follow their BEGAPS directly, one for each colour, and the run ends at the
    // first element of another kind.
    for (size_t i = begin + 1; r.elements[i].element == CGM_ELEM_APSATTR; ++i) {
        EXPECT_EQ(r.elements[i].text, "PM_NamedColor");
        named.push_back(r.elements[i].strings.at(0));
    }
    ASSERT_EQ(static_cast<int>(named.size()), colours);
    int count = 0;
    // The listing gives the order in which the writer is expected to emit the names. Only the
    // array is freed here; the entries it points to belong to the colour table.
    ColorEntry** list = DID_ListColorNames(sheet->colorTable, &count);
    char expected[160];
    std::snprintf(expected, sizeof expected, "%s %d %d %d", list[0]->name, list[0]->red, list[0]->green, list[0]->blue);
    std::free(list);
    EXPECT_EQ(named[0], expected);
    // The three numbers stand at the end of the entry, so the blank inside the name does not get
    // in the way: "light grey" with 128, 128, 128 becomes "light grey 128 128 128".
    EXPECT_NE(std::find(named.begin(), named.end(), "light grey 128 128 128"), named.end());
    // Indexed colour: indexes 0 and 1 are the file's white and black, the table follows.
    const auto table = r.Of(CGM_ELEM_COLRTABLE).at(0).numbers;
    // The recorded numbers are the start index, the count and then three components per colour, so
    // positions 2 to 7 hold the first two colours.
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], colours);  // white and black are colours of the sheet's table
    EXPECT_EQ((std::vector<double>(table.begin() + 2, table.begin() + 8)), (std::vector<double>{255, 255, 255, 0, 0, 0}));
}

TEST_F(WriterTest, DirectColourWritesComponentsAndNoTable)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    // The descriptor is created by hand because the colour mode must be set before the save; the
    // answer 1 means success here.
    ASSERT_EQ(ZLK_NewPictureDescriptor(sheet), 1);
    sheet->pictureDescriptor->colorSelectionMode = 1;
    ZI_Object* line = AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    line->data.polyline.line.lineColor = Colour(sheet, "magenta");
    const Recording r = Save(sheet, 4, 0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Of(CGM_ELEM_COLRMODE).at(0).numbers.at(0), 1);
    EXPECT_TRUE(r.Of(CGM_ELEM_COLRTABLE).empty());
    // The leading 1 marks a direct colour, and the components of magenta follow it. An indexed
    // colour would start with 0.
    EXPECT_EQ(r.Of(CGM_ELEM_LINECOLR).at(0).numbers, (std::vector<double>{1, 255, 0, 255}));
}

TEST_F(WriterTest, MoreThan256ColoursWidenTheColourIndexes)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    for (int i = 0; i < 300; ++i) {
        // The first two components together count up to 299, so the colours differ from each
        // other: c43 is 43, 0, 7 and c299 is 43, 1, 7.
        const int32_t rgb[3] = {i % 256, i / 256, 7};
        ASSERT_EQ(ZI_DefineColor(sheet, ("c" + std::to_string(i)).c_str(), rgb), ZI_OK);
    }
    DidPoint points[2] = {{0, 0, 0}, {1, 1, 0}};
    ZI_Object* line = AddLine(sheet, {points[0], points[1]});
    line->data.polyline.line.lineColor = Colour(sheet, "c299");
    for (int binary : {1, 0}) {
        const Recording r = Save(sheet, 1, binary);
        ASSERT_TRUE(r.ok);
        const int total = NTAB_Count(sheet->colorTable);
        // The two encodings state the precision differently: binary gives the width in bits, 16,
        // and clear text gives the largest index, 65535.
        EXPECT_EQ(r.Of(CGM_ELEM_COLRINDEXPREC).at(0).numbers.at(0), binary ? 16 : 65535);
        EXPECT_EQ(r.Of(CGM_ELEM_MAXCOLRINDEX).at(0).numbers.at(0), total + 1);
        EXPECT_EQ(r.Of(CGM_ELEM_COLRTABLE).at(0).numbers.at(1), total);
        // The colour's index lies beyond 255 and came back whole.
        const auto colour = r.Of(CGM_ELEM_LINECOLR).at(0).numbers;
        // The 0 marks an indexed colour, whose index the reader delivers in the place of the red
        // component.
        EXPECT_EQ(colour[0], 0);
        EXPECT_GT(colour[1], 255);
    }
}

TEST_F(WriterTest, LayerMarkersStartPicturesAndCompositeNamesTheFirst)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_OVERLAY, "PLAN");
    AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    // The marker stands between the two lines and so splits the sheet: the first line goes into
    // the first picture, the second into the picture that carries the marker's text as its name.
    ZI_Object* marker = AddText(sheet, "A12:type:redline", 0, 0);
    marker->data.text.attributes.alignmentCode = 4;
    marker->data.text.position = DidPoint{};
    // Checked before saving, so that a text the writer does not take for a marker is reported here
    // and not as a wrong number of pictures.
    ASSERT_EQ(CGMOUT_IsLayerMarker(marker), 1);
    AddLine(sheet, {{0, 0, 0}, {2, 1, 0}});
    for (int composite : {0, 1}) {
        const Recording r = Save(sheet, 4, 1, composite);
        ASSERT_TRUE(r.ok);
        const auto pictures = r.Of(CGM_ELEM_BEGPIC);
        ASSERT_EQ(pictures.size(), 2u);
        // The composite name is built from the sheet's name and the word for its type, "PLAN" and
        // "overlay". Without composite the first picture keeps the fixed name; the second is named
        // by the marker in both cases.
        EXPECT_EQ(pictures[0].text, composite ? "PLAN:type:overlay" : "Pelmorth-Picture");
        EXPECT_EQ(pictures[1].text, "A12:type:redline");
        EXPECT_EQ(r.Of(CGM_ELEM_ENDPIC).size(), 2u);
        EXPECT_EQ(r.Of(CGM_ELEM_LINE).size(), 2u);  // the marker itself is no text of the file
        EXPECT_TRUE(r.Of(CGM_ELEM_RESTRTEXT).empty());
        // The sheet data is written once, in the first picture.
        int sheetData = 0;
        for (const Element& e : r.Of(CGM_ELEM_BEGAPS)) sheetData += e.text == "SheetData";
        EXPECT_EQ(sheetData, 1);
    }
    // The name builder by itself: a null name becomes "NO NAME", and type 7 gives the word
    // "hotspot".
    EXPECT_EQ(CGMOUT_PictureName(nullptr, 7), "NO NAME:type:hotspot");
    EXPECT_STREQ(CGMOUT_LayerWord(0), "base");
}

TEST_F(WriterTest, RedlineSheetDataHoldsOnlyItsType)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_REDLINE);
    const Recording r = Save(sheet, 4, 0);
    ASSERT_TRUE(r.ok);
    int at = -1;
    for (size_t i = 0; i < r.elements.size(); ++i)
        if (r.elements[i].element == CGM_ELEM_BEGAPS && r.elements[i].text == "SheetData") at = int(i);
    ASSERT_GE(at, 0);
    EXPECT_EQ(r.elements[at + 1].text, "SheetType");
    // The structure's body begins two elements after its start, which leaves room for just this
    // one attribute.
    EXPECT_EQ(r.elements[at + 1].strings, (std::vector<std::string>{"Redline"}));
    EXPECT_EQ(r.elements[at + 2].element, CGM_ELEM_BEGAPSBODY);
}

TEST_F(WriterTest, UnsetWidthModesBecomeAbsolute)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    ASSERT_EQ(ZLK_NewPictureDescriptor(sheet), 1);
    // Both modes are set to 1, but only the edge mode is flagged as set by the picture. The writer
    // therefore keeps 1 for the edge and falls back to 0 for the line.
    sheet->pictureDescriptor->lineWidthMode = 1;
    sheet->pictureDescriptor->edgeWidthMode = 1;
    sheet->pictureDescriptor->setByPicture = ZLK_SET_EDGE_WIDTH_MODE;
    const Recording r = Save(sheet, 4, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Of(CGM_ELEM_LINEWIDTHMODE).at(0).numbers.at(0), 0);
    EXPECT_EQ(r.Of(CGM_ELEM_EDGEWIDTHMODE).at(0).numbers.at(0), 1);
    // The fallback is also stored in the descriptor, so the save changes the sheet and not just
    // the file.
    EXPECT_EQ(sheet->pictureDescriptor->lineWidthMode, 0);
}

TEST_F(WriterTest, FailedSaveLeavesTheTargetUntouched)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE, "S");
    AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    const std::string path = folder.File("drawing.cgm");
    const CgmSaveOptions options{0, 4, 1};
    ASSERT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0), 0);
    const std::string before = Contents(path);
    // The extra line makes the sheet differ from the saved file. If a failing save got through to
    // the target, its bytes would change.
    AddLine(sheet, {{0, 0, 0}, {3, 1, 0}});
    for (int at : {1, 5, 20, 40}) {
        // The injection is armed anew for each round, with different values so that the save does
        // not break off at just one place.
        CGMOUT_InjectFailure(at);
        EXPECT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0), 1) << at;
        EXPECT_EQ(CGMW_GetError(), CGMW_ERR_WRITE);
        EXPECT_EQ(Contents(path), before) << at;
    }
    // Zero switches the injection off; otherwise the last save of this test could not succeed.
    CGMOUT_InjectFailure(0);
    // A folder that does not exist (or cannot be written) fails the save without a file.
    const std::string nowhere = folder.File("missing/drawing.cgm");
    EXPECT_EQ(CGMOUT_WriteSheet(sheet, nowhere.c_str(), nullptr, 0, &options, nullptr, 0), 1);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // Nothing but the target is left in the folder: the temporary files are gone.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    // The next save works and replaces the target.
    ASSERT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0), 0);
    // This also proves that the comparisons in the loop meant something: a completed save of the
    // longer sheet really does give other bytes.
    EXPECT_NE(Contents(path), before);
}

TEST_F(WriterTest, LongColourNamesAreCutToWhatTheReaderTakes)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    const std::string name = "very long " + std::string(200, 'x');
    const int32_t rgb[3] = {1, 2, 300};
    ASSERT_EQ(ZI_DefineColor(sheet, name.c_str(), rgb), ZI_OK);
    const Recording r = Save(sheet, 4, 1);
    ASSERT_TRUE(r.ok);
    std::string entry;
    for (const Element& e : r.Of(CGM_ELEM_APSATTR))
        if (e.strings.at(0).rfind("very long", 0) == 0) entry = e.strings.at(0);
    // The limit covers the whole entry. The numbers " 1 2 255" take 8 characters, so 120 of the
    // name's 210 remain: "very long " and 110 times x. The blue value 300 comes out as 255.
    EXPECT_EQ(entry.size(), 128u);
    EXPECT_EQ(entry.substr(entry.size() - 9), "x 1 2 255");
    // The kernel takes the cut entry back.
    ZI_Sheet* loaded = NewSheet(ZI_SHEET_OVERLAY);
    // Save built this file name from version 4 and the binary encoding.
    ASSERT_EQ(ZLK_LoadFile(loaded, folder.File("save4.cgm").c_str(), nullptr, nullptr), 0);
    ColorEntry* back = nullptr;
    // Cutting off the last 8 characters removes the numbers and leaves the shortened name under
    // which the loaded sheet knows the colour.
    ASSERT_TRUE(DID_FindColorByName(loaded->colorTable, entry.substr(0, entry.size() - 8).c_str(), &back));
    EXPECT_EQ(back->blue, 255);
}

// Saves the sheet in a child process that has given up the superuser's rights (permissions do not
// bind the superuser, and the suite runs as root in CI), so that the folder's bits decide.
static int SaveWithoutPrivileges(ZI_Sheet* sheet, const std::string& path, const CgmSaveOptions& options)
{
    if (::geteuid() != 0) return CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0);
    // The rights are given up in a child because setuid cannot be undone there; the test process
    // itself keeps its own. The child has a copy of the sheet in memory, and _exit ends it without
    // running the test program's exit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        // The group must change first, since after setuid the process may no longer do so. The
        // code 99 differs from both answers of the writer.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(99);
        ::_exit(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0));
    }
    int status = 0;
    // A failed fork or a child killed by a signal gives -1, so a crash in the writer cannot pass
    // for the expected answer 1.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(WriterTest, UnwritableFolderLeavesTheTargetUntouched)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    const std::string path = folder.File("locked.cgm");
    const CgmSaveOptions options{0, 4, 1};
    ASSERT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0), 0);
    const std::string before = Contents(path);
    AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    using std::filesystem::perms;
    // Read and execute rights remain, so the target can still be opened and compared, while no
    // file can be created or replaced in the folder.
    std::filesystem::permissions(folder.path(), perms::owner_read | perms::owner_exec | perms::group_read |
                                                    perms::group_exec | perms::others_read | perms::others_exec);
    // This is an EXPECT because an ASSERT would leave the test before the folder's rights are
    // restored.
    EXPECT_EQ(SaveWithoutPrivileges(sheet, path, options), 1);
    std::filesystem::permissions(folder.path(), perms::owner_all);
    EXPECT_EQ(Contents(path), before);
}

TEST_F(WriterTest, BadArgumentsFail)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    const CgmSaveOptions options{0, 4, 1};
    const std::string path = folder.File("x.cgm");
    EXPECT_EQ(CGMOUT_WriteSheet(nullptr, path.c_str(), nullptr, 0, &options, nullptr, 0), 1);
    EXPECT_EQ(CGMOUT_WriteSheet(sheet, nullptr, nullptr, 0, &options, nullptr, 0), 1);
    EXPECT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, nullptr, nullptr, 0), 1);
    // A window is a live toolkit object of the wrong kind, so a null check is not enough to refuse
    // it.
    EXPECT_EQ(CGMOUT_WriteSheet(reinterpret_cast<ZI_Sheet*>(window), path.c_str(), nullptr, 0, &options, nullptr, 0), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace cgmouttest
