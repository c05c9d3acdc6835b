/*
 * Exercises the kernel layer against the real file system, environment, processes and sockets.
 * Tests on DriveFixture work in a temporary folder named by KARVELIN_DRIVE, so the backslash paths
 * they pass land there and results can be compared with root plus a host path. Path and wildcard
 * rules are checked from tables of cases. The environment and the clock hook belong to the whole
 * process, so the tests that change them restore or clear them at their end; otherwise one test
 * would alter the next.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/kernel/KRN_Error.h"
#include "platform/kernel/KRN_File.h"
#include "platform/kernel/KRN_Path.h"
#include "platform/kernel/KRN_Process.h"
#include "platform/kernel/KRN_Socket.h"
#include "platform/kernel/KRN_System.h"
#include "platform/kernel/KRN_Time.h"

namespace {

// A fresh drive root for one test: KARVELIN_DRIVE points at a new folder, removed afterwards.
class DriveFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/krn-drive-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // The old value is copied because setenv may invalidate the pointer getenv gave. hadOld
        // keeps an unset variable apart from one set to an empty string.
        const char* old = std::getenv("KARVELIN_DRIVE");
        hadOld = old != nullptr;
        if (old)
            oldDrive = old;
        ::setenv("KARVELIN_DRIVE", root.c_str(), 1);
    }
    void TearDown() override
    {
        // The variable goes back first, so a failed removal below cannot leave later tests on this
        // drive.
        if (hadOld)
            ::setenv("KARVELIN_DRIVE", oldDrive.c_str(), 1);
        else
            ::unsetenv("KARVELIN_DRIVE");
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Writes with host calls, slashes and exact spelling, so the fixture does not depend on the
    // code under test. The parent folder must exist. A failed ASSERT returns only from this
    // helper; the test itself runs on.
    void MakeFile(const std::string& relative, const std::string& text = "x")
    {
        std::string path = root + "/" + relative;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    // Makes one level only, so a parent comes first: "Karvelin" before "Karvelin/Runtime".
    void MakeFolder(const std::string& relative) { ASSERT_EQ(::mkdir((root + "/" + relative).c_str(), 0755), 0); }

    std::string root;
    std::string oldDrive;
    bool hadOld = false;
};

struct TranslateCase {
    const char* name;
    const char* drive;  // KARVELIN_DRIVE, null for unset
    const char* expected;
};

TEST(KrnTranslatePath, Table)
{
    // Names with a leading backslash or a drive letter go under the drive, whichever letter it is
    // and even without a backslash after the colon. A slash ending the drive is not doubled, and a
    // bare "Z:\" gives "/d" with no slash at the end. Relative names and names starting with "/"
    // ignore the drive and only have their backslashes turned.
    const TranslateCase cases[] = {
        {"\\Karvelin\\Runtime\\wh.dat", nullptr, "/Karvelin/Runtime/wh.dat"},
        {"\\Karvelin\\Runtime\\wh.dat", "/srv/drive", "/srv/drive/Karvelin/Runtime/wh.dat"},
        {"\\Karvelin", "/srv/drive/", "/srv/drive/Karvelin"},
        {"C:\\drawings\\plant\\a.cgm", "/d", "/d/drawings/plant/a.cgm"},
        {"c:drawings\\a.cgm", "/d", "/d/drawings/a.cgm"},
        {"Z:\\", "/d", "/d"},
        {"C:\\", nullptr, "/"},
        {"runtime\\runtime.men", "/d", "runtime/runtime.men"},
        {"./fonts/swiss.pdt", "/d", "./fonts/swiss.pdt"},
        {"/usr/share/cursors\\pencil.cur", "/d", "/usr/share/cursors/pencil.cur"},
        {"", "/d", ""},
    };
    for (const TranslateCase& c : cases) {
        if (c.drive)
            ::setenv("KARVELIN_DRIVE", c.drive, 1);
        else
            ::unsetenv("KARVELIN_DRIVE");
        EXPECT_EQ(KRN_TranslatePath(c.name), c.expected) << c.name << " on " << (c.drive ? c.drive : "(unset)");
    }
    ::unsetenv("KARVELIN_DRIVE");
    EXPECT_EQ(KRN_TranslatePath(nullptr), "");
    EXPECT_EQ(KRN_CurrentDrive(), 3);
}

TEST_F(DriveFixture, CaseInsensitiveFallBackFindsExistingNames)
{
    MakeFolder("Karvelin");
    MakeFolder("Karvelin/Runtime");
    MakeFile("Karvelin/Runtime/wh.dat", "640 480");
    // Every part is asked for in another case than it was made with; the answer has to carry the
    // spelling on disk.
    EXPECT_EQ(KRN_MapPath("\\KARVELIN\\runtime\\WH.DAT"), root + "/Karvelin/Runtime/wh.dat");
    // A missing leaf keeps its spelling inside the corrected folder (a file about to be made).
    EXPECT_EQ(KRN_MapPath("\\karvelin\\RUNTIME\\New.cgm"), root + "/Karvelin/Runtime/New.cgm");
    // A missing folder stops the correction: the rest is kept as written.
    EXPECT_EQ(KRN_MapPath("\\Nowhere\\wh.dat"), root + "/Nowhere/wh.dat");
    // Opening goes through the same correction: on a case-sensitive file system this spelling does
    // not exist.
    FILE* file = KRN_FileOpen("\\karvelin\\runtime\\wh.dat", "r");
    ASSERT_NE(file, nullptr);
    int width = 0, height = 0;
    EXPECT_EQ(std::fscanf(file, "%i %i", &width, &height), 2);
    std::fclose(file);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(DriveFixture, AttributesAndStatus)
{
    MakeFolder("dir");
    MakeFile("dir/file.txt", "hello");
    EXPECT_EQ(GetFileAttributesA("\\dir"), FILE_ATTRIBUTE_DIRECTORY);
    // Compared for equality and not as a bit test, so no other attribute may be set beside it.
    EXPECT_EQ(GetFileAttributesA("\\DIR\\FILE.TXT"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA("\\dir\\none"), INVALID_FILE_ATTRIBUTES);
    // Read straight after the failing call, before another call can replace the code.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    KrnFileInfo info;
    ASSERT_EQ(KRN_Stat("\\dir\\file.txt", &info), 0);
    EXPECT_FALSE(info.isFolder);
    EXPECT_EQ(info.size, 5u);
    EXPECT_TRUE(info.readable);
    EXPECT_EQ(KRN_Stat("\\dir\\none", &info), 1);
    EXPECT_TRUE(DeleteFileA("\\dir\\file.txt"));
    // The second delete fails because the first one really removed the file.
    EXPECT_FALSE(DeleteFileA("\\dir\\file.txt"));
}

TEST_F(DriveFixture, FolderSearchListsMatchesIgnoringCase)
{
    MakeFolder("fonts");
    MakeFile("fonts/Swiss.PDT");
    MakeFile("fonts/roman.pdt");
    MakeFile("fonts/readme");
    // A set, because a folder is listed in no fixed order.
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("\\FONTS\\*.pdt", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstFileA already fills data with the first match, so the body runs once before
    // FindNextFileA is asked. A plain while loop would lose that name.
    do
        names.insert(data.cFileName);
    while (FindNextFileA(search, &data));
    // Shows that the loop ended because the names ran out and not through some other error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    EXPECT_EQ(names, (std::set<std::string>{"Swiss.PDT", "roman.pdt"}));
    // A closed handle is stale.
    EXPECT_FALSE(FindNextFileA(search, &data));
    EXPECT_FALSE(FindClose(search));

    names.clear();
    // "*.*" takes every entry, also "readme" without a dot and the two folder entries.
    search = FindFirstFileA("\\fonts\\*.*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do
        names.insert(data.cFileName);
    while (FindNextFileA(search, &data));
    FindClose(search);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "Swiss.PDT", "roman.pdt", "readme"}));

    // A search without a match fails at the first call, so there is no handle to close. A missing
    // folder has its own error code.
    EXPECT_EQ(FindFirstFileA("\\fonts\\*.xyz", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA("\\nofolder\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(KrnWildcard, Table)
{
    // Case is ignored and the whole name must match, so "*.cgm" refuses "a.cgmx". "?" takes
    // exactly one character, "*" may take none. "*.*" matches names without a dot, while a pattern
    // ending in "." matches only those: "x*." takes "xa" but not "xa.b".
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "readme", true}, {"*.cgm", "A.CGM", true}, {"*.cgm", "a.cgmx", false}, {"a?c", "abc", true},
        {"a?c", "ac", false},    {"*x*", "abxcd", true},   {"cgm*", "cgm", true},      {"*.", "noext", true},
        {"*.", "a.cgm", false},  {"x*.", "xa", true},      {"x*.", "xa.b", false},   {"*.*", "a.b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KRN_WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST_F(DriveFixture, TemporaryFilesAreExclusiveAndDistinct)
{
    MakeFolder("Karvelin");
    const char* oldTmp = std::getenv("TMP");
    // Copied before unsetenv; from then on oldTmp only tells whether the variable was set.
    std::string savedTmp = oldTmp ? oldTmp : "";
    ::unsetenv("TMP");
    std::set<std::string> seen;
    // The files stay in place with the same prefix, so each round has to find a name not yet
    // taken.
    for (int i = 0; i < 20; ++i) {
        std::string path;
        ASSERT_EQ(KRN_TempFileName("\\Karvelin", "cgm", path), 0);
        // rfind with position 0 looks only at the start of the text, so 0 means "begins with".
        EXPECT_EQ(path.rfind(root + "/Karvelin/cgm", 0), 0u) << path;
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << "the file is created at once";
        EXPECT_EQ(st.st_size, 0);
        EXPECT_TRUE(seen.insert(path).second);
    }
    // TMP naming an existing folder is preferred, as the platform's temporary names do.
    ::setenv("TMP", root.c_str(), 1);
    std::string path;
    // The folder argument is passed over now: the name starts with root/cgm and not
    // root/Karvelin/cgm.
    ASSERT_EQ(KRN_TempFileName("\\Karvelin", "cgm", path), 0);
    EXPECT_EQ(path.rfind(root + "/cgm", 0), 0u) << path;
    if (oldTmp)
        ::setenv("TMP", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMP");

    FILE* file = KRN_CreateTempFile("\\Karvelin", "x", path);
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs("data", file), 0);
    std::fclose(file);

    // An exclusive create refuses an existing name instead of truncating it.
    MakeFile("Karvelin/lock.LCK", "held");
    // Cleared so that EEXIST can only come from the call below.
    errno = 0;
    EXPECT_EQ(KRN_CreateNewFile("\\Karvelin\\lock.LCK", 0600, "w"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    FILE* fresh = KRN_CreateNewFile("\\Karvelin\\new.LCK", 0600, "w");
    ASSERT_NE(fresh, nullptr);
    std::fclose(fresh);
    struct stat st;
    ASSERT_EQ(::stat((root + "/Karvelin/new.LCK").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DriveFixture, AtomicWriteReplacesWholeFile)
{
    // Longer than the new text, so a write over the old bytes would leave a visible tail.
    MakeFile("reg.txt", "old content that is long");
    const char text[] = "new";
    // Length 3 leaves out the null that ends the array.
    ASSERT_EQ(KRN_WriteFileAtomic("\\reg.txt", text, 3), 0);
    std::vector<unsigned char> data;
    ASSERT_EQ(KRN_ReadFile("\\REG.TXT", data), 0);
    EXPECT_EQ(std::string(data.begin(), data.end()), "new");
    // No temporary file is left beside it.
    WIN32_FIND_DATAA find;
    HANDLE search = FindFirstFileA("\\*.*", &find);
    int count = 0;
    do
        ++count;
    while (FindNextFileA(search, &find));
    FindClose(search);
    EXPECT_EQ(count, 3);  // ".", "..", reg.txt
    EXPECT_NE(KRN_WriteFileAtomic("\\missing\\reg.txt", text, 3), 0);
}

TEST_F(DriveFixture, AReadStopsAtItsLimitWithNothingRead)
{
    MakeFile("five.bin", "12345");
    // The limit is inclusive: five bytes pass at 5 and are refused at 4. A limit of 0 means no
    // bytes, not "no limit".
    const struct {
        size_t limit;
        int answer;
        std::string data;
    } cases[] = {{5, 0, "12345"}, {6, 0, "12345"}, {4, EFBIG, ""}, {0, EFBIG, ""}};
    for (const auto& c : cases) {
        // Starts filled, so a refused read has to empty the vector and a good one has to replace
        // its contents, not append.
        std::vector<unsigned char> data{'o', 'l', 'd'};
        EXPECT_EQ(KRN_ReadFile("\\five.bin", data, c.limit), c.answer) << c.limit;
        EXPECT_EQ(std::string(data.begin(), data.end()), c.data) << c.limit;
    }
}

TEST(KrnSystem, UserNameAndVersion)
{
    char name[131];
    // Goes in as the room in the buffer and comes back as the length with the closing null.
    DWORD size = sizeof name;
    ASSERT_TRUE(GetUserNameA(name, &size));
    EXPECT_EQ(size, std::strlen(name) + 1);
    EXPECT_GT(std::strlen(name), 0u);
    // One byte holds only the null. The failing call reports the size needed, so a caller can
    // allocate and ask again.
    char tiny[1];
    DWORD tinySize = 1;
    EXPECT_FALSE(GetUserNameA(tiny, &tinySize));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(tinySize, std::strlen(name) + 1);

    OSVERSIONINFOA version{};
    // The structure is zeroed, so its size field is 0 and the call refuses it; callers must fill
    // in the size first.
    EXPECT_FALSE(GetVersionExA(&version));
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    EXPECT_FALSE(version.dwPlatformId == 2 && version.dwMajorVersion == 3 && version.dwMinorVersion == 51);
    EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
}

TEST(KrnSystem, EnvironmentAndCurrentFolder)
{
    EXPECT_EQ(KRN_SetEnv("KRN_TEST_VAR", "value 1"), 0);
    EXPECT_STREQ(KRN_GetEnv("KRN_TEST_VAR"), "value 1");
    // A null value removes the variable, which then reads as null and not as empty text.
    EXPECT_EQ(KRN_SetEnv("KRN_TEST_VAR", nullptr), 0);
    EXPECT_EQ(KRN_GetEnv("KRN_TEST_VAR"), nullptr);
    // "=" separates name from value in the environment, so it cannot be part of a name.
    EXPECT_EQ(KRN_SetEnv("BAD=NAME", "x"), 1);
    EXPECT_EQ(KRN_GetEnv(nullptr), nullptr);
    std::string cwd = KRN_GetCwd();
    EXPECT_FALSE(cwd.empty());
    // Room for one character and the null: a longer folder name is refused with null, not cut
    // short.
    char small[2];
    EXPECT_EQ(KRN_GetCwd(small, sizeof small), nullptr);
    EXPECT_GT(KRN_GetPid(), 0);
}

// State shared by the two hook functions below: one reads micros, the other advances it. Both
// reach it through the data pointer given to KRN_SetClockHook.
struct VirtualClock {
    int64_t micros = 1000000000000000LL;  // some fixed day
};
int64_t VirtualNow(void* data) { return static_cast<VirtualClock*>(data)->micros; }
// Widened before multiplying: in 32 bits the product would wrap from 4294968 milliseconds on,
// about 72 minutes.
void VirtualSleep(void* data, uint32_t millis) { static_cast<VirtualClock*>(data)->micros += int64_t(millis) * 1000; }

TEST(KrnTime, ClockHookDrivesTimeAndSleep)
{
    VirtualClock clock;
    // The hook is given the address of a local variable, so it has to be cleared before the test
    // returns.
    KRN_SetClockHook(VirtualNow, VirtualSleep, &clock);
    EXPECT_TRUE(KRN_ClockHooked());
    int64_t seconds = 0;
    // Starts at -1, so the 0 expected below must have been written by the call.
    int32_t micros = -1;
    KRN_GetTimeOfDay(&seconds, &micros, nullptr, nullptr);
    EXPECT_EQ(seconds, 1000000000);
    EXPECT_EQ(micros, 0);
    uint32_t before = KRN_TickMillis();
    KRN_SleepMillis(2500);  // no real wait: the virtual clock moves
    // The unsigned difference stays right even if the 32-bit tick count wraps between the two
    // readings.
    EXPECT_EQ(KRN_TickMillis() - before, 2500u);
    // The start of 10^15 plus 2500 * 1000 microseconds.
    EXPECT_EQ(KRN_NowMicros(), 1000000002500000LL);
    KRN_SetClockHook(nullptr, nullptr, nullptr);
    EXPECT_FALSE(KRN_ClockHooked());
    // Without the hook the real clock is back; 1600000000 seconds after the epoch falls in 2020.
    EXPECT_GT(KRN_NowMicros(), 1600000000LL * 1000000);
    std::tm local{};
    EXPECT_EQ(KRN_LocalNow(&local), 0);
    // tm_year counts from 1900, so 120 is 2020.
    EXPECT_GE(local.tm_year, 120);
}

TEST(KrnProcess, PipesRunCommands)
{
    FILE* pipe = KRN_PipeOpen("echo hello", "r");
    ASSERT_NE(pipe, nullptr);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    // fgets keeps the line end, so it is part of the text.
    EXPECT_STREQ(line, "hello\n");
    EXPECT_EQ(KRN_PipeClose(pipe), 0);
    EXPECT_EQ(KRN_PipeOpen("true", "x"), nullptr);

    KrnProcess process;
    char arg0[] = "cat";
    // The list must end in null, as exec needs it; the name sits in a writable array because the
    // elements are plain char pointers.
    char* argv[] = {arg0, nullptr};
    ASSERT_EQ(KRN_Spawn("/bin/cat", argv, &process), 0);
    ASSERT_EQ(::write(process.toChild, "ping\n", 5), 5);
    // Zeroed and longer than the five bytes read, so the reply is already terminated.
    char reply[8] = {};
    ASSERT_EQ(::read(process.fromChild, reply, 5), 5);
    EXPECT_STREQ(reply, "ping\n");
    // cat runs until its input ends, so the pipes are closed before the wait. In the other order
    // both sides would wait for each other.
    KRN_ProcessClose(&process);
    EXPECT_EQ(KRN_ProcessWait(&process, true), 0);
    // A program that cannot be started is reported by the spawn itself, without a wait.
    EXPECT_NE(KRN_Spawn("/no/such/program", argv, &process), 0);
}

TEST(KrnSocket, NonBlockingSwitch)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The query answers 0 or 1, and -1 for a bad descriptor, so it must not be used as a plain
    // truth value.
    EXPECT_EQ(KRN_IsNonBlocking(pair[0]), 0);
    EXPECT_EQ(KRN_SetNonBlocking(pair[0], 1), 0);
    EXPECT_EQ(KRN_IsNonBlocking(pair[0]), 1);
    // Switched back as well, to show that the flag is cleared and not only set.
    EXPECT_EQ(KRN_SetNonBlocking(pair[0], 0), 0);
    EXPECT_EQ(KRN_IsNonBlocking(pair[0]), 0);
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(KRN_SetNonBlocking(-1, 1), -1);
    EXPECT_EQ(KRN_IsNonBlocking(-1), -1);
}

}  // namespace
