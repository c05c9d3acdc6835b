// NGP commands over a loaded drawing with three groups and a small template library: what each
// command adds, changes or deletes, and the refusal lines with their codes, which change nothing.
#include <cstdio>
#include <cstdlib>

#include "CommandFixture.h"
#include "commands/handlers/ZC_NgpCommands.h"
#include "foundation/ERR_Error.h"
#include "toolkit/ngp/NGP_Store.h"

namespace {

// Runs the NGP commands on a sheet with the groups g1, g2 and g3 and compares a one-line picture
// of all groups before and after. SetUp loads the drawing, adds the groups, fills the template
// store and defines the list "pair" of g2 and g3, in that order because the groups need the sheet.
// A command takes its template from the store, its groups from "-group", "-list" or "-all", and
// either changes all of them or none. Refusals are told apart by the answer, the printed line and
// LastErrorCode.
class NgpCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // In a window of this kind the commands need "-sheet"; the author window in the last test
        // can do without it.
        window_ = CurrentWindow(ZC_KIND_RUNTIME);
        ASSERT_EQ(Run({"opencgm", "-file", Fixture("pu_lines_binary.cgm"), "-sheet", "lines"}), 1);
        sheet_ = Sheet(window_, "lines");
        ASSERT_NE(sheet_, nullptr);
        for (const char* name : {"g1", "g2", "g3"}) AddGroup(name);
        // A failed ASSERT in there returns from StoreTemplates only, so SetUp would still go on to
        // the next line.
        StoreTemplates();
        ASSERT_EQ(Run({"definelist", "-list", "pair", "-e", "g2", "-e", "g3"}), 1);
    }
    void TearDown() override {
        // The template store belongs to no window or sheet, so it is emptied here; otherwise the
        // next test would add "size" and "colour" to a store that already holds them.
        NGP_StoreClear();
        CommandTest::TearDown();
    }
    ZI_Group* AddGroup(const char* name) {
        // GroupInfo takes non-const text pointers, hence the casts.
        GroupInfo info{const_cast<char*>(name), const_cast<char*>(""), 0};
        ZI_Group* group = nullptr;
        // An EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(ZI_CreateGroup(sheet_, &info, &group), ZI_OK);
        return group;
    }
    // "size": a number from 0 to 10; "colour": "red" or "blue".
    static void StoreTemplates() {
        // Static, because the record only points at the limits and the pointer must stay valid
        // after this function returns. The two items are the lowest and highest value: 4 and 7 are
        // accepted below, 11 and 70 are refused.
        static float range[2] = {0.0f, 10.0f};
        NgpRecord size{};
        NGP_SetName(&size, "size");
        size.valueType = NGP_TYPE_NUMBER;
        size.value.number.constraint = NGP_CONSTRAINT_RANGE;
        size.value.number.items = range;
        size.value.number.itemCount = 2;
        ASSERT_EQ(NGP_StoreAdd(&size), 1);
        // Writable static arrays, as the items are non-const pointers that must outlive the
        // function. For a set, the items are the allowed texts themselves, so "green" is refused.
        static char red[] = "red", blue[] = "blue";
        static char* colours[2] = {red, blue};
        NgpRecord colour{};
        NGP_SetName(&colour, "colour");
        colour.valueType = NGP_TYPE_TEXT;
        colour.value.text.constraint = NGP_CONSTRAINT_SET;
        colour.value.text.items = colours;
        colour.value.text.itemCount = 2;
        ASSERT_EQ(NGP_StoreAdd(&colour), 1);
    }
    // Every group with its NGPs, as "g1[size=5] g2[] g3[]" (a number or text after "=" when set).
    std::string Groups() const {
        std::string text;
        // Groups are linked in the order they were created, which keeps g1, g2, g3 fixed in the
        // expected texts.
        for (ZI_Group* group = sheet_->groups.first; group; group = group->next) {
            text += std::string(text.empty() ? "" : " ") + group->info.name + "[";
            for (GroupNgpEntry* entry = group->ngps.first; entry; entry = entry->next) {
                const NgpRecord* r = entry->record;
                text += std::string(entry == group->ngps.first ? "" : ",") + r->name;
                // An NGP added without "-value" has no value set and shows as its name alone, as
                // in "g1[size]".
                if (!r->valueSet) continue;
                char value[64] = "";
                // The %g format drops needless decimals, so 4.0 is shown as "4".
                if (r->valueType == NGP_TYPE_NUMBER) std::snprintf(value, sizeof value, "%g", r->value.number.value);
                if (r->valueType == NGP_TYPE_TEXT) std::snprintf(value, sizeof value, "%s", r->value.text.value);
                text += std::string("=") + value;
            }
            text += "]";
        }
        return text;
    }
    ZI_Window* window_ = nullptr;
    ZI_Sheet* sheet_ = nullptr;
};

