// What the next primitives look like and where they go: pens, brushes and hatches in the current
// DC, the drawing mode, the background colour, the drawing target and the clip region. The pen
// and brush selected in the current DC always belong to the driver: each new one replaces and
// deletes the one before.
#include "did/didw/DIDW_Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "did/didw/DIDW_State.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"
#include "platform/kernel/KRN_System.h"
#include "platform/user/USR_Window.h"

// The hatch table: style and the eight rows of its bitmap (most significant bit leftmost).
static const struct {
    // Passed to CreateHatchBrush as it stands, except 7, which makes _DIDW_FillBrush use the
    // bitmap as a pattern brush.
    int style;
    uint8_t rows[8];
} _DIDW_HatchRows[DIDW_HATCH_COUNT] = {
    {HS_HORIZONTAL, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {HS_VERTICAL, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HS_BDIAGONAL, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {HS_FDIAGONAL, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    {HS_CROSS, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HS_DIAGCROSS, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
    {7, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
};

// Dash patterns by line type 2 to 5, and the standard style of each.
static const struct {
    DWORD count;
    DWORD pattern[6];
    DWORD standard;
} _DIDW_Dashes[4] = {
    {2, {5, 2}, PS_DASH},
    {2, {1, 2}, PS_DOT},
    {4, {30, 2, 5, 2}, PS_DASHDOT},
    {6, {30, 2, 5, 2, 5, 2}, PS_DASHDOTDOT},
};

// The SetROP2 code of each drawing mode 0 to 15.
static const int _DIDW_Rop2[16] = {R2_BLACK,       R2_MASKPEN,    R2_MASKPENNOT,  R2_COPYPEN,
                                   R2_MASKNOTPEN,  R2_NOP,        R2_XORPEN,      R2_MERGEPEN,
                                   R2_NOTMERGEPEN, R2_NOTXORPEN,  R2_NOT,         R2_MERGEPENNOT,
                                   R2_NOTCOPYPEN,  R2_MERGENOTPEN, R2_NOTMASKPEN, R2_WHITE};

// Decides once whether dashed edges may use PS_USERSTYLE pens. On NT 3.51 the stored style is 0,
// which sends _DIDW_EdgePen to the standard dash styles; a failed version query counts as a later
// system.
static void _DIDW_FixDashStyle()
{
    if (_DIDW_State().dashStyleKnown) return;
    _DIDW_State().dashStyleKnown = true;
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    const bool nt351 = GetVersionExA(&info) && info.dwPlatformId == 2 && info.dwMajorVersion == 3 &&
                       info.dwMinorVersion == 51;
    _DIDW_State().dashStyle = nt351 ? 0 : PS_USERSTYLE;
}

int DIDW_DeletePenBrush(int /*ignored*/, HPEN pen, HBRUSH brush)
{
    bool ok = true;
    if (pen) ok = DeleteObject(pen) && ok;
    // The call stands before the && so that the brush is still deleted when deleting the pen has
    // failed.
    if (brush) ok = DeleteObject(brush) && ok;
    return ok ? DID_OK : DID_FAIL;
}

// Swaps the pen and brush for stock ones before deleting them, because GDI does not delete a pen
// or brush that is selected in a DC. On a second call the stock objects come back, and deleting
// those has no effect.
void DIDW_ClearDCObjects(HDC dc)
{
    if (!dc) return;
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    const HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (pen) DeleteObject(pen);
    if (brush) DeleteObject(brush);
}

// Selects a new pen and brush (either may be null: kept) and deletes the ones they replace.
static void _DIDW_Replace(HDC dc, HPEN pen, HBRUSH brush)
{
    if (pen) {
        // The new object is selected first, since the old one can be deleted only when it has left
        // the DC. Selecting the object already there must not delete it.
        const HGDIOBJ old = SelectObject(dc, pen);
        if (old && old != pen) DeleteObject(old);
    }
    if (brush) {
        const HGDIOBJ old = SelectObject(dc, brush);
        if (old && old != brush) DeleteObject(old);
    }
}

// A one-pixel pen: geometric with flat ends and bevel joins, else the plain cosmetic pen.
static HPEN _DIDW_ThinPen(COLORREF colour)
{
    const LOGBRUSH brush{BS_SOLID, colour, 0};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_JOIN_BEVEL | PS_ENDCAP_FLAT, 0, &brush, 0, nullptr);
    if (!pen) pen = CreatePen(PS_SOLID, 0, colour);
    return pen;
}

// Picks the colour really drawn: black on the mask target, else the device's override colour, else
// the caller's. With none of these it fails without writing the output, so callers preset a
// default there, as DIDW_SetPenColor does.
int DIDW_OverrideColor(DidDevice* device, const ColorEntry* colour, COLORREF* out)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    ColorEntry chosen{};
    if (device->targetKind == DID_TARGET_PIXMAP_WHITE) {
        chosen = ColorEntry{nullptr, 0, 0, 0};  // the mask target: everything is drawn black
    } else if (device->colorOverride == 1) {
        chosen = ColorEntry{nullptr, device->overrideColor[0], device->overrideColor[1], device->overrideColor[2]};
    } else if (colour) {
        chosen = *colour;
    } else {
        return DID_FAIL;
    }
    return DIDW_ColorRef(device, &chosen, out);
}

// Selects the null brush together with the pen, so that closed shapes drawn next are outlines. The
// record must exist, which both callers check first.
static int _DIDW_SetPen(DidDevice* device, COLORREF colour)
{
    DidwDriverRecord* record = DIDW_Record(device);
    if (!record->currentDC) return DID_FAIL;
    const HPEN pen = _DIDW_ThinPen(colour);
    if (!pen) return DID_FAIL;
    _DIDW_Replace(record->currentDC, pen, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    record->penSet = 1;
    return DID_OK;
}

// Uses the colour as given, without the mask and override rules that DIDW_SetPenColor applies. A
// null colour reuses the current one.
int DIDW_SetPenRGB(DidDevice* device, const ColorEntry* colour, int /*zero*/)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    COLORREF value = record->currentColor;
    if (colour) DIDW_ColorRef(device, colour, &value);
    return _DIDW_SetPen(device, value);
}

int DIDW_SetPenColor(DidDevice* device, const ColorEntry* colour)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    COLORREF value = record->currentColor;
    DIDW_OverrideColor(device, colour, &value);
    const int answer = _DIDW_SetPen(device, value);
    if (answer == DID_OK) record->brushSet = 1;
    return answer;
}

int DIDW_SetDrawingMode(HDC dc, int mode)
{
    // The low four bits keep the index inside the table: mode 3 gives R2_COPYPEN, and so does 19.
    SetROP2(dc, _DIDW_Rop2[mode & 15]);
    return DID_OK;
}

// The colour of a fill through the override rules; the current colour when there is none.
static COLORREF _DIDW_FillColour(DidDevice* device, const ColorEntry* colour)
{
    DidwDriverRecord* record = DIDW_Record(device);
    COLORREF value = record->currentColor;
    if (DIDW_OverrideColor(device, colour, &value) != DID_OK) value = record->currentColor;
    record->currentColor = value;
    return value;
}

// The brush of the fill's interior style; sets the brush-set flag where the style fills.
static HBRUSH _DIDW_FillBrush(DidDevice* device, const FillAttributes& fill, DidPixmap* pattern)
{
    DidwDriverRecord* record = DIDW_Record(device);
    const HBRUSH nullBrush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    switch (fill.interiorStyle) {
    case 1:
        record->penSet = 1;
        // The interior stays empty, but the fill colour must become current because
        // DIDW_SetFillAttributes draws the boundary with it. A visible edge brings its own colour.
        if (fill.edgeVisible != 1) _DIDW_FillColour(device, fill.fillColor);
        return nullBrush;
    case 2:
        record->brushSet = 1;
        return CreateSolidBrush(_DIDW_FillColour(device, fill.fillColor));
    case 3:
        record->brushSet = 1;
        // Without a pattern bitmap the area is filled with the background colour instead.
        if (pattern && pattern->block && pattern->block->bitmap) return CreatePatternBrush(pattern->block->bitmap);
        record->currentColor = record->background;
        return CreateSolidBrush(record->background);
    case 4: {
        record->brushSet = 1;
        const COLORREF colour = _DIDW_FillColour(device, fill.fillColor);
        // A hatch index outside the table fills nothing rather than reading past it.
        if (fill.hatchIndex < 1 || fill.hatchIndex > DIDW_HATCH_COUNT) {
            record->brushSet = 0;
            return nullBrush;
        }
        const DidwHatch& hatch = record->hatches[fill.hatchIndex - 1];
        if (hatch.style == 7 && hatch.bitmap) {
            // Clear bits of a monochrome pattern take the text colour: the fill colour.
            SetTextColor(record->currentDC, colour);
            return CreatePatternBrush(hatch.bitmap);
        }
        return CreateHatchBrush(hatch.style, colour);
    }
    case 7:
        record->brushSet = 1;
        record->currentColor = record->background;
        return CreateSolidBrush(record->background);
    default:
        return nullBrush;
    }
}

// The pen width in pixels of a line bundle: 0 (one pixel) below 2, at most 20.
static int _DIDW_PenWidth(const DidDevice* device, const LineAttributes& line)
{
    if (device->thinLines == 1) return 0;
    double width = line.lineWidth;
    // In mode 0 the current matrix scales the width: with a + c = 2 a width of 3 becomes 6 pixels.
    // In other modes the number already counts pixels.
    if (line.widthMode == 0) {
        const DidMatrix& m = DID_CurrentMatrix(device);
        width = DIDW_Round((double(m.a) + m.c) * line.lineWidth);
    }
    // The comparison is negated because a NaN fails every ordering test. 1.9 gives 0, 2.7 gives 2
    // and 25 gives 20.
    if (!(width >= 2.0)) return 0;  // also a NaN width
    if (width > 20.0) width = 20.0;
    return static_cast<int>(width);
}

// The edge pen of a visible edge.
static HPEN _DIDW_EdgePen(DidDevice* device, LineAttributes* line)
{
    DidwDriverRecord* record = DIDW_Record(device);
    record->penSet = 1;
    if (line->endCap < 0 || line->endCap > 2) line->endCap = 0;
    if (line->join < 0 || line->join > 4) line->join = 0;
    if (line->lineType < 0 || line->lineType > 5) line->lineType = 0;
    const COLORREF colour = _DIDW_FillColour(device, line->lineColor);
    const int width = _DIDW_PenWidth(device, *line);
    const DWORD style = PS_GEOMETRIC | record->endCaps[0] | record->joins[0];
    // Types 0 and 1 are solid, so types 2 to 5 map to table rows 0 to 3.
    if (line->lineType < 2) return CreatePen(PS_SOLID, width, colour);
    const auto& dash = _DIDW_Dashes[line->lineType - 2];
    const DWORD scale = width > 2 ? static_cast<DWORD>(width) : 3;
    DWORD pattern[6];
    for (DWORD i = 0; i < dash.count; ++i) pattern[i] = dash.pattern[i] * scale;
    HPEN pen = nullptr;
    if (_DIDW_State().dashStyle == PS_USERSTYLE) {
        const LOGBRUSH brush{BS_SOLID, colour, 0};
        pen = ExtCreatePen(style | PS_USERSTYLE, 0, &brush, dash.count, pattern);
    }
    // Reached when user styles are ruled out or the call above failed. CreatePen draws dashes only
    // at widths up to 1, so the width is dropped.
    if (!pen) pen = CreatePen(static_cast<int>(dash.standard), 0, colour);
    return pen;
}

// Prepares the current DC for a filled primitive: drawing mode, brush and pen. penSet and brushSet
// start at 0 and are raised by the styles that draw a boundary or an interior, so afterwards they
// tell which is in effect.
int DIDW_SetFillAttributes(DidDevice* device, const LineAttributes* line, const FillAttributes* fill,
                           int drawingMode, DidPixmap* pattern)
{
    _DIDW_FixDashStyle();
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    if (!record->currentDC) return DID_FAIL;
    const FillAttributes noFill{};
    const FillAttributes& f = fill ? *fill : noFill;
    record->penSet = 0;
    record->brushSet = 0;
    SetPolyFillMode(record->currentDC, ALTERNATE);
    DIDW_SetDrawingMode(record->currentDC, drawingMode);
    // The brush comes first because choosing it sets the current colour, which the pens without a
    // line bundle use below.
    HBRUSH brush = _DIDW_FillBrush(device, f, pattern);
    // _DIDW_Replace keeps the old object when given null, so without this a failed brush would
    // leave the previous primitive's fill in use.
    if (!brush) brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    HPEN pen = nullptr;
    if (f.edgeVisible == 1 && line) {
        // The bundle's out-of-range values are reset in the caller's bundle itself.
        pen = _DIDW_EdgePen(device, const_cast<LineAttributes*>(line));
    } else if (f.interiorStyle == 1) {
        // HOLLOW without an edge still shows its boundary, one pixel wide in the fill colour.
        pen = CreatePen(PS_SOLID, 0, record->currentColor);
        record->penSet = 1;
    } else {
        pen = CreatePen(PS_NULL, 0, record->currentColor);
    }
    if (!pen) pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    _DIDW_Replace(record->currentDC, pen, brush);
    return DID_OK;
}

// Paints a rectangle with a solid brush of a colour under the null pen, leaving the DC's pen
// and brush as they were.
void DIDW_PaintRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    const HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, left, top, right, bottom);
    // The old brush goes back before the delete, since a brush still selected in the DC cannot be
    // deleted.
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    DeleteObject(brush);
}

