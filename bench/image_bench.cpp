// Speed of the image engine's hot paths: CCITT decoding, dithering and scaling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if KARVELIN_HAVE_LIBTIFF
#include <tiffio.h>
#include <unistd.h>
#endif

#include "image/FAX_Decoder.h"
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

#if KARVELIN_HAVE_LIBTIFF

// A bitonal A4 page at 200 dpi, black as 1, rows of whole bytes.
struct BitonalPage {
    uint32_t width = 1728;
    uint32_t height = 2339;
    std::vector<uint8_t> bits;
    uint32_t RowBytes() const { return (width + 7) / 8; }
    void Set(uint32_t x, uint32_t y) { bits[y * RowBytes() + x / 8] |= uint8_t(0x80 >> (x % 8)); }
};

// The text page of the decoding fixture, decoded once.
BitonalPage TextPage() {
    BitonalPage page;
    std::ifstream in(std::string(KARVELIN_TEST_DATA) + "/ccitt/page_t6.bin", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    uint32_t header[3] = {};
    if (file.size() < 12) return page;
    std::memcpy(header, file.data(), 12);
    RasterImage* image = nullptr;
    if (IMG_DecodeG4Tile(file.data() + 12, header[2], header[0], header[1], 0, &image) != 0) return page;
    page.width = header[0];
    page.height = header[1];
    page.bits.resize(size_t(page.RowBytes()) * page.height);
    for (uint32_t y = 0; y < page.height; ++y)
        std::memcpy(&page.bits[y * page.RowBytes()], IMG_GetData(image) + size_t(y) * IMG_GetStride(image),
                    page.RowBytes());
    IMG_Destroy(image);
    return page;
}

// A dense page: close lines of short strokes over the whole sheet, many runs on every row.
BitonalPage DensePage() {
    BitonalPage page;
    page.bits.assign(size_t(page.RowBytes()) * page.height, 0);
    uint32_t state = 11;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (uint32_t band = 0; band < page.height; band += 20) {
        for (uint32_t x = 40; x + 3 < page.width - 40; x += 4 + next() % 6) {
            const uint32_t h = 6 + next() % 14, w = 1 + next() % 3;
            for (uint32_t y = band; y < band + h && y < page.height; ++y)
                for (uint32_t i = 0; i < w; ++i) page.Set(x + i, y);
        }
    }
    return page;
}

// A technical drawing: a frame and title block, a grid of thin lines, circles, diagonal hatching
// in some cells and dimension ticks; long runs broken by many short ones, lines in every direction.
BitonalPage DrawingPage() {
    BitonalPage page;
    page.bits.assign(size_t(page.RowBytes()) * page.height, 0);
    auto box = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t t) {
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
                if (y < y0 + t || y + t > y1 || x < x0 + t || x + t > x1) page.Set(x, y);
    };
    box(40, 40, page.width - 41, page.height - 41, 4);
    box(page.width - 700, page.height - 300, page.width - 41, page.height - 41, 3);
    uint32_t state = 5;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (uint32_t cy = 80; cy + 150 < page.height - 320; cy += 150)
        for (uint32_t cx = 80; cx + 150 < page.width - 60; cx += 150) {
            box(cx, cy, cx + 140, cy + 140, 1 + next() % 2);
            const int r = 20 + int(next() % 45);
            for (int a = 0; a < 720; ++a) {
                const double t = a * M_PI / 360;
                page.Set(uint32_t(cx + 70 + r * std::cos(t)), uint32_t(cy + 70 + r * std::sin(t)));
            }
            if (next() % 3 == 0)
                for (uint32_t d = 0; d < 280; d += 7)
                    for (uint32_t i = 0; i < 140; ++i)
                        if (d >= i && d - i < 140) page.Set(cx + i, cy + d - i);
            for (uint32_t k = 0; k < 140; k += 10) page.Set(cx + k, cy + 141), page.Set(cx + k, cy + 142);
        }
    return page;
}

// A halftone-like page: a grey ramp and a radial shading through a 4 x 4 ordered dither over the
// whole sheet, so that runs are one to a few pixels long on every row.
BitonalPage HalftonePage() {
    BitonalPage page;
    page.bits.assign(size_t(page.RowBytes()) * page.height, 0);
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) {
            const double dx = double(x) - page.width / 2.0, dy = double(y) - page.height / 2.0;
            const double level = y < page.height / 2 ? double(x) / page.width
                                                     : 0.5 + 0.5 * std::cos(std::sqrt(dx * dx + dy * dy) / 60.0);
            if (level * 16 > kBayer[y % 4][x % 4] + 0.5) page.Set(x, y);
        }
    return page;
}

// A page of dense small text: rows of letter-like glyphs of 3-pixel strokes, 30 lines of 12-pixel
// characters, as a typed data sheet.
BitonalPage SmallTextPage() {
    BitonalPage page;
    page.bits.assign(size_t(page.RowBytes()) * page.height, 0);
    uint32_t state = 17;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (uint32_t line = 100; line + 24 < page.height - 100; line += 30)
        for (uint32_t x = 100; x + 12 < page.width - 100; x += 13) {
            if (next() % 7 == 0) continue;  // a space
            const uint32_t glyph = next();
            for (uint32_t stroke = 0; stroke < 6; ++stroke) {
                if (!(glyph & (1u << stroke))) continue;
                const bool vertical = stroke < 3;
                const uint32_t offset = (stroke % 3) * 4;
                for (uint32_t i = 0; i < 20; ++i)
                    for (uint32_t t = 0; t < 2; ++t) {
                        if (vertical) page.Set(x + offset + t, line + i);
                        else if (i < 10) page.Set(x + i, line + offset * 2 + t);
                    }
            }
        }
    return page;
}

