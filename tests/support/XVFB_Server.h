// A virtual X display for presenter tests: Xvfb on a free display number (it picks one itself
// and tells it on a pipe), named in DISPLAY while the test runs and stopped with it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kernel/KRN_Process.h"

class XvfbServer {
public:
    // Starts Xvfb with one screen of the size; Running() tells whether it came up.
    explicit XvfbServer(int width = 1024, int height = 768)
    {
        const std::string program = Find("Xvfb");
        if (program.empty())
            return;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const char* argv[] = {"Xvfb", "-displayfd", "1", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                              "-noreset", nullptr};
        if (KRN_Spawn(program.c_str(), const_cast<char* const*>(argv), &process_) != 0)
            return;
        // The display number ends with a line end once the server accepts clients.
        std::string number;
        char ch = 0;
        while (::read(process_.fromChild, &ch, 1) == 1 && ch != '\n')
            number += ch;
        if (number.empty())
            return;
        const char* old = std::getenv("DISPLAY");
        hadDisplay_ = old != nullptr;
        if (old)
            oldDisplay_ = old;
        display_ = ":" + number;
        ::setenv("DISPLAY", display_.c_str(), 1);
    }
    ~XvfbServer()
    {
        if (process_.pid > 0) {
            KRN_ProcessKill(&process_);
            if (KRN_ProcessWaitFor(&process_, 5000) == -1)
                KRN_ProcessWait(&process_, true);
            KRN_ProcessClose(&process_);
        }
        if (hadDisplay_)
            ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }

    // A program on PATH, "" when there is none.
    static std::string Find(const std::string& name)
    {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= folders.size()) {
            const size_t end = std::min(folders.find(':', start), folders.size());
            const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
            if (!candidate.empty() && ::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
            start = end + 1;
        }
        return "";
    }

private:
    KrnProcess process_;
    std::string display_;
    std::string oldDisplay_;
    bool hadDisplay_ = false;
};
