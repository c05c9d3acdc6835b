// Format conversion dispatch and the convert and copy-rectangle slots of the four classes.
#include "image/IMG_Convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/IMG_Internal.h"

namespace {

// Integer part of an option coordinate; values that are no number or lie far outside any
// image count as 0 or are held at the 32-bit range.
int32_t _IMG_Trunc(float value) {
    // Infinities give 0 here, not an end of the range. NaN has to leave before the clamp, which
    // would pass it on to a cast with undefined behaviour.
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(static_cast<double>(value));
    // The clamp works in double because a double holds both 32-bit limits exactly. As a float,
    // 2147483647 would round up to 2147483648 and the cast would overflow. A value of -2.7 ends as
    // -2.
    return static_cast<int32_t>(std::clamp(t, -2147483648.0, 2147483647.0));
}

// The method word counts only while its flag is set; otherwise the conversions see method 0,
// whatever the field holds.
int32_t _IMG_Method(const ConvertOptions* options) {
    return (options->flags & IMG_CONV_METHOD) ? options->method : 0;
}

// Colour of an index of the source colormap; indexes outside the map read as black, and a
// map of another model repeats the previous colour.
void _IMG_MappedRow(const void* context, uint32_t y, uint8_t* rgb, int32_t* own) {
    // Row sources receive their context as a const pointer, but the reader is used as a mutable
    // object. The cast is valid because the convert slots pass the address of a non-const
    // IMG_RowReader.
    IMG_RowReader* reader = static_cast<IMG_RowReader*>(const_cast<void*>(context));
    const RasterImage* source = reader->Image();
    const ColorMap* map = source->colorMap;
    const uint8_t* row = reader->Row(y);
    // The map is the same for the whole row, so with no map, or a map of another model, this
    // starting black is what every pixel of the row repeats.
    uint8_t previous[3] = {0, 0, 0};
    for (uint32_t x = 0; x < source->width; ++x) {
        uint8_t* c = &rgb[static_cast<size_t>(x) * 3];
        const uint32_t index = row[x];
        // The source index travels beside the colour so that a dither with keepOwnIndex can use
        // it; the RGB and grey row sources report -1 instead.
        own[x] = static_cast<int32_t>(index);
        if (map != nullptr && (map->model == CMAP_MODEL_GREY || map->model == CMAP_MODEL_RGB)) {
            if (!CMAP_EntryColor(map, index, false, c)) c[0] = c[1] = c[2] = 0;
        } else {
            std::memcpy(c, previous, 3);
        }
        std::memcpy(previous, c, 3);
    }
}

void _IMG_RgbRow(const void* context, uint32_t y, uint8_t* rgb, int32_t* own) {
    IMG_RowReader* reader = static_cast<IMG_RowReader*>(const_cast<void*>(context));
    const RasterImage* source = reader->Image();
    // Copies three bytes per pixel without the row's padding, because the rgb buffer is sized for
    // the pixels alone.
    std::memcpy(rgb, reader->Row(y), static_cast<size_t>(source->width) * 3);
    std::fill(own, own + source->width, -1);
}

void _IMG_GreyRow(const void* context, uint32_t y, uint8_t* rgb, int32_t* own) {
    IMG_RowReader* reader = static_cast<IMG_RowReader*>(const_cast<void*>(context));
    const RasterImage* source = reader->Image();
    const uint8_t* row = reader->Row(y);
    for (uint32_t x = 0; x < source->width; ++x) {
        // Three equal channels keep the grey value exact through IMG_Luminance, whose weights add
        // up to 1000: 200 becomes 200000 / 1000 = 200. A grey target therefore receives the source
        // values unchanged.
        rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = row[x];
        own[x] = -1;
    }
}

// Writes every pixel of a grey or RGB target from a row source.
int32_t _IMG_WriteDirect(RasterImage* target, IMG_RowSource source, const void* context) {
    // A target without pixels is not an error: the conversion succeeds and writes nothing.
    if (!IMG_HasPixels(target)) return IMG_OK;
    std::vector<uint8_t> rgb;
    std::vector<int32_t> own;
    try {
        // The buffers are sized by the target, yet the row sources fill source->width pixels. This
        // relies on both images having the same width, as IMG_Convert ensures when it creates the
        // target; the rows asked for likewise follow the target's height.
        rgb.resize(static_cast<size_t>(target->width) * 3);
        own.resize(target->width);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a result code here, so IMG_Convert can still destroy the
        // target it created.
        return IMG_ERR_MEMORY;
    }
    const bool grey = target->format.type == IMG_TYPE_GREY;
    for (uint32_t y = 0; y < target->height; ++y) {
        source(context, y, rgb.data(), own.data());
        uint8_t* out = IMG_Row(target, y);
        if (!grey) {
            // Every target that is not grey is written as three bytes per pixel, so callers must
            // pass nothing but grey or RGB targets. Padding at the end of the row is left alone.
            std::memcpy(out, rgb.data(), rgb.size());
            continue;
        }
        for (uint32_t x = 0; x < target->width; ++x) {
            // The result fits a byte, since white gives 255000 / 1000 = 255. The division rounds
            // down: pure red gives 76245 / 1000 = 76.
            out[x] = static_cast<uint8_t>(IMG_Luminance(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]));
        }
    }
    return IMG_OK;
}