// Stores the background for later fills and pixmap clears. With a current DC and a window it also
// repaints the client area at once, over whatever was drawn there.
int DIDW_SetBackground(DidDevice* device, int red, int green, int blue, int /*flag*/)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    const ColorEntry colour{nullptr, red, green, blue};
    COLORREF value = 0;
    if (DIDW_ColorRef(device, &colour, &value) != DID_OK) return DID_FAIL;
    record->background = value;
    if (record->currentDC) SetBkColor(record->currentDC, value);
    RECT client{};
    // Under the null pen Rectangle fills one pixel less to the right and below, so the box is made
    // larger: for a width of 100 the right side is 101 and the last pixel filled is 99.
    if (record->currentDC && record->window && GetClientRect(record->window, &client))
        DIDW_PaintRect(record->currentDC, -1, -1, client.right + 1, client.bottom + 1, value);
    return DID_OK;
}

// Mode 0 sets the base DC, mode 1 also the second window and offscreen DCs, mode 5 the second DC;
// other modes change none of them. With neither a DC given nor a second DC, modes other than 5
// delete the GDI palette; otherwise it is realized.
int DIDW_AttachDC(DidDevice* device, void* dcWord, int mode)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    HDC dc = static_cast<HDC>(dcWord);
    if (mode == 0 || mode == 1 || mode == 5) {
        // When a different DC comes in, the driver's pen and brush in the base DC are deleted
        // first, while its handle is still known.
        if (record->baseDC && record->baseDC != dc) DIDW_ClearDCObjects(record->baseDC);
        if (mode == 5 && !dc) dc = record->secondDC ? record->secondDC : GetDC(record->window);
        if (mode == 0) {
            record->baseDC = dc;
        } else if (mode == 1) {
            record->baseDC = dc;
            record->secondWindowDC = dc;
            record->offscreenDC = dc;
        } else {
            record->secondDC = dc;
        }
        // Must follow the assignments above, because selecting the target copies one of the stored
        // DCs into the current DC. The mode doubles as the target kind.
        DIDW_SelectTarget(device, nullptr, mode);
        if (dc) SetBkMode(dc, TRANSPARENT);
    }
    if (!dc && !record->secondDC && mode != 5)
        DIDW_DeletePalette(device);
    else
        DIDW_RealizePalette(device);
    return DID_OK;
}

