// Damaged streams: truncated, bit-flipped and spliced fixtures end with an error code or
// normally, never with a crash, a hang or a read outside a buffer (the sanitizer build checks
// the last).
#include <gtest/gtest.h>

#include <random>

#include "MPEG_TestStreams.h"
#include "mpeg/MPEG_Player.h"
#include "mpeg/MPEG_Yuv.h"

namespace {

// Decodes from a temporary file and accepts success or one of three error codes; another code
// fails the test and is printed with the kind of damage. The number of frames is not checked,
// since damage may cost some.
void _ExpectCleanEnd(const std::vector<uint8_t>& bytes, const char* what)
{
    MpegTempFile file(bytes);
    std::vector<uint8_t> planes;
    uint32_t frames = 0;
    const int32_t rc = MPEG_DecodeToYuv(file.path(), &planes, nullptr, nullptr, &frames);
    EXPECT_TRUE(rc == 0 || rc == MPEG_ERR_NOT_MPEG || rc == MPEG_ERR_CORRUPT || rc == MPEG_ERR_ADDRESS) << what << " " << rc;
}

TEST(MpegDamage, TruncatedStreams)
{
    const std::vector<uint8_t> whole = MpegReadFile(MpegFixture("ipbb.m1v"));
    // Starts with an empty file. The odd step makes the cuts fall at both even and odd offsets.
    for (size_t length = 0; length < whole.size(); length += 331)
        _ExpectCleanEnd(std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)), "truncated");
}

TEST(MpegDamage, BitFlippedStreams)
{
    const char* streams[] = {"intra.m1v", "ipbb.m1v", "odd_100x70.m1v", "matrices.m1v"};
    // The fixed seed repeats the same damage on each run. One generator serves all streams, so
    // reordering them changes their flips.
    std::mt19937 random(11172);
    for (const char* name : streams) {
        const std::vector<uint8_t> whole = MpegReadFile(MpegFixture(name));
        for (int n = 0; n < 40; ++n) {
            std::vector<uint8_t> bytes = whole;
            // Runs from 1 to 8 and starts again: n = 7 gives 8 flips, n = 8 gives 1.
            const int flips = 1 + n % 8;
            for (int i = 0; i < flips; ++i) {
                const size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(random);
                bytes[at] ^= uint8_t(1u << (random() % 8));
            }
            _ExpectCleanEnd(bytes, name);
        }
    }
}

TEST(MpegDamage, SplicedStreamsAndBiggerSecondHeader)
{
    const std::vector<uint8_t> a = MpegReadFile(MpegFixture("ipbb.m1v"));
    const std::vector<uint8_t> b = MpegReadFile(MpegFixture("odd_100x70.m1v"));
    const std::vector<uint8_t> c = MpegReadFile(MpegFixture("intra.m1v"));
    for (size_t cut = 100; cut < a.size(); cut += 1777) {
        std::vector<uint8_t> bytes(a.begin(), a.begin() + long(cut));
        // The remainder keeps the offset inside b even when cut is larger than that stream.
        bytes.insert(bytes.end(), b.begin() + long(cut % b.size()), b.end());
        _ExpectCleanEnd(bytes, "spliced");
        // Here the small stream comes first and a complete larger one follows, so a second header
        // asks for bigger pictures midway.
        std::vector<uint8_t> bigger(b.begin(), b.begin() + long(cut % b.size()));
        bigger.insert(bigger.end(), c.begin(), c.end());
        _ExpectCleanEnd(bigger, "bigger second header");
    }
}

}  // namespace
