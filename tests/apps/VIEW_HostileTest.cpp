// Small hostile drawings through the viewer's whole path (load, fit, draw at 600 x 600): each
// shape once cost memory that grew with what the file claims or time that grew with the square of
// its size. The memory bound is generous (several times what a sound path takes, far below what
// the faults took); a path that hangs or takes quadratic time runs into CTest's timeout, and the
// speed itself is measured by bench/hostile_bench.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "../support/HOSTILE_Drawings.h"
#include "VIEW_Viewer.h"
#include "foundation/ERR_Error.h"
#include "platform/user/USR_Window.h"

namespace {

namespace fs = std::filesystem;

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

    // Writes the shape, loads, fits and draws; the load's answer.
    int Show(hostile::Shape shape, int32_t size)
    {
        const std::string path = (folder_ / "hostile.cgm").string();
        EXPECT_EQ(hostile::Write(path, shape, size), 0) << "writer error " << LastErrorCode;
        EXPECT_EQ(VIEW_Open(&session_, 600, 600), 0);
        const int loaded = VIEW_LoadFile(&session_, path.c_str());
        if (loaded == 0) {
            EXPECT_EQ(VIEW_FitToDrawing(&session_), 0);
            EXPECT_EQ(VIEW_Draw(&session_), 0);
        }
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
    // The box of the pixels that are not white: {left, top, right, bottom}, all -1 for none.
    std::array<int, 4> InkBox() const
    {
        const GDI_Surface& s = *VIEW_Surface(&session_);
        std::array<int, 4> box{-1, -1, -1, -1};
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                if ((GDI_SurfacePixel(s, x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
                if (box[0] < 0) box = {x, y, x, y};
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
        return box;
    }
    // The ink's box lies the fit's 4-pixel margin inside the 600 x 600 window, within slack
    // pixels on every side; the box.
    std::array<int, 4> ExpectBoxWithinTheMargin(int slack) const
    {
        const std::array<int, 4> box = InkBox();
        const int near[4] = {4, 4, 595, 595};
        for (int side = 0; side < 4; ++side) EXPECT_NEAR(box[side], near[side], slack) << "side " << side;
        return box;
    }
    COLORREF At(int x, int y) const { return GDI_SurfacePixel(*VIEW_Surface(&session_), x, y); }
    // How many different colours the picture holds.
    size_t Colours() const
    {
        std::set<uint32_t> colours;
        for (uint32_t pixel : VIEW_Surface(&session_)->pixels) colours.insert(pixel & 0xFFFFFF);
        return colours.size();
    }

    fs::path folder_;
    ViewSession session_;
};

TEST_F(HostileDrawing, PolylineOfTwoHundredThousandRandomPoints)
{
    ASSERT_EQ(Show(hostile::kLongPolyline, 200000), 0);
    EXPECT_GT(Ink(), 600 * 600 / 2) << "the lines cover most of the window";
    // The points spread over the whole square 0..30000: the fit leaves its 4 pixels of margin.
    ExpectBoxWithinTheMargin(2);
    EXPECT_LT(PeakMegabytes(), 1000);
}

TEST_F(HostileDrawing, FiftyThousandNestedStructuresOfAnUnknownType)
{
    ASSERT_EQ(Show(hostile::kNestedStructures, 50000), 0);
    EXPECT_GT(Ink(), 0) << "the primitives inside reach the sheet";
    // 10000 vertical lines side by side fill the square of the drawing, a line for every column.
    ExpectBoxWithinTheMargin(2);
    EXPECT_EQ(At(300, 300), RGB(0, 0, 0));
    EXPECT_GE(Ink(), 590 * 590);
}

TEST_F(HostileDrawing, FiftyThousandDistinctDirectColours)
{
    ASSERT_EQ(Show(hostile::kDirectColours, 50000), 0);
    EXPECT_GT(Ink(), 0);
    // Line i has the colour (i % 250, i / 250 % 250, 0), all different: every one reaches the
    // picture, with the white around them. In the middle of the extent (150.5, 83) stands line
    // 83 * 300 + 150 = 25050, of (50, 100, 0).
    EXPECT_EQ(Colours(), 50001u);
    EXPECT_EQ(At(300, 300), RGB(50, 100, 0));
}

TEST_F(HostileDrawing, SixteenThousandPatternTableEntries)
{
    ASSERT_EQ(Show(hostile::kPatternTable, 16000), 0);
    // The table does not stop the line after it: the diagonal from corner to corner.
    ExpectBoxWithinTheMargin(5);
    EXPECT_EQ(At(300, 300), RGB(0, 0, 0));
    EXPECT_GE(Ink(), 580);
}

TEST_F(HostileDrawing, RunLengthCellArrayClaimingBillionsOfCellsStops)
{
    testing::internal::CaptureStdout();
    const int loaded = Show(hostile::kRunLengthCells, 32767);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(loaded, 0);
    EXPECT_NE(said.find("*** Cell arrays too large to hold ***"), std::string::npos) << said;
    EXPECT_LT(PeakMegabytes(), 1000);
}

TEST_F(HostileDrawing, LargeCellArrayIsDrawnBySampling)
{
    ASSERT_EQ(Show(hostile::kRunLengthCells, 8000), 0);
    EXPECT_GT(Ink(), 300 * 300) << "the cells cover the window";
    // Every cell has colour 1 of the default table, black: the fitted square and nothing else.
    const std::array<int, 4> box = ExpectBoxWithinTheMargin(2);
    EXPECT_EQ(At(300, 300), RGB(0, 0, 0));
    EXPECT_EQ(Ink(), (box[2] - box[0] + 1) * (box[3] - box[1] + 1));
}

TEST_F(HostileDrawing, TenThousandLineTextBlock)
{
    ASSERT_EQ(Show(hostile::kTextBlock, 10000), 0);
    EXPECT_GT(Ink(), 0) << "the block's lines are drawn";
}

}  // namespace
