// Redlines made in the control's window last: a person draws a line through the window's popup
// and clicks, closes the viewer, and the next time the same drawing is opened (by path, by file:
// URL, or from a loopback http server) the line is there again. The drawing's sheet is named
// after the drawing the person named, so that a link can name it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/GDI_Surface.h"
#include "../../support/HTTP_OneShotServer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDrawing = fs::path(KARVELIN_TEST_DATA) / "control" / "hotspot_link.cgm";
const fs::path kSheetLinkDrawing = fs::path(KARVELIN_TEST_DATA) / "control" / "sheet_link.cgm";

// The redline's line, in the window's pixels: clear of the drawing's lines and its hotspot.
constexpr int kLineY = 520, kLineFromX = 250, kLineToX = 350;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string HttpOk(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: image/cgm\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

struct Outcome {
    int code = -1;
    std::string out, err;
};

class RedlineProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name());
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        root = fs::temp_directory_path() / ("cntredl_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "drawings");
    }
    void TearDown() override { fs::remove_all(root); }

    // The program in the scratch folder, with its drive, registry, temporary folder and the
    // user's data folder there.
    Outcome View(const std::string& words) const
    {
        const fs::path out = root / "stdout.txt", err = root / "stderr.txt";
        const std::string command = "cd '" + root.string() + "' && env KARVELIN_DRIVE='" + root.string() +
                                    "' KARVELIN_REGISTRY='" + (root / "registry").string() + "' TMP='" +
                                    (root / "tmp").string() + "' XDG_DATA_HOME='" + (root / "data").string() +
                                    "' '" + KARVELIN_VIEW + "' " + words + " >'" + out.string() + "' 2>'" +
                                    err.string() + "'";
        Outcome run;
        const int status = std::system(command.c_str());
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Bytes(out);
        run.err = Bytes(err);
        return run;
    }
    // The program on the drawing with a batch script, writing the picture at its end.
    Outcome Batch(const std::string& drawing, const std::string& script, const std::string& name) const
    {
        const fs::path path = root / (name + ".txt");
        std::ofstream(path) << script;
        return View("'" + drawing + "' -o '" + (root / (name + ".png")).string() + "' --batch '" + path.string() + "'");
    }
    // Red pixels on the redline's line in a picture of the window.
    int RedOnTheLine(const std::string& name) const
    {
        GDI_Surface picture;
        if (GDI_ReadPng((root / (name + ".png")).c_str(), picture) != 0) return -1;
        int red = 0;
        for (int y = kLineY - 2; y <= kLineY + 2; ++y)
            for (int x = kLineFromX + 10; x < kLineToX - 10; ++x)
                red += (picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] & 0xFFFFFF) == 0xFF0000;
        return red;
    }
    // The files of a folder and every folder below it, by their paths below it.
    static std::vector<std::string> Files(const fs::path& folder)
    {
        std::vector<std::string> names;
        if (!fs::exists(folder)) return names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path root;
};

// The first run draws a line of two segments, the second one along the measured row: the popup's
// Redline menu, three clicks, "e" to finish it, Escape to stop the next line; closing the viewer
// keeps it.
std::string DrawALine()
{
    const std::string y = std::to_string(kLineY), from = std::to_string(kLineFromX);
    return "snapshot before.png\n"
           "rightclick 300 300 menu label \"Line\"\n"
           "click " + from + " " + std::to_string(kLineY - 100) + "\n"
           "click " + from + " " + y + "\n"
           "click " + std::to_string(kLineToX) + " " + y + "\n"
           "key e\n"
           "key Escape\n";
}

// The second run answers the question the opening asks, and takes the picture.
constexpr const char* kOpenTheRedlines = "reply messagebox \"Open Redline Sheets\" \"*\" yes\n";

