// Selection, deletion with undo, grouping and ungrouping, tools and the cached sheet and view
// lists of a runtime window, with the window services recorded instead of shown.
#include <cstring>
#include <string>
#include <vector>

#include "../../support/ZI_TestLines.h"
#include "../ZC_SheetFixture.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Undo.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/select/ZC_Select.h"
#include "zc/sheets/ZC_Sheets.h"

namespace {

// Tests here run the selection, deletion, grouping, tool and list calls on a runtime window whose
// application hooks are replaced by recorders. The drawing and notification hooks append a text to
// a static event list; the draw and invalidate hooks also keep the object or the world rectangle,
// so a test checks an effect by counting entries. The lists are static because the hook lambdas
// capture nothing and cannot reach the fixture object. SetUp empties them, fixes the view scale
// and makes one active redline sheet, on which AddLine then puts the lines of a test.
class SelectTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        // The lists live in function statics and outlast a test, so entries of the test before
        // would add to this one's counts. Clearing after the base SetUp drops whatever was
        // recorded until then.
        events().clear();
        invalidated().clear();
        drawn().clear();
        AppHooks* hooks = ZC_GetAppHooks();
        hooks->IsTopLevelWindow = [](ZI_Window*) { return 1; };
        // The text becomes part of the event, as in "message 3 objects grouped", and Messages()
        // rebuilds that string to count it.
        hooks->ShowMessageLine = [](ZI_Window*, const char* text) { return Note("message " + std::string(text)); };
        // The redraw callback is not called, so a draw leaves nothing but the object's address on
        // the drawn list.
        hooks->DrawNow = [](DidDevice*, void* object, int, int, ZI_RedrawCallback) { return Note("draw", object); };
        // The erase flag picks the event word. Count() compares whole strings, so asking for
        // "invalidate" does not also count "invalidate erase".
        hooks->InvalidateWorldRect = [](ZI_Window*, int erase, const DidPair* low, const DidPair* high) {
            invalidated().push_back({*low, *high});
            return Note(erase ? "invalidate erase" : "invalidate");
        };
        // The two numbers are dropped, so updates with different arguments leave equal entries and
        // a test can only count them.
        hooks->UpdateScrollBars = [](ZI_Window*, int, int) { return Note("scroll bar"); };
        hooks->RefreshMenus = [](ZI_Window*) { return Note("menus"); };
        hooks->UndoDone = [](ZI_Window*) { return Note("undo done"); };
        hooks->NotifyWindowChanged = [](ZI_Window*) { return Note("window changed"); };
        hooks->ListsChanged = [](ZI_Window*) { return Note("lists changed"); };
        hooks->ApplyTool = [](ZI_Window*) { return Note("apply tool"); };
        // This name comes back in the tests as the start of a redline group's command and as the
        // "kim_" prefix of the names that ungrouping makes.
        hooks->GetRedlineAuthor = [](std::string* author) {
            *author = "kim";
            return 1;
        };
        // A 100-unit view of the 200-pixel canvas: two pixels a unit.
        ZI_WindowProperties view{};
        // Width 100 around centre 50 shows x from 0 to 100, the range in which the tests place
        // their lines.
        view.viewWidth = 100.0f;
        view.viewCentreX = 50.0f;
        view.viewCentreY = 50.0f;
        // The mask limits the change to the width and the centre, so the zeros in the other fields
        // are not taken as values.
        ASSERT_EQ(ZI_PutWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE), ZI_OK);
        sheet = AddSheet("plan", ZC_SHEET_REDLINE);
        // An active sheet is a precondition for most of what follows: without one, listing the
        // selection returns -1 and a pointer move runs no tool.
        ASSERT_EQ(ZI_SetActiveSheet(sheet), ZI_OK);
    }

    static std::vector<std::string>& events() {
        static std::vector<std::string> list;
        return list;
    }
    static std::vector<std::pair<DidPair, DidPair>>& invalidated() {
        static std::vector<std::pair<DidPair, DidPair>> list;
        return list;
    }
    // Returns 1 so that a hook can record its call and report success in one expression. The
    // object is optional; without it the drawn list stays as it was.
    static int Note(const std::string& event, void* object = nullptr) {
        events().push_back(event);
        if (object) drawn().push_back(object);
        return 1;
    }
    static std::vector<void*>& drawn() {
        static std::vector<void*> list;
        return list;
    }

    // The name is set after creation and the ZC record is attached last; the ungrouping test reads
    // that record back through ZC_GetSheetRecord. The check is an EXPECT because an ASSERT can
    // only be used in a function that returns void.
    ZI_Sheet* AddSheet(const char* name, int32_t type) {
        ZI_SheetProperties properties{};
        properties.sheetType = type;
        properties.visible = 1;
        ZI_Sheet* made = nullptr;
        EXPECT_EQ(ZI_CreateSheet(window, window->transforms.first, &properties, &made), ZI_OK);
        ZI_SetObjectName(made, name);
        ZC_AttachSheetRecord(made);
        return made;
    }
    ZI_Object* AddLine(float x1, float y1, float x2, float y2) { return ZI_TestAddLine(sheet, x1, y1, x2, y2); }
    // Starts from -1 so that a call which writes nothing cannot pass for a real state: 0 not
    // selected, 1 selected, 2 highlighted.
    static int32_t State(ZI_Object* object) {
        int32_t state = -1;
        ZI_GetSelectionState(object, &state);
        return state;
    }
    int32_t ObjectCount() const {
        int32_t count = 0;
        ZI_GetCount(sheet, &count);
        return count;
    }
    // An object without a group and a group without a name both give an empty string, so comparing
    // with "" does not tell them apart.
    static std::string GroupName(ZI_Object* object) {
        ZI_Group* group = nullptr;
        ZI_GetObjectGroup(object, &group);
        return group && group->info.name ? group->info.name : "";
    }
    // Compares the whole text, so "3 objects grouped" is not counted for "3 objects ungrouped".
    int Messages(const char* text) const {
        int count = 0;
        for (const std::string& event : events()) count += event == std::string("message ") + text;
        return count;
    }
    int Count(const char* event) const {
        int count = 0;
        for (const std::string& each : events()) count += each == event;
        return count;
    }

    ZI_Sheet* sheet = nullptr;
};

