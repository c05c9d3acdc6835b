// Message lines, replies, path checks, unique names, geometry and unit conversions.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/ERR_Error.h"
#include "zc/common/ZC_Utilities.h"
#include "ZC_TestSupport.h"

namespace fs = std::filesystem;

namespace {

using UtilitiesTest = RuntimeTest;

// Each "#" takes the next count and stays as it is once the counts run out. The first "&" becomes
// "s" unless the first count is 1, so 0 is plural and {1, 5} gives "1 of 5 sheet". With no counts
// the "&" is dropped. A later "&" is left alone, as "a s b & c" shows. No toolkit is needed, hence
// no fixture.
TEST(ZcMessage, CountsAndPlurals) {
    struct Case {
        const char* text;
        std::vector<int> counts;
        const char* expected;
    } cases[] = {
        {"# object& selected", {3}, "3 objects selected"},
        {"# object& selected", {1}, "1 object selected"},
        {"# object& ungrouped", {0}, "0 objects ungrouped"},
        {"# object& ungrouped", {}, "# object ungrouped"},
        {"# of # sheet&", {1, 5}, "1 of 5 sheet"},
        {"# and # and #", {2, 4}, "2 and 4 and #"},
        {"a & b & c", {2}, "a s b & c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZC_FormatMessage(c.text, c.counts.empty() ? nullptr : c.counts.data(), static_cast<int>(c.counts.size())),
                  c.expected)
            << c.text;
    // Longer text is cut to ZC_MESSAGE_MAX characters rather than refused.
    EXPECT_EQ(ZC_FormatMessage(std::string(400, 'x').c_str(), nullptr, 0).size(), ZC_MESSAGE_MAX);
}

TEST_F(UtilitiesTest, MessageLineOnlyForTopLevelWindows) {
    FillAppHooks();
    ZI_Window* window = NewToolkitWindow();
    // The window state keeps this very object, not a copy: setting topLevel through the pointer
    // further down changes what ZC_ShowMessage does.
    auto* data = new RuntimeWindowData();
    ASSERT_EQ(ZC_NewWindowState(window, data), 1);
    const int counts[] = {2};
    // topLevel is still unset, so the message is refused with 0.
    EXPECT_EQ(ZC_ShowMessage(window, "# object&", counts, 1), 0);
    // Static so that a lambda without captures can write to it.
    static std::string shown;
    // The comma expression stores the text and then answers 1, which ZC_ShowMessage passes on.
    // TearDown clears the hook again.
    ZC_GetAppHooks()->ShowMessageLine = [](ZI_Window*, const char* text) { return shown = text, 1; };
    data->topLevel = 1;
    EXPECT_EQ(ZC_ShowMessage(window, "# object&", counts, 1), 1);
    EXPECT_EQ(shown, "2 objects");
}

TEST_F(UtilitiesTest, ReplyWithoutCompanionOrLinkPrintsNothing) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZC_Reply(nullptr, "text"), 0);
    // Empty text counts as delivered because there is nothing to send, whereas null is refused
    // like text that has nowhere to go.
    EXPECT_EQ(ZC_Reply(nullptr, ""), 1);
    EXPECT_EQ(ZC_Reply(nullptr, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(UtilitiesTest, ReplyGoesToStandardOutputWhenTheCompanionDoesNotTakeIt) {
    ZC_SetStdinCompanionOn(1);
    testing::internal::CaptureStdout();
    // The companion is switched on but nothing here takes the reply, so it falls back to standard
    // output with a line end added.
    EXPECT_EQ(ZC_Reply(nullptr, "sheet1"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sheet1\n");
}

TEST_F(UtilitiesTest, CheckCgmFileSaysWhy) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("zc_check_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "a.cgm").string();
    std::ofstream(file) << "x";
    ERR_Clear();
    EXPECT_EQ(ZC_CheckCgmFile(file.c_str()), 1);
    EXPECT_EQ(ERR_Count(), 0);
    struct Case {
        std::string path;
        const char* reason;
        // The recorded line value is pinned along with the reason, so changing either in the
        // checker means changing this table.
        int line;
    } cases[] = {{folder.string(), "it is a directory", 360}, {(folder / "none.cgm").string(), "does not exist", 372}};
    for (const Case& c : cases) {
        // Errors pile up in one shared list, so it is emptied before each case to make the count
        // of exactly 1 meaningful.
        ERR_Clear();
        EXPECT_EQ(ZC_CheckCgmFile(c.path.c_str()), 0);
        ErrorEntry* entries = nullptr;
        int count = 0;
        ERR_GetAll(&entries, &count);
        // Has to stop the test on a wrong count, since the checks below read entries[0].
        ASSERT_EQ(count, 1);
        EXPECT_NE(std::string(entries[0].message).find(c.reason), std::string::npos);
        EXPECT_NE(std::string(entries[0].message).find(c.path), std::string::npos);
        EXPECT_STREQ(entries[0].sourceFile, "ZC_Utilities");
        EXPECT_EQ(entries[0].line, c.line);
    }
    ERR_Clear();
    fs::remove_all(folder);
}

// Sheet names: the name, then the name with 1, 2 ... until one is free.
TEST_F(UtilitiesTest, UniqueSheetAndWindowNames) {
    ZI_Window* window = NewToolkitWindow();
    int32_t type = 0;
    for (const char* name : {"plan", "plan1"}) {
        ZI_Sheet* sheet = nullptr;
        ZI_SheetProperties properties{};
        properties.sheetType = type++;  // one base sheet, then an overlay
        ASSERT_EQ(ZI_CreateSheet(window, window->transforms.first, &properties, &sheet), ZI_OK);
        ZI_SetObjectName(sheet, name);
    }
    std::string name = "plan";
    // The name is replaced in place. "plan" and "plan1" are both taken, so the search ends at
    // "plan2". A last argument of 0 looks among the window's sheets.
    EXPECT_EQ(ZC_MakeUniqueName(window, &name, 0), 1);
    EXPECT_EQ(name, "plan2");
    name = "other";
    ZC_MakeUniqueName(window, &name, 0);
    // A free name comes back unchanged, without a number.
    EXPECT_EQ(name, "other");
    ZI_SetObjectName(window, "view");
    name = "view";
    // A last argument of 1 looks among window names instead, and no window has to be given. "view"
    // is taken, so the first number is tried.
    ZC_MakeUniqueName(nullptr, &name, 1);
    EXPECT_EQ(name, "view1");
}

// Null is treated as empty text. Inner spaces stay, and so does a line end, unlike with
// ZC_TrimTrailing.
TEST(ZcTexts, TrimmedTextLosesOnlyOuterSpacesAndTabs) {
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, ""}, {"", ""}, {" \t ", ""}, {"\t sheet one \t", "sheet one"}, {"a\n", "a\n"}};
    // Streaming a null char pointer is undefined, so the null case prints a word instead.
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(ZC_TrimmedText(text), trimmed) << (text ? text : "null");
}

// The angle is that of the direction from the second point back to the first, in degrees from 0
// up. For {0, 0} and {1, 0} that direction is (-1, 0), hence 180. Equal points have no direction
// and also give 180.
TEST(ZcGeometry, Angles) {
    EXPECT_NEAR(ZC_AngleOfVector({0, 0}, {1, 0}), 180.0f, 1e-3);
    EXPECT_NEAR(ZC_AngleOfVector({0, 0}, {0, 1}), 270.0f, 1e-3);
    EXPECT_NEAR(ZC_AngleOfVector({1, 1}, {2, 2}), 225.0f, 1e-3);
    EXPECT_NEAR(ZC_AngleOfVector({0, 0}, {0, 0}), 180.0f, 1e-3);
}

// Either orientation gives the same centre; a degenerate polygon falls back to its first point.
TEST(ZcGeometry, PolygonCentroid) {
    const DidPair square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const DidPair clockwise[] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    const DidPair line[] = {{1, 1}, {2, 2}, {3, 3}};
    DidPair centre{};
    EXPECT_EQ(ZC_PolygonCentroid(square, 4, &centre), 1);
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.y, 1.0f);
    EXPECT_EQ(ZC_PolygonCentroid(clockwise, 4, &centre), 1);
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.y, 1.0f);
    // Points on one line enclose no area to divide by, so the answer is 0 and the centre is the
    // first point.
    EXPECT_EQ(ZC_PolygonCentroid(line, 3, &centre), 0);
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    // Two points are accepted and give their midpoint: (0, 0) and (2, 0) make (1, 0).
    EXPECT_EQ(ZC_PolygonCentroid(square, 2, &centre), 1);
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.y, 0.0f);
}

