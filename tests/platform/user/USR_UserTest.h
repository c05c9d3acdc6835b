// A fresh desktop per test, a recording window class and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/USR_User.h"

// One message a recording window heard.
struct HeardMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class UserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A window of the recording class ("Recorder", white background, CS_DBLCLKS).
    HWND MakeWindow(DWORD style, int x, int y, int width, int height, HWND parent = nullptr, int id = 0,
                    const char* title = "");
    // Takes and dispatches messages until GetMessageA answers FALSE; answers the taken messages.
    std::vector<MSG> RunLoop(bool translate = false, int limit = 1000);
    // The messages of one number that a window heard, in order.
    static std::vector<HeardMessage> HeardOf(UINT message);

public:
    static std::vector<HeardMessage> heard;  // everything the recording procedure heard
};
