// The sheet writer's object part: attribute caching, lines against areas, widths, group framing
// and definitions, text blocks, callouts, hotspots with links, polygons, symbols, wide values.
#include <cmath>
#include <cstring>

#include "CGMOUT_TestSupport.h"
#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Device.h"
#include "toolkit/ngp/NGP_Value.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Transform.h"

namespace cgmouttest {
namespace {

// The element numbers of a recording from the first BEGPICBODY on, without the given ones.
std::vector<int> BodyElements(const Recording& r)
{
    std::vector<int> out;
    // Find gives -1 when there is no BEGPICBODY. As a size_t that is larger than any index, so the
    // loop does not run and the result is empty. Starting at the body keeps the counts free of
    // elements that stand in the metafile and picture descriptors.
    for (size_t i = r.Find(CGM_ELEM_BEGPICBODY); i < r.elements.size(); ++i) out.push_back(r.elements[i].element);
    return out;
}

int CountOf(const std::vector<int>& elements, int element)
{
    // std::count answers in a signed type of its own. The cast to int lets the result be compared
    // with plain literals and with other counts.
    return static_cast<int>(std::count(elements.begin(), elements.end(), element));
}

// Makes a group on the sheet, with "run" as its command when the caller gives none. A failed
// creation is reported but does not stop the test, because a fatal gtest assertion cannot stand in
// a function that returns a value; the caller then gets the null that group started with.
ZI_Group* NewGroup(ZI_Sheet* sheet, const char* name, const char* command = nullptr)
{
    GroupInfo info{};
    // GroupInfo takes non-const strings, hence the casts. Callers pass literals, so nothing may
    // write through these pointers.
    info.name = const_cast<char*>(name);
    info.command = const_cast<char*>(command ? command : "run");
    ZI_Group* group = nullptr;
    EXPECT_EQ(ZI_CreateGroup(sheet, &info, &group), ZI_OK);
    return group;
}

// Four objects give two LINE and two POLYGON elements. The two open lines share type, colour and
// width, so the second one must not repeat them; the other two are told apart as areas by their
// interior style or their kind.
TEST_F(WriterTest, EqualAttributesAreWrittenOnceAndAreasAreToldFromLines)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    AddLine(sheet, {{0, 1, 0}, {1, 0, 0}});
    // Three points of kind 0, which would be an open line, but with a solid interior. The fill
    // makes it an area, so it must come out as a POLYGON.
    ZI_Object* solid = AddLine(sheet, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0, 2);
    solid->data.polyline.fill.fillColor = Colour(sheet, "red");
    // A polygon shown as its outline stays a polygon (EMPTY, edge on): as a LINE it would lose
    // its closing edge.
    AddLine(sheet, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 2, 5);
    const Recording r = Save(sheet, 1, 1);
    ASSERT_TRUE(r.ok);
    const std::vector<int> body = BodyElements(r);
    EXPECT_EQ(CountOf(body, CGM_ELEM_LINETYPE), 1);
    EXPECT_EQ(CountOf(body, CGM_ELEM_LINECOLR), 1);
    EXPECT_EQ(CountOf(body, CGM_ELEM_LINEWIDTH), 1);
    EXPECT_EQ(CountOf(body, CGM_ELEM_LINE), 2);
    EXPECT_EQ(CountOf(body, CGM_ELEM_POLYGON), 2);
    // Together these checks fix one order: type, colour, width, then the first line. A reader
    // applies an attribute to the elements after it, so one written behind the line would miss
    // that line.
    const int firstLine = r.Find(CGM_ELEM_LINE);
    EXPECT_LT(r.Find(CGM_ELEM_LINEWIDTH), firstLine);
    EXPECT_LT(r.Find(CGM_ELEM_LINETYPE), r.Find(CGM_ELEM_LINECOLR));
    EXPECT_LT(r.Find(CGM_ELEM_LINECOLR), r.Find(CGM_ELEM_LINEWIDTH));
    const int polygon = r.Find(CGM_ELEM_POLYGON);
    EXPECT_LT(r.Find(CGM_ELEM_INTSTYLE), polygon);
    // The toolkit's interior styles lie one above those of CGM: the 2 given to the solid area is
    // written as 1, and the 5 of the outlined polygon stands for EMPTY, which is 4 in CGM.
    EXPECT_EQ(r.elements[r.Find(CGM_ELEM_INTSTYLE)].numbers.at(0), 1);  // SOLID
}

TEST_F(WriterTest, ThinWidthBecomesOneVdcUnit)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    // The far end at 163.5 is the largest coordinate and lands on VDC 16350, which gives the scale
    // of 100 VDC units to one drawing unit.
    ZI_Object* line = AddLine(sheet, {{0, 0, 0}, {163.5f, 0, 0}});  // s = 0.01, k = 100
    // At this scale the width is 0.0001 * 100 = 0.01 VDC units, which would round to 0. The writer
    // raises it to 1, the second number of the LINEWIDTH checked below.
    line->data.polyline.line.lineWidth = 0.0001f;
    const Recording r = Save(sheet, 1, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Of(CGM_ELEM_LINEWIDTH).at(0).numbers, (std::vector<double>{0, 1}));
    EXPECT_EQ(r.Of(CGM_ELEM_LINE).at(0).numbers, (std::vector<double>{0, 0, 16350, 0}));
}

