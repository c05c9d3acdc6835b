// What the presenter draws itself, checked headless by pixel probes: menus (items, separators,
// greyed, checked and sub-menu items, the lit item), message boxes, dialog button faces, and the
// cursor pictures of the runtime's cursor files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/display/DSP_Cursor.h"
#include "platform/display/DSP_Draw.h"
#include "platform/user/USR_User.h"

namespace {

namespace fs = std::filesystem;

// Packed as the surface stores it, red in bits 16 to 23. All three channels are equal, so the same
// number also serves as a COLORREF in the calls to Count.
const uint32_t kWhite = 0xFFFFFF;

// A COLORREF keeps red in its low byte, a surface pixel in its third: RGB(255, 0, 0) is 0x0000FF
// here and comes out as 0xFF0000.
uint32_t Xrgb(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// How many pixels of a rectangle have the colour.
int Count(const GDI_Surface& s, RECT r, COLORREF colour)
{
    int n = 0;
    // The rectangle is cut to the surface first, so a probe reaching past an edge counts only real
    // pixels. Right and bottom are exclusive.
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, s.height); ++y)
        for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, s.width); ++x)
            n += s.pixels[size_t(y) * size_t(s.width) + size_t(x)] == Xrgb(colour);
    return n;
}

// Layout rectangles are relative to the corner of the menu or box, so a probe has to add the
// corner given to the drawing call: {0, 0, 50, 18} drawn at (10, 20) is {10, 20, 60, 38} on the
// surface.
RECT At(RECT r, int x, int y) { return {r.left + x, r.top + y, r.right + x, r.bottom + y}; }

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        USR_ResetForTests();
        ASSERT_EQ(GDI_InitSurface(surface, 400, 300, GDI_DEVICE_TRUECOLOUR, kWhite), 0);
        dc = GDI_CreateSurfaceDC(&surface);
    }
    void TearDown() override
    {
        // The DC was made on the address of the surface member, so it goes first, while that
        // member still exists.
        DeleteDC(dc);
        USR_ResetForTests();
    }
    GDI_Surface surface;
    HDC dc = nullptr;
};

// "&Open" (10), "Save\tCtrl+S" (11, greyed), separator, "More" -> {"Deep"}, "Grid" (12, checked).
HMENU MakeMenu()
{
    // The sub-menu comes first because its handle is an argument of the "More" item.
    HMENU more = CreatePopupMenu();
    AppendMenuA(more, MF_STRING, 20, "Deep");
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 10, "&Open");
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 11, "Save\tCtrl+S");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // With MF_POPUP the third argument is the handle of the sub-menu, not a command id.
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "More");
    AppendMenuA(menu, MF_STRING | MF_CHECKED, 12, "Grid");
    return menu;
}

TEST_F(DrawTest, AMenuLaysOutItsItemsAndKnowsWhatCanBeChosen)
{
    DSP_MenuLayout layout;
    ASSERT_EQ(DSP_LayoutMenu(MakeMenu(), &layout), 0);
    ASSERT_EQ(layout.entries.size(), 5u);
    EXPECT_EQ(layout.entries[0].label, "Open");
    EXPECT_EQ(layout.entries[0].id, 10u);
    EXPECT_EQ(layout.entries[1].label, "Save");
    EXPECT_EQ(layout.entries[1].accelerator, "Ctrl+S");
    // The greyed item, the separator and the item that opens a sub-menu cannot be chosen, which
    // leaves entries 0 and 4.
    const bool choosable[] = {true, false, false, false, true};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(layout.entries[i].choosable, choosable[i]) << i;
    EXPECT_LT(layout.entries[2].rect.bottom - layout.entries[2].rect.top,
              layout.entries[0].rect.bottom - layout.entries[0].rect.top);
    // A lower bound only: the widest label and the widest accelerator must fit side by side,
    // whatever padding the layout adds.
    EXPECT_GE(layout.width, DSP_TextWidth("Save", DSP_TEXT_SIZE) + DSP_TextWidth("Ctrl+S", DSP_TEXT_SIZE));
    // Hit tests and keyboard steps.
    const RECT second = layout.entries[1].rect;
    // Entry 1 is greyed and is still found: the hit test tells where the pointer is, and whether
    // the entry may be chosen is a separate flag.
    EXPECT_EQ(DSP_MenuEntryAt(layout, (second.left + second.right) / 2, (second.top + second.bottom) / 2), 1);
    EXPECT_EQ(DSP_MenuEntryAt(layout, -1, 5), -1);
    EXPECT_EQ(DSP_MenuEntryAt(layout, 5, layout.height + 1), -1);
    EXPECT_EQ(DSP_LayoutMenu(CreatePopupMenu(), &layout), 1);  // nothing to show
    EXPECT_EQ(DSP_LayoutMenu(nullptr, &layout), 1);
}

