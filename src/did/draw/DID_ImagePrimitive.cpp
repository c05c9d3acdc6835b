// Cell arrays drawn as images. The cells' image is converted once into the device's form (8-bit
// indexes into the device colour map, or 1 bit), then scaled to the view; both results stay in
// the record with the matrix they were scaled for, so a redraw at the same view only draws, and
// a pan or zoom scales again from the kept device-form image. Only the part of the image that
// lands on the device is scaled, so a strongly magnified image never makes a huge copy.
#include "did/draw/DID_ImagePrimitive.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "did/draw/DID_Transform.h"
#include "image/IMG_Convert.h"
#include "image/IMG_Morph.h"
#include "image/IMG_Scale.h"
#include "image/IMG_Simplify.h"

constexpr int kMatrixWords = 6;

int DID_DrawImage(DidDevice* device, RasterImage* image, void* options, int sourceX, int sourceY, int width,
                  int height, int destinationX, int destinationY) {
    if (!device) return DID_Fail(DID_ERR_NO_DEVICE);
    if (!device->slots.DrawImage) return DID_OK;
    return device->slots.DrawImage(device, image, options, sourceX, sourceY, width, height, destinationX,
                                   destinationY);
}

ColorMap* DID_GetColorMap(DidDevice* device) {
    if (!device) return nullptr;
    if (device->slots.DeviceColorMap) return device->slots.DeviceColorMap(device) == DID_OK ? device->deviceColorMap : nullptr;
    return device->deviceColorMap;
}

int DID_CanDrawImageClass(DidDevice* device, int imageClass) {
    // A driver without the slot is taken not to draw the class as it is.
    if (!device || !device->slots.CanDrawImageClass) return DID_FAIL;
    return device->slots.CanDrawImageClass(device, imageClass);
}

static void _DID_FreeCachedMatrix(void* block) { DID_Free(block, __FILE__, __LINE__); }

static void _DID_MatrixWords(const DidMatrix& m, float words[kMatrixWords]) {
    words[0] = m.a; words[1] = m.b; words[2] = m.c; words[3] = m.d; words[4] = m.e; words[5] = m.f;
}

// Drops the device-form and scaled images the record holds (never the cells' own image).
static void _DID_DropDerived(CellArrayData* record) {
    if (record->scaledImage && record->scaledImage != record->deviceImage && record->scaledImage != record->image)
        IMG_Destroy(record->scaledImage);
    record->scaledImage = nullptr;
    if (record->deviceImage && record->deviceImage != record->image) IMG_Destroy(record->deviceImage);
    record->deviceImage = nullptr;
}

// The cells' image in the device's form; false when the device's depth has no form or the
// conversion fails.
static RasterImage* _DID_DeviceForm(DidDevice* device, RasterImage* source, ColorMap* colorMap);

static bool _DID_ConvertForDevice(DidDevice* device, CellArrayData* record, ColorMap* colorMap) {
    _DID_DropDerived(record);
    record->deviceImage = _DID_DeviceForm(device, record->image, colorMap);
    return record->deviceImage != nullptr;
}

// An image in the device's form: the source itself when the device draws it as it is, else a
// converted copy; null when the device's depth has no form or the conversion fails.
static RasterImage* _DID_DeviceForm(DidDevice* device, RasterImage* source, ColorMap* colorMap) {
    if (IMG_GetBitsPerPixel(source) == 1 && DID_CanDrawImageClass(device, 1) == DID_OK) return source;
    ConvertOptions options{};
    options.flags = IMG_CONV_METHOD;
    options.method = IMG_METHOD_DIFFUSION;
    const ImageFormat* target = nullptr;
    switch (DID_GetDepth(device)) {
    case 1:
        options.flags |= IMG_CONV_BIT_ORDER;
        options.bitOrder = DID_GetBitonalFlag(device) ? 1 : 0;
        target = &IMG_FormatBitonal;
        break;
    case 8:
        options.flags |= IMG_CONV_REMAP | IMG_CONV_COLORMAP;
        options.remap = 1;
        options.colorMap = colorMap;
        target = &IMG_FormatMapped;
        break;
    default:
        return nullptr;
    }
    RasterImage* converted = nullptr;
    if (IMG_Convert(source, &options, target, &converted) != 0 || !converted) return nullptr;
    return converted;
}

