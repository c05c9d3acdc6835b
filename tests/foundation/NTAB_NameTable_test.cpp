/*
 * Tests a table from string keys to value pointers whose entries also form an ordered list. New
 * entries go to the front, and a successful lookup swaps the found entry with the first, so even a
 * search changes the order that later walks see. The tests therefore build a new table for each
 * case and read the order through a walk, which leaves it alone. Values are searched by pointer,
 * by predicate or through a value key, and they stay the caller's property.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/NTAB_NameTable.h"

namespace {

struct TableDeleter {
    void operator()(NameTable* table) const { NTAB_Destroy(table, nullptr, nullptr); }
};
using TablePtr = std::unique_ptr<NameTable, TableDeleter>;

int gValues[8];

// Returning 1 keeps the walk going; 0 would stop it after this entry.
int CollectKey(NameTableEntry* entry, void* argument)
{
    static_cast<std::vector<std::string>*>(argument)->push_back(entry->key);
    return 1;
}

std::vector<std::string> Keys(NameTable* table)
{
    std::vector<std::string> keys;
    NTAB_Walk(table, CollectKey, &keys);
    return keys;
}

TablePtr Make(std::initializer_list<const char*> keys)
{
    TablePtr table(NTAB_Create());
    int i = 0;
    // Values are handed out in argument order, so "a" gets gValues[0]. The list ends up reversed,
    // since each key goes to the front.
    for (const char* key : keys)
        NTAB_Add(table.get(), key, &gValues[i++]);
    return table;
}

TEST(NameTable, AdditionsGoToTheFront)
{
    TablePtr table = Make({"a", "b", "c"});
    EXPECT_EQ(Keys(table.get()), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(NTAB_Count(table.get()), 3);
}

TEST(NameTable, LookupsSwapWithTheFirstEntry)
{
    // Each table starts as c, b, a. Finding "a" swaps it with "c" and gives a, b, c; merely moving
    // it to the front would give a, c, b. A failed lookup changes nothing.
    struct Case {
        std::vector<const char*> finds;
        std::vector<std::string> order;
    } cases[] = {
        {{"a"}, {"a", "b", "c"}},
        {{"a", "c"}, {"c", "b", "a"}},
        {{"c"}, {"c", "b", "a"}},
        {{"b"}, {"b", "c", "a"}},
        {{"missing"}, {"c", "b", "a"}},
    };
    for (const Case& c : cases) {
        TablePtr table = Make({"a", "b", "c"});
        for (const char* key : c.finds)
            NTAB_Find(table.get(), key);
        EXPECT_EQ(Keys(table.get()), c.order);
    }
}

TEST(NameTable, DuplicateKeyIsRefusedAndMovedToFront)
{
    TablePtr table = Make({"a", "b", "c"});
    EXPECT_EQ(NTAB_Add(table.get(), "a", &gValues[7]), nullptr);
    NameTableEntry* entry = NTAB_Find(table.get(), "a");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value, &gValues[0]) << "the old value stays";
    EXPECT_EQ(Keys(table.get()).front(), "a");
    EXPECT_EQ(NTAB_Count(table.get()), 3);
}

TEST(NameTable, KeysAreCaseSensitiveAndCopied)
{
    TablePtr table(NTAB_Create());
    char key[] = "Swiss";
    ASSERT_NE(NTAB_Add(table.get(), key, &gValues[0]), nullptr);
    ASSERT_NE(NTAB_Add(table.get(), "swiss", &gValues[1]), nullptr);
    key[0] = 'X';
    EXPECT_EQ(NTAB_Find(table.get(), "Swiss")->value, &gValues[0]);
    EXPECT_EQ(NTAB_Find(table.get(), "swiss")->value, &gValues[1]);
    NameTableEntry* entry = nullptr;
    EXPECT_EQ(NTAB_SearchKey(table.get(), "SWISS", &entry), 0);
    // The entry pointer may be null when only the yes or no matters.
    EXPECT_EQ(NTAB_SearchKey(table.get(), "Swiss", nullptr), 1);
    EXPECT_EQ(NTAB_Find(table.get(), nullptr), nullptr);
    EXPECT_EQ(NTAB_Find(nullptr, "Swiss"), nullptr);
}

int IsSecond(void* value, void* /*argument*/) { return value == &gValues[1]; }

TEST(NameTable, ValueSearches)
{
    TablePtr table = Make({"a", "b", "c"});
    NameTableEntry* entry = nullptr;
    // Without a predicate the value pointer itself is compared; with one, as below, the predicate
    // decides and the value argument can be null.
    ASSERT_EQ(NTAB_SearchValue(table.get(), &gValues[0], nullptr, &entry), 1);
    EXPECT_STREQ(entry->key, "a");
    EXPECT_EQ(Keys(table.get()).front(), "a");
    ASSERT_NE(NTAB_FindValue(table.get(), nullptr, IsSecond), nullptr);
    EXPECT_STREQ(NTAB_FindValue(table.get(), nullptr, IsSecond)->key, "b");
    EXPECT_EQ(NTAB_FindValue(table.get(), &gValues[6], nullptr), nullptr);
}

