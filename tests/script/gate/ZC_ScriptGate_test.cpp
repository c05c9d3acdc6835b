/*
 * Checks how a script text is sorted into Basic or shell commands, and what follows from it: Basic
 * is refused with a message on standard error, the rest goes to the interpreter. The rule is
 * tested alone first, then through the calls that act on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/bsh/BSH_Interpreter.h"
#include "script/gate/ZC_ScriptGate.h"

namespace {

// Printed both for a refused text and for a startup script, so the two tests share it.
const char* const kRefusal = "*** ZadozErevoz not supported in this version! ***\n";

TEST(ZcIsBasicScript, Rule)
{
    const struct {
        const char* text;
        int basic;
    } cases[] = {
        {"Sub Main\nEnd Sub", 1},
        {"end sub   \r\n", 1},
        {"END FUNCTION", 1},
        {"End\tSub\t", 1},
        {"endsub", 1},
        {"  end  function\necho a", 1},
        {"weekend sub", 1},        // "end" need not begin a word
        {"echo a\nend sub\n", 1},  // nor a line
        {"zoom -in", 0},
        {"send subject", 0},       // the keyword must end the line
        {"end subroutine", 0},
        {"endend sub", 0},         // an "end" right after a failed "end" is not tried
        {"end", 0},
        {"end ", 0},
        {"end su", 0},
        {"end x sub", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZC_IsBasicScript(c.text), c.basic) << c.text;
    // Null counts as not Basic, as the empty text does.
    EXPECT_EQ(ZC_IsBasicScript(nullptr), 0);
}

TEST(ZcRunScript, RefusesBasicAndRunsTheRest)
{
    // One interpreter serves all rows, so a row that sets a variable would affect those after it.
    BshInterpreter* interpreter = BSH_Create();
    const struct {
        const char* text;
        int answer;
        const char* out;
        const char* err;
    } cases[] = {
        {"Sub Main\necho inside\nEnd Sub", ZC_SCRIPT_REFUSED, "", kRefusal},
        {"zoom -in", ZC_SCRIPT_HANDED, "OS executes zoom -in \n", ""},
        {"echo send subject", ZC_SCRIPT_HANDED, "send subject \n", ""},
        {"", ZC_SCRIPT_HANDED, "", ""},
        {";", ZC_SCRIPT_HANDED, "", "syntax error\n"},  // the interpreter's own answer is dropped
    };
    for (const auto& c : cases) {
        // Capturing restarts for each row. In the refused row the empty output proves that "echo
        // inside" never ran.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ZC_RunScript(interpreter, c.text), c.answer) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.text;
    }
    BSH_Destroy(interpreter);
}

TEST(ZcRunStartupScript, PrintsTheRefusal)
{
    testing::internal::CaptureStderr();
    // Gets by with a null interpreter: the refusal is printed and the answer is 1.
    EXPECT_EQ(ZC_RunStartupScript(nullptr, "startup.bas"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kRefusal);
}

}  // namespace
