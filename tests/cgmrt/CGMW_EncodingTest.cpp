// Byte-exact checks of the writer's encoding rules: binary headers and partitions, integer and
// real widths, strings, clear-text quoting, real formatting and line wrapping, and the refusals
// that write nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"
#include "CGMW_TestSupport.h"

using cgmw_test::ReadBytes;
using cgmw_test::ReadText;
using cgmw_test::ScratchFolder;
using cgmw_test::WriteWith;
using Bytes = std::vector<unsigned char>;

namespace {

// Bytes waiting in the current file's buffer.
long Buffered() {
    // Needs a selected file, because the current file is dereferenced here; the tests therefore
    // call it only inside a WriteWith callback. The result is a distance within the buffer, not a
    // file size, so two readings compare only while nothing has been flushed between them.
    const CgmOutFile* out = CGMW_CurrentFile();
    return out->bufferPos - out->bufferStart;
}

// The range from to from + n must lie inside bytes, since the iterators are not checked. Several
// tests assert the total size first for that reason.
Bytes Slice(const Bytes& bytes, size_t from, size_t n) {
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + n));
}

// Each test gets its own scratch folder and output path. The path is built from the folder, so
// folder has to stay declared first: members are initialised in the order they are declared.
class CgmwEncoding : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string path = folder.File("out.cgm");
};

// The low five bits of a binary header hold the length up to 30; the value 31 there announces the
// long form, with the real length in a following word. The two strings land on either side of that
// limit.
TEST_F(CgmwEncoding, HeaderShortAndLongFormAroundThirtyOneBytes) {
    const std::string s29(29, 'a');  // 30 parameter bytes with the length byte
    const std::string s30(30, 'b');  // 31
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] {
                  if (CGMW_StringElement(CGM_ELEM_BEGMF, s29.c_str()) != 0) return 1;
                  return CGMW_StringElement(CGM_ELEM_MFDESC, s30.c_str());
              }),
              0);
    const Bytes bytes = ReadBytes(path);
    // The first element takes 2 + 30 bytes, an even number, so it gets no pad byte and the second
    // starts at offset 32. The second has 31 parameter bytes and needs one pad byte to end on a
    // word.
    ASSERT_EQ(bytes.size(), 2u + 30u + 4u + 31u + 1u);
    // BEGMF is class 0, identifier 1: 0x0020 plus the length 30 (0x1E) gives 0x003E. The third
    // byte is the string's own length, 29.
    EXPECT_EQ(Slice(bytes, 0, 3), (Bytes{0x00, 0x3E, 29}));
    // MFDESC is class 1, identifier 2: 0x1040, long form 31, then the length word and a pad byte.
    EXPECT_EQ(Slice(bytes, 32, 5), (Bytes{0x10, 0x5F, 0x00, 0x1F, 30}));
    EXPECT_EQ(bytes.back(), 0x00);
}

TEST_F(CgmwEncoding, FortyThousandBytesTakeTwoPartitions) {
    // COLRTABLE with 8-bit index and components: 1 + 3 × 13,333 = 40,000 parameter bytes.
    std::vector<int32_t> colours(3 * 13333);
    // The remainder stays below 251, so each value fits its 8-bit component and can be compared
    // with a single output byte.
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<int32_t>(i % 251);
    const CgmColourTable table{0, 13333, colours.data()};
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] { return CGMW_ColrTable(&table); }), 0);
    const Bytes bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 4u + 32704u + 2u + 7296u);
    // COLRTABLE is class 5, identifier 34: 0x5440 plus the long-form mark 31 gives 0x545F. In the
    // length word 0xFFC0 the top bit says that another partition follows, and the other 15 bits
    // are 0x7FC0 = 32,704.
    EXPECT_EQ(Slice(bytes, 0, 4), (Bytes{0x54, 0x5F, 0xFF, 0xC0}));
    // A continuation partition has only a length word, no second element header. 0x1C80 is 7,296
    // with the top bit clear, so it is the last one; 32,704 + 7,296 makes the 40,000 bytes.
    EXPECT_EQ(Slice(bytes, 4 + 32704, 2), (Bytes{0x1C, 0x80}));
    EXPECT_EQ(bytes[4], 0);  // the start index
    // The start index occupies the first parameter byte, so colour value i stands at offset 5 + i.
    // Here i is 32,702, which puts it at offset 32,707, the last byte before the second length
    // word at 32,708. Its value is 32,702 % 251 = 72.
    EXPECT_EQ(bytes[5 + 3 * 10900 + 2], colours[3 * 10900 + 2]);  // last value of partition one
}

