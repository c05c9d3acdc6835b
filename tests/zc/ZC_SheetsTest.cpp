// Drawings opened into a runtime window as sheets, composite files, saving and closing.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ZC_SheetFixture.h"
#include "cgmrt/CGMW_Writer.h"
#include "foundation/ERR_Error.h"
#include "platform/user/USR_Script.h"
#include "toolkit/ZI_File.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/views/ZC_Views.h"

namespace {

// Opens drawings and composite files into the fixture's runtime window and checks the sheets,
// views, saved files and messages that come of it. The parser tests need no window and feed text
// through a temporary stream. The other tests build on SheetWindowTest, which records messages,
// answers questions with a preset reply and gives each test a folder to write in.
// SeveralPicturesTest saves one changed sheet out of a copied two-picture file; replies for the
// file dialog must be scripted before the save that asks. An open's outcome is read from its
// return value together with drawingCount, windowName and LastErrorCode.
CompositeFile Parse(const char* text) {
    FILE* stream = std::tmpfile();
    std::fputs(text, stream);
    // A stream must be repositioned between writing and reading, and the parser has to start at
    // the first character.
    std::rewind(stream);
    CompositeFile composite;
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // the composite.
    EXPECT_EQ(ZC_ParseComposite(stream, &composite), 1);
    std::fclose(stream);
    return composite;
}

TEST(CompositeParser, ReadsEntriesViewsAndTheirOptions) {
    // An option may continue on the following lines and belongs to the latest -view or -file. A
    // leading dash does not disqualify a value, so -yoffset -2 gives "-2", while -unknown is
    // passed over. An option with no value left on its line keeps its default, and the next line
    // is still read as options: after the bare -x, "-y 7" sets b.y. -sheet names an entry just as
    // -name does.
    const CompositeFile c = Parse(
        "# a comment -file ignored.cgm\n"
        "-view north -x 10 -y 20\n"
        "   -scale 2.5\n"
        "-file $HOME/a.cgm -color blue -name first -type base\n"
        "  -invisible -xoffset 1.5 -yoffset -2 -scale -3 -unknown\n"
        "-file b.cgm -sheet second -type hotspot -x\n"
        "-y 7 -color\n");
    ASSERT_EQ(c.views.size(), 1u);
    EXPECT_EQ(c.views[0].name, "north");
    EXPECT_EQ(c.views[0].x, "10");
    EXPECT_EQ(c.views[0].y, "20");
    EXPECT_EQ(c.views[0].scale, "2.5");
    ASSERT_EQ(c.entries.size(), 2u);
    const CompositeEntry& a = c.entries[0];
    EXPECT_EQ(a.path, "$HOME/a.cgm");
    EXPECT_EQ(a.colour, "blue");
    EXPECT_EQ(a.name, "first");
    EXPECT_EQ(a.typeWord, "base");
    EXPECT_EQ(a.visible, 0);
    EXPECT_EQ(a.x, "1.5");
    EXPECT_EQ(a.y, "-2");
    EXPECT_EQ(a.scale, "-3");
    // An index into c.views. Both entries follow -view north, so both carry 0.
    EXPECT_EQ(a.view, 0);
    const CompositeEntry& b = c.entries[1];
    EXPECT_EQ(b.name, "second");
    EXPECT_EQ(b.typeWord, "hotspot");
    EXPECT_EQ(b.x, "0.0");     // its value was missing at the end of the line
    EXPECT_EQ(b.y, "7");
    EXPECT_EQ(b.colour, "native");
    EXPECT_EQ(b.visible, 1);
    EXPECT_EQ(b.scale, "1.0");
    EXPECT_EQ(b.view, 0);
}

TEST(CompositeParser, TypeWords) {
    const struct {
        const char* word;
        int32_t type;
    } cases[] = {{"base", 0}, {"callout", 1}, {"overlay", 1}, {"redline", 2}, {"hotspot", 3}, {"Base", 1}, {"x", 1}};
    for (const auto& c : cases) EXPECT_EQ(ZC_CompositeSheetType(c.word), c.type) << c.word;
}

class SheetsTest : public SheetWindowTest {};

TEST_F(SheetsTest, PicturesBecomeSheetsNamedAndTypedByThemselves) {
    // Both this type and the name "asked" are expected to give way to what the pictures in the
    // file say of themselves.
    int32_t type = ZC_SHEET_HOTSPOT;
    ZI_Sheet* last = nullptr;
    const std::string file = Data("zc/two_pictures.cgm");
    ZC_GetWindowData(window)->painted = 1;
    ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "  asked  ", &type, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, &last), 1);
    ZI_Sheet* plan = nullptr;
    ZI_Sheet* notes = nullptr;
    ASSERT_EQ(ZC_FindSheet(window, "plan", &plan), 1);
    ASSERT_EQ(ZC_FindSheet(window, "notes", &notes), 1);
    EXPECT_EQ(ZC_FindSheet(window, "asked", &plan), 0);
    // The failed lookup above was also handed &plan, so the sheet is looked up again before it is
    // read.
    ZC_FindSheet(window, "plan", &plan);
    EXPECT_EQ(plan->properties.sheetType, ZC_SHEET_BASE);
    EXPECT_EQ(notes->properties.sheetType, ZC_SHEET_OVERLAY);
    EXPECT_EQ(last, notes);
    // Starts at 1 so that the 0 checked below must have been written by the call.
    int modified = 1;
    EXPECT_EQ(ZC_IsSheetModified(plan, &modified), 1);
    EXPECT_EQ(modified, 0);
    // Two sheets came out of one file, and the file counts as one drawing.
    EXPECT_EQ(state->drawingCount, 1);
    EXPECT_EQ(state->windowName, file);
    // Zoomed to fit: the canvas was invalidated, so the next click waits for a paint.
    EXPECT_EQ(ZC_GetWindowData(window)->painted, 0);
    DidPair low, high;
    ASSERT_EQ(ZI_GetWindowExtent(window, &low, &high), ZI_OK);
    ZI_WindowProperties* view = nullptr;
    ASSERT_EQ(ZI_GetWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    // Zooming to fit leaves 2 percent over the width of the extent: drawings 1000 units wide would
    // be shown 1020 wide.
    EXPECT_FLOAT_EQ(view->viewWidth, (high.x - low.x) * 1.02f);
    ZI_FreeWindowProperties(view, ZI_WIN_PROP_VIEW_WIDTH);
}

