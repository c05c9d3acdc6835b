/*
 * Runs command texts through an interpreter and checks its state, the words its handlers receive
 * and the tree its parser builds. A fresh interpreter with four extra builtins is made for each
 * fixture test, and the recording handlers append to two globals that SetUp empties. A handler may
 * run another text or destroy its interpreter in the middle of a run, so TearDown destroys only
 * what a test has not set to null. The parser test uses no interpreter at all.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/bsh/BSH_Interpreter.h"

namespace {

// What the recording builtins saw, call by call.
std::vector<std::vector<std::string>> gCalls;
// Grows only in Record, one entry a call. RecordSecond adds to gCalls alone, so the two vectors
// share indexes only while Record takes every "rec".
std::vector<bool> gTerminated;

int Record(BshInterpreter*, int count, char** vector)
{
    // The words are copied before the entries are overwritten below, so the tests compare what
    // arrived and not what this handler left behind.
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i)
        words.emplace_back(vector[i]);
    gCalls.push_back(words);
    gTerminated.push_back(vector[count] == nullptr);
    // Handlers may overwrite and reorder their entries: the interpreter still frees its words.
    vector[0] = nullptr;
    // Copying an empty string writes one terminator, which fits even the buffer of an empty word.
    // The count is tested because a lone command word leaves vector[1] as the closing null.
    if (count > 1)
        std::strcpy(vector[1], "");
    return 0;
}

int RecordSecond(BshInterpreter*, int, char**)
{
    // Leaves a mark no test expects: if lookup ever took the later of two equal words, the
    // comparisons with gCalls would fail.
    gCalls.push_back({"second"});
    return 1;
}

// Runs a further text on the same interpreter, as "openurl" does.
int RunNested(BshInterpreter* interpreter, int, char**)
{
    // Reads a variable set by the outer text and leaves "inner" behind for it: with outer at 4,
    // both texts see 5.
    return BSH_Execute(interpreter, "inner = $outer + 1; rec nested $inner");
}

int ShutDown(BshInterpreter* interpreter, int, char**)
{
    // Called while BSH_Execute is still on the stack. A test that reaches this must set its own
    // pointer to null afterwards, or TearDown would destroy the interpreter a second time.
    BSH_Destroy(interpreter);
    return 1;
}

class BshInterpreterTest : public testing::Test {
protected:
    void SetUp() override
    {
        gCalls.clear();
        gTerminated.clear();
        interpreter = BSH_Create();
        ASSERT_NE(interpreter, nullptr);
        const CommandRecord rows[] = {
            {"rec", Record, -1},   {"rec", RecordSecond, -1}, {"nest", RunNested, -1},
            {"exitdrovane", ShutDown, -1},
        };
        // Order matters: both "rec" rows are accepted, and the first one added is the one found.
        // With the built-in "echo" the count comes to 5.
        for (const CommandRecord& row : rows)
            ASSERT_EQ(BSH_AddBuiltin(interpreter, &row), 1);
    }
    void TearDown() override
    {
        // Null after the tests that shut down from a script, and when creation failed in SetUp.
        if (interpreter != nullptr)
            BSH_Destroy(interpreter);
    }
    BshInterpreter* interpreter = nullptr;
};

TEST_F(BshInterpreterTest, CreatedWithEchoAndRowsInOrder)
{
    ASSERT_EQ(interpreter->builtinCount, 5);
    EXPECT_EQ(interpreter->firstBuiltin->word, "echo");
    EXPECT_EQ(interpreter->firstBuiltin->handler, BSH_Echo);
    EXPECT_EQ(interpreter->lastBuiltin->word, "exitdrovane");
    EXPECT_EQ(BSH_FindBuiltin(interpreter, "rec")->handler, Record);  // the first of two answers
    EXPECT_EQ(BSH_FindBuiltin(interpreter, "Rec"), nullptr);
}

TEST_F(BshInterpreterTest, RefusedRows)
{
    const CommandRecord noWord = {nullptr, Record, -1};
    const CommandRecord noHandler = {"x", nullptr, -1};
    EXPECT_EQ(BSH_AddBuiltin(interpreter, &noWord), 0);
    EXPECT_EQ(BSH_AddBuiltin(interpreter, &noHandler), 0);
    EXPECT_EQ(BSH_AddBuiltin(interpreter, nullptr), 0);
    EXPECT_EQ(BSH_AddBuiltin(nullptr, &noHandler), 0);
    EXPECT_EQ(interpreter->builtinCount, 5);
}

TEST_F(BshInterpreterTest, HandlerGetsTheSplitWords)
{
    EXPECT_EQ(BSH_SetVariable(interpreter, "v", "two  \"x y\""), 1);
    // The value of v holds two blanks in a row, yet they part "two" from "x y" without an empty
    // word between them. In the second command the unset reference vanishes and leaves the blank
    // before it.
    EXPECT_EQ(BSH_Execute(interpreter, "rec one \"a \\\"b c\\\" d\" $v\nrec $nothing"), 1);
    ASSERT_EQ(gCalls.size(), 2u);
    // The quoted string reaches the command text as 'a "b c" d'; the escaped quotes keep "b c"
    // together, and the variable's value takes part in the splitting.
    EXPECT_EQ(gCalls[0], (std::vector<std::string>{"rec", "one", "a", "b c", "d", "two", "x y"}));
    EXPECT_EQ(gCalls[1], (std::vector<std::string>{"rec", ""}));  // a trailing blank: an empty word
    EXPECT_TRUE(gTerminated[0]);
    EXPECT_TRUE(gTerminated[1]);
}

TEST_F(BshInterpreterTest, NestedTextSharesVariables)
{
    EXPECT_EQ(BSH_Execute(interpreter, "outer = 4; nest; rec after $inner"), 1);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0], (std::vector<std::string>{"rec", "nested", "5"}));
    EXPECT_EQ(gCalls[1], (std::vector<std::string>{"rec", "after", "5"}));
}

TEST_F(BshInterpreterTest, DestroyDuringRunWaitsForTheRunAndStopsIt)
{
    EXPECT_EQ(BSH_Execute(interpreter, "rec before; exitdrovane; rec after"), 1);
    interpreter = nullptr;  // freed when the run returned (the sanitizer build checks it)
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], (std::vector<std::string>{"rec", "before"}));
}

TEST_F(BshInterpreterTest, DestroyInsideNestedRunStopsTheOuterOne)
{
    const CommandRecord row = {"shutnested", [](BshInterpreter* i, int, char**) {
                                   // Destroys from two runs deep: the inner text stops before its
                                   // "rec inner", then the outer loop stops before "rec outer" and
                                   // before its second pass.
                                   return BSH_Execute(i, "exitdrovane; rec inner");
                               },
                               -1};
    BSH_AddBuiltin(interpreter, &row);
    EXPECT_EQ(BSH_Execute(interpreter, "for i in a b; do; shutnested; rec outer; done"), 1);
    interpreter = nullptr;
    EXPECT_TRUE(gCalls.empty());
}

int gAsked = 0;
int CancelAfterThree(BshInterpreter*)
{
    // Answers 0 to the first three questions and 1 from the fourth on, so gAsked must be reset
    // before a run.
    return ++gAsked > 3;
}

TEST_F(BshInterpreterTest, CancelHookStopsEvenAnEndlessLoop)
{
    gAsked = 0;
    interpreter->cancelHook = CancelAfterThree;
    EXPECT_EQ(BSH_Execute(interpreter, "while test 1; do; rec x; done"), 1);
    // Question 1 comes at the while, 2 and 3 let a "rec" through, and 4 stops the run, which still
    // answers 1.
    EXPECT_EQ(gCalls.size(), 2u);  // asked before the while, then before each body command
    // The next text runs again.
    interpreter->cancelHook = nullptr;
    EXPECT_EQ(BSH_Execute(interpreter, "rec again"), 1);
    EXPECT_EQ(gCalls.size(), 3u);
}

TEST_F(BshInterpreterTest, Variables)
{
    EXPECT_EQ(BSH_FindVariable(interpreter, "a"), nullptr);
    EXPECT_EQ(BSH_SetVariable(interpreter, "a", "1"), 1);
    EXPECT_EQ(BSH_SetVariable(interpreter, "b", "2"), 1);
    // Setting a known name replaces its value in place: the count stays 2 and "b" stays in front.
    EXPECT_EQ(BSH_SetVariable(interpreter, "a", "3"), 1);
    EXPECT_EQ(interpreter->variableCount, 2);
    EXPECT_EQ(interpreter->firstVariable->name, "b");  // new variables go in front
    EXPECT_EQ(BSH_FindVariable(interpreter, "a")->value, "3");
    EXPECT_EQ(BSH_FindVariable(interpreter, "A"), nullptr);
    BSH_FreeVariables(interpreter);
    EXPECT_EQ(interpreter->variableCount, 0);
    EXPECT_EQ(BSH_FindVariable(interpreter, "b"), nullptr);
}

TEST_F(BshInterpreterTest, SettersKeepNothing)
{
    int options[] = {1};
    EXPECT_EQ(BSH_SetOptions(interpreter, options), 1);
    EXPECT_EQ(BSH_SetOutputFunc(interpreter, nullptr), 1);
    EXPECT_EQ(BSH_SetClientData(interpreter, 0), 1);
    // The setters answer 1, but the fields a run consults keep their initial values.
    EXPECT_EQ(interpreter->cancelHook, nullptr);
    EXPECT_EQ(interpreter->trace, 0);
}

TEST(BshParse, TreeShape)
{
    // Captured to keep the parser's messages out of the test output; the text itself is not
    // compared.
    testing::internal::CaptureStderr();
    BshCommandList* list =
        BSH_Parse(nullptr, "x = 1 + 2 * 3\nfor i in a  \"b c\"; do; echo $i; done\nif [ 1 ]; then; echo; else; echo; fi");
    testing::internal::GetCapturedStderr();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 3);
    const BshCommand* assignment = list->first;
    ASSERT_EQ(assignment->kind, BSH_COMMAND_ASSIGNMENT);
    EXPECT_EQ(assignment->assignment->name, "x");
    const BshExpression* sum = assignment->assignment->expression;
    EXPECT_EQ(sum->op, BSH_OP_PLUS);
    EXPECT_EQ(sum->left->word, "1");
    // The root is the plus, with 2 * 3 as its right operand. Grouping from the left would put the
    // times at the root.
    EXPECT_EQ(sum->right->op, BSH_OP_TIMES);  // grouped from the right
    const BshCommand* loop = assignment->next;
    ASSERT_EQ(loop->kind, BSH_COMMAND_CONTROL);
    ASSERT_EQ(loop->control->kind, BSH_CONTROL_FOR);
    // The loop's words are kept as one string, joined by single blanks and without the quotes, so
    // "b c" will count as two passes.
    EXPECT_EQ(loop->control->construct.forConstruct->words, "a b c");
    EXPECT_EQ(loop->control->construct.forConstruct->body->first->text, "echo $i");
    const BshCommand* branch = list->last;
    EXPECT_EQ(branch->previous, loop);
    ASSERT_EQ(branch->control->kind, BSH_CONTROL_IF);
    EXPECT_NE(branch->control->construct.ifConstruct->elseList, nullptr);
    // The caller owns the parsed tree and frees it, with the same null interpreter it was parsed
    // with.
    BSH_FreeTree(nullptr, list);
}

}  // namespace