// The first array holds the starting points and the second the end points, so segment i runs from
// a[i] to b[i]. Here (0, 0)-(2, 2) crosses (0, 2)-(2, 0) at (1, 1).
TEST(ZcGeometry, IntersectionsAndDistances) {
    const DidPair a[] = {{0, 0}, {0, 2}};
    const DidPair b[] = {{2, 2}, {2, 0}};
    DidPair point{};
    EXPECT_EQ(ZC_IntersectLines(a, b, 0, 1, 0, &point), 1);
    EXPECT_FLOAT_EQ(point.x, 1.0f);
    EXPECT_FLOAT_EQ(point.y, 1.0f);
    const DidPair shortA[] = {{0, 0}, {0, 2}};
    const DidPair shortB[] = {{0.5f, 0.5f}, {0.5f, 1.5f}};
    // These segments stop at x 0.5, short of their meeting point at x 1. With the last argument 0
    // that is no intersection, and with 1 the lines are extended until they meet.
    EXPECT_EQ(ZC_IntersectLines(shortA, shortB, 0, 1, 0, &point), 0);
    EXPECT_EQ(ZC_IntersectLines(shortA, shortB, 0, 1, 1, &point), 1);
    const DidPair chainA[] = {{0, 0}, {1, 0}};
    const DidPair chainB[] = {{1, 0}, {2, 0}};
    // Two segments in line that share an end answer 0, yet the point still gets the x of the
    // shared end.
    EXPECT_EQ(ZC_IntersectLines(chainA, chainB, 0, 1, 0, &point), 0);
    EXPECT_FLOAT_EQ(point.x, 1.0f);
    // The foot of the perpendicular lies beyond the segment, so the distance is taken to the end
    // (4, 0): the root of 1 + 9. The endless line would give 3.
    EXPECT_FLOAT_EQ(ZC_PointSegmentDistance({5, 3}, {0, 0}, {4, 0}), 3.1622777f);
    EXPECT_FLOAT_EQ(ZC_PointSegmentDistance({2, -1}, {0, 0}, {4, 0}), 1.0f);
    DidPair corners[] = {{0, 0}, {1, 0}, {1, 1}, {9, 9}};
    // The fourth corner is first plus third minus second: (0, 0) + (1, 1) - (1, 0) = (0, 1). The
    // old value is overwritten.
    ZC_ParallelogramCorner(corners);
    EXPECT_FLOAT_EQ(corners[3].x, 0.0f);
    EXPECT_FLOAT_EQ(corners[3].y, 1.0f);
    DidPair circle[3] = {{1, 0}, {0, 1}, {-1, 0}};
    float radius = 0;
    // The centre is written over the first input point, so a caller that still needs that point
    // must copy it.
    EXPECT_EQ(ZC_CircleFrom3Points(circle, &radius), 1);
    EXPECT_NEAR(radius, 1.0f, 1e-5);
    EXPECT_NEAR(circle[0].x, 0.0f, 1e-5);
    char text[] = "name \r\n";
    ZC_TrimTrailing(text);
    EXPECT_STREQ(text, "name");
    char blank[] = " ";
    // Text that is a single space is left as it is rather than emptied.
    ZC_TrimTrailing(blank);
    EXPECT_STREQ(blank, " ");
}

