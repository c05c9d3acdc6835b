/*
 * Takes menu definitions from text to a finished MenuDefinition and checks the resulting tree, or
 * the messages that explain a refusal. The parser first reads the whole text and then builds the
 * menu bar, popup and tool bar from what it collected, so some messages carry the line where the
 * input ends. The messages sit in one shared list that each parse starts anew, so Errors has to be
 * read before the next parse. Besides wrong input, the tests cover the limits on nesting, size and
 * depth, reading from files, and the trace file.
 */
#include "menulang/ZC_MenuParser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "menulang/ZCP_MenuScanner.h"
#include "menulang/ZC_Condition.h"
#include "menulang/ZC_MenuBuiltins.h"
#include "menulang/ZC_MenuPredicates.h"
#include "menulang/ZC_MenuRecords.h"

namespace {

// Lets a unique_ptr release the whole definition, also when a failed ASSERT leaves the test early.
// A unique_ptr does not call its deleter for null, so a refused parse needs no special case.
struct DefinitionDeleter {
    void operator()(MenuDefinition* definition) const { ZC_FreeMenuDefinition(definition, nullptr, nullptr); }
};
using DefinitionPtr = std::unique_ptr<MenuDefinition, DefinitionDeleter>;

// Gives null when the definition is refused; the reasons are then in Errors. The last argument is
// the path of a trace file, and null asks for none.
DefinitionPtr Parse(const std::string& text)
{
    return DefinitionPtr(ZC_ParseMenuBarFromString(text.data(), text.size(), nullptr));
}

// Copies the list up to its null entry, so the result can be kept while another text is parsed.
std::vector<std::string> Errors()
{
    std::vector<std::string> errors;
    for (const char* const* entry = ZC_GetMenuBarErrors(); *entry; ++entry)
        errors.emplace_back(*entry);
    return errors;
}

// Joins the built-in lines for one mode into a text that Parse accepts. The line feed after each
// line keeps its last word apart from the next line and gives the scanner its line count.
std::string Builtin(int mode)
{
    std::vector<const char*> lines;
    ZC_GetBuiltinMenuLines(mode, lines);
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

// A small definition the cases below vary.
const std::string kItem = "MENU_ITEM \"a\" LABEL \"A\" EXECUTE \"cmd\" END\n";
const std::string kMenu = "MENU_ITEM \"m\" LABEL \"M\" SUB_ITEMS \"a\" END END\n";
const std::string kBar = "MENU_BAR \"m\" END\n";

// Counts from 0 and gives null when the list is shorter than that: index 1 takes one step from the
// head and returns the second link.
const MenuLink* LinkAt(const MenuLinkList& list, int index)
{
    const MenuLink* link = list.head;
    while (link && index-- > 0)
        link = link->next;
    return link;
}

TEST(MenuParser, BuiltinRedlineDefinition)
{
    DefinitionPtr definition = Parse(Builtin(MENU_MODE_REDLINE));
    // The first message is streamed so that a failure shows its cause; the inner test keeps
    // Errors()[0] from being read on an empty list.
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->menuBar.count, 5);
    ASSERT_TRUE(definition->popupMenu);
    EXPECT_EQ(definition->popupMenu->count, 6);
    ASSERT_TRUE(definition->toolBar);
    EXPECT_EQ(definition->toolBar->count, 23);
    EXPECT_EQ(definition->menuBar.head->next->label, "&Redline");
    MenuItemRecord* cgm = ZC_FindMenuItem(definition.get(), "File-Open-cgm_item");
    ASSERT_TRUE(cgm);
    EXPECT_EQ(cgm->execute, "opencgm -menu");
    EXPECT_EQ(cgm->statusBarHelp, "Opens a CGM file in the active or target window");
    ASSERT_TRUE(cgm->condition);
    EXPECT_EQ(cgm->condition->kind, COND_AND);
    // Every tool-bar name is an item reachable from the menu bar.
    for (const MenuLink* link = definition->toolBar->head; link; link = link->next) {
        // The kind is checked before link->item is used, since a link can also hold a menu.
        ASSERT_EQ(link->kind, MENU_LINK_ITEM);
        EXPECT_TRUE(ZC_FindMenuItem(definition.get(), link->item->name.c_str())) << link->item->name;
    }
}

TEST(MenuParser, BuiltinRuntimeDefinition)
{
    DefinitionPtr definition = Parse(Builtin(MENU_MODE_RUNTIME));
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors()[0]);
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->menuBar.count, 4);
    EXPECT_EQ(definition->popupMenu, nullptr);
    ASSERT_TRUE(definition->toolBar);
    EXPECT_EQ(definition->toolBar->count, 12);
    MenuItemRecord* cgm = ZC_FindMenuItem(definition.get(), "File-Open-cgm_item");
    ASSERT_TRUE(cgm && cgm->condition);
    // The same item has an AND condition in the redline definition and a single predicate here, so
    // the mode changes conditions as well as the set of items.
    EXPECT_EQ(cgm->condition->kind, COND_LEAF);
    EXPECT_EQ(cgm->condition->predicate, &ZC_CondFileMenuIsOn);
    EXPECT_FALSE(ZC_FindMenuItem(definition.get(), "Redline-Line_item"));
}

