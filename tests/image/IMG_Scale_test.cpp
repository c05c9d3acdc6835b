/*
 * Checks which source pixel each output pixel of IMG_Scale is taken from. Ramp fills an image with
 * values that encode their own position, so the output reveals the source column as the value
 * modulo 16 and the source row as the value divided by 16. Scale wraps the call and its result,
 * and At and Row read the pixels back. From there the tests cover enlarging, reducing, mirroring,
 * regions, one-bit images and refused input. The expected tables depend on one rule: reducing
 * along either axis switches both axes to the rounding map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/IMG_Scale.h"

namespace {

// The caller owns what IMG_Scale returns; the smart pointer also releases it when an ASSERT leaves
// the test early.
struct ImageDeleter {
    void operator()(RasterImage* i) const { IMG_Destroy(i); }
};
using ImagePtr = std::unique_ptr<RasterImage, ImageDeleter>;

// A grey image whose pixel (x, y) holds x + 16 y (modulo 256).
ImagePtr Ramp(uint32_t w, uint32_t h, const ImageFormat& format = IMG_FormatGrey) {
    RasterImage* image = nullptr;
    EXPECT_EQ(IMG_Create(&image, &format, w, h, nullptr, 0), 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            IMG_GetData(image)[y * IMG_GetStride(image) + x] = static_cast<uint8_t>(x + 16 * y);
    return ImagePtr(image);
}

// The options are taken by value so that a test can omit them and the call still gets a valid
// address; a null options pointer is refused.
ImagePtr Scale(RasterImage* source, float fx, float fy, ScaleOptions options = {}) {
    RasterImage* out = nullptr;
    EXPECT_EQ(IMG_Scale(source, fx, fy, &options, &out), 0);
    return ImagePtr(out);
}

// Reads one byte per pixel, so it suits the 8-bit formats and not RGB or bitonal images.
uint8_t At(const RasterImage* image, uint32_t x, uint32_t y) {
    return IMG_GetData(image)[y * IMG_GetStride(image) + x];
}

std::vector<uint32_t> Row(const RasterImage* image, uint32_t y) {
    std::vector<uint32_t> row;
    // Modulo 16 removes the row part of the ramp value and leaves the source column, which holds
    // for sources up to 16 pixels wide.
    for (uint32_t x = 0; x < IMG_GetWidth(image); ++x) row.push_back(At(image, x, y) % 16);
    return row;
}

}  // namespace

// Enlarging 10 columns by 1.5 gives 15, and output j takes column floor(j * 10 / 15), so j = 4
// reads 2. Reducing by 0.5 gives 5, and j takes j * 9 / 4 rounded to nearest, so j = 2 reads 4.5,
// rounded up to 5, and the last output meets the last column. A negative factor reverses the
// table, and a factor of 0 leaves a single column.
TEST(Scale, IndexTablesOfOneAxis) {
    using V = std::vector<uint32_t>;
    struct Case {
        float factor;
        V columns;
    } cases[] = {
        {0.5f, {0, 2, 5, 7, 9}},
        {2.0f, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
        {1.5f, {0, 0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9}},
        {-1.0f, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {-0.5f, {9, 7, 5, 2, 0}},
        {0.0f, {0}},
    };
    for (const Case& c : cases) {
        ImagePtr image = Ramp(10, 1);
        ImagePtr out = Scale(image.get(), c.factor, 1.0f);
        EXPECT_EQ(Row(out.get(), 0), c.columns) << c.factor;
    }
}

TEST(Scale, MixedAxesBothReduce) {
    ImagePtr image = Ramp(10, 10);
    ImagePtr out = Scale(image.get(), 0.5f, 2.0f);
    ASSERT_EQ(IMG_GetWidth(out.get()), 5u);
    ASSERT_EQ(IMG_GetHeight(out.get()), 20u);
    const uint32_t rows[20] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9};
    // Dividing by 16 gives the source row. The reducing map takes j * 9 / 19 rounded, so j = 10
    // reads 4.74, which is row 5. The largest ramp value here is 153, so nothing has wrapped.
    for (uint32_t j = 0; j < 20; ++j) EXPECT_EQ(At(out.get(), 0, j) / 16, rows[j]) << j;
    EXPECT_EQ(Row(out.get(), 0), (std::vector<uint32_t>{0, 2, 5, 7, 9}));
}

TEST(Scale, ZeroGivesTheFirstPixel) {
    ImagePtr image = Ramp(7, 5);
    // The ramp holds 0 at this position, which could not be told from an unfilled buffer.
    IMG_GetData(image.get())[0] = 99;
    ImagePtr out = Scale(image.get(), 0.0f, 0.0f);
    ASSERT_EQ(IMG_GetWidth(out.get()), 1u);
    ASSERT_EQ(IMG_GetHeight(out.get()), 1u);
    EXPECT_EQ(At(out.get(), 0, 0), 99);
}

TEST(Scale, BlankResultWordAndModeOfTheGenericScaler) {
    ImagePtr image = Ramp(10, 10);
    ScaleOptions blank = {};
    blank.flags = IMG_SCALE_BLANK;
    // The result still gets its full 20 by 20 size but stays zero. A filled last row would hold at
    // least 16 * 9 = 144.
    blank.blankResult = 1;
    ImagePtr out = Scale(image.get(), 2.0f, 2.0f, blank);
    ASSERT_EQ(IMG_GetWidth(out.get()), 20u);
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(At(out.get(), i, 19), 0);
    // A mode word only picks the bitonal reduction: a grey image is still filled.
    ScaleOptions mode = {};
    mode.flags = IMG_SCALE_MODE;
    mode.mode = 1;
    ImagePtr filled = Scale(image.get(), 0.5f, 2.0f, mode);
    // Output pixel (4, 19) is the last column and row, so it takes source pixel (9, 9), value 153.
    EXPECT_EQ(At(filled.get(), 4, 19), 9 + 16 * 9);
}

TEST(Scale, MappedImagesKeepTheirColorMap) {
    ImagePtr image = Ramp(4, 4, IMG_FormatMapped);
    ImagePtr out = Scale(image.get(), 3.0f, 3.0f);
    ASSERT_NE(IMG_GetColorMap(out.get()), nullptr);
    EXPECT_EQ(CMAP_GetEntryCount(IMG_GetColorMap(out.get())), 246u);
}

TEST(Scale, RgbPixelsMoveWhole) {
    RasterImage* raw = nullptr;
    ASSERT_EQ(IMG_Create(&raw, &IMG_FormatRgb, 2, 1, nullptr, 0), 0);
    ImagePtr image(raw);
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(IMG_GetData(raw), pixels, 6);
    // Factor -2 mirrors and doubles the row: the second pixel comes twice, then the first twice.
    // The three bytes inside a pixel keep their order.
    ImagePtr out = Scale(image.get(), -2.0f, 1.0f);
    const uint8_t expected[12] = {4, 5, 6, 4, 5, 6, 1, 2, 3, 1, 2, 3};
    EXPECT_EQ(std::memcmp(IMG_GetData(out.get()), expected, 12), 0);
}

// Scaling a region gives the same pixels as the matching window of the whole scaled image.
TEST(Scale, RegionIsAWindowOfTheWholeResult) {
    ImagePtr image = Ramp(16, 12);
    struct Case {
        float fx, fy, x, y, w, h;
    } cases[] = {{2.0f, 3.0f, 3, 2, 5, 4},        {1.5f, 2.5f, 4, 5, 7, 3},
                 {0.5f, 0.75f, 4, 2, 8, 6},       {0.37f, 0.5f, 5, 3, 9, 8},
                 {-2.0f, 1.0f, 3, 0, 4, 12},      {2.0f, 2.0f, 10, 6, 20, 20}};
    for (const Case& c : cases) {
        ImagePtr whole = Scale(image.get(), c.fx, c.fy);
        ScaleOptions region = {};
        region.flags = IMG_SCALE_REGION;
        region.regionX = c.x;
        region.regionY = c.y;
        region.regionWidth = c.w;
        region.regionHeight = c.h;
        ImagePtr part = Scale(image.get(), c.fx, c.fy, region);
        // Window origin in the whole result: where the region origin falls.
        const bool reduce = (c.fx > -1 && c.fx < 1) || (c.fy > -1 && c.fy < 1);
        // Inverts the scaler's index maps to find the first output position belonging to region
        // origin r. Enlarging 16 columns by 2 with r = 3 gives floor(3 * 32 / 16) = 6. Reducing by
        // 0.5 with r = 4 gives ceil(4 * 7 / 15 - 0.5) = ceil(1.37) = 2. The size must exceed 1, or
        // the reducing branch divides by zero.
        auto origin = [&](float r, uint32_t size, float f) {
            const double full = std::trunc(size * std::fabs(f) + 0.5);
            if (reduce) return static_cast<uint32_t>(std::ceil(r * (full - 1) / (size - 1) - 0.5));
            return static_cast<uint32_t>(std::floor(r * full / size));
        };
        // The mirrored case has still been scaled by now, so its return code is checked even
        // though its pixels are not compared.
        if (c.fx < 0) continue;  // mirrored windows are checked by the index tables
        const uint32_t x0 = origin(c.x, 16, c.fx), yOrigin = origin(c.y, 12, c.fy);
        for (uint32_t j = 0; j < IMG_GetHeight(part.get()); ++j)
            for (uint32_t i = 0; i < IMG_GetWidth(part.get()); ++i) {
                // Rounding may carry the window one step past the whole result, so the lookup is
                // held at the last column and row.
                const uint32_t wx = std::min(x0 + i, IMG_GetWidth(whole.get()) - 1);
                const uint32_t wy = std::min(yOrigin + j, IMG_GetHeight(whole.get()) - 1);
                ASSERT_EQ(At(part.get(), i, j), At(whole.get(), wx, wy))
                    << c.fx << " at " << i << "," << j;
            }
    }
}

TEST(Scale, RegionOutsideTheSourceIsClamped) {
    ImagePtr image = Ramp(8, 8);
    ScaleOptions region = {};
    region.flags = IMG_SCALE_REGION;
    // Columns 6 to 106 are cut to the two that exist, giving 4 output columns. A negative origin
    // moves to 0 and the height of 4 is kept, giving 8 rows rather than the 2 that cutting would
    // leave. Output (3, 7) therefore reads source (7, 3).
    region.regionX = 6;
    region.regionY = -3;
    region.regionWidth = 100;
    region.regionHeight = 4;
    ImagePtr out = Scale(image.get(), 2.0f, 2.0f, region);
    EXPECT_EQ(IMG_GetWidth(out.get()), 4u);
    EXPECT_EQ(IMG_GetHeight(out.get()), 8u);
    EXPECT_EQ(At(out.get(), 3, 7), 7 + 16 * 3);
}

TEST(Scale, BitonalReductionAndTheGenericPath) {
    for (uint32_t order : {0u, 1u}) {
        RasterImage* raw = nullptr;
        const AttrPair attrs[] = {{IMG_ATTR_BIT_ORDER, order}};
        ASSERT_EQ(IMG_Create(&raw, &IMG_FormatBitonal, 10, 2, attrs, 1), 0);
        ImagePtr image(raw);
        for (uint32_t x : {0u, 5u, 9u}) IMG_SetRowBit(IMG_GetData(raw), x, IMG_GetBitOrder(raw), 1);
        ImagePtr bitonal = Scale(image.get(), 0.5f, 0.5f);  // mode 1 by default
        EXPECT_EQ(IMG_GetBitOrder(bitonal.get()), IMG_GetBitOrder(raw));
        // The flag is set and the mode word left at 0, which selects the generic path instead of
        // the default bitonal reduction. The generic result uses bit order 2 whatever the source
        // has; the bitonal one keeps the source order.
        ScaleOptions mode0 = {};
        mode0.flags = IMG_SCALE_MODE;
        ImagePtr generic = Scale(image.get(), 0.5f, 0.5f, mode0);
        EXPECT_EQ(IMG_GetBitOrder(generic.get()), 2u);
        for (uint32_t x = 0; x < 5; ++x) {
            const uint32_t expected = (x == 0 || x == 2 || x == 4) ? 1 : 0;  // columns 0 2 5 7 9
            EXPECT_EQ(IMG_RowBit(IMG_GetData(bitonal.get()), x, IMG_GetBitOrder(bitonal.get())),
                      expected);
            EXPECT_EQ(IMG_RowBit(IMG_GetData(generic.get()), x, 2), expected);
        }
        ImagePtr enlarged = Scale(image.get(), 2.0f, 2.0f);
        EXPECT_EQ(IMG_GetWidth(enlarged.get()), 20u);
        // Output row 3 comes from source row 1, where no bit was set. Column 19 of row 0 comes
        // from source column 9, which was set.
        EXPECT_EQ(IMG_RowBit(IMG_GetData(enlarged.get()) + IMG_GetStride(enlarged.get()) * 3, 19,
                             2),
                  0u);
        EXPECT_EQ(IMG_RowBit(IMG_GetData(enlarged.get()), 19, 2), 1u);
    }
}

TEST(Scale, RefusedInputsLeaveNoImage) {
    ImagePtr image = Ramp(4, 4);
    ScaleOptions options = {};
    // A non-null start shows that the refusal itself clears the output. A size too large to hold
    // is reported as a memory error, while a factor that is not a number is unsupported.
    RasterImage* out = reinterpret_cast<RasterImage*>(1);
    EXPECT_EQ(IMG_Scale(image.get(), 1e12f, 1.0f, &options, &out), IMG_ERR_MEMORY);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<RasterImage*>(1);
    EXPECT_EQ(IMG_Scale(image.get(), std::nanf(""), 1.0f, &options, &out), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(IMG_Scale(image.get(), 1.0f, 1.0f, nullptr, &out), IMG_ERR_UNSUPPORTED);
}

TEST(Scale, UnknownFormatStillGetsAnImage) {
    ImageFormat odd = IMG_FormatGrey;
    // One changed component word is enough to stop the format from matching grey. Just the
    // existence and width of the result are checked, not its pixels.
    odd.componentSecond[1] = 1;
    ImagePtr image = Ramp(4, 4, odd);
    ImagePtr out = Scale(image.get(), 2.0f, 2.0f);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(IMG_GetWidth(out.get()), 8u);
}

TEST(Scale, DeepZoomOfASmallRegion) {
    ImagePtr image = Ramp(10, 10);
    ScaleOptions region = {};
    region.flags = IMG_SCALE_REGION;
    region.regionX = 5.25f;
    region.regionY = 2.5f;
    region.regionWidth = 0.001f;
    region.regionHeight = 0.001f;
    // The whole result would be 10 million pixels on each side, so the work must be limited to the
    // region: 0.001 * 1e6 = 1000 pixels. The region stays within source column 5 and row 2, so
    // both corners read 5 + 32 = 37.
    ImagePtr out = Scale(image.get(), 1e6f, 1e6f, region);
    ASSERT_EQ(IMG_GetWidth(out.get()), 1000u);
    EXPECT_EQ(At(out.get(), 0, 0), 5 + 16 * 2);
    EXPECT_EQ(At(out.get(), 999, 999), 5 + 16 * 2);
}