TEST_F(DrawTest, AMenuIsDrawnWithItsLitGreyedSeparatorAndCheckedItems)
{
    DSP_MenuLayout layout;
    ASSERT_EQ(DSP_LayoutMenu(MakeMenu(), &layout), 0);
    DSP_DrawMenu(dc, 10, 20, layout, 0);
    const RECT lit = At(layout.entries[0].rect, 10, 20);
    // The counts are loose lower bounds, so the probes do not depend on the exact shapes of the
    // glyphs.
    EXPECT_GT(Count(surface, lit, DSP_HIGHLIGHT), 100);
    EXPECT_GT(Count(surface, lit, DSP_HIGHLIGHT_TEXT), 5);       // the label on it
    const RECT greyed = At(layout.entries[1].rect, 10, 20);
    EXPECT_GT(Count(surface, greyed, GetSysColor(COLOR_GRAYTEXT)), 5);
    EXPECT_EQ(Count(surface, greyed, GetSysColor(COLOR_MENUTEXT)), 0);
    const RECT separator = At(layout.entries[2].rect, 10, 20);
    // More than half the menu's width in the shadow colour means a line across the menu, not a
    // stray mark.
    EXPECT_GT(Count(surface, separator, GetSysColor(COLOR_BTNSHADOW)), layout.width / 2);
    const RECT checked = At(layout.entries[4].rect, 10, 20);
    // Only the left 18 columns are probed, since a label in the same colour could otherwise
    // satisfy the check without any tick.
    EXPECT_GT(Count(surface, {checked.left, checked.top, checked.left + 18, checked.bottom}, GetSysColor(COLOR_MENUTEXT)),
              3);
    // Nothing outside the menu's box is touched.
    EXPECT_EQ(Count(surface, {10, 20, 10 + layout.width, 20 + layout.height}, kWhite) +
                  (surface.width * surface.height - layout.width * layout.height),
              Count(surface, {0, 0, surface.width, surface.height}, kWhite));
}

TEST_F(DrawTest, MessageBoxesHaveTheButtonsOfTheirType)
{
    // The default button is an index into the answers, counted from 0. A cancel value of 0 stands
    // for a box that has no cancel answer.
    struct Case {
        UINT type;
        std::vector<int> answers;
        int defaultButton, cancel;
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, 0, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, 1, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, 2, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, 0, 0},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0, 0},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, {IDRETRY, IDCANCEL}, 1, IDCANCEL},  // no third button: the last
    };
    for (const Case& c : cases) {
        DSP_BoxLayout layout;
        DSP_LayoutMessageBox("Text", "Caption", c.type, 0, &layout);
        std::vector<int> answers;
        for (const auto& button : layout.buttons)
            answers.push_back(button.answer);
        EXPECT_EQ(answers, c.answers) << c.type;
        EXPECT_EQ(layout.defaultButton, c.defaultButton) << c.type;
        EXPECT_EQ(layout.cancelAnswer, c.cancel) << c.type;
    }
}

TEST_F(DrawTest, AMessageBoxWrapsItsTextAndDrawsItsButtons)
{
    DSP_BoxLayout layout;
    // The newline forces the first break and the long second part must wrap at least once at 260,
    // hence three lines or more.
    const std::string text = "first line\nthe second line is long enough to be wrapped inside the narrow box";
    DSP_LayoutMessageBox(text.c_str(), "Drawing", MB_YESNO, 260, &layout);
    ASSERT_GE(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0], "first line");
    EXPECT_LE(layout.width, 260);
    for (const auto& line : layout.lines)
        EXPECT_LE(DSP_TextWidth(line, DSP_TEXT_SIZE), layout.width);
    DSP_DrawMessageBox(dc, 5, 5, layout, -1);
    // The hit test takes coordinates relative to the box, so the (5, 5) at which the box was drawn
    // is not added here, while the pixel probes below do add it.
    EXPECT_EQ(DSP_BoxButtonAt(layout, layout.buttons[1].rect.left + 2, layout.buttons[1].rect.top + 2), 1);
    EXPECT_EQ(DSP_BoxButtonAt(layout, 1, 1), -1);
    for (const auto& button : layout.buttons)
        EXPECT_GT(Count(surface, At(button.rect, 5, 5), GetSysColor(COLOR_BTNTEXT)), 5) << button.label;
}

TEST_F(DrawTest, TextInkStaysInItsBox)
{
    EXPECT_EQ(DSP_TextWidth("", 9), 0);
    EXPECT_GT(DSP_TextWidth("MM", 9), DSP_TextWidth("M", 9));
    // The label ends at the tab and loses the single ampersand that marks the mnemonic; a doubled
    // ampersand stands for a real one.
    EXPECT_EQ(DSP_Label("&Open\tCtrl+O"), "Open");
    EXPECT_EQ(DSP_Label("Fish && Chips"), "Fish & Chips");
    DSP_DrawText(dc, 50, 100, "Hotspot", 9, RGB(0, 0, 0));
    const int width = DSP_TextWidth("Hotspot", 9);
    // The probe box allows one spare column on either side of the measured width and covers rows
    // 88 to 103 around the given y of 100.
    const int inside = Count(surface, {49, 88, 50 + width + 1, 104}, RGB(0, 0, 0));
    EXPECT_GT(inside, 20);
    // Equal counts for the whole surface and for the box mean that no ink fell outside the box.
    EXPECT_EQ(Count(surface, {0, 0, surface.width, surface.height}, RGB(0, 0, 0)), inside);
}