TEST_F(SelectTest, ListAndDrawSelection) {
    ZI_Object* selected = AddLine(0, 0, 10, 0);
    ZI_Object* highlighted = AddLine(0, 5, 10, 5);
    ZI_Object* plain = AddLine(0, 9, 10, 9);
    ASSERT_EQ(ZI_SelectObject(selected), ZI_OK);
    highlighted->flags |= ZI_FLAG_TOUCHED;  // some of its points taken by an area
    // The object flag and a marked point together give state 2, highlighted without being
    // selected.
    ZI_SetPointFlags(highlighted, 1);
    EXPECT_EQ(State(selected), 1);
    EXPECT_EQ(State(highlighted), 2);

    ZI_Object** objects = nullptr;
    // The result is the number of objects, and the caller frees the array with ZC_FreeList.
    // ZI_STATE_SELECTED leaves the highlighted line out, while ZI_STATE_EITHER takes both.
    ASSERT_EQ(ZC_ListSelectedObjects(window, ZI_STATE_SELECTED, &objects), 1);
    EXPECT_EQ(objects[0], selected);
    ZC_FreeList(objects);
    ASSERT_EQ(ZC_ListSelectedObjects(window, ZI_STATE_EITHER, &objects), 2);
    ZC_FreeList(objects);

    // With selection marks shown, the selected object is redrawn; the highlighted one only loses
    // its point marks.
    window->displayFlags |= ZI_FLAG_SELECTION_MARKS;
    drawn().clear();
    EXPECT_EQ(ZC_DrawSelection(window), 1);
    EXPECT_EQ(drawn(), std::vector<void*>{selected});
    // Drawing also ends the selection: the selected and the highlighted line both drop to 0, so a
    // caller that still needs the list must fetch it before the draw.
    EXPECT_EQ(State(selected), 0);
    EXPECT_EQ(State(highlighted), 0);
    EXPECT_EQ(State(plain), 0);
    EXPECT_EQ(ZC_ListSelectedObjects(window, ZI_STATE_EITHER, &objects), 0);
    // The variable still held the array freed above, so this shows that an empty result overwrites
    // the pointer with null.
    EXPECT_EQ(objects, nullptr);

    // Without marks a selected object looks highlighted: nothing needs redrawing.
    ZI_SelectObject(selected);
    window->displayFlags &= ~ZI_FLAG_SELECTION_MARKS;
    drawn().clear();
    ZC_DrawSelection(window);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(State(selected), 0);

    ZI_ClearActiveSheet(window);
    // With no active sheet the result is -1 and not 0, so it must be checked before it is used as
    // a count.
    EXPECT_EQ(ZC_ListSelectedObjects(window, ZI_STATE_SELECTED, &objects), -1);
}

