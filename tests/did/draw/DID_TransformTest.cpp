// World window, segment transforms, device rounding, clip rectangles, off-screen drawing,
// targets and pixmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "DID_FakeDriver.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"

namespace {

// Gives each test its own device with a recording driver built on it. Tests read the device's
// state directly and check the driver's log for what was passed down, usually clearing the log
// after the set-up so that only the calls under test remain.
class DidTransform : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(DID_CreateDevice(&device), 1);
        driver = new DidFakeDriver(device);
    }
    void TearDown() override
    {
        // The device goes first, while the driver attached to it still exists.
        DID_DestroyDevice(device);
        delete driver;
    }
    // World width 100 centred on (50, 50) on a 200 x 100 device.
    void SetExampleWindow()
    {
        // The scale is 200 / 100 = 2 pixels per world unit. The height of 100 pixels then shows 50
        // units, so the visible world is x 0 to 100 and y 25 to 75, the numbers many tests below
        // build on.
        ASSERT_EQ(DID_SetWorldWindow(device, 100.0f, DidPair{50, 50}, 200.0f, 100.0f, nullptr, 1), 1);
    }
    // Converts a copy in place and returns it. The result is in whole pixels, already rounded by
    // the rule tested in DidRounding.
    DidPair ToDevice(float x, float y)
    {
        DidPair p{x, y};
        EXPECT_EQ(DID_WorldToDevice(device, &p), 1);
        return p;
    }
    DidDevice* device = nullptr;
    DidFakeDriver* driver = nullptr;
};

TEST(DidRounding, HalvesGoTowardZero)
{
    // An exact half drops toward zero on both sides, so 1.5 gives 1 where std::round would give 2.
    // The two large values lie outside the 16-bit range and must come through whole.
    const struct {
        double in;
        float out;
    } cases[] = {{2.5, 2}, {-2.5, -2}, {2.6, 3}, {-0.5, 0}, {0.5, 0}, {1.5, 1}, {-1.5, -1}, {-2.6, -3},
                 {0.0, 0}, {3.4, 3}, {40000.7, 40001}, {-70000.5, -70000}};
    for (const auto& c : cases) EXPECT_EQ(DID_RoundDevice(c.in), c.out) << c.in;
}

TEST_F(DidTransform, WorldWindowMapsTheExamplePoints)
{
    SetExampleWindow();
    const DidMatrix& m = device->windowMatrix;
    // World y points up and device y down, hence the negative d. The offsets put the centre in the
    // middle of the device: e = 100 - 2 * 50 = 0 and f = 50 + 2 * 50 = 150.
    EXPECT_FLOAT_EQ(m.a, 2.0f);
    EXPECT_FLOAT_EQ(m.d, -2.0f);
    EXPECT_FLOAT_EQ(m.e, 0.0f);
    EXPECT_FLOAT_EQ(m.f, 150.0f);
    const struct {
        float x, y, dx, dy;
    } cases[] = {{50, 50, 100, 50}, {0, 75, 0, 0}, {100, 25, 200, 100},
                 {0.25f, 75, 0, 0}, {0.75f, 75, 1, 0}, {1.3f, 75, 3, 0}};
    // The last three rows pass through rounding: 0.25 becomes 0.5 and then 0, 0.75 becomes 1.5 and
    // then 1, 1.3 becomes 2.6 and then 3.
    for (const auto& c : cases) {
        const DidPair p = ToDevice(c.x, c.y);
        EXPECT_EQ(p.x, c.dx) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.dy) << c.x << "," << c.y;
    }
    DidPair c1, c2;
    // The clip rectangle is kept in world units, lower left corner first, and equals the visible
    // part of the world.
    ASSERT_EQ(DID_GetClipRect(device, &c1, &c2), 1);
    EXPECT_FLOAT_EQ(c1.x, 0);
    EXPECT_FLOAT_EQ(c1.y, 25);
    EXPECT_FLOAT_EQ(c2.x, 100);
    EXPECT_FLOAT_EQ(c2.y, 75);
    EXPECT_EQ(device->targetWidth, 200);
    EXPECT_EQ(device->targetHeight, 100);
}