// Scales the device-form image for matrix m, keeping only the part between the two clamped
// device corners; false when the matrix is unusable or the scaling fails.
static bool _DID_ScaleForView(CellArrayData* record, RasterImage* source, const DidMatrix& m, DidPair cornerP,
                              DidPair cornerQ) {
    const uint32_t width = IMG_GetWidth(source), height = IMG_GetHeight(source);
    if (width == 0 || height == 0) return false;
    // World size of one image pixel: P and Q are the array's outer corners, so the cells share
    // the distance between them (the last cell ends at Q, it does not start there).
    const float sx = (record->q.x - record->p.x) / float(width);
    const float sy = (record->q.y - record->p.y) / float(height);
    const double na = double(m.a) * sx, nb = double(m.b) * sx, nc = double(m.c) * sy, nd = double(m.d) * sy;
    const double det = na * nd - nb * nc;
    if (!(std::fabs(det) >= 1e-7)) return false;
    const double ne = double(m.a) * record->p.x + double(m.c) * record->p.y + m.e;
    const double nf = double(m.b) * record->p.x + double(m.d) * record->p.y + m.f;
    // Image pixel of a device point: the inverse of N.
    auto toImage = [&](DidPair d, double* x, double* y) {
        const double dx = d.x - ne, dy = d.y - nf;
        *x = DID_RoundDevice((nd * dx - nc * dy) / det);
        *y = DID_RoundDevice((-nb * dx + na * dy) / det);
    };
    double ax, ay, bx, by;
    toImage(cornerP, &ax, &ay);
    toImage(cornerQ, &bx, &by);
    const double maxX = double(width - 1), maxY = double(height - 1);
    const double x0 = std::clamp(std::min(ax, bx), 0.0, maxX), x1 = std::clamp(std::max(ax, bx), 0.0, maxX);
    const double y0 = std::clamp(std::min(ay, by), 0.0, maxY), y1 = std::clamp(std::max(ay, by), 0.0, maxY);

    ScaleOptions options{};
    options.flags = IMG_SCALE_REGION | IMG_SCALE_BLANK | IMG_SCALE_MODE;
    options.blankResult = 0;
    options.mode = IMG_GetBitsPerPixel(source) == 1 ? 1 : 0;
    options.regionX = float(x0);
    options.regionY = float(y0);
    options.regionWidth = float(x1 - x0 + 1);
    options.regionHeight = float(y1 - y0 + 1);
    if (record->scaledImage && record->scaledImage != record->deviceImage && record->scaledImage != record->image)
        IMG_Destroy(record->scaledImage);
    record->scaledImage = nullptr;
    RasterImage* scaled = nullptr;
    if (IMG_Scale(source, float(na), float(nd), &options, &scaled) != 0 || !scaled) return false;
    record->scaledImage = scaled;
    return true;
}

// The enhanced form of the device-form image, for one drawing: thin one-bit drawings are
// thickened (a grey opening of the complement), colour images reduced to a few flat levels.
// Null when the image engine cannot make it.
static RasterImage* _DID_Enhance(DidDevice* device, RasterImage* source, ColorMap* colorMap) {
    RasterImage* result = nullptr;
    if (IMG_GetBitsPerPixel(source) <= 1) {
        ConvertOptions invert{};
        invert.flags = IMG_CONV_COMPLEMENT;
        RasterImage* grey = nullptr;
        if (IMG_Convert(source, &invert, &IMG_FormatGrey, &grey) != 0 || !grey) return nullptr;
        const int32_t opened = IMG_Open(grey, 5, &invert, &result);
        IMG_Destroy(grey);
        if (opened != 0 || !result) return nullptr;
        if (DID_GetDepth(device) == 8 && colorMap) {
            // An 8-bit device shows indexes into its colour map: each grey becomes the index of
            // the nearest grey the map holds.
            uint8_t index[256];
            for (int v = 0; v < 256; ++v) index[v] = uint8_t(CMAP_NearestIndex(colorMap, uint8_t(v), uint8_t(v), uint8_t(v)));
            const uint32_t width = IMG_GetWidth(result), height = IMG_GetHeight(result);
            for (uint32_t y = 0; y < height; ++y) {
                uint8_t* row = IMG_GetPixelAddress(result, 0, int32_t(y), nullptr, nullptr, nullptr);
                for (uint32_t x = 0; row && x < width; ++x) row[x] = index[row[x]];
            }
        }
        return result;
    }
    ConvertOptions none{};
    if (IMG_SimplifyColors(source, &none, 3, &result) != 0) return nullptr;
    return result;
}

// Whether the cells are many more than the device's pixels: such an image is sampled at the
// device's resolution over the part the device shows, and only the sample is converted, instead
// of converting every cell first (a few bytes of run-length cells can claim millions).
static bool _DID_DrawnBySampling(const DidDevice* device, const RasterImage* image) {
    const double cells = double(IMG_GetWidth(image)) * double(IMG_GetHeight(image));
    const double pixels = std::max(1.0, double(device->deviceWidth) * double(device->deviceHeight));
    return cells > 4.0 * pixels && cells > double(1 << 20);
}

// The scaled image of a sampled drawing: the cells sampled for matrix m, in the device's form and
// enhanced when the device asks; no device-form image of the whole is kept.
static bool _DID_SampleForView(DidDevice* device, CellArrayData* record, ColorMap* colorMap, const DidMatrix& m,
                               DidPair cornerP, DidPair cornerQ);

// Draws the scaled image with its top left corner at the device point of P.
static int _DID_DrawScaled(DidDevice* device, CellArrayData* record, DidPair deviceP);

