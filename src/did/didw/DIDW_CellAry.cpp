// Tile arrays, one tile per call: the tile's image is converted once into the device's form,
// scaled to the tile's device size only when that size or position changed since the last
// drawing, and its visible part drawn as an image. Both results stay in the tile record, the
// corners they were made for in the tile's cell data.
#include "did/didw/DIDW_Driver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"
#include "image/IMG_Convert.h"
#include "image/IMG_Morph.h"
#include "image/IMG_Scale.h"
#include "image/IMG_Simplify.h"

// The tile record whose image field the drawing layer lends the driver.
static TileRecord* _DIDW_Tile(RasterImage** imageField)
{
    return reinterpret_cast<TileRecord*>(reinterpret_cast<char*>(imageField) - offsetof(TileRecord, image));
}

int DIDW_ConvertImageForDevice(DidDevice* device, RasterImage** out, RasterImage* image)
{
    if (out) *out = nullptr;
    if (!device || !out || !image) return DID_FAIL;
    if (IMG_GetBitsPerPixel(image) == 1 && DIDW_CanDrawImageClass(device, 1) == DID_OK) {
        *out = image;
        return DID_OK;
    }
    ConvertOptions options{};
    options.flags = IMG_CONV_METHOD;
    options.method = IMG_METHOD_DIFFUSION;
    const ImageFormat* target = nullptr;
    if (device->depth == 1) {
        options.flags |= IMG_CONV_BIT_ORDER;
        options.bitOrder = device->bitonalOption ? 1 : 0;
        target = &IMG_FormatBitonal;
    } else if (device->depth == 8) {
        DidwDriverRecord* record = DIDW_Record(device);
        options.flags |= IMG_CONV_COLORMAP | IMG_CONV_REMAP;
        options.colorMap = record ? record->colorMap : device->deviceColorMap;
        options.remap = 1;
        target = &IMG_FormatMapped;
    } else {
        return DID_FAIL;
    }
    return IMG_Convert(image, &options, target, out) == 0 && *out ? DID_OK : DID_FAIL;
}

// The foreground of a bitonal tile as the DC's text colour (the override colour while it is on).
static void _DIDW_TileForeground(DidDevice* device, DidwDriverRecord* record, const ColorEntry* foreground)
{
    const ColorEntry black{nullptr, 0, 0, 0};
    ColorEntry colour = foreground ? *foreground : black;
    if (device->colorOverride)
        colour = ColorEntry{nullptr, device->overrideColor[0], device->overrideColor[1], device->overrideColor[2]};
    COLORREF value = 0;
    if (DIDW_ColorRef(device, &colour, &value) == DID_OK && record->currentDC) SetTextColor(record->currentDC, value);
}

// Destroys a derived image of a tile unless it is the tile's own image.
static void _DIDW_DropImage(RasterImage* derived, const RasterImage* own)
{
    if (derived && derived != own) IMG_Destroy(derived);
}

int DIDW_ConvertTile(DidDevice* device, DidwDriverRecord* record, RasterImage* image, ColorEntry* foreground,
                     void** cellData, RasterImage** imageFields)
{
    if (!device || !record || !cellData || !imageFields) return DID_FAIL;
    void* made = nullptr;
    if (!*cellData) {
        made = DID_Alloc(sizeof(DidwCellData), "DIDW_CellAry", __LINE__);
        if (!made) return DID_Fail(DID_ERR_NO_MEMORY);
    }
    if (!image) {
        DID_Free(made, "DIDW_CellAry", __LINE__);
        return DID_FAIL;
    }
    TileRecord* tile = _DIDW_Tile(imageFields);
    if (IMG_GetFormatType(image) == IMG_TYPE_BITONAL) {
        // Zero bits take the driver's background; the window is not repainted for it.
        _DIDW_TileForeground(device, record, foreground);
        if (record->currentDC) SetBkColor(record->currentDC, record->background);
    }
    RasterImage* oldDevice = tile->deviceImage;
    RasterImage* oldScaled = tile->scaledImage;
    tile->deviceImage = nullptr;
    tile->scaledImage = nullptr;
    _DIDW_DropImage(oldDevice, image);
    if (oldScaled != oldDevice) _DIDW_DropImage(oldScaled, image);
    RasterImage* converted = nullptr;
    if (DIDW_ConvertImageForDevice(device, &converted, image) != DID_OK) {
        DID_Free(made, "DIDW_CellAry", __LINE__);
        return DID_FAIL;
    }
    tile->deviceImage = converted;
    if (made) *cellData = made;
    return DID_OK;
}