// Dither phase of the ordered dithers: the region origin with flag 128.
void _IMG_Phase(const ConvertOptions* options, IMG_MapSettings& settings) {
    if (options->flags & IMG_CONV_REGION) {
        // A negative origin wraps modulo 2^32, which is a multiple of 16, so its place in a
        // 16-wide threshold table is kept: -1 becomes 4294967295, which is 15 modulo 16.
        settings.phaseX = static_cast<uint32_t>(_IMG_Trunc(options->regionX));
        settings.phaseY = static_cast<uint32_t>(_IMG_Trunc(options->regionY));
    }
}

// Clamps a copy block so that it lies inside both images; false when nothing is left.
bool _IMG_ClampBlock(const RasterImage* source, uint32_t x, uint32_t y,
                     const RasterImage* destination, uint32_t dx, uint32_t dy, int32_t& width,
                     int32_t& height) {
    if (width < 1 || height < 1) return false;
    // The 64-bit signed arithmetic lets a start beyond the edge give a negative rest instead of
    // wrapping to a huge one: x = 120 in an image 100 wide leaves -20, and the block is dropped.
    int64_t w = width, h = height;
    // A null source, as in a colour fill, sets no limit, so x and y are then ignored and the
    // destination alone bounds the block.
    if (source != nullptr) {
        w = std::min<int64_t>(w, static_cast<int64_t>(source->width) - x);
        h = std::min<int64_t>(h, static_cast<int64_t>(source->height) - y);
    }
    // The tighter image wins: a block 50 wide at x = 80 of a source 100 wide shrinks to 20, and at
    // dx = 15 of a destination 30 wide it shrinks further to 15.
    w = std::min<int64_t>(w, static_cast<int64_t>(destination->width) - dx);
    h = std::min<int64_t>(h, static_cast<int64_t>(destination->height) - dy);
    if (w < 1 || h < 1) return false;
    // The caller's sizes change only when a block remains. They can only shrink, so they still fit
    // 32 bits.
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

// Compares depth alone, not format type or colormap. Both images need directly addressable pixels
// because the copy slots use IMG_Row instead of a row reader.
bool _IMG_SameBits(const RasterImage* a, const RasterImage* b, uint32_t bits) {
    return a->format.bitsPerPixel == bits && b->format.bitsPerPixel == bits && a->data != nullptr &&
           b->data != nullptr;
}

}  // namespace

int32_t IMG_Convert(const RasterImage* source, const ConvertOptions* options,
                    const ImageFormat* target, RasterImage** out) {
    if (out == nullptr) return IMG_ERR_UNSUPPORTED;
    *out = nullptr;
    if (source == nullptr || options == nullptr || target == nullptr) return IMG_ERR_UNSUPPORTED;
    // The source's class supplies the conversion, so a class without a convert slot cannot act as
    // a source.
    if (source->cls == nullptr || source->cls->convert == nullptr) return IMG_ERR_UNSUPPORTED;
    RasterImage* created = nullptr;
    int32_t rc;
    // Sharing needs both the flag and mode 1. The target is then created with the source as its
    // parent and a view origin of (0, 0), in place of the request to allocate; both ways take over
    // the source's row alignment.
    if ((options->flags & IMG_CONV_SHARE) && options->shareMode == 1) {
        const AttrPair attrs[] = {{IMG_ATTR_PARENT, reinterpret_cast<uintptr_t>(source)},
                                  {IMG_ATTR_VIEW_X, 0},
                                  {IMG_ATTR_VIEW_Y, 0},
                                  {IMG_ATTR_ALIGNMENT, source->rowAlignment}};
        rc = IMG_Create(&created, target, source->width, source->height, attrs, 4);
    } else {
        const AttrPair attrs[] = {{IMG_ATTR_ALLOCATE, 1}, {IMG_ATTR_ALIGNMENT, source->rowAlignment}};
        rc = IMG_Create(&created, target, source->width, source->height, attrs, 2);
    }
    if (rc != 0) return rc;
    // The slot works on the image created above. Its success does not promise written pixels: the
    // slots also answer IMG_OK when the source cannot be read or for some combinations of method
    // and target type.
    rc = source->cls->convert(source, options, target, &created);
    if (rc != 0) {
        // The new image is released on failure and *out keeps the null set at the start, so the
        // caller has nothing to free.
        IMG_Destroy(created);
        return rc;
    }
    *out = created;
    return IMG_OK;
}

