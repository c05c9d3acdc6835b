// The runtime's command links and its companion program: a server link on loopback with a peer,
// replies, pending requests, the commands that arrive, the shut-down, and the companion's pipes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../../support/WAIT_Until.h"
#include "../../support/ZC_ServerPeer.h"
#include "commands/api/API_Connection.h"
#include "commands/api/SREAD_Reader.h"
#include "commands/api/ZC_ApiLinks.h"
#include "commands/table/ZC_CommandTable.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "script/bsh/BSH_Interpreter.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

using loopback::FreePort;

// Exercises the runtime's command links from the peer's side, then the companion program that
// talks to it through pipes. A test opens a link, sends raw bytes from the peer socket and calls
// ZC_ServiceApiLink, which splits them into commands, runs the complete ones and returns how many
// ran, or -1 once the peer is gone. Commands reach the counting builtin, whose arguments collect
// in a global list, while message boxes are recorded in two global strings. Tests that count must
// therefore clear the list and install their command table before serving. The companion tests add
// a temporary home directory in which the program is looked up.
std::string Receive(SOCKET s, size_t bytes)
{
    std::string got;
    char buffer[256];
    while (got.size() < bytes) {
        const int n = wsk::recv(s, buffer, int(sizeof buffer), 0);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    return got;
}

std::string lastBoxText, lastBoxCaption;
int RecordBox(ZI_Window*, const char* text, const char* caption, int)
{
    // Assigning a null pointer to a std::string is undefined, so a missing text or caption is
    // stored as empty.
    lastBoxText = text ? text : "";
    lastBoxCaption = caption ? caption : "";
    return 1;
}

class Links : public ::testing::Test {
protected:
    void SetUp() override
    {
        API_ResetForTests();
        ZC_ResetRuntimeGlobals();
        ZC_FillCommandHooks();
        FillAppHooks();
        // The recorder has to go in after FillAppHooks, which would otherwise put its own hook
        // over it, and before InitializeApi, so that a message raised during start-up is caught by
        // the check below.
        ZC_GetAppHooks()->MessageBox = RecordBox;
        lastBoxText.clear();
        InitializeApi();
        EXPECT_EQ(lastBoxText, "");
    }
    void TearDown() override
    {
        // Tests that close the peer themselves set it to INVALID_SOCKET, because closing the same
        // number twice could hit a descriptor opened in between.
        if (peer != INVALID_SOCKET) closesocket(peer);
        // Also runs after the test that has already shut the runtime down, so a second shut-down
        // must do no harm.
        ZC_RuntimeShutdown();
        *ZC_GetCommandHooks() = CommandHooks{};
        API_ResetForTests();
        USR_ResetForTests();
    }
    // The start-up's "-server PORT": the runtime waits while a peer connects from a thread.
    void OpenServer()
    {
        peer = OpenServerLinkWithPeer();
        ASSERT_NE(peer, INVALID_SOCKET);
        ASSERT_NE(ZC_GetServerLink(), nullptr);
    }
    SOCKET peer = INVALID_SOCKET;
};

TEST_F(Links, WithoutALinkNothingIsSentOrPending)
{
    EXPECT_EQ(ZC_ApiSend(nullptr), 0);
    // An empty reply counts as sent even without a link, as there is nothing to deliver; a null
    // pointer or real text gives 0.
    EXPECT_EQ(ZC_ApiSend(""), 1);
    EXPECT_EQ(ZC_ApiSend("reply"), 0);
    EXPECT_EQ(ZC_ApiInputPending(nullptr), 0);
}

TEST_F(Links, AServerLinkListensOnLoopbackAndRepliesGoToItsPeer)
{
    OpenServer();
    wsk::sockaddr_in local{};
    int size = sizeof local;
    // Seen from the peer, the remote address is the runtime's own end, so this shows which
    // interface the server uses.
    ASSERT_EQ(wsk::getpeername(peer, reinterpret_cast<wsk::sockaddr*>(&local), &size), 0);
    EXPECT_EQ(wsk::ntohl(local.sin_addr.s_addr), wsk::INADDR_LOOPBACK);
    EXPECT_EQ(ZC_ApiSend(""), 1);
    EXPECT_EQ(ZC_ApiSend("sheet1\nsheet2"), 1);
    // Thirteen is the exact length: 6 + 1 + 6. Receive() keeps whatever a recv returns, so an
    // extra byte arriving along with the text would make the comparison fail.
    EXPECT_EQ(Receive(peer, 13), "sheet1\nsheet2");  // no terminator added
}

TEST_F(Links, ArrivingCommandsArePendingAndRunOneByOneWithBlanksSkipped)
{
    OpenServer();
    EXPECT_EQ(ZC_ApiInputPending(nullptr), 0);
    // Splitting at semicolons gives "zoom -fit", a blank, "\nquerysheets" and an unfinished rest.
    // The blank is skipped and not counted, so the first service call returns 2.
    const std::string commands = "zoom -fit; ;\nquerysheets;half a com";
    ASSERT_EQ(wsk::send(peer, commands.data(), int(commands.size()), 0), int(commands.size()));
    EXPECT_TRUE(WaitUntil([] { return ZC_ApiInputPending(nullptr) == 1; }));
    EXPECT_EQ(ZC_ServiceApiLink(ZC_GetServerLink()), 2);
    EXPECT_EQ(ZC_ServiceApiLink(ZC_GetServerLink()), 0);  // the half command waits for its end
    // Completes the kept part to "half a command", which counts as one run although no such
    // command is defined here.
    ASSERT_EQ(wsk::send(peer, "mand;", 5, 0), 5);
    ASSERT_EQ(API_WaitRead(ZC_GetServerLink()->serverHandle, 10), 1);
    EXPECT_EQ(ZC_ServiceApiLink(ZC_GetServerLink()), 1);
    closesocket(peer);
    peer = INVALID_SOCKET;
    // A closed connection counts as readable, so the wait returns 1 although no bytes are left;
    // only the service call tells an end from data.
    ASSERT_EQ(API_WaitRead(ZC_GetServerLink()->serverHandle, 10), 1);  // its end can be read
    EXPECT_EQ(ZC_ServiceApiLink(ZC_GetServerLink()), -1);  // the peer has gone
}

// The words each run of the counting builtin was given.
std::vector<std::vector<std::string>> counted;
int CountCommand(BshInterpreter*, int count, char** words)
{
    // The first word is the command's own name, so only the arguments are kept: "count a" adds a
    // list holding just "a". They are copied into strings and stay valid after the command
    // returns.
    counted.emplace_back(words + 1, words + count);
    return 1;
}

TEST_F(Links, GarbageAndAHugeCommandLoseNothingOfTheWellFormedOnes)
{
    static const CommandRecord table[] = {{"count", CountCommand, -1}, {nullptr, nullptr, -1}};
    ASSERT_EQ(ZC_CreateInterpreter(table, 0), 1);
    counted.clear();
    OpenServer();
    const std::string huge(1 << 20, 'h');
    // The length is given because the literal contains a zero byte, at which a plain C string
    // would end. The 26 bytes are 18 of garbage up to and including its semicolon, then the 8 of
    // "count a;".
    std::string stream("\x01\xff\x7f garbage\x00 more;count a;", 26);
    stream += "count " + huge + ";count b;";
    // Sending needs its own thread: the megabyte may not fit the socket buffers, and send would
    // then block until this thread services the link.
    std::thread sender([&] { wsk::send(peer, stream.data(), int(stream.size()), 0); });
    int ran = 0;
    // Commands may arrive over many rounds, so the loop goes on until three runs are counted; the
    // cap of 2000 rounds keeps a lost command from hanging the test.
    for (int i = 0; i < 2000 && counted.size() < 3; ++i) {
        const int n = ZC_ServiceApiLink(ZC_GetServerLink());
        ASSERT_GE(n, 0);
        ran += n;
        if (counted.size() < 3) API_WaitRead(ZC_GetServerLink()->serverHandle, 1);
    }
    sender.join();
    ASSERT_EQ(counted.size(), 3u);
    EXPECT_EQ(counted[0], std::vector<std::string>{"a"});
    EXPECT_EQ(counted[1], std::vector<std::string>{huge});
    EXPECT_EQ(counted[2], std::vector<std::string>{"b"});
    EXPECT_EQ(ran, 4);  // the garbage ran too, as an unknown word
}

// Runs the link's commands until the counting builtin has seen `wanted` runs or the tries end.
int ServeUntilCounted(size_t wanted)
{
    int ran = 0;
    for (int i = 0; i < 2000 && counted.size() < wanted; ++i) {
        const int n = ZC_ServiceApiLink(ZC_GetServerLink());
        // A negative result ends the loop at once and replaces the total, so commands that ran in
        // earlier rounds are not reported.
        if (n < 0) return n;
        ran += n;
        // Waits only while runs are still missing; after the last one there may be nothing more to
        // read.
        if (counted.size() < wanted) API_WaitRead(ZC_GetServerLink()->serverHandle, 1);
    }
    return ran;
}

TEST_F(Links, ACommandOverTheLimitIsDroppedToItsEndAndTheNextOneRuns)
{
    static const CommandRecord table[] = {{"count", CountCommand, -1}, {nullptr, nullptr, -1}};
    ASSERT_EQ(ZC_CreateInterpreter(table, 0), 1);
    counted.clear();
    OpenServer();
    // The word "count " adds 6 bytes to the 1000 extra letters, so the first command is 1006 bytes
    // over the limit. Its rest must be dropped up to its semicolon, or the tail would be taken for
    // the start of the next command.
    std::string stream = "count " + std::string(SREAD_TEXT_LIMIT + 1000, 'h') + ";count b;";
    std::thread sender([&] {
        for (size_t at = 0; at < stream.size(); at += 65536)
            wsk::send(peer, stream.data() + at, int(std::min<size_t>(65536, stream.size() - at)), 0);
    });
    // Capturing begins before the link is served, since the refusal is written to standard error
    // during the service call.
    testing::internal::CaptureStderr();
    const int ran = ServeUntilCounted(1);
    const std::string said = testing::internal::GetCapturedStderr();
    sender.join();
    // The refused command is not counted as run; only "count b" is.
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0], std::vector<std::string>{"b"});
    EXPECT_EQ(said, "[ZC_ServiceApiLink] a command longer than 16777216 bytes (16 MiB) was refused\n");
}

