// Cell arrays and tile arrays: the cell data become the kernel's (taken over from the reader or
// copied, wide cells narrowed to one byte), tile arrays are pushed on the structure stack so that
// their tiles find them, and indexed tile arrays get a colour map of the picture's colour table.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "did/draw/DID_Device.h"
#include "foundation/UTIL_Bytes.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Internal.h"

ColorMap* ZLK_TileColorMap(const PictureDescriptor* table, float colourScale, float colourOffset)
{
    if (!table || !table->colorTable || table->colorTableCapacity <= 0) return nullptr;
    const int32_t n = table->colorTableCapacity;
    std::vector<uint8_t> red(static_cast<size_t>(n)), green(static_cast<size_t>(n)), blue(static_cast<size_t>(n));
    const bool plain = colourScale == 1.0f && colourOffset == 0.0f;
    auto byte = [&](int32_t v) {
        return plain ? static_cast<uint8_t>(v & 0xFF)
                     : static_cast<uint8_t>(static_cast<int32_t>(v * colourScale - colourOffset) & 0xFF);
    };
    for (int32_t i = 0; i < n; ++i) {
        red[size_t(i)] = byte(table->colorTable[i].red);
        green[size_t(i)] = byte(table->colorTable[i].green);
        blue[size_t(i)] = byte(table->colorTable[i].blue);
    }
    const uint8_t* arrays[3] = {red.data(), green.data(), blue.data()};
    AttrPair pairs[3] = {{8, 0}, {6, uintptr_t(n)}, {5, reinterpret_cast<uintptr_t>(arrays)}};
    ColorMap* map = nullptr;
    if (CMAP_Create(&map, pairs, 3) != 0) return nullptr;
    return map;
}

int _ZLK_BuildCellArray(ZLK_LoadContext* cx, void* container, ZI_Sheet* sheet, const void* params, const _ZLK_Conv& c)
{
    const CgmCellArrayParams* p = static_cast<const CgmCellArrayParams*>(params);
    const PictureDescriptor* d = sheet->pictureDescriptor;
    CellArrayData* record = static_cast<CellArrayData*>(DID_Alloc(sizeof(CellArrayData), __FILE__, __LINE__));
    if (!record) {
        DID_Free(p->data, __FILE__, __LINE__);
        return 0;
    }
    CgmColour first{};
    CgmColour second{};
    first.direct = second.direct = 1;
    if (p->colourMode == 0 && d->colorTable && d->colorTableCapacity > 1) {
        first.red = d->colorTable[1].red;
        first.green = d->colorTable[1].green;
        first.blue = d->colorTable[1].blue;
        second.red = d->colorTable[0].red;
        second.green = d->colorTable[0].green;
        second.blue = d->colorTable[0].blue;
    } else if (p->colourMode != 0) {
        second.red = second.green = second.blue = 255;
        if (d->backgroundColor) {
            second.red = d->backgroundColor->red;
            second.green = d->backgroundColor->green;
            second.blue = d->backgroundColor->blue;
        }
    }
    const CgmColourTable table = _ZLK_CgmTable(d);
    const int answer = CVT_CellArray2PMCellArray(record, &first, &second, sheet->colorTable, p, c.vdcType, &table,
                                                 c.scaleFlag, c.scale, &c.matrix, d->colorScale, d->colorOffset);
    if (record->image) record->flags |= DID_CELL_OWNS_PIXELS;
    if (answer != CVT_OK) {
        if (!record->image) DID_Free(p->data, __FILE__, __LINE__);
        DID_FreeCellArray(record, 1);
        return answer == CVT_DEGENERATE ? 1 : 0;
    }
    record->group = _ZLK_GroupWord(cx);
    return _ZLK_Insert(cx, container, ZI_TYPE_CELL_ARRAY, record, nullptr);
}

