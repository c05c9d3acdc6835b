// Images, pixel read-back, off-screen drawing and pixmaps of the GDI driver.
#include "DIDW_TestSurface.h"

#include <memory>

#include "did/draw/DID_ImagePrimitive.h"
#include "foundation/ERR_Error.h"

namespace {

ColorEntry red{nullptr, 255, 0, 0};
constexpr COLORREF kGreen = RGB(0, 255, 0);

using ImagePtr = std::unique_ptr<RasterImage, void (*)(RasterImage*)>;

// An 8-bit image indexing a map of red, green and blue, with rows aligned to bytes.
ImagePtr IndexedImage(uint32_t width, uint32_t height)
{
    // The map takes one array per component, not RGB triples: entry i is r[i], g[i], b[i].
    const uint8_t r[3] = {255, 0, 0}, g[3] = {0, 255, 0}, b[3] = {0, 0, 255};
    const uint8_t* arrays[3] = {r, g, b};
    const AttrPair mapPairs[] = {{CMAP_ATTR_FAST, 0}, {CMAP_ATTR_ENTRY_COUNT, 3}, {CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(arrays)}};
    ColorMap* map = nullptr;
    EXPECT_EQ(CMAP_Create(&map, mapPairs, 3), 0);
    RasterImage* image = nullptr;
    // Byte alignment leaves rows of 3 or 5 pixels at 3 or 5 bytes, which GDI can't take directly
    // since its bitmap rows are multiples of 4 bytes. That makes the driver's padding necessary.
    const AttrPair pairs[] = {{IMG_ATTR_ALLOCATE, 1}, {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(map)}, {IMG_ATTR_ALIGNMENT, 8}};
    EXPECT_EQ(IMG_Create(&image, &IMG_FormatMapped, width, height, pairs, 3), 0);
    // The map is released before the image is ever drawn, so the image must not depend on this
    // reference staying alive.
    CMAP_Destroy(map);
    // The index changes with every step to the right or down, so a picture shifted by one pixel in
    // either direction gives wrong colours.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) IMG_GetPixelAddress(image, int(x), int(y), nullptr, nullptr, nullptr)[0] = uint8_t((x + y) % 3);
    return ImagePtr(image, IMG_Destroy);
}

// The caller has to fill in the pixels; only the storage is arranged here.
ImagePtr Allocated(const ImageFormat* format, uint32_t width, uint32_t height)
{
    RasterImage* image = nullptr;
    const AttrPair allocate{IMG_ATTR_ALLOCATE, 1};
    EXPECT_EQ(IMG_Create(&image, format, width, height, &allocate, 1), 0);
    return ImagePtr(image, IMG_Destroy);
}

// Mirrors the order of the map in IndexedImage, so a test can work out the expected screen colour
// from source coordinates. Anything other than 0 or 1 counts as blue.
COLORREF IndexColour(int index)
{
    return index == 0 ? kRed : index == 1 ? kGreen : kBlue;
}

TEST(DidwImages, RowsArePaddedToFourBytes)
{
    const uint8_t rows[6] = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> padded = DIDW_PadRows(rows, 3, 3, 2);
    EXPECT_EQ(padded, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
    // These widths need 1, 0 and 3 bytes of padding, which covers rows that already fit as well as
    // rows that don't.
    for (const uint32_t width : {3u, 4u, 5u}) {
        ImagePtr image = IndexedImage(width, 2);
        DidwSurface s(20, 10);
        ASSERT_EQ(DIDW_DrawImage(s.device, image.get(), nullptr, 0, 0, int(width), 2, 4, 3), 1);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < width; ++x) EXPECT_EQ(s.at(4 + int(x), 3 + int(y)), IndexColour(int((x + y) % 3))) << width;
        // The pixel just right of the image must stay white, otherwise padding bytes were drawn as
        // if they were pixels.
        EXPECT_EQ(s.at(4 + int(width), 3), kWhite);
    }
}

TEST(DidwImages, SourceOffsetsCutThePicture)
{
    ImagePtr image = IndexedImage(6, 4);
    DidwSurface s(20, 10);
    // The area of 3 x 2 pixels starts at source (2, 1). Target (0, 0) thus shows index 3 % 3 = 0,
    // and target (2, 1) shows source (4, 2), index 6 % 3 = 0, both red.
    ASSERT_EQ(DIDW_DrawImage(s.device, image.get(), nullptr, 2, 1, 3, 2, 0, 0), 1);
    EXPECT_EQ(s.at(0, 0), IndexColour((2 + 1) % 3));
    EXPECT_EQ(s.at(2, 1), IndexColour((4 + 2) % 3));
    EXPECT_EQ(s.at(3, 0), kWhite);
    EXPECT_EQ(s.at(0, 2), kWhite);
}

TEST(DidwImages, SourceAreasBeyondTheImageDrawOnlyWhatExists)
{
    ImagePtr image = IndexedImage(4, 3);
    DidwSurface s(20, 10);
    // The areas lie wholly to the right, reach past the top and bottom, start at negative
    // positions, or are so large that adding the offset to the size would overflow an int. An area
    // with nothing to draw still answers 1.
    const struct { int sx, sy, w, h, dx, dy; } cases[] = {
        {100, 0, 4, 3, 0, 0}, {0, -50, 4, 100, 0, 0}, {-3, -3, 1000, 1000, -5, -5}, {2, 1, 0x7FFFFFFF, 0x7FFFFFFF, 18, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(DIDW_DrawImage(s.device, image.get(), nullptr, c.sx, c.sy, c.w, c.h, c.dx, c.dy), 1);
    // The last case puts source (2, 1) at (18, 8), so the surface's corner pixel shows source (3,
    // 2): index 5 % 3 = 2, blue.
    EXPECT_EQ(s.at(19, 9), IndexColour((2 + 1 + 1 + 1) % 3));
}

TEST(DidwImages, DeepImagesAreDrawnInTheDeviceColourMap)
{
    ImagePtr image = Allocated(&IMG_FormatRgb, 4, 1);
    const uint8_t pixels[12] = {255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0};
    std::copy(pixels, pixels + 12, IMG_GetData(image.get()));
    DidwSurface s(10, 4);
    ASSERT_EQ(DIDW_DrawImage(s.device, image.get(), nullptr, 0, 0, 4, 1, 1, 1), 1);
    EXPECT_EQ(s.at(1, 1), kRed);
    EXPECT_EQ(s.at(2, 1), kBlue);
    EXPECT_EQ(s.at(3, 1), kWhite);
    EXPECT_EQ(s.at(4, 1), kBlack);
    // An RGB image brings no colour map of its own, so drawing it has to load the device's map,
    // and the driver record remembers that.
    EXPECT_EQ(s.record()->colorMapLoaded, 1);
}

TEST(DidwImages, OneBitImagesDrawSetBitsInTheForeground)
{
    for (const uint32_t order : {uint32_t(IMG_MSB_FIRST), uint32_t(IMG_LSB_FIRST)}) {
        RasterImage* raw = nullptr;
        // The attribute takes 0 for least significant bit first and 1 for most significant first.
        // Reading the order back below guards against mixing the two up.
        const AttrPair pairs[] = {{IMG_ATTR_ALLOCATE, 1}, {IMG_ATTR_BIT_ORDER, order == IMG_LSB_FIRST ? 0u : 1u}};
        ASSERT_EQ(IMG_Create(&raw, &IMG_FormatBitonal, 8, 1, pairs, 2), 0);
        ImagePtr image(raw, IMG_Destroy);
        ASSERT_EQ(IMG_GetBitOrder(raw), order);
        // 0xC0 is 11000000 and 0x03 is 00000011. Read from opposite ends, both set pixels 0 and 1,
        // so the two orders must draw the same picture.
        IMG_GetData(raw)[0] = order == IMG_MSB_FIRST ? 0xC0 : 0x03;  // the two leftmost pixels set
        DidwSurface s(10, 3, GDI_DEVICE_TRUECOLOUR, kGreen);
        DidImageOptions options{};
        options.convert.flags = DID_IMAGE_FOREGROUND;
        // Only the first component is set and the others stay 0, which makes the foreground red.
        // Clear bits are expected in the surface's green.
        options.foreground[0] = 255;
        ASSERT_EQ(DIDW_DrawImage(s.device, raw, &options, 0, 0, 8, 1, 1, 1), 1);
        EXPECT_EQ(s.at(1, 1), kRed) << order;
        EXPECT_EQ(s.at(2, 1), kRed) << order;
        EXPECT_EQ(s.at(3, 1), kGreen) << order;
        EXPECT_EQ(s.at(8, 1), kGreen) << order;
    }
}

TEST(DidwImages, ReadPixelsIsCutAtTheEdge)
{
    DidwSurface s(60, 40);
    ASSERT_EQ(DIDW_SetPenColor(s.device, &red), 1);
    const DidPoint line[2] = {{50, 10, 0}, {60, 10, 0}};
    DIDW_FillPolygon(s.device, line, 2, 0, 5, 1, 0);
    // Both edges count: rows 5 to 14 are 10 rows. Columns 50 to 70 would be 21, but the surface
    // ends at column 59, which leaves 10.
    const DidRect area{50, 5, 70, 14};
    RasterImage* image = nullptr;
    ASSERT_EQ(DIDW_ReadPixels(s.device, &area, 0, &image), 1);
    ImagePtr owned(image, IMG_Destroy);
    EXPECT_EQ(IMG_GetWidth(image), 10u);
    EXPECT_EQ(IMG_GetHeight(image), 10u);
    // The line was drawn at y = 10 and the area starts at y = 5, so it appears in row 5 of the
    // image.
    const uint8_t* pixel = IMG_GetPixelAddress(image, 3, 5, nullptr, nullptr, nullptr);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    // Row 0 is untouched white. Red is 255 in both rows, so the green component is what tells them
    // apart.
    pixel = IMG_GetPixelAddress(image, 3, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(pixel[1], 255);
    const DidRect outside{80, 5, 90, 14};
    // A refused read must set the output pointer to null. The first image is still held by owned,
    // so overwriting the raw pointer does not lose it.
    EXPECT_EQ(DIDW_ReadPixels(s.device, &outside, 0, &image), 0);
    EXPECT_EQ(image, nullptr);
    // The area is the one that worked before; only the target kind has changed, so that alone
    // makes the read fail.
    s.device->targetKind = DID_TARGET_PIXMAP_BLACK;
    EXPECT_EQ(DIDW_ReadPixels(s.device, &area, 0, &image), 0);
}

TEST(DidwOffscreen, DrawsIntoTheBitmapAndCopiesNearTheEdge)
{
    DidwSurface target(20, 20);
    DidwSurface source(60, 40);
    SetBkColor(target.dc, kGreen);  // the second window's background
    ASSERT_EQ(DIDW_SetWindow(source.device, nullptr, target.dc, 0), 1);
    ASSERT_EQ(DIDW_BeginOffscreen(source.device, DidPair{}, DidPair{}, 1, 40, 30), 1);
    EXPECT_EQ(source.device->targetWidth, 40);
    EXPECT_EQ(source.record()->offscreenWidth, 40);
    ColorEntry blue{nullptr, 0, 0, 255};
    LineAttributes line = DidwLine(1, 0, &red);
    FillAttributes fill = DidwFill(2, &blue, 0);
    ASSERT_EQ(DIDW_SetFillAttributes(source.device, &line, &fill, 3, nullptr), 1);
    // The box covers all 40 x 30 pixels of the bitmap, so later anything that isn't blue in the
    // copy came from outside it.
    const DidPoint box[4] = {{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
    ASSERT_EQ(DIDW_FillPolygon(source.device, box, 4, 2, 2, 0, 0), 1);
    EXPECT_EQ(source.count(kBlue), 0);  // the window is untouched
    ASSERT_EQ(DIDW_EndOffscreen(source.device), 1);
    EXPECT_EQ(source.record()->currentDC, source.dc);
    // Centred on (5, 15): five columns fall left of the bitmap.
    ASSERT_EQ(DIDW_CopyOffscreen(source.device, target.device, DidPair{5, 15}, 20, 20), 1);
    // The copied area is 20 x 20 around (5, 15), so it starts at source (-5, 5). Target column 2
    // is source column -3, which doesn't exist and takes the target's background; column 5 is
    // source column 0, the first blue one.
    EXPECT_EQ(target.at(2, 10), kGreen);
    EXPECT_EQ(target.at(5, 10), kBlue);
    EXPECT_EQ(target.at(19, 19), kBlue);
    // The error code is cleared first so that the value checked below can come only from this
    // call.
    LastErrorCode = 0;
    EXPECT_EQ(DIDW_CopyOffscreen(source.device, target.device, DidPair{5, 15}, 0, 20), 0);
    EXPECT_EQ(LastErrorCode, DID_ERR_ZERO_RECT);
    ASSERT_EQ(DIDW_ReleaseDCs(source.device), 1);
    EXPECT_EQ(source.record()->offscreenDC, nullptr);
    EXPECT_EQ(source.record()->secondWindowDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(target.dc, HORZRES), 20);  // a DC given to the driver is not deleted
    EXPECT_EQ(DIDW_CopyOffscreen(source.device, target.device, DidPair{5, 15}, 20, 20), 0);
    EXPECT_EQ(LastErrorCode, DID_ERR_NOT_OFFSCREEN);
}

TEST(DidwPixmaps, CreatedNearTheEdgeAndComposedThroughAMask)
{
    DidwSurface s(60, 40, GDI_DEVICE_TRUECOLOUR, kGreen);
    DidPixmap* background = nullptr;
    DidPixmap* object = nullptr;
    DidPixmap* mask = nullptr;
    // The corners are given with the larger y first. The pixmap stores the smaller one as its
    // origin, as the object's y of 10 shows, and its height is positive.
    ASSERT_EQ(DIDW_CreatePixmap(s.device, 0, 40, 60, 0, &background), 1);
    EXPECT_EQ(background->width, 60.0f);
    EXPECT_EQ(background->height, 40.0f);
    // Half of the object lies beyond the right edge.
    ASSERT_EQ(DIDW_CreatePixmap(s.device, 50, 30, 70, 10, &object), 1);
    EXPECT_EQ(object->x, 50.0f);
    EXPECT_EQ(object->y, 10.0f);
    ASSERT_EQ(DIDW_CreatePixmap(s.device, 50, 30, 70, 10, &mask), 1);
    // Object: black with a red square; mask: white with a black square in the same place.
    ColorEntry blackEntry{nullptr, 0, 0, 0};
    LineAttributes line = DidwLine(1, 0, &red);
    const DidPoint square[4] = {{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}};
    ASSERT_EQ(DIDW_SelectTarget(s.device, object, DID_TARGET_PIXMAP_BLACK), 1);
    FillAttributes fill = DidwFill(2, &red, 0);
    DIDW_SetFillAttributes(s.device, &line, &fill, 3, nullptr);
    DIDW_FillPolygon(s.device, square, 4, 2, 2, 0, 0);
    ASSERT_EQ(DIDW_SelectTarget(s.device, mask, DID_TARGET_PIXMAP_WHITE), 1);
    fill = DidwFill(2, &blackEntry, 0);
    DIDW_SetFillAttributes(s.device, &line, &fill, 3, nullptr);
    DIDW_FillPolygon(s.device, square, 4, 2, 2, 0, 0);
    // Drawing goes back to the window before composing, so the result can be read from the
    // surface.
    ASSERT_EQ(DIDW_SelectTarget(s.device, nullptr, DID_TARGET_WINDOW), 1);
    // Moving by -10 puts the 20-pixel object at columns 40 to 59, fully inside the window. Its
    // square then covers columns 45 to 54 and rows 15 to 24, so (50, 20) is red while columns 42
    // and 58 show the background. The half that lay beyond the edge must have been kept.
    ASSERT_EQ(DIDW_CompositePixmaps(s.device, background, object, mask, nullptr, nullptr, 0, -10, 0), 1);
    EXPECT_EQ(s.at(50, 20), kRed);    // object where the mask is black (moved 10 left)
    EXPECT_EQ(s.at(42, 20), kGreen);  // background where the mask is white
    EXPECT_EQ(s.at(58, 20), kGreen);
    EXPECT_EQ(s.at(5, 5), kGreen);
    DIDW_FreePixmap(s.device, background);
    DIDW_FreePixmap(s.device, object);
    DIDW_FreePixmap(s.device, mask);
    DidPixmap* none = nullptr;
    // Equal left and right edges make an empty pixmap, which is refused with a null pointer.
    EXPECT_EQ(DIDW_CreatePixmap(s.device, 5, 5, 5, 9, &none), 0);
    EXPECT_EQ(none, nullptr);
}

TEST(DidwSmallSlots, MemoryDCEraseFlushAndImageClasses)
{
    DidwSurface s;
    ASSERT_EQ(DIDW_CreateMemoryDC(s.device), 1);
    // The handle is saved because the release clears the record's field, and the test still needs
    // it to ask GDI whether the DC is gone.
    const HDC memory = s.record()->memoryDC;
    EXPECT_GT(GetDeviceCaps(memory, HORZRES), 0);
    ASSERT_EQ(DIDW_ReleaseObjects(s.device), 1);
    EXPECT_EQ(s.record()->memoryDC, nullptr);
    // GetDeviceCaps gives 0 for a deleted DC, so this shows a real deletion and not just a cleared
    // field.
    EXPECT_EQ(GetDeviceCaps(memory, HORZRES), 0);
    LastErrorCode = 0;
    EXPECT_EQ(DIDW_Erase(s.device), 0);  // no window
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DEVICE);
    EXPECT_EQ(DIDW_Flush(s.device), 1);
    EXPECT_EQ(DIDW_CanDrawImageClass(s.device, 1), 1);
    EXPECT_EQ(DIDW_CanDrawImageClass(s.device, 3), 1);
    DidDevice bare{};
    // The missing driver record is noticed before the null image matters, as the error code
    // confirms.
    EXPECT_EQ(DIDW_DrawImage(&bare, nullptr, nullptr, 0, 0, 1, 1, 0, 0), 0);
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DRIVER_RECORD);
}

}  // namespace