TEST_F(Links, AScriptStopsWhenItHasRunTooLongWhileRequestsWait)
{
    static const CommandRecord table[] = {{"count", CountCommand, -1}, {nullptr, nullptr, -1}};
    ASSERT_EQ(ZC_CreateInterpreter(table, 0), 1);
    counted.clear();
    OpenServer();
    ZC_SetLinkScriptSeconds(1);
    // Line ends do not separate commands on this link, so the whole endless loop up to the first
    // semicolon is one script. "count after" is sent with it and is the further request that waits
    // while the loop runs.
    const std::string stream = "while test 1\ndo\nx = 1\ndone;count after;";
    ASSERT_EQ(wsk::send(peer, stream.data(), int(stream.size()), 0), int(stream.size()));
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    const int ran = ServeUntilCounted(1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string said = testing::internal::GetCapturedStderr();
    // The limit is set for the runtime, not passed with the link, so it is put back to 0 before
    // the next test.
    ZC_SetLinkScriptSeconds(0);
    // The stopped script still counts as a run, and "count after" is the second.
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(counted, std::vector<std::vector<std::string>>{{"after"}});
    // The script must be given its full second. The upper bound is wide, so a slow machine passes
    // while a loop that is not stopped in reasonable time fails.
    EXPECT_GE(seconds, 1.0);
    EXPECT_LT(seconds, 30.0);
    EXPECT_EQ(said, "[ZC_ServiceApiLink] a script was stopped after 1 s: further requests waited\n");
}

TEST_F(Links, AScriptStopsWhenThePeerHangsUpAndTheLinkEnds)
{
    static const CommandRecord table[] = {{"count", CountCommand, -1}, {nullptr, nullptr, -1}};
    ASSERT_EQ(ZC_CreateInterpreter(table, 0), 1);
    counted.clear();
    OpenServer();
    const std::string stream = "while test 1\ndo\nx = 1\ndone;count never;";
    ASSERT_EQ(wsk::send(peer, stream.data(), int(stream.size()), 0), int(stream.size()));
    std::thread hangUp([&] {
        // The delay gives the service call time to start the endless script, so that the hang-up
        // falls in the middle of its run.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        closesocket(peer);
    });
    testing::internal::CaptureStderr();
    const int ran = ServeUntilCounted(1);
    const std::string said = testing::internal::GetCapturedStderr();
    // The thread uses peer, so it is joined before the variable is changed here; the tear-down
    // then finds no socket to close again.
    hangUp.join();
    peer = INVALID_SOCKET;
    EXPECT_EQ(ran, -1);
    // "count never" had been sent in full before the hang-up, yet it must not run: commands still
    // queued are dropped with the link.
    EXPECT_TRUE(counted.empty());
    EXPECT_EQ(said, "[ZC_ServiceApiLink] the peer hung up: its running script was stopped\n");
}

TEST_F(Links, TheShutDownClosesTheLinkSoThePeerSeesItsEnd)
{
    OpenServer();
    ZC_RuntimeShutdown();
    EXPECT_EQ(ZC_GetServerLink(), nullptr);
    EXPECT_EQ(ZC_FirstApiLinkNode(), nullptr);
    char byte;
    // A recv of 0 means an orderly end of the connection, whereas an error would give a negative
    // result.
    EXPECT_EQ(wsk::recv(peer, &byte, 1, 0), 0);
}

TEST_F(Links, AClientLinkToTheLinePortEndsCommandsWithALineEnd)
{
    // The line port is fixed; another run on this machine may hold it.
    SOCKET listener = wsk::socket(wsk::AF_INET, wsk::SOCK_STREAM, 0);
    wsk::sockaddr_in address{};
    address.sin_family = wsk::AF_INET;
    address.sin_addr.s_addr = wsk::htonl(wsk::INADDR_LOOPBACK);
    address.sin_port = wsk::htons(ZC_LINE_LINK_PORT);
    if (wsk::bind(listener, reinterpret_cast<wsk::sockaddr*>(&address), sizeof address) != 0) {
        closesocket(listener);
        GTEST_SKIP() << "port " << ZC_LINE_LINK_PORT << " is in use here";
    }
    ASSERT_EQ(wsk::listen(listener, 1), 0);
    // The listener is already queuing connections, so this connect can complete before the accept
    // below, on the same thread.
    ApiLink* link = OpenClientLink("127.0.0.1", ZC_LINE_LINK_PORT, nullptr);
    ASSERT_NE(link, nullptr);
    peer = wsk::accept(listener, nullptr, nullptr);
    // The accepted socket is independent of the listener, so the fixed port can be given up at
    // once.
    closesocket(listener);
    // On this port the semicolon is ordinary text and the line end closes the command, so these 21
    // bytes make one command; a semicolon link would have run "zoom -fit" and kept the rest.
    ASSERT_EQ(wsk::send(peer, "zoom -fit; still one\n", 21, 0), 21);
    ASSERT_EQ(API_WaitRead(link->clientHandle, 10), 1);
    EXPECT_EQ(ZC_ServiceApiLink(link), 1);
    ApiLink* none = nullptr;
    ZC_FreeApiLinks(&link, &none);
}

TEST_F(Links, AClientLinkThatCannotConnectIsNotMade)
{
    // FreePort() returns a port without a listener, so the connect is refused; no half-made link
    // may stay in the list.
    EXPECT_EQ(OpenClientLink("127.0.0.1", FreePort(), nullptr), nullptr);
    EXPECT_EQ(ZC_FirstApiLinkNode(), nullptr);
}

// ---- the companion ---------------------------------------------------------------------------

class CompanionTest : public Links {
protected:
    void SetUp() override
    {
        Links::SetUp();
        // The process number in the name keeps test runs going on at the same time out of each
        // other's directory.
        home = std::filesystem::temp_directory_path() / ("zc_companion_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home / "runtime");
        ::setenv("DROVANE", home.c_str(), 1);
        ZC_SetApplicationKind(1);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "zc_companion_frame";
        RegisterClassA(&wc);
    }
    void TearDown() override
    {
        // The companion is stopped before its directory is removed and before the base tear-down
        // shuts the runtime down.
        StopCommandLineProcess();
        ::unsetenv("DROVANE");
        ::unsetenv("KARVELIN_CMDLN_INPUT");
        std::filesystem::remove_all(home);
        Links::TearDown();
    }
    // A stand-in companion: a script that keeps what the runtime writes to it.
    void InstallRecorder()
    {
        const auto program = home / "runtime" / ZC_COMPANION_PROGRAM;
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable and started.
        std::ofstream(program) << "#!/bin/sh\ncat > \"" << (home / "written.txt").string() << "\"\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    std::filesystem::path home;
};

TEST_F(CompanionTest, AMissingProgramIsReportedWithTheSystemsErrorNumber)
{
    ZI_Window* window = reinterpret_cast<ZI_Window*>(1);  // only handed on; the frame is none
    EXPECT_EQ(StartCommandLineProcess(window), 0);
    // Error number 2 is ENOENT: the home directory exists, but no program was put into it.
    EXPECT_EQ(lastBoxText, "Unable to start command line process\nError Number = 2");
    EXPECT_EQ(lastBoxCaption, "Connecting Stdin");
    EXPECT_EQ(ZC_GetCommandSource(), 2);
    EXPECT_EQ(CompanionWriteLine("show"), 0);  // the channel is closed
    EXPECT_EQ(CompanionInputPending(nullptr), 0);
}

TEST_F(CompanionTest, LinesGoToItWithALineEndAddedOnlyWhenThereIsNone)
{
    InstallRecorder();
    ZI_Window* window = reinterpret_cast<ZI_Window*>(1);
    ASSERT_EQ(StartCommandLineProcess(window), 1);
    EXPECT_EQ(CompanionWriteLine("reply one"), 1);
    // This text already contains a line end, though not at its close, and that is enough for none
    // to be added.
    EXPECT_EQ(CompanionWriteLine("two\nlines"), 1);
    // Stopping writes "exit" and a line end, so the recorded file is read only afterwards. As
    // "lines" went out without a line end, the expected text runs on as "linesexit".
    StopCommandLineProcess();
    std::ifstream in(home / "written.txt");
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "reply one\ntwo\nlinesexit\n");
}

#ifdef KARVELIN_CMDLN
TEST_F(CompanionTest, TypedLinesReachTheRuntimeInOrderAndItsEndIsNoticed)
{
    std::filesystem::create_symlink(KARVELIN_CMDLN, home / "runtime" / ZC_COMPANION_PROGRAM);
    std::ofstream(home / "typed.txt") << "opencgm -file a.cgm\nquerysheets\n";
    ::setenv("KARVELIN_CMDLN_INPUT", (home / "typed.txt").c_str(), 1);
    ASSERT_EQ(StartCommandLineProcess(reinterpret_cast<ZI_Window*>(1)), 1);
    ZC_SetStdinCompanionOn(1);
    std::string line;
    std::vector<std::string> lines;
    WaitUntil([&] {
        // One poll takes at most one line, so the lines are gathered over several polls until both
        // have arrived.
        if (CompanionInputPending(&line)) lines.push_back(line);
        return lines.size() >= 2;
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"opencgm -file a.cgm", "querysheets"}));
    // Its input ended, so did it.
    EXPECT_TRUE(WaitUntil([&] {
        // The end is noticed while polling for input, so the poll has to come before the flag is
        // looked at.
        CompanionInputPending(&line);
        return ZC_IsStdinCompanionOn() == 0;
    }));
}
#endif

TEST_F(CompanionTest, PlacingWithNothingAskedOnlyShowsTheFrame)
{
    // The style is 0, without WS_VISIBLE, so the frame starts hidden and the later visibility
    // check shows that placing it made it appear.
    HWND frame = CreateWindowExA(0, "zc_companion_frame", "", 0, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    WindowOptions options = ZC_DefaultWindowOptions();
    RECT before{}, after{};
    GetWindowRect(frame, &before);
    EXPECT_EQ(PlaceRuntimeWindow(frame, &options), 1);
    GetWindowRect(frame, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_TRUE(IsWindowVisible(frame));
    // Elements 12, 13 and 14 ask for the left edge, the top edge and the width. A left edge of -5
    // is brought to 0, while the top of 40 is used as given.
    options.values[12] = -5;
    options.values[13] = 40;
    options.values[14] = 500;
    EXPECT_EQ(PlaceRuntimeWindow(frame, &options), 1);
    RECT client{};
    GetClientRect(frame, &client);
    GetWindowRect(frame, &after);
    EXPECT_EQ(after.left, 0);
    EXPECT_EQ(after.top, 40);
    // The 500 applies to the client area, not to the outer frame, so it is measured with
    // GetClientRect.
    EXPECT_EQ(client.right - client.left, 500);
    EXPECT_EQ(SendWindowKindMessage(nullptr), 0);
}

}  // namespace
