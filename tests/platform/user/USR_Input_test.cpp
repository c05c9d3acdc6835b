// Keys, characters, the pointer and double clicks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "USR_UserTest.h"

namespace {

using InputTest = UserTest;

// One key press and the character it should make. The name becomes part of the test's name, so it
// may hold only letters, digits and underscores.
struct KeyCase {
    const char* name;
    std::vector<int> held;  // keys held down before the key (VK_CAPITAL is pressed and released: a toggle)
    int vk;
    int expected;           // the WM_CHAR, or -1 for none
};

class TranslateTest : public UserTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TranslateTest, MakesTheCharacterOfTheUsLayout)
{
    const KeyCase& c = GetParam();
    HWND w = MakeWindow(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50);
    // Without an update region the window asks for no WM_PAINT, which would otherwise get in among
    // the key messages.
    ValidateRect(w, nullptr);
    // Key messages go to the window with the focus, so it must be set before any key is queued.
    SetFocus(w);
    // Apart from Caps Lock these keys are not released, so they still count as down when the key
    // under test arrives.
    for (int vk : c.held) {
        USR_InputKey(vk, true);
        if (vk == VK_CAPITAL)
            USR_InputKey(vk, false);
    }
    USR_InputKey(c.vk, true);
    USR_InputKey(c.vk, false);
    // The quit is handed out only after the waiting input, so it ends the loop without cutting off
    // the keys queued above.
    PostQuitMessage(0);
    // This drops what creating and focusing the window has sent. The keys are still in the queue
    // and are recorded only when the loop delivers them.
    heard.clear();
    RunLoop(true);
    const auto chars = HeardOf(WM_CHAR);
    if (c.expected < 0) {
        EXPECT_TRUE(chars.empty());
    } else {
        // Exactly one is expected even with Shift or Control held, as those keys make no character
        // of their own. The assertion also guards the access to the first element below.
        ASSERT_EQ(chars.size(), 1u);
        EXPECT_EQ(int(chars[0].wParam), c.expected);
    }
    // The character comes right after its key-down.
    for (size_t i = 0; c.expected >= 0 && i + 1 < heard.size(); ++i) {
        // The key-downs of held keys are passed over, because no character follows them.
        if (heard[i].message == WM_KEYDOWN && int(heard[i].wParam) == c.vk) {
            EXPECT_EQ(heard[i + 1].message, WM_CHAR);
        }
    }
}

// Caps Lock acts on letters only, so "2" stays "2", and Shift with Caps Lock gives the small
// letter again. Control keeps the low five bits of the letter: "C" is 67, and 67 - 64 = 3. Arrow
// and function keys give key messages but no character.
INSTANTIATE_TEST_SUITE_P(
    Keys, TranslateTest,
    ::testing::Values(KeyCase{"plainLetter", {}, 'A', 'a'}, KeyCase{"shiftedLetter", {VK_SHIFT}, 'A', 'A'},
                      KeyCase{"capsLetter", {VK_CAPITAL}, 'Q', 'Q'},
                      KeyCase{"capsShiftLetter", {VK_CAPITAL, VK_SHIFT}, 'Q', 'q'},
                      KeyCase{"digit", {}, '1', '1'}, KeyCase{"shiftedDigit", {VK_SHIFT}, '1', '!'},
                      KeyCase{"capsDigit", {VK_CAPITAL}, '2', '2'},
                      KeyCase{"semicolon", {}, 0xBA, ';'}, KeyCase{"colon", {VK_SHIFT}, 0xBA, ':'},
                      KeyCase{"control", {VK_CONTROL}, 'C', 3}, KeyCase{"returnKey", {}, VK_RETURN, 13},
                      KeyCase{"escape", {}, VK_ESCAPE, 27}, KeyCase{"arrow", {}, VK_LEFT, -1},
                      KeyCase{"function", {}, VK_F1, -1}, KeyCase{"numpad", {}, VK_NUMPAD0 + 7, '7'}),
    [](const ::testing::TestParamInfo<KeyCase>& key) { return std::string(key.param.name); });

