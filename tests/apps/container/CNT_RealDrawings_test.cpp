// karvelin-view on drawings of real size, as a person gets them: by path, by file: URL and from
// a loopback http server that sends the body in small pieces with pauses or in one piece. Each
// picture is compared pixel for pixel with the direct viewing path's picture of the same file.
// Then what the program says when it cannot show a drawing, and its command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VIEW_Viewer.h"
#include "foundation/ERR_Error.h"
#include "platform/gdi/GDI_Surface.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/views/ZC_Views.h"
#include "../../support/CGM_Generated.h"
#include "../../support/HTTP_OneShotServer.h"

namespace {

namespace fs = std::filesystem;

std::string HttpOk(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: image/cgm\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Outcome {
    int code = -1;
    std::string out, err;
    double seconds = 0;
};

// A scratch folder of the test's own with the program's drive, registry and temporary folder in
// it, so that nothing of a run stays behind or reaches another test.
class ViewProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        root = fs::temp_directory_path() / ("cntreal_" + std::to_string(::getpid()) + "_" + name);
        temp = root / "tmp";
        fs::remove_all(root);
        fs::create_directories(temp);
    }
    void TearDown() override { fs::remove_all(root); }

    // The program with these words after its name, in the scratch folder, with env in front.
    Outcome View(const std::string& words, const std::string& env = "") const
    {
        const fs::path out = root / "stdout.txt", err = root / "stderr.txt";
        const std::string command = "cd '" + root.string() + "' && env KARVELIN_DRIVE='" + root.string() +
                                    "' KARVELIN_REGISTRY='" + (root / "registry").string() + "' TMP='" +
                                    temp.string() + "' XDG_DATA_HOME='" + (root / "data").string() + "' " + env + " '" + KARVELIN_VIEW + "' " + words + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        Outcome run;
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Bytes(out);
        run.err = Bytes(err);
        return run;
    }

    // The direct path's picture of the file at the control's default size, framed as the runtime
    // frames a drawing it opens (its zoom box around the drawing's extent).
    static GDI_Surface DirectPicture(const fs::path& drawing)
    {
        GDI_Surface picture;
        ViewSession session;
        if (VIEW_Open(&session, VIEW_DEFAULT_WIDTH, VIEW_DEFAULT_HEIGHT) != 0) {
            ADD_FAILURE() << "no direct viewing session";
            return picture;
        }
        DidPair low, high;
        float width = 0, cx = 0, cy = 0;
        if (VIEW_LoadFile(&session, drawing.c_str()) == 0 && ZI_GetWindowExtent(session.window, &low, &high) == ZI_OK) {
            ZC_ComputeZoomBox(session.window, low.x, low.y, high.x, high.y, &width, &cx, &cy);
            ZI_WindowProperties view{};
            view.viewWidth = width * ZC_ZOOM_BOX_MARGIN;
            view.viewCentreX = cx;
            view.viewCentreY = cy;
            ZI_PutWindowProperties(session.window, &view, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE);
            VIEW_Draw(&session);
            if (const GDI_Surface* surface = VIEW_Surface(&session)) picture = *surface;
        } else {
            ADD_FAILURE() << "the direct path cannot open " << drawing;
        }
        VIEW_Close(&session);
        ERR_Clear();
        return picture;
    }

    // How many pixels differ (every pixel when the sizes do); the first one into *first.
    static size_t Differing(const GDI_Surface& a, const GDI_Surface& b, std::string* first = nullptr)
    {
        if (a.width != b.width || a.height != b.height) return size_t(std::max(a.width * a.height, 1));
        size_t n = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            if ((a.pixels[i] & 0xFFFFFF) == (b.pixels[i] & 0xFFFFFF)) continue;
            if (n++ == 0 && first) {
                char text[96];
                std::snprintf(text, sizeof text, "first at (%d, %d): %06X, not %06X", int(i % size_t(a.width)),
                              int(i / size_t(a.width)), a.pixels[i] & 0xFFFFFF, b.pixels[i] & 0xFFFFFF);
                *first = text;
            }
        }
        return n;
    }

    static size_t Inked(const GDI_Surface& picture)
    {
        size_t n = 0;
        for (uint32_t pixel : picture.pixels) n += (pixel & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }

    fs::path root, temp;
};

// ---- drawings of real size, every way they arrive --------------------------------------------

enum class Delivery { Path, FileUrl, HttpPieces, HttpWhole };

struct Drawing {
    const char* name;
    bool clearText;
    size_t bytes;
    std::vector<Delivery> deliveries;
};

std::string PrintDrawing(const ::testing::TestParamInfo<Drawing>& info) { return info.param.name; }
void PrintTo(const Drawing& drawing, std::ostream* out) { *out << drawing.name; }

class RealDrawings : public ViewProgram, public ::testing::WithParamInterface<Drawing> {};

