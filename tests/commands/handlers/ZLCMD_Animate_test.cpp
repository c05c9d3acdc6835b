// "animate" on a loaded two-picture drawing through a recording driver: the layers rendered once,
// one composition per frame on the virtual clock, the sheets' offsets at the end, and the requests
// that move nothing. A composition that takes no time counts as 0.05 s; the path gets as many
// whole steps of that (single-precision) time as the duration holds: 19 in one second.
#include "CommandFixture.h"
#include "DID_FakeDriver.h"
#include "did/draw/DID_Transform.h"
#include "platform/user/USR_Script.h"

namespace {

class AnimateTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ZC_GetAppHooks()->MessageBox = RecordMessage;
        DID_InitTables(nullptr, nullptr);
        ASSERT_EQ(DID_CreateDevice(&device_), 1);
        driver_ = new DidFakeDriver(device_);
        window_ = CurrentWindow(ZC_KIND_RUNTIME);
        ZC_GetWindowState(window_)->device = device_;
        // 1000 world units across 200 pixels: a world unit is a fifth of a pixel.
        ZI_WindowProperties view{};
        view.viewWidth = 1000;
        view.viewCentreX = view.viewCentreY = 500;
        view.pixelWidth = view.pixelHeight = 200;
        ASSERT_EQ(ZI_PutWindowProperties(window_, &view,
                                         ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH |
                                             ZI_WIN_PROP_PIXEL_HEIGHT),
                  ZI_OK);
        ASSERT_EQ(DID_SetWorldWindow(device_, 1000, DidPair{500, 500}, 200, 200, nullptr, 1), 1);
        const std::string drawing = std::string(KARVELIN_TEST_DATA) + "/zc/two_pictures.cgm";
        ASSERT_EQ(Run({"opencgm", "-file", drawing, "-sheet", "drawing"}), 1);
        ASSERT_EQ(SheetNames(window_), (std::vector<std::string>{"plan", "notes"}));
        USR_UseVirtualClock(true, 1700000000000000);
        driver_->clear();
    }
    void TearDown() override {
        USR_UseVirtualClock(false, 0);
        ZC_GetWindowState(window_)->device = nullptr;
        DID_DestroyDevice(device_);  // the driver hears the device close
        delete driver_;
        CommandTest::TearDown();
    }
    std::pair<float, float> Offset(const char* sheet) const {
        const ZI_Sheet* s = Sheet(window_, sheet);
        return {s->properties.xOffset, s->properties.yOffset};
    }
    int Count(const char* slot) const { return static_cast<int>(driver_->callsOf(slot).size()); }

    DidDevice* device_ = nullptr;
    DidFakeDriver* driver_ = nullptr;
    ZI_Window* window_ = nullptr;
};

TEST_F(AnimateTest, ARelativeMoveOverOneSecond) {
    EXPECT_EQ(Run({"animate", "-sheet", "notes", "-rxoffset", "10", "-ryoffset", "0", "-duration", "1"}), 1);
    EXPECT_EQ(Offset("notes"), std::make_pair(10.0f, 0.0f));
    EXPECT_EQ(Offset("plan"), std::make_pair(0.0f, 0.0f));
    // The sheet below and the moving sheet on black and on white, each drawn once.
    EXPECT_EQ(Count("CreatePixmap"), 3);
    EXPECT_EQ(driver_->livePixmaps(), 0);
    // Two set-up compositions, then the frames, the last one the whole move (2 pixels).
    const std::vector<std::string> frames = driver_->callsOf("CompositePixmaps");
    ASSERT_EQ(frames.size(), 2u + 19u);
    EXPECT_EQ(frames[0], "CompositePixmaps 0 0");
    EXPECT_EQ(frames.back(), "CompositePixmaps 2 0");
}