// Expands run-length cells (binary: per row, runs of a count at the integer precision and a
// colour at the cell precision, each row from a 16-bit boundary) into packed byte cells, keeping
// the first byte of wider values. False when the runs do not fill the rows within the data.
static bool _ZLK_ExpandRuns(const CgmCellArrayParams* in, CgmCellArrayParams* out)
{
    const int64_t components = in->colourMode != 0 ? 3 : 1;
    const int64_t valueBytes = in->precision / 8;
    const int64_t countBytes = in->integerPrecision >= 0 && in->integerPrecision <= 3 ? in->integerPrecision + 1 : 0;
    if (in->nx < 1 || in->ny < 1 || !in->data || in->dataLength < 0 || valueBytes < 1 || valueBytes > 4 ||
        in->precision % 8 != 0 || countBytes == 0)
        return false;
    const int64_t cells = static_cast<int64_t>(in->nx) * in->ny * components;
    if (cells > INT32_MAX) return false;
    uint8_t* data = static_cast<uint8_t*>(DID_Alloc(size_t(cells), __FILE__, __LINE__));
    if (!data) return false;
    const uint8_t* src = in->data;
    const int64_t length = in->dataLength;
    int64_t at = 0;
    int64_t written = 0;
    for (int32_t row = 0; row < in->ny; ++row) {
        if (at % 2) ++at;
        int64_t filled = 0;
        while (filled < in->nx) {
            if (at + countBytes + valueBytes * components > length) {
                DID_Free(data, __FILE__, __LINE__);
                return false;
            }
            int64_t count = int64_t(UTIL_BigEndian(src + at, size_t(countBytes)));
            if (countBytes == 4 && count > INT32_MAX) count = 0;
            at += countBytes;
            if (count < 1 || count > in->nx - filled) {
                DID_Free(data, __FILE__, __LINE__);
                return false;
            }
            for (int64_t k = 0; k < count; ++k)
                for (int64_t comp = 0; comp < components; ++comp) data[written++] = src[at + comp * valueBytes];
            at += valueBytes * components;
            filled += count;
        }
    }
    *out = *in;
    out->data = data;
    out->dataLength = static_cast<int32_t>(cells);
    out->precision = 8;
    out->representation = 1;
    out->rowAlignment = 0;
    return true;
}

// The cells of one load's cell arrays may take at most this many bytes as the kernel holds them
// (one bit a cell at precision 1, else a byte a component): run-length cells let a few bytes of
// file claim a billion.
constexpr int64_t ZLK_MAX_CELL_BYTES = int64_t(1) << 28;

// Books the bytes of a cell array's cells; false, with a diagnostic, when the load's cell arrays
// would grow past what it may hold.
static bool _ZLK_BookCellBytes(const CgmCellArrayParams* in)
{
    const int64_t nx = in->nx > 0 ? in->nx : 0, ny = in->ny > 0 ? in->ny : 0;
    const int64_t bytes = in->precision == 1 ? (nx + 7) / 8 * ny : nx * ny * (in->colourMode != 0 ? 3 : 1);
    int64_t& booked = _ZLK_State().cellBytes;
    if (bytes > ZLK_MAX_CELL_BYTES - booked) {
        std::printf("[ZLK_CellArray] *** Cell arrays too large to hold ***\n");
        std::fflush(stdout);
        return false;
    }
    booked += bytes;
    return true;
}

int ZLK_CellArray(const CgmCallbackHeader* header, const void* params, int32_t* ownBuffer)
{
    ZLK_LoadContext* cx = _ZLK_Context(header);
    if (!cx || !params) return 0;
    const CgmCellArrayParams* in = static_cast<const CgmCellArrayParams*>(params);
    if (!_ZLK_BookCellBytes(in)) return 0;
    CgmCellArrayParams copy = *in;
    const int32_t precision = in->precision;
    if (in->representation == 0) {
        // The drawing layer takes packed cells only.
        if (!_ZLK_ExpandRuns(in, &copy)) return 0;
    } else if (ownBuffer && *ownBuffer && precision <= 8) {
        *ownBuffer = 0;  // the reader's buffer is the kernel's now
    } else if (precision == 1 || precision == 8) {
        const size_t length = in->dataLength > 0 ? size_t(in->dataLength) : 0;
        copy.data = static_cast<uint8_t*>(DID_Alloc(length ? length : 1, __FILE__, __LINE__));
        if (!copy.data) return 0;
        if (length && in->data) std::memcpy(copy.data, in->data, length);
    } else if (precision == 16 || precision == 32) {
        // Wide cells keep their first byte; the data must hold every cell of both buffers.
        const int64_t bytesPerValue = precision / 8;
        const int64_t values = static_cast<int64_t>(in->nx) * in->ny * (in->colourMode != 0 ? 3 : 1);
        if (in->nx < 1 || in->ny < 1 || values > INT32_MAX || !in->data ||
            values * bytesPerValue > static_cast<int64_t>(in->dataLength))
            return 0;
        copy.data = static_cast<uint8_t*>(DID_Alloc(size_t(values), __FILE__, __LINE__));
        if (!copy.data) return 0;
        for (int64_t i = 0; i < values; ++i) copy.data[i] = in->data[i * bytesPerValue];
        copy.dataLength = static_cast<int32_t>(values);
        copy.precision = 8;
        copy.rowAlignment = 0;
    } else {
        return 0;
    }
    // Only a sheet or a hotspot takes a cell array, and then the builder owns the data; for any
    // other container the builder answers without them.
    void* top = _ZLK_Container();
    const int32_t type = top && !ZLK_MarkerKind(top) ? *static_cast<int32_t*>(top) : -1;
    if (type != ZI_TYPE_SHEET && type != ZI_TYPE_HOTSPOT) {
        DID_Free(copy.data, __FILE__, __LINE__);
        copy.data = nullptr;
    }
    return ZLK_BuildPrimitive(cx, CGM_ELEM_CELLARRAY, &copy);
}

