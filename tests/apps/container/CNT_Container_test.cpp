// The container program, run as a person runs it: the drawing comes from a loopback http server
// (or from disk), the control paints it into a PNG, and a batch script clicks its hotspot.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../support/HTTP_OneShotServer.h"
#include "../../support/WSK_Loopback.h"

namespace {

namespace fs = std::filesystem;

// At the default 600x600 size its hotspot covers the point 300,300 but not 50,300; the click cases
// rely on both.
const fs::path kHotspotDrawing = fs::path(KARVELIN_TEST_DATA) / "control" / "hotspot_link.cgm";
// Looked for in standard output, once for each time the hotspot's link runs.
constexpr const char* kLinkRan = "OS executes valve-link-followed";

// A file that cannot be opened reads as an empty string, so a missing picture shows up as size 0 0
// in PngSize rather than as an error here.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Width and height from a PNG's header; 0 0 when it is no PNG.
std::pair<int, int> PngSize(const fs::path& path)
{
    const std::string bytes = Bytes(path);
    // 24 bytes are the 8-byte signature, the first chunk's 4-byte length and 4-byte type, then
    // width and height of 4 bytes each. The length is tested first, which keeps the indexing below
    // in range.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    // PNG stores numbers with the high byte first: 00 00 02 58 gives 2 * 256 + 88 = 600. The casts
    // to uint8_t matter where char is signed, since a byte of 0x80 or more would otherwise set the
    // bits above it.
    auto word = [&](size_t at) {
        return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
                   uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

// The length is taken from the body itself, in bytes, so a binary drawing with null bytes in it is
// announced correctly.
std::string HttpOk(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Outcome {
    // Stays -1 when the command did not exit normally, which no expected code matches.
    int code = -1;
    std::string out, err;
};

// Gives each test a scratch folder and points the program at it through environment variables,
// which the child started by View inherits. Tests write scripts and menus there, run View, then
// check the exit code, the captured text and the files left behind.
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart; tests within one
        // process reuse the name, which works because TearDown removes the folder.
        root = fs::temp_directory_path() / ("cnt_" + std::to_string(::getpid()));
        // A folder apart from the scripts, pictures and captured output in root, so that finding
        // it empty shows that no temporary file was left.
        temp = root / "tmp";
        fs::create_directories(temp);
        ::setenv("KARVELIN_DRIVE", root.c_str(), 1);
        ::setenv("KARVELIN_REGISTRY", (root / "registry").c_str(), 1);
        ::setenv("TMP", temp.c_str(), 1);
        // A fetched drawing's redline folder is made below the user's data folder: the test's own.
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("TMP");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("KARVELIN_REGISTRY");
        ::unsetenv("KARVELIN_DRIVE");
        fs::remove_all(root);
    }
    // The program with these words after its name; what it printed and its exit code.
    Outcome View(const std::string& words) const
    {
        // Both files are overwritten by the next run. The words go to the shell as they stand, so
        // one string can carry several arguments and callers put the quotes around their paths.
        const fs::path out = root / "stdout.txt", err = root / "stderr.txt";
        // Run in the scratch folder: the working folder is where menu definitions are looked for first.
        const std::string command = "cd '" + root.string() + "' && '" + KARVELIN_VIEW + "' " + words + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        Outcome run;
        // Returns only after the program has ended, so both output files are complete when they
        // are read below.
        const int status = std::system(command.c_str());
        // system() gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512
        // and has to be unpacked.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Bytes(out);
        run.err = Bytes(err);
        return run;
    }
    // A second call with the same name replaces the first script, so scripts that must exist side
    // by side need names of their own.
    fs::path Script(const std::string& text, const std::string& name = "batch.txt") const
    {
        const fs::path path = root / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the program opens it.
        std::ofstream(path) << text;
        return path;
    }
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        // Moves on by one character after a match, so overlapping matches count too.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    fs::path root, temp;
};

#ifdef KARVELIN_HAVE_CURL
TEST_F(ContainerTest, AScriptedClickOnADownloadedHotspotRunsItsLink)
{
    struct Case {
        const char* script;
        int linkRuns;
    } cases[] = {
        {"move 50 300\nclick 50 300\n", 0},                          // beside the hotspot
        {"move 300 300  # the hotspot's middle\nclick 300 300\n", 1},
    };
    for (const Case& c : cases) {
        OneShotServer server(HttpOk(Bytes(kHotspotDrawing)));
        const fs::path png = root / "out.png", snapshot = root / "snapshot.png";
        // The previous case's snapshot would otherwise satisfy the size check below even if this
        // run wrote none.
        fs::remove(snapshot);
        const std::string script = c.script + std::string("snapshot ") + snapshot.string() + "\n";
        const Outcome run = View("'" + server.Url("/plant/valve.cgm") + "' -o '" + png.string() + "' --batch '" +
                                 Script(script).string() + "'");
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(Count(run.out, kLinkRan), c.linkRuns) << c.script << run.out;
        EXPECT_EQ(PngSize(png), std::make_pair(600, 600));
        EXPECT_EQ(PngSize(snapshot), std::make_pair(600, 600));
        EXPECT_TRUE(fs::is_empty(temp)) << "the downloaded drawing's temporary file stays behind";
    }
}

TEST_F(ContainerTest, AFailedDownloadNamesTheUrlAndTheReason)
{
    struct Case {
        const char* response;   // null: no server listens
        const char* reason;
    } cases[] = {
        {"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", "HTTP status 404"},
        {nullptr, "no server"},
    };
    for (const Case& c : cases) {
        // Declared outside the if so that the server lives until View has returned.
        std::unique_ptr<OneShotServer> server;
        std::string url = "http://127.0.0.1:" + std::to_string(loopback::FreePort()) + "/missing.cgm";
        if (c.response) {
            server = std::make_unique<OneShotServer>(c.response);
            url = server->Url("/missing.cgm");
        }
        const Outcome run = View("'" + url + "' -o '" + (root / "x.png").string() + "'");
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("Can't download '" + url + "': " + c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(root / "x.png"));
        EXPECT_TRUE(fs::is_empty(temp));
    }
}
#endif

TEST_F(ContainerTest, AFileDrawsAtTheSizeAskedAndWithoutADisplayOnlyThePictureIsWritten)
{
    const fs::path png = root / "sized.png";
    // No display named: --show cannot show, and says so.
    std::vector<std::pair<std::string, std::string>> kept;
    // The value is copied into kept before unsetenv, which may invalidate the pointer from getenv.
    // A variable that was not set is not recorded and so stays unset afterwards.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name)) kept.emplace_back(name, value), ::unsetenv(name);
    const Outcome run = View("'" + kHotspotDrawing.string() + "' -o '" + png.string() + "' --size 320x200 --show");
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(PngSize(png), std::make_pair(320, 200));
    EXPECT_NE(run.err.find("No display to show the window on"), std::string::npos) << run.err;
}

TEST_F(ContainerTest, ARightClickRunsThePopupItemTheScriptChooses)
{
    // Written to root because View makes that the program's working folder.
    std::ofstream(root / "runtredl.men") << "PROGRAM_NAME \"Runtime\"\n"
                                            "MENU_BAR \"Mark-pulldown_menu\" END\n"
                                            "POPUP_MENU \"Mark-Here_item\" END\n"
                                            "MENU_ITEM \"Mark-pulldown_menu\" LABEL \"&Mark\" SUB_ITEMS \"Mark-Here_item\" END END\n"
                                            "MENU_ITEM \"Mark-Here_item\" LABEL \"&Here\" EXECUTE \"popup-item-chosen\" END\n";
    // The script names the item "Here", without the & that the menu's label carries.
    const Outcome run = View("'" + kHotspotDrawing.string() + "' -o out.png --batch '" +
                             Script("rightclick 100 100 menu label \"Here\"\nrightclick 100 100\n").string() + "'");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run.out, "OS executes popup-item-chosen"), 1) << run.out;  // the second is cancelled
}

