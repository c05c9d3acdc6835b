/*
 * Tests a circular doubly linked list that stores bare pointers and has two cursors, a first node
 * and a count. Operations act at a cursor and move it, so each result depends on the calls before
 * it. Failures show up in the global LIST_Status, which the next call may overwrite, so it is read
 * straight after the call it belongs to. The helpers turn stored pointers into small indexes and
 * check that the links agree in both directions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LIST_List.h"

namespace {

// Values to store: the list keeps pointers, so the test keeps the pointees.
int gValues[16];
void* V(int i) { return &gValues[i]; }
int IndexOf(void* p) { return static_cast<int>(static_cast<int*>(p) - gValues); }

// The data of the list from its first node onwards, as indexes.
std::vector<int> Order(const GenericList* list)
{
    std::vector<int> order;
    const ListNode* node = list->first;
    // The ring never reaches a null link, so the count is what ends the walk.
    for (int i = 0; node && i < list->count; ++i, node = node->next)
        order.push_back(IndexOf(node->data));
    return order;
}

// The ring must be consistent both ways.
void ExpectRing(const GenericList* list)
{
    if (!list->first) {
        EXPECT_EQ(list->count, 0);
        return;
    }
    const ListNode* node = list->first;
    // After count steps the walk must be back at the first node; a wrong count or a broken link
    // ends it elsewhere.
    for (int i = 0; i < list->count; ++i, node = node->next)
        EXPECT_EQ(node->next->previous, node);
    EXPECT_EQ(node, list->first) << "the ring closes after count nodes";
}

struct ListDeleter {
    // LIST_Destroy takes the address of the list pointer, here that of the parameter. No callback
    // is passed because the values live in a static array and need no release.
    void operator()(GenericList* list) const { LIST_Destroy(&list, nullptr, nullptr); }
};
using ListPtr = std::unique_ptr<GenericList, ListDeleter>;

TEST(List, InsertIntoEmptyListThroughEitherCursor)
{
    ListPtr one(LIST_Create());
    // Inserting into an empty list through cursor 1 sets only that cursor, while going through
    // cursor 0 sets both. Later tests use this to get a list whose cursor 0 is null.
    ASSERT_EQ(LIST_Insert(one.get(), LIST_NEXT, 1, V(1)), 0);
    EXPECT_EQ(one->first->data, V(1));
    EXPECT_EQ(one->cursor1, one->first);
    EXPECT_EQ(one->cursor0, nullptr);

    ListPtr zero(LIST_Create());
    ASSERT_EQ(LIST_Insert(zero.get(), LIST_NEXT, 0, V(1)), 0);
    EXPECT_EQ(zero->cursor0, zero->first);
    EXPECT_EQ(zero->cursor1, zero->first);
    EXPECT_EQ(zero->first->next, zero->first);
    EXPECT_EQ(zero->first->previous, zero->first);
}

// A where of 5 inserts before the cursor and any other code after it, and the cursor then moves to
// the new node. For example 1, then 2 after it, then 3 before the cursor on 2 gives 1, 3, 2.
struct InsertStep {
    int where;
    int cursor;
    int value;
};
struct InsertCase {
    const char* name;
    std::vector<InsertStep> steps;
    std::vector<int> order;
};

TEST(List, InsertionOrderTable)
{
    const InsertCase cases[] = {
        {"appending after the cursor", {{4, 0, 1}, {4, 0, 2}, {4, 0, 3}}, {1, 2, 3}},
        {"inserting before the first node puts it in front", {{4, 0, 1}, {5, 0, 2}, {5, 0, 3}}, {3, 2, 1}},
        {"before then after", {{4, 0, 1}, {4, 0, 2}, {5, 0, 3}}, {1, 3, 2}},
        {"any code but 5 inserts after", {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}}, {1, 2, 3}},
        {"the other cursor stays on the first node", {{4, 0, 1}, {4, 0, 2}, {4, 1, 3}}, {1, 3, 2}},
    };
    for (const InsertCase& c : cases) {
        ListPtr list(LIST_Create());
        for (const InsertStep& step : c.steps)
            ASSERT_EQ(LIST_Insert(list.get(), step.where, step.cursor, V(step.value)), 0) << c.name;
        EXPECT_EQ(Order(list.get()), c.order) << c.name;
        EXPECT_EQ(list->count, static_cast<int>(c.order.size()));
        ExpectRing(list.get());
    }
}

TEST(List, CursorOnNoNodeIsRefusedNotFollowed)
{
    ListPtr list(LIST_Create());
    ASSERT_EQ(LIST_Insert(list.get(), LIST_NEXT, 1, V(1)), 0);  // cursor 0 stays empty
    // Insert returns the error itself, while Remove and Replace return null and Seek returns 0. A
    // 0 from Seek is also a normal answer, so only LIST_Status tells the two apart.
    EXPECT_EQ(LIST_Insert(list.get(), LIST_NEXT, 0, V(2)), LIST_BAD_CURSOR);
    EXPECT_EQ(LIST_Status, LIST_BAD_CURSOR);
    EXPECT_EQ(LIST_Remove(list.get(), LIST_NEXT, 0), nullptr);
    EXPECT_EQ(LIST_Status, LIST_BAD_CURSOR);
    EXPECT_EQ(LIST_Replace(list.get(), LIST_NEXT, 0, V(3)), nullptr);
    EXPECT_EQ(LIST_Status, LIST_BAD_CURSOR);
    EXPECT_EQ(LIST_Seek(list.get(), LIST_PREVIOUS, 0), 0);
    EXPECT_EQ(LIST_Status, LIST_BAD_CURSOR);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(Order(list.get()), std::vector<int>{1});
}

TEST(List, RemoveOnlyNodeEmptiesList)
{
    ListPtr list(LIST_Create());
    LIST_Insert(list.get(), LIST_NEXT, 0, V(1));
    EXPECT_EQ(LIST_Remove(list.get(), LIST_NEXT, 0), V(1));
    EXPECT_EQ(LIST_Status, LIST_OK);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->cursor0, nullptr);
    EXPECT_EQ(list->cursor1, nullptr);
    EXPECT_EQ(list->count, 0);
    // Cursor 0 is null by now as well, but an empty list is reported before a bad cursor.
    EXPECT_EQ(LIST_Remove(list.get(), LIST_NEXT, 0), nullptr);
    EXPECT_EQ(LIST_Status, LIST_EMPTY);
    EXPECT_EQ(LIST_Remove(nullptr, LIST_NEXT, 0), nullptr);
    EXPECT_EQ(LIST_Status, LIST_NO_LIST);
}

TEST(List, RemoveFirstNodeMovesFirstByDirection)
{
    // The direction picks the new first node. Moving to the next leaves 2, 3; moving to the
    // previous lands on 3, and reading the ring from there gives 3, 2.
    struct Case {
        int move;
        std::vector<int> order;  // after removing 1 from 1, 2, 3
        int cursor;              // the value the cursor (and first) moves to
    } cases[] = {{LIST_NEXT, {2, 3}, 2}, {LIST_PREVIOUS, {3, 2}, 3}};
    for (const Case& c : cases) {
        ListPtr list(LIST_Create());
        for (int v : {1, 2, 3})
            LIST_Insert(list.get(), LIST_NEXT, 0, V(v));
        LIST_Seek(list.get(), LIST_FIRST, 0);
        // If the second cursor didn't follow, it would still point at the removed node.
        list->cursor1 = list->cursor0;  // both cursors on the removed node
        EXPECT_EQ(LIST_Remove(list.get(), c.move, 0), V(1));
        EXPECT_EQ(Order(list.get()), c.order);
        EXPECT_EQ(IndexOf(list->cursor0->data), c.cursor);
        EXPECT_EQ(list->cursor1, list->cursor0) << "the other cursor follows";
        ExpectRing(list.get());
    }
}

TEST(List, ReplaceAndErrors)
{
    ListPtr list(LIST_Create());
    EXPECT_EQ(LIST_Replace(list.get(), LIST_FIRST, 0, V(2)), nullptr);
    EXPECT_EQ(LIST_Status, LIST_EMPTY);
    LIST_Insert(list.get(), LIST_NEXT, 0, V(1));
    // With one node, last and first are the same. Replace returns the old data, which stays the
    // caller's to deal with.
    EXPECT_EQ(LIST_Replace(list.get(), LIST_LAST, 0, V(2)), V(1));
    EXPECT_EQ(list->first->data, V(2));
    EXPECT_EQ(LIST_Replace(list.get(), 6, 0, V(3)), nullptr);
    EXPECT_EQ(LIST_Status, LIST_BAD_POSITION);
    EXPECT_EQ(LIST_Replace(nullptr, 0, 0, V(3)), nullptr);
    EXPECT_EQ(LIST_Status, LIST_NO_LIST);
}

TEST(List, SeekTable)
{
    ListPtr list(LIST_Create());
    for (int v : {1, 2, 3, 4})
        LIST_Insert(list.get(), LIST_NEXT, 0, V(v));
    // The rows run in order on one list, each starting where the previous one left the cursors.
    // Landing on the first node answers 0 and on the last 1; in the middle the answer is 4 after a
    // next, 5 after a previous and 3 after a jump to cursor 1. Steps wrap round: next from 4 lands
    // on 1, and previous from 1 lands on 4.
    struct Case {
        int position;
        int cursor;
        int answer;
        int lands;  // value under the cursor afterwards
        int32_t status;
    } steps[] = {
        {LIST_FIRST, 0, 0, 1, LIST_OK},    {LIST_NEXT, 0, 4, 2, LIST_OK},     {LIST_NEXT, 0, 4, 3, LIST_OK},
        {LIST_NEXT, 0, 1, 4, LIST_OK},     {LIST_NEXT, 0, 0, 1, LIST_OK},     {LIST_PREVIOUS, 0, 1, 4, LIST_OK},
        {LIST_LAST, 1, 1, 4, LIST_OK},     {LIST_PREVIOUS, 1, 5, 3, LIST_OK}, {LIST_CURSOR1, 0, 3, 3, LIST_OK},
        {LIST_FIRST, 2, 0, 3, LIST_BAD_CURSOR}, {6, 0, 0, 3, LIST_BAD_POSITION},
    };
    for (const Case& s : steps) {
        EXPECT_EQ(LIST_Seek(list.get(), s.position, s.cursor), s.answer) << s.position << "/" << s.cursor;
        EXPECT_EQ(LIST_Status, s.status);
        // Cursor number 2 is read here as cursor 0, which shows that a refused seek leaves it on
        // 3.
        const ListNode* moved = s.cursor == 1 ? list->cursor1 : list->cursor0;
        EXPECT_EQ(IndexOf(moved->data), s.lands);
    }

    ListPtr single(LIST_Create());
    LIST_Insert(single.get(), LIST_NEXT, 0, V(1));
    // The only node is both first and last, so the direction decides the answer: previous gives 1,
    // next gives 0.
    EXPECT_EQ(LIST_Seek(single.get(), LIST_PREVIOUS, 0), 1);
    EXPECT_EQ(LIST_Seek(single.get(), LIST_NEXT, 0), 0);
    ListPtr empty(LIST_Create());
    EXPECT_EQ(LIST_Seek(empty.get(), LIST_PREVIOUS, 0), 1);
    EXPECT_EQ(LIST_Seek(empty.get(), LIST_FIRST, 0), 0);
    EXPECT_EQ(LIST_Seek(nullptr, LIST_FIRST, 0), 0);
    EXPECT_EQ(LIST_Status, LIST_NO_LIST);
}

void Record(void* data, void* argument) { static_cast<std::vector<int>*>(argument)->push_back(IndexOf(data)); }

TEST(List, DestroyRemovesLastToFirst)
{
    // A raw pointer is used because LIST_Destroy sets the caller's pointer to null, which is
    // checked below.
    GenericList* list = LIST_Create();
    for (int v : {1, 2, 3})
        LIST_Insert(list, LIST_NEXT, 0, V(v));
    std::vector<int> seen;
    EXPECT_EQ(LIST_Destroy(&list, Record, &seen), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(LIST_Status, LIST_OK);

    GenericList* empty = LIST_Create();
    // Destroying an empty list succeeds with 0 yet leaves LIST_EMPTY in the status. The pointer is
    // null afterwards, so a second destroy answers LIST_NO_LIST.
    EXPECT_EQ(LIST_Destroy(&empty, Record, &seen), 0);
    EXPECT_EQ(LIST_Status, LIST_EMPTY);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(LIST_Destroy(&empty, nullptr, nullptr), LIST_NO_LIST);

    GenericList* owned = LIST_Create();
    LIST_Insert(owned, LIST_NEXT, 0, LIST_Alloc(10));
    LIST_Insert(owned, LIST_NEXT, 0, LIST_Alloc(20));
    LIST_DestroyFree(&owned);  // the sanitizer build shows a leak if the data were kept
    EXPECT_EQ(owned, nullptr);
}

}  // namespace
