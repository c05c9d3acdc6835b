// The writer's sample drawing drawn by the viewer's session beside the picture an outside reader
// (LibreOffice) made of the same file: the shapes, their colours and places agree within a few
// pixels. See tests/data/cgmw/README.md for where both files came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "VIEW_Viewer.h"
#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_User.h"
#include "toolkit/ZI_Toolkit.h"

namespace {

// The sample's colours (white page, red diagonal, blue rectangle, green circle, yellow polygon,
// black edge and text). A pixel counts as one of them when it is within 40 of it in each
// component on average; the outside reader's smoothed edges, blends of two colours, count as
// none and are set aside.
constexpr std::array<COLORREF, 6> kPalette = {RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255),
                                              RGB(0, 160, 0),     RGB(240, 200, 0), RGB(0, 0, 0)};
constexpr int kBlack = 5;
constexpr int kBlend = -1;
constexpr long kNearEnough = 3 * 40 * 40;

int Nearest(COLORREF c)
{
    for (int i = 0; i < int(kPalette.size()); ++i) {
        const long dr = long(GetRValue(c)) - GetRValue(kPalette[i]), dg = long(GetGValue(c)) - GetGValue(kPalette[i]),
                   db = long(GetBValue(c)) - GetBValue(kPalette[i]);
        if (dr * dr + dg * dg + db * db <= kNearEnough) return i;
    }
    return kBlend;
}

struct Classes {
    int width = 0, height = 0;
    std::vector<int> at;
    int operator()(int x, int y) const { return at[size_t(y) * size_t(width) + size_t(x)]; }
};

Classes Classify(const GDI_Surface& s)
{
    Classes c{s.width, s.height, std::vector<int>(size_t(s.width) * size_t(s.height))};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) c.at[size_t(y) * size_t(s.width) + size_t(x)] = Nearest(GDI_SurfacePixel(s, x, y));
    return c;
}

// Pixels of a whose colour has no pixel of the same colour within radius in b, black set aside.
long Unmatched(const Classes& a, const Classes& b, int radius)
{
    long count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int c = a(x, y);
            if (c == kBlack || c == kBlend) continue;
            bool found = false;
            for (int dy = -radius; dy <= radius && !found; ++dy)
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < b.width && v < b.height && b(u, v) == c;
                }
            count += !found;
        }
    return count;
}

// The box of the pixels of a colour inside [x0, x1) x [y0, y1): {left, top, right, bottom}, or
// all -1 when there are none.
std::array<int, 4> Box(const Classes& c, int colour, int x0, int y0, int x1, int y1)
{
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (c(x, y) == colour) {
                if (box[0] < 0) box = {x, y, x, y};
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
            }
    return box;
}

TEST(ViewReferencePicture, TheWritersSampleLooksAsTheOutsideReaderDrewIt)
{
    const std::string data = KARVELIN_TEST_DATA;
    GDI_Surface reference;
    ASSERT_EQ(GDI_ReadPng((data + "/cgmw/sample_binary_libreoffice.png").c_str(), reference), 0);
    ASSERT_EQ(reference.width, 1058);
    ASSERT_EQ(reference.height, 595);

    // The outside reader drew the whole VDC extent (0, 0)..(1600, 900) on its page: the view here
    // shows the same.
    USR_ResetForTests();
    ViewSession session;
    ASSERT_EQ(VIEW_Open(&session, reference.width, reference.height), 0);
    ASSERT_EQ(VIEW_LoadFile(&session, (data + "/cgmw/sample_binary.cgm").c_str()), 0);
    ZI_WindowProperties view{};
    view.viewWidth = 1600.0f;
    view.viewCentreX = 800.0f;
    view.viewCentreY = 450.0f;
    ASSERT_EQ(ZI_PutWindowProperties(session.window, &view, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE), ZI_OK);
    ASSERT_EQ(VIEW_Draw(&session), 0);
    const Classes ours = Classify(*VIEW_Surface(&session));
    const Classes theirs = Classify(reference);
    if (const char* keep = std::getenv("KARVELIN_KEEP_PICTURE")) VIEW_WritePng(&session, keep);
    VIEW_Close(&session);
    USR_ResetForTests();

    // Tolerance: every pixel's colour lies within 3 pixels of the same colour in the other
    // picture (line widths and edge rounding differ by a pixel or two), but for at most 1 in
    // 10000 pixels. Black is set aside here: the outside reader leaves the rectangle's edge out
    // of its PNG and sets the text in a font of its own; the text is checked by its box below.
    const long pixels = long(ours.width) * ours.height;
    EXPECT_LE(Unmatched(ours, theirs, 3), pixels / 10000) << "drawn here where the outside reader drew nothing alike";
    EXPECT_LE(Unmatched(theirs, ours, 3), pixels / 10000) << "drawn by the outside reader and missing here";

    // The text "Karvelin writer" starts at (650, 60): its first letter within 15 pixels of where
    // the outside reader's starts. That reader stands its own font lower and taller, so the
    // rest is worked out by hand from the view's 595 / 900 pixels a unit: the baseline at
    // 595 - 60 * 595 / 900 = 555.3 and capitals 40 * 595 / 900 = 26.4 pixels high.
    const int textTop = 500;
    const std::array<int, 4> ourText = Box(ours, kBlack, 300, textTop, 800, ours.height);
    const std::array<int, 4> theirText = Box(theirs, kBlack, 300, textTop, 800, theirs.height);
    ASSERT_GE(theirText[0], 0);
    ASSERT_GE(ourText[0], 0) << "no text drawn";
    EXPECT_NEAR(ourText[0], theirText[0], 15);
    EXPECT_NEAR(ourText[3], 555.3, 2);
    EXPECT_NEAR(ourText[3] - ourText[1], 26.4, 2);
}

}  // namespace
