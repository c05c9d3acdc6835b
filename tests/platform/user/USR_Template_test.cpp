// Dialogs from built-in templates: layout in dialog units, initialisation, buttons, closing.
#include "USR_UserTest.h"

namespace {

using TemplateTest = UserTest;

// A dialog laid out like the magnifier: a picture frame and a Close button.
const USR_DialogItem _items[] = {
    {"Button", "Close", 1018, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 78, 180, 50, 14},
    {"Static", "", 1010, WS_VISIBLE | WS_DISABLED | SS_BLACKFRAME, 3, 4, 194, 167},
};
// The 115 is the number the tests pass through MAKEINTRESOURCEA. Position and size are in dialog
// units, and the closing 2 is the count of _items, so it has to follow when an item is added or
// removed.
const USR_DialogTemplate _dialog = {115, "Magnifier", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME,
                                    0, 0, 205, 201, "MS Sans Serif", 8, _items, 2};

struct DialogLog {
    std::vector<UINT> messages;
    std::vector<WPARAM> commands;
    LPARAM initParam = 0;
};
// Where _DialogProc records, since a dialog procedure has no other way to reach a test's local
// log. A test sets it before it creates the dialog and clears it before its log goes out of scope.
DialogLog* _log = nullptr;

// Records each message, then answers TRUE for the two it handles. FALSE leaves a message to the
// dialog's default handling, which is how WM_CLOSE gets turned into a cancel command.
INT_PTR _DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!_log)
        return FALSE;  // the fixture's clean-up destroys the dialog after the test
    _log->messages.push_back(message);
    if (message == WM_INITDIALOG) {
        _log->initParam = lParam;
        return TRUE;
    }
    if (message == WM_COMMAND) {
        _log->commands.push_back(wParam);
        // The control's number becomes the dialog's result, so a modal call gives 1018 for the
        // Close button and IDCANCEL for a cancel.
        if (LOWORD(wParam) == 1018 || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

TEST_F(TemplateTest, ATemplateBecomesADialogWithItsControlsInDialogUnits)
{
    DialogLog log;
    _log = &log;
    // Registration has to come first: creation looks the template up by number and makes nothing
    // for one it does not know.
    USR_RegisterDialogTemplate(&_dialog);
    HWND owner = MakeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 400, 400);
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(115), owner, &_DialogProc, 77);
    ASSERT_NE(dialog, nullptr);
    // The last argument of CreateDialogParamA arrives as the lParam of WM_INITDIALOG, during the
    // creation call itself.
    EXPECT_EQ(log.initParam, 77);
    EXPECT_TRUE(IsWindowVisible(dialog));
    char name[16];
    GetClassNameA(dialog, name, sizeof name);
    EXPECT_STREQ(name, "#32770");
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 308);   // 205 units of 6/4 pixels, rounded
    EXPECT_EQ(client.bottom, 327);  // 201 units of 13/8 pixels, rounded
    HWND picture = GetDlgItem(dialog, 1010);
    ASSERT_NE(picture, nullptr);
    RECT frame{};
    GetClientRect(picture, &frame);
    // The same units apply to controls: 194 * 6 / 4 = 291 and 167 * 13 / 8 = 271.4, rounded to
    // 271. The black frame is drawn inside the client area and takes nothing from it.
    EXPECT_EQ(frame.right, 291);
    EXPECT_EQ(frame.bottom, 271);
    EXPECT_FALSE(IsWindowEnabled(picture));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1018));  // WM_INITDIALOG answered TRUE
    // 4 by 8 dialog units are exactly one base unit of the font, so the result shows the 6 by 13
    // pixels behind the sizes above.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, 6);
    EXPECT_EQ(units.bottom, 13);
    EXPECT_EQ(USR_LogCount("CreateDialogParamA 115"), 1);
    _log = nullptr;
}