// A run is a stretch of neighbouring objects with the same group. The sheet holds a and b in G1,
// one line in no group, then d in G2, so the group changes three times and each change writes two
// APPLDATA elements.
TEST_F(WriterTest, GroupRunsAreFramedAndDefinedFirst)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    ZI_Group* g1 = NewGroup(sheet, "G1", "open G1");
    ZI_Group* g2 = NewGroup(sheet, "G2");
    // The two bounds of the range constraint. They must come back in this order as
    // NGPConstraintItems.
    static float items[2] = {0.0f, 10.0f};
    NgpRecord number{};
    // NGP_SetName answers 1 on success, unlike the ZI_ functions around it, which are compared
    // with ZI_OK.
    ASSERT_EQ(NGP_SetName(&number, "width"), 1);
    number.valueType = NGP_TYPE_NUMBER;
    number.valueSet = 1;
    number.value.number.value = 2.5f;
    number.value.number.constraint = NGP_CONSTRAINT_RANGE;
    number.value.number.items = items;
    number.value.number.itemCount = 2;
    NgpRecord action{};
    ASSERT_EQ(NGP_SetName(&action, "go"), 1);
    action.valueType = NGP_TYPE_ACTION;
    action.valueSet = 1;
    action.value.action.text = const_cast<char*>("show details");
    action.value.action.eventIndex = 2;
    GroupNgpEntry* entry = nullptr;
    ASSERT_EQ(ZI_AddGroupNgp(g1, &number, &entry), ZI_OK);
    ASSERT_EQ(ZI_AddGroupNgp(g1, &action, &entry), ZI_OK);
    ZI_Object* a = AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    ZI_Object* b = AddLine(sheet, {{0, 1, 0}, {1, 0, 0}});
    AddLine(sheet, {{0, 0, 0}, {1, 0, 0}});
    ZI_Object* d = AddLine(sheet, {{0, 0, 0}, {0, 1, 0}});
    // The group is set after the objects are made, so the runs follow from the order in the
    // sheet's list: G1, G1, none, G2.
    ASSERT_EQ(ZI_SetObjectGroup(a, g1), ZI_OK);
    ASSERT_EQ(ZI_SetObjectGroup(b, g1), ZI_OK);
    ASSERT_EQ(ZI_SetObjectGroup(d, g2), ZI_OK);

    const Recording r = Save(sheet, 4, 1);
    ASSERT_TRUE(r.ok);
    // Each frame as its identifier and its text. 3284 names the group being left and 3285 the one
    // being entered, with "none" for objects outside a group. The last run, G2, is not closed
    // here, so six frames are expected and not eight.
    std::vector<std::pair<int, std::string>> frames;
    for (const Element& e : r.Of(CGM_ELEM_APPLDATA)) frames.emplace_back(int(e.numbers.at(0)), e.text);
    const std::vector<std::pair<int, std::string>> expected = {{3284, "none"}, {3285, "G1"}, {3284, "G1"},
                                                               {3285, "none"}, {3284, "none"}, {3285, "G2"}};
    EXPECT_EQ(frames, expected);
    // Frames precede the objects they open: two lines after the first pair, one after the second.
    std::vector<int> order;
    for (const Element& e : r.elements)
        if (e.element == CGM_ELEM_APPLDATA || e.element == CGM_ELEM_LINE) order.push_back(e.element);
    // 95 is APPLDATA and 0 is LINE. The two lines of G1 follow each other without a frame between
    // them, which shows that framing goes by run and not by object.
    EXPECT_EQ(order, (std::vector<int>{95, 95, 0, 0, 95, 95, 0, 95, 95, 0}));

    // G1's definition, with its two NGP structures complete before its empty body.
    int define = -1;
    // Takes the first group definition, which is G1's because G1 was made first. The element
    // number is tested before strings.at(0), since at() throws for an element that carries no
    // strings.
    for (size_t i = 0; i < r.elements.size(); ++i)
        if (r.elements[i].element == CGM_ELEM_BEGAPS && r.elements[i].strings.at(0) == "PM_DefineGroup" && define < 0)
            define = int(i);
    ASSERT_GE(define, 0);
    EXPECT_EQ(r.elements[define].text, "G1");
    EXPECT_LT(define, r.Find(CGM_ELEM_APPLDATA));
    // The offsets rely on the order inside the definition: its begin, an attribute holding the
    // name, the command attribute, then the begin of the first NGP structure at define + 3.
    EXPECT_EQ(r.elements[define + 1].strings, (std::vector<std::string>{"G1"}));
    EXPECT_EQ(r.elements[define + 2].text, "GroupCommand");
    EXPECT_EQ(r.elements[define + 2].strings, (std::vector<std::string>{"open G1"}));
    EXPECT_EQ(r.elements[define + 3].text, "NGP.1");
    // FindAttr starts at define, so the first NGPValue met is that of NGP.1, the number record.
    const int value = r.FindAttr("NGPValue", define);
    EXPECT_EQ(r.elements[value].numbers, (std::vector<double>{2.5}));
    EXPECT_EQ(r.elements[r.FindAttr("NGPConstraintItems", define)].numbers, (std::vector<double>{0, 10}));
    // NGP.1 begins at define + 3. Searching from define + 4 steps over that begin, so the next
    // BEGAPS is the one of NGP.2.
    const int second = r.Find(CGM_ELEM_BEGAPS, define + 4);
    EXPECT_EQ(r.elements[second].text, "NGP.2");
    EXPECT_EQ(r.elements[r.FindAttr("NGPValue", second)].strings, (std::vector<std::string>{"show details"}));
    EXPECT_EQ(r.elements[r.FindAttr("NGPActionEventType", second)].numbers, (std::vector<double>{2}));
    // A picture that ends inside a run closes it, so that the next picture starts outside.
    ZI_Object* marker = AddText(sheet, "next:type:overlay", 0, 0);
    marker->data.text.attributes.alignmentCode = 4;
    marker->data.text.position = DidPoint{};
    AddLine(sheet, {{0, 0, 0}, {1, 2, 0}});
    const Recording two = Save(sheet, 4, 0);
    ASSERT_TRUE(two.ok);
    const auto frames2 = two.Of(CGM_ELEM_APPLDATA);
    // The six frames from before plus the pair that closes G2, which leaves G2 and enters "none".
    // The line in the second picture has no group and adds no frame.
    ASSERT_EQ(frames2.size(), 8u);
    EXPECT_EQ(frames2[6].text, "G2");
    EXPECT_EQ(frames2[7].text, "none");
    EXPECT_LT(two.Find(CGM_ELEM_APPLDATA, two.Find(CGM_ELEM_LINE) + 1), two.Find(CGM_ELEM_ENDPIC));
    // The last object is the line added behind the marker. With it and the marker gone the sheet
    // is back to its first four lines, the number the version 1 save is checked for.
    ZI_DestroyObject(sheet->objects.last);
    ZI_DestroyObject(marker);
    // Version 1 keeps the objects and writes no frames.
    const Recording plain = Save(sheet, 1, 0);
    ASSERT_TRUE(plain.ok);
    EXPECT_TRUE(plain.Of(CGM_ELEM_APPLDATA).empty());
    EXPECT_EQ(plain.Of(CGM_ELEM_LINE).size(), 4u);
}

