// Single-sheet composition: visible sheets in stacking order behind layer markers, hidden and
// boundary sheets left out, remap colours, sheet placement baked in, and the composite save.
#include <cstdio>
#include <cstring>

#include "cgmout/CGMOUT_TestSupport.h"
#include "did/draw/DID_ColorTable.h"
#include "toolkit/ZI_Compose.h"
#include "toolkit/ZI_File.h"
#include "toolkit/kernel/ZLK_Picture.h"

namespace cgmouttest {
namespace {

// Checks how a window's sheets are merged into one composed sheet, and what the CGM writer then
// makes of it. Each test fills sheets in the fixture's window, calls Compose and compares the
// copies with the originals. The fixture holds one composed sheet at a time in a shared pointer,
// which TearDown destroys. Compose overwrites that pointer without freeing the old sheet, so a
// test that composes again after a success must destroy and null it first.
class ComposeTest : public WriterTest {
protected:
    void TearDown() override
    {
        // The composed sheet has no window that would take it down, so it is destroyed here.
        if (composed) ZI_DestroyObject(composed);
        WriterTest::TearDown();
    }
    ZI_Sheet* Compose()
    {
        composed = ZI_ComposeWindowSheet(nullptr, window);
        return composed;
    }
    // Lists the objects in drawing order, a marker by its string and the rest by type number. A
    // marker is itself a text object, so it is asked about first; otherwise it would be listed
    // like ordinary text.
    static std::vector<std::string> Describe(const ZI_Sheet* sheet)
    {
        std::vector<std::string> out;
        for (const ZI_Object* o = sheet->objects.first; o; o = o->next)
            out.push_back(CGMOUT_IsLayerMarker(o) ? std::string("marker ") + o->data.text.string
                                                  : "type " + std::to_string(o->type));
        return out;
    }
    ZI_Sheet* composed = nullptr;
};

TEST_F(ComposeTest, VisibleSheetsInStackingOrderBehindMarkers)
{
    ZI_Sheet* base = NewSheet(ZI_SHEET_BASE, "B");
    ZI_Sheet* overlay = NewSheet(ZI_SHEET_OVERLAY, "O");
    ZI_Sheet* redline = NewSheet(ZI_SHEET_REDLINE, "R1");
    AddLine(base, {{0, 0, 0}, {1, 1, 0}});
    AddLine(overlay, {{0, 0, 0}, {2, 1, 0}});
    AddText(redline, "fix", 3, 3);
    // The overlay already holds a line, so its absence below comes from being hidden, not from
    // being empty.
    overlay->properties.visible = 0;
    ASSERT_NE(Compose(), nullptr);
    // The base sheet's line comes first with no marker ahead of it. The redline brings its marker
    // and then its text, and the hidden overlay leaves neither object nor marker.
    EXPECT_EQ(Describe(composed), (std::vector<std::string>{"type 7", "marker R1:type:redline", "type 9"}));
    EXPECT_EQ(composed->window, nullptr);
    ASSERT_NE(composed->pictureDescriptor, nullptr);
    ASSERT_NE(composed->pictureDescriptor->backgroundColor, nullptr);
    EXPECT_EQ(composed->pictureDescriptor->backgroundColor->red, 255);
    // The window's sheets are untouched.
    EXPECT_EQ(base->objects.count, 1);
    EXPECT_EQ(redline->objects.count, 1);

    // The same composed sheet is saved in both encodings, so saving must leave it fit to be
    // written again.
    for (int binary : {1, 0}) {
        const std::string path = folder.File(binary ? "window.cgm" : "window.txt");
        const CgmSaveOptions options{0, 4, binary};
        ASSERT_EQ(CGMOUT_WriteSheet(composed, path.c_str(), nullptr, 0, &options, nullptr, 1), 0);
        const Recording r = Read(path);
        ASSERT_TRUE(r.ok);
        const auto pictures = r.Of(CGM_ELEM_BEGPIC);
        // One marker in the sheet gives two pictures in the file: the objects before it form the
        // base picture, those after it the redline's.
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_EQ(pictures[0].text, "B:type:base");
        EXPECT_EQ(pictures[1].text, "R1:type:redline");
        // The sheet holds two text objects, the marker and the note, but only the note may reach
        // the file as text.
        EXPECT_EQ(r.Of(CGM_ELEM_RESTRTEXT).size(), 1u);
        EXPECT_EQ(r.Of(CGM_ELEM_RESTRTEXT).at(0).text, "fix");
    }
}

TEST_F(ComposeTest, OnlyBoundarySheetsOrNoSheetsComposeNothing)
{
    EXPECT_EQ(Compose(), nullptr);
    ZI_Sheet* base = NewSheet(ZI_SHEET_BASE, "B");
    AddLine(base, {{0, 0, 0}, {1, 1, 0}});
    base->properties.shownAsBoundary = 1;
    EXPECT_EQ(Compose(), nullptr);
    // A sheet passed off as a window must be refused with an error of its own, not merely compose
    // to nothing.
    EXPECT_EQ(ZI_ComposeWindowSheet(nullptr, reinterpret_cast<ZI_Window*>(base)), nullptr);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
}

TEST_F(ComposeTest, DisplayColourRecoloursCopiesUnlessNative)
{
    ZI_Sheet* base = NewSheet(ZI_SHEET_BASE, "B");
    ZI_Sheet* redline = NewSheet(ZI_SHEET_REDLINE, "R");
    AddLine(base, {{0, 0, 0}, {1, 1, 0}});
    AddLine(redline, {{0, 0, 0}, {1, 2, 0}});
    AddText(redline, "note", 1, 1);
    // With an active sheet the window's active-sheet colour would take over, as the end of this
    // test shows, so the redline's own display colour is tried with none active.
    ASSERT_EQ(ZI_ClearActiveSheet(window), ZI_OK);
    for (const char* colour : {"red", "native"}) {
        redline->properties.displayColorName = const_cast<char*>(colour);
        ASSERT_NE(Compose(), nullptr);
        const bool remapped = std::strcmp(colour, "red") == 0;
        // Stays 0 while the loop is among the base sheet's objects, which must remain black in
        // both rounds, and turns 1 at the redline's marker.
        int copies = 0;
        for (ZI_Object* o = composed->objects.first; o; o = o->next) {
            if (o->type == ZI_TYPE_TEXT && CGMOUT_IsLayerMarker(o)) {
                copies = 1;  // what follows comes from the redline sheet
                continue;
            }
            if (!copies) {
                EXPECT_STREQ(o->data.polyline.line.lineColor->name, "black");
                continue;
            }
            // Text and polylines keep their colour in different members of the object's data, so
            // the type decides which one is read.
            const ColorEntry* c = o->type == ZI_TYPE_TEXT ? o->data.text.attributes.textColor
                                                          : o->data.polyline.line.lineColor;
            ASSERT_NE(c, nullptr);
            EXPECT_STREQ(c->name, remapped ? "red" : (o->type == ZI_TYPE_TEXT ? c->name : "black"));
            // Every colour a copy holds is the composed sheet's own entry.
            ColorEntry* own = nullptr;
            // Finding the name is not enough: the pointers must match too, since a copy still
            // pointing into the window's table would depend on colours the composed sheet does not
            // own.
            EXPECT_TRUE(DID_FindColorByName(composed->colorTable, c->name, &own));
            EXPECT_EQ(own, c);
        }
        // Without a marker every object would have gone through the black check and no copy would
        // have been examined.
        EXPECT_EQ(copies, 1);
        // Compose would overwrite the pointer and lose this sheet. Nulling it also keeps TearDown
        // from destroying it twice if the next round fails early.
        ZI_DestroyObject(composed);
        composed = nullptr;
    }
    // The active sheet is drawn in the window's active-sheet colour instead.
    redline->properties.displayColorName = const_cast<char*>("red");
    ASSERT_EQ(ZI_SetActiveSheet(redline), ZI_OK);
    // The redline still has red as its display colour, so green in the result shows that the
    // active-sheet colour wins.
    window->properties.activeSheetColorName = const_cast<char*>("green");
    ASSERT_NE(Compose(), nullptr);
    // The redline is stacked last and its text was added after its line, so the last object is the
    // note.
    EXPECT_STREQ(composed->objects.last->data.text.attributes.textColor->name, "green");
    // Both names point at string literals, which must never be freed, so they are taken out before
    // the window is torn down.
    window->properties.activeSheetColorName = nullptr;
    redline->properties.displayColorName = nullptr;
}

TEST_F(ComposeTest, SheetPlacementIsBakedIntoTheCopies)
{
    ZI_Sheet* base = NewSheet(ZI_SHEET_BASE, "B");
    ZI_SheetProperties placement{};
    placement.scale = 2.0f;
    placement.xOffset = 10.0f;
    placement.yOffset = 0.0f;
    ASSERT_EQ(ZI_PutSheetProperties(base, &placement, ZI_SHEET_PROP_PLACEMENT), ZI_OK);
    AddLine(base, {{1, 1, 0}, {2, 1, 0}});
    ASSERT_NE(Compose(), nullptr);
    const PolylineData& line = composed->objects.first->data.polyline;
    // Scale comes before offset: x is 1 * 2 + 10 = 12 and y is 1 * 2 + 0 = 2, while the second
    // point's x is 2 * 2 + 10 = 14. Offsetting first would give (1 + 10) * 2 = 22.
    EXPECT_FLOAT_EQ(line.points[0].x, 12.0f);
    EXPECT_FLOAT_EQ(line.points[0].y, 2.0f);
    EXPECT_FLOAT_EQ(line.points[1].x, 14.0f);
    // The placement is already in the points, so the composed sheet must have scale 1 or it would
    // be applied twice.
    EXPECT_FLOAT_EQ(composed->properties.scale, 1.0f);
    // The original keeps its unplaced coordinate; only the copy was moved.
    EXPECT_FLOAT_EQ(base->objects.first->data.polyline.points[0].x, 1.0f);
}

TEST_F(ComposeTest, UnnamedSheetsGetNoNameMarkersAndGroupsAreDropped)
{
    ZI_Sheet* base = NewSheet(ZI_SHEET_BASE, "B");
    ZI_Sheet* overlay = NewSheet(ZI_SHEET_OVERLAY);
    AddLine(base, {{0, 0, 0}, {1, 1, 0}});
    ZI_Object* grouped = AddLine(overlay, {{0, 0, 0}, {1, 3, 0}});
    GroupInfo info{const_cast<char*>("G"), const_cast<char*>("c"), 0};
    ZI_Group* group = nullptr;
    ASSERT_EQ(ZI_CreateGroup(overlay, &info, &group), ZI_OK);
    ASSERT_EQ(ZI_SetObjectGroup(grouped, group), ZI_OK);
    ASSERT_NE(Compose(), nullptr);
    EXPECT_EQ(Describe(composed), (std::vector<std::string>{"type 7", "marker NO NAME:type:overlay", "type 7"}));
    // The group belongs to the overlay, so the copy must not carry a reference to it.
    EXPECT_EQ(composed->objects.last->data.polyline.group, 0);
    const ZI_Object* marker = composed->objects.first->next;
    // The marker's text is given a tiny height rather than zero.
    EXPECT_FLOAT_EQ(marker->data.text.attributes.characterHeight, 0.0001f);
}

// An object that cannot be copied fails the composition, and with it the window's save: the
// file already there stays as it was instead of being replaced by the objects copied so far.
TEST_F(ComposeTest, AnObjectThatCannotBeCopiedFailsTheSave)
{
    ZI_Sheet* base = NewSheet(ZI_SHEET_BASE, "B");
    ZI_Sheet* overlay = NewSheet(ZI_SHEET_OVERLAY, "O");
    AddLine(base, {{0, 0, 0}, {1, 1, 0}});
    CalloutData data{};
    data.string = const_cast<char*>("note");
    ZI_Object* callout = nullptr;
    ASSERT_EQ(ZI_CreateCallout(overlay, &data, &callout), ZI_OK);
    // A sound line on either side of the broken callout makes the failure fall in the middle of
    // the copying, when some objects have already been copied.
    AddLine(overlay, {{0, 0, 0}, {2, 1, 0}});
    // A callout without its record: its copy fails.
    DID_FreeCallout(callout->data.callout, 1);
    // The record is gone, so the pointer is cleared to keep the later teardown from freeing it
    // again.
    callout->data.callout = nullptr;
    EXPECT_EQ(Compose(), nullptr);

    const std::string path = folder.File("window.cgm");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old drawing", f);
        std::fclose(f);
    }
    const CgmSaveOptions options{0, 4, 1};
    // The save composes the window itself, so it meets the same broken callout and has to give up
    // before it touches the file.
    EXPECT_EQ(ZI_SaveWindowAsCgm(ZI_GetState(), window, path.c_str(), &options), ZI_FAIL);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer has room for more than the 11 characters written above, so a file that had grown
    // would not compare equal either.
    char text[32] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(text, n), "old drawing");
}

