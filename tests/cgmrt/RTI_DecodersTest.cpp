// The element decoders: what the callbacks receive, in both encodings, and where they refuse.
#include "RTI_TestSupport.h"

using namespace rtitest;

namespace {

// Feeds small metafiles to the reader and compares what the element callbacks receive, or which
// error code stops the parse. A test builds its content as clear text or as binary bytes, which
// AsText turns into a string so that both take the same way through Parse. The callbacks copy
// their data into static or namespace variables, and the test looks at these once the parse is
// over. Such variables outlive a parse, so a test that parses several times has to mind what the
// previous run left in them.
std::string AsText(const Binary& b) { return std::string(b.b.begin(), b.b.end()); }

// Opens content, lets setup register callbacks, parses with skipping; the parse result.
template <typename Setup>
int Parse(const std::string& content, Setup setup, int32_t skip = 1)
{
    // Lives until Parse returns, so the file stays in place for the whole parse.
    TempFile f(content);
    int32_t encoding = 0, hasHeader = 0;
    const int32_t file = RTI_OpenCgmFile(f.path(), &encoding, &hasHeader);
    // Kept apart from 0 and 1, the results the tests expect of a parse, so a file that did not
    // open matches neither.
    if (file < 0) return -1;
    // Callbacks belong to an open file, so they can only be registered between opening and
    // parsing.
    setup(file);
    return RTI_ParseFile(file, skip, nullptr);
}

// The decoding state at END METAFILE.
CgmDecodingState g_state;
// Copies the state while the parse is still running, since it asks for the current file. It is
// registered for ENDMF, so all earlier elements have taken effect by then. Like the other
// callbacks here it answers 1, and such parses still end with 0.
int CaptureState(const CgmCallbackHeader*)
{
    g_state = RTIP_CurrentFile()->state;
    return 1;
}

std::vector<CgmPoint> g_points;
// Copies the points, so the checks after the parse do not depend on the reader's memory. Each call
// replaces the previous list, so after several lists only the last one is left.
int CapturePoints(const CgmCallbackHeader*, const void* d)
{
    const CgmPointList* list = static_cast<const CgmPointList*>(d);
    g_points.assign(list->points, list->points + list->count);
    return 1;
}

}  // namespace

TEST_F(ReaderTest, LongPointListsHaveNoCap)
{
    // 10,000 points of two 16-bit values make 40,000 bytes, more than one binary partition can
    // hold.
    const int n = 10000;
    Bytes params;
    std::string text = "BEGMF 'x'; LINE";
    for (int i = 0; i < n; ++i) {
        // Point i is (i, n - i), so the last one is (9999, 1) in both encodings.
        params.u16(static_cast<uint32_t>(i)).u16(static_cast<uint32_t>(n - i));
        text += " " + std::to_string(i) + "," + std::to_string(n - i);
    }
    text += "; ENDMF;";
    Binary b;
    b.begin().el(4, 1, params).end();
    for (const std::string& content : {AsText(b), text}) {
        // Without this the points of the binary run could pass for those of the clear-text run.
        g_points.clear();
        ASSERT_EQ(Parse(content, [](int32_t f) { RTI_SetElementCallback(f, CGM_ELEM_LINE, CapturePoints); }), 0)
            << RTI_GetError();
        ASSERT_EQ(g_points.size(), static_cast<size_t>(n));
        EXPECT_EQ(g_points[9999].x.integer, 9999);
        EXPECT_EQ(g_points[9999].y.integer, 1);
    }
}

