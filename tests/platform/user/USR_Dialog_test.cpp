// Menus, popup menus, message boxes and file dialogs answered by the reply script.
#include <cstring>

#include "USR_UserTest.h"

namespace {

using DialogTest = UserTest;

// A popup: "&Open" (10), "Save\tCtrl+S" (11, greyed), separator, "More" -> {"Deep" (20)}.
static HMENU _MakePopup()
{
    // The sub-menu is built first because its handle goes into the item argument of the MF_POPUP
    // entry. From then on it belongs to the popup, so DestroyMenu on the popup frees both.
    // Positions in the popup are 0 Open, 1 Save, 2 the separator and 3 More.
    HMENU more = CreatePopupMenu();
    AppendMenuA(more, MF_STRING, 20, "Deep");
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 10, "&Open");
    AppendMenuA(popup, MF_STRING | MF_GRAYED, 11, "Save\tCtrl+S");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "More");
    return popup;
}

TEST_F(DialogTest, APopupMenuChoosesByIdentifierLabelOrPositionAndCancels)
{
    HWND owner = MakeWindow(WS_OVERLAPPED, 0, 0, 100, 100);
    HMENU popup = _MakePopup();
    // Each TrackPopupMenu call below meets these replies in order. Identifier 20 lies in the
    // sub-menu, and the label "open" finds "&Open" although case and ampersand differ. Position 0
    // is the same item, so the third call also chooses 10.
    ASSERT_EQ(USR_LoadReplyScript("menu id 20\nmenu label \"open\"\nmenu position 0\nmenu cancel\nmenu id 11\n", nullptr),
              0);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 20);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 10);
    // Without TPM_RETURNCMD the choice is posted as WM_COMMAND.
    EXPECT_TRUE(TrackPopupMenu(popup, 0, 5, 5, 0, owner, nullptr));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_COMMAND);
    EXPECT_EQ(msg.wParam, 10u);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 0);  // cancelled
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 0);  // greyed: cannot be chosen
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 0);  // no reply left
    // The greyed choice and the call with no reply left are logged. The cancel is not, because it
    // is an answer in itself.
    EXPECT_EQ(USR_LogCount("unanswered TrackPopupMenu"), 2);
    // The six calls give one message apiece, so the owner can update its menu even when nothing is
    // chosen in the end.
    EXPECT_EQ(HeardOf(WM_INITMENUPOPUP).size(), 6u);
    DestroyMenu(popup);
    EXPECT_FALSE(IsMenu(popup));
}

