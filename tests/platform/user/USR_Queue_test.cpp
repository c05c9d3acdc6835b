// The message queue: send versus post, retrieval order, WM_QUIT, PeekMessageA, descriptors.
#include <poll.h>
#include <unistd.h>

#include "USR_UserTest.h"

namespace {

using QueueTest = UserTest;

TEST_F(QueueTest, SentMessagesRunAtOncePostedOnesInOrderWhenPumped)
{
    HWND w = MakeWindow(WS_OVERLAPPED, 0, 0, 100, 100);
    // Creating the window has already sent it messages; dropping them lets the test count from
    // zero.
    heard.clear();
    PostMessageA(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(SendMessageA(w, WM_USER + 2, 0, 0), 0);
    PostMessageA(w, WM_USER + 3, 0, 0);
    ASSERT_EQ(heard.size(), 1u);  // only the sent one so far
    EXPECT_EQ(heard[0].message, WM_USER + 2);
    // The quit waits behind the posted messages, so the loop delivers both before it ends.
    PostQuitMessage(0);
    RunLoop();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1].message, WM_USER + 1);
    EXPECT_EQ(heard[2].message, WM_USER + 3);
}

TEST_F(QueueTest, PostedMessagesComeBeforeInputAndTheQuitAfterBoth)
{
    HWND w = MakeWindow(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    ValidateRect(w, nullptr);
    USR_InputMove(10, 10);  // input, queued first
    // The calls run in the order input, quit, post, and the messages come out as post, input,
    // quit. The order therefore depends on the kind of message and not on when it was queued.
    PostQuitMessage(7);
    PostMessageA(w, WM_USER, 0, 0);
    const std::vector<MSG> taken = RunLoop();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].message, WM_USER);
    EXPECT_EQ(taken[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(taken[2].message, WM_QUIT);
    EXPECT_EQ(taken[2].wParam, 7u);
    // With no buffer the call only counts what is waiting.
    EXPECT_EQ(USR_PendingMessages(nullptr, 0), 0);
}

TEST_F(QueueTest, PeekWithoutRemovalLeavesTheMessageAndFiltersSelect)
{
    HWND a = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50);
    HWND b = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50);
    PostMessageA(a, WM_USER + 1, 11, 0);
    PostMessageA(b, WM_USER + 2, 22, 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);  // still there
    // The window filter reaches past the older message for the other window and leaves it in
    // place.
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));  // by window
    EXPECT_EQ(msg.wParam, 22u);
    // The message numbered WM_USER + 2 was taken just above, and the one still waiting lies below
    // this range.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));  // by range
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // no script: an empty queue stays empty
}