TEST_F(SelectTest, MarkObjectSelectsAndCollectsGroups) {
    ZI_Object* first = AddLine(0, 0, 10, 0);
    ZI_Object* second = AddLine(0, 5, 10, 5);
    ZI_Object* loose = AddLine(0, 9, 10, 9);
    ZI_Group* group = nullptr;
    // GroupInfo takes plain char pointers, hence the casts; the literals behind them must not be
    // written to.
    GroupInfo information{const_cast<char*>("pipes"), const_cast<char*>(""), 0};
    ASSERT_EQ(ZI_CreateGroup(sheet, &information, &group), ZI_OK);
    ZI_SetObjectGroup(first, group);
    ZI_SetObjectGroup(second, group);

    ZC_GroupCollection groups;
    int changed = 0;
    for (ZI_Object* object : {first, second, loose})
        ZC_MarkObject(object, 1, nullptr, &changed, &groups, 1);
    // Three objects changed state, yet the value is 1: it is a flag and not a count.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(State(first), 1);
    EXPECT_EQ(State(loose), 1);
    // Two marked lines share the group, but it is collected once, and the loose line adds no
    // entry.
    EXPECT_EQ(groups.groups, std::vector<ZI_Group*>{group});
    EXPECT_EQ(groups.flags, std::vector<int32_t>{1});

    // An object selected already changes nothing when selected again.
    changed = 0;
    ZC_MarkObject(first, 1, nullptr, &changed, &groups, 1);
    EXPECT_EQ(changed, 0);
    // The group was collected in the first round, so marking its member again adds no duplicate.
    EXPECT_EQ(groups.groups.size(), 1u);
}

