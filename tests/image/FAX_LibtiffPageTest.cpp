// Whole pages beside libtiff at the time of the test: the A4 text page of the decoding fixture
// decoded by libtiff and by the image engine, and a dense page coded by libtiff in each of its
// CCITT codings and decoded here, bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "image/FAX_Decoder.h"
#include "../support/CCITT_Fixtures.h"

#if KARVELIN_HAVE_LIBTIFF
#include <tiffio.h>
#endif

namespace {

// A bitonal page, black as 1, rows of whole bytes, most significant bit first.
struct Page {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bits;
    uint32_t RowBytes() const { return (width + 7) / 8; }
};

#if KARVELIN_HAVE_LIBTIFF

// Where two pages first differ in a pixel (the padding bits after each row set aside); empty
// when they agree.
std::string FirstDifference(const Page& a, const Page& b)
{
    if (a.width != b.width || a.height != b.height || a.bits.size() != b.bits.size()) return "the sizes differ";
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x) {
            const size_t at = size_t(y) * a.RowBytes() + x / 8;
            const int mask = 0x80 >> (x % 8);
            if ((a.bits[at] & mask) != (b.bits[at] & mask)) return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

// The image engine's decoding of a coded page of that size.
Page DecodeHere(int32_t mode, uint32_t width, uint32_t height, const std::vector<uint8_t>& coded)
{
    Page page{width, height, {}};
    page.bits.assign(size_t(page.RowBytes()) * height, 0);
    const int32_t slot = FAX_OpenDecoder(mode, width);
    const bool done = slot >= 0 && FAX_DecodeRowsBlack(slot, height, page.bits.data(), page.RowBytes(), coded.data(),
                                                       uint32_t(coded.size()));
    if (slot >= 0) FAX_CloseDecoder(slot);
    if (!done) page.bits.clear();
    return page;
}

// One strip in a TIFF file of the process's own, written and read back through libtiff.
class TiffStrip {
public:
    TiffStrip() : file_(std::tmpfile()) {}
    ~TiffStrip()
    {
        if (file_) std::fclose(file_);
    }
    // Writes the page's tags and either its coded strip as it stands (raw) or its bits for
    // libtiff to code; then opens the file for reading.
    bool Write(uint32_t width, uint32_t height, int compression, int group3Options, const std::vector<uint8_t>& data,
               bool raw)
    {
        if (!file_) return false;
        TIFF* out = TIFFFdOpen(dup(fileno(file_)), "page.tif", "w");
        if (!out) return false;
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(out, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, height);
        TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
        if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, group3Options);
        void* bytes = const_cast<uint8_t*>(data.data());
        const bool written = raw ? TIFFWriteRawStrip(out, 0, bytes, tmsize_t(data.size())) >= 0
                                 : TIFFWriteEncodedStrip(out, 0, bytes, tmsize_t(data.size())) >= 0;
        TIFFClose(out);
        return written;
    }
    // The strip as libtiff codes it.
    std::vector<uint8_t> Coded() const
    {
        std::vector<uint8_t> coded;
        TIFF* in = Open();
        if (!in) return coded;
        coded.resize(size_t(TIFFRawStripSize(in, 0)));
        const tmsize_t got = TIFFReadRawStrip(in, 0, coded.data(), tmsize_t(coded.size()));
        coded.resize(got < 0 ? 0 : size_t(got));
        TIFFClose(in);
        return coded;
    }
    // The strip as libtiff decodes it.
    Page Decoded(uint32_t width, uint32_t height) const
    {
        Page page{width, height, {}};
        TIFF* in = Open();
        if (!in) return page;
        page.bits.assign(size_t(page.RowBytes()) * height, 0);
        if (TIFFReadEncodedStrip(in, 0, page.bits.data(), tmsize_t(page.bits.size())) != tmsize_t(page.bits.size()))
            page.bits.clear();
        TIFFClose(in);
        return page;
    }

private:
    TIFF* Open() const
    {
        std::rewind(file_);
        return TIFFFdOpen(dup(fileno(file_)), "page.tif", "r");
    }
    std::FILE* file_;
};


// A dense page: rows of short strokes of varied widths over the whole A4 sheet at 200 dpi, many
// runs on every row and rows that differ from the one above.
Page DensePage()
{
    Page page{1728, 2339, {}};
    page.bits.assign(size_t(page.RowBytes()) * page.height, 0);
    uint32_t state = 11;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (uint32_t band = 0; band < page.height; band += 20)
        for (uint32_t x = 40; x + 3 < page.width - 40; x += 4 + next() % 6) {
            const uint32_t h = 6 + next() % 14, w = 1 + next() % 3;
            for (uint32_t y = band; y < band + h && y < page.height; ++y)
                for (uint32_t i = 0; i < w; ++i)
                    page.bits[size_t(y) * page.RowBytes() + (x + i) / 8] |= uint8_t(0x80 >> ((x + i) % 8));
        }
    return page;
}

#define KARVELIN_SKIP_WITHOUT_LIBTIFF() static_cast<void>(0)
#else
#define KARVELIN_SKIP_WITHOUT_LIBTIFF() GTEST_SKIP() << "libtiff was not found when this was built"
#endif

TEST(FaxLibtiffPage, TheTextPageDecodesAsLibtiffDecodesIt)
{
    KARVELIN_SKIP_WITHOUT_LIBTIFF();
#if KARVELIN_HAVE_LIBTIFF
    // page_t6.bin: width, height, coded length, then the T.6 coded bytes of a 1728 x 2339 page.
    const std::vector<uint8_t> file = ccitt::ReadFixtureFile("page_t6.bin");
    ASSERT_GE(file.size(), 12u);
    uint32_t header[3];
    std::memcpy(header, file.data(), sizeof header);
    ASSERT_EQ(file.size(), 12u + header[2]);
    const std::vector<uint8_t> coded(file.begin() + 12, file.end());
    TiffStrip strip;
    ASSERT_TRUE(strip.Write(header[0], header[1], COMPRESSION_CCITTFAX4, 0, coded, true));
    const Page theirs = strip.Decoded(header[0], header[1]);
    ASSERT_FALSE(theirs.bits.empty()) << "libtiff could not decode the page";
    const Page ours = DecodeHere(FAX_MODE_T6, header[0], header[1], coded);
    ASSERT_FALSE(ours.bits.empty()) << "the page did not decode";
    EXPECT_EQ(FirstDifference(ours, theirs), "");
#endif
}

TEST(FaxLibtiffPage, ADensePageCodedByLibtiffDecodesToItsPixels)
{
    KARVELIN_SKIP_WITHOUT_LIBTIFF();
#if KARVELIN_HAVE_LIBTIFF
    const Page page = DensePage();
    const struct {
        const char* name;
        int compression, group3Options;
        int32_t mode;
    } codings[] = {
        {"T.6", COMPRESSION_CCITTFAX4, 0, FAX_MODE_T6},
        {"T.4 one-dimensional", COMPRESSION_CCITTFAX3, 0, FAX_MODE_T4_1D},
        {"T.4 two-dimensional", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, FAX_MODE_T4_2D},
        {"modified Huffman", COMPRESSION_CCITTRLE, 0, FAX_MODE_MH},
    };
    for (const auto& c : codings) {
        TiffStrip strip;
        ASSERT_TRUE(strip.Write(page.width, page.height, c.compression, c.group3Options, page.bits, false)) << c.name;
        const std::vector<uint8_t> coded = strip.Coded();
        ASSERT_FALSE(coded.empty()) << c.name;
        const Page ours = DecodeHere(c.mode, page.width, page.height, coded);
        ASSERT_FALSE(ours.bits.empty()) << c.name << ": the page did not decode";
        EXPECT_EQ(FirstDifference(ours, page), "") << c.name;
    }
#endif
}

}  // namespace
