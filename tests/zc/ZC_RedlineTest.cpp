// Redline files beside a drawing, lock files and opening a drawing for redlining.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ZC_SheetFixture.h"
#include "platform/kernel/KRN_System.h"
#include "platform/kernel/KRN_Time.h"
#include "platform/user/USR_Script.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/windowclose/ZC_WindowClose.h"

namespace {

// Tests the redline files kept beside a drawing and the lock file that lets one window at a time
// write them. Plain tests cover naming, listing and log texts; the fixture tests work in a folder
// on disk with a real window. Opening a drawing for redlining takes the lock, makes a redline
// sheet under the next free number and marks the window active; ending or closing gives the lock
// back. If the lock or a number cannot be had, the window only views. Messages and answers go
// through the fixture's lists, so no dialog waits.
std::vector<std::string> Names(char** names, int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.emplace_back(names[i]);
    return list;
}

TEST(RedlineFiles, ListedByBaseNameAndThreeDigits) {
    // In the first folder only plan.001 and PLAN.007 count: letter case is ignored, while four
    // digits, letters, another base name or no extension are passed over. The highest is 7, so the
    // next is 8. A used 999 gives 0, no number left, even though lower ones are free.
    const struct {
        std::vector<std::string> folder;
        int count;
        int32_t next;
    } cases[] = {
        {{"plan.cgm", "plan.001", "PLAN.007", "plan.1000", "plan.abc", "plans.002", "plan"}, 2, 8},
        {{"plan.000"}, 1, 2},
        {{"plan.cgm"}, 0, 1},
        {{"plan.999", "plan.004"}, 2, 0},
    };
    for (const auto& c : cases) {
        // Values no call would return, so an output left unset fails the checks.
        int count = -1;
        char** names = nullptr;
        int32_t next = -1;
        ASSERT_EQ(ZC_ListRedlineFiles("plan", &c.folder, &count, &names, &next), 1);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(next, c.next);
        // The array ends with a null entry even when it holds no names, so there is a list to free
        // in every case.
        EXPECT_EQ(names[count], nullptr);
        ZC_FreeNameList(names);
    }
    int count = 0;
    char** names = nullptr;
    int32_t next = 0;
    // Without a base name the call answers 0.
    EXPECT_EQ(ZC_ListRedlineFiles(nullptr, &cases[0].folder, &count, &names, &next), 0);
}

// Exactly three characters, all digits; null is answered with 0 as well.
TEST(RedlineFiles, ThreeDigits) {
    EXPECT_EQ(ZC_IsThreeDigits("007"), 1);
    EXPECT_EQ(ZC_IsThreeDigits("07"), 0);
    EXPECT_EQ(ZC_IsThreeDigits("0007"), 0);
    EXPECT_EQ(ZC_IsThreeDigits("0a7"), 0);
    EXPECT_EQ(ZC_IsThreeDigits(nullptr), 0);
}

// A fresh state numbers from 1. The three-digit number takes the place of the extension, or is
// appended when there is none: 12 turns "plan" into "plan.012". The sheet name is the file name
// without its folder, and a path ending in a slash has no lock name.
TEST(RedlineFiles, NamesFollowTheDrawing) {
    RedlineState state;
    std::string file, sheet;
    ASSERT_EQ(ZC_RedlineFileName(&state, "/d/plan.cgm", &file, &sheet), 1);
    EXPECT_EQ(file, "/d/plan.001");
    EXPECT_EQ(sheet, "plan.001");
    ZC_SetRedlineNumber(&state, 12);
    ASSERT_EQ(ZC_RedlineFileName(&state, "plan", &file, &sheet), 1);
    EXPECT_EQ(file, "plan.012");
    std::string lock;
    ASSERT_EQ(ZC_LockFileName("/d/plan.cgm", &lock), 1);
    EXPECT_EQ(lock, "/d/plan.LCK");
    EXPECT_EQ(ZC_LockFileName("/d/", &lock), 0);
}

TEST(RedlineTexts, LogAndJoin) {
    std::string text;
    ZC_JoinLogText("ann", "1/5/126", "Created redline object.", &text);
    // The literals are split on purpose: a hex escape takes every hex digit that follows, so \x01
    // would swallow the 1 of the date and \x02 the C of "Created".
    EXPECT_EQ(text, std::string("ann\x01" "1/5/126\x02" "Created redline object.\x03"));
    std::string first, second;
    ZC_NextRedlineObjectName(&first);
    ZC_NextRedlineObjectName(&second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind("(NONE)_", 0), 0u);  // no author hook: no name
}

// Each test gives the window the kind and redline state of the window it stands for: the
// control's (kind 3 with a redline state of mode 1, which the control's own window maker gives
// it: ControlTest.TheWindowIsARedliningViewerWindow) or an author's redline window (kind 6 with
// mode 0). No program here makes the second: "openwindow -r" in an author gives kind 6
// (WindowOpeningTest.AuthorKindsAndTheRedlineTool) but the window maker gives it no redline state.
class RedlineTest : public SheetWindowTest {
protected:
    // Replaces a file that is already there. The stream is a temporary and closes at the end of
    // the statement, so the content is on disk for the next line; the folder has to exist.
    void Touch(const char* name, const std::string& content = "x") { std::ofstream(InFolder(name)) << content; }
};

TEST_F(RedlineTest, FolderListingHoldsNamesWithAndWithoutADot) {
    Touch("plan.cgm");
    Touch("plan");
    std::vector<std::string> names;
    ASSERT_EQ(ListDirectory((folder.string() + "/").c_str(), &names), 1);
    EXPECT_NE(std::find(names.begin(), names.end(), "plan"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "plan.cgm"), names.end());
}

TEST_F(RedlineTest, FoundBesideTheDrawingSortedWithTheNextNumber) {
    Touch("plan.cgm");
    Touch("plan.007");
    Touch("plan.001");
    Touch("other.002");
    // The search stores the next number in the redline state, so the state is made first.
    ZC_NewRedlineState(0, &state->redlineState);
    int count = 0;
    char** names = nullptr;
    ASSERT_EQ(ZC_FindRedlineFiles(window, InFolder("plan.cgm").c_str(), &count, &names), 1);
    // The full paths come back in number order although 007 was created first, and the file of the
    // other drawing is left out.
    EXPECT_EQ(Names(names, count), (std::vector<std::string>{InFolder("plan.001"), InFolder("plan.007")}));
    ZC_FreeNameList(names);
    EXPECT_EQ(state->redlineState->redlineNumber, 8);
}

TEST_F(RedlineTest, LockFileRoundTrip) {
    const std::string drawing = InFolder("plan.cgm");
    ASSERT_EQ(ZC_WriteLockFile(drawing.c_str()), 1);
    EXPECT_EQ(ZC_WriteLockFile(drawing.c_str()), 0);  // created exclusively: the second one loses
    // The lock is readable and writable by its owner and by nobody else.
    EXPECT_EQ(std::filesystem::status(InFolder("plan.LCK")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    LockInfo* info = nullptr;
    ASSERT_EQ(ZC_ReadLockFile(drawing.c_str(), &info), 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->processId, KRN_GetPid());
    EXPECT_FALSE(info->user.empty());
    EXPECT_EQ(info->time.size(), 8u);
    // Freeing also clears the caller's pointer.
    ZC_FreeLockInfo(&info);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(ZC_RemoveLockFile(drawing.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(InFolder("plan.LCK")));
    // The return value and the pointer are read together: 1 with null means no lock, while 0 means
    // a file that is not a valid lock.
    ASSERT_EQ(ZC_ReadLockFile(drawing.c_str(), &info), 1);  // missing: valid, no lock
    EXPECT_EQ(info, nullptr);
}

// 5 January 2026, 09:03:07 UTC.
int64_t FifthOfJanuary(void*) { return 1767603787LL * 1000000; }

TEST_F(RedlineTest, LockFileContentIsHeaderUserDateTimeAndProcess) {
    const char* zone = std::getenv("TZ");
    // Copied because setenv may invalidate the string getenv returned.
    const std::string savedZone = zone ? zone : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The hook answers in microseconds. Clock and zone are put back before the first assertion,
    // which would otherwise leave the test early and pass the changed time on to later tests.
    KRN_SetClockHook(FifthOfJanuary, nullptr, nullptr);
    const int written = ZC_WriteLockFile(InFolder("plan.cgm").c_str());
    KRN_SetClockHook(nullptr, nullptr, nullptr);
    if (zone) ::setenv("TZ", savedZone.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    ASSERT_EQ(written, 1);
    std::ifstream in(InFolder("plan.LCK"));
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name as the system gives it, or "(NONE)" when the call fails or yields an empty one.
    char user[131] = {};
    DWORD size = 130;
    const std::string login = GetUserNameA(user, &size) && user[0] ? user : "(NONE)";
    // The year is counted from 1900, as in struct tm, so January 5, 2026 is written as 1/5/126;
    // the month is counted from 1.
    EXPECT_EQ(content, std::string(ZC_LOCK_HEADER) + "\n" + login + " 1/5/126 09:03:07 " +
                           std::to_string(KRN_GetPid()) + "\n");
}

// What a redline window says when it opens a drawing whose lock it cannot take.
TEST_F(RedlineTest, DrawingsWhoseLockCannotBeTakenOpenForViewingOnly) {
    // Two ways to fail: a file whose first line is not the lock header, and a folder that does not
    // exist, where no lock can be created. The %s stands for the drawing's path.
    const struct {
        const char* drawing;
        const char* lock;  // content of the lock file beside the drawing, null for none
        const char* message;
    } cases[] = {
        {"plan.cgm", "Some other file\nann 1/5/126 09:03:07 1\n",
         "An invalid lock file currently exists for \n%s which is therefore open for viewing only."},
        {"gone/plan.cgm", nullptr,
         "Error occurred trying to create the lock file for\n%s.\nCheck the directory write permission.\nFile is "
         "therefore open for viewing only."},
    };
    state->kind = ZC_KIND_REDLINE;
    ZC_NewRedlineState(0, &state->redlineState);
    for (const auto& c : cases) {
        messages().clear();
        // Set in each round, so the 0 below shows that the call cleared it and not that it was
        // never set.
        state->redliningActive = 1;
        const std::string drawing = InFolder(c.drawing);
        if (c.lock) Touch("plan.LCK", c.lock);
        ZC_OpenRedlineForWriting(window, drawing.c_str(), ZC_REDLINE_SKIP, 0, nullptr, 0);
        EXPECT_EQ(state->redliningActive, 0) << c.drawing;
        char expected[512];
        std::snprintf(expected, sizeof expected, c.message, drawing.c_str());
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], expected);
        if (c.lock) {
            std::ifstream in(InFolder("plan.LCK"));
            const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, c.lock);  // another's lock is never replaced
        }
    }
}

TEST_F(RedlineTest, LockOfAnotherUserWithABlankInTheName) {
    const std::string drawing = InFolder("plan.cgm");
    Touch("plan.LCK", std::string(ZC_LOCK_HEADER) + "\nAnn Marie Smith 1/5/126 09:03:07 1\n");
    LockInfo* info = nullptr;
    ASSERT_EQ(ZC_ReadLockFile(drawing.c_str(), &info), 1);
    ASSERT_NE(info, nullptr);
    // A user name may contain blanks, so the first blank does not end it: the date, the time and
    // the process number are the last three fields, and what stands before them is the name.
    EXPECT_EQ(info->user, "Ann Marie Smith");
    EXPECT_EQ(info->date, "1/5/126");
    EXPECT_EQ(info->time, "09:03:07");
    EXPECT_EQ(info->processId, 1);
    ZC_FreeLockInfo(&info);
    EXPECT_EQ(ZC_RemoveLockFile(drawing.c_str()), 0);  // not ours: it stays
    EXPECT_TRUE(std::filesystem::exists(InFolder("plan.LCK")));
    // Our own lock under a name with blanks is still ours.
    Touch("plan.LCK", std::string(ZC_LOCK_HEADER) + "\nAnn Marie Smith 1/5/126 09:03:07 " +
                          std::to_string(KRN_GetPid()) + "\n");
    // The process number decides whose lock it is. The same name with process 1 was refused above,
    // and with this process's number the file is removed.
    EXPECT_EQ(ZC_RemoveLockFile(drawing.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(InFolder("plan.LCK")));
    Touch("plan.LCK", std::string(ZC_LOCK_HEADER) + "\nAnn Marie Smith 1/5/126 09:03:07 1\n");

    // A redline window opens the drawing for viewing only and still makes its redline sheet.
    state->kind = ZC_KIND_REDLINE;
    ZC_NewRedlineState(0, &state->redlineState);
    ZC_OpenRedlineForWriting(window, drawing.c_str(), ZC_REDLINE_SKIP, 0, nullptr, 0);
    EXPECT_EQ(state->redliningActive, 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0],
              "This file is currently locked for redlining by\nAnn Marie Smith since 1/5/126 at 09:03:07\n and is "
              "therefore open for viewing only.");
    ZI_Sheet* sheet = nullptr;
    // Viewing only rules out writing, not the sheet: plan.001 exists in the window although the
    // lock belongs to another.
    EXPECT_EQ(ZC_FindSheet(window, "plan.001", &sheet), 1);
}

TEST_F(RedlineTest, InvalidLockFiles) {
    const std::string drawing = InFolder("plan.cgm");
    // A wrong first line, a line that lacks the user, and an empty file. An empty file is invalid,
    // unlike a missing one, which means no lock.
    for (const std::string& content : {std::string("Some other file\nann 1/5/126 09:03:07 1\n"),
                                      std::string(ZC_LOCK_HEADER) + "\n1/5/126 09:03:07 1\n", std::string()}) {
        Touch("plan.LCK", content);
        // A non-null value that is never followed; it shows that the call sets the pointer to null
        // on failure.
        LockInfo* info = reinterpret_cast<LockInfo*>(1);
        EXPECT_EQ(ZC_ReadLockFile(drawing.c_str(), &info), 0) << content;
        EXPECT_EQ(info, nullptr);
    }
}

TEST_F(RedlineTest, OwnLockMakesTheWindowRedlineAndEndingRemovesIt) {
    const std::string drawing = InFolder("plan.cgm");
    state->kind = ZC_KIND_REDLINE;
    ZC_NewRedlineState(0, &state->redlineState);
    // Ending the redlining is given only the window, so the drawing's path is set as the window's
    // name beforehand.
    ZC_SetWindowName(window, drawing.c_str());
    ZC_OpenRedlineForWriting(window, drawing.c_str(), ZC_REDLINE_SKIP, 0, nullptr, 0);
    EXPECT_EQ(state->redliningActive, 1);
    EXPECT_TRUE(std::filesystem::exists(InFolder("plan.LCK")));
    EXPECT_EQ(ZC_EndRedlining(window), 1);
    EXPECT_EQ(state->redliningActive, 0);
    EXPECT_FALSE(std::filesystem::exists(InFolder("plan.LCK")));
}

// A copy of a drawing opened in its stead ("opencgm -drawing"): the redline files are found and
// named beside the drawing, the lock is taken and given back there, and the copy's own folder
// gets nothing.
TEST_F(RedlineTest, ACopyOpenedForADrawingRedlinesAndLocksTheDrawing) {
    // Both folders have to exist before files are copied or written into them.
    std::filesystem::create_directories(InFolder("copies"));
    std::filesystem::create_directories(InFolder("drawings"));
    // The copy's name shares nothing with "plan", so a redline or lock named after the copy would
    // be noticed.
    const std::string copy = InFolder("copies/cgmA1b2C3"), drawing = InFolder("drawings/plan.cgm");
    std::filesystem::copy_file(Data("zc/two_pictures.cgm"), copy);
    Touch("drawings/plan.004");
    state->kind = ZC_KIND_REDLINE;
    ZC_NewRedlineState(0, &state->redlineState);
    ASSERT_EQ(ZC_OpenCgmCopy(window, copy.c_str(), drawing.c_str(), "plan.cgm", nullptr, 0, ZC_REDLINE_SKIP, 0, 0, 1,
                             nullptr),
              1);
    EXPECT_EQ(state->redliningActive, 1);
    EXPECT_EQ(state->windowName, drawing);
    EXPECT_TRUE(std::filesystem::exists(InFolder("drawings/plan.LCK")));
    ZI_Sheet* redline = nullptr;
    // After opening, the new redline sheet is the active one. With plan.004 on disk it gets number
    // 5.
    ASSERT_EQ(ZI_GetActiveSheet(window, &redline), ZI_OK);
    EXPECT_STREQ(redline->properties.fileName, InFolder("drawings/plan.005").c_str());
    EXPECT_STREQ(redline->properties.name, "plan.005");
    EXPECT_EQ(ZC_EndRedlining(window), 1);
    EXPECT_FALSE(std::filesystem::exists(InFolder("drawings/plan.LCK")));
    // The copy must be the only file in its folder: a lock or a redline file written there would
    // fail here.
    for (const auto& entry : std::filesystem::directory_iterator(InFolder("copies")))
        EXPECT_EQ(entry.path().string(), copy) << "the copy's folder got " << entry.path();
}

TEST_F(RedlineTest, ARedlineFileOpenedOnItsOwnHasNoRedlineHandling) {
    state->kind = ZC_KIND_REDLINE;
    ZC_NewRedlineState(0, &state->redlineState);
    // The name already ends in three digits, so it is taken for a redline file: the call answers 0
    // and makes neither lock nor sheet nor message.
    EXPECT_EQ(ZC_OpenRedlineForWriting(window, InFolder("plan.003").c_str(), ZC_REDLINE_SKIP, 0, nullptr, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(InFolder("plan.LCK")));
    int32_t sheets = -1;
    ZI_GetSheetCount(window, &sheets);
    EXPECT_EQ(sheets, 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(RedlineTest, HighestNumberUsedMeansViewOnly) {
    Touch("plan.999");
    state->kind = ZC_KIND_REDLINE_RUNTIME;
    ZC_NewRedlineState(1, &state->redlineState);
    const std::string drawing = InFolder("plan.cgm");
    int count = 0;
    char** names = nullptr;
    // The search has to come first: it finds 999 in use and leaves 0 as the next number, which
    // makes the opening below turn to viewing only.
    ZC_FindRedlineFiles(window, drawing.c_str(), &count, &names);
    ZC_OpenRedlineForWriting(window, drawing.c_str(), ZC_REDLINE_SKIP, count, names, 0);
    // The opening uses the names, so they are freed after it.
    ZC_FreeNameList(names);
    EXPECT_EQ(state->redliningActive, 0);
    ASSERT_EQ(messages().size(), 1u);
    // Compares only the beginning of the message; rfind from position 0 can match nowhere else.
    EXPECT_EQ(messages()[0].rfind("A file with the maximum allowed redline extension", 0), 0u);
}

TEST_F(RedlineTest, SavingAnUntouchedRedlineSheetWritesNothing) {
    state->kind = ZC_KIND_REDLINE_RUNTIME;
    ZC_NewRedlineState(1, &state->redlineState);
    const std::string drawing = InFolder("plan.cgm");
    ZC_OpenRedlineForWriting(window, drawing.c_str(), ZC_REDLINE_SKIP, 0, nullptr, 0);
    ASSERT_EQ(state->redliningActive, 1);
    // Having nothing to save counts as success, so the answer is 1 although no file appears.
    EXPECT_EQ(ZC_SaveRedlining(window, nullptr, 0), 1);
    EXPECT_FALSE(std::filesystem::exists(InFolder("plan.001")));
}

// Saving the redlines of a window writes its redline sheets and never the drawing.
class SaveRedlinesTest : public RedlineTest {
protected:
    void SetUp() override {
        RedlineTest::SetUp();
        drawing = InFolder("plan.cgm");
        std::filesystem::copy_file(Data("zc/two_pictures.cgm"), drawing);
        std::ifstream in(drawing);
        // The drawing's bytes before any redlining, to compare with DrawingNow later. The stream
        // iterators skip no white space, so the comparison covers the whole content.
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        state->kind = ZC_KIND_REDLINE_RUNTIME;
        ZC_NewRedlineState(1, &state->redlineState);
    }
    // Opens the drawing and draws on its new redline sheet; the base sheet is marked modified too.
    void OpenAndDraw() {
        // The lock and the redline sheet are made during this call, so files that should influence
        // them, such as plan.999, have to be in place before it.
        ASSERT_EQ(ZC_OpenCgm(window, drawing.c_str(), "x", nullptr, 0, 0, 0, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
        ZI_Sheet* redline = nullptr;
        ASSERT_EQ(ZI_GetActiveSheet(window, &redline), ZI_OK);
        AddSquare(redline, DidPoint{10, 10}, 5);
        ZI_SetSheetModified(redline, 1);
        ZI_Sheet* plan = nullptr;
        ASSERT_EQ(ZC_FindSheet(window, "plan", &plan), 1);
        // A base sheet marked as modified is one that saving could write; left unmarked, it would
        // prove nothing about the drawing being spared.
        ZI_SetSheetModified(plan, 1);
    }
    std::string DrawingNow() const {
        std::ifstream in(drawing);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string drawing, original;
};

TEST_F(SaveRedlinesTest, WritesTheRedlineSheetAndLeavesTheDrawing) {
    OpenAndDraw();
    ASSERT_EQ(state->redliningActive, 1);
    EXPECT_EQ(ZC_SaveRedlining(window, nullptr, 1), 1);
    EXPECT_TRUE(std::filesystem::exists(InFolder("plan.001")));
    EXPECT_EQ(DrawingNow(), original);
}

// Closing every sheet with "save redlines" writes the redline sheet, which has a file of its
// own, and asks where the changed sheet of the two-picture drawing goes instead of writing it
// over the drawing; a cancel keeps that sheet open.
TEST_F(SaveRedlinesTest, ClosingWithSaveWritesTheRedlinesAndAsksForTheDrawingsSheet) {
    OpenAndDraw();
    // The dialog gets its cancel from the script. The log is cleared afterwards, so the count
    // below covers this close alone.
    ASSERT_EQ(USR_LoadReplyScript("openfile cancel\n", nullptr), 0);
    USR_ClearRequestLog();
    questionAnswer() = ZC_ANSWER_YES;
    // A sheet kept open by a cancel does not make the call fail: it still answers 1, and the sheet
    // can be found afterwards.
    EXPECT_EQ(ZC_CloseSheets(window, 1, 0), 1);
    EXPECT_TRUE(std::filesystem::exists(InFolder("plan.001")));
    EXPECT_EQ(USR_LogCount("GetOpenFileNameA title=\"CGM file to save sheet plan in\" cancelled"), 1);
    EXPECT_EQ(DrawingNow(), original);
    ZI_Sheet* plan = nullptr;
    EXPECT_EQ(ZC_FindSheet(window, "plan", &plan), 1);
}

TEST_F(SaveRedlinesTest, ADrawingOpenForViewingOnlyWritesNothing) {
    // Created before opening, so that no number is left and the window becomes view only.
    Touch("plan.999");
    OpenAndDraw();
    ASSERT_EQ(state->redliningActive, 0);
    // Opening has already reported the used-up numbers; clearing leaves only the message from
    // saving.
    messages().clear();
    EXPECT_EQ(ZC_SaveRedlining(window, nullptr, 1), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Redlines are not saved: " + drawing + " is open for viewing only."});
    // With no number left the next one is 0, and a save that ignored this would create plan.000.
    EXPECT_FALSE(std::filesystem::exists(InFolder("plan.000")));
    EXPECT_EQ(DrawingNow(), original);
}

TEST_F(RedlineTest, ClosingTheWindowOffersItsRedlinesAndEndsTheLock) {
    const std::string drawing = InFolder("plan.cgm");
    state->kind = ZC_KIND_REDLINE;
    ZC_NewRedlineState(0, &state->redlineState);
    ZC_SetWindowName(window, drawing.c_str());
    ZC_OpenRedlineForWriting(window, drawing.c_str(), ZC_REDLINE_SKIP, 0, nullptr, 0);
    ZI_Sheet* redline = nullptr;
    ASSERT_EQ(ZI_GetActiveSheet(window, &redline), ZI_OK);
    // An arc and the modified mark give the sheet something to save; an untouched redline sheet is
    // not written.
    ArcData arc{};
    arc.geometry.firstRadius = arc.geometry.secondRadius = 1;
    ZI_Object* object = nullptr;
    ASSERT_EQ(ZI_CreateArc(redline, &arc, &object), ZI_OK);
    ZI_SetSheetModified(redline, 1);
    int asked = 0;
    questionAnswer() = ZC_ANSWER_CANCEL;
    // A cancel answers 0, so the caller knows to keep the window, while the flag reports that the
    // question was put. The same call can then be made again with another answer.
    EXPECT_EQ(ZC_SaveRedlinesOnClose(window, &asked), 0);
    EXPECT_EQ(asked, 1);
    questionAnswer() = ZC_ANSWER_YES;
    EXPECT_EQ(ZC_SaveRedlinesOnClose(window, &asked), 1);
    EXPECT_TRUE(std::filesystem::exists(InFolder("plan.001")));
    // Marked as top level before it is closed. Closing also takes the lock file away, with no
    // separate call to end the redlining.
    ZC_GetWindowData(window)->topLevel = 1;
    EXPECT_EQ(ZC_CloseOneWindow(window), 1);
    EXPECT_FALSE(std::filesystem::exists(InFolder("plan.LCK")));
    // The pointer is only looked up here, not followed, since its window is gone after the close.
    EXPECT_EQ(ZC_IsLiveWindow(window), 0);
}

}  // namespace
