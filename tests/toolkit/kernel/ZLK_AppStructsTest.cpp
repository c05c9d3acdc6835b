// Application structures read back into toolkit objects: a generated file with every structure
// the system writes (both encodings), and hostile variants of it, each one change that must stop
// the load cleanly or be passed over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "ZLK_TestSupport.h"
#include "did/draw/DID_ColorTable.h"
#include "toolkit/kernel/ZLK_Handlers.h"
#include "toolkit/ngp/NGP_Value.h"

using namespace zlk_test;

namespace {

// One change to the generated file.
enum Change {
    kNone,
    kMissingHotspotColour,   // "HotspotColor" names a colour the table lacks
    kButtonLocTwelve,        // "ButtonLoc" 12 reads as 0
    kIsActiveReal,           // "IsActive" as a real is passed over
    kUnknownStructure,       // a structure type nobody knows, with attributes
    kLinkOutsideHotspot,     // "Link" at sheet level: passed over, stack stays balanced
    kNgpOutsideGroup,        // "NGP" at sheet level: passed over
    kMalformedNamedColour,   // "PM_NamedColor" without its numbers: passed over
    kLongNamedColour,        // a 200-character named colour: passed over
    kEmptyCallout,           // a callout with neither leader nor text: stops at its END
    kGroupWithoutName,       // stops at its END
    kDuplicateGroup,         // a second group of the same name: stops at its END
    kBadHotspotAttribute,    // "Description" as an integer: stops
    kAttributeOnSheet,       // an attribute outside any structure: stops with a message
    kTextInTextBlock,        // a TEXT element inside a text block: stops
    kSheetTypeOther,         // "SheetType" "Overlay" leaves the type alone
    kBadNgpType,             // an NGP of value type 9 with a value: stops
    kNgpTypeFlip,            // the value type changes after a text value: no crash, no leak
    kBadNgpTypeAlone,        // an NGP of value type 9 and nothing after it: stops at its END, no leak
    kHotspotStress,          // no change: the base of the damaged copies
};

// Writes the drawing with one change; every structure the sheet writer produces is there.
int Fixture(Change change)
{
    auto line = [](int x) { return Line({P(x, 0), P(x + 10, 10)}); };
    if (Begin() || Picture("Plan:type:base")) return 1;
    // Colour names.
    if (Aps("PM_ColorTable", "PM_ColorTable") || AttrText("PM_NamedColor", "white 255 255 255") ||
        AttrText("PM_NamedColor", "dark sea green 143 188 143") ||
        (change == kMalformedNamedColour && AttrText("PM_NamedColor", "broken")) ||
        (change == kLongNamedColour && AttrText("PM_NamedColor", (std::string(200, 'x') + " 1 2 3").c_str())) ||
        ApsBody() || EndAps())
        return 1;
    if (Aps("SheetData", "SheetData") || AttrText("SheetName", "ignored") ||
        AttrText("SheetType", change == kSheetTypeOther ? "Overlay" : "Redline") ||
        AttrText("SheetCreator", "Ann") || AttrText("SheetDate", "2026-12-26") || ApsBody() || EndAps())
        return 1;
    // A group with two NGP records.
    if (Aps("Valves", "PM_DefineGroup") || (change != kGroupWithoutName && AttrText("GroupName", "Valves")) ||
        AttrText("GroupCommand", "show valves") || Aps("NGP.1", "NGP") || AttrText("NGPName", "Pressure") ||
        AttrInt("NGPTemplateType", 2) || AttrInt("NGPValueIndicator", 1) || AttrReal("NGPValue", 2.5) ||
        AttrInt("NGPConstraintType", 1) || AttrInt("NGPNumConstraintItems", 2) || [] {
            double v[2] = {0.0, 10.0};
            CgmSdrNode node{12, 2, CGM_SDR_REALS, v};
            const CgmApsAttrParams a{"NGPConstraintItems", &node};
            return CGMW_ApsAttr(&a);
        }() ||
        ApsBody() || EndAps() || Aps("NGP.2", "NGP") || AttrText("NGPName", "Open") || AttrInt("NGPTemplateType", 4) ||
        AttrText("NGPValue", "toggle") || AttrInt("NGPActionEventType", 2) || ApsBody() || EndAps())
        return 1;
    if (change == kBadNgpType && (Aps("NGP.3", "NGP") || AttrInt("NGPTemplateType", 9) || AttrInt("NGPValue", 1) ||
                                  ApsBody() || EndAps()))
        return 1;
    if (change == kBadNgpTypeAlone &&
        (Aps("NGP.3", "NGP") || AttrText("NGPName", "Odd") || AttrInt("NGPTemplateType", 9) || ApsBody() || EndAps()))
        return 1;
    if (change == kNgpTypeFlip && (Aps("NGP.3", "NGP") || AttrText("NGPName", "Flip") || AttrInt("NGPTemplateType", 0) ||
                                   AttrText("NGPValue", "text") || AttrInt("NGPTemplateType", 1) ||
                                   AttrInt("NGPValue", 7) || ApsBody() || EndAps()))
        return 1;
    if (ApsBody() || EndAps()) return 1;
    if (change == kDuplicateGroup &&
        (Aps("Valves", "PM_DefineGroup") || AttrText("GroupName", "Valves") || ApsBody() || EndAps()))
        return 1;
    if (change == kNgpOutsideGroup && (Aps("NGP.9", "NGP") || AttrText("NGPName", "x") || ApsBody() || EndAps()))
        return 1;
    if (change == kAttributeOnSheet && AttrText("Description", "stray")) return 1;
    // Members of the group.
    if (ApplData(CGM_ELEM_APPLDATA, 3284, "none") || ApplData(CGM_ELEM_APPLDATA, 3285, "Valves") || line(0) ||
        ApplData(CGM_ELEM_APPLDATA, 3284, "Valves") || ApplData(CGM_ELEM_APPLDATA, 3285, "none"))
        return 1;
    // A hotspot with two links and one member.
    if (Aps("Pump 1", "Hotspot") || AttrText("Description", "the pump") || AttrText("ButtonTitle", "Pump") ||
        AttrText("HotspotColor", change == kMissingHotspotColour ? "mauve" : "dark sea green") ||
        AttrInt("DisplayMode", 1) || AttrInt("IsActive", 1) || AttrVdc("ButtonXY", {100, 200}) ||
        (change == kButtonLocTwelve && AttrInt("ButtonLoc", 12)) || (change == kIsActiveReal && AttrReal("IsActive", 0.0)) ||
        (change == kBadHotspotAttribute && AttrInt("Description", 3)) || Aps("L1", "Link") ||
        AttrText("Actions", "openurl a.cgm") || ApsBody() || EndAps() || Aps("L2", "Link") || ApsBody() || EndAps() ||
        ApsBody() || line(20) || EndAps())
        return 1;
    if (change == kLinkOutsideHotspot &&
        (Aps("L9", "Link") || AttrText("Actions", "nothing") || ApsBody() || EndAps()))
        return 1;
    if (change == kUnknownStructure &&
        (Aps("x", "Gizmo") || AttrText("Whatever", "1") || AttrInt("Other", 2) || ApsBody() || EndAps()))
        return 1;
    // A two-line text block.
    if (Aps("PM_TextBlock.1", "PM_TextBlock") || AttrVdc("TextBlockSurrounder", {0, 0, 50, 20}) ||
        AttrVdc("TextBlockLocation", {5, 15}) || AttrReal("TextBlockInterlineSpacing", 1.0) ||
        AttrInt("TextBlockJustification", 4) || ApsBody() || RestrText(5, 15, "first") ||
        // Only RESTRICTED TEXT belongs in a text block; a polyline stops the load there.
        (change == kTextInTextBlock && Line({P(0, 0), P(1, 1)})) ||
        RestrText(5, 10, "second") || EndAps())
        return 1;
    // A callout whose text comes from a nested text block, then its leader.
    if (Aps("Callout.1", "Callout") || AttrInt("CalloutArrowType", 2) || AttrInt("CalloutBubbleType", 1) ||
        AttrVdc("CalloutArrowSize", {3}) || ApsBody() || Aps("PM_TextBlock.2", "PM_TextBlock") ||
        AttrInt("TextBlockJustification", 8) || ApsBody() || RestrText(60, 60, "note") || EndAps() ||
        Line({P(40, 40), P(60, 60)}) || Line({P(1, 1), P(2, 2)}) || EndAps())
        return 1;
    if (change == kEmptyCallout && (Aps("Callout.2", "Callout") || ApsBody() || EndAps())) return 1;
    // A regular polygon.
    if (Aps("Polygon.1", "Polygon") || AttrVdc("PolygonCenterPoint", {100, 100}) || AttrReal("PolygonRotation", 0.0) ||
        AttrVdc("PolygonRadius", {20}) || AttrVdc("PolygonFilletRadius", {0}) || AttrInt("PolygonNumSides", 6) ||
        ApsBody() || Line({P(120, 100), P(110, 117), P(90, 117), P(80, 100), P(90, 83), P(110, 83)}, CGM_ELEM_POLYGON) ||
        EndAps())
        return 1;
    return line(200) || EndPicture() || End();
}

struct Outcome {
    Change change;
    int answer;               // the load's answer
    const char* out;          // exact standard output
    const char* err;          // exact standard error
};

const Outcome kOutcomes[] = {
    {kNone, 0, "", ""},
    {kMissingHotspotColour, 0, "",
     "[_ZLK_HandleHotspotAttr] Hotspot color \"mauve\" doesn't exist in color table exist, using native.\n"},
    {kButtonLocTwelve, 0, "", ""},
    {kIsActiveReal, 0, "", ""},
    {kUnknownStructure, 0, "", ""},
    {kLinkOutsideHotspot, 0, "", ""},
    {kNgpOutsideGroup, 0, "", ""},
    {kMalformedNamedColour, 0, "", ""},
    {kLongNamedColour, 0, "", ""},
    {kEmptyCallout, 1, "", ""},
    {kGroupWithoutName, 1, "", ""},
    {kDuplicateGroup, 1, "", ""},
    {kBadHotspotAttribute, 1, "", ""},
    {kAttributeOnSheet, 1, "[ZLK_StructureAttribute] Illegal object class\n", ""},
    {kTextInTextBlock, 1, "", ""},
    {kSheetTypeOther, 0, "", ""},
    {kBadNgpType, 1, "", ""},
    {kNgpTypeFlip, 0, "", ""},
    {kBadNgpTypeAlone, 1, "", ""},
};

class AppStructs : public Kernel, public ::testing::WithParamInterface<std::tuple<Outcome, int>> {};

TEST_P(AppStructs, LoadsOrStopsCleanly)
{
    const Outcome& o = std::get<0>(GetParam());
    const int encoding = std::get<1>(GetParam());
    const std::string path = Write("aps.cgm", encoding, [&] { return Fixture(o.change); });
    ASSERT_FALSE(path.empty());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int answer = Load(path);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, o.answer);
    EXPECT_EQ(out, o.out);
    EXPECT_EQ(err, o.err);
    if (o.answer != 0) return;

