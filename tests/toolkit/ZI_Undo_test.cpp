// Recording undo actions, the step limit, undoing additions, deletions, changes and callbacks,
// and the safe forms: a step that fails half-way and re-insertion next to freed neighbours.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/ZI_Transform.h"
#include "toolkit/ZI_UndoApply.h"
#include "ZI_PickScene.h"

namespace {

// What the test callbacks were told.
struct Calls {
    std::vector<int> flags;
    int answer = 0;
};

int Record(int flag, void* value1, void*)
{
    auto* calls = static_cast<Calls*>(value1);
    calls->flags.push_back(flag);
    return calls->answer;
}

class Undo : public zi_test::Scene {
protected:
    std::vector<ZI_Object*> Order(void* container)
    {
        std::vector<ZI_Object*> out;
        for (ZI_Object* o = ZI_GetObjectList(container)->first; o; o = o->next) out.push_back(o);
        return out;
    }
    int UndoOnce()
    {
        DidPair low, high;
        return ZI_Undo(window, &low, &high, nullptr);
    }
    int AddCallback(ZI_Object* object, int listMode, Calls* calls)
    {
        return ZI_AddUndoAction(&window->undoList, ZI_UNDO_CALLBACK, listMode, object, calls, nullptr, Record);
    }
};

TEST_F(Undo, RecordingChecksItsArguments)
{
    ZI_Object* line = AddLine(sheet, 0, 0, 1, 1);
    struct Case {
        void* object;
        int32_t kind;
        int listMode;
        int32_t error;
    } cases[] = {
        {line, ZI_UNDO_CALLBACK, ZI_UNDO_NEW_STEP, ZI_ERR_BAD_UNDO_KIND},
        {line, 0, ZI_UNDO_NEW_STEP, ZI_ERR_BAD_UNDO_KIND},
        {line, ZI_UNDO_ADDED, ZI_UNDO_SAME_STEP, ZI_ERR_NO_MEMORY},  // no step to append to
        {line, ZI_UNDO_ADDED, 3, ZI_ERR_BAD_UNDO_LIST},
        {window, ZI_UNDO_ADDED, ZI_UNDO_NEW_STEP, ZI_ERR_BAD_OBJECT},
        {nullptr, ZI_UNDO_ADDED, ZI_UNDO_NEW_STEP, ZI_ERR_BAD_OBJECT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZI_RecordUndo(c.object, c.kind, c.listMode), ZI_FAIL);
        EXPECT_EQ(ZI_GetError(), c.error) << "kind " << c.kind << " mode " << c.listMode;
    }
    // A primitive of the default properties sheet has no window.
    ZI_Object* loose = AddLine(ZI_GetDefaultSheet(), 0, 0, 1, 1);
    EXPECT_EQ(ZI_RecordUndo(loose, ZI_UNDO_ADDED, ZI_UNDO_NEW_STEP), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    // A hotspot has no primitive data to save.
    ZI_Object* hotspot = AddHotspot(NewSheet(ZI_SHEET_HOTSPOT), 1);
    EXPECT_EQ(ZI_RecordUndo(hotspot, ZI_UNDO_CHANGED, ZI_UNDO_NEW_STEP), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_WRONG_KIND);
    EXPECT_EQ(ZI_IsUndoEmpty(window), 1);  // no failed recording left a step behind
    EXPECT_EQ(ZI_RecordUndo(line, ZI_UNDO_ADDED, ZI_UNDO_NEW_STEP), ZI_OK);
    EXPECT_EQ(ZI_RecordUndo(line, ZI_UNDO_CHANGED, ZI_UNDO_SAME_STEP), ZI_OK);
    EXPECT_EQ(window->undoList.count, 1);
    EXPECT_EQ(window->undoList.newest->count, 2);
    EXPECT_EQ(REF_GetCount(line->handle), 3);  // its sheet and the two actions
}

TEST_F(Undo, EleventhStepDiscardsTheOldestAndTellsItsCallbacks)
{
    ZI_Object* line = AddLine(sheet, 0, 0, 1, 1);
    Calls calls;
    ASSERT_EQ(AddCallback(line, ZI_UNDO_NEW_STEP, &calls), ZI_OK);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(ZI_RecordUndo(line, ZI_UNDO_CHANGED, ZI_UNDO_NEW_STEP), ZI_OK);
    EXPECT_EQ(window->undoList.count, 10);
    EXPECT_TRUE(calls.flags.empty());
    ASSERT_EQ(ZI_RecordUndo(line, ZI_UNDO_CHANGED, ZI_UNDO_NEW_STEP), ZI_OK);
    EXPECT_EQ(window->undoList.count, 10);
    EXPECT_EQ(calls.flags, std::vector<int>{2});
    EXPECT_EQ(REF_GetCount(line->handle), 11);  // its sheet and the ten steps left
}

TEST_F(Undo, EmptyListAnswersOneWithAZeroArea)
{
    DidPair low{7, 7}, high{7, 7};
    EXPECT_EQ(ZI_Undo(window, &low, &high, nullptr), ZI_FAIL);
    EXPECT_EQ(low.x, 0);
    EXPECT_EQ(high.y, 0);
    EXPECT_EQ(ZI_Undo(window, nullptr, &high, nullptr), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_MISSING_ARGUMENT);
    EXPECT_EQ(ZI_Undo(reinterpret_cast<ZI_Window*>(sheet), &low, &high, nullptr), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
}

TEST_F(Undo, UndoingAdditionsRemovesThemAndRedoHoldsTheInverse)
{
    ZI_Object* a = AddLine(sheet, 10, 10, 20, 20);
    ZI_Object* b = AddLine(sheet, 30, 5, 40, 15);
    ASSERT_EQ(ZI_RecordUndo(a, ZI_UNDO_ADDED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RecordUndo(b, ZI_UNDO_ADDED, ZI_UNDO_SAME_STEP), ZI_OK);
    static int preDraws = 0;
    preDraws = 0;
    DidPair low, high;
    ASSERT_EQ(ZI_Undo(window, &low, &high, [] { ++preDraws; }), ZI_OK);
    EXPECT_EQ(preDraws, 2);
    EXPECT_EQ(sheet->objects.count, 0);
    EXPECT_FLOAT_EQ(low.x, 10);
    EXPECT_FLOAT_EQ(low.y, 5);
    EXPECT_FLOAT_EQ(high.x, 40);
    EXPECT_FLOAT_EQ(high.y, 20);
    EXPECT_EQ(ZI_IsUndoEmpty(window), 1);
    EXPECT_EQ(ZI_IsRedoEmpty(window), 0);
    ASSERT_EQ(window->redoList.count, 1);
    const UndoStep* inverse = window->redoList.newest;
    ASSERT_EQ(inverse->count, 2);
    EXPECT_EQ(inverse->first->kind, ZI_UNDO_DELETED);
    EXPECT_EQ(inverse->first->object, a);
    EXPECT_EQ(inverse->last->kind, ZI_UNDO_DELETED);
    EXPECT_EQ(REF_GetCount(a->handle), 1);  // kept alive by the redo list alone

    // A second undo of a new step leaves only its own inverse in the redo list.
    ZI_Object* c = AddLine(sheet, 0, 0, 1, 1);
    ASSERT_EQ(ZI_RecordUndo(c, ZI_UNDO_ADDED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(UndoOnce(), ZI_OK);
    ASSERT_EQ(window->redoList.count, 1);
    EXPECT_EQ(window->redoList.newest->count, 1);
    EXPECT_EQ(window->redoList.newest->first->object, c);
}

TEST_F(Undo, UndoingADeletionPutsTheObjectBetweenItsNeighbours)
{
    ZI_Sheet* scaled = NewSheet(ZI_SHEET_OVERLAY, 2.0f, 1.0f, 0.0f);
    ZI_Object* a = AddLine(scaled, 0, 0, 1, 1);
    ZI_Object* b = AddLine(scaled, 2, 2, 3, 4);
    ZI_Object* c = AddLine(scaled, 4, 4, 5, 5);
    ASSERT_EQ(ZI_RecordUndo(b, ZI_UNDO_DELETED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(b, 1), ZI_OK);
    ASSERT_EQ((Order(scaled)), (std::vector<ZI_Object*>{a, c}));
    DidPair low, high;
    ASSERT_EQ(ZI_Undo(window, &low, &high, nullptr), ZI_OK);
    EXPECT_EQ((Order(scaled)), (std::vector<ZI_Object*>{a, b, c}));
    EXPECT_EQ(b->parent, scaled);
    // The area is b's extent in world units.
    EXPECT_FLOAT_EQ(low.x, 5);
    EXPECT_FLOAT_EQ(low.y, 4);
    EXPECT_FLOAT_EQ(high.x, 7);
    EXPECT_FLOAT_EQ(high.y, 8);
    ASSERT_EQ(window->redoList.count, 1);
    EXPECT_EQ(window->redoList.newest->first->kind, ZI_UNDO_ADDED);
}

TEST_F(Undo, HotspotsGoBackIntoBothLists)
{
    ZI_Sheet* hotspots = NewSheet(ZI_SHEET_HOTSPOT);
    ZI_Object* first = AddHotspot(hotspots, 1);
    ZI_Object* second = AddHotspot(hotspots, 1);
    ZI_Object* third = AddHotspot(hotspots, 1);
    ASSERT_EQ(ZI_RecordUndo(second, ZI_UNDO_DELETED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(second, 1), ZI_OK);
    ASSERT_EQ(UndoOnce(), ZI_OK);
    EXPECT_EQ((Order(hotspots)), (std::vector<ZI_Object*>{first, second, third}));
    EXPECT_EQ(first->hotspotNext, second);
    EXPECT_EQ(second->hotspotNext, third);
    EXPECT_EQ(hotspots->hotspots.count, 3);
    // Two lists and the redo action.
    EXPECT_EQ(REF_GetCount(second->handle), 3);
}

TEST_F(Undo, FreedNeighboursDoNotHurtAReinsert)
{
    ZI_Object* a = AddLine(sheet, 0, 0, 1, 1);
    ZI_Object* b = AddLine(sheet, 2, 2, 3, 3);
    ZI_Object* c = AddLine(sheet, 4, 4, 5, 5);
    ZI_Object* d = AddLine(sheet, 6, 6, 7, 7);
    ASSERT_EQ(ZI_RecordUndo(b, ZI_UNDO_DELETED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(b, 1), ZI_OK);
    ASSERT_EQ(ZI_DestroyObject(a), ZI_OK);  // freed: nothing holds it any more
    ASSERT_EQ(UndoOnce(), ZI_OK);
    EXPECT_EQ((Order(sheet)), (std::vector<ZI_Object*>{b, c, d}));  // before its old next neighbour

    // Both neighbours gone: the object goes to the end.
    ZI_Object* e = AddLine(sheet, 8, 8, 9, 9);
    ASSERT_EQ(ZI_RecordUndo(c, ZI_UNDO_DELETED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(c, 1), ZI_OK);
    ASSERT_EQ(ZI_DestroyObject(b), ZI_OK);  // freed once the redo list lets it go
    ASSERT_EQ(ZI_DestroyObject(d), ZI_OK);
    ASSERT_EQ(UndoOnce(), ZI_OK);
    EXPECT_EQ((Order(sheet)), (std::vector<ZI_Object*>{e, c}));
    EXPECT_EQ(sheet->objects.count, 2);
}

TEST_F(Undo, ObjectsOfADestroyedSheetAreNotPutBack)
{
    ZI_Sheet* overlay = NewSheet(ZI_SHEET_OVERLAY);
    ZI_Object* deleted = AddLine(overlay, 0, 0, 1, 1);
    ZI_Object* added = AddLine(overlay, 2, 2, 3, 3);
    ASSERT_EQ(ZI_RecordUndo(added, ZI_UNDO_ADDED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RecordUndo(deleted, ZI_UNDO_DELETED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(deleted, 1), ZI_OK);
    ASSERT_EQ(ZI_DestroyObject(overlay), ZI_OK);  // the undo actions keep both objects

    // The deletion can never be undone: the action is used up and the undo fails.
    EXPECT_EQ(UndoOnce(), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    EXPECT_EQ(deleted->parent, nullptr);
    EXPECT_EQ(window->undoList.count, 1);
    // The addition is undone without touching the freed sheet.
    EXPECT_EQ(UndoOnce(), ZI_OK);
    EXPECT_EQ(added->parent, nullptr);
    EXPECT_EQ(ZI_IsUndoEmpty(window), 1);
}

TEST_F(Undo, DestroyingASheetClearsTheParentOfTheObjectsUndoHolds)
{
    ZI_Sheet* overlay = NewSheet(ZI_SHEET_OVERLAY);
    ZI_Object* deleted = AddLine(overlay, 0, 0, 1, 1);
    ZI_Object* changed = AddLine(overlay, 2, 2, 3, 3);
    ZI_Object* hotspot = AddHotspot(overlay, 1);
    ZI_Object* member = AddLine(hotspot, 4, 4, 5, 5);
    ASSERT_EQ(ZI_RecordUndo(deleted, ZI_UNDO_DELETED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RecordUndo(changed, ZI_UNDO_CHANGED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RecordUndo(member, ZI_UNDO_DELETED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(deleted, 1), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(member, 1), ZI_OK);
    ASSERT_EQ(ZI_DestroyObject(overlay), ZI_OK);

    // Nothing that undo keeps names the freed sheet or its freed hotspot, so asking for an
    // object's sheet reads no freed record.
    EXPECT_EQ(deleted->parent, nullptr);
    EXPECT_EQ(changed->parent, nullptr);
    EXPECT_EQ(member->parent, nullptr);
    ZI_Sheet* of = reinterpret_cast<ZI_Sheet*>(1);
    ZI_GetObjectSheet(member, &of);
    EXPECT_EQ(of, nullptr);

    // A sheet made afterwards (often at the freed one's address) never receives them.
    ZI_Sheet* again = NewSheet(ZI_SHEET_OVERLAY);
    while (!ZI_IsUndoEmpty(window)) UndoOnce();
    EXPECT_EQ(again->objects.count, 0);
    EXPECT_EQ(sheet->objects.count, 0);
}

TEST_F(Undo, AFreedHotspotClearsTheParentOfItsMembersUndoHolds)
{
    ZI_Object* hotspot = AddHotspot(sheet, 1);
    ZI_Object* member = AddLine(hotspot, 4, 4, 5, 5);
    AddLine(hotspot, 6, 6, 7, 7);
    ASSERT_EQ(ZI_RecordUndo(member, ZI_UNDO_DELETED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(member, 1), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(hotspot, 1), ZI_OK);  // nothing else holds the hotspot: it is freed

    EXPECT_EQ(member->parent, nullptr);
    EXPECT_EQ(UndoOnce(), ZI_FAIL);
    EXPECT_EQ(ZI_IsUndoEmpty(window), 1);
    EXPECT_EQ(sheet->objects.count, 0);
}

TEST_F(Undo, DiscardingAStepFreesAHotspotWithoutMeetingFreedActions)
{
    // More actions than a pool chunk holds: the chunk of the first 1024 goes back to the system
    // once they are given back, before the last action releases the hotspot it alone holds.
    for (int i = 0; i < 1024; ++i) {
        ZI_Object* line = AddLine(sheet, 0, 0, 1, 1);
        ASSERT_EQ(ZI_RecordUndo(line, ZI_UNDO_CHANGED, i == 0 ? ZI_UNDO_NEW_STEP : ZI_UNDO_SAME_STEP), ZI_OK);
    }
    ZI_Object* hotspot = AddHotspot(sheet, 1);
    AddLine(hotspot, 2, 2, 3, 3);
    ASSERT_EQ(ZI_RecordUndo(hotspot, ZI_UNDO_DELETED, ZI_UNDO_SAME_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(hotspot, 1), ZI_OK);
    ASSERT_EQ(window->undoList.newest->count, 1025);

    EXPECT_EQ(ZI_ClearUndo(window), ZI_OK);
    EXPECT_EQ(ZI_IsUndoEmpty(window), 1);
    EXPECT_EQ(sheet->objects.count, 1024);
}

TEST_F(Undo, AStepThatFailsHalfWayCannotCorruptASecondUndo)
{
    ZI_Object* a = AddLine(sheet, 0, 0, 1, 1);
    ZI_Object* b = AddLine(sheet, 2, 2, 3, 3);
    ZI_Object* keep = AddLine(sheet, 4, 4, 5, 5);
    Calls calls;
    calls.answer = 1;  // the callback fails
    ASSERT_EQ(ZI_RecordUndo(a, ZI_UNDO_DELETED, ZI_UNDO_NEW_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(a, 1), ZI_OK);
    ASSERT_EQ(AddCallback(keep, ZI_UNDO_SAME_STEP, &calls), ZI_OK);
    ASSERT_EQ(ZI_RecordUndo(b, ZI_UNDO_DELETED, ZI_UNDO_SAME_STEP), ZI_OK);
    ASSERT_EQ(ZI_RemoveObject(b, 1), ZI_OK);
    ASSERT_EQ((Order(sheet)), (std::vector<ZI_Object*>{keep}));

    EXPECT_EQ(UndoOnce(), ZI_FAIL);
    EXPECT_EQ((Order(sheet)), (std::vector<ZI_Object*>{a, keep}));
    EXPECT_EQ(calls.flags, std::vector<int>{0});
    // The step keeps only the action not yet applied.
    ASSERT_EQ(window->undoList.count, 1);
    ASSERT_EQ(window->undoList.newest->count, 1);
    EXPECT_EQ(window->undoList.newest->first->object, b);
    EXPECT_EQ(window->redoList.newest->count, 2);

    EXPECT_EQ(UndoOnce(), ZI_OK);
    // b was the first object when its deletion was recorded (a had gone already).
    EXPECT_EQ((Order(sheet)), (std::vector<ZI_Object*>{b, a, keep}));
    EXPECT_EQ(sheet->objects.count, 3);
    // Not run a second time: only told that its copy in the redo list is discarded.
    EXPECT_EQ(calls.flags, (std::vector<int>{0, 2}));
    EXPECT_EQ(ZI_IsUndoEmpty(window), 1);
    EXPECT_EQ(UndoOnce(), ZI_FAIL);
    EXPECT_EQ(sheet->objects.count, 3);
}

TEST_F(Undo, ChangesAreRestoredAndTheirInverseKept)
{
    ZI_Object* line = AddPolyline(sheet, {{0, 0, 0}, {10, 0, ZI_POINT_SELECTED}});
    ASSERT_EQ(ZI_RecordUndo(line, ZI_UNDO_CHANGED, ZI_UNDO_NEW_STEP), ZI_OK);
    DidMatrix shift;
    shift.e = 20;
    ASSERT_EQ(ZI_TransformObject(line, &shift, 1, 1, 0, 0), ZI_OK);
    line->flags = ZI_FLAG_TOUCHED;
    DidPair low, high;
    ASSERT_EQ(ZI_Undo(window, &low, &high, nullptr), ZI_OK);
    EXPECT_FLOAT_EQ(line->data.polyline.points[0].x, 0);
    EXPECT_FLOAT_EQ(line->data.polyline.points[1].x, 10);
    EXPECT_EQ(line->flags & ZI_FLAG_TOUCHED, 0);
    EXPECT_NE(line->flags & ZI_FLAG_SELECTED, 0);  // a selected point selects the object
    EXPECT_NE(sheet->flags & ZI_FLAG_EXTENT_STALE, 0);
    // The area covers the moved and the restored line.
    EXPECT_FLOAT_EQ(low.x, 0);
    EXPECT_FLOAT_EQ(high.x, 30);
    // The redo list saved the moved line.
    ASSERT_EQ(window->redoList.count, 1);
    const UndoAction* inverse = window->redoList.newest->first;
    EXPECT_EQ(inverse->kind, ZI_UNDO_CHANGED);
    EXPECT_FLOAT_EQ(inverse->savedData.polyline.points[0].x, 20);
}

TEST_F(Undo, CallbacksAreToldHowTheyEnd)
{
    ZI_Object* line = AddLine(sheet, 0, 0, 1, 1);
    Calls undone, cleared;
    ASSERT_EQ(AddCallback(line, ZI_UNDO_NEW_STEP, &undone), ZI_OK);
    ASSERT_EQ(UndoOnce(), ZI_OK);
    EXPECT_EQ(undone.flags, std::vector<int>{0});  // its inverse went into the redo list
    ASSERT_EQ(AddCallback(line, ZI_UNDO_NEW_STEP, &cleared), ZI_OK);
    ASSERT_EQ(ZI_ClearUndo(window), ZI_OK);
    EXPECT_EQ(cleared.flags, std::vector<int>{2});
    EXPECT_EQ(undone.flags, (std::vector<int>{0, 2}));  // the redo list's copy is discarded too
    EXPECT_EQ(ZI_IsUndoEmpty(window), 1);
    EXPECT_EQ(ZI_IsRedoEmpty(window), 1);
    EXPECT_EQ(ZI_ClearUndo(reinterpret_cast<ZI_Window*>(sheet)), ZI_FAIL);
    EXPECT_EQ(REF_GetCount(line->handle), 1);
}

}  // namespace