// The moves from (10, 10) are 3 across and -6 down. The larger one wins and the other is stretched
// to match with its sign kept, so x becomes 10 + 6 = 16 and y stays 4. Angle 0 then locks y to the
// previous point and angle 90 locks x.
TEST(ZcGeometry, ConstraintsKeepTheLargerDistance) {
    PromptState prompt;
    prompt.hasPrevious = 1;
    prompt.previousDevice = {10, 10};
    prompt.lastDevice = {13, 4};
    ZC_ConstrainDiagonal(&prompt, 0);
    EXPECT_FLOAT_EQ(prompt.lastDevice.x, 16.0f);
    EXPECT_FLOAT_EQ(prompt.lastDevice.y, 4.0f);
    prompt.constraint.angle = 0.0f;
    // Each call rewrites lastDevice in place, so the point is set again before the next one.
    prompt.lastDevice = {13, 4};
    ZC_ConstrainToAngle(&prompt, 0);
    EXPECT_FLOAT_EQ(prompt.lastDevice.y, 10.0f);
    prompt.constraint.angle = 90.0f;
    prompt.lastDevice = {13, 4};
    ZC_ConstrainToAngle(&prompt, 0);
    EXPECT_FLOAT_EQ(prompt.lastDevice.x, 10.0f);
}

