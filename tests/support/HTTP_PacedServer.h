// An http server on an ephemeral loopback port for download tests that must see a body arrive
// as a slow network brings it: it answers each request with a fixed response, sent in pieces of a
// given size with a pause after each. It serves at most a given number of requests, waits a
// bounded time for each one, and stops with the test (the destructor never waits on a peer that
// does not come).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

class PacedServer {
public:
    // piece 0: the whole response in one send.
    PacedServer(std::string response, size_t piece, int pauseMs, int requests = 1)
        : response_(std::move(response)), piece_(piece), pauseMs_(pauseMs)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, requests] {
            for (int i = 0; i < requests && !stop_; ++i) Serve();
        });
    }
    ~PacedServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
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
    // Waits (in short steps, so that the destructor's stop is seen) for fd to become readable.
    bool WaitReadable(int fd, int totalMs) const
    {
        for (int waited = 0; waited < totalMs && !stop_; waited += 100) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) return true;
        }
        return false;
    }

    void Serve()
    {
        if (!WaitReadable(listener_, 60000)) return;
        const int peer = ::accept(listener_, nullptr, nullptr);
        if (peer < 0) return;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(peer, 10000)) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
        }
        const size_t step = piece_ ? piece_ : response_.size();
        for (size_t at = 0; at < response_.size() && !stop_; at += step) {
            const size_t n = std::min(step, response_.size() - at);
            if (::send(peer, response_.data() + at, n, MSG_NOSIGNAL) != ssize_t(n)) break;
            if (piece_ && pauseMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
        }
        ::close(peer);
        ++served_;
    }

    std::string response_;
    size_t piece_;
    int pauseMs_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> served_{0};
    std::thread thread_;
};
