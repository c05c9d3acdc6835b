// The add-object commands on a canvas window of the runtime: the objects each command line makes
// from "-xy" points, the refusals, outlines traced around a drawing, the redline window's colour,
// group and missing undo step, a redline drawn by commands saved and read back, and typing a text
// in place with scripted keys.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CanvasCommandFixture.h"
#include "commands/handlers/ZC_AddObjects.h"
#include "did/draw/DID_Records.h"
#include "toolkit/ZI_File.h"
#include "toolkit/kernel/ZLK_Kernel.h"
#include "zc/redline/ZC_Redline.h"

namespace {

// Width and height in pixels that the fixture's constructor gives the canvas. The outline tests
// depend on it: the larger traced area runs from 5 to 195 across and from 5 to 150 down, so it
// stays inside 200.
constexpr int kCanvasSize = 200;

// The name of the object's group, "(none)" when it has none.
std::string GroupName(ZI_Object* object) {
    // Three outcomes fold into "(none)": the lookup fails, it yields no group, or the group's
    // information can't be read. A group that exists without a name gives an empty string instead,
    // so callers can tell the two apart.
    ZI_Group* group = nullptr;
    GroupInfo* information = nullptr;
    if (ZI_GetObjectGroup(object, &group) != ZI_OK || !group ||
        ZI_GetGroupInfo(group, &information, 0x1) != ZI_OK)
        return "(none)";
    // The name is copied into a std::string before the information is freed, because the pointer
    // belongs to that structure. The free call takes the same mask, 0x1, as the call that fetched
    // it.
    std::string name = information->name ? information->name : "";
    ZI_FreeGroupInfo(information, 0x1);
    return name;
}

// Fixture for the add-object tests. The hooks it installs capture nothing, so what they record or
// replay sits in function-local statics reached through MessageLines() and Keys(). Those outlive a
// single test, which is why SetUp has to empty them.
class AddObjectsTest : public CanvasCommandTest {
protected:
    AddObjectsTest() : CanvasCommandTest(kCanvasSize, kCanvasSize) {}
    void SetUp() override {
        // The base set-up goes first, so the hooks assigned below are the ones in force when a
        // test starts.
        CanvasCommandTest::SetUp();
        AppHooks* hooks = ZC_GetAppHooks();
        hooks->IsTopLevelWindow = [](ZI_Window*) { return 1; };
        hooks->ShowMessageLine = [](ZI_Window*, const char* text) {
            MessageLines().push_back(text ? text : "");
            return 1;
        };
        // Left-over lines or keys from an earlier test in the same process would otherwise show up
        // in this one's comparisons.
        MessageLines().clear();
        Keys().clear();
        ZC_InitRedlineAttributes();
    }
    static std::vector<std::string>& MessageLines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::deque<std::string>& Keys() {
        static std::deque<std::string> keys;
        return keys;
    }
    // The next scripted key text; none when the script has run out.
    static uint8_t* ScriptedKey(ZI_Window*) {
        // The caller gets a pointer to this one buffer, so a key's text is valid only until the
        // next call. It is zeroed first because string copy() writes no terminator. At most seven
        // bytes are copied, which leaves the eighth as the end mark: "abcdef" fits whole in one
        // key.
        static uint8_t key[8] = {};
        std::fill(std::begin(key), std::end(key), uint8_t(0));
        if (!Keys().empty()) {
            Keys().front().copy(reinterpret_cast<char*>(key), sizeof key - 1);
            Keys().pop_front();
        }
        return key;
    }
    // A canvas window of that kind, current for the script source, with an active sheet.
    ZI_Window* EditWindow(int32_t kind, bool withSheet = true) {
        ZI_Window* window = CanvasWindow(kind);
        if (withSheet) {
            // An EXPECT and not an ASSERT, since GoogleTest's fatal assertions return without a
            // value and can't be used in a function that returns a window.
            EXPECT_EQ(ZI_SetActiveSheet(AddSheet(window, "drawing", ZI_SHEET_OVERLAY)), ZI_OK);
        }
        ZC_SetCurrentWindow(window);
        return window;
    }
    // Gives null when the sheet is missing, when it is empty and when it holds more than one
    // object. A test that asserts the result is not null has therefore also checked that the count
    // is exactly one.
    static ZI_Object* OnlyObject(ZI_Window* window) {
        ZI_Sheet* sheet = Sheet(window, "drawing");
        if (!sheet || !sheet->objects.first || sheet->objects.first != sheet->objects.last) return nullptr;
        return sheet->objects.first;
    }
    // Counts by walking the list of the "drawing" sheet alone, which must exist. Objects on
    // another sheet of the same window, such as a redline sheet, don't count.
    static int ObjectCount(ZI_Window* window) {
        int count = 0;
        for (ZI_Object* o = Sheet(window, "drawing")->objects.first; o; o = o->next) ++count;
        return count;
    }
    // Reads the polyline member of the object's data, so the caller must know the type is
    // ZI_TYPE_POLYLINE. Coordinates are narrowed to float so that they compare directly with the
    // expected lists.
    static std::vector<std::pair<float, float>> Vertices(const ZI_Object* polyline) {
        std::vector<std::pair<float, float>> points;
        for (int32_t i = 0; i < polyline->data.polyline.count; ++i)
            points.emplace_back(float(polyline->data.polyline.points[i].x), float(polyline->data.polyline.points[i].y));
        return points;
    }
};

using Points = std::vector<std::pair<float, float>>;

TEST_F(AddObjectsTest, PointOptionsMakeOneObjectWithoutAPrompt) {
    // Two rectangle corners become a closed outline of five points: (0, 0) and (2, 1) give (0, 0),
    // (0, 1), (2, 1), (2, 0) and (0, 0) again. With "-para" three corners are given and the fourth
    // is first + third - second: (0 + 5 - 4, 0 + 2 - 0) = (1, 2).
    const struct {
        std::vector<std::string> words;
        int32_t type;
        Points vertices;   // polylines only
    } cases[] = {
        {{"addline", "-xy", "10", "20", "-xy", "30", "40"}, ZI_TYPE_POLYLINE, {{10, 20}, {30, 40}}},
        {{"addmultiline", "-xy", "1", "1", "-xy", "5", "1", "-xy", "5", "9"}, ZI_TYPE_POLYLINE, {{1, 1}, {5, 1}, {5, 9}}},
        {{"addrectangle", "-xy", "0", "0", "-xy", "2", "1"}, ZI_TYPE_POLYLINE, {{0, 0}, {0, 1}, {2, 1}, {2, 0}, {0, 0}}},
        {{"addrectangle", "-para", "-xy", "0", "0", "-xy", "4", "0", "-xy", "5", "2"},
         ZI_TYPE_POLYLINE,
         {{0, 0}, {4, 0}, {5, 2}, {1, 2}, {0, 0}}},
        {{"addcircle", "-radius", "5", "-xy", "50", "60"}, ZI_TYPE_ARC, {}},
        {{"addtext", "-xy", "10", "10", "-text", "valve"}, ZI_TYPE_TEXT, {}},
        {{"addcallout", "-xy", "10", "10", "-xy", "40", "30", "-text", "pump"}, ZI_TYPE_CALLOUT, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words[1]);
        // A window for each case, so that OnlyObject sees what this command added and the undo
        // check isn't satisfied by an earlier case.
        ZI_Window* window = EditWindow(ZC_KIND_AUTHOR);
        // From a menu too: points given as options add one object, then the command ends.
        ZC_SetCommandSource(ZC_SOURCE_MENU);
        // EditWindow made the window current while the source was still the script. It is made
        // current again now that the source is the menu.
        ZC_SetCurrentWindow(window);
        EXPECT_EQ(Run(c.words), 1);
        // Back to the script source before the next round, because EditWindow relies on it.
        ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
        ZI_Object* object = OnlyObject(window);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->type, c.type);
        // The other types have an empty expected list and keep their data in another member, so
        // their vertices must not be read.
        if (c.type == ZI_TYPE_POLYLINE) {
            EXPECT_EQ(Vertices(object), c.vertices);
        }
        EXPECT_EQ(ZI_IsUndoEmpty(window), 0);  // author windows record the addition
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AddObjectsTest, CirclesFromTheirPointsAndTheirRadius) {
    ZI_Window* window = EditWindow(ZC_KIND_AUTHOR);
    // The second point lies 3 across and 4 up from the centre, so the radius is sqrt(9 + 16) = 5,
    // and the curve starts and ends at x = 10 + 5 = 15.
    EXPECT_EQ(Run({"addcircle", "-cp", "-xy", "10", "10", "-xy", "13", "14"}), 1);
    ZI_Object* circle = OnlyObject(window);
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->data.arc.geometry.firstRadius, 5.0f);
    EXPECT_FLOAT_EQ(circle->data.arc.geometry.centre.x, 10.0f);
    EXPECT_FLOAT_EQ(circle->data.arc.geometry.start.x, 15.0f);   // start and end on the right: the full curve
    EXPECT_FLOAT_EQ(circle->data.arc.geometry.end.x, 15.0f);