// Makes a DC current and sets the matching target size. Window and offscreen targets keep their
// contents, but a pixmap is cleared each time it is selected, to the background, white or black by
// its kind. A pixmap without a block or memory DC fails and leaves the current DC as it was.
int DIDW_SelectTarget(DidDevice* device, void* handle, int kind)
{
    DidwDriverRecord* record = DIDW_NeedRecord(device);
    if (!record) return DID_FAIL;
    switch (kind) {
    case DID_TARGET_WINDOW:
    case DID_TARGET_SECOND_DC:
        record->currentDC = kind == DID_TARGET_WINDOW ? record->baseDC : record->secondDC;
        device->targetWidth = static_cast<int32_t>(device->deviceWidth);
        device->targetHeight = static_cast<int32_t>(device->deviceHeight);
        return DID_OK;
    case DID_TARGET_OFFSCREEN:
        record->currentDC = record->secondWindowDC;
        if (!record->secondWindow) record->secondWindow = record->window;
        device->targetWidth = record->offscreenWidth;
        device->targetHeight = record->offscreenHeight;
        return DID_OK;
    default: {
        auto* pixmap = static_cast<DidPixmap*>(handle);
        if (!pixmap || !pixmap->block || !pixmap->memoryDC) return DID_FAIL;
        record->currentDC = pixmap->memoryDC;
        // Realized before the clearing, so that palette-relative colours find the palette in the
        // pixmap's DC. A direct-colour device fails here by rule, so the answer is ignored.
        DIDW_RealizePalette(device);
        const int width = static_cast<int>(pixmap->width), height = static_cast<int>(pixmap->height);
        device->targetWidth = width;
        device->targetHeight = height;
        const COLORREF clear = kind == DID_TARGET_PIXMAP_BACKGROUND ? record->background
                               : kind == DID_TARGET_PIXMAP_WHITE    ? RGB(255, 255, 255)
                                                                    : RGB(0, 0, 0);
        DIDW_PaintRect(record->currentDC, -1, -1, width + 1, height + 1, clear);
        return DID_OK;
    }
    }
}

