// A one-request http server on an ephemeral loopback port, for download tests: it answers the
// first request with a fixed response and stops with the test.
#pragma once

#include <string>
#include <thread>
#include <utility>

#include "platform/winsock/WSK_Winsock.h"

// Serves one request with the given response, on an ephemeral loopback port.
class OneShotServer {
public:
    explicit OneShotServer(std::string response) : response_(std::move(response))
    {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        listener_ = wsk::socket(wsk::AF_INET, wsk::SOCK_STREAM, 0);
        wsk::sockaddr_in address{};
        address.sin_family = wsk::AF_INET;
        address.sin_addr.s_addr = wsk::htonl(wsk::INADDR_LOOPBACK);
        wsk::bind(listener_, reinterpret_cast<wsk::sockaddr*>(&address), sizeof address);
        wsk::listen(listener_, 1);
        int size = sizeof address;
        wsk::getsockname(listener_, reinterpret_cast<wsk::sockaddr*>(&address), &size);
        port_ = wsk::ntohs(address.sin_port);
        thread_ = std::thread([this] {
            SOCKET peer = wsk::accept(listener_, nullptr, nullptr);
            if (peer == INVALID_SOCKET) return;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int n = wsk::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, size_t(n));
            }
            wsk::send(peer, response_.data(), int(response_.size()), 0);
            closesocket(peer);
        });
    }
    ~OneShotServer()
    {
        thread_.join();
        closesocket(listener_);
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::string response_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread thread_;
};
