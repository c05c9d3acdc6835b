// Cursor kinds on the canvas, the modal key and click reader driven by the input script, and
// text entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "did/draw/DID_Event.h"
#include "platform/kernel/KRN_System.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "../ZC_CanvasFixture.h"
#include "zc/cursor/ZC_Cursor.h"

namespace {

// Drives the canvas's cursor, the modal reader and text entry, then checks the cursor's name or
// the reader's answer. Most input comes from a script, which must be loaded before the first read
// and whose steps set the order of the answers. The canvas takes the focus in SetUp so that typed
// keys reach it.
class CursorTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        KRN_SetEnv(ZC_CURSOR_FOLDER_VARIABLE, KARVELIN_TEST_DATA "/../../apps/runtime/cursors");
        SetFocus(canvas);
    }
    void TearDown() override {
        // The variable and the script do not belong to the fixture's window, so they are cleared
        // here or they would reach into the next test.
        KRN_SetEnv(ZC_CURSOR_FOLDER_VARIABLE, nullptr);
        USR_ClearInputScript();
        CanvasTest::TearDown();
    }
    std::string ClassCursorName() const {
        return USR_CursorName(reinterpret_cast<HCURSOR>(GetClassLongPtrA(canvas, GCL_HCURSOR)));
    }
    void Script(const char* text) { ASSERT_EQ(USR_LoadInputScript(text, nullptr), 0) << text; }
    int Read() { return AppHook_ModalKeyInput(window)[0]; }
};

TEST_F(CursorTest, EveryKindHasACursorOnTheCanvas) {
    const struct {
        int kind;
        const char* name;  // the end of the cursor's name
    } kinds[] = {{0, "arrow"}, {1, "pencil.cur"}, {2, "wait"}, {3, "arrow"}, {4, "hot.cur"}, {5, "null.cur"},
                 {6, "sizeall"}, {7, "null.cur"}, {8, "arrow"}, {11, "ibeam"}, {12, "cross"}};
    for (const auto& entry : kinds) {
        ASSERT_EQ(AppHook_SetCursorKind(&state->prompt, entry.kind), 1) << entry.kind;
        const std::string name = ClassCursorName();
        ASSERT_GE(name.size(), std::strlen(entry.name)) << entry.kind;
        // Only the end is compared, because the name of a cursor loaded from the folder can carry
        // its path.
        EXPECT_EQ(name.substr(name.size() - std::strlen(entry.name)), entry.name) << entry.kind;
    }
    POINT hotSpot{};
    SIZE size{};
    ASSERT_TRUE(USR_CursorInfo(ZC_LoadCursorKind(4), &hotSpot, &size));
    EXPECT_EQ(hotSpot.x, 7);
    EXPECT_EQ(size.cx, 32);
}

TEST_F(CursorTest, SelectionKindsAndUnknownKindsKeepThePreviousCursor) {
    // Starts from the cross because a fall-back to the arrow would then show.
    AppHook_SetCursorKind(&state->prompt, 12);
    for (int kind : {9, 10, 13, -1}) {
        EXPECT_EQ(AppHook_SetCursorKind(&state->prompt, kind), 0);
        EXPECT_EQ(ClassCursorName(), "cross");
    }
    // Without the cursor folder the special cursors change nothing either.
    KRN_SetEnv(ZC_CURSOR_FOLDER_VARIABLE, nullptr);
    EXPECT_EQ(AppHook_SetCursorKind(&state->prompt, 1), 0);
    EXPECT_EQ(ClassCursorName(), "cross");
}

TEST_F(CursorTest, BusyAndNormalAreShownAtOnce) {
    AppHook_SetBusyCursor(window);
    EXPECT_STREQ(USR_CursorName(GetCursor()), "wait");
    AppHook_NormalCursor(window);
    EXPECT_STREQ(USR_CursorName(GetCursor()), "arrow");
}

TEST_F(CursorTest, TheCursorFollowsThePointerOnAndOffTheCanvas) {
    // The window device's event source calls the follow-up for every motion it dispatches.
    ASSERT_NE(state->eventSource, nullptr);
    // The wanted kind and the shown cursor are set apart on purpose: 12 is remembered while the
    // arrow is shown, so the cross can only come from the motion.
    state->prompt.cursorKind = 12;
    AppHook_SetCursorKind(&state->prompt, 0);
    ToolkitEvent motion{};
    motion.type = EVS_MOTION;
    motion.window = canvas;
    motion.x = 30;
    motion.y = 20;
    EVS_Dispatch(state->eventSource, &motion);
    EXPECT_EQ(ClassCursorName(), "cross");
    motion.window = host;  // over the host's frame beside the canvas
    motion.x = 200;
    EVS_Dispatch(state->eventSource, &motion);
    EXPECT_EQ(ClassCursorName(), "arrow");
}

