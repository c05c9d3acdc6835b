// Structured data records as APSATTR parameters, laid out by hand: the binary frame in its short,
// long and continued forms, across partitions, the bare members of older files, and the clear-text
// record inside a quoted string.
#include "RTI_TestSupport.h"

using namespace rtitest;

namespace {

// What the APSATTR callback saw: the member's type and count, and its first value as text.
struct Attr {
    int32_t type = -1;
    int32_t count = -1;
    std::string first;
};
Attr g_attr;

std::string FirstValue(const CgmSdrNode* n)
{
    if (n->count == 0 || !n->values) return "";
    switch (n->group) {
    case CGM_SDR_STRINGS: return static_cast<const char* const*>(n->values)[0];
    case CGM_SDR_SIGNED: case CGM_SDR_UNSIGNED: return std::to_string(static_cast<const int32_t*>(n->values)[0]);
    case CGM_SDR_RECORDS: return "[" + FirstValue(static_cast<const CgmSdrNode*>(n->values)) + "]";
    default: return "?";
    }
}

int ParseAttr(const std::string& content)
{
    g_attr = Attr{};
    TempFile f(content);
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
    if (file < 0) return -1;
    RTI_SetElementCallback(file, CGM_ELEM_APSATTR, +[](const CgmCallbackHeader*, const void* d) {
        const CgmApsAttrParams* a = static_cast<const CgmApsAttrParams*>(d);
        g_attr = Attr{a->sdr->type, a->sdr->count, FirstValue(a->sdr)};
        return 1;
    });
    return RTI_ParseFile(file, 1, nullptr);
}

std::string Binary1(const Bytes& sdr, const std::vector<size_t>& parts = {})
{
    Binary b;
    Bytes params = Bytes().str("Description").raw(sdr.b);
    b.begin();
    if (parts.empty()) b.el(9, 1, params);
    else b.parts(9, 1, params, parts);
    b.end();
    return std::string(b.b.begin(), b.b.end());
}

// Type 14, count 1, "h1xyz": 10 bytes.
Bytes TextMember() { return Bytes().u16(14).u16(1).str("h1xyz"); }

using SdrRecord = ReaderTest;

TEST_F(SdrRecord, BinaryFramesAndTheBareForm)
{
    const std::vector<uint8_t> member = TextMember().b;
    const std::string typeThirty = "APSATTR at byte 4: structured data record type outside 1 to 22 (2019); the "
                                   "attribute \"Description\" is passed over";
    const std::string exhausted = "APSATTR at byte 4: parameter data exhausted, string continuation, string "
                                  "crossing into a missing partition (2015); the attribute \"Description\" is "
                                  "passed over";
    struct Case {
        const char* name;
        std::string file;
        int32_t type;
        int32_t count;
        std::string first;
        std::string message;  // the one message of a dropped attribute, else empty
    } cases[] = {
        {"short count", Binary1(Bytes().u8(10).raw(member)), 14, 1, "h1xyz", ""},
        {"long count", Binary1(Bytes().u8(255).u16(10).raw(member)), 14, 1, "h1xyz", ""},
        // The member split 4 + 6 over two parts of the frame.
        {"continued", Binary1(Bytes().u8(255).u16(0x8004).raw({member.begin(), member.begin() + 4}).u16(6)
                                  .raw({member.begin() + 4, member.end()})),
         14, 1, "h1xyz", ""},
        // 12 bytes name, then the frame: the element's partitions cut the record's string.
        {"across partitions", Binary1(Bytes().u8(10).raw(member), {18, 5}), 14, 1, "h1xyz", ""},
        {"bare members", Binary1(TextMember()), 14, 1, "h1xyz", ""},
        {"two members", Binary1(Bytes().u8(16).u16(6).u16(1).u16(5).raw(member)), 1, 2, "[5]", ""},
        {"empty record", Binary1(Bytes().u8(0)), 1, 0, "", ""},
        // Malformed records lose their attribute (the callback never sees it), not the parse:
        // a frame that fits the element but names type 30 (neither form reads: the frame's reason),
        // members that end before the frame does, a count past the element's end.
        {"bad type", Binary1(Bytes().u8(10).u16(30).u16(1).str("h1xyz")), -1, -1, "", typeThirty},
        {"frame longer than members", Binary1(Bytes().u8(12).raw(member).u16(6)), -1, -1, "", exhausted},
        {"count past the end", Binary1(Bytes().u8(10).u16(14).u16(3).str("h1xyz")), -1, -1, "", exhausted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ERR_Clear();
        EXPECT_EQ(ParseAttr(c.file), 0);
        EXPECT_EQ(g_attr.type, c.type);
        EXPECT_EQ(g_attr.count, c.count);
        EXPECT_EQ(g_attr.first, c.first);
        ErrorEntry* entries = nullptr;
        int count = 0;
        ERR_GetAll(&entries, &count);
        ASSERT_EQ(count, c.message.empty() ? 0 : 1);
        if (count == 1) {
            EXPECT_EQ(std::string(entries[0].message), c.message);
        }
    }
    ERR_Clear();
}

TEST_F(SdrRecord, ClearTextQuotedAndBare)
{
    const struct {
        const char* attr;
        int result;
        int32_t type;
        std::string first;
    } cases[] = {
        {"APSATTR 'Description' \"14 1 'h1xyz'\";", 0, 14, "h1xyz"},
        {"APSATTR 'Description' '14 1 \"h1xyz\"';", 0, 14, "h1xyz"},
        {"APSATTR 'Description' '14 1 ''h1xyz''';", 0, 14, "h1xyz"},
        {"APSATTR 'Description' \"6 1 5, 14 1 'x'\";", 0, 1, "[5]"},
        {"APSATTR 'Description' 14 1 'h1xyz';", 0, 14, "h1xyz"},
        // Dropped with one message each; the parse reads on to END METAFILE.
        {"APSATTR 'Description' \"30 1 'h1xyz'\";", 1, -1, ""},
        {"APSATTR 'Description' \"14 1\";", 1, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attr);
        ERR_Clear();
        EXPECT_EQ(ParseAttr(std::string("BEGMF 'x';\n") + c.attr + " ENDMF;"), 0);
        EXPECT_EQ(g_attr.type, c.type);
        EXPECT_EQ(g_attr.first, c.first);
        EXPECT_EQ(ERR_Count(), c.result);
    }
    ErrorEntry* entries = nullptr;
    int count = 0;
    ERR_GetAll(&entries, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(entries[0].message, "APSATTR at line 2: clear-text syntax error inside a structured data record "
                                     "(2018); the attribute \"Description\" is passed over");
    ERR_Clear();
}

} // namespace
