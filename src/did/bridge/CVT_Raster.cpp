// Raster CGM elements to records and back. Cell colour data become raster images of the image
// engine: 1-bit indexed cells a bitonal image, 8-bit indexed cells a mapped image with a colour
// map of the file's colour table, 8-bit direct cells an RGB image. An image is built over element
// data only after checking that the data hold every row, so a short element never makes an image
// that reads past its buffer.
#include "did/bridge/CVT_Raster.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "did/bridge/CVT_Internal.h"
#include "did/draw/DID_Device.h"
#include "image/IMG_G4Tile.h"
#include "image/IMG_Image.h"

// A colour component of the file scaled into 0..255: trunc(c x scale - offset).
static int _CVT_Component(double c, float colourScale, float colourOffset) {
    const double v = std::trunc(c * colourScale - colourOffset);
    if (!(v >= -2147483648.0)) return INT32_MIN;
    if (v > 2147483647.0) return INT32_MAX;
    return int(v);
}

// The cell-array form: trunc(trunc(c x scale) - offset).
static int _CVT_CellComponent(double c, float colourScale, float colourOffset) {
    return _CVT_Component(std::trunc(c * colourScale), 1.0f, colourOffset);
}

// A CGM colour as red, green and blue: a direct colour's own components, an indexed colour's
// triple of the file's colour table (its start index not applied).
static void _CVT_CgmRgb(const CgmColour& colour, const CgmColourTable* table, float colourScale, float colourOffset,
                        bool cellForm, int rgb[3]) {
    auto convert = [&](double c) {
        return cellForm ? _CVT_CellComponent(c, colourScale, colourOffset) : _CVT_Component(c, colourScale, colourOffset);
    };
    if (colour.direct) {
        rgb[0] = convert(colour.red);
        rgb[1] = convert(colour.green);
        rgb[2] = convert(colour.blue);
        return;
    }
    const int index = colour.index;
    if (!table || !table->colours || index < 0 || index >= table->count) {
        std::printf("[CVT_CGM_2_PM_RGB] invalid index %d\n", index);
        std::fflush(stdout);
        rgb[0] = rgb[1] = rgb[2] = convert(0.0);
        return;
    }
    for (int k = 0; k < 3; ++k) rgb[k] = convert(table->colours[3 * index + k]);
}

// The colour-table entry of a CGM colour, added without a name when the table lacks it.
static bool _CVT_ColourEntry(const CgmColour* colour, NameTable* colourTable, const CgmColourTable* cgmColours,
                             float colourScale, float colourOffset, bool cellForm, ColorEntry** entryOut) {
    *entryOut = nullptr;
    if (!colour) return true;
    int rgb[3];
    _CVT_CgmRgb(*colour, cgmColours, colourScale, colourOffset, cellForm, rgb);
    if (DID_FindColorByRGB(colourTable, rgb[0], rgb[1], rgb[2], entryOut) == DID_OK) return true;
    return DID_AddColor(colourTable, rgb[0], rgb[1], rgb[2], nullptr, entryOut) == DID_OK;
}

int CVT_ColorTable2RGBArrays(uint8_t** redOut, uint8_t** greenOut, uint8_t** blueOut, const CgmColourTable* cgmColours,
                             float colourScale, float colourOffset) {
    if (!redOut || !greenOut || !blueOut || !cgmColours) return 0;
    *redOut = *greenOut = *blueOut = nullptr;
    const int count = cgmColours->count > 0 && cgmColours->colours ? cgmColours->count : 0;
    uint8_t* arrays[3];
    for (int c = 0; c < 3; ++c) {
        arrays[c] = static_cast<uint8_t*>(DID_Alloc(size_t(count > 0 ? count : 1), __FILE__, __LINE__));
        if (!arrays[c]) {
            for (int k = 0; k < c; ++k) DID_Free(arrays[k], __FILE__, __LINE__);
            return 0;
        }
    }
    const bool copy = colourScale == 1.0f && colourOffset == 0.0f;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            const int32_t v = cgmColours->colours[3 * i + c];
            arrays[c][i] = uint8_t(copy ? v & 0xFF : _CVT_Component(v, colourScale, colourOffset));
        }
    *redOut = arrays[0];
    *greenOut = arrays[1];
    *blueOut = arrays[2];
    return 1;
}

// Bytes of one row of width pixels of bpp bits with rows aligned to alignment bits.
static uint64_t _CVT_RowBytes(uint64_t width, uint64_t bpp, uint64_t alignment) {
    return (width * bpp + alignment - 1) / alignment * (alignment / 8);
}