TEST_F(WriterTest, LargeNgpNumbersSwitchToFloatingReals)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    ZI_Group* group = NewGroup(sheet, "big");
    NgpRecord number{};
    ASSERT_EQ(NGP_SetName(&number, "mass"), 1);
    number.valueType = NGP_TYPE_NUMBER;
    number.valueSet = 1;
    // One million is beyond 32767, the largest whole part of a real in 16.16 fixed point. A float
    // holds it exactly, so the value read back can be compared for equality.
    number.value.number.value = 1.0e6f;
    GroupNgpEntry* entry = nullptr;
    ASSERT_EQ(ZI_AddGroupNgp(group, &number, &entry), ZI_OK);
    ASSERT_EQ(ZI_SetObjectGroup(AddLine(sheet, {{0, 0, 0}, {1, 1, 0}}), group), ZI_OK);
    for (int binary : {1, 0}) {
        const Recording r = Save(sheet, 4, binary);
        ASSERT_TRUE(r.ok);
        if (binary) {
            // The leading 0 selects floating point, and 12 + 52 makes a 64-bit real. The precision
            // is checked for the binary encoding alone, while the value must survive both.
            EXPECT_EQ(r.Of(CGM_ELEM_REALPREC).at(0).numbers, (std::vector<double>{0, 12, 52}));
        }
        EXPECT_EQ(r.elements[r.FindAttr("NGPValue")].numbers, (std::vector<double>{1.0e6}));
    }
}

