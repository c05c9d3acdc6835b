// Speed of the image engine's hot paths: CCITT decoding, dithering and scaling.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/IMG_Convert.h"
#include "image/IMG_Filter.h"
#include "image/IMG_G4Tile.h"
#include "image/IMG_Image.h"
#include "image/IMG_Morph.h"
#include "image/IMG_Scale.h"
#include "image/IMG_Simplify.h"

namespace {

RasterImage* MakeImage(const ImageFormat& format, uint32_t w, uint32_t h) {
    RasterImage* image = nullptr;
    IMG_Create(&image, &format, w, h, nullptr, 0);
    uint32_t state = 7;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = IMG_GetData(image) + static_cast<size_t>(y) * IMG_GetStride(image);
        for (uint32_t i = 0; i < IMG_GetStride(image); ++i) {
            state = state * 1103515245u + 12345u;
            row[i] = static_cast<uint8_t>((state >> 16) % 246);
        }
    }
    return image;
}

void BM_DecodeG4Page(benchmark::State& state) {
    std::ifstream in(std::string(KARVELIN_TEST_DATA) + "/ccitt/page_t6.bin", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    if (file.size() < 12) {
        state.SkipWithError("page_t6.bin missing");
        return;
    }
    uint32_t header[3];
    std::memcpy(header, file.data(), 12);
    for (auto _ : state) {
        RasterImage* image = nullptr;
        if (IMG_DecodeG4Tile(file.data() + 12, header[2], header[0], header[1], 0, &image) != 0) {
            state.SkipWithError("decoding failed");
            return;
        }
        IMG_Destroy(image);
    }
}
BENCHMARK(BM_DecodeG4Page)->Unit(benchmark::kMillisecond);

void BM_DitherMappedToMapped(benchmark::State& state) {
    RasterImage* source = MakeImage(IMG_FormatMapped, 1000, 1000);
    ConvertOptions options = {};
    options.flags = IMG_CONV_METHOD | IMG_CONV_COLORMAP;
    options.method = static_cast<int32_t>(state.range(0));
    options.colorMap = IMG_GetColorMap(source);
    for (auto _ : state) {
        RasterImage* out = nullptr;
        IMG_Convert(source, &options, &IMG_FormatMapped, &out);
        IMG_Destroy(out);
    }
    IMG_Destroy(source);
}
BENCHMARK(BM_DitherMappedToMapped)->Arg(0)->Arg(2)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_Scale(benchmark::State& state) {
    RasterImage* source = MakeImage(IMG_FormatMapped, 2000, 2000);
    const float factor = static_cast<float>(state.range(0)) / 100.0f;
    ScaleOptions options = {};
    for (auto _ : state) {
        RasterImage* out = nullptr;
        IMG_Scale(source, factor, factor, &options, &out);
        IMG_Destroy(out);
    }
    IMG_Destroy(source);
}
BENCHMARK(BM_Scale)->Arg(37)->Arg(250)->Unit(benchmark::kMillisecond);

void BM_ScaleBitonal(benchmark::State& state) {
    RasterImage* source = MakeImage(IMG_FormatBitonal, 2000, 2000);
    const float factor = static_cast<float>(state.range(0)) / 100.0f;
    ScaleOptions options = {};
    for (auto _ : state) {
        RasterImage* out = nullptr;
        IMG_Scale(source, factor, factor, &options, &out);
        IMG_Destroy(out);
    }
    IMG_Destroy(source);
}
BENCHMARK(BM_ScaleBitonal)->Arg(37)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

RasterImage* MakeDrawing(const ImageFormat& format, uint32_t w, uint32_t h) {
    RasterImage* image = nullptr;
    IMG_Create(&image, &format, w, h, nullptr, 0);
    const uint32_t bytes = IMG_GetBitsPerPixel(image) / 8;
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = IMG_GetData(image) + static_cast<size_t>(y) * IMG_GetStride(image);
        for (uint32_t x = 0; x < w; ++x) {
            // Blocks of flat colour with thin lines, like a scanned drawing.
            const uint8_t v = ((x / 50 + y / 70) % 3) * 100 + ((x % 97) < 2 ? 55 : 0);
            for (uint32_t c = 0; c < bytes; ++c) row[x * bytes + c] = static_cast<uint8_t>(v + 20 * c);
        }
    }
    return image;
}

void BM_BoxBlur(benchmark::State& state) {
    RasterImage* source = MakeDrawing(IMG_FormatRgb, 2000, 2000);
    const ConvertOptions options = {};
    for (auto _ : state) {
        RasterImage* out = nullptr;
        IMG_Filter(source, &options, &IMG_FilterSpecBox3x3, &out);
        IMG_Destroy(out);
    }
    IMG_Destroy(source);
}
BENCHMARK(BM_BoxBlur)->Unit(benchmark::kMillisecond);

void BM_Open5(benchmark::State& state) {
    RasterImage* source = MakeDrawing(IMG_FormatGrey, 2000, 2000);
    ConvertOptions options = {};
    options.flags = IMG_CONV_COMPLEMENT;
    for (auto _ : state) {
        RasterImage* out = nullptr;
        IMG_Open(source, 5, &options, &out);
        IMG_Destroy(out);
    }
    IMG_Destroy(source);
}
BENCHMARK(BM_Open5)->Unit(benchmark::kMillisecond);

void BM_SimplifyColors(benchmark::State& state) {
    RasterImage* source = MakeDrawing(IMG_FormatRgb, 2000, 2000);
    const ConvertOptions options = {};
    for (auto _ : state) {
        RasterImage* out = nullptr;
        IMG_SimplifyColors(source, &options, 3, &out);
        IMG_Destroy(out);
    }
    IMG_Destroy(source);
}
BENCHMARK(BM_SimplifyColors)->Unit(benchmark::kMillisecond);

}  // namespace
