// The writer's output files: a metafile replaces its target only when it was written whole; a
// bad element, a full disk or an abandoned write leave the old file as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"
#include "CGMW_TestSupport.h"

using cgmw_test::ReadText;
using cgmw_test::ScratchFolder;

namespace {

// Each test starts with a freshly initialised writer and a target that already holds known text,
// so a lost or replaced drawing shows in the content. TearDown abandons what a test left open, and
// it runs before the folder member is destroyed. The folder is declared before target, whose path
// is built from it.
class CgmwOutput : public ::testing::Test {
protected:
    void SetUp() override {
        CGMW_Init(nullptr, nullptr);
        WriteOld();
    }
    void TearDown() override { CGMW_CloseAll(); }
    void WriteOld() { WriteFile(target, "OLD DRAWING"); }
    static void WriteFile(const std::string& path, const char* text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    // Call it only while no file is selected, because it expects the current slot to be -1 after
    // opening. That holds at the start of a test and again once the selected file has been closed.
    int OpenSelected(int encoding = CGM_ENCODING_BINARY) {
        const int slot = CGMW_Open(target.c_str(), encoding);
        EXPECT_GE(slot, 0);
        EXPECT_EQ(CGMW_CurrentSlot(), -1);  // opening does not select
        EXPECT_EQ(CGMW_Select(slot), 0);
        return slot;
    }
    ScratchFolder folder;
    std::string target = folder.File("drawing.cgm");
};

TEST_F(CgmwOutput, AWholeMetafileReplacesTheTarget) {
    const int slot = OpenSelected(CGM_ENCODING_CLEAR_TEXT);
    EXPECT_EQ(ReadText(target), "OLD DRAWING");  // untouched while writing
    ASSERT_EQ(CGMW_StringElement(CGM_ELEM_BEGMF, "new"), 0);
    ASSERT_EQ(CGMW_NoParamElement(CGM_ELEM_ENDMF), 0);
    ASSERT_EQ(CGMW_Close(slot), 0);
    EXPECT_EQ(ReadText(target), "BEGMF \"new\";\nENDMF;\n");
    // Besides the content, the folder listing is compared: the temporary file the writer fills
    // until closing must be gone too.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"drawing.cgm"});
}

TEST_F(CgmwOutput, TheNewMetafileKeepsThePermissionsOfTheOldOne) {
    struct Case {
        unsigned before;
    } cases[] = {{0600}, {0640}, {0664}};
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        const int slot = OpenSelected();
        ASSERT_EQ(CGMW_StringElement(CGM_ELEM_BEGMF, "new"), 0);
        ASSERT_EQ(CGMW_NoParamElement(CGM_ELEM_ENDMF), 0);
        ASSERT_EQ(CGMW_Close(slot), 0);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The mask drops the file type bits from st_mode and leaves the permission bits that chmod
        // set.
        EXPECT_EQ(st.st_mode & 07777, c.before) << std::oct << c.before;
    }
}

TEST_F(CgmwOutput, ABadElementInTheMiddleKeepsTheOldFile) {
    const int slot = OpenSelected();
    ASSERT_EQ(CGMW_StringElement(CGM_ELEM_BEGMF, "new"), 0);
    EXPECT_EQ(CGMW_VdcType(7), 1);
    ASSERT_EQ(CGMW_NoParamElement(CGM_ELEM_ENDMF), 0);  // the caller carries on regardless
    // One refused element spoils the whole file. The valid ENDMF after it does not clear the
    // failure, and the code still names the first cause, 3013, not the closing.
    EXPECT_EQ(CGMW_Close(slot), 1);
    EXPECT_EQ(CGMW_GetError(), 3013);
    EXPECT_EQ(ReadText(target), "OLD DRAWING");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"drawing.cgm"});
}

TEST_F(CgmwOutput, AnAbandonedWriteKeepsTheOldFile) {
    OpenSelected();
    std::vector<CgmPoint> points(20000);
    const CgmPointList list{20000, 0, points.data()};
    ASSERT_EQ(CGMW_PointList(CGM_ELEM_POLYGON, &list), 0);  // several buffers already on disk
    // Abandoning files is no error, so the result is 0 although the drawing is dropped. At 4 bytes
    // a point, about 80,000 bytes had been handed to the writer by then.
    ASSERT_EQ(CGMW_CloseAll(), 0);
    EXPECT_EQ(ReadText(target), "OLD DRAWING");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"drawing.cgm"});
}

TEST_F(CgmwOutput, NoRoomOnTheDiskKeepsTheOldFile) {
    // A file size limit makes the writes fail as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The 5,000
    // points need about 20,000 bytes, far above 4,096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const int slot = OpenSelected();
    std::vector<CgmPoint> points(5000);
    const CgmPointList list{5000, 0, points.data()};
    CGMW_PointList(CGM_ELEM_LINE, &list);  // may already meet the limit
    const int closed = CGMW_Close(slot);
    const int code = CGMW_GetError();

    // The limit and the handler are put back before the first expectation, as the limit applies to
    // the whole process. The results were stored above for that reason.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(code, 3003);
    EXPECT_EQ(ReadText(target), "OLD DRAWING");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"drawing.cgm"});
}

