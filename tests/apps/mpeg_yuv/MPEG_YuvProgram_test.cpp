// The decoding program run as a person runs it: its output planes against ffmpeg's decoding of
// the same streams, and its answers to inputs it cannot decode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MPEG_TestStreams.h"
#include "platform/kernel/KRN_Process.h"

namespace {

// Holds what one run leaves behind. When the pipe cannot be opened it is returned unchanged, so
// status stays -1 and messages is empty, and comparing the messages fails as well as a check for
// 0.
struct ProgramRun {
    int status = -1;
    std::string messages;  // standard error
};

// Runs karvelin-mpeg-yuv STREAM OUT with its messages captured.
ProgramRun _RunProgram(const std::string& stream, const std::string& out)
{
    // The quotes keep a path with spaces in one word, so a path must not hold a single quote
    // itself. With 2>&1 both output streams end up in messages, and an exact comparison therefore
    // also demands that nothing extra is printed on standard output.
    const std::string command = "'" + std::string(KARVELIN_MPEG_YUV) + "' '" + stream + "' '" + out + "' 2>&1";
    ProgramRun run;
    FILE* pipe = KRN_PipeOpen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.messages.append(buffer, got);
    // Closed only after fread has returned 0, so the messages are read to their end before the
    // status is taken.
    run.status = KRN_PipeClose(pipe);
    return run;
}

class MpegYuvProgram : public ::testing::Test {
protected:
    // The test's name and the process id keep parallel runs apart. The path is remembered for
    // TearDown, and a file left there earlier is removed, so whatever is found later was put there
    // during this test.
    std::string Scratch(const std::string& suffix)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("karvelin_mpegyuv_" + std::string(info->name()) + "_" + std::to_string(::getpid()) + suffix))
                                     .string();
        scratch_.push_back(path);
        std::filesystem::remove(path);
        return path;
    }
    void TearDown() override
    {
        // Removing a path where nothing exists is no error, so outputs that were never written and
        // paths listed twice need no special care.
        for (const std::string& path : scratch_) std::filesystem::remove(path);
    }

private:
    std::vector<std::string> scratch_;
};

struct ReferenceCase {
    const char* stream;
    uint32_t width, height, frames;
    // The lowest PSNR accepted for each picture, for luma and chroma separately, so that one bad
    // picture cannot hide in an average.
    double minimumPsnr;
};

TEST_F(MpegYuvProgram, WritesThePlanesOfTheReferenceDecoder)
{
    const ReferenceCase cases[] = {{"intra", 176, 144, 6, 50}, {"ip_still", 128, 96, 10, 45}, {"ipbb", 128, 96, 13, 45},
                                   {"odd_100x70", 100, 70, 10, 45}, {"matrices", 128, 96, 8, 45}};
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.stream);
        const std::string out = Scratch(std::string("_") + c.stream + ".yuv");
        const std::string stream = MpegFixture(std::string(c.stream) + ".m1v");
        const ProgramRun run = _RunProgram(stream, out);
        EXPECT_EQ(run.status, 0) << run.messages;
        EXPECT_EQ(run.messages,
                  stream + ": " + std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + std::to_string(c.frames) +
                      " pictures\n");
        const std::vector<uint8_t> planes = MpegReadFile(out);
        const std::vector<uint8_t> reference = MpegReadFile(MpegFixture(std::string(c.stream) + ".yuv"));
        // Chroma sizes round up, so an odd width or height would keep its last column or row. For
        // 100x70 luma is 7000 bytes and each chroma plane 50 * 35 = 1750, which makes 10500 bytes
        // a picture.
        const size_t luma = size_t(c.width) * c.height, chroma = size_t((c.width + 1) / 2) * ((c.height + 1) / 2);
        const size_t frameBytes = luma + 2 * chroma;
        // Both sizes are asserted before the loop because it indexes into both buffers by picture.
        ASSERT_EQ(reference.size(), frameBytes * c.frames);
        ASSERT_EQ(planes.size(), reference.size());
        for (uint32_t f = 0; f < c.frames; ++f) {
            const size_t at = f * frameBytes;
            EXPECT_GE(MpegPsnr(&planes[at], &reference[at], luma), c.minimumPsnr) << "Y of picture " << f;
            // The two chroma planes follow luma directly and are measured as one block of 2 *
            // chroma bytes.
            EXPECT_GE(MpegPsnr(&planes[at + luma], &reference[at + luma], 2 * chroma), c.minimumPsnr)
                << "chroma of picture " << f;
        }
    }
}

