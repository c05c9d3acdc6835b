// The binary and clear-text value readers of the CGM reader, case by case.
#include <cmath>

#include "RTI_TestSupport.h"

using namespace rtitest;

namespace {

// Opens a binary file holding an empty BEGMF and then the given bytes, makes it the current
// file and puts the reading position on the bytes.
class BinaryBytes {
public:
    explicit BinaryBytes(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint8_t> all = {0x00, 0x21, 0x00, 0x00};
        all.insert(all.end(), bytes.begin(), bytes.end());
        file_ = std::make_unique<TempFile>(all);
        int32_t encoding = 0, hasHeader = 0;
        slot_ = RTI_OpenCgmFile(file_->path(), &encoding, &hasHeader);
        RTIP_State.current = slot_;
        RTIP_CurrentFile()->position = 4;
    }
    ~BinaryBytes()
    {
        RTIP_State.current = -1;
        RTI_CloseFile(slot_);
    }
    CgmParseFile* file() { return RTIP_CurrentFile(); }
    // Parameter info of one partition of n bytes.
    static CgmElementInfo Info(int32_t n, int32_t more = 0) { return CgmElementInfo{0, more, n & 1, n, nullptr}; }

private:
    std::unique_ptr<TempFile> file_;
    int32_t slot_ = -1;
};

}  // namespace

