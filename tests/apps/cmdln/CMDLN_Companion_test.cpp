// The companion program as the runtime runs it: on two pipes, with the user's lines from a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kernel/KRN_Descriptor.h"
#include "platform/kernel/KRN_Process.h"

namespace {

class Companion : public ::testing::Test {
protected:
    void Start(const std::string& userLines)
    {
        input = std::filesystem::temp_directory_path() / ("cmdln_input_" + std::to_string(::getpid()));
        std::ofstream(input) << userLines;
        ::setenv("KARVELIN_CMDLN_INPUT", input.c_str(), 1);
        char* argv[] = {const_cast<char*>(KARVELIN_CMDLN), nullptr};
        ASSERT_EQ(KRN_Spawn(KARVELIN_CMDLN, argv, &process), 0);
        ::unsetenv("KARVELIN_CMDLN_INPUT");
    }
    void TearDown() override
    {
        KRN_ProcessClose(&process);
        KRN_ProcessWait(&process, true);
        std::filesystem::remove(input);
    }
    // Everything the companion hands to the runtime until it ends.
    std::string ReadAll()
    {
        std::string all;
        char buffer[256];
        for (;;) {
            const int ready = KRN_WaitReadable(&process.fromChild, 1, 5000);
            if (ready != 0) break;
            const long got = KRN_ReadDescriptor(process.fromChild, buffer, sizeof buffer);
            if (got <= 0) break;
            all.append(buffer, size_t(got));
        }
        return all;
    }
    std::filesystem::path input;
    KrnProcess process;
};

TEST_F(Companion, TheUsersLinesReachTheRuntimeInOrderAndItsEndIsSeen)
{
    Start("opencgm -file a.cgm\r\nquerysheets\nzoom -fit");
    EXPECT_EQ(ReadAll(), "opencgm -file a.cgm\nquerysheets\nzoom -fit\n");
    // The end of the user's input ends the lines, not the program: it waits for the replies
    // to what it sent until the runtime says "exit".
    EXPECT_EQ(KRN_ProcessWait(&process, false), -1);
    const std::string replies = "base\nexit\n";
    ASSERT_EQ(KRN_WriteDescriptor(process.toChild, replies.data(), replies.size()), long(replies.size()));
    EXPECT_EQ(KRN_ProcessWait(&process, true), 0);
}

TEST_F(Companion, ExitFromTheRuntimeEndsIt)
{
    // A user who stays and types nothing: the input is a pipe whose writing end stays open.
    const std::string fifo = std::filesystem::temp_directory_path() / ("cmdln_fifo_" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int keepOpen = ::open(fifo.c_str(), O_RDWR);
    ::setenv("KARVELIN_CMDLN_INPUT", fifo.c_str(), 1);
    char* argv[] = {const_cast<char*>(KARVELIN_CMDLN), nullptr};
    ASSERT_EQ(KRN_Spawn(KARVELIN_CMDLN, argv, &process), 0);
    ::unsetenv("KARVELIN_CMDLN_INPUT");
    EXPECT_EQ(KRN_ProcessWait(&process, false), -1);  // still running
    const std::string exit = "show\nsome reply\nexit\n";
    ASSERT_EQ(KRN_WriteDescriptor(process.toChild, exit.data(), exit.size()), long(exit.size()));
    EXPECT_EQ(ReadAll(), "");
    EXPECT_EQ(KRN_ProcessWait(&process, true), 0);
    ::close(keepOpen);
    ::unlink(fifo.c_str());
}

// The companion as the runtime runs it, but in a session of its own (no terminal to show things
// on, so what it shows the user goes to its standard error) and with all three of its standard
// descriptors on pipes of the test's: what it sends the runtime, and what it shows the user.
class DetachedCompanion : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (int* fd : {&toChild, &fromChild, &shown, &keepOpen})
            if (*fd >= 0) ::close(*fd), *fd = -1;
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        for (const std::filesystem::path& p : {input, fifo}) std::filesystem::remove(p);
    }
    // The user's lines from a file, or from a pipe whose writing end stays open (a user who
    // types nothing more) when userLines is null.
    void Start(const std::string* userLines)
    {
        const std::string id = std::to_string(::getpid());
        input = std::filesystem::temp_directory_path() / ("cmdln_detached_input_" + id);
        fifo = std::filesystem::temp_directory_path() / ("cmdln_detached_fifo_" + id);
        if (userLines) {
            std::ofstream(input, std::ios::binary) << *userLines;
        } else {
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            keepOpen = ::open(fifo.c_str(), O_RDWR);
        }
        const std::string from = userLines ? input.string() : fifo.string();
        int in[2], out[2], err[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        ASSERT_EQ(::pipe(err), 0);
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setsid();
            ::dup2(in[0], 0), ::dup2(out[1], 1), ::dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
            ::setenv("KARVELIN_CMDLN_INPUT", from.c_str(), 1);
            ::execl(KARVELIN_CMDLN, KARVELIN_CMDLN, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]), ::close(out[1]), ::close(err[1]);
        toChild = in[1], fromChild = out[0], shown = err[0];
    }
    // Everything on both of its outputs until it has closed them, reading both as they come (so
    // that a full pipe never stops it), within a bound; then its exit status.
    int Finish(std::string* sent, std::string* toUser)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        pollfd fds[2] = {{fromChild, POLLIN, 0}, {shown, POLLIN, 0}};
        std::string* into[2] = {sent, toUser};
        int open = 2;
        while (open > 0 && std::chrono::steady_clock::now() < deadline) {
            if (::poll(fds, 2, 100) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buffer[65536];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    into[i]->append(buffer, size_t(got));
                } else {
                    fds[i].fd = -1;
                    --open;
                    // Its lines have ended: the runtime goes (so the companion, which still
                    // shows replies after the user's input ends, ends too).
                    if (i == 0 && toChild >= 0) ::close(toChild), toChild = -1;
                }
            }
        }
        EXPECT_EQ(open, 0) << "the companion did not end within a minute";
        int status = -1;
        if (open == 0 && ::waitpid(pid, &status, 0) == pid) pid = -1;
        return pid < 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void FromRuntime(const std::string& text)
    {
        ASSERT_EQ(::write(toChild, text.data(), text.size()), ssize_t(text.size()));
    }

    std::filesystem::path input, fifo;
    int pid = -1, toChild = -1, fromChild = -1, shown = -1, keepOpen = -1;
};

