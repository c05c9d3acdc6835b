// The colour set-up, the ordered dither and the display of frames through the drawing layer:
// on the GDI driver's palette and true-colour surfaces, and the fit scaling through the
// recording driver.
#include <gtest/gtest.h>

#include <set>

#include "../did/didw/DIDW_TestSurface.h"
#include "DID_FakeDriver.h"
#include "MPEG_TestStreams.h"
#include "did/draw/DID_ImagePrimitive.h"
#include "image/CMAP_ColorMap.h"
#include "mpeg/MPEG_Color.h"
#include "mpeg/MPEG_Dither.h"
#include "mpeg/MPEG_Player.h"
#include "mpeg/MPEG_Stream.h"

namespace {

TEST(MpegColour, LevelsConversionAndOrderedTables)
{
    MpegStream stream;
    MPEG_SetupColorLevels(&stream);
    // Each level is the middle of an equal share of 0 to 255. Eight luminance levels are 256 / 8 =
    // 32 apart and start at 16; four chroma levels are 64 apart and start at 32.
    EXPECT_EQ(stream.levelValues[0], (std::vector<int32_t>{16, 48, 80, 112, 144, 176, 208, 240}));
    EXPECT_EQ(stream.levelValues[1], (std::vector<int32_t>{32, 96, 160, 224}));
    uint8_t r, g, b;
    // Red and blue fall below zero here and are clamped. Green gains from both low chroma values:
    // 16 + 0.344 * 96 + 0.714 * 96 is about 117.6, which is cut to 117.
    MPEG_YCbCrToRgb(16, 32, 32, &r, &g, &b);
    EXPECT_EQ(int(r), 0);
    EXPECT_EQ(int(g), 117);
    EXPECT_EQ(int(b), 0);
    MPEG_YCbCrToRgb(240, 224, 224, &r, &g, &b);
    EXPECT_EQ(int(r), 255);
    EXPECT_EQ(int(b), 255);

    uint8_t table[256];
    // The table maps a sample to a level index for one dither position k. The threshold between
    // two levels rises by a sixteenth of their distance per k: 32 / 16 = 2 for luminance, so k = 1
    // moves it from 16 to 18. Samples below the first level or above the last get the end index.
    MPEG_OrderedTable(stream.levelValues[0], 1, 0, table);
    EXPECT_EQ(table[16], 0);
    EXPECT_EQ(table[17], 1);  // 17 > 16 + 0
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 7);
    MPEG_OrderedTable(stream.levelValues[0], 1, 1, table);
    EXPECT_EQ(table[17], 0);  // 17 <= 18
    EXPECT_EQ(table[255], 7);
    // Flat grey: luminance level 4 where 2k < 16, else 3; chroma 2 where 4k < 32, else 1.
    for (int k = 0; k < 16; ++k) {
        MPEG_OrderedTable(stream.levelValues[0], 1, k, table);
        EXPECT_EQ(table[128], k < 8 ? 4 : 3) << k;
        MPEG_OrderedTable(stream.levelValues[1], 1, k, table);
        EXPECT_EQ(table[128], k < 8 ? 2 : 1) << k;
    }
    // Cells [0][1] and [1][0] differ, so a matrix with rows and columns exchanged would be caught.
    EXPECT_EQ(MPEG_DitherMatrix[0][1], 8);
    EXPECT_EQ(MPEG_DitherMatrix[1][0], 12);
    EXPECT_EQ(MPEG_DitherMatrix[3][3], 5);
}

// The last picture shown and its display buffer.
struct LastShown {
    std::vector<uint8_t> display;
    int count = 0;
};

// Copies the pixels because the test compares them after playback has ended. Each picture
// overwrites the one before, which leaves the last one, the same that remains on the surface.
bool _KeepDisplay(void* context, const MpegStream*, const MpegFrame* frame)
{
    auto* last = static_cast<LastShown*>(context);
    last->display.assign(frame->display.get(), frame->display.get() + frame->displayBytes);
    ++last->count;
    return true;
}

class MpegSurface : public ::testing::TestWithParam<GDI_DeviceKind> {};