// A text that must be refused, with the messages it must produce first. Later messages are left
// open, because one mistake can lead to others further on.
struct BadCase {
    const char* name;
    std::string text;
    std::vector<std::string> firstErrors;  // the list begins with these
};

class MenuParserBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(MenuParserBadTest, RejectsTheWholeDefinition)
{
    const BadCase& c = GetParam();
    EXPECT_FALSE(Parse(c.text));
    std::vector<std::string> errors = Errors();
    // A shorter list has to end the test here, since the loop below indexes errors by the expected
    // count.
    ASSERT_GE(errors.size(), c.firstErrors.size()) << (errors.empty() ? "no message" : errors[0]);
    for (size_t i = 0; i < c.firstErrors.size(); ++i)
        EXPECT_EQ(errors[i], c.firstErrors[i]);
}

const BadCase kBadCases[] = {
    {"Empty", "", {"***syntax error at line 1***", "***Expected MENU_BAR or MENU_ITEM definition at line 1***"}},
    {"OnlyComments", "# a\n# b\n",
     {"***syntax error at line 3***", "***Expected MENU_BAR or MENU_ITEM definition at line 3***"}},
    {"LabelTwice", "MENU_ITEM \"a\" LABEL \"A\" LABEL \"B\" EXECUTE \"x\" END\n" + kMenu + kBar,
     {"***Overwrite LABEL\"A\" with \"B\" at line 1***"}},
    {"OverwriteQuotesValuesAsWritten", "MENU_ITEM \"a\" LABEL \"%s\" LABEL \"B\" EXECUTE \"x\" END\n" + kMenu + kBar,
     {"***Overwrite LABEL\"%s\" with \"B\" at line 1***"}},
    {"ConditionsTwice", "MENU_ITEM \"a\" LABEL \"A\" CONDITION SHEET_IS_LOADED CONDITION UNDO_IS_AVAILABLE "
                        "EXECUTE \"x\" END\n" + kMenu + kBar,
     {"***Overwrite CONDITIONS with new CONDITIONS at line 1***"}},
    {"UnquotedName", "MENU_ITEM a LABEL \"A\" EXECUTE \"x\" END\n" + kMenu + kBar,
     {"***Expected quoted string for Name at line 1***"}},
    {"UnquotedLabel", "MENU_ITEM \"a\" LABEL A EXECUTE \"x\" END\n", {"***Expected quoted string for LABEL at line 1***"}},
    {"UnquotedExecute", "MENU_ITEM \"a\" EXECUTE x END\n", {"***Expected quoted string for EXECUTE at line 1***"}},
    {"ProgramNameWord", "PROGRAM_NAME Viewer\n" + kItem + kMenu + kBar,
     {"***Expected PROGRAM_NAME [Runtime or Author] at line 1***"}},
    {"MenuListsItself", kItem + "MENU_ITEM \"m\" LABEL \"M\" SUB_ITEMS\n\"a\"\n\"m\"\nEND END\n" + kBar,
     {"***Menu \"m\" has itself as an ancestor at line 4***"}},
    {"MenuBarNamesAnItem", kItem + kMenu + "MENU_BAR \"a\" END\n", {"***Menu \"a\" is undefined at line 4***"}},
    {"ToolBarNamesASubMenu", kItem + kMenu + kBar + "TOOL_BAR \"m\" END\n",
     {"***Name \"m\" is not a choice in the MENU_BAR at line 4***", "***Menu choice m does not exist at line 5***",
      "***Can't resolve TOOL_BAR at line 5***"}},
    {"ToolBarNamesAnUnreachableItem",
     kItem + "MENU_ITEM \"b\" LABEL \"B\" EXECUTE \"y\" END\n" + kMenu + kBar + "TOOL_BAR\n\"b\" END\n",
     {"***Name \"b\" is not a choice in the MENU_BAR at line 6***", "***Can't resolve TOOL_BAR at line 7***"}},
    {"NoMenuBar", kItem + kMenu, {"***Menubar file has no MENU_BAR structure at line 3***"}},
    {"TwoMenuBars", kItem + kMenu + kBar + kBar, {"***Multiple MENU_BAR structures are not allowed at line 4***"}},
    {"MenuWithoutLabel", kItem + "MENU_ITEM \"m\" HELP \"h\" SUB_ITEMS \"a\" END END\n" + kBar,
     {"***Menu Item \"m\" has no TITLE at line 2***"}},
    {"ItemWithoutLabel", "MENU_ITEM \"a\" HELP \"h\" EXECUTE \"x\" END\n" + kMenu + kBar,
     {"***Menu Item \"a\" has no LABEL at line 1***"}},
    {"ItemDefinedTwice", kItem + kItem + kMenu + kBar, {"***Sub item \"a\" already exists at line 2***"}},
    {"MenuNamedLikeItem", kItem + "MENU_ITEM \"a\" LABEL \"M\" SUB_ITEMS \"a\" END END\n" + kBar,
     {"***Sub item \"a\" already exists at line 2***"}},
    {"MenuWithoutDescriptor", kItem + "MENU_ITEM \"m\" SUB_ITEMS \"a\" END END\n" + kBar,
     {"***syntax error at line 2***", "***Missing END at line 2***"}},
    {"DescriptorAfterExecute", "MENU_ITEM \"a\" EXECUTE \"x\" LABEL \"A\" END\n" + kMenu + kBar,
     {"***syntax error at line 1***", "***Missing END at line 1***"}},
    {"NoBody", "MENU_ITEM \"a\" END\n" + kMenu + kBar,
     {"***syntax error at line 1***", "***Missing EXECUTE or NAMELIST at line 1***"}},
    {"NoBodyAfterDescriptor", "MENU_ITEM \"a\" LABEL \"A\" END\n" + kMenu + kBar,
     {"***syntax error at line 1***", "***Missing EXECUTE or SUB_ITEMS at line 1***"}},
    {"ItemWithoutName", "MENU_ITEM END\n" + kItem + kMenu + kBar,
     {"***syntax error at line 1***", "***Invalid MENU_ITEM at line 1***"}},
    {"MenuBarWithoutEnd", kItem + kMenu + "MENU_BAR \"m\" MENU_ITEM \"b\" EXECUTE \"y\" END\n",
     {"***syntax error at line 3***", "***Missing END at line 3***"}},
    {"StrayToken", "LABEL \"x\"\n" + kItem + kMenu + kBar,
     {"***syntax error at line 1***", "***Expected MENU_BAR or MENU_ITEM definition at line 1***"}},
    {"UnknownCondition", "MENU_ITEM \"a\" LABEL \"A\" CONDITION IS_SUNNY EXECUTE \"x\" END\n" + kMenu + kBar,
     {"***Unknown CONDITION \"IS_SUNNY\" at line 1***"}},
    {"MissingRightParen", "MENU_ITEM \"a\" LABEL \"A\" CONDITION (SHEET_IS_LOADED EXECUTE \"x\" END\n" + kMenu + kBar,
     {"***Missing right paren at line 1***"}},
    {"MissingLeftParen", "MENU_ITEM \"a\" LABEL \"A\" CONDITION SHEET_IS_LOADED) EXECUTE \"x\" END\n" + kMenu + kBar,
     {"***Missing left paren at line 1***"}},
    {"ConditionWithoutExpression", "MENU_ITEM \"a\" LABEL \"A\" CONDITION AND EXECUTE \"x\" END\n" + kMenu + kBar,
     {"***syntax error at line 1***", "***Can't get Expression for CONDITION at line 1***"}},
    {"SubMenuWithoutItems", kItem + "MENU_ITEM \"s\" LABEL \"S\" SUB_ITEMS \"q\" END END\n" +
                                "MENU_ITEM \"m\" LABEL \"M\" SUB_ITEMS \"s\" END END\n" + kBar,
     {"***Menu \"q\" is undefined at line 5***"}},
    {"SeparatorWithoutItems", "MENU_ITEM \"m\" LABEL \"M\" SUB_ITEMS SEPARATOR END END\n" + kBar,
     {"***Menu \"SEPARATOR\" is undefined at line 3***"}},
    {"TooDeepNesting", "MENU_ITEM \"a\" LABEL \"A\" CONDITION " + std::string(400, '(') + "SHEET_IS_LOADED",
     {"***yacc stack overflow at line 1***"}},
};

