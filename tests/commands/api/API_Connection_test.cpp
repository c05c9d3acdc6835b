// The connection toolkit on loopback: the table, a listening and a connecting entry, writes
// through the write functions, failures, and the block reader on sockets and pipes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../../support/WSK_Loopback.h"
#include "commands/api/API_Connection.h"
#include "commands/api/SREAD_Reader.h"

namespace {

// Drives the connection toolkit over real loopback sockets within one process. Link() builds the
// shared path: a listening entry, a client entry connected to it and the accepted link, so bytes
// written through client can be read by way of server or link.socket. ReaderTest puts a
// SocketReader on top, fed by Send() and drained by Next(); its last test reads a pipe instead.
// The connection table outlives a single test, so the set-up clears it and starts the toolkit
// before entries are allocated, and the tear-down clears it again.
class ApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        API_ResetForTests();
        ASSERT_EQ(API_Startup(), 1);
    }
    void TearDown() override { API_ResetForTests(); }

    static int FreePort() { return loopback::FreePort(); }

    // A listening entry, a connected client entry and the accepted link.
    void Link()
    {
        const int port = FreePort();
        server = API_AllocConnection();
        ASSERT_TRUE(API_IsHandleValid(server));
        ASSERT_EQ(API_SetHostName(server, "127.0.0.1", nullptr), 1);
        ASSERT_EQ(API_SetPort(server, port, nullptr), 1);
        // The listener has to be up before the client connects. The system completes the
        // connection in the listen queue, which is why one thread can connect first and accept
        // afterwards without blocking itself.
        ASSERT_EQ(API_ConnectToClient(server), 1);
        client = API_AllocConnection();
        ASSERT_EQ(API_SetHostName(client, "127.0.0.1", nullptr), 1);
        ASSERT_EQ(API_SetPort(client, port, nullptr), 1);
        ASSERT_EQ(API_ConnectToServer(client), 1);
        ASSERT_EQ(API_Accept(&link, server), 1);
        ASSERT_NE(link.socket, INVALID_SOCKET);
        // A fresh entry has no write function and API_Write returns 0 on it, so both ends get one
        // before a test sends.
        ASSERT_EQ(API_SetWriteFunc(client, API_DefaultWrite), 1);
        ASSERT_EQ(API_SetWriteFunc(server, API_DefaultWrite), 1);
    }

    int server = -1;
    int client = -1;
    ApiLink link;
};

TEST_F(ApiTest, TheTableHandsOutEveryHandleOnceStartingWithAUsableZero)
{
    EXPECT_EQ(API_AllocConnection(), 0);
    EXPECT_EQ(API_IsHandleValid(0), 1);  // the first handle is in use like every other
    // Handles come in rising order up to API_MAX_CONNECTIONS - 1, which fills the table; the next
    // request then gets API_ERROR instead of a handle.
    for (int expected = 1; expected < API_MAX_CONNECTIONS; ++expected) ASSERT_EQ(API_AllocConnection(), expected);
    EXPECT_EQ(API_AllocConnection(), API_ERROR);
    EXPECT_EQ(API_IsHandleValid(254), 0);
    EXPECT_EQ(API_IsHandleValid(-1), 0);
    EXPECT_EQ(API_SetWriteFunc(254, API_DefaultWrite), 0);
    int handle = 7;
    // Disconnecting overwrites the caller's variable with -1. Slot 7 is now the one gap in a full
    // table, so the next allocation has to return 7.
    EXPECT_EQ(API_Disconnect(&handle), 1);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(API_IsHandleValid(7), 0);
    EXPECT_EQ(API_AllocConnection(), 7);
    int none = -1;
    EXPECT_EQ(API_Disconnect(&none), 0);
}

TEST_F(ApiTest, APortOfZeroIsTakenFromTheEnvironment)
{
    const int port = FreePort();
    ASSERT_EQ(::setenv("KARVELIN_TEST_PORT", std::to_string(port).c_str(), 1), 0);
    server = API_AllocConnection();
    ASSERT_EQ(API_SetHostName(server, "127.0.0.1", nullptr), 1);
    // The variable is removed straight after this call, so the listen below works only if the port
    // was read here and kept in the entry.
    ASSERT_EQ(API_SetPort(server, 0, "KARVELIN_TEST_PORT"), 1);
    ::unsetenv("KARVELIN_TEST_PORT");
    ASSERT_EQ(API_ConnectToClient(server), 1);
    client = API_AllocConnection();
    ASSERT_EQ(API_SetHostName(client, "127.0.0.1", nullptr), 1);
    ASSERT_EQ(API_SetPort(client, port, nullptr), 1);
    EXPECT_EQ(API_ConnectToServer(client), 1);
    EXPECT_EQ(API_SetPort(-1, 5000, nullptr), 0);
}

