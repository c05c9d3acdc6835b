// Cell data for the CGM writer: CELLARRAY, PATTABLE, TILE and BITONALTILE.
//
// Binary cell data are the caller's bytes, written across as many partitions as they need. Clear
// text writes one integer per cell; rows of 1-bit cells, and padded rows of wider cells, are
// walked by the record's row alignment so that no padding becomes a cell.
#include "cgmrt/CGMW_Writer.h"

#include <cstdint>
#include <vector>

#include "foundation/UTIL_Bytes.h"

namespace {

// How the cells of one element are written: bytes per cell (0 for 1-bit cells) and the largest
// cell value, the clear-text form of the precision.
struct CellForm {
    int bytesPerCell;
    int64_t largest;
};

// The form of cells of local precision p (0: the file's default code). Answers 0, or 1 with 3018
// in clear text for a precision that has no clear-text form.
//
// 32-bit cells are announced by the largest signed word, 2,147,483,647, not by 4,294,967,295:
// readers take a clear-text integer as a signed 32-bit word and refuse the larger number, while
// any largest value above 16,777,215 already means 32-bit cells.
int CellFormOf(const CgmOutFile* out, int32_t p, int defaultCode, CellForm* form) {
    static const int64_t kLargest[4] = {255, 65535, 16777215, 2147483647};
    if (p == 0) {
        const int code = (defaultCode >= 0 && defaultCode <= 3) ? defaultCode : 0;
        *form = {code + 1, kLargest[code]};
        return 0;
    }
    switch (p) {
    case 1: *form = {0, 1}; return 0;
    case 8: *form = {1, kLargest[0]}; return 0;
    case 16: *form = {2, kLargest[1]}; return 0;
    case 24: *form = {3, kLargest[2]}; return 0;
    case 32: *form = {4, kLargest[3]}; return 0;
    default:
        *form = {p / 8 > 0 ? p / 8 : 1, 0};
        if (out->encoding == CGM_ENCODING_CLEAR_TEXT) return CGMW_FailElement(CGMW_ERR_CELLS);
        return 0;
    }
}

// Bytes of one row of cells (components per row times the cell size), padded to the row
// alignment: code 0 any byte, 1 16 bits, 2 24 bits, 3 32 bits.
size_t RowBytes(int bytesPerCell, int64_t cellsPerRow, int rowAlign) {
    if (rowAlign < 0 || rowAlign > 3) rowAlign = 0;
    const int64_t alignBits = 8 * (rowAlign + 1);
    const int64_t rowBits = cellsPerRow * (bytesPerCell == 0 ? 1 : 8 * bytesPerCell);
    return static_cast<size_t>((rowBits + alignBits - 1) / alignBits * alignBits / 8);
}

} // namespace

int CGMW_TextCellColours(CgmOutElement* element, const unsigned char* data, size_t length,
                         int bytesPerCell, int nx, int rowAlign) {
    if (nx <= 0) return CGMW_FailElement(CGMW_ERR_CELLS);
    if (bytesPerCell < 0 || bytesPerCell > 4) return CGMW_FailElement(CGMW_ERR_CELLS);
    if (bytesPerCell > 0 && length % static_cast<size_t>(bytesPerCell) != 0)
        return CGMW_FailElement(CGMW_ERR_PARTITION);
    const size_t rowBytes = RowBytes(bytesPerCell, nx, rowAlign);
    for (size_t row = 0; row < length; row += rowBytes) {
        for (int c = 0; c < nx; ++c) {
            int64_t value = 0;
            if (bytesPerCell == 0) {
                const size_t at = row + static_cast<size_t>(c / 8);
                if (at >= length) break;
                value = (data[at] >> (7 - c % 8)) & 1;
            } else {
                const size_t at = row + static_cast<size_t>(c) * static_cast<size_t>(bytesPerCell);
                if (at + static_cast<size_t>(bytesPerCell) > length) break;
                value = int64_t(UTIL_BigEndian(data + at, static_cast<size_t>(bytesPerCell)));
            }
            if (CGMW_PutInteger(element, CGM_DT_UINT32, value) != 0) return 1;
        }
    }
    return 0;
}

int CGMW_PutCellColours(CgmOutElement* element, const unsigned char* data, size_t length,
                        int bytesPerCell, int nx, int rowAlign) {
    const CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    if (out->encoding == CGM_ENCODING_CLEAR_TEXT)
        return CGMW_TextCellColours(element, data, length, bytesPerCell, nx, rowAlign);
    if (length == 0) return 0;
    return CGMW_PutPartitionedData(element, data, length);
}

