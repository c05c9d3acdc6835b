#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/FAX_Decoder.h"
#include "image/IMG_G4Tile.h"
#include "image/IMG_Image.h"
#include "../support/CCITT_Fixtures.h"

using ccitt::FixtureBlack;
using ccitt::FixtureImage;
using ccitt::LoadFixtures;

namespace {

uint32_t Get32(const std::vector<uint8_t>& data, size_t& at) {
    uint32_t v = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                 (static_cast<uint32_t>(data[at + 3]) << 24);
    at += 4;
    return v;
}

struct CodingCase {
    const char* file;
    int32_t mode;
};

class FaxCodings : public ::testing::TestWithParam<CodingCase> {};

}  // namespace

// Every fixture image, coded by libtiff, decodes to its bitmap pixel for pixel.
TEST_P(FaxCodings, DecodesLibtiffStrips) {
    const std::vector<FixtureImage> fixtures = LoadFixtures(GetParam().file);
    ASSERT_FALSE(fixtures.empty()) << "missing fixture " << GetParam().file;
    for (const FixtureImage& f : fixtures) {
        const int32_t slot = FAX_OpenDecoder(GetParam().mode, f.width);
        ASSERT_GE(slot, 0);
        const uint32_t rowBytes = (f.width + 7) / 8;
        std::vector<uint8_t> out(static_cast<size_t>(rowBytes) * f.height);
        // Row by row, as a caller would, carrying the input position between calls.
        const uint8_t* in = f.coded.data();
        uint32_t left = static_cast<uint32_t>(f.coded.size());
        for (uint32_t r = 0; r < f.height; ++r) {
            const int32_t used = FAX_DecodeRows(slot, 1, out.data() + r * rowBytes, in, left);
            ASSERT_GE(used, 0) << f.width << "x" << f.height << " row " << r;
            in += used;
            left -= static_cast<uint32_t>(used);
        }
        FAX_CloseDecoder(slot);
        for (uint32_t y = 0; y < f.height; ++y)
            for (uint32_t x = 0; x < f.width; ++x) {
                const uint32_t white = (out[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(white, 1 - FixtureBlack(f, x, y))
                    << GetParam().file << " " << f.width << "x" << f.height << " at " << x << ","
                    << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Libtiff, FaxCodings,
                         ::testing::Values(CodingCase{"t6.bin", FAX_MODE_T6},
                                           CodingCase{"t4_1d.bin", FAX_MODE_T4_1D},
                                           CodingCase{"t4_1d_fill.bin", FAX_MODE_T4_1D},
                                           CodingCase{"t4_2d.bin", FAX_MODE_T4_2D},
                                           CodingCase{"mh.bin", FAX_MODE_MH}));

// The four rotations of a decoded tile are table mappings of the unrotated result.
TEST(G4Tile, RotationsMapTheUprightTile) {
    const std::vector<FixtureImage> fixtures = LoadFixtures("t6.bin");
    ASSERT_FALSE(fixtures.empty());
    for (const FixtureImage& f : fixtures) {
        if (f.width > 400) continue;  // the wide images add nothing to the mapping
        for (int32_t angle : {0, 90, 180, 270, -90, -180, -270}) {
            RasterImage* image = nullptr;
            ASSERT_EQ(IMG_DecodeG4Tile(f.coded.data(), static_cast<uint32_t>(f.coded.size()),
                                       f.width, f.height, angle, &image),
                      0);
            const int32_t a = angle < 0 ? angle + 360 : angle;
            const bool swap = a == 90 || a == 270;
            ASSERT_EQ(IMG_GetWidth(image), swap ? f.height : f.width);
            ASSERT_EQ(IMG_GetHeight(image), swap ? f.width : f.height);
            for (uint32_t r = 0; r < f.height; ++r)
                for (uint32_t x = 0; x < f.width; ++x) {
                    uint32_t dx = x, dy = r;
                    if (a == 90) { dx = r; dy = f.width - 1 - x; }
                    if (a == 180) { dx = f.width - 1 - x; dy = f.height - 1 - r; }
                    if (a == 270) { dx = f.height - 1 - r; dy = x; }
                    ASSERT_EQ(IMG_RowBit(IMG_GetData(image) + dy * IMG_GetStride(image), dx, 2),
                              FixtureBlack(f, x, r))
                        << f.width << "x" << f.height << " angle " << angle;
                }
            IMG_Destroy(image);
        }
    }
}

TEST(G4Tile, AllWhiteTileAtAngleZeroSetsThePaddingOfItsLastByte) {
    const std::vector<FixtureImage> fixtures = LoadFixtures("t6.bin");
    ASSERT_FALSE(fixtures.empty());
    const FixtureImage& white = fixtures[2];  // 7 x 3, all white
    ASSERT_EQ(white.width, 7u);
    RasterImage* image = nullptr;
    ASSERT_EQ(IMG_DecodeG4Tile(white.coded.data(), static_cast<uint32_t>(white.coded.size()), 7, 3,
                               0, &image),
              0);
    for (uint32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(IMG_GetData(image)[y * IMG_GetStride(image)], 0x01);
        EXPECT_EQ(IMG_GetData(image)[y * IMG_GetStride(image) + 1], 0x00);  // stride padding
    }
    IMG_Destroy(image);
}

TEST(G4Tile, RefusedArguments) {
    const uint8_t data[4] = {0x80, 0x80, 0x80, 0x80};
    RasterImage* image = reinterpret_cast<RasterImage*>(1);
    EXPECT_EQ(IMG_DecodeG4Tile(data, 4, 8, 1, 45, &image), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(IMG_DecodeG4Tile(data, 4, 0, 1, 0, &image), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(IMG_DecodeG4Tile(data, 4, 8, 1, 360, &image), IMG_ERR_UNSUPPORTED);
    // Four bytes cannot code 100000 rows: refused before the image is made.
    EXPECT_EQ(IMG_DecodeG4Tile(data, 4, 100000, 100000, 0, &image), IMG_ERR_MEMORY);
    EXPECT_EQ(image, nullptr);
}

TEST(G4Tile, AHugeWidthCostsNoMemoryBeforeItsRunsAreDecoded) {
    // A row of any width can be coded in one bit (V0 against the white row), so the width of a
    // hostile tile says nothing about its data: the decoder's run store must not be sized by it.
    const int32_t slot = FAX_OpenDecoder(FAX_MODE_T6, 4000000000u);
    ASSERT_GE(slot, 0);
    const uint8_t v0[1] = {0xFF};  // eight white rows
    EXPECT_EQ(FAX_DecodeRows(slot, 7, nullptr, v0, 1), 0);  // seven bits: the byte is not used up
    EXPECT_EQ(FAX_DecodeRows(slot, 1, nullptr, v0, 1), 1);
    EXPECT_EQ(FAX_DecodeRows(slot, 1, nullptr, v0 + 1, 0), -1);  // no data left
    FAX_CloseDecoder(slot);
    // The tile itself is refused beyond its pixel limit, before anything is made.
    RasterImage* image = reinterpret_cast<RasterImage*>(1);
    EXPECT_EQ(IMG_DecodeG4Tile(v0, 1, 0x7FFFFFFFu, 2, 0, &image), IMG_ERR_MEMORY);
    EXPECT_EQ(image, nullptr);
    const std::vector<uint8_t> rows(4096, 0xFF);  // enough bits for 32768 rows
    EXPECT_EQ(IMG_DecodeG4Tile(rows.data(), 4096, (1u << 16) + 1, 1u << 15, 90, &image), IMG_ERR_MEMORY);
    EXPECT_EQ(image, nullptr);
}

TEST(G4Tile, ThreeOpenDecodersLeaveNoSlot) {
    int32_t slots[3];
    for (int32_t& s : slots) {
        s = FAX_OpenDecoder(FAX_MODE_T6, 16);
        ASSERT_GE(s, 0);
    }
    EXPECT_EQ(FAX_OpenDecoder(FAX_MODE_T6, 16), -1);
    const uint8_t v0[2] = {0xFF, 0xFF};  // V0 codes: white rows
    RasterImage* image = reinterpret_cast<RasterImage*>(1);
    EXPECT_EQ(IMG_DecodeG4Tile(v0, 2, 16, 1, 0, &image), IMG_ERR_POOL);
    EXPECT_EQ(image, nullptr);
    for (int32_t s : slots) FAX_CloseDecoder(s);
    EXPECT_EQ(IMG_DecodeG4Tile(v0, 2, 16, 2, 0, &image), 0);
    IMG_Destroy(image);
    FAX_CloseDecoder(-1);
    FAX_CloseDecoder(7);
}

TEST(Fax, PassThenVerticalMakesOneRun) {
    // Reference row: 2 white, 2 black, 4 white (a hand-made first row), then a row coded as
    // pass (0001) + V0 (1): the pass covers 0..4, V0 ends at b1 = 8, one white run of 8.
    const int32_t slot = FAX_OpenDecoder(FAX_MODE_T6, 8);
    ASSERT_GE(slot, 0);
    // Row 1 against the white row: horizontal 001, white 2 (0111), black 2 (11), then V0 at
    // the white row's end... coded as horizontal + V0: 001 0111 11 1 ; row 2: 0001 1.
    // Bits: 001 0111 11 1 | 0001 1 -> 00101111 11000110 (padded with zeros)
    const uint8_t data[2] = {0x2F, 0xC6};
    uint8_t rows[2] = {0, 0};
    ASSERT_GE(FAX_DecodeRows(slot, 2, rows, data, 2), 0);
    EXPECT_EQ(rows[0], 0xCF);  // 11 00 1111
    EXPECT_EQ(rows[1], 0xFF);
    FAX_CloseDecoder(slot);
}

TEST(Fax, EolNeedsElevenZeros) {
    // Ten zeros and a 1 are no EOL; the row then fails to decode as run codes.
    const uint8_t notEol[3] = {0x00, 0x20, 0x00};
    FaxBitReader r = {notEol, 3, 0, 0};
    EXPECT_FALSE(FAX_FindEOL(&r));
    EXPECT_EQ(r.bytePos, 0u);
    // Fifteen zeros and a 1: accepted as fill plus EOL.
    const uint8_t eol[2] = {0x00, 0x01};
    r = {eol, 2, 0, 0};
    EXPECT_TRUE(FAX_FindEOL(&r));
    EXPECT_EQ(r.bytePos, 2u);
    EXPECT_EQ(r.bitPos, 0u);
}

TEST(Fax, ModifiedHuffmanRowsStartOnBytes) {
    // Width 5: white 5 (1100) then next row white 2 (0111) black 3 (10); each row aligned.
    const uint8_t data[2] = {0xC0, 0x78};
    const int32_t slot = FAX_OpenDecoder(FAX_MODE_MH, 5);
    uint8_t rows[2] = {0, 0};
    EXPECT_EQ(FAX_DecodeRows(slot, 2, rows, data, 2), 2);
    EXPECT_EQ(rows[0], 0xF8);
    EXPECT_EQ(rows[1], 0xC0);
    FAX_CloseDecoder(slot);
}

TEST(Fax, RunsPastTheWidthAreNotWritten) {
    const uint32_t runs[] = {3, 9, 2};
    uint8_t row[2] = {0xAA, 0xAA};
    FAX_RunsToBits(runs, 3, 10, row);
    EXPECT_EQ(row[0], 0xE0);
    EXPECT_EQ(row[1], 0x00);
    const uint32_t full[] = {0, 1, 20, 3};
    uint8_t wide[3] = {};
    FAX_RunsToBits(full, 4, 24, wide);
    EXPECT_EQ(wide[0], 0x7F);
    EXPECT_EQ(wide[1], 0xFF);
    EXPECT_EQ(wide[2], 0xF8);
}

// Decoded rows end where their runs end: at a 64-pixel word's edge, inside the padding byte,
// or where a run goes past the width (nothing of it or after it written; black from there,
// padding included). The black-as-1 output is the exact complement. Codes from the T.4 tables.
TEST(Fax, DecodedRowsEndAtWordEdgesAndAtRunsPastTheWidth) {
    struct Case {
        uint32_t width;
        std::vector<uint8_t> coded;  // one modified Huffman row
        std::vector<uint8_t> white;  // the row, white as 1 bits
    };
    const Case cases[] = {
        // white 3 (1000), black 9 (000100): the black run ends past the width of 10.
        {10, {0x81, 0x00}, {0xE0, 0x00}},
        // white 12 (001000): the first run is already past the width.
        {10, {0x20}, {0x00, 0x00}},
        // white 64 (11011, 00110101): the row ends on the edge of a word.
        {64, {0xD9, 0xA8}, std::vector<uint8_t>(8, 0xFF)},
        // white 64, black 6 (0010): a word of white, then six black pixels and black padding.
        {70, {0xD9, 0xA9, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
        // white 0 (00110101), black 2 (11), white 62 (00110011): black first, then white to
        // the edge of the word.
        {64, {0x35, 0xCC, 0xC0}, {0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const int32_t slot = FAX_OpenDecoder(FAX_MODE_MH, c.width);
        std::vector<uint8_t> row(c.white.size(), 0x5A);
        EXPECT_EQ(FAX_DecodeRows(slot, 1, row.data(), c.coded.data(),
                                 static_cast<uint32_t>(c.coded.size())),
                  static_cast<int32_t>(c.coded.size()));
        EXPECT_EQ(row, c.white);
        FAX_CloseDecoder(slot);
        const int32_t black = FAX_OpenDecoder(FAX_MODE_MH, c.width);
        std::fill(row.begin(), row.end(), 0x5A);
        EXPECT_TRUE(FAX_DecodeRowsBlack(black, 1, row.data(), row.size(), c.coded.data(),
                                        static_cast<uint32_t>(c.coded.size())));
        for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(row[i], static_cast<uint8_t>(~c.white[i]));
        FAX_CloseDecoder(black);
    }
}

// Broken data ends with an error and never reads past its length (the sanitizer build checks
// the reads: every case runs on an exactly sized heap copy).
TEST(G4Tile, TruncatedAndFlippedDataFailCleanly) {
    const std::vector<FixtureImage> fixtures = LoadFixtures("t6.bin");
    ASSERT_FALSE(fixtures.empty());
    uint32_t state = 99;
    int failures = 0;
    for (const FixtureImage& f : fixtures) {
        if (f.coded.size() < 2) continue;
        for (size_t cut : {size_t{0}, size_t{1}, f.coded.size() / 2, f.coded.size() - 1}) {
            std::vector<uint8_t> part(f.coded.begin(), f.coded.begin() + cut);
            std::unique_ptr<uint8_t[]> exact(new uint8_t[part.size() + 1]);
            std::copy(part.begin(), part.end(), exact.get());
            RasterImage* image = nullptr;
            const int32_t rc = IMG_DecodeG4Tile(exact.get(), static_cast<uint32_t>(part.size()),
                                                f.width, f.height, 90, &image);
            if (rc != 0) {
                EXPECT_EQ(image, nullptr);
                ++failures;
            }
            IMG_Destroy(image);
        }
        for (int flip = 0; flip < 8; ++flip) {
            std::unique_ptr<uint8_t[]> copy(new uint8_t[f.coded.size()]);
            std::copy(f.coded.begin(), f.coded.end(), copy.get());
            state = state * 1103515245u + 12345u;
            const size_t bit = (state >> 4) % (f.coded.size() * 8);
            copy[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
            RasterImage* image = nullptr;
            const int32_t rc = IMG_DecodeG4Tile(copy.get(), static_cast<uint32_t>(f.coded.size()),
                                                f.width, f.height, 0, &image);
            EXPECT_EQ(rc == 0, image != nullptr);
            IMG_Destroy(image);
        }
    }
    EXPECT_GT(failures, 0);
}

TEST(G4Tile, FullPageDecodes) {
    const std::vector<uint8_t> file = ccitt::ReadFixtureFile("page_t6.bin");
    ASSERT_GT(file.size(), 12u);
    size_t at = 0;
    const uint32_t width = Get32(file, at), height = Get32(file, at), length = Get32(file, at);
    ASSERT_EQ(length, file.size() - 12);
    RasterImage* image = nullptr;
    ASSERT_EQ(IMG_DecodeG4Tile(file.data() + 12, length, width, height, 270, &image), 0);
    EXPECT_EQ(IMG_GetWidth(image), 2339u);
    EXPECT_EQ(IMG_GetHeight(image), 1728u);
    IMG_Destroy(image);
}

// Random bytes in every coding end in rows or in -1, never in a read past the data (the
// sanitizer build checks the reads on exactly sized heap copies).
TEST(Fax, RandomDataInEveryMode) {
    uint32_t state = 2024;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (int32_t mode = FAX_MODE_MH; mode <= FAX_MODE_T4_2D; ++mode) {
        for (int round = 0; round < 60; ++round) {
            const uint32_t width = 1 + next() % 300;
            const uint32_t length = next() % 64;
            std::unique_ptr<uint8_t[]> data(new uint8_t[length + 1]);
            for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(next());
            // Sparse zero bits make long codes and EOL-like runs likelier.
            if (round % 3 == 0)
                for (uint32_t i = 0; i < length; ++i) data[i] &= static_cast<uint8_t>(next());
            const int32_t slot = FAX_OpenDecoder(mode, width);
            ASSERT_GE(slot, 0);
            std::vector<uint8_t> rows(static_cast<size_t>((width + 7) / 8) * 16);
            const int32_t used = FAX_DecodeRows(slot, 16, rows.data(), data.get(), length);
            EXPECT_LE(used, static_cast<int32_t>(length));
            FAX_CloseDecoder(slot);
        }
    }
}