TEST_F(WriterTest, MultiLineTextIsOneBlockOfItsNonEmptyLines)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    // The empty middle line must give no text element of its own, so two RESTRTEXT elements are
    // expected from three lines.
    AddText(sheet, "first\n\nthird", 1, 1);
    const Recording r = Save(sheet, 4, 1);
    ASSERT_TRUE(r.ok);
    int blocks = 0;
    for (const Element& e : r.Of(CGM_ELEM_BEGAPS)) blocks += e.strings.at(0) == "PM_TextBlock";
    EXPECT_EQ(blocks, 1);
    const auto texts = r.Of(CGM_ELEM_RESTRTEXT);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "first");
    EXPECT_EQ(texts[1].text, "third");
    // The index of the block's first attribute. The checks below count from it: the structure's
    // begin is one before it, the location attribute one after, and the justification three after.
    const int begin = r.FindAttr("TextBlockSurrounder");
    ASSERT_GE(begin, 0);
    EXPECT_EQ(r.elements[begin - 1].text, "PM_TextBlock.1");
    EXPECT_EQ(r.elements[begin + 1].text, "TextBlockLocation");
    EXPECT_EQ(r.elements[begin + 2].numbers, (std::vector<double>{1.0}));
    EXPECT_EQ(r.elements[begin + 3].text, "TextBlockJustification");
    // A missing ENDAPS would give -1, which turns into a huge unsigned number in this comparison
    // with size() and fails the check.
    EXPECT_LT(r.Find(CGM_ELEM_ENDAPS, begin), r.elements.size());
    EXPECT_GT(r.Find(CGM_ELEM_ENDAPS, r.Find(CGM_ELEM_RESTRTEXT) + 1), r.Find(CGM_ELEM_RESTRTEXT));
}

TEST_F(WriterTest, CalloutsHoldTextThenLeaderAndAreNumberedInFileOrder)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    DidPoint leader[2] = {{0, 0, 0}, {2, 2, 0}};
    // Adds a callout with a leader of two points and its text at the leader's end. The name goes
    // in as secondText; null leaves it to the writer to make one up.
    auto addCallout = [&](const char* name) {
        CalloutData c{};
        c.kind = 0;
        c.count = 2;
        c.points = leader;
        c.string = const_cast<char*>("Note");
        c.textPosition = DidPoint{2, 2, 0};
        c.secondText = const_cast<char*>(name);
        c.text = sheet->textAttributes;
        c.line.lineType = 1;
        c.callout = CalloutAttributes{2, 0.5f, 1};
        ZI_Object* o = nullptr;
        EXPECT_EQ(ZI_CreateCallout(sheet, &c, &o), ZI_OK);
    };
    addCallout(nullptr);
    addCallout("C7");
    addCallout(nullptr);
    const Recording r = Save(sheet, 4, 0);
    ASSERT_TRUE(r.ok);
    std::vector<std::string> names;
    for (const Element& e : r.Of(CGM_ELEM_BEGAPS))
        if (e.strings.at(0) == "Callout") names.push_back(e.text);
    // The counter moves for unnamed callouts alone. C7 keeps its own name and uses up no number,
    // so the third callout becomes Callout.2 and not Callout.3.
    EXPECT_EQ(names, (std::vector<std::string>{"Callout.1", "C7", "Callout.2"}));
    const int first = r.FindAttr("CalloutArrowType");
    EXPECT_EQ(r.elements[first].numbers, (std::vector<double>{2}));
    EXPECT_EQ(r.elements[first + 1].text, "CalloutBubbleType");
    EXPECT_EQ(r.elements[first + 2].text, "CalloutArrowSize");
    // The searches start at the first callout's attribute or body, so they find that callout's
    // parts and not those of a later one. Text before leader is the order the reloaded structure
    // depends on being told apart by.
    const int body = r.Find(CGM_ELEM_BEGAPSBODY, first);
    const int text = r.Find(CGM_ELEM_RESTRTEXT, body);
    const int line = r.Find(CGM_ELEM_LINE, body);
    const int end = r.Find(CGM_ELEM_ENDAPS, body);
    EXPECT_LT(body, text);
    EXPECT_LT(text, line);
    EXPECT_LT(line, end);
    EXPECT_EQ(r.elements[text].text, "Note");
}