// Binary rows start on 16-bit boundaries. Cell data whose rows start on any byte (as clear text
// delivers them) get a pad byte after each odd-length row; other data are written unchanged.
static const unsigned char* _CGMW_BinaryRows(const unsigned char* data, size_t length, int bytesPerCell,
                                             int64_t cellsPerRow, int64_t rows, int rowAlign,
                                             std::vector<unsigned char>& padded, size_t* outLength) {
    *outLength = length;
    if (rowAlign != 0 || cellsPerRow <= 0 || rows <= 0) return data;
    const size_t rowBytes = RowBytes(bytesPerCell, cellsPerRow, 0);
    if (rowBytes % 2 == 0 || rowBytes * static_cast<size_t>(rows) != length) return data;
    padded.assign((rowBytes + 1) * static_cast<size_t>(rows), 0);
    for (int64_t r = 0; r < rows; ++r)
        std::copy(data + r * rowBytes, data + (r + 1) * rowBytes, padded.begin() + r * (rowBytes + 1));
    *outLength = padded.size();
    return padded.data();
}

static int _CGMW_CellArrayBody(const CgmCellArrayParams* params) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    if (params == nullptr || params->dataLength < 0 || (params->dataLength > 0 && params->data == nullptr) ||
        params->representation < 0 || params->representation > 1)
        return CGMW_FailElement(CGMW_ERR_PARAMETER);
    const bool binary = out->encoding == CGM_ENCODING_BINARY;
    const bool direct = out->state.colourMode == CGM_COLOUR_DIRECT;
    // A default precision follows the file: the colour precision for direct cells, the colour
    // index precision for indexed ones, as the reader takes it.
    CellForm form{};
    if (CellFormOf(out, params->precision, direct ? out->state.colourPrecision : out->state.colourIndexPrecision,
                   &form) != 0)
        return 1;
    // Run-length cells have no clear-text form; writing their bytes as cells would be wrong.
    if (!binary && params->representation == 0) return CGMW_FailElement(CGMW_ERR_CELLS);
    if (!binary && params->nx <= 0) return CGMW_FailElement(CGMW_ERR_CELLS);
    const int64_t cellsPerRow = static_cast<int64_t>(params->nx) * (direct ? 3 : 1);
    std::vector<unsigned char> padded;
    size_t length = static_cast<size_t>(params->dataLength);
    const unsigned char* data = params->data;
    if (binary && params->representation == 1)
        data = _CGMW_BinaryRows(params->data, length, form.bytesPerCell, cellsPerRow, params->ny,
                                params->rowAlignment, padded, &length);

    CgmOutElement e;
    e.element = CGM_ELEM_CELLARRAY;
    e.declaredLength = 3 * 2 * CGMW_VdcSize() + 3 * CGMW_TypeSize(CGM_DT_INTEGER) +
                       CGMW_TypeSize(CGM_DT_ENUM) + static_cast<long>(length);
    if (CGMW_BeginElement(&e) != 0) return 1;
    if (CGMW_PutPoint(&e, params->p) != 0 || CGMW_PutPoint(&e, params->q) != 0 ||
        CGMW_PutPoint(&e, params->r) != 0)
        return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, params->nx) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, params->ny) != 0) return 1;
    if (binary) {
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, params->precision) != 0) return 1;
        if (CGMW_PutInteger(&e, CGM_DT_ENUM, params->representation) != 0) return 1;
    } else {
        if (CGMW_PutInteger(&e, CGM_DT_INTEGER, form.largest) != 0) return 1;
    }
    if (cellsPerRow > INT32_MAX) return CGMW_FailElement(CGMW_ERR_PARAMETER);
    if (CGMW_PutCellColours(&e, data, length, form.bytesPerCell, static_cast<int>(cellsPerRow),
                            params->rowAlignment) != 0)
        return 1;
    return CGMW_EndElement(&e);
}

static int _CGMW_PatTableBody(const CgmPatTableParams* params) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    if (params == nullptr || params->dataLength < 0 || (params->dataLength > 0 && params->data == nullptr))
        return CGMW_FailElement(CGMW_ERR_PARAMETER);
    const bool binary = out->encoding == CGM_ENCODING_BINARY;
    const bool direct = out->state.colourMode == CGM_COLOUR_DIRECT;
    CellForm form{};
    if (CellFormOf(out, params->precision, out->state.colourPrecision, &form) != 0) return 1;
    if (!binary && params->nx <= 0) return CGMW_FailElement(CGMW_ERR_CELLS);
    const size_t length = static_cast<size_t>(params->dataLength);
    CgmOutElement e;
    e.element = CGM_ELEM_PATTABLE;
    e.declaredLength = CGMW_TypeSize(CGM_DT_INDEX) + 3 * CGMW_TypeSize(CGM_DT_INTEGER) + static_cast<long>(length);
    if (CGMW_BeginElement(&e) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INDEX, params->index) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, params->nx) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, params->ny) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, binary ? params->precision : form.largest) != 0) return 1;
    // Rows of 1-bit pattern cells are aligned to 16 bits.
    const int rowAlign = form.bytesPerCell == 0 ? 1 : 0;
    // Components per row in 64 bits: three per direct cell can pass the 32-bit range.
    const int64_t perRow = static_cast<int64_t>(params->nx) * (direct ? 3 : 1);
    if (perRow > INT32_MAX) return CGMW_FailElement(CGMW_ERR_PARAMETER);
    if (CGMW_PutCellColours(&e, params->data, length, form.bytesPerCell, static_cast<int>(perRow), rowAlign) != 0)
        return 1;
    return CGMW_EndElement(&e);
}