// Device sizes come from off-screen areas and resolutions: sizes beyond the 32-bit range are held
// at its end and a size that is not a number counts as none, never a wrapped integer.
TEST_F(DidTransform, TargetSizeOutsideTheIntegerRange)
{
    ASSERT_EQ(DID_SetWorldWindow(device, 100.0f, DidPair{50, 50}, 1e30f, std::nanf(""), nullptr, 1), 1);
    // Converting an out-of-range float or a NaN to an integer is undefined in C++, so the limits
    // must be applied before the conversion.
    EXPECT_EQ(device->targetWidth, INT32_MAX);
    EXPECT_EQ(device->targetHeight, 0);
    ASSERT_EQ(DID_SetWorldWindow(device, 100.0f, DidPair{50, 50}, -1e30f, 3e9f, nullptr, 1), 1);
    EXPECT_EQ(device->targetWidth, INT32_MIN);
    EXPECT_EQ(device->targetHeight, INT32_MAX);
}

TEST_F(DidTransform, DeviceToWorldInvertsWithinHalfAPixel)
{
    SetExampleWindow();
    const float points[][2] = {{13.3f, 61.7f}, {99.9f, 25.1f}, {50, 50}};
    for (const auto& w : points) {
        // The forward step has rounded to whole pixels, so the way back cannot be exact: 13.3
        // becomes 26.6, then pixel 27, then 13.5.
        DidPair p = ToDevice(w[0], w[1]);
        ASSERT_EQ(DID_DeviceToWorld(device, &p), 1);
        EXPECT_NEAR(p.x, w[0], 0.25f + 1e-4f);  // half a pixel is 0.25 world units here
        EXPECT_NEAR(p.y, w[1], 0.25f + 1e-4f);
    }
}

TEST_F(DidTransform, LargeZoomDoesNotWrap)
{
    // 100000 device pixels across 10 world units: far beyond 16-bit device coordinates.
    ASSERT_EQ(DID_SetWorldWindow(device, 10.0f, DidPair{0, 0}, 100000.0f, 100000.0f, nullptr, 1), 1);
    // The scale is 10000 and the centre sits at 50000, so x = 50000 + 4 * 10000, and y is the same
    // because the flip turns -4 into +4.
    const DidPair p = ToDevice(4.0f, -4.0f);
    EXPECT_EQ(p.x, 90000.0f);
    EXPECT_EQ(p.y, 90000.0f);
}

TEST_F(DidTransform, NonPositiveWidthKeepsTheMatrices)
{
    SetExampleWindow();
    // A width of 0 gives no usable scale. The call still answers 1 but leaves the matrix from the
    // example window, so the return value does not tell that anything changed.
    ASSERT_EQ(DID_SetWorldWindow(device, 0.0f, DidPair{0, 0}, 10.0f, 10.0f, nullptr, 0), 1);
    EXPECT_FLOAT_EQ(device->windowMatrix.a, 2.0f);
    // The sevens show whether the matrix was written. A viewport width of 0 would give scale 0, a
    // matrix with no inverse, so it is left alone as well.
    DidMatrix m{7, 7, 7, 7, 7, 7};
    EXPECT_EQ(DID_WindowToViewport(-1.0f, DidPair{}, 10, 10, &m), 1);
    EXPECT_EQ(m.a, 7.0f);
    EXPECT_EQ(DID_WindowToViewport(10.0f, DidPair{}, 0, 10, &m), 1);  // zero scale
    EXPECT_EQ(m.a, 7.0f);
}

TEST_F(DidTransform, WorldVectorWritesOnlyTheFirstValue)
{
    device->windowMatrix = DidMatrix{2, 0, 0, -2, 10, 10};
    DidPair pair{3, 7};
    // A vector is scaled but not shifted: 3 * 2 = 6 without the offset 10. The second value stays
    // 7 rather than becoming -14, so callers can use the result only as a single length.
    ASSERT_EQ(DID_WorldVectorToDevice(device, &pair), 1);
    EXPECT_EQ(pair.x, 6.0f);
    EXPECT_EQ(pair.y, 7.0f);
}

