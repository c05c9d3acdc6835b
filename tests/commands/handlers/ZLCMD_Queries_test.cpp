// Every query's reply, through the companion to standard output or to a socket peer on
// loopback, and the reply separator.

#include "CommandFixture.h"
#include "../../support/ZC_ServerPeer.h"
#include "../../support/ZI_TestLines.h"
#include "commands/api/API_Connection.h"
#include "commands/api/ZC_ApiLinks.h"
#include "commands/handlers/ZC_Queries.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/startup/ZC_Startup.h"

namespace {

class QueryTest : public CommandTest {
protected:
    void TearDown() override {
        ZC_RuntimeShutdown();
        CommandTest::TearDown();
    }
    // The command's answer and the reply the companion printed.
    static std::pair<int, std::string> Query(const std::vector<std::string>& words) {
        ZC_SetStdinCompanionOn(1);
        auto result = RunPrinted(words);
        ZC_SetStdinCompanionOn(0);
        return result;
    }
    static void AddLine(ZI_Sheet* sheet, float x1, float y1, float x2, float y2) {
        ZI_TestAddLine(sheet, x1, y1, x2, y2);
    }
    // A drawing window named "plan" with a 100-unit view centred on (50, 50) of a 400 by 400
    // canvas, the hotspot sheet "links" (hotspots "valve" with two links, "pump" without) and
    // the overlay "notes", which stacks below it.
    ZI_Window* Drawing() {
        ZI_Window* window = CurrentWindow(ZC_KIND_RUNTIME);
        ZI_WindowProperties view{};
        view.name = const_cast<char*>("plan");
        view.viewWidth = 100.0f;
        view.viewCentreX = 50.0f;
        view.viewCentreY = 50.0f;
        EXPECT_EQ(ZI_PutWindowProperties(window, &view, ZI_WIN_PROP_NAME | ZI_WIN_PROP_VIEW_WIDTH |
                                                             ZI_WIN_PROP_VIEW_CENTRE),
                  ZI_OK);
        ZI_Sheet* base = AddSheet(window, "links", 3);
        AddLine(base, 0, 0, 25, 10);
        ZI_Object* valve = AddHotspot(base, "valve");
        AddLink(valve, "open", "zoom -fit");
        AddLink(valve, "report", "@valve 7");
        AddHotspot(base, "pump");
        AddSheet(window, "notes");
        return window;
    }
};

TEST_F(QueryTest, ViewAndCanvasReplies) {
    ZI_Window* window = Drawing();
    ZC_GetWindowState(window)->zoomIncrement = 1.5f;
    ZC_GetWindowState(window)->prompt.lastWorldPoint = DidPair{12.5f, -3.0f};
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        // Lower-left corner first.
        {{"queryzoombox"}, "0.000000 0.000000 100.000000 100.000000\n"},
        // The drawing is 25 units wide.
        {{"queryzoomfactor"}, "4.000000\n"},
        {{"queryzoomincrement"}, "1.500000\n"},
        {{"querydisplaywidth"}, "100.000000\n"},
        {{"querydisplaycenter"}, "50.000000 50.000000\n"},
        {{"querypixelwidth"}, "400\n"},
        {{"querypixelheight"}, "400\n"},
        {{"querywindowid"}, "0\n"},
        {{"querylocation"}, "12.500000 -3.000000 \n"},
    };
    for (const auto& [words, reply] : cases) EXPECT_EQ(Query(words), std::make_pair(1, reply)) << words[0];
}

TEST_F(QueryTest, NameListsAreJoinedByTheSeparatorWithoutATrailingOne) {
    Drawing();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"querysheets"}, "notes\nlinks\n"},
        {{"queryhotspots", "-sheet", "links"}, "valve\npump\n"},
        {{"querylinks", "-sheet", "links", "-hotspot", "valve"}, "open\nreport\n"},
        {{"queryaction", "-s", "links", "-h", "valve", "-l", "report"}, "@valve 7\n"},
        {{"querytargetwindow"}, "plan\n"},
    };
    for (const auto& [words, reply] : cases) EXPECT_EQ(Query(words), std::make_pair(1, reply)) << words[0];
    EXPECT_EQ(Run({"setseparator", "-separator", ","}), 1);
    // The companion ends a reply with a line end of its own; the separator joins the names.
    EXPECT_EQ(Query({"querysheets"}), std::make_pair(1, std::string("notes,links\n")));
    EXPECT_EQ(Run({"setseparator", "-separator", "-"}), 1);
    EXPECT_EQ(Query({"querylinks", "-sheet", "links", "-hotspot", "valve"}), std::make_pair(1, std::string("open-report\n")));
    EXPECT_EQ(Run({"setseparator", "-newline"}), 1);
    EXPECT_EQ(Query({"querysheets"}), std::make_pair(1, std::string("notes\nlinks\n")));
    EXPECT_EQ(Run({"setseparator"}), 0);
    EXPECT_EQ(Run({"setseparator", "-separator"}), 0);
    // A long separator keeps its first 256 characters.
    EXPECT_EQ(Run({"setseparator", "-separator", std::string(300, '|')}), 1);
    EXPECT_EQ(std::string(ZC_GetReplySeparator()), std::string(256, '|'));
}

