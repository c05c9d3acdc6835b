// The decoder against ffmpeg's decoding of the same streams (tests/data/mpeg): every plane of
// every picture, in display order, compared by PSNR.
#include <gtest/gtest.h>

#include "MPEG_TestStreams.h"
#include "mpeg/MPEG_Yuv.h"

namespace {

// Decodes fixture streams to planar pictures and measures them against stored reference planes.
// Each case names a .m1v and .yuv pair with its expected size, picture count and lowest accepted
// PSNR. Both buffers hold Y, Cb and Cr of one picture after another, so one offset serves both. A
// separate test joins copies of one stream and compares each decoded picture with the matching one
// of the single reference.
struct OracleCase {
    const char* stream;
    uint32_t width, height, frames;
    double minimumPsnr;
};

// GoogleTest finds this by argument-dependent lookup and prints the stream name instead of the raw
// bytes of the struct.
void PrintTo(const OracleCase& c, std::ostream* out) { *out << c.stream; }

class MpegOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(MpegOracle, PlanesMatchTheReferenceDecoder)
{
    const OracleCase& c = GetParam();
    std::vector<uint8_t> planes;
    uint32_t width = 0, height = 0, frames = 0;
    ASSERT_EQ(MPEG_DecodeToYuv(MpegFixture(std::string(c.stream) + ".m1v").c_str(), &planes, &width, &height, &frames), 0);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    const std::vector<uint8_t> reference = MpegReadFile(MpegFixture(std::string(c.stream) + ".yuv"));
    // Chroma halves round up, so an odd width or height keeps its last column or row. For 100 x
    // 70: 7000 + 2 * 50 * 35 = 10500 bytes a picture.
    const size_t luma = size_t(c.width) * c.height, chroma = size_t((c.width + 1) / 2) * ((c.height + 1) / 2);
    const size_t frameBytes = luma + 2 * chroma;
    // These size checks must stop the test on failure, because the loop below indexes both buffers
    // by the expected picture count.
    ASSERT_EQ(reference.size(), frameBytes * c.frames);
    ASSERT_EQ(frames, c.frames);
    ASSERT_EQ(planes.size(), reference.size());
    for (uint32_t f = 0; f < c.frames; ++f) {
        const size_t at = f * frameBytes;
        EXPECT_GE(MpegPsnr(&planes[at], &reference[at], luma), c.minimumPsnr) << "Y of picture " << f;
        EXPECT_GE(MpegPsnr(&planes[at + luma], &reference[at + luma], chroma), c.minimumPsnr) << "Cb of picture " << f;
        EXPECT_GE(MpegPsnr(&planes[at + luma + chroma], &reference[at + luma + chroma], chroma), c.minimumPsnr)
            << "Cr of picture " << f;
    }
}

// The last argument names each test after its stream; such names may hold only letters, digits and
// underscores, and must be unique.
INSTANTIATE_TEST_SUITE_P(Streams, MpegOracle,
                         ::testing::Values(OracleCase{"intra", 176, 144, 6, 50}, OracleCase{"ip_still", 128, 96, 10, 45},
                                           OracleCase{"ipbb", 128, 96, 13, 45}, OracleCase{"odd_100x70", 100, 70, 10, 45},
                                           OracleCase{"matrices", 128, 96, 8, 45}),
                         [](const auto& instance) { return std::string(instance.param.stream); });

}  // namespace

namespace {

TEST(MpegOracleLong, AStreamLongerThanTheBitBufferDecodesAcrossRefills)
{
    // Five copies of ipbb in a row (each without an end code) are one stream of 65 pictures,
    // longer than the 80,000-byte buffer: every refill lands inside a picture somewhere.
    const std::vector<uint8_t> one = MpegReadFile(MpegFixture("ipbb.m1v"));
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 5; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
    // Guards the premise: a smaller fixture fails here instead of passing without a refill.
    ASSERT_GT(bytes.size(), 80000u);
    MpegTempFile file(bytes);
    std::vector<uint8_t> planes;
    uint32_t frames = 0;
    ASSERT_EQ(MPEG_DecodeToYuv(file.path(), &planes, nullptr, nullptr, &frames), 0);
    ASSERT_EQ(frames, 65u);
    const std::vector<uint8_t> reference = MpegReadFile(MpegFixture("ipbb.yuv"));
    const size_t frameBytes = 128 * 96 * 3 / 2;
    ASSERT_EQ(planes.size(), 5 * reference.size());
    // Picture 14 is compared with reference picture 1, as 14 % 13 = 1. One PSNR covers all three
    // planes together.
    for (uint32_t f = 0; f < frames; ++f)
        EXPECT_GE(MpegPsnr(&planes[f * frameBytes], &reference[(f % 13) * frameBytes], frameBytes), 45.0) << f;
}

}  // namespace
