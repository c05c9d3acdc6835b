/*
 * Builds condition trees from two stub predicates and checks how they are evaluated, copied and
 * freed. The constructors take over their operands, so freeing a root frees its tree; a
 * constructor that returns null leaves the operand with the caller. The stubs count their calls in
 * _calls, which shows whether the right operand was asked.
 */
#include "menulang/ZC_Condition.h"

#include <gtest/gtest.h>

namespace {

int _calls = 0;
int True(ZI_Window*) { ++_calls; return 1; }
int False(ZI_Window*) { ++_calls; return 0; }

TEST(Condition, OperatorsAndShortCircuit)
{
    ConditionNode* notNotTrue = ZC_CondNot(ZC_CondNot(ZC_CondLeaf(True)));
    EXPECT_EQ(ZC_EvaluateCondition(notNotTrue, nullptr), 1);
    ConditionNode* andFalse = ZC_CondAnd(ZC_CondLeaf(False), ZC_CondLeaf(True));
    _calls = 0;
    EXPECT_EQ(ZC_EvaluateCondition(andFalse, nullptr), 0);
    EXPECT_EQ(_calls, 1);  // the right operand is not asked
    ConditionNode* orTrue = ZC_CondOr(ZC_CondLeaf(True), ZC_CondLeaf(False));
    _calls = 0;
    EXPECT_EQ(ZC_EvaluateCondition(orTrue, nullptr), 1);
    EXPECT_EQ(_calls, 1);
    // False OR (True AND True) gives 1 only if the right side is evaluated once the left one has
    // failed.
    ConditionNode* orFalse = ZC_CondOr(ZC_CondLeaf(False), ZC_CondAnd(ZC_CondLeaf(True), ZC_CondLeaf(True)));
    EXPECT_EQ(ZC_EvaluateCondition(orFalse, nullptr), 1);
    for (ConditionNode* node : {notNotTrue, andFalse, orTrue, orFalse})
        ZC_FreeCondition(node);
}

TEST(Condition, MissingPartsEvaluateFalse)
{
    EXPECT_EQ(ZC_EvaluateCondition(nullptr, nullptr), 0);
    ConditionNode* leaf = ZC_CondLeaf(nullptr);
    EXPECT_EQ(ZC_EvaluateCondition(leaf, nullptr), 0);
    // With an unknown kind, evaluation yields 0 and copying yields null.
    leaf->kind = 7;
    EXPECT_EQ(ZC_EvaluateCondition(leaf, nullptr), 0);
    EXPECT_EQ(ZC_CopyCondition(leaf), nullptr);
    ZC_FreeCondition(leaf);
    ConditionNode* operand = ZC_CondLeaf(True);
    EXPECT_EQ(ZC_CondAnd(operand, nullptr), nullptr);
    EXPECT_EQ(ZC_CondOr(nullptr, operand), nullptr);
    EXPECT_EQ(ZC_CondNot(nullptr), nullptr);
    ZC_FreeCondition(operand);  // still the caller's
}

TEST(Condition, CopyIsDeep)
{
    ConditionNode* tree = ZC_CondAnd(ZC_CondLeaf(True), ZC_CondNot(ZC_CondLeaf(False)));
    ConditionNode* copy = ZC_CopyCondition(tree);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, tree);
    EXPECT_NE(copy->right, tree->right);
    EXPECT_NE(copy->right->left, tree->right->left);
    EXPECT_EQ(copy->right->left->predicate, &False);
    // The original goes first, so the copy must evaluate without any of its nodes.
    ZC_FreeCondition(tree);
    EXPECT_EQ(ZC_EvaluateCondition(copy, nullptr), 1);
    ZC_FreeCondition(copy);
    EXPECT_EQ(ZC_CopyCondition(nullptr), nullptr);
}

}  // namespace
