// Cell arrays drawn as images: converted once, scaled once per view, only the visible part
// scaled; the device colour map and the image slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DID_FakeDriver.h"
#include "did/draw/DID_ImagePrimitive.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"
#include "image/CMAP_ColorMap.h"
#include "image/IMG_Image.h"

namespace {

// What the last image-slot call was given.
struct DrawnImage {
    int calls = 0;
    RasterImage* image = nullptr;
    DidImageOptions options{};
    int width = 0, height = 0, x = 0, y = 0;
};
DrawnImage g_drawn;

int RecordImage(DidDevice*, RasterImage* image, void* options, int, int, int width, int height, int x, int y) {
    ++g_drawn.calls;
    g_drawn.image = image;
    g_drawn.options = *static_cast<DidImageOptions*>(options);
    g_drawn.width = width;
    g_drawn.height = height;
    g_drawn.x = x;
    g_drawn.y = y;
    return 1;
}

// World (0, 0)-(100, 50) on 200 x 100 pixels of an 8-bit device with a colour cube.
class ImagePrimitive : public ::testing::Test {
protected:
    void SetUp() override {
        g_drawn = DrawnImage{};
        ASSERT_EQ(DID_CreateDevice(&device), 1);
        driver = new DidFakeDriver(device);
        device->slots.DrawImage = RecordImage;
        ASSERT_EQ(DID_SetWorldWindow(device, 100.0f, DidPair{50, 25}, 200.0f, 100.0f, nullptr, 1), 1);
        uint32_t levels[4] = {6, 6, 6, 30};
        AttrPair cube[3] = {{CMAP_ATTR_MODEL, 3}, {CMAP_ATTR_CHANNELS, 3},
                            {CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
        ASSERT_EQ(CMAP_Create(&device->deviceColorMap, cube, 3), 0);
        device->depth = 8;
        driver->clear();
    }
    void TearDown() override {
        DID_FreeCellArray(&cells, 0);
        DID_DestroyDevice(device);
        delete driver;
    }
    // A cell array of an RGB image of w x h pixels from world corner p to corner q.
    void MakeCells(const ImageFormat* format, int w, int h, DidPoint p, DidPoint q) {
        AttrPair own{IMG_ATTR_ALLOCATE, 1};
        ASSERT_EQ(IMG_Create(&cells.image, format, uint32_t(w), uint32_t(h), &own, 1), 0);
        cells.p = p;
        cells.q = q;
        cells.nx = w;
        cells.ny = h;
    }
    DidDevice* device = nullptr;
    DidFakeDriver* driver = nullptr;
    CellArrayData cells{};
};

TEST_F(ImagePrimitive, SecondDrawingAtTheSameViewOnlyDraws) {
    MakeCells(&IMG_FormatRgb, 11, 6, DidPoint{10, 40, 0}, DidPoint{20, 35, 0});
    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);
    RasterImage* converted = cells.deviceImage;
    RasterImage* scaled = cells.scaledImage;
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(converted, cells.image);
    EXPECT_EQ(IMG_GetFormatType(converted), uint32_t(IMG_TYPE_MAPPED));
    EXPECT_EQ(g_drawn.image, scaled);
    // 11 pixels over 10 world units, 2 device pixels per unit: about 22 x 12 device pixels, at
    // the device point of P.
    EXPECT_NEAR(g_drawn.width, 22, 2);
    EXPECT_NEAR(g_drawn.height, 12, 2);
    EXPECT_EQ(g_drawn.x, 20);
    EXPECT_EQ(g_drawn.y, 20);
    EXPECT_EQ(g_drawn.options.convert.flags, 0u);   // not bitonal: no foreground

    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);
    EXPECT_EQ(g_drawn.calls, 2);
    EXPECT_EQ(cells.deviceImage, converted);
    EXPECT_EQ(cells.scaledImage, scaled);

    // A pan scales again from the kept device-form image.
    ASSERT_EQ(DID_SetWorldWindow(device, 100.0f, DidPair{45, 25}, 200.0f, 100.0f, nullptr, 1), 1);
    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);
    EXPECT_EQ(cells.deviceImage, converted);
    EXPECT_EQ(g_drawn.x, 30);
}

TEST_F(ImagePrimitive, BitonalImagesGoAsTheyAreInTheOverrideOrFirstColour) {
    MakeCells(&IMG_FormatBitonal, 8, 8, DidPoint{10, 40, 0}, DidPoint{17, 33, 0});
    ColorEntry red{"red", 255, 0, 0};
    cells.firstColor = &red;
    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);   // the fake draws every class as it is
    EXPECT_EQ(cells.deviceImage, cells.image);
    EXPECT_EQ(g_drawn.options.convert.flags, DID_IMAGE_FOREGROUND);
    EXPECT_EQ(g_drawn.options.foreground[0], 255);
    EXPECT_EQ(g_drawn.options.foreground[1], 0);

    const int32_t green[3] = {0, 200, 0};
    DID_SetColorOverride(device, 1, green);
    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);
    EXPECT_EQ(g_drawn.options.foreground[0], 0);
    EXPECT_EQ(g_drawn.options.foreground[1], 200);
}

