// Arrow keys walking the pointer, "r" repeating the last figure, and the read-out texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/USR_Input.h"
#include "../ZC_CanvasFixture.h"
#include "zc/prompt/ZC_PromptKeys.h"

namespace {

class PromptKeysTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // The arrow step is kept outside the prompt state, so without this reset a test could
        // start with the step an earlier one had reached.
        ZC_ResetArrowStep();
        ZC_LocatorInit(&state->prompt);
        PointerTo(50, 40);
    }
    // Takes canvas pixels and converts them, because SetCursorPos works in screen coordinates.
    // Pointer() converts back, so the expected values do not depend on where the window lies.
    void PointerTo(int x, int y) {
        POINT point{x, y};
        ClientToScreen(canvas, &point);
        SetCursorPos(point.x, point.y);
    }
    POINT Pointer() const {
        POINT point{};
        GetCursorPos(&point);
        ScreenToClient(canvas, &point);
        return point;
    }
};

TEST_F(PromptKeysTest, ArrowsAccelerateWhileTheyRepeatQuickly) {
    uint32_t time = 1000;
    ASSERT_EQ(ZC_ArrowKeyMove(window, &state->prompt, VK_RIGHT, time), 1);
    EXPECT_FLOAT_EQ(ZC_ArrowStep(), 1.0f);
    EXPECT_EQ(Pointer().x, 51);
    // Presses 200 ms apart still count as quick. Each multiplies the step by 1.1 before moving:
    // the seventh gives 1.95, cut to 1 pixel, and the eighth 2.14, cut to 2, so x ends at 60.
    for (int i = 0; i < 8; ++i) ZC_ArrowKeyMove(window, &state->prompt, VK_RIGHT, time += 200);
    EXPECT_NEAR(ZC_ArrowStep(), 2.1435888f, 1e-4);  // 1.1 to the eighth
    EXPECT_EQ(Pointer().x, 51 + 7 * 1 + 2);  // whole pixels: seven steps below 2, then one of 2
    ZC_ArrowKeyMove(window, &state->prompt, VK_UP, time += 201);
    EXPECT_FLOAT_EQ(ZC_ArrowStep(), 1.0f);
    EXPECT_EQ(Pointer().y, 39);
    EXPECT_EQ(ZC_ArrowKeyMove(window, &state->prompt, 'A', time), 0);
}

TEST_F(PromptKeysTest, ArrowsKeepThePointerInsideTheDrawingArea) {
    uint32_t time = 5000;
    PointerTo(2, 78);
    // With a step of at least 1, forty presses each way would carry the pointer far past the
    // corner if nothing held it.
    for (int i = 0; i < 40; ++i) {
        ZC_ArrowKeyMove(window, &state->prompt, VK_LEFT, time += 10);
        ZC_ArrowKeyMove(window, &state->prompt, VK_DOWN, time += 10);
    }
    EXPECT_EQ(Pointer().x, 1);   // one pixel inside the lower bound
    EXPECT_EQ(Pointer().y, 79);  // the last row
}

TEST_F(PromptKeysTest, RepeatContinuesTheLastFigureFromTheLastPoint) {
    const std::vector<DidPair> last = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    PromptState& prompt = state->prompt;
    prompt.maximumPoints = 10;
    prompt.points = {{100, 100}, {110, 100}};
    prompt.pointCount = 2;
    // Points 0 and 1 are already entered, so the repeat adds the last figure's remaining offsets:
    // (110,100) plus (0,5) gives (110,105), then plus (-10,0) gives (100,105). The pointer
    // position (7,7) plays no part here.
    ASSERT_EQ(ZC_RepeatLastPoints(&prompt, last, DidPair{7, 7}), 1);
    ASSERT_EQ(prompt.pointCount, 4);
    EXPECT_FLOAT_EQ(prompt.points[2].x, 110);
    EXPECT_FLOAT_EQ(prompt.points[2].y, 105);
    EXPECT_FLOAT_EQ(prompt.points[3].x, 100);
    EXPECT_EQ(prompt.exitCode, 2);
    // With nothing entered the pointer is the first point; the maximum cuts the repeat short.
    prompt.points.clear();
    // The count is stored apart from the vector, so both have to be reset together.
    prompt.pointCount = 0;
    // The offsets now start at the pointer: (7,7), then (17,7), then (17,12), where the maximum of
    // 3 stops before the fourth corner.
    prompt.maximumPoints = 3;
    ASSERT_EQ(ZC_RepeatLastPoints(&prompt, last, DidPair{7, 7}), 1);
    ASSERT_EQ(prompt.pointCount, 3);
    EXPECT_FLOAT_EQ(prompt.points[0].x, 7);
    EXPECT_FLOAT_EQ(prompt.points[2].y, 12);
}

