// Start-up with each option, the installation folder from the registry, the start-up script
// refusal, and the exit path answered through the reply script.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/KRN_System.h"
#include "platform/registry/REG_Registry.h"
#include "zc/common/ZC_Dialogs.h"
#include "ZC_TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Inherits a closed toolkit, a scratch registry and an unset DROVANE, so every test begins from
// the state a fresh process would have. A runtime still running at the end is closed by the
// inherited TearDown.
class StartupTest : public ScratchRuntimeTest {
protected:
    // Supplies the desktop as parent window, which the start-up needs before it does anything. The
    // null-parent test therefore calls RuntimeStartup directly.
    int Start(const char* line) { return RuntimeStartup(nullptr, 0, 1, GetDesktopWindow(), line); }
};

TEST_F(StartupTest, EmptyLineStartsWithTheMainWindowCurrentEverywhere) {
    // Start-up writes a notice to standard error. Only one capture can be open at a time, so each
    // one must be fetched before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start(""), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("*** ZadozErevoz not supported in this version! ***\n"), std::string::npos);
    ASSERT_TRUE(ZC_IsRuntimeStarted());
    ZI_Window* main = ZC_GetMainWindow();
    ASSERT_NE(main, nullptr);
    char* name = nullptr;
    ZI_GetObjectName(main, &name);
    EXPECT_STREQ(name, "main_app_window");
    // The name arrives as a heap copy that belongs to the caller.
    std::free(name);
    // Relies on the source constants being consecutive. The last pass leaves the start-up source
    // current.
    for (int source = ZC_SOURCE_LINK; source <= ZC_SOURCE_STARTUP; ++source) {
        ZC_SetCommandSource(source);
        ZI_Window* window = nullptr;
        WindowState* state = nullptr;
        EXPECT_EQ(ZC_GetCurrentWindow(&window, &state), ZC_KIND_MAIN) << source;
        EXPECT_EQ(window, main);
        // The main window is reported by its kind alone: the state comes back null here even
        // though the window has one, as the check after the loop shows.
        EXPECT_EQ(state, nullptr);
    }
    EXPECT_NE(ZC_GetWindowState(main), nullptr);
    EXPECT_EQ(ZC_GetApplicationKind(), ZC_APP_RUNTIME);
    // With DROVANE unset the folder part is empty, so the path begins at its own slash.
    EXPECT_EQ(ZC_GetHelpPath(), "/runtime/runtime.hlp");
    // A second start is refused and leaves the open toolkit and its windows alone.
    EXPECT_EQ(ZC_RuntimeStart(main, CommandTable, ZC_STARTUP_SCRIPT), 0);
    // The inner start answers 0 when refused, but RuntimeStartup still answers 1 for a runtime
    // that is already up.
    EXPECT_EQ(Start(""), 1);
    EXPECT_EQ(ZC_GetMainWindow(), main);
    EXPECT_TRUE(ZC_IsLiveWindow(main));
}

TEST_F(StartupTest, NoParentWindowDoesNothing) {
    // The option makes the order visible: had the line been read before the parent was checked,
    // verbose would be 1. The answer is 1 although nothing started, so it can't serve as a test
    // for a running runtime.
    EXPECT_EQ(RuntimeStartup(nullptr, 0, 1, nullptr, "prog -verbose"), 1);
    EXPECT_FALSE(ZC_IsRuntimeStarted());
    EXPECT_EQ(ZC_IsVerbose(), 0);
}