// 32,704 is not divisible by 3, so a partition filled to the limit would cut a value in two.
// 10,901 whole values take 32,703 bytes, and that odd length brings in a pad byte in the middle of
// the element.
TEST_F(CgmwEncoding, ThreeByteValuesEndEveryPartitionWhole) {
    // 24-bit VDC: a full partition holds 32,703 bytes, a whole number of values.
    std::vector<CgmPoint> points(6000);
    // Only x is set and y stays zero. The 6,000 points still give 12,000 values, or 36,000 bytes
    // at 24 bits each.
    for (size_t i = 0; i < points.size(); ++i) points[i].x.integer = static_cast<int32_t>(i);
    const CgmPointList list{6000, 0, points.data()};
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] {
                  if (CGMW_IntegerPrec(CGM_ELEM_VDCINTEGERPREC, 24, 0) != 0) return 1;
                  return CGMW_PointList(CGM_ELEM_POLYGON, &list);
              }),
              0);
    const Bytes bytes = ReadBytes(path);
    const size_t start = 4;  // after VDCINTEGERPREC
    // 36,000 - 32,703 leaves 3,297 bytes, which is 1,099 whole values. Both partitions are odd in
    // length, so each is followed by a pad byte.
    ASSERT_EQ(bytes.size(), start + 4 + 32703 + 1 + 2 + 3297 + 1);
    EXPECT_EQ(Slice(bytes, start, 4), (Bytes{0x40, 0xFF, 0xFF, 0xBF}));  // POLYGON 4/7, 32,703 bytes, more
    EXPECT_EQ(Slice(bytes, start + 4 + 32703, 3), (Bytes{0x00, 0x0C, 0xE1}));  // pad, then 3,297 bytes
}

TEST_F(CgmwEncoding, ALongRecordIsFramedInPartsLikeAString) {
    // APSATTR "AB" (3 bytes), then a record of 17,000 signed 16-bit values: 34,004 bytes of
    // members, framed as 255, a first part of 32,767 bytes (top bit: more follows) and a second
    // part of 1,237. The frame runs across the element's partitions like a string: the first
    // partition is full at 32,704 bytes, wherever that falls in the record.
    std::vector<int32_t> values(17000, 0x0102);
    CgmSdrNode record{9, 17000, CGM_SDR_SIGNED, values.data()};
    const CgmApsAttrParams params{"AB", &record};
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] { return CGMW_ApsAttr(&params); }), 0);
    const Bytes bytes = ReadBytes(path);
    // In order: the name with its length byte, the 255 mark, the first part's word and bytes, then
    // the second part's word and bytes. That is 34,012 bytes, so 1,308 remain after the first
    // partition, an even number that needs no pad.
    const size_t total = 3 + 1 + 2 + 32767 + 2 + 1237;
    ASSERT_EQ(bytes.size(), 4 + 32704 + 2 + (total - 32704));
    EXPECT_EQ(Slice(bytes, 0, 4), (Bytes{0x90, 0x3F, 0xFF, 0xC0}));  // APSATTR 9/1, 32,704 bytes, more
    // The name, the frame's 255 and its first word, then type 9 and the count 17,000.
    EXPECT_EQ(Slice(bytes, 4, 10), (Bytes{0x02, 'A', 'B', 0xFF, 0xFF, 0xFF, 0x00, 0x09, 0x42, 0x68}));
    EXPECT_EQ(Slice(bytes, 4 + 32704, 2), (Bytes{0x05, 0x1C}));  // the last partition: 1,308 bytes
    // Member byte k stands at 4 + 3 + 3 + k before the partition word and 2 bytes later after it:
    // the second part's word follows member byte 32,766.
    const size_t secondWord = 4 + 3 + 3 + 32767 + 2;
    // 0x04D5 is 1,237 with the top bit clear, which marks the final part of the record. The
    // record's words and the partition's words use the same top-bit rule but count independently
    // of each other.
    EXPECT_EQ(Slice(bytes, secondWord, 2), (Bytes{0x04, 0xD5}));
    EXPECT_EQ(bytes.size(), secondWord + 2 + 1237);
}

