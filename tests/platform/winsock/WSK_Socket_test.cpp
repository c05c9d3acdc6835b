// The socket layer on loopback: a listening socket, a connection, data both ways, the WinSock
// error codes, select, and asynchronous selection turned into window messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "platform/winsock/WSK_Winsock.h"

namespace {

using wsk::AF_INET;
using wsk::SOCK_STREAM;
using wsk::INADDR_LOOPBACK;
using wsk::INADDR_NONE;
using wsk::sockaddr;
using wsk::sockaddr_in;
using wsk::hostent;
using wsk::fd_set;
using wsk::timeval;
using wsk::FD_ZERO;
using wsk::FD_SET;
using wsk::FD_ISSET;
using wsk::htons;
using wsk::ntohs;
using wsk::htonl;
using wsk::ntohl;
using wsk::inet_addr;
using wsk::socket;
using wsk::bind;
using wsk::listen;
using wsk::accept;
using wsk::connect;
using wsk::send;
using wsk::recv;
using wsk::getsockname;
using wsk::select;
using wsk::gethostname;
using wsk::gethostbyname;
using wsk::u_long;
using wsk::u_short;

// Gives each test up to three sockets, which Listen and Connect fill in. Both helpers use ASSERT
// checks, which on failure leave only the helper and not the test that called it.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    }
    void TearDown() override
    {
        // Closes whatever is still set. A test that closes a socket itself puts INVALID_SOCKET
        // back into the member, so that it is not closed a second time here.
        for (SOCKET s : {server, client, peer})
            if (s != INVALID_SOCKET) closesocket(s);
        // Removes the windows and classes that NoticeWindow made, after the sockets that were
        // watched for them are closed.
        USR_ResetForTests();
    }

    // A listening socket on an ephemeral loopback port; its address.
    void Listen()
    {
        server = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_NE(server, INVALID_SOCKET);
        address = sockaddr_in{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 here, which lets the system choose a free one.
        ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(server, 5), 0);
        int size = sizeof address;
        // Reads the chosen port back into address, which Connect then uses as its target. The size
        // goes in as the room available and comes back as the length written.
        ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &size), 0);
    }

    // A listening socket, a client connected to it, and the accepted peer.
    void Connect()
    {
        Listen();
        client = socket(AF_INET, SOCK_STREAM, 0);
        // This returns before accept is called because the listening queue completes the
        // connection, so one thread can play both sides.
        ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        peer = accept(server, nullptr, nullptr);
        ASSERT_NE(peer, INVALID_SOCKET);
    }

    SOCKET server = INVALID_SOCKET;
    SOCKET client = INVALID_SOCKET;
    SOCKET peer = INVALID_SOCKET;
    sockaddr_in address{};
};

TEST_F(SocketTest, DataCrossesBothWays)
{
    Connect();
    ASSERT_EQ(send(client, "ping", 4, 0), 4);
    char buffer[8] = {};
    // Four bytes arrive in a zeroed buffer of eight, so a terminating zero follows them and the
    // string comparison can stop.
    ASSERT_EQ(recv(peer, buffer, sizeof buffer, 0), 4);
    EXPECT_STREQ(buffer, "ping");
    ASSERT_EQ(send(peer, "pong", 4, 0), 4);
    ASSERT_EQ(recv(client, buffer, 4, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");
    closesocket(client);
    client = INVALID_SOCKET;
    // 0 means an orderly close by the other side, as distinct from SOCKET_ERROR.
    EXPECT_EQ(recv(peer, buffer, sizeof buffer, 0), 0);  // the peer has closed
}

TEST_F(SocketTest, NonBlockingReceiveSaysWouldBlock)
{
    Connect();
    u_long on = 1;
    // Without this the receive below would wait for ever, as nothing has been sent yet.
    ASSERT_EQ(ioctlsocket(peer, FIONBIO, &on), 0);
    char byte;
    EXPECT_EQ(recv(peer, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_EQ(send(client, "abc", 3, 0), 3);
    u_long waiting = 0;
    // select first, so the bytes have arrived before they are counted.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(peer, &set);
    const timeval second{1, 0};
    // WinSock ignores the first argument, hence the 0. The answer is the number of sockets ready,
    // and the wait ends after one second at the latest.
    ASSERT_EQ(select(0, &set, nullptr, nullptr, &second), 1);
    EXPECT_TRUE(FD_ISSET(peer, &set));
    ASSERT_EQ(ioctlsocket(peer, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 3u);
}

TEST_F(SocketTest, SelectWithNothingToReadTimesOutEmpty)
{
    Connect();
    fd_set set;
    FD_ZERO(&set);
    FD_SET(peer, &set);
    // A zero time makes select look once and return without waiting.
    const timeval now{0, 0};
    EXPECT_EQ(select(0, &set, nullptr, nullptr, &now), 0);
    // select rewrites the set to hold only ready sockets, so it comes back empty and must be
    // filled again before another call.
    EXPECT_EQ(set.fd_count, 0u);
}

TEST_F(SocketTest, ErrorsAreWinSockCodes)
{
    sockaddr_in closedPort{};
    closedPort.sin_family = AF_INET;
    closedPort.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    closedPort.sin_port = htons(1);  // nothing listens on port 1 here
    client = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&closedPort), sizeof closedPort), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    // inet_addr answers in network byte order, so the constant is converted with htonl before the
    // comparison.
    EXPECT_EQ(inet_addr("127.0.0.1"), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(inet_addr("localhost"), INADDR_NONE);
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), nullptr), WSAVERNOTSUPPORTED);
}

TEST_F(SocketTest, LocalNamesResolve)
{
    char name[256];
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_GT(std::strlen(name), 0u);
    const hostent* host = gethostbyname("localhost");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->h_addr_list[0], nullptr);
    u_long first = 0;
    std::memcpy(&first, host->h_addr_list[0], sizeof first);
    // The address is stored in network order. After conversion the top byte is the first number of
    // the dotted form, so this accepts any 127.x.x.x address.
    EXPECT_EQ(ntohl(first) >> 24, 127u);
}

