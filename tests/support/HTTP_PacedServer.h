// An http server on an ephemeral loopback port for download tests that must see a body arrive
// as a slow network brings it: it answers each request with a fixed response, sent in pieces of a
// given size with a pause after each. It serves at most a given number of requests, waits a
// bounded time for each one, and stops with the test (the destructor never waits on a peer that
// does not come).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "platform/winsock/WSK_Winsock.h"

class PacedServer {
public:
    // piece 0: the whole response in one send.
    PacedServer(std::string response, size_t piece, int pauseMs, int requests = 1)
        : response_(std::move(response)), piece_(piece), pauseMs_(pauseMs)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(1, 1), &data);
        listener_ = wsk::socket(wsk::AF_INET, wsk::SOCK_STREAM, 0);
        wsk::sockaddr_in address{};
        address.sin_family = wsk::AF_INET;
        address.sin_addr.s_addr = wsk::htonl(wsk::INADDR_LOOPBACK);
        wsk::bind(listener_, reinterpret_cast<wsk::sockaddr*>(&address), sizeof address);
        wsk::listen(listener_, 4);
        int size = sizeof address;
        wsk::getsockname(listener_, reinterpret_cast<wsk::sockaddr*>(&address), &size);
        port_ = wsk::ntohs(address.sin_port);
        thread_ = std::thread([this, requests] {
            for (int i = 0; i < requests && !stop_; ++i) Serve();
        });
    }
    ~PacedServer()
    {
        stop_ = true;
        thread_.join();
        closesocket(listener_);
    }
    PacedServer(const PacedServer&) = delete;
    PacedServer& operator=(const PacedServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Served() const { return served_; }

    static std::string Ok(const std::string& body)
    {
        return "HTTP/1.0 200 OK\r\nContent-Type: image/cgm\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }

private:
    // Waits (in short steps, so that the destructor's stop is seen) for s to become readable.
    bool WaitReadable(SOCKET s, int totalMs) const
    {
        for (int waited = 0; waited < totalMs && !stop_; waited += 100) {
            wsk::fd_set readable;
            wsk::FD_ZERO(&readable);
            wsk::FD_SET(s, &readable);
            const wsk::timeval step{0, 100000};
            if (wsk::select(0, &readable, nullptr, nullptr, &step) > 0) return true;
        }
        return false;
    }

    void Serve()
    {
        if (!WaitReadable(listener_, 60000)) return;
        const SOCKET peer = wsk::accept(listener_, nullptr, nullptr);
        if (peer == INVALID_SOCKET) return;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(peer, 10000)) {
            const int n = wsk::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
        }
        const size_t step = piece_ ? piece_ : response_.size();
        for (size_t at = 0; at < response_.size() && !stop_;) {
            const int n = wsk::send(peer, response_.data() + at, int(std::min(step, response_.size() - at)), 0);
            if (n <= 0) break;
            at += size_t(n);
            if (piece_ && pauseMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
        }
        closesocket(peer);
        ++served_;
    }

    std::string response_;
    size_t piece_;
    int pauseMs_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> served_{0};
    std::thread thread_;
};
