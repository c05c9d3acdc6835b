// The command table's rows and order, exact matching of command words, and command lines built
// from words.
#include <cstring>
#include <set>

#include "CommandFixture.h"

namespace {

// Compares the command table row by row with the expected words, then checks lookup by word and
// the passing of words to a handler. The position in this list is the expected row number, so a
// new command needs its word here at the same place as in the table. The order is not strictly
// alphabetical ("setdisplay" stands before "setbackground", and "openurl" comes last), so a binary
// search over it could miss words.
constexpr const char* kWords[ZC_COMMAND_COUNT] = {
    "activatehotspot", "addcallout", "addcircle", "addline", "addmultiline", "addngp", "addrectangle", "addtext",
    "animate", "appendbuffer", "blockbegin", "boxvis", "changegroup", "changelist", "changengp", "changepreference",
    "changesheet", "clearbuffer", "closemagnifier", "closesheet", "closewindow", "colorsheet", "deactivatehotspot",
    "definelist", "delete", "deletelist", "deletengp", "displayvideo", "displaywindow", "executelink", "exitdrovane",
    "hidesheet", "hidewindow", "highlighthotspot", "iconifywindow", "magnify", "movewindow", "opencgm",
    "opencomposite", "openmagnifier", "openwindow", "openremotewindow", "queryaction", "querybuffer",
    "querydisplaycenter", "querydisplaywidth", "queryhotspots", "querylinks", "querylist", "querylocation",
    "queryngp", "querypixelheight", "querypixelwidth", "querysheets", "querytargetwindow", "querywindowid",
    "querywindows", "queryzoombox", "queryzoomfactor", "queryzoomincrement", "resizewindow", "saveredlining",
    "savesinglecgm", "setdisplay", "setbackground", "setmagnifier", "setmenu", "setproperty", "setseparator",
    "setwindowtitle", "showsheet", "showwindow", "targetwindow", "timer", "togglewindow", "transformsheet",
    "unhighlighthotspot", "uniconifywindow", "zoom", "openurl"};

TEST(CommandTable, EightyRowsInOrderThenTheEnd) {
    std::set<BshHandler> handlers;
    for (int i = 0; i < ZC_COMMAND_COUNT; ++i) {
        // An ASSERT, so that a table that ends too early stops the test here instead of being read
        // on past its end row.
        ASSERT_NE(CommandTable[i].word, nullptr) << i;
        EXPECT_STREQ(CommandTable[i].word, kWords[i]) << i;
        EXPECT_NE(CommandTable[i].handler, nullptr) << kWords[i];
        EXPECT_EQ(CommandTable[i].data, -1) << kWords[i];
        // The set keeps one entry per distinct handler: 80 rows with one shared pair give 79.
        handlers.insert(CommandTable[i].handler);
    }
    EXPECT_EQ(CommandTable[ZC_COMMAND_COUNT].word, nullptr);
    EXPECT_EQ(CommandTable[ZC_COMMAND_COUNT].handler, nullptr);
    // The end row has the same data value as the command rows, so -1 cannot be used to find the
    // end; the null word can.
    EXPECT_EQ(CommandTable[ZC_COMMAND_COUNT].data, -1);
    // "magnify" and "openmagnifier" share their handler; every other row has its own.
    EXPECT_EQ(handlers.size(), 79u);
    EXPECT_EQ(ZC_FindCommand("magnify")->handler, ZC_FindCommand("openmagnifier")->handler);
    EXPECT_EQ(ZC_FindCommand("opencgm")->handler, &RTCMD_OpenCgm);
    EXPECT_EQ(ZC_FindCommand("querylist")->handler, &ZLCMD_QueryList);
}

TEST(CommandTable, WordsMatchExactly) {
    // Covers a different case, a word cut short and a word with a letter too many: neither
    // prefixes nor abbreviations find a row.
    for (const char* word : {"Opencgm", "opencg", "opencgmx", "", "OPENURL"}) EXPECT_EQ(ZC_FindCommand(word), nullptr) << word;
    EXPECT_EQ(ZC_FindCommand(nullptr), nullptr);
    EXPECT_EQ(ZC_RunCommandWords(nullptr, {}), 0);
    // An unknown command answers 0, which handlers also use for a refusal, so the answer alone
    // does not tell the two apart.
    EXPECT_EQ(ZC_RunCommandWords(nullptr, {"nosuchcommand", "-all"}), 0);
}

class BuiltCommandTest : public CommandTest {};

// A built command line keeps a file name with blanks as one word, and a word that looks like a
// second command stays a value.
TEST_F(BuiltCommandTest, WordsReachTheHandlerAsTheyAre) {
    ZI_Window* window = CurrentWindow(ZC_KIND_RUNTIME);
    // Were the words joined without protection, the sheet would be called "two" and the text after
    // the semicolon could run as a command of its own.
    EXPECT_EQ(Run({"opencgm", "-file", Fixture("pu_lines_binary.cgm"), "-sheet", "two words; closesheet -all"}), 1);
    EXPECT_EQ(SheetNames(window), std::vector<std::string>{"two words; closesheet -all"});
    EXPECT_EQ(Run({"definelist", "-list", "a b", "-element", "x y"}), 1);
    // Must stop the test when the list is missing, because the next line dereferences the result.
    ASSERT_NE(NLIST_Find("a b"), nullptr);
    EXPECT_EQ(*NLIST_Find("a b"), std::vector<std::string>{"x y"});
}

}  // namespace
