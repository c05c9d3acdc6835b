// The SDL presenter on a virtual X display: what it shows, and a person's real X input (from
// xdotool) arriving as the platform's messages, resizes, popup menu choices and message box
// answers. Skipped when the build has no SDL or the machine no Xvfb or xdotool.
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/DSP_Display.h"
#include "platform/display/DSP_Draw.h"
#include "platform/user/USR_User.h"
#include "../../support/XVFB_Server.h"

// The message bus library keeps a block of its own for the process's life once SDL asked it for
// an input method: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

struct Heard {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by the window procedure and the tests, because a window procedure is a plain function
// without a context of its own. SetUp empties it, and a test empties it again when only later
// messages should count.
std::vector<Heard> heard;

LRESULT Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the default handling, so messages that this handling sends in turn are
    // listed after the one that caused them.
    heard.push_back({hwnd, message, wParam, lParam});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Returns the oldest match. The pointer leads into the vector and is valid only until another
// message is recorded or the list is cleared, so tests use it after pumping has ended.
const Heard* Find(UINT message)
{
    for (const auto& h : heard)
        if (h.message == message)
            return &h;
    return nullptr;
}

// Each half is read as a signed 16-bit number: 0xFFFF is -1, a point left of or above the client
// area, and not 65535.
POINT PointOf(LPARAM lParam) { return {int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))}; }

// xdotool with its arguments, not through a shell.
class Xdotool {
public:
    // Returns nothing because a fatal assertion can only be used in a void function.
    void Start(const std::vector<std::string>& args)
    {
        // The first word is the program's own name by convention and the list must end with a null
        // pointer. The other entries point into the caller's strings, which live until the spawn
        // has returned.
        std::vector<char*> argv{const_cast<char*>("xdotool")};
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ASSERT_EQ(KRN_Spawn(XvfbServer::Find("xdotool").c_str(), argv.data(), &process_), 0);
    }
    int Wait()
    {
        const int status = KRN_ProcessWaitFor(&process_, 10000);
        // The handle is closed whatever the wait returned; the status goes back for the caller to
        // compare with 0.
        KRN_ProcessClose(&process_);
        return status;
    }
    int Run(const std::vector<std::string>& args)
    {
        Start(args);
        return Wait();
    }
    // A test that leaves through a failed assertion between Start and Wait still has its child
    // running. It is killed, then waited for, and its handle closed last.
    ~Xdotool()
    {
        if (process_.pid > 0) {
            KRN_ProcessKill(&process_);
            KRN_ProcessWait(&process_, true);
            KRN_ProcessClose(&process_);
        }
    }

private:
    KrnProcess process_;
};

class SdlPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but googletest still calls TearDown.
        if (!DSP_SdlBuilt())
            GTEST_SKIP() << "the SDL presenter is not built";
        if (XvfbServer::Find("Xvfb").empty() || XvfbServer::Find("xdotool").empty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        // The X server has to be up before DSP_Open below, which needs a display to connect to.
        server = std::make_unique<XvfbServer>();
        ASSERT_TRUE(server->Running());
        USR_ResetForTests();
        heard.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &Recorder;
        // A class background may be given as a system colour index plus one; the one keeps colour
        // 0 apart from a null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = "DspRecorder";
        ASSERT_NE(RegisterClassA(&wc), 0);
        ASSERT_EQ(DSP_Open(DSP_SDL), DSP_OK);
        ASSERT_EQ(DSP_Current(), DSP_SDL);
    }
    void TearDown() override
    {
        // The presenter closes before its X server goes away. This also runs after a skipped or
        // failed SetUp, when the presenter may never have been opened and the server pointer may
        // be null.
        DSP_Close();
        USR_ResetForTests();
        server.reset();
    }
    HWND MakeWindow(const char* title, int width = 240, int height = 180)
    {
        HWND hwnd = CreateWindowExA(0, "DspRecorder", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height,
                                    nullptr, nullptr, nullptr, nullptr);
        // The window is painted and then presented, because only presenting brings up the real
        // window that xdotool searches for by title.
        UpdateWindow(hwnd);
        DSP_Present();
        return hwnd;
    }
    // Dispatches what the presenter brings until the condition holds or two seconds pass.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            DSP_PumpEvents(20);
            MSG msg;
            // The queue is emptied before the condition is tested, since most conditions look at
            // the recorded messages and those appear only on dispatch. TranslateMessage is needed
            // for WM_CHAR, which is made from the key-down message.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if (done())
                return true;
        }
        return false;
    }
    // The xdotool words that find the real window of a title (as %1 for the words after it).
    static std::vector<std::string> Search(const std::string& title, std::vector<std::string> then)
    {
        // --sync makes xdotool wait until the window exists. The anchors demand the whole title,
        // so a longer title with the same start does not match; the title is a regular expression
        // and should hold no special characters.
        std::vector<std::string> args{"search", "--sync", "--name", "^" + title + "$"};
        args.insert(args.end(), then.begin(), then.end());
        return args;
    }
    std::unique_ptr<XvfbServer> server;
    Xdotool xdotool;
};