TEST_F(DidTransform, SegmentTransformComposesAndCarriesTheClips)
{
    SetExampleWindow();
    driver->clear();
    // A sheet offset by (10, 0) and scaled by 2.
    const DidMatrix segment{2, 0, 0, 2, 10, 0};
    // The inverse is passed in along with the matrix and must match it, since it carries the clips
    // back: x / 2 - 5 undoes 2 * x + 10.
    const DidMatrix inverse{0.5f, 0, 0, 0.5f, -5, 0};
    ASSERT_EQ(DID_SetSegmentTransform(device, &segment, &inverse), 1);
    // The segment matrix applies first, 2 * 5 + 10 = 20 and 2 * 25 = 50, then the window matrix, 2
    // * 20 = 40 and 150 - 2 * 50 = 50.
    const DidPair p = ToDevice(5, 25);  // segment (5, 25) is world (20, 50)
    EXPECT_EQ(p.x, 40.0f);
    EXPECT_EQ(p.y, 50.0f);
    EXPECT_EQ(device->activeClips, DID_CLIPS_WINDOW_SEGMENT);
    // The window's world clip (0, 25) to (100, 75) goes through the inverse: 0 / 2 - 5 = -5, 100 /
    // 2 - 5 = 45, and the y values are halved.
    const DidRect& carried = device->windowSegmentClips[0];
    EXPECT_FLOAT_EQ(carried.x1, -5.0f);
    EXPECT_FLOAT_EQ(carried.y1, 12.5f);
    EXPECT_FLOAT_EQ(carried.x2, 45.0f);
    EXPECT_FLOAT_EQ(carried.y2, 37.5f);
    // The driver gets the same window rectangle in pixels: (0, 100) to (200, 0).
    ASSERT_EQ(driver->callsOf("ClipRects").size(), 1u);
    EXPECT_EQ(driver->callsOf("ClipRects")[0], "ClipRects n=1 0,100,200,0");
}

TEST_F(DidTransform, ClipRectanglesLeftOfTheWindowStartAtZero)
{
    SetExampleWindow();
    driver->clear();
    DID_SetClipRect(device, -10, 30, 20, 60);
    ASSERT_EQ(driver->calls().size(), 1u);
    // The left edge maps to 2 * -10 = -20 and is raised to 0. The other values are 150 - 2 * 30 =
    // 90, 2 * 20 = 40 and 150 - 2 * 60 = 30; y1 stays the larger one because of the flip.
    EXPECT_EQ(driver->calls()[0], "ClipRects n=1 0,90,40,30");
    // Off-screen drawing keeps negative device coordinates.
    device->targetKind = DID_TARGET_OFFSCREEN;
    driver->clear();
    const DidRect r{-10, 30, 20, 60};
    EXPECT_EQ(DID_ApplyClipRects(device, &r, 1), 1);
    EXPECT_EQ(driver->calls()[0], "ClipRects n=1 -20,90,40,30");
    // An empty list is refused with 0.
    EXPECT_EQ(DID_ApplyClipRects(device, &r, 0), 0);
}

TEST_F(DidTransform, SetClipRectsKeepsTheFirstTenAndIgnoresZero)
{
    DidRect rects[12];
    // Rectangle i starts at x = i, so the start tells which one landed in a slot: slot 9 must hold
    // 9, and slot 0 would read 5 if the later call with count 0 had stored anything.
    for (int i = 0; i < 12; ++i) rects[i] = DidRect{float(i), 0, float(i + 1), 1};
    DID_SetClipRects(device, rects, 12);
    EXPECT_EQ(device->activeClipCount, 10);
    EXPECT_EQ(device->windowWorldClips[9].x1, 9.0f);
    DID_SetClipRects(device, rects + 5, 0);
    EXPECT_EQ(device->activeClipCount, 10);
    EXPECT_EQ(device->windowWorldClips[0].x1, 0.0f);
}

TEST_F(DidTransform, OffscreenAreaAndResolutionChecks)
{
    SetExampleWindow();
    // Reset first, so that the codes read below come from these calls.
    LastErrorCode = 0;
    EXPECT_EQ(DID_BeginOffscreen(device, DidPair{0, 0}, DidPair{0.0005f, 0.0009f}, 1.0f), 0);
    EXPECT_EQ(LastErrorCode, 4007);
    EXPECT_EQ(DID_BeginOffscreen(device, DidPair{0, 0}, DidPair{10, 10}, 0.5f), 0);
    EXPECT_EQ(LastErrorCode, 4008);
    // A box with no width but a height of 1 is accepted, so one vanishing side is not enough for a
    // refusal. Resolution 1 passes where 0.5 did not.
    EXPECT_EQ(DID_BeginOffscreen(device, DidPair{0, 0}, DidPair{0, 1}, 1.0f), 1);
    EXPECT_EQ(device->targetKind, DID_TARGET_OFFSCREEN);
}