// The case names become test names, so each has to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MenuParserBadTest, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& instance) { return instance.param.name; });

// NOT applies to the operand right after it, while AND and OR have equal rank and group from the
// left. Item "b" therefore reads as (SHEET_IS_LOADED OR UNDO_IS_AVAILABLE) AND REDO_IS_AVAILABLE,
// not as it would in C.
TEST(MenuParser, ConditionsGroupToTheLeftAndNotBindsTighter)
{
    DefinitionPtr definition = Parse(
        "MENU_ITEM \"a\" LABEL \"A\" CONDITION FILE_MENU_IS_ON AND NOT REDLINING_EXISTS EXECUTE \"x\" END\n"
        "MENU_ITEM \"b\" LABEL \"B\" CONDITION SHEET_IS_LOADED OR UNDO_IS_AVAILABLE AND REDO_IS_AVAILABLE "
        "EXECUTE \"y\" END\n"
        "MENU_ITEM \"c\" LABEL \"C\" CONDITION (SHEET_IS_LOADED) AND (NOT (UNDO_IS_AVAILABLE)) EXECUTE \"z\" END\n"
        "MENU_ITEM \"m\" LABEL \"M\" SUB_ITEMS \"a\" \"b\" \"c\" END END\n" + kBar);
    // The streamed part is evaluated only when the check fails, so the empty list of a successful
    // parse is not indexed.
    ASSERT_TRUE(definition) << Errors()[0];
    const ConditionNode* a = ZC_FindMenuItem(definition.get(), "a")->condition;
    ASSERT_EQ(a->kind, COND_AND);
    EXPECT_EQ(a->left->predicate, &ZC_CondFileMenuIsOn);
    ASSERT_EQ(a->right->kind, COND_NOT);
    EXPECT_EQ(a->right->left->predicate, &ZC_CondRedliningExists);
    const ConditionNode* b = ZC_FindMenuItem(definition.get(), "b")->condition;
    ASSERT_EQ(b->kind, COND_AND);
    EXPECT_EQ(b->right->predicate, &ZC_CondRedoIsAvailable);
    ASSERT_EQ(b->left->kind, COND_OR);
    EXPECT_EQ(b->left->left->predicate, &ZC_CondSheetIsLoaded);
    const ConditionNode* c = ZC_FindMenuItem(definition.get(), "c")->condition;
    ASSERT_EQ(c->kind, COND_AND);
    // Parentheses leave no node of their own: the right side of "c" is the NOT itself.
    EXPECT_EQ(c->right->kind, COND_NOT);
}