TEST_P(MpegSurface, OrderedDitherDrawsEntriesOfTheDeviceMap)
{
    DidwSurface surface(200, 160, GetParam());
    ASSERT_EQ(surface.opened, 1);
    MpegStream* stream = nullptr;
    ASSERT_EQ(MPEG_Open(MpegFixture("intra.m1v").c_str(), &stream), 0);
    // The area of 190 by 150 is larger than the 176 by 144 picture, which leaves a margin at the
    // right and the bottom for the background checks.
    ASSERT_EQ(MPEG_SetDisplay(stream, surface.device, 4, 6, 190, 150, MPEG_DITHER_ORDERED), 0);
    const ColorMap* map = DID_GetColorMap(surface.device);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(CMAP_GetEntryCount(map), 246u);
    // The 128 entries cover 8 luminance levels times 4 times 4 chroma levels; each must name one
    // of the map's 246 entries.
    for (int i = 0; i < 128; ++i) EXPECT_LT(stream->pixelTable[i], 246) << i;
    LastShown last;
    MPEG_SetFrameSink(stream, _KeepDisplay, &last);
    EXPECT_EQ(MPEG_Play(stream, 0), 0);
    EXPECT_EQ(last.count, 6);
    ASSERT_EQ(last.display.size(), 176u * 144);
    // Every pixel of the picture is the map's colour of its dithered index; the target outside
    // the picture keeps the background.
    int matched = 0;
    for (int y = 0; y < 144; y += 7)
        for (int x = 0; x < 176; x += 5) {
            // The display buffer holds one byte per pixel in rows of 176, while the surface is
            // addressed from the picture's corner at 4, 6.
            const uint8_t index = last.display[size_t(y) * 176 + x];
            const COLORREF expected = RGB(CMAP_EntryByte(map, 0, index), CMAP_EntryByte(map, 1, index), CMAP_EntryByte(map, 2, index));
            matched += surface.at(4 + x, 6 + y) == expected;
        }
    // Steps of 7 over 144 rows give 21 samples and steps of 5 over 176 columns give 36; all of
    // them must match.
    EXPECT_EQ(matched, 21 * 36);
    EXPECT_EQ(surface.at(4 + 180, 6 + 10), kWhite);
    EXPECT_EQ(surface.at(4 + 10, 6 + 147), kWhite);
    MPEG_Close(stream);
}

INSTANTIATE_TEST_SUITE_P(Devices, MpegSurface, ::testing::Values(GDI_DEVICE_PALETTE, GDI_DEVICE_TRUECOLOUR));