// Options may be shortened, but not below a minimum: "-echoa" turns the API echo on while "-echo"
// leaves it off. "-nowindow" alone answers 0, and adding "-stdin", "-client" or "-server" turns
// that into 1.
TEST_F(StartupTest, OptionsTable) {
    struct Case {
        const char* line;
        int answer;
        int verbose;
        int echoApi;
        int maxColors;
    } cases[] = {
        {"prog -nowindow", 0, 0, 0, 0},
        {"prog -nowindow -stdin", 1, 0, 0, 0},
        {"prog -nowindow -client 3000", 1, 0, 0, 0},
        {"prog -nowindow -server", 1, 0, 0, 0},
        {"prog -verb -echoa", 1, 1, 1, 0},
        {"prog -verbos", 1, 1, 0, 0},
        {"prog -echo", 1, 0, 0, 0},
        {"prog -maxc 64", 1, 0, 0, 64},
        {"prog   -nowindow  ", 0, 0, 0, 0},
    };
    // Rows run in one process, so they also prove that settings don't carry over: "-verbos"
    // expects echo 0 right after a row that set it to 1.
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Start(c.line), c.answer) << c.line;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ZC_IsVerbose(), c.verbose) << c.line;
        EXPECT_EQ(ZC_GetEchoApi(), c.echoApi) << c.line;
        EXPECT_EQ(ZC_GetMaxColors(), c.maxColors) << c.line;
        // A first argument of 1 exits without asking, so no reply script is needed. The option
        // values are read before this call.
        ZC_ConfirmExit(1, ZC_APP_RUNTIME);
        EXPECT_FALSE(ZC_IsRuntimeStarted()) << c.line;
        // The next row's start-up has to find the toolkit closed, as the fixture left it for the
        // first row.
        ZI_ToolkitClose();
    }
}

// In a container "-v" shows the banner and returns: the container's process goes on.
TEST_F(StartupTest, VersionInAContainerReturns) {
    // Emptied first so that a banner found below can only come from this start.
    USR_ClearRequestLog();
    EXPECT_EQ(Start("prog -v"), 0);
    EXPECT_FALSE(ZC_IsRuntimeStarted());
    bool banner = false;
    for (const std::string& line : USR_RequestLog())
        banner = banner || line.find("Drovane Runtime Version") != std::string::npos;
    EXPECT_TRUE(banner);
    // The expected text is a constant, so the result doesn't depend on when the test is built.
    char date[ZC_BUILD_DATE_SIZE];
    GetBuildDateText(date);
    EXPECT_STREQ(date, "Fri Apr 19 15:24:45 1996");
}

TEST_F(StartupTest, InstallFolderComesFromTheRegistry) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // This writes to the scratch store named by KARVELIN_REGISTRY, which TearDown deletes with its
    // folder.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Pelmorth Graphics Systems\\Drovane", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    const std::string path = folder + "/install";
    // The size of a REG_SZ value counts the terminating null, hence the extra byte.
    ASSERT_EQ(RegSetValueExA(key, "PathName", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>(path.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start(""), 1);
    testing::internal::GetCapturedStderr();
    // Must stop the test on null, because building a std::string from a null pointer is undefined.
    ASSERT_NE(KRN_GetEnv("DROVANE"), nullptr);
    EXPECT_EQ(std::string(KRN_GetEnv("DROVANE")), path);
    EXPECT_EQ(ZC_GetHelpPath(), path + "/runtime/runtime.hlp");
}

TEST_F(StartupTest, MissingRegistryKeyLeavesTheVariable) {
    // Set after the fixture's SetUp, which clears the variable.
    KRN_SetEnv("DROVANE", "/opt/drovane/");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start(""), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(KRN_GetEnv("DROVANE"), "/opt/drovane/");
    // The folder already ends in a slash and gets no second one, while the registry test's folder
    // without one has it added.
    EXPECT_EQ(ZC_GetHelpPath(), "/opt/drovane/runtime/runtime.hlp");
}

// The exit question is answered through the reply script: no keeps the runtime, yes ends it.
TEST_F(StartupTest, ExitAsksAndShutsDown) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(Start(""), 1);
    testing::internal::GetCapturedStderr();
    // Replies are used in order, one for each box, matched by title and text, with "*" accepting
    // whatever text is shown.
    ASSERT_EQ(USR_LoadReplyScript("messagebox \"Runtime Exit\" \"Do you really want to exit Runtime?\" no\n"
                                  "messagebox \"Runtime Exit\" \"*\" yes\n",
                                  nullptr),
              0);
    ZC_ConfirmExit(0, ZC_APP_RUNTIME);
    EXPECT_TRUE(ZC_IsRuntimeStarted());
    ZC_ConfirmExit(0, ZC_APP_RUNTIME);
    EXPECT_FALSE(ZC_IsRuntimeStarted());
    // Zero left means both calls really asked.
    EXPECT_EQ(USR_RepliesLeft(), 0);
    EXPECT_EQ(ZC_GetMainWindow(), nullptr);
    // After shut-down the entry points do nothing.
    EXPECT_EQ(NewRuntimeWindow(GetDesktopWindow()), nullptr);
    // The script is used up, so a third question would be logged as unanswered. The zero count
    // below shows that none was asked.
    ZC_ConfirmExit(0, ZC_APP_RUNTIME);
    EXPECT_EQ(USR_LogCount("unanswered"), 0);
}

}  // namespace