    ZI_Window* other = EditWindow(ZC_KIND_AUTHOR);
    // The three points form a right triangle with its right angle at (0, 0). The circle's centre
    // is then the middle of the long side from (4, 0) to (0, 4), which is (2, 2), and its radius
    // is half of sqrt(32), or sqrt(8).
    EXPECT_EQ(Run({"addcircle", "-3p", "-xy", "0", "0", "-xy", "4", "0", "-xy", "0", "4"}), 1);
    circle = OnlyObject(other);
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->data.arc.geometry.firstRadius, std::sqrt(8.0f), 1e-4);
    EXPECT_NEAR(circle->data.arc.geometry.centre.x, 2.0f, 1e-4);
    EXPECT_NEAR(circle->data.arc.geometry.centre.y, 2.0f, 1e-4);

    ZI_Window* collinear = EditWindow(ZC_KIND_AUTHOR);
    // Points on one straight line have no circle through them. Only a fragment of the printed text
    // is checked, so the rest of its wording may change.
    const auto [answer, printed] = RunPrinted({"addcircle", "-3p", "-xy", "0", "0", "-xy", "1", "1", "-xy", "2", "2"});
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ObjectCount(collinear), 0);
    EXPECT_NE(printed.find("no circle added"), std::string::npos) << printed;
    // A centre and a point on it at the same place give no circle either.
    EXPECT_EQ(Run({"addcircle", "-cp", "-xy", "3", "3", "-xy", "3", "3"}), 0);
    EXPECT_EQ(ObjectCount(collinear), 0);
}