TEST_F(ApiTest, ALinkCarriesTextBothWays)
{
    Link();
    int length = 5;
    ASSERT_EQ(API_Write(client, "hello", &length), 1);
    // After the accept, the server handle stands for the accepted connection: waiting, reading and
    // writing through it all reach the client.
    ASSERT_EQ(API_WaitRead(server, 2), 1);
    char buffer[64];
    // One byte is held back for the terminating zero. The buffer starts uninitialised, so the
    // string comparison below relies on the read to end the text.
    int size = sizeof buffer - 1;
    EXPECT_EQ(API_DefaultRead(server, API_GetSocketFd(server), buffer, &size), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(API_WaitRead(server, 0), 0);  // nothing more: at once
    length = 3;
    ASSERT_EQ(API_Write(server, "ok;", &length), 1);
    ASSERT_EQ(API_WaitRead(client, 2), 1);
    size = sizeof buffer - 1;
    EXPECT_EQ(API_DefaultRead(client, API_GetSocketFd(client), buffer, &size), 3);
    EXPECT_STREQ(buffer, "ok;");
}

TEST_F(ApiTest, ALargeReplyArrivesWholeOnANonBlockingSocket)
{
    Link();
    wsk::u_long on = 1;
    // Only the sending side is made non-blocking. A send on it can then take part of the data or
    // report that it would block, and API_Write must carry on until the whole text has gone.
    ASSERT_EQ(ioctlsocket(API_GetSocketFd(client), FIONBIO, &on), 0);
    const std::string reply(1 << 20, 'r');
    std::string received;
    // The reader has to run while the write is in progress: 1 << 20 is 1048576 bytes, which can
    // exceed what the socket buffers hold, and without draining the write could not finish.
    std::thread reader([&] {
        char buffer[65536];
        while (received.size() < reply.size()) {
            const int got = wsk::recv(link.socket, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            received.append(buffer, size_t(got));
        }
    });
    int length = int(reply.size());
    EXPECT_EQ(API_Write(client, reply.c_str(), &length), 1);
    reader.join();
    EXPECT_EQ(received.size(), reply.size());
}

// Stands for a transport error; API_Write turns this -1 into its own failure result of 0.
int FailingWrite(int, SOCKET, const char*, int*) { return -1; }

TEST_F(ApiTest, WritesFailWithoutAWriteFunctionOrWhenItFails)
{
    const int handle = API_AllocConnection();
    int length = 1;
    EXPECT_EQ(API_Write(handle, "x", &length), 0);
    ASSERT_EQ(API_SetWriteFunc(handle, FailingWrite), 1);
    EXPECT_EQ(API_Write(handle, "x", &length), 0);
}

TEST_F(ApiTest, AnUnknownHostFailsBeforeAnySocketAndFreesTheClientEntry)
{
    const int handle = API_AllocConnection();
    // The .invalid top-level domain is reserved and does not resolve, so the connect fails at the
    // name lookup, with no socket opened.
    ASSERT_EQ(API_SetHostName(handle, "no-such-host.invalid", nullptr), 1);
    EXPECT_EQ(API_ConnectToServer(handle), 0);
    EXPECT_EQ(API_GetSocketFd(handle), INVALID_SOCKET);
    const int refused = API_AllocConnection();
    ASSERT_EQ(API_SetHostName(refused, "127.0.0.1", nullptr), 1);
    // FreePort() gives a port with no listener, so here the address is good and it is the
    // connection itself that is refused.
    ASSERT_EQ(API_SetPort(refused, FreePort(), nullptr), 1);
    EXPECT_EQ(API_ConnectToServer(refused), 0);
    EXPECT_EQ(API_IsHandleValid(refused), 0);  // a failed connect frees its entry
}

// ---- the block reader ----------------------------------------------------------------------

class ReaderTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        Link();
    }
    void TearDown() override
    {
        // The reader goes first, while the link it reads from still exists; the base tear-down
        // then clears the connections.
        SREAD_Destroy(reader);
        ApiTest::TearDown();
    }
    void Send(const std::string& text)
    {
        int length = int(text.size());
        ASSERT_EQ(API_Write(client, text.c_str(), &length), 1);
    }
    // The next text up to the delimiter, read with the non-blocking flag after waiting for data.
    std::string Next()
    {
        // Data may arrive in pieces, so SREAD_NO_DATA means wait and try again, up to 100 times.
        // Any other result but a delimiter comes back as its number in angle brackets, such as
        // "<-3>", which a test can tell from received text.
        for (int tries = 0; tries < 100; ++tries) {
            const int result = SREAD_Read(reader, 1);
            if (result == SREAD_DELIMITER) {
                char* text = nullptr;
                // The joined text is allocated for the caller, who releases it with free(); it is
                // copied into a string first.
                EXPECT_EQ(SREAD_Join(reader, 1, &text), 0);
                std::string out = text;
                std::free(text);
                return out;
            }
            if (result != SREAD_NO_DATA) return "<" + std::to_string(result) + ">";
            API_WaitRead(server, 1);
        }
        return "<timeout>";
    }
    SocketReader* reader = nullptr;
};

