// The add-object commands without "-xy" options: their points come from the window's prompts,
// driven by the platform's input script (clicks, drags and keys on the canvas), their values from
// the host's prompts, and menu commands go on adding until the user aborts.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../../support/USR_ScriptedInput.h"
#include "../../support/WAIT_Until.h"
#include "../../support/ZC_ServerPeer.h"
#include "../../zc/ZC_CanvasFixture.h"
#include "commands/api/API_Connection.h"
#include "commands/api/ZC_ApiLinks.h"
#include "commands/table/ZC_CommandTable.h"
#include "did/draw/DID_Event.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Script.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/state/ZC_Globals.h"

namespace {

using Points = std::vector<std::pair<float, float>>;

class AddByPromptTest : public ScriptedCanvasTest {
protected:
    void SetUp() override {
        ScriptedCanvasTest::SetUp();
        SetClassLongPtrA(canvas, GCL_STYLE, CS_DBLCLKS);
        state->kind = ZC_KIND_AUTHOR;
        ShowWorldAsPixels();
        sheet = NewActiveSheet();
        Source(ZC_SOURCE_SCRIPT);
    }
    // Commands come from that source, with this window current for it.
    void Source(int source) {
        ZC_SetCommandSource(source);
        ZC_SetCurrentWindow(window);
    }
    std::string Click(int x, int y) const { return "click left " + At(x, y) + "\nwait 400\n"; }
    static int Run(const std::vector<std::string>& words) { return ZC_RunCommandWords(nullptr, words); }
    // The world point under a canvas pixel, worked out by hand from the view.
    static std::pair<float, float> World(int x, int y) {
        const DidPair world = WorldOfPixel(x, y);
        return {float(world.x), float(world.y)};
    }
    std::vector<ZI_Object*> Objects() const {
        std::vector<ZI_Object*> objects;
        for (ZI_Object* o = sheet->objects.first; o; o = o->next) objects.push_back(o);
        return objects;
    }
    static Points Vertices(const ZI_Object* polyline) {
        Points points;
        for (int32_t i = 0; i < polyline->data.polyline.count; ++i)
            points.emplace_back(float(polyline->data.polyline.points[i].x), float(polyline->data.polyline.points[i].y));
        return points;
    }