int32_t IMG_BitonalConvert(const RasterImage* source, const ConvertOptions* options,
                           const ImageFormat* /*targetFormat*/, RasterImage** out) {
    if (source == nullptr || options == nullptr || out == nullptr || *out == nullptr) {
        return IMG_ERR_UNSUPPORTED;
    }
    RasterImage* target = *out;
    // The target keeps the bit order it was created with: the attribute setter takes only
    // data and colormap, so a requested bit order (flag 16) changes nothing here.
    const int32_t method = _IMG_Method(options);
    if (!IMG_CanRead(source) || !IMG_HasPixels(target)) return IMG_OK;
    IMG_RowReader reader(source);
    // These methods all give the same plain two-value mapping below. With any other method, mapped
    // and grey targets stay unwritten and the result is still IMG_OK; a bitonal target ignores the
    // method.
    const bool simpleMethod = method == 0 || method == 1 || method == 2 || method == 7;
    switch (target->format.type) {
    case IMG_TYPE_BITONAL: {
        // A tiled source counts just the bytes of one pixel row. Otherwise the smaller stride is
        // taken so that neither row is overrun: strides of 16 and 14 copy 14 bytes.
        const size_t bytes = (source->flags & IMG_FLAG_TILED)
                                 ? IMG_RowBytes(source)
                                 : std::min(source->stride, target->stride);
        for (uint32_t y = 0; y < source->height; ++y) {
            std::memcpy(IMG_Row(target, y), reader.Row(y), bytes);
        }
        return IMG_OK;
    }
    case IMG_TYPE_MAPPED: {
        if (!simpleMethod) return IMG_OK;
        // These values stand when the target has no colormap, giving 0 and 255 as pixel values.
        // With a map, each colour's index is looked up once before the loop, and a negative answer
        // becomes index 0.
        uint8_t black = 0, white = 255;
        if (target->colorMap != nullptr) {
            const int32_t b = CMAP_FastIndex(target->colorMap, 0, 0, 0);
            const int32_t w = CMAP_FastIndex(target->colorMap, 255, 255, 255);
            black = b >= 0 ? static_cast<uint8_t>(b) : 0;
            white = w >= 0 ? static_cast<uint8_t>(w) : 0;
        }
        for (uint32_t y = 0; y < source->height; ++y) {
            const uint8_t* in = reader.Row(y);
            uint8_t* row = IMG_Row(target, y);
            for (uint32_t x = 0; x < source->width; ++x) {
                row[x] = IMG_RowBit(in, x, source->bitOrder) ? white : black;
            }
        }
        return IMG_OK;
    }
    case IMG_TYPE_GREY: {
        if (!simpleMethod) return IMG_OK;
        // The rarer of the two values becomes 255 (a drawing's ink becomes the light level).
        uint64_t set = 0;
        const uint32_t rowBytes =
            (source->flags & IMG_FLAG_TILED) ? IMG_RowBytes(source) : source->stride;
        // The whole image is counted before any pixel is written, because the choice of values
        // depends on the total. This means that each source row is fetched twice.
        for (uint32_t y = 0; y < source->height; ++y) {
            const uint8_t* in = reader.Row(y);
            for (uint32_t i = 0; i < rowBytes; ++i) set += __builtin_popcount(in[i]);
        }
        // Half of the counted bits is bytes * 8 / 2, hence the factor 4: 200 rows of 100 bytes
        // hold 160000 bits, so up to 80000 set bits count as rare. A tie favours the set bits, and
        // padding bits inside the counted bytes take part.
        const bool setIsRare = set <= static_cast<uint64_t>(rowBytes) * source->height * 4;
        const uint8_t setValue = setIsRare ? 255 : 0;
        const uint8_t clearValue = setIsRare ? 0 : 255;
        for (uint32_t y = 0; y < source->height; ++y) {
            const uint8_t* in = reader.Row(y);
            uint8_t* row = IMG_Row(target, y);
            for (uint32_t x = 0; x < source->width; ++x) {
                row[x] = IMG_RowBit(in, x, source->bitOrder) ? setValue : clearValue;
            }
        }
        return IMG_OK;
    }
    default: return IMG_OK;
    }
}