TEST_F(QueueTest, TheQuitStaysWhenPeekedWithoutRemoval)
{
    PostQuitMessage(3);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    int code = 0;
    // This reads the exit code without using up the quit, so GetMessageA still finds it below and
    // returns FALSE with the same code in wParam.
    EXPECT_TRUE(USR_QuitPending(&code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(QueueTest, MessagesOfADestroyedWindowStayButAreNotDelivered)
{
    HWND w = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50);
    PostMessageA(w, WM_USER, 0, 0);
    DestroyWindow(w);
    // Cleared after the destruction, whose own messages would otherwise be taken for a delivery.
    heard.clear();
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_FALSE(IsWindow(msg.hwnd));
    // The handle no longer names a window, so dispatching calls no procedure and returns zero.
    // Posting to it afterwards is refused outright.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
}

TEST_F(QueueTest, TheExhaustedScriptEndsTheLoopWithTheAbortThenTheQuit)
{
    HWND w = MakeWindow(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
    ValidateRect(w, nullptr);
    // The click names no position and so happens where the move left the pointer. When the script
    // has run out, the queue adds the abort and then the quit, which is what lets the loop end.
    ASSERT_EQ(USR_LoadInputScript("move 20 30\nclick left\n", nullptr), 0);
    const std::vector<MSG> taken = RunLoop();
    std::vector<UINT> numbers;
    for (const MSG& m : taken)
        numbers.push_back(m.message);
    // Taking a mouse message first asks for the cursor (WM_SETCURSOR), which is sent, not queued.
    const std::vector<UINT> expected{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, USR_MSG_ABORT_WAIT, WM_QUIT};
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(taken[0].lParam, LPARAM(MAKELONG(20, 30)));
    EXPECT_EQ(taken[3].hwnd, nullptr);
    EXPECT_TRUE(USR_ScriptExhausted());
}

// The event wait's way: peek in a loop; the script's end shows up as the abort message.
TEST_F(QueueTest, APeekingWaitSeesTheAbortWhenTheScriptRunsOut)
{
    ASSERT_EQ(USR_LoadInputScript("wait 100\n", nullptr), 0);
    // The clock is switched before the first reading, so both readings of GetTickCount come from
    // the same clock.
    USR_UseVirtualClock(true, 1000000);
    const DWORD before = GetTickCount();
    MSG msg{};
    int polls = 0;
    // The limit ends the loop if the abort never shows up. Zero polls means the first peek already
    // found it: the script's wait moves the virtual clock on by 100 ms.
    while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && polls < 10)
        ++polls;
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(msg.message, USR_MSG_ABORT_WAIT);
    EXPECT_EQ(GetTickCount() - before, 100u);
}

TEST_F(QueueTest, WaitMessageReturnsEvenWhenNothingCanArrive)
{
    // Returning promises that a message can be taken. With no source of input that message is the
    // abort, followed by the quit.
    EXPECT_TRUE(WaitMessage());
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, USR_MSG_ABORT_WAIT);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(QueueTest, AScriptPostsToAWindowByTitle)
{
    HWND w = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0, "Target");
    // The title is matched without regard to case. The number is counted from WM_USER, and the two
    // values after it become wParam and lParam.
    ASSERT_EQ(USR_LoadInputScript("post user+2001 1 0 to \"target\"\n", nullptr), 0);
    MSG msg{};
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.message, USR_MSG_ENTER_LEAVE);
    EXPECT_EQ(msg.wParam, 1u);
}

TEST_F(QueueTest, BadScriptLinesAreRefusedWithTheirNumber)
{
    int line = 0;
    EXPECT_EQ(USR_LoadInputScript("move 1 2\nclick sideways\n", &line), 1);
    EXPECT_EQ(line, 2);
    // The valid first line is not kept, so a script with an error never runs in part.
    EXPECT_FALSE(USR_ScriptActive());
    EXPECT_EQ(USR_LoadInputScript("type \"unclosed\n", &line), 1);
    EXPECT_EQ(line, 1);
}

static void _PostOnReady(int fd, short revents, void* data)
{
    (void)revents;
    // Reading the byte matters beyond its value: poll reports a descriptor for as long as data is
    // waiting, so leaving it unread would bring the callback back again.
    char byte = 0;
    if (read(fd, &byte, 1) == 1)
        PostMessageA(static_cast<HWND>(data), WM_USER + 5, WPARAM(byte), 0);
}

TEST_F(QueueTest, AReadyDescriptorBecomesAPostedMessage)
{
    HWND w = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The last argument is handed to the callback unchanged; here it is the window that gets the
    // message.
    ASSERT_EQ(USR_WatchDescriptor(fds[0], POLLIN, &_PostOnReady, w), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    MSG msg{};
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));  // blocks in poll until the byte is there
    EXPECT_EQ(msg.message, WM_USER + 5);
    EXPECT_EQ(msg.wParam, WPARAM('x'));
    // The watch is removed before the pipe is closed, so poll is never given a closed descriptor.
    // The second call returns 1 because nothing is watched any more.
    EXPECT_EQ(USR_UnwatchDescriptor(fds[0]), 0);
    EXPECT_EQ(USR_UnwatchDescriptor(fds[0]), 1);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(QueueTest, TheVirtualClockDrivesMessageTimeAndSleep)
{
    // The cast makes the product 64 bits wide; as plain int it would overflow.
    USR_UseVirtualClock(true, int64_t(1700000000) * 1000000);
    HWND w = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50);
    const DWORD start = GetTickCount();
    // Under the virtual clock Sleep moves the time on by its argument, so the 250 ms can be
    // checked exactly.
    Sleep(250);
    EXPECT_EQ(GetTickCount() - start, 250u);
    PostMessageA(w, WM_USER, 0, 0);
    MSG msg{};
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    // The message carries the time at which it was posted. GetMessageTime returns a signed value,
    // hence the cast before comparing it with a tick count.
    EXPECT_EQ(DWORD(GetMessageTime()), start + 250);
    USR_AdvanceClock(50);
    EXPECT_EQ(GetTickCount() - start, 300u);
}

