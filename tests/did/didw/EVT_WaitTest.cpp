// The event wait on the platform's message queue and input script: coalesced motion, aborts,
// keys, enter and leave, filters, callbacks, and sources that go away during the wait.
#include <gtest/gtest.h>

#include <vector>

#include "did/didw/DIDW_Event.h"
#include "platform/user/USR_User.h"

namespace {

constexpr UINT kCloseSource = WM_USER + 5;  // the test window's procedure destroys the source on it
constexpr UINT kCloseWindow = WM_USER + 6;  // the test window's procedure destroys itself on it

EventSource* g_waiting = nullptr;  // the source the test procedure destroys

// Lets a posted message destroy the source or the window in the middle of a wait, when the wait
// dispatches it. The pointer is cleared after the source is destroyed, so a second such message
// falls through to the default procedure.
LRESULT _Canvas(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCloseSource && g_waiting) {
        EVS_Destroy(g_waiting);
        g_waiting = nullptr;
        return 0;
    }
    if (message == kCloseWindow) {
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// What a callback saw and what it should answer. Tests set the answer to steer the wait and read
// the types to check which events arrived.
struct Counter {
    int calls = 0;
    int answer = 0;
    std::vector<int32_t> types;
};

// Logs the event without changing it and returns the answer chosen by the test.
int _Count(EventSource*, ToolkitEvent* event, void* data)
{
    Counter* c = static_cast<Counter*>(data);
    ++c->calls;
    c->types.push_back(event->type);
    return c->answer;
}

// Destroys the source from inside its own callback, so the wait returns from the call to a source
// that is gone.
int _DestroySource(EventSource* source, ToolkitEvent*, void*)
{
    EVS_Destroy(source);
    g_waiting = nullptr;
    return 0;
}

// Three windows of 100 x 100 at screen x 20, 200 and 400. The first two have event sources and so
// belong to the toolkit; the third has none and stands for a foreign window. Input is given in
// screen pixels, so a test picks its target by x, and client positions in the first window are
// smaller by (20, 10).
class EvtWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        USR_ResetForTests();
        WNDCLASSA wc{};
        // Allows the system to deliver a quick second press as a double-click message instead of a
        // plain press.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &_Canvas;
        wc.lpszClassName = "EvtCanvas";
        ASSERT_NE(RegisterClassA(&wc), 0);
        ownWindow = Make(20, 10);
        otherWindow = Make(200, 0);
        outsideWindow = Make(400, 0);
        ASSERT_EQ(EVS_NewWindowSource(ownWindow, &waiting), EVS_OK);
        ASSERT_EQ(EVS_NewWindowSource(otherWindow, &other), EVS_OK);
        // The pointer alone cannot tell whether the source still exists, so its serial is kept for
        // checks after it may have been destroyed.
        waitingSerial = waiting->serial;
        g_waiting = waiting;
        EVS_SetEnterFlag(1);  // the pointer starts inside the waiting window
    }
    void TearDown() override
    {
        // Some tests destroy the waiting source themselves. The check avoids destroying it twice.
        if (EVS_IsAlive(waiting, waitingSerial)) EVS_Destroy(waiting);
        EVS_Destroy(other);
        g_waiting = nullptr;
        USR_ResetForTests();
        EVS_SetEnterFlag(0);
    }
    HWND Make(int x, int y)
    {
        HWND w = CreateWindowExA(0, "EvtCanvas", "", WS_POPUP | WS_VISIBLE, x, y, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
        // Removes the pending paint request of the new window, so the first wait meets the test's
        // input and not a paint message.
        ValidateRect(w, nullptr);
        return w;
    }
    // One wait with a mask each for the waiting window, other toolkit windows and the background.
    // The default masks suit most tests.
    ToolkitEvent Wait(uint32_t own = EVS_OWN_WINDOW_MASK, uint32_t otherMask = EVS_OTHER_WINDOW_MASK,
                      uint32_t background = EVS_BACKGROUND_MASK)
    {
        ToolkitEvent event{};
        EXPECT_EQ(EVS_NextEvent(waiting, own, otherMask, background, &event), EVS_OK);
        return event;
    }
    // The next event that is not motion.
    ToolkitEvent WaitPastMotion()
    {
        // A press is preceded by the move that placed the pointer, and that move may be returned
        // first.
        for (;;) {
            const ToolkitEvent e = Wait();
            if (e.type != EVS_MOTION) return e;
        }
    }
    HWND ownWindow = nullptr, otherWindow = nullptr, outsideWindow = nullptr;
    EventSource* waiting = nullptr;
    EventSource* other = nullptr;
    uint64_t waitingSerial = 0;
};

TEST_F(EvtWait, QueuedMovesCoalesceIntoTheLast)
{
    for (int i = 0; i < 5; ++i) USR_InputMove(30 + i, 40 + 2 * i);
    const ToolkitEvent e = Wait();
    EXPECT_EQ(e.type, EVS_MOTION);
    // The last move is (34, 48), which becomes (14, 38) in the window at (20, 10).
    EXPECT_EQ(e.x, 34 - 20);  // client pixels of the waiting window
    EXPECT_EQ(e.y, 48 - 10);
    EXPECT_EQ(e.source, waiting);
    EXPECT_EQ(e.window, ownWindow);
    EXPECT_EQ(e.message, WM_MOUSEMOVE);
    // The four earlier moves were taken from the queue too, not left for later waits.
    EXPECT_EQ(USR_PendingMessages(nullptr, 0), 0);
}

TEST_F(EvtWait, ScriptedMovesCoalesceIntoTheLast)
{
    ASSERT_EQ(USR_LoadInputScript("move 30 40\nmove 31 42\nmove 32 44\nmove 33 46\nmove 34 48\n", nullptr), 0);
    const ToolkitEvent e = Wait();
    EXPECT_EQ(e.type, EVS_MOTION);
    EXPECT_EQ(e.x, 14);
    EXPECT_EQ(e.y, 38);
    EXPECT_TRUE(USR_ScriptExhausted());
    EXPECT_EQ(Wait().type, EVS_ABORT);  // then the script's end
}

TEST_F(EvtWait, ScriptedRightClickAndEscape)
{
    // The click lands at x 250, in the other toolkit window, where a right press aborts the wait.
    ASSERT_EQ(USR_LoadInputScript("click right 250 50\nkey escape\n", nullptr), 0);
    EXPECT_EQ(WaitPastMotion().type, EVS_ABORT);
    Counter filter;
    EVS_SwapOtherWindowFilter(waiting, &_Count, &filter, nullptr, nullptr);
    // Keys go to the window with the focus, so it has to move before the wait that takes the
    // escape.
    SetFocus(outsideWindow);
    ToolkitEvent e = Wait();
    while (e.type == EVS_LEAVE || e.type == EVS_MOTION) e = Wait();
    EXPECT_EQ(e.type, EVS_BUTTON_PRESS);
    EXPECT_EQ(e.button, 2);
    EXPECT_EQ(e.window, outsideWindow);
}

TEST_F(EvtWait, MovesStaySeparateWithoutCoalescing)
{
    Counter motion;
    ASSERT_EQ(EVS_AddCallback(waiting, 8, &_Count, &motion), EVS_OK);
    for (int i = 0; i < 3; ++i) USR_InputMove(30 + i, 40);
    USR_InputButton(USR_BUTTON_LEFT, true);
    // The mask leaves out motion, so a move cannot end the wait and each one is passed on by
    // itself.
    const ToolkitEvent e = Wait(0x10);  // presses only: moves go to the callbacks on the way
    EXPECT_EQ(e.type, EVS_BUTTON_PRESS);
    EXPECT_EQ(e.button, 1);
    // The pointer's last position, 32 - 20.
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(motion.calls, 3);
}

TEST_F(EvtWait, EachMatchingCallbackRunsOncePerDispatch)
{
    Counter first, second, keys;
    ASSERT_EQ(EVS_AddCallback(waiting, 8, &_Count, &first), EVS_OK);
    // Matches both motion and presses, but one move must still call it once.
    ASSERT_EQ(EVS_AddCallback(waiting, 8 | 0x10, &_Count, &second), EVS_OK);
    ASSERT_EQ(EVS_AddCallback(waiting, 0x40, &_Count, &keys), EVS_OK);
    USR_InputMove(50, 50);
    EXPECT_EQ(Wait().type, EVS_MOTION);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(keys.calls, 0);
}

TEST_F(EvtWait, RightPressAnywhereInTheToolkitAborts)
{
    const struct {
        int x, y;
    } places[] = {{50, 50}, {250, 50}};  // the waiting window, another toolkit window
    for (const auto& p : places) {
        USR_InputMove(p.x, p.y);
        USR_InputButton(USR_BUTTON_RIGHT, true);
        USR_InputButton(USR_BUTTON_RIGHT, false);
        EXPECT_EQ(WaitPastMotion().type, EVS_ABORT) << p.x;
        // Removes the release left over by the abort, so the next place starts with an empty
        // queue.
        USR_FlushQueue();
    }
}

TEST_F(EvtWait, LeftPressInAnotherToolkitWindowAborts)
{
    USR_InputMove(250, 50);
    USR_InputButton(USR_BUTTON_LEFT, true);
    const ToolkitEvent e = Wait();
    EXPECT_EQ(e.type, EVS_ABORT);
    // The event names the source of the window that was pressed, not the one that waits.
    EXPECT_EQ(e.source, other);
}

TEST_F(EvtWait, PressGivesButtonPositionAndFocus)
{
    USR_InputMove(70, 20);
    USR_InputButton(USR_BUTTON_MIDDLE, true);
    const ToolkitEvent e = WaitPastMotion();
    EXPECT_EQ(e.type, EVS_BUTTON_PRESS);
    EXPECT_EQ(e.button, 2);
    // (70, 20) on the screen less the window's origin (20, 10).
    EXPECT_EQ(e.x, 50);
    EXPECT_EQ(e.y, 10);
    USR_InputButton(USR_BUTTON_LEFT, true);
    EXPECT_EQ(Wait().type, EVS_BUTTON_PRESS);
    // The test sets no focus itself; it follows from the presses in the waiting window.
    EXPECT_EQ(GetFocus(), ownWindow);
}

TEST_F(EvtWait, EscapeOutsideTheToolkitIsAPressOfButtonTwo)
{
    Counter filter;
    // The filter's answer stays 0, so it could not end the wait. Its call count shows whether it
    // was asked.
    EVS_SwapOtherWindowFilter(waiting, &_Count, &filter, nullptr, nullptr);
    SetFocus(outsideWindow);
    USR_InputKey(VK_ESCAPE, true);
    const ToolkitEvent e = Wait();
    EXPECT_EQ(e.type, EVS_BUTTON_PRESS);
    EXPECT_EQ(e.button, 2);
    // The key code is kept although the type has become a button press.
    EXPECT_EQ(e.keyCode, 10);
    EXPECT_EQ(e.window, outsideWindow);
    EXPECT_EQ(filter.calls, 0);  // a key press is not in the other-window mask
}

TEST_F(EvtWait, EscapeInTheWaitingWindowIsAPressOfButtonTwo)
{
    SetFocus(ownWindow);
    USR_InputKey(VK_ESCAPE, true);
    const ToolkitEvent e = Wait();
    EXPECT_EQ(e.type, EVS_BUTTON_PRESS);
    EXPECT_EQ(e.button, 2);
    EXPECT_EQ(e.character[0], 27);
}

TEST_F(EvtWait, OtherWindowFilterEndsTheWaitAndLeavesTheMessage)
{
    Counter filter;
    // A filter answer of 1 turns the event it was shown into an abort.
    filter.answer = 1;
    EVS_SwapOtherWindowFilter(waiting, &_Count, &filter, nullptr, nullptr);
    USR_InputMove(450, 50);
    USR_InputButton(USR_BUTTON_LEFT, true);
    // The move out of the waiting window is a leave, which the filter sees; the move stays and
    // comes back as plain motion, which the filter does not see; then the press.
    EXPECT_EQ(Wait().type, EVS_ABORT);
    EXPECT_EQ(EVS_GetEnterFlag(), 0);
    const ToolkitEvent e = Wait();
    EXPECT_EQ(e.type, EVS_ABORT);
    EXPECT_EQ(e.message, WM_LBUTTONDOWN);
    EXPECT_EQ(filter.types, (std::vector<int32_t>{EVS_LEAVE, EVS_BUTTON_PRESS}));
    MSG left{};
    // Looks without removing, which proves that the aborted wait left the press in the queue.
    ASSERT_TRUE(PeekMessageA(&left, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(left.message, WM_LBUTTONDOWN);  // the press stays for the window it belongs to
}

TEST_F(EvtWait, EnterAndLeaveMessages)
{
    // Both 1 and 2 count as entering; 0 and 0x10000 count as leaving.
    const struct {
        WPARAM state;
        int32_t type;
    } cases[] = {{1, EVS_ENTER}, {2, EVS_ENTER}, {0, EVS_LEAVE}, {0x10000, EVS_LEAVE}};
    for (const auto& c : cases) {
        PostMessageA(ownWindow, EVS_MSG_ENTER_LEAVE, c.state, 0);
        EXPECT_EQ(Wait().type, c.type) << c.state;
    }
    // Any other state is no event: the wait goes on to the next one.
    PostMessageA(ownWindow, EVS_MSG_ENTER_LEAVE, 7, 0);
    // Queued behind the ignored state, so the wait has something to end on.
    PostMessageA(ownWindow, EVS_MSG_ABORT, 0, 0);
    EXPECT_EQ(Wait().type, EVS_ABORT);
}

TEST_F(EvtWait, PointerTracksEnterAndLeave)
{
    // Undoes the flag from SetUp, so the first move into the window counts as entering it.
    EVS_SetEnterFlag(0);
    USR_InputMove(50, 50);
    EXPECT_EQ(Wait().type, EVS_ENTER);
    EXPECT_EQ(EVS_GetEnterFlag(), 1);
    USR_InputMove(51, 50);
    EXPECT_EQ(Wait().type, EVS_MOTION);
    USR_InputMove(250, 50);  // into another toolkit window: a leave there, shown to no one
    USR_InputMove(52, 50);
    // Coming back is an enter again and not plain motion, so the move to the other window did
    // clear the flag although no event was returned for it.
    EXPECT_EQ(Wait().type, EVS_ENTER);
}

TEST_F(EvtWait, KeysAndCharacters)
{
    SetFocus(ownWindow);
    USR_InputKey(VK_SPACE, true);
    ToolkitEvent e = Wait();
    EXPECT_EQ(e.type, EVS_KEY_PRESS);
    EXPECT_EQ(e.keyCode, 34);
    EXPECT_EQ(e.character[0], ' ');
    // One key press gives two events: first the key with its own code, then the typed character
    // with code 1.
    e = Wait();  // the character the key typed
    EXPECT_EQ(e.type, EVS_KEY_PRESS);
    EXPECT_EQ(e.keyCode, 1);
    EXPECT_EQ(e.character[0], ' ');
    USR_InputKey(VK_SPACE, false);
    e = Wait();
    EXPECT_EQ(e.type, EVS_KEY_RELEASE);
    EXPECT_EQ(e.character[0], ' ');

    // Return is no key event: it comes as its character.
    USR_InputKey(VK_RETURN, true);
    e = Wait();
    EXPECT_EQ(e.type, EVS_KEY_PRESS);
    EXPECT_EQ(e.keyCode, 1);
    // The key table gives Return code 6 and character 10. Code 1 with a carriage return shows that
    // the event came from the character message.
    EXPECT_EQ(e.character[0], '\r');

    USR_InputKey(VK_SHIFT, true);
    EXPECT_EQ(EVS_Modifiers(waiting), 0);  // as of the message last taken
    e = Wait();  // Shift's code read as a character is Control+P: outside the table
    EXPECT_EQ(e.type, EVS_KEY_PRESS);
    EXPECT_EQ(e.keyCode, 0);
    EXPECT_EQ(e.modifiers, EVS_MOD_SHIFT);
    EXPECT_EQ(EVS_Modifiers(waiting), EVS_MOD_SHIFT);
    USR_InputKey(VK_TAB, true);
    e = Wait();
    EXPECT_EQ(e.keyCode, 3);
    // Shift has not been released, so it still counts for the Tab press.
    EXPECT_EQ(e.modifiers, EVS_MOD_SHIFT);
}

TEST_F(EvtWait, BackgroundCallbackStopsTheWait)
{
    Counter background;
    // An answer of 2 from the background filter stops the wait, a result of its own beside the
    // abort that 1 gives.
    background.answer = 2;
    EVS_SwapBackgroundFilter(waiting, &_Count, &background, nullptr, nullptr);
    // Sends the key to the window without a source, which makes it background input.
    SetFocus(outsideWindow);
    USR_InputKey('A', true);
    const ToolkitEvent e = Wait();
    EXPECT_EQ(e.type, EVS_STOPPED);
    // A button release outside answers 1: an abort.
    background.answer = 1;
    // Neither the move nor the press ends this wait: the first event returned is the release.
    USR_InputMove(450, 50);
    USR_InputButton(USR_BUTTON_LEFT, true);
    USR_InputButton(USR_BUTTON_LEFT, false);
    const ToolkitEvent released = Wait();
    EXPECT_EQ(released.type, EVS_ABORT);
    EXPECT_EQ(released.message, WM_LBUTTONUP);
    EXPECT_EQ(background.types.back(), EVS_BUTTON_RELEASE);
}

TEST_F(EvtWait, ExhaustedScriptEndsTheWait)
{
    ASSERT_EQ(USR_LoadInputScript("move 50 50\n", nullptr), 0);
    EXPECT_EQ(Wait().type, EVS_MOTION);
    EXPECT_EQ(Wait().type, EVS_ABORT);  // the script's end
    EXPECT_EQ(Wait().type, EVS_QUIT);
    EXPECT_EQ(Wait().type, EVS_QUIT);   // the quit stays for the loop that owns it
    MSG msg{};
    // GetMessage returns FALSE for a quit message, so the two waits before it reported the quit
    // without consuming it.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
}

TEST_F(EvtWait, WindowlessMessagesAbortOnce)
{
    // Posted to no window, so no source can claim it. The enter queued behind it must survive the
    // abort and come with the next wait.
    PostMessageA(nullptr, WM_USER + 77, 0, 0);
    PostMessageA(ownWindow, EVS_MSG_ENTER_LEAVE, 1, 0);
    EXPECT_EQ(Wait().type, EVS_ABORT);
    EXPECT_EQ(Wait().type, EVS_ENTER);
}

TEST_F(EvtWait, SourceDestroyedByADispatchedMessageAborts)
{
    PostMessageA(ownWindow, kCloseSource, 0, 0);
    ToolkitEvent event{};
    // Called directly with the other two masks at zero, so nothing but the waiting window's own
    // messages matter here.
    EXPECT_EQ(EVS_NextEvent(waiting, EVS_OWN_WINDOW_MASK, 0, 0, &event), EVS_OK);
    EXPECT_EQ(event.type, EVS_ABORT);
    // The event must not hand back a pointer to the destroyed source.
    EXPECT_EQ(event.source, nullptr);
    // The serial makes this check possible after the destruction, and TearDown relies on the same
    // check.
    EXPECT_EQ(EVS_IsAlive(waiting, waitingSerial), 0);
}

TEST_F(EvtWait, WindowClosedByADispatchedMessageAborts)
{
    PostMessageA(ownWindow, kCloseWindow, 0, 0);
    PostMessageA(ownWindow, EVS_MSG_ENTER_LEAVE, 1, 0);  // would end the wait, but never comes
    const ToolkitEvent e = Wait();
    EXPECT_EQ(e.type, EVS_ABORT);
    // The source outlives its window, so it is still reported and TearDown still has to destroy
    // it.
    EXPECT_EQ(e.source, waiting);
    EXPECT_FALSE(IsWindow(ownWindow));
}

TEST_F(EvtWait, SourceDestroyedByItsCallbackAborts)
{
    // Registered for motion, so the move below triggers the destruction from within the dispatch.
    ASSERT_EQ(EVS_AddCallback(waiting, 8, &_DestroySource, nullptr), EVS_OK);
    USR_InputMove(50, 50);
    ToolkitEvent event{};
    EXPECT_EQ(EVS_NextEvent(waiting, EVS_OWN_WINDOW_MASK, 0, 0, &event), EVS_OK);
    EXPECT_EQ(event.type, EVS_ABORT);
    EXPECT_EQ(event.source, nullptr);
}

TEST_F(EvtWait, PollLeavesTheMessage)
{
    USR_InputMove(60, 60);
    ToolkitEvent e{};
    // Called through the source's class table. Polling reports the event, but the message stays
    // pending, as the count of 1 below shows.
    EXPECT_EQ(waiting->sourceClass->PollEvent(waiting, 0, &e), EVS_OK);
    EXPECT_EQ(e.type, EVS_MOTION);
    EXPECT_EQ(e.source, waiting);
    EXPECT_EQ(USR_PendingMessages(nullptr, 0), 1);
    USR_FlushQueue();
    // An empty queue is not an error: the call succeeds with an event of type none.
    EXPECT_EQ(waiting->sourceClass->PollEvent(waiting, 0, &e), EVS_OK);
    EXPECT_EQ(e.type, EVS_NONE);
}

TEST(EvtKeys, KeyCodeTable)
{
    // Each row is a virtual key with the code and character expected for it. Some rows are the
    // ends of a run: keypad keys 96 to 105 give codes 59 to 68, and function keys 112 to 135 give
    // 69 to 92. Keys without an entry and values out of range, such as -1 and 321, give 0 for
    // both.
    const struct {
        int value, code, character;
    } cases[] = {
        {3, 29, 0},     {8, 2, 8},      {9, 3, 9},      {13, 6, 10},   {17, 106, 0},  {162, 106, 0},
        {165, 27, 0},   {32, 34, ' '},  {33, 17, 0},    {36, 12, 0},   {37, 13, 128}, {38, 14, 130},
        {39, 15, 129},  {40, 16, 131},  {46, 11, 0},    {96, 59, '0'}, {105, 68, '9'}, {106, 53, '*'},
        {108, 55, 0},   {111, 58, '/'}, {112, 69, 0},   {135, 92, 0},  {144, 33, 0},  {145, 8, 0},
        {163, 107, 0},  {1, 0, 0},      {2, 0, 0},      {4, 0, 0},     {44, 0, 0},    {91, 0, 0},
        {246, 0, 0},    {254, 0, 0},    {255, 0, 0},    {0, 0, 0},     {-1, 0, 0},    {321, 0, 0},
    };
    for (const auto& c : cases) {
        ToolkitEvent e{};
        e.type = EVS_KEY_PRESS;
        // The code is both returned and stored in the event.
        EXPECT_EQ(EVS_MapVirtualKey(c.value, &e, 1), c.code) << c.value;
        EXPECT_EQ(e.keyCode, c.code) << c.value;
        // Characters from 128 up would be negative where char is signed, so the cast is needed for
        // the comparison.
        EXPECT_EQ((unsigned char)e.character[0], c.character) << c.value;
        EXPECT_EQ(e.type, EVS_KEY_PRESS) << c.value;
    }
    // The same key mapped twice, first as a key of the waiting window, then as one of another
    // window.
    ToolkitEvent own{}, elsewhere{};
    own.type = elsewhere.type = EVS_KEY_PRESS;
    EXPECT_EQ(EVS_MapVirtualKey(27, &own, 1), 10);
    EXPECT_EQ(own.type, EVS_BUTTON_PRESS);
    EXPECT_EQ(own.button, 2);
    EXPECT_EQ(EVS_MapVirtualKey(27, &elsewhere, 0), 10);
    EXPECT_EQ(elsewhere.type, EVS_KEY_PRESS);  // a key of another window stays a key
    // The event may be null when just the code is wanted.
    EXPECT_EQ(EVS_MapVirtualKey(112, nullptr, 1), 69);
}

}  // namespace