TEST_F(QueryTest, EmptyOrMissingGivesNoReply) {
    Drawing();
    const std::vector<std::string> cases[] = {
        {"queryhotspots", "-sheet", "notes"},          // an empty sheet
        {"querylinks", "-sheet", "links", "-hotspot", "pump"},  // a hotspot without links
        {"queryhotspots", "-sheet", "absent"},
        {"queryhotspots"},                             // the option is required, no prompt
        {"querylinks", "-sheet", "links"},
        {"querylinks", "-sheet", "links", "-hotspot", "absent"},
        {"queryaction", "-sheet", "links", "-hotspot", "valve", "-link", "absent"},
        {"queryaction", "-sheet", "links", "-hotspot", "valve"},
        {"queryngp"},
    };
    for (const auto& words : cases) EXPECT_EQ(Query(words), std::make_pair(0, std::string())) << words.back();
}

TEST_F(QueryTest, WindowsLeaveOutTheMainWindow) {
    ZI_Window* main = nullptr;
    ASSERT_EQ(ZI_NewWindow(&main), ZI_OK);
    testing::internal::CaptureStderr();
    ZC_RuntimeStart(main, CommandTable, "startup");
    testing::internal::GetCapturedStderr();
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    EXPECT_EQ(Query({"querywindows"}), std::make_pair(0, std::string()));
    Drawing();
    EXPECT_EQ(Query({"querywindows"}), std::make_pair(1, std::string("plan\n")));
    // From the main window the drawing queries have no window; "querylocation" says so.
    ZC_SetCurrentWindow(main);
    EXPECT_EQ(Query({"querysheets"}), std::make_pair(0, std::string()));
    EXPECT_EQ(Query({"querytargetwindow"}), std::make_pair(0, std::string()));
    EXPECT_EQ(Query({"querylocation"}),
              std::make_pair(0, std::string("[ZLCMD_QueryLocation] ***Can't get current target window***\n")));
}

TEST_F(QueryTest, WithoutAChannelTheQueryIsNotDone) {
    Drawing();
    EXPECT_EQ(RunPrinted({"querypixelwidth"}), std::make_pair(0, std::string()));
    // "querylocation" is done once asked.
    EXPECT_EQ(RunPrinted({"querylocation"}), std::make_pair(1, std::string()));
}

TEST_F(QueryTest, ADrawingWithoutWidthHasNoZoomFactor) {
    ZI_Window* window = Drawing();
    ZI_Sheet* base = nullptr;
    ASSERT_EQ(ZI_FindSheet(window, "links", &base), ZI_OK);
    ZI_DestroyObject(base);
    AddLine(AddSheet(window, "mast"), 3, 0, 3, 40);
    EXPECT_EQ(Query({"queryzoomfactor"}), std::make_pair(0, std::string()));
}

// The peer of a server link sees each reply as it stands: names joined by the separator, with
// no line end of their own, so two replies run together.
TEST_F(QueryTest, RepliesReachTheSocketPeerWithoutALineEndOfTheirOwn) {
    API_ResetForTests();
    FillAppHooks();  // the link waits for its peer through the host's hooks
    ZC_GetAppHooks()->MessageBox = RecordMessage;
    InitializeApi();
    const SOCKET peer = OpenServerLinkWithPeer();
    ASSERT_NE(peer, INVALID_SOCKET);

    Drawing();
    EXPECT_EQ(Run({"setseparator", "-separator", ","}), 1);
    EXPECT_EQ(RunPrinted({"querysheets"}), std::make_pair(1, std::string()));  // nothing on standard output
    EXPECT_EQ(Run({"querypixelwidth"}), 1);
    const std::string expected = "notes,links400\n";
    std::string got;
    char buffer[64];
    while (got.size() < expected.size()) {
        const int n = wsk::recv(peer, buffer, int(sizeof buffer), 0);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    EXPECT_EQ(got, expected);
    closesocket(peer);
    ZC_RuntimeShutdown();
    API_ResetForTests();
}

}  // namespace