// The enhanced form of an image for one drawing, or null when it cannot be made.
static RasterImage* _DIDW_Enhance(DidDevice* device, RasterImage* source)
{
    RasterImage* result = nullptr;
    if (IMG_GetBitsPerPixel(source) <= 1) {
        ConvertOptions invert{};
        invert.flags = IMG_CONV_COMPLEMENT;
        RasterImage* grey = nullptr;
        if (IMG_Convert(source, &invert, &IMG_FormatGrey, &grey) != 0 || !grey) return nullptr;
        ConvertOptions open{};
        open.flags = IMG_CONV_COMPLEMENT;
        IMG_Open(grey, 5, &open, &result);
        IMG_Destroy(grey);
        DidwDriverRecord* record = DIDW_Record(device);
        // A grey image is drawn through a grey ramp on a true-colour display; on a palette
        // device its pixels must become palette indexes: each grey goes to the device colour
        // map's index of that grey and through the map's remap table.
        if (result && device->depth == 8 && record && record->colorMap && !record->directColor &&
            record->colorMap->remap.size() == CMAP_GetEntryCount(record->colorMap)) {
            for (uint32_t y = 0; y < IMG_GetHeight(result); ++y) {
                uint8_t* row = IMG_GetPixelAddress(result, 0, int32_t(y), nullptr, nullptr, nullptr);
                for (uint32_t x = 0; row && x < IMG_GetWidth(result); ++x)
                    row[x] = record->colorMap->remap[CMAP_NearestIndex(record->colorMap, row[x], row[x], row[x])];
            }
        }
        return result;
    }
    ConvertOptions none{};
    IMG_SimplifyColors(source, &none, 3, &result);
    return result;
}