static DidPair _DID_ClampToDevice(const DidDevice* device, DidPair point) {
    point.x = std::clamp(point.x, 0.0f, std::max(device->deviceWidth, 0.0f));
    point.y = std::clamp(point.y, 0.0f, std::max(device->deviceHeight, 0.0f));
    return point;
}

int DID_RenderImage(DidDevice* device, CellArrayData* record) {
    if (!device || !record || !record->image) return DID_FAIL;
    ColorMap* colorMap = DID_GetColorMap(device);
    const DidMatrix& m = DID_CurrentMatrix(device);
    float current[kMatrixWords];
    _DID_MatrixWords(m, current);

    bool convert = false, scale = false;
    float* cached = static_cast<float*>(record->callbackArgument);
    if (!cached) {
        cached = static_cast<float*>(DID_Alloc(sizeof(float) * kMatrixWords, __FILE__, __LINE__));
        if (!cached) return DID_FAIL;
        record->callbackArgument = cached;
        // The block goes with the record: the record's release callback frees it.
        if (!record->releaseCallback) record->releaseCallback = _DID_FreeCachedMatrix;
        convert = scale = true;
    } else {
        scale = std::memcmp(cached, current, sizeof current) != 0;
    }
    if (!record->scaledImage) scale = true;
    if (_DID_DrawnBySampling(device, record->image)) {
        const DidPair p = _DID_ClampToDevice(device, DID_MatrixApply(m, record->p.x, record->p.y));
        const DidPair q = _DID_ClampToDevice(device, DID_MatrixApply(m, record->q.x, record->q.y));
        if (scale || (device->imageFlags & 1u)) {
            std::memcpy(cached, current, sizeof current);
            if (!_DID_SampleForView(device, record, colorMap, m, p, q)) return DID_FAIL;
        }
        return _DID_DrawScaled(device, record, p);
    }
    if (!record->deviceImage) convert = true;
    if (convert) {
        scale = true;
        if (!_DID_ConvertForDevice(device, record, colorMap)) return DID_FAIL;
    }
    RasterImage* toScale = record->deviceImage;
    std::unique_ptr<RasterImage, void (*)(RasterImage*)> enhanced(nullptr, IMG_Destroy);
    if (device->imageFlags & 1u) {
        enhanced.reset(_DID_Enhance(device, record->deviceImage, colorMap));
        if (!enhanced) return DID_FAIL;
        toScale = enhanced.get();
        scale = true;
    }

    const DidPair deviceP = _DID_ClampToDevice(device, DID_MatrixApply(m, record->p.x, record->p.y));
    const DidPair deviceQ = _DID_ClampToDevice(device, DID_MatrixApply(m, record->q.x, record->q.y));
    if (scale) {
        std::memcpy(cached, current, sizeof current);
        if (!_DID_ScaleForView(record, toScale, m, deviceP, deviceQ)) return DID_FAIL;
        if (record->scaledImage == enhanced.get()) enhanced.release();   // kept as the scaled image
    }

    return _DID_DrawScaled(device, record, deviceP);
}

static bool _DID_SampleForView(DidDevice* device, CellArrayData* record, ColorMap* colorMap, const DidMatrix& m,
                               DidPair cornerP, DidPair cornerQ) {
    _DID_DropDerived(record);
    if (!_DID_ScaleForView(record, record->image, m, cornerP, cornerQ)) return false;
    RasterImage* sample = record->scaledImage;
    record->scaledImage = nullptr;
    RasterImage* form = _DID_DeviceForm(device, sample, colorMap);
    if (form != sample) IMG_Destroy(sample);
    if (!form) return false;
    if (device->imageFlags & 1u) {
        RasterImage* enhanced = _DID_Enhance(device, form, colorMap);
        IMG_Destroy(form);
        if (!enhanced) return false;
        form = enhanced;
    }
    record->scaledImage = form;
    return true;
}

static int _DID_DrawScaled(DidDevice* device, CellArrayData* record, DidPair deviceP) {
    DidImageOptions options{};
    if (IMG_GetFormatType(record->scaledImage) == IMG_TYPE_BITONAL) {
        options.convert.flags = DID_IMAGE_FOREGROUND;
        if (device->colorOverride) {
            for (int k = 0; k < 3; ++k) options.foreground[k] = uint8_t(device->overrideColor[k]);
        } else if (record->firstColor) {
            options.foreground[0] = uint8_t(record->firstColor->red);
            options.foreground[1] = uint8_t(record->firstColor->green);
            options.foreground[2] = uint8_t(record->firstColor->blue);
        }
    }
    const int drawn = DID_DrawImage(device, record->scaledImage, &options, 0, 0, int(IMG_GetWidth(record->scaledImage)),
                                    int(IMG_GetHeight(record->scaledImage)), int(DID_RoundDevice(deviceP.x)),
                                    int(DID_RoundDevice(deviceP.y)));
    return drawn == DID_OK ? DID_OK : DID_FAIL;
}