int _ZLK_BuildTileArray(ZLK_LoadContext* cx, void* container, ZI_Sheet* sheet, const void* params, const _ZLK_Conv& c)
{
    const CgmTileArrayParams* p = static_cast<const CgmTileArrayParams*>(params);
    const PictureDescriptor* d = sheet->pictureDescriptor;
    if (p->tilesPath < 0 || p->tilesLine < 0 ||
        static_cast<int64_t>(p->tilesPath) * p->tilesLine > DID_MAX_TILES)
        return 0;
    TileArrayData* record = static_cast<TileArrayData*>(DID_Alloc(sizeof(TileArrayData), __FILE__, __LINE__));
    if (!record) return 0;
    const int answer = ARC_FromBegTileArray(record, p, c.vdcType, c.scaleFlag ? ARC_SCALE_METRIC : 0, c.scale,
                                            &c.matrix);
    if (answer != ARC_DONE) {
        DID_FreeTileArray(record, 1);
        return answer == ARC_NOTHING ? 1 : 0;
    }
    if (d->colorSelectionMode == 0) record->colorMap = ZLK_TileColorMap(d, d->colorScale, d->colorOffset);
    record->group = _ZLK_GroupWord(cx);
    ZI_Object* object = nullptr;
    if (!_ZLK_Insert(cx, container, ZI_TYPE_TILE_ARRAY, record, &object)) return 0;
    _ZLK_State().tileIndex = 0;
    return ZLK_StackPush(object) ? 1 : 0;
}

// The tile array on top of the stack, its record and its sheet; false when there is none.
static bool _ZLK_TileTarget(TileArrayData** record, ZI_Sheet** sheet)
{
    void* top = ZLK_StackTop();
    if (!top || ZLK_MarkerKind(top) || *static_cast<int32_t*>(top) != ZI_TYPE_TILE_ARRAY) return false;
    ZI_Object* object = static_cast<ZI_Object*>(top);
    void* parent = object->parent;
    if (parent && *static_cast<int32_t*>(parent) == ZI_TYPE_HOTSPOT) parent = static_cast<ZI_Object*>(parent)->parent;
    *record = object->data.tileArray;
    *sheet = parent && *static_cast<int32_t*>(parent) == ZI_TYPE_SHEET ? static_cast<ZI_Sheet*>(parent) : nullptr;
    return true;
}

// The slot of the next tile, or -1 when the array is full (surplus tiles are not stored).
static int64_t _ZLK_NextTileSlot(const TileArrayData* record)
{
    const int64_t capacity = record->tiles && record->tilesPath > 0 && record->tilesLine > 0
                                 ? static_cast<int64_t>(record->tilesPath) * record->tilesLine
                                 : 0;
    const int64_t index = _ZLK_State().tileIndex;
    return index < capacity ? index : -1;
}

// Tiles are decoded as they load, and a few coded bytes can stand for a huge all-white tile: the
// tiles of one load may hold at most this many pixels (128 MB at one bit a pixel), several times an
// A0 scan at 400 dots per inch.
constexpr int64_t ZLK_MAX_TILE_PIXELS = int64_t(1) << 30;

// Books the pixels of the next tile of the array; false, with a diagnostic, when the load's tiles
// would grow past what it may hold.
static bool _ZLK_BookTilePixels(const TileArrayData* record, const char* routine)
{
    const int64_t w = record->cellsPerTilePath > 0 ? record->cellsPerTilePath : 0;
    const int64_t h = record->cellsPerTileLine > 0 ? record->cellsPerTileLine : 0;
    int64_t& booked = _ZLK_State().tilePixels;
    if (w * h > ZLK_MAX_TILE_PIXELS - booked) {
        std::printf("[%s] *** Tiles too large to hold ***\n", routine);
        std::fflush(stdout);
        return false;
    }
    booked += w * h;
    return true;
}