int DIDW_DrawTileArray(DidDevice* device, RasterImage* image, float x1f, float y1f, float x2f, float y2f,
                       void** cellDataSlot, RasterImage** imageFields, ColorEntry* foreground, int /*word1*/,
                       int /*word2*/, int /*word3*/)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (!cellDataSlot || !imageFields || !image) return DID_FAIL;
    if (!record->colorMapLoaded && DIDW_LoadColorMap(device) != DID_OK) return DID_FAIL;
    auto whole = [](float v) { return std::isfinite(v) ? double(std::trunc(std::clamp(v, -1e8f, 1e8f))) : 0.0; };
    double x1 = whole(x1f), y1 = whole(y1f), x2 = whole(x2f), y2 = whole(y2f);
    const bool mirrorX = x2 < x1, mirrorY = y2 < y1;
    if (mirrorX) std::swap(x1, x2);
    if (mirrorY) std::swap(y1, y2);
    const double w = std::fabs(x2 - x1 + 1), h = std::fabs(y2 - y1 + 1);
    TileRecord* tile = _DIDW_Tile(imageFields);
    if (!*cellDataSlot || !tile->deviceImage) {
        if (DIDW_ConvertTile(device, record, image, foreground, cellDataSlot, imageFields) != DID_OK) return DID_FAIL;
    }
    if (IMG_GetFormatType(tile->deviceImage) == IMG_TYPE_BITONAL) _DIDW_TileForeground(device, record, foreground);
    auto* cell = static_cast<DidwCellData*>(*cellDataSlot);
    const bool enhance = (device->imageFlags & 1u) != 0;
    const double areaW = device->deviceWidth, areaH = device->deviceHeight;
    const bool same = std::fabs(cell->corners[0] - x1) < 1e-6 && std::fabs(cell->corners[1] - y1) < 1e-6 &&
                      std::fabs(cell->corners[2] - x2) < 1e-6 && std::fabs(cell->corners[3] - y2) < 1e-6;
    if (!(tile->scaledImage && same && !enhance)) {
        if (x2 < 0 || x1 > areaW || y2 < 0 || y1 > areaH) return DID_OK;
        const double vx1 = std::max(x1, 0.0), vy1 = std::max(y1, 0.0);
        const double vx2 = std::min(x2, areaW), vy2 = std::min(y2, areaH);
        RasterImage* source = enhance ? image : tile->deviceImage;
        const double iw = IMG_GetWidth(source), ih = IMG_GetHeight(source);
        if (iw <= 0 || ih <= 0) return DID_FAIL;
        double sx = w / iw, sy = h / ih;
        RasterImage* scaled = source;
        tile->scaledX = tile->scaledY = 0;
        if (std::fabs(sx - 1) >= 1e-6 || std::fabs(sy - 1) >= 1e-6 || mirrorX || mirrorY) {
            if (mirrorX) sx = -sx;
            if (mirrorY) sy = -sy;
            // The visible part in source pixels, in proportion to the whole tile so that the
            // part lines up with the pixels of the tile that are cut off; a mirrored axis
            // shows the source from its far end.
            auto range = [](double v1, double v2, double start, double end, double size, double pixels,
                            bool mirrored, float* from, float* length) {
                const double a = mirrored ? end - v2 : v1 - start, b = mirrored ? end - v1 : v2 - start;
                *from = float(a * pixels / size);
                *length = float((b + 1) * pixels / size - a * pixels / size);
            };
            ScaleOptions options{};
            options.flags = IMG_SCALE_BLANK | IMG_SCALE_MODE | IMG_SCALE_REGION;
            options.mode = IMG_GetBitsPerPixel(source) == 1 ? 1 : 0;
            range(vx1, vx2, x1, x2, w, iw, mirrorX, &options.regionX, &options.regionWidth);
            range(vy1, vy2, y1, y2, h, ih, mirrorY, &options.regionY, &options.regionHeight);
            scaled = nullptr;
            if (IMG_Scale(source, float(sx), float(sy), &options, &scaled) != 0 || !scaled) return DID_FAIL;
            tile->scaledX = DIDW_Round(options.regionX);
            tile->scaledY = DIDW_Round(options.regionY);
        }
        if (tile->scaledImage && tile->scaledImage != tile->deviceImage && tile->scaledImage != tile->image &&
            tile->scaledImage != scaled)
            IMG_Destroy(tile->scaledImage);
        tile->scaledImage = scaled;
        cell->corners[0] = float(x1);
        cell->corners[1] = float(y1);
        cell->corners[2] = float(x2);
        cell->corners[3] = float(y2);
        cell->visible[0] = int32_t(vx1);
        cell->visible[1] = int32_t(vy1);
        cell->visible[2] = int32_t(vx2);
        cell->visible[3] = int32_t(vy2);
    }
    RasterImage* drawn = tile->scaledImage;
    RasterImage* enhanced = enhance ? _DIDW_Enhance(device, drawn) : nullptr;
    if (enhanced) drawn = enhanced;
    // The clip box: one clip rectangle is applied here; a clip region of several was given to the DC.
    double cx1 = 0, cy1 = 0, cx2 = areaW, cy2 = areaH;
    int clipCount = 0;
    const DidRect* clips = DID_ActiveClips(device, &clipCount);
    if (clipCount < 2 && clips && clipCount >= 1) {
        const POINT a = DIDW_ToDevice(device, clips[0].x1, clips[0].y1);
        const POINT b = DIDW_ToDevice(device, clips[0].x2, clips[0].y2);
        cx1 = std::max<double>(std::min(a.x, b.x), 0);
        cy1 = std::max<double>(std::min(a.y, b.y), 0);
        cx2 = std::min<double>(std::max(a.x, b.x), areaW);
        cy2 = std::min<double>(std::max(a.y, b.y), areaH);
    }
    const double px1 = std::max(x1, cx1), py1 = std::max(y1, cy1), px2 = std::min(x2, cx2), py2 = std::min(y2, cy2);
    int answer = DID_OK;
    if (px1 <= px2 && py1 <= py2) {
        const int destX = DIDW_Round(px1), destY = DIDW_Round(py1);
        const int width = std::min<int>(int(px2 - px1) + 1, int(IMG_GetWidth(drawn)));
        const int height = std::min<int>(int(py2 - py1) + 1, int(IMG_GetHeight(drawn)));
        answer = DIDW_DrawImage(device, drawn, nullptr, destX - cell->visible[0], destY - cell->visible[1], width,
                                height, destX, destY);
    }
    if (enhanced) IMG_Destroy(enhanced);
    return answer;
}
