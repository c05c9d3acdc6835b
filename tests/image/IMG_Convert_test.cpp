#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "image/IMG_Convert.h"
#include "image/IMG_Image.h"

namespace {

struct ImageDeleter {
    void operator()(RasterImage* i) const { IMG_Destroy(i); }
};
using ImagePtr = std::unique_ptr<RasterImage, ImageDeleter>;
struct MapDeleter {
    void operator()(ColorMap* m) const { CMAP_Destroy(m); }
};
using MapPtr = std::unique_ptr<ColorMap, MapDeleter>;

ImagePtr Make(const ImageFormat& format, uint32_t w, uint32_t h) {
    RasterImage* image = nullptr;
    const AttrPair attrs[] = {{IMG_ATTR_ALIGNMENT, 8}};
    EXPECT_EQ(IMG_Create(&image, &format, w, h, attrs, 1), 0);
    return ImagePtr(image);
}

ImagePtr Grey(uint32_t w, uint32_t h, uint8_t value) {
    ImagePtr image = Make(IMG_FormatGrey, w, h);
    std::memset(IMG_GetData(image.get()), value, static_cast<size_t>(w) * h);
    return image;
}

ImagePtr Rgb(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    ImagePtr image = Make(IMG_FormatRgb, w, h);
    for (uint32_t i = 0; i < w * h; ++i) {
        IMG_GetData(image.get())[3 * i] = r;
        IMG_GetData(image.get())[3 * i + 1] = g;
        IMG_GetData(image.get())[3 * i + 2] = b;
    }
    return image;
}

MapPtr Entries(std::vector<uint8_t> r, std::vector<uint8_t> g, std::vector<uint8_t> b,
               uint32_t fast = 0) {
    const uint8_t* arrays[3] = {r.data(), g.data(), b.data()};
    const AttrPair pairs[] = {{CMAP_ATTR_FAST, fast},
                              {CMAP_ATTR_ENTRY_COUNT, r.size()},
                              {CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(arrays)}};
    ColorMap* map = nullptr;
    EXPECT_EQ(CMAP_Create(&map, pairs, 3), 0);
    return MapPtr(map);
}

// A mapped image whose pixels are all index 0 of a one-colour map.
ImagePtr MappedOf(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    MapPtr map = Entries({r}, {g}, {b});
    RasterImage* image = nullptr;
    const AttrPair attrs[] = {{IMG_ATTR_ALIGNMENT, 8},
                              {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(map.get())}};
    EXPECT_EQ(IMG_Create(&image, &IMG_FormatMapped, w, h, attrs, 2), 0);
    return ImagePtr(image);
}

ImagePtr Convert(const RasterImage* source, const ImageFormat& target, int32_t method,
                 uint32_t extraFlags = 0, ColorMap* map = nullptr) {
    ConvertOptions options = {};
    options.flags = IMG_CONV_METHOD | extraFlags;
    options.method = method;
    options.colorMap = map;
    RasterImage* out = nullptr;
    EXPECT_EQ(IMG_Convert(source, &options, &target, &out), 0);
    return ImagePtr(out);
}

uint32_t Bit(const RasterImage* image, uint32_t x, uint32_t y) {
    return IMG_RowBit(IMG_GetData(image) + y * IMG_GetStride(image), x, IMG_GetBitOrder(image));
}

uint32_t CountOnes(const RasterImage* image) {
    uint32_t n = 0;
    for (uint32_t y = 0; y < IMG_GetHeight(image); ++y)
        for (uint32_t x = 0; x < IMG_GetWidth(image); ++x) n += Bit(image, x, y);
    return n;
}

uint8_t Pixel(const RasterImage* image, uint32_t x, uint32_t y) {
    return IMG_GetData(image)[y * IMG_GetStride(image) + x];
}

}  // namespace