TEST_F(ReaderTest, CommandsEndAtEachDelimiterAndNothingIsLost)
{
    ASSERT_EQ(SREAD_Create(&reader, link.socket, ";"), 0);
    // One send carries three commands. What follows a delimiter has to stay in the reader for the
    // next call, and the two adjacent semicolons give an empty text, not a skipped one.
    Send("a;;b c;");
    EXPECT_EQ(Next(), "a");
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Next(), "b c");
    EXPECT_EQ(SREAD_Read(reader, 1), SREAD_NO_DATA);
}

TEST_F(ReaderTest, ALongTextSpansBlocksInOrder)
{
    ASSERT_EQ(SREAD_Create(&reader, link.socket, ";"), 0);
    std::string text;
    // The running alphabet makes a lost or doubled byte show up in the comparison.
    for (int i = 0; i < 3 * SREAD_BLOCK_SIZE + 7; ++i) text += char('a' + i % 26);
    Send(text + ";");
    EXPECT_EQ(Next(), text);
    // Three full blocks plus 7 letters and the delimiter need a fourth block, and the count is
    // still 4 after the text has been joined.
    EXPECT_EQ(reader->count, 4);
}

TEST_F(ReaderTest, ATerminatorAfterAFalseStartOrSplitAcrossReadsIsFound)
{
    ASSERT_EQ(SREAD_Create(&reader, link.socket, "\nblockend;"), 0);
    // The first line end looks like the start of the terminator, but the second one breaks the
    // match and itself begins the real one. The first therefore belongs to the text: "line one\n".
    Send("line one\n\nblockend;");
    EXPECT_EQ(Next(), "line one\n");
    Send("x\nblo");
    // Waiting first ensures that bytes have arrived, so SREAD_NO_DATA below reflects a terminator
    // matched only as far as "\nblo". That partial match must survive until "ckend;" completes it.
    API_WaitRead(server, 1);
    EXPECT_EQ(SREAD_Read(reader, 1), SREAD_NO_DATA);
    Send("ckend;");
    EXPECT_EQ(Next(), "x");
}

TEST_F(ReaderTest, APeerThatClosesMidBlockEndsTheRead)
{
    ASSERT_EQ(SREAD_Create(&reader, link.socket, ";"), 0);
    Send("half a comm");
    // A copy of the handle is disconnected, and client is then set to -1 so that it no longer
    // names a freed entry.
    int none = client;
    ASSERT_EQ(API_Disconnect(&none), 1);
    client = -1;
    // The eleven bytes without a delimiter are not handed out as a command; the caller gets only
    // the error number.
    EXPECT_EQ(Next(), "<-3>");
}

TEST_F(ReaderTest, StandardInputAndPipesAreReadToo)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Both commands fit in the pipe's buffer, so they can be written before anyone reads. Closing
    // the write end afterwards is what lets the reader meet the end of input.
    ASSERT_EQ(::write(fds[1], "ls;pwd;", 7), 7);
    ::close(fds[1]);
    ASSERT_EQ(SREAD_Create(&reader, SOCKET(fds[0]), ";"), 0);
    ASSERT_EQ(SREAD_Read(reader, 0), SREAD_DELIMITER);
    char* text = nullptr;
    ASSERT_EQ(SREAD_Join(reader, 1, &text), 0);
    EXPECT_STREQ(text, "ls");
    std::free(text);
    ASSERT_EQ(SREAD_Read(reader, 0), SREAD_DELIMITER);
    // "pwd" was found but never joined; the next read still moves past it and reports the end.
    EXPECT_EQ(SREAD_Read(reader, 0), SREAD_CLOSED);  // end of input
    ::close(fds[0]);
}

}  // namespace
