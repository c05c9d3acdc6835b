// The CCITT fixtures of tests/data/ccitt: the test images ("images.bin") and their codings by
// libtiff ("t6.bin", "t4_1d.bin", ...), read for the tests of every layer that decodes them.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ccitt {

// One test image with one coding of it.
struct FixtureImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bits;   // rows of (width + 7) / 8 bytes, 1 = black, most significant bit first
    std::vector<uint8_t> coded;  // the coded bytes
};

inline std::vector<uint8_t> ReadFixtureFile(const std::string& name)
{
    std::ifstream in(std::string(KARVELIN_TEST_DATA) + "/ccitt/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every image with its coding from the named file; empty when a file is missing, damaged, or the
// two files do not hold the same number of images.
inline std::vector<FixtureImage> LoadFixtures(const std::string& coding)
{
    const std::vector<uint8_t> images = ReadFixtureFile("images.bin");
    const std::vector<uint8_t> coded = ReadFixtureFile(coding);
    size_t i = 0, c = 0;
    bool ok = true;
    auto word = [&ok](const std::vector<uint8_t>& data, size_t& at) {
        if (at + 4 > data.size()) return ok = false, 0u;
        const uint32_t v = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24;
        at += 4;
        return v;
    };
    const uint32_t count = word(images, i);
    if (!ok || word(coded, c) != count || !ok) return {};
    std::vector<FixtureImage> out;
    for (uint32_t n = 0; n < count; ++n) {
        FixtureImage f;
        f.width = word(images, i);
        f.height = word(images, i);
        const size_t bytes = size_t((f.width + 7) / 8) * f.height;
        const uint32_t length = word(coded, c);
        if (!ok || i + bytes > images.size() || c + length > coded.size()) return {};
        f.bits.assign(images.begin() + long(i), images.begin() + long(i + bytes));
        f.coded.assign(coded.begin() + long(c), coded.begin() + long(c + length));
        i += bytes;
        c += length;
        out.push_back(std::move(f));
    }
    return out;
}

// The first image of this size with its coding; width 0 when there is none.
inline FixtureImage FindFixture(const std::string& coding, uint32_t width, uint32_t height)
{
    for (FixtureImage& f : LoadFixtures(coding))
        if (f.width == width && f.height == height) return std::move(f);
    return {};
}

// 1 where the image is black.
inline uint32_t FixtureBlack(const FixtureImage& f, uint32_t x, uint32_t y)
{
    return (f.bits[y * ((f.width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace ccitt
