// "displayvideo" on a runtime window with a canvas: the options checked in their order, each
// refusal's message, and the ffmpeg-made fixture played into a hotspot's rectangle of the canvas
// surface, nothing drawn outside it.
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

#include "../../mpeg/MPEG_TestStreams.h"
#include "CanvasCommandFixture.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_ImagePrimitive.h"
#include "image/CMAP_ColorMap.h"
#include "mpeg/MPEG_Dither.h"
#include "mpeg/MPEG_Player.h"
#include "platform/kernel/KRN_Time.h"
#include "platform/user/USR_Presenter.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"

namespace {

constexpr int kCanvasWidth = 400;
constexpr int kCanvasHeight = 320;
constexpr uint32_t kMagenta = 0x00123456;  // the canvas before any video; no frame of the fixture has it
constexpr int64_t kClockStart = 1'000'000'000'000'000;  // microseconds of the virtual clock

class DisplayVideoTest : public CanvasCommandTest {
protected:
    DisplayVideoTest() : CanvasCommandTest(kCanvasWidth, kCanvasHeight) {}
    void SetUp() override {
        CanvasCommandTest::SetUp();
        window_ = CanvasWindow(ZC_KIND_RUNTIME);
        ZI_Sheet* sheet = AddSheet(window_, "spots", ZI_SHEET_HOTSPOT);
        // Device x 10.5 to 185.5 and y 26.5 to 169.5: the picture's own 176 x 144 once the halves
        // go toward zero and both corner pixels count.
        Hotspot(sheet, "screen", DidRect{10.5f, 150.5f, 185.5f, 293.5f});
        Hotspot(sheet, "wide", DidRect{0.0f, 0.0f, 352.0f, 288.0f});
        GDI_Surface* surface = USR_WindowSurface(canvas_);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->width, kCanvasWidth);
        std::fill(surface->pixels.begin(), surface->pixels.end(), kMagenta);
        ValidateRect(canvas_, nullptr);
        // Videos play at their own pace: on the virtual clock no test waits for them.
        USR_UseVirtualClock(true, kClockStart);
    }
    void TearDown() override {
        USR_SetPresenter(nullptr);
        USR_UseVirtualClock(false, 0);
        CanvasCommandTest::TearDown();
    }
    static void Hotspot(ZI_Sheet* sheet, const char* name, DidRect extent) {
        ZI_Object* hotspot = AddHotspot(sheet, name);
        ASSERT_EQ(ZI_GrowHotspotExtent(hotspot, &extent), ZI_OK);
    }
    uint32_t At(int x, int y) const {
        const GDI_Surface* surface = USR_WindowSurface(canvas_);
        return surface->pixels[size_t(y) * size_t(surface->width) + size_t(x)];
    }
    // Pixels of [x0, x1) x [y0, y1) that are no longer the canvas's colour.
    int Changed(int x0, int y0, int x1, int y1) const {
        int changed = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) changed += At(x, y) != kMagenta;
        return changed;
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const ShownMessage& m : Messages()) texts.push_back(m.caption + ": " + m.text);
        return texts;
    }

    ZI_Window* window_ = nullptr;
};

TEST_F(DisplayVideoTest, OptionsAreCheckedInTheOrderSheetHotspotFile) {
    const std::string video = MpegFixture("intra.m1v");
    const struct {
        std::vector<std::string> words;
        const char* missing;
    } cases[] = {
        {{"displayvideo"}, "sheet"},
        {{"displayvideo", "-hotspot", "screen", "-file", video}, "sheet"},
        {{"displayvideo", "-sheet", "spots", "-file", video}, "hotspot"},
        {{"displayvideo", "-sheet", "spots", "-hotspot", "screen"}, "file"},
        {{"displayvideo", "-s", "spots", "-h", "screen", "-fi", video}, "file"},  // "file" needs three letters
    };
    for (const auto& c : cases) {
        const std::string expected = std::string("[ZLCMD_DisplayVideo] ***Expected '-") + c.missing +
                                     "' option for 'displayvideo' command***\n";
        EXPECT_EQ(RunPrinted(c.words), std::make_pair(0, expected)) << c.missing;
    }
    EXPECT_EQ(Changed(0, 0, kCanvasWidth, kCanvasHeight), 0);
    ZC_SetCurrentWindow(nullptr);
    EXPECT_EQ(RunPrinted({"displayvideo", "-sheet", "spots", "-hotspot", "screen", "-file", video}),
              std::make_pair(0, std::string("[ZLCMD_DisplayVideo] ***Can't get current target window***\n")));
}