TEST_F(AnimateTest, AbsolutePositionsMoveTheLowerSheetUnderTheUpperOne) {
    EXPECT_EQ(Run({"animate", "-s", "plan", "-x", "5", "-y", "5", "-x", "10", "-y", "5", "-d", "0.5"}), 1);
    EXPECT_EQ(Offset("plan"), std::make_pair(10.0f, 5.0f));
    // Nothing below the moving sheet; the overlay above it on black and on white.
    EXPECT_EQ(Count("CreatePixmap"), 4);
    EXPECT_EQ(driver_->livePixmaps(), 0);
    EXPECT_EQ(Count("CompositePixmaps"), 2 + 9);
    // Device y grows downward.
    EXPECT_EQ(driver_->callsOf("CompositePixmaps").back(), "CompositePixmaps 2 -1");
}

TEST_F(AnimateTest, DurationsAndRequestsThatMoveNothing) {
    const struct {
        std::vector<std::string> words;
        int answer;
        int frames;  // compositions after the two of the set-up, or -1 for none at all
        std::pair<float, float> notes;
        const char* box;
    } cases[] = {
        {{"animate", "-s", "notes", "-rx", "10", "-ry", "0", "-duration", "0"}, 1, 2, {10, 0}, nullptr},
        {{"animate", "-s", "notes", "-rx", "-10", "-ry", "0", "-duration", "25"}, 1, 39, {0, 0}, "Scalar Error"},
        {{"animate", "-s", "notes", "-x", "5", "-y", "5", "-rx", "1", "-ry", "1"}, 0, -1, {0, 0}, nullptr},
        // A y value missing after an x value ends the pairs: no pair is left.
        {{"animate", "-s", "notes", "-x", "5"}, 0, -1, {0, 0}, nullptr},
        {{"animate", "-rx", "1", "-ry", "1"}, 0, -1, {0, 0}, nullptr},
        {{"animate", "-s", "absent", "-rx", "1", "-ry", "1"}, 1, -1, {0, 0}, nullptr},
        // Absolute positions for sheets at different offsets are refused; the command did its part.
        {{"transformsheet", "-sheet", "plan", "-xoffset", "3"}, 1, -1, {0, 0}, nullptr},
        {{"animate", "-s", "plan", "-s", "notes", "-x", "1", "-y", "1"}, 1, -1, {0, 0}, nullptr},
        // Too short a path moves nothing and is no failure.
        {{"animate", "-s", "notes", "-rx", "0.000001", "-ry", "0"}, 1, -1, {0, 0}, nullptr},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& word : c.words) line += word + " ";
        SCOPED_TRACE(line);
        driver_->clear();
        Messages().clear();
        EXPECT_EQ(Run(c.words), c.answer);
        EXPECT_EQ(Count("CompositePixmaps"), c.frames < 0 ? 0 : 2 + c.frames);
        EXPECT_EQ(driver_->livePixmaps(), 0);
        EXPECT_EQ(Offset("notes"), c.notes);
        ASSERT_EQ(Messages().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(Messages()[0].caption, c.box);
        }
    }
}

// A display that composes in a millisecond would want 20,000 frames for 20 seconds, more than a
// path may have: the frames are spaced wider and the sheet still arrives.
int ComposeInAMillisecond(DidDevice* device, DidPixmap* background, DidPixmap* object, DidPixmap* mask,
                          DidPixmap* upper, DidPixmap* upperMask, int flag, float dx, float dy) {
    USR_AdvanceClock(1);
    DidFakeDriver::of(device)->record("CompositePixmaps", DidFakeNumber(dx) + " " + DidFakeNumber(dy));
    (void)background, (void)object, (void)mask, (void)upper, (void)upperMask, (void)flag;
    return 1;
}

TEST_F(AnimateTest, AFastDisplayGetsItsFramesSpacedOverTheDuration) {
    device_->slots.CompositePixmaps = ComposeInAMillisecond;
    EXPECT_EQ(Run({"animate", "-s", "notes", "-rx", "0", "-ry", "15", "-duration", "20"}), 1);
    EXPECT_EQ(Offset("notes"), std::make_pair(0.0f, 15.0f));
    EXPECT_EQ(Count("CompositePixmaps"), 2 + 1000);
    EXPECT_TRUE(driver_->callsOf("CompositePixmaps").back().ends_with(" -3"));
}

}  // namespace
