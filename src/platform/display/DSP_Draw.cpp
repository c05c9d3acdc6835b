// Text, popup menus, message boxes and dialog button faces drawn with the raster core.
#include "platform/display/DSP_Draw.h"

#include <algorithm>
#include <cmath>

#include "platform/display/DSP_Glyphs.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Window.h"

// ---- text ---------------------------------------------------------------------------------------

static const DSP_Glyph& _DSP_Glyph(char ch)
{
    // The cast keeps codes above 127 from turning negative where char is signed. A tab is looked
    // up as a blank.
    return DSP_GlyphOf(static_cast<unsigned char>(ch == '\t' ? ' ' : ch));
}

// Each advance is rounded by itself to whole pixels. A blank of 0.5 at size 9 is 4.5, which lround
// takes away from zero to 5.
static int _DSP_Advance(char ch, int size) { return int(std::lround(_DSP_Glyph(ch).advance * float(size))); }

// Adds up the same rounded advances that DSP_DrawText moves by, so text placed by this width,
// centred or right-aligned, ends where it was measured to end.
int DSP_TextWidth(const std::string& text, int size)
{
    int width = 0;
    for (char ch : text)
        width += _DSP_Advance(ch, size);
    return width;
}

void DSP_DrawText(HDC dc, int x, int y, const std::string& text, int size, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    for (char ch : text) {
        const DSP_Glyph& glyph = _DSP_Glyph(ch);
        // Points count from the lower-left corner of the glyph's ink box.
        const float left = float(x) + glyph.left * float(size);
        // top - height is how far the ink's lower edge lies above the baseline. It is negative for
        // a descender: top 0.7 and height 1.0 at size 9 put the edge 2.7 pixels below y.
        const float bottom = float(y) - (glyph.top - glyph.height) * float(size);
        for (int s = glyph.firstStroke; s < glyph.firstStroke + glyph.strokeCount; ++s) {
            const DSP_Stroke& stroke = DSP_Strokes[s];
            std::vector<POINT> points;
            for (int k = stroke.firstPoint; k < stroke.firstPoint + stroke.pointCount; ++k)
                points.push_back({LONG(std::lround(left + DSP_Points[k].x * float(size))),
                                  LONG(std::lround(bottom - DSP_Points[k].y * float(size)))});
            // A stroke with fewer than two points draws nothing, and points.back() is never taken
            // from an empty list.
            if (points.size() >= 2) {
                Polyline(dc, points.data(), int(points.size()));
                // Lines leave out their last pixel: put it in so stroke ends meet.
                SetPixel(dc, points.back().x, points.back().y, colour);
            }
        }
        x += _DSP_Advance(ch, size);
    }
    // The old pen goes back first, since GDI does not delete a pen while it is selected into a DC.
    SelectObject(dc, old);
    DeleteObject(pen);
}

std::string DSP_Label(const std::string& text)
{
    std::string label;
    for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        // The mark is skipped and the character after it is taken as it is, so "&&" leaves one "&"
        // and "Save &As" becomes "Save As". A lone "&" at the very end is dropped.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        label += text[i];
    }
    return label;
}

// FillRect leaves out the right and bottom edges, so a rectangle one unit wide or high paints a
// line one pixel thick. The frames, borders and separators below rely on that.
static void _DSP_Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Right and bottom edges count as outside, so of two menu rows that share an edge only the lower
// one takes a point on it.
static bool _DSP_Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

static RECT _DSP_Offset(RECT rect, int x, int y)
{
    return {rect.left + x, rect.top + y, rect.right + x, rect.bottom + y};
}

// A raised (or, pressed, sunken) frame one pixel wide inside rect.
static void _DSP_Frame(HDC dc, const RECT& r, bool sunken)
{
    // Sunken swaps the two colours. The bottom and right edges are painted last and so own the
    // corners they share with the left and top edges.
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    _DSP_Fill(dc, {r.left, r.top, r.right, r.top + 1}, sunken ? dark : light);
    _DSP_Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, sunken ? dark : light);
    _DSP_Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, sunken ? light : dark);
    _DSP_Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, sunken ? light : dark);
}

static void _DSP_Border(HDC dc, const RECT& r, COLORREF colour)
{
    _DSP_Fill(dc, {r.left, r.top, r.right, r.top + 1}, colour);
    _DSP_Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
    _DSP_Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
    _DSP_Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
}

// ---- popup menus --------------------------------------------------------------------------------

