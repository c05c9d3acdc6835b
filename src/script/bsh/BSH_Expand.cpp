// Variable references and expression values.
#include <climits>
#include <cstdint>
#include <string>

#include "script/bsh/BSH_Interpreter.h"

static bool _BSH_IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string BSH_Expand(BshInterpreter* interpreter, const char* text)
{
    std::string expanded;
    if (text == nullptr)
        return expanded;
    for (const char* at = text; *at != '\0';) {
        if (at[0] == '\\' && at[1] == '$') {
            expanded += '$';
            at += 2;
            continue;
        }
        if (*at != '$') {
            expanded += *at++;
            continue;
        }
        ++at;
        const bool braces = *at == '{';
        if (braces)
            ++at;
        // The name is letters and digits only: an underscore ends it, although assigned names
        // may hold one.
        const char* nameStart = at;
        while (_BSH_IsLetterOrDigit(*at))
            ++at;
        const std::string name(nameStart, at);
        if (braces && *at == '}')
            ++at;
        if (const BshVariable* variable = BSH_FindVariable(interpreter, name.c_str()))
            expanded += variable->value;
    }
    return expanded;
}

// A decimal integer at the start of a text (optional white space, optional sign, digits); 0 when
// the text does not begin with one. Values wrap at 32 bits, as the arithmetic does.
static int32_t _BSH_ReadInteger(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    uint32_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10u + static_cast<uint32_t>(text[at] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

static int32_t _BSH_Arithmetic(int32_t op, int32_t left, int32_t right)
{
    const uint32_t a = static_cast<uint32_t>(left);
    const uint32_t b = static_cast<uint32_t>(right);
    switch (op) {
    case BSH_OP_PLUS:
        return static_cast<int32_t>(a + b);
    case BSH_OP_MINUS:
        return static_cast<int32_t>(a - b);
    case BSH_OP_TIMES:
        return static_cast<int32_t>(a * b);
    case BSH_OP_DIVIDED:
        if (right == 0)
            return 0;
        if (left == INT32_MIN && right == -1)
            return INT32_MIN;  // the quotient wraps like the other operations
        return left / right;
    default:
        return 0;
    }
}

int32_t BSH_Evaluate(BshInterpreter* interpreter, const BshExpression* expression)
{
    if (expression == nullptr)
        return 0;
    switch (expression->op) {
    case BSH_OP_WORD:
        return _BSH_ReadInteger(BSH_Expand(interpreter, expression->word.c_str()));
    case BSH_OP_NEGATION:
        // "!" and "-not" negate: a zero operand gives 1, any other 0.
        return BSH_Evaluate(interpreter, expression->left) == 0 ? 1 : 0;
    default:
        break;
    }
    const int32_t left = BSH_Evaluate(interpreter, expression->left);
    const int32_t right = BSH_Evaluate(interpreter, expression->right);
    switch (expression->op) {
    case BSH_OP_EQUAL:
        return left == right;
    case BSH_OP_NOT_EQUAL:
        return left != right;
    case BSH_OP_LESS_EQUAL:
        return left <= right;
    case BSH_OP_LESS:
        return left < right;
    case BSH_OP_GREATER_EQUAL:
        return left >= right;
    case BSH_OP_GREATER:
        return left > right;
    case BSH_OP_OR:
        return left != 0 ? 1 : right;
    case BSH_OP_AND:
        return left == 0 ? 0 : right;
    default:
        return _BSH_Arithmetic(expression->op, left, right);
    }
}
