// Level values, colour conversion, the pixel tables and the display of a frame.
#include "mpeg/MPEG_Color.h"

#include <algorithm>
#include <cstring>

#include "did/draw/DID_ImagePrimitive.h"
#include "did/draw/DID_Transform.h"
#include "image/CMAP_ColorMap.h"
#include "image/IMG_Image.h"
#include "image/IMG_Scale.h"
#include "mpeg/MPEG_Clock.h"
#include "mpeg/MPEG_Dither.h"

namespace {

// The clamp comes before the cast because converting a double outside the byte's range is
// undefined in C++.
uint8_t _MPEG_ClampByte(double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The device index of a colour: the map's fast index, through its remap table when it has one.
uint8_t _MPEG_DeviceIndex(const ColorMap* map, uint8_t r, uint8_t g, uint8_t b)
{
    int32_t index = CMAP_FastIndex(map, r, g, b);
    // A negative fast index means no answer, so the nearest entry is searched for instead. The
    // remap comes last because it is indexed by the map's own index.
    if (index < 0) index = int32_t(CMAP_NearestIndex(map, r, g, b));
    if ((map->flags & CMAP_FLAG_REMAP) && size_t(index) < map->remap.size()) index = map->remap[size_t(index)];
    return uint8_t(index);
}

// The image format that a device depth asks for, with its attributes; false for other depths.
bool _MPEG_DisplayFormat(MpegStream* s, const ImageFormat** format, AttrPair* attrs, int32_t* count)
{
    const int depth = DID_GetDepth(s->device);
    // Rows aligned to bytes: the dithers write their rows without padding.
    attrs[0] = {IMG_ATTR_ALLOCATE, 0};
    attrs[1] = {IMG_ATTR_ALIGNMENT, 8};
    *count = 2;
    if (depth == 1) {
        *format = &IMG_FormatBitonal;
        attrs[2] = {IMG_ATTR_BIT_ORDER, uintptr_t(DID_GetBitonalFlag(s->device) == 0 ? 1 : 0)};
        *count = 3;
        return true;
    }
    if (depth == 8) *format = &IMG_FormatMapped;
    else if (depth == 24) *format = &IMG_FormatRgb;
    else return false;
    return true;
}

// Bits per pixel that a dither type writes.
uint32_t _MPEG_DitherBits(int32_t type)
{
    if (type == MPEG_DITHER_MONO || type == MPEG_DITHER_THRESHOLD) return 1;
    if (type == MPEG_DITHER_COLOR) return 32;
    return 8;
}

void _MPEG_Draw(MpegStream* s)
{
    const bool doubled = s->ditherType == MPEG_DITHER_2X2;
    const uint32_t width = 16 * s->mbColumns * (doubled ? 2 : 1), height = 16 * s->mbRows * (doubled ? 2 : 1);
    // The image is created on the first draw and kept for later frames. Its size covers whole
    // macroblocks, doubled for the 2 x 2 dither, and its format follows the device depth, so it
    // has to be discarded when the dither type changes.
    if (!s->displayImage) {
        const ImageFormat* format = nullptr;
        AttrPair attrs[3];
        int32_t count = 0;
        if (!_MPEG_DisplayFormat(s, &format, attrs, &count)) return;
        if (IMG_Create(&s->displayImage, format, width, height, attrs, count) != 0) return;
    }
    // A buffer of another pixel size than the device's image form is not attached: it would be
    // read as pixels it does not hold.
    if (IMG_GetBitsPerPixel(s->displayImage) != _MPEG_DitherBits(s->ditherType)) return;
    // The image is created without pixels of its own, and the current frame's buffer is attached
    // on each draw, since the current frame changes from picture to picture.
    const AttrPair data{IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(s->current->display.get())};
    IMG_SetAttributes(s->displayImage, &data, 1);
    DidImageOptions options{};  // no flag set: no colour replacement
    const int32_t W = int32_t(s->width), H = int32_t(s->height), w = s->targetWidth, h = s->targetHeight;
    const bool fits = W - 3 <= w && w <= W + 3 && h <= H + 3;
    if ((s->flags & MPEG_FLAG_FIT) && !fits) {
        const float fx = float(w) / float(W), fy = float(h) / float(H);
        // The smaller factor keeps the proportions and fits both ways: 352 x 240 into 704 x 360
        // gives 2 and 1.5, so 1.5 is used.
        const float factor = fx < fy ? fx : fy;
        ScaleOptions scale{};
        scale.flags = IMG_SCALE_BLANK | IMG_SCALE_MODE;
        RasterImage* scaled = nullptr;
        if (IMG_Scale(s->displayImage, factor, factor, &scale, &scaled) != 0 || !scaled) return;
        const int32_t dw = std::min(w, int32_t(IMG_GetWidth(scaled))), dh = std::min(h, int32_t(IMG_GetHeight(scaled)));
        DID_DrawImage(s->device, scaled, &options, 0, 0, dw, dh, s->targetX, s->targetY);
        IMG_Destroy(scaled);
        return;
    }
    // The image is whole macroblocks in size, so the drawn part is limited to the picture size,
    // which leaves the padding at the right and bottom out, and to the target.
    const int32_t dw = std::min(w, doubled ? 2 * W : W), dh = std::min(h, doubled ? 2 * H : H);
    DID_DrawImage(s->device, s->displayImage, &options, 0, 0, dw, dh, s->targetX, s->targetY);
}

}  // namespace

void MPEG_SetupColorLevels(MpegStream* s)
{
    for (int c = 0; c < 3; ++c) {
        const int32_t n = s->levelCounts[c];
        s->levelValues[c].resize(size_t(n));
        // Each value is the middle of one of n equal bands: n = 4 gives 32, 96, 160 and 224.
        for (int32_t i = 0; i < n; ++i) s->levelValues[c][size_t(i)] = 256 * i / n + 256 / (2 * n);
    }
}

void MPEG_YCbCrToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t* r, uint8_t* g, uint8_t* b)
{
    const double Y = y, Cb = cb - 128.0, Cr = cr - 128.0;
    *r = _MPEG_ClampByte(Y + 1.402 * Cr);
    *g = _MPEG_ClampByte(Y - 0.34414 * Cb - 0.71414 * Cr);
    *b = _MPEG_ClampByte(Y + 1.772 * Cb);
}