TEST_F(DidTransform, OffscreenDrawingAndBack)
{
    SetExampleWindow();
    driver->clear();
    ASSERT_EQ(DID_BeginOffscreen(device, DidPair{25, 25}, DidPair{75, 75}, 2.0f), 1);
    // (25, 25) and (75, 75) are pixels (50, 100) and (150, 0): 100 x 100 at resolution 2.
    ASSERT_EQ(driver->callsOf("BeginOffscreen").size(), 1u);
    EXPECT_EQ(driver->callsOf("BeginOffscreen")[0], "BeginOffscreen 25 25 75 75 r=2 w=200 h=200");
    EXPECT_EQ(device->currentMatrix, DID_MATRIX_OFFSCREEN);
    // The off-screen scale is the window's 2 pixels per unit times the resolution 2.
    EXPECT_FLOAT_EQ(device->offscreenMatrix.a, 4.0f);
    EXPECT_EQ(device->activeClips, DID_CLIPS_OFFSCREEN_WORLD);
    // The window's own matrix is untouched.
    EXPECT_FLOAT_EQ(device->windowMatrix.a, 2.0f);
    EXPECT_EQ(DID_EndOffscreen(device), 1);
    EXPECT_EQ(device->targetKind, 0);
    EXPECT_EQ(device->currentMatrix, DID_MATRIX_WINDOW);
    EXPECT_EQ(device->activeClips, DID_CLIPS_WINDOW_WORLD);
    LastErrorCode = 0;
    // Ending twice is an error: the first call has already gone back to the window.
    EXPECT_EQ(DID_EndOffscreen(device), 0);
    EXPECT_EQ(LastErrorCode, 4010);
}

TEST_F(DidTransform, CopyAndReleaseGoBackToTheWindowFirst)
{
    SetExampleWindow();
    DidDevice* magnifier = nullptr;
    ASSERT_EQ(DID_CreateDevice(&magnifier), 1);
    ASSERT_EQ(DID_BeginOffscreen(device, DidPair{25, 25}, DidPair{75, 75}, 1.0f), 1);
    driver->clear();
    // No DID_EndOffscreen is needed before the copy. It switches the device back to the window
    // itself, as the state checks after it show.
    EXPECT_EQ(DID_CopyOffscreen(device, magnifier, DidPair{30, 30}, 10, 5), 1);
    EXPECT_EQ(driver->calls().back(), "CopyOffscreen 30 30 10 5");
    EXPECT_EQ(device->targetKind, 0);
    EXPECT_EQ(device->currentMatrix, DID_MATRIX_WINDOW);
    LastErrorCode = 0;
    EXPECT_EQ(DID_CopyOffscreen(device, nullptr, DidPair{}, 1, 1), 0);
    EXPECT_EQ(LastErrorCode, 4002);
    // The copy ended the off-screen drawing, so it has to be started again to test the release.
    ASSERT_EQ(DID_BeginOffscreen(device, DidPair{25, 25}, DidPair{75, 75}, 1.0f), 1);
    EXPECT_EQ(DID_ReleaseDCs(device), 1);
    EXPECT_EQ(driver->calls().back(), "ReleaseDCs");
    EXPECT_EQ(device->activeClips, DID_CLIPS_WINDOW_WORLD);
    // The fixture knows only its own device, so this second one is destroyed here.
    DID_DestroyDevice(magnifier);
}

TEST_F(DidTransform, FailedOffscreenGoesBackToTheWindow)
{
    SetExampleWindow();
    driver->answer("BeginOffscreen", 0);
    // When the driver refuses, the device must not be left with the off-screen target or matrix,
    // or later drawing would use a surface that does not exist.
    EXPECT_EQ(DID_BeginOffscreen(device, DidPair{25, 25}, DidPair{75, 75}, 1.0f), 0);
    EXPECT_EQ(device->targetKind, 0);
    EXPECT_EQ(device->currentMatrix, DID_MATRIX_WINDOW);
}

