// Helpers of the player's tests: reading the fixtures, PSNR of planes, a bit writer for streams
// made by hand from the syntax, and files written to a temporary folder.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline std::string MpegFixture(const std::string& name) { return std::string(KARVELIN_TEST_DATA) + "/mpeg/" + name; }

inline std::vector<uint8_t> MpegReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file in the test's temporary folder holding the bytes; removed with the object.
class MpegTempFile {
public:
    explicit MpegTempFile(const std::vector<uint8_t>& bytes)
    {
        static int counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = (std::filesystem::temp_directory_path() /
                 ("karvelin_mpeg_" + std::string(info ? info->name() : "x") + "_" + std::to_string(::getpid()) + "_" +
                  std::to_string(counter++) + ".m1v"))
                    .string();
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~MpegTempFile() { std::remove(path_.c_str()); }
    MpegTempFile(const MpegTempFile&) = delete;
    MpegTempFile& operator=(const MpegTempFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

// PSNR in dB of two planes of equal size (99 when equal).
inline double MpegPsnr(const uint8_t* a, const uint8_t* b, size_t count)
{
    double se = 0;
    for (size_t i = 0; i < count; ++i) se += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
    return se == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / se);
}

// Writes bits most significant first; byte alignment and start codes for streams made by hand.
class MpegBitWriter {
public:
    void bits(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void code(const char* text)
    {
        for (const char* p = text; *p; ++p)
            if (*p == '0' || *p == '1') bit(uint32_t(*p - '0'));
    }
    void align()
    {
        while (fill_ != 0) bit(0);
    }
    void startCode(uint8_t last)
    {
        align();
        bits(0x000001, 24);
        bits(last, 8);
    }
    // A sequence header without matrices.
    void sequenceHeader(uint32_t width, uint32_t height)
    {
        startCode(0xB3);
        bits(width, 12);
        bits(height, 12);
        bits(1, 4);       // aspect ratio
        bits(3, 4);       // 25 pictures per second
        bits(0x3FFFF, 18);
        bits(1, 1);       // marker
        bits(20, 10);     // VBV buffer
        bits(0, 1);       // constrained
        bits(0, 1);       // no intra matrix
        bits(0, 1);       // no non-intra matrix
    }
    void pictureHeader(uint32_t temporalReference, uint32_t type)
    {
        startCode(0x00);
        bits(temporalReference, 10);
        bits(type, 3);
        bits(0xFFFF, 16);
        if (type == 2 || type == 3) bits(1, 4);  // full-pel 0, f code 1
        if (type == 3) bits(1, 4);
        bits(0, 1);  // no extra information
    }
    void sliceHeader(uint8_t verticalPosition, uint32_t quantiser)
    {
        startCode(verticalPosition);
        bits(quantiser, 5);
        bits(0, 1);
    }
    // An intra macroblock (increment 1) whose six blocks hold only a DC of size 0 and the end of
    // block: every sample is the predictor's 128.
    void flatIntraMacroblock()
    {
        code("1 1");  // increment 1, intra
        for (int b = 0; b < 4; ++b) code("100 10");
        for (int b = 0; b < 2; ++b) code("00 10");
    }
    std::vector<uint8_t> bytes()
    {
        std::vector<uint8_t> out = data_;
        if (fill_) out.push_back(uint8_t(current_ << (8 - fill_)));
        return out;
    }

private:
    void bit(uint32_t b)
    {
        current_ = uint8_t((current_ << 1) | b);
        if (++fill_ == 8) {
            data_.push_back(current_);
            current_ = 0;
            fill_ = 0;
        }
    }
    std::vector<uint8_t> data_;
    uint8_t current_ = 0;
    int fill_ = 0;
};

// One I picture of 16 x 16 flat samples, with or without the sequence end code.
inline std::vector<uint8_t> MpegOnePictureStream(bool endCode = true)
{
    MpegBitWriter w;
    w.sequenceHeader(16, 16);
    w.pictureHeader(0, 1);
    w.sliceHeader(1, 1);
    w.flatIntraMacroblock();
    if (endCode) w.startCode(0xB7);
    return w.bytes();
}
