// Loopback helpers for tests that talk to a socket link: a free port, and a peer that connects
// to a listener which may not be up yet.
#pragma once

#include <chrono>
#include <thread>

#include "platform/winsock/WSK_Winsock.h"

namespace loopback {

// A loopback port nothing listens on right now.
inline int FreePort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);  // a test may ask for a port before anything started sockets
    SOCKET s = wsk::socket(wsk::AF_INET, wsk::SOCK_STREAM, 0);
    wsk::sockaddr_in address{};
    address.sin_family = wsk::AF_INET;
    address.sin_addr.s_addr = wsk::htonl(wsk::INADDR_LOOPBACK);
    wsk::bind(s, reinterpret_cast<wsk::sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    wsk::getsockname(s, reinterpret_cast<wsk::sockaddr*>(&address), &size);
    closesocket(s);
    return wsk::ntohs(address.sin_port);
}

// A socket connected to that loopback port, retrying for about two seconds while nothing
// listens there yet; INVALID_SOCKET when nothing ever did.
inline SOCKET ConnectPeer(int port)
{
    wsk::sockaddr_in address{};
    address.sin_family = wsk::AF_INET;
    address.sin_addr.s_addr = wsk::htonl(wsk::INADDR_LOOPBACK);
    address.sin_port = wsk::htons(wsk::u_short(port));
    for (int tries = 0; tries < 200; ++tries) {
        SOCKET s = wsk::socket(wsk::AF_INET, wsk::SOCK_STREAM, 0);
        if (wsk::connect(s, reinterpret_cast<wsk::sockaddr*>(&address), sizeof address) == 0) return s;
        closesocket(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return INVALID_SOCKET;
}

}  // namespace loopback