static const int _DSP_MenuBorder = 3;
static const int _DSP_ItemHeight = 20;
static const int _DSP_SeparatorHeight = 8;
static const int _DSP_MarkRoom = 20;    // left of the label: the check mark
static const int _DSP_ArrowRoom = 18;   // right of the label: the sub-menu mark
static const int _DSP_AcceleratorGap = 24;

// Works in two passes: the rows are stacked and measured first, and their right edges are set at
// the end, because the width depends on the widest label and accelerator.
int DSP_LayoutMenu(HMENU menu, DSP_MenuLayout* out)
{
    // Windows answers -1 for a bad menu handle, so the test below catches that as well as a menu
    // without items.
    const int count = GetMenuItemCount(menu);
    if (!out || count <= 0)
        return 1;
    *out = DSP_MenuLayout();
    int labelWidth = 0, acceleratorWidth = 0, y = _DSP_MenuBorder;
    for (int i = 0; i < count; ++i) {
        DSP_MenuEntry entry;
        entry.flags = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        const UINT id = GetMenuItemID(menu, i);
        entry.id = id == USR_MENU_ERROR ? 0 : id;
        // For a sub-menu, GetMenuState packs the number of its items into the high byte. Left in,
        // a sub-menu of 8 items would carry 0x0800, the value of MF_SEPARATOR, and be laid out as
        // a separator.
        if (entry.flags & MF_POPUP)
            entry.flags = (entry.flags & 0xFF) | MF_POPUP;
        const bool separator = (entry.flags & MF_SEPARATOR) != 0;
        if (!separator) {
            char text[512] = {};
            GetMenuStringA(menu, UINT(i), text, int(sizeof text), MF_BYPOSITION);
            const std::string whole = text;
            entry.label = DSP_Label(whole);
            const size_t tab = whole.find('\t');
            if (tab != std::string::npos)
                entry.accelerator = whole.substr(tab + 1);
            // Labels and accelerators are measured apart because they form two columns; the widest
            // of each need not come from the same item.
            labelWidth = std::max(labelWidth, DSP_TextWidth(entry.label, DSP_TEXT_SIZE));
            acceleratorWidth = std::max(acceleratorWidth, DSP_TextWidth(entry.accelerator, DSP_TEXT_SIZE));
        }
        // An entry is at most one of choosable and opens; separators and greyed or disabled items
        // are neither.
        entry.choosable = !separator && !(entry.flags & (MF_POPUP | MF_GRAYED | MF_DISABLED));
        entry.opens = (entry.flags & MF_POPUP) && !(entry.flags & (MF_GRAYED | MF_DISABLED));
        const int height = separator ? _DSP_SeparatorHeight : _DSP_ItemHeight;
        entry.rect = {_DSP_MenuBorder, y, 0, y + height};
        y += height;
        out->entries.push_back(entry);
    }
    // With a widest label of 60 and accelerator of 30, inner is 20 + 60 + 24 + 30 + 18 = 152 and
    // the menu 158 wide. Without accelerators the gap goes too, leaving 98 and 104.
    const int inner = _DSP_MarkRoom + labelWidth + (acceleratorWidth ? _DSP_AcceleratorGap + acceleratorWidth : 0) +
                      _DSP_ArrowRoom;
    out->width = std::max(80, inner) + 2 * _DSP_MenuBorder;
    out->height = y + _DSP_MenuBorder;
    for (auto& entry : out->entries)
        entry.rect.right = out->width - _DSP_MenuBorder;
    return 0;
}

