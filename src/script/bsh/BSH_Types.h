// What the interpreter's callers hand it: the handlers of their command words, in rows of a
// command table, and the cancel and output functions. Those who only keep a handler or a table
// include this, not the whole interpreter.
#pragma once

#include <cstdint>

struct BshInterpreter;

// A builtin's handler: the interpreter, the argument count and the argument vector (the command
// word first, then the arguments, then a null entry not counted). The vector and its words
// belong to the interpreter and live until the handler returns; the handler may reorder, remove
// or overwrite entries. Its answer is dropped.
using BshHandler = int (*)(BshInterpreter* interpreter, int count, char** vector);

// The cancel hook: asked before each command of a list; non-zero stops the run.
using BshCancelHook = int (*)(BshInterpreter* interpreter);

// An output function as handed by BSH_SetOutputFunc (the interpreter keeps none): a descriptor,
// a text and its length.
using BshOutputFunc = int (*)(int* descriptor, const char* text, int length);

// One row of a command table: command word, handler, data word (kept, never read).
struct CommandRecord {
    const char* word;
    BshHandler handler;
    int32_t data;
};