TEST_F(AddObjectsTest, CalloutsDropATextPointOnTheLeadersEnd) {
    ZI_Window* window = EditWindow(ZC_KIND_AUTHOR);
    EXPECT_EQ(Run({"addcallout", "-th", "-xy", "0", "0", "-xy", "40", "30", "-xy", "40", "30", "-text", "tank"}), 1);
    ZI_Object* callout = OnlyObject(window);
    ASSERT_NE(callout, nullptr);
    // Three points went in. The third repeats the leader's end at (40, 30) and is dropped, which
    // leaves the leader's two.
    ASSERT_EQ(callout->data.callout->count, 2);
    EXPECT_STREQ(callout->data.callout->string, "tank");
    EXPECT_GT(callout->data.callout->textPosition.x, 40.0f);   // beyond the leader's end
    // Two points that coincide leave one: a script's command then ends without a callout.
    ZI_Window* other = EditWindow(ZC_KIND_AUTHOR);
    // These points are one unit apart on each axis and still count as coinciding, so the
    // comparison is not exact. The callout case with (10, 10) and (40, 30) is far enough apart to
    // succeed.
    EXPECT_EQ(Run({"addcallout", "-xy", "5", "5", "-xy", "6", "6", "-text", "x"}), 0);
    EXPECT_EQ(ObjectCount(other), 0);
}