    // Sheet data and named colours.
    EXPECT_EQ(sheet_->properties.sheetType, o.change == kSheetTypeOther ? ZI_SHEET_OVERLAY : ZI_SHEET_REDLINE);
    EXPECT_STREQ(sheet_->properties.creator, "Ann");
    EXPECT_STREQ(sheet_->properties.date, "2026-12-26");
    ColorEntry* green = nullptr;
    ASSERT_TRUE(DID_FindColorByName(sheet_->colorTable, "dark sea green", &green));
    EXPECT_TRUE(DID_CompareColorRGB(green, 143, 188, 143));
    ColorEntry* broken = nullptr;
    EXPECT_FALSE(DID_FindColorByName(sheet_->colorTable, "broken", &broken));

    // The group with its NGP records and its member.
    ASSERT_EQ(sheet_->groups.count, 1);
    ZI_Group* group = sheet_->groups.first;
    EXPECT_STREQ(group->info.name, "Valves");
    EXPECT_STREQ(group->info.command, "show valves");
    ASSERT_EQ(group->ngps.count, o.change == kNgpTypeFlip ? 3 : 2);
    const NgpRecord* pressure = group->ngps.first->record;
    EXPECT_STREQ(pressure->name, "Pressure");
    EXPECT_EQ(pressure->valueType, 2);
    EXPECT_EQ(pressure->valueSet, 1);
    EXPECT_FLOAT_EQ(pressure->value.number.value, 2.5f);
    EXPECT_EQ(pressure->value.number.constraint, 1);
    ASSERT_EQ(pressure->value.number.itemCount, 2);
    EXPECT_FLOAT_EQ(pressure->value.number.items[1], 10.0f);
    const NgpRecord* open = group->ngps.first->next->record;
    EXPECT_EQ(open->valueType, 4);
    EXPECT_STREQ(open->value.action.text, "toggle");
    EXPECT_EQ(open->value.action.eventIndex, 2);
    if (o.change == kNgpTypeFlip) {
        EXPECT_EQ(group->ngps.last->record->value.integer.value, 7);
    }