TEST_F(DidTransform, PixmapOfLessThanHalfAPixelIsNotMade)
{
    SetExampleWindow();
    driver->clear();
    DidPixmap* pixmap = nullptr;
    // The width is 0.2 units or 0.4 pixels, under the limit, and the request is turned down before
    // the driver hears of it.
    EXPECT_EQ(DID_CreatePixmap(device, 10, 10, 10.2f, 20, &pixmap), 0);
    EXPECT_TRUE(driver->calls().empty());
    EXPECT_EQ(DID_CreatePixmap(device, 10, 10, 20, 20, &pixmap), 1);
    // The corners go through the window matrix: (10, 10) becomes (20, 130) and (20, 20) becomes
    // (40, 110).
    EXPECT_EQ(driver->calls()[0], "CreatePixmap 20 130 40 110");
    DID_FreePixmap(device, pixmap);
    EXPECT_EQ(driver->livePixmaps(), 0);
}

TEST_F(DidTransform, TargetAndBackgroundAreRecordedOnlyOnSuccess)
{
    EXPECT_EQ(DID_SelectTarget(device, nullptr, 4), 1);
    EXPECT_EQ(device->targetKind, 4);
    driver->answer("SelectTarget", 0);
    // The driver is asked before the device records anything, so a refusal leaves kind 4 in place.
    // The background below follows the same rule and keeps 1, 2, 3.
    EXPECT_EQ(DID_SelectTarget(device, nullptr, 2), 0);
    EXPECT_EQ(device->targetKind, 4);

    EXPECT_EQ(DID_SetBackground(device, 1, 2, 3, 1), 1);
    driver->answer("SetBackground", 0);
    EXPECT_EQ(DID_SetBackground(device, 9, 9, 9, 1), 0);
    int32_t colour[3];
    DID_GetBackground(device, colour);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[2], 3);
    // The flag goes to the driver as 0 while drawing off-screen.
    device->targetKind = DID_TARGET_OFFSCREEN;
    driver->clear();
    DID_SetBackground(device, 4, 5, 6, 1);
    EXPECT_EQ(driver->calls()[0], "SetBackground 4 5 6 flag=0");
}

TEST_F(DidTransform, ClearRectGoesThroughTheMatrix)
{
    SetExampleWindow();
    driver->clear();
    EXPECT_EQ(DID_ClearRect(device, DidPair{0, 75}, DidPair{100, 25}), 1);
    EXPECT_EQ(driver->calls()[0], "ClearRect 0 0 200 100");
}

// The factor is (image pixels / width) / (window pixels / view width). The first row gives 2000 /
// 1000 = 2 over 400 / 1000 = 0.4, which is 5; the second gives 0.1 over 2, which is 0.05. A query
// without a usable answer returns 0 and sets the factor to 1, so a caller that ignores the result
// still has a neutral scale.
TEST(DidZoom, TheFactorIsTheImagesPixelsPerDevicePixel)
{
    struct Case {
        DidZoomQuery query;
        int answer;
        float factor;
    } cases[] = {
        {{2000, 1000, 1000, 400}, 1, 5.0f},   // 2 image pixels per unit, 0.4 device pixels per unit
        {{100, 1000, 200, 400}, 1, 0.05f},    // the view shows each image pixel 20 pixels wide
        {{0, 1000, 1000, 400}, 0, 1.0f},      // no pixels
        {{100, 0, 1000, 400}, 0, 1.0f},       // no width
        {{100, 10, -5, 400}, 0, 1.0f},        // no view
        {{100, 10, 1000, 0}, 0, 1.0f},        // a window of no pixels
        {{1e300, 1e-300, 1, 1}, 0, 1.0f},     // beyond a float
    };
    for (const Case& c : cases) {
        // A value that no row expects, so a factor left unwritten on failure would show.
        float factor = -7.0f;
        EXPECT_EQ(DID_GetZoomFactor(&c.query, &factor), c.answer) << c.query.imagePixels;
        EXPECT_FLOAT_EQ(factor, c.factor) << c.query.imagePixels;
    }
    float factor = 5;
    EXPECT_EQ(DID_GetZoomFactor(nullptr, &factor), 0);
    EXPECT_EQ(factor, 1.0f);
}

}  // namespace