TEST(MpegDisplay, NoColourMapIsRefusedAndEveryDitherRuns)
{
    DidDevice* device = nullptr;
    ASSERT_EQ(DID_CreateDevice(&device), 1);
    DidFakeDriver driver(device);
    MpegStream* stream = nullptr;
    ASSERT_EQ(MPEG_Open(MpegFixture("ipbb.m1v").c_str(), &stream), 0);
    // The device has no colour map yet, so the display is refused. The stream stays open after
    // that and still has to be closed.
    EXPECT_EQ(MPEG_SetDisplay(stream, device, 0, 0, 128, 96, 9), MPEG_ERR_COLORMAP);
    MPEG_Close(stream);

    ColorMap* map = nullptr;
    const uint32_t levels[4] = {6, 6, 6, 30};
    // The levels travel as a pointer inside an integer attribute, so the array must be alive when
    // CMAP_Create reads it.
    const AttrPair pairs[] = {{CMAP_ATTR_MODEL, CMAP_MODEL_RGB}, {CMAP_ATTR_CHANNELS, 3}, {CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
    ASSERT_EQ(CMAP_Create(&map, pairs, 3), 0);
    device->deviceColorMap = map;
    device->depth = 8;
    // Each type decodes the whole stream and draws a frame per picture when its pixels are
    // bytes; a negative type is taken as 12.
    for (int type = -1; type <= 14; ++type) {
        ASSERT_EQ(MPEG_Open(MpegFixture("ipbb.m1v").c_str(), &stream), 0);
        ASSERT_EQ(MPEG_SetDisplay(stream, device, 0, 0, 128, 96, type), 0) << type;
        EXPECT_EQ(stream->ditherType, type < 0 ? 12 : type);
        // Clears the record after the display set-up, so that only calls made during playback are
        // counted.
        driver.clear();
        EXPECT_EQ(MPEG_Play(stream, 0), 0) << type;
        const bool bytes = type != MPEG_DITHER_NONE && type != MPEG_DITHER_COLOR && type != MPEG_DITHER_MONO &&
                           type != MPEG_DITHER_THRESHOLD && type <= 13;
        EXPECT_EQ(driver.callsOf("DrawImage").size(), bytes ? 13u : 0u) << type;
        if (type == MPEG_DITHER_2X2 && !driver.callsOf("DrawImage").empty()) {
            // The drawn size must stay at the 128 by 96 of the display area.
            EXPECT_EQ(driver.callsOf("DrawImage")[0], "DrawImage 0 0 128 96 0 0");
        }
        MPEG_Close(stream);
    }
    // The map belongs to the test, so it is detached before being destroyed; otherwise the device
    // would still point to it when it is destroyed itself.
    device->deviceColorMap = nullptr;
    CMAP_Destroy(map);
    DID_DestroyDevice(device);
}

TEST(MpegDisplay, FitScalingKeepsTheAspectRatio)
{
    DidDevice* device = nullptr;
    ASSERT_EQ(DID_CreateDevice(&device), 1);
    DidFakeDriver driver(device);
    ColorMap* map = nullptr;
    const uint32_t levels[4] = {6, 6, 6, 30};
    const AttrPair pairs[] = {{CMAP_ATTR_MODEL, CMAP_MODEL_RGB}, {CMAP_ATTR_CHANNELS, 3}, {CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
    ASSERT_EQ(CMAP_Create(&map, pairs, 3), 0);
    device->deviceColorMap = map;
    device->depth = 8;
    // The picture is 128 by 96. For 64 by 96 the factors are 64 / 128 = 0.5 and 96 / 96 = 1, and
    // the smaller one gives 64 by 48. For 256 by 400 they are 2 and about 4.2, which gives 256 by
    // 192. The last two numbers of a call are the corner passed to MPEG_SetDisplay.
    struct Case {
        int width, height;
        bool fit;
        const char* drawn;  // the first DrawImage call
    } cases[] = {
        {130, 80, true, "DrawImage 0 0 128 80 3 4"},    // within 3 wide, lower: cut, not scaled
        {64, 96, true, "DrawImage 0 0 64 48 3 4"},      // 0.5 both ways
        {256, 400, true, "DrawImage 0 0 256 192 3 4"},  // 2.0 (the smaller factor)
        {100, 50, false, "DrawImage 0 0 100 50 3 4"},   // no fit: the top-left part
        {300, 300, false, "DrawImage 0 0 128 96 3 4"},  // no fit: the whole picture at the corner
    };
    for (const Case& c : cases) {
        MpegStream* stream = nullptr;
        ASSERT_EQ(MPEG_Open(MpegFixture("ipbb.m1v").c_str(), &stream), 0);
        // The flag is set before MPEG_SetDisplay, so it is already in place when the size of the
        // area becomes known.
        if (c.fit) MPEG_SetFlags(stream, MPEG_FLAG_FIT);
        ASSERT_EQ(MPEG_SetDisplay(stream, device, 3, 4, c.width, c.height, 9), 0);
        driver.clear();
        EXPECT_EQ(MPEG_Play(stream, 0), 0);
        const auto calls = driver.callsOf("DrawImage");
        // One draw for each of the 13 pictures; the geometry is compared for the first of them.
        ASSERT_EQ(calls.size(), 13u);
        EXPECT_EQ(calls[0], c.drawn);
        MPEG_Close(stream);
    }
    device->deviceColorMap = nullptr;
    CMAP_Destroy(map);
    DID_DestroyDevice(device);
}

}  // namespace