int32_t MPEG_ResetDisplayImage(MpegStream* s)
{
    // The next _MPEG_Draw finds no image and creates one that suits the dither type then set.
    if (s->displayImage) IMG_Destroy(s->displayImage);
    s->displayImage = nullptr;
    return 0;
}

int32_t MPEG_SetupPixelTable(MpegStream* s)
{
    if (s->ditherType == MPEG_DITHER_NONE) return 0;
    const int32_t nl = s->levelCounts[0], nb = s->levelCounts[1], nr = s->levelCounts[2];
    for (int32_t i = 0; i < nl * nb * nr && i < 256; ++i) {
        // Splits the index with Cr running fastest, then Cb, then luminance. With 8, 4 and 4
        // levels, i = 27 is luminance 1, Cb 2 and Cr 3, as 16 + 8 + 3 = 27. The dithers build
        // their indexes in the same order, so the two must change together.
        const int32_t l = (i / (nb * nr)) % nl, cb = (i / nr) % nb, cr = i % nr;
        uint8_t r, g, b;
        MPEG_YCbCrToRgb(uint8_t(s->levelValues[0][size_t(l)]), uint8_t(s->levelValues[1][size_t(cb)]),
                        uint8_t(s->levelValues[2][size_t(cr)]), &r, &g, &b);
        s->pixelTable[i] = _MPEG_DeviceIndex(s->colorMap, r, g, b);
    }
    return MPEG_ResetDisplayImage(s);
}

int32_t MPEG_SetupGreyPixels(MpegStream* s)
{
    for (int v = 0; v < 256; ++v) s->pixelTable[v] = _MPEG_DeviceIndex(s->colorMap, uint8_t(v), uint8_t(v), uint8_t(v));
    return MPEG_ResetDisplayImage(s);
}

void MPEG_DisplayFrame(MpegStream* s)
{
    if (!s->current) return;
    if (s->displaySet && s->device && s->ditherType != MPEG_DITHER_NONE && s->ditherType <= 13 &&
        s->current->displayBytes) {
        // The wait stands directly before the drawing so that the time spent decoding and
        // dithering counts as part of the interval.
        if (s->flags & MPEG_FLAG_PACED) MPEG_AwaitPicture(s);
        _MPEG_Draw(s);
        DID_Flush(s->device);
    }
    // The sink is told of the frame even when nothing was drawn, for example without a device or
    // with the dither type none.
    MPEG_NotifySink(s);
}