// What the mapped and grey sources convert alike: a grey, RGB or bitonal target is written
// straight from `row`; a mapped target takes the options' colormap, or must already have one.
// Answers true with `rc` set when the conversion is finished, false when the caller still has
// to dither onto the target's map.
static bool _IMG_ConvertUnlessDithered(const RasterImage* source, const ConvertOptions* options,
                                       RasterImage* target, IMG_RowSource row,
                                       IMG_RowReader& reader, int32_t& rc) {
    // Starts as success, so an unreadable source or a target type not handled here ends as IMG_OK
    // with the target's pixels unwritten.
    rc = IMG_OK;
    switch (target->format.type) {
    case IMG_TYPE_GREY:
    case IMG_TYPE_RGB:
        if (IMG_CanRead(source)) rc = _IMG_WriteDirect(target, row, &reader);
        return true;
    case IMG_TYPE_BITONAL:
        if (IMG_CanRead(source)) rc = IMG_DitherBitonal(target, _IMG_Method(options), row, &reader);
        return true;
    case IMG_TYPE_MAPPED: break;
    default: return true;
    }
    if ((options->flags & IMG_CONV_COLORMAP) && options->colorMap != nullptr) {
        const AttrPair pair = {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(options->colorMap)};
        // The options' map has to be attached before the check below, which would otherwise refuse
        // a target that was created without one.
        rc = IMG_SetAttributes(target, &pair, 1);
        if (rc != 0) return true;
    }
    if (target->colorMap == nullptr) {
        rc = IMG_ERR_NO_COLORMAP;
        return true;
    }
    // An unreadable source finishes the conversion here with IMG_OK, though the target has already
    // received its colormap.
    return !IMG_CanRead(source);
}

int32_t IMG_MappedConvert(const RasterImage* source, const ConvertOptions* options,
                          const ImageFormat* /*targetFormat*/, RasterImage** out) {
    if (source == nullptr || options == nullptr || out == nullptr || *out == nullptr) {
        return IMG_ERR_UNSUPPORTED;
    }
    RasterImage* target = *out;
    IMG_RowReader reader(source);
    const int32_t method = _IMG_Method(options);
    int32_t rc = IMG_OK;
    // Past this line the target is mapped, has a colormap and the source is readable, so
    // settings.map below cannot be null.
    if (_IMG_ConvertUnlessDithered(source, options, target, _IMG_MappedRow, reader, rc)) return rc;
    IMG_MapSettings settings;
    // Without a colormap in the options the target's own map is the one to dither onto.
    settings.map = options->colorMap != nullptr ? options->colorMap : target->colorMap;
    const uint32_t remapWord = (options->flags & IMG_CONV_REMAP) ? options->remap : 0;
    // The ordered dither remaps for word 1 alone, the other methods for any nonzero word. Word 2
    // with the ordered method thus sets deviceColors but not remap.
    settings.remap = remapWord != 0 && (method != IMG_METHOD_ORDERED || remapWord == 1);
    settings.deviceColors = remapWord != 0;
    settings.keepOwnIndex = true;
    _IMG_Phase(options, settings);
    switch (method) {
    case IMG_METHOD_NEAREST:
        return IMG_DitherMapped(target, IMG_MAP_NEAREST, settings, _IMG_MappedRow, &reader);
    case IMG_METHOD_DIFFUSION:
    case 3:
    case 4:
        // Methods 3 and 4 are further error diffusions; they take the serpentine diffusion.
        settings.keepOwnIndex = false;
        return IMG_DitherMapped(target, IMG_MAP_DIFFUSION, settings, _IMG_MappedRow, &reader);
    case IMG_METHOD_ORDERED:
        // The ordered dither needs a colour-cube map; with another map the target is left
        // unwritten and the result is IMG_OK. The RGB conversion falls back to nearest instead.
        if (!(settings.map->flags & CMAP_FLAG_CUBE)) return IMG_OK;
        return IMG_DitherMapped(target, IMG_MAP_ORDERED, settings, _IMG_MappedRow, &reader);
    default: return IMG_OK;
    }
}

