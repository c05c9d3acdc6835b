// Hotspot commands on a hotspot sheet: the active flag for one, a list or every hotspot, the
// highlight with its cursor, and links activated by name.
#include "CommandFixture.h"

namespace {

class HotspotTest : public CommandTest {
protected:
    static std::vector<int>& Cursors() {
        static std::vector<int> cursors;
        return cursors;
    }
    void SetUp() override {
        CommandTest::SetUp();
        Cursors().clear();
        ZC_SetApplicationKind(ZC_APP_RUNTIME);
        ZC_GetAppHooks()->SetCursorKind = [](void*, int kind) { return Cursors().push_back(kind), 1; };
    }
    // The hotspot sheet "links" with "valve" (links "open" and "report") and "pump".
    void Drawing() {
        ZI_Sheet* sheet = AddSheet(CurrentWindow(ZC_KIND_RUNTIME), "links", 3);
        valve = AddHotspot(sheet, "valve");
        AddLink(valve, "open", "setseparator -separator ,");
        AddLink(valve, "report", "@valve 7");
        pump = AddHotspot(sheet, "pump");
    }
    static int Active(ZI_Object* hotspot) { return hotspot->data.hotspot.info.active; }
    static bool Lit(ZI_Object* hotspot) { return (hotspot->flags & ZI_FLAG_HOVER) != 0; }
    ZI_Object* valve = nullptr;
    ZI_Object* pump = nullptr;
};

TEST_F(HotspotTest, ActiveFlags) {
    Drawing();
    ASSERT_EQ(Run({"definelist", "-list", "some", "-e", "valve", "-e", "nowhere", "-e", "pump"}), 1);
    struct Case {
        std::vector<std::string> words;
        int answer, valveActive, pumpActive;
    } cases[] = {
        {{"deactivatehotspot", "-sheet", "links", "-hotspot", "pump"}, 1, 1, 0},
        {{"deactivatehotspot", "-sheet", "links", "-all"}, 1, 0, 0},
        // The unknown name ends the list with the answer of the change before it.
        {{"activatehotspot", "-sheet", "links", "-list", "some"}, 1, 1, 0},
        // With both, "all" is used.
        {{"activatehotspot", "-sheet", "links", "-list", "some", "-all"}, 1, 1, 1},
        {{"deactivatehotspot", "-sheet", "nowhere", "-all"}, 0, 1, 1},
        {{"deactivatehotspot", "-hotspot", "pump"}, 0, 1, 1},
        {{"deactivatehotspot", "-sheet", "links"}, 0, 1, 1},
        {{"deactivatehotspot", "-sheet", "links", "-list", "absent"}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.words), c.answer) << c.words.back();
        EXPECT_EQ(Active(valve), c.valveActive) << c.words.back();
        EXPECT_EQ(Active(pump), c.pumpActive) << c.words.back();
    }
}

TEST_F(HotspotTest, ActivationNeedsAGraphicsWindow) {
    ZI_Window* main = nullptr;
    ASSERT_EQ(ZI_NewWindow(&main), ZI_OK);
    testing::internal::CaptureStderr();
    ZC_RuntimeStart(main, CommandTable, "startup");
    testing::internal::GetCapturedStderr();
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    EXPECT_EQ(RunPrinted({"activatehotspot", "-sheet", "links", "-all"}),
              std::make_pair(0, std::string("[ZLCMD_ActivateHotspot] ***Target window must be a graphics window***\n")));
    ZC_SetApplicationKind(ZC_APP_AUTHOR);
    CurrentWindow(ZC_KIND_RUNTIME);
    EXPECT_EQ(RunPrinted({"activatehotspot", "-sheet", "links", "-all"}),
              std::make_pair(0, std::string("[ZLCMD_ActivateHotspot] ***Target window must be an author edit window***\n")));
    ZC_RuntimeShutdown();
}

TEST_F(HotspotTest, HighlightAndTheCursor) {
    Drawing();
    ASSERT_EQ(Run({"definelist", "-list", "one", "-e", "pump"}), 1);
    EXPECT_EQ(Run({"highlighthotspot", "-sheet", "links", "-hotspot", "valve"}), 1);
    EXPECT_TRUE(Lit(valve));
    EXPECT_FALSE(Lit(pump));
    // The list wins over "all".
    EXPECT_EQ(Run({"highlighthotspot", "-sheet", "links", "-all", "-list", "one"}), 1);
    EXPECT_TRUE(Lit(pump));
    EXPECT_EQ(Run({"unhighlighthotspot", "-sheet", "links", "-all"}), 1);
    EXPECT_FALSE(Lit(valve));
    EXPECT_FALSE(Lit(pump));
    EXPECT_EQ(Cursors(), (std::vector<int>{4, 4, 0, 0}));
    EXPECT_EQ(Run({"highlighthotspot", "-sheet", "links", "-hotspot", "absent"}), 0);
    EXPECT_EQ(Run({"highlighthotspot", "-hotspot", "valve"}), 0);
}

TEST_F(HotspotTest, ExecuteLinkRunsOrRepliesTheAction) {
    Drawing();
    ZC_SetStdinCompanionOn(1);
    // "object" names the hotspot as "hotspot" does; "@" texts go to the linked process, each
    // reply of a link ended by its end mark.
    EXPECT_EQ(RunPrinted({"executelink", "-sheet", "links", "-object", "valve", "-link", "report"}),
              std::make_pair(1, std::string("valve 7\n\n!0!\n")));
    ZC_SetStdinCompanionOn(0);
    EXPECT_EQ(Run({"executelink", "-sheet", "links", "-link", "report"}), 0);
    EXPECT_EQ(Run({"executelink", "-hotspot", "valve"}), 0);
}

}  // namespace