BitonalPage BenchPage(int kind) {
    switch (kind) {
    case 0: return TextPage();
    case 1: return DensePage();
    case 2: return DrawingPage();
    case 3: return HalftonePage();
    default: return SmallTextPage();
    }
}

// A page coded by libtiff and held open, as one strip, for decoding by both decoders.
struct LibtiffStrip {
    TIFF* tiff = nullptr;
    std::FILE* file = nullptr;
    std::vector<uint8_t> coded;
    ~LibtiffStrip() {
        if (tiff != nullptr) TIFFClose(tiff);
        if (file != nullptr) std::fclose(file);
    }
};

bool CodeWithLibtiff(const BitonalPage& page, int compression, LibtiffStrip& strip) {
    strip.file = std::tmpfile();
    if (strip.file == nullptr) return false;
    TIFF* out = TIFFFdOpen(dup(fileno(strip.file)), "page.tif", "w");
    if (out == nullptr) return false;
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(out, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, page.height);
    TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, 0);
    const bool written = TIFFWriteEncodedStrip(out, 0, const_cast<uint8_t*>(page.bits.data()),
                                               tmsize_t(page.bits.size())) >= 0;
    TIFFClose(out);
    if (!written) return false;
    std::rewind(strip.file);
    strip.tiff = TIFFFdOpen(dup(fileno(strip.file)), "page.tif", "r");
    if (strip.tiff == nullptr) return false;
    strip.coded.resize(size_t(TIFFRawStripSize(strip.tiff, 0)));
    const tmsize_t got = TIFFReadRawStrip(strip.tiff, 0, strip.coded.data(), tmsize_t(strip.coded.size()));
    if (got < 0) return false;
    strip.coded.resize(size_t(got));
    return true;
}

// Our decoder on the page's coding into a buffer of the page's size, black as 1 like libtiff's
// min-is-white strip (BM_DecodeG4Page times the tile with the making of its image).
bool DecodeOurs(int mode, const BitonalPage& page, const std::vector<uint8_t>& coded, uint8_t* out) {
    const int32_t slot = FAX_OpenDecoder(mode, page.width);
    const bool done = FAX_DecodeRowsBlack(slot, page.height, out, page.RowBytes(), coded.data(),
                                          uint32_t(coded.size()));
    FAX_CloseDecoder(slot);
    return done;
}

// The same coded page decoded by libtiff and by us in one loop: time is ours, the counters give
// both and how many times faster ours is (above 1: faster than libtiff).
void BM_CcittVersusLibtiff(benchmark::State& state) {
    const bool t6 = state.range(0) == 6;
    const BitonalPage page = BenchPage(int(state.range(1)));
    if (page.bits.empty()) {
        state.SkipWithError("page_t6.bin missing");
        return;
    }
    LibtiffStrip strip;
    if (!CodeWithLibtiff(page, t6 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3, strip)) {
        state.SkipWithError("libtiff could not code the page");
        return;
    }
    const int mode = t6 ? FAX_MODE_T6 : FAX_MODE_T4_1D;
    std::vector<uint8_t> ours(page.bits.size()), theirs(page.bits.size());
    // Both decoders must give the page back before their speed means anything.
    const bool same = DecodeOurs(mode, page, strip.coded, ours.data()) &&
                      TIFFReadEncodedStrip(strip.tiff, 0, theirs.data(), tmsize_t(theirs.size())) ==
                          tmsize_t(theirs.size()) &&
                      ours == page.bits && theirs == page.bits;
    if (!same) {
        state.SkipWithError("the decoders do not give the page back");
        return;
    }
    // Processor time of this thread, which both decoders run in: a loaded machine disturbs it far
    // less than the wall clock.
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    };
    double oursSeconds = 0, theirsSeconds = 0;
    // The fastest decode of each: on a loaded machine the means carry every preemption, the
    // minimums compare the decoders themselves.
    double oursBest = 1e9, theirsBest = 1e9;
    for (auto _ : state) {
        const double t0 = now();
        if (!DecodeOurs(mode, page, strip.coded, ours.data())) {
            state.SkipWithError("decoding failed");
            return;
        }
        const double t1 = now();
        TIFFReadEncodedStrip(strip.tiff, 0, theirs.data(), tmsize_t(theirs.size()));
        benchmark::DoNotOptimize(theirs.data());
        const double t2 = now();
        const double o = t1 - t0;
        const double t = t2 - t1;
        oursSeconds += o;
        theirsSeconds += t;
        oursBest = std::min(oursBest, o);
        theirsBest = std::min(theirsBest, t);
        state.SetIterationTime(o);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = oursSeconds / n * 1e3;
    state.counters["libtiff_ms"] = theirsSeconds / n * 1e3;
    state.counters["speedup"] = theirsSeconds / oursSeconds;
    state.counters["coded_kB"] = double(strip.coded.size()) / 1e3;
    state.counters["ours_best_ms"] = oursBest * 1e3;
    state.counters["libtiff_best_ms"] = theirsBest * 1e3;
    state.counters["best_speedup"] = theirsBest / oursBest;
}
// Arguments: coding (4 = T.4 one-dimensional, 6 = T.6), page (0 the text fixture, 1 dense
// strokes, 2 a drawing, 3 halftone, 4 small text).
BENCHMARK(BM_CcittVersusLibtiff)
    ->ArgNames({"coding", "page"})
    ->ArgsProduct({{6, 4}, {0, 1, 2, 3, 4}})
    ->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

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