// A binary point list over several partitions, cut where writers cut them or anywhere else: the
// points come whole, or the list fails with the code of the value that cannot be read.
TEST_F(ReaderTest, BinaryPointListsOverPartitions)
{
    struct Case {
        const char* what;
        int values;                 // 16-bit VDC integers 1, 2, 3, ... (x and y in turn)
        std::vector<size_t> sizes;  // partition sizes in bytes
        size_t cut;                 // bytes taken off the end of the file (no END METAFILE then)
        int32_t code;               // RTI_ERR_NONE when the list reads whole
    };
    // The sizes add up to two bytes per value. With {5, 3} the first partition ends after one byte
    // of the third value, which is refused, while {6, 6} only parts an x from its y, which is
    // allowed. Three values fill one point and leave an x alone.
    const Case cases[] = {
        {"whole points in each partition", 10, {8, 12}, 0, RTI_ERR_NONE},
        {"a point across two partitions", 6, {6, 6}, 0, RTI_ERR_NONE},
        {"an empty partition between", 6, {8, 0, 4}, 0, RTI_ERR_NONE},
        {"a value across two partitions", 4, {5, 3}, 0, RTI_ERR_PARAMETERS},
        {"bytes that are no whole number of points", 3, {4, 2}, 0, RTI_ERR_PARAMETERS},
        {"the file ends inside the list", 8, {8, 8}, 4, RTI_ERR_SHORT_DATA},
    };
    for (const Case& c : cases) {
        Bytes params;
        for (int v = 1; v <= c.values; ++v) params.u16(static_cast<uint32_t>(v));
        Binary b;
        b.begin().parts(4, 1, params, c.sizes);
        // With END METAFILE in place the cut would take its bytes first. Without it, 4 of the 16
        // list bytes go, and the second partition announces 8 bytes but has 4.
        if (c.cut) b.b.resize(b.b.size() - c.cut);
        else b.end();
        g_points.clear();
        const int result = Parse(AsText(b), [](int32_t f) { RTI_SetElementCallback(f, CGM_ELEM_LINE, CapturePoints); });
        if (c.code != RTI_ERR_NONE) {
            EXPECT_EQ(result, 1) << c.what;
            EXPECT_EQ(RTI_GetError(), c.code) << c.what;
            // A failure must also name the element it happened in, and the callback must not have
            // received the points read before it.
            RtiFailure place{};
            ASSERT_EQ(RTI_GetFailure(&place), 0) << c.what;
            EXPECT_EQ(place.element, CGM_ELEM_LINE) << c.what;
            EXPECT_TRUE(g_points.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(result, 0) << c.what << ": " << RTI_GetError();
        ASSERT_EQ(g_points.size(), static_cast<size_t>(c.values / 2)) << c.what;
        for (size_t i = 0; i < g_points.size(); ++i) {
            // The values count up from 1 through x and y in turn, so point 2 is (5, 6). A lost or
            // repeated value at a partition border would shift all that follow.
            EXPECT_EQ(g_points[i].x.integer, static_cast<int32_t>(2 * i + 1)) << c.what;
            EXPECT_EQ(g_points[i].y.integer, static_cast<int32_t>(2 * i + 2)) << c.what;
        }
    }
    // Real VDC (fixed point, 16 + 16 bits): points of 8 bytes, one partition of one, one of two.
    Bytes params;
    // Each number is a whole part v and a fraction of 0x8000 / 65536, so the six values run from
    // 1.5 to 6.5 and take 24 bytes, split 8 and 16.
    for (int v = 1; v <= 6; ++v) params.u16(static_cast<uint32_t>(v)).u16(0x8000);
    Binary b;
    // The first element sets the VDC type to real and has to come before the list, which is
    // decoded by the state in force at that point.
    b.begin().el(1, 3, Bytes().u16(1)).parts(4, 1, params, {8, 16}).end();
    g_points.clear();
    ASSERT_EQ(Parse(AsText(b), [](int32_t f) { RTI_SetElementCallback(f, CGM_ELEM_LINE, CapturePoints); }), 0)
        << RTI_GetError();
    ASSERT_EQ(g_points.size(), 3u);
    EXPECT_DOUBLE_EQ(g_points[2].x.real, 5.5);
    EXPECT_DOUBLE_EQ(g_points[2].y.real, 6.5);
}

TEST_F(ReaderTest, PointListSyntax)
{
    // An error of -1 stands for a parse that reported nothing.
    struct Case { const char* text; int result; int32_t error; size_t points; };
    // Three numbers leave the second x without a y, so the list is refused and no callback runs. A
    // slash ends an element just as a semicolon does.
    const Case cases[] = {
        {"BEGMF 'x'; LINE (1,2) (3,4); ENDMF;", 0, -1, 2},
        {"BEGMF 'x'; LINE 1 2 3; ENDMF;", 1, RTI_ERR_SYNTAX, 0},
        {"BEGMF 'x'; LINE1 2; ENDMF;", 0, -1, 0},  // LINE1 is no keyword: skipped
        {"BEGMF 'x'; INCRLINE 1 2 -1 -1 / ENDMF;", 0, -1, 2},
        {"BEGMF 'x'; VDCTYPE REAL; LINE 1.5 2 .5 -1E1; ENDMF;", 0, -1, 2},
    };
    for (const Case& c : cases) {
        g_points.clear();
        EXPECT_EQ(Parse(c.text, [](int32_t f) {
                      // Both elements deliver a CgmPointList, so one callback serves them.
                      RTI_SetElementCallback(f, CGM_ELEM_LINE, CapturePoints);
                      RTI_SetElementCallback(f, CGM_ELEM_INCRLINE, CapturePoints);
                  }),
                  c.result)
            << c.text;
        EXPECT_EQ(RTI_GetError(), c.error) << c.text;
        EXPECT_EQ(g_points.size(), c.points) << c.text;
    }
    // The last case above also left two points, so without this a failed parse could still pass
    // the size check.
    g_points.clear();
    Parse("BEGMF 'x'; VDCTYPE REAL; LINE 1.5 2 .5 -1E1; ENDMF;",
          [](int32_t f) { RTI_SetElementCallback(f, CGM_ELEM_LINE, CapturePoints); });
    ASSERT_EQ(g_points.size(), 2u);
    EXPECT_DOUBLE_EQ(g_points[1].y.real, -10.0);
}

TEST_F(ReaderTest, ColourTables)
{
    static std::vector<int32_t> colours;
    static int32_t start = -1;
    const auto setup = [](int32_t f) {
        // A callback is a plain function pointer, so the lambda can capture nothing and has to
        // write to static variables. The plus sign forces the conversion to a pointer.
        RTI_SetElementCallback(f, CGM_ELEM_COLRTABLE, +[](const CgmCallbackHeader*, const void* d) {
            const CgmColourTable* t = static_cast<const CgmColourTable*>(d);
            start = t->start;
            // The count is in colours, and each has three components: two colours give six
            // numbers.
            colours.assign(t->colours, t->colours + 3 * t->count);
            return 1;
        });
    };
    colours.clear();
    // A comma between two colours is refused as a syntax error, while blanks alone separate them
    // in the next parse.
    EXPECT_EQ(Parse("BEGMF 'x'; COLRTABLE 0 255 0 0, 0 255 0; ENDMF;", setup), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_SYNTAX);
    EXPECT_EQ(Parse("BEGMF 'x'; COLRTABLE 4 255 0 0 0 255 0; ENDMF;", setup), 0);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(colours, (std::vector<int32_t>{255, 0, 0, 0, 255, 0}));
    Binary b;
    // One byte of start index, then three bytes per colour at the default precisions. The number
    // of colours is not stored: six bytes after the index make two.
    b.begin().el(5, 34, Bytes().u8(2).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6)).end();
    colours.clear();
    EXPECT_EQ(Parse(AsText(b), setup), 0);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(colours, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ReaderTest, ClearTextPrecisionsFromLargestValues)
{
    // The member pointer lets one loop check a different field of the state in each row.
    struct Case { const char* element; int32_t CgmDecodingState::*field; int32_t code; };
    // Clear text gives the largest value instead of a bit count, and the smallest precision that
    // holds it is chosen. 16777215 still fits 24 bits, one more needs 32, and 300 is too large for
    // 8 bits and so takes 16.
    const Case cases[] = {
        {"COLRPREC 255", &CgmDecodingState::colourPrecision, CGM_PREC_8},
        {"COLRPREC 65535", &CgmDecodingState::colourPrecision, CGM_PREC_16},
        {"COLRPREC 16777215", &CgmDecodingState::colourPrecision, CGM_PREC_24},
        {"COLRPREC 16777216", &CgmDecodingState::colourPrecision, CGM_PREC_32},
        {"INTEGERPREC -128 127", &CgmDecodingState::integerPrecision, CGM_PREC_8},
        {"VDCINTEGERPREC -2147483648 2147483647", &CgmDecodingState::vdcIntegerPrecision, CGM_PREC_32},
        {"COLRINDEXPREC 300", &CgmDecodingState::colourIndexPrecision, CGM_PREC_16},
    };
    for (const Case& c : cases) {
        // Cleared so that the state captured for the previous row is not taken for this one's.
        g_state = CgmDecodingState{};
        EXPECT_EQ(Parse(std::string("BEGMF 'x'; ") + c.element + "; ENDMF;",
                        [](int32_t f) { RTI_SetElementCallback(f, CGM_ELEM_ENDMF, CaptureState); }),
                  0)
            << c.element;
        EXPECT_EQ(g_state.*c.field, c.code) << c.element;
    }
}

TEST_F(ReaderTest, BinaryRealPrecisions)
{
    struct Case { int form, exponent, fraction; int32_t code; };
    // The last row, form 1 with 16 and 8, matches no supported format. It is no error: the parse
    // succeeds and the precision set before it stays.
    const Case cases[] = {
        {1, 16, 16, CGM_REAL_FIXED32}, {0, 9, 23, CGM_REAL_FLOAT32}, {0, 12, 52, CGM_REAL_FLOAT64},
        {1, 32, 32, CGM_REAL_FIXED64}, {1, 16, 8, CGM_REAL_FLOAT32},
    };
    for (const Case& c : cases) {
        // First float 32, so that "changes nothing" is visible.
        Binary b;
        b.begin().el(1, 5, Bytes().u16(0).u16(9).u16(23)).el(1, 5, Bytes().u16(c.form).u16(c.exponent).u16(c.fraction)).end();
        g_state = CgmDecodingState{};
        EXPECT_EQ(Parse(AsText(b), [](int32_t f) { RTI_SetElementCallback(f, CGM_ELEM_ENDMF, CaptureState); }), 0);
        EXPECT_EQ(g_state.realPrecision, c.code);
    }
}

TEST_F(ReaderTest, CellArraysInBothEncodings)
{
    // The struct is copied but its data pointer is not followed after the parse, when the buffer
    // may be gone. Later checks use the plain fields and the copied cells.
    static CgmCellArrayParams got;
    static std::vector<uint8_t> cells;
    static int32_t keep = 0;
    const auto setup = [](int32_t f) {
        RTI_SetElementCallback(f, CGM_ELEM_CELLARRAY, +[](const CgmCallbackHeader*, const void* d, int32_t* own) {
            got = *static_cast<const CgmCellArrayParams*>(d);
            cells.assign(got.data, got.data + got.dataLength);
            // A nonzero flag lets the callback take over the buffer. It then clears the flag and
            // has to free the data itself with RTIP_Free, after the cells have been copied.
            if (keep && *own) {
                *own = 0;
                RTIP_Free(got.data);
            }
            return 1;
        });
    };
    // 200 x 200 direct 8-bit cells in clear text: 120,000 bytes in a buffer of their own.
    std::string text = "BEGMF 'x'; COLRMODE DIRECT; CELLARRAY 0 0 200 200 200 0 200 200 255";
    // Direct colour takes three components per cell, so 40,000 cells become 120,000 bytes.
    for (int i = 0; i < 200 * 200; ++i) text += " 1 2 3";
    text += "; ENDMF;";
    // The results must be the same whether the callback leaves the buffer to the reader or takes
    // it.
    for (const int32_t k : {0, 1}) {
        keep = k;
        cells.clear();
        ASSERT_EQ(Parse(text, setup), 0) << RTI_GetError();
        EXPECT_EQ(got.dataLength, 120000);
        EXPECT_EQ(got.precision, 8);
        EXPECT_EQ(got.representation, 1);
        EXPECT_EQ(got.rowAlignment, 0);
        ASSERT_EQ(cells.size(), 120000u);
        EXPECT_EQ(cells[119999], 3);
    }
    keep = 0;
    // Binary, indexed, 8-bit, packed 2 x 2 with padded rows.
    Bytes p;
    // Three corner points, then 2 by 2 cells, 8 bits, the packed form and four cells. Two 8-bit
    // cells fill a 16-bit word exactly, so the rows need no padding and the data are 4 bytes long.
    p.u16(0).u16(0).u16(2).u16(2).u16(2).u16(0).u16(2).u16(2).u16(8).u16(1).u8(1).u8(2).u8(3).u8(4);
    Binary b;
    b.begin().el(4, 9, p).end();
    ASSERT_EQ(Parse(AsText(b), setup), 0) << RTI_GetError();
    EXPECT_EQ(got.nx, 2);
    EXPECT_EQ(got.dataLength, 4);
    EXPECT_EQ(cells, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(got.rowAlignment, 1);
    // Dimensions the cell data cannot hold are refused.
    Bytes big;
    // 30,000 by 30,000 cells of 8 bits would need 900,000,000 bytes, and two are there.
    big.u16(0).u16(0).u16(2).u16(2).u16(2).u16(0).u16(30000).u16(30000).u16(8).u16(1).u8(1).u8(2);
    Binary bad;
    bad.begin().el(4, 9, big).end();
    EXPECT_EQ(Parse(AsText(bad), setup), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_PARAMETERS);
    // A clear-text cell count that the rest of the file cannot hold.
    EXPECT_EQ(Parse("BEGMF 'x'; CELLARRAY 0 0 1 1 1 0 100000 100000 255 1 2; ENDMF;", setup), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_SYNTAX);
}

TEST_F(ReaderTest, ColoursAndWidths)
{
    static CgmColour colour;
    static CgmWidthParams width;
    const auto setup = [](int32_t f) {
        RTI_SetElementCallback(f, CGM_ELEM_BACKCOLR, +[](const CgmCallbackHeader*, const void* d) {
            colour = *static_cast<const CgmColour*>(d);
            return 1;
        });
        RTI_SetElementCallback(f, CGM_ELEM_LINEWIDTH, +[](const CgmCallbackHeader*, const void* d) {
            width = *static_cast<const CgmWidthParams*>(d);
            return 1;
        });
    };
    // The width mode decides how the width is read: absolute widths are in VDC units, which are
    // integers by default, so the value arrives in the integer member.
    ASSERT_EQ(Parse("BEGMF 'x'; BACKCOLR 10 20 30; LINEWIDTHMODE ABS; LINEWIDTH 7; ENDMF;", setup), 0);
    EXPECT_EQ(colour.direct, 1);
    EXPECT_EQ(colour.red, 10);
    EXPECT_EQ(colour.blue, 30);
    EXPECT_EQ(width.mode, CGM_SPEC_ABSOLUTE);
    EXPECT_EQ(width.isReal, 0);
    EXPECT_EQ(width.value.integer, 7);
    Binary b;
    // A new file starts from the default state again, so the width is scaled although the previous
    // file chose ABS. It is then fixed point: 2 + 0x8000 / 65536 = 2.5.
    b.begin().el(2, 7, Bytes().u8(10).u8(20).u8(30)).el(5, 3, Bytes().u16(2).u16(0x8000)).end();
    ASSERT_EQ(Parse(AsText(b), setup), 0);
    EXPECT_EQ(colour.green, 20);
    EXPECT_EQ(width.mode, CGM_SPEC_SCALED);
    EXPECT_EQ(width.isReal, 1);
    EXPECT_DOUBLE_EQ(width.value.real, 2.5);
}

TEST_F(ReaderTest, ElementListsAndAsf)
{
    static std::vector<int32_t> elements;
    static std::vector<int32_t> pairs;
    const auto setup = [](int32_t f) {
        RTI_SetElementCallback(f, CGM_ELEM_MFELEMLIST, +[](const CgmCallbackHeader*, const void* d) {
            const CgmElementList* l = static_cast<const CgmElementList*>(d);
            elements.assign(l->elements, l->elements + l->count);
            return 1;
        });
        RTI_SetElementCallback(f, CGM_ELEM_ASF, +[](const CgmCallbackHeader*, const void* d) {
            const CgmAsfList* l = static_cast<const CgmAsfList*>(d);
            pairs.clear();
            // Flattened to type, value, type, value, so one vector comparison covers both arrays
            // and their order.
            for (int i = 0; i < l->count; ++i) pairs.insert(pairs.end(), {l->types[i], l->values[i]});
            return 1;
        });
    };
    Binary b;
    // After the count come pairs of class and id. 0xFFFF is -1 as a signed 16-bit class, which
    // with id 1 finds DRAWINGPLUS, and 4 with 1 finds LINE.
    b.begin().el(1, 11, Bytes().u16(2).u16(0xFFFF).u16(1).u16(4).u16(1)).el(5, 35, Bytes().u16(3).u16(1)).end();
    ASSERT_EQ(Parse(AsText(b), setup), 0);
    EXPECT_EQ(elements, (std::vector<int32_t>{CGM_ELEM_DRAWINGPLUS, CGM_ELEM_LINE}));
    EXPECT_EQ(pairs, (std::vector<int32_t>{3, 1}));
    Binary bad;
    // Class 4 has no id 99, and in binary such a pair fails the parse.
    bad.begin().el(1, 11, Bytes().u16(1).u16(4).u16(99)).end();
    EXPECT_EQ(Parse(AsText(bad), setup), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_UNKNOWN_ELEMENT);
    // Clear text is milder: an unknown name ends the list but not the parse. DRAWINGPLUS and LINE
    // are delivered, POLYGON after the bad name is not, and the error code stays set although the
    // result is 0.
    ASSERT_EQ(Parse("BEGMF 'x'; MFELEMLIST 'DRAWINGPLUS LINE NOSUCH POLYGON'; ASF ALL BUNDLED, LINECOLR INDIV; ENDMF;",
                    setup),
              0);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_UNKNOWN_ELEMENT);
    EXPECT_EQ(elements, (std::vector<int32_t>{CGM_ELEM_DRAWINGPLUS, CGM_ELEM_LINE}));
    // ALL arrives as a single pair of type 18 and is not spread over the separate types.
    EXPECT_EQ(pairs, (std::vector<int32_t>{18, 1, 2, 0}));
}

TEST_F(ReaderTest, Texts)
{
    static std::vector<std::string> texts;
    static std::vector<int32_t> flags;
    const auto setup = [](int32_t f) {
        RTI_SetElementCallback(f, CGM_ELEM_TEXT, +[](const CgmCallbackHeader*, const void* d) {
            const CgmTextParams* t = static_cast<const CgmTextParams*>(d);
            texts.push_back(t->text);
            flags.push_back(t->finalFlag);
            return 1;
        });
        RTI_SetElementCallback(f, CGM_ELEM_RESTRTEXT, +[](const CgmCallbackHeader*, const void* d) {
            const CgmRestrTextParams* t = static_cast<const CgmRestrTextParams*>(d);
            texts.push_back(t->text);
            // The flags vector holds the width here, so the 9 expected below is a width and no
            // final flag.
            flags.push_back(t->width.integer);
            return 1;
        });
        RTI_SetElementCallback(f, CGM_ELEM_APNDTEXT, +[](const CgmCallbackHeader*, const void* d) {
            texts.push_back(static_cast<const CgmApndTextParams*>(d)->text);
            return 1;
        });
    };
    texts.clear();
    flags.clear();
    // Covers a doubled quote that stands for one, both kinds of quotes, a point in parentheses and
    // a flag in lower case. APNDTEXT adds no number, hence four texts but three flags.
    ASSERT_EQ(Parse("BEGMF 'x'; TEXT 1,2 FINAL 'it''s'; TEXT (3 4) notfinal, \"b\"; RESTRTEXT 9 8 1 2 FINAL 'r'; "
                    "APNDTEXT FINAL 'z'; ENDMF;",
                    setup),
              0)
        << RTI_GetError();
    EXPECT_EQ(texts, (std::vector<std::string>{"it's", "b", "r", "z"}));
    EXPECT_EQ(flags, (std::vector<int32_t>{1, 0, 9}));
    // A string of 30,000 bytes that crosses from one partition into the next.
    std::string longText(30000, 'q');
    Binary b;
    // 6 bytes for the point and the flag, 3 for the string's length and 30,000 for its characters
    // make 30,009, split as 20,000 and 10,009.
    b.begin().parts(4, 4, Bytes().u16(1).u16(2).u16(1).str(longText), {20000, 10009});
    texts.clear();
    b.end();
    ASSERT_EQ(Parse(AsText(b), setup), 0) << RTI_GetError();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], longText);
}