TEST_F(ComposeTest, BackgroundIsFoundByValueOrAdded)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE, "B");
    ColorEntry* white = ZI_ComposedBackground(nullptr, sheet);
    ASSERT_NE(white, nullptr);
    // The sum is 765 when all three components are at their full 255, which is white.
    EXPECT_EQ(white->red + white->green + white->blue, 3 * 255);
    EXPECT_EQ(ZI_ComposedBackground(nullptr, nullptr), nullptr);
    // Without a device the window's background colour is the picture's.
    const int32_t rgb[3] = {10, 20, 30};
    ASSERT_EQ(ZI_DefineColor(window, "night", rgb), ZI_OK);
    ColorEntry* night = nullptr;
    ASSERT_TRUE(DID_FindColorByName(window->colorTable, "night", &night));
    window->properties.background = night;
    ASSERT_NE(Compose(), nullptr);
    const ColorEntry* background = composed->pictureDescriptor->backgroundColor;
    ASSERT_NE(background, nullptr);
    // The composed sheet has an entry of its own with the value of night but not its name.
    EXPECT_STREQ(background->name, "BACKGROUND");
    EXPECT_EQ(background->blue, 30);
    // The entry belongs to the window's colour table, so the window stops pointing at it before
    // teardown.
    window->properties.background = nullptr;
    // Starts as a non-null dummy that is never dereferenced, so null afterwards proves the call
    // wrote its answer: no remap colour for a sheet without a display colour.
    ColorEntry* remap = reinterpret_cast<ColorEntry*>(1);
    EXPECT_EQ(ZI_SheetRemapColor(sheet, sheet, window, &remap), ZI_OK);
    EXPECT_EQ(remap, nullptr);
}

}  // namespace
}  // namespace cgmouttest
