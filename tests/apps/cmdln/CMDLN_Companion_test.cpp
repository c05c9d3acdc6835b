// The companion program as the runtime runs it: on two pipes, with the user's lines from a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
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

}  // namespace
