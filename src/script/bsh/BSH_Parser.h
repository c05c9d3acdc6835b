// Inside the script parser: the scanner that cuts a script into tokens, the state of one parse,
// and the builders the grammar's actions call. Only the scanner, the grammar and the tree code
// include this header.
//
// Every builder takes ownership of what it is given: when a part is missing (a construct that
// could not be built) or memory runs out, it frees the other parts and answers none, so that a
// construct with a missing part is itself missing up to the whole program.
#pragma once

#include <cstddef>
#include <string>

#include "script/bsh/BSH_Tree.h"

// The scanner's position in a private copy of the script.
struct BshScanner {
    std::string text;     // the script with one line feed appended
    size_t position = 0;  // next character to read
    // Printable characters that no rule takes ("*", "+", ","): they begin the next token's text
    // when that token is a word, and are lost before any other token.
    std::string carried;
};

// The state of one parse, handed to the grammar and to the scanner.
struct BshParseContext {
    BshScanner scanner;
    // The program once the top-level command list has been reduced: a syntax error after that
    // keeps it.
    BshCommandList* program = nullptr;
    bool overflowed = false;  // the state stack ran full
};

// The next token's code (the grammar's token numbers, 0 at the end); words hand their text
// through text, which the other tokens leave empty.
int BSH_NextToken(BshScanner* scanner, std::string* text);

// Grammar actions.
BshCommandList* BSH_NewList(BshCommand* command);
BshCommandList* BSH_AppendCommand(BshCommandList* list, BshCommand* command);
BshCommand* BSH_NewSimpleCommand(std::string* text);
BshCommand* BSH_NewAssignment(std::string* name, BshExpression* expression);
BshCommand* BSH_NewControlCommand(BshControl* control);
// withElse tells an else-list that could not be built from an if written without one.
BshControl* BSH_NewIf(BshExpression* condition, BshCommandList* thenList, bool withElse,
                      BshCommandList* elseList);
BshControl* BSH_NewFor(std::string* variable, std::string* words, BshCommandList* body);
BshControl* BSH_NewLoop(int kind, BshExpression* condition, BshCommandList* body);
BshExpression* BSH_NewWordExpression(std::string* word);
BshExpression* BSH_NewOperation(int op, BshExpression* left, BshExpression* right);
std::string* BSH_JoinWords(std::string* words, std::string* word);
// The operator code of a dash word ("-eq" 2 ... "-and" 10), BSH_OP_NONE for any other.
int BSH_DashOperator(const std::string* word);
void BSH_FreeCommand(BshCommand* command);
void BSH_FreeControl(BshControl* control);