// An image of the format over caller data (the image does not own them), with the alignment
// and, for a mapped image, a copy of the colour map.
static int _CVT_ImageOver(RasterImage** imageOut, const ImageFormat* format, int nx, int ny, uint8_t* data,
                          int alignment, ColorMap* colorMap) {
    AttrPair pairs[4] = {{IMG_ATTR_ALLOCATE, 0},
                         {IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(data)},
                         {IMG_ATTR_ALIGNMENT, uintptr_t(alignment)},
                         {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(colorMap)}};
    return IMG_Create(imageOut, format, uint32_t(nx), uint32_t(ny), pairs, colorMap ? 4 : 3) == 0 && *imageOut
               ? CVT_OK : CVT_FAILED;
}

int _CVT_CgmImageData2Image(RasterImage** imageOut, int nx, int ny, uint8_t* data, int dataLength, int rowPadding,
                            int precision, int colourMode, const CgmColourTable* cgmColours, float colourScale,
                            float colourOffset) {
    if (!imageOut) return CVT_FAILED;
    *imageOut = nullptr;
    if (precision != 1 && precision != 8) {
        // Only one-bit and byte cells are drawn; wider cells are narrowed by the caller.
        std::fprintf(stderr, "*** [_CVT_CgmImageData2Image] ignores color precision %d ***\n", precision);
        return CVT_FAILED;
    }
    int alignment = 8;
    if (rowPadding == 1) alignment = 16;
    else if (rowPadding == 3) alignment = 32;
    else if (rowPadding == 2) return CVT_FAILED;
    if (precision == 1 && colourMode != 0) {
        std::fprintf(stderr, "*** [_CVT_CgmImageData2Image] ignores direct 1 bit color ***\n");
        return CVT_FAILED;
    }
    if (nx < 1 || ny < 1 || !data || dataLength < 0) return CVT_FAILED;
    const int bpp = precision == 1 ? 1 : colourMode == 0 ? 8 : 24;
    if (_CVT_RowBytes(uint64_t(nx), uint64_t(bpp), uint64_t(alignment)) * uint64_t(ny) > uint64_t(dataLength))
        return CVT_FAILED;
    if (precision == 1) return _CVT_ImageOver(imageOut, &IMG_FormatBitonal, nx, ny, data, alignment, nullptr);
    if (colourMode != 0) return _CVT_ImageOver(imageOut, &IMG_FormatRgb, nx, ny, data, alignment, nullptr);

    uint8_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!cgmColours || !CVT_ColorTable2RGBArrays(&red, &green, &blue, cgmColours, colourScale, colourOffset))
        return CVT_FAILED;
    const uint8_t* arrays[3] = {red, green, blue};
    const int count = cgmColours->count > 0 ? cgmColours->count : 0;
    AttrPair mapPairs[3] = {{CMAP_ATTR_FAST, 0},
                            {CMAP_ATTR_ENTRY_COUNT, uintptr_t(count)},
                            {CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(arrays)}};
    ColorMap* map = nullptr;
    const int32_t made = CMAP_Create(&map, mapPairs, 3);
    DID_Free(red, __FILE__, __LINE__);
    DID_Free(green, __FILE__, __LINE__);
    DID_Free(blue, __FILE__, __LINE__);
    if (made != 0 || !map) return CVT_FAILED;
    const int answer = _CVT_ImageOver(imageOut, &IMG_FormatMapped, nx, ny, data, alignment, map);
    CMAP_Destroy(map);
    return answer;
}