// A window whose procedure counts the socket messages it is sent.
struct Notices {
    // Shared by all windows of the class, as the procedure has no object to count in; NoticeWindow
    // sets them back to 0.
    static inline int reads = 0, closes = 0, accepts = 0;
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Must be the same number that the tests give to WSAAsyncSelect, or the notices go to the
        // default procedure uncounted.
        if (message == WM_USER + 10) {
            const int event = WSAGETSELECTEVENT(lParam);
            // Each comparison adds 1 or 0, so one notice raises at most one of the three counters.
            reads += event == FD_READ;
            closes += event == FD_CLOSE;
            accepts += event == FD_ACCEPT;
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
};

HWND NoticeWindow()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = Notices::Proc;
    wc.lpszClassName = "wsk_notices";
    RegisterClassA(&wc);
    Notices::reads = Notices::closes = Notices::accepts = 0;
    return CreateWindowExA(0, "wsk_notices", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Takes every message that is there now (the pump polls the watched sockets once per call).
void Pump()
{
    MSG msg;
    // An empty answer ends the inner loop, but a socket may be found ready at a later poll, so the
    // outer loop asks again, 20 times over.
    for (int i = 0; i < 20; ++i)
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST_F(SocketTest, AsyncSelectPostsReadOnceUntilTheNextReceiveThenClose)
{
    Connect();
    HWND window = NoticeWindow();
    ASSERT_NE(window, nullptr);
    // The message is posted to the window's queue, so nothing is counted until Pump takes it out.
    ASSERT_EQ(WSAAsyncSelect(peer, window, WM_USER + 10, FD_READ | FD_CLOSE), 0);
    ASSERT_EQ(send(client, "ab", 2, 0), 2);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(peer, &set);
    const timeval second{1, 0};
    // Waits until the bytes have reached the peer; pumping earlier could find nothing and make the
    // count depend on timing.
    ASSERT_EQ(select(0, &set, nullptr, nullptr, &second), 1);
    Pump();
    EXPECT_EQ(Notices::reads, 1);  // not again while nothing was taken
    char byte;
    // A receive arms the notice again. Of the two bytes sent one is left, so a second FD_READ
    // follows; after the last byte is taken there is nothing to report and the count stays at 2.
    ASSERT_EQ(recv(peer, &byte, 1, 0), 1);
    Pump();
    EXPECT_EQ(Notices::reads, 2);  // one byte is still there
    ASSERT_EQ(recv(peer, &byte, 1, 0), 1);
    Pump();
    EXPECT_EQ(Notices::reads, 2);
    EXPECT_EQ(Notices::closes, 0);
    closesocket(client);
    client = INVALID_SOCKET;
    FD_ZERO(&set);
    FD_SET(peer, &set);
    // A closed connection also counts as readable, so select can wait for the close just as it
    // waited for data.
    ASSERT_EQ(select(0, &set, nullptr, nullptr, &second), 1);
    Pump();
    EXPECT_EQ(Notices::closes, 1);
    Pump();
    // The close is reported once, however long the pump goes on polling the socket.
    EXPECT_EQ(Notices::closes, 1);
}

TEST_F(SocketTest, AsyncSelectOnAListenerPostsAccept)
{
    Listen();
    HWND window = NoticeWindow();
    ASSERT_EQ(WSAAsyncSelect(server, window, WM_USER + 10, FD_ACCEPT), 0);
    client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(server, &set);
    const timeval second{1, 0};
    // A waiting connection makes a listening socket readable, so this returns once accept would
    // succeed at once.
    ASSERT_EQ(select(0, &set, nullptr, nullptr, &second), 1);
    Pump();
    // The notice comes before anything is accepted, and only once although the connection is still
    // waiting.
    EXPECT_EQ(Notices::accepts, 1);
    peer = accept(server, nullptr, nullptr);
    EXPECT_NE(peer, INVALID_SOCKET);
}

}  // namespace