TEST_F(CgmwEncoding, RecordsCarryTheirCountLikeAString) {
    // Bytes laid out by hand from the binary layout: APSATTR 9/1, the name, then the record's
    // count and its member (type 14 as a 16-bit index, count 1 as a 16-bit integer, the string).
    const char* text[] = {"h1xyz"};
    CgmSdrNode member{14, 1, CGM_SDR_STRINGS, text};
    const CgmApsAttrParams params{"Description", &member};
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] { return CGMW_ApsAttr(&params); }), 0);
    // The name takes 1 + 11 bytes and the record 1 + 10, together 23. APSATTR's 0x9020 plus 23
    // (0x17) gives the short header 0x9037, and the odd length explains the zero byte that ends
    // the expected output.
    Bytes expected{0x90, 0x37, 0x0B};
    for (char c : std::string("Description")) expected.push_back(static_cast<unsigned char>(c));
    for (int b : {0x0A, 0x00, 0x0E, 0x00, 0x01, 0x05, int{'h'}, int{'1'}, int{'x'}, int{'y'}, int{'z'}, 0x00})
        expected.push_back(static_cast<unsigned char>(b));
    EXPECT_EQ(ReadBytes(path), expected);

    // 300 bytes of members: 255, then one word of 300 without the continuation bit.
    const std::string long1(293, 'a');
    // At 293 characters the inner string needs the long form itself: 255, a two-byte word, then
    // the text, 296 bytes in all. Type and count add 4, which gives the 300 member bytes.
    const char* longText[] = {long1.c_str()};
    CgmSdrNode longMember{13, 1, CGM_SDR_STRINGS, longText};
    const CgmApsAttrParams longParams{"L", &longMember};
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] { return CGMW_ApsAttr(&longParams); }), 0);
    const Bytes bytes = ReadBytes(path);
    // Long header 4, name 2, record length 3, members 300 and one pad byte. The parameter length
    // is therefore 305, the 0x0131 in the header.
    ASSERT_EQ(bytes.size(), 4u + 2 + 3 + 300 + 1);
    EXPECT_EQ(Slice(bytes, 0, 12), (Bytes{0x90, 0x3F, 0x01, 0x31, 0x01, 'L', 0xFF, 0x01, 0x2C, 0x00, 0x0D, 0x00}));

    // Clear text: the members inside one quoted string.
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_CLEAR_TEXT, [&] { return CGMW_ApsAttr(&params); }), 0);
    const Bytes clear = ReadBytes(path);
    EXPECT_EQ(std::string(clear.begin(), clear.end()), "APSATTR \"Description\" '14 1 \"h1xyz\"';\n");
}

// The order of the calls matters: INTEGERPREC 24 changes the width of the integers that come after
// it, but not of its own parameter. The expected bytes show where the new width applies and where
// a field keeps 16 bits.
TEST_F(CgmwEncoding, IntegerAndRealWidths) {
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] {
                  if (CGMW_IntegerPrec(CGM_ELEM_INTEGERPREC, 24, 0) != 0) return 1;
                  if (CGMW_IntegerElement(CGM_ELEM_MFVERSION, -2) != 0) return 1;
                  // Fixed-point reals are a signed 16-bit whole part and an unsigned 16-bit
                  // fraction that is added to it. -1.5 is thus stored as -2 (0xFFFE) plus 0.5
                  // (0x8000).
                  if (CGMW_RealElement(CGM_ELEM_CHAREXPAN, -1.5) != 0) return 1;
                  // The first value, 1.0, picks the fixed-point form and is written as a 16-bit
                  // 0x0001. The two widths of 32 are ordinary integers, so they take 24 bits each
                  // under the INTEGERPREC above: 2 + 3 + 3 = 8 bytes.
                  return CGMW_RealPrec(CGM_ELEM_REALPREC, 1.0, 32.0, 32);
              }),
              0);
    const Bytes bytes = ReadBytes(path);
    const Bytes expected = {
        0x10, 0x82, 0x00, 0x18,                   // INTEGERPREC 24, still written in 16 bits
        0x10, 0x23, 0xFF, 0xFF, 0xFE, 0x00,       // MFVERSION -2 in 24 bits, pad byte
        0x51, 0x84, 0xFF, 0xFE, 0x80, 0x00,       // CHAREXPAN -1.5, fixed 32
        0x10, 0xA8, 0x00, 0x01, 0x00, 0x00, 0x20, 0x00, 0x00, 0x20,  // REALPREC fixed 64
    };
    EXPECT_EQ(bytes, expected);
}

// Later elements are encoded from the precisions held in the current file's state, so each
// precision element has to update it as well as write itself. The state is read inside the
// callback, while the file is still the selected one.
TEST_F(CgmwEncoding, PrecisionElementsSetTheState) {
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] {
                  if (CGMW_IntegerPrec(CGM_ELEM_INTEGERPREC, 16, 0) != 0) return 1;
                  EXPECT_EQ(CGMW_CurrentFile()->state.integerPrecision, CGM_PREC_16);
                  // 1.0 means fixed point and 16 + 16 bits select FIXED32. Below, 0.0 means
                  // floating point and 12 + 52 bits select FLOAT64, this time for VDC reals, which
                  // have a precision of their own.
                  if (CGMW_RealPrec(CGM_ELEM_REALPREC, 1.0, 16.0, 16) != 0) return 1;
                  EXPECT_EQ(CGMW_CurrentFile()->state.realPrecision, CGM_REAL_FIXED32);
                  if (CGMW_RealPrec(CGM_ELEM_VDCREALPREC, 0.0, 12.0, 52) != 0) return 1;
                  EXPECT_EQ(CGMW_CurrentFile()->state.vdcRealPrecision, CGM_REAL_FLOAT64);
                  // COLRPREC goes through the general integer call, not a precision call of its
                  // own, and must still change the state.
                  if (CGMW_IntegerElement(CGM_ELEM_COLRPREC, 16) != 0) return 1;
                  EXPECT_EQ(CGMW_CurrentFile()->state.colourPrecision, CGM_PREC_16);
                  if (CGMW_IndexPrec(32, 0) != 0) return 1;
                  EXPECT_EQ(CGMW_CurrentFile()->state.indexPrecision, CGM_PREC_32);
                  return 0;
              }),
              0);
    EXPECT_EQ(Slice(ReadBytes(path), 0, 4), (Bytes{0x10, 0x82, 0x00, 0x10}));
}

