// What the link tests share: a free loopback port.
#pragma once

#include "platform/winsock/WSK_Winsock.h"

namespace apitest {

// A loopback port nothing listens on right now.
inline int FreePort()
{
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

}  // namespace apitest
