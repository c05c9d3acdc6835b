#include <gtest/gtest.h>

#include <cstring>

#include "image/IMG_Filter.h"
#include "image/IMG_Morph.h"
#include "image/IMG_Simplify.h"

namespace {

struct ImageDeleter {
    void operator()(RasterImage* i) const { IMG_Destroy(i); }
};
using ImagePtr = std::unique_ptr<RasterImage, ImageDeleter>;

ImagePtr Make(const ImageFormat& format, uint32_t w, uint32_t h, uint8_t fill = 0) {
    RasterImage* image = nullptr;
    EXPECT_EQ(IMG_Create(&image, &format, w, h, nullptr, 0), 0);
    std::memset(IMG_GetData(image), fill, static_cast<size_t>(IMG_GetStride(image)) * h);
    return ImagePtr(image);
}

uint8_t* PixelAt(const RasterImage* image, uint32_t x, uint32_t y) {
    return IMG_GetData(image) + y * IMG_GetStride(image) + x * IMG_GetBitsPerPixel(image) / 8;
}

void SetRgb(RasterImage* image, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = PixelAt(image, x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

ImagePtr Filter(const RasterImage* source, const FilterSpec& kernelSpec, ConvertOptions options = {}) {
    RasterImage* out = nullptr;
    EXPECT_EQ(IMG_Filter(source, &options, &kernelSpec, &out), 0);
    return ImagePtr(out);
}

const int32_t ones9[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
const FilterSpec blur = {10, ones9, 3, 3, 9};

}  // namespace

TEST(Filter, BoxBlurOfOnePixelAndOfUniformImages) {
    ImagePtr one = Make(IMG_FormatRgb, 1, 1);
    SetRgb(one.get(), 0, 0, 10, 200, 77);
    ImagePtr out = Filter(one.get(), blur);
    EXPECT_EQ(std::memcmp(PixelAt(out.get(), 0, 0), PixelAt(one.get(), 0, 0), 3), 0);
    for (const ImageFormat* format : {&IMG_FormatRgb, &IMG_FormatGrey}) {
        ImagePtr uniform = Make(*format, 7, 5, 93);
        ImagePtr blurred = Filter(uniform.get(), blur);
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 7; ++x) ASSERT_EQ(*PixelAt(blurred.get(), x, y), 93);
    }
}

TEST(Filter, OtherKindsFallBackToTheConvolution) {
    ImagePtr image = Make(IMG_FormatGrey, 5, 4);
    for (uint32_t i = 0; i < 20; ++i) PixelAt(image.get(), i % 5, i / 5)[0] = static_cast<uint8_t>(i * 11);
    ImagePtr reference = Filter(image.get(), IMG_FilterSpecBox3x3);
    for (int32_t kind : {3, 10, 11, 100, -1}) {
        const FilterSpec kernelSpec = {kind, ones9, 3, 3, 9};
        ImagePtr out = Filter(image.get(), kernelSpec);
        EXPECT_EQ(std::memcmp(IMG_GetData(out.get()), IMG_GetData(reference.get()),
                              IMG_GetStride(out.get()) * 4),
                  0)
            << kind;
    }
    EXPECT_EQ(*PixelAt(reference.get(), 0, 0), (0 + 0 + 11 + 0 + 0 + 11 + 55 + 55 + 66) / 9);
}

TEST(Filter, ConvolutionClampsBothWays) {
    ImagePtr flat = Make(IMG_FormatGrey, 3, 3, 100);
    const int32_t negative[9] = {0, 0, 0, 0, -1, 0, 0, 0, 0};
    EXPECT_EQ(*PixelAt(Filter(flat.get(), {3, negative, 3, 3, 1}).get(), 1, 1), 0);
    const int32_t strong[9] = {0, 0, 0, 0, 3, 0, 0, 0, 0};
    EXPECT_EQ(*PixelAt(Filter(flat.get(), {3, strong, 3, 3, 1}).get(), 1, 1), 255);
    const int32_t identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    ImagePtr bits = Make(IMG_FormatBitonal, 12, 2);
    IMG_GetData(bits.get())[0] = 0xA5;
    EXPECT_EQ(IMG_GetData(Filter(bits.get(), {3, identity, 3, 3, 1}).get())[0], 0xA5);
}

TEST(Filter, LargeKernelCountsOutsidePositionsAsZero) {
    ImagePtr uniform = Make(IMG_FormatGrey, 9, 9, 100);
    int32_t ones25[25];
    std::fill(ones25, ones25 + 25, 1);
    ImagePtr out = Filter(uniform.get(), {3, ones25, 5, 5, 25});
    EXPECT_EQ(*PixelAt(out.get(), 4, 4), 100);
    EXPECT_EQ(*PixelAt(out.get(), 0, 0), 9 * 100 / 25);
    EXPECT_EQ(*PixelAt(out.get(), 8, 8), 9 * 100 / 25);
    EXPECT_EQ(*PixelAt(out.get(), 1, 0), 12 * 100 / 25);
    const int32_t single = 1;
    EXPECT_EQ(*PixelAt(Filter(uniform.get(), {3, &single, 1, 1, 4}).get(), 3, 3), 25);
}

TEST(Filter, DetailOfASpikeAndNothingForKindNine) {
    ImagePtr image = Make(IMG_FormatGrey, 5, 5, 0);
    *PixelAt(image.get(), 2, 2) = 90;
    ImagePtr detail = Filter(image.get(), {7, nullptr, 0, 0, 0});
    EXPECT_EQ(*PixelAt(detail.get(), 2, 2), 90 - 10);
    EXPECT_EQ(*PixelAt(detail.get(), 1, 2), 0);
    ImagePtr uniform = Make(IMG_FormatRgb, 4, 4, 60);
    ImagePtr none = Filter(uniform.get(), {7, nullptr, 0, 0, 0});
    for (uint32_t i = 0; i < 16 * 3; ++i) ASSERT_EQ(IMG_GetData(none.get())[i], 0);
    ImagePtr nine = Filter(uniform.get(), {9, nullptr, 0, 0, 0});
    EXPECT_EQ(IMG_GetWidth(nine.get()), 4u);
    EXPECT_EQ(*PixelAt(nine.get(), 3, 3), 0);
}

TEST(Filter, RegionIsTruncatedAndReplicatedFromInside) {
    ImagePtr image = Make(IMG_FormatGrey, 10, 10, 200);
    for (uint32_t x = 2; x < 6; ++x)
        for (uint32_t y = 3; y < 5; ++y) *PixelAt(image.get(), x, y) = 40;
    ConvertOptions region = {};
    region.flags = IMG_CONV_REGION;
    region.regionX = 2;
    region.regionY = 3;
    region.regionWidth = 4.9f;
    region.regionHeight = 2.2f;
    ImagePtr out = Filter(image.get(), blur, region);
    ASSERT_EQ(IMG_GetWidth(out.get()), 4u);
    ASSERT_EQ(IMG_GetHeight(out.get()), 2u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(*PixelAt(out.get(), x, y), 40);
    region.regionX = 8;  // clamped into the source: 2 columns are left
    ImagePtr edge = Filter(image.get(), blur, region);
    EXPECT_EQ(IMG_GetWidth(edge.get()), 2u);
}

TEST(Filter, RefusedFilters) {
    ImagePtr image = Make(IMG_FormatGrey, 3, 3);
    ConvertOptions options = {};
    RasterImage* out = reinterpret_cast<RasterImage*>(1);
    const FilterSpec zero = {3, ones9, 3, 3, 0};
    EXPECT_EQ(IMG_Filter(image.get(), &options, &zero, &out), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
    const FilterSpec noKernel = {0, nullptr, 3, 3, 1};
    EXPECT_EQ(IMG_Filter(image.get(), &options, &noKernel, &out), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(IMG_Filter(image.get(), nullptr, &blur, &out), IMG_ERR_UNSUPPORTED);
}

TEST(Filter, GradientRankAndLightness) {
    ImagePtr greys = Make(IMG_FormatRgb, 4, 4, 199);
    ImagePtr flat = Filter(greys.get(), IMG_FilterSpecVerticalGradient);
    for (uint32_t i = 0; i < 16 * 3; ++i) ASSERT_EQ(IMG_GetData(flat.get())[i], 0);

    ImagePtr bottom = Make(IMG_FormatRgb, 3, 3, 0);
    for (uint32_t x = 0; x < 3; ++x) SetRgb(bottom.get(), x, 2, 255, 255, 255);
    ImagePtr vertical = Filter(bottom.get(), IMG_FilterSpecVerticalGradient);
    for (uint32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(*PixelAt(vertical.get(), x, 1), 255);
        EXPECT_EQ(*PixelAt(vertical.get(), x, 0), 0);
    }

    ImagePtr uniform = Make(IMG_FormatGrey, 5, 5, 70);
    ImagePtr median = Filter(uniform.get(), IMG_FilterSpecMedian);
    EXPECT_EQ(*PixelAt(median.get(), 2, 2), 70);
    EXPECT_EQ(*PixelAt(median.get(), 2, 0), 70);
    EXPECT_EQ(*PixelAt(median.get(), 0, 0), 0);
    ImagePtr minimum = Filter(uniform.get(), IMG_FilterSpecMinimum);
    EXPECT_EQ(*PixelAt(minimum.get(), 4, 2), 0);
    EXPECT_EQ(*PixelAt(minimum.get(), 2, 2), 70);
    ImagePtr dark = Make(IMG_FormatGrey, 5, 5, 0);
    *PixelAt(dark.get(), 2, 2) = 90;
    ImagePtr maximum = Filter(dark.get(), IMG_FilterSpecMaximum);
    EXPECT_EQ(*PixelAt(maximum.get(), 1, 1), 90);
    EXPECT_EQ(*PixelAt(maximum.get(), 0, 0), 0);

    ImagePtr grey100 = Make(IMG_FormatRgb, 3, 3, 100);
    ImagePtr light = Filter(grey100.get(), IMG_FilterSpecLightness);
    EXPECT_EQ(*PixelAt(light.get(), 0, 0), 70);
    EXPECT_EQ(*PixelAt(light.get(), 1, 1), 70);
    ImagePtr red = Make(IMG_FormatRgb, 1, 1);
    SetRgb(red.get(), 0, 0, 255, 0, 0);
    const int32_t centre[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    ImagePtr back = Filter(red.get(), {8, centre, 3, 3, 1});
    EXPECT_EQ(PixelAt(back.get(), 0, 0)[0], 254);
    EXPECT_EQ(PixelAt(back.get(), 0, 0)[1], 0);
    ImagePtr olive = Make(IMG_FormatRgb, 1, 1);
    SetRgb(olive.get(), 0, 0, 132, 148, 95);
    ImagePtr olive2 = Filter(olive.get(), {8, centre, 3, 3, 1});
    EXPECT_EQ(PixelAt(olive2.get(), 0, 0)[0], 130);
    EXPECT_EQ(PixelAt(olive2.get(), 0, 0)[1], 147);
    EXPECT_EQ(PixelAt(olive2.get(), 0, 0)[2], 95);
}

namespace {

ImagePtr Dilate(const RasterImage* source, int32_t n, uint32_t flags = 0) {
    ConvertOptions options = {};
    options.flags = flags;
    RasterImage* out = nullptr;
    EXPECT_EQ(IMG_Dilate(source, n, &options, &out), 0);
    return ImagePtr(out);
}

ImagePtr Open(const RasterImage* source, int32_t n, uint32_t flags = 0) {
    ConvertOptions options = {};
    options.flags = flags;
    RasterImage* out = nullptr;
    EXPECT_EQ(IMG_Open(source, n, &options, &out), 0);
    return ImagePtr(out);
}

bool SameImage(const RasterImage* a, const RasterImage* b) {
    return IMG_GetStride(a) == IMG_GetStride(b) && IMG_GetHeight(a) == IMG_GetHeight(b) &&
           std::memcmp(IMG_GetData(a), IMG_GetData(b), IMG_GetStride(a) * IMG_GetHeight(a)) == 0;
}

}  // namespace

TEST(Morphology, SinglePixelFootprints) {
    struct Case {
        int32_t n, from, to;  // lit offsets relative to the bright pixel
    } cases[] = {{2, -1, 0}, {3, -1, 1}, {4, -2, 1}, {5, -2, 2}};
    for (const Case& c : cases) {
        ImagePtr image = Make(IMG_FormatGrey, 12, 12, 0);
        *PixelAt(image.get(), 6, 5) = 200;
        ImagePtr out = Dilate(image.get(), c.n);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                const bool lit = x - 6 >= c.from && x - 6 <= c.to && y - 5 >= c.from && y - 5 <= c.to;
                ASSERT_EQ(*PixelAt(out.get(), x, y), lit ? 200 : 0) << c.n << " " << x << "," << y;
            }
    }
}

TEST(Morphology, EquivalentWindowsAndEdges) {
    ImagePtr image = Make(IMG_FormatGrey, 17, 13, 0);
    uint32_t state = 5;
    for (uint32_t i = 0; i < 17 * 13; i += 7) {
        state = state * 1103515245u + 12345u;
        PixelAt(image.get(), i % 17, i / 17)[0] = static_cast<uint8_t>(state >> 20);
    }
    EXPECT_TRUE(SameImage(Dilate(image.get(), 1).get(), Dilate(image.get(), 2).get()));
    EXPECT_TRUE(SameImage(Dilate(image.get(), 6).get(), Dilate(image.get(), 7).get()));
    EXPECT_FALSE(SameImage(Dilate(image.get(), 7).get(), Dilate(image.get(), 8).get()));
    ImagePtr corner = Make(IMG_FormatGrey, 8, 8, 0);
    *PixelAt(corner.get(), 3, 3) = 50;
    ImagePtr out = Dilate(corner.get(), 5);
    EXPECT_EQ(*PixelAt(out.get(), 1, 1), 50);  // takes columns and rows 0 to 3
    ImagePtr tiny = Make(IMG_FormatGrey, 1, 1, 33);
    EXPECT_EQ(*PixelAt(Dilate(tiny.get(), 5, IMG_CONV_COMPLEMENT).get(), 0, 0), 255 - 33);
}

TEST(Morphology, OpeningKeepsBandsThatHoldTheWindow) {
    struct Case {
        uint32_t left, width;
        bool survives;
    } cases[] = {{7, 5, true}, {0, 5, true}, {15, 5, true}, {7, 4, false}, {0, 4, true},
                 {16, 4, true}, {0, 3, true}, {1, 3, false}, {8, 3, false}};
    for (const Case& c : cases) {
        ImagePtr image = Make(IMG_FormatGrey, 20, 9, 0);
        for (uint32_t y = 0; y < 9; ++y)
            for (uint32_t x = c.left; x < c.left + c.width; ++x) *PixelAt(image.get(), x, y) = 255;
        ImagePtr out = Open(image.get(), 5);
        EXPECT_EQ(SameImage(out.get(), image.get()), c.survives) << c.left << " " << c.width;
        if (!c.survives) {
            EXPECT_EQ(*PixelAt(out.get(), c.left, 4), 0);
        }
    }
    ImagePtr black = Make(IMG_FormatGrey, 6, 6, 0);
    ImagePtr complement = Open(black.get(), 5, IMG_CONV_COMPLEMENT);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x) ASSERT_EQ(*PixelAt(complement.get(), x, y), 255);
}

TEST(Morphology, RefusedInputs) {
    ImagePtr grey = Make(IMG_FormatGrey, 4, 4);
    ImagePtr rgb = Make(IMG_FormatRgb, 4, 4);
    ConvertOptions options = {};
    RasterImage* out = reinterpret_cast<RasterImage*>(1);
    EXPECT_EQ(IMG_Open(grey.get(), 0, &options, &out), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<RasterImage*>(1);
    EXPECT_EQ(IMG_Open(rgb.get(), 5, &options, &out), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(IMG_Erode(grey.get(), -3, &options, &out), IMG_ERR_UNSUPPORTED);
}

namespace {

ImagePtr Simplify(const RasterImage* source, int32_t levels) {
    ConvertOptions options = {};
    RasterImage* out = nullptr;
    EXPECT_EQ(IMG_SimplifyColors(source, &options, levels, &out), 0);
    return ImagePtr(out);
}

// Two flat areas split by a vertical edge.
ImagePtr TwoAreas() {
    ImagePtr image = Make(IMG_FormatRgb, 16, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            if (x < 8) {
                SetRgb(image.get(), x, y, 50, 10, 240);
            } else {
                SetRgb(image.get(), x, y, 200, 90, 30);
            }
        }
    return image;
}

}  // namespace

TEST(Simplify, UniformImageGivesMidGrey) {
    for (int32_t levels : {3, 0, -2}) {
        ImagePtr uniform = Make(IMG_FormatRgb, 6, 5, 77);
        ImagePtr out = Simplify(uniform.get(), levels);
        ASSERT_EQ(IMG_GetWidth(out.get()), 6u);
        for (uint32_t i = 0; i < 30 * 3; ++i) ASSERT_EQ(IMG_GetData(out.get())[i], 128) << levels;
    }
}

TEST(Simplify, LevelsZeroBehavesAsTen) {
    ImagePtr image = TwoAreas();
    EXPECT_TRUE(SameImage(Simplify(image.get(), 0).get(), Simplify(image.get(), 10).get()));
    EXPECT_TRUE(SameImage(Simplify(image.get(), 25).get(), Simplify(image.get(), 10).get()));
}

TEST(Simplify, OneLevelIsChosenByRedAlone) {
    ImagePtr image = TwoAreas();
    ImagePtr out = Simplify(image.get(), 1);
    // Left red 50 lies below the level and maps to t / 2; everything is one of two values.
    const uint32_t low = PixelAt(out.get(), 0, 0)[0];
    const uint32_t high = PixelAt(out.get(), 15, 0)[0];
    const uint32_t t = 2 * low;
    EXPECT_GE(t + 1, 50u);
    EXPECT_LT(t, 200u);
    EXPECT_TRUE(high == (t + 255) / 2 || high == (t + 256) / 2) << high;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t v = PixelAt(out.get(), x, y)[c];
                ASSERT_TRUE(v == low || v == high) << x << "," << y << " " << c << " " << v;
            }
    // With more levels green gets a level of its own between its two values.
    ImagePtr three = Simplify(image.get(), 3);
    EXPECT_NE(PixelAt(three.get(), 0, 0)[1], PixelAt(three.get(), 15, 0)[1]);
}

TEST(Simplify, Despeckle) {
    const uint8_t A[3] = {1, 1, 1}, B[3] = {2, 2, 2}, C[3] = {3, 3, 3};
    auto build = [](std::vector<const uint8_t*> row, uint32_t rows) {
        ImagePtr image = Make(IMG_FormatRgb, static_cast<uint32_t>(row.size()), rows);
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < row.size(); ++x) std::memcpy(PixelAt(image.get(), x, y), row[x], 3);
        return image;
    };
    ImagePtr abaa = build({A, B, A, A}, 2);
    IMG_Despeckle(abaa.get());
    const uint8_t* expected[4] = {B, B, A, A};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(std::memcmp(PixelAt(abaa.get(), x, y), expected[x], 3), 0);
    ImagePtr abc = build({A, B, C}, 2);
    IMG_Despeckle(abc.get());
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(std::memcmp(PixelAt(abc.get(), x, 1), B, 3), 0);
    ImagePtr square = build({A, B}, 2);
    IMG_Despeckle(square.get());
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) EXPECT_EQ(std::memcmp(PixelAt(square.get(), x, y), B, 3), 0);
}

TEST(Simplify, DirectionsAcrossAVerticalEdge) {
    ImagePtr image = Make(IMG_FormatGrey, 6, 4, 0);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 3; x < 6; ++x) *PixelAt(image.get(), x, y) = 100;
    RasterImage* raw = nullptr;
    ASSERT_EQ(IMG_GradientDirections(image.get(), &raw), 0);
    ImagePtr codes(raw);
    EXPECT_EQ(*PixelAt(codes.get(), 2, 1), 4);  // rises to the right
    EXPECT_EQ(*PixelAt(codes.get(), 3, 1), 4);
    EXPECT_EQ(*PixelAt(codes.get(), 1, 1), 0);  // flat
    EXPECT_EQ(*PixelAt(codes.get(), 0, 1), 0);  // border
}