// The mapping needs neither a window nor a queue, so this is a plain test without the fixture.
TEST(VkKeyScan, FollowsTheUsLayout)
{
    // The expected value has the virtual key in the low byte and the modifiers in the high byte, 1
    // for Shift and 2 for Control. So "A" is 0x141, Shift with key 0x41, and character 1 is 0x241,
    // Control with the same key. A character that no key makes gives -1.
    struct Case {
        int ch;
        int expected;
    };
    const Case cases[] = {{'a', 0x41},   {'A', 0x141}, {'z', 0x5A},  {'0', 0x30},  {')', 0x130}, {'!', 0x131},
                          {' ', 0x20},   {'\r', 0x0D}, {'\b', 0x08}, {'\t', 0x09}, {27, 0x1B},   {'\n', 0x20D},
                          {1, 0x241},    {';', 0xBA},  {':', 0x1BA}, {'~', 0x1C0}, {'"', 0x1DE}, {'/', 0xBF},
                          {'*', 0x138},  {0, -1},      {200, -1},    {255, -1}};
    // The characters are kept as int so that a failure prints 200 rather than a raw byte. Where
    // char is signed, the cast turns 200 into -56, so these rows also cover negative arguments.
    for (const Case& c : cases)
        EXPECT_EQ(VkKeyScanA(char(c.ch)), SHORT(c.expected)) << "character " << c.ch;
}

TEST_F(InputTest, KeyStateFollowsTheMessagesTaken)
{
    HWND w = MakeWindow(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50);
    ValidateRect(w, nullptr);
    SetFocus(w);
    USR_InputKey(VK_SHIFT, true);
    // The top bit of the result means "down" and makes the SHORT negative, so the tests for less
    // than zero ask whether the key is held.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);  // at once
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);       // not before its message is taken
    MSG msg{};
    // Taking the message is enough to update GetKeyState; it is never dispatched here.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    USR_InputKey(VK_CAPITAL, true);
    USR_InputKey(VK_CAPITAL, false);
    // The press and the release are separate messages, and both are taken before the toggle is
    // read. Bit 0 is the toggle, apart from the "down" bit at the top.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);  // toggled on
}

TEST_F(InputTest, TypingAScriptTextGivesItsCharacters)
{
    HWND w = MakeWindow(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50);
    ValidateRect(w, nullptr);
    SetFocus(w);
    // After the C++ escapes the script reads type "Hi, \"Bo\"!", where a backslash keeps a quote
    // inside the text. The return key adds a carriage return and no line feed.
    ASSERT_EQ(USR_LoadInputScript("type \"Hi, \\\"Bo\\\"!\"\nkey return\n", nullptr), 0);
    RunLoop(true);
    std::string typed;
    for (const auto& h : HeardOf(WM_CHAR))
        typed += char(h.wParam);
    EXPECT_EQ(typed, "Hi, \"Bo\"!\r");
}