int32_t IMG_RgbConvert(const RasterImage* source, const ConvertOptions* options,
                       const ImageFormat* /*targetFormat*/, RasterImage** out) {
    if (source == nullptr || options == nullptr || out == nullptr || *out == nullptr) {
        return IMG_ERR_UNSUPPORTED;
    }
    RasterImage* target = *out;
    if (target->format.type == IMG_TYPE_GREY) {
        if (!IMG_CanRead(source)) return IMG_OK;
        IMG_RowReader reader(source);
        return _IMG_WriteDirect(target, _IMG_RgbRow, &reader);
    }
    // Past the grey case, a mapped target is the only one converted from RGB; other types return
    // IMG_OK untouched.
    if (target->format.type != IMG_TYPE_MAPPED) return IMG_OK;
    const int32_t method = _IMG_Method(options);
    ColorMap* created = nullptr;
    const ColorMap* map = nullptr;
    if (options->flags & IMG_CONV_COLORMAP) {
        // Setting the colormap flag without supplying a map is refused; the built-in cube is used
        // only when the flag is absent.
        if (options->colorMap == nullptr) return IMG_ERR_UNSUPPORTED;
        map = options->colorMap;
    } else {
        // Six levels for each of the three channels span 6 * 6 * 6 = 216 colours, which fit in the
        // 256 entries requested below.
        static const uint32_t levels[4] = {6, 6, 6, 30};
        const AttrPair pairs[] = {{CMAP_ATTR_CHANNELS, 3}, {CMAP_ATTR_BITS, 8},
                                  {CMAP_ATTR_COUNT, 256},   {CMAP_ATTR_CUBE, 1},
                                  {CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)},
                                  {CMAP_ATTR_FAST, 1},      {CMAP_ATTR_MODEL, CMAP_MODEL_RGB}};
        const int32_t rc = CMAP_Create(&created, pairs, 7);
        if (rc != 0) return rc;
        map = created;
    }
    const AttrPair pair = {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(map)};
    int32_t rc = IMG_SetAttributes(target, &pair, 1);
    if (rc == 0 && IMG_CanRead(source)) {
        IMG_MapSettings settings;
        settings.map = map;
        // The flag alone decides here; the remap word is not looked at, unlike in the mapped and
        // grey conversions.
        settings.remap = (options->flags & IMG_CONV_REMAP) != 0;
        settings.deviceColors = settings.remap;
        _IMG_Phase(options, settings);
        // Nearest is the fallback for every other method, and for the ordered method when the map
        // is not a colour cube.
        IMG_MapDither kind = IMG_MAP_NEAREST;
        if (method == IMG_METHOD_DIFFUSION) kind = IMG_MAP_DIFFUSION;
        if (method == IMG_METHOD_ORDERED && (map->flags & CMAP_FLAG_CUBE)) kind = IMG_MAP_ORDERED;
        IMG_RowReader reader(source);
        rc = IMG_DitherMapped(target, kind, settings, _IMG_RgbRow, &reader);
    }
    // Releases only the cube built here: created stays null when the options supplied the map,
    // which remains the caller's. It must come after the dither, which reads the map through
    // settings.map.
    CMAP_Destroy(created);
    return rc;
}

int32_t IMG_GreyConvert(const RasterImage* source, const ConvertOptions* options,
                        const ImageFormat* /*targetFormat*/, RasterImage** out) {
    if (source == nullptr || options == nullptr || out == nullptr || *out == nullptr) {
        return IMG_ERR_UNSUPPORTED;
    }
    RasterImage* target = *out;
    IMG_RowReader reader(source);
    int32_t rc = IMG_OK;
    if (_IMG_ConvertUnlessDithered(source, options, target, _IMG_GreyRow, reader, rc)) return rc;
    IMG_MapSettings settings;
    // The target's map is already the options' map if the flag asked for one, since the shared
    // step above attached it.
    settings.map = target->colorMap;
    settings.remap = (options->flags & IMG_CONV_REMAP) && options->remap != 0;
    // A grey source is always matched to the nearest map colour; the method matters only for a
    // bitonal target.
    return IMG_DitherMapped(target, IMG_MAP_NEAREST, settings, _IMG_GreyRow, &reader);
}

