/*
 * Runs whole scripts and compares their standard output, standard error and result with a table.
 * Each table row becomes a test of its own with a new interpreter, so no variable leaks from one
 * row to the next. RunText does the capturing and returns all three values together, which lets
 * the checks run after both streams are restored. Two separate tests cover what the table cannot:
 * missing arguments, and variables that outlive one text.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/bsh/BSH_Interpreter.h"

namespace {

// One run as seen from outside. The streams are held apart, so the order of writes between them is
// not recorded.
struct Outcome {
    int result;
    std::string out;
    std::string err;
};

Outcome RunText(BshInterpreter* interpreter, const std::string& text)
{
    // Google Test allows one capture per stream at a time, so this function must not be called
    // while a capture is open. Both captures end before it returns, which keeps later failure
    // messages visible.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = BSH_Execute(interpreter, text.c_str());
    Outcome outcome{result, "", ""};
    outcome.err = testing::internal::GetCapturedStderr();
    outcome.out = testing::internal::GetCapturedStdout();
    return outcome;
}

// A script, what it prints on standard output and standard error, and BSH_Execute's answer.
struct ScriptCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::string script;
    std::string out;
    std::string err;
    // Not a plain sign of error-free output: "echo a; ; echo b" prints a syntax error and still
    // answers 1, because the command before the error was run.
    int result;
};

// Gives an empty string for zero times, so Chain(0) would be just "x = 1" and its echo.
std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// "x = 1 + 1 + ... + 1" with that many operators, then the value echoed.
std::string Chain(int operators)
{
    // The value is one more than the number of operators: 73 of them add 74 ones and echo 74.
    // Since operators group from the right, none can be reduced until the last operand is read,
    // and the parser's stack grows with the chain.
    return "x = 1" + Repeat(" + 1", operators) + "\necho $x";
}

// Ifs nested inside one another, the innermost echoing.
std::string NestedIfs(int depth)
{
    // Each level stays open until its own "fi", so the depth of nesting, not the length of the
    // text, fills the stack.
    return Repeat("if test 1; then\n", depth) + "echo deep\n" + Repeat("fi\n", depth);
}

const char* const kSyntaxError = "syntax error\n";
// A message of its own, so a row can tell a text that is too deep from one that is malformed. In
// both overflow rows nothing is run and the answer is 0.
const char* const kOverflow = "yacc stack overflow\n";

// Many expected values follow from grouping to the right. 10 - 3 - 2 is 10 - (3 - 2), so 9. With x
// = 2 and y = 1, "$x -eq 1 -and $y -lt 2" first gives 1 for 1 < 2, then 1 for the -and, and last
// compares 2 with 1, so 0. An -or gives 1 when its left side is nonzero and otherwise its right
// value: 3 -or 5 is 1, 0 -or 5 is 5. An until loop runs its body before its test, so "until test
// 1" prints once.
const ScriptCase kScripts[] = {
    // Simple commands, unknown words, variables.
    {"EchoAlone", "echo", "\n", "", 1},
    {"EchoWords", "echo a b", "a b \n", "", 1},
    {"UnknownWord", "frobnicate -x 1", "OS executes frobnicate -x 1 \n", "", 1},
    {"Reference", "x = 2 + 3\necho $x ${x}", "5 5 \n", "", 1},
    {"UnderscoreEndsReference", "a_b = 1\necho $a_b", "_b \n", "", 1},
    {"UnsetReferenceVanishes", "echo a$nothing.b", "a.b \n", "", 1},
    {"EscapedDollar", "x = 1; echo \\$x $x", "$x 1 \n", "", 1},
    {"EmptyCommandSkipped", "$nothing\necho after", "after \n", "", 1},
    {"TrailingBlankGivesEmptyWord", "echo $nothing", " \n", "", 1},
    {"EmptyText", "", "", "", 1},
    {"BlankText", " \t\n\r\n ", "", "", 1},
    {"LongWordIsOneWord", "echo " + std::string(1500, 'w'), std::string(1500, 'w') + " \n", "", 1},
    // Arithmetic and comparisons: one precedence, grouping from the right, 32-bit wrapping.
    {"Divide", "a = 7 / 0; b = 7 / 2; c = -7 / 2; echo $a $b $c", "0 3 -3 \n", "", 1},
    {"OrAnd", "a = 0 -or 5; b = 2 -and 5; c = 0 -and 5; d = 3 -or 5; echo $a $b $c $d", "5 5 0 1 \n", "", 1},
    {"WordValue", "a = abc; b = 12ab; echo $a $b", "0 12 \n", "", 1},
    {"BareNameIsNoValue", "x = 4; y = x; echo $y", "0 \n", "", 1},
    {"RightGrouping", "a = 1 + 2 * 3; b = 2 * 3 + 1; c = 10 - 3 - 2; echo $a $b $c", "7 8 9 \n", "", 1},
    {"Comparisons", "a = 1 < 2; b = 2 <= 1; c = 3 >= 3; d = 1 > 0; e = 1 != 1; f = 2 = 2; echo $a $b $c $d $e $f",
     "1 0 1 1 0 1 \n", "", 1},
    {"DashComparisons", "a = 1 -lt 2; b = 2 -le 1; c = 3 -ge 3; d = 1 -gt 0; e = 1 -ne 1; f = 2 -eq 2; echo $a $b $c $d $e $f",
     "1 0 1 1 0 1 \n", "", 1},
    {"ComparisonGroupsRight", "x = 2; y = 1; z = $x -eq 1 -and $y -lt 2; echo $z", "0 \n", "", 1},
    {"Wrapping", "a = 2147483647 + 1; b = 65536 * 65536; c = -2147483648 / -1; echo $a $b $c",
     "-2147483648 0 -2147483648 \n", "", 1},
    {"GraveExpr", "x = `expr 1 + 2` * 2; echo $x", "6 \n", "", 1},
    {"DashWordOperand", "a = -5 + 3; b = 3 -eq -5; c = -5 -eq -5; echo $a $b $c", "-2 0 1 \n", "", 1},
    {"Negation", "a = -5 3; b = ! 0; c = -not 7; d = ! 2 = 3; echo $a $b $c $d", "0 1 0 1 \n", "", 1},
    {"DashOperandNeedsBlank", "x = 3 -5", "", kSyntaxError, 0},
    {"TwoBlanksBeforeDash", "x = $a  -eq 1", "", kSyntaxError, 0},
    {"TwoBlanksBeforeStar", "x = 4  *  2", "", kSyntaxError, 0},
    {"OneBlankAfterStar", "x = 4 *  2; echo $x", "8 \n", "", 1},
    {"UnknownOperatorWord", "echo first\nx = $a -foo $b\necho last", "", "", 0},
    // Control structures.
    {"IfThen", "x = 1; if test $x = 1; then; echo yes; fi", "yes \n", "", 1},
    {"IfFalse", "if test $x = 1; then; echo yes; fi", "", "", 1},
    {"IfElse", "if [ 1 -eq 2 ]\nthen\necho a\nelse\necho b\nfi", "b \n", "", 1},
    {"IfNested", "if test 1; then; if test 0; then; echo a; fi; echo b; fi", "b \n", "", 1},
    {"IfNeedsTerminators", "if [ 1 ] then echo a fi", "", kSyntaxError, 0},
    {"ElifIsAnError", "if test 0; then; echo a; elif test 1; then; echo b; fi", "", kSyntaxError, 0},
    {"For", "for i in a b c; do; echo $i; done\necho $i", "a \nb \nc \nc \n", "", 1},
    {"ForPieces", "for i in \"a  b\"; do; echo x$i; done", "xa \nx \nxb \n", "", 1},
    {"ForWordsNotExpanded", "v = 3; for i in $v; do; echo $i; done", "$v \n", "", 1},
    {"While", "i = 0; while [ $i -lt 3 ]; do; i = $i + 1; echo $i; done", "1 \n2 \n3 \n", "", 1},
    {"WhileFalse", "while test 0; do; echo x; done", "", "", 1},
    {"UntilRunsOnce", "until test 1; do; echo x; done", "x \n", "", 1},
    {"Until", "i = 0; until [ $i = 2 ]; do; i = $i + 1; echo $i; done", "1 \n2 \n", "", 1},
    // Scanner corners.
    {"Comment", "echo a # note\necho b", "a \nb \n", "", 1},
    {"LeadingComment", "# note\necho a", "", kSyntaxError, 0},
    {"CommentInsideWord", "echo ab#cd\necho e", "ab \ne \n", "", 1},
    {"HashInQuotes", "echo \"a # b\"", "a # b \n", "", 1},
    {"Quotes", "echo \"a b\" \"a=b\"", "a b a=b \n", "", 1},
    {"QuoteThenWord", "echo \"ab\"cd", "ab cd \n", "", 1},
    {"UnclosedQuote", "echo \"a b\necho c", "a b \nc \n", "", 1},
    {"CarriedCharacter", "echo k+l", "k +l \n", "", 1},
    {"CarriedCharacterLost", "echo k+ l", "k l \n", "", 1},
    {"DashWordAtEnd", "echo a -", "a - \n", "", 1},
    {"SpacedMinusIsOperator", "echo - a", "", kSyntaxError, 0},
    {"DashWordSwallows", "echo -;x", "-x \n", "", 1},
    {"DashWithoutBlankIsWord", "echo a\n-b", "a \nOS executes -b \n", "", 1},
    {"CarriageReturnDropped", "echo a\rb", "***Warning, ignoring unknown character '15'\na b \n", "", 1},
    {"HighByteDropped", "echo a\xe9z", "***Warning, ignoring unknown character '351'\na z \n", "", 1},
    {"KeywordsAreWholeTokens", "iff = 1; If = 2; echo $iff $If if.x", "1 2 if.x \n", "", 1},
    {"KeywordAmongWords", "echo in", "", kSyntaxError, 0},
    {"EqualAmongWords", "echo a=b", "", kSyntaxError, 0},
    {"AssignmentToAnyName", "echo = 5; echo $echo", "5 \n", "", 1},
    // Syntax errors: the commands before an error at a top-level command start still run.
    {"OnlyTerminator", ";", "", kSyntaxError, 0},
    {"EmptyCommandInList", "echo a; ; echo b", "a \n", kSyntaxError, 1},
    {"ErrorInsideConstruct", "echo a\nif [ 1 ] then", "", kSyntaxError, 0},
    {"ErrorInsideCommand", "echo a\necho b = c", "", kSyntaxError, 0},
    // The 150-entry state stack.
    {"ChainOf73Parses", Chain(73), "74 \n", "", 1},
    {"ChainOf74Overflows", Chain(74), "", kOverflow, 0},
    {"IfsNested49Parse", NestedIfs(49), "deep \n", "", 1},
    {"IfsNested50Overflow", NestedIfs(50), "", kOverflow, 0},
};

// Holds no state; the interpreter is made inside the test body.
class BshScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(BshScript, PrintsAndAnswers)
{
    const ScriptCase& c = GetParam();
    BshInterpreter* interpreter = BSH_Create();
    ASSERT_NE(interpreter, nullptr);
    const Outcome outcome = RunText(interpreter, c.script);
    // Output is compared exactly, including the blank that echo leaves after each word before the
    // newline.
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.result, c.result);
    // With no run in progress, destroying answers 1. It comes last, after a run that may have
    // ended in a syntax error or an overflow, so cleanup is checked on those paths too.
    EXPECT_EQ(BSH_Destroy(interpreter), 1);
}

// The generator names each test after its row instead of its index, so inserting a row does not
// rename the others.
INSTANTIATE_TEST_SUITE_P(Table, BshScript, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<ScriptCase>& instance) { return std::string(instance.param.name); });

TEST(BshExecute, MissingInterpreterOrText)
{
    BshInterpreter* interpreter = BSH_Create();
    // The answer 0 is shared with texts that fail to parse, so callers cannot tell the two apart
    // by the result alone.
    EXPECT_EQ(BSH_Execute(nullptr, "echo a"), 0);
    EXPECT_EQ(BSH_Execute(interpreter, nullptr), 0);
    BSH_Destroy(interpreter);
}

TEST(BshExecute, VariablesPersistBetweenTexts)
{
    BshInterpreter* interpreter = BSH_Create();
    RunText(interpreter, "x = 41");
    // The right side is worked out before x is replaced: 41 from the first text plus 1 gives 42.
    EXPECT_EQ(RunText(interpreter, "x = $x + 1; echo $x").out, "42 \n");
    BSH_Destroy(interpreter);
}

}  // namespace