// The about box is a dialog: a dialog reply given before "about" presses its button, and
// nothing is left unanswered; a message-box reply does not answer it.
TEST_F(ContainerTest, TheAboutBoxIsAnsweredByADialogReply)
{
    const struct {
        const char* script;
        bool answered;
    } cases[] = {
        {"reply dialog \"About Karvelin Control\" ok\nabout\n", true},
        {"reply messagebox \"*\" \"*\" ok\nabout\n", false},
    };
    for (const auto& c : cases) {
        const Outcome run = View("'" + kHotspotDrawing.string() + "' -o out.png --batch '" + Script(c.script).string() + "'");
        EXPECT_EQ(run.code, 0) << run.err;
        // Both sides are booleans: the complaint must be absent when the reply fits and present
        // when it does not. The exit code is 0 either way.
        EXPECT_EQ(run.err.find("unanswered DialogBox") == std::string::npos, c.answered) << c.script << run.err;
    }
}

TEST_F(ContainerTest, WrongLinesAndScriptsAreRefusedBeforeAnythingRuns)
{
    int scripts = 0;
    // The table's initialisers run in order, so the first call writes batch1.txt, the second
    // batch2.txt, and the expected messages depend on that. A new row in the middle shifts the
    // numbers after it.
    const auto Batch = [&](const char* text) {
        const std::string name = "batch" + std::to_string(++scripts) + ".txt";
        return "'" + kHotspotDrawing.string() + "' -o x.png --batch '" + Script(text, name).string() + "'";
    };
    // Code 2 is for a command line or script refused on reading, 1 for a failure found later.
    // Comment and blank lines count in the reported number, hence batch3.txt:3.
    struct Case {
        std::string words;
        int code;
        const char* message;
    } cases[] = {
        {"'" + kHotspotDrawing.string() + "'", 2, "no output file given"},
        {Batch("move 1 2\njump 3 4\n"), 2, "batch1.txt:2: unknown event 'jump'"},
        {Batch("click 1\n"), 2, "batch2.txt:1: click needs X Y"},
        {Batch("# a comment\n\nrightclick 1 2 zoom\n"), 2, "batch3.txt:3: rightclick X Y takes a menu choice"},
        {Batch("wait soon\n"), 2, "batch4.txt:1: wait needs milliseconds"},
        {Batch("key\n"), 2, "batch5.txt:1: key needs one key"},
        {Batch("key e f\n"), 2, "batch6.txt:1: key needs one key"},
        {Batch("type plan\n"), 2, "batch7.txt:1: type needs \"TEXT\""},
        // Known only to the platform, which refuses it when the stream it stands in is given.
        {Batch("move 1 2\nkey nosuchkey\n"), 1, "line 2: an event the platform does not understand"},
        {"'" + (root / "none.cgm").string() + "' -o x.png", 1, "none.cgm"},
    };
    // No display named: a line without an output file has nothing to do.
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name)) kept.emplace_back(name, value), ::unsetenv(name);
    for (const Case& c : cases) {
        const Outcome run = View(c.words);
        EXPECT_EQ(run.code, c.code) << c.words;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace
