// Grey morphology: window maxima and minima, separable passes clipped to the image.
#include "image/IMG_Morph.h"

#include <algorithm>
#include <new>
#include <vector>

#include "image/IMG_Internal.h"

namespace {

// One kernel pass: the maximum (or minimum) over column and row offsets lo to hi, clipped to
// the image, first along rows into a work buffer and then along columns into the result.
void _IMG_MorphPass(const RasterImage* source, const ConvertOptions* options, RasterImage* result,
                    int32_t lo, int32_t hi, bool maximum) {
    // The pass reports nothing: when either image has no pixels to work on, the result stays as it
    // was.
    if (!IMG_CanRead(source) || !IMG_HasPixels(result)) return;
    IMG_RowReader reader(source);
    const int32_t w = static_cast<int32_t>(std::min(source->width, result->width));
    const int32_t h = static_cast<int32_t>(std::min(source->height, result->height));
    const bool complement = options != nullptr && (options->flags & IMG_CONV_COMPLEMENT);
    auto better = [maximum](uint8_t a, uint8_t b) { return maximum ? std::max(a, b) : std::min(a, b); };
    // The row pass covers the whole image before the result is touched. A failed allocation throws
    // std::bad_alloc, which _IMG_Morph turns into IMG_ERR_MEMORY.
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = reader.Row(static_cast<uint32_t>(y));
        uint8_t* work = rows.data() + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            uint8_t v = in[x];
            // Signed arithmetic lets x + lo go below 0 before it is clipped. With offsets -1 to 2,
            // x = 0 reads columns 0 to 2 of a row at least three pixels wide.
            const int32_t from = std::max(0, x + lo), to = std::min(w - 1, x + hi);
            for (int32_t i = from; i <= to; ++i) v = better(v, in[i]);
            work[x] = v;
        }
    }
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = IMG_Row(result, static_cast<uint32_t>(y));
        const int32_t from = std::max(0, y + lo), to = std::min(h - 1, y + hi);
        const uint8_t* own = rows.data() + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            uint8_t v = own[x];
            // Each work value already covers its row's window, so the best of them down the column
            // is the best of the whole rectangle: 5 + 5 comparisons for a 5 x 5 window instead of
            // 25.
            for (int32_t j = from; j <= to; ++j) v = better(v, rows[static_cast<size_t>(j) * w + x]);
            // The complement is applied after the window is combined, so it does not turn this
            // pass's maximum into a minimum: a maximum of 200 is written as 55.
            out[x] = complement ? static_cast<uint8_t>(255 - v) : v;
        }
    }
}

using Kernel = void (*)(const RasterImage*, const ConvertOptions*, RasterImage*);

// Picks the kernel for n from 1 to 5. The table index is not checked, so the caller must bring n
// into that range first; sizes 1 and 2 share the 2 x 2 kernel.
Kernel _IMG_KernelFor(int32_t n, bool maximum) {
    static const Kernel dilate[] = {IMG_Dilate2x2, IMG_Dilate2x2, IMG_Dilate3x3, IMG_Dilate4x4,
                                    IMG_Dilate5x5};
    static const Kernel erode[] = {IMG_Erode2x2, IMG_Erode2x2, IMG_Erode3x3, IMG_Erode4x4,
                                   IMG_Erode5x5};
    return maximum ? dilate[n - 1] : erode[n - 1];
}

// Makes a result with the source's format, size and colormap. The cast is needed because
// IMG_GetAttributes takes a non-const image, although it is only asked for the colormap address
// here.
int32_t _IMG_CreateLike(const RasterImage* source, RasterImage** out) {
    ColorMap* map = nullptr;
    AttrPair get[] = {{IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(&map)}};
    IMG_GetAttributes(const_cast<RasterImage*>(source), get, 1);
    const AttrPair attrs[] = {{IMG_ATTR_ALLOCATE, 1},
                              {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(map)}};
    return IMG_Create(out, &source->format, source->width, source->height, attrs, 2);
}