TEST_F(SelectTest, DeleteIsOneUndoStepThatPutsBoth) {
    state->kind = ZC_KIND_AUTHOR;
    ZI_Object* first = AddLine(0, 0, 10, 0);
    // This line sits between the two deleted ones in the sheet's list, so undo has to put each
    // back at its own place and not at the end.
    ZI_Object* kept = AddLine(0, 50, 10, 50);
    ZI_Object* second = AddLine(20, 10, 30, 20);
    ZI_Object* doomed[] = {first, second, first};  // a repeated object is deleted once
    EXPECT_EQ(ZC_DeleteObjects(window, 3, doomed), 1);
    EXPECT_EQ(ObjectCount(), 1);
    ASSERT_NE(window->undoList.newest, nullptr);
    EXPECT_EQ(window->undoList.count, 1);
    // Three entries name two objects, so the single undo step holds two deletions.
    EXPECT_EQ(window->undoList.newest->count, 2);
    EXPECT_EQ(Count("menus"), 1);
    int32_t modified = 0;
    ZI_GetSheetModified(sheet, &modified);
    EXPECT_EQ(modified, 1);
    // Both extents, widened by six pixels (three units) on every side.
    ASSERT_EQ(invalidated().size(), 1u);
    // The lines span (0, 0) to (10, 0) and (20, 10) to (30, 20), together (0, 0) to (30, 20).
    // Three units more on each side give (-3, -3) to (33, 23).
    EXPECT_FLOAT_EQ(invalidated()[0].first.x, -3.0f);
    EXPECT_FLOAT_EQ(invalidated()[0].first.y, -3.0f);
    EXPECT_FLOAT_EQ(invalidated()[0].second.x, 33.0f);
    EXPECT_FLOAT_EQ(invalidated()[0].second.y, 23.0f);

    events().clear();
    invalidated().clear();
    EXPECT_EQ(ZC_Undo(window), 1);
    EXPECT_EQ(ObjectCount(), 3);
    // Undo brings back the same objects at the same addresses, in the old order, so pointers held
    // from before the deletion match again.
    EXPECT_EQ(sheet->objects.first, first);
    EXPECT_EQ(first->next, kept);
    EXPECT_EQ(kept->next, second);
    EXPECT_EQ(Count("invalidate erase"), 1);
    EXPECT_EQ(Count("undo done"), 1);
    EXPECT_TRUE(messages().empty());

    // The only step is used up. The call still returns 1, so the message is what tells an empty
    // list from a finished undo.
    EXPECT_EQ(ZC_Undo(window), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Nothing to undo"});
}

TEST_F(SelectTest, DeletingNothingOnlyUpdatesTheScrollBars) {
    // A null array is accepted with a count of zero. The call succeeds but leaves no empty step on
    // the undo list.
    EXPECT_EQ(ZC_DeleteObjects(window, 0, nullptr), 1);
    EXPECT_EQ(Count("scroll bar"), 2);
    EXPECT_TRUE(invalidated().empty());
    EXPECT_EQ(window->undoList.newest, nullptr);
}

TEST_F(SelectTest, RedlineGroupingUnderANewName) {
    state->kind = ZC_KIND_REDLINE_RUNTIME;
    ZI_Object* objects[] = {AddLine(0, 0, 1, 1), AddLine(2, 2, 3, 3), AddLine(4, 4, 5, 5)};
    std::string name;
    // This only proposes a name; the group itself is made by ZC_GroupObjects.
    ASSERT_EQ(ZC_NewGroupName(window, &name), 1);
    EXPECT_EQ(name, "new_group");
    ASSERT_EQ(ZC_GroupObjects(window, 3, objects, name.c_str()), 1);
    EXPECT_EQ(Messages("3 objects grouped"), 1);
    ZI_Group* group = ZI_FindGroupByName(sheet, "new_group");
    ASSERT_NE(group, nullptr);
    // A new group in a redline window gets the value 1 and a command that starts with the author.
    // In the next test, with another window kind, the value is 0 and the command is empty.
    EXPECT_EQ(group->info.value, 1);
    EXPECT_TRUE(std::strstr(group->info.command, "Created redline object.") != nullptr);
    // Four characters are compared: the three letters of the author and the separator byte 1
    // behind them.
    EXPECT_EQ(std::strncmp(group->info.command, "kim\x01", 4), 0);
    for (ZI_Object* object : objects) EXPECT_EQ(GroupName(object), "new_group");
    EXPECT_EQ(window->undoList.newest->count, 3);

    ASSERT_EQ(ZC_NewGroupName(window, &name), 1);
    // The existing "new_group" has no number and counts as 0, so the next one is 1.
    EXPECT_EQ(name, "new_group1");
    ASSERT_EQ(ZC_GroupObjects(window, 1, objects, name.c_str()), 1);
    EXPECT_EQ(Messages("1 object grouped"), 1);
    EXPECT_EQ(GroupName(objects[0]), "new_group1");

    // A redline window never reuses a group: the name must be new.
    EXPECT_EQ(ZC_GroupObjects(window, 1, objects, "new_group"), 0);

    // Undo gives the object its first group back.
    ZC_Undo(window);
    EXPECT_EQ(GroupName(objects[0]), "new_group");

    // A null name takes the objects out of their groups, whichever group each was in, and the
    // message says so.
    ASSERT_EQ(ZC_GroupObjects(window, 3, objects, nullptr), 1);
    EXPECT_EQ(Messages("3 objects ungrouped"), 1);
    for (ZI_Object* object : objects) EXPECT_EQ(GroupName(object), "");
}

TEST_F(SelectTest, OtherWindowsFindOrMakeTheNamedGroup) {
    ZI_Object* objects[] = {AddLine(0, 0, 1, 1), AddLine(2, 2, 3, 3)};
    ZI_Group* group = nullptr;
    // The first call makes the group and the second finds it, so both give the same pointer.
    ASSERT_EQ(ZC_GetGroupForNewObjects(state, sheet, "valves", &group), 1);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->info.command, "");
    EXPECT_EQ(group->info.value, 0);
    ZI_Group* again = nullptr;
    ASSERT_EQ(ZC_GetGroupForNewObjects(state, sheet, "valves", &again), 1);
    EXPECT_EQ(again, group);
    // Starts from a valid group to show that a null name succeeds without touching the output; a
    // caller has to initialise it.
    ZI_Group* unchanged = group;
    EXPECT_EQ(ZC_GetGroupForNewObjects(state, sheet, nullptr, &unchanged), 1);
    EXPECT_EQ(unchanged, group);
    // The name exists already and is reused here, where a redline window would return 0.
    ASSERT_EQ(ZC_GroupObjects(window, 2, objects, "valves"), 1);
    EXPECT_EQ(GroupName(objects[1]), "valves");
}