// One clip rectangle in device pixels by the driver's rule: right and bottom reach the pixel
// that holds the far edge, and an empty side still keeps one pixel.
static RECT _DIDW_ClipBox(float x1, float y1, float x2, float y2)
{
    auto word = [](double v) {
        // A NaN would pass through the clamp, so it becomes 0 here; other values are cut toward
        // zero and held to 16 bits.
        if (!(v == v)) return 0;
        return static_cast<int>(static_cast<int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0)));
    };
    RECT r{};
    r.left = word(std::min(x1, x2));
    // The right side is exclusive: 10.2 to 20.3 gives left 10 and right 21, so pixel 20 is the
    // last inside. A far edge of exactly 20 gives right 20.
    r.right = word(double(std::max(x1, x2)) + 0.99);
    r.top = word(std::min(y1, y2));
    r.bottom = word(double(std::max(y1, y2)) + 0.99);
    // Both edges at 5 give left 5 and right 5, widened to 6.
    if (r.right <= r.left) r.right = r.left + 1;
    if (r.bottom <= r.top) r.bottom = r.top + 1;
    return r;
}

int DIDW_ClipRect(DidDevice* device, float x1, float y1, float x2, float y2)
{
    DidwDriverRecord* record = DIDW_Record(device);
    if (!record || !record->currentDC) return DID_Fail(DID_ERR_NO_DRIVER_RECORD);
    const RECT r = _DIDW_ClipBox(x1, y1, x2, y2);
    const HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    if (!region) return DID_FAIL;
    SelectClipRgn(record->currentDC, region);
    // SelectClipRgn works on a copy, so this region still belongs to the function and has to be
    // deleted.
    DeleteObject(region);
    return DID_OK;
}