// A single length byte reaches up to 254, because 255 announces a two-byte length word instead.
// The 300 characters therefore cost 3 extra bytes and the 254 characters only one.
TEST_F(CgmwEncoding, BinaryStringLengths) {
    const std::string s300(300, 'x');
    const std::string s254(254, 'y');
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] {
                  if (CGMW_StringElement(CGM_ELEM_BEGMF, s300.c_str()) != 0) return 1;
                  return CGMW_StringElement(CGM_ELEM_BEGPIC, s254.c_str());
              }),
              0);
    const Bytes bytes = ReadBytes(path);
    EXPECT_EQ(Slice(bytes, 0, 7), (Bytes{0x00, 0x3F, 0x01, 0x2F, 0xFF, 0x01, 0x2C}));
    // The first element is a 4-byte header, 3 + 300 parameter bytes and one pad byte, so the
    // second begins at offset 308. Its length of 255 (0x00FF) is the 254 characters plus their
    // length byte.
    const size_t second = 4 + 303 + 1;
    EXPECT_EQ(Slice(bytes, second, 5), (Bytes{0x00, 0x7F, 0x00, 0xFF, 0xFE}));
}

// Each refused call has to return 1, set its own error code and leave the buffer as long as it
// was. A refusal found halfway through an element would otherwise leave part of it in the output.
TEST_F(CgmwEncoding, RefusalsWriteNothing) {
    // One character more than the 32,704 bytes a string may have.
    const std::string tooLong(32705, 'z');
    std::vector<CgmPoint> points(3);
    const CgmPointList incremental{3, 1, points.data()};
    const CgmStringList noFonts{0, nullptr};
    const int32_t onlyEnd[] = {CGM_ELEM_ENDMFDEFAULTS};
    const CgmElementList endOnly{1, onlyEnd};
    // An indexed colour whose index, 300, exceeds the 255 that the default 8-bit colour index can
    // hold.
    const CgmColour wideIndex{0, {300}, 0, 0};
    WriteWith(path, CGM_ENCODING_BINARY, [&] {
        struct Case {
            const char* what;
            std::function<int()> call;
            int code;
        } cases[] = {
            {"string above 32,704 bytes", [&] { return CGMW_StringElement(CGM_ELEM_BEGMF, tooLong.c_str()); }, 3013},
            {"incremental line", [&] { return CGMW_PointList(CGM_ELEM_INCRLINE, &incremental); }, 3015},
            {"empty font list", [&] { return CGMW_FontList(&noFonts); }, 3016},
            {"element list of ENDMFDEFAULTS only", [&] { return CGMW_MfElemList(&endOnly); }, 3016},
            {"VDC type 2", [] { return CGMW_VdcType(2); }, 3013},
            {"colour index above its precision", [&] { return CGMW_ColourElement(CGM_ELEM_LINECOLR, &wideIndex); }, 3013},
            {"fixed-point real out of range", [] { return CGMW_RealElement(CGM_ELEM_CHAREXPAN, 40000.0); }, 3013},
            {"interior style 5", [] { return CGMW_IntStyle(5); }, 3013},
            {"direct colour in an indexed file", [] {
                 const CgmColour rgb{1, {1}, 2, 3};
                 return CGMW_ColourElement(CGM_ELEM_FILLCOLR, &rgb);
             }, 3013},
        };
        for (const Case& c : cases) {
            // Measured again for each case, so a case that did write something is reported by
            // itself and does not make the following ones fail.
            const long before = Buffered();
            EXPECT_EQ(c.call(), 1) << c.what;
            EXPECT_EQ(CGMW_GetError(), c.code) << c.what;
            EXPECT_EQ(Buffered(), before) << c.what;
        }
        // The file holds refused elements and is not meant to be kept, so the callback reports
        // failure and the result of WriteWith is not looked at.
        return 1;
    });
}

TEST_F(CgmwEncoding, ValuesTooWideForTheirPrecisionAreRefused) {
    WriteWith(path, CGM_ENCODING_BINARY, [&] {
        CgmPoint far[2] = {};
        // A signed 16-bit integer ends at 32,767, so a single coordinate of 40,000 is enough to
        // have the whole rectangle refused.
        far[1].x.integer = 40000;  // VDC integers are 16 bits by default
        EXPECT_EQ(CGMW_VdcRectangle(CGM_ELEM_VDCEXT, far), 1);
        EXPECT_EQ(CGMW_GetError(), 3013);
        // Widened first, the same value is written.
        EXPECT_EQ(CGMW_IntegerPrec(CGM_ELEM_VDCINTEGERPREC, 32, 0), 0);
        // The earlier refusal does not stop later elements from being accepted. Whether the file
        // as a whole may be kept is settled at closing.
        EXPECT_EQ(CGMW_VdcRectangle(CGM_ELEM_VDCEXT, far), 0);
        return 1;
    });
}