static void _DSP_DrawCheck(HDC dc, int x, int y, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 2, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    const POINT tick[] = {{x, y - 4}, {x + 3, y - 1}, {x + 9, y - 8}};
    Polyline(dc, tick, 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

static void _DSP_DrawArrow(HDC dc, int x, int y, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    // A triangle pointing right, 4 pixels wide and 8 high, standing on the baseline like the text
    // beside it.
    const POINT arrow[] = {{x, y - 8}, {x + 4, y - 4}, {x, y}};
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void DSP_DrawMenu(HDC dc, int x, int y, const DSP_MenuLayout& layout, int highlighted)
{
    const RECT box{x, y, x + layout.width, y + layout.height};
    _DSP_Fill(dc, box, GetSysColor(COLOR_MENU));
    _DSP_Border(dc, box, GetSysColor(COLOR_WINDOWFRAME));
    _DSP_Frame(dc, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, false);
    for (size_t i = 0; i < layout.entries.size(); ++i) {
        const DSP_MenuEntry& entry = layout.entries[i];
        const RECT r = _DSP_Offset(entry.rect, x, y);
        if (entry.flags & MF_SEPARATOR) {
            // The separator is an etched groove: a dark row just above the middle and a light one
            // below. A box from 43 to 51 gets them at rows 46 and 47.
            const int middle = (r.top + r.bottom) / 2;
            _DSP_Fill(dc, {r.left + 1, middle - 1, r.right - 1, middle}, GetSysColor(COLOR_BTNSHADOW));
            _DSP_Fill(dc, {r.left + 1, middle, r.right - 1, middle + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
            continue;
        }
        // An index that names a separator or a greyed item lights nothing; the test is the one
        // DSP_NextLit steps by.
        const bool lit = int(i) == highlighted && (entry.choosable || entry.opens);
        if (lit)
            _DSP_Fill(dc, r, DSP_HIGHLIGHT);
        const bool grey = (entry.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        const COLORREF ink = lit ? DSP_HIGHLIGHT_TEXT : grey ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT);
        // Centres the capitals in the row: (20 + 9) / 2 puts the baseline 14 below the row's top.
        const int baseline = r.top + (_DSP_ItemHeight + DSP_TEXT_SIZE) / 2;
        if (entry.flags & MF_CHECKED)
            _DSP_DrawCheck(dc, r.left + 5, baseline, ink);
        DSP_DrawText(dc, r.left + _DSP_MarkRoom, baseline, entry.label, DSP_TEXT_SIZE, ink);
        // Accelerators are aligned on the right, ending where the sub-menu mark's room begins.
        if (!entry.accelerator.empty())
            DSP_DrawText(dc, r.right - _DSP_ArrowRoom - DSP_TextWidth(entry.accelerator, DSP_TEXT_SIZE), baseline,
                         entry.accelerator, DSP_TEXT_SIZE, ink);
        if (entry.flags & MF_POPUP)
            _DSP_DrawArrow(dc, r.right - 10, baseline, ink);
    }
}

int DSP_MenuEntryAt(const DSP_MenuLayout& layout, int x, int y)
{
    // Entry boxes lie inside the border, so a point on the 3-pixel edge of the menu gives -1.
    for (size_t i = 0; i < layout.entries.size(); ++i)
        if (_DSP_Contains(layout.entries[i].rect, x, y))
            return int(i);
    return -1;
}

// The next entry after `from` that passes the test, wrapping; -1 for none.
template <typename Test>
static int _DSP_NextEntry(const DSP_MenuLayout& layout, int from, int step, Test passes)
{
    const int count = int(layout.entries.size());
    if (count == 0)
        return -1;
    // With no starting entry the walk begins just outside the list, so the first step lands on
    // entry 0 going down or on the last one going up.
    int at = from < 0 ? (step > 0 ? -1 : count) : from;
    // At most count steps are tried. The last of them comes back to `from`, so an entry that alone
    // passes the test is found again, and a menu where none passes ends the loop.
    for (int tried = 0; tried < count; ++tried) {
        // The remainder of a negative number is negative in C++, hence the second round: from 0
        // going up in 5 entries, -1 + 5 gives 4.
        at = ((at + step) % count + count) % count;
        if (passes(layout.entries[size_t(at)]))
            return at;
    }
    return -1;
}

int DSP_NextLit(const DSP_MenuLayout& layout, int from, int step)
{
    return _DSP_NextEntry(layout, from, step, [](const DSP_MenuEntry& e) { return e.choosable || e.opens; });
}

// ---- message boxes ------------------------------------------------------------------------------

static const int _DSP_BoxMargin = 12;
static const int _DSP_CaptionHeight = 22;
static const int _DSP_LineHeight = 16;
static const int _DSP_ButtonWidth = 72;
static const int _DSP_ButtonHeight = 24;
static const int _DSP_ButtonGap = 8;

// One MB_ type's buttons from left to right; a 0 ends the list early. A cancel of 0 means the box
// has no answer for Escape.
struct _DSP_ButtonSet {
    UINT type;
    int answers[3];
    int cancel;
};
// The first row is also what DSP_LayoutMessageBox falls back on for a type not listed here.
static const _DSP_ButtonSet _DSP_ButtonSets[] = {
    {MB_OK, {IDOK, 0, 0}, IDOK},
    {MB_OKCANCEL, {IDOK, IDCANCEL, 0}, IDCANCEL},
    {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0},
    {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
    {MB_YESNO, {IDYES, IDNO, 0}, 0},
    {MB_RETRYCANCEL, {IDRETRY, IDCANCEL, 0}, IDCANCEL},
};

static const char* _DSP_AnswerLabel(int answer)
{
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "";
    }
}

// Splits at line ends and wraps at blanks so that no line is wider than width (a word wider than
// the width is cut where it must be).
static std::vector<std::string> _DSP_Wrap(const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::string line;
    // A width of 0 or less means no limit.
    auto fits = [&](const std::string& s) { return width <= 0 || DSP_TextWidth(s, DSP_TEXT_SIZE) <= width; };
    // Runs one step past the end with a made-up line end, which stores the last line. An empty
    // text therefore gives one empty line.
    for (size_t i = 0; i <= text.size(); ++i) {
        const char ch = i < text.size() ? text[i] : '\n';
        // Dropping carriage returns makes "\r\n" count as a single line end.
        if (ch == '\r')
            continue;
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line += ch;
        if (fits(line))
            continue;
        // The search leaves out the character just added. If "one two" gets too wide at its last
        // letter, "one" is stored and "two" goes on as the new line; the blank itself is lost.
        const size_t blank = line.find_last_of(' ', line.size() - 2);
        if (blank != std::string::npos && blank > 0) {
            lines.push_back(line.substr(0, blank));
            line = line.substr(blank + 1);
        } else if (line.size() > 1) {
            // Without a usable blank the word is cut before the character that did not fit. A
            // single character is kept even when it is too wide, so each stored line makes
            // progress.
            lines.push_back(line.substr(0, line.size() - 1));
            line = line.substr(line.size() - 1);
        }
    }
    return lines;
}

void DSP_LayoutMessageBox(const char* text, const char* caption, UINT type, int maxWidth, DSP_BoxLayout* out)
{
    *out = DSP_BoxLayout();
    out->caption = caption ? caption : "";
    const _DSP_ButtonSet* set = &_DSP_ButtonSets[0];
    for (const auto& candidate : _DSP_ButtonSets)
        if (candidate.type == (type & MB_TYPEMASK))
            set = &candidate;
    int buttonCount = 0;
    while (buttonCount < 3 && set->answers[buttonCount])
        ++buttonCount;
    // Three buttons take 3 * 72 + 2 * 8 = 232 pixels.
    const int buttonsWidth = buttonCount * _DSP_ButtonWidth + (buttonCount - 1) * _DSP_ButtonGap;
    // The limit for the text is maxWidth less both margins, but not below the button row, which
    // cannot wrap.
    const int widest = maxWidth > 0 ? std::max(buttonsWidth, maxWidth - 2 * _DSP_BoxMargin) : 0;
    out->lines = _DSP_Wrap(text ? text : "", std::min(widest > 0 ? widest : 1 << 20, 480));
    int textWidth = DSP_TextWidth(out->caption, DSP_TEXT_SIZE);
    for (const auto& line : out->lines)
        textWidth = std::max(textWidth, DSP_TextWidth(line, DSP_TEXT_SIZE));
    // A short text with just an OK button falls to the 160 minimum, giving a box 184 wide with the
    // button starting at 56.
    out->width = std::max({textWidth, buttonsWidth, 160}) + 2 * _DSP_BoxMargin;
    out->textTop = _DSP_CaptionHeight + _DSP_BoxMargin + DSP_TEXT_SIZE;
    // The first baseline is at 22 + 12 + 9 = 43, so two lines put the buttons at 43 + 32 + 12 = 87
    // and make the box 123 high.
    const int buttonsTop = out->textTop + int(out->lines.size()) * _DSP_LineHeight + _DSP_BoxMargin;
    out->height = buttonsTop + _DSP_ButtonHeight + _DSP_BoxMargin;
    int x = (out->width - buttonsWidth) / 2;
    for (int i = 0; i < buttonCount; ++i) {
        DSP_BoxButton button;
        button.answer = set->answers[i];
        button.label = _DSP_AnswerLabel(button.answer);
        button.rect = {x, buttonsTop, x + _DSP_ButtonWidth, buttonsTop + _DSP_ButtonHeight};
        out->buttons.push_back(button);
        x += _DSP_ButtonWidth + _DSP_ButtonGap;
    }
    const int wanted = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    // Asking for a button the set does not have picks its last one, so MB_DEFBUTTON2 with only OK
    // gives 0.
    out->defaultButton = std::min(wanted, buttonCount - 1);
    out->cancelAnswer = set->cancel;
}

// A push button's face: raised frame, label centred; the default button has a dark outline.
static void _DSP_DrawButton(HDC dc, const RECT& r, const std::string& label, bool pressed, bool isDefault)
{
    _DSP_Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    // The default button's outline takes the outer pixel, so its raised frame moves one pixel
    // inwards.
    RECT face = r;
    if (isDefault) {
        _DSP_Border(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        face = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    _DSP_Frame(dc, face, pressed);
    // A pressed label moves one pixel right and down, along with the sunken frame.
    const int shift = pressed ? 1 : 0;
    const int x = (r.left + r.right - DSP_TextWidth(label, DSP_TEXT_SIZE)) / 2 + shift;
    const int y = (r.top + r.bottom + DSP_TEXT_SIZE) / 2 + shift;
    DSP_DrawText(dc, x, y, label, DSP_TEXT_SIZE, GetSysColor(COLOR_BTNTEXT));
}

void DSP_DrawMessageBox(HDC dc, int x, int y, const DSP_BoxLayout& layout, int pressed)
{
    const RECT box{x, y, x + layout.width, y + layout.height};
    _DSP_Fill(dc, box, GetSysColor(COLOR_BTNFACE));
    _DSP_Border(dc, box, GetSysColor(COLOR_WINDOWFRAME));
    _DSP_Fill(dc, {box.left + 1, box.top + 1, box.right - 1, box.top + _DSP_CaptionHeight},
              GetSysColor(COLOR_ACTIVECAPTION));
    DSP_DrawText(dc, x + _DSP_BoxMargin / 2, y + (_DSP_CaptionHeight + DSP_TEXT_SIZE) / 2, layout.caption,
                 DSP_TEXT_SIZE, DSP_HIGHLIGHT_TEXT);
    // Lines step by the same height the layout reserved for them, which keeps the last one clear
    // of the buttons.
    int baseline = y + layout.textTop;
    for (const auto& line : layout.lines) {
        DSP_DrawText(dc, x + _DSP_BoxMargin, baseline, line, DSP_TEXT_SIZE, GetSysColor(COLOR_WINDOWTEXT));
        baseline += _DSP_LineHeight;
    }
    for (size_t i = 0; i < layout.buttons.size(); ++i)
        _DSP_DrawButton(dc, _DSP_Offset(layout.buttons[i].rect, x, y), layout.buttons[i].label, int(i) == pressed,
                        int(i) == layout.defaultButton);
}

int DSP_BoxButtonAt(const DSP_BoxLayout& layout, int x, int y)
{
    // A point in the gap between two buttons belongs to neither and gives -1.
    for (size_t i = 0; i < layout.buttons.size(); ++i)
        if (_DSP_Contains(layout.buttons[i].rect, x, y))
            return int(i);
    return -1;
}

// ---- dialogs ------------------------------------------------------------------------------------

struct _DSP_FaceWalk {
    // Handed through the LPARAM of EnumChildWindows; it can live on the caller's stack because the
    // enumeration ends before that call returns.
    HWND top;
    HDC dc;
};

static BOOL _DSP_DrawFace(HWND control, LPARAM data)
{
    const _DSP_FaceWalk* walk = reinterpret_cast<const _DSP_FaceWalk*>(data);
    char className[32] = {};
    GetClassNameA(control, className, int(sizeof className));
    // Skipped controls still answer TRUE, since FALSE would end the enumeration and leave later
    // buttons without faces.
    if (!IsWindowVisible(control) || std::string(className) != "Button")
        return TRUE;
    RECT r{};
    GetClientRect(control, &r);
    // Treats the rectangle as its two corner points and moves them into the client coordinates of
    // top, which serve directly as pixel positions in the picture.
    MapWindowPoints(control, walk->top, reinterpret_cast<POINT*>(&r), 2);
    char text[256] = {};
    GetWindowTextA(control, text, int(sizeof text));
    const DWORD style = DWORD(GetWindowLongPtrA(control, GWL_STYLE));
    // The low four bits of the style hold the button's kind. The control that has the mouse
    // capture is drawn pressed.
    _DSP_DrawButton(walk->dc, r, DSP_Label(text), GetCapture() == control, (style & 0x0F) == BS_DEFPUSHBUTTON);
    return TRUE;
}

void DSP_DrawControlFaces(HWND top, GDI_Surface& picture)
{
    HDC dc = GDI_CreateSurfaceDC(&picture);
    if (!dc)
        return;
    // The DC draws straight into picture, so the faces land over what is already composed there.
    _DSP_FaceWalk walk{top, dc};
    EnumChildWindows(top, &_DSP_DrawFace, reinterpret_cast<LPARAM>(&walk));
    DeleteDC(dc);
}
