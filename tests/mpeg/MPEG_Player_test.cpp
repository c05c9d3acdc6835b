// The player's entry points and play loop: display order, skip rules, flags, loop, the error
// codes and their texts, and streams made by hand from the syntax.
#include <gtest/gtest.h>

#include "MPEG_TestStreams.h"
#include "mpeg/MPEG_Player.h"
#include "mpeg/MPEG_Stream.h"
#include "mpeg/MPEG_Yuv.h"

namespace {

// What a play showed: the first luminance sample of each picture, in order.
struct Shown {
    std::vector<int> samples;
    size_t stopAfter = 0;  // 0: never stop
};

bool _Record(void* context, const MpegStream*, const MpegFrame* frame)
{
    auto* shown = static_cast<Shown*>(context);
    shown->samples.push_back(MPEG_GetPlane(frame, 0)[0]);
    return shown->stopAfter == 0 || shown->samples.size() < shown->stopAfter;
}

int32_t _Play(const std::vector<uint8_t>& bytes, Shown* shown, uint32_t flags = 0)
{
    MpegTempFile file(bytes);
    MpegStream* stream = nullptr;
    int32_t rc = MPEG_Open(file.path(), &stream);
    if (rc != 0) {
        EXPECT_EQ(stream, nullptr);
        return rc;
    }
    MPEG_SetFlags(stream, flags);
    MPEG_SetFrameSink(stream, _Record, shown);
    rc = MPEG_Play(stream, 0);
    EXPECT_EQ(MPEG_Finish(stream), 0);
    MPEG_Close(stream);
    return rc;
}

// A 16 x 16 picture of one intra macroblock whose samples are 128 + level (16 to 31).
void _Picture(MpegBitWriter& w, uint32_t temporalReference, uint32_t type, uint32_t level)
{
    w.pictureHeader(temporalReference, type);
    w.sliceHeader(1, 1);
    w.code("1");                                    // increment 1
    w.code(type == 1 ? "1" : "00011");              // intra in I, P and B pictures
    w.code("1110");                                 // DC size 5
    w.bits(level, 5);
    w.code("10");
    for (int b = 1; b < 4; ++b) w.code("100 10");  // blocks 1 to 3 continue from block 0
    for (int b = 0; b < 2; ++b) w.code("00 10");
}

std::vector<uint8_t> _CodedOrder(const std::vector<std::pair<uint32_t, uint32_t>>& pictures, bool endCode = true)
{
    MpegBitWriter w;
    w.sequenceHeader(16, 16);
    uint32_t t = 0;
    for (const auto& [type, level] : pictures) _Picture(w, t++, type, level);
    if (endCode) w.startCode(0xB7);
    return w.bytes();
}

TEST(MpegPlayer, PicturesAppearInDisplayOrder)
{
    // Coded I P B B P: shown I B B P P, the last P at the sequence end.
    Shown shown;
    EXPECT_EQ(_Play(_CodedOrder({{1, 16}, {2, 20}, {3, 24}, {3, 28}, {2, 31}}), &shown), 0);
    EXPECT_EQ(shown.samples, (std::vector<int>{144, 152, 156, 148, 159}));
    // Without a sequence end code the play ends normally and shows the last reference.
    Shown noEnd;
    EXPECT_EQ(_Play(_CodedOrder({{1, 16}, {2, 20}, {3, 24}, {3, 28}, {2, 31}}, false), &noEnd), 0);
    EXPECT_EQ(noEnd.samples, shown.samples);
}

TEST(MpegPlayer, SkipRulesAndFlags)
{
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> pictures;
        uint32_t flags;
        std::vector<int> expected;
    } cases[] = {
        // A P picture before any I picture, a B picture before two references: skipped.
        {{{2, 16}, {1, 20}, {3, 24}, {2, 28}}, 0, {148, 156}},
        // Flag 2 skips every B picture, flag 1 every P picture (and so the B pictures too).
        {{{1, 16}, {2, 20}, {3, 24}, {3, 28}, {2, 31}}, MPEG_FLAG_SKIP_B, {144, 148, 159}},
        {{{1, 16}, {2, 20}, {3, 24}, {1, 28}}, MPEG_FLAG_SKIP_P, {144, 156}},
    };
    for (const Case& c : cases) {
        Shown shown;
        EXPECT_EQ(_Play(_CodedOrder(c.pictures), &shown, c.flags), 0);
        EXPECT_EQ(shown.samples, c.expected) << c.flags;
    }
}

TEST(MpegPlayer, OnePictureHeaderOnlyAndLoop)
{
    Shown one;
    EXPECT_EQ(_Play(MpegOnePictureStream(), &one), 0);
    EXPECT_EQ(one.samples, (std::vector<int>{128}));  // shown once, at the sequence end

    MpegBitWriter header;
    header.sequenceHeader(32, 32);
    header.startCode(0xB7);
    Shown none;
    EXPECT_EQ(_Play(header.bytes(), &none), 0);
    EXPECT_TRUE(none.samples.empty());

    // The loop flag plays the file again and again; the sink ends it after three pictures.
    Shown looped;
    looped.stopAfter = 3;
    EXPECT_EQ(_Play(MpegOnePictureStream(), &looped, MPEG_FLAG_LOOP), 0);
    EXPECT_EQ(looped.samples, (std::vector<int>{128, 128, 128}));
}