TEST_F(CgmwEncoding, RealsTheFloatingFormCannotHoldAreRefused) {
    WriteWith(path, CGM_ENCODING_BINARY, [&] {
        struct Case {
            int exponent, fraction;  // REAL PRECISION of the floating form
            // Exponent and fraction widths add up to the size of the form: 9 + 23 is 32 bits, 12 +
            // 52 is 64. NaN and infinity have bit patterns in both forms and are refused all the
            // same.
            double value;
        } cases[] = {
            {9, 23, 1e39},                                       // beyond single precision
            {9, 23, -std::numeric_limits<double>::infinity()},
            {12, 52, std::numeric_limits<double>::quiet_NaN()},
            {12, 52, std::numeric_limits<double>::infinity()},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(CGMW_RealPrec(CGM_ELEM_REALPREC, 0.0, c.exponent, c.fraction), 0);
            // Taken after the precision element, which is itself written and so lengthens the
            // buffer.
            const long before = Buffered();
            EXPECT_EQ(CGMW_RealElement(CGM_ELEM_CHAREXPAN, c.value), 1) << c.value;
            EXPECT_EQ(CGMW_GetError(), 3013) << c.value;
            EXPECT_EQ(Buffered(), before) << c.value;
        }
        // The largest single value still fits.
        EXPECT_EQ(CGMW_RealPrec(CGM_ELEM_REALPREC, 0.0, 9, 23), 0);
        // The cases above ended in the 64-bit form, so the single form had to be chosen again for
        // this to be a test of its upper end. 1e39 was refused; the largest float, about 3.4e38,
        // is accepted.
        EXPECT_EQ(CGMW_RealElement(CGM_ELEM_CHAREXPAN, std::numeric_limits<float>::max()), 0);
        return 1;
    });
}

TEST_F(CgmwEncoding, DirectCellRowsBeyondTheIntegerRangeAreRefused) {
    // Three components per direct cell: a row of 2^30 cells has more than 2^31 of them.
    for (int encoding : {CGM_ENCODING_BINARY, CGM_ENCODING_CLEAR_TEXT}) {
        WriteWith(path, encoding, [&] {
            // At the default 16 bits the count of 2^30 would itself be too wide in binary and give
            // the same code 3013. With 32 bits it fits, and what remains too large is the 3 × 2^30
            // = 3,221,225,472 components.
            EXPECT_EQ(CGMW_IntegerPrec(CGM_ELEM_INTEGERPREC, 32, 0), 0);
            EXPECT_EQ(CGMW_ModeElement(CGM_ELEM_COLRMODE, 1), 0);
            // Only three bytes stand behind a row said to hold 2^30 cells, so the refusal has to
            // come before the cells are read.
            uint8_t cells[3] = {1, 2, 3};
            const long before = Buffered();
            const CgmPatTableParams pattern{1, 1, 1 << 30, 1, 8, 3, cells};
            EXPECT_EQ(CGMW_PatTable(&pattern), 1);
            EXPECT_EQ(CGMW_GetError(), 3013);
            CgmCellArrayParams array{};
            array.colourMode = 1;
            array.nx = 1 << 30;
            array.ny = 1;
            array.precision = 8;
            array.representation = 1;
            array.dataLength = 3;
            array.data = cells;
            EXPECT_EQ(CGMW_CellArray(&array), 1);
            EXPECT_EQ(CGMW_GetError(), 3013);
            // The count was taken before both calls, so this one comparison covers the pattern
            // table and the cell array.
            EXPECT_EQ(Buffered(), before);
            return 1;
        });
    }
}

