/*
 * Exercises the process-wide error stack, the severity names and the last-error word. The stack
 * copies what is pushed, hands entries back oldest first and refuses a push once full. Because
 * this state outlives a single test, the fixture clears the stack on both sides of each test, and
 * the last-error test sets its word back to 0 itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/ERR_Error.h"

namespace {

class ErrorStackTest : public ::testing::Test {
protected:
    void SetUp() override { ERR_Clear(); }
    void TearDown() override { ERR_Clear(); }
};

TEST_F(ErrorStackTest, HoldsThirtyEntriesInPushOrder)
{
    for (int i = 0; i < ERR_STACK_SIZE; ++i)
        ASSERT_EQ(ERR_Push(("message " + std::to_string(i)).c_str(), ERR_SEVERITY_ERROR, "file.cpp", i), 0);
    // A full stack drops the new entry, not the oldest one.
    EXPECT_EQ(ERR_Push("one too many", ERR_SEVERITY_ERROR, "file.cpp", 99), 1);
    EXPECT_EQ(ERR_Count(), 30);
    ErrorEntry* entries = nullptr;
    int count = 0;
    EXPECT_EQ(ERR_GetAll(&entries, &count), 0);
    ASSERT_EQ(count, 30);
    EXPECT_STREQ(entries[0].message, "message 0");
    EXPECT_STREQ(entries[29].message, "message 29");
    EXPECT_STREQ(entries[29].sourceFile, "file.cpp");
    EXPECT_EQ(entries[29].line, 29);
    EXPECT_EQ(entries[29].severity, ERR_SEVERITY_ERROR);
}

TEST_F(ErrorStackTest, EmptyStackAndClear)
{
    // Both outputs start with values that an empty stack has to overwrite.
    ErrorEntry* entries = reinterpret_cast<ErrorEntry*>(1);
    int count = -1;
    EXPECT_EQ(ERR_GetAll(&entries, &count), 0);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ERR_Clear(), 0);

    char message[] = "changes after the push";
    ASSERT_EQ(ERR_Push(message, ERR_SEVERITY_WARNING, "a.cpp", 1), 0);
    message[0] = 'X';  // the stack holds its own copy
    ERR_Push("second", ERR_SEVERITY_ERROR, "b.cpp", 2);
    EXPECT_EQ(ERR_Clear(), 0);
    EXPECT_EQ(ERR_Count(), 0);
    ASSERT_EQ(ERR_Push("after clear", ERR_SEVERITY_ERROR, "c.cpp", 3), 0);
    ERR_GetAll(&entries, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(entries[0].message, "after clear");
    // A null message is refused and leaves the count alone.
    EXPECT_EQ(ERR_Push(nullptr, ERR_SEVERITY_ERROR, "c.cpp", 4), 1);
    EXPECT_EQ(ERR_Count(), 1);
}

TEST(ErrorNames, SeverityNamesArePadded)
{
    const char* expected[] = {"Informational", "Warning      ", "Error        ", "Fatal        "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(SeverityNameTable[i], expected[i]);
        EXPECT_EQ(std::string(SeverityNameTable[i]).size(), 13u);
    }
}

TEST(LastError, StartsAtZeroAndIsOneWord)
{
    EXPECT_EQ(LastErrorCode, 0);
    LastErrorCode = 3001;
    EXPECT_EQ(LastErrorCode, 3001);
    LastErrorCode = 0;
}

}  // namespace