TEST(Dither, Tables) {
    const uint8_t firstRow[16] = {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170};
    EXPECT_EQ(std::memcmp(IMG_BayerTable[0], firstRow, 16), 0);
    std::multiset<int> bayer, colour;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            bayer.insert(IMG_BayerTable[i][j]);
            colour.insert(IMG_ColorDitherTable[i][j]);
        }
    for (const auto* values : {&bayer, &colour}) {
        EXPECT_EQ(values->count(254), 2u);
        EXPECT_EQ(values->count(255), 0u);
        for (int v = 0; v < 254; ++v) EXPECT_EQ(values->count(v), 1u) << v;
    }
    EXPECT_EQ(IMG_BayerTable[15][0], 254);
}

TEST(Dither, NoiseBitsFromTheSeed) {
    const uint32_t saved = IMG_GetNoiseState();
    IMG_SetNoiseState(0x5620AF23);
    const uint32_t expected[] = {0, 0, 1, 0};  // worked out by hand from bit 17 of the state
    for (uint32_t bit : expected) EXPECT_EQ(IMG_NoiseBit(), bit);
    EXPECT_EQ(IMG_GetNoiseState(), 0xB105793Fu << 1);
    IMG_SetNoiseState(saved);
}

TEST(ConvertBitonal, WhiteStaysWhiteWithEveryMethod) {
    ImagePtr white = MappedOf(33, 5, 255, 255, 255);
    for (int32_t method : {0, 2, 7, 1, 9}) {
        ImagePtr out = Convert(white.get(), IMG_FormatBitonal, method);
        EXPECT_EQ(CountOnes(out.get()), 33u * 5) << method;
    }
}

TEST(ConvertBitonal, MidGreyThresholdAndOrdered) {
    ImagePtr grey = MappedOf(16, 16, 128, 128, 128);
    EXPECT_EQ(CountOnes(Convert(grey.get(), IMG_FormatBitonal, 0).get()), 0u);
    ImagePtr ordered = Convert(grey.get(), IMG_FormatBitonal, 7);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(Bit(ordered.get(), x, y), 128u > IMG_BayerTable[y][x] ? 1u : 0u);
    EXPECT_EQ(CountOnes(ordered.get()), 128u);
}

// The error diffusion carries what the output leaves over: a mid grey comes out half white.
TEST(ConvertBitonal, RandomDiffusionKeepsTheMeanAndVaries) {
    ImagePtr grey = Grey(64, 64, 128);
    ImagePtr first = Convert(grey.get(), IMG_FormatBitonal, 2);
    ImagePtr second = Convert(grey.get(), IMG_FormatBitonal, 2);
    const double share = CountOnes(first.get()) / (64.0 * 64.0);
    EXPECT_NEAR(share, 0.5, 0.05);
    EXPECT_NE(std::memcmp(IMG_GetData(first.get()), IMG_GetData(second.get()),
                          IMG_GetStride(first.get()) * 64),
              0);
    ImagePtr dark = Grey(64, 64, 64);
    EXPECT_NEAR(CountOnes(Convert(dark.get(), IMG_FormatBitonal, 2).get()) / 4096.0, 0.25, 0.05);
}

TEST(ConvertMapped, NearestOntoTheDefaultCube) {
    struct Case {
        uint8_t r, g, b;
        uint8_t index;
    } cases[] = {{51, 102, 153, 36 + 12 + 3}, {128, 128, 128, 231}, {51, 51, 51, 221},
                 {255, 255, 255, 215},        {0, 0, 0, 0}};
    for (const Case& c : cases) {
        ImagePtr source = MappedOf(3, 2, c.r, c.g, c.b);
        ImagePtr out = Convert(source.get(), IMG_FormatMapped, 0);
        EXPECT_EQ(Pixel(out.get(), 2, 1), c.index) << int(c.r);
        EXPECT_EQ(CMAP_GetEntryCount(IMG_GetColorMap(out.get())), 246u);
    }
}

