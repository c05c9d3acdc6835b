// The GDI driver on a real window of the user module, and image drawing on a palette device.
#include "DIDW_TestSurface.h"

#include <memory>
#include <vector>

#include "did/draw/DID_ImagePrimitive.h"
#include "foundation/ERR_Error.h"
#include "platform/user/USR_User.h"

namespace {

// At file level because the window procedure is a plain function with no access to the fixture.
std::vector<WPARAM> erased;

// Notes the DC of each erase request and answers 1, which tells the system that the background is
// done, so no default erase paints over the pixels under test.
LRESULT _Canvas(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        erased.push_back(wParam);
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Gives each test a fresh window with the driver opened on its DC. The identity matrix set at the
// end makes world coordinates client pixels.
class DidwWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the state of earlier tests, so the same class name can be registered again.
        USR_ResetForTests();
        erased.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &_Canvas;
        wc.lpszClassName = "DidwCanvas";
        ASSERT_NE(RegisterClassA(&wc), 0);
        // A popup without border or caption, so the client area is the full 80 x 60 pixels.
        window = CreateWindowExA(0, "DidwCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        dc = GetDC(window);
        ASSERT_NE(dc, nullptr);
        DID_InitTables(nullptr, nullptr);
        ASSERT_EQ(DID_CreateDevice(&device), 1);
        ASSERT_EQ(DIDW_Open(device, window, dc, RGB(255, 255, 255), 0, 256), 1);
        device->windowMatrix = DidMatrix{};
    }
    void TearDown() override
    {
        // The device goes first, while the DC and window it was opened on still exist. Then the DC
        // is given back, and the window module is reset last.
        DID_DestroyDevice(device);
        ReleaseDC(window, dc);
        USR_ResetForTests();
    }
    // Reads through the fixture's DC, whichever DC the driver drew with.
    COLORREF at(int x, int y) { return GDI_SurfacePixel(*GDI_GetDCSurface(dc), x, y); }

    HWND window = nullptr;
    HDC dc = nullptr;
    DidDevice* device = nullptr;
};

TEST_F(DidwWindow, OpensOnTheClientAreaAndRepaintsItsBackground)
{
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    // The driver's size is one more than the client size: 81 for a width of 80.
    EXPECT_EQ(device->deviceWidth, float(client.right - client.left + 1));
    EXPECT_EQ(device->deviceHeight, float(client.bottom - client.top + 1));
    ASSERT_EQ(DIDW_SetBackground(device, 0, 0, 255, 0), 1);
    EXPECT_EQ(at(0, 0), kBlue);
    // The last pixel is (79, 59), so the whole client area was repainted.
    EXPECT_EQ(at(client.right - 1, client.bottom - 1), kBlue);
    ASSERT_EQ(DIDW_Erase(device), 1);
    // Exactly one request since SetUp, so changing the background did not send one.
    ASSERT_EQ(erased.size(), 1u);
    // The message's first parameter carries the DC to erase, here the one given at open.
    EXPECT_EQ(erased[0], reinterpret_cast<WPARAM>(dc));
}

TEST_F(DidwWindow, SecondDCIsTakenFromTheWindowAndReleasedAtClose)
{
    // With no DC given, the driver has to get one from its window, and drawing switches to it.
    ASSERT_EQ(DIDW_AttachDC(device, nullptr, 5), 1);
    DidwDriverRecord* record = DIDW_Record(device);
    ASSERT_NE(record->secondDC, nullptr);
    EXPECT_EQ(record->currentDC, record->secondDC);
    EXPECT_EQ(GetBkMode(record->secondDC), TRANSPARENT);
    ColorEntry red{nullptr, 255, 0, 0};
    ASSERT_EQ(DIDW_SetPenColor(device, &red), 1);
    const DidPoint line[2] = {{5, 5, 0}, {40, 5, 0}};
    ASSERT_EQ(DIDW_FillPolygon(device, line, 2, 0, 5, 1, 0), 1);
    // Drawn through the second DC and read through the first.
    EXPECT_EQ(at(10, 5), kRed);  // the same window surface
    ASSERT_EQ(DIDW_SelectTarget(device, nullptr, DID_TARGET_WINDOW), 1);
    EXPECT_EQ(record->currentDC, dc);
}

TEST_F(DidwWindow, ReadPixelsStopsAtTheClientArea)
{
    // Reaches past the client area on the right and below. Of 70 to 100 and 50 to 80 there remain
    // 70 to 80 and 50 to 60.
    const DidRect area{70, 50, 100, 80};
    RasterImage* image = nullptr;
    ASSERT_EQ(DIDW_ReadPixels(device, &area, 0, &image), 1);
    EXPECT_EQ(IMG_GetWidth(image), 10u);
    EXPECT_EQ(IMG_GetHeight(image), 10u);
    // The image read belongs to the caller.
    IMG_Destroy(image);
}

using ImagePtr = std::unique_ptr<RasterImage, void (*)(RasterImage*)>;

TEST(DidwPaletteImages, ImagesOnAPaletteDeviceUsePaletteIndexes)
{
    DidwSurface s(20, 10, GDI_DEVICE_PALETTE);
    RasterImage* raw = nullptr;
    const AttrPair allocate{IMG_ATTR_ALLOCATE, 1};
    ASSERT_EQ(IMG_Create(&raw, &IMG_FormatRgb, 2, 1, &allocate, 1), 0);
    ImagePtr image(raw, IMG_Destroy);
    // Two RGB pixels, black and blue.
    const uint8_t pixels[6] = {0, 0, 0, 0, 0, 255};
    std::copy(pixels, pixels + 6, IMG_GetData(raw));
    ASSERT_EQ(DIDW_DrawImage(s.device, raw, nullptr, 0, 0, 2, 1, 3, 3), 1);
    ASSERT_NE(DIDW_PaletteHandle(), nullptr);
    EXPECT_EQ(s.at(3, 3), kBlack);
    EXPECT_EQ(s.at(4, 3), kBlue);  // both are colours of the 16-entry palette
    // A one-bit image: set bits in the foreground, clear bits in the background.
    ASSERT_EQ(IMG_Create(&raw, &IMG_FormatBitonal, 2, 1, &allocate, 1), 0);
    // A second owner for the new image; the first one keeps the RGB image.
    ImagePtr bits(raw, IMG_Destroy);
    // The top bit is the first pixel: set, followed by a clear one.
    IMG_GetData(raw)[0] = 0x80;
    DidImageOptions options{};
    options.convert.flags = DID_IMAGE_FOREGROUND;  // black
    // Must come before the draw, because clear bits take the driver's background at that time.
    ASSERT_EQ(DIDW_SetBackground(s.device, 0, 0, 255, 0), 1);
    ASSERT_EQ(DIDW_DrawImage(s.device, raw, &options, 0, 0, 2, 1, 3, 5), 1);
    EXPECT_EQ(s.at(3, 5), kBlack);
    EXPECT_EQ(s.at(4, 5), kBlue);
}

}  // namespace