TEST_F(WriterTest, HotspotHoldsItsAttributesLinksAndMembers)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_HOTSPOT);
    ZI_Object* hotspot = AddHotspot(sheet, "H1");
    for (const char* name : {"L1", "L2"}) {
        LinkInfo info{const_cast<char*>(name), const_cast<char*>("goto page 2")};
        ZI_Link* link = ZI_NewLink(&info);
        ASSERT_NE(link, nullptr);
        ASSERT_EQ(ZI_AddLink(hotspot, link), ZI_OK);
    }
    AddLine(hotspot, {{0, 0, 0}, {3, 3, 0}});
    const Recording r = Save(sheet, 4, 1);
    ASSERT_TRUE(r.ok);
    int at = -1;
    // The loop has no early exit, but the sheet has one hotspot, so at ends up on its begin.
    for (size_t i = 0; i < r.elements.size(); ++i)
        if (r.elements[i].element == CGM_ELEM_BEGAPS && r.elements[i].strings.at(0) == "Hotspot") at = int(i);
    ASSERT_GE(at, 0);
    EXPECT_EQ(r.elements[at].text, "H1");
    std::vector<std::string> attributes;
    // Collects attributes until another element comes. The six expected ones fill at + 1 to at +
    // 6, which is why the links are looked for from at + 7.
    for (int i = at + 1; r.elements[i].element == CGM_ELEM_APSATTR; ++i) attributes.push_back(r.elements[i].text);
    EXPECT_EQ(attributes, (std::vector<std::string>{"Description", "ButtonTitle", "HotspotColor", "DisplayMode",
                                                    "IsActive", "ButtonXY"}));
    EXPECT_EQ(r.elements[at + 3].strings, (std::vector<std::string>{"native"}));
    std::vector<int> rest;
    for (size_t i = at + 7; i < r.elements.size() && r.elements[i].element != CGM_ELEM_ENDPIC; ++i)
        rest.push_back(r.elements[i].element);
    // Both links are complete structures with one attribute and an empty body. They stand before
    // the hotspot's own BEGAPSBODY, the ninth entry, because what follows that element is its
    // content.
    const std::vector<int> links = {CGM_ELEM_BEGAPS, CGM_ELEM_APSATTR, CGM_ELEM_BEGAPSBODY, CGM_ELEM_ENDAPS,
                                    CGM_ELEM_BEGAPS, CGM_ELEM_APSATTR, CGM_ELEM_BEGAPSBODY, CGM_ELEM_ENDAPS,
                                    CGM_ELEM_BEGAPSBODY};
    // The two extra elements are the least that can follow: the member's line and the hotspot's
    // closing ENDAPS. Without this check the iterator range below could run past the end.
    ASSERT_GE(rest.size(), links.size() + 2);
    EXPECT_EQ(std::vector<int>(rest.begin(), rest.begin() + links.size()), links);
    EXPECT_EQ(r.elements[at + 7].text, "L1");
    EXPECT_EQ(r.elements[at + 8].strings, (std::vector<std::string>{"goto page 2"}));
    EXPECT_EQ(rest.back(), CGM_ELEM_ENDAPS);
    EXPECT_EQ(CountOf(rest, CGM_ELEM_LINE), 1);
}