    // Objects in file order: group member, hotspot, text block, callout, polygon, last line.
    std::vector<int32_t> types;
    for (ZI_Object* x = sheet_->objects.first; x; x = x->next) types.push_back(x->type);
    EXPECT_EQ(types, (std::vector<int32_t>{ZI_TYPE_POLYLINE, ZI_TYPE_HOTSPOT, ZI_TYPE_TEXT, ZI_TYPE_CALLOUT,
                                           ZI_TYPE_POLYGON, ZI_TYPE_POLYLINE}));
    EXPECT_EQ(sheet_->objects.first->data.polyline.group, group->word);
    EXPECT_EQ(sheet_->objects.last->data.polyline.group, 0);

    ZI_Object* hotspot = sheet_->objects.first->next;
    const HotspotInfo& info = hotspot->data.hotspot.info;
    EXPECT_STREQ(info.name, "Pump 1");
    EXPECT_STREQ(info.description, "the pump");
    EXPECT_STREQ(info.buttonTitle, "Pump");
    EXPECT_STREQ(info.colorName, o.change == kMissingHotspotColour ? "native" : "dark sea green");
    EXPECT_EQ(info.displayMode, 1);
    EXPECT_EQ(info.active, 1);
    EXPECT_FLOAT_EQ(info.buttonX, 100.0f);
    EXPECT_FLOAT_EQ(info.buttonY, 200.0f);
    EXPECT_EQ(info.word, 0);
    ASSERT_EQ(hotspot->data.hotspot.links.count, 2);
    EXPECT_STREQ(hotspot->data.hotspot.links.first->info.name, "L1");
    EXPECT_STREQ(hotspot->data.hotspot.links.first->info.actions, "openurl a.cgm");
    EXPECT_EQ(hotspot->data.hotspot.members.count, 1);
    EXPECT_EQ(sheet_->hotspots.count, 1);

