// Writes small ".pdt" stroke-font files for the font tests, and a scratch working folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/KRN_System.h"

namespace fnt_test {

namespace fs = std::filesystem;

// A ".pdt" file in the making: a big-endian header, 256 cells, the index table and vectors.
struct PdtFile {
    std::string pod = "TEST", pfont = "test", sfont = "FONT17";
    int design = 2;
    float lineSpacing = 3.0f;
    float stretch[2] = {1.0f, 1.0f}, slant[2] = {0.0f, 0.5f};
    int version = 0;
    int nofnt = 0;
    float cells[256][5] = {};
    std::vector<int> index;                       // one entry per character (129 or 255)
    std::vector<std::pair<float, float>> vectors;

    PdtFile() {
        for (auto& c : cells) {
            c[0] = 0.5f; c[1] = 1.0f; c[2] = 0.0f; c[3] = 1.0f; c[4] = 0.6f;
        }
    }
    // Version 0 writes 129 entries (258 bytes), other versions 255 (510 bytes).
    int characters() const { return version == 0 ? 129 : 255; }
    // Gives character code its vectors (codes must be given in increasing order).
    void glyph(int code, const std::vector<std::pair<float, float>>& points) {
        // The table is sized at the first glyph, so version must be set before that.
        if (index.empty()) index.assign(size_t(characters()), 0);
        for (int c = code; c < characters(); ++c) index[size_t(c)] = int(vectors.size());
        vectors.insert(vectors.end(), points.begin(), points.end());
        // Later codes move to the new end, so a code's vectors run from its own entry to the next
        // one. Three points for code 65 in an empty file give index[65] = 0 and 3 from index[66]
        // on; skipped codes get equal entries, hence no vectors.
        for (int c = code + 1; c < characters(); ++c) index[size_t(c)] = int(vectors.size());
    }
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> out;
        auto name = [&](const std::string& s) {
            std::string field = s;
            field.resize(32, ' ');
            out.insert(out.end(), field.begin(), field.end());
        };
        auto i16 = [&](int v) { out.push_back((unsigned char)((v >> 8) & 0xFF)); out.push_back((unsigned char)(v & 0xFF)); };
        auto f32 = [&](float f) {
            // Shifting the copied bits from the top gives big-endian bytes whatever the host's
            // order.
            uint32_t b; std::memcpy(&b, &f, 4);
            for (int s = 24; s >= 0; s -= 8) out.push_back((unsigned char)((b >> s) & 0xFF));
        };
        name(pod); name(pfont); name(sfont);
        i16(design); f32(lineSpacing); f32(stretch[0]); f32(stretch[1]); f32(slant[0]); f32(slant[1]);
        i16(version); i16(nofnt);
        // The header fields take 96 + 22 + 4 = 122 bytes; zeros fill up to 1152, and 256 cells of
        // 20 bytes then end at 6272.
        out.resize(1152, 0);
        for (const auto& c : cells) for (float f : c) f32(f);
        const size_t indexBytes = version == 0 ? size_t(nofnt) * 32 + 258 : size_t(nofnt + 16) * 32;
        std::vector<int> table = index.empty() ? std::vector<int>(size_t(characters()), 0) : index;
        for (int v : table) i16(v);
        // With nofnt 0 the vectors start at 6530 for version 0, and at 6784 otherwise, two zero
        // bytes after the last entry.
        out.resize(6272 + indexBytes + 32 * size_t(nofnt), 0);
        for (const auto& v : vectors) { f32(v.first); f32(v.second); }
        return out;
    }
    // A cut of 0 writes the whole file; another value sets its length in bytes, for truncated
    // files.
    void write(const fs::path& path, size_t cut = 0) const {
        std::vector<unsigned char> data = bytes();
        if (cut) data.resize(cut);
        fs::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
};

// A temporary folder, the working folder while a test runs, removed afterwards.
class FontFolder : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // mkdtemp writes the real name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/fnt-testXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::current_path(dir);
        const char* drovane = KRN_GetEnv("DROVANE");
        // The flag tells a variable set to an empty text from one that was not set.
        if (drovane) savedDrovane = drovane, hadDrovane = true;
        KRN_SetEnv("DROVANE", nullptr);
    }
    void TearDown() override {
        // Leave the folder before it is removed, or the process would stand in a deleted one.
        fs::current_path(old);
        fs::remove_all(dir);
        KRN_SetEnv("DROVANE", hadDrovane ? savedDrovane.c_str() : nullptr);
    }
    fs::path dir, old;
    std::string savedDrovane;
    bool hadDrovane = false;
};

}  // namespace fnt_test