TEST_F(DisplayVideoTest, EachRefusalShowsOneBoxAndDrawsNothing) {
    const std::string damaged = ::testing::TempDir() + "karvelin_damaged_video_" + std::to_string(getpid()) + ".m1v";
    {
        // The first picture's slices overwritten with ones: a code that is no code.
        std::vector<uint8_t> bytes = MpegReadFile(MpegFixture("intra.m1v"));
        std::fill(bytes.begin() + 200, bytes.begin() + 1200, uint8_t(0xFF));
        std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    const struct {
        const char* sheet;
        const char* hotspot;
        std::string file;
        const char* shown;
    } cases[] = {
        {"absent", "screen", MpegFixture("intra.m1v"), "Display Video: Can't find sheet named 'absent'"},
        {"spots", "absent", MpegFixture("intra.m1v"), "Display Video: Can't find hotspot named 'absent'"},
        {"spots", "screen", MpegFixture("absent.m1v"), "Display Video: Unable to open MPEG file"},
        {"spots", "screen", Fixture("pu_lines_binary.cgm"), "Display Video: File is NOT an MPEG stream"},
        {"spots", "screen", damaged, "Display Video: MPEG stream is corrupted"},
    };
    for (const auto& c : cases) {
        Messages().clear();
        // The command did its part whatever the player answered.
        EXPECT_EQ(Run({"displayvideo", "-sheet", c.sheet, "-hotspot", c.hotspot, "-file", c.file}), 1) << c.shown;
        EXPECT_EQ(Texts(), std::vector<std::string>{c.shown});
        EXPECT_EQ(Changed(0, 0, kCanvasWidth, 26) + Changed(0, 170, kCanvasWidth, kCanvasHeight) +
                      Changed(0, 26, 10, 170) + Changed(186, 26, kCanvasWidth, 170),
                  0)
            << c.shown;
    }
    std::remove(damaged.c_str());
}

// The fixture's last frame as ffmpeg decoded it, put through the player's ordered dither for the
// window's device and shown in the device map's colours (XRGB).
std::vector<uint32_t> DitheredLastFrame(DidDevice* device, int width, int height, int frames) {
    const std::vector<uint8_t> yuv = MpegReadFile(MpegFixture("intra.yuv"));
    const size_t frameBytes = size_t(width) * size_t(height) * 3 / 2;
    EXPECT_EQ(yuv.size(), frameBytes * size_t(frames));
    const uint8_t* y = yuv.data() + frameBytes * size_t(frames - 1);
    const uint8_t* cb = y + size_t(width) * size_t(height);
    const uint8_t* cr = cb + size_t(width / 2) * size_t(height / 2);
    MpegStream* stream = nullptr;
    EXPECT_EQ(MPEG_Open(MpegFixture("intra.m1v").c_str(), &stream), 0);
    EXPECT_EQ(MPEG_SetDisplay(stream, device, 0, 0, width, height, MPEG_DITHER_ORDERED), 0);
    std::vector<uint8_t> indexes(size_t(width) * size_t(height));
    MPEG_OrderedDitherFrame(stream, y, cb, cr, indexes.data(), height, width);
    MPEG_Close(stream);
    const ColorMap* map = DID_GetColorMap(device);
    std::vector<uint32_t> pixels;
    for (uint8_t i : indexes)
        pixels.push_back(uint32_t(CMAP_EntryByte(map, 0, i)) << 16 | uint32_t(CMAP_EntryByte(map, 1, i)) << 8 |
                         CMAP_EntryByte(map, 2, i));
    return pixels;
}

TEST_F(DisplayVideoTest, TheHotspotsRectangleShowsTheLastFrame) {
    EXPECT_EQ(Run({"displayvideo", "-sheet", "spots", "-hotspot", "screen", "-file", MpegFixture("intra.m1v")}), 1);
    EXPECT_TRUE(Messages().empty());
    // Inside the rectangle every pixel is the video's; its edges are the rounded corners.
    EXPECT_EQ(Changed(10, 26, 186, 170), 176 * 144);
    EXPECT_EQ(Changed(0, 0, kCanvasWidth, 26) + Changed(0, 170, kCanvasWidth, kCanvasHeight) +
                  Changed(0, 26, 10, 170) + Changed(186, 26, kCanvasWidth, 170),
              0);
    // The decoders may differ by one in a sample, which moves a pixel across a dither step now
    // and then; all but a few pixels are the same colour.
    const std::vector<uint32_t> expected = DitheredLastFrame(ZC_GetWindowState(window_)->device, 176, 144, 6);
    int same = 0;
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 176; ++x) same += At(10 + x, 26 + y) == expected[size_t(y) * 176 + size_t(x)];
    EXPECT_GE(same, 176 * 144 * 995 / 1000);
    // The drawing is asked back over the rectangle.
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(canvas_, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 26);
    EXPECT_EQ(update.right, 186);
    EXPECT_EQ(update.bottom, 170);
}

