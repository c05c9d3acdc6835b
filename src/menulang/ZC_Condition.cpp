/*
 * Builds, evaluates, copies and frees condition trees by plain recursion, so stack use grows with
 * the depth of the tree. A node owns its children once it is made, and each node may have only one
 * parent, because freeing deletes everything below it.
 */
#include "menulang/ZC_Condition.h"

#include <new>

static ConditionNode* _ZC_NewNode(int32_t kind, ConditionNode* left, ConditionNode* right)
{
    ConditionNode* node = new (std::nothrow) ConditionNode();
    if (!node)
        return nullptr;
    node->kind = kind;
    node->left = left;
    node->right = right;
    return node;
}

ConditionNode* ZC_CondAnd(ConditionNode* left, ConditionNode* right)
{
    // Nothing is freed on failure, so a caller should give up its operands only after a non-null
    // answer.
    return left && right ? _ZC_NewNode(COND_AND, left, right) : nullptr;
}

ConditionNode* ZC_CondOr(ConditionNode* left, ConditionNode* right)
{
    return left && right ? _ZC_NewNode(COND_OR, left, right) : nullptr;
}

ConditionNode* ZC_CondNot(ConditionNode* operand)
{
    return operand ? _ZC_NewNode(COND_NOT, operand, nullptr) : nullptr;
}

ConditionNode* ZC_CondLeaf(ZC_ConditionPredicate predicate)
{
    ConditionNode* node = _ZC_NewNode(COND_LEAF, nullptr, nullptr);
    if (node)
        node->predicate = predicate;
    return node;
}

int ZC_EvaluateCondition(const ConditionNode* node, ZI_Window* window)
{
    if (!node)
        return 0;
    switch (node->kind) {
    case COND_AND:
        return ZC_EvaluateCondition(node->left, window) ? ZC_EvaluateCondition(node->right, window) : 0;
    case COND_OR:
        return ZC_EvaluateCondition(node->left, window) ? 1 : ZC_EvaluateCondition(node->right, window);
    case COND_NOT:
        // A missing operand evaluates to 0, so NOT over it gives 1.
        return ZC_EvaluateCondition(node->left, window) ? 0 : 1;
    case COND_LEAF:
        // Any nonzero answer is reduced to 1.
        return node->predicate && node->predicate(window) ? 1 : 0;
    default:
        return 0;
    }
}

ConditionNode* ZC_CopyCondition(const ConditionNode* node)
{
    if (!node || node->kind < COND_AND || node->kind > COND_LEAF)
        return nullptr;
    // Starts with null children, so a half-built copy can be passed to ZC_FreeCondition.
    ConditionNode* copy = _ZC_NewNode(node->kind, nullptr, nullptr);
    if (!copy)
        return nullptr;
    copy->predicate = node->predicate;
    copy->spare = node->spare;
    bool failed = false;
    if (node->left) {
        copy->left = ZC_CopyCondition(node->left);
        // The source child exists, so null here means its copy failed, and the whole copy is given
        // up.
        failed = !copy->left;
    }
    if (!failed && node->right) {
        copy->right = ZC_CopyCondition(node->right);
        failed = !copy->right;
    }
    if (failed) {
        ZC_FreeCondition(copy);
        return nullptr;
    }
    return copy;
}

void ZC_FreeCondition(ConditionNode* node)
{
    if (!node)
        return;
    // Children go first, as their pointers are lost with the node.
    ZC_FreeCondition(node->left);
    ZC_FreeCondition(node->right);
    delete node;
}