// Clips to several boxes at once, each a four-cornered polygon of one region. An empty list
// succeeds and leaves the clip as it is; boxes past DID_MAX_CLIPS are dropped because the point
// arrays have a fixed size.
int DIDW_ClipRects(DidDevice* device, const DidRect* rects, int count)
{
    DidwDriverRecord* record = DIDW_Record(device);
    if (!record || !record->currentDC) return DID_Fail(DID_ERR_NO_DRIVER_RECORD);
    if (!rects || count < 1) return DID_OK;
    count = std::min(count, DID_MAX_CLIPS);
    POINT points[4 * DID_MAX_CLIPS];
    INT counts[DID_MAX_CLIPS];
    for (int i = 0; i < count; ++i) {
        const RECT r = _DIDW_ClipBox(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
        points[4 * i + 0] = POINT{r.left, r.top};
        points[4 * i + 1] = POINT{r.right, r.top};
        points[4 * i + 2] = POINT{r.right, r.bottom};
        points[4 * i + 3] = POINT{r.left, r.bottom};
        counts[i] = 4;
    }
    const HRGN region = CreatePolyPolygonRgn(points, counts, count, GetPolyFillMode(record->currentDC));
    if (!region) return DID_FAIL;
    SelectClipRgn(record->currentDC, region);
    DeleteObject(region);
    return DID_OK;
}

// Fills the record's first hatch slots from the table. A bitmap that cannot be made ends the loop,
// and the slots before it keep theirs.
int DIDW_CreateHatchBitmaps(DidwDriverRecord* record, int count)
{
    if (!record) return DID_FAIL;
    count = std::clamp(count, 0, DIDW_HATCH_COUNT);
    for (int i = 0; i < count; ++i) {
        // CreateBitmap expects rows padded to 16 bits, so each 8-pixel row takes the first byte of
        // a pair: row 3 sits in bits[6].
        uint8_t bits[16] = {};
        for (int row = 0; row < 8; ++row) bits[2 * row] = _DIDW_HatchRows[i].rows[row];
        record->hatches[i].style = _DIDW_HatchRows[i].style;
        record->hatches[i].bitmap = CreateBitmap(8, 8, 1, 1, bits);
        if (!record->hatches[i].bitmap) return DID_Fail(DID_ERR_NO_MEMORY);
    }
    return DID_OK;
}