TEST_F(CgmwEncoding, DefaultsReplacementIsOneElementOfAtMost512Bytes) {
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] {
                  // From here until CGMW_EndMfDefaults the elements are collected, not written one
                  // by one. They become the parameters of one element, whose header needs their
                  // total length: 6 + 4 = 10 bytes, the 0x0A in 0x118A.
                  if (CGMW_BegMfDefaults() != 0) return 1;
                  if (CGMW_RealElement(CGM_ELEM_CHARSPACE, 0.5) != 0) return 1;
                  if (CGMW_IntStyle(1) != 0) return 1;
                  return CGMW_EndMfDefaults();
              }),
              0);
    // BEGMFDEFAULTS (1/12) holding CHARSPACE (5/13) 0.5 and INTSTYLE (5/22) SOLID.
    EXPECT_EQ(ReadBytes(path), (Bytes{0x11, 0x8A, 0x51, 0xA4, 0x00, 0x00, 0x80, 0x00, 0x52, 0xC2, 0x00, 0x01}));

    WriteWith(path, CGM_ENCODING_BINARY, [&] {
        EXPECT_EQ(CGMW_BegMfDefaults(), 0);
        // Each CHAREXPAN is 6 bytes: 85 fit in 510 bytes, the 86th would need bytes 511 to 516.
        for (int i = 0; i < 85; ++i) EXPECT_EQ(CGMW_RealElement(CGM_ELEM_CHAREXPAN, 1.0), 0);
        // The 85 elements have filled 510 of the 512 bytes. Raw bytes can then reach the limit
        // exactly, which 6-byte elements cannot.
        const unsigned char two[2] = {0, 0};
        EXPECT_EQ(CGMW_PutBytes(two, 2), 0);     // bytes 511 and 512
        EXPECT_EQ(CGMW_PutBytes(two, 1), 1);     // the 513th
        EXPECT_EQ(CGMW_GetError(), 3014);
        // The limit holds for elements as it does for raw bytes, with the same code 3014.
        EXPECT_EQ(CGMW_RealElement(CGM_ELEM_CHAREXPAN, 1.0), 1);  // a whole element that no longer fits
        EXPECT_EQ(CGMW_GetError(), 3014);
        EXPECT_EQ(CGMW_BegMfDefaults(), 1);      // nested: the collected defaults would be lost
        EXPECT_EQ(CGMW_GetError(), 3013);
        return 1;
    });
}

// The quote that occurs less often in the text is used, and its occurrences inside are doubled.
// a'b'c"d has two single quotes and one double, so it is put in double quotes and one character is
// doubled. With one of each the single quote is taken, and with neither the double quote.
TEST_F(CgmwEncoding, ClearTextQuotingPicksTheQuoteThatNeedsNoDoubling) {
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"he said \"hi\"", "BEGMF 'he said \"hi\"';\n"},
        {"it's", "BEGMF \"it's\";\n"},
        {"a'b'c\"d", "BEGMF \"a'b'c\"\"d\";\n"},
        {"", "BEGMF \"\";\n"},
        {nullptr, "BEGMF \"\";\n"},   // no text is written as the empty string
        {"both ' and \"", "BEGMF 'both '' and \"';\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(WriteWith(path, CGM_ENCODING_CLEAR_TEXT, [&] { return CGMW_StringElement(CGM_ELEM_BEGMF, c.text); }), 0);
        EXPECT_EQ(ReadText(path), c.written) << (c.text ? c.text : "(none)");
    }
}

// A value is formatted with the given number of decimals and its trailing zeros are then cut back
// to one. 1.5 with 4 decimals is 1.5000 and becomes 1.50; 3.14159 is rounded to 3.1416 and has no
// zero to cut; with 0 decimals there is no point at all.
TEST_F(CgmwEncoding, ClearTextRealsKeepOneTrailingZero) {
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {100.0, 4, "100.0"}, {0.25, 4, "0.250"}, {1.5, 4, "1.50"}, {3.14159, 4, "3.1416"},
        {2.0, 4, "2.0"},     {-0.5, 4, "-0.50"}, {7.0, 0, "7"},    {3.14159, 8, "3.141590"},
    };
    for (const Case& c : cases) {
        char text[64];
        // The return value is the number of characters, which is why the text is built from n and
        // does not rely on a terminator. A value that cannot be formatted gives -1.
        const int n = CGMW_FormatReal(c.value, c.digits, text, sizeof text);
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(text, static_cast<size_t>(n)), c.text) << c.value;
    }
    char text[64];
    EXPECT_EQ(CGMW_FormatReal(1.0 / 0.0, 4, text, sizeof text), -1);

    ASSERT_EQ(WriteWith(path, CGM_ENCODING_CLEAR_TEXT, [&] {
                  if (CGMW_RealElement(CGM_ELEM_CHAREXPAN, 1.5) != 0) return 1;
                  // The last argument is the number of decimals for the reals that follow.
                  // CHAREXPAN before it is written with the default 4, CHARSPACE after it with 8,
                  // where 3.14159000 is cut back to 3.141590.
                  if (CGMW_RealPrec(CGM_ELEM_REALPREC, -32767.0, 32767.0, 8) != 0) return 1;
                  return CGMW_RealElement(CGM_ELEM_CHARSPACE, 3.14159);
              }),
              0);
    EXPECT_EQ(ReadText(path), "CHAREXPAN 1.50;\nREALPREC -32767.0 32767.0 8;\nCHARSPACE 3.141590;\n");
}

