// Named lists: the registry and the four list commands.
#include "CommandFixture.h"
#include "commands/nlist/ZC_QueryList.h"

namespace {

// Runs the list commands through Run and RunPrinted, then reads the registry with the NLIST calls
// to see what each command left behind. Replies are captured only through Query, which turns the
// standard-input companion on for a single command. A registry that has never held a list differs
// from an emptied one: "deletelist -all" answers 0 in the first test and 1 once lists have been
// defined and deleted. The first test therefore has to start before anything is defined.
class ListTest : public CommandTest {
protected:
    // The "<no list>" entry tells a missing list from one that exists without members, which comes
    // back as an empty vector.
    static std::vector<std::string> Members(const char* name) {
        const NamedListMembers* members = NLIST_Find(name);
        return members ? *members : std::vector<std::string>{"<no list>"};
    }
    // The replies of a query, the standard-input companion carrying them to standard output.
    static std::pair<int, std::string> Query(const std::vector<std::string>& words) {
        // The companion is a switch shared by all commands, so it goes off again before the result
        // is returned.
        ZC_SetStdinCompanionOn(1);
        auto result = RunPrinted(words);
        ZC_SetStdinCompanionOn(0);
        return result;
    }
};

TEST_F(ListTest, RegistryBeforeTheFirstDefinition) {
    const char** array = nullptr;
    EXPECT_EQ(NLIST_Names(&array), NLIST_FAIL);
    EXPECT_EQ(array, nullptr);
    // Freeing a null array answers 1; freeing a real one answers 0 and sets the pointer to null,
    // as the next test shows.
    EXPECT_EQ(NLIST_FreeArray(&array), 1);
    // Starting from 7 shows that the failing count still writes 0.
    int count = 7;
    EXPECT_EQ(NLIST_Count("x", &count), NLIST_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Run({"deletelist", "-all"}), 0);
    EXPECT_EQ(Query({"querylist", "-all"}).first, 0);
    EXPECT_EQ(NLIST_Define(""), NLIST_FAIL);
    EXPECT_EQ(NLIST_Define(nullptr), NLIST_FAIL);
}

TEST_F(ListTest, DefineKeepsOneOfEqualMembersAndRedefineEmptiesInPlace) {
    EXPECT_EQ(Run({"definelist", "-list", "A", "-e", "x", "-element", "y", "-e", "x"}), 1);
    EXPECT_EQ(Run({"definelist", "-list", "B", "-e", "z"}), 1);
    EXPECT_EQ(Members("A"), (std::vector<std::string>{"x", "y"}));
    // Redefining replaces the members but keeps the list's place, so A still comes before B in the
    // names below.
    EXPECT_EQ(Run({"definelist", "-list", "A", "-e", "w"}), 1);
    EXPECT_EQ(Members("A"), std::vector<std::string>{"w"});
    const char** names = nullptr;
    ASSERT_EQ(NLIST_Names(&names), NLIST_OK);
    EXPECT_STREQ(names[0], "A");
    EXPECT_STREQ(names[1], "B");
    // The array has no separate count; a null pointer ends it.
    EXPECT_EQ(names[2], nullptr);
    EXPECT_EQ(NLIST_FreeArray(&names), 0);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(Run({"definelist", "-e", "x"}), 0);
    EXPECT_EQ(Run({"definelist", "-list"}), 0);
    // Names and members compare exactly.
    EXPECT_EQ(NLIST_Find("a"), nullptr);
}

TEST_F(ListTest, ChangeAddsEverythingBeforeItRemoves) {
    ASSERT_EQ(Run({"definelist", "-list", "L", "-e", "a", "-e", "b"}), 1);
    // The additions make a, b, c, d and the removals of c and a then leave b, d. Taken in the
    // order written, the first "-d c" would find nothing and c would stay.
    EXPECT_EQ(Run({"changelist", "-d", "c", "-list", "L", "-a", "c", "-d", "a", "-a", "d"}), 1);
    EXPECT_EQ(Members("L"), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(Run({"changelist", "-list", "L", "-deleteelement", "nomember"}), 1);
    EXPECT_EQ(Run({"changelist", "-list", "missing", "-a", "x"}), 0);
    EXPECT_EQ(Run({"changelist", "-a", "x"}), 0);
    EXPECT_EQ(Run({"changelist", "-d", "x"}), 0);
    // Without a list name, an addition or removal is refused, but a command with no options at all
    // answers 1.
    EXPECT_EQ(Run({"changelist"}), 1);
    EXPECT_EQ(Members("L"), (std::vector<std::string>{"b", "d"}));
}

TEST_F(ListTest, QueryRepliesEachEntryOnItsOwnLine) {
    CurrentWindow(ZC_KIND_RUNTIME);
    // A separator other than a line break shows that list entries do not use it.
    ZC_SetReplySeparator(",");
    ASSERT_EQ(Run({"definelist", "-list", "second", "-e", "m1", "-e", "m2"}), 1);
    ASSERT_EQ(Run({"definelist", "-list", "first"}), 1);
    EXPECT_EQ(Query({"querylist", "-list", "second"}), std::make_pair(1, std::string("m1\nm2\n")));
    // Lists come in the order of their definition, not by name.
    EXPECT_EQ(Query({"querylist", "-all"}), std::make_pair(1, std::string("second\nfirst\n")));
    // An empty list and a missing one both print nothing; only the answer, 1 or 0, tells them
    // apart.
    EXPECT_EQ(Query({"querylist", "-list", "first"}), std::make_pair(1, std::string()));
    EXPECT_EQ(Query({"querylist", "-list", "none"}), std::make_pair(0, std::string()));
    EXPECT_EQ(Query({"querylist"}), std::make_pair(0, std::string()));
}

TEST_F(ListTest, QueryWithoutAnyWindowSaysSoAndGoesOn) {
    ASSERT_EQ(Run({"definelist", "-list", "L", "-e", "m"}), 1);
    EXPECT_EQ(Query({"querylist", "-l", "L"}),
              std::make_pair(1, std::string("[ZLCMD_QueryList]***Can't get main window***\nm\n")));
}

TEST_F(ListTest, DeleteOneOrAll) {
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(Run({"definelist", "-list", name, "-e", "x"}), 1);
    EXPECT_EQ(Run({"deletelist", "-list", "b"}), 1);
    EXPECT_EQ(Run({"deletelist", "-list", "b"}), 0);
    EXPECT_EQ(Run({"deletelist"}), 0);
    EXPECT_EQ(Run({"deletelist", "-all"}), 1);
    EXPECT_EQ(NLIST_Find("a"), nullptr);
    EXPECT_EQ(NLIST_Find("c"), nullptr);
    // The registry stays: with no list left, deleting all has nothing to do.
    EXPECT_EQ(Run({"deletelist", "-all"}), 1);
    EXPECT_EQ(ZC_QueryList(nullptr, nullptr), 1);
}

}  // namespace