TEST_F(SdlPresenterTest, TheRealWindowShowsTheComposedClientArea)
{
    HWND hwnd = MakeWindow("DspShow");
    HDC dc = GetDC(hwnd);
    // The larger rectangle reaches past both windows on purpose: the fills have to be clipped to
    // each of them.
    const RECT all{0, 0, 400, 400}, inner{10, 10, 40, 30};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, red);
    ReleaseDC(hwnd, dc);
    HWND child = CreateWindowExA(0, "DspRecorder", "", WS_CHILD | WS_VISIBLE, 50, 40, 30, 20, hwnd, nullptr, nullptr,
                                 nullptr);
    HDC childDc = GetDC(child);
    FillRect(childDc, &inner, blue);
    FillRect(childDc, &all, blue);
    ReleaseDC(child, childDc);
    ASSERT_EQ(DSP_Present(), DSP_OK);
    GDI_Surface shown;
    ASSERT_EQ(DSP_Snapshot(hwnd, shown), DSP_OK);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(shown.width, client.right);
    EXPECT_EQ(shown.height, client.bottom);
    EXPECT_EQ(GDI_SurfacePixel(shown, 5, 5), RGB(255, 0, 0));
    // The child covers columns 50 to 79 and rows 40 to 59, so (60, 50) is a pixel of the child and
    // (5, 5) above is one of its parent.
    EXPECT_EQ(GDI_SurfacePixel(shown, 60, 50), RGB(0, 0, 255));
    EXPECT_EQ(DSP_Snapshot(nullptr, shown), DSP_FAILED);
    DeleteObject(red);
    DeleteObject(blue);
    // A hidden window's real window goes.
    ShowWindow(hwnd, SW_HIDE);
    // Hiding takes effect on the real window at the next present, and from then on a snapshot of
    // it fails.
    DSP_Present();
    EXPECT_EQ(DSP_Snapshot(hwnd, shown), DSP_FAILED);
}

TEST_F(SdlPresenterTest, ThePointerButtonsAndKeysBecomeMessages)
{
    HWND hwnd = MakeWindow("DspInput");
    ASSERT_EQ(xdotool.Run(Search("DspInput", {"mousemove", "--window", "%1", "40", "30", "click", "1", "key", "a"})), 0);
    // The character is the last message the input produces, so once it has arrived the moves, the
    // click and the key are recorded too.
    ASSERT_TRUE(PumpUntil([] { return Find(WM_CHAR) != nullptr; }));
    const Heard* move = Find(WM_MOUSEMOVE);
    const Heard* down = Find(WM_LBUTTONDOWN);
    ASSERT_TRUE(move && down && Find(WM_LBUTTONUP));
    EXPECT_EQ(move->hwnd, hwnd);
    EXPECT_EQ(PointOf(down->lParam).x, 40);
    EXPECT_EQ(PointOf(down->lParam).y, 30);
    ASSERT_NE(Find(WM_KEYDOWN), nullptr);
    // The key message carries the virtual key, which is the capital letter whatever the shift
    // state; the character message has the letter as typed.
    EXPECT_EQ(Find(WM_KEYDOWN)->wParam, WPARAM('A'));
    EXPECT_EQ(Find(WM_CHAR)->wParam, WPARAM('a'));
}

TEST_F(SdlPresenterTest, ResizingTheRealWindowResizesThePlatformWindow)
{
    HWND hwnd = MakeWindow("DspResize");
    // Creating the window may already have recorded a WM_SIZE, and the wait below must not be
    // satisfied by that one.
    heard.clear();
    ASSERT_EQ(xdotool.Run(Search("DspResize", {"windowsize", "%1", "320", "210"})), 0);
    ASSERT_TRUE(PumpUntil([] { return Find(WM_SIZE) != nullptr; }));
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 210);
    EXPECT_EQ(PointOf(Find(WM_SIZE)->lParam).x, 320);
    GDI_Surface shown;
    // The picture can follow the platform's size by a round or more, so it is waited for
    // separately.
    ASSERT_TRUE(PumpUntil([&] { return DSP_Snapshot(hwnd, shown) == DSP_OK && shown.width == 320; }));
    EXPECT_EQ(shown.height, 210);
}

TEST_F(SdlPresenterTest, AWindowMovedByThePersonTakesThePointerWhereItIsSeen)
{
    // Two windows where the platform put them, one over the other, as a dialog over its owner.
    HWND under = MakeWindow("DspUnder");
    HWND over = MakeWindow("DspOver");
    ASSERT_EQ(xdotool.Run(Search("DspOver", {"windowmove", "%1", "400", "300"})), 0);
    POINT origin{0, 0};
    ASSERT_TRUE(PumpUntil([&] {
        // ClientToScreen changes the point in place, so it starts from (0, 0) in every round;
        // otherwise each round would add the window's position again.
        origin = {0, 0};
        ClientToScreen(over, &origin);
        return origin.x == 400 && origin.y == 300;
    }));
    // A click where the person now sees the lower window is the lower window's.
    heard.clear();
    // The coordinates are relative to the lower window. If the platform still believed the upper
    // one to be in its old place, the click would go to that one.
    ASSERT_EQ(xdotool.Run(Search("DspUnder", {"mousemove", "--window", "%1", "40", "30", "click", "1"})), 0);
    ASSERT_TRUE(PumpUntil([] { return Find(WM_LBUTTONUP) != nullptr; }));
    EXPECT_EQ(Find(WM_LBUTTONDOWN)->hwnd, under);
    EXPECT_EQ(PointOf(Find(WM_LBUTTONDOWN)->lParam).x, 40);
}