TEST_F(MpegYuvProgram, ALongStreamIsWrittenWhole)
{
    // Forty copies of ipbb in a row: 520 pictures, each written as it is shown.
    const std::vector<uint8_t> one = MpegReadFile(MpegFixture("ipbb.m1v"));
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 40; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
    MpegTempFile stream(bytes);
    const std::string out = Scratch(".yuv");
    const ProgramRun run = _RunProgram(stream.path(), out);
    EXPECT_EQ(run.status, 0) << run.messages;
    const std::vector<uint8_t> planes = MpegReadFile(out);
    const std::vector<uint8_t> reference = MpegReadFile(MpegFixture("ipbb.yuv"));
    ASSERT_EQ(planes.size(), 40 * reference.size());
    const size_t frameBytes = 128 * 96 * 3 / 2;
    // Samples 15 of the 520 pictures. Steps of 37 move 11 places through the 13 reference pictures
    // each time, so all 13 get compared; picture 37, for instance, is held against reference
    // picture 11.
    for (uint32_t f = 0; f < 520; f += 37)
        EXPECT_GE(MpegPsnr(&planes[f * frameBytes], &reference[(f % 13) * frameBytes], frameBytes), 45.0) << f;
}

TEST_F(MpegYuvProgram, InputsWithoutPicturesAreRefusedWithTheirReason)
{
    MpegBitWriter headerOnly;
    headerOnly.sequenceHeader(176, 144);
    headerOnly.startCode(0xB8);  // a group of pictures with no picture in it
    headerOnly.bits(0, 27);
    headerOnly.startCode(0xB7);
    MpegTempFile noPicture(headerOnly.bytes());
    MpegTempFile notMpeg(std::vector<uint8_t>(5000, 'x'));
    MpegTempFile empty(std::vector<uint8_t>{});
    struct BadInput {
        std::string stream;
        std::string message;
        // Whether the output file exists after the refusal; if it does, it must be empty.
        bool outputWritten;
    };
    const BadInput inputs[] = {
        {Scratch(".missing.m1v"), "Unable to open MPEG file (10000)", false},
        {notMpeg.path(), "File is NOT an MPEG stream (10001)", false},
        {empty.path(), "File is NOT an MPEG stream (10001)", false},
        {noPicture.path(), "no picture in the stream", true},
    };
    for (const BadInput& input : inputs) {
        SCOPED_TRACE(input.stream);
        // The suffix is the same in each round, so the path is too, and Scratch clears it. Without
        // that, a file from an earlier input could satisfy or spoil the exists check.
        const std::string out = Scratch(".yuv");
        const ProgramRun run = _RunProgram(input.stream, out);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.messages, "karvelin-mpeg-yuv: " + input.stream + ": " + input.message + "\n");
        EXPECT_EQ(std::filesystem::exists(out), input.outputWritten);
        if (input.outputWritten) {
            EXPECT_EQ(std::filesystem::file_size(out), 0u);
        }
    }
}

TEST_F(MpegYuvProgram, AFailedWriteIsReported)
{
    // On Linux /dev/full opens normally and fails on writing for lack of space, so this reaches
    // the write error and not an open error. The path does not come from Scratch, so TearDown
    // leaves the device alone.
    const ProgramRun run = _RunProgram(MpegFixture("ipbb.m1v"), "/dev/full");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.messages, "karvelin-mpeg-yuv: cannot write /dev/full\n");
}

}  // namespace