TEST_F(ReaderTest, BinaryReals)
{
    struct Case { std::vector<uint8_t> bytes; int32_t precision; double value; };
    const Case cases[] = {
        {{0xFF, 0xFE, 0x80, 0x00}, CGM_REAL_FIXED32, -1.5},
        {{0x00, 0x00, 0x00, 0x01, 0x80, 0x00, 0x00, 0x00}, CGM_REAL_FIXED64, 1.5},
        {{0x3F, 0xC0, 0x00, 0x00}, CGM_REAL_FLOAT32, 1.5},
        {{0xC0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, CGM_REAL_FLOAT64, -2.5},
    };
    for (const Case& c : cases) {
        BinaryBytes b(c.bytes);
        CgmElementInfo info = BinaryBytes::Info(static_cast<int32_t>(c.bytes.size()));
        double v = 0.0;
        ASSERT_EQ(RTIP_ReadBinaryReal(&info, c.precision, &v), 0);
        EXPECT_DOUBLE_EQ(v, c.value);
        EXPECT_EQ(info.bytesLeft, 0);
    }
    BinaryBytes b({0, 0, 0, 0});
    CgmElementInfo info = BinaryBytes::Info(4);
    double v = 0.0;
    EXPECT_EQ(RTIP_ReadBinaryReal(&info, 7, &v), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_REAL_PRECISION);
}

TEST_F(ReaderTest, BinaryRealsThatAreNotFiniteAreRefused)
{
    struct Case { std::vector<uint8_t> bytes; int32_t precision; };
    const Case cases[] = {
        {{0x7F, 0x80, 0x00, 0x00}, CGM_REAL_FLOAT32},                          // +infinity
        {{0x7F, 0xC0, 0x00, 0x00}, CGM_REAL_FLOAT32},                          // NaN
        {{0xFF, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, CGM_REAL_FLOAT64},  // -infinity
        {{0x7F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, CGM_REAL_FLOAT64},  // NaN
    };
    for (const Case& c : cases) {
        BinaryBytes b(c.bytes);
        CgmElementInfo info = BinaryBytes::Info(static_cast<int32_t>(c.bytes.size()));
        double v = 0.0;
        EXPECT_EQ(RTIP_ReadBinaryReal(&info, c.precision, &v), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_PARAMETERS);
    }
}

TEST_F(ReaderTest, BinaryIntegers)
{
    struct Case { std::vector<uint8_t> bytes; int32_t dataType; int32_t precision; int32_t value; };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFE}, CGM_DT_INTEGER, CGM_PREC_24, -2},
        {{0x7F, 0xFF, 0xFF}, CGM_DT_INTEGER, CGM_PREC_24, 8388607},
        {{0xFF, 0xFF}, CGM_DT_COLOUR, CGM_PREC_16, 65535},
        {{0x80}, CGM_DT_INT8, 0, -128},
        {{0x80}, CGM_DT_UINT8, 0, 128},
        {{0xFF, 0xFF, 0xFF, 0xFF}, CGM_DT_INT32, 0, -1},
        {{0xFF, 0xFE}, CGM_DT_ENUM, 0, -2},
    };
    for (const Case& c : cases) {
        BinaryBytes b(c.bytes);
        b.file()->state.integerPrecision = c.precision;
        b.file()->state.colourPrecision = c.precision;
        CgmElementInfo info = BinaryBytes::Info(static_cast<int32_t>(c.bytes.size()));
        int32_t v = 0;
        ASSERT_EQ(RTIP_ReadBinaryInteger(&info, c.dataType, &v), 0);
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(ReaderTest, BinaryReadFailures)
{
    int32_t v = 0;
    {
        BinaryBytes b({0, 0});
        CgmElementInfo info = BinaryBytes::Info(2);
        EXPECT_EQ(RTIP_ReadBinaryInteger(&info, 14, &v), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_DATA_TYPE);
    }
    {
        // A 16-bit integer whose first byte is the last of its partition.
        BinaryBytes b({0x12, 0x00, 0x00, 0x02, 0x34, 0x56});
        CgmElementInfo info = BinaryBytes::Info(1, 1);
        EXPECT_EQ(RTIP_ReadBinaryInteger(&info, CGM_DT_INT16, &v), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_PARAMETERS);
    }
    {
        // A 4-byte read when 2 bytes are left in the file.
        BinaryBytes b({0x12, 0x34});
        CgmElementInfo info = BinaryBytes::Info(4);
        EXPECT_EQ(RTIP_ReadBinaryInteger(&info, CGM_DT_INT32, &v), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_SHORT_DATA);
    }
    {
        // A string with the continuation bit.
        BinaryBytes b({0xFF, 0x80, 0x05, 'a', 'b', 'c', 'd', 'e'});
        CgmElementInfo info = BinaryBytes::Info(8);
        char* s = nullptr;
        EXPECT_EQ(RTIP_ReadBinaryString(&info, &s, nullptr, 0), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_PARAMETERS);
    }
    {
        // A string longer than its parameters with no further partition.
        BinaryBytes b({0x05, 'a', 'b'});
        CgmElementInfo info = BinaryBytes::Info(3);
        char* s = nullptr;
        EXPECT_EQ(RTIP_ReadBinaryString(&info, &s, nullptr, 0), 1);
        EXPECT_EQ(RTI_GetError(), RTI_ERR_PARAMETERS);
    }
}

TEST_F(ReaderTest, BinaryStringAcrossPartitions)
{
    // 300 bytes: the long-form length, then 100 bytes ending the partition, a partition word
    // of 200 and the rest.
    std::vector<uint8_t> bytes = {0xFF, 0x01, 0x2C};
    for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<uint8_t>('a' + i % 26));
    bytes.push_back(0);  // pad byte: 103 is odd
    bytes.push_back(0x00);
    bytes.push_back(0xC8);
    for (int i = 100; i < 300; ++i) bytes.push_back(static_cast<uint8_t>('a' + i % 26));
    BinaryBytes b(bytes);
    CgmElementInfo info = BinaryBytes::Info(103, 1);
    char* s = nullptr;
    ASSERT_EQ(RTIP_ReadBinaryString(&info, &s, nullptr, 0), 0) << RTI_GetError();
    ASSERT_EQ(std::strlen(s), 300u);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(s[i], 'a' + i % 26) << i;
    EXPECT_EQ(info.bytesLeft, 0);
    EXPECT_EQ(info.more, 0);
}

TEST_F(ReaderTest, BinaryHeaders)
{
    BinaryBytes b({0x00, 0x3F, 0x80, 0x10, 0x80, 0x00, 0x50, 0x10});
    int32_t element = -2, length = 0, more = 0;
    ASSERT_EQ(RTIP_ReadBinaryHeader(1, &element, &length, &more), 0);
    EXPECT_EQ(element, CGM_ELEM_BEGMF);
    EXPECT_EQ(length, 16);
    EXPECT_EQ(more, 1);
    ASSERT_EQ(RTIP_ReadBinaryHeader(0, &element, &length, &more), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(more, 1);
    // Class 5, identifier 0 names no element.
    ASSERT_EQ(RTIP_ReadBinaryHeader(1, &element, &length, &more), 0);
    EXPECT_EQ(element, -1);
    EXPECT_EQ(length, 16);
}

TEST_F(ReaderTest, BinaryStructuredDataRecords)
{
    struct Case { std::vector<uint8_t> bytes; int result; int32_t error; int32_t group; int32_t count; };
    const Case cases[] = {
        {{0x00, 0x07, 0x00, 0x01, 0x00, 0x05}, 1, RTI_ERR_SDR_TYPE, 0, 0},
        {{0x00, 0x0C, 0x00, 0x00}, 0, -1, CGM_SDR_SIGNED, 0},
        {{0x00, 0x17, 0x00, 0x00}, 1, RTI_ERR_SDR_TYPE, 0, 0},
        {{0x00, 0x13, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0xFF, 0xFF, 0xFF, 0xFF}, 0, -1, CGM_SDR_UNSIGNED, 2},
        {{0x00, 0x0E, 0x00, 0x01, 0x02, 'h', 'i'}, 0, -1, CGM_SDR_STRINGS, 1},
        {{0x00, 0x0C, 0x00, 0x01, 0x00, 0x02, 0x80, 0x00}, 0, -1, CGM_SDR_REALS, 1},
        {{0x00, 0x0E, 0x00, 0x01, 0x09, 'h', 'i'}, 1, RTI_ERR_PARAMETERS, 0, 0},
        {{0x00, 0x04, 0xFF, 0xFF}, 1, RTI_ERR_PARAMETERS, 0, 0},
    };
    for (const Case& c : cases) {
        BinaryBytes b(c.bytes);
        RTIP_SetError(-1);
        CgmElementInfo info = BinaryBytes::Info(static_cast<int32_t>(c.bytes.size()));
        CgmSdrNode node{};
        EXPECT_EQ(RTIP_ReadSdr(&info, nullptr, nullptr, 0, &node, nullptr), c.result);
        EXPECT_EQ(RTI_GetError(), c.error);
        if (c.result == 0) {
            EXPECT_EQ(node.group, c.group);
            EXPECT_EQ(node.count, c.count);
        }
    }
    // A nested record: type 1 with two members.
    BinaryBytes b({0x00, 0x01, 0x00, 0x02, 0x00, 0x04, 0x00, 0x01, 0x00, 0x07, 0x00, 0x0D, 0x00, 0x01, 0x01, 'x'});
    CgmElementInfo info = BinaryBytes::Info(16);
    CgmSdrNode node{};
    ASSERT_EQ(RTIP_ReadSdr(&info, nullptr, nullptr, 0, &node, nullptr), 0);
    ASSERT_EQ(node.group, CGM_SDR_RECORDS);
    const CgmSdrNode* kids = static_cast<const CgmSdrNode*>(node.values);
    EXPECT_EQ(static_cast<const int32_t*>(kids[0].values)[0], 7);
    EXPECT_STREQ(static_cast<char* const*>(kids[1].values)[0], "x");
}

TEST_F(ReaderTest, DeeplyNestedRecordsAreRefused)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 200; ++i) bytes.insert(bytes.end(), {0x00, 0x01, 0x00, 0x01});
    BinaryBytes b(bytes);
    CgmElementInfo info = BinaryBytes::Info(static_cast<int32_t>(bytes.size()));
    CgmSdrNode node{};
    EXPECT_EQ(RTIP_ReadSdr(&info, nullptr, nullptr, 0, &node, nullptr), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_TOO_LARGE);
}

