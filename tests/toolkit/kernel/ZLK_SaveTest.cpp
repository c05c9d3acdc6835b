// Saving through the toolkit's file entry points and reading the result back: the application
// structures the sheet writer produces come back as the same objects, in both encodings.
#include <gtest/gtest.h>

#include "ZLK_TestSupport.h"
#include "did/draw/DID_ColorTable.h"
#include "toolkit/ngp/NGP_Value.h"

using namespace zlk_test;

namespace {

using SaveTest = Kernel;

// A drawing with a group and its NGP, a hotspot with a link and a member, a text block, a
// callout, a regular polygon and a plain line.
int Everything()
{
    // Each writer call answers 0 on success, so the || chain stops at the first failure and the
    // result is 0 only if everything was written. The nested structures, the NGP in the group and
    // the link in the hotspot, are opened and closed before the outer ApsBody. The polygon's
    // points agree with its attributes: 30 units around (200, 200) in steps of 72 degrees gives
    // (230, 200), then 200 + 9.3 and 200 + 28.5, rounded to (209, 229).
    return Aps("Valves", "PM_DefineGroup") || AttrText("GroupName", "Valves") || Aps("NGP.1", "NGP") ||
           AttrText("NGPName", "Size") || AttrInt("NGPTemplateType", 2) || AttrInt("NGPValueIndicator", 1) ||
           AttrReal("NGPValue", 4.5) || ApsBody() || EndAps() || ApsBody() || EndAps() ||
           ApplData(CGM_ELEM_APPLDATA, 3285, "Valves") || Line({P(0, 0), P(100, 50)}) ||
           ApplData(CGM_ELEM_APPLDATA, 3284, "Valves") || ApplData(CGM_ELEM_APPLDATA, 3285, "none") ||
           Aps("Pump", "Hotspot") || AttrText("Description", "a pump") || AttrText("HotspotColor", "native") ||
           AttrInt("IsActive", 1) || Aps("Open", "Link") || AttrText("Actions", "openurl pump.cgm") || ApsBody() ||
           EndAps() || ApsBody() || Line({P(10, 10), P(20, 20)}) || EndAps() || Aps("PM_TextBlock.1", "PM_TextBlock") ||
           ApsBody() || RestrText(5, 40, "one") || RestrText(5, 30, "two") || EndAps() || Aps("C1", "Callout") ||
           ApsBody() || RestrText(60, 60, "note") || Line({P(40, 40), P(60, 60)}) || EndAps() ||
           Aps("Polygon.1", "Polygon") || AttrVdc("PolygonCenterPoint", {200, 200}) || AttrVdc("PolygonRadius", {30}) ||
           AttrInt("PolygonNumSides", 5) || ApsBody() ||
           Line({P(230, 200), P(209, 229), P(176, 218), P(176, 182), P(209, 171)}, CGM_ELEM_POLYGON) || EndAps() ||
           Line({P(0, 300), P(300, 300)});
}

// Walks the sheet's own list in order and does not go down into hotspots, so a hotspot's members
// do not show up in the result.
std::vector<int32_t> Types(const ZI_Sheet* sheet)
{
    std::vector<int32_t> types;
    for (const ZI_Object* o = sheet->objects.first; o; o = o->next) types.push_back(o->type);
    return types;
}

TEST_F(SaveTest, ApplicationStructuresSurviveASaveAndALoad)
{
    const std::string path = Kernel::Drawing("src.cgm", B, [] { return Everything(); });
    ASSERT_EQ(Load(path), 0);
    // Six entries for more than six written primitives: the line inside the hotspot is its member,
    // the two strings of the text block make one text, and the callout takes in both its string
    // and its line. The group adds no entry. A change to the order in Everything() has to be
    // repeated here and in the walks over next below.
    const std::vector<int32_t> expected = {ZI_TYPE_POLYLINE, ZI_TYPE_HOTSPOT, ZI_TYPE_TEXT, ZI_TYPE_CALLOUT,
                                           ZI_TYPE_POLYGON, ZI_TYPE_POLYLINE};
    ASSERT_EQ(Types(sheet_), expected);
    // 1 writes binary and 0 clear text. Both passes save the same loaded sheet, so the second also
    // needs the first save to have left that sheet intact.
    for (int32_t encoding : {1, 0}) {
        SCOPED_TRACE(encoding);
        const std::string saved = File(encoding ? "saved_b.cgm" : "saved_t.cgm");
        const CgmSaveOptions options{0, 4, encoding};
        ASSERT_EQ(ZI_SaveSheet(sheet_, saved.c_str(), &options), ZI_OK) << "writer error " << LastErrorCode;
        // A new sheet for each pass keeps the counts below free of objects from the source and
        // from the previous pass.
        ZI_Sheet* again = NewSheet();
        ASSERT_EQ(Load(saved, again), 0) << "reader error " << RTI_GetError();
        EXPECT_EQ(Types(again), expected);
        // Fatal on purpose, like the other list counts that guard a first pointer: the lines after
        // it dereference that pointer.
        ASSERT_EQ(again->groups.count, 1);
        EXPECT_STREQ(again->groups.first->info.name, "Valves");
        ASSERT_EQ(again->groups.first->ngps.count, 1);
        EXPECT_STREQ(again->groups.first->ngps.first->record->name, "Size");
        EXPECT_FLOAT_EQ(again->groups.first->ngps.first->record->value.number.value, 4.5f);
        // Membership is tied to the group's word and not to its name. The first line was written
        // between the application data elements that name "Valves", so it must carry the word of
        // the group as loaded into this sheet.
        EXPECT_EQ(again->objects.first->data.polyline.group, again->groups.first->word);
        const ZI_Object* hotspot = again->objects.first->next;
        EXPECT_STREQ(hotspot->data.hotspot.info.name, "Pump");
        EXPECT_STREQ(hotspot->data.hotspot.info.description, "a pump");
        ASSERT_EQ(hotspot->data.hotspot.links.count, 1);
        EXPECT_STREQ(hotspot->data.hotspot.links.first->info.actions, "openurl pump.cgm");
        EXPECT_EQ(hotspot->data.hotspot.members.count, 1);
        // The strings at y 40 and y 30 come back as one string, joined by a newline in the order
        // they were written.
        EXPECT_STREQ(again->objects.first->next->next->data.text.string, "one\ntwo");
        EXPECT_STREQ(again->objects.first->next->next->next->data.callout->string, "note");
        // The plain line is last, so the polygon is the one before it.
        EXPECT_EQ(again->objects.last->previous->data.polygon.sides, 5);
    }
}

TEST_F(SaveTest, VersionOneKeepsOnlyThePrimitives)
{
    const std::string path = Kernel::Drawing("src.cgm", T, [] { return Everything(); });
    ASSERT_EQ(Load(path), 0);
    const std::string saved = File("v1.cgm");
    // The second field is the metafile version, 1 here against 4 in the other tests. The source is
    // still written by Begin() as version 4, so the structures are present in the loaded sheet and
    // can only be lost in the save.
    const CgmSaveOptions options{0, 1, 1};
    ASSERT_EQ(ZI_SaveSheet(sheet_, saved.c_str(), &options), ZI_OK);
    ZI_Sheet* again = NewSheet();
    ASSERT_EQ(Load(saved, again), 0);
    EXPECT_EQ(again->groups.count, 0);
    EXPECT_EQ(again->hotspots.count, 0);
    // Only the presence of objects is required, because without their structures the parts of a
    // callout or text block need not add up to the six objects of the source.
    EXPECT_GT(again->objects.count, 0);
}

// A file whose colour table holds a single entry (MAXIMUM COLOUR INDEX 0) saves: the writer's
// first two colour indexes come from the loaded table, and the missing second one is taken as
// black instead of being read from past the end of the table.
TEST_F(SaveTest, AOneEntryColourTableSaves)
{
    for (int encoding : {B, T}) {
        SCOPED_TRACE(encoding);
        // Uses Write and not Drawing because the maximum colour index belongs in the metafile
        // descriptor, between Begin() and Picture(). Drawing only lets a caller add elements to
        // the picture descriptor.
        const std::string path = Write("one.cgm", encoding, [] {
            return Begin() || CGMW_IntegerElement(CGM_ELEM_MAXCOLRINDEX, 0) || Picture() ||
                   Line({P(0, 0), P(100, 50)}) || EndPicture() || End();
        });
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0);
        ASSERT_NE(sheet->pictureDescriptor, nullptr);
        // Makes sure the fixture reaches the case under test: a maximum index of 0 means indexes 0
        // to 0, hence one entry.
        ASSERT_EQ(sheet->pictureDescriptor->colorTableCapacity, 1);
        const std::string saved = File("one_saved.cgm");
        const CgmSaveOptions options{0, 4, encoding == B ? 1 : 0};
        ASSERT_EQ(ZI_SaveSheet(sheet, saved.c_str(), &options), ZI_OK);
        ZI_Sheet* again = NewSheet();
        ASSERT_EQ(Load(saved, again), 0);
        EXPECT_EQ(again->objects.count, 1);
    }
}