// One command with all that is checked after it. An empty printed text means that the command must
// print nothing.
struct NgpCase {
    std::vector<std::string> words;
    int answer;
    int32_t code;  // LastErrorCode after a refusal with a code, else 0
    const char* printed;
    const char* groups;  // every group's NGPs afterwards
};

const char* const kNotInSheet = ZC_NGP_TEXT_NOT_IN_SHEET;
const char* const kOutsideConstraint = ZC_NGP_TEXT_BAD_VALUE;

TEST_F(NgpCommandTest, AddChangeAndDeleteInTurn) {
    // The rows build on each other, so moving or dropping one changes what the later ones expect.
    // "big" goes to g2 and g3 through "pair", which is why changing it with "-all" is refused: g1
    // lacks it. Naming a "colour" NGP "size" is refused because g1 already holds "size" as a
    // number. Without "-ngp" the NGP takes its template's name, as "colour" does in g3.
    const NgpCase cases[] = {
        {{"addngp", "-sheet", "lines", "-template", "size", "-group", "g1"}, 1, 0, "", "g1[size] g2[] g3[]"},
        // One group of all holds it already: nothing is added anywhere.
        {{"addngp", "-s", "lines", "-template", "size", "-all"}, 0, ZC_NGP_ERR_ALREADY_HELD,
         "Can not add an NGP that already is contained in one of the groups entered\n", "g1[size] g2[] g3[]"},
        {{"addngp", "-s", "lines", "-t", "size", "-ngp", "big", "-value", "4", "-list", "pair"}, 1, 0, "",
         "g1[size] g2[big=4] g3[big=4]"},
        {{"addngp", "-s", "lines", "-t", "size", "-n", "huge", "-v", "11", "-g", "g1"}, 0, ZC_NGP_ERR_BAD_VALUE,
         kOutsideConstraint, "g1[size] g2[big=4] g3[big=4]"},
        {{"addngp", "-s", "lines", "-t", "colour", "-n", "size", "-g", "g2"}, 0, ZC_NGP_ERR_TYPE_CONFLICT,
         "NGP name and type are inconsistent with other NGPs of the active sheet\n", "g1[size] g2[big=4] g3[big=4]"},
        {{"addngp", "-s", "lines", "-t", "colour", "-v", "red", "-g", "g3"}, 1, 0, "",
         "g1[size] g2[big=4] g3[big=4,colour=red]"},
        {{"addngp", "-s", "lines", "-t", "absent", "-g", "g1"}, 0, 0,
         "The NGP Template is not contained in the NGP Template Library\n", "g1[size] g2[big=4] g3[big=4,colour=red]"},
        {{"addngp", "-s", "lines", "-t", "size", "-n", "odd", "-v", "abc", "-g", "g1"}, 0, 0,
         "The value entered does not match the NGP Template type\n", "g1[size] g2[big=4] g3[big=4,colour=red]"},
        {{"addngp", "-s", "lines", "-t", "size", "-n", "odd", "-g", "nogroup"}, 0, ZC_NGP_ERR_NOT_IN_SHEET,
         kNotInSheet, "g1[size] g2[big=4] g3[big=4,colour=red]"},
        {{"addngp", "-s", "lines", "-t", "size", "-n", "odd", "-menu", "-g", "g1"}, 0, 0, "",
         "g1[size] g2[big=4] g3[big=4,colour=red]"},
        {{"addngp", "-s", "lines", "-t", "size", "-n", "odd"}, 0, 0, "", "g1[size] g2[big=4] g3[big=4,colour=red]"},
        {{"addngp", "-s", "lines", "-t", "size", "-n", "odd", "-list", "absent"}, 0, 0, "",
         "g1[size] g2[big=4] g3[big=4,colour=red]"},
        {{"changengp", "-s", "lines", "-ngp", "big", "-value", "7", "-all"}, 0, ZC_NGP_ERR_NOT_HELD,
         "Can not change an NGP that is not contained in all the groups entered\n",
         "g1[size] g2[big=4] g3[big=4,colour=red]"},
        {{"changengp", "-s", "lines", "-n", "big", "-v", "7", "-l", "pair"}, 1, 0, "",
         "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"changengp", "-s", "lines", "-n", "big", "-v", "70", "-l", "pair"}, 0, ZC_NGP_ERR_BAD_VALUE,
         kOutsideConstraint, "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"changengp", "-s", "lines", "-n", "colour", "-v", "green", "-g", "g3"}, 0, ZC_NGP_ERR_BAD_VALUE,
         kOutsideConstraint, "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"changengp", "-s", "lines", "-n", "absent", "-v", "1", "-all"}, 0, ZC_NGP_ERR_NOT_HELD,
         "The NGP entered does not exist in the active sheet\n", "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"changengp", "-s", "lines", "-n", "big", "-v", "x", "-g", "g2"}, 0, 0,
         "The value entered does not match the NGP type\n", "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"changengp", "-s", "lines", "-n", "big", "-g", "g2"}, 0, 0, "", "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"changengp", "-s", "lines", "-n", "big", "-v", "1", "-g", "nogroup"}, 0, ZC_NGP_ERR_NOT_IN_SHEET, kNotInSheet,
         "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"deletengp", "-s", "lines", "-ngp", "big", "-group", "g1"}, 0, ZC_NGP_ERR_NOT_HELD,
         "Can not delete an NGP that is not contained in all the groups entered\n",
         "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"deletengp", "-s", "lines", "-n", "big", "-g", "nogroup"}, 0, ZC_NGP_ERR_NOT_IN_SHEET, kNotInSheet,
         "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"deletengp", "-s", "absent", "-n", "big", "-all"}, 0, 0, "", "g1[size] g2[big=7] g3[big=7,colour=red]"},
        {{"deletengp", "-s", "lines", "-n", "big", "-list", "pair"}, 1, 0, "", "g1[size] g2[] g3[colour=red]"},
        // A window of kind 2 names its sheet.
        {{"deletengp", "-n", "size", "-g", "g1"}, 0, 0, "", "g1[size] g2[] g3[colour=red]"},
        {{"deletengp", "-s", "lines", "-n", "size", "-g", "g1"}, 1, 0, "", "g1[] g2[] g3[colour=red]"},
    };
    for (const NgpCase& c : cases) {
        std::string line;
        // The whole command goes into the trace, so that a failure names its row.
        for (const std::string& word : c.words) line += word + " ";
        SCOPED_TRACE(line);
        // Cleared for each row, so that a code left by an earlier refusal cannot pass for this
        // one's.
        LastErrorCode = 0;
        const auto [answer, printed] = RunPrinted(c.words);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(printed, c.printed);
        // A row with code 0 leaves LastErrorCode unchecked, even when the command is refused.
        if (c.code) {
            EXPECT_EQ(LastErrorCode, c.code);
        }
        // Compared after refusals too: a command that changed some groups before finding the bad
        // one would show here.
        EXPECT_EQ(Groups(), c.groups);
    }
}