TEST_P(RealDrawings, OpenEveryWayTheyArriveWithTheDirectPathsPicture)
{
    const Drawing& d = GetParam();
    const fs::path drawing = root / (std::string(d.name) + ".cgm");
    const std::string bytes = d.clearText ? generated::ClearTextDrawing(d.bytes) : generated::BinaryDrawing(d.bytes);
    generated::Write(drawing.string(), bytes);
    const GDI_Surface expected = DirectPicture(drawing);
    ASSERT_GT(Inked(expected), 1000u) << "the direct path drew nothing of " << d.name;

    for (const Delivery delivery : d.deliveries) {
#ifndef KARVELIN_HAVE_CURL
        if (delivery == Delivery::HttpPieces || delivery == Delivery::HttpWhole) continue;   // no http built in
#endif
        std::unique_ptr<OneShotServer> server;
        std::string address;
        const char* how = "";
        switch (delivery) {
        case Delivery::Path: address = drawing.string(), how = "path"; break;
        case Delivery::FileUrl: address = "file://" + drawing.string(), how = "file: URL"; break;
        case Delivery::HttpPieces:
            // Pieces smaller than a network packet, with pauses, so the body comes in many blocks
            // and its last piece arrives on its own.
            server = std::make_unique<OneShotServer>(HttpOk(bytes), d.bytes > 200000 ? 16384 : 1000,
                                                     std::chrono::milliseconds(2));
            address = server->Url(("/drawings/" + std::string(d.name) + ".cgm?rev=2").c_str()), how = "http in pieces";
            break;
        case Delivery::HttpWhole:
            server = std::make_unique<OneShotServer>(HttpOk(bytes));
            address = server->Url(("/" + std::string(d.name) + ".cgm").c_str()), how = "http in one piece";
            break;
        }
        const fs::path png = root / "view.png";
        fs::remove(png);
        const Outcome run = View("'" + address + "' -o '" + png.string() + "'");
        ASSERT_EQ(run.code, 0) << how << ": " << run.err;
        GDI_Surface shown;
        ASSERT_EQ(GDI_ReadPng(png.c_str(), shown), 0) << how;
        std::string first;
        EXPECT_EQ(Differing(shown, expected, &first), 0u) << how << ": not the direct path's picture, " << first;
        EXPECT_TRUE(fs::is_empty(temp)) << how << ": the temporary copy stays behind";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RealDrawings,
    ::testing::Values(
        Drawing{"binary70k", false, 70000,
                {Delivery::Path, Delivery::FileUrl, Delivery::HttpPieces, Delivery::HttpWhole}},
        Drawing{"clear70k", true, 70000, {Delivery::Path, Delivery::FileUrl, Delivery::HttpPieces}},
        Drawing{"binary1m", false, 1000000, {Delivery::Path, Delivery::FileUrl, Delivery::HttpPieces}},
        Drawing{"clear1m", true, 1000000, {Delivery::Path, Delivery::HttpPieces, Delivery::HttpWhole}},
        Drawing{"binary10m", false, 10000000, {Delivery::Path, Delivery::HttpWhole}},
        Drawing{"clear10m", true, 10000000, {Delivery::FileUrl}}),
    PrintDrawing);

// The sample files of other producers, when they are there.
TEST_F(ViewProgram, TheSampleDrawingsShowAsTheDirectPathShowsThem)
{
    const fs::path corpus = fs::path(KARVELIN_CORPUS) / "cgm";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no sample files in " << corpus;
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".cgm") continue;
        ++seen;
        const GDI_Surface expected = DirectPicture(entry.path());
        const fs::path png = root / "view.png";
        const Outcome run = View("'" + entry.path().string() + "' -o '" + png.string() + "'");
        ASSERT_EQ(run.code, 0) << entry.path() << ": " << run.err;
        GDI_Surface shown;
        ASSERT_EQ(GDI_ReadPng(png.c_str(), shown), 0);
        // One dotted run of the technical drawing comes out a few pixels longer in the control's
        // window than on the direct path; everything else must be the same.
        std::string first;
        EXPECT_LE(Differing(shown, expected, &first), 16u) << entry.path() << ": " << first;
    }
    EXPECT_GT(seen, 0);
}

// ---- what it says when it cannot show a drawing ----------------------------------------------

