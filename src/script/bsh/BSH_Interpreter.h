// The script interpreter that runs every command text of the system: menu items, hotspot links,
// blocks, queued scripts and the command lines other commands build. A text is parsed whole
// (BSH_Parse) before any of it runs; simple commands then become argument vectors handed to
// builtin handlers, assignments set variables, and if, for, while and until steer the flow.
// A command word that is no builtin is never run: it is printed as "OS executes %s " with its
// arguments on standard output.
//
// Calling order: BSH_Create, BSH_AddBuiltin per command row, BSH_Execute per text (a handler may
// run a further text on the same interpreter while its own runs), BSH_Destroy. Results: 1 done,
// 0 refused or out of memory; the handlers' own results are dropped. Variables persist between
// texts. Destroying the interpreter while a text runs stops the run after the current command
// and frees the interpreter once the outermost run has returned.
#pragma once

#include <cstdint>
#include <string>

#include "script/bsh/BSH_Tree.h"
#include "script/bsh/BSH_Types.h"

// A registered builtin.
struct BshBuiltin {
    std::string word;  // private copy of the command word
    BshHandler handler = nullptr;
    int32_t data = -1;
    BshBuiltin* next = nullptr;
    BshBuiltin* previous = nullptr;
};

// A variable; new variables go in front of the list.
struct BshVariable {
    std::string name;
    std::string value;
    BshVariable* next = nullptr;
    BshVariable* previous = nullptr;
};

struct BshInterpreter {
    BshBuiltin* firstBuiltin = nullptr;  // in registration order
    BshBuiltin* lastBuiltin = nullptr;
    int32_t builtinCount = 0;
    BshCancelHook cancelHook = nullptr;  // empty unless a caller sets it
    BshVariable* firstVariable = nullptr;
    BshVariable* lastVariable = nullptr;
    int32_t variableCount = 0;
    int32_t trace = 0;  // stays off
    // How many runs of BSH_Execute are under way (nested runs count each).
    int32_t runDepth = 0;
    // Set when the cancel hook answered non-zero or the interpreter was destroyed during a run:
    // no further command of the current run starts.
    int32_t stopRequested = 0;
    // BSH_Destroy was called during a run: the outermost run frees the interpreter.
    int32_t destroyPending = 0;
};

// A new interpreter holding the builtin "echo"; none when memory runs out.
BshInterpreter* BSH_Create();

// Copies a row as a new builtin after the others; 1, or 0 when the interpreter, the row, its
// word or its handler is missing or memory runs out. A word registered twice keeps both entries,
// and the first one answers.
int BSH_AddBuiltin(BshInterpreter* interpreter, const CommandRecord* row);

// Accepted and kept nowhere: the interpreter prints to standard output, its cancel hook stays
// empty and its trace flag off. Each answers 1.
int BSH_SetOptions(BshInterpreter* interpreter, const int* options);
int BSH_SetOutputFunc(BshInterpreter* interpreter, BshOutputFunc function);
int BSH_SetClientData(BshInterpreter* interpreter, intptr_t clientData);

// Parses a text whole and runs it. 1 when the text was empty or blank or was parsed and run
// (whatever its commands did), 0 when the interpreter or the text is missing, the interpreter is
// being destroyed, memory runs out or parsing yields no program.
int BSH_Execute(BshInterpreter* interpreter, const char* text);

// Frees the builtins, the variables and the interpreter; during a run the freeing waits until
// the outermost run returns. Answers 1.
int BSH_Destroy(BshInterpreter* interpreter);

// Gives an existing variable of that exact name the value, or puts a new one in front of the
// list; 1, or 0 when an argument is missing or memory runs out.
int BSH_SetVariable(BshInterpreter* interpreter, const char* name, const char* value);

// The variable of that exact name, or none.
BshVariable* BSH_FindVariable(BshInterpreter* interpreter, const char* name);

// Removes every variable.
void BSH_FreeVariables(BshInterpreter* interpreter);

// The steps of a run.

// Runs the commands of a list in text order; the result is that of the last command run (1 for
// an empty list).
int BSH_RunList(BshInterpreter* interpreter, const BshCommandList* list);

// Expands a simple command's text and calls its command; answers 1.
int BSH_RunSimple(BshInterpreter* interpreter, const char* text);

// The text with "\$" made "$" and every "$name" or "${name}" replaced by the variable's value
// (nothing for an unset variable); values are not expanded again.
std::string BSH_Expand(BshInterpreter* interpreter, const char* text);

// Splits an expanded text into words and hands them to the first builtin of the command word,
// else to BSH_OsExecute; a text of nothing but white space runs nothing. Answers 1.
int BSH_CallCommand(BshInterpreter* interpreter, const char* expanded);

// The first builtin registered with exactly that word, or none.
BshBuiltin* BSH_FindBuiltin(BshInterpreter* interpreter, const char* word);

// Runs nothing: prints "OS executes " and each word followed by a blank, then a line end, on
// standard output. Answers 1.
int BSH_OsExecute(int count, char** words);

// Evaluates the expression and stores it as decimal text; 1, or 0 (and the variable removed)
// when it cannot be stored.
int BSH_Assign(BshInterpreter* interpreter, const BshAssignment* assignment);

// The 32-bit value of an expression (arithmetic wraps; division by 0 gives 0).
int32_t BSH_Evaluate(BshInterpreter* interpreter, const BshExpression* expression);

// The loops; each answers the result of its last body run (1 when the body never ran).
int BSH_RunFor(BshInterpreter* interpreter, const BshFor* loop);
int BSH_RunWhile(BshInterpreter* interpreter, const BshLoop* loop);
int BSH_RunUntil(BshInterpreter* interpreter, const BshLoop* loop);

// The builtin "echo": each argument after the command word and a blank, then a line end, on
// standard output. Answers 1.
int BSH_Echo(BshInterpreter* interpreter, int count, char** vector);
