// Writes the seed corpora of the CCITT and font fuzz targets:
//   fuzz_seeds <tests/data/ccitt> <ccitt corpus folder> <font corpus folder>
// CCITT seeds are the coded fixtures behind the six-byte header of FAX_Fuzz.cpp (the T.6 ones
// also as tiles at every angle); font seeds are small ".pdt" files from the font tests' writer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../did/draw/FNT_TestFile.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, the same as an empty file. U32 then reads a
// count of 0 from it, so the loops in CcittSeeds run no turn and no seed is made from that
// fixture.
std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Reads a little-endian number: the bytes 2C 01 00 00 give 300. When fewer than four bytes are
// left the answer is 0, which callers take as a count or a length of nothing.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    if (at + 4 > b.size()) return 0;
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void CcittSeeds(const fs::path& data, const fs::path& out)
{
    fs::create_directories(out);
    const std::vector<uint8_t> images = ReadFile(data / "images.bin");
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    // The file opens with its image count, so the first record starts at byte 4. Only the sizes
    // are wanted here, because the coded fixtures carry none of their own.
    size_t at = 4;
    for (uint32_t i = 0, n = U32(images, 0); i < n && at + 8 <= images.size(); ++i) {
        const uint32_t w = U32(images, at), h = U32(images, at + 4);
        sizes.emplace_back(w, h);
        // Steps over the eight bytes of width and height and the packed rows, each rounded up to
        // whole bytes: an image 10 wide and 3 high takes 8 + 3 * 2 = 14 bytes.
        at += 8 + size_t(h) * ((w + 7) / 8);
    }
    const struct {
        const char* file;
        uint8_t coding;
    } codings[] = {{"mh.bin", 0}, {"t4_1d.bin", 1}, {"t4_1d_fill.bin", 1}, {"t6.bin", 2}, {"t4_2d.bin", 3}};
    int written = 0;
    for (const auto& c : codings) {
        const std::vector<uint8_t> coded = ReadFile(data / c.file);
        size_t pos = 4;
        // Coded stream i belongs to image i, so the order of both fixtures must agree; streams
        // without a known size are left out.
        for (uint32_t i = 0, n = U32(coded, 0); i < n && i < sizes.size() && pos + 4 <= coded.size(); ++i) {
            const uint32_t length = U32(coded, pos);
            pos += 4;
            // A length that runs past the end of the file ends this fixture, since no later record
            // could be found.
            if (pos + length > coded.size()) break;
            const auto [w, h] = sizes[i];
            // The target takes width - 1 modulo 3000 and height - 1 modulo 4096, so a larger image
            // would be decoded at another size than its own.
            if (w <= 3000 && h <= 4096) {
                const uint32_t wm = w - 1, hm = h - 1;
                // Width 1728 is stored as 1727, the bytes 06 BF, which the target turns back into
                // 1728. The last byte varies the rows per call from 1 to 16 and leaves bit 7
                // clear, so an output buffer is used.
                std::vector<uint8_t> seed = {c.coding, uint8_t(wm >> 8), uint8_t(wm), uint8_t(hm >> 8), uint8_t(hm),
                                             uint8_t(i % 16)};
                seed.insert(seed.end(), coded.begin() + long(pos), coded.begin() + long(pos + length));
                WriteFile(out / (std::string(c.file) + "." + std::to_string(i)), seed);
                ++written;
                if (c.coding == 2) {
                    seed[0] = 4;
                    // For i = 5 the low bits give 90 and bit 2 makes it 90 - 360 = -270; for i = 4
                    // the angle stays 0.
                    seed[5] = uint8_t(i % 8);  // every angle, some of them given negative
                    WriteFile(out / ("tile." + std::to_string(i)), seed);
                    ++written;
                }
            }
            // The position moves on for images passed over as too large too, or the next length
            // would be read from inside this stream.
            pos += length;
        }
    }
    std::printf("%d CCITT seeds\n", written);
}

void FontSeeds(const fs::path& out)
{
    using fnt_test::PdtFile;
    fs::create_directories(out);
    std::vector<PdtFile> files(6);
    // The lists repeat some points on purpose, and the next glyph has a single point. Fields not
    // set on a file keep the defaults of PdtFile.
    files[0].glyph(65, {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {-1, -3}, {2, -3}, {2, -3}, {4, 0}});
    files[0].glyph(66, {{0.5f, 0.5f}});
    files[1].version = 1;
    files[1].sfont = "FONT3";
    files[1].glyph(32, {{0, 0}, {0, 1}});
    files[1].glyph(200, {{0, 0}, {0, 1}, {-2, -2}, {3, 3}});
    files[1].glyph(254, {{1, 1}, {2, 2}});
    files[2].nofnt = 2;
    files[2].glyph(127, {{0, 0}, {1, 0}});
    files[3].version = 1;
    files[3].nofnt = 1;
    files[3].glyph(70, {{0, 0}, {2, 2}, {-1, -1}, {-3, -1}});
    files[4].pod = "  blank\t";
    files[4].sfont = "";
    files[5].sfont = "SIZE40";
    files[5].design = 7;
    files[5].glyph(0, {{0, 0}, {1, 1}});
    for (size_t i = 0; i < files.size(); ++i) {
        const std::vector<unsigned char> bytes = files[i].bytes();
        WriteFile(out / ("font" + std::to_string(i) + ".pdt"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    std::printf("%zu font seeds\n", files.size());
}

}  // namespace

int main(int argc, char** argv)
{
    // The program name and three folders make four; anything else stops before a folder is
    // created.
    if (argc != 4) {
        std::fprintf(stderr, "usage: fuzz_seeds <ccitt data folder> <ccitt corpus> <font corpus>\n");
        return 1;
    }
    CcittSeeds(argv[1], argv[2]);
    FontSeeds(argv[3]);
    return 0;
}