TEST_F(AddObjectsTest, RedlineObjectsAreRedInANewGroupWithoutUndo) {
    ZI_Window* window = EditWindow(ZC_KIND_REDLINE);
    WindowState* state = ZC_GetWindowState(window);
    // Both the redline state and the active flag are set before the first command; the end of this
    // test shows that clearing the flag alone is enough for a refusal.
    ASSERT_EQ(ZC_NewRedlineState(0, &state->redlineState), 1);
    state->redliningActive = 1;
    ASSERT_EQ(Run({"addline", "-xy", "1", "1", "-xy", "9", "9"}), 1);
    ASSERT_EQ(Run({"addtext", "-xy", "5", "5", "-text", "check"}), 1);
    ZI_Sheet* sheet = Sheet(window, "drawing");
    std::vector<std::string> groups;
    for (ZI_Object* o = sheet->objects.first; o; o = o->next) {
        ColorEntry* red = nullptr;
        ASSERT_EQ(ZI_LookupColor(sheet, "red", &red), ZI_OK);
        // A text keeps its colour with its text attributes and a line with its line attributes.
        // The comparison is by pointer, so the object must use the sheet's own "red" entry, not
        // merely a colour with the same components.
        const ColorEntry* colour = o->type == ZI_TYPE_TEXT ? o->data.text.attributes.textColor : o->data.polyline.line.lineColor;
        EXPECT_EQ(colour, red);
        groups.push_back(GroupName(o));
        ASSERT_NE(groups.back(), "(none)");
    }
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NE(groups[0], groups[1]);   // one new group per command
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the generated name open.
    EXPECT_EQ(groups[0].rfind("new_group", 0), 0u);
    EXPECT_EQ(ZI_IsUndoEmpty(window), 1);
    // Without redlining active nothing can be added.
    state->redliningActive = 0;
    EXPECT_EQ(Run({"addline", "-xy", "1", "1", "-xy", "9", "9"}), 0);
    // One message in total also shows that the two successful commands before it raised none.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Unable to add line to active sheet");
    EXPECT_EQ(Messages()[0].caption, "Draw Error");
}

TEST_F(AddObjectsTest, RefusalsNameTheWindowAndTheObject) {
    // Runs before the test has made any window, and must stay first: once EditWindow is called
    // there is a current window and the answer changes.
    EXPECT_EQ(RunPrinted({"addline", "-xy", "0", "0", "-xy", "1", "1"}),
              std::make_pair(0, std::string("[ZLCMD_AddLine] ***Can't get current target window***\n")));
    EditWindow(ZC_KIND_RUNTIME);
    EXPECT_EQ(RunPrinted({"addrectangle", "-xy", "0", "0", "-xy", "1", "1"}),
              std::make_pair(0, std::string("[ZLCMD_AddRectangle] ***Target window must be an edit window***\n")));
    // The same runtime window is still current, yet the wording differs: the circle command asks
    // for an author edit window, the rectangle command for an edit window.
    EXPECT_EQ(RunPrinted({"addcircle", "-cp", "-xy", "0", "0", "-xy", "1", "1"}),
              std::make_pair(0, std::string("[ZLCMD_AddCircle] ***Target window must be an author edit window***\n")));
    // Without an active sheet each command names what it could not add.
    EditWindow(ZC_KIND_AUTHOR, false);
    const struct {
        const char* command;
        const char* text;
    } cases[] = {
        {"addline", "Unable to add line to active sheet"},
        {"addmultiline", "Unable to add polyline to active sheet"},
        {"addrectangle", "Unable to add rectangle to active sheet"},
        {"addcircle", "Unable to add circle to active sheet"},
        {"addtext", "Unable to add text to active sheet"},
        {"addcallout", "Unable to add callout to active sheet"},
    };
    for (const auto& c : cases) {
        // Messages pile up from one command to the next, so they are emptied to make the count of
        // one belong to this command.
        Messages().clear();
        EXPECT_EQ(Run({c.command, "-xy", "0", "0", "-xy", "1", "1", "-text", "t"}), 0) << c.command;
        ASSERT_EQ(Messages().size(), 1u) << c.command;
        EXPECT_EQ(Messages()[0].text, c.text);
        EXPECT_EQ(Messages()[0].caption, "Draw Error");
    }
}