TEST_F(SelectTest, NewGroupNameFollowsTheHighestNumber) {
    struct Case {
        std::vector<const char*> existing;
        const char* expected;
    };
    // The highest number is taken as a number and not by text order: 4 and 12 give 13. A run of
    // digits too long to convert counts as 0, like a remainder that is no number, and gives 1.
    const Case cases[] = {
        {{}, "new_group"},
        {{"pipes"}, "new_group"},
        {{"new_group", "new_group4"}, "new_group5"},
        {{"new_group4", "new_group12"}, "new_group13"},
        {{"new_groupx"}, "new_group1"},  // a remainder that is no number counts as 0
        {{"new_group99999999999999999999"}, "new_group1"},
    };
    for (const Case& c : cases) {
        // Groups left from the case before would raise the number, so each case starts without
        // groups.
        ZI_FreeGroups(sheet);
        for (const char* name : c.existing) {
            ZI_Group* group = nullptr;
            GroupInfo information{const_cast<char*>(name), const_cast<char*>(""), 0};
            ASSERT_EQ(ZI_CreateGroup(sheet, &information, &group), ZI_OK);
        }
        std::string name;
        EXPECT_EQ(ZC_NewGroupName(window, &name), 1);
        // The last existing name identifies a failing case. The empty list needs its own branch,
        // since back() on an empty vector is undefined.
        EXPECT_EQ(name, c.expected) << (c.existing.empty() ? "" : c.existing.back());
    }
    char** names = nullptr;
    ASSERT_EQ(ZC_ListGroupNames(sheet, &names), 1);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "new_group99999999999999999999");
    // The last case leaves one group, and a null pointer closes the array behind its name.
    EXPECT_EQ(names[1], nullptr);
    ZI_FreeNameArray(names);
}

TEST_F(SelectTest, UngroupGivesEachObjectItsOwnGroup) {
    state->kind = ZC_KIND_REDLINE_RUNTIME;
    ZI_Object* objects[] = {AddLine(0, 0, 1, 1), AddLine(2, 2, 3, 3), AddLine(4, 4, 5, 5)};
    ASSERT_EQ(ZC_GroupObjects(window, 3, objects, "pipes"), 1);
    // Kept so that the sheet record can be checked for the group the objects came from.
    ZI_Group* pipes = ZI_FindGroupByName(sheet, "pipes");
    ASSERT_EQ(ZC_Ungroup(window, 3, objects), 1);
    EXPECT_EQ(Messages("3 objects ungrouped"), 1);
    std::vector<std::string> names;
    for (ZI_Object* object : objects) {
        names.push_back(GroupName(object));
        // rfind with position 0 can match only at the start, so this tests for the prefix.
        // Grouping under a null name leaves an empty group name instead.
        EXPECT_EQ(names.back().rfind("kim_", 0), 0u) << names.back();
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    ZC_SheetRecord* record = ZC_GetSheetRecord(sheet);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ungroupedFrom, pipes);
    // The record keeps the objects in the order in which they were passed.
    EXPECT_EQ(record->ungrouped, std::vector<ZI_Object*>(objects, objects + 3));

    // A deleted object leaves the record.
    ZC_DeleteObjects(window, 1, &objects[1]);
    // The slot is set to null and not removed, so later objects keep their index, and code that
    // walks the list has to skip nulls.
    EXPECT_EQ(record->ungrouped[1], nullptr);
    EXPECT_EQ(record->ungrouped[2], objects[2]);
}