    ZI_Sheet* sheet = nullptr;
};

TEST_F(AddByPromptTest, LinesAndRectanglesFromClicks) {
    const auto a = World(20, 30), b = World(60, 50), c = World(90, 20);
    const struct {
        std::vector<std::string> words;
        std::string script;
        Points vertices;
    } cases[] = {
        // A line runs through every point entered until it is finished ("e").
        {{"addline"}, Click(20, 30) + Click(60, 50) + Click(90, 20) + "key e\n", {a, b, c}},
        {{"addmultiline"}, Click(20, 30) + "dblclick left " + At(60, 50) + "\n", {a, b, b}},
        {{"addrectangle"}, Click(20, 30) + Click(60, 50), {a, {a.first, b.second}, b, {b.first, a.second}, a}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.words[0]);
        Script(row.script);
        EXPECT_EQ(Run(row.words), 1);
        const std::vector<ZI_Object*> objects = Objects();
        ASSERT_FALSE(objects.empty());
        ASSERT_EQ(objects.back()->type, ZI_TYPE_POLYLINE);
        EXPECT_EQ(Vertices(objects.back()), row.vertices);
    }
    EXPECT_EQ(Objects().size(), 3u);
}

TEST_F(AddByPromptTest, ASketchIsThinnedAlongTheHeldButton) {
    Script("press left " + At(10, 10) + "\nmove " + At(20, 10) + "\nkey shift\nmove " + At(30, 10) +
           "\nkey shift\nmove " + At(40, 10) + "\nkey shift\nrelease left " + At(50, 10) + "\n");
    EXPECT_EQ(Run({"addmultiline", "-sketch"}), 1);
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_GE(state->prompt.pointCount, 5);
    // The points along one straight stroke thin down to its ends.
    EXPECT_EQ(Vertices(Objects()[0]), (Points{World(10, 10), World(50, 10)}));
    // A corner five pixels out stays in a sketch; a linear one goes straight on past it (the
    // wait keeps the second press from making a double click, the key the moves apart).
    const std::string bumped = "wait 600\npress left " + At(10, 30) + "\nmove " + At(15, 35) +
                               "\nkey shift\nrelease left " + At(20, 30) + "\n";
    Script(bumped);
    EXPECT_EQ(Run({"addmultiline", "-sketch"}), 1);
    Script(bumped);
    EXPECT_EQ(Run({"addmultiline", "-sketch", "-linear"}), 1);
    ASSERT_EQ(Objects().size(), 3u);
    EXPECT_EQ(Vertices(Objects()[1]).size(), 3u);
    EXPECT_EQ(Vertices(Objects()[2]), (Points{World(10, 30), World(20, 30)}));
}

TEST_F(AddByPromptTest, CirclesFromClicksAndTheHostsRadius) {
    Script(Click(30, 40) + Click(30, 30));
    EXPECT_EQ(Run({"addcircle", "-cp"}), 1);
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_FLOAT_EQ(Objects()[0]->data.arc.geometry.firstRadius, 10.0f);

    // Three clicks on one line give no circle.
    Script(Click(10, 10) + Click(20, 20) + Click(30, 30));
    EXPECT_EQ(Run({"addcircle", "-3p"}), 0);
    EXPECT_EQ(Objects().size(), 1u);

    // Without "-radius" the host is asked, starting from the last radius it gave.
    static std::vector<float> offered;
    offered.clear();
    ZC_GetAppHooks()->PromptFloat = [](ZI_Window*, float* value, double, double, const char* text, const char* caption) {
        offered.push_back(*value);
        EXPECT_STREQ(text, "Radius");
        EXPECT_STREQ(caption, "Circle Radius");
        *value = 7.0f;
        return 1;
    };
    Script(Click(60, 40));
    EXPECT_EQ(Run({"addcircle"}), 1);
    Script(Click(90, 40));
    EXPECT_EQ(Run({"addcircle"}), 1);
    ASSERT_EQ(Objects().size(), 3u);
    EXPECT_FLOAT_EQ(Objects()[2]->data.arc.geometry.firstRadius, 7.0f);
    EXPECT_FLOAT_EQ(Objects()[2]->data.arc.geometry.centre.x, World(90, 40).first);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_FLOAT_EQ(offered[0], -987.65f);
    EXPECT_FLOAT_EQ(offered[1], 7.0f);
}

TEST_F(AddByPromptTest, TextsFromTheHostOrTypedInPlace) {
    ZC_GetAppHooks()->PromptChoice = [](ZI_Window*, std::string* text, size_t, const char* prompt, const char*,
                                        const std::vector<std::string>*) {
        EXPECT_STREQ(prompt, "Enter Text");
        *text = "from host";
        return 1;
    };
    Script(Click(30, 30));
    EXPECT_EQ(Run({"addtext"}), 1);
    Script(Click(40, 60) + "type \"ok\"\nkey backspace\ntype \"n\"\nkey enter\n");
    EXPECT_EQ(Run({"addtext", "-interactive"}), 1);
    Script(Click(10, 70) + Click(50, 40) + "type \"pump\"\nkey enter\n");
    EXPECT_EQ(Run({"addcallout", "-interactive"}), 1);
    const std::vector<ZI_Object*> objects = Objects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_STREQ(objects[0]->data.text.string, "from host");
    EXPECT_FLOAT_EQ(objects[0]->data.text.position.x, World(30, 30).first);
    EXPECT_STREQ(objects[1]->data.text.string, "on");
    ASSERT_EQ(objects[2]->type, ZI_TYPE_CALLOUT);
    EXPECT_STREQ(objects[2]->data.callout->string, "pump");
    EXPECT_EQ(objects[2]->data.callout->count, 2);
}

TEST_F(AddByPromptTest, AMenuCommandAddsUntilTheUserAborts) {
    Source(ZC_SOURCE_MENU);
    Script(Click(10, 10) + Click(30, 30) + Click(50, 10) + Click(70, 30) + "click right " + At(90, 40) + "\n");
    EXPECT_EQ(Run({"addrectangle"}), 1);
    EXPECT_EQ(Objects().size(), 2u);
    // From a script one object, then the command ends with clicks left unread.
    Source(ZC_SOURCE_SCRIPT);
    Script(Click(10, 10) + Click(30, 30) + Click(50, 10) + Click(70, 30));
    EXPECT_EQ(Run({"addrectangle"}), 1);
    EXPECT_EQ(Objects().size(), 3u);
    Source(ZC_SOURCE_MENU);
    // A callout whose text point falls on its pointer point keeps one point: from a menu the
    // command asks again.
    Script(Click(20, 20) + Click(21, 21) + Click(30, 30) + Click(60, 50) + "click right " + At(90, 40) + "\n");
    EXPECT_EQ(Run({"addcallout", "-text", "pump"}), 1);
    ASSERT_EQ(Objects().size(), 4u);
    ASSERT_EQ(Objects()[3]->type, ZI_TYPE_CALLOUT);
    EXPECT_EQ(Objects()[3]->data.callout->count, 2);
    EXPECT_FLOAT_EQ(Objects()[3]->data.callout->points[0].x, World(30, 30).first);
    // Aborted before the first one: nothing added, and the command says so.
    Script("click right " + At(90, 40) + "\n");
    EXPECT_EQ(Run({"addrectangle"}), 0);
    EXPECT_EQ(Objects().size(), 4u);
}

TEST_F(AddByPromptTest, ARequestWaitingOnTheLinkEndsTheLoopAfterTheObject) {
    // A server link on loopback whose peer has sent a command that waits to be run.
    InitializeApi();
    ZC_GetAppHooks()->OpenServerLink = OpenServerLink;
    const SOCKET peer = OpenServerLinkWithPeer();
    ASSERT_NE(peer, INVALID_SOCKET);
    const std::string request = "querysheets;";
    ASSERT_EQ(wsk::send(peer, request.data(), int(request.size()), 0), int(request.size()));
    ASSERT_TRUE(WaitUntil([&] { return ZC_ApiInputPending(window) == 1; }));

    Source(ZC_SOURCE_MENU);
    const std::string twoCircles = Click(30, 40) + Click(30, 30) + Click(80, 40) + Click(80, 30) + "click right " +
                                   At(100, 10) + "\n";
    Script(twoCircles);
    EXPECT_EQ(Run({"addcircle", "-cp"}), 1);
    EXPECT_EQ(Objects().size(), 1u);
    // Rectangles do not look at the link: the menu command goes on until the abort.
    Script(Click(10, 10) + Click(30, 30) + Click(50, 10) + Click(70, 30) + "click right " + At(100, 10) + "\n");
    EXPECT_EQ(Run({"addrectangle"}), 1);
    EXPECT_EQ(Objects().size(), 3u);
    EXPECT_EQ(ZC_ApiInputPending(window), 1);   // still there for the link's turn
    closesocket(peer);
    ZC_RuntimeShutdown();
    API_ResetForTests();
}

}  // namespace
