/*
 * Runs short menu-language texts through the scanner and checks the tokens it returns and the
 * messages it leaves. The scanner keeps its position, line count and message list in global state,
 * so ZCP_InitScanner has to come before the first ZCPlex call; Scan does both, and Errors then
 * copies the messages. A table pairs each text with its tokens and messages, and two separate
 * tests cover the limit on the list and messages added by the caller.
 */
#include "menulang/ZCP_MenuScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Comparable and printable form of a token; text stays empty for codes that carry none, so the
// table writes "" for them.
struct Token {
    int code;
    std::string text;
    bool operator==(const Token& other) const { return code == other.code && text == other.text; }
};

std::vector<Token> Scan(const std::string& text)
{
    ZCP_InitScanner(text.data(), text.size(), nullptr);
    std::vector<Token> tokens;
    for (int code = ZCPlex(); code != ZCP_END_OF_INPUT; code = ZCPlex()) {
        // Token text is read for these four codes alone; it is fetched before the next ZCPlex call
        // moves on.
        bool hasText = code == IDENTIFIER || code == STRING || code == AUTHOR || code == RUNTIME;
        tokens.push_back({code, hasText ? ZCP_GetTokenText() : std::string()});
    }
    EXPECT_EQ(ZCPlex(), ZCP_END_OF_INPUT);  // and again on every later call
    return tokens;
}

// Copies the null-terminated list, so the strings stay valid after the scanner is started again or
// its messages are freed.
std::vector<std::string> Errors()
{
    std::vector<std::string> errors;
    for (const char* const* entry = ZCP_GetErrors(); *entry; ++entry)
        errors.emplace_back(*entry);
    return errors;
}

struct ScanCase {
    const char* name;
    std::string text;
    std::vector<Token> tokens;
    std::vector<std::string> errors;
};

class MenuScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(MenuScannerTest, GivesTokensAndMessages)
{
    const ScanCase& c = GetParam();
    // Scan has to run first: it starts a new message list, which the next line reads.
    EXPECT_EQ(Scan(c.text), c.tokens);
    EXPECT_EQ(Errors(), c.errors);
}

const ScanCase kScanCases[] = {
    {"KeywordsAreCaseSensitive", "CONDITION NOT REDLINING_EXISTS not",
     {{CONDITION, ""}, {NOT, ""}, {REDLINING_EXISTS, ""}, {IDENTIFIER, "not"}}, {}},
    {"LongerWordWinsOverKeyword", "MENU_ITEMS END- MENU_ITEM( AND)",
     {{IDENTIFIER, "MENU_ITEMS"}, {IDENTIFIER, "END-"}, {MENU_ITEM, ""}, {LPAREN, ""}, {AND, ""}, {RPAREN, ""}}, {}},
    {"QuotedProgramNames", "\"Runtime\" \"rUNTIME\" \"Runtimes\" Runtime \"author\"",
     {{RUNTIME, "\"Runtime\""}, {RUNTIME, "\"rUNTIME\""}, {STRING, "Runtimes"}, {IDENTIFIER, "Runtime"},
      {AUTHOR, "\"author\""}},
     {}},
    {"WordsMayBeginWithHyphen", "-x_1 _y", {{IDENTIFIER, "-x_1"}, {IDENTIFIER, "_y"}}, {}},
    {"DigitAndPunctuationAreUnknown", "9abc ; $",
     {{IDENTIFIER, "abc"}},
     {"***Unknown character '9' at line 1***", "***Unknown character ';' at line 1***",
      "***Unknown character '$' at line 1***"}},
    {"HighBytesReportInOctal", "\xC8", {}, {"***Unknown character '310' at line 1***"}},
    {"BackslashKeepsTheNextByte", R"("a\"b\\c\n")", {{STRING, "a\"b\\cn"}}, {}},
    {"BackslashBeforeLineFeedStays", "\"a\\\nb\" ;", {{STRING, "a\\\nb"}}, {"***Unknown character ';' at line 2***"}},
    {"EmptyString", "\"\"", {{STRING, ""}}, {}},
    {"HashInsideStringIsText", "\"a # b\" # END\nEND", {{STRING, "a # b"}, {END, ""}}, {}},
    {"UnterminatedStringIsDropped", "END \"abc", {{END, ""}}, {}},
    {"ByteZeroEndsTheText", std::string("END\0END", 7), {{END, ""}}, {}},
    {"CarriageReturnLineFeedCountsTwoLines", "END\r\nEND\r\n;", {{END, ""}, {END, ""}},
     {"***Unknown character ';' at line 5***"}},
    {"CommentSkipsItsCarriageReturn", "# note\r\n;", {}, {"***Unknown character ';' at line 2***"}},
    {"StringKeepsCarriageReturnUncounted", "\"a\r\nb\" ;", {{STRING, "a\r\nb"}},
     {"***Unknown character ';' at line 2***"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MenuScannerTest, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase>& instance) { return instance.param.name; });

TEST(MenuScannerErrors, ThirtyEntriesThenTooManyErrors)
{
    // Of 35 unknown characters 30 are reported; one closing entry makes 31, and the count leaves
    // it out.
    std::string text(35, ';');
    Scan(text);
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 31u);
    EXPECT_EQ(errors[29], "***Unknown character ';' at line 1***");
    EXPECT_EQ(errors[30], "***Too many errors***");
    EXPECT_EQ(ZCP_GetErrorCount(), 30);
    EXPECT_EQ(ZCP_GetErrors()[31], nullptr);
    ZC_FreeMenuBarErrors();
    EXPECT_EQ(ZC_GetMenuBarErrors()[0], nullptr);
    EXPECT_EQ(ZCP_GetErrorCount(), 0);
}

TEST(MenuScannerErrors, MessageAtAGivenLineAndLongTexts)
{
    ZCP_InitScanner("", 0, nullptr);
    // A name this long shows that the message is not cut at a small fixed size.
    std::string name(5000, 'x');
    ZCP_AddErrorAtLine(name.c_str(), 7);
    // No line is passed here, so the scanner's current one is used, still 1 for the empty text.
    ZCPerror("syntax error");
    std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "***" + name + " at line 7***");
    EXPECT_EQ(errors[1], "***syntax error at line 1***");
    ZCP_InitScanner("", 0, nullptr);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