TEST_F(PromptKeysTest, RepeatNeverPassesTheCapacity) {
    // Fifty points more than the prompt can hold, so the capacity has to end the repeat even
    // though the figure has points left.
    std::vector<DidPair> last(ZC_PROMPT_MAX_POINTS + 50, DidPair{1, 1});
    PromptState& prompt = state->prompt;
    prompt.maximumPoints = 5000;
    ASSERT_EQ(ZC_RepeatLastPoints(&prompt, last, DidPair{0, 0}), 1);
    EXPECT_EQ(prompt.points.size(), ZC_PROMPT_MAX_POINTS);
}

TEST_F(PromptKeysTest, RepeatWithTooFewLastPointsDoesNothing) {
    PromptState& prompt = state->prompt;
    prompt.maximumPoints = 10;
    EXPECT_EQ(ZC_RepeatLastPoints(&prompt, {{1, 1}}, DidPair{}), 0);
    prompt.points = {{0, 0}, {1, 1}};
    prompt.pointCount = 2;
    // Two points are entered and the last figure has only two, so no offset remains to continue
    // with. The exit code stays 0, unlike the 2 after a successful repeat.
    EXPECT_EQ(ZC_RepeatLastPoints(&prompt, {{0, 0}, {3, 3}}, DidPair{}), 0);
    EXPECT_EQ(prompt.exitCode, 0);
}

TEST_F(PromptKeysTest, TheReadOutTexts) {
    const DidPair current{3.5f, -2.0f};
    // The offset from last to current is (3,-4). The table shows it as unsigned width and height 3
    // and 4, as signed DX and DY 3 and -4, as length or radius 5, and as the angle -53 in whole
    // degrees.
    const DidPair last{0.5f, 2.0f};
    const struct {
        int type, snap;
        // When false, a null last point is passed and the text stops after X and Y.
        bool accepted;
        const char* text;
    } cases[] = {
        {0, 0, false, "       X  3.5        Y  -2      "},
        {1, 2, true, "mid:   X  3.5        Y  -2        W  3          H  4       "},
        {7, 8, true, "grid:  X  3.5        Y  -2         W  3          H  4       "},
        {2, 0, true, "       X  3.5        Y  -2         L  5          A  -53 "},
        {17, 9, true, "equal length:  X  3.5        Y  -2         DX  3          DY  -4      "},
        {11, 1, true, "point: X  3.5        Y  -2         Radius  5       "},
        {13, 0, true, "       X  3.5        Y  -2      "},
        {1, 0, false, "       X  3.5        Y  -2      "},
        {15, 0, true, ""},
        {42, 0, true, ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(ZC_CoordsText(entry.type, entry.snap, current, entry.accepted ? &last : nullptr), entry.text)
            << entry.type;
}

TEST_F(PromptKeysTest, TheReadOutShowsOnlyWhenAskedFor) {
    state->prompt.promptType = 0;
    EXPECT_EQ(ZC_DisplayCoords(window, &state->prompt, DidPair{1, 2}, 0), 0);
    state->prompt.promptType = 42;
    state->prompt.readout = 1;
    // Capturing starts before the call. Comparing the complete text also shows that nothing else
    // was written to standard error.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZC_DisplayCoords(window, &state->prompt, DidPair{1, 2}, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ZC_DisplayCoords] unknown type (42)\n");
}

}  // namespace
