// CONDITION expressions of menu-bar definitions: trees of AND, OR and NOT nodes over predicate
// leaves, each predicate asking one thing of a toolkit window. A tree is owned by the record
// that holds it; copies are deep and leaves keep their predicate.
//
// Constructors answer the new node or null (the operands then stay with the caller);
// ZC_EvaluateCondition answers 1 or 0 and a missing tree, an unknown kind or a leaf without a
// predicate evaluate to 0.
#pragma once

#include <cstdint>

struct ZI_Window;

constexpr int32_t COND_AND = 1;   // ConditionNode kind: both operands
constexpr int32_t COND_OR = 2;    // ConditionNode kind: either operand
constexpr int32_t COND_NOT = 3;   // ConditionNode kind: the left operand is false
constexpr int32_t COND_LEAF = 4;  // ConditionNode kind: the predicate's answer

// A predicate on a toolkit window: 1 true, 0 false. It only reads.
typedef int (*ZC_ConditionPredicate)(ZI_Window* window);

struct ConditionNode {
    int32_t kind = 0;                          // COND_AND, COND_OR, COND_NOT or COND_LEAF
    ZC_ConditionPredicate predicate = nullptr; // leaves
    ConditionNode* left = nullptr;             // the operand of NOT
    ConditionNode* right = nullptr;
    intptr_t spare = 0;                        // not used
};

ConditionNode* ZC_CondAnd(ConditionNode* left, ConditionNode* right);  // null when an operand is null
ConditionNode* ZC_CondOr(ConditionNode* left, ConditionNode* right);   // null when an operand is null
ConditionNode* ZC_CondNot(ConditionNode* operand);                     // null when the operand is null
ConditionNode* ZC_CondLeaf(ZC_ConditionPredicate predicate);           // a leaf
// 1 or 0 for the window; AND and OR evaluate their right operand only when it decides.
int ZC_EvaluateCondition(const ConditionNode* node, ZI_Window* window);
// A deep copy; null for null, for a node of another kind than 1 to 4, or when memory runs out.
ConditionNode* ZC_CopyCondition(const ConditionNode* node);
void ZC_FreeCondition(ConditionNode* node);                            // frees the tree