TEST_F(ReaderTest, TilesDecodeTheirCellData)
{
    static std::vector<uint8_t> cells;
    static int32_t sdrType = 0;
    static CgmColour foreground;
    const auto setup = [](int32_t f) {
        RTI_SetElementCallback(f, CGM_ELEM_TILE, +[](const CgmCallbackHeader*, const void* d, int32_t*) {
            const CgmTileParams* t = static_cast<const CgmTileParams*>(d);
            cells.assign(t->data, t->data + t->dataLength);
            sdrType = t->sdr->type;
            return 1;
        });
        RTI_SetElementCallback(f, CGM_ELEM_BITONALTILE, +[](const CgmCallbackHeader*, const void* d, int32_t*) {
            const CgmBitonalTileParams* t = static_cast<const CgmBitonalTileParams*>(d);
            cells.assign(t->data, t->data + t->dataLength);
            sdrType = t->sdr->type;
            foreground = t->foreground;
            return 1;
        });
    };
    // Hexadecimal digits are read in either case, and the comment between percent signs and the
    // blank are passed over. The odd last digit is filled up with a zero, so 1 becomes 0x10.
    ASSERT_EQ(Parse("BEGMF 'x'; TILE 2 0 0 10 1 5 0a%c%Ff 1; ENDMF;", setup), 0) << RTI_GetError();
    EXPECT_EQ(cells, (std::vector<uint8_t>{0x0A, 0xFF, 0x10}));
    EXPECT_EQ(sdrType, 10);
    // Binary BITONALTILE: compression, padding, two colour indexes, a framed SDR, then the cells.
    Binary b;
    // The byte 6 is the frame: it counts the record's type 4, count 1 and value 9, two bytes each.
    // The foreground is the second index, 7.
    b.begin().el(4, 28, Bytes().u16(2).u16(0).u8(1).u8(7).u8(6).u16(4).u16(1).u16(9).u8(0xAB).u8(0xCD).u8(0xEF)).end();
    ASSERT_EQ(Parse(AsText(b), setup), 0) << RTI_GetError();
    EXPECT_EQ(cells, (std::vector<uint8_t>{0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(foreground.index, 7);
    EXPECT_EQ(sdrType, 4);
    // Older files hold the member bare; one without values is still told from an empty frame.
    Binary bare;
    // Here the record starts straight with type 6 and a count of 0. Its first byte is 0, which
    // taken as a frame length would mean an empty record and put 06 00 00 in front of the cells.
    bare.begin().el(4, 28, Bytes().u16(2).u16(0).u8(1).u8(7).u16(6).u16(0).u8(0xAB).u8(0xCD).u8(0xEF)).end();
    ASSERT_EQ(Parse(AsText(bare), setup), 0) << RTI_GetError();
    EXPECT_EQ(cells, (std::vector<uint8_t>{0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(sdrType, 6);
}

TEST_F(ReaderTest, NoopAndApplicationStructures)
{
    static int32_t skipped = -1;
    static std::string apsType;
    const auto setup = [](int32_t f) {
        RTI_SetElementCallback(f, CGM_ELEM_NOOP, +[](const CgmCallbackHeader*, int32_t n) {
            skipped = n;
            return 1;
        });
        RTI_SetElementCallback(f, CGM_ELEM_BEGAPS, +[](const CgmCallbackHeader*, const void* d) {
            apsType = static_cast<const CgmBegApsParams*>(d)->type;
            return 1;
        });
    };
    // The 0 turns skipping off, unlike in the other tests. The semicolon inside the quotes must
    // not end the NOOP.
    ASSERT_EQ(Parse("BEGMF 'x'; NOOP 'a;b' 1 2; BEGAPS 'id' 'hotspot' STLIST; APSATTR 'name' 14 1 'x'; ENDMF;", setup, 0), 0)
        << RTI_GetError();
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(apsType, "hotspot");
    Binary b;
    // The callback gets the sum over both partitions, 3 + 4 = 7, without headers or padding.
    b.begin().parts(0, 0, Bytes().raw(std::vector<uint8_t>(7, 0)), {3, 4}).end();
    ASSERT_EQ(Parse(AsText(b), setup, 0), 0) << RTI_GetError();
    EXPECT_EQ(skipped, 7);
}

TEST_F(ReaderTest, EnumerationsAndState)
{
    static std::vector<int32_t> values;
    const auto setup = [](int32_t f) {
        // These elements carry one enumeration value, which their callbacks receive as a plain
        // number, so they can share one.
        for (int32_t e : {CGM_ELEM_INTSTYLE, CGM_ELEM_TEXTPATH, CGM_ELEM_CLIP})
            RTI_SetElementCallback(f, e, +[](const CgmCallbackHeader*, int32_t v) {
                values.push_back(v);
                return 1;
            });
        RTI_SetElementCallback(f, CGM_ELEM_ENDMF, CaptureState);
    };
    values.clear();
    ASSERT_EQ(Parse("BEGMF 'x'; INTSTYLE hatch; TEXTPATH Up; CLIP off; VDCTYPE real; COLRMODE direct; ENDMF;", setup), 0);
    // Keywords are matched in any case: hatch is 3, Up is 2 and off is 0, in file order.
    EXPECT_EQ(values, (std::vector<int32_t>{3, 2, 0}));
    EXPECT_EQ(g_state.vdcType, CGM_VDC_REAL);
    EXPECT_EQ(g_state.colourMode, CGM_COLOUR_DIRECT);
    // Skipping is on here, but it does not excuse a bad value in a known element.
    EXPECT_EQ(Parse("BEGMF 'x'; INTSTYLE sometimes; ENDMF;", setup), 1);
    EXPECT_EQ(RTI_GetError(), RTI_ERR_SYNTAX);
    // No callback is registered for TEXTALIGN, so only the result of the parse can be checked.
    EXPECT_EQ(Parse("BEGMF 'x'; TEXTALIGN RIGHT BASE 0.0 0.0; ENDMF;", setup), 0);
}

TEST_F(ReaderTest, CellDataMeasuredAcrossRefills)
{
    // 300 x 400 8-bit cells (120,000 bytes over four partitions) in a streamed file, after
    // 20,000 bytes of NOOPs so that the cell data start well inside the first buffer.
    static std::vector<uint8_t> cells;
    // Starts at -1, a value the callback would not leave behind if it were given 0 or 1.
    static int32_t own = -1;
    Bytes p;
    p.u16(0).u16(0).u16(300).u16(400).u16(300).u16(0).u16(300).u16(400).u16(8).u16(1);
    // Neighbouring cells differ by 7 in their low byte, so data shifted by a single byte would not
    // match.
    for (int i = 0; i < 120000; ++i) p.u8(static_cast<uint32_t>(i * 7));
    Binary b;
    b.begin();
    for (int i = 0; i < 20; ++i) b.el(0, 0, Bytes().raw(std::vector<uint8_t>(998, 0)));
    // The LINE behind the cells shows that the reader goes on at the right byte after the long
    // element.
    b.el(4, 9, p).el(4, 1, Bytes().u16(1).u16(2).u16(3).u16(4)).end();
    // Guards the test's own data: a shorter file might not make the reader refill its buffer.
    ASSERT_GT(b.b.size(), 65536u * 2);
    ASSERT_EQ(Parse(AsText(b), [](int32_t f) {
                  RTI_SetElementCallback(f, CGM_ELEM_CELLARRAY, +[](const CgmCallbackHeader*, const void* d, int32_t* o) {
                      const CgmCellArrayParams* a = static_cast<const CgmCellArrayParams*>(d);
                      cells.assign(a->data, a->data + a->dataLength);
                      own = *o;
                      return 1;
                  });
                  RTI_SetElementCallback(f, CGM_ELEM_LINE, CapturePoints);
              }),
              0)
        << RTI_GetError();
    ASSERT_EQ(cells.size(), 120000u);
    // The callback was offered the buffer and left the flag as it was, so freeing stays with the
    // reader.
    EXPECT_EQ(own, 1);
    // Samples every 997th cell, 121 in all, spread over the whole array and so over its
    // partitions.
    for (int i = 0; i < 120000; i += 997) ASSERT_EQ(cells[i], static_cast<uint8_t>(i * 7)) << i;
    ASSERT_EQ(g_points.size(), 2u);
    EXPECT_EQ(g_points[1].y.integer, 4);
}
