// The fixture shared by the user module's tests.
#include "USR_UserTest.h"

// Static because the window procedure is a plain function with no fixture object at hand. SetUp
// and TearDown both empty it, so nothing passes from one test to the next.
std::vector<HeardMessage> UserTest::heard;

static LRESULT _Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the default handling, so messages which that handling sends in turn stand
    // after the one that caused them.
    UserTest::heard.push_back({hwnd, message, wParam, lParam});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void UserTest::SetUp()
{
    // The reset comes before the registration, which would fail if the class name were still
    // taken.
    USR_ResetForTests();
    heard.clear();
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &_Recorder;
    // A class brush may be a system colour index plus one; the one keeps index 0 apart from a null
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClassA(&wc), 0);
}

void UserTest::TearDown()
{
    USR_ResetForTests();
    heard.clear();
}

HWND UserTest::MakeWindow(DWORD style, int x, int y, int width, int height, HWND parent, int id, const char* title)
{
    // For a child window the menu argument carries the control number, which GetDlgItem later
    // looks for.
    HMENU menu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(id));
    return CreateWindowExA(0, "Recorder", title, style, x, y, width, height, parent, menu, nullptr, nullptr);
}

std::vector<MSG> UserTest::RunLoop(bool translate, int limit)
{
    std::vector<MSG> taken;
    MSG msg{};
    for (int i = 0; i < limit; ++i) {
        const BOOL more = GetMessageA(&msg, nullptr, 0, 0);
        // Stored before the check, so a WM_QUIT that ends the loop is the last element of the
        // result.
        taken.push_back(msg);
        if (!more)
            break;
        if (translate)
            TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return taken;
}

std::vector<HeardMessage> UserTest::HeardOf(UINT message)
{
    std::vector<HeardMessage> out;
    for (const auto& h : heard)
        if (h.message == message)
            out.push_back(h);
    return out;
}