TEST_F(AddObjectsTest, AuthorWindowsGroupByTheOptions) {
    ZI_Window* window = EditWindow(ZC_KIND_AUTHOR);
    ASSERT_EQ(Run({"addline", "-xy", "0", "0", "-xy", "1", "1"}), 1);
    ASSERT_EQ(Run({"addline", "-group", "pipes", "-xy", "0", "0", "-xy", "1", "1"}), 1);
    ASSERT_EQ(Run({"addline", "-gen", "-xy", "0", "0", "-xy", "1", "1"}), 1);
    std::vector<std::string> groups;
    // The sheet lists objects in the order they were added, so groups[0] to groups[2] match the
    // three commands above.
    for (ZI_Object* o = Sheet(window, "drawing")->objects.first; o; o = o->next) {
        groups.push_back(GroupName(o));
    }
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], "(none)");
    EXPECT_EQ(groups[1], "pipes");
    EXPECT_EQ(groups[2].rfind("new_group", 0), 0u) << groups[2];
}

TEST_F(AddObjectsTest, OutlinesOverAnEmptyAreaAddNone) {
    ZI_Window* window = EditWindow(ZC_KIND_AUTHOR);
    // The five points close a square from 20 to 80. Finding nothing answers 0, but the count is
    // still reported on the message line.
    EXPECT_EQ(Run({"addmultiline", "-outline", "-xy", "20", "20", "-xy", "80", "20", "-xy", "80", "80", "-xy", "20",
                   "80", "-xy", "20", "20"}),
              0);
    EXPECT_EQ(ObjectCount(window), 0);
    EXPECT_EQ(MessageLines(), std::vector<std::string>{"0 outlines added"});
}

TEST_F(AddObjectsTest, OutlinesAroundDrawnShapesBecomePolylines) {
    ZI_Window* window = EditWindow(ZC_KIND_AUTHOR);
    const std::string drawing = std::string(KARVELIN_TEST_DATA) + "/outline/rect_circle.cgm";
    ASSERT_EQ(ZLK_LoadFile(Sheet(window, "drawing"), drawing.c_str(), nullptr, nullptr), 0);
    // The starting count matters: two loaded objects plus two traced outlines make the four
    // expected after the command.
    ASSERT_EQ(ObjectCount(window), 2);
    EXPECT_EQ(Run({"addmultiline", "-outline", "-xy", "5", "5", "-xy", "195", "5", "-xy", "195", "150", "-xy", "5",
                   "150", "-xy", "5", "5"}),
              1);
    // The circle's outline and the rectangle's, in the order the rows meet them.
    ASSERT_EQ(ObjectCount(window), 4);
    EXPECT_EQ(MessageLines(), std::vector<std::string>{"2 outlines added"});
    // The circle's outline is added first and the rectangle's second, so the rectangle's is last
    // in the list.
    const ZI_Object* rectangle = Sheet(window, "drawing")->objects.last;
    ASSERT_EQ(rectangle->type, ZI_TYPE_POLYLINE);
    // Only the outline's bounding box is compared, so the test doesn't depend on where the trace
    // starts or how many vertices it has. The starting values lie far outside the canvas, so the
    // first vertex replaces them.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& [x, y] : Vertices(rectangle)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Traced one pixel outside the filled rectangle (20, 20) to (60, 80).
    EXPECT_NEAR(minX, 19.0f, 1.01f);
    // The tolerance is one pixel and a little for rounding: 58.99 to 61.01 passes here.
    EXPECT_NEAR(maxX, 60.0f, 1.01f);
    EXPECT_NEAR(minY, 19.0f, 1.01f);
    EXPECT_NEAR(maxY, 80.0f, 1.01f);
    EXPECT_EQ(ZI_IsUndoEmpty(window), 0);
}

