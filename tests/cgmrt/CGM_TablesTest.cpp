// The shared element and keyword tables: the look-ups the reader and the writer rely on.
#include <gtest/gtest.h>

#include <cstring>

#include "cgmrt/CGM_Tables.h"

// Checks the element and enumeration tables both by direct indexing and through the look-ups by
// class and id, by keyword and by value, then the decoding state a file starts with. The first
// test walks the rows for one invariant, that a stored length equals the real length of its
// keyword. The others pin single rows and the answers for a miss. The tests share no state, so
// they can run in any order.
TEST(CgmTables, RowsAreConsistent)
{
    const CgmElementRow* elements = nullptr;
    const CgmEnumRow* enums = nullptr;
    EXPECT_EQ(CGM_GetTables(&elements, &enums), 0);
    // Fatal, because the loops below read rows through these pointers.
    ASSERT_EQ(elements, CgmElementTable);
    ASSERT_EQ(enums, CgmEnumTable);
    for (int32_t n = 0; n < CGM_ELEMENT_COUNT; ++n) {
        EXPECT_EQ(static_cast<int32_t>(std::strlen(elements[n].keyword)), elements[n].length) << n;
        EXPECT_LE(elements[n].length, CGM_MAX_KEYWORD_LENGTH) << n;
    }
    for (int32_t n = 0; n < CGM_ENUM_COUNT; ++n)
        EXPECT_EQ(static_cast<int32_t>(std::strlen(enums[n].keyword)), enums[n].length) << n;
}

TEST(CgmTables, SpotChecks)
{
    struct Case { int32_t element; const char* keyword; int32_t cls; int32_t id; };
    const Case cases[] = {
        {CGM_ELEM_LINE, "LINE", 4, 1},          {CGM_ELEM_BEGMF, "BEGMF", 0, 1},
        {CGM_ELEM_ENDMFDEFAULTS, "ENDMFDEFAULTS", 1, 0}, {CGM_ELEM_COLRTABLE, "COLRTABLE", 5, 34},
        {CGM_ELEM_DRAWINGPLUS, "DRAWINGPLUS", -1, 1}, {CGM_ELEM_TILE, "TILE", 4, 29},
        {CGM_ELEM_OBSAPSATTR, "OBSAPSATTR", 7, 3}, {CGM_ELEM_APSDIR, "APSDIR", 2, 20},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(CgmElementTable[c.element].keyword, c.keyword);
        EXPECT_EQ(CgmElementTable[c.element].elementClass, c.cls);
        EXPECT_EQ(CgmElementTable[c.element].elementId, c.id);
    }
}

TEST(CgmTables, BinaryLookupTakesTheFirstRow)
{
    // A class and id pair without a row answers -1. Class -1 is a real key here, not a miss: it
    // finds DRAWINGPLUS.
    EXPECT_EQ(CGM_LookupBinary(0, 1), CGM_ELEM_BEGMF);
    EXPECT_EQ(CGM_LookupBinary(4, 0), CGM_ELEM_INCRLINE);
    EXPECT_EQ(CGM_LookupBinary(1, 0), CGM_ELEM_ENDMFDEFAULTS);
    EXPECT_EQ(CGM_LookupBinary(-1, 1), CGM_ELEM_DRAWINGPLUS);
    EXPECT_EQ(CGM_LookupBinary(4, 127), -1);
    EXPECT_EQ(CGM_LookupBinary(12, 1), -1);
}

TEST(CgmTables, KeywordLookup)
{
    EXPECT_EQ(CGM_LookupKeyword("BEGMF", 5), CGM_ELEM_BEGMF);
    // The whole length has to match, so a keyword with one letter more finds nothing.
    EXPECT_EQ(CGM_LookupKeyword("BEGMFX", 6), -1);
    EXPECT_EQ(CGM_LookupKeyword("LINETYPEINITOFFSET", 18), CGM_ELEM_LINETYPEINITOFFSET);
    EXPECT_EQ(CGM_LookupKeyword("LINETYPEINITOFFSETS", 19), -1);
}

TEST(CgmTables, EnumerationValuesDependOnTheParameter)
{
    // RIGHT is 3 as a horizontal alignment but 0 as a text path, so a value means nothing without
    // its enumeration. A value without a row answers null.
    EXPECT_STREQ(CGM_EnumKeyword(CgmEnumTextAlignHoriz, 3), "RIGHT");
    EXPECT_STREQ(CGM_EnumKeyword(CgmEnumTextPath, 0), "RIGHT");
    EXPECT_STREQ(CGM_EnumKeyword(CgmEnumLineProgression, 1), "270");
    EXPECT_STREQ(CGM_EnumKeyword(CgmEnumMessage, 0), "NOACTION");
    EXPECT_STREQ(CGM_EnumKeyword(CgmEnumFinalFlag, 1), "FINAL");
    EXPECT_EQ(CGM_EnumKeyword(CgmEnumVdcType, 2), nullptr);
}

TEST(CgmTables, DefaultDecodingState)
{
    const CgmDecodingState s = CGM_DefaultDecodingState();
    EXPECT_EQ(s.vdcType, CGM_VDC_INTEGER);
    EXPECT_EQ(s.lineWidthMode, CGM_SPEC_SCALED);
    EXPECT_EQ(s.colourPrecision, CGM_PREC_8);
    EXPECT_EQ(s.indexPrecision, CGM_PREC_16);
    EXPECT_EQ(s.realPrecision, CGM_REAL_FIXED32);
}
