/*
 * Checks where LoadMenuBarConfig takes the menu definition for a mode from: the installation
 * folder first, then the runtime folder inside the working folder, then the working folder itself,
 * and the built-in menus when no file serves. The tests write small definition files into folders
 * of their own, load a mode, and read the first menu's label or the record counts to see which
 * source won. Messages raised during a load gather in Boxes(), so a test that loads again clears
 * it before checking for new ones. The last test follows a definition from a window's state to its
 * release.
 */
#include "zc/menus/ZC_MenuConfig.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../../support/ZC_MenuWindowFixture.h"
#include "menulang/ZCP_MenuScanner.h"
#include "menulang/ZC_Condition.h"
#include "menulang/ZC_MenuPredicates.h"
#include "menulang/ZC_MenuRecords.h"

namespace {

namespace fs = std::filesystem;

// A definition whose only menu is named by the text given, so that a test sees which file won.
std::string NamedDefinition(const std::string& menuLabel)
{
    // The label goes between the quotes unescaped, so it must not contain a double quote itself.
    return "MENU_ITEM \"a\" LABEL \"A\" EXECUTE \"x\" END\n"
           "MENU_ITEM \"m\" LABEL \"" + menuLabel + "\" SUB_ITEMS \"a\" END END\n"
           "MENU_BAR \"m\" END\n";
}

// An installation folder and a working folder of their own for every test.
class MenuConfig : public MenuWindowTest {
protected:
    void SetUp() override
    {
        MenuWindowTest::SetUp();
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the name, which is why the folder is emptied before use.
        root_ = fs::path(testing::TempDir()) / ("menu_config_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "install" / "runtime");
        fs::create_directories(root_ / "work" / "runtime");
        previous_ = fs::current_path();
        fs::current_path(root_ / "work");
        setenv("DROVANE", (root_ / "install").c_str(), 1);
    }
    void TearDown() override
    {
        // The working folder must be left before it is deleted, otherwise the process would stand
        // in a folder that no longer exists and the next fs::current_path() would fail.
        fs::current_path(previous_);
        fs::remove_all(root_);
        unsetenv("DROVANE");
        MenuWindowTest::TearDown();
    }
    void Write(const fs::path& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk when
        // Write returns and a load may follow at once.
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path Install(const char* name) { return root_ / "install" / "runtime" / name; }
    fs::path Work(const char* name) { return root_ / "work" / name; }
    fs::path WorkRuntime(const char* name) { return root_ / "work" / "runtime" / name; }

    // unique_ptr does not call its deleter for null, so the null that Load returns for some modes
    // needs no special case.
    struct DefinitionDeleter {
        void operator()(MenuDefinition* definition) const { ZC_FreeMenuDefinition(definition, nullptr, nullptr); }
    };
    using DefinitionPtr = std::unique_ptr<MenuDefinition, DefinitionDeleter>;
    static DefinitionPtr Load(int mode) { return DefinitionPtr(LoadMenuBarConfig(mode)); }
    // Returns a copy, so the label outlives a definition passed as a temporary, as in
    // FirstLabel(Load(2)). The definition and its menu bar must not be empty, since neither
    // pointer is checked.
    static std::string FirstLabel(const DefinitionPtr& definition) { return definition->menuBar.head->label; }

    fs::path root_;
    fs::path previous_;
};

TEST_F(MenuConfig, BuiltinDefinitionsWhenNoFileExists)
{
    DefinitionPtr redline = Load(3);
    ASSERT_TRUE(redline);
    EXPECT_EQ(redline->menuBar.count, 5);
    EXPECT_EQ(redline->popupMenu->count, 6);
    EXPECT_EQ(redline->toolBar->count, 23);
    DefinitionPtr runtime = Load(2);
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->menuBar.count, 4);
    // Without a popup the pointer itself is null, not a list with no entries, so users of
    // popupMenu have to test it.
    EXPECT_EQ(runtime->popupMenu, nullptr);
    EXPECT_EQ(runtime->toolBar->count, 12);
    EXPECT_TRUE(Boxes().empty());  // a missing file is no error
    // These modes have no built-in menus to fall back on, so the result is null.
    for (int mode : {0, 1, 4})
        EXPECT_FALSE(Load(mode));
}

TEST_F(MenuConfig, HelpPullDownIsGreyedWhileTheMagnifierIsOpen)
{
    DefinitionPtr definition = Load(2);
    ASSERT_TRUE(definition && definition->helpMenu);
    const ConditionNode* condition = definition->helpMenu->condition;
    ASSERT_TRUE(condition);
    EXPECT_EQ(condition->kind, COND_NOT);
    EXPECT_EQ(condition->left->predicate, &ZC_CondMagnifierOpen);
    // The answer follows the state set by ZC_SetMagnifierOpen: closed gives NOT 0, which is 1, and
    // open gives NOT 1, which is 0.
    EXPECT_EQ(ZC_EvaluateCondition(condition, nullptr), 1);
    ZC_SetMagnifierOpen(1);
    EXPECT_EQ(ZC_EvaluateCondition(condition, nullptr), 0);
    EXPECT_EQ(BuildStockCondition(0x800), nullptr);
}

TEST_F(MenuConfig, InstallationFolderComesFirst)
{
    Write(Work("runtime.men"), NamedDefinition("working folder"));
    Write(WorkRuntime("runtime.men"), NamedDefinition("working runtime folder"));
    EXPECT_EQ(FirstLabel(Load(2)), "working runtime folder");
    Write(Install("runtime.men"), NamedDefinition("installation"));
    EXPECT_EQ(FirstLabel(Load(2)), "installation");
    std::string path;
    // Starts at 1 so that the 0 expected below proves the search wrote the flag.
    int older = 1;
    ASSERT_EQ(ZC_FindMenuBarFile(2, &path, &older), 1);
    EXPECT_EQ(path, Install("runtime.men").string());
    EXPECT_EQ(older, 0);
    fs::remove(WorkRuntime("runtime.men"));
    fs::remove(Install("runtime.men"));
    EXPECT_EQ(FirstLabel(Load(2)), "working folder");
    // Without the variable only the working folder is searched.
    Write(Install("runtredl.men"), NamedDefinition("installation"));
    unsetenv("DROVANE");
    // The runtime.men still in the working folder belongs to mode 2, and the runtredl.men in the
    // installation folder is out of reach, so mode 3 ends at its built-in first menu.
    EXPECT_EQ(FirstLabel(Load(3)), "&File");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MenuConfig, HandWrittenFileLoads)
{
    // Copied under the name that mode 3 looks for. Its first label differs from the built-in
    // "&File", which shows that the file was really used.
    fs::copy_file(fs::path(KARVELIN_TEST_DATA) / "menu" / "viewer.men", Install("runtredl.men"));
    DefinitionPtr definition = Load(3);
    ASSERT_TRUE(definition);
    EXPECT_EQ(FirstLabel(definition), "&Drawing");
    EXPECT_EQ(definition->popupMenu->count, 2);
    EXPECT_TRUE(definition->helpMenu->condition);
}

TEST_F(MenuConfig, OlderFileNameIsReadWithANotice)
{
    Write(Install("runtime_mbar"), NamedDefinition("older"));
    EXPECT_EQ(FirstLabel(Load(2)), "older");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Still using runtime_mbar which is obsolete.  The new filename is runtime.men.");
    EXPECT_EQ(Boxes()[0].caption, "Menu bar file");
    Boxes().clear();
    EXPECT_EQ(FirstLabel(Load(3)), "&File");  // mode 3 has no older name
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MenuConfig, FileThatDoesNotParseShowsItsErrorsAndFallsBack)
{
    // LABEL appears twice in the first entry. That one error discards the whole file: the five
    // built-in menus appear instead of the single menu "M".
    Write(Install("runtredl.men"),
          "MENU_ITEM \"a\" LABEL \"A\" LABEL \"B\" EXECUTE \"x\" END\n"
          "MENU_ITEM \"m\" LABEL \"M\" SUB_ITEMS \"a\" END END\nMENU_BAR \"m\" END\n");
    DefinitionPtr definition = Load(3);
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->menuBar.count, 5);  // the built-in menus
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Parse Menubar Configuration Errors");
    EXPECT_EQ(Boxes()[0].text, "***Overwrite LABEL\"A\" with \"B\" at line 1***");
    EXPECT_EQ(ZC_GetMenuBarErrors()[0], nullptr);  // cleared after showing