TEST_F(AddObjectsTest, ARedlineDrawnByCommandsSavesIntoItsRedlineFile) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("karvelin_add_redline_" + std::to_string(getpid()));
    // The process id in the name keeps parallel runs apart; clearing the folder first keeps an old
    // plan.001 from being read back.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ZI_Window* window = EditWindow(ZC_KIND_REDLINE);
    int32_t layer = 0;
    uint8_t flag = 0;
    ASSERT_EQ(ZI_LoadCgm(Fixture("pu_lines_binary.cgm").c_str(), Sheet(window, "drawing"), nullptr, nullptr, &layer,
                         &flag),
              ZI_OK);
    WindowState* state = ZC_GetWindowState(window);
    ASSERT_EQ(ZC_NewRedlineState(0, &state->redlineState), 1);
    state->redliningActive = 1;
    // Counted before the redline sheet exists. If a command below added to the drawing instead of
    // the active redline sheet, the count would no longer match.
    const int drawn = ObjectCount(window);
    const std::string plan = (folder / "plan.cgm").string();
    ASSERT_EQ(ZC_CreateRedlineSheet(window, plan.c_str()), 1);   // plan.001, now the active sheet
    ASSERT_EQ(Run({"addline", "-xy", "1", "1", "-xy", "9", "9"}), 1);
    ASSERT_EQ(Run({"addrectangle", "-xy", "0", "0", "-xy", "2", "1"}), 1);
    ASSERT_EQ(Run({"addcircle", "-radius", "5", "-xy", "50", "60"}), 1);
    ASSERT_EQ(Run({"addtext", "-xy", "10", "10", "-text", "valve"}), 1);
    ASSERT_EQ(Run({"addcallout", "-xy", "10", "10", "-xy", "40", "30", "-text", "pump"}), 1);
    EXPECT_EQ(ObjectCount(window), drawn);   // the drawing is left alone
    ASSERT_EQ(Run({"saveredlining"}), 1);
    EXPECT_TRUE(Messages().empty());

    // Read back by the reader into a sheet of its own.
    ZI_Window* reader = nullptr;
    // A separate window makes the checks below see only what the file holds, not the objects still
    // in memory in the first window.
    ASSERT_EQ(ZI_NewWindow(&reader), ZI_OK);
    ZI_Sheet* sheet = AddSheet(reader, "read back", ZI_SHEET_REDLINE);
    ASSERT_EQ(ZI_LoadCgm((folder / "plan.001").string().c_str(), sheet, nullptr, nullptr, &layer, &flag), ZI_OK);
    std::vector<int32_t> types;
    std::vector<std::string> groups;
    for (ZI_Object* o = sheet->objects.first; o; o = o->next) {
        types.push_back(o->type);
        // The colour sits in a different member for each type, and the polyline is the fallback
        // for whatever isn't a text, an arc or a callout.
        const ColorEntry* colour = o->type == ZI_TYPE_TEXT      ? o->data.text.attributes.textColor
                                   : o->type == ZI_TYPE_ARC     ? o->data.arc.line.lineColor
                                   : o->type == ZI_TYPE_CALLOUT ? o->data.callout->line.lineColor
                                                                : o->data.polyline.line.lineColor;
        ASSERT_NE(colour, nullptr);
        // Compared by components this time, unlike the pointer comparison in the group test: what
        // counts is that the saved colour comes back as 255, 0, 0.
        EXPECT_EQ(std::vector<int32_t>({colour->red, colour->green, colour->blue}), std::vector<int32_t>({255, 0, 0}));
        groups.push_back(GroupName(o));
        ASSERT_NE(groups.back(), "(none)");
    }
    EXPECT_EQ(types, std::vector<int32_t>({ZI_TYPE_POLYLINE, ZI_TYPE_POLYLINE, ZI_TYPE_ARC, ZI_TYPE_TEXT,
                                           ZI_TYPE_CALLOUT}));
    ASSERT_EQ(groups.size(), 5u);
    // A set drops duplicates, so five names left from five objects means no two commands shared a
    // group.
    EXPECT_EQ(std::set<std::string>(groups.begin(), groups.end()).size(), 5u);   // a new group per command
    // The file holds integer coordinates scaled to its extent: a few thousandths of a unit apart.
    constexpr float kStep = 0.01f;
    // From here objects are reached by position, in the order of the commands: line, rectangle,
    // circle, text, callout.
    const ZI_Object* rectangle = sheet->objects.first->next;
    const Points closed = {{0, 0}, {0, 1}, {2, 1}, {2, 0}, {0, 0}};
    // Fatal on a mismatch, because the loop below indexes both lists up to the expected size.
    ASSERT_EQ(Vertices(rectangle).size(), closed.size());
    for (size_t i = 0; i < closed.size(); ++i) {
        EXPECT_NEAR(Vertices(rectangle)[i].first, closed[i].first, kStep) << i;
        EXPECT_NEAR(Vertices(rectangle)[i].second, closed[i].second, kStep) << i;
    }
    const ZI_Object* circle = rectangle->next;
    EXPECT_NEAR(circle->data.arc.geometry.firstRadius, 5.0f, kStep);
    EXPECT_NEAR(circle->data.arc.geometry.centre.x, 50.0f, kStep);
    EXPECT_STREQ(circle->next->data.text.string, "valve");
    EXPECT_STREQ(circle->next->next->data.callout->string, "pump");
    // The rectangle and circle pointers lead into this window's sheet, so it goes only after the
    // last check on them.
    ZI_DestroyObject(reader);
    std::filesystem::remove_all(folder);
}