TEST_F(DetachedCompanion, TheRuntimesRepliesAndPromptAreShownAndExitEndsIt)
{
    Start(nullptr);
    FromRuntime("show\nsheet1\nsheet2\n\nshow\nexit\nnever shown\n");
    std::string sent, toUser;
    EXPECT_EQ(Finish(&sent, &toUser), 0);
    EXPECT_EQ(toUser, "karvelin> sheet1\nsheet2\n\nkarvelin> ");
    EXPECT_EQ(sent, "");
}

TEST_F(DetachedCompanion, TheRuntimeGoingAwayEndsIt)
{
    Start(nullptr);
    ::close(toChild);
    toChild = -1;
    std::string sent, toUser;
    EXPECT_EQ(Finish(&sent, &toUser), 0);
    EXPECT_EQ(sent + toUser, "");
}

TEST_F(DetachedCompanion, TheUsersLinesArriveAsLinesWithoutTheirCarriageReturns)
{
    struct Case {
        const char* typed;
        const char* sent;
    } cases[] = {
        {"querysheets\r\nzoom -fit\r\n", "querysheets\nzoom -fit\n"},
        {"zoom -fit\r", "zoom -fit\n"},  // the last line without its line end
        {"a\n\nb", "a\n\nb\n"},         // an empty line stays a line
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string typed = c.typed;
        Start(&typed);
        std::string sent, toUser;
        EXPECT_EQ(Finish(&sent, &toUser), 0) << c.typed;
        EXPECT_EQ(sent, c.sent) << c.typed;
        TearDown();
    }
}

TEST_F(DetachedCompanion, ALongSessionArrivesWholeAndInOrder)
{
    // 40000 lines of every length up to 300 characters, and one of a megabyte: four and a half
    // megabytes that the companion passes on while the runtime reads them as they come.
    std::string typed, expected;
    for (int i = 0; i < 40000; ++i) {
        std::string line = "appendbuffer -string " + std::to_string(i) + " " + std::string(size_t(i % 280), char('a' + i % 26));
        typed += line + (i % 3 ? "\n" : "\r\n");
        expected += line + "\n";
        if (i == 20000) {
            const std::string huge(1 << 20, 'h');
            typed += huge + "\n";
            expected += huge + "\n";
        }
    }
    Start(&typed);
    std::string sent, toUser;
    EXPECT_EQ(Finish(&sent, &toUser), 0);
    EXPECT_EQ(sent.size(), expected.size());
    EXPECT_TRUE(sent == expected) << "the lines differ from the first at " << std::mismatch(sent.begin(), sent.end(), expected.begin(), expected.end()).first - sent.begin();
    EXPECT_EQ(toUser, "");
}

}  // namespace