TEST_F(InputTest, ADoubleClickComesOnlyToDoubleClickClasses)
{
    // The style stays zero, so this class lacks CS_DBLCLKS. Its procedure is DefWindowProcA and
    // not the recording one, so its messages have to be read from what the loop returns.
    WNDCLASSA plain{};
    plain.lpfnWndProc = &DefWindowProcA;
    plain.lpszClassName = "Plain";
    ASSERT_NE(RegisterClassA(&plain), 0);
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND p = CreateWindowExA(0, "Plain", "", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
    ValidateRect(w, nullptr);
    ValidateRect(p, nullptr);
    // The second window covers x from 200 to 299, so 210 falls on it and 10 on the first.
    ASSERT_EQ(USR_LoadInputScript("dblclick left 10 10\ndblclick left 210 10\n", nullptr), 0);
    std::vector<UINT> onRecorder, onPlain;
    for (const MSG& m : RunLoop()) {
        // WM_MOUSEMOVE has the same number as WM_MOUSEFIRST, so the range check alone would let
        // moves through.
        if (m.message == WM_MOUSEMOVE || m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST)
            continue;
        (m.hwnd == w ? onRecorder : onPlain).push_back(m.message);
    }
    // The double click replaces the second button-down and does not come in addition to it, so
    // both windows get four messages.
    EXPECT_EQ(onRecorder, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(onPlain, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, MouseMessagesCarryClientPositionsAndKeyFlags)
{
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 50, 300, 200);
    // The child's corner is at (100 + 20, 50 + 10) = (120, 60) on the screen, since a popup
    // without a border has no frame to add. The press at (125, 65) is therefore (5, 5) in the
    // child.
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 20, 10, 100, 100, top, 7);
    ValidateRect(top, nullptr);
    ValidateRect(child, nullptr);
    ASSERT_EQ(USR_LoadInputScript("keydown control\npress right 125 65\n", nullptr), 0);
    MSG msg{};
    // The key-down and any move come before the press. Should the press never come, the exhausted
    // script ends in WM_QUIT, GetMessageA returns zero and the assertion leaves the loop.
    do
        ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    while (msg.message != WM_RBUTTONDOWN);
    EXPECT_EQ(msg.hwnd, child);
    EXPECT_EQ(msg.lParam, LPARAM(MAKELONG(5, 5)));
    EXPECT_EQ(msg.wParam, MK_RBUTTON | MK_CONTROL);
    // GetMessagePos gives screen coordinates, unlike the lParam checked above.
    EXPECT_EQ(GetMessagePos(), DWORD(MAKELONG(125, 65)));
}

TEST_F(InputTest, PressesOnAFramesCaptionMenuAndBorderAreNonClientMessages)
{
    HWND frame = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 300, 200);
    SetMenu(frame, CreateMenu());
    ValidateRect(frame, nullptr);
    RECT outer{};
    GetWindowRect(frame, &outer);
    POINT inside{10, 10};
    ClientToScreen(frame, &inside);
    // The points below are worked out from the system metrics, so the test follows a change of
    // frame sizes. The extra 4 pixels put a point inside its part and not on the edge.
    const int border = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    // The close box must stay the first entry, because the click after the loop reuses its
    // position.
    const struct {
        POINT at;
        LRESULT part;
        UINT message;  // what the press gives
    } cases[] = {
        {{outer.right - border - 4, outer.top + border + 4}, HTCLOSE, WM_NCLBUTTONDOWN},
        {{outer.left + border + 4, outer.top + border + 4}, HTSYSMENU, WM_NCLBUTTONDOWN},
        {{(outer.left + outer.right) / 2, outer.top + border + 4}, HTCAPTION, WM_NCLBUTTONDOWN},
        {{outer.left + 40, outer.top + border + caption + 4}, HTMENU, WM_NCLBUTTONDOWN},
        {{outer.left + 1, (outer.top + outer.bottom) / 2}, HTBORDER, WM_NCLBUTTONDOWN},
        {inside, HTCLIENT, WM_LBUTTONDOWN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(USR_HitTest(frame, c.at), c.part) << c.part;
        // Asking by message must give the same part as the direct call. WM_NCHITTEST takes screen
        // coordinates, so the point is passed unconverted.
        EXPECT_EQ(SendMessageA(frame, WM_NCHITTEST, 0, LPARAM(MAKELONG(c.at.x, c.at.y))), c.part) << c.part;
        const std::string at = std::to_string(c.at.x) + " " + std::to_string(c.at.y);
        ASSERT_EQ(USR_LoadInputScript(("press left " + at + "\n").c_str(), nullptr), 0);
        MSG msg{};
        // The press first moves the pointer, which can give a client or a non-client move
        // depending on the part below it.
        do
            ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0)) << c.part;
        while (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE);
        EXPECT_EQ(msg.hwnd, frame);
        EXPECT_EQ(msg.message, c.message) << c.part;
        // The client case is left out, since WM_LBUTTONDOWN carries key flags and client
        // coordinates in these fields.
        if (c.message == WM_NCLBUTTONDOWN) {
            EXPECT_EQ(msg.wParam, WPARAM(c.part));
            EXPECT_EQ(msg.lParam, LPARAM(MAKELONG(c.at.x, c.at.y)));  // screen coordinates
        }
        USR_InputButton(USR_BUTTON_LEFT, false);
        // The release is not dispatched: the close box's would close the frame.
        USR_ClearInputScript();
        // This empties the queue before the next case. A window with an update region keeps giving
        // WM_PAINT, so it is validated each round, and the limit of 100 ends the loop in any case.
        for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) ValidateRect(frame, nullptr);
    }
    // A click on the close box closes the frame, through the window command it gives.
    heard.clear();
    const std::string closeBox = std::to_string(cases[0].at.x) + " " + std::to_string(cases[0].at.y);
    ASSERT_EQ(USR_LoadInputScript(("click left " + closeBox + "\n").c_str(), nullptr), 0);
    RunLoop();
    ASSERT_FALSE(HeardOf(WM_SYSCOMMAND).empty());
    EXPECT_EQ(HeardOf(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(InputTest, CaptureTakesTheMouseAndTheClipKeepsThePointer)
{
    HWND a = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = MakeWindow(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    ValidateRect(a, nullptr);
    ValidateRect(b, nullptr);
    SetCapture(a);
    // The pointer is now over the second window, yet the first one gets the move. Its position may
    // lie outside the client area: x is 250 in a window 100 wide.
    SetCursorPos(250, 50);
    MSG msg{};
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_EQ(msg.lParam, LPARAM(MAKELONG(250, 50)));
    ReleaseCapture();
    // The right and bottom edges do not belong to the rectangle, so both 250 and 50 are brought
    // back to 49.
    const RECT clip{0, 0, 50, 50};
    ClipCursor(&clip);
    SetCursorPos(250, 50);
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 49);
    EXPECT_EQ(at.y, 49);
    // The clip is not tied to a window, so destroying the windows would not lift it.
    ClipCursor(nullptr);
}

TEST_F(InputTest, FocusChangesAreAnnounced)
{
    HWND a = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50);
    HWND b = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50);
    SetFocus(a);
    heard.clear();
    EXPECT_EQ(SetFocus(b), a);
    // Both messages are sent directly, so they are recorded without a loop, and the loser hears
    // before the winner.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].message, WM_KILLFOCUS);
    EXPECT_EQ(heard[0].hwnd, a);
    EXPECT_EQ(heard[1].message, WM_SETFOCUS);
    EXPECT_EQ(GetFocus(), b);
    DestroyWindow(b);
    // The focus does not go back to the window that had it before.
    EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace

namespace {

// A cursor file of one 32 x 32 image with its hot spot at (5, 7).
static std::vector<unsigned char> _CursorFile()
{
    // Numbers are stored low byte first. The directory takes 6 bytes and its one entry 16, which
    // is why the image starts at offset 22.
    std::vector<unsigned char> b = {0, 0, 2, 0, 1, 0,             // directory: reserved, type 2, one entry
                                    32, 32, 0, 0, 5, 0, 7, 0,     // size, colours, reserved, hot spot
                                    48, 0, 0, 0, 22, 0, 0, 0};    // image bytes and offset
    // The file is 70 bytes long, exactly where the entry says its image ends. All the image bytes
    // but the header size stay zero.
    b.resize(22 + 48, 0);
    b[22] = 40;  // the image's bitmap header size
    return b;
}

TEST_F(InputTest, CursorsComeFromStandardShapesOrCursorFiles)
{
    // mkdtemp writes the real name over the X characters, so this must be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/karvelin-cursors-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string good = std::string(folder) + "/pencil.cur", bad = std::string(folder) + "/null.cur";
    const auto bytes = _CursorFile();
    FILE* f = fopen(good.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    f = fopen(bad.c_str(), "wb");
    // The directory is whole with its 22 bytes, but only 8 of the promised 48 image bytes follow.
    fwrite(bytes.data(), 1, 30, f);  // cut short: the image lies outside the file
    fclose(f);

    // The module holds no cursor resources: the caller falls back to the files.
    EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCEA(113)), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_WAIT), nullptr);
    setenv("KARVELIN_DRIVE", folder, 1);
    HCURSOR pencil = LoadCursorFromFileA("\\PENCIL.CUR");  // mapped onto the drive root, case ignored
    // The variable is removed before the assertion, so a failure there cannot leave it set for
    // later tests.
    unsetenv("KARVELIN_DRIVE");
    ASSERT_NE(pencil, nullptr);
    POINT hot{};
    SIZE size{};
    ASSERT_TRUE(USR_CursorInfo(pencil, &hot, &size));
    EXPECT_EQ(hot.x, 5);
    EXPECT_EQ(hot.y, 7);
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(LoadCursorFromFileA(bad.c_str()), nullptr);
    EXPECT_EQ(LoadCursorFromFileA((std::string(folder) + "/hot.cur").c_str()), nullptr);
    // The cut file and the missing one are logged; the cursor that loaded is not.
    EXPECT_EQ(USR_LogCount("LoadCursorFromFileA"), 2);
    // rmdir removes only an empty folder, so both files go first.
    std::remove(good.c_str());
    std::remove(bad.c_str());
    rmdir(folder);
}

}  // namespace