TEST_F(SelectTest, ToolRegistration) {
    const std::string longName(300, 't');
    // Capturing must begin before the call. The notice prints all 300 characters, while the window
    // keeps the first 255, and the call still returns 1.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZC_RegisterTool(window, longName.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZC_RegisterTool] Tool too long: " + longName + "\n");
    EXPECT_EQ(state->toolName, std::string(255, 't'));
    std::string text;
    EXPECT_EQ(ZC_GetToolText(window, &text), 1);
    EXPECT_EQ(text.size(), 255u);

    EXPECT_EQ(ZC_RegisterTool(window, nullptr), 1);
    // A null name removes the window's tool. The text still held 255 characters, so the empty
    // string shows that the failing call clears its output.
    EXPECT_EQ(ZC_GetToolText(window, &text), 0);
    EXPECT_EQ(text, "");

    // Without a window, the name goes to a tool that belongs to none; a null name sets that one
    // back to "selectobject".
    EXPECT_EQ(ZC_RegisterTool(nullptr, "selectredline"), 1);
    EXPECT_EQ(ZC_GetToolText(nullptr, &text), 1);
    EXPECT_EQ(text, "selectredline");
    EXPECT_EQ(ZC_RegisterTool(nullptr, nullptr), 1);
    ZC_GetToolText(nullptr, &text);
    EXPECT_EQ(text, "selectobject");

    // A window from NewToolkitWindow is refused with 0, although a null window is accepted.
    EXPECT_EQ(ZC_RegisterTool(NewToolkitWindow(), "x"), 0);
}

TEST_F(SelectTest, ToolOnMoveRunsTheWindowsToolAsAMenuCommand) {
    // Set to script first, so that the menu source found at the end must come from running the
    // tool.
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    EXPECT_EQ(ZC_ToolOnMove(5, 5, window), 0);  // no tool of its own, no tool condition
    ZC_RegisterTool(window, "selectredline");
    // Each blocking condition is set and taken back alone, so every 0 has one cause.
    state->viewerMode = 1;
    EXPECT_EQ(ZC_ToolOnMove(5, 5, window), 0);
    state->viewerMode = 0;
    ZC_SetMagnifierOpen(1);
    EXPECT_EQ(ZC_ToolOnMove(5, 5, window), 0);
    ZC_SetMagnifierOpen(0);
    EXPECT_EQ(Count("apply tool"), 0);

    EXPECT_EQ(ZC_ToolOnMove(5, 5, window), 1);
    EXPECT_EQ(Count("apply tool"), 1);
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_MENU);
    ZI_Window* current = nullptr;
    ZC_GetCurrentWindow(&current, nullptr);
    EXPECT_EQ(current, window);

    // The tool is still registered, so the missing active sheet alone stops it now.
    ZI_ClearActiveSheet(window);
    EXPECT_EQ(ZC_ToolOnMove(5, 5, window), 0);
}

TEST_F(SelectTest, PointerMovesRunTheToolOnlyWhenAsked) {
    // The handler receives the canvas and not the window, so the canvas must carry its window as a
    // property.
    SetWindowIdProperty(canvas, window);
    ZC_RegisterTool(window, "selectredline");
    OnCanvasMouseMove(canvas, 5, 5, 0);
    EXPECT_EQ(Count("apply tool"), 0);  // the window does not run tools on moves
    state->windowData->toolsOnMove = 1;
    // An active rubber band holds the tool back even though the window now runs tools on moves.
    state->windowData->rubberBandActive = 1;
    OnCanvasMouseMove(canvas, 5, 5, 0);
    EXPECT_EQ(Count("apply tool"), 0);
    state->windowData->rubberBandActive = 0;
    state->windowData->painted = 0;  // an unpainted window tracks no hotspot but runs its tool
    // The result is 0 although the tool runs, so it does not tell whether a tool was run.
    EXPECT_EQ(OnCanvasMouseMove(canvas, 5, 5, 0), 0);
    EXPECT_EQ(Count("apply tool"), 1);
}