TEST_F(TemplateTest, TheCloseButtonAndTheCloseCommandReachTheDialogProcedure)
{
    DialogLog log;
    _log = &log;
    USR_RegisterDialogTemplate(&_dialog);
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(115), nullptr, &_DialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ValidateRect(dialog, nullptr);
    HWND close = GetDlgItem(dialog, 1018);
    RECT box{};
    GetWindowRect(close, &box);
    // Script coordinates are screen pixels, so the click is aimed from the button's window
    // rectangle, 3 pixels inside its corner.
    const std::string script = "click left " + std::to_string(box.left + 3) + " " + std::to_string(box.top + 3) + "\n";
    ASSERT_EQ(USR_LoadInputScript(script.c_str(), nullptr), 0);
    RunLoop();
    ASSERT_EQ(log.commands.size(), 1u);
    // The control number sits in the low word and the notification in the high word. BN_CLICKED is
    // 0, so the whole value is 1018.
    EXPECT_EQ(log.commands[0], WPARAM(MAKELONG(1018, BN_CLICKED)));
    EXPECT_FALSE(IsWindowVisible(dialog));  // ended

    // EndDialog only hid this modeless dialog and its handle is still good, so it can be shown
    // again for the second way of closing.
    ShowWindow(dialog, SW_SHOW);
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    ASSERT_EQ(log.commands.size(), 2u);
    EXPECT_EQ(LOWORD(log.commands[1]), IDCANCEL);
    EXPECT_TRUE(IsWindow(dialog));  // closing ends a dialog only through its procedure
    _log = nullptr;
}

TEST_F(TemplateTest, AnUnknownTemplateMakesNoDialog)
{
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, &_DialogProc, 0), nullptr);
    EXPECT_EQ(USR_LogCount("CreateDialogParamA 999: no such template"), 1);
}

// A dialog procedure that never ends its dialog.
INT_PTR _StubbornProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(TemplateTest, AModalDialogIsAnsweredByItsReplyAndGivesItsResult)
{
    USR_RegisterDialogTemplate(&_dialog);
    HWND owner = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Each row pairs a reply script with a procedure. A dialog that no reply ends is logged as
    // unanswered and closed with IDCANCEL; the "ok" row counts as such too, because its reply
    // matches but _StubbornProc ignores it.
    struct Case {
        const char* replies;
        DLGPROC proc;
        INT_PTR result;
        int unanswered;   // "unanswered" lines logged
        bool ownerOff;    // the owner was disabled before
    } cases[] = {
        {"dialog \"magni*\" 1018\n", &_DialogProc, 1018, 0, false},  // the Close button pressed
        {"", &_DialogProc, IDCANCEL, 1, false},                        // nobody there: closed
        {"dialog \"Magnifier\" ok\n", &_StubbornProc, IDCANCEL, 1, false},  // never ends by itself
        {"", &_DialogProc, IDCANCEL, 1, true},
        {"dialog \"Other\" 1018\n", &_DialogProc, IDCANCEL, 1, false},  // another dialog's reply stays
    };
    for (const Case& c : cases) {
        DialogLog log;
        _log = &log;
        // Empties the log so that the counts below belong to this case alone.
        USR_ClearRequestLog();
        ASSERT_EQ(USR_LoadReplyScript(c.replies, nullptr), 0);
        EnableWindow(owner, c.ownerOff ? FALSE : TRUE);
        const int windowsBefore = USR_LogCount("DestroyWindow");
        EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(115), owner, c.proc, 5), c.result) << c.replies;
        EXPECT_EQ(USR_LogCount("unanswered"), c.unanswered) << c.replies;
        // The owner must return to the state it had before the call, not simply become enabled;
        // the ownerOff row tells the two apart.
        EXPECT_EQ(IsWindowEnabled(owner), c.ownerOff ? FALSE : TRUE) << c.replies;
        EXPECT_GT(USR_LogCount("DestroyWindow"), windowsBefore) << "the dialog is gone";
        _log = nullptr;
    }
    EXPECT_EQ(USR_RepliesLeft(), 1);  // the reply for another caption
    // An unknown template gives -1, which cannot be mistaken for a control number passed to
    // EndDialog.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(998), owner, &_DialogProc, 0), -1);
}

}  // namespace