// ---------------------------------------------------------------------------------------------
// Clear text.

TEST(ClearTextLexer, Integers)
{
    struct Case { const char* text; int found; int32_t value; };
    const Case cases[] = {
        {"16#FF", 1, 255},    {"-2#101", 1, -5},      {"8#19", 1, 17},          {"1_000", 1, 1000},
        {"+42", 1, 42},       {"-2147483648", 1, INT32_MIN}, {"2147483647", 1, INT32_MAX},
        {"2147483648", 0, 0}, {"99999999999999999999", 0, 0}, {"abc", 0, 0}, {"-", 0, 0}, {"", 0, 0},
        {"16#", 1, 16},
    };
    for (const Case& c : cases) {
        int32_t p = 0, e = 0, v = 0;
        EXPECT_EQ(RTIP_ReadTextInteger(c.text, &p, static_cast<int32_t>(std::strlen(c.text)), &v, &e), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(p, 0) << c.text;
        }
    }
}

TEST(ClearTextLexer, Reals)
{
    struct Case { const char* text; int found; double value; };
    const Case cases[] = {
        {"1.5E3", 1, 1500.0}, {"2.5e-2", 1, 0.025}, {"1E10", 1, 1.0e10}, {".5", 1, 0.5}, {"-.5", 1, -0.5},
        {"5. ", 1, 5.0},      {"1.05", 1, 1.05},    {"5", 1, 5.0},       {"-3", 1, -3.0}, {".", 0, 0.0},
        {"e5", 0, 0.0},       {"1E999", 0, 0.0},    {"0.1234567890123", 1, 0.1234567890123},
    };
    for (const Case& c : cases) {
        int32_t p = 0, e = 0;
        double v = 0.0;
        EXPECT_EQ(RTIP_ReadTextReal(c.text, &p, static_cast<int32_t>(std::strlen(c.text)), &v, &e), c.found) << c.text;
        if (c.found) {
            EXPECT_NEAR(v, c.value, std::fabs(c.value) * 1e-12) << c.text;
        }
    }
}