    const TextData& block = sheet_->objects.first->next->next->data.text;
    EXPECT_STREQ(block.string, "first\nsecond");

    const CalloutData* callout = sheet_->objects.last->previous->previous->data.callout;
    ASSERT_NE(callout, nullptr);
    EXPECT_STREQ(callout->string, "note");
    EXPECT_STREQ(callout->secondText, "Callout.1");
    EXPECT_EQ(callout->count, 2);  // the first leader only
    EXPECT_EQ(callout->callout.arrowType, 2);
    EXPECT_EQ(callout->callout.bubbleType, 1);
    EXPECT_FLOAT_EQ(callout->callout.arrowSize, 3.0f);
    // The block's restricted text brings its own finished bundle, whose code replaces the
    // justification; a code other than 6 to 8 gives the callout 1.
    EXPECT_EQ(callout->text.alignmentCode, 1);

    const PolygonData& polygon = sheet_->objects.last->previous->data.polygon;
    EXPECT_EQ(polygon.sides, 6);
    EXPECT_FLOAT_EQ(polygon.radius, 20.0f);
    EXPECT_FLOAT_EQ(polygon.centre.x, 100.0f);
    EXPECT_NE(polygon.vertices, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Changes, AppStructs,
                         ::testing::Combine(::testing::ValuesIn(kOutcomes), ::testing::Values(B, T)),
                         [](const auto& instance) {
                             return "Change" + std::to_string(int(std::get<0>(instance.param).change)) +
                                    (std::get<1>(instance.param) == B ? "Binary" : "ClearText");
                         });

using TextBlockTest = Kernel;

TEST_F(TextBlockTest, JustificationAsTextAndUserDataCallback)
{
    struct Seen {
        std::vector<std::string> texts;
    };
    static Seen seen;
    seen.texts.clear();
    const std::string path = Drawing("tb.cgm", T, [] {
        return Aps("PM_TextBlock.1", "PM_TextBlock") || AttrText("TextBlockJustification", "5") || ApsBody() ||
               RestrText(1, 1, "a") || EndAps() || Aps("PM_TextBlock.2", "PM_TextBlock") ||
               AttrText("TextBlockJustification", "x") || AttrText("TextBlockLocation", "1.5 2.5") || ApsBody() ||
               RestrText(1, 1, "b") || EndAps() || Aps("u1", "UserData") || AttrInt("Count", 3) || ApsBody() ||
               EndAps();
    });
    auto callback = [](void*, const char* text, const ZLK_UserDataRecord* record) -> int {
        seen.texts.push_back(text);
        if (record && record->kind == 0) seen.texts.push_back(std::to_string(static_cast<const int32_t*>(record->values)[0]));
        return 1;
    };
    ASSERT_EQ(ZLK_LoadFile(sheet_, path.c_str(), nullptr, callback), 0);
    ASSERT_EQ(sheet_->objects.count, 2);
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"PM_BEGIN_STRUCTURE", "Count", "3", "PM_END_STRUCTURE"}));
}

} // namespace