// Menus "m" and "n" both list "a", and the popup lists it directly. Building makes a record for
// each of these places, so changing one leaves the others as they were.
TEST(MenuParser, OneItemInTwoMenusAndThePopupGivesThreeRecords)
{
    DefinitionPtr definition = Parse(kItem +
                                     "MENU_ITEM \"m\" LABEL \"M\" CONDITION SHEET_IS_LOADED SUB_ITEMS \"a\" END END\n"
                                     "MENU_ITEM \"n\" LABEL \"N\" SUB_ITEMS \"a\" SEPARATOR END END\n"
                                     "MENU_BAR \"m\" \"n\" END POPUP_MENU \"a\" \"m\" END TOOL_BAR \"a\" SEPARATOR END\n");
    ASSERT_TRUE(definition) << Errors()[0];
    const MenuItemRecord* first = definition->menuBar.head->links.head->item;
    const MenuItemRecord* second = definition->menuBar.tail->links.head->item;
    const MenuItemRecord* popup = definition->popupMenu->head->item;
    ASSERT_TRUE(first && second && popup);
    EXPECT_NE(first, second);
    EXPECT_NE(first, popup);
    EXPECT_EQ(popup->execute, "cmd");
    // A whole menu in the popup is its own copy, condition included.
    const MenuLink* popupMenu = LinkAt(*definition->popupMenu, 1);
    // The kind decides which member of the link may be used, so it is checked before link->menu is
    // read.
    ASSERT_EQ(popupMenu->kind, MENU_LINK_SUBMENU);
    EXPECT_NE(popupMenu->menu->condition, definition->menuBar.head->condition);
    EXPECT_EQ(popupMenu->menu->condition->predicate, &ZC_CondSheetIsLoaded);
    const MenuLink* separator = LinkAt(*definition->toolBar, 1);
    // In a tool bar a separator is an ordinary item record with this name and no label.
    EXPECT_EQ(separator->item->name, "SEPARATOR");
    EXPECT_TRUE(separator->item->label.empty());
}