namespace {

// "-demo" runs the installation folder's demo.cmd as menu commands; a file of that name in
// the working folder is never run.
TEST_F(StartupTest, DemoRunsOnlyTheInstalledFile) {
    const fs::path work = fs::path(folder) / "work";
    const fs::path installed = fs::path(folder) / "install" / "runtime";
    fs::create_directories(work);
    fs::create_directories(installed);
    std::ofstream(work / "demo.cmd") << "echo planted\n";
    const fs::path previous = fs::current_path();
    // The working folder belongs to the whole process. Only EXPECT checks follow, because a
    // failing ASSERT would return before the folder is put back.
    fs::current_path(work);
    KRN_SetEnv("DROVANE", (fs::path(folder) / "install").c_str());
    testing::internal::CaptureStderr();
    // A missing demo file doesn't fail the start: the answer is still 1.
    EXPECT_EQ(Start("prog -demo"), 1);
    testing::internal::GetCapturedStderr();
    // No command file ran: the start-up source is still the current one.
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_STARTUP);
    // The second start needs the runtime ended and the toolkit closed, or it would be refused.
    ZC_ConfirmExit(1, ZC_APP_RUNTIME);
    ZI_ToolkitClose();

    std::ofstream(installed / "demo.cmd") << "echo " << std::string(400, 'x') << "\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(Start("prog -demo"), 1);
    testing::internal::GetCapturedStderr();
    // Running a command file switches the source to the menu, which is how the test knows the
    // installed file was used.
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_MENU);
    EXPECT_EQ(RunCommandFile((work / "missing.cmd").c_str()), 0);
    fs::current_path(previous);
}

}  // namespace

namespace {

// Command files are read by whole lines: a long line stays one command.
TEST_F(StartupTest, CommandFileRunsWholeLines) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(Start(""), 1);
    testing::internal::GetCapturedStderr();
    const std::string longWord(400, 'x');
    const std::string path = folder + "/lines.cmd";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(path) << "echo " << longWord << "\r\necho second";   // the last line without its end
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCommandFile(path.c_str()), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Echo puts a space after the word and then the line end. A carriage return left over from
    // "\r\n" would sit before that space and break the match.
    EXPECT_NE(printed.find(longWord + " \n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("second \n"), std::string::npos) << printed;
    // Guards against the tail of a split line being run as a command of its own.
    EXPECT_EQ(printed.find("OS executes"), std::string::npos) << printed;

    // The exit command ends the runtime in the middle of the file. Reading stops there, so "after"
    // is never echoed, yet the file still counts as run and answers 1.
    std::ofstream(path) << "echo before\nexitdrovane -force\necho after\n";
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCommandFile(path.c_str()), 1);
    const std::string exited = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ZC_IsRuntimeStarted());
    EXPECT_NE(exited.find("before"), std::string::npos);
    EXPECT_EQ(exited.find("after"), std::string::npos) << exited;
}

}  // namespace
