// The text buffer commands and "blockbegin" on a socket link and on standard input.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../../support/ZC_ServerPeer.h"
#include "CommandFixture.h"
#include "commands/api/ZC_ApiLinks.h"

namespace {

class BufferTest : public CommandTest {
protected:
    // A reply's text: the standard-input companion carries it to standard output.
    static std::pair<int, std::string> Query(const std::vector<std::string>& words)
    {
        ZC_SetStdinCompanionOn(1);
        auto result = RunPrinted(words);
        ZC_SetStdinCompanionOn(0);
        return result;
    }
};

TEST_F(BufferTest, TextsCollectLineByLineOrJoinedByABackslash)
{
    ZI_Window* window = CurrentWindow(ZC_KIND_RUNTIME);
    EXPECT_EQ(Run({"appendbuffer", "-string", "first\\"}), 1);
    EXPECT_EQ(Run({"appendbuffer", "-s", "part"}), 1);
    EXPECT_EQ(Run({"appendbuffer", "-string", "second"}), 1);
    EXPECT_EQ(ZC_GetWindowState(window)->textBuffer, "firstpart\nsecond\n");
    EXPECT_EQ(Query({"querybuffer"}), std::make_pair(1, std::string("firstpart\nsecond\n")));
    EXPECT_EQ(ZC_GetWindowState(window)->hotspotText, "");  // the hotspot text is another field
    EXPECT_EQ(Run({"clearbuffer"}), 1);
    EXPECT_EQ(Query({"querybuffer"}).first, 0);
}

TEST_F(BufferTest, NothingToStoreOrNoWindowGivesZero)
{
    EXPECT_EQ(RunPrinted({"appendbuffer", "-string", "x"}),
              std::make_pair(0, std::string("[ZLCMD_AppendBuffer] ***Can't get current target window***\n")));
    CurrentWindow(ZC_KIND_RUNTIME);
    EXPECT_EQ(Run({"appendbuffer", "-string", ""}), 0);
    EXPECT_EQ(Run({"appendbuffer"}), 0);  // the host declines the prompt
}

class BlockTest : public BufferTest {
protected:
    void TearDown() override
    {
        if (peer != INVALID_SOCKET) closesocket(peer);
        if (savedInput >= 0) {
            ::dup2(savedInput, 0);
            ::close(savedInput);
        }
        ZC_RuntimeShutdown();
        API_ResetForTests();
        BufferTest::TearDown();
    }
    // A server link of the runtime with a connected peer; commands now come from that link.
    void Link()
    {
        InitializeApi();
        ZC_GetAppHooks()->OpenServerLink = OpenServerLink;
        peer = OpenServerLinkWithPeer();
        ZC_SetCommandSource(ZC_SOURCE_LINK);
    }
    void Send(const std::string& text) { ASSERT_EQ(wsk::send(peer, text.data(), int(text.size()), 0), int(text.size())); }
    // Standard input becomes a pipe holding text (its writing end closed).
    void Input(const std::string& text)
    {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size()));
        ::close(fds[1]);
        savedInput = ::dup(0);
        ::dup2(fds[0], 0);
        ::close(fds[0]);
    }
    std::string Rest()
    {
        std::string rest;
        char buffer[256];
        const ApiLink* link = ZC_GetServerLink();
        const int n = wsk::recv(link->socket, buffer, sizeof buffer, 0);
        if (n > 0) rest.assign(buffer, size_t(n));
        return rest;
    }
    SOCKET peer = INVALID_SOCKET;
    int savedInput = -1;
};

TEST_F(BlockTest, ABlockOnTheLinkEndsAtItsTerminatorEvenAfterABlankLine)
{
    CurrentWindow(ZC_KIND_RUNTIME);
    Link();
    // The block arrives later than the command: the handler waits for it.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Send("appendbuffer -string x\n\nblockend;after;");
    });
    EXPECT_EQ(Run({"blockbegin"}), 1);
    late.join();
    EXPECT_EQ(Rest(), "after;");  // what follows the block stays for the link
}

TEST_F(BlockTest, AnotherLanguageIsReadAndDroppedAndAClosedLinkEndsTheBlock)
{
    CurrentWindow(ZC_KIND_RUNTIME);
    Link();
    Send("Sub Main\nEnd Sub\n#done;next;");
    EXPECT_EQ(Run({"blockbegin", "-language", "vb", "-terminator", "\n#done;"}), 1);
    EXPECT_EQ(Rest(), "next;");
    Send("half a block");
    closesocket(peer);
    peer = INVALID_SOCKET;
    EXPECT_EQ(Run({"blockbegin"}), 0);
}

TEST_F(BlockTest, StandardInputIsReadUpToItsTerminatorOrItsEnd)
{
    CurrentWindow(ZC_KIND_RUNTIME);
    Input("zoom -fit\nquerysheets\nblockend\nleft over");
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    EXPECT_EQ(Run({"blockbegin"}), 1);
    char rest[32] = {};
    EXPECT_EQ(::read(0, rest, sizeof rest - 1), 10);
    EXPECT_STREQ(rest, "\nleft over");  // the terminator has no line end of its own
    EXPECT_EQ(Run({"blockbegin"}), 0);   // the input has ended
}

TEST_F(BlockTest, WithoutALinkOrFromAnotherSourceThereIsNoBlock)
{
    ZC_SetCommandSource(ZC_SOURCE_LINK);
    EXPECT_EQ(RunPrinted({"blockbegin"}), std::make_pair(0, std::string("[ZLCMD_BlockBegin] Error: No API Server found\n")));
    ZC_SetCommandSource(ZC_SOURCE_HOTSPOT);
    EXPECT_EQ(RunPrinted({"blockbegin"}), std::make_pair(0, std::string()));
}

}  // namespace