TEST_F(ViewProgram, EveryFailureSaysWhyAndExitsNonZero)
{
    // A drawing cut off inside its fifth polyline: 16 points announced, the bytes end earlier.
    std::string damaged = generated::BinaryDrawing(2000);
    const size_t body = damaged.find(std::string("\x00\x40", 2));   // BEGIN PICTURE BODY
    ASSERT_NE(body, std::string::npos);
    damaged.resize(body + 2 + 4 * 68 + 20);
    // Where the element that the end cuts begins, by walking the element headers.
    size_t at = 0;
    while (at + 2 <= damaged.size()) {
        const unsigned head = (unsigned char)damaged[at] << 8 | (unsigned char)damaged[at + 1];
        size_t length = head & 31, start = at + 2;
        if (length == 31) length = ((unsigned char)damaged[at + 2] << 8 | (unsigned char)damaged[at + 3]), start += 2;
        if (start + length > damaged.size()) break;
        at = start + length + (length & 1);
    }
    const size_t cut = at;
    generated::Write((root / "damaged.cgm").string(), damaged);
    generated::Write((root / "empty.cgm").string(), "");
#ifdef KARVELIN_HAVE_CURL
    OneShotServer emptyBody(HttpOk(""));
    const std::string emptyUrl = emptyBody.Url("/none.cgm");
#endif

    struct Case {
        std::string address;
        std::vector<std::string> said;   // each on standard error
    } cases[] = {
        {(root / "damaged.cgm").string(),
         {"Can't open CGM file '" + (root / "damaged.cgm").string() + "'\n", "LINE at byte " + std::to_string(cut) + ": ", "not enough data"}},
        {(root / "empty.cgm").string(), {"Can't open CGM file '" + (root / "empty.cgm").string() + "': the file is empty"}},
#ifdef KARVELIN_HAVE_CURL
        {emptyUrl, {"Can't download '" + emptyUrl + "': the response body is empty"}},
#endif
        {"ftp://127.0.0.1/plant.cgm", {"Can't open CGM file 'ftp://127.0.0.1/plant.cgm': the scheme 'ftp' cannot be fetched"}},
        {"xyz:abc", {"the scheme 'xyz' cannot be fetched"}},
        {(root / "none.cgm").string(), {"Can't open CGM file '" + (root / "none.cgm").string() + "': no such file"}},
        {root.string(), {"Can't open CGM file '" + root.string() + "': a folder, not a file"}},
    };
    for (const Case& c : cases) {
        const Outcome run = View("'" + c.address + "' -o out.png");
        EXPECT_EQ(run.code, 1) << c.address << ": " << run.err;
        for (const std::string& text : c.said) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(root / "out.png")) << c.address;
        EXPECT_TRUE(fs::is_empty(temp)) << c.address;
    }
}

TEST_F(ViewProgram, ADrawingThatOpensStillSaysWhatItDoesNotShow)
{
    // Three pictures named as another producer names them: no sheet type in the names.
    std::string three = "BEGMF 'three';\nMFVERSION 1;\nMFELEMLIST 'DRAWINGSET';\n";
    for (int i = 1; i <= 3; ++i)
        three += "BEGPIC 'page " + std::to_string(i) + "';\nVDCEXT (0,0) (100,100);\nBEGPICBODY;\nLINE (10,10) (90," +
                 std::to_string(30 * i) + ");\nENDPIC;\n";
    three += "ENDMF;\n";
    generated::Write((root / "three.cgm").string(), three);
    generated::Write((root / "curves.cgm").string(),
                     "BEGMF 'curves';\nMFVERSION 3;\nMFELEMLIST 'DRAWINGPLUS';\nBEGPIC 'p';\n"
                     "VDCEXT (0,0) (100,100);\nBEGPICBODY;\nLINE (10,10) (90,90);\n"
                     "POLYBEZIER 1 (0,0) (10,10) (20,10) (30,0);\nPOLYBEZIER 1 (0,50) (10,60) (20,60) (30,50);\n"
                     "ENDPIC;\nENDMF;\n");
    struct Case {
        const char* file;
        const char* said;
    } cases[] = {
        {"three.cgm", "'three.cgm' holds 3 pictures: only the first is shown\n"},
        {"curves.cgm", "skipped 2 POLYBEZIER elements\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = View(std::string(c.file) + " -o out.png");
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

TEST_F(ViewProgram, ADisplayThatDoesNotAnswerEndsWithTwoInAFewSeconds)
{
    generated::Write((root / "small.cgm").string(), generated::BinaryDrawing(3000));
    // The message bus library that the display's start connects keeps a block for the process's
    // life: not the program's leak, when the sanitizer build looks for leaks.
    generated::Write((root / "lsan.supp").string(), "leak:libdbus-1.so\n");
    const std::string quiet = " XDG_RUNTIME_DIR='" + root.string() + "' LSAN_OPTIONS=suppressions='" +
                              (root / "lsan.supp").string() + "'";
    for (const std::string env : {"DISPLAY=:8317 WAYLAND_DISPLAY=", "DISPLAY= WAYLAND_DISPLAY=karvelin-none-8317"}) {
        const Outcome run = View("small.cgm", env + quiet);
        EXPECT_EQ(run.code, 2) << env << ": " << run.err;
        EXPECT_NE(run.err.find("Unable to show the window"), std::string::npos) << run.err;
        EXPECT_LT(run.seconds, 20.0) << env;
    }
}

TEST_F(ViewProgram, TheCommandLineAnswersAsItsUsersExpect)
{
    struct Case {
        std::string words;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {"--help", 0, "usage: karvelin-view FILE|URL", ""},
        {"-h", 0, "--batch SCRIPT", ""},
        {"--version", 0, "karvelin-view Version ", ""},
        {"", 2, "", "no drawing given"},
        {"a.cgm --bogus", 2, "", "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        const Outcome run = View(c.words, "DISPLAY= WAYLAND_DISPLAY=");
        EXPECT_EQ(run.code, c.code) << c.words << ": " << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << c.words << ": " << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.words << ": " << run.err;
    }
}

}  // namespace
