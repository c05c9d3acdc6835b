/*
 * Tests small helpers for strings, environment references, paths, files, time, sockets and version
 * banners, mostly from tables. Some calls return heap text, which Take() copies and frees. Others
 * fill a caller's buffer, and the path calls leave it empty when the result does not fit, while
 * the banner is cut. Success is 0 for some calls and 1 for others, so check each one before
 * reusing a pattern. The tests change process-wide state: the working folder and clock hook are
 * put back, but environment variables and the time zone stay changed.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/UTIL_Env.h"
#include "foundation/UTIL_File.h"
#include "foundation/UTIL_Socket.h"
#include "foundation/UTIL_String.h"
#include "foundation/UTIL_Time.h"
#include "foundation/UTIL_Version.h"
#include "platform/kernel/KRN_Socket.h"
#include "platform/kernel/KRN_Time.h"

namespace {

// Takes ownership of the text. Null becomes "(null)", so tables can compare a missing part as a
// string and still tell it from an empty one.
std::string Take(char* text)
{
    std::string copy = text ? text : "(null)";
    std::free(text);
    return copy;
}

TEST(UtilString, DupReplaceTrimReverse)
{
    EXPECT_EQ(UTIL_StrDup(nullptr), nullptr);
    EXPECT_EQ(Take(UTIL_StrDup("abc")), "abc");
    // The field starts as heap text and is never freed here. Replacing it with null must leave the
    // caller nothing to release.
    char* field = UTIL_StrDup("old");
    EXPECT_EQ(UTIL_ReplaceString(&field, "new"), 1);
    EXPECT_STREQ(field, "new");
    EXPECT_EQ(UTIL_ReplaceString(&field, nullptr), 1);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(UTIL_ReplaceString(nullptr, "x"), 0);

    const struct {
        const char* in;
        const char* out;
    } trims[] = {{"   ", ""}, {"a b", "a b"}, {" \tword\t ", "word"}, {"", ""}, {"x ", "x"}};
    for (const auto& t : trims) {
        // Trimming works in place, so each input is copied into writable storage first. Spaces and
        // tabs go at both ends, while blanks between words stay.
        std::string buffer = t.in;
        UTIL_TrimBlanks(buffer.data());
        EXPECT_STREQ(buffer.c_str(), t.out) << "'" << t.in << "'";
    }
    UTIL_TrimBlanks(nullptr);

    unsigned char bytes[] = {0x00, 0x01, 0x80, 0xC0, 0x0F, 0xA5};
    UTIL_ReverseBits(bytes, sizeof bytes);
    // Bits are mirrored within each byte and the bytes keep their order: 0xC0 is 11000000 and
    // becomes 00000011, or 0x03. 0xA5 reads the same both ways.
    const unsigned char expected[] = {0x00, 0x80, 0x01, 0x03, 0xF0, 0xA5};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    EXPECT_EQ(UTIL_BitReverseTable[2], 0x40);
}

class UtilEnv : public ::testing::Test {
protected:
    // Runs before every test of the fixture. UT_UNSET is removed explicitly in case the
    // surrounding environment defines it, and the 600-character value would show up any short
    // fixed buffer.
    void SetUp() override
    {
        ::setenv("UT_HOME", "/home/u", 1);
        ::unsetenv("UT_UNSET");
        ::setenv("UT_LONG", std::string(600, 'v').c_str(), 1);
    }
};

TEST_F(UtilEnv, ExpandEnvVarsTable)
{
    // A doubled dollar gives one dollar and keeps the name after it from being expanded. A dollar
    // before a digit or at the end of the text is ordinary text. An unset name stays as written
    // unless a fallback is given, and a name ends at the first character that cannot belong to it,
    // such as a slash or dot.
    const struct {
        const char* text;
        const char* fallback;
        const char* expected;
    } cases[] = {
        {"$$UT_HOME", nullptr, "$UT_HOME"},
        {"x$1", nullptr, "x$1"},
        {"$UT_UNSET/b", nullptr, "$UT_UNSET/b"},
        {"$UT_UNSET/b", "d", "d/b"},
        {"$UT_HOME/fonts", nullptr, "/home/u/fonts"},
        {"a$UT_HOME.b", nullptr, "a/home/u.b"},
        {"end$", nullptr, "end$"},
        {"no refs", nullptr, "no refs"},
        {"", nullptr, ""},
    };
    for (const auto& c : cases) {
        char* out = nullptr;
        EXPECT_EQ(UTIL_ExpandEnvVars(c.text, c.fallback, &out), 0) << c.text;
        EXPECT_EQ(Take(out), c.expected) << c.text;
    }
    char* out = nullptr;
    ASSERT_EQ(UTIL_ExpandEnvVars("[$UT_LONG]", nullptr, &out), 0);
    // The 600 characters of the value and the two brackets.
    EXPECT_EQ(Take(out).size(), 602u) << "long values are kept whole";
}

TEST_F(UtilEnv, ExpandPathVarsTable)
{
    // Here an unset variable becomes ".", so the result is still a usable relative path, where the
    // general expansion above would keep the reference. The answer is 1 if something was expanded
    // and 0 if the path was copied as it stood.
    const struct {
        const char* path;
        int answer;
        const char* expected;
    } cases[] = {
        {"$UT_UNSET/fonts", 1, "./fonts"},
        {"$UT_HOME/fonts/$UT_UNSET", 1, "/home/u/fonts/."},
        {"$UT_HOME\\pencil.cur", 1, "/home/u\\pencil.cur"},
        {"plain/path", 0, "plain/path"},
        {"a$UT_HOME", 1, "a/home/u"},
    };
    for (const auto& c : cases) {
        char out[64];
        // Starts at 7 to show that the call sets it to 0 whether or not anything was expanded.
        int flag = 7;
        EXPECT_EQ(UTIL_ExpandPathVars(c.path, 0, out, sizeof out, &flag), c.answer) << c.path;
        EXPECT_STREQ(out, c.expected) << c.path;
        EXPECT_EQ(flag, 0);
    }
    char small[8];
    // "/home/u/fonts" needs 14 bytes with its terminator. The answer 0 is also what a path without
    // variables gives, so a caller has to look for an empty result to notice the failure.
    EXPECT_EQ(UTIL_ExpandPathVars("$UT_HOME/fonts", 0, small, sizeof small, nullptr), 0);
    EXPECT_STREQ(small, "") << "a result that does not fit is not cut";
    EXPECT_EQ(UTIL_ExpandPathVars(nullptr, 0, small, sizeof small, nullptr), 0);
}

TEST_F(UtilEnv, GetEnvKeepsTheWholeValue)
{
    EXPECT_EQ(UTIL_GetEnv(nullptr), nullptr);
    EXPECT_EQ(UTIL_GetEnv("UT_UNSET"), nullptr);
    EXPECT_STREQ(UTIL_GetEnv("UT_HOME"), "/home/u");
    EXPECT_EQ(std::strlen(UTIL_GetEnv("UT_LONG")), 600u);
}

TEST(UtilPath, SplitPathTable)
{
    // The folder keeps its closing separator, and only a dot after the last separator starts an
    // extension, so "dir.x/name" has none. With several dots the last one counts: "a.b.cgm" splits
    // into "a.b" and "cgm". A closing dot gives an empty extension, while no dot at all gives
    // null.
    const struct {
        const char* path;
        const char* folder;
        const char* base;
        const char* extension;
    } cases[] = {
        {"dir/name.ext", "dir/", "name", "ext"},
        {"dir.x/name", "dir.x/", "name", nullptr},
        {"C:\\drawings\\a.b.cgm", "C:\\drawings\\", "a.b", "cgm"},
        {"name.", nullptr, "name", ""},
        {"name", nullptr, "name", nullptr},
        {"dir/", "dir/", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        char* folder = nullptr;
        char* base = nullptr;
        char* extension = nullptr;
        ASSERT_EQ(UTIL_SplitPath(c.path, &folder, &base, &extension), 1) << c.path;
        EXPECT_EQ(Take(folder), c.folder ? c.folder : "(null)") << c.path;
        EXPECT_EQ(Take(base), c.base ? c.base : "(null)") << c.path;
        EXPECT_EQ(Take(extension), c.extension ? c.extension : "(null)") << c.path;
    }
    EXPECT_EQ(UTIL_SplitPath(nullptr, nullptr, nullptr, nullptr), 0);
    char* base = nullptr;
    // Parts that are not wanted may be passed as null.
    EXPECT_EQ(UTIL_SplitPath("a/b.c", nullptr, &base, nullptr), 1);
    EXPECT_EQ(Take(base), "b");
}

TEST(UtilPath, BaseNameKeepsToTheBuffer)
{
    char out[16];
    EXPECT_EQ(UTIL_BaseName("C:\\dir/sub\\file.cgm", out, sizeof out), 0);
    EXPECT_STREQ(out, "file.cgm");
    EXPECT_EQ(UTIL_BaseName("plain", out, sizeof out), 0);
    EXPECT_STREQ(out, "plain");
    char tiny[4];
    // Here 1 means failure, the reverse of UTIL_SplitPath. The name needs 9 bytes and the buffer
    // has 4, so it is left empty and not cut.
    EXPECT_EQ(UTIL_BaseName("dir/longname", tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "");
}

// A scratch working folder for the file tests.
class UtilFiles : public ::testing::Test {
protected:
    // Moves into a fresh folder so that the tests can use relative names. The old folder has to be
    // recorded before the change, because TearDown() returns to it.
    void SetUp() override
    {
        char pattern[] = "/tmp/util-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        ASSERT_EQ(::chdir(root.c_str()), 0);
    }
    void TearDown() override
    {
        // The process must leave the scratch folder before it is deleted, or later tests would
        // start in a folder that no longer exists.
        ASSERT_EQ(::chdir(oldCwd.c_str()), 0);
        ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
    }
    // The mode is set afterwards with chmod because a file created by fopen gets default
    // permissions reduced by the umask. A read-only file also has to be created writable first.
    void Make(const std::string& relative, unsigned mode = 0644)
    {
        FILE* f = std::fopen((root + "/" + relative).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ::chmod((root + "/" + relative).c_str(), mode);
    }
    std::string root;
    std::string oldCwd;
};

TEST_F(UtilFiles, AccessAndFileTest)
{
    Make("rw.txt");
    Make("ro.txt", 0444);
    ASSERT_EQ(::mkdir((root + "/dir").c_str(), 0755), 0);
    EXPECT_EQ(UTIL_Access("missing", 0), UTIL_ACCESS_MISSING);
    // UTIL_Access answers 0 for success and takes the mode numbers of POSIX access: 0 for
    // existence, 2 for writing and 4 for reading. UTIL_FileTest answers 1 for yes.
    EXPECT_EQ(UTIL_Access("rw.txt", 2), 0);
    if (::geteuid() != 0) {  // the superuser may write anything
        EXPECT_EQ(UTIL_Access("ro.txt", 2), UTIL_ACCESS_DENIED);
        EXPECT_EQ(UTIL_FileTest("ro.txt", UTIL_TEST_WRITABLE), 0);
    }
    EXPECT_EQ(UTIL_Access("ro.txt", 4), 0);
    EXPECT_EQ(UTIL_FileTest("dir", UTIL_TEST_FOLDER), 1);
    EXPECT_EQ(UTIL_FileTest("rw.txt", UTIL_TEST_FOLDER), 0);
    EXPECT_EQ(UTIL_FileTest("rw.txt", UTIL_TEST_EXISTS | UTIL_TEST_READABLE | UTIL_TEST_WRITABLE), 1);
    EXPECT_EQ(UTIL_FileTest("RW.TXT", UTIL_TEST_EXISTS), 1) << "names are found ignoring case";
    EXPECT_EQ(UTIL_FileTest("", UTIL_TEST_EXISTS), 0);
    EXPECT_EQ(UTIL_FileTest(nullptr, UTIL_TEST_EXISTS), 0);
}

// The search goes through the working folder, then the named subfolder of it, then that subfolder
// under the folder held in the environment variable. The files are created in the reverse order,
// so each new one has to take over from the one found before.
TEST_F(UtilFiles, FindFileTriesThreePlacesInOrder)
{
    ASSERT_EQ(::mkdir((root + "/runtime").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/install").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/install/runtime").c_str(), 0755), 0);
    ::setenv("UT_DROVANE", (root + "/install").c_str(), 1);
    char out[260];
    EXPECT_EQ(UTIL_FindFile(out, sizeof out, "UT_DROVANE", "runtime", "runtime.men"), 0);
    EXPECT_STREQ(out, "");
    Make("install/runtime/runtime.men");
    ASSERT_EQ(UTIL_FindFile(out, sizeof out, "UT_DROVANE", "runtime", "runtime.men"), 1);
    EXPECT_EQ(std::string(out), root + "/install/runtime/runtime.men");
    Make("runtime/runtime.men");
    ASSERT_EQ(UTIL_FindFile(out, sizeof out, "UT_DROVANE", "runtime", "runtime.men"), 1);
    EXPECT_STREQ(out, "./runtime/runtime.men");
    Make("runtime.men");
    ASSERT_EQ(UTIL_FindFile(out, sizeof out, "UT_DROVANE", "runtime", "runtime.men"), 1);
    EXPECT_STREQ(out, "./runtime.men");
    if (::geteuid() != 0) {  // an unreadable candidate is passed over
        ::chmod((root + "/runtime.men").c_str(), 0200);
        ASSERT_EQ(UTIL_FindFile(out, sizeof out, "UT_DROVANE", "runtime", "runtime.men"), 1);
        EXPECT_STREQ(out, "./runtime/runtime.men");
    }
    char tiny[8];
    // Readable candidates exist, but "./runtime/runtime.men" does not fit in 8 bytes, so the
    // answer is the same as for a file not found.
    EXPECT_EQ(UTIL_FindFile(tiny, sizeof tiny, "UT_DROVANE", "runtime", "runtime.men"), 0);
    EXPECT_STREQ(tiny, "");
    EXPECT_EQ(UTIL_FindFile(out, sizeof out, "UT_DROVANE", "runtime", nullptr), 0);
    char cwd[8];
    EXPECT_EQ(UTIL_GetCwd(cwd, sizeof cwd), nullptr);
    char big[4096];
    EXPECT_EQ(std::string(UTIL_GetCwd(big, sizeof big)), root);
}

// A fixed clock: 2026-12-26 09:05:07.250 UTC.
int64_t FixedClock(void*) { return 1798275907LL * 1000000 + 250123; }

TEST(UtilTime, TextsAndSecondsFollowTheClock)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // From here on the helpers read the fixed clock. The time zone was set first because the texts
    // are in local time.
    KRN_SetClockHook(FixedClock, nullptr, nullptr);
    EXPECT_EQ(Take(UTIL_TimeString()), "09:05:07");
    // The year is printed as years since 1900, so 2026 appears as 126.
    EXPECT_EQ(Take(UTIL_DateString()), "12/26/126");
    UtilTimeValue value{};
    // Both fields start at 1 so that the zeros below must have been written by the call.
    UtilTimeZone zone{1, 1};
    EXPECT_EQ(UTIL_GetTimeOfDay(&value, &zone), 0);
    EXPECT_EQ(value.seconds, 1798275907);
    EXPECT_EQ(value.microseconds, 250000) << "milliseconds times 1000";
    EXPECT_EQ(zone.minutesWest, 0);
    EXPECT_EQ(zone.daylight, 0);
    double seconds = 0;
    EXPECT_EQ(UTIL_TimeSeconds(&seconds), 1);
    EXPECT_DOUBLE_EQ(seconds, 1798275907.25);
    // Removes the hook again, or later tests in the process would go on seeing the fixed time.
    KRN_SetClockHook(nullptr, nullptr, nullptr);
    EXPECT_EQ(UTIL_TimeSeconds(nullptr), 0);
}

TEST(UtilSocket, FcntlEmulation)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The flags read back as 0. A caller that saves them, turns on non-blocking mode and later
    // restores the saved value therefore passes 0, which does not bring blocking mode back.
    EXPECT_EQ(UTIL_FcntlSocket(pair[0], UTIL_F_GETFL, 0), 0);
    EXPECT_EQ(UTIL_FcntlSocket(pair[0], UTIL_F_SETFL, UTIL_O_NONBLOCK), 0);
    EXPECT_EQ(KRN_IsNonBlocking(pair[0]), 1);
    EXPECT_EQ(UTIL_FcntlSocket(pair[0], UTIL_F_SETFL, 0), 0);
    EXPECT_EQ(KRN_IsNonBlocking(pair[0]), 1) << "restoring flags 0 leaves the mode as it is";
    EXPECT_EQ(UTIL_FcntlSocket(pair[0], 7, 0), 1);
    ::close(pair[0]);
    ::close(pair[1]);
    // An invalid socket gives -1, which is distinct from the 1 returned for an unknown command.
    EXPECT_EQ(UTIL_FcntlSocket(static_cast<uintptr_t>(-1), UTIL_F_SETFL, UTIL_O_NONBLOCK), -1);
}

// The callback is not told how large the buffer is. This text needs 25 bytes with its terminator,
// so whoever calls it must provide at least that much.
void BuildDate(char* buffer) { std::strcpy(buffer, "Fri Apr 19 15:24:45 1996"); }

TEST(UtilVersion, BannerText)
{
    // The index picks the version tag, and 0 to 5 are valid. A null product also drops the space
    // that would follow it. An index outside the range empties the buffer and writes a message to
    // standard error, yet the call still returns 0.
    const struct {
        int index;
        const char* product;
        const char* expected;
    } cases[] = {
        {0, "P", "P Version 3.00B3 Built on Fri Apr 19 15:24:45 1996 \n"},
        {0, "Drovane Runtime", "Drovane Runtime Version 3.00B3 Built on Fri Apr 19 15:24:45 1996 \n"},
        {1, nullptr, "Version 4.0D04 Built on Fri Apr 19 15:24:45 1996 \n"},
        {5, "P", "P Version 3.0000 Built on Fri Apr 19 15:24:45 1996 \n"},
        {6, "P", ""},
        {-1, "P", ""},
    };
    for (const auto& c : cases) {
        // The old content must be gone in every row, including those with a bad index.
        char buffer[131] = "stale";
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(get_version_number(c.index, c.product, buffer, sizeof buffer, BuildDate), 0);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_STREQ(buffer, c.expected) << c.index;
        if (c.index < 0 || c.index > 5)
            EXPECT_EQ(err, "[get_version_number] Bad index = " + std::to_string(c.index) + " passed in.\n");
        else
            EXPECT_EQ(err, "");
    }
    char small[10];
    get_version_number(0, "Drovane Runtime", small, sizeof small, BuildDate);
    // Nine characters and the terminator fill the 10 bytes exactly.
    EXPECT_EQ(std::strlen(small), 9u) << "cut to the buffer, never past it";
    char untouched[4] = "abc";
    // Without a date function the buffer keeps its content, whereas a bad index clears it.
    get_version_number(0, "P", untouched, sizeof untouched, nullptr);
    EXPECT_STREQ(untouched, "abc") << "nothing happens without a date function";
    EXPECT_STREQ(UTIL_VersionTag(2), "3.00A1");
}

TEST(UtilVersion, PrintWritesToStandardError)
{
    ::testing::internal::CaptureStderr();
    char buffer[131];
    print_version_number(0, "Drovane Runtime", buffer, sizeof buffer, BuildDate);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Drovane Runtime Version 3.00B3 Built on Fri Apr 19 15:24:45 1996 \n");
    ::testing::internal::CaptureStderr();
    // The full banner is printed even with no buffer at all, so the output does not depend on the
    // caller's storage.
    print_version_number(0, nullptr, nullptr, 0, BuildDate);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Version 3.00B3 Built on Fri Apr 19 15:24:45 1996 \n");
}

}  // namespace