namespace {

using Robustness = Kernel;

const int kRounds = std::getenv("ZLK_ROUNDS") ? std::atoi(std::getenv("ZLK_ROUNDS")) : 160;

// Damaged copies of the generated file (single bytes changed, tails cut off) load to their end
// or stop cleanly; the sanitizer build checks that nothing is read out of bounds or leaked.
TEST_F(Robustness, DamagedFilesLoadOrStopCleanly)
{
    struct Source {
        std::string path;
        bool binary;
    };
    std::vector<Source> sources = {
        {Write("base_b.cgm", B, [] { return Fixture(kHotspotStress); }), true},
        {Write("base_t.cgm", T, [] { return Fixture(kHotspotStress); }), false},
        {std::string(KARVELIN_TEST_DATA) + "/cgm/gp_plot_binary.cgm", true},
        {std::string(KARVELIN_TEST_DATA) + "/cgm/pu_fill_clear_text.cgm", false},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.path);
        std::string bytes;
        {
            std::ifstream in(source.path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_GT(bytes.size(), 100u);
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFFFF;
        };
        const std::string damaged = File("damaged.cgm");
        for (int round = 0; round < kRounds; ++round) {
            std::string copy = bytes;
            if (round % 4 == 3) {
                copy.resize(next() % copy.size());
            } else {
                const size_t at = next() % copy.size();
                copy[at] = source.binary ? static_cast<char>(next() & 0xFF) : "0123456789 ;'(),.-AZ"[next() % 20];
            }
            std::ofstream(damaged, std::ios::binary | std::ios::trunc) << copy;
            ZI_Sheet* sheet = NewSheet();
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int answer = Load(damaged, sheet);
            testing::internal::GetCapturedStdout();
            testing::internal::GetCapturedStderr();
            EXPECT_TRUE(answer == 0 || answer == 1);
            ZI_DestroyObject(sheet);
        }
    }
}

} // namespace

namespace {

using UnknownStructureTest = Kernel;

// Structures of other producers (here WebCGM-like "layer" and "grobject") are passed over: their
// attributes are ignored and what they hold goes where it would go without them.
TEST_F(UnknownStructureTest, ContentsOfUnknownStructuresReachTheirContainer)
{
    for (int encoding : {B, T}) {
        const std::string path = Drawing("web.cgm", encoding, [] {
            return Aps("l1", "layer") || AttrText("name", "Layer 1") || ApsBody() || Aps("g1", "grobject") ||
                   AttrText("linkuri", "x") || ApsBody() || Line({P(0, 0), P(5, 5)}) || EndAps() ||
                   Aps("h", "Hotspot") || ApsBody() || Aps("g2", "grobject") || ApsBody() ||
                   Line({P(1, 1), P(2, 2)}) || EndAps() || EndAps() || EndAps() || Line({P(9, 9), P(8, 8)});
        });
        ZI_Sheet* sheet = NewSheet();
        ASSERT_EQ(Load(path, sheet), 0);
        std::vector<int32_t> types;
        for (ZI_Object* o = sheet->objects.first; o; o = o->next) types.push_back(o->type);
        EXPECT_EQ(types, (std::vector<int32_t>{ZI_TYPE_POLYLINE, ZI_TYPE_HOTSPOT, ZI_TYPE_POLYLINE}));
        EXPECT_EQ(sheet->objects.first->next->data.hotspot.members.count, 1);
    }
}

} // namespace
