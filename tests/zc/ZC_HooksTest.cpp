// The hook table: empty slots answer 0, filled slots pass their arguments and answer.
#include "ZC_TestSupport.h"

namespace {

using HooksTest = RuntimeTest;

// The wrappers look at the slot before they call it, so callers need no check of their own. An
// empty slot answers 0, or null where a link is expected.
TEST_F(HooksTest, EmptySlotsAnswerZero) {
    EXPECT_EQ(AppHook_UndoDone(nullptr), 0);
    EXPECT_EQ(AppHook_ListsChanged(nullptr), 0);
    EXPECT_EQ(AppHook_GraphicsMenu(), 0);
    EXPECT_EQ(AppHook_TextMenu(), 0);
    EXPECT_EQ(AppHook_DrawPointMarker(nullptr, DidPair{}, 0), 0);
    EXPECT_EQ(AppHook_SnapHook(nullptr), 0);
    EXPECT_EQ(AppHook_FileBaseName(nullptr, "a.cgm", nullptr, nullptr), 0);
    EXPECT_EQ(AppHook_OpenClientLink("host", 1, nullptr), nullptr);
    EXPECT_EQ(AppHook_GetHostWindowId(nullptr), 0);
    EXPECT_EQ(AppHook_QuestionBox(nullptr, "q", "c", 1), 0);
    for (int slot = 0; slot < ZC_APP_HOOK_SLOTS; ++slot) EXPECT_EQ(ZC_IsAppHookFilled(slot), 0) << slot;
}

TEST_F(HooksTest, FilledSlotPassesArgumentsAndAnswer) {
    // Each argument lands in its own decimal place: 3, 2 and 1 give 300 + 20 + 1 = 321, so two
    // swapped arguments would change the number.
    ZC_GetAppHooks()->ResizeWindow = [](ZI_Window*, int width, int height, int canvas) {
        return width * 100 + height * 10 + canvas;
    };
    EXPECT_EQ(AppHook_ResizeWindow(nullptr, 3, 2, 1), 321);
    EXPECT_EQ(ZC_IsAppHookFilled(ZC_SLOT_ResizeWindow), 1);
    // The number is pinned because the lists in the next test name the slots by number; a hook
    // inserted before this one would shift them.
    EXPECT_EQ(ZC_SLOT_ResizeWindow, 107);
}

// Start-up leaves the slots of services nobody provides empty, so their callers go on.
TEST_F(HooksTest, FillLeavesTheEmptySlotsEmpty) {
    FillAppHooks();
    for (int slot : {16, 35, 47, 62, 93, 100, 122, 123, 129, 131}) EXPECT_EQ(ZC_IsAppHookFilled(slot), 0) << slot;
    for (int slot : {11, 17, 57, 60, 64, 75, 91, 99, 101, 105, 115, 119, 120})
        EXPECT_EQ(ZC_IsAppHookFilled(slot), 1) << slot;
}

// The window system has a table of its own, whose wrappers also answer 0 until it is filled.
TEST_F(HooksTest, WindowSystemTable) {
    EXPECT_EQ(WSHook_GetClientRect(nullptr, nullptr), 0);
    FillWindowSystemHooks();
    EXPECT_EQ(ZC_GetWindowSystemHooks()->Answer10(nullptr), 1);
    EXPECT_NE(ZC_GetWindowSystemHooks()->CreateTopWindow, nullptr);
    EXPECT_NE(ZC_GetWindowSystemHooks()->MakeRuntimeWindow, nullptr);
}

// These functions can be called directly and decline with 0.
TEST_F(HooksTest, PlaceholdersDecline) {
    EXPECT_EQ(ZC_NgpMenuDialog(nullptr, nullptr, 0), 0);
    EXPECT_EQ(ZC_AuthorSheetHook(nullptr, nullptr), 0);
}

}  // namespace