// The centre of a menu entry in client coordinates, for a menu whose corner is at (x, y).
POINT EntryCentre(const DSP_MenuLayout& layout, int entry, int x, int y)
{
    const RECT& r = layout.entries[size_t(entry)].rect;
    return {x + (r.left + r.right) / 2, y + (r.top + r.bottom) / 2};
}

TEST_F(SdlPresenterTest, APopupMenuIsChosenWithThePointerAndGreyedItemsAreNot)
{
    HWND hwnd = MakeWindow("DspMenu");
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 10, "Open");
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 11, "Save");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 12, "Close");
    DSP_MenuLayout layout;
    // The same layout the menu is drawn from tells the test where the entries will lie.
    ASSERT_EQ(DSP_LayoutMenu(menu, &layout), 0);
    const POINT greyed = EntryCentre(layout, 1, 20, 20), close = EntryCentre(layout, 3, 20, 20);
    POINT at{20, 20};
    // TrackPopupMenu takes screen coordinates while xdotool gets client coordinates, so the same
    // corner (20, 20) is needed in both forms.
    ClientToScreen(hwnd, &at);
    // The click on the greyed item does nothing; the one on "Close" chooses; Escape would end a
    // menu that somehow stayed.
    xdotool.Start(Search("DspMenu", {"mousemove", "--window", "%1", std::to_string(greyed.x), std::to_string(greyed.y),
                                     "click", "1", "sleep", "0.2", "mousemove", "--window", "%1",
                                     std::to_string(close.x), std::to_string(close.y), "click", "1", "sleep", "1",
                                     "key", "Escape"}));
    // The call returns only when the menu has ended, which is why xdotool was started beforehand
    // and not run to its end. Without TPM_RETURNCMD the choice comes as a posted WM_COMMAND,
    // fetched below.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 12u);
    EXPECT_EQ(USR_LogCount("TrackPopupMenu at"), 1);
    xdotool.Wait();
    DestroyMenu(menu);
}

TEST_F(SdlPresenterTest, EscapeDismissesAPopupMenu)
{
    HWND hwnd = MakeWindow("DspDismiss");
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 10, "Open");
    xdotool.Start(Search("DspDismiss", {"mousemove", "--window", "%1", "5", "5", "key", "Escape"}));
    // With TPM_RETURNCMD the result is the chosen id itself, and 0 means that nothing was chosen.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 30, 30, 0, hwnd, nullptr), 0);
    EXPECT_EQ(USR_LogCount("TrackPopupMenu at 30,30 items=\"Open\" dismissed"), 1);
    xdotool.Wait();
    DestroyMenu(menu);
}

TEST_F(SdlPresenterTest, AMessageBoxIsAnsweredByItsButtonsOrKeys)
{
    HWND hwnd = MakeWindow("DspBox", 400, 300);
    RECT client{};
    GetClientRect(hwnd, &client);
    DSP_BoxLayout layout;
    DSP_LayoutMessageBox("Save the redlines?", "Drawing", MB_YESNOCANCEL, int(client.right), &layout);
    // The box stands in the middle of the client area. The halves are rounded down here, and the
    // result is the corner the button rectangles are relative to.
    const int x = (int(client.right) - layout.width) / 2, y = (int(client.bottom) - layout.height) / 2;
    const RECT no = layout.buttons[1].rect;
    xdotool.Start(Search("DspBox", {"mousemove", "--window", "%1", std::to_string(x + (no.left + no.right) / 2),
                                    std::to_string(y + (no.top + no.bottom) / 2), "click", "1"}));
    EXPECT_EQ(MessageBoxA(hwnd, "Save the redlines?", "Drawing", MB_YESNOCANCEL), IDNO);
    // One Xdotool object holds one process, so each run has to end before the next is started.
    xdotool.Wait();
    xdotool.Start(Search("DspBox", {"key", "Escape"}));
    EXPECT_EQ(MessageBoxA(hwnd, "Save the redlines?", "Drawing", MB_YESNOCANCEL), IDCANCEL);
    xdotool.Wait();
    xdotool.Start(Search("DspBox", {"key", "Return"}));
    // The default is the second button, so Return has to give No; with the first as default the
    // flag would prove nothing.
    EXPECT_EQ(MessageBoxA(hwnd, "Delete?", "Drawing", MB_YESNO | MB_DEFBUTTON2), IDNO);
    xdotool.Wait();
}

}  // namespace