int32_t _IMG_Morph(const RasterImage* source, int32_t n, const ConvertOptions* options,
                   RasterImage** out, bool maximum) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr || options == nullptr || n < 1) return IMG_ERR_UNSUPPORTED;
    // The kernels step one byte per pixel, so both the type and the depth have to match.
    if (source->format.type != IMG_TYPE_GREY || source->format.bitsPerPixel != 8) {
        return IMG_ERR_UNSUPPORTED;
    }
    RasterImage* result = nullptr;
    int32_t rc = _IMG_CreateLike(source, &result);
    if (rc != 0) return rc;
    RasterImage* spare = nullptr;
    // A second image is needed only for several passes, where the output of one is the input of
    // the next.
    if (n > 5 && (rc = _IMG_CreateLike(source, &spare)) != 0) {
        IMG_Destroy(result);
        return rc;
    }
    try {
        // Passes alternate between the two images; the caller's image is only ever read.
        const RasterImage* current = source;
        for (;;) {
            if (n <= 5) {
                _IMG_KernelFor(n, maximum)(current, options, result);
                break;
            }
            _IMG_KernelFor(5, maximum)(current, options, result);
            n -= 5;
            // The swap keeps the image just written out of the next pass's output. For n = 12 the
            // passes are 5, 5 and 2: source to A, A to B, then B to A.
            current = result;
            std::swap(result, spare);
        }
    } catch (const std::bad_alloc&) {
        IMG_Destroy(result);
        IMG_Destroy(spare);
        return IMG_ERR_MEMORY;
    }
    // After several passes spare is the last pass's input; after a single pass it is null.
    IMG_Destroy(spare);
    *out = result;
    return IMG_OK;
}

}  // namespace

// An even window cannot be centred: offsets 0 to 1 look right and down, so the row 0 0 9 0 dilates
// to 0 9 9 0. The 4 x 4 window, -1 to 2, leans the same way.
void IMG_Dilate2x2(const RasterImage* s, const ConvertOptions* o, RasterImage* r) { _IMG_MorphPass(s, o, r, 0, 1, true); }
void IMG_Dilate3x3(const RasterImage* s, const ConvertOptions* o, RasterImage* r) { _IMG_MorphPass(s, o, r, -1, 1, true); }
void IMG_Dilate4x4(const RasterImage* s, const ConvertOptions* o, RasterImage* r) { _IMG_MorphPass(s, o, r, -1, 2, true); }
void IMG_Dilate5x5(const RasterImage* s, const ConvertOptions* o, RasterImage* r) { _IMG_MorphPass(s, o, r, -2, 2, true); }
void IMG_Erode2x2(const RasterImage* s, const ConvertOptions* o, RasterImage* r) { _IMG_MorphPass(s, o, r, 0, 1, false); }
void IMG_Erode3x3(const RasterImage* s, const ConvertOptions* o, RasterImage* r) { _IMG_MorphPass(s, o, r, -1, 1, false); }
void IMG_Erode4x4(const RasterImage* s, const ConvertOptions* o, RasterImage* r) { _IMG_MorphPass(s, o, r, -1, 2, false); }
void IMG_Erode5x5(const RasterImage* s, const ConvertOptions* o, RasterImage* r) { _IMG_MorphPass(s, o, r, -2, 2, false); }

int32_t IMG_Dilate(const RasterImage* source, int32_t n, const ConvertOptions* options,
                   RasterImage** out) {
    return _IMG_Morph(source, n, options, out, true);
}

int32_t IMG_Erode(const RasterImage* source, int32_t n, const ConvertOptions* options,
                  RasterImage** out) {
    return _IMG_Morph(source, n, options, out, false);
}

// Removes bright details smaller than the window: with n = 3 a lone bright pixel on a dark ground
// vanishes in the erosion, while a 3 x 3 block shrinks to its centre and grows back.
int32_t IMG_Open(const RasterImage* source, int32_t n, const ConvertOptions* options,
                 RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    // Checked here because the erosion gets its own options and would not notice a null.
    if (options == nullptr) return IMG_ERR_UNSUPPORTED;
    const ConvertOptions plain = {};
    RasterImage* eroded = nullptr;
    const int32_t rc = IMG_Erode(source, n, &plain, &eroded);
    if (rc != 0) return rc;
    RasterImage* opened = nullptr;
    const int32_t dilated = IMG_Dilate(eroded, n, options, &opened);
    // Released before the result code is looked at, so that success and failure both free it.
    IMG_Destroy(eroded);
    if (dilated != 0) return dilated;
    *out = opened;
    return IMG_OK;
}