static int _ZLK_Rotation(const TileArrayData* record)
{
    return record->cellPath >= 0 && record->cellPath <= 3 ? record->cellPath * 90 : record->cellPath;
}

int ZLK_BitonalTile(const CgmCallbackHeader* header, const void* params, int32_t* ownBuffer)
{
    TileArrayData* record = nullptr;
    ZI_Sheet* sheet = nullptr;
    if (!_ZLK_TileTarget(&record, &sheet)) {
        std::printf("[ZLK_BitonalTile] *** No Tile Array Element ***\n");
        std::fflush(stdout);
        return 0;
    }
    if (!sheet || !record || !params || !_ZLK_Context(header)) return 0;
    CgmBitonalTileParams tile = *static_cast<const CgmBitonalTileParams*>(params);
    const int64_t slot = _ZLK_NextTileSlot(record);
    if (slot < 0) return 1;
    if (!_ZLK_BookTilePixels(record, "ZLK_BitonalTile")) return 0;
    // The tile's data become the kernel's: the reader's own buffer is taken over, the shared
    // one copied.
    if (ownBuffer && *ownBuffer) {
        *ownBuffer = 0;
    } else {
        const size_t length = tile.dataLength > 0 ? size_t(tile.dataLength) : 0;
        uint8_t* copy = static_cast<uint8_t*>(DID_Alloc(length ? length : 1, __FILE__, __LINE__));
        if (!copy) return 0;
        if (length && tile.data) std::memcpy(copy, tile.data, length);
        tile.data = copy;
    }
    const PictureDescriptor* d = sheet->pictureDescriptor;
    const CgmColourTable table = _ZLK_CgmTable(d);
    TileRecord& target = record->tiles[slot];
    const int answer = CVT_BitonalTile2TileGeometry(&target, record->cellsPerTilePath, record->cellsPerTileLine,
                                                    _ZLK_Rotation(record), sheet->colorTable, d ? d->colorScale : 1.0f,
                                                    d ? d->colorOffset : 0.0f, &table, &tile);
    // Coded tiles keep their data (T.6), uncompressed ones an image over it; the others hold
    // nothing of it.
    const bool kept = answer == CVT_OK && (target.t6Data == tile.data || (tile.compression == 5 && target.image));
    if (!kept) DID_Free(tile.data, __FILE__, __LINE__);
    if (answer != CVT_OK) {
        if (target.image) IMG_Destroy(target.image);
        target = TileRecord{};
        return 0;
    }
    ++_ZLK_State().tileIndex;
    return 1;
}

int ZLK_Tile(const CgmCallbackHeader* header, const void* params, int32_t* /*ownBuffer*/)
{
    TileArrayData* record = nullptr;
    ZI_Sheet* sheet = nullptr;
    if (!_ZLK_TileTarget(&record, &sheet)) {
        std::printf("[ZLK_Tile] *** No Tile Array Element ***\n");
        std::fflush(stdout);
        return 0;
    }
    if (!sheet || !record || !params || !_ZLK_Context(header)) return 0;
    const int64_t slot = _ZLK_NextTileSlot(record);
    if (slot < 0) return 1;
    if (!_ZLK_BookTilePixels(record, "ZLK_Tile")) return 0;
    const PictureDescriptor* d = sheet->pictureDescriptor;
    const CgmColourTable table = _ZLK_CgmTable(d);
    TileRecord& target = record->tiles[slot];
    const int answer = CVT_Tile2TileGeometry(&target, record->cellsPerTilePath, record->cellsPerTileLine,
                                             _ZLK_Rotation(record), 0, d ? d->colorScale : 1.0f,
                                             d ? d->colorOffset : 0.0f, &table,
                                             static_cast<const CgmTileParams*>(params));
    if (answer != CVT_OK) return 0;
    ++_ZLK_State().tileIndex;
    return 1;
}

int ZLK_EndTileArray(const CgmCallbackHeader* /*header*/)
{
    TileArrayData* record = nullptr;
    ZI_Sheet* sheet = nullptr;
    if (!_ZLK_TileTarget(&record, &sheet)) return 0;
    _ZLK_State().tileIndex = 0;
    ZLK_StackPop();
    return 1;
}
