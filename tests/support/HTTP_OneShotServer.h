// A one-request http server on an ephemeral loopback port, for download tests: it answers the
// first request with a fixed response, whole or in pieces with a pause between them, and stops
// with the test. A test whose request never comes fails when it ends instead of waiting forever.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "platform/winsock/WSK_Winsock.h"

// At the start of a test of http downloads: they are built in only where libcurl was found when
// the system was built (the test's build says so with KARVELIN_HAVE_CURL).
#ifdef KARVELIN_HAVE_CURL
#define KARVELIN_SKIP_WITHOUT_HTTP() static_cast<void>(0)
#else
#define KARVELIN_SKIP_WITHOUT_HTTP() GTEST_SKIP() << "libcurl was not found when this was built: no http downloads"
#endif

// Serves one request with the given response (or the same response to each of a given number of
// requests, one after the other: the same address fetched again), on an ephemeral loopback port.
class OneShotServer {
public:
    // How long a connected peer may take to finish its request.
    static constexpr std::chrono::seconds kRequestWait{30};

    // pieceSize 0 sends the response in one call; otherwise pieces of that many bytes, with the
    // pause after each.
    explicit OneShotServer(std::string response, size_t pieceSize = 0,
                           std::chrono::milliseconds pause = std::chrono::milliseconds(0), int requests = 1)
        : response_(std::move(response)), pieceSize_(pieceSize), pause_(pause)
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
        thread_ = std::thread([this, requests] {
            for (int i = 0; i < requests && !stopping_; ++i) Serve();
        });
    }
    ~OneShotServer()
    {
        stopping_ = true;
        thread_.join();
        closesocket(listener_);
        if (!served_) ADD_FAILURE() << "nobody asked the one-shot http server at " << Url("/") << " for its response";
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The last request as it arrived (its header), once served.
    std::string Request() const { return served_ ? request_ : std::string(); }

private:
    // Waits in short slices for the socket to be readable, until the deadline or the test's end.
    bool Readable(SOCKET socket, std::chrono::steady_clock::time_point deadline) const
    {
        while (std::chrono::steady_clock::now() < deadline) {
            wsk::fd_set set;
            wsk::FD_ZERO(&set);
            wsk::FD_SET(socket, &set);
            const wsk::timeval slice{0, 50000};
            if (wsk::select(0, &set, nullptr, nullptr, &slice) > 0) return true;
            if (stopping_) return false;
        }
        return false;
    }
    void Serve()
    {
        // The peer comes while the test runs, or not at all: the test's end stops the wait.
        if (!Readable(listener_, std::chrono::steady_clock::time_point::max())) return;
        SOCKET peer = wsk::accept(listener_, nullptr, nullptr);
        if (peer == INVALID_SOCKET) return;
        request_.clear();
        const auto deadline = std::chrono::steady_clock::now() + kRequestWait;
        char buffer[1024];
        while (request_.find("\r\n\r\n") == std::string::npos && Readable(peer, deadline)) {
            const int n = wsk::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request_.append(buffer, size_t(n));
        }
        if (request_.find("\r\n\r\n") != std::string::npos) {
            served_ = true;
            SendAll(peer);  // a peer may hang up early, when it stops at a limit
        }
        closesocket(peer);
    }
    void SendAll(SOCKET peer) const
    {
        const size_t piece = pieceSize_ ? pieceSize_ : response_.size();
        for (size_t at = 0; at < response_.size();) {
            const int n = wsk::send(peer, response_.data() + at, int(std::min(piece, response_.size() - at)), 0);
            if (n <= 0) return;
            at += size_t(n);
            if (pieceSize_ && at < response_.size()) std::this_thread::sleep_for(pause_);
        }
    }

    std::string response_;
    size_t pieceSize_ = 0;
    std::chrono::milliseconds pause_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::string request_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> served_{false};
    std::thread thread_;
};