    // A file that is found but cannot be read: its message on standard error, an empty box.
    fs::remove(Install("runtredl.men"));
    // A folder bearing the file's name is found by the search but cannot be read as a file,
    // whatever rights the test runs with.
    fs::create_directories(Install("runtredl.men"));
    Boxes().clear();
    testing::internal::CaptureStderr();
    definition = Load(3);
    std::string stderrText = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(definition);
    EXPECT_NE(stderrText.find("***[ZC_ParseMenuBar] Can't read"), std::string::npos);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "");
    EXPECT_EQ(Boxes()[0].caption, "Parse Menubar Configuration Errors");
}

}  // namespace

namespace {

// The hook is a plain function pointer and cannot capture a local, so the count lives here and
// must be zeroed before each use.
int _releasedEntries = 0;
int ReleaseEntry(int, void* entry, void*)
{
    // The entry arrives as the address of the record's link pointer, which lets the hook clear
    // that pointer after freeing the link.
    auto** link = static_cast<MenuEntryLink**>(entry);
    ZC_FreeMenuEntryLink(*link);
    *link = nullptr;
    ++_releasedEntries;
    return 1;
}

// A window's definition goes with its runtime state, every Win32 entry through the host's hook.
TEST_F(MenuConfig, WindowStateReleasesItsDefinitionThroughTheHook)
{
    ZI_Window* window = NewWindow(false);
    auto* state = new WindowState();
    ZI_SetWindowClientData(window, state);
    // Held as a raw pointer because the window state owns it. A DefinitionPtr here would free it a
    // second time.
    state->menuDefinition = LoadMenuBarConfig(3);
    ASSERT_TRUE(state->menuDefinition);
    // Counts one link for each menu and each tool-bar item, 5 + 23 = 28 with the built-in menus of
    // mode 3.
    int made = 0;
    for (MenuRecord* record = state->menuDefinition->menuBar.head; record; record = record->next, ++made)
        record->entries.push_back(ZC_NewMenuEntryLink());
    for (MenuLink* link = state->menuDefinition->toolBar->head; link; link = link->next, ++made)
        link->item->entries.push_back(ZC_NewMenuEntryLink());
    // The hook must be in place before the state is destroyed, since that is when the entries are
    // released.
    ZC_GetAppHooks()->FreeMenuEntry = ReleaseEntry;
    _releasedEntries = 0;
    ZC_DestroyWindowState(window);
    // Equality catches both an entry that was missed and one that was released twice.
    EXPECT_EQ(_releasedEntries, made);
    EXPECT_EQ(ZC_GetWindowState(window), nullptr);
}

}  // namespace