// An NGP of one name may have different types in different groups (stored files hold them); a
// value of the first one's type is a type mismatch in the other group: 12005, nothing changed.
TEST_F(NgpCommandTest, ATypeMismatchInOneGroupIsAValueRefusal) {
    // The records are added straight to the groups, since "addngp" refuses a name already used
    // with another type.
    NgpRecord text{};
    NGP_SetName(&text, "mixed");
    text.valueType = NGP_TYPE_TEXT;
    NgpRecord number{};
    NGP_SetName(&number, "mixed");
    number.valueType = NGP_TYPE_NUMBER;
    GroupNgpEntry* entry = nullptr;
    ASSERT_EQ(ZI_AddGroupNgp(sheet_->groups.first, &text, &entry), ZI_OK);
    // The second group in the list is g2, so g1 holds the text and g2 the number.
    ASSERT_EQ(ZI_AddGroupNgp(sheet_->groups.first->next, &number, &entry), ZI_OK);
    LastErrorCode = 0;
    // The list shares its name with the NGP; the two are looked up separately, by "-l" and "-n".
    ASSERT_EQ(Run({"definelist", "-list", "mixed", "-e", "g1", "-e", "g2"}), 1);
    EXPECT_EQ(RunPrinted({"changengp", "-s", "lines", "-n", "mixed", "-v", "5", "-l", "mixed"}),
              std::make_pair(0, std::string(kOutsideConstraint)));
    EXPECT_EQ(LastErrorCode, ZC_NGP_ERR_BAD_VALUE);
    // Neither group shows "=5": g1, which could have taken the text, is left alone because g2
    // refuses it.
    EXPECT_EQ(Groups(), "g1[mixed] g2[mixed] g3[]");
}

