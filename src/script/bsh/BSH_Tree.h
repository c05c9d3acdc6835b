// The parse tree of the script language. BSH_Parse turns a script into a command list whose
// commands are simple commands (a command word and its arguments as one text), assignments and
// the control structures if, for, while and until; BSH_FreeTree frees such a list as a whole.
//
// A parse that meets a token fitting no production prints "syntax error" on standard error; one
// deeper than the parser's 150-entry state stack prints "yacc stack overflow" (each on a line
// of its own). Only a syntax error directly after a complete top-level command keeps the commands
// before it as the program; every other failure, and an expression whose dash word names no
// operator, yields no program.
#pragma once

#include <cstdint>
#include <string>

struct BshInterpreter;
struct BshCommandList;

// Operator codes of an expression node.
enum BshOperator : int32_t {
    BSH_OP_NONE = 0,           // a dash word that names no operator: the node cannot be built
    BSH_OP_WORD = 1,           // word operand (only the word is set)
    BSH_OP_EQUAL = 2,          // "=" or "-eq"
    BSH_OP_NOT_EQUAL = 3,      // "!=" or "-ne"
    BSH_OP_LESS_EQUAL = 4,     // "<=" or "-le"
    BSH_OP_LESS = 5,           // "<" or "-lt"
    BSH_OP_GREATER_EQUAL = 6,  // ">=" or "-ge"
    BSH_OP_GREATER = 7,        // ">" or "-gt"
    BSH_OP_NEGATION = 8,       // "!", "-not" or any dash word in negation position (left only)
    BSH_OP_OR = 9,             // "-or"
    BSH_OP_AND = 10,           // "-and"
    BSH_OP_PLUS = 11,          // " + "
    BSH_OP_MINUS = 12,         // " - "
    BSH_OP_TIMES = 13,         // " * "
    BSH_OP_DIVIDED = 14        // " / "
};

// Command kinds.
enum BshCommandKind : int32_t {
    BSH_COMMAND_SIMPLE = 0,      // the payload is the command text
    BSH_COMMAND_ASSIGNMENT = 1,  // the payload is a BshAssignment
    BSH_COMMAND_CONTROL = 2      // the payload is a BshControl
};

// Control structure kinds.
enum BshControlKind : int32_t {
    BSH_CONTROL_IF = 0,     // BshIf
    BSH_CONTROL_FOR = 1,    // BshFor
    BSH_CONTROL_WHILE = 2,  // BshLoop
    BSH_CONTROL_UNTIL = 3   // BshLoop
};

// One node of an expression tree.
struct BshExpression {
    int32_t op = BSH_OP_NONE;       // BshOperator
    BshExpression* left = nullptr;  // set for every code but a word operand
    BshExpression* right = nullptr; // set for the two-operand codes
    std::string word;               // the operand's text (code 1 only), not yet expanded
};

// "name = expression".
struct BshAssignment {
    std::string name;
    BshExpression* expression = nullptr;
};

// if condition; then list; [else list;] fi
struct BshIf {
    BshExpression* condition = nullptr;
    BshCommandList* thenList = nullptr;
    BshCommandList* elseList = nullptr;  // none without "else"
};

// for variable in words; do; body; done
struct BshFor {
    std::string variable;
    std::string words;  // the words after "in" joined by one blank each, not expanded
    BshCommandList* body = nullptr;
};

// while (until) condition; do; body; done
struct BshLoop {
    BshExpression* condition = nullptr;
    BshCommandList* body = nullptr;
};

struct BshControl {
    int32_t kind = BSH_CONTROL_IF;  // BshControlKind: says which construct is set
    union {
        BshIf* ifConstruct;
        BshFor* forConstruct;
        BshLoop* loopConstruct;  // while and until
    } construct = {nullptr};
};

struct BshCommand {
    int32_t kind = BSH_COMMAND_SIMPLE;  // BshCommandKind: says which payload is set
    BshCommand* next = nullptr;
    BshCommand* previous = nullptr;
    std::string text;                     // simple command: its words joined by one blank
    BshAssignment* assignment = nullptr;  // assignment
    BshControl* control = nullptr;        // control structure
};

// The commands of a list, doubly linked in text order.
struct BshCommandList {
    BshCommand* first = nullptr;
    BshCommand* last = nullptr;
    int32_t count = 0;
};

// Parses a script (read with one line feed appended); the interpreter is only handed through.
// Answers the program's command list, or none (see above; also when memory runs out).
BshCommandList* BSH_Parse(BshInterpreter* interpreter, const char* text);

// Frees a command list, its commands and everything below them; none is allowed.
void BSH_FreeTree(BshInterpreter* interpreter, BshCommandList* list);

// Frees an expression: its word, then its left and its right operand; none is allowed.
void BSH_FreeExpression(BshExpression* expression);