TEST_F(ImagePrimitive, OnlyTheVisiblePartIsScaled) {
    // 100 pixels across world x -50..49: the left half lies left of the device.
    MakeCells(&IMG_FormatRgb, 100, 10, DidPoint{-50, 40, 0}, DidPoint{49, 31, 0});
    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);
    EXPECT_EQ(g_drawn.x, 0);
    EXPECT_NEAR(g_drawn.width, 100, 3);   // pixels 50..99, two device pixels each
}

TEST_F(ImagePrimitive, DeviceWithoutAnImageFormIsNotDrawn) {
    MakeCells(&IMG_FormatRgb, 4, 4, DidPoint{10, 40, 0}, DidPoint{13, 37, 0});
    device->depth = 24;
    EXPECT_EQ(DID_RenderImage(device, &cells), DID_FAIL);
    EXPECT_EQ(g_drawn.calls, 0);
    device->depth = 1;
    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);
    EXPECT_EQ(IMG_GetFormatType(cells.deviceImage), uint32_t(IMG_TYPE_BITONAL));
}

TEST_F(ImagePrimitive, FlatMatrixAndRefusedDrawingAnswerZero) {
    MakeCells(&IMG_FormatRgb, 4, 4, DidPoint{10, 40, 0}, DidPoint{10, 37, 0});   // no width
    EXPECT_EQ(DID_RenderImage(device, &cells), DID_FAIL);
    DID_FreeCellArray(&cells, 0);
    cells = CellArrayData{};
    MakeCells(&IMG_FormatRgb, 4, 4, DidPoint{10, 40, 0}, DidPoint{13, 37, 0});
    driver->answer("DrawImage", 0);
    device->slots.DrawImage = [](DidDevice* d, RasterImage*, void*, int, int, int, int, int, int) {
        return DidFakeDriver::of(d)->record("DrawImage", "");
    };
    EXPECT_EQ(DID_RenderImage(device, &cells), DID_FAIL);
    EXPECT_NE(cells.scaledImage, nullptr);   // what was made stays for the next drawing
}

TEST_F(ImagePrimitive, ColorMapAndImageSlot) {
    EXPECT_EQ(DID_GetColorMap(device), device->deviceColorMap);
    driver->answer("DeviceColorMap", 0);
    EXPECT_EQ(DID_GetColorMap(device), nullptr);
    device->slots.DeviceColorMap = nullptr;
    EXPECT_EQ(DID_GetColorMap(device), device->deviceColorMap);

    LastErrorCode = 0;
    EXPECT_EQ(DID_DrawImage(nullptr, nullptr, nullptr, 0, 0, 1, 1, 0, 0), DID_FAIL);
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DEVICE);
    device->slots.DrawImage = nullptr;
    EXPECT_EQ(DID_DrawImage(device, nullptr, nullptr, 0, 0, 1, 1, 0, 0), DID_OK);
    EXPECT_EQ(DID_CanDrawImageClass(device, 1), 1);
    device->slots.CanDrawImageClass = nullptr;
    EXPECT_EQ(DID_CanDrawImageClass(device, 1), 0);
}

TEST_F(ImagePrimitive, EnhancementScalesAnEnhancedFormEveryTime) {
    MakeCells(&IMG_FormatBitonal, 16, 16, DidPoint{10, 40, 0}, DidPoint{25, 25, 0});
    device->imageFlags = 1;
    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);
    EXPECT_EQ(cells.deviceImage, cells.image);   // the kept device form is not the enhanced one
    ASSERT_NE(cells.scaledImage, nullptr);
    EXPECT_EQ(IMG_GetFormatType(cells.scaledImage), uint32_t(IMG_TYPE_GREY));
    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);
    EXPECT_EQ(g_drawn.calls, 2);

    // A colour image: its mapped device form simplified to a few levels, drawn as RGB.
    DID_FreeCellArray(&cells, 0);
    cells = CellArrayData{};
    MakeCells(&IMG_FormatRgb, 16, 16, DidPoint{10, 40, 0}, DidPoint{25, 25, 0});
    ASSERT_EQ(DID_RenderImage(device, &cells), DID_OK);
    EXPECT_EQ(IMG_GetFormatType(cells.deviceImage), uint32_t(IMG_TYPE_MAPPED));
    EXPECT_EQ(IMG_GetFormatType(cells.scaledImage), uint32_t(IMG_TYPE_RGB));
}

}  // namespace
