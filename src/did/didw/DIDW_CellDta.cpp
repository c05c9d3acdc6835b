// Cells one by one (a cell array or pattern that is not an axis-aligned rectangle is drawn as one
// parallelogram per cell), and the copy and release of the cell data that tiles keep.
#include "did/didw/DIDW_Driver.h"

#include <cmath>
#include <cstring>

#include "foundation/ERR_Error.h"

int DIDW_FreeCellData(DidDevice* /*device*/, void* cellData)
{
    // Tiles free their cell data after their device may be gone: the device is not read.
    if (cellData) DID_Free(cellData, "DIDW_CellDta", __LINE__);
    return DID_OK;
}

int DIDW_CopyCellData(DidDevice* /*device*/, void* cellData, void** copyOut)
{
    if (copyOut) *copyOut = nullptr;
    if (!cellData) return DID_OK;
    void* copy = DID_Alloc(sizeof(DidwCellData), "DIDW_CellDta", __LINE__);
    if (!copy) return DID_Fail(DID_ERR_NO_MEMORY);
    std::memcpy(copy, cellData, sizeof(DidwCellData));
    if (copyOut) *copyOut = copy;
    return DID_OK;
}

// A pen of width 1 and a solid brush of one colour, selected while cells of that colour are drawn.
class DidwCellPaint {
public:
    explicit DidwCellPaint(HDC dc) : dc_(dc) {}
    ~DidwCellPaint() { drop(); }
    DidwCellPaint(const DidwCellPaint&) = delete;
    DidwCellPaint& operator=(const DidwCellPaint&) = delete;

    // Selects the colour's pen and brush; false when they cannot be made.
    bool use(DidwDriverRecord* record, COLORREF colour)
    {
        if (pen_ && colour == colour_) return true;
        drop();
        const LOGBRUSH brush{BS_SOLID, colour, 0};
        pen_ = ExtCreatePen(PS_GEOMETRIC | record->endCaps[0] | record->joins[0], 1, &brush, 0, nullptr);
        if (!pen_) pen_ = CreatePen(PS_SOLID, 1, colour);
        brush_ = CreateSolidBrush(colour);
        if (!pen_ || !brush_) {
            drop();
            return false;
        }
        oldPen_ = SelectObject(dc_, pen_);
        oldBrush_ = SelectObject(dc_, brush_);
        colour_ = colour;
        return true;
    }

private:
    void drop()
    {
        if (oldPen_) SelectObject(dc_, oldPen_);
        if (oldBrush_) SelectObject(dc_, oldBrush_);
        oldPen_ = oldBrush_ = nullptr;
        DIDW_DeletePenBrush(0, pen_, brush_);
        pen_ = nullptr;
        brush_ = nullptr;
    }

    HDC dc_;
    HPEN pen_ = nullptr;
    HBRUSH brush_ = nullptr;
    HGDIOBJ oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
    COLORREF colour_ = 0;
};

static COLORREF _DIDW_Ref(DidDevice* device, int red, int green, int blue)
{
    const ColorEntry entry{nullptr, red, green, blue};
    COLORREF value = 0;
    DIDW_ColorRef(device, &entry, &value);
    return value;
}

int DIDW_FillCells(DidDevice* device, RasterImage* image, float originX, float originY, const float* columnX,
                   const float* columnY, const float* rowX, const float* rowY, int red, int green, int blue,
                   int twoColour)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (!record->currentDC || !image || !columnX || !columnY || !rowX || !rowY) return DID_FAIL;
    const uint32_t bits = IMG_GetBitsPerPixel(image);
    if (bits != 1 && bits != 8 && bits != 24) return DID_FAIL;
    const uint32_t width = IMG_GetWidth(image), height = IMG_GetHeight(image);
    ColorMap* map = nullptr;
    if (bits == 8) {
        AttrPair pair{IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(&map)};
        IMG_GetAttributes(image, &pair, 1);
    }
    // Set cells of a one-bit image take the given colour (else black ink), clear cells the
    // background, so that a bitonal cell array draws its first colour where its bits are set.
    const COLORREF given = twoColour ? _DIDW_Ref(device, red, green, blue) : _DIDW_Ref(device, 0, 0, 0);
    COLORREF mapZero = record->background;
    if (map && twoColour) {
        uint8_t rgb[3] = {0, 0, 0};
        CMAP_EntryColor(map, 0, false, rgb);
        mapZero = _DIDW_Ref(device, rgb[0], rgb[1], rgb[2]);
    }
    DidwCellPaint paint(record->currentDC);
    bool drew = false;
    double rowCornerX = std::trunc(originX), rowCornerY = std::trunc(originY);
    for (uint32_t y = 0; y < height; ++y) {
        double px = rowCornerX, py = rowCornerY;
        const int rx = static_cast<int>(rowX[y]), ry = static_cast<int>(rowY[y]);
        PixelCursor cursor{};
        IMG_InitCursor(&cursor, image, 0, y);
        for (uint32_t x = 0; x < width; ++x, IMG_StepRight(&cursor)) {
            const uint32_t value = IMG_CursorGet(&cursor);
            COLORREF colour = 0;
            if (bits == 1) {
                colour = value ? given : record->background;
            } else if (bits == 8 && map && twoColour) {
                colour = value == 0 ? mapZero : given;
            } else if (bits == 8) {
                uint8_t rgb[3] = {uint8_t(value), uint8_t(value), uint8_t(value)};
                if (map) CMAP_EntryColor(map, value, false, rgb);
                colour = _DIDW_Ref(device, rgb[0], rgb[1], rgb[2]);
            } else {
                colour = _DIDW_Ref(device, int(value >> 16) & 255, int(value >> 8) & 255, int(value) & 255);
            }
            if (!paint.use(record, colour)) return DID_FAIL;
            const int sx = static_cast<int>(columnX[x]), sy = static_cast<int>(columnY[x]);
            const int ix = static_cast<int>(px), iy = static_cast<int>(py);
            const POINT cell[4] = {{ix, iy}, {ix + sx, iy + sy}, {ix + sx + rx, iy + sy + ry}, {ix + rx, iy + ry}};
            Polygon(record->currentDC, cell, 4);
            drew = true;
            px += sx;
            py += sy;
        }
        rowCornerX += rx;
        rowCornerY += ry;
    }
    return drew ? DID_OK : DID_FAIL;
}
