// libFuzzer target over the CCITT decoder and the Group 4 tile decoder. The first six bytes of an
// input choose what is decoded, the rest is the coded data:
//   byte 0      coding: 0 modified Huffman, 1 T.4 one-dimensional (with or without fill bits),
//               2 T.6 rows, 3 T.4 two-dimensional, 4 Group 4 tile
//   bytes 1-2   width - 1 (big-endian, taken modulo 3000)
//   bytes 3-4   height - 1 (big-endian, taken modulo 4096)
//   byte 5      rows: bits 0-3 rows per call - 1, bit 7 decode without an output buffer;
//               tile: bits 0-1 the angle / 90, bit 2 the angle given as a negative one
// Built with FAX_FUZZ_TILES_ONLY (g4_fuzz) every input is a Group 4 tile, whatever byte 0 says.
// Besides the sanitizers' checks, every answer is held to what the interface promises: the
// decoder never reports more bytes than it was given, rows decoded in several calls are the rows
// decoded in one, a tile has the rotated size and holds the pixels of its T.6 rows, turned.
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/FAX_Decoder.h"
#include "image/IMG_G4Tile.h"
#include "image/IMG_Image.h"
#include "image/IMG_Internal.h"

namespace {

constexpr size_t kHeaderBytes = 6;

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Decodes height rows in calls of chunk rows; the rows (white 1) or an empty vector on failure.
std::vector<uint8_t> DecodeRows(int32_t mode, uint32_t width, uint32_t height, uint32_t chunk,
                                bool withOutput, const uint8_t* data, uint32_t length, bool* ok)
{
    const size_t rowBytes = (size_t(width) + 7) / 8;
    std::vector<uint8_t> rows(withOutput ? rowBytes * height : 0);
    const int32_t slot = FAX_OpenDecoder(mode, width);
    Check(slot >= 0);  // every slot is free between inputs
    *ok = true;
    uint32_t done = 0;
    while (done < height) {
        const uint32_t n = chunk < height - done ? chunk : height - done;
        const int32_t used = FAX_DecodeRows(slot, n, withOutput ? rows.data() + rowBytes * done : nullptr,
                                            data, length);
        if (used < 0) {
            *ok = false;
            break;
        }
        Check(uint32_t(used) <= length);
        data += used;
        length -= uint32_t(used);
        done += n;
    }
    FAX_CloseDecoder(slot);
    return rows;
}

uint32_t PixelOf(const RasterImage* image, uint32_t x, uint32_t y)
{
    return IMG_RowBit(IMG_Row(image, y), x, image->bitOrder);
}

void FuzzTile(uint32_t width, uint32_t height, int32_t angle, const uint8_t* data, uint32_t length)
{
    RasterImage* image = nullptr;
    const int32_t rc = IMG_DecodeG4Tile(data, length, width, height, angle, &image);
    if (rc != 0) {
        Check(image == nullptr);
        return;
    }
    Check(image != nullptr);
    const bool swap = angle == 90 || angle == -270 || angle == 270 || angle == -90;
    Check(image->width == (swap ? height : width) && image->height == (swap ? width : height));

    // The same data decoded as T.6 rows must succeed and give the same pixels (1 = black in the
    // tile, 0 = black in the rows).
    bool ok = false;
    const std::vector<uint8_t> rows = DecodeRows(FAX_MODE_T6, width, height, height, true, data, length, &ok);
    Check(ok);
    const size_t rowBytes = (size_t(width) + 7) / 8;
    const int32_t turn = ((angle % 360) + 360) % 360;
    for (uint32_t r = 0; r < height; ++r) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t black = ((rows[rowBytes * r + (x >> 3)] >> (7 - (x & 7))) & 1) ^ 1;
            uint32_t dx = x, dy = r;
            switch (turn) {
            case 90: dx = r; dy = width - 1 - x; break;
            case 180: dx = width - 1 - x; dy = height - 1 - r; break;
            case 270: dx = height - 1 - r; dy = x; break;
            default: break;
            }
            Check(PixelOf(image, dx, dy) == black);
        }
    }
    IMG_Destroy(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes) return 0;
#ifdef FAX_FUZZ_TILES_ONLY
    const uint32_t coding = 4;  // the Group 4 tile decoder alone
#else
    const uint32_t coding = data[0] % 5;
#endif
    const uint32_t width = 1 + ((uint32_t(data[1]) << 8) | data[2]) % 3000;
    const uint32_t height = 1 + ((uint32_t(data[3]) << 8) | data[4]) % 4096;
    const uint8_t options = data[5];
    const uint8_t* coded = data + kHeaderBytes;
    const uint32_t length = uint32_t(size - kHeaderBytes);
    if (coding == 4) {
        int32_t angle = (options & 3) * 90;
        if ((options & 4) && angle != 0) angle -= 360;
        FuzzTile(width, height, angle, coded, length);
        return 0;
    }
    static const int32_t modes[] = {FAX_MODE_MH, FAX_MODE_T4_1D, FAX_MODE_T6, FAX_MODE_T4_2D};
    const bool withOutput = (options & 0x80) == 0;
    bool ok = false;
    const std::vector<uint8_t> inChunks =
        DecodeRows(modes[coding], width, height, 1 + (options & 15u), withOutput, coded, length, &ok);
    // Rows decoded in several calls, the bit position kept between them, are the rows decoded
    // in one call.
    bool okAtOnce = false;
    const std::vector<uint8_t> atOnce =
        DecodeRows(modes[coding], width, height, height, withOutput, coded, length, &okAtOnce);
    Check(ok == okAtOnce);
    if (ok) Check(inChunks == atOnce);
    return 0;
}