std::vector<void*>& DrawnNow() {
    // Static because the DrawNow hook is a lambda without captures and cannot reach the test's own
    // variables.
    static std::vector<void*> drawn;
    return drawn;
}

TEST_F(SheetsTest, ASecondDrawingIsDrawnAloneWithoutZooming) {
    const std::string first = Data("zc/two_pictures.cgm");
    ASSERT_EQ(ZC_OpenCgm(window, first.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
    // A width set by hand, which a zoom to fit would replace; finding 123 again after the second
    // open shows that no zoom took place.
    float width = 123;
    ASSERT_EQ(ZC_SetViewWidth(window, &width), 1);
    DrawnNow().clear();
    // Put in place after the first open, so the list holds what the second one draws. The hook
    // just records the object and draws nothing.
    ZC_GetAppHooks()->DrawNow = [](DidDevice*, void* object, int, int, ZI_RedrawCallback) {
        DrawnNow().push_back(object);
        return 1;
    };
    const std::string second = Data("cgm/pu_lines_clear_text.cgm");
    ZI_Sheet* lines = nullptr;
    ASSERT_EQ(ZC_OpenCgm(window, second.c_str(), "lines", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, &lines), 1);
    // The new sheet is drawn once by itself, rather than the window with all its sheets.
    EXPECT_EQ(DrawnNow(), std::vector<void*>{lines});
    ZI_WindowProperties* view = nullptr;
    ASSERT_EQ(ZI_GetWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    EXPECT_FLOAT_EQ(view->viewWidth, 123);
    ZI_FreeWindowProperties(view, ZI_WIN_PROP_VIEW_WIDTH);
    EXPECT_EQ(state->drawingCount, 2);
}

TEST_F(SheetsTest, RealDrawingOpensZoomsAndSaves) {
    const std::string file = Data("cgm/pu_lines_clear_text.cgm");
    ZI_Sheet* sheet = nullptr;
    ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "lines", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, &sheet), 1);
    ASSERT_NE(sheet, nullptr);
    float width = 0;
    ZI_WindowProperties* view = nullptr;
    ASSERT_EQ(ZI_GetWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    // Copied out because the properties are freed on the next line. The flags given to the free
    // match those of the get.
    width = view->viewWidth;
    ZI_FreeWindowProperties(view, ZI_WIN_PROP_VIEW_WIDTH);
    ASSERT_EQ(ZC_ZoomStep(window, 0), 1);  // in: the default increment halves the width
    ASSERT_EQ(ZI_GetWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    EXPECT_FLOAT_EQ(view->viewWidth, width / 2);
    ZI_FreeWindowProperties(view, ZI_WIN_PROP_VIEW_WIDTH);

    const std::string target = InFolder("saved.cgm");
    ZC_MarkSheetModified(sheet);  // a runtime window (kind 2) keeps no modified marks
    ASSERT_EQ(ZC_SaveSheet(sheet, target.c_str(), nullptr, 0), 1);
    int32_t layer = -1;
    std::string name;
    // Reading a picture back shows that the result is a drawing the toolkit can open, not just a
    // file that exists.
    EXPECT_EQ(ZI_InquireFirstPicture(target.c_str(), &layer, &name), ZI_OK);
    EXPECT_GT(std::filesystem::file_size(target), 0u);
}

TEST_F(SheetsTest, SaveThroughALinkWritesItsTargetAndKeepsTheLink) {
    const std::string file = Data("cgm/pu_lines_clear_text.cgm");
    ZI_Sheet* sheet = nullptr;
    ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "lines", nullptr, 0, 0, 0, ZC_REDLINE_SKIP, 0, 0, 0, 1, &sheet), 1);
    const std::string target = InFolder("real.cgm");
    const std::string link = InFolder("link.cgm");
    { std::ofstream(target) << "old"; }
    // Owner-only access is set on purpose, so that the check at the end notices a save that
    // recreates the file with default permissions.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The link is relative and resolves within its own folder, so a save has to resolve it from
    // there too.
    std::filesystem::create_symlink("real.cgm", link);
    ASSERT_EQ(ZC_SaveSheet(sheet, link.c_str(), nullptr, 0), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // The old content, "old", is 3 bytes long, so a larger file means that the new drawing reached
    // the link's target.
    EXPECT_GT(std::filesystem::file_size(target), 3u);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SheetsTest, FailedSaveKeepsTheFileAndSays) {
    const std::string file = Data("cgm/pu_lines_clear_text.cgm");
    ZI_Sheet* sheet = nullptr;
    ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "lines", nullptr, 0, 0, 0, ZC_REDLINE_SKIP, 0, 0, 0, 1, &sheet), 1);
    const std::string target = InFolder("kept.cgm");
    { std::ofstream(target) << "drawing"; }
    // The setting outlasts the call, so it is put back to 0 straight after the save and does not
    // fail later writes.
    CGMOUT_InjectFailure(3);
    EXPECT_EQ(ZC_SaveSheet(sheet, target.c_str(), nullptr, 0), 0);
    CGMOUT_InjectFailure(0);
    // The 7 bytes of "drawing": a failed save must leave the previous content whole, neither
    // truncated nor partly overwritten.
    EXPECT_EQ(std::filesystem::file_size(target), 7u);
    ASSERT_EQ(messages().size(), 1u);
    // What failed, then the writer's reason.
    EXPECT_EQ(messages()[0], "Unable to save sheet to  " + target + "\n" + CGMW_ErrorText(CGMW_ERR_WRITE));
}

