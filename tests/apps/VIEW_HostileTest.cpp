// Small hostile drawings through the viewer's whole path (load, fit, draw at 600 x 600): each
// shape once cost memory that grew with what the file claims or time that grew with the square of
// its size. The bounds are generous (several times what a sound path takes, far below what the
// faults took); the speed itself is measured by the benchmarks.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

#include "../toolkit/kernel/ZLK_TestSupport.h"
#include "VIEW_Viewer.h"
#include "platform/user/USR_Window.h"

using namespace zlk_test;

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

    // A binary one-picture drawing whose body the caller writes, in direct colour by default.
    std::string Write(const std::function<int()>& body, int colourMode = 1)
    {
        const std::string path = (folder_ / "hostile.cgm").string();
        CGMW_Init(nullptr, nullptr);
        const int slot = CGMW_Open(path.c_str(), CGM_ENCODING_BINARY);
        EXPECT_GE(slot, 0);
        CGMW_Select(slot);
        const int result = Begin() || CGMW_StringElement(CGM_ELEM_BEGPIC, "hostile") ||
                           CGMW_ModeElement(CGM_ELEM_COLRMODE, colourMode) || CGMW_NoParamElement(CGM_ELEM_BEGPICBODY) ||
                           body() || EndPicture() || End();
        EXPECT_EQ(result, 0) << "writer error " << LastErrorCode;
        EXPECT_EQ(CGMW_Close(slot), 0);
        CGMW_CloseAll();
        return path;
    }
    // Loads, fits and draws; the load's answer. The processor seconds it took go to seconds_
    // (unlike the wall clock, they do not grow when other work shares the machine).
    int Show(const std::string& path)
    {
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
    const std::string path = Write([] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> coordinate(0, 30000);
        std::vector<CgmPoint> points(200000);
        for (CgmPoint& p : points) p = P(coordinate(random), coordinate(random));
        return Colour(CGM_ELEM_LINECOLR, Rgb(0, 0, 0)) || Line(points);
    });
    ASSERT_EQ(Show(path), 0);
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_GT(Ink(), 600 * 600 / 2) << "the lines cover most of the window";
    EXPECT_LT(PeakMegabytes(), 1000);
}

TEST_F(HostileDrawing, FiftyThousandNestedStructuresOfAnUnknownType)
{
    constexpr int kDepth = 50000;
    const std::string path = Write([] {
        for (int i = 0; i < kDepth; ++i)
            if (Aps("deep", "NobodyKnowsThis") || ApsBody()) return 1;
        for (int i = 0; i < 100; ++i)
            if (Line({P(i * 100, 0), P(i * 100, 10000)})) return 1;
        for (int i = 0; i < kDepth; ++i)
            if (EndAps()) return 1;
        return 0;
    });
    ASSERT_EQ(Show(path), 0);
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_GT(Ink(), 0) << "the primitives inside reach the sheet";
}

TEST_F(HostileDrawing, FiftyThousandDistinctDirectColours)
{
    const std::string path = Write([] {
        for (int i = 0; i < 50000; ++i)
            if (Colour(CGM_ELEM_LINECOLR, Rgb(i % 250, (i / 250) % 250, i / 62500)) ||
                Line({P(i % 300, i / 300), P(i % 300 + 1, i / 300)}))
                return 1;
        return 0;
    });
    ASSERT_EQ(Show(path), 0);
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_GT(Ink(), 0);
}

TEST_F(HostileDrawing, SixteenThousandPatternTableEntries)
{
    const std::string path = Write([] {
        uint8_t cells[4] = {1, 2, 3, 4};
        for (int i = 1; i <= 16000; ++i) {
            const CgmPatTableParams pattern{0, i, 2, 2, 8, 4, cells};
            if (CGMW_PatTable(&pattern)) return 1;
        }
        return Line({P(0, 0), P(100, 100)});
    }, 0);
    ASSERT_EQ(Show(path), 0);
    EXPECT_LT(seconds_, kSeconds);
}

// A run-length cell array of n x n indexed cells in one colour: one run a row.
int SolidRunLengthCells(int32_t n, std::vector<uint8_t>& data)
{
    data.clear();
    for (int32_t row = 0; row < n; ++row) {
        data.push_back(uint8_t(n >> 8));
        data.push_back(uint8_t(n));
        data.push_back(1);
        data.push_back(0);  // each row starts on a 16-bit boundary
    }
    CgmCellArrayParams cells{};
    cells.colourMode = 0;
    cells.p = P(0, 1000);
    cells.q = P(1000, 0);
    cells.r = P(1000, 1000);
    cells.nx = cells.ny = n;
    cells.precision = 8;
    cells.representation = 0;
    cells.dataLength = int32_t(data.size());
    cells.data = data.data();
    cells.integerPrecision = 1;
    return CGMW_CellArray(&cells);
}

TEST_F(HostileDrawing, RunLengthCellArrayClaimingBillionsOfCellsStops)
{
    std::vector<uint8_t> data;
    const std::string path = Write([&] { return SolidRunLengthCells(32767, data); }, 0);
    testing::internal::CaptureStdout();
    const int loaded = Show(path);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(loaded, 0);
    EXPECT_NE(said.find("*** Cell arrays too large to hold ***"), std::string::npos) << said;
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_LT(PeakMegabytes(), 1000);
}

TEST_F(HostileDrawing, LargeCellArrayIsDrawnBySampling)
{
    std::vector<uint8_t> data;
    const std::string path = Write([&] { return SolidRunLengthCells(8000, data); }, 0);
    ASSERT_EQ(Show(path), 0);
    EXPECT_LT(seconds_, kSeconds);
    EXPECT_GT(Ink(), 300 * 300) << "the cells cover the window";
}

}  // namespace