int32_t IMG_BitonalCopyRect(const RasterImage* source, const ConvertOptions* /*options*/,
                            uint32_t x, uint32_t y, RasterImage* destination, uint32_t dx,
                            uint32_t dy, int32_t width, int32_t height) {
    if (source == nullptr || destination == nullptr) return IMG_ERR_UNSUPPORTED;
    if (!_IMG_SameBits(source, destination, 1)) return IMG_ERR_UNSUPPORTED;
    // The sizes are this function's own copies and are clamped in place. A block that lies wholly
    // outside counts as success with nothing copied.
    if (!_IMG_ClampBlock(source, x, y, destination, dx, dy, width, height)) return IMG_OK;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* in = IMG_Row(source, y + r);
        uint8_t* row = IMG_Row(destination, dy + r);
        for (int32_t c = 0; c < width; ++c) {
            // Bits move one at a time because x and dx may fall at different places within a byte
            // and the two images may use different bit orders.
            IMG_SetRowBit(row, dx + c, destination->bitOrder,
                          IMG_RowBit(in, x + c, source->bitOrder));
        }
    }
    return IMG_OK;
}

int32_t IMG_MappedCopyRect(const RasterImage* source, const ConvertOptions* options, uint32_t x,
                           uint32_t y, RasterImage* destination, uint32_t dx, uint32_t dy,
                           int32_t width, int32_t height) {
    // A nonzero check word under its flag refuses the copy before anything else is examined, even
    // the image pointers.
    if (options != nullptr && (options->flags & IMG_CONV_COPY_CHECK) && options->copyCheck != 0) {
        return IMG_ERR_UNSUPPORTED;
    }
    if (source == nullptr || destination == nullptr) return IMG_ERR_UNSUPPORTED;
    if (!_IMG_SameBits(source, destination, 8)) return IMG_ERR_UNSUPPORTED;
    if (!_IMG_ClampBlock(source, x, y, destination, dx, dy, width, height)) return IMG_OK;
    for (int32_t r = 0; r < height; ++r) {
        // Indexes are copied as they are, with no translation between the two colormaps. memmove
        // keeps overlapping spans within one row correct.
        std::memmove(IMG_Row(destination, dy + r) + dx, IMG_Row(source, y + r) + x,
                     static_cast<size_t>(width));
    }
    return IMG_OK;
}

int32_t IMG_RgbCopyRect(const RasterImage* source, const ConvertOptions* options, uint32_t x,
                        uint32_t y, RasterImage* destination, uint32_t dx, uint32_t dy,
                        int32_t width, int32_t height) {
    // The destination is checked on its own because the source may be null here, and _IMG_SameBits
    // reads both images.
    if (destination == nullptr || destination->format.bitsPerPixel != 24 ||
        destination->data == nullptr) {
        return IMG_ERR_UNSUPPORTED;
    }
    if (source != nullptr && !_IMG_SameBits(source, destination, 24)) return IMG_ERR_UNSUPPORTED;
    if (!_IMG_ClampBlock(source, x, y, destination, dx, dy, width, height)) return IMG_OK;
    uint8_t fill[3] = {255, 255, 255};
    if (options != nullptr && (options->flags & IMG_CONV_FILL)) {
        const uint32_t c = options->fillColor;
        // The lowest byte of the colour goes first in memory: 0x00FF8040 fills each pixel with
        // 0x40, 0x80, 0xFF, and the top byte is ignored.
        fill[0] = static_cast<uint8_t>(c);
        fill[1] = static_cast<uint8_t>(c >> 8);
        fill[2] = static_cast<uint8_t>(c >> 16);
    }
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* row = IMG_Row(destination, dy + r) + static_cast<size_t>(dx) * 3;
        if (source != nullptr) {
            std::memmove(row, IMG_Row(source, y + r) + static_cast<size_t>(x) * 3,
                         static_cast<size_t>(width) * 3);
            continue;
        }
        for (int32_t c = 0; c < width; ++c) std::memcpy(row + 3 * c, fill, 3);
    }
    return IMG_OK;
}