TEST_F(SelectTest, SheetAndViewRowsRelativeToTheView) {
    ZI_Transform* view = nullptr;
    ASSERT_EQ(ZI_CreateTransform(window, "detail", &view), ZI_OK);
    // Scale 2 and offset (10, -4) are what the sheet's own placement is measured against in the
    // rows below.
    ASSERT_EQ(ZI_SetTransform(view, 2.0f, 10.0f, -4.0f), ZI_OK);
    ZI_SheetProperties properties{};
    properties.sheetType = ZC_SHEET_OVERLAY;
    properties.visible = 0;
    properties.displayColorName = const_cast<char*>("blue");
    properties.name = const_cast<char*>("notes");
    ZI_Sheet* notes = nullptr;
    ASSERT_EQ(ZI_CreateSheet(window, view, &properties, &notes), ZI_OK);
    ZI_SheetProperties placement{};
    placement.scale = 3.0f;
    placement.xOffset = 11.0f;
    placement.yOffset = 0.0f;
    // Placement is set by a second call with its own mask, so the zeroed type and visibility here
    // do not replace those given at creation.
    ASSERT_EQ(ZI_PutSheetProperties(notes, &placement, ZI_SHEET_PROP_PLACEMENT), ZI_OK);
    ZI_WindowProperties colour{};
    colour.activeSheetColorName = const_cast<char*>("green");
    ZI_PutWindowProperties(window, &colour, ZI_WIN_PROP_ACTIVE_COLOR);

    ASSERT_EQ(ZC_RefreshSheetList(window), 1);
    EXPECT_EQ(Count("window changed"), 1);
    EXPECT_EQ(state->activeSheetColour, "green");
    ASSERT_EQ(state->sheetRows.size(), 2u);
    // These references are used only before the next refresh, which may drop rows.
    const SheetInfoRow& plan = *state->sheetRows[0];
    EXPECT_EQ(plan.sheet, sheet);
    EXPECT_EQ(plan.name, "plan");
    EXPECT_EQ(plan.typeWord, "redline");
    EXPECT_EQ(plan.visible, 1);
    const SheetInfoRow& row = *state->sheetRows[1];
    EXPECT_EQ(row.name, "notes");
    EXPECT_EQ(row.typeWord, "overlay");
    EXPECT_EQ(row.displayColour, "blue");
    EXPECT_EQ(row.visible, 0);
    EXPECT_FLOAT_EQ(row.xOffset, 0.5f);  // (11 - 10) / 2
    EXPECT_FLOAT_EQ(row.yOffset, 2.0f);  // (0 + 4) / 2
    // The sheet's scale over that of its view: 3 / 2.
    EXPECT_FLOAT_EQ(row.scale, 1.5f);

    ASSERT_EQ(ZC_RefreshLists(window), 1);
    EXPECT_EQ(Count("lists changed"), 1);
    // The window's first transform has a row too, so "detail" comes second. View rows hold the
    // values as set, not relative ones.
    ASSERT_EQ(state->viewRows.size(), 2u);
    EXPECT_EQ(state->viewRows[1]->view, view);
    EXPECT_EQ(state->viewRows[1]->name, "detail");
    EXPECT_FLOAT_EQ(state->viewRows[1]->scale, 2.0f);
    EXPECT_FLOAT_EQ(state->viewRows[1]->xOffset, 10.0f);

    // A closed sheet leaves the rows at the next refresh.
    ZI_DestroyObject(notes);
    ZC_RefreshSheetList(window);
    EXPECT_EQ(state->sheetRows.size(), 1u);
}

TEST(ZcSelectRounding, SignificantDigits) {
    // The cases keep six significant digits, whatever the size or sign: 123456789 becomes
    // 123457000. Zero has no leading digit to count from and must come back as zero.
    const std::pair<float, float> cases[] = {
        {1.23456789f, 1.23457f}, {123456789.0f, 123457000.0f}, {-0.000123456789f, -0.000123457f},
        {0.1f, 0.1f},           {0.0f, 0.0f},
    };
    for (const auto& [value, expected] : cases) {
        // Rounding works in place, so each case is copied first.
        float rounded = value;
        EXPECT_EQ(ZC_RoundSignificant(&rounded, ZC_ROW_DIGITS), 1);
        EXPECT_FLOAT_EQ(rounded, expected) << value;
    }
}

}  // namespace