TEST(MenuParser, ToolBarBitmapExpandsEnvironmentReferences)
{
    // One variable is set and the other removed, so the result does not depend on the environment
    // the tests are started in.
    setenv("KARVELIN_MENU_ICONS", "/opt/icons", 1);
    unsetenv("KARVELIN_MENU_UNSET");
    DefinitionPtr definition = Parse(
        "MENU_ITEM \"a\" LABEL \"A\" TOOL_BAR_BITMAP \"$KARVELIN_MENU_ICONS/a.bmp $$5 $KARVELIN_MENU_UNSET\" "
        "MNEMONIC \"$KARVELIN_MENU_ICONS\" EXECUTE \"x\" END\n" + kMenu + kBar);
    ASSERT_TRUE(definition) << Errors()[0];
    const MenuItemRecord* item = ZC_FindMenuItem(definition.get(), "a");
    // Three rules meet here: a set variable is replaced by its value, $$ becomes one $, and a
    // reference to an unset variable stays as written.
    EXPECT_EQ(item->toolBarBitmap, "/opt/icons/a.bmp $5 $KARVELIN_MENU_UNSET");
    // Only the bitmap is expanded; the same reference in a mnemonic is kept literally.
    EXPECT_EQ(item->mnemonic, "$KARVELIN_MENU_ICONS");
}

// The nesting is just 13 menus deep, so the limit on depth does not help here and the number of
// entries has to be bounded. Each level multiplies by eight: five levels give 32768 entries, and
// the sixth would give 262144, well past 65536.
TEST(MenuParser, ExponentialMenuTreeStopsAtTheBudget)
{
    // Each menu lists the next one eight times: 8^12 entries if built in full.
    std::string text = kItem + "MENU_ITEM \"m0\" LABEL \"L\" SUB_ITEMS \"a\" END END\n";
    for (int i = 1; i <= 12; ++i) {
        text += "MENU_ITEM \"m" + std::to_string(i) + "\" LABEL \"L\" SUB_ITEMS";
        for (int k = 0; k < 8; ++k)
            text += " \"m" + std::to_string(i - 1) + "\"";
        text += " END END\n";
    }
    text += "MENU_BAR \"m12\" END\n";
    EXPECT_FALSE(Parse(text));
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors()[0], "***Menu definition too large (more than 65536 entries) at line 16***");
}

// 300 ANDs grouped to the left form a tree of 301 levels, above the 256 allowed. Such a chain does
// not pile up on the parser's stack the way 400 open parentheses do in TooDeepNesting, so it needs
// a limit of its own.
TEST(MenuParser, LongConditionChainIsRefused)
{
    std::string chain = "SHEET_IS_LOADED";
    for (int i = 0; i < 300; ++i)
        chain += " AND SHEET_IS_LOADED";
    EXPECT_FALSE(Parse("MENU_ITEM \"a\" LABEL \"A\" CONDITION " + chain + " EXECUTE \"x\" END\n" + kMenu + kBar));
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors()[0], "***CONDITION too deep (more than 256 levels) at line 1***");
}

// With one entry per menu the budget of 65536 is not reached, and the depth alone has to stop the
// build.
TEST(MenuParser, DeepMenuTreeStopsAt1024Levels)
{
    std::string text = kItem + "MENU_ITEM \"m0\" LABEL \"L\" SUB_ITEMS \"a\" END END\n";
    for (int i = 1; i <= 1100; ++i)
        text += "MENU_ITEM \"m" + std::to_string(i) + "\" LABEL \"L\" SUB_ITEMS \"m" + std::to_string(i - 1) +
                "\" END END\n";
    text += "MENU_BAR \"m1100\" END\n";
    EXPECT_FALSE(Parse(text));
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors()[0], "***Menu tree too deep (1024 levels), menu \"m76\" at line 79***");
}