TEST_F(DisplayVideoTest, FitScalesTheFramesToTheRectangle) {
    const std::string video = MpegFixture("intra.m1v");
    EXPECT_EQ(Run({"displayvideo", "-sheet", "spots", "-hotspot", "wide", "-file", video}), 1);
    // At its own size the picture covers the rectangle's upper-left 176 x 144 only.
    EXPECT_EQ(Changed(0, 32, 176, 176), 176 * 144);
    EXPECT_EQ(Changed(176, 32, 353, kCanvasHeight) + Changed(0, 176, 176, kCanvasHeight), 0);
    EXPECT_EQ(Run({"displayvideo", "-sheet", "spots", "-hotspot", "wide", "-file", video, "-fit"}), 1);
    EXPECT_GT(Changed(300, 250, 340, 300), 1900);
    EXPECT_EQ(Changed(353, 0, kCanvasWidth, kCanvasHeight) + Changed(0, 0, kCanvasWidth, 32), 0);
}

// A presenter that notes when it was asked to show the windows and what the canvas showed then.
struct Shown {
    int64_t micros;
    std::vector<uint32_t> canvas;
};
std::vector<Shown> shown;
HWND shownCanvas = nullptr;

void NotePresent(void*) { shown.push_back({KRN_NowMicros(), USR_WindowSurface(shownCanvas)->pixels}); }

TEST_F(DisplayVideoTest, EachFrameReachesTheScreenAtTheStreamsPictureRate) {
    // The 13 pictures of the fixture (25 a second) with the picture rate code of its sequence
    // headers (the low half of each one's eighth byte) set to each case's code.
    const struct {
        uint8_t code;
        double perSecond;  // pictures a second
    } cases[] = {{3, 25.0}, {6, 50.0}, {8, 60.0}, {1, 24000.0 / 1001.0}, {0, 25.0}, {15, 25.0}};
    const std::vector<uint8_t> original = MpegReadFile(MpegFixture("ipbb.m1v"));
    ASSERT_EQ(original[7] & 0x0F, 3);
    USR_Presenter presenter{};
    presenter.present = &NotePresent;
    USR_SetPresenter(&presenter);
    shownCanvas = canvas_;
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = original;
        for (size_t i = 0; i + 8 <= bytes.size(); ++i)
            if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB3)
                bytes[i + 7] = uint8_t((bytes[i + 7] & 0xF0) | c.code);
        MpegTempFile video(bytes);
        shown.clear();
        const int64_t start = KRN_NowMicros();
        EXPECT_EQ(Run({"displayvideo", "-sheet", "spots", "-hotspot", "screen", "-file", video.path()}), 1);
        const int64_t length = KRN_NowMicros() - start;
        // Every picture was shown as it was drawn, each one a picture after the one before.
        ASSERT_EQ(shown.size(), 13u) << int(c.code);
        // The clock sleeps in whole milliseconds: a picture comes at its time or within one after.
        const auto due = [&c](size_t pictures) { return double(pictures) * 1e6 / c.perSecond; };
        for (size_t i = 1; i < shown.size(); ++i) {
            EXPECT_NE(shown[i].canvas, shown[i - 1].canvas) << int(c.code) << " picture " << i;
            const double at = double(shown[i].micros - shown[0].micros);
            EXPECT_GE(at, due(i) - 1.0) << int(c.code) << " picture " << i;
            EXPECT_LT(at, due(i) + 1000.0) << int(c.code) << " picture " << i;
        }
        // The video lasts its 13 pictures, the last one seen as long as the others.
        EXPECT_GE(double(length), due(13) - 1.0) << int(c.code);
        EXPECT_LT(double(length), due(13) + 1000.0) << int(c.code);
    }
}

}  // namespace