// The commands check that their groups are groups of the sheet first, so only the check itself
// meets a group that cannot be found.
TEST_F(NgpCommandTest, TheGroupCheckTellsAMissingGroupFromAMissingNgp) {
    // Gives g1 the one NGP that the first row finds; "colour" is a stored template but is in no
    // group.
    ASSERT_EQ(Run({"addngp", "-s", "lines", "-t", "size", "-g", "g1"}), 1);
    const struct {
        const char* group;
        const char* ngp;
        int answer;
        int32_t code;
    } cases[] = {
        {"g1", "size", 1, 0},
        {"g1", "colour", 0, ZC_NGP_ERR_NOT_HELD},
        {"nogroup", "size", 0, ZC_NGP_ERR_NO_GROUP},
    };
    for (const auto& c : cases) {
        // The check leaves the code alone when it succeeds, so the first row needs it to be 0
        // beforehand.
        LastErrorCode = 0;
        EXPECT_EQ(ZC_NgpGroupHasNgp(sheet_, c.group, c.ngp), c.answer) << c.group << " " << c.ngp;
        EXPECT_EQ(LastErrorCode, c.code) << c.group << " " << c.ngp;
    }
}

TEST_F(NgpCommandTest, WindowsAndTheActiveObjectsSheet) {
    ZC_SetCurrentWindow(nullptr);
    EXPECT_EQ(RunPrinted({"addngp", "-s", "lines", "-t", "size", "-g", "g1"}),
              std::make_pair(0, std::string("[ZLCMD_AddNGP] ***Can't get current target window***\n")));
    // This window exists but is of the wrong kind, which gives a different message from having no
    // window.
    CurrentWindow(ZC_KIND_MAIN);
    EXPECT_EQ(RunPrinted({"deletengp", "-n", "size", "-all"}),
              std::make_pair(0, std::string("[ZLCMD_DeleteNGP] ***Target window must be a Drovane graphics window***\n")));
    // An author window without "sheet" works on its active object's sheet.
    ZI_Window* author = CurrentWindow(ZC_KIND_AUTHOR);
    // The new sheet is not active by itself, so the first "addngp" below has no sheet to work on.
    ZI_Sheet* notes = AddSheet(author, "notes");
    GroupInfo info{const_cast<char*>("n1"), const_cast<char*>(""), 0};
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(notes, &info, &group), ZI_OK);
    EXPECT_EQ(Run({"addngp", "-t", "size", "-g", "n1"}), 0);  // no active sheet yet
    ASSERT_EQ(ZI_SetActiveSheet(notes), ZI_OK);
    // The same words as before now succeed; only the active sheet has changed. The template comes
    // from the store filled in SetUp, which serves this window as well.
    EXPECT_EQ(Run({"addngp", "-t", "size", "-g", "n1"}), 1);
    GroupNgpEntry* added = nullptr;
    // Looks in the group itself, to show that the NGP went to n1 on the active sheet.
    ASSERT_EQ(ZI_FindGroupNgp(group, "size", &added), ZI_OK);
    EXPECT_NE(added, nullptr);
}

}  // namespace