TEST_F(DialogTest, MenuItemsCanBeEnabledAndRead)
{
    HMENU popup = _MakePopup();
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    // EnableMenuItem returns the state before the change, which is why enabling a greyed item
    // yields MF_GRAYED.
    EXPECT_EQ(EnableMenuItem(popup, 11, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(popup, 20, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);  // found in the sub-menu
    // Position 0 of the sub-menu is "Deep", so this shows that greying identifier 20 through the
    // parent changed the item itself.
    EXPECT_EQ(GetMenuState(GetSubMenu(popup, 3), 0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(popup, 99, MF_GRAYED), USR_MENU_ERROR);
    char text[32];
    // The result is the length of the text, not the identifier, which happens to be 11 too: "Save"
    // is 4, the tab 1 and "Ctrl+S" 6.
    EXPECT_EQ(GetMenuStringA(popup, 1, text, sizeof text, MF_BYPOSITION), 11);
    EXPECT_STREQ(text, "Save\tCtrl+S");
    // The entry at position 3 opens a sub-menu and so has no identifier to give.
    EXPECT_EQ(GetMenuItemID(popup, 3), USR_MENU_ERROR);
}

TEST_F(DialogTest, AMenuBarTakesRoomFromTheClientArea)
{
    HWND w = MakeWindow(WS_OVERLAPPED | WS_CAPTION, 0, 0, 200, 200);
    RECT before{}, after{};
    GetClientRect(w, &before);
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(_MakePopup()), "&File");
    ASSERT_TRUE(SetMenu(w, bar));
    EXPECT_EQ(GetMenu(w), bar);
    GetClientRect(w, &after);
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    // The drawing surface has to shrink together with the client area, or drawing would work with
    // the old height.
    EXPECT_EQ(USR_WindowSurface(w)->height, after.bottom);
}

// One row of the message box test: the script to load, the button set, the button expected back,
// and whether the request must be logged as unanswered.
struct BoxCase {
    const char* replies;
    UINT type;
    int expected;
    bool unanswered;
};

TEST_F(DialogTest, MessageBoxesTakeTheMatchingReplyOrTheSafeDefault)
{
    // Titles match without regard to case and "*" stands for any run of text, so "Do you*" fits
    // the question asked below. An answer can be a button name or a number: 2 is IDCANCEL.
    const BoxCase cases[] = {
        {"messagebox \"Runtime Exit\" \"*really*\" yes\n", MB_YESNO, IDYES, false},
        {"messagebox \"runtime exit\" \"Do you*\" no\n", MB_YESNO, IDNO, false},
        {"messagebox \"Other\" \"*\" yes\n", MB_YESNO, IDNO, true},          // no match: "no"
        {"", MB_YESNOCANCEL, IDCANCEL, true},                               // no reply: cancel
        {"", MB_OK, IDOK, true},
        {"messagebox \"*\" \"*\" retry\n", MB_YESNO, IDNO, true},           // not a button of the box
        {"messagebox \"*\" \"*\" 2\n", MB_OKCANCEL, IDCANCEL, false},
    };
    for (const BoxCase& c : cases) {
        // The log is emptied for each row because the count below must be exactly 0 or 1 for that
        // row alone.
        USR_ClearRequestLog();
        ASSERT_EQ(USR_LoadReplyScript(c.replies, nullptr), 0);
        EXPECT_EQ(MessageBoxA(nullptr, "Do you really want to exit Runtime?", "Runtime Exit", c.type), c.expected)
            << c.replies;
        EXPECT_EQ(USR_LogCount("unanswered MessageBoxA"), c.unanswered ? 1 : 0) << c.replies;
    }
}

TEST_F(DialogTest, TheOpenFileDialogReturnsTheRepliedPath)
{
    ASSERT_EQ(USR_LoadReplyScript("openfile \"C:\\drawings\\plan.cgm\"\nopenfile cancel\n"
                                  "openfile \"C:\\a\\very\\long\\name.cgm\"\n",
                                  nullptr),
              0);
    char file[64] = "", title[16] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(file, "C:\\drawings\\plan.cgm");
    EXPECT_STREQ(title, "plan.cgm");
    // "C:\drawings\" is 3 + 8 + 1 = 12 characters, so the name starts at offset 12. The extension
    // starts after "plan.", at 12 + 5 = 17.
    EXPECT_EQ(ofn.nFileOffset, 12);
    EXPECT_EQ(ofn.nFileExtension, 17);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));  // cancelled
    // Zero tells a cancel from a failure, since the dialog returns FALSE for both.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // Only the stated size shrinks; the array keeps its 64 bytes. The third path has 23 characters
    // and needs 24 bytes with its terminator.
    ofn.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));  // does not fit
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_FALSE(GetSaveFileNameA(&ofn));  // no save reply at all
    EXPECT_EQ(USR_LogCount("unanswered GetSaveFileNameA"), 1);
}

TEST_F(DialogTest, BadReplyLinesAreRefused)
{
    int line = 0;
    EXPECT_EQ(USR_LoadReplyScript("menu id 3\nmessagebox \"a\" yes\n", &line), 1);
    EXPECT_EQ(line, 2);
    // One bad line refuses the whole script: the valid "menu id 3" before it is not kept either.
    EXPECT_EQ(USR_RepliesLeft(), 0);
    EXPECT_EQ(USR_LoadReplyScript("dialog \"About*\" ok\ndialog \"About*\"\n", &line), 1);  // no button
    EXPECT_EQ(line, 2);
    EXPECT_EQ(USR_LoadReplyScript("dialog \"About*\" press\n", &line), 1);
    EXPECT_EQ(USR_RepliesLeft(), 0);
}

}  // namespace