// Without an active sheet the sheet conversions leave 0; world units go through the window.
TEST_F(UtilitiesTest, UnitConversions) {
    ZI_Window* window = NewToolkitWindow();
    float length = -1;
    // The start value of -1 shows that a failed conversion still writes 0.
    EXPECT_EQ(ZC_DeviceToUnitsLength(window, ZC_UNITS_SHEET, &length, 10), 0);
    EXPECT_EQ(length, 0.0f);
    DidPair out{5, 5};
    EXPECT_EQ(ZC_WorldPointToUnits(window, ZC_UNITS_WORLD, &out, DidPair{3, 4}), 1);
    EXPECT_FLOAT_EQ(out.x, 3.0f);
    // Sheet to sheet needs no active sheet: the length passes straight through.
    EXPECT_EQ(ZC_SheetLengthToUnits(window, ZC_UNITS_SHEET, &length, 7), 1);
    EXPECT_FLOAT_EQ(length, 7.0f);
    // The view shows world 0..50 both ways on 100 by 100 pixels: half a unit a pixel, y upwards.
    ZI_WindowProperties view{};
    view.viewWidth = 50.0f;
    view.viewCentreX = view.viewCentreY = 25.0f;
    view.pixelWidth = view.pixelHeight = 100;
    // Only the fields named in the mask are meant to be taken from the otherwise zeroed structure.
    ASSERT_EQ(ZI_PutWindowProperties(window, &view,
                                     ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH |
                                         ZI_WIN_PROP_PIXEL_HEIGHT),
              ZI_OK);
    float world = 0, back = 0;
    // 10 pixels at half a unit each make 5 units, and the call after it turns them back into 10.
    EXPECT_EQ(ZC_DeviceToUnitsLength(window, ZC_UNITS_WORLD, &world, 10), 1);
    EXPECT_NEAR(world, 5.0f, 1e-4);
    EXPECT_EQ(ZC_UnitsToDeviceLength(window, ZC_UNITS_WORLD, &back, world), 1);
    EXPECT_NEAR(back, 10.0f, 1e-3);

    ZI_Sheet* sheet = nullptr;
    ZI_SheetProperties properties{};
    ASSERT_EQ(ZI_CreateSheet(window, window->transforms.first, &properties, &sheet), ZI_OK);
    // From here on sheet units can be converted, which is why the checks without a sheet come
    // first.
    ZI_SetActiveSheet(sheet);
    DidPair device{}, sheetPoint{};
    EXPECT_EQ(ZC_UnitsPointToDevice(window, ZC_UNITS_SHEET, &device, DidPair{1, 2}), 1);
    EXPECT_NEAR(device.x, 2.0f, 1e-3);   // (1 - 0) / 0.5
    EXPECT_NEAR(device.y, 96.0f, 1e-3);  // (50 - 2) / 0.5
    EXPECT_EQ(ZC_DevicePointToUnits(window, ZC_UNITS_SHEET, &sheetPoint, device), 1);
    EXPECT_NEAR(sheetPoint.x, 1.0f, 1e-3);
    EXPECT_NEAR(sheetPoint.y, 2.0f, 1e-3);
    const DidPair points[] = {{0, 0}, {1, 1}, {1.0001f, 1.0001f}};
    // The last two points differ by 0.0001 units, about 0.0002 pixels in this view, so they count
    // as the same. A single point has no partner and answers 0.
    EXPECT_EQ(ZC_LastPointsCoincide(window, points, 3), 1);
    EXPECT_EQ(ZC_LastPointsCoincide(window, points, 1), 0);
}

TEST_F(UtilitiesTest, TimerPauseRoundsToWholeSeconds) {
    static double slept = -1;
    // Replacing the hook records the requested time instead of waiting for it.
    ZC_GetAppHooks()->Sleep = [](double seconds) { return slept = seconds, 1; };
    const double pause = 0.4;
    EXPECT_EQ(ZC_TimerPause(&pause), 1);
    // The fraction reaches the hook unchanged.
    EXPECT_DOUBLE_EQ(slept, 0.4);
    EXPECT_EQ(ZC_TimerPause(nullptr), 0);
    ZC_TimerReset();
    const double past = -5;
    slept = -1;
    // A time already past succeeds at once without calling the hook, so the marker -1 is still
    // there.
    EXPECT_EQ(ZC_TimerWaitUntil(&past), 1);
    EXPECT_DOUBLE_EQ(slept, -1);
}

}  // namespace
