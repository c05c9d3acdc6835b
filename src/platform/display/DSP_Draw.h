// What a presenter draws itself, on the platform's own raster core: text in its own stroke glyphs
// (DSP_Glyphs.h), popup menus (items, separators, greyed and checked items, sub-menu marks,
// accelerator text), message boxes (caption, text, buttons) and the faces of dialog buttons.
// Layouts are computed apart from drawing so that a presenter can hit-test what it drew. Nothing
// here touches a display: every function works on DCs and surfaces, so it can be tested headless.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_Types.h"

constexpr int DSP_TEXT_SIZE = 9;              // cap height of the presenter's text, pixels
constexpr COLORREF DSP_HIGHLIGHT = 0x00800000;      // the chosen item's face (dark blue, as COLORREF)
constexpr COLORREF DSP_HIGHLIGHT_TEXT = 0x00FFFFFF; // text on it

// ---- text ---------------------------------------------------------------------------------------
// Width in pixels of a text at a cap height (tabs and unknown codes advance as a blank).
int DSP_TextWidth(const std::string& text, int size);
// Draws a text with its baseline at y, starting at x, in the presenter's stroke glyphs.
void DSP_DrawText(HDC dc, int x, int y, const std::string& text, int size, COLORREF colour);
// A label as a person reads it: "&" marks gone ("&&" is one "&"), cut at a tab.
std::string DSP_Label(const std::string& text);

// ---- popup menus --------------------------------------------------------------------------------
struct DSP_MenuEntry {
    RECT rect{};            // the item's box, relative to the menu's top-left corner
    UINT id = 0;            // its command identifier
    UINT flags = 0;         // its MF_ bits
    std::string label;      // the text before a tab, without "&" marks
    std::string accelerator;  // the text after a tab
    bool choosable = false; // a text item neither greyed, disabled nor a sub-menu
    bool opens = false;     // a sub-menu neither greyed nor disabled: it opens beside the entry
};
struct DSP_MenuLayout {
    int width = 0, height = 0;          // the menu's size with its border
    std::vector<DSP_MenuEntry> entries; // one per item, in order
};
// Lays a menu out; 0 ok, 1 for a bad or empty menu.
int DSP_LayoutMenu(HMENU menu, DSP_MenuLayout* out);
// Draws the laid-out menu with its top-left corner at (x, y); entry `highlighted` (or -1) chosen-looking.
void DSP_DrawMenu(HDC dc, int x, int y, const DSP_MenuLayout& layout, int highlighted);
// The entry under a point relative to the menu's corner, -1 for none (separators included).
int DSP_MenuEntryAt(const DSP_MenuLayout& layout, int x, int y);
// The next entry that can be lit (a choosable item or a sub-menu that opens) after `from` going
// down (step 1) or up (-1), wrapping; -1 for none.
int DSP_NextLit(const DSP_MenuLayout& layout, int from, int step);

// ---- message boxes ------------------------------------------------------------------------------
struct DSP_BoxButton {
    RECT rect{};      // relative to the box's top-left corner
    int answer = 0;   // IDOK, IDCANCEL ...
    std::string label;
};
struct DSP_BoxLayout {
    int width = 0, height = 0;
    std::string caption;
    std::vector<std::string> lines;     // the text, split at line ends and wrapped
    int textTop = 0;                    // baseline of the first line
    std::vector<DSP_BoxButton> buttons;
    int defaultButton = 0;              // index in buttons (MB_DEFBUTTON2, MB_DEFBUTTON3)
    int cancelAnswer = 0;               // the answer Escape gives (0: Escape does nothing)
};
// Lays a box out for a text, a caption and an MB_ type, no wider than maxWidth (when above 0).
void DSP_LayoutMessageBox(const char* text, const char* caption, UINT type, int maxWidth, DSP_BoxLayout* out);
// Draws it with its top-left corner at (x, y); button `pressed` (or -1) looks pressed.
void DSP_DrawMessageBox(HDC dc, int x, int y, const DSP_BoxLayout& layout, int pressed);
// The button under a point relative to the box's corner, -1 for none.
int DSP_BoxButtonAt(const DSP_BoxLayout& layout, int x, int y);

// ---- dialogs ------------------------------------------------------------------------------------
// Draws the faces of the visible "Button" controls of a window (which do not paint themselves)
// over its composed picture: a raised frame and the centred label.
void DSP_DrawControlFaces(HWND top, GDI_Surface& picture);