TEST(ConvertMapped, DiffusionOnOneColumnSendsOnlyFiveSixteenthsDown) {
    // Entry 0 black, entry 1 grey 100. Source 36: row 0 black, error 36; row 1 gets
    // (5 * 36) >> 4 = 11, so 47, still black. Any sideways share sent down would make it grey.
    MapPtr target = Entries({0, 100}, {0, 100}, {0, 100});
    ImagePtr source = MappedOf(1, 2, 36, 36, 36);
    ImagePtr out = Convert(source.get(), IMG_FormatMapped, 2, IMG_CONV_COLORMAP, target.get());
    EXPECT_EQ(Pixel(out.get(), 0, 0), 0);
    EXPECT_EQ(Pixel(out.get(), 0, 1), 0);
    ImagePtr brighter = MappedOf(1, 2, 40, 40, 40);  // 40 + 12 = 52 lies nearer to 100
    ImagePtr out2 = Convert(brighter.get(), IMG_FormatMapped, 2, IMG_CONV_COLORMAP, target.get());
    EXPECT_EQ(Pixel(out2.get(), 0, 1), 1);
}

TEST(ConvertMapped, MethodsThatDoNothing) {
    ImagePtr source = MappedOf(4, 4, 200, 10, 10);
    MapPtr entries = Entries({0, 255}, {0, 255}, {0, 255});
    ImagePtr ordered = Convert(source.get(), IMG_FormatMapped, 7, IMG_CONV_COLORMAP, entries.get());
    for (int32_t method : {1, 5, 6, 8}) {
        ImagePtr out = Convert(source.get(), IMG_FormatMapped, method);
        for (uint32_t i = 0; i < 16; ++i) ASSERT_EQ(IMG_GetData(out.get())[i], 0) << method;
    }
    for (uint32_t i = 0; i < 16; ++i) ASSERT_EQ(IMG_GetData(ordered.get())[i], 0);
}

TEST(ConvertMapped, RemapTableIsApplied) {
    ColorMap* map = nullptr;
    ASSERT_EQ(CMAP_Create(&map, nullptr, 0), 0);
    MapPtr owned(map);
    std::vector<uint8_t> remap(CMAP_GetEntryCount(map));
    for (size_t i = 0; i < remap.size(); ++i) remap[i] = static_cast<uint8_t>(i ^ 1);
    const AttrPair set[] = {{CMAP_ATTR_REMAP, reinterpret_cast<uintptr_t>(remap.data())}};
    CMAP_SetAttributes(map, set, 1);
    ImagePtr source = MappedOf(2, 1, 255, 0, 0);
    ConvertOptions options = {};
    options.flags = IMG_CONV_METHOD | IMG_CONV_COLORMAP | IMG_CONV_REMAP;
    options.colorMap = map;
    options.remap = 1;
    RasterImage* out = nullptr;
    ASSERT_EQ(IMG_Convert(source.get(), &options, &IMG_FormatMapped, &out), 0);
    EXPECT_EQ(IMG_GetData(out)[0], 180 ^ 1);
    IMG_Destroy(out);
}

TEST(ConvertMapped, ToGreyAndRgb) {
    ImagePtr source = MappedOf(2, 2, 10, 20, 30);
    EXPECT_EQ(Pixel(Convert(source.get(), IMG_FormatGrey, 0).get(), 1, 1), 18);
    ImagePtr rgb = Convert(source.get(), IMG_FormatRgb, 0);
    EXPECT_EQ(IMG_GetData(rgb.get())[3], 10);
    EXPECT_EQ(IMG_GetData(rgb.get())[4], 20);
    EXPECT_EQ(IMG_GetData(rgb.get())[5], 30);
}

TEST(ConvertBitonalSource, ToGreyMakesTheRarerValueLight) {
    for (uint32_t percent : {10u, 90u}) {
        ImagePtr bits = Make(IMG_FormatBitonal, 80, 10);
        for (uint32_t y = 0; y < 10; ++y)
            for (uint32_t x = 0; x < 80; ++x)
                IMG_SetRowBit(IMG_GetData(bits.get()) + y * IMG_GetStride(bits.get()), x, 2,
                              x % 10 < percent / 10);
        ImagePtr grey = Convert(bits.get(), IMG_FormatGrey, 0);
        EXPECT_EQ(Pixel(grey.get(), 0, 0), percent == 10 ? 255 : 0);
        EXPECT_EQ(Pixel(grey.get(), 9, 3), percent == 10 ? 0 : 255);
    }
}