// Compression types of tiles: 0 to 6.
static bool _CGMW_ValidCompression(int32_t type) {
    return type >= 0 && type <= 6;
}

static int _CGMW_TileBody(const CgmTileParams* params) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    if (params == nullptr || params->sdr == nullptr || !_CGMW_ValidCompression(params->compression) ||
        params->dataLength < 0 || (params->dataLength > 0 && params->data == nullptr))
        return CGMW_FailElement(CGMW_ERR_PARAMETER);
    const bool binary = out->encoding == CGM_ENCODING_BINARY;
    if (!binary && params->dataLength > 0) return CGMW_FailElement(CGMW_ERR_CELLS);
    CellForm form{};
    if (CellFormOf(out, params->precision, out->state.colourPrecision, &form) != 0) return 1;
    const long sdrLength = CGMW_SdrLength(params->sdr);
    if (sdrLength < 0) return CGMW_FailElement(LastErrorCode);
    CgmOutElement e;
    e.element = CGM_ELEM_TILE;
    e.declaredLength = CGMW_TypeSize(CGM_DT_INDEX) + 2 * CGMW_TypeSize(CGM_DT_INTEGER) + sdrLength +
                       params->dataLength;
    if (CGMW_BeginElement(&e) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INDEX, params->compression) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, params->rowPadding) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, binary ? params->precision : form.largest) != 0) return 1;
    if (CGMW_PutSdr(&e, params->sdr) != 0) return 1;
    if (CGMW_PutPartitionedData(&e, params->data, static_cast<size_t>(params->dataLength)) != 0) return 1;
    return CGMW_EndElement(&e);
}

static int _CGMW_BitonalTileBody(CgmBitonalTileParams* params) {
    CgmOutFile* out = CGMW_CurrentFile();
    if (out == nullptr) return CGMW_SetError(CGMW_ERR_NO_FILE);
    if (params == nullptr || params->sdr == nullptr || !_CGMW_ValidCompression(params->compression) ||
        params->dataLength < 0)
        return CGMW_FailElement(CGMW_ERR_PARAMETER);
    // The reader takes both colours in the file's colour selection mode.
    const int direct = out->state.colourMode;
    if ((params->colourMode != 0) != (direct != 0)) return CGMW_FailElement(CGMW_ERR_PARAMETER);
    // Types 0 and 1 carry no cell data.
    if (params->compression <= 1) params->dataLength = 0;
    if (params->dataLength > 0 && params->data == nullptr) return CGMW_FailElement(CGMW_ERR_PARAMETER);
    const bool binary = out->encoding == CGM_ENCODING_BINARY;
    if (!binary && params->dataLength > 0) return CGMW_FailElement(CGMW_ERR_CELLS);
    const long sdrLength = CGMW_SdrLength(params->sdr);
    if (sdrLength < 0) return CGMW_FailElement(LastErrorCode);
    CgmOutElement e;
    e.element = CGM_ELEM_BITONALTILE;
    e.declaredLength = CGMW_TypeSize(CGM_DT_INDEX) + CGMW_TypeSize(CGM_DT_INTEGER) + 2 * CGMW_ColourSize(direct) +
                       sdrLength + params->dataLength;
    if (CGMW_BeginElement(&e) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INDEX, params->compression) != 0) return 1;
    if (CGMW_PutInteger(&e, CGM_DT_INTEGER, params->rowPadding) != 0) return 1;
    const CgmColour& bg = params->background;
    const CgmColour& fg = params->foreground;
    if (CGMW_PutColour(&e, direct, bg.index, bg.red, bg.green, bg.blue) != 0) return 1;
    if (CGMW_PutColour(&e, direct, fg.index, fg.red, fg.green, fg.blue) != 0) return 1;
    if (CGMW_PutSdr(&e, params->sdr) != 0) return 1;
    if (CGMW_PutPartitionedData(&e, params->data, static_cast<size_t>(params->dataLength)) != 0) return 1;
    return CGMW_EndElement(&e);
}

// ---------------------------------------------------------------------------------------------
// Public entry points: each element is checked in full before any byte of it is written.

int CGMW_CellArray(const CgmCellArrayParams* params) {
    return CGMW_Checked([&] { return _CGMW_CellArrayBody(params); });
}

int CGMW_PatTable(const CgmPatTableParams* params) {
    return CGMW_Checked([&] { return _CGMW_PatTableBody(params); });
}

int CGMW_Tile(const CgmTileParams* params) {
    return CGMW_Checked([&] { return _CGMW_TileBody(params); });
}

int CGMW_BitonalTile(CgmBitonalTileParams* params) {
    return CGMW_Checked([&] { return _CGMW_BitonalTileBody(params); });
}