int CVT_CellArray2PMCellArray(CellArrayData* record, const CgmColour* firstColour, const CgmColour* secondColour,
                              NameTable* colourTable, const CgmCellArrayParams* params, int vdcType,
                              const CgmColourTable* cgmColours, int scaleFlag, float scale, const DidMatrix* matrix,
                              float colourScale, float colourOffset) {
    if (!record || !params) return CVT_FAILED;
    record->image = nullptr;
    if (params->nx < 1 || params->ny < 1) return CVT_DEGENERATE;
    if (params->representation == 0) {
        std::fprintf(stderr, "***[CVT_CellArray2PMCellArray] NO run length encoding yet.***\n");
        return CVT_FAILED;
    }
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    record->nx = params->nx;
    record->ny = params->ny;
    record->p = _CVT_Transform(params->p, vdcType, scaleFlag, scale, matrix);
    record->q = _CVT_Transform(params->q, vdcType, scaleFlag, scale, matrix);
    record->r = _CVT_Transform(params->r, vdcType, scaleFlag, scale, matrix);
    record->s.x = record->p.x - (record->r.x - record->q.x);
    record->s.y = record->p.y - (record->r.y - record->q.y);
    record->s.flag = 0;
    ColorEntry *first = nullptr, *second = nullptr;
    if (!_CVT_ColourEntry(firstColour, colourTable, cgmColours, colourScale, colourOffset, true, &first) ||
        !_CVT_ColourEntry(secondColour, colourTable, cgmColours, colourScale, colourOffset, true, &second))
        return CVT_FAILED;
    RasterImage* image = nullptr;
    const int answer = _CVT_CgmImageData2Image(&image, params->nx, params->ny, params->data, params->dataLength,
                                               params->rowAlignment, params->precision, params->colourMode,
                                               cgmColours, colourScale, colourOffset);
    if (answer != CVT_OK) return answer;
    record->image = image;
    record->firstColor = first;
    record->secondColor = second;
    record->colorList = nullptr;
    record->colorCount = 0;
    return CVT_OK;
}

// The CGM row-padding code of an image's row alignment; -1 for an alignment the file cannot say.
static int _CVT_PaddingCode(uint32_t alignment) {
    switch (alignment) {
    case 8: return 0;
    case 16: return 1;
    case 32: return 3;
    default: return -1;
    }
}

int CVT_PMCellArray2CellArray(CgmCellArrayParams* params, int vdcType, int scaleFlag, float scale, int colourMode,
                              const CellArrayData* record) {
    if (!params || !record || !record->image) return CVT_FAILED;
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    const RasterImage* image = record->image;
    const uint32_t bpp = IMG_GetBitsPerPixel(image);
    const int padding = _CVT_PaddingCode(IMG_GetRowAlignment(image));
    // A direct-colour cell array is loaded as an RGB image over its cells' bytes: in a picture of
    // direct colours those bytes are its cells again, three 8-bit components each.
    const bool rgbCells = bpp == 24 && colourMode != 0 && IMG_GetFormatType(image) == IMG_TYPE_RGB;
    if ((bpp != 1 && bpp != 8 && !rgbCells) || padding < 0) return CVT_FAILED;
    // The written data are the image's rows; a record claiming more rows than its image would
    // make the writer read past the pixels.
    if (record->ny < 0 || uint32_t(record->ny) > IMG_GetHeight(image)) return CVT_FAILED;
    params->colourMode = colourMode;
    params->nx = record->nx;
    params->ny = record->ny;
    const DidPoint corners[3] = {record->p, record->q, record->r};
    CgmPoint* out[3] = {&params->p, &params->q, &params->r};
    for (int k = 0; k < 3; ++k) {
        out[k]->x = _CVT_ToVdc(corners[k].x, vdcType, scaleFlag, scale);
        out[k]->y = _CVT_ToVdc(corners[k].y, vdcType, scaleFlag, scale);
    }
    params->representation = 1;
    params->data = IMG_GetData(image);
    params->dataLength = int32_t(uint64_t(record->ny) * IMG_GetFullRowBytes(image));
    params->precision = rgbCells ? 8 : int32_t(bpp);
    params->rowAlignment = padding;
    return CVT_OK;
}

// Makes image own its pixels: a deep copy replaces the image made over borrowed data.
static int _CVT_OwnPixels(RasterImage** image) {
    RasterImage* copy = nullptr;
    const bool copied = IMG_Copy(*image, &copy) == 0 && copy;
    IMG_Destroy(*image);
    *image = copied ? copy : nullptr;
    return copied ? CVT_OK : CVT_FAILED;
}

int CVT_PatternTable2Image(PatternImage* pattern, int index, const CgmPatTableParams* params,
                           const CgmColourTable* cgmColours, intptr_t unused, float colourScale, float colourOffset) {
    (void)index;
    (void)unused;
    if (!pattern || !params) return CVT_FAILED;
    if (params->nx < 1 || params->ny < 1) return CVT_DEGENERATE;
    pattern->width = params->nx;
    pattern->height = params->ny;
    pattern->image = nullptr;
    // The element's cells live only as long as the element; the pattern's image keeps a copy of
    // its own, released with the pattern.
    RasterImage* image = nullptr;
    int answer = _CVT_CgmImageData2Image(&image, params->nx, params->ny, params->data, params->dataLength, 0,
                                         params->precision, params->colourMode, cgmColours, colourScale, colourOffset);
    if (answer == CVT_OK) answer = _CVT_OwnPixels(&image);
    if (answer != CVT_OK) return answer;
    pattern->image = image;
    return CVT_OK;
}