TEST_F(CgmwOutput, InitialisingAgainAbandonsOpenFiles) {
    OpenSelected();
    ASSERT_EQ(CGMW_StringElement(CGM_ELEM_BEGMF, "new"), 0);
    CGMW_Init(nullptr, nullptr);
    EXPECT_EQ(CGMW_CurrentSlot(), -1);
    EXPECT_EQ(ReadText(target), "OLD DRAWING");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"drawing.cgm"});
}

TEST_F(CgmwOutput, DefaultsLeftOpenAreNoWholeMetafile) {
    const int slot = OpenSelected();
    ASSERT_EQ(CGMW_BegMfDefaults(), 0);
    ASSERT_EQ(CGMW_IntStyle(1), 0);
    // The collected defaults are written by CGMW_EndMfDefaults. Without it the file would lack
    // them, so closing refuses and the target is left alone.
    EXPECT_EQ(CGMW_Close(slot), 1);
    EXPECT_EQ(ReadText(target), "OLD DRAWING");
}

TEST_F(CgmwOutput, FilesThatCannotBeCreated) {
    EXPECT_EQ(CGMW_Open(folder.File("missing/x.cgm").c_str(), CGM_ENCODING_BINARY), -1);
    EXPECT_EQ(CGMW_GetError(), 3002);
    EXPECT_EQ(CGMW_Open(folder.File("").c_str(), CGM_ENCODING_BINARY), -1);  // the folder itself
    EXPECT_EQ(CGMW_GetError(), 3002);
    int slots[10];
    // Ten files may be open at once, even for the same target. The eleventh is refused with 3005
    // until a slot is closed, and the next open then gets the slot that was freed.
    for (int& slot : slots) {
        slot = CGMW_Open(target.c_str(), CGM_ENCODING_BINARY);
        EXPECT_GE(slot, 0);
    }
    EXPECT_EQ(CGMW_Open(target.c_str(), CGM_ENCODING_BINARY), -1);
    EXPECT_EQ(CGMW_GetError(), 3005);
    EXPECT_EQ(CGMW_Close(slots[4]), 0);  // an empty metafile is a whole one
    EXPECT_EQ(CGMW_Open(target.c_str(), CGM_ENCODING_BINARY), slots[4]);
}

TEST_F(CgmwOutput, TheSystemsReasonIsKeptWithTheRefusal) {
    // A folder inside a regular file cannot be made, not even by the root user.
    struct Case {
        std::string path;
        int reason;
    } cases[] = {{folder.File("missing/x.cgm"), ENOENT}, {target + "/x.cgm", ENOTDIR}, {folder.File(""), EISDIR}};
    for (const Case& c : cases) {
        // Initialising clears the stored system error, so a reason seen below belongs to this case
        // and not to the one before.
        CGMW_Init(nullptr, nullptr);
        EXPECT_EQ(CGMW_Open(c.path.c_str(), CGM_ENCODING_BINARY), -1) << c.path;
        EXPECT_EQ(CGMW_GetError(), 3002) << c.path;
        EXPECT_EQ(CGMW_SystemError(), c.reason) << c.path;
    }
    CGMW_Init(nullptr, nullptr);
    EXPECT_EQ(CGMW_SystemError(), 0);
}

TEST_F(CgmwOutput, AKilledSavesLeftoverGoesWithTheNextSaveOfTheSameDrawing) {
    // What a save killed in an earlier process leaves: its temporary file, from before this one.
    const auto leftover = [&](const std::string& name, bool old) {
        // A leftover has the target's name, then .cgmw and exactly six letters or digits. Seven
        // characters, or a hyphen among the six, make it some other file that must stay.
        WriteFile(folder.File(name), "HALF A DRAWING");
        if (old)
            std::filesystem::last_write_time(folder.File(name),
                                              std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    leftover("drawing.cgm.cgmwAb12Cd", true);   // ours, old: removed
    leftover("drawing.cgm.cgmwXy34Zq", false);  // ours but new: a save of this process may be writing it
    leftover("other.cgm.cgmwAb12Cd", true);     // another drawing's
    leftover("drawing.cgm.cgmwAb12Cd7", true);  // not the writer's pattern
    leftover("drawing.cgm.cgmw-b12Cd", true);
    const int slot = OpenSelected();
    ASSERT_EQ(CGMW_StringElement(CGM_ELEM_BEGMF, "new"), 0);
    ASSERT_EQ(CGMW_NoParamElement(CGM_ELEM_ENDMF), 0);
    ASSERT_EQ(CGMW_Close(slot), 0);
    std::vector<std::string> files = folder.Files();
    // Sorted so that the comparison does not depend on the order in which the folder is listed.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"drawing.cgm", "drawing.cgm.cgmw-b12Cd", "drawing.cgm.cgmwAb12Cd7",
                                               "drawing.cgm.cgmwXy34Zq", "other.cgm.cgmwAb12Cd"}));
}

void* FailingAlloc(size_t) {
    return nullptr;
}

TEST_F(CgmwOutput, AllocationFailure) {
    // The failing allocator stays in place until the next initialisation, which SetUp does for the
    // following test. The refused open must leave no temporary file behind.
    CGMW_Init(FailingAlloc, nullptr);
    EXPECT_EQ(CGMW_Open(target.c_str(), CGM_ENCODING_BINARY), -1);
    EXPECT_EQ(CGMW_GetError(), 3001);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"drawing.cgm"});
}

} // namespace
