// "zoom" and "magnify" with their points entered on the canvas: the platform's input script
// clicks, drags and aborts, the command lines carry no "xy" options. The window shows a GNU
// plotutils drawing on a 200 by 200 canvas.
#include <algorithm>
#include <string>

#include "../../support/USR_ScriptedInput.h"
#include "../../zc/ZC_SheetFixture.h"
#include "commands/table/ZC_CommandTable.h"
#include "did/draw/DID_Event.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Script.h"
#include "toolkit/ZI_Transform.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/views/ZC_Views.h"

namespace {

struct View {
    float width, x, y;
};

class ViewPromptTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        FillWindowSystemHooks();
        ASSERT_NE(state->eventSource, nullptr);
        state->prompt.locator = NewLocatorHolder(window);
        StartScriptedInput(canvas);
        const std::string file = Data("cgm/pu_fill_binary.cgm");
        ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
        ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
        ZC_SetCurrentWindow(window);
    }
    void TearDown() override {
        ZC_CloseMagnifier(window);
        StopScriptedInput();
        ZC_LocatorReleaseDC(&state->prompt);
        SheetWindowTest::TearDown();
    }
    std::string At(int x, int y) const { return ScriptPoint(canvas, x, y); }
    static void Script(const std::string& text) { LoadScript(text); }
    // The world point under a canvas pixel, worked out by hand from the view: its centre at the
    // canvas's middle, square pixels of viewWidth / pixelWidth units, y upwards.
    DidPair WorldAt(float x, float y) const {
        const ZI_WindowProperties& p = window->properties;
        const float unit = p.viewWidth / float(p.pixelWidth);
        return DidPair{p.viewCentreX + (x - float(p.pixelWidth) / 2) * unit, p.viewCentreY - (y - float(p.pixelHeight) / 2) * unit};
    }
    View ViewNow() const {
        const ZI_WindowProperties& p = window->properties;
        return View{p.viewWidth, p.viewCentreX, p.viewCentreY};
    }
};

TEST_F(ViewPromptTest, ZoomBoxFromTwoEnteredCorners) {
    const DidPair a = WorldAt(20, 30), b = WorldAt(120, 90);
    const float margin = std::max(b.x - a.x, a.y - b.y) * 0.02f;
    struct Case {
        const char* name;
        std::string script;
    } cases[] = {
        {"two clicks", "click left " + At(20, 30) + "\nwait 400\nclick left " + At(120, 90) + "\n"},
        {"a drag", "press left " + At(20, 30) + "\nwait 300\nmove " + At(70, 60) + "\nmove " + At(120, 90) +
                       "\nwait 300\nrelease left " + At(120, 90) + "\n"},
    };
    View start = ViewNow();
    for (const Case& c : cases) {
        ZC_SetViewWidth(window, &start.width);
        ZC_SetViewCenter(window, &start.x, &start.y);
        Script(c.script);
        EXPECT_EQ(ZC_RunCommandWords(nullptr, {"zoom"}), 1) << c.name;
        // The larger side of the box across the square canvas, 2 percent to spare, centred.
        EXPECT_NEAR(ViewNow().width, std::max(b.x - a.x, a.y - b.y) * 1.02f, margin) << c.name;
        EXPECT_NEAR(ViewNow().x, (a.x + b.x) / 2.0f, margin) << c.name;
        EXPECT_NEAR(ViewNow().y, (a.y + b.y) / 2.0f, margin) << c.name;
    }
}

TEST_F(ViewPromptTest, AnAbortedZoomBoxChangesNothing) {
    const View before = ViewNow();
    // A right click after the first corner, and no input at all.
    for (const std::string& script : {"click left " + At(20, 30) + "\nclick right " + At(60, 60) + "\n", std::string()}) {
        Script(script);
        EXPECT_EQ(ZC_RunCommandWords(nullptr, {"zoom"}), 1);
        EXPECT_FLOAT_EQ(ViewNow().width, before.width);
        EXPECT_FLOAT_EQ(ViewNow().x, before.x);
        EXPECT_FLOAT_EQ(ViewNow().y, before.y);
    }
}

TEST_F(ViewPromptTest, AMagnifyClickNarrowsTheViewThereByTheFactor) {
    ZC_SetMagnifierMode(0);
    float factor = -1.0f;
    ASSERT_EQ(ZC_LimitMagnification(window, &factor), 1);
    ASSERT_GT(factor, 1.0f);
    const View before = ViewNow();
    const DidPair point = WorldAt(150, 60);
    // The magnifier's dialog opens away from the canvas, where the script's pointer does not go.
    Script("move " + At(60, 60) + "\nmove " + At(150, 60) + "\nclick left " + At(150, 60) + "\n");
    EXPECT_EQ(ZC_RunCommandWords(nullptr, {"magnify", "-x", "700", "-y", "500"}), 1);
    EXPECT_NEAR(ViewNow().width, before.width / factor, before.width * 1e-4);
    EXPECT_NEAR(ViewNow().x, point.x, before.width * 1e-3);
    EXPECT_NEAR(ViewNow().y, point.y, before.width * 1e-3);
    // The ending closed the magnifier and gave the window back its pointer.
    EXPECT_EQ(ZC_IsMagnifierOpen(), 0);
    EXPECT_EQ(ZC_GetMagnifierWindow(), nullptr);
    EXPECT_EQ(state->magnifier.interrupt, nullptr);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
