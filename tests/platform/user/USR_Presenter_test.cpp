// The presenter seam: with a presenter installed the pump waits on it instead of ending, and popup
// menus and message boxes that no reply answers are shown through it; without one nothing changes.
#include "USR_UserTest.h"
#include "platform/user/USR_Presenter.h"

namespace {

// A presenter that hands over one prepared input per wait and answers menus and boxes as told.
struct FakePresenter {
    std::vector<MSG> inputs;      // posted one per pump that may wait
    int pumps = 0, waits = 0;
    int menuResult = USR_SHOWN_NOT;
    UINT menuId = 0;
    int boxAnswer = 0;
    std::string boxText;
    int presents = 0;
    USR_Presenter table{};
};
FakePresenter* fake = nullptr;

bool FakePump(void*, int timeoutMs)
{
    ++fake->pumps;
    if (timeoutMs == 0 || fake->inputs.empty())
        return false;
    ++fake->waits;
    const MSG msg = fake->inputs.front();
    fake->inputs.erase(fake->inputs.begin());
    return PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam) != FALSE;
}

int FakeMenu(void*, HMENU, int, int, HWND, UINT* id)
{
    *id = fake->menuId;
    return fake->menuResult;
}

int FakeBox(void*, HWND, const char* text, const char*, UINT)
{
    fake->boxText = text;
    return fake->boxAnswer;
}

void FakePresent(void*) { ++fake->presents; }

class PresenterTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        presenter.table = {&FakePump, &FakeMenu, &FakeBox, nullptr, &FakePresent};
        fake = &presenter;
        USR_SetPresenter(&presenter.table);
    }
    void TearDown() override
    {
        USR_SetPresenter(nullptr);
        fake = nullptr;
        UserTest::TearDown();
    }
    FakePresenter presenter;
};

TEST_F(PresenterTest, TheLoopWaitsOnThePresenterUntilTheQuit)
{
    HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    presenter.inputs = {MSG{hwnd, WM_USER + 1, 0, 0, 0, {}}, MSG{nullptr, WM_QUIT, 0, 0, 0, {}}};
    // No script and no descriptor: headless this loop would end at once with the wait's abort.
    MSG msg{};
    std::vector<UINT> taken;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        taken.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(presenter.waits, 2);
    EXPECT_NE(std::find(taken.begin(), taken.end(), UINT(WM_USER + 1)), taken.end());
    EXPECT_EQ(std::find(taken.begin(), taken.end(), UINT(USR_MSG_ABORT_WAIT)), taken.end());
}

TEST_F(PresenterTest, PeekingGathersWithoutWaiting)
{
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_GT(presenter.pumps, 0);
    EXPECT_EQ(presenter.waits, 0);
}

TEST_F(PresenterTest, AnUnansweredPopupMenuIsShownAndItsChoicePosted)
{
    HWND owner = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 10, "Open");
    AppendMenuA(popup, MF_STRING, 11, "Close");
    presenter.menuResult = USR_SHOWN_CHOSEN;
    presenter.menuId = 11;
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 11);
    EXPECT_TRUE(TrackPopupMenu(popup, 0, 5, 5, 0, owner, nullptr));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 11u);
    presenter.menuResult = USR_SHOWN_DISMISSED;
    EXPECT_FALSE(TrackPopupMenu(popup, 0, 5, 5, 0, owner, nullptr));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    // A reply script still answers first.
    ASSERT_EQ(USR_LoadReplyScript("menu id 10\n", nullptr), 0);
    presenter.menuResult = USR_SHOWN_CHOSEN;
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 10);
    EXPECT_EQ(USR_LogCount("unanswered"), 0);
    DestroyMenu(popup);
}

TEST_F(PresenterTest, AMessageBoxTakesThePersonsAnswerWhenItIsOneOfItsButtons)
{
    presenter.boxAnswer = IDYES;
    EXPECT_EQ(MessageBoxA(nullptr, "Save changes?", "Drawing", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(presenter.boxText, "Save changes?");
    presenter.boxAnswer = IDRETRY;  // no button of the box: the safe answer
    EXPECT_EQ(MessageBoxA(nullptr, "Save changes?", "Drawing", MB_YESNO), IDNO);
    presenter.boxAnswer = 0;        // could not be shown
    EXPECT_EQ(MessageBoxA(nullptr, "Gone", "Drawing", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(USR_LogCount("unanswered MessageBoxA"), 2);
}

TEST_F(PresenterTest, AFlushShowsWhatWasDrawnAtOnce)
{
    HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    HDC dc = GetDC(hwnd);
    EXPECT_EQ(WindowFromDC(dc), hwnd);
    HDC memory = CreateCompatibleDC(dc);
    EXPECT_EQ(WindowFromDC(memory), nullptr);
    DeleteDC(memory);
    ReleaseDC(hwnd, dc);
    EXPECT_TRUE(GdiFlush());
    EXPECT_EQ(presenter.presents, 1);
    EXPECT_EQ(presenter.pumps, 0);  // no input was taken
    USR_SetPresenter(nullptr);
    EXPECT_TRUE(GdiFlush());        // headless: nothing to show
    EXPECT_EQ(presenter.presents, 1);
}

}  // namespace