TEST_F(CursorTest, TheModalKeyMapping) {
    // Keys 96 and 105 give the digits 0 and 9, and 8 and 46 both answer 8. Keys 112 and 135 are
    // accepted with code 0, so the return value, not the code, tells acceptance.
    const struct {
        int key;
        int code;  // -1: not accepted
    } keys[] = {{8, 8},   {46, 8},   {13, 10},  {27, 1},   {32, 32},  {96, '0'}, {105, '9'}, {106, '*'},
                {107, '+'}, {109, '-'}, {110, '.'}, {111, '/'}, {112, 0}, {135, 0},  {65, -1},   {108, -1},
                {136, -1}, {37, -1}};
    for (const auto& entry : keys) {
        uint8_t code = 99;
        EXPECT_EQ(ZC_MapModalKey(entry.key, &code), entry.code >= 0 ? 1 : 0) << entry.key;
        if (entry.code >= 0) {
            EXPECT_EQ(code, entry.code) << entry.key;
        }
    }
}

TEST_F(CursorTest, TheReaderAnswersKeysCharactersAndClicks) {
    // Enter and Escape each answer twice: first from the key press, as 10 and cancel, then from
    // the character that the translation leaves in the queue.
    Script("type \"q\"\nkey numpad7\nkey return\nkey escape\n");
    EXPECT_EQ(Read(), 'q');
    EXPECT_EQ(data->rubberBandActive, 1);
    EXPECT_EQ(Read(), '7');  // the keypad digit once, from the key press
    EXPECT_EQ(Read(), 10);
    EXPECT_EQ(Read(), '\r');  // the character the translated Enter leaves behind
    EXPECT_EQ(Read(), ZC_MODAL_CANCEL);
    EXPECT_EQ(data->rubberBandActive, 0);
    EXPECT_EQ(Read(), 27);  // and the Escape's
    POINT inside{20, 20};
    ClientToScreen(canvas, &inside);
    Script(("click left " + std::to_string(inside.x) + " " + std::to_string(inside.y) + "\n").c_str());
    EXPECT_EQ(Read(), ZC_MODAL_CLICK);
}

TEST_F(CursorTest, TheReaderEndsOnTheQuitAndPostsItAgain) {
    // The reader takes the quit off the queue to end; unless it is posted again with the same
    // code, an outer message loop would never see it.
    PostQuitMessage(7);
    EXPECT_EQ(Read(), ZC_MODAL_CANCEL);
    int exitCode = 0;
    EXPECT_TRUE(USR_QuitPending(&exitCode));
    EXPECT_EQ(exitCode, 7);
}

TEST_F(CursorTest, AMenuOfAnotherWindowEndsTheReader) {
    Script("post 278 0 0 to \"host\"\n");
    EXPECT_EQ(Read(), ZC_MODAL_CANCEL);
}

TEST_F(CursorTest, TextEntryStopsTwoCharactersBeforeTheBufferEnds) {
    Script("type \"abcdefgh\"\nkey back\ntype \"z\"\nkey return\n");
    // Six bytes hold four characters: e to h are dropped, the back key takes the d, and z makes
    // abcz. The x filling would show a missing terminator.
    char buffer[6];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ZC_ReadTextEntry(window, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "abcz");
    EXPECT_EQ(data->rubberBandActive, 0);
    Script("type \"ok\"\nkey escape\n");
    // Escape answers 0 but the text typed so far stays in the buffer, so only the return value
    // tells that the entry was given up.
    EXPECT_EQ(ZC_ReadTextEntry(window, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "ok");
}

TEST_F(CursorTest, AWindowWithoutCanvasReadsNothing) {
    ZI_Window* bare = NewToolkitWindow();
    Script("type \"q\"\n");
    // The answer is a pointer even with nothing read, since Read takes its first character without
    // a check.
    EXPECT_NE(ZC_ModalKeyInput(bare), nullptr);
    EXPECT_EQ(USR_ScriptRemaining(), 1);  // nothing was read
}

}  // namespace