TEST_F(CgmwEncoding, ClearTextWrapsBeforeColumnEighty) {
    // Each point adds 13 characters, such as " 10000 -20000", so 40 points make well over 500
    // characters and need several lines.
    std::vector<CgmPoint> points(40);
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].x.integer = static_cast<int32_t>(10000 + i);
        points[i].y.integer = -static_cast<int32_t>(20000 + i);
    }
    const CgmPointList list{40, 0, points.data()};
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_CLEAR_TEXT, [&] { return CGMW_PointList(CGM_ELEM_LINE, &list); }), 0);
    const std::string text = ReadText(path);
    size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 80u) << line;
        // Lines after the first begin with the space that separates tokens. A break therefore
        // falls between two numbers and never inside one.
        if (lines > 0) {
            EXPECT_EQ(line[0], ' ') << line;
        }
        // A line is broken only when the next token would not have fitted.
        if (end + 1 < text.size()) {
            // The character at end + 1 is the leading space and the token starts at end + 2, so
            // next - end counts the space, the token and one character more. The first line stops
            // at 75 characters: " -20005" would make it 82.
            const size_t next = text.find_first_of(" ;\n", end + 2);
            EXPECT_GT(line.size() + (next - end), 80u) << line;
        }
        ++lines;
        start = end + 1;
    }
    EXPECT_GT(lines, 3);
    EXPECT_EQ(text.substr(0, 17), "LINE 10000 -20000");
    EXPECT_EQ(text.substr(text.size() - 2), ";\n");
}

TEST_F(CgmwEncoding, ClearTextElementForms) {
    const int32_t two[] = {CGM_ELEM_LINE, CGM_ELEM_POLYGON};
    const CgmElementList list{2, two};
    const int32_t one[] = {CGM_ELEM_CIRCLE};
    const CgmElementList single{1, one};
    const CgmTextAlignParams align{3, 4, 0.0, 1.0};
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_CLEAR_TEXT, [&] {
                  if (CGMW_MfElemList(&list) != 0) return 1;
                  if (CGMW_MfElemList(&single) != 0) return 1;
                  // In clear text the same call takes the smallest and the largest integer, where
                  // binary takes a bit count in the first argument.
                  if (CGMW_IntegerPrec(CGM_ELEM_INTEGERPREC, -32767, 32767) != 0) return 1;
                  if (CGMW_TextAlign(&align) != 0) return 1;
                  if (CGMW_ModeElement(CGM_ELEM_COLRMODE, 1) != 0) return 1;
                  if (CGMW_ScaleMode(1, 0.25) != 0) return 1;
                  // Clear text does not gather the defaults into one element: the opening, the
                  // contents and the closing are each written as a line of their own.
                  if (CGMW_BegMfDefaults() != 0) return 1;
                  if (CGMW_OnOffElement(CGM_ELEM_EDGEVIS, 1) != 0) return 1;
                  if (CGMW_EndMfDefaults() != 0) return 1;
                  return CGMW_NoParamElement(CGM_ELEM_ENDMF);
              }),
              0);
    EXPECT_EQ(ReadText(path),
              "MFELEMLIST \"LINE POLYGON\";\n"
              "MFELEMLIST \"CIRCLE\";\n"
              "INTEGERPREC -32767 32767;\n"
              "TEXTALIGN RIGHT BASE 0.0 1.0;\n"
              "COLRMODE DIRECT;\n"
              "SCALEMODE METRIC 0.250;\n"
              "BEGMFDEFAULTS;\n"
              "EDGEVIS ON;\n"
              "ENDMFDEFAULTS;\n"
              "ENDMF;\n");
}

TEST_F(CgmwEncoding, ClearTextCells) {
    // Direct cells with a default precision follow the colour precision: 16 bits here.
    const unsigned char cells[] = {0x00, 0x01, 0xFF, 0xFF, 0x12, 0x34};
    CgmCellArrayParams array{};
    array.colourMode = 1;
    array.nx = 1;
    array.ny = 1;
    // Zero stands for the default. The six data bytes are then read as three 16-bit components,
    // high byte first: 1, 65535 and 0x1234 = 4660.
    array.precision = 0;
    array.representation = 1;
    array.dataLength = 6;
    array.data = const_cast<unsigned char*>(cells);
    // 1-bit cells: rows of 10 cells aligned to 16 bits, only the first 10 bits of each written.
    const unsigned char bits[] = {0xA5, 0xC0, 0xFF, 0x3F};
    CgmCellArrayParams mono{};
    mono.nx = 10;
    mono.ny = 2;
    mono.precision = 1;
    mono.representation = 1;
    mono.dataLength = 4;
    mono.data = const_cast<unsigned char*>(bits);
    // Each row takes two bytes although 10 cells need only 10 bits. 0xA5 0xC0 gives 1 0 1 0 0 1 0
    // 1 1 1, and 0xFF 0x3F gives eight ones and two zeros; the six set bits left in 0x3F are
    // padding and must not appear.
    mono.rowAlignment = 1;
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_CLEAR_TEXT, [&] {
                  // Clear text states a colour precision as the largest component value, 65535 =
                  // 2^16 - 1, where binary states the number of bits.
                  if (CGMW_IntegerElement(CGM_ELEM_COLRPREC, 65535) != 0) return 1;
                  if (CGMW_ModeElement(CGM_ELEM_COLRMODE, 1) != 0) return 1;
                  if (CGMW_CellArray(&array) != 0) return 1;
                  // The second array holds colour indexes, not direct colours, so the file's
                  // colour mode is switched back before it.
                  if (CGMW_ModeElement(CGM_ELEM_COLRMODE, 0) != 0) return 1;
                  return CGMW_CellArray(&mono);
              }),
              0);
    EXPECT_EQ(ReadText(path),
              "COLRPREC 65535;\nCOLRMODE DIRECT;\n"
              "CELLARRAY 0 0 0 0 0 0 1 1 65535 1 65535 4660;\n"
              "COLRMODE INDEXED;\n"
              "CELLARRAY 0 0 0 0 0 0 10 2 1 1 0 1 0 0 1 0 1 1 1 1 1 1 1 1 1 1 1 0 0;\n");

    WriteWith(path, CGM_ENCODING_CLEAR_TEXT, [&] {
        CgmSdrNode empty{12, 0, 1, nullptr};
        unsigned char data[2] = {1, 2};
        CgmTileParams tile{0, 2, 0, 8, &empty, 2, data, 0};
        EXPECT_EQ(CGMW_Tile(&tile), 1);
        EXPECT_EQ(CGMW_GetError(), 3018);
        CgmCellArrayParams odd = array;
        odd.precision = 12;
        EXPECT_EQ(CGMW_CellArray(&odd), 1);
        EXPECT_EQ(CGMW_GetError(), 3018);
        return 1;
    });
}