TEST(ConvertBitonalSource, ToMappedAndBitonal) {
    ImagePtr bits = Make(IMG_FormatBitonal, 9, 2);
    IMG_GetData(bits.get())[0] = 0xA0;
    ImagePtr mapped = Convert(bits.get(), IMG_FormatMapped, 0);
    EXPECT_EQ(Pixel(mapped.get(), 0, 0), 215);
    EXPECT_EQ(Pixel(mapped.get(), 1, 0), 0);
    EXPECT_EQ(Pixel(mapped.get(), 2, 0), 215);
    ImagePtr copy = Convert(bits.get(), IMG_FormatBitonal, 0);
    EXPECT_EQ(IMG_GetData(copy.get())[0], 0xA0);
    ImagePtr none = Convert(bits.get(), IMG_FormatMapped, 3);
    EXPECT_EQ(Pixel(none.get(), 0, 0), 0);
}

TEST(ConvertRgb, ToGreyAndBitonal) {
    ImagePtr rgb = Rgb(3, 2, 10, 20, 30);
    EXPECT_EQ(Pixel(Convert(rgb.get(), IMG_FormatGrey, 0).get(), 2, 1), 18);
    ImagePtr white = Rgb(8, 2, 255, 255, 255);
    EXPECT_EQ(CountOnes(Convert(white.get(), IMG_FormatBitonal, 0).get()), 0u);
}

TEST(ConvertRgb, ToMappedWithTheDefaultCube) {
    ImagePtr rgb = Rgb(32, 32, 100, 150, 200);
    ImagePtr nearest = Convert(rgb.get(), IMG_FormatMapped, 0);
    ImagePtr diffused = Convert(rgb.get(), IMG_FormatMapped, 2);
    EXPECT_EQ(CMAP_GetEntryCount(IMG_GetColorMap(nearest.get())), 246u);
    std::set<uint8_t> one, mixed;
    for (uint32_t i = 0; i < 32 * 32; ++i) {
        one.insert(IMG_GetData(nearest.get())[i]);
        mixed.insert(IMG_GetData(diffused.get())[i]);
    }
    EXPECT_EQ(one.size(), 1u);
    EXPECT_GT(mixed.size(), 2u);
}

TEST(ConvertRgb, OrderedDitherPhaseFromTheRegion) {
    // (128, 0, 0): first lookup 108 = (153, 0, 0); red lies 124/255 of the way from 104 to
    // 153, so it goes up where the threshold is below 124 and down to index 72 elsewhere.
    ImagePtr rgb = Rgb(1, 1, 128, 0, 0);
    ConvertOptions options = {};
    options.flags = IMG_CONV_METHOD;
    options.method = 7;
    RasterImage* out = nullptr;
    ASSERT_EQ(IMG_Convert(rgb.get(), &options, &IMG_FormatMapped, &out), 0);
    EXPECT_EQ(IMG_GetData(out)[0], 72);  // threshold [0][0] = 192
    IMG_Destroy(out);
    options.flags |= IMG_CONV_REGION;
    options.regionX = 3.7f;
    options.regionY = 5.2f;
    ASSERT_EQ(IMG_Convert(rgb.get(), &options, &IMG_FormatMapped, &out), 0);
    EXPECT_EQ(IMG_GetData(out)[0], 108);  // threshold [5][3] = 75
    IMG_Destroy(out);
}

TEST(ConvertGrey, ReallyConverts) {
    ImagePtr grey = Grey(4, 2, 128);
    ImagePtr rgb = Convert(grey.get(), IMG_FormatRgb, 0);
    EXPECT_EQ(IMG_GetData(rgb.get())[0], 128);
    EXPECT_EQ(IMG_GetData(rgb.get())[2], 128);
    EXPECT_EQ(Pixel(Convert(grey.get(), IMG_FormatMapped, 0).get(), 3, 1), 231);
    EXPECT_EQ(CountOnes(Convert(grey.get(), IMG_FormatBitonal, 0).get()), 0u);
    ImagePtr light = Grey(4, 2, 129);
    EXPECT_EQ(CountOnes(Convert(light.get(), IMG_FormatBitonal, 0).get()), 8u);
}