TEST(MpegPlayer, BytesBeforeTheFirstSequenceHeaderAreIgnored)
{
    std::vector<uint8_t> bytes = {0x00, 0x01, 0x47, 0x00};
    const std::vector<uint8_t> stream = MpegOnePictureStream();
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    Shown shown;
    EXPECT_EQ(_Play(bytes, &shown), 0);
    EXPECT_EQ(shown.samples.size(), 1u);
}

TEST(MpegPlayer, ErrorCodesAndTexts)
{
    MpegStream* stream = reinterpret_cast<MpegStream*>(1);
    EXPECT_EQ(MPEG_Open("/nonexistent/video.mpg", &stream), MPEG_ERR_OPEN);
    EXPECT_EQ(stream, nullptr);

    MpegBitWriter gopFirst;
    gopFirst.startCode(0xB8);
    gopFirst.bits(0, 27);
    MpegBitWriter zeroSize;
    zeroSize.sequenceHeader(0, 16);
    // A 16 x 16 I picture whose one slice holds the given macroblock bits.
    auto oneSlice = [](const char* macroblock) {
        MpegBitWriter w;
        w.sequenceHeader(16, 16);
        w.pictureHeader(0, 1);
        w.sliceHeader(1, 1);
        w.code(macroblock);
        w.startCode(0xB7);
        return w.bytes();
    };
    // A run that carries the coefficient index past 63 (escape with run 63 after the DC), an
    // address increment beyond the one macroblock (escape + 1 = 34), a DC size that is no code.
    const std::vector<uint8_t> pastIndex = oneSlice("1 1 100 000001 111111 00000001");
    const std::vector<uint8_t> pastAddress = oneSlice("00000001000 1 1");
    const std::vector<uint8_t> badDc = oneSlice("1 1 1111111 1");

    struct Case {
        std::vector<uint8_t> bytes;
        int32_t expected;
    } cases[] = {
        {gopFirst.bytes(), MPEG_ERR_NOT_MPEG},  {{}, MPEG_ERR_NOT_MPEG},
        {zeroSize.bytes(), MPEG_ERR_CORRUPT},   {pastIndex, MPEG_ERR_CORRUPT},
        {pastAddress, MPEG_ERR_ADDRESS}, {badDc, MPEG_ERR_CORRUPT},
    };
    for (const Case& c : cases) {
        Shown shown;
        EXPECT_EQ(_Play(c.bytes, &shown), c.expected);
    }
    EXPECT_STREQ(MPEG_ErrorText(10000), "Unable to open MPEG file");
    EXPECT_STREQ(MPEG_ErrorText(10001), "File is NOT an MPEG stream");
    EXPECT_STREQ(MPEG_ErrorText(10002), "Invalid colormap!");
    EXPECT_STREQ(MPEG_ErrorText(10003), "MPEG stream is corrupted");
    EXPECT_STREQ(MPEG_ErrorText(10004), "MPEG stream is corrupted");
    EXPECT_EQ(MPEG_ErrorText(0), nullptr);
    EXPECT_EQ(MPEG_ErrorText(1), nullptr);
    MPEG_Close(nullptr);
}

TEST(MpegPlayer, SkipFlagsOnTheFixtureKeepTheReferencePictures)
{
    // ipbb shows I0 B1 B2 P3 ... I12; without B pictures the shown ones are pictures 0, 3, 6,
    // 9 and 12 of the reference decoding.
    const std::vector<uint8_t> reference = MpegReadFile(MpegFixture("ipbb.yuv"));
    const size_t frameBytes = 128 * 96 * 3 / 2;
    struct Collect {
        std::vector<std::vector<uint8_t>> pictures;
    } collect;
    MpegStream* stream = nullptr;
    ASSERT_EQ(MPEG_Open(MpegFixture("ipbb.m1v").c_str(), &stream), 0);
    MPEG_SetFlags(stream, MPEG_FLAG_SKIP_B);
    MPEG_SetFrameSink(stream, [](void* context, const MpegStream*, const MpegFrame* frame) {
        static_cast<Collect*>(context)->pictures.emplace_back(MPEG_GetPlane(frame, 0), MPEG_GetPlane(frame, 0) + 128 * 96);
        return true;
    }, &collect);
    EXPECT_EQ(MPEG_Play(stream, 0), 0);
    MPEG_Close(stream);
    ASSERT_EQ(collect.pictures.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_GE(MpegPsnr(collect.pictures[i].data(), &reference[3 * i * frameBytes], 128 * 96), 45.0) << i;
}

TEST(MpegPlayer, LaterSequenceHeaderOfAnotherSizeGetsFramesOfItsSize)
{
    std::vector<uint8_t> bytes = MpegReadFile(MpegFixture("ipbb.m1v"));
    const std::vector<uint8_t> second = MpegReadFile(MpegFixture("intra.m1v"));
    bytes.insert(bytes.end(), second.begin(), second.end());
    MpegTempFile file(bytes);
    std::vector<uint8_t> planes;
    uint32_t frames = 0, width = 0, height = 0;
    EXPECT_EQ(MPEG_DecodeToYuv(file.path(), &planes, &width, &height, &frames), 0);
    EXPECT_EQ(frames, 13u + 6u);
    EXPECT_EQ(width, 176u);
    EXPECT_EQ(planes.size(), 13u * 128 * 96 * 3 / 2 + 6u * 176 * 144 * 3 / 2);
}

}  // namespace