TEST(ClearTextLexer, Strings)
{
    struct Case { const char* text; int found; const char* value; };
    const Case cases[] = {
        {"'it''s';", 1, "it's"}, {"\"\";", 1, ""}, {"'';", 1, ""}, {"  \"a'b\" ", 1, "a'b"},
        {"'open", 0, ""},        {"'end'", 0, ""}, {"x'a'", 0, ""},
    };
    for (const Case& c : cases) {
        int32_t p = 0, e = 0;
        std::vector<char> out;
        EXPECT_EQ(RTIP_ReadQuotedString(c.text, &p, static_cast<int32_t>(std::strlen(c.text)), &out, &e), c.found) << c.text;
        if (c.found) {
            EXPECT_STREQ(out.data(), c.value) << c.text;
        }
    }
}

TEST(ClearTextLexer, Keywords)
{
    struct Case { const char* text; int found; int32_t element; };
    const Case cases[] = {
        {"%a comment% LINE 1 2", 1, CGM_ELEM_LINE}, {"line", 1, CGM_ELEM_LINE}, {"Li_Ne", 1, CGM_ELEM_LINE},
        {"BEG_MF", 1, CGM_ELEM_BEGMF},                {"begmf'x'", 1, CGM_ELEM_BEGMF}, {"BEGMFX", 1, -1},
        {"AVERYLONGKEYWORDTHATNAMESNOTHING", 1, -1},   {" ;", 0, 0}, {"", 0, 0}, {"%open LINE", 0, 0},
    };
    for (const Case& c : cases) {
        int32_t p = 0, e = 0, element = -2;
        EXPECT_EQ(RTIP_ReadKeyword(c.text, &p, static_cast<int32_t>(std::strlen(c.text)), &element, &e), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(element, c.element) << c.text;
        }
    }
}

TEST(ClearTextLexer, PointsAndSeparators)
{
    CgmPoint a{}, b{};
    int32_t p = 0, e = 0;
    const char* t1 = "(1.5, 2)";
    ASSERT_EQ(RTIP_SkipSeparators(t1, &p, 8, &e), 1);
    ASSERT_EQ(RTIP_ReadTextPoint(t1, &p, 8, 1, &a, &e), 1);
    EXPECT_EQ(p, 8);
    p = 0;
    ASSERT_EQ(RTIP_ReadTextPoint("1.5 2", &p, 5, 1, &b, &e), 1);
    EXPECT_DOUBLE_EQ(a.x.real, b.x.real);
    EXPECT_DOUBLE_EQ(a.y.real, b.y.real);
    p = 0;
    EXPECT_EQ(RTIP_ReadTerminator("  / next", &p, 8, &e), 1);
    EXPECT_EQ(p, 4);
    p = 0;
    EXPECT_EQ(RTIP_ReadSoftSeparator(", x", &p, 3, &e), 1);
    p = 0;
    EXPECT_EQ(RTIP_ReadSoftSeparator("x", &p, 1, &e), 0);
}

TEST(ClearTextLexer, HexCellData)
{
    const char* text = "12 a%comment 99%B3f;";
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    int32_t p = 0, e = 0;
    int64_t bytes = 0;
    ASSERT_EQ(RTIP_CountHexBytes(text, &p, n, &bytes, &e), 1);
    EXPECT_EQ(bytes, 3);
    uint8_t out[3] = {};
    ASSERT_EQ(RTIP_ReadHexBytes(text, &p, n, out, &e), 1);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0xAB);
    EXPECT_EQ(out[2], 0x3F);
    EXPECT_EQ(text[p], ';');
    p = 0;
    EXPECT_EQ(RTIP_CountHexBytes("12 34", &p, 5, &bytes, &e), 0);
}

TEST(ClearTextLexer, AsfPairs)
{
    struct Case { const char* text; int found; int32_t type; int32_t value; };
    const Case cases[] = {
        {"ALL BUNDLED", 1, 18, 1}, {"LINECOLR, INDIV", 1, 2, 0}, {"CHAREXP BUNDLED", 1, 8, 1},
        {"ALLEDGE INDIV", 1, 23, 0}, {"NOSUCH INDIV", 0, 0, 0}, {"LINETYPE MAYBE", 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t p = 0, e = 0, type = -1, value = -1;
        EXPECT_EQ(RTIP_ReadAsfPair(c.text, &p, static_cast<int32_t>(std::strlen(c.text)), &type, &value, &e), c.found)
            << c.text;
        if (c.found) {
            EXPECT_EQ(type, c.type) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