int CVT_PatternImage2PatternTable(CgmPatTableParams* params, int index, int colourMode, intptr_t unused,
                                  const PatternImage* pattern, intptr_t unused2) {
    (void)unused;
    (void)unused2;
    if (!params || !pattern || !pattern->image) return CVT_FAILED;
    const RasterImage* image = pattern->image;
    params->colourMode = colourMode;
    params->index = index;
    params->nx = pattern->width;
    params->ny = pattern->height;
    params->precision = IMG_GetBitsPerPixel(image) < 2 ? 1 : 8;
    params->dataLength = int32_t(uint64_t(IMG_GetHeight(image)) * IMG_GetFullRowBytes(image));
    params->data = IMG_GetData(image);
    return CVT_OK;
}

int CVT_FindRGBIndex(const CgmColourTable* cgmColours, const ColorEntry* entry) {
    if (!cgmColours || !cgmColours->colours || !entry) return 0;
    for (int i = 0; i < cgmColours->count; ++i) {
        const int32_t* c = cgmColours->colours + 3 * i;
        if (c[0] == entry->red && c[1] == entry->green && c[2] == entry->blue) return i;
    }
    return 0;
}

// Decodes T.6 data into the tile's image; the tile keeps the coded data for writing back.
static int _CVT_DecodeT6(TileRecord* tile, uint8_t* data, int length, int width, int height, int rotation) {
    if (!data || length <= 0 || width < 1 || height < 1) return CVT_FAILED;
    RasterImage* image = nullptr;
    if (IMG_DecodeG4Tile(data, uint32_t(length), uint32_t(width), uint32_t(height), rotation, &image) != 0 || !image)
        return CVT_FAILED;
    tile->image = image;
    return CVT_OK;
}

int CVT_BitonalTile2TileGeometry(TileRecord* tile, int width, int height, int rotation, NameTable* colourTable,
                                 float colourScale, float colourOffset, const CgmColourTable* cgmColours,
                                 const CgmBitonalTileParams* params) {
    if (!tile || !params) return CVT_FAILED;
    *tile = TileRecord{};
    tile->compressionType = params->compression;
    tile->flags |= DID_TILE_BITONAL;
    if (!_CVT_ColourEntry(&params->foreground, colourTable, cgmColours, colourScale, colourOffset, false,
                          &tile->foreground) ||
        !_CVT_ColourEntry(&params->background, colourTable, cgmColours, colourScale, colourOffset, false,
                          &tile->background))
        return CVT_FAILED;
    switch (params->compression) {
    case 0:
    case 1:
        return CVT_OK;
    case 2: {
        const int answer = _CVT_DecodeT6(tile, params->data, params->dataLength, width, height, rotation);
        if (answer != CVT_OK) return answer;
        tile->t6Data = params->data;   // handed over by the caller
        tile->t6Length = params->dataLength;
        return CVT_OK;
    }
    case 3:
    case 4:
        std::printf("[CVT_BitonalTile2TileGeometry] compression 3 and 4 (group 3 fax) not supported\n");
        std::fflush(stdout);
        return CVT_FAILED;
    case 5: {
        if (width < 1 || height < 1 || !params->data ||
            _CVT_RowBytes(uint64_t(width), 1, 16) * uint64_t(height) > uint64_t(params->dataLength > 0 ? params->dataLength : 0))
            return CVT_FAILED;
        return _CVT_ImageOver(&tile->image, &IMG_FormatBitonal, width, height, params->data, 16, nullptr);
    }
    case 6:
        std::printf("[CVT_BitonalTile2TileGeometry] compression 6 (run length) not supported\n");
        std::fflush(stdout);
        return CVT_FAILED;
    default:
        return CVT_FAILED;
    }
}