// Saving one sheet of a drawing file of several pictures: the drawing is a copy of the
// two-picture fixture, its first sheet is changed.
class SeveralPicturesTest : public SheetsTest {
protected:
    void SetUp() override {
        SheetsTest::SetUp();
        drawing = InFolder("drawing.cgm");
        // The tests may write to the drawing, so they work on a copy and leave the shared fixture
        // file as it is.
        std::filesystem::copy_file(Data("zc/two_pictures.cgm"), drawing);
        // Taken before the drawing is opened, so a later comparison notices a write at any point
        // after that.
        original = Bytes(drawing);
        ASSERT_EQ(ZC_OpenCgm(window, drawing.c_str(), "x", nullptr, 0, 0, 0, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
        ASSERT_EQ(ZC_FindSheet(window, "plan", &plan), 1);
        AddSquare(plan, DidPoint{10, 10}, 5);
        ZI_SetSheetModified(plan, 1);  // a runtime window (kind 2) keeps no modified marks
        // Opening the drawing may have logged requests; from here the counts start at zero.
        USR_ClearRequestLog();
    }
    static std::string Bytes(const std::string& path) {
        // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an
        // empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // How many pictures the reader finds in the file, one sheet each (-1 when it fails).
    int Pictures(const std::string& path) {
        // Loads into the newest sheet and adds another as long as the reader still has the file
        // open. With two pictures, the first load leaves it open and a second sheet is added; the
        // second load closes it and the loop ends with two sheets, the answer. A failure at any
        // picture gives -1, even if earlier ones loaded.
        std::vector<ZI_Sheet*> sheets{AddSheet(ZC_SHEET_OVERLAY, "read back")};
        bool ok = ZI_OpenComposite(path.c_str(), sheets.back(), nullptr, nullptr) == ZI_OK;
        while (ok) {
            int32_t layer = 4;
            std::string name;
            ok = ZI_LoadNextPicture(path.c_str(), sheets.back(), nullptr, nullptr, &layer, &name) == ZI_OK;
            if (!ok || !ZLK_CompositeOpen()) break;
            sheets.push_back(AddSheet(ZC_SHEET_OVERLAY, "read back"));
        }
        // Also reached after a failure, so a half-read file does not stay open for the next
        // reader. The sheets made for counting are then destroyed, so they do not remain in the
        // window beside the sheet under test.
        ZI_CloseComposite();
        const int pictures = ok ? int(sheets.size()) : -1;
        for (ZI_Sheet* sheet : sheets) ZI_DestroyObject(sheet);
        return pictures;
    }
    // The title names the sheet, so dialogs for other sheets or purposes are not counted. The
    // count runs on from SetUp, which is why the tests expect 2 and then 3.
    static int Asked() { return USR_LogCount("GetOpenFileNameA title=\"CGM file to save sheet plan in\""); }
    std::string drawing, original;
    ZI_Sheet* plan = nullptr;
};

// Closing with save, or a save without a path, asks where the sheet goes, as for a sheet without
// a file; a cancel writes nothing and keeps the sheet. The chosen file is the sheet's from then on.
TEST_F(SeveralPicturesTest, ASaveWithoutAPathAsksForAFileAndKeepsTheDrawing) {
    // Two cancels, one for the save started by closing and one for the direct save below.
    ASSERT_EQ(USR_LoadReplyScript("openfile cancel\nopenfile cancel\n", nullptr), 0);
    // With NO, the fixture's default, closing would not go on to a save. YES leads to the file
    // dialog, whose cancel then makes the sheet not closable.
    questionAnswer() = ZC_ANSWER_YES;
    int asked = 0;
    EXPECT_EQ(_ZC_SheetClosable(plan, &asked), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ZC_SaveSheet(plan, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Asked(), 2);
    EXPECT_EQ(Bytes(drawing), original);

    const std::string chosen = InFolder("plan alone.cgm");
    // The path is quoted because the file name contains a space.
    ASSERT_EQ(USR_LoadReplyScript(("openfile \"" + chosen + "\"\n").c_str(), nullptr), 0);
    EXPECT_EQ(ZC_SaveSheet(plan, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Asked(), 3);
    EXPECT_EQ(Bytes(drawing), original);
    EXPECT_EQ(Pictures(drawing), 2);
    EXPECT_EQ(Pictures(chosen), 1);
    EXPECT_STREQ(plan->properties.fileName, chosen.c_str());
    // Removing the file shows that the next save really writes it again. No reply is scripted for
    // that save, and the count staying at 3 shows that it went to the remembered path without
    // asking.
    std::filesystem::remove(chosen);
    ZI_SetSheetModified(plan, 1);
    EXPECT_EQ(ZC_SaveSheet(plan, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Asked(), 3);
    EXPECT_EQ(Pictures(chosen), 1);
    // The single message is the question from closing; neither the cancelled saves nor the
    // successful ones added another.
    EXPECT_EQ(messages(), std::vector<std::string>{"Sheet:   plan   modified. \n\nSave it before closing it?"});
}

// A path given is written as ever, without a question; a file of one picture saves to itself.
TEST_F(SeveralPicturesTest, APathGivenAndAFileOfOnePictureAreWrittenAsEver) {
    const std::string given = InFolder("given.cgm");
    EXPECT_EQ(ZC_SaveSheet(plan, given.c_str(), nullptr, 0), 1);
    EXPECT_EQ(Pictures(given), 1);
    // Saving the sheet elsewhere must leave both pictures of the drawing as they were.
    EXPECT_EQ(Bytes(drawing), original);

    const std::string single = InFolder("single.cgm");
    std::filesystem::copy_file(Data("cgm/pu_lines_clear_text.cgm"), single);
    ZI_Sheet* lines = nullptr;
    ASSERT_EQ(ZC_OpenCgm(window, single.c_str(), "lines", nullptr, 0, 0, 0, ZC_REDLINE_SKIP, 0, 0, 0, 1, &lines), 1);
    // Read before the square is added, so a difference afterwards comes from the save writing back
    // to the same file.
    const std::string before = Bytes(single);
    AddSquare(lines, DidPoint{10, 10}, 5);
    ZI_SetSheetModified(lines, 1);
    EXPECT_EQ(ZC_SaveSheet(lines, nullptr, nullptr, 0), 1);
    EXPECT_NE(Bytes(single), before);
    EXPECT_EQ(Pictures(single), 1);
    // No title is given here, so a file dialog for any sheet would be counted.
    EXPECT_EQ(USR_LogCount("GetOpenFileNameA"), 0);
}

TEST_F(SheetsTest, MissingFileLeavesNoSheetAndSaysNothing) {
    ZI_Sheet* sheet = nullptr;
    const std::string file = InFolder("absent.cgm");
    EXPECT_EQ(ZC_OpenCgm(window, file.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, &sheet), 0);
    EXPECT_EQ(sheet, nullptr);
    EXPECT_EQ(LastErrorCode, ZC_ERROR_NO_PICTURE);
    // Starts at -1, so the 0 checked below is an answer from the call. It shows that no empty
    // sheet remains after the failed open.
    int32_t count = -1;
    ZI_GetSheetCount(window, &count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(state->drawingCount, 0);
}

TEST_F(SheetsTest, APictureThatFailsLosesItsSheetAndTheNextOpenWorks) {
    const std::string broken = InFolder("broken.cgm");
    {
        // The first picture is complete and the second breaks off inside a point. The block closes
        // the stream, so the text is on disk before the file is opened.
        std::ofstream out(broken);
        out << "BEGMF \"broken\";\nMFVERSION 1;\nMFELEMLIST \"DRAWINGPLUS\";\n"
               "BEGPIC \"plan:type:base\";\nVDCEXT (0,0) (1000,1000);\nBEGPICBODY;\nLINE (0,0) (1000,500);\nENDPIC;\n"
               "BEGPIC \"notes:type:overlay\";\nVDCEXT (0,0) (1000,1000);\nBEGPICBODY;\nLINE (100,100) (2";
    }
    // One picture that fails makes the whole open fail, although the one before it was readable,
    // and the file does not count as a drawing.
    EXPECT_EQ(ZC_OpenCgm(window, broken.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 0);
    EXPECT_EQ(LastErrorCode, ZC_ERROR_NO_PICTURE);
    ZI_Sheet* sheet = nullptr;
    EXPECT_EQ(ZC_FindSheet(window, "notes", &sheet), 0);  // the sheet of the picture that failed is gone
    EXPECT_EQ(state->drawingCount, 0);
    // Clears whatever the failed open left in the window, so the lookups below can find only
    // sheets of the new drawing.
    ZC_CloseSheets(window, 1, 1);
    const std::string file = Data("zc/two_pictures.cgm");
    ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
    EXPECT_EQ(ZC_FindSheet(window, "plan", &sheet), 1);
    EXPECT_EQ(ZC_FindSheet(window, "notes", &sheet), 1);
}

TEST_F(SheetsTest, WindowWithModifiedRedlinesDeclinesAndAnswersOne) {
    state->kind = ZC_KIND_REDLINE_RUNTIME;
    ZC_NewRedlineState(1, &state->redlineState);
    ASSERT_EQ(ZC_CreateRedlineSheet(window, InFolder("plan.cgm").c_str()), 1);
    ZI_Sheet* redline = nullptr;
    ZI_GetActiveSheet(window, &redline);
    ZI_SetSheetModified(redline, 1);
    const std::string file = Data("zc/two_pictures.cgm");
    // The answer 1 does not mean that the drawing was opened. The sheet count, still 1 for the
    // redline sheet alone, is what tells the two apart.
    EXPECT_EQ(ZC_OpenCgm(window, file.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
    int32_t count = 0;
    ZI_GetSheetCount(window, &count);
    EXPECT_EQ(count, 1);
}

TEST_F(SheetsTest, CompositePlacesItsSheetsUnderItsView) {
    const std::string composite = InFolder("set.cmp");
    {
        std::ofstream out(composite);
        // The second entry names a colour that does not exist, which must fall back to "native"
        // without a message. Both entries come after -view north and so belong under that view.
        out << "# two drawings\n-view north -x 5 -scale 2\n-file " << Data("zc/two_pictures.cgm")
            << " -name a\n-file " << Data("cgm/pu_lines_clear_text.cgm") << " -name lines -scale -4 -color nocolour\n";
    }
    ASSERT_EQ(ZC_OpenComposite(window, composite.c_str(), ZC_REDLINE_SKIP), 1);
    ZI_Sheet* lines = nullptr;
    ASSERT_EQ(ZC_FindSheet(window, "lines", &lines), 1);
    ZI_Transform* view = nullptr;
    ASSERT_EQ(ZI_GetSheetTransform(lines, &view), ZI_OK);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->name, "north");
    EXPECT_FLOAT_EQ(view->scale, 2.0f);
    EXPECT_STREQ(lines->properties.displayColorName, "native");
    ZI_Sheet* plan = nullptr;
    ASSERT_EQ(ZC_FindSheet(window, "plan", &plan), 1);
    // The two sheets come from different files but share one transform object, not two equal
    // copies.
    EXPECT_EQ(plan->transform, view);
    // The composite counts as one drawing however many files it lists, and the window takes the
    // composite's path as its name.
    EXPECT_EQ(state->drawingCount, 1);
    EXPECT_EQ(state->windowName, composite);
    EXPECT_TRUE(messages().empty());
}

TEST_F(SheetsTest, CompositeTakesTheWindowsOwnViewOfThatNameAsItStands) {
    ZI_Transform* own = nullptr;
    ASSERT_EQ(ZI_CreateTransform(window, "north", &own), ZI_OK);
    ZI_SetTransform(own, 3.0f, 1.0f, 1.0f);
    const std::string composite = InFolder("set.cmp");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened.
    std::ofstream(composite) << "-view north -scale 2\n-file " << Data("cgm/pu_lines_clear_text.cgm") << " -name lines\n";
    ASSERT_EQ(ZC_OpenComposite(window, composite.c_str(), ZC_REDLINE_SKIP), 1);
    ZI_Sheet* lines = nullptr;
    ASSERT_EQ(ZC_FindSheet(window, "lines", &lines), 1);
    // Compared by address: the sheet must hang on the window's existing view. That view keeps its
    // scale of 3; the 2 in the file is not applied to it.
    EXPECT_EQ(lines->transform, own);
    EXPECT_FLOAT_EQ(own->scale, 3.0f);
}

TEST_F(SheetsTest, CompositePathsTakeTheirVariablesFromTheEnvironment) {
    ::setenv("KARVELIN_ZC_DATA", KARVELIN_TEST_DATA, 1);
    ::setenv("KARVELIN_ZC_FOLDER", folder.c_str(), 1);
    std::ofstream(InFolder("set.cmp")) << "-file $KARVELIN_ZC_DATA/zc/two_pictures.cgm\n";
    // The result is kept and checked after the variables are removed, because a failing ASSERT
    // leaves the test at once and would leave them set for later tests.
    const int opened = ZC_OpenComposite(window, "$KARVELIN_ZC_FOLDER/set.cmp", ZC_REDLINE_SKIP);
    ::unsetenv("KARVELIN_ZC_DATA");
    ::unsetenv("KARVELIN_ZC_FOLDER");
    ASSERT_EQ(opened, 1);
    ZI_Sheet* plan = nullptr;
    ASSERT_EQ(ZC_FindSheet(window, "plan", &plan), 1);
    // The sheet and the window keep the expanded path, not the text with the variable in it.
    EXPECT_STREQ(plan->properties.fileName, Data("zc/two_pictures.cgm").c_str());
    EXPECT_EQ(state->windowName, InFolder("set.cmp"));
}

TEST_F(SheetsTest, CompositeEntryThatFailsIsReportedAndSkipped) {
    const std::string composite = InFolder("set.cmp");
    {
        std::ofstream out(composite);
        out << "-file " << InFolder("gone.cgm") << "\n-file " << Data("cgm/pu_lines_clear_text.cgm") << "\n";
    }
    // The call still answers 1 when an entry fails, so the return value alone does not show that
    // all the files were opened.
    ASSERT_EQ(ZC_OpenComposite(window, composite.c_str(), ZC_REDLINE_SKIP), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Unable to open  " + InFolder("gone.cgm"));
    int32_t count = 0;
    ZI_GetSheetCount(window, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(state->drawingCount, 0);  // only a composite read whole counts as a drawing
}

TEST_F(SheetsTest, GroupsOfASheet) {
    ZI_Sheet* sheet = AddSheet(ZC_SHEET_OVERLAY, "marks");
    EXPECT_EQ(ZC_GetSheetGroups(nullptr), nullptr);
    // A sheet without groups gives an empty list with count 0; null is the answer for a null
    // sheet.
    ASSERT_NE(ZC_GetSheetGroups(sheet), nullptr);
    EXPECT_EQ(ZC_GetSheetGroups(sheet)->count, 0);
    GroupInfo info{};
    info.name = const_cast<char*>("g");
    info.command = const_cast<char*>("");
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(sheet, &info, &group), ZI_OK);
    EXPECT_EQ(ZC_GetSheetGroups(sheet)->count, 1);
    EXPECT_EQ(ZC_GetSheetGroups(sheet)->first, group);
}

TEST_F(SheetsTest, ClosingAndShowingSheets) {
    const std::string file = Data("zc/two_pictures.cgm");
    ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
    // The last argument 1 hides the sheet, as the visible flag below shows.
    EXPECT_EQ(ZC_ShowSheet(window, "notes", 1), 1);
    ZI_Sheet* notes = nullptr;
    ZC_FindSheet(window, "notes", &notes);
    EXPECT_EQ(notes->properties.visible, 0);
    const float dx = 10.0f;
    // Of the optional values only dx is given; the others are passed as null pointers.
    EXPECT_EQ(ZC_TransformSheet(window, "notes", 0, nullptr, nullptr, nullptr, &dx, nullptr, 1), 1);
    EXPECT_FLOAT_EQ(notes->properties.xOffset, 10.0f);
    EXPECT_EQ(ZC_ColorSheet(window, "notes", "blue"), 1);
    EXPECT_EQ(ZC_ColorSheet(window, "notes", "no such colour"), 0);
    EXPECT_EQ(ZC_CloseSheetByName(window, "notes", 1), 1);
    // The sheet went with the first close, so the same name is no longer found.
    EXPECT_EQ(ZC_CloseSheetByName(window, "notes", 1), 0);
    EXPECT_EQ(ZC_CloseSheetByName(window, "plan", 1), 1);
    // Checked once both sheets of the file have been closed one by one: the drawing no longer
    // counts.
    EXPECT_EQ(state->drawingCount, 0);
}

}  // namespace