TEST_F(SaveTest, SaveEntryPointsCheckTheirArguments)
{
    const CgmSaveOptions options{0, 4, 1};
    // Never loaded nor named: nowhere to save, and no toolkit error.
    EXPECT_EQ(ZI_SaveSheet(sheet_, nullptr, &options), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_NONE);
    EXPECT_EQ(ZI_SaveSheet(nullptr, File("x.cgm").c_str(), &options), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    EXPECT_EQ(ZI_SaveWindowAsCgm(ZI_GetState(), nullptr, File("w.cgm").c_str(), &options), ZI_FAIL);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    // After a load the sheet's own file name is the default target.
    const std::string path = Kernel::Drawing("own.cgm", B, [] { return Line({P(0, 0), P(1, 1)}); });
    int32_t layer = 0;
    uint8_t flag = 0;
    // Loads through the toolkit's entry point, whereas the fixture's Load goes straight to the
    // kernel.
    ASSERT_EQ(ZI_LoadCgm(path.c_str(), sheet_, nullptr, nullptr, &layer, &flag), ZI_OK);
    // The same null path that failed at the top of the test is accepted now, and the save
    // overwrites own.cgm, which is read back next.
    EXPECT_EQ(ZI_SaveSheet(sheet_, nullptr, &options), ZI_OK);
    ZI_Sheet* again = NewSheet();
    ASSERT_EQ(Load(path, again), 0);
    EXPECT_EQ(again->objects.count, 1);
    // Chosen objects only.
    ZI_Object* chosen[1] = {sheet_->objects.first};
    const std::string part = File("part.cgm");
    ASSERT_EQ(ZI_SaveObjects(sheet_, part.c_str(), &options, chosen, 1), ZI_OK);
}

// A window saved as one file reads back picture by picture.
TEST_F(SaveTest, WindowSavedAsCompositeLoadsPictureByPicture)
{
    const std::string path = Kernel::Drawing("w.cgm", B, [] { return Line({P(0, 0), P(10, 10)}); });
    // NewSheet adds to window_, so the window now holds two sheets with one line each, and the
    // saved file should hold two pictures of one object each.
    ZI_Sheet* second = NewSheet();
    ASSERT_EQ(Load(path), 0);
    ASSERT_EQ(Load(path, second), 0);
    const std::string saved = File("window.cgm");
    const CgmSaveOptions options{0, 4, 1};
    ASSERT_EQ(ZI_SaveWindowAsCgm(ZI_GetState(), window_, saved.c_str(), &options), ZI_OK)
        << "writer error " << LastErrorCode;
    int32_t layer = -1;
    std::string name;
    ASSERT_EQ(ZI_InquireFirstPicture(saved.c_str(), &layer, &name), ZI_OK);
    EXPECT_EQ(layer, 1);  // overlay sheets
    // The receiving sheets are made after the save because they join the same window and would
    // otherwise be written into the file as well.
    ZI_Sheet* a = NewSheet();
    ZI_Sheet* b = NewSheet();
    // Opening comes before the two loads, which then take the pictures in file order. The
    // composite is left open here; the fixture's TearDown closes it.
    ASSERT_EQ(ZI_OpenComposite(saved.c_str(), a, nullptr, nullptr), ZI_OK);
    ASSERT_EQ(ZI_LoadNextPicture(saved.c_str(), a, nullptr, nullptr, &layer, &name), ZI_OK);
    EXPECT_EQ(layer, 1);
    ASSERT_EQ(ZI_LoadNextPicture(saved.c_str(), b, nullptr, nullptr, &layer, &name), ZI_OK);
    EXPECT_EQ(layer, 4);
    EXPECT_EQ(a->objects.count, 1);
    EXPECT_EQ(b->objects.count, 1);
}

} // namespace