TEST_F(WriterTest, PolygonsWithoutRadiusAndSymbolsWriteNothing)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    ToolkitState* state = ZI_GetState();
    // The radius of 2 gives a pentagon that must be written. The radius of 0 gives one without any
    // area that must be passed over without failing the save.
    for (float radius : {2.0f, 0.0f}) {
        PolygonData p{};
        p.centre = DidPoint{1, 1, 0};
        p.radius = radius;
        p.sides = 5;
        p.rotation = 0.25f;
        p.fill.interiorStyle = 2;
        p.fill.fillColor = Colour(sheet, "blue");
        ASSERT_EQ(ZI_AllocPolygonPoints(&p), ZI_OK);
        ZI_Object* o = nullptr;
        ASSERT_EQ(ZI_CreateObject(&o, 1, state->objectTable, state->objectPool, sheet, ZI_TYPE_POLYGON,
                                  sheet->objects.last, nullptr, &p, 1, 1),
                  ZI_OK);
        // The points of p are given back here, long before the save. The object must therefore
        // hold points of its own by now.
        DID_FreePolygonPoints(&p, 0x20);
    }
    SymbolInstanceData symbol{};
    symbol.name = const_cast<char*>("valve");
    ZI_Object* o = nullptr;
    ASSERT_EQ(ZI_CreateObject(&o, 1, state->objectTable, state->objectPool, sheet, ZI_TYPE_SYMBOL_INSTANCE,
                              sheet->objects.last, nullptr, &symbol, 1, 1),
              ZI_OK);
    const Recording r = Save(sheet, 4, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Of(CGM_ELEM_POLYGON).size(), 1u);
    // Ten numbers are five x and y pairs. A sixth pair would be the first vertex repeated, which a
    // POLYGON does not need because it closes itself.
    EXPECT_EQ(r.Of(CGM_ELEM_POLYGON).at(0).numbers.size(), 10u);  // five vertices, no closing copy
    std::vector<std::string> polygons;
    for (const Element& e : r.Of(CGM_ELEM_BEGAPS))
        if (e.strings.at(0) == "Polygon") polygons.push_back(e.text);
    EXPECT_EQ(polygons, (std::vector<std::string>{"Polygon.1"}));
    EXPECT_EQ(r.elements[r.FindAttr("PolygonNumSides")].numbers, (std::vector<double>{5}));
    EXPECT_NEAR(r.elements[r.FindAttr("PolygonRotation")].numbers.at(0), 0.25, 1e-4);
}

// A regular polygon far smaller than the drawing keeps a radius of at least one VDC unit: a
// radius rounded to 0 would make the reader refuse the polygon and stop the reload.
TEST_F(WriterTest, ATinyRegularPolygonKeepsARadius)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    ToolkitState* state = ZI_GetState();
    // This line sets the scale. With 1000000 on VDC 16350, the polygon's radius of 2 comes to
    // about 0.03 VDC units, which would round to 0.
    ASSERT_NE(AddLine(sheet, {{0, 0, 0}, {1000000, 1000000, 0}}), nullptr);
    PolygonData p{};
    p.centre = DidPoint{10, 10, 0};
    p.radius = 2.0f;
    p.sides = 6;
    p.fill.interiorStyle = 2;
    p.fill.fillColor = Colour(sheet, "blue");
    ASSERT_EQ(ZI_AllocPolygonPoints(&p), ZI_OK);
    ZI_Object* o = nullptr;
    ASSERT_EQ(ZI_CreateObject(&o, 1, state->objectTable, state->objectPool, sheet, ZI_TYPE_POLYGON,
                              sheet->objects.last, nullptr, &p, 1, 1),
              ZI_OK);
    DID_FreePolygonPoints(&p, 0x20);
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary);
        const Recording r = Save(sheet, 4, binary);
        ASSERT_TRUE(r.ok);
        const int radius = r.FindAttr("PolygonRadius");
        // Checked before the index is used: FindAttr tells a missing attribute by a negative
        // number, which the cast to size_t would turn into a huge one.
        ASSERT_GE(radius, 0);
        EXPECT_GE(std::fabs(r.elements[size_t(radius)].numbers.at(0)), 1.0);
        ZI_Sheet* again = NewSheet(ZI_SHEET_OVERLAY);
        int32_t layer = 0;
        uint8_t flag = 0;
        // Reloads the file that Save has just written. Its name is made of the version and the
        // encoding, so it must change along with the arguments of Save above.
        EXPECT_EQ(ZI_LoadCgm(folder.File(binary ? "save4.cgm" : "save4.txt").c_str(), again, nullptr, nullptr, &layer,
                             &flag),
                  ZI_OK);
        int polygons = 0;
        for (const ZI_Object* object = again->objects.first; object; object = object->next)
            if (object->type == ZI_TYPE_POLYGON) ++polygons;
        EXPECT_EQ(polygons, 1);
    }
}

