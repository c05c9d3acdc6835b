// Tests of the runtime's server link: the start-up's "-server PORT" on a free loopback port,
// with the peer connecting from a thread while the runtime waits for it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "WSK_Loopback.h"
#include "zc/state/ZC_Globals.h"

// The connected peer's socket; INVALID_SOCKET (and a failure) when no link was made.
inline SOCKET OpenServerLinkWithPeer()
{
    const int port = loopback::FreePort();
    SOCKET peer = INVALID_SOCKET;
    std::thread connect([&] { peer = loopback::ConnectPeer(port); });
    std::string portText = std::to_string(port);
    char* words[] = {const_cast<char*>("-server"), portText.data(), nullptr};
    int count = 2;
    const int opened = ZC_OpenServerLinkFromArgs(&count, words, nullptr);
    connect.join();
    EXPECT_EQ(opened, 1);
    EXPECT_NE(peer, INVALID_SOCKET);
    return peer;
}