TEST_F(DrawTest, DialogButtonsGetAFaceAndTheirLabel)
{
    // Both tables are static, so they outlive the registration, which is handed only an address.
    static const USR_DialogItem items[] = {{"Button", "Close", 7, BS_DEFPUSHBUTTON | WS_VISIBLE, 10, 10, 50, 14}};
    static const USR_DialogTemplate dialog = {301, "Tool", WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 0, 0,
                                              120, 60, "MS Sans Serif", 8, items, 1};
    USR_RegisterDialogTemplate(&dialog);
    HWND hwnd = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(301), nullptr, nullptr, 0);
    ASSERT_NE(hwnd, nullptr);
    GDI_Surface picture;
    ASSERT_EQ(USR_ComposeWindow(hwnd, picture), 0);
    // The faces go onto the picture already composed, so the composition has to come first.
    DSP_DrawControlFaces(hwnd, picture);
    RECT button{};
    GetClientRect(GetDlgItem(hwnd, 7), &button);
    // The rectangle is passed as two points, its top left and bottom right corners. The template
    // measures in dialog units, so the button's place in pixels is asked for rather than computed.
    MapWindowPoints(GetDlgItem(hwnd, 7), hwnd, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_GT(Count(picture, button, GetSysColor(COLOR_BTNFACE)), 100);
    EXPECT_GT(Count(picture, button, GetSysColor(COLOR_BTNTEXT)), 10);  // frame and label
    USR_ResetDialogs();
}

std::vector<unsigned char> Read(const fs::path& path)
{
    // A file that cannot be opened gives an empty vector, which the decoder refuses, so a missing
    // cursor shows up as a failed decode.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kCursors = fs::path(KARVELIN_TEST_DATA) / ".." / ".." / "apps" / "runtime" / "cursors";

TEST(CursorPicture, TheRuntimesCursorFilesDecode)
{
    DSP_CursorPicture hot;
    ASSERT_EQ(DSP_DecodeCursorFile(Read(kCursors / "hot.cur"), &hot), 0);
    EXPECT_EQ(hot.width, 32);
    EXPECT_EQ(hot.height, 32);
    EXPECT_EQ(hot.hotSpot.x, 7);
    EXPECT_EQ(hot.hotSpot.y, 7);
    // Alpha is the top byte, and any alpha other than 0 counts as opaque here.
    const auto opaque = std::count_if(hot.argb.begin(), hot.argb.end(), [](uint32_t p) { return p >> 24; });
    // The bounds rule out both a blank picture and one filled as a solid block: 32 * 32 / 2 is 512
    // pixels.
    EXPECT_GT(opaque, 10);
    EXPECT_LT(opaque, 32 * 32 / 2);
    // The cross's hot spot is on its ink.
    EXPECT_NE(hot.argb[7 * 32 + 7] >> 24, 0u);
    DSP_CursorPicture empty;
    // A cursor without ink is a valid file: it decodes with 0, and every pixel is transparent.
    ASSERT_EQ(DSP_DecodeCursorFile(Read(kCursors / "null.cur"), &empty), 0);
    EXPECT_TRUE(std::all_of(empty.argb.begin(), empty.argb.end(), [](uint32_t p) { return (p >> 24) == 0; }));
}

TEST(CursorPicture, DamagedFilesAreRefused)
{
    const std::vector<unsigned char> good = Read(kCursors / "pencil.cur");
    // 6 bytes of directory, 16 of its entry, a 40-byte bitmap header, two colours of 4 bytes, and
    // 128 bytes each for the picture and the mask (32 rows of 4) make 326. The offsets patched
    // below rely on this layout, with the bitmap header at 22.
    ASSERT_EQ(good.size(), 326u);
    std::vector<unsigned char> cut(good.begin(), good.end() - 1);  // the mask's last byte is missing
    std::vector<unsigned char> wide = good;
    wide[22 + 4] = 0;  // bitmap width 0
    std::vector<unsigned char> huge = good;
    // This is the second byte of the little-endian width, so 0x10 adds 16 * 256 = 4096 to it.
    huge[22 + 5] = 0x10;  // width 4096
    std::vector<unsigned char> far = good;
    // Byte 18 is the low byte of the image offset. From 240 the 304 bytes of the image would run
    // to 544 in a file of 326.
    far[18] = 0xF0;  // the image lies past the end
    std::vector<unsigned char> icon = good;
    // Byte 2 is the low byte of the directory's type, 1 for icons and 2 for cursors.
    icon[2] = 1;  // an icon directory
    DSP_CursorPicture picture;
    for (const auto* bytes : {&cut, &wide, &huge, &far, &icon})
        EXPECT_EQ(DSP_DecodeCursorFile(*bytes, &picture), 1);
    EXPECT_EQ(DSP_DecodeCursorFile({}, &picture), 1);
}

}  // namespace
