// The raster side of the driver: images of the image engine drawn as device-independent bitmaps,
// and device pixels read back into an image.
//
// Colours of the bitmaps: on a palette device the colour table holds palette indexes; on a
// true-colour device it holds the colours themselves, from the colour map the pixels index (the
// image's own map, else the device colour map). A one-bit image draws its set bits in the
// foreground colour and its clear bits in the driver's background colour.
#include "did/didw/DIDW_Driver.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "did/draw/DID_ImagePrimitive.h"
#include "foundation/ERR_Error.h"
#include "image/IMG_Convert.h"
#include "platform/user/USR_Window.h"

// Copies the rows into a new buffer where each starts on a four-byte boundary, as
// device-independent bitmaps require. The source must hold rowBytes readable bytes at every
// multiple of stride. An empty result means that memory failed, or that there was nothing to copy
// because the height or row size was zero, so a caller may read it as failure only after ruling
// out an empty image.
std::vector<uint8_t> DIDW_PadRows(const uint8_t* data, uint32_t stride, uint32_t rowBytes, uint32_t height)
{
    std::vector<uint8_t> rows;
    // Rounds up to a multiple of four: 30 bytes become 33, and clearing the low two bits gives 32.
    const size_t padded = (size_t(rowBytes) + 3) & ~size_t(3);
    try {
        // The zero fill gives the padding bytes at the end of each row a fixed value, since the
        // copy below writes only rowBytes of each.
        rows.assign(padded * height, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (uint32_t y = 0; y < height; ++y) std::memcpy(&rows[padded * y], data + size_t(stride) * y, rowBytes);
    return rows;
}

// The bits of a byte in the opposite order.
static uint8_t _DIDW_Reverse(uint8_t b)
{
    // Swaps halves, then pairs, then neighbouring bits. For 0x01 the three steps give 0x10, 0x40
    // and 0x80.
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Each class is accepted because DIDW_DrawImage itself converts images deeper than the driver's
// limit before drawing them.
int DIDW_CanDrawImageClass(DidDevice* /*device*/, int /*imageClass*/) { return DID_OK; }

// The colour of a COLORREF as a colour-table entry.
static RGBQUAD _DIDW_Quad(COLORREF c)
{
    // RGBQUAD stores blue first, and the top byte of the COLORREF is dropped because the reserved
    // member must be zero.
    return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
}

namespace {
// A BITMAPINFO with room for a 256-entry colour table.
struct DidwBitmapInfo {
    // The header must stay first with the table directly behind it, since DIDW_DrawImage passes
    // this record to GDI as a BITMAPINFO.
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};
}  // namespace

// Fills the colour table; answers the DIB colour use.
static UINT _DIDW_ColourTable(DidDevice* device, const RasterImage* image, bool paletteSelected, COLORREF foreground,
                              DidwBitmapInfo& info)
{
    DidwDriverRecord* record = DIDW_Record(device);
    const uint32_t bits = IMG_GetBitsPerPixel(image);
    const uint32_t type = IMG_GetFormatType(image);
    ColorMap* map = IMG_GetColorMap(image);
    if (paletteSelected) {
        // With DIB_PAL_COLORS, GDI reads the table as 16-bit palette indexes instead of RGBQUAD
        // entries, so the same room is filled as WORDs. 256 of them take half of it.
        auto* indexes = reinterpret_cast<WORD*>(info.colours);
        void* handle = nullptr;
        DIDW_GetPalette(device, &handle);
        const auto palette = static_cast<HPALETTE>(handle);
        if (bits == 1) {
            // The mask removes the top byte of the COLORREF, which GDI would otherwise read as a
            // marker for a palette-relative colour.
            indexes[0] = WORD(GetNearestPaletteIndex(palette, record->background & 0xFFFFFFu));
            indexes[1] = WORD(GetNearestPaletteIndex(palette, foreground & 0xFFFFFFu));
            info.header.biClrUsed = 2;
        } else {
            const uint32_t n = std::min<uint32_t>(map ? CMAP_GetEntryCount(map) : 256, 256);
            // Pixel values of a mapped image already are palette indexes, so entry i simply names
            // palette entry i.
            for (uint32_t i = 0; i < n; ++i) indexes[i] = WORD(i);
            info.header.biClrUsed = n;
        }
        return DIB_PAL_COLORS;
    }
    if (bits == 1) {
        info.colours[0] = _DIDW_Quad(record->background);
        info.colours[1] = _DIDW_Quad(foreground);
        info.header.biClrUsed = 2;
    } else if (bits == 8) {
        // A mapped image without its own map takes the device colour map. Grey images need none,
        // as their pixel value is the intensity.
        if (type != IMG_TYPE_GREY && !map) map = record->colorMap;
        // The table has room for 256 entries, so a map of 300 is cut to 256 and one of 16 fills
        // 16.
        const uint32_t n = type == IMG_TYPE_GREY || !map ? 256 : std::min<uint32_t>(CMAP_GetEntryCount(map), 256);
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t rgb[3] = {uint8_t(i), uint8_t(i), uint8_t(i)};
            // The grey ramp set above remains for grey images and when there is no map at all;
            // otherwise the map's colour replaces it.
            if (type != IMG_TYPE_GREY && map) CMAP_EntryColor(map, i, false, rgb);
            info.colours[i] = RGBQUAD{rgb[2], rgb[1], rgb[0], 0};
        }
        info.header.biClrUsed = n;
    }
    // A 24-bit image gets here with an empty table and biClrUsed still zero, because its pixels
    // carry their own colours.
    return DIB_RGB_COLORS;
}

int DIDW_DrawImage(DidDevice* device, RasterImage* image, void* optionsWord, int srcX, int srcY, int width,
                   int height, int destX, int destY)
{
    // A missing driver record is an error, but a missing image or DC, a failed colour map load or
    // a failed conversion answers DID_OK with nothing drawn. DID_OK is therefore no proof that
    // pixels reached the device.
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (!image || !record->currentDC) return DID_OK;
    // The map must be loaded before the conversion and the colour table below, which both read
    // record->colorMap.
    if (!record->colorMapLoaded && DIDW_LoadColorMap(device) != DID_OK) return DID_OK;
    DidImageOptions options{};
    // optionsWord must point at a complete DidImageOptions. A null leaves all options zero, so the
    // DC's text colour serves as foreground.
    if (optionsWord) std::memcpy(&options, optionsWord, sizeof(options));
    COLORREF foreground = GetTextColor(record->currentDC);
    if (options.convert.flags & DID_IMAGE_FOREGROUND) {
        const ColorEntry fg{nullptr, options.foreground[0], options.foreground[1], options.foreground[2]};
        DIDW_ColorRef(device, &fg, &foreground);
    }
    // GetTextColor answers CLR_INVALID when it fails; black is used then.
    if (foreground == CLR_INVALID) foreground = 0;
    // Deeper images are converted to the device form first.
    std::unique_ptr<RasterImage, void (*)(RasterImage*)> converted(nullptr, IMG_Destroy);
    if (int32_t(IMG_GetBitsPerPixel(image)) > record->imageDepthLimit) {
        ConvertOptions convert = options.convert;
        // The foreground flag is consumed above, so it is cleared from the flags handed to the
        // image engine.
        convert.flags &= ~DID_IMAGE_FOREGROUND;
        const ImageFormat* target = &IMG_FormatRgb;
        if (record->imageDepthLimit == 1) {
            target = &IMG_FormatBitonal;
        } else if (record->imageDepthLimit == 8) {
            target = &IMG_FormatMapped;
            // The result must use the device colour map, so that its pixel values match the table
            // built from that map or the palette.
            convert.flags |= IMG_CONV_REMAP | IMG_CONV_COLORMAP;
            convert.remap = 1;
            convert.colorMap = record->colorMap;
        }
        RasterImage* out = nullptr;
        if (IMG_Convert(image, &convert, target, &out) != 0 || !out) return DID_OK;
        converted.reset(out);
        // From here image may point at the converted copy, which the smart pointer frees on every
        // return; the caller's image is left alone.
        image = out;
    }
    void* palette = nullptr;
    const bool paletteSelected = DIDW_GetPalette(device, &palette) == DID_OK;
    if (paletteSelected) {
        SelectPalette(record->currentDC, static_cast<HPALETTE>(palette), FALSE);
        // Forgetting the earlier mapping makes RealizePalette map the logical palette to the
        // system palette afresh, so the two calls must keep this order.
        UnrealizeObject(static_cast<HPALETTE>(palette));
        RealizePalette(record->currentDC);
    }
    const uint32_t bits = IMG_GetBitsPerPixel(image);
    const uint32_t imageWidth = IMG_GetWidth(image), imageHeight = IMG_GetHeight(image);
    const uint32_t rowBytes = IMG_GetFullRowBytes(image);
    const uint8_t* data = IMG_GetData(image);
    if (!data || imageWidth == 0 || imageHeight == 0) return DID_OK;
    std::vector<uint8_t> padded;
    // Bits per row rounded up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31)
    // / 32 is 8, and 8 words are 32 bytes.
    const uint32_t dibRow = (uint32_t(imageWidth * bits + 31) / 32) * 4;
    if (bits == 24) {
        // The engine keeps red, green, blue; device-independent bitmaps hold blue first.
        padded = DIDW_PadRows(data, IMG_GetStride(image), std::min(rowBytes, dibRow), imageHeight);
        // Width and height are known to be nonzero here, so an empty buffer can only mean that
        // memory failed.
        if (padded.empty()) return DID_FAIL;
        for (uint32_t y = 0; y < imageHeight; ++y)
            for (uint32_t x = 0; x < imageWidth; ++x) std::swap(padded[size_t(dibRow) * y + 3 * x], padded[size_t(dibRow) * y + 3 * x + 2]);
        data = padded.data();
    } else if (rowBytes % 4 != 0 || IMG_GetStride(image) != rowBytes ||
               (bits == 1 && IMG_GetBitOrder(image) == IMG_LSB_FIRST)) {
        padded = DIDW_PadRows(data, IMG_GetStride(image), std::min(rowBytes, dibRow), imageHeight);
        if (padded.empty()) return DID_FAIL;
        // Bitmap rows hold their leftmost pixel in the most significant bit.
        if (bits == 1 && IMG_GetBitOrder(image) == IMG_LSB_FIRST)
            for (uint8_t& byte : padded) byte = _DIDW_Reverse(byte);
        // The pixels now lie in padded, which has to live until SetDIBitsToDevice has read them.
        data = padded.data();
    }
    DidwBitmapInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = LONG(imageWidth);
    // A negative height marks a top-down bitmap, whose first row in memory is the top one.
    info.header.biHeight = -LONG(imageHeight);
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bits == 1 ? 1 : bits == 24 ? 24 : 8);
    info.header.biCompression = BI_RGB;
    const UINT use = _DIDW_ColourTable(device, image, paletteSelected, foreground, info);
    // The sizes are unsigned, so a negative width such as -1 would turn into 4294967295; it is
    // raised to zero instead.
    SetDIBitsToDevice(record->currentDC, destX, destY, DWORD(std::max(width, 0)), DWORD(std::max(height, 0)), srcX,
                      srcY, 0, imageHeight, data, reinterpret_cast<const BITMAPINFO*>(&info), use);
    return DID_OK;
}

// The drawable size of the driver's target: its window's client area, else the DC's surface.
static void _DIDW_ReadableSize(DidwDriverRecord* record, int* width, int* height)
{
    RECT client{};
    if (record->window && GetClientRect(record->window, &client)) {
        *width = client.right - client.left;
        *height = client.bottom - client.top;
        return;
    }
    *width = GetDeviceCaps(record->currentDC, HORZRES);
    *height = GetDeviceCaps(record->currentDC, VERTRES);
}

int DIDW_ReadPixels(DidDevice* device, const DidRect* worldRect, int /*word*/, RasterImage** imageOut)
{
    // Cleared first, so that every failure below leaves the caller with a null image.
    if (imageOut) *imageOut = nullptr;
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (!worldRect || !imageOut || !record->currentDC) return DID_FAIL;
    const int kind = device->targetKind;
    if (kind != 0 && kind != 1 && kind != 3 && kind != 5) return DID_FAIL;
    const POINT a = DIDW_ToDevice(device, worldRect->x1, worldRect->y1);
    const POINT b = DIDW_ToDevice(device, worldRect->x2, worldRect->y2);
    // The mapping may flip an axis, so the corners are sorted after it rather than before.
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    // Both corners belong to the rectangle: from 10 to 19 are 10 pixels. The 64-bit type keeps the
    // difference of two distant corners from overflowing.
    int64_t width = int64_t(std::max(a.x, b.x)) - left + 1, height = int64_t(std::max(a.y, b.y)) - top + 1;
    int areaWidth = 0, areaHeight = 0;
    _DIDW_ReadableSize(record, &areaWidth, &areaHeight);
    // With an area 800 wide and left at 790, at most 10 columns remain. A rectangle starting
    // beyond the edge gives zero or less and fails below.
    width = std::min<int64_t>(width, int64_t(areaWidth) - left);
    height = std::min<int64_t>(height, int64_t(areaHeight) - top);
    if (width <= 0 || height <= 0) return DID_FAIL;
    RasterImage* image = nullptr;
    const AttrPair allocate{IMG_ATTR_ALLOCATE, 1};
    if (IMG_Create(&image, &IMG_FormatRgb, uint32_t(width), uint32_t(height), &allocate, 1) != 0 || !image)
        return DID_FAIL;
    uint8_t* row = IMG_GetData(image);
    const uint32_t stride = IMG_GetStride(image);
    // Rows advance by the stride, which may exceed three bytes per pixel.
    for (int y = 0; y < height; ++y, row += stride) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = GetPixel(record->currentDC, left + x, top + y);
            if (c == CLR_INVALID) {
                SetPixel(record->currentDC, left + x, top + y, 0);
                c = GetPixel(record->currentDC, left + x, top + y);
                // CLR_INVALID has all bits set and would be stored as white, so a pixel that stays
                // unreadable becomes black.
                if (c == CLR_INVALID) c = 0;
            }
            row[3 * x] = GetRValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetBValue(c);
        }
    }
    *imageOut = image;
    // The image now belongs to the caller, who has to destroy it.
    return DID_OK;
}
