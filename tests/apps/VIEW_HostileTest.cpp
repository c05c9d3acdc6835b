// Small hostile drawings through the viewer's whole path (load, fit, draw at 600 x 600): each
// shape once cost memory that grew with what the file claims or time that grew with the square of
// its size. The bounds are generous (several times what a sound path takes, far below what the
// faults took); the speed itself is measured by the benchmarks.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../support/HOSTILE_Drawings.h"
#include "VIEW_Viewer.h"
#include "foundation/ERR_Error.h"
#include "platform/user/USR_Window.h"

namespace {

namespace fs = std::filesystem;

// Processor seconds a load and draw may take; the sanitizers' unoptimised build runs several
// times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSeconds = 20.0;
#else
constexpr double kSeconds = 4.0;
#endif

// The process's peak resident memory in MB (each test runs in a process of its own under ctest).
long PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return 0;
}

class HostileDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        USR_ResetForTests();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs of two builds at once apart.
        folder_ = fs::temp_directory_path() /
                  (std::string("hostile_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        VIEW_Close(&session_);
        USR_ResetForTests();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Writes the shape, loads, fits and draws; the load's answer. The processor seconds the load
    // and draw took go to seconds_ (unlike the wall clock, they do not grow when other work shares
    // the machine).
    int Show(hostile::Shape shape, int32_t size)
    {
        const std::string path = (folder_ / "hostile.cgm").string();
        EXPECT_EQ(hostile::Write(path, shape, size), 0) << "writer error " << LastErrorCode;
        const std::clock_t start = std::clock();
        EXPECT_EQ(VIEW_Open(&session_, 600, 600), 0);
        const int loaded = VIEW_LoadFile(&session_, path.c_str());
        if (loaded == 0) {
            EXPECT_EQ(VIEW_FitToDrawing(&session_), 0);
            EXPECT_EQ(VIEW_Draw(&session_), 0);
        }
        seconds_ = double(std::clock() - start) / CLOCKS_PER_SEC;
        return loaded;
    }
    // Pixels of the surface that are not white.
    int Ink() const
    {
        const GDI_Surface& s = *VIEW_Surface(&session_);
        int n = 0;
        for (uint32_t pixel : s.pixels) n += (pixel & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }

    fs::path folder_;
    ViewSession session_;
    double seconds_ = 0;
};

TEST_F(HostileDrawing, PolylineOfTwoHundredThousandRandomPoints)
{
    ASSERT_EQ(Show(hostile::kLongPolyline, 200000), 0);
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_GT(Ink(), 600 * 600 / 2) << "the lines cover most of the window";
    EXPECT_LT(PeakMegabytes(), 1000);
}

TEST_F(HostileDrawing, FiftyThousandNestedStructuresOfAnUnknownType)
{
    ASSERT_EQ(Show(hostile::kNestedStructures, 50000), 0);
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_GT(Ink(), 0) << "the primitives inside reach the sheet";
}

TEST_F(HostileDrawing, FiftyThousandDistinctDirectColours)
{
    ASSERT_EQ(Show(hostile::kDirectColours, 50000), 0);
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_GT(Ink(), 0);
}

TEST_F(HostileDrawing, SixteenThousandPatternTableEntries)
{
    ASSERT_EQ(Show(hostile::kPatternTable, 16000), 0);
    EXPECT_LT(seconds_, kSeconds);
}

TEST_F(HostileDrawing, RunLengthCellArrayClaimingBillionsOfCellsStops)
{
    testing::internal::CaptureStdout();
    const int loaded = Show(hostile::kRunLengthCells, 32767);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(loaded, 0);
    EXPECT_NE(said.find("*** Cell arrays too large to hold ***"), std::string::npos) << said;
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_LT(PeakMegabytes(), 1000);
}

TEST_F(HostileDrawing, LargeCellArrayIsDrawnBySampling)
{
    ASSERT_EQ(Show(hostile::kRunLengthCells, 8000), 0);
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_GT(Ink(), 300 * 300) << "the cells cover the window";
}

TEST_F(HostileDrawing, TenThousandLineTextBlock)
{
    ASSERT_EQ(Show(hostile::kTextBlock, 10000), 0);
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_GT(Ink(), 0) << "the block's lines are drawn";
}

}  // namespace