// Values keyed by their parity: the hash holds candidates, the predicate decides.
uint64_t Parity(const void* value) { return uint64_t(*static_cast<const int*>(value) & 1); }
int SameValue(void* value, void* argument) { return *static_cast<int*>(value) == *static_cast<int*>(argument); }

TEST(NameTable, KeyedValueSearchesMoveTheListAsTheLongSearch)
{
    int values[4] = {3, 4, 3, 5};
    TablePtr table(NTAB_Create());
    // The value key is set while the table is still empty, so each entry is added under it.
    ASSERT_EQ(NTAB_SetValueKey(table.get(), Parity), 1);
    for (const char* key : {"a", "b", "c", "d"}) NTAB_Add(table.get(), key, &values[key[0] - 'a']);
    // d c b a: of the two threes, "c" is nearer the front.
    int three = 3, four = 4, six = 6;
    NameTableEntry* entry = nullptr;
    // Key 1 holds a, c and d, and the predicate rules out d with its 5. The hit swaps c with d,
    // giving c, d, b, a; finding b next swaps it with c, giving b, d, c, a.
    ASSERT_EQ(NTAB_SearchKeyedValue(table.get(), 1, &three, SameValue, &entry), 1);
    EXPECT_STREQ(entry->key, "c");
    ASSERT_EQ(NTAB_SearchKeyedValue(table.get(), 0, &four, SameValue, &entry), 1);
    EXPECT_STREQ(entry->key, "b");
    EXPECT_EQ(Keys(table.get()), (std::vector<std::string>{"b", "d", "c", "a"}));
    // 6 shares its parity with the 4 under "b", so a matching key alone must not count as a hit.
    EXPECT_EQ(NTAB_SearchKeyedValue(table.get(), 0, &six, SameValue, &entry), 0);
    // A value that changes is found under its new key once the owner says so.
    values[0] = 6;
    // Changing 3 to 6 moves the value from key 1 to key 0. The table can't notice a write through
    // the caller's pointer, so this call has to follow each such change.
    NTAB_ValueChanged(table.get(), NTAB_Find(table.get(), "a"));
    ASSERT_EQ(NTAB_SearchKeyedValue(table.get(), 0, &six, SameValue, &entry), 1);
    EXPECT_STREQ(entry->key, "a");
    EXPECT_EQ(NTAB_Find(table.get(), "c")->value, &values[2]) << "keys still found after the moves";
}

int StopAtOnce(NameTableEntry*, void* argument)
{
    ++*static_cast<int*>(argument);
    return 0;
}

struct SearchingWalk {
    NameTable* table;
    std::vector<std::string> seen;
};
int SearchWhileWalking(NameTableEntry* entry, void* argument)
{
    auto* walk = static_cast<SearchingWalk*>(argument);
    walk->seen.push_back(entry->key);
    NTAB_Find(walk->table, "a");  // moves "a" to the front during the walk
    return 1;
}

TEST(NameTable, WalksAndCounts)
{
    TablePtr table = Make({"a", "b", "c"});
    int calls = 0;
    // The walk answers 0 when the callback stops it and 1 otherwise, even with no table or no
    // callback.
    EXPECT_EQ(NTAB_Walk(table.get(), StopAtOnce, &calls), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(NTAB_Walk(nullptr, StopAtOnce, &calls), 1);
    EXPECT_EQ(NTAB_Walk(table.get(), nullptr, nullptr), 1);

    SearchingWalk walk{table.get(), {}};
    // The first callback swaps "a" with "c" while the walk stands on "c", which is then last. A
    // walk following the live links would end there and miss the others.
    NTAB_Walk(table.get(), SearchWhileWalking, &walk);
    EXPECT_EQ(walk.seen, (std::vector<std::string>{"c", "b", "a"})) << "each entry once, in the starting order";

    // A missing table counts as -1, which keeps it apart from an empty one at 0.
    EXPECT_EQ(NTAB_Count(nullptr), -1);
    TablePtr empty(NTAB_Create());
    EXPECT_EQ(NTAB_Count(empty.get()), 0);
}

void CollectValue(void* value, void* argument) { static_cast<std::vector<void*>*>(argument)->push_back(value); }

TEST(NameTable, DestroyHandsOverEveryValueFirstToLast)
{
    // No smart pointer here: the test destroys the table itself to pass a callback, and a second
    // destroy would act on a dead table.
    NameTable* table = NTAB_Create();
    NTAB_Add(table, "a", &gValues[0]);
    NTAB_Add(table, "b", &gValues[1]);
    std::vector<void*> values;
    NTAB_Destroy(table, CollectValue, &values);
    EXPECT_EQ(values, (std::vector<void*>{&gValues[1], &gValues[0]}));
    // A null table is accepted even with a callback given.
    NTAB_Destroy(nullptr, CollectValue, &values);
}

}  // namespace