// The record is present but empty, and the four data bytes must not reach the output. The
// parameters come to 2 + 2 + 1 + 1 + 1 + 4 = 11 bytes, the low five bits of 0x438B.
TEST_F(CgmwEncoding, BitonalTileWithoutCellDataClearsTheLength) {
    CgmSdrNode empty{12, 0, 1, nullptr};
    unsigned char data[4] = {1, 2, 3, 4};
    CgmBitonalTileParams tile{};
    tile.compression = 1;
    tile.background.index = 0;
    tile.foreground.index = 1;
    tile.sdr = &empty;
    tile.dataLength = 4;
    tile.data = data;
    ASSERT_EQ(WriteWith(path, CGM_ENCODING_BINARY, [&] { return CGMW_BitonalTile(&tile); }), 0);
    // The writer changes the caller's structure here, so tile cannot be const, and a caller who
    // reuses it has to set the length again.
    EXPECT_EQ(tile.dataLength, 0);
    // BITONALTILE 4/28: index 1, integer 0, colours 0 and 1, a record of 4 bytes: type 12 with
    // count 0; then the pad byte.
    EXPECT_EQ(ReadBytes(path),
              (Bytes{0x43, 0x8B, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x0C, 0x00, 0x00, 0x00}));
}

// Slot numbers run from 0 to 9. A number outside that range gives 3006, while a valid number with
// no open file gives 3007. The test uses no fixture, so it initialises the writer and closes
// everything itself.
TEST(CgmwErrors, SlotsAndErrorRanges) {
    CGMW_Init(nullptr, nullptr);
    EXPECT_EQ(CGMW_Close(10), 1);
    EXPECT_EQ(CGMW_GetError(), 3006);
    EXPECT_EQ(CGMW_Close(3), 1);
    EXPECT_EQ(CGMW_GetError(), 3007);
    EXPECT_EQ(CGMW_Select(-1), 1);
    EXPECT_EQ(CGMW_GetError(), 3006);
    // Failure is -1 here and not 1 as in the other calls, because a successful open returns a slot
    // number and 1 is one of those.
    EXPECT_EQ(CGMW_Open("x.cgm", 1), -1);
    EXPECT_EQ(CGMW_GetError(), 3004);
    EXPECT_EQ(CGMW_SetOption(8), 1);
    EXPECT_EQ(CGMW_GetError(), 3000);
    EXPECT_EQ(CGMW_SetOption(7), 0);
    // The error variable is shared with the reader. CGMW_GetError answers -1 when the code in it
    // is not one of the writer's own, so a caller never takes a reader failure for a writer one.
    LastErrorCode = 2012;  // a reader error is none of the writer's
    EXPECT_EQ(CGMW_GetError(), -1);
    EXPECT_EQ(CGMW_NoParamElement(CGM_ELEM_ENDMF), 1);  // nothing selected
    EXPECT_EQ(CGMW_GetError(), 3007);
    // The size functions report failure as 0, which is no valid size, and leave the reason in the
    // error code.
    EXPECT_EQ(CGMW_TypeSize(14), 0);
    EXPECT_EQ(CGMW_GetError(), 3008);
    EXPECT_EQ(CGMW_RealSize(6), 0);
    EXPECT_EQ(CGMW_GetError(), 3010);
    EXPECT_EQ(CGMW_RealSize(3), 8);
    CGMW_CloseAll();
}

} // namespace