int CVT_Tile2TileGeometry(TileRecord* tile, int width, int height, int rotation, intptr_t unused, float colourScale,
                          float colourOffset, const CgmColourTable* cgmColours, const CgmTileParams* params) {
    (void)unused;
    if (!tile || !params) return CVT_FAILED;
    *tile = TileRecord{};
    tile->compressionType = params->compression;
    switch (params->compression) {
    case 0:
    case 1:
        return CVT_OK;
    case 2: {
        // The element's data are not handed over: the tile keeps a copy of the coded data.
        const int answer = _CVT_DecodeT6(tile, params->data, params->dataLength, width, height, rotation);
        if (answer != CVT_OK) return answer;
        uint8_t* copy = static_cast<uint8_t*>(DID_Alloc(size_t(params->dataLength), __FILE__, __LINE__));
        if (!copy) {
            IMG_Destroy(tile->image);
            tile->image = nullptr;
            return CVT_FAILED;
        }
        std::memcpy(copy, params->data, size_t(params->dataLength));
        tile->t6Data = copy;
        tile->t6Length = params->dataLength;
        return CVT_OK;
    }
    case 3:
    case 4:
        std::printf("[CVT_Tile2TileGeometry] compression 3 and 4 (group 3 fax) not supported\n");
        std::fflush(stdout);
        return CVT_FAILED;
    case 5: {
        RasterImage* image = nullptr;
        if (_CVT_CgmImageData2Image(&image, width, height, params->data, params->dataLength, params->rowPadding,
                                    params->precision, params->colourMode, cgmColours, colourScale,
                                    colourOffset) == CVT_OK &&
            _CVT_OwnPixels(&image) == CVT_OK)
            tile->image = image;
        return CVT_OK;   // a tile without an image is drawn as nothing
    }
    case 6:
        std::printf("[CVT_Tile2TileGeometry] compression 6 (run length) not supported\n");
        std::fflush(stdout);
        return CVT_FAILED;
    default:
        return CVT_FAILED;
    }
}

// The fields both tile writers share: mode, compression, padding and the data.
static void _CVT_TileData(const TileRecord* tile, int colourMode, int32_t* mode, int32_t* compression,
                          int32_t* padding, int32_t* length, uint8_t** data) {
    *mode = colourMode;
    *compression = tile->compressionType;
    *padding = tile->image ? int32_t(IMG_GetRowAlignment(tile->image)) : 0;
    if (tile->compressionType == 2) {
        *data = tile->t6Data;
        *length = tile->t6Length;
    } else if (tile->image) {
        *data = IMG_GetData(tile->image);
        *length = int32_t(uint64_t(IMG_GetHeight(tile->image)) * IMG_GetFullRowBytes(tile->image));
    } else {
        *data = nullptr;
        *length = 0;
    }
}

int CVT_TileGeometry2Tile(CgmTileParams* params, const TileRecord* tile, int colourMode) {
    if (!params || !tile) return CVT_FAILED;
    _CVT_TileData(tile, colourMode, &params->colourMode, &params->compression, &params->rowPadding,
                  &params->dataLength, &params->data);
    // A TILE's row padding is read back as a code (CVT_Tile2TileGeometry), so it is written as
    // one: written in bits, 16- and 32-bit rows came back as 8-bit rows. Uncoded cells whose
    // rows no code describes would be read back as other rows: refused.
    const int padding = tile->image ? _CVT_PaddingCode(IMG_GetRowAlignment(tile->image)) : 0;
    if (padding < 0 && tile->compressionType == 5) return CVT_FAILED;
    params->rowPadding = padding < 0 ? 0 : padding;
    params->precision = 0;
    params->sdr = nullptr;
    params->ownBuffer = 0;
    return CVT_OK;
}

int CVT_TileGeometry2BitonalTile(CgmBitonalTileParams* params, const TileRecord* tile, float colourScale,
                                 float colourOffset, const CgmColourTable* colourList, int colourMode) {
    if (!params || !tile) return CVT_FAILED;
    _CVT_TileData(tile, colourMode, &params->colourMode, &params->compression, &params->rowPadding,
                  &params->dataLength, &params->data);
    params->sdr = nullptr;
    const ColorEntry* entries[2] = {tile->background, tile->foreground};
    CgmColour* out[2] = {&params->background, &params->foreground};
    for (int k = 0; k < 2; ++k) {
        std::memset(out[k], 0, sizeof *out[k]);
        const ColorEntry* e = entries[k];
        if (colourMode == 1) {
            out[k]->direct = 1;
            out[k]->red = e ? _CVT_Component(e->red, colourScale, colourOffset) : 0;
            out[k]->green = e ? _CVT_Component(e->green, colourScale, colourOffset) : 0;
            out[k]->blue = e ? _CVT_Component(e->blue, colourScale, colourOffset) : 0;
        } else {
            out[k]->direct = 0;
            out[k]->index = CVT_FindRGBIndex(colourList, e);
        }
    }
    return CVT_OK;
}