TEST_F(AddObjectsTest, TypingInPlaceFollowsItsKeys) {
    ZI_Window* window = EditWindow(ZC_KIND_AUTHOR);
    ZC_GetAppHooks()->ModalKeyInput = ScriptedKey;
    const struct {
        std::deque<std::string> keys;
        size_t size;
        // In the first case the text goes "a", "ab", "a", "ac", and the line end accepts it. A
        // cancelled or missing key answers 0 with an empty buffer. In the last case 5 bytes less
        // one for the mark and one for the terminator leave room for "abc"; the answer is 1
        // although no line end follows, so a full buffer also ends the typing.
        int answer;
        const char* text;
    } cases[] = {
        {{"a", "b", "\b", "c", "\n"}, 64, 1, "ac"},
        {{"\b", "x", "\x02", "\n"}, 64, 1, "x"},          // a backspace on nothing, an ignored click
        {{"a", "b", "\x01"}, 64, 0, ""},                  // cancelled
        {{"\n"}, 64, 1, ""},                               // an empty text accepted
        {{}, 64, 0, ""},                                   // the reader gave nothing
        {{"abcdef"}, 5, 1, "abc"},                         // the mark and the terminator still fit
    };
    for (const auto& c : cases) {
        // Replaces the whole script, so keys that a case left unread can't leak into the next.
        Keys() = c.keys;
        // Exactly as large as the size passed on, so the limit under test is also the real end of
        // the storage.
        std::vector<char> buffer(c.size, '\0');
        EXPECT_EQ(ZC_InteractiveText(window, buffer.data(), buffer.size(), DidPair{20, 20}, -1), c.answer);
        EXPECT_STREQ(buffer.data(), c.text);
        EXPECT_EQ(ObjectCount(window), 0);   // the text being typed is never left in the sheet
    }
    // "addtext -interactive" adds what was typed.
    Keys() = {"o", "k", "\n"};
    // Uses the same window as the cases above. Their checks left its sheet empty, so the typed
    // text is the only object in it.
    EXPECT_EQ(Run({"addtext", "-interactive", "-xy", "30", "30"}), 1);
    ZI_Object* text = OnlyObject(window);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->data.text.string, "ok");
}

}  // namespace