TEST(MenuParser, FileIsReadWhole)
{
    // The process id keeps test runs that share the temporary folder from writing to the same
    // file.
    std::string path = testing::TempDir() + "menu_parser_test_" + std::to_string(getpid()) + ".men";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    std::string text = kItem + kMenu + kBar;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    DefinitionPtr definition(ZC_ParseMenuBar(path.c_str(), nullptr));
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->menuBar.head->name, "m");
    std::remove(path.c_str());

    // The file was removed just above, so opening it fails. The folder tried next can be opened
    // but not read, which gives the other message. Both go to stderr, so they have to be captured
    // there.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ZC_ParseMenuBar(path.c_str(), nullptr));
    EXPECT_FALSE(ZC_ParseMenuBar(testing::TempDir().c_str(), nullptr));
    std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("***[ZC_ParseMenuBar] Can't open \"" + path + "\"\n"), std::string::npos);
    EXPECT_NE(stderrText.find("***[ZC_ParseMenuBar] Can't read \""), std::string::npos);
}

}  // namespace

namespace {

TEST(MenuParser, HandWrittenFileDefinition)
{
    // KARVELIN_TEST_DATA has to be a string literal, as it is joined with the path at compile
    // time.
    DefinitionPtr definition(ZC_ParseMenuBar(KARVELIN_TEST_DATA "/menu/viewer.men", nullptr));
    ASSERT_TRUE(definition) << (Errors().empty() ? "no message" : Errors()[0]);
    EXPECT_EQ(definition->menuBar.count, 2);
    EXPECT_EQ(definition->toolBar->count, 3);
    EXPECT_EQ(definition->popupMenu->count, 2);
    const MenuItemRecord* open = ZC_FindMenuItem(definition.get(), "Drawing-Open_item");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->mnemonic, "O");
    EXPECT_EQ(open->toolBarBitmap, "open.bmp");
    const MenuItemRecord* zoomIn = ZC_FindMenuItem(definition.get(), "Look-ZoomIn_item");
    ASSERT_TRUE(zoomIn && zoomIn->condition);
    // Chains group to the left, so an OR on the right-hand side comes from parentheses in the
    // file.
    EXPECT_EQ(zoomIn->condition->right->kind, COND_OR);
    EXPECT_EQ(definition->helpMenu->links.count, 3);

    EXPECT_FALSE(ZC_ParseMenuBar(KARVELIN_TEST_DATA "/menu/broken.men", nullptr));
    std::vector<std::string> errors = Errors();
    // The repeated label does not stop the parse: the menus are still built, and the undefined one
    // is reported from the same run.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "***Overwrite LABEL\"&Open\" with \"&Open again\" at line 3***");
    EXPECT_EQ(errors[1], "***Menu \"Missing-pulldown_menu\" is undefined at line 5***");
}

}  // namespace

namespace {

TEST(MenuParser, TraceFileIsCreatedOrRefused)
{
    std::string text = kItem + kMenu + kBar;
    std::string trace = testing::TempDir() + "menu_parser_trace_" + std::to_string(getpid()) + ".txt";
    // A file left by an earlier run would make the check below pass without this parse having
    // created anything.
    std::remove(trace.c_str());
    DefinitionPtr definition(ZC_ParseMenuBarFromString(text.data(), text.size(), trace.c_str()));
    EXPECT_TRUE(definition);
    FILE* file = std::fopen(trace.c_str(), "r");
    EXPECT_TRUE(file);
    if (file)
        std::fclose(file);
    std::remove(trace.c_str());

    // The folder does not exist, so the trace file cannot be created. The parse is then refused
    // although the text is valid, and the reason goes to stderr.
    std::string missing = testing::TempDir() + "no_such_folder/trace.txt";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ZC_ParseMenuBarFromString(text.data(), text.size(), missing.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ZC_ParseMenuBarFromString] *** Can't open \"" + missing + "\"\n");
}

}  // namespace

namespace {

TEST(MenuParser, RecoveryDropsWhatDoesNotFitAndGoesOn)
{
    // The stray AND is dropped where it stands: the item is still defined, so the menu that
    // lists it builds and only the two messages of the error remain.
    EXPECT_FALSE(Parse("MENU_ITEM \"a\" LABEL \"A\" CONDITION AND EXECUTE \"x\" END\n" + kMenu + kBar));
    std::vector<std::string> errors = Errors();
    // Without a record for "a", building the menu "m" would add a third message about an undefined
    // name.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "***Can't get Expression for CONDITION at line 1***");
    // The end of the input while recovering ends the parse: no building, no further message.
    EXPECT_FALSE(Parse("MENU_ITEM \"a\" LABEL \"A\" CONDITION AND"));
    // The count starts again with this parse; the two messages of the first text are gone.
    EXPECT_EQ(Errors().size(), 2u);
}

}  // namespace
