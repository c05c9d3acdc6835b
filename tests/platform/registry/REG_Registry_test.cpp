// The registry: opening and creating keys, values, deletion, handles, persistence across a
// reload, the atomic rewrite of the store and the failure injector.
#include "platform/registry/REG_Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives each registry test its own store file in a fresh temporary folder, so that what one test
// saves is not there for the next. The registry's contents live in the process and not in the
// fixture, so SetUp points KARVELIN_REGISTRY at the new file before REG_Reload makes the registry
// read it. Tests then change keys through the Reg calls, and either reload to see what reached the
// disk or look at the file itself with ReadStore. WriteStore goes the other way: it plants a file
// that counts only after a reload.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/karvelin-reg-XXXXXX";
        folder = mkdtemp(pattern);
        // The "sub" folder does not exist yet, so the first save has to create it as well as the
        // file.
        store = folder + "/sub/registry.txt";
        setenv("KARVELIN_REGISTRY", store.c_str(), 1);
        REG_Reload();
    }
    void TearDown() override
    {
        // Disarmed before the reload, because a failure that the test armed but did not use up
        // could otherwise strike the reload or a later test.
        REG_InjectFailure(REG_FAIL_NONE, nullptr, 0);
        REG_Reload();
        unsetenv("KARVELIN_REGISTRY");
        fs::remove_all(folder);
    }
    // Gives an empty string when the store does not exist, so a missing file and an empty one look
    // the same here.
    std::string ReadStore() const
    {
        std::ifstream in(store);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteStore(const std::string& text) const
    {
        fs::create_directories(fs::path(store).parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the caller reloads.
        std::ofstream(store) << text;
    }
    // The caller owns the returned handle and closes it. A failed create is reported by EXPECT,
    // since ASSERT cannot be used in a function that returns a value, and the test then carries on
    // with whatever the call left in the key.
    HKEY Create(HKEY root, const char* path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    static LONG SetText(HKEY key, const char* name, const char* text)
    {
        // The byte count takes in the terminating NUL, as REG_SZ data should: "viewer" is passed
        // as 7 bytes.
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
    }
    // Returns an empty string on any failure, so a caller that must tell a failed query from an
    // empty text passes a result pointer. Values longer than the 300-byte buffer count as failures
    // too.
    static std::string QueryText(HKEY key, const char* name, LONG* result = nullptr)
    {
        char buffer[300] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        const LONG code = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        if (result)
            *result = code;
        return code == ERROR_SUCCESS ? std::string(buffer) : std::string();
    }
    std::string folder;
    std::string store;
};

// The start-up's own sequence: connect to the machine, open three keys with KEY_READ, read the
// "PathName" text, close every key.
TEST_F(RegistryTest, StartupSequenceReadsThePathNameAfterAReload)
{
    HKEY product = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Pelmorth Graphics Systems\\Drovane");
    ASSERT_EQ(SetText(product, "PathName", "C:\\Drovane"), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(product), ERROR_SUCCESS);

    REG_Reload();  // as another run of the program would see it

    HKEY machine = nullptr, software = nullptr, vendor = nullptr, drovane = nullptr;
    ASSERT_EQ(RegConnectRegistryA(nullptr, HKEY_LOCAL_MACHINE, &machine), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(machine, "SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    // Spelled in lower case on purpose: key names match without regard to case.
    ASSERT_EQ(RegOpenKeyExA(software, "pelmorth graphics systems", 0, KEY_READ, &vendor), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(vendor, "Drovane", 0, KEY_READ, &drovane), ERROR_SUCCESS);
    char path[260] = {};
    DWORD size = 260, type = 0;
    ASSERT_EQ(RegQueryValueExA(drovane, "PathName", nullptr, &type, reinterpret_cast<BYTE*>(path), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(path, "C:\\Drovane");
    // The size goes in as the buffer's capacity, 260, and comes back as the bytes stored: 10
    // characters and the NUL.
    EXPECT_EQ(size, 11u);
    for (HKEY key : {drovane, vendor, software, machine})
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TextsNumbersAndBytesSurviveTheStoreFile)
{
    // The store writes a key's path between square brackets, so a name with brackets of its own
    // checks that the section line is still read back correctly.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Karvelin\\Odd [name] 100%");
    // Quotes delimit names and texts in the store and the backslash separates keys in a path, so
    // these characters are the ones most easily lost in a save and reload.
    const char awkward[] = "quote \" backslash \\ tab \t end";
    ASSERT_EQ(SetText(key, "Text", awkward), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, nullptr, "default"), ERROR_SUCCESS);
    // The top bit is set, so a reader that parsed the number as a signed 32-bit value would not
    // bring it back.
    const DWORD number = 0xDEADBEEF;
    ASSERT_EQ(RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    // The leading zero would cut the data to nothing if it were handled as a C string.
    const BYTE bytes[] = {0, 1, 0xFF, 0x7F};
    ASSERT_EQ(RegSetValueExA(key, "Bytes", 0, REG_BINARY, bytes, 4), ERROR_SUCCESS);
    RegCloseKey(key);

    REG_Reload();
    // Checked first because a damaged store still offers the part that could be read, which would
    // make later failures harder to explain.
    ASSERT_FALSE(REG_StoreDamaged());
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\karvelin\\odd [NAME] 100%", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryText(again, "text"), awkward);
    EXPECT_EQ(QueryText(again, ""), "default");
    DWORD read = 0, size = 4, type = 0;
    ASSERT_EQ(RegQueryValueExA(again, "Number", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(read, number);
    BYTE back[8] = {};
    // The previous query left 4 here; the size must be set to the buffer's capacity again before
    // each call.
    size = sizeof back;
    ASSERT_EQ(RegQueryValueExA(again, "Bytes", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    RegCloseKey(again);
}

TEST_F(RegistryTest, QuerySizesAndMissingValues)
{
    HKEY key = Create(HKEY_CLASSES_ROOT, "Karvelin.Viewer");
    ASSERT_EQ(SetText(key, "Name", "viewer"), ERROR_SUCCESS);
    DWORD size = 0, type = 0;
    // A null data pointer asks only for the size, and this succeeds without copying.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);  // the text and its NUL
    char small[3] = {};
    size = sizeof small;
    // Three bytes cannot hold the 7 stored, so the call fails but still reports the size needed
    // for a second try.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    LONG code = 0;
    QueryText(key, "Absent", &code);
    EXPECT_EQ(code, LONG(ERROR_FILE_NOT_FOUND));
    // Starts as a non-null dummy so that the null check below proves the failed open cleared it.
    HKEY none = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "No\\Such\\Key", 0, KEY_READ, &none), LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(none, nullptr);
    // A REG_DWORD must come with 4 bytes; the 2 given here are refused.
    const DWORD three = 3;
    EXPECT_EQ(RegSetValueExA(key, "Short", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 2),
              LONG(ERROR_INVALID_PARAMETER));
    RegCloseKey(key);
}

TEST_F(RegistryTest, AccessRightsOfAHandleAreKept)
{
    Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\ReadOnly");
    HKEY key = nullptr;
    // Rights belong to the handle, not the key: the key was created with KEY_ALL_ACCESS, yet this
    // handle can only read.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ReadOnly", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, "x", "y"), LONG(ERROR_ACCESS_DENIED));
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              LONG(ERROR_ACCESS_DENIED));
    RegCloseKey(key);
}

TEST_F(RegistryTest, CreateReportsItsDispositionAndDeleteNeedsAnEmptyKey)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // One call creates both A and B; the disposition tells whether the last key of the path was
    // new.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(SetText(key, "v", "w"), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A"), LONG(ERROR_ACCESS_DENIED));  // still has B
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A\\B"), ERROR_SUCCESS);
    // The open handle now names a deleted key and fails harmlessly.
    EXPECT_EQ(SetText(key, "v", "w"), ERROR_KEY_DELETED);
    // Deleting the key does not release its handle, which still has to be closed, and closes
    // without error.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), LONG(ERROR_INVALID_HANDLE));  // a stale handle
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "A"), LONG(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, EnumerationListsKeysInCreationOrder)
{
    HKEY key = Create(HKEY_CURRENT_USER, "List");
    RegCloseKey(Create(key, "First"));
    RegCloseKey(Create(key, "Second"));
    char name[64];
    DWORD size = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Second");
    EXPECT_EQ(size, 6u);
    // The call above reduced the size to 6, the length without the NUL, which would be too small
    // for the same name again.
    size = sizeof name;
    // Indexes start at 0, so with two subkeys 2 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExA(key, 2, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, OnlyTheLocalMachineCanBeConnected)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegConnectRegistryA("\\\\faraway", HKEY_LOCAL_MACHINE, &key), ERROR_BAD_NETPATH);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegConnectRegistryA("", HKEY_LOCAL_MACHINE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// The store is replaced by a new file, never rewritten in place: a reader that opened the old
// file keeps reading the old, whole content.
TEST_F(RegistryTest, TheStoreIsReplacedAtomically)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Atomic");
    ASSERT_EQ(SetText(key, "v", "old"), ERROR_SUCCESS);
    // Opened between the two writes but read only after the second, so an in-place rewrite would
    // show up as the new text in this reader.
    std::ifstream reader(store);
    ASSERT_TRUE(reader.good());
    ASSERT_EQ(SetText(key, "v", "new"), ERROR_SUCCESS);
    std::stringstream seen;
    seen << reader.rdbuf();
    EXPECT_NE(seen.str().find("\"old\""), std::string::npos);
    EXPECT_NE(ReadStore().find("\"new\""), std::string::npos);
    // Nothing but the store is left in its folder (no temporary files).
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(store).parent_path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    RegCloseKey(key);
}

// A failed write changes neither the file nor what the registry answers.
TEST_F(RegistryTest, AFailedSaveUndoesTheChange)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Keep");
    ASSERT_EQ(SetText(key, "v", "before"), ERROR_SUCCESS);
    const std::string before = ReadStore();

    // An injected failure is used up by one save, which is why it is armed again before each of
    // the three changes.
    REG_InjectFailure(REG_FAIL_SAVE, nullptr, 0);
    EXPECT_EQ(SetText(key, "v", "after"), ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(QueryText(key, "v"), "before");
    REG_InjectFailure(REG_FAIL_SAVE, nullptr, 0);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_REGISTRY_IO_FAILED);
    // Shows that the refused create left no key behind in memory either.
    EXPECT_EQ(RegOpenKeyExA(key, "New", 0, KEY_READ, &child), LONG(ERROR_FILE_NOT_FOUND));
    REG_InjectFailure(REG_FAIL_SAVE, nullptr, 0);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Keep"), ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(QueryText(key, "v"), "before");  // the handle still works: the key came back
    EXPECT_EQ(ReadStore(), before);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TheInjectorFailsOneNamedCall)
{
    REG_InjectFailure(REG_FAIL_CALL, "RegOpenKeyExA", LONG(ERROR_ACCESS_DENIED));
    HKEY key = nullptr;
    // A null subkey opens the root itself, so apart from the injected code nothing makes this call
    // fail; the identical call below succeeds because the injection is spent.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &key), LONG(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

// A store that cannot be read whole keeps what it could read and refuses to be overwritten.
TEST_F(RegistryTest, ADamagedStoreIsNeverOverwritten)
{
    // The first two lines are well formed and only the third is not, so the value "kept" is loaded
    // although the store counts as damaged.
    const std::string text = "[HKEY_CURRENT_USER\\Good]\n\"v\"=sz:\"kept\"\nthis line is not a value\n";
    WriteStore(text);
    REG_Reload();
    EXPECT_TRUE(REG_StoreDamaged());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Good", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(QueryText(key, "v"), "kept");
    EXPECT_EQ(SetText(key, "v", "changed"), ERROR_BADDB);
    EXPECT_EQ(ReadStore(), text);
    RegCloseKey(key);

    REG_InjectFailure(REG_FAIL_LOAD, nullptr, 0);
    REG_Reload();
    EXPECT_TRUE(REG_StoreDamaged());
}

TEST_F(RegistryTest, VolatileKeysAreNotSaved)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Session", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "v", "w"), ERROR_SUCCESS);
    RegCloseKey(key);
    // An ordinary key beside the volatile one shows that saving did take place and left out only
    // the volatile key.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Lasting"));
    REG_Reload();
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Session", 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Lasting", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeysDeeperThanTheLimitAreRefused)
{
    // Builds 600 nested levels. The text ends in a backslash, so the "x" added for the store file
    // below becomes level 601.
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "k\\";
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, deep.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BADKEY);
    // A store file with such a section is read as damaged, without walking that deep.
    WriteStore("[HKEY_CURRENT_USER\\" + deep + "x]\n");
    REG_Reload();
    EXPECT_TRUE(REG_StoreDamaged());
}

// Uses no fixture, since only the path is worked out and no store is opened. KARVELIN_REGISTRY has
// to be unset first because it takes precedence over the config folder.
TEST(RegistryPath, DefaultsUnderTheConfigFolder)
{
    unsetenv("KARVELIN_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/some/config", 1);
    EXPECT_STREQ(REG_StorePath(), "/some/config/karvelin/registry.txt");
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