TEST_F(QueueTest, GetMessageEndsWhenNothingCanArrive)
{
    HWND w = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50);
    MSG msg{};
    // No script, no descriptor: rather than wait for ever, the loop is ended.
    EXPECT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, USR_MSG_ABORT_WAIT);
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    // A filter that excludes both still gets the quit.
    EXPECT_FALSE(GetMessageA(&msg, w, WM_USER, WM_USER));
    EXPECT_EQ(msg.message, WM_QUIT);
    // A null message pointer gives -1, which counts as true, so a loop has to test for a result
    // greater than zero.
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(QueueTest, InputStateSeesKeysAndButtonsButNotMoves)
{
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    ValidateRect(w, nullptr);
    SetFocus(w);
    USR_InputMove(5, 5);
    EXPECT_FALSE(GetInputState());
    USR_InputButton(USR_BUTTON_LEFT, true);
    EXPECT_TRUE(GetInputState());
    // The button message must go first, or it alone would make the check after the key press
    // succeed.
    USR_FlushQueue();
    USR_InputKey('X', true);
    EXPECT_TRUE(GetInputState());
}

TEST_F(QueueTest, AScriptFileIsReadThroughTheKernel)
{
    char path[] = "/tmp/karvelin-script-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "# a comment line\nwait 5\npost user+1 2 3\n";
    // The length leaves out the terminating zero, which is not part of the script's text.
    ASSERT_EQ(write(fd, text, sizeof text - 1), ssize_t(sizeof text - 1));
    close(fd);
    // Starting from -1 shows that a successful load sets the line to 0 and does not leave it
    // alone.
    int line = -1;
    ASSERT_EQ(USR_LoadInputScriptFile(path, &line), 0);
    EXPECT_EQ(line, 0);
    // The comment line is not counted, which leaves the wait and the post.
    EXPECT_EQ(USR_ScriptRemaining(), 2);
    unlink(path);
    EXPECT_EQ(USR_LoadInputScriptFile("/no/such/script", &line), 1);
}

// The event wait's coalescing: later moves waiting in the queue replace the one taken.
TEST_F(QueueTest, QueuedMovesCanBeCoalescedIntoTheLast)
{
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    ValidateRect(w, nullptr);
    // The moves run from (10, 1) to (50, 5) and stay separate in the queue. GetMessageA takes the
    // first, so four are left to replace it.
    for (int i = 1; i <= 5; ++i)
        USR_InputMove(10 * i, i);
    USR_InputButton(USR_BUTTON_LEFT, true);
    MSG msg{}, later{};
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    int replaced = 0;
    // The range holds just WM_MOUSEMOVE, so the button press behind the moves is not taken by
    // mistake.
    while (PeekMessageA(&later, w, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
        msg = later;
        ++replaced;
    }
    EXPECT_EQ(replaced, 4);
    EXPECT_EQ(msg.lParam, LPARAM(MAKELONG(50, 5)));
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_LBUTTONDOWN);  // what came after the moves stays, in order
}

TEST_F(QueueTest, PendingMessagesCanBeInspected)
{
    HWND w = MakeWindow(WS_OVERLAPPED, 0, 0, 50, 50);
    PostMessageA(w, WM_USER + 9, 0, 0);
    // A message without a window belongs to the thread. It is listed with the others, in the order
    // of posting.
    PostMessageA(nullptr, WM_USER + 8, 0, 0);
    MSG left[4];
    ASSERT_EQ(USR_PendingMessages(left, 4), 2);
    EXPECT_EQ(left[0].message, WM_USER + 9);
    EXPECT_EQ(left[1].hwnd, nullptr);
}

}  // namespace