TEST_F(RedlineProgram, ALineDrawnInTheWindowIsThereWhenTheSameDrawingOpensAgain)
{
    struct Case {
        const char* how;
        fs::path drawing;
        std::string dataPath;
    } cases[] = {
        {"path", root / "drawings" / "plan.cgm", (root / "drawings" / "plan.cgm").string()},
        {"file: URL", root / "drawings" / "valve plan.cgm",
         "file://" + (root / "drawings").string() + "/valve%20plan.cgm"},
    };
    for (const Case& c : cases) {
        fs::copy_file(kDrawing, c.drawing, fs::copy_options::overwrite_existing);
        const Outcome first = Batch(c.dataPath, DrawALine(), "first");
        ASSERT_EQ(first.code, 0) << c.how << ": " << first.err;
        EXPECT_EQ(RedOnTheLine("before"), 0) << c.how;
        EXPECT_GT(RedOnTheLine("first"), 50) << c.how << ": the line is not drawn";
        // Beside the drawing, named after it, exactly as "opencgm" of the path names it.
        const fs::path redline = c.drawing.parent_path() / (c.drawing.stem().string() + ".001");
        ASSERT_TRUE(fs::exists(redline)) << c.how << ": " << first.err;
        EXPECT_EQ(Bytes(redline).find(root.string() + "/tmp"), std::string::npos) << "the temporary copy is named";
        EXPECT_TRUE(fs::is_empty(root / "tmp"));

        const Outcome second = Batch(c.dataPath, kOpenTheRedlines, "second");
        ASSERT_EQ(second.code, 0) << c.how << ": " << second.err;
        EXPECT_GT(RedOnTheLine("second"), 50) << c.how << ": the redline is not found again";
        EXPECT_EQ(second.err.find("unanswered"), std::string::npos) << second.err;
        // Nothing new was drawn, so nothing new was written.
        EXPECT_FALSE(fs::exists(c.drawing.parent_path() / (c.drawing.stem().string() + ".002"))) << c.how;
        fs::remove(redline);
    }
}

#ifdef KARVELIN_HAVE_CURL
TEST_F(RedlineProgram, AFetchedDrawingKeepsItsRedlinesInTheUsersFolder)
{
    const std::string body = Bytes(kDrawing);
    // Two runs, each a request of the same address; the body comes in small pieces with pauses.
    OneShotServer server(HttpOk(body), 97, std::chrono::milliseconds(2), 2);
    const std::string url = server.Url("/plant/valve.cgm?rev=3");
    const Outcome first = Batch(url, DrawALine(), "first");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_GT(RedOnTheLine("first"), 50);
    const std::vector<std::string> files = Files(root / "data" / "karvelin" / "redlines");
    ASSERT_EQ(files.size(), 1u) << "no redline file in the user's folder";
    // A folder of the address's own, the file named after the drawing's name in the address.
    EXPECT_EQ(files[0].rfind("127.0.0.1_", 0), 0u) << files[0];
    EXPECT_EQ(fs::path(files[0]).filename(), "valve.001") << files[0];
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
    EXPECT_TRUE(Files(root / "drawings").empty());

    const Outcome second = Batch(url, kOpenTheRedlines, "second");
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_GT(RedOnTheLine("second"), 50) << "the redline is not found again";
    EXPECT_EQ(Files(root / "data" / "karvelin" / "redlines"), files);
}
#endif

TEST_F(RedlineProgram, ALinkNamesTheSheetOfADrawingOpenedThroughTheControl)
{
    // The "go" hotspot's link runs "executelink -sheet plan.cgm ...", which reaches the valve's
    // link only when the sheet is named after the drawing.
    const fs::path drawing = root / "drawings" / "plan.cgm";
    fs::copy_file(kSheetLinkDrawing, drawing);
    std::vector<std::string> dataPaths{drawing.string()};
#ifdef KARVELIN_HAVE_CURL
    OneShotServer server(HttpOk(Bytes(kSheetLinkDrawing)));
    dataPaths.push_back(server.Url("/site/plan.cgm?session=1"));
#endif
    for (const std::string& dataPath : dataPaths) {
        const Outcome run = Batch(dataPath, "move 100 500\nclick 100 500\n", "link");
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find("OS executes valve-link-followed"), std::string::npos) << dataPath << run.out;
    }
}

}  // namespace