TEST(Convert, FailuresLeaveNoImage) {
    ImagePtr rgb = Rgb(2, 2, 1, 2, 3);
    ConvertOptions options = {};
    options.flags = IMG_CONV_COLORMAP;  // a colormap flag without a colormap is refused
    RasterImage* out = reinterpret_cast<RasterImage*>(1);
    EXPECT_EQ(IMG_Convert(rgb.get(), &options, &IMG_FormatMapped, &out), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<RasterImage*>(1);
    EXPECT_EQ(IMG_Convert(rgb.get(), nullptr, &IMG_FormatMapped, &out), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
    // A shared target of another pixel size cannot live in the source's storage.
    options.flags = IMG_CONV_SHARE;
    options.shareMode = 1;
    EXPECT_EQ(IMG_Convert(rgb.get(), &options, &IMG_FormatGrey, &out), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(out, nullptr);
}

TEST(Convert, SharedTargetUsesTheSourceStorage) {
    ImagePtr grey = Grey(4, 4, 77);
    ConvertOptions options = {};
    options.flags = IMG_CONV_SHARE;
    options.shareMode = 1;
    RasterImage* out = nullptr;
    ASSERT_EQ(IMG_Convert(grey.get(), &options, &IMG_FormatGrey, &out), 0);
    EXPECT_EQ(IMG_GetData(out), IMG_GetData(grey.get()));
    EXPECT_EQ(IMG_GetData(out)[5], 77);
    IMG_Destroy(out);
}

TEST(Convert, UnknownFormatLeavesTheTargetAsCreated) {
    ImageFormat odd = IMG_FormatGrey;
    odd.componentSecond[0] = 3;
    RasterImage* raw = nullptr;
    ASSERT_EQ(IMG_Create(&raw, &odd, 3, 3, nullptr, 0), 0);
    ImagePtr source(raw);
    std::memset(IMG_GetData(raw), 9, IMG_GetStride(raw) * 3);
    ImagePtr out = Convert(source.get(), IMG_FormatGrey, 0);
    EXPECT_EQ(Pixel(out.get(), 1, 1), 0);
}

TEST(CopyRect, ClampsAndRefuses) {
    ImagePtr a = Grey(4, 4, 5), b = Grey(4, 4, 0);
    EXPECT_EQ(IMG_MappedCopyRect(a.get(), nullptr, 2, 2, b.get(), 3, 0, 10, 10), 0);
    EXPECT_EQ(Pixel(b.get(), 3, 0), 5);
    EXPECT_EQ(Pixel(b.get(), 3, 1), 5);
    EXPECT_EQ(Pixel(b.get(), 2, 0), 0);
    EXPECT_EQ(Pixel(b.get(), 3, 2), 0);  // the source has only rows 2 and 3 left
    ConvertOptions check = {};
    check.flags = IMG_CONV_COPY_CHECK;
    check.copyCheck = 1;
    EXPECT_EQ(IMG_MappedCopyRect(a.get(), &check, 0, 0, b.get(), 0, 0, 1, 1), IMG_ERR_UNSUPPORTED);
    ImagePtr rgb = Rgb(3, 3, 0, 0, 0);
    ConvertOptions fill = {};
    fill.flags = IMG_CONV_FILL;
    fill.fillColor = 0x030201;
    EXPECT_EQ(IMG_RgbCopyRect(nullptr, &fill, 0, 0, rgb.get(), 1, 1, 5, 5), 0);
    EXPECT_EQ(IMG_GetData(rgb.get())[IMG_GetStride(rgb.get()) + 3], 1);
    EXPECT_EQ(IMG_GetData(rgb.get())[IMG_GetStride(rgb.get()) * 2 + 8], 3);
    EXPECT_EQ(IMG_GetData(rgb.get())[0], 0);
    ImagePtr bits = Make(IMG_FormatBitonal, 16, 1), lsb = Make(IMG_FormatBitonal, 16, 1);
    lsb->bitOrder = IMG_LSB_FIRST;
    IMG_GetData(bits.get())[0] = 0x80;
    EXPECT_EQ(IMG_BitonalCopyRect(bits.get(), nullptr, 0, 0, lsb.get(), 3, 0, 2, 1), 0);
    EXPECT_EQ(IMG_GetData(lsb.get())[0], 0x08);
}