// A line or an area without points (a broken file's LINE of no points loads as one) is left out
// of both encodings: the clear-text "LINE;" is not one the reader takes, so writing it made the
// saved drawing unloadable.
TEST_F(WriterTest, LinesAndAreasWithoutPointsWriteNothing)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    // The four empty objects differ in kind and interior style, so that the plain line, the
    // separate segments, the filled area and the polygon set are all tried. The counts below look
    // for the element of each.
    ASSERT_NE(AddLine(sheet, {}), nullptr);
    ASSERT_NE(AddLine(sheet, {}, 1), nullptr);
    ASSERT_NE(AddLine(sheet, {}, 0, 1), nullptr);
    ASSERT_NE(AddLine(sheet, {}, 3, 1), nullptr);
    // One real line keeps the drawing from being empty and shows that the objects before it were
    // skipped without ending the save.
    ASSERT_NE(AddLine(sheet, {{0, 0, 0}, {10, 10, 0}}), nullptr);
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary);
        const Recording r = Save(sheet, 4, binary);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.Of(CGM_ELEM_LINE).size(), 1u);
        EXPECT_EQ(r.Of(CGM_ELEM_DISJTLINE).size(), 0u);
        EXPECT_EQ(r.Of(CGM_ELEM_POLYGON).size(), 0u);
        EXPECT_EQ(r.Of(CGM_ELEM_POLYGONSET).size(), 0u);
        ZI_Sheet* again = NewSheet(ZI_SHEET_OVERLAY);
        int32_t layer = 0;
        uint8_t flag = 0;
        EXPECT_EQ(ZI_LoadCgm(folder.File(binary ? "save4.cgm" : "save4.txt").c_str(), again, nullptr, nullptr, &layer, &flag), ZI_OK);
        EXPECT_EQ(again->objects.count, 1);
    }
}

TEST_F(WriterTest, FarPointsWidenTheVdcIntegers)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    ZI_Object* far = AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    // The point is moved directly in the record, as if the sheet had never been told. The writer
    // has to look at the points themselves to choose its integer size.
    far->data.polyline.points[1] = DidPoint{1000, -1000, 0};
    sheet->extent = DidRect{-1, -1, 1, 1};  // an extent that missed the far point
    for (int binary : {1, 0}) {
        const Recording r = Save(sheet, 4, binary);
        ASSERT_TRUE(r.ok);
        if (binary) {
            // At 16350 VDC units to one drawing unit, 1000 becomes 16350000. That is above
            // 8388607, the largest signed 24-bit integer, so 32 bits are needed.
            EXPECT_EQ(r.Of(CGM_ELEM_VDCINTEGERPREC).at(0).numbers.at(0), 32);
        }
        EXPECT_EQ(r.Of(CGM_ELEM_LINE).at(1).numbers, (std::vector<double>{0, 0, 16350000, -16350000}));
    }
}

TEST_F(WriterTest, PatternsArcsAndMarkersGetTheirAttributes)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    PatternEntry* zip = nullptr;
    ASSERT_TRUE(DID_FindPatternByName(ZI_GetDefaultSheet()->patternTable, "Zip 75", &zip));
    // The image is taken while zip still points at the default sheet's entry. The next call gets
    // the address of zip and can make it point at the entry in this sheet's table, the one both
    // areas then use.
    const PatternImage image{zip->width, zip->height, zip->image};
    ASSERT_EQ(ZI_FindOrAddPattern(sheet->patternTable, &zip, "Zip 75", &image), ZI_OK);
    for (int i = 0; i < 2; ++i) {
        ZI_Object* area = AddLine(sheet, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 2, 3);
        area->data.polyline.fill.pattern = zip;
        area->data.polyline.fill.fillColor = Colour(sheet, "black");
        area->data.polyline.fill.heightVectorY = 1;
        area->data.polyline.fill.widthVectorX = 1;
    }
    ArcData arc{};
    arc.geometry.centre = DidPoint{1, 1, 0};
    arc.geometry.firstRadius = arc.geometry.secondRadius = 1;
    // Equal start and end points mean the whole curve, and equal radii make it round, so the arc
    // is written as a CIRCLE.
    arc.geometry.start = arc.geometry.end = DidPoint{2, 1, 0};
    arc.fill.interiorStyle = 2;
    arc.fill.fillColor = Colour(sheet, "green");
    arc.line.lineColor = Colour(sheet, "black");
    ZI_Object* o = nullptr;
    ASSERT_EQ(ZI_CreateArc(sheet, &arc, &o), ZI_OK);
    static DidPoint points[2] = {{0, 0, 0}, {3, 3, 0}};
    // The marker record and its points come from DID_Alloc and the test does not free them. The
    // create call below passes 0 where the polygons pass 1, and the object takes over these blocks
    // instead of a copy.
    auto* markers = static_cast<PolymarkerData*>(DID_Alloc(sizeof(PolymarkerData), __FILE__, __LINE__));
    markers->count = 2;
    markers->points = static_cast<DidPoint*>(DID_Alloc(sizeof points, __FILE__, __LINE__));
    std::memcpy(markers->points, points, sizeof points);
    markers->marker = MarkerAttributes{3, 0.5f, Colour(sheet, "red"), 0};
    ToolkitState* state = ZI_GetState();
    ASSERT_EQ(ZI_CreateObject(&o, 1, state->objectTable, state->objectPool, sheet, ZI_TYPE_POLYMARKER,
                              sheet->objects.last, nullptr, markers, 0, 1),
              ZI_OK);
    for (int binary : {1, 0}) {
        const Recording r = Save(sheet, 1, binary);
        ASSERT_TRUE(r.ok);
        // One pattern, defined once, selected once, for both areas.
        EXPECT_EQ(r.Of(CGM_ELEM_PATTABLE).size(), 1u);
        EXPECT_EQ(r.Of(CGM_ELEM_PATINDEX).size(), 1u);
        EXPECT_EQ(r.Of(CGM_ELEM_PATINDEX).at(0).numbers.at(0), 1);
        // Both areas have the same height and width vectors, so the pattern size is written once,
        // like the pattern index.
        EXPECT_EQ(r.Of(CGM_ELEM_PATSIZE).size(), 1u);
        EXPECT_EQ(r.Of(CGM_ELEM_POLYGON).size(), 2u);
        EXPECT_EQ(r.Of(CGM_ELEM_CIRCLE).size(), 1u);
        EXPECT_EQ(r.Of(CGM_ELEM_MARKER).size(), 1u);
        EXPECT_EQ(r.Of(CGM_ELEM_MARKERTYPE).at(0).numbers.at(0), 3);
        EXPECT_LT(r.Find(CGM_ELEM_MARKERCOLR), r.Find(CGM_ELEM_MARKER));
    }
}

TEST_F(WriterTest, BrokenRecordsFailTheSaveOrWriteNothing)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    const CgmSaveOptions options{0, 4, 1};
    const std::string path = folder.File("broken.cgm");
    // Leaves a good file at the path, so that the later saves have something to replace or to
    // keep.
    ASSERT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0), 0);
    // A text without a string is passed over.
    ZI_Object* text = AddText(sheet, "gone", 1, 1);
    DID_Free(text->data.text.string, __FILE__, __LINE__);
    // Cleared after the string is freed, so that neither the writer nor the later destruction of
    // the object meets the freed block.
    text->data.text.string = nullptr;
    EXPECT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0), 0);
    EXPECT_TRUE(Read(path).Of(CGM_ELEM_RESTRTEXT).empty());
    // A polyline that claims points it does not hold fails the save and keeps the file.
    ZI_Object* line = AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    DidPoint* points = line->data.polyline.points;
    line->data.polyline.points = nullptr;
    EXPECT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), nullptr, 0, &options, nullptr, 0), 1);
    // The object gets its points back, so that it is whole again when the sheet is torn down.
    line->data.polyline.points = points;
    EXPECT_TRUE(Read(path).ok);
}

TEST_F(WriterTest, ObjectArraysAreWrittenInArrayOrderAndBadRecordsFail)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    ZI_Object* a = AddLine(sheet, {{0, 0, 0}, {1, 1, 0}});
    ZI_Object* b = AddLine(sheet, {{0, 0, 0}, {2, 2, 0}});
    const CgmSaveOptions options{0, 1, 1};
    const std::string path = folder.File("some.cgm");
    // The reverse of the sheet's own order, so a writer that walked the sheet's list would be
    // found out.
    ZI_Object* order[2] = {b, a};
    ASSERT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), order, 2, &options, nullptr, 0), 0);
    const Recording r = Read(path);
    ASSERT_TRUE(r.ok);
    const auto lines = r.Of(CGM_ELEM_LINE);
    ASSERT_EQ(lines.size(), 2u);
    // The larger line ends at 2, which lands on 16350; the smaller ends at 1 and gets half, 8175.
    // The third number is the x of the end point, so the two values tell which line came first.
    EXPECT_EQ(lines[0].numbers.at(2), 16350);
    EXPECT_EQ(lines[1].numbers.at(2), 8175);
    // The sheet has no groups, so the expression gives the window: a valid record, but not a
    // drawing object. The writer must refuse it and answer 1.
    ZI_Object* bad[1] = {reinterpret_cast<ZI_Object*>(sheet->groups.first ? nullptr : window)};
    EXPECT_EQ(CGMOUT_WriteSheet(sheet, path.c_str(), bad, 1, &options, nullptr, 0), 1);
    EXPECT_TRUE(Read(path).ok);  // the earlier file is still whole
}

}  // namespace
}  // namespace cgmouttest
