// The interpreter record: its builtins in registration order and its variables, newest first.
#include "script/bsh/BSH_Interpreter.h"

#include <new>

// Keeps builtins and variables as two doubly linked lists hanging off one interpreter record.
// Builtins are appended at the tail and variables pushed at the head, while look-ups walk from the
// first entry and compare the whole text, case included. BSH_Create registers "echo" before a
// caller can add rows, so a later row of that word is stored but not found. BSH_Destroy frees both
// lists and the record, or during a run leaves flags with which BSH_Execute stops and calls it
// again.
static void _BSH_FreeBuiltins(BshInterpreter* interpreter)
{
    BshBuiltin* builtin = interpreter->firstBuiltin;
    while (builtin != nullptr) {
        BshBuiltin* next = builtin->next;
        delete builtin;
        builtin = next;
    }
    interpreter->firstBuiltin = interpreter->lastBuiltin = nullptr;
    interpreter->builtinCount = 0;
}

BshInterpreter* BSH_Create()
{
    BshInterpreter* interpreter = new (std::nothrow) BshInterpreter;
    if (interpreter == nullptr)
        return nullptr;
    // The row can live on the stack, since BSH_AddBuiltin copies its fields and word.
    const CommandRecord echo = {"echo", BSH_Echo, -1};
    if (!BSH_AddBuiltin(interpreter, &echo)) {
        // A failed add links nothing, so there are no entries to free with the record.
        delete interpreter;
        return nullptr;
    }
    return interpreter;
}

int BSH_AddBuiltin(BshInterpreter* interpreter, const CommandRecord* row)
{
    if (interpreter == nullptr || row == nullptr || row->word == nullptr || row->handler == nullptr)
        return 0;
    BshBuiltin* builtin = new (std::nothrow) BshBuiltin;
    if (builtin == nullptr)
        return 0;
    // Copying the word can throw; the entry is not linked yet, so deleting it leaves the list as
    // it was.
    try {
        builtin->word = row->word;
    } catch (const std::bad_alloc&) {
        delete builtin;
        return 0;
    }
    builtin->handler = row->handler;
    builtin->data = row->data;
    builtin->previous = interpreter->lastBuiltin;
    if (interpreter->lastBuiltin != nullptr)
        interpreter->lastBuiltin->next = builtin;
    else
        interpreter->firstBuiltin = builtin;
    interpreter->lastBuiltin = builtin;
    ++interpreter->builtinCount;
    return 1;
}

int BSH_SetOptions(BshInterpreter* interpreter, const int* options)
{
    (void)interpreter;
    (void)options;
    return 1;
}

int BSH_SetOutputFunc(BshInterpreter* interpreter, BshOutputFunc function)
{
    (void)interpreter;
    (void)function;
    return 1;
}

int BSH_SetClientData(BshInterpreter* interpreter, intptr_t clientData)
{
    (void)interpreter;
    (void)clientData;
    return 1;
}

int BSH_Destroy(BshInterpreter* interpreter)
{
    if (interpreter == nullptr)
        return 1;
    if (interpreter->runDepth > 0) {
        // A handler of a running text shut the interpreter down: the text's remaining commands
        // must not start, and its caller still holds the record until the run returns.
        interpreter->destroyPending = 1;
        // Both flags are needed: this one ends the loops and command lists, the other makes
        // BSH_Execute refuse new texts and free the record at depth 0. Called at depth 2, the
        // record outlives the return to depth 1.
        interpreter->stopRequested = 1;
        return 1;
    }
    _BSH_FreeBuiltins(interpreter);
    BSH_FreeVariables(interpreter);
    delete interpreter;
    return 1;
}

BshBuiltin* BSH_FindBuiltin(BshInterpreter* interpreter, const char* word)
{
    if (interpreter == nullptr || word == nullptr)
        return nullptr;
    for (BshBuiltin* builtin = interpreter->firstBuiltin; builtin != nullptr; builtin = builtin->next) {
        if (builtin->word == word)
            return builtin;
    }
    return nullptr;
}

BshVariable* BSH_FindVariable(BshInterpreter* interpreter, const char* name)
{
    if (interpreter == nullptr || name == nullptr)
        return nullptr;
    for (BshVariable* variable = interpreter->firstVariable; variable != nullptr; variable = variable->next) {
        if (variable->name == name)
            return variable;
    }
    return nullptr;
}

// At either end of the list the interpreter's own first or last pointer takes over the link. The
// variable is deleted too, so pointers to it from BSH_FindVariable dangle afterwards.
static void _BSH_UnlinkVariable(BshInterpreter* interpreter, BshVariable* variable)
{
    if (variable->previous != nullptr)
        variable->previous->next = variable->next;
    else
        interpreter->firstVariable = variable->next;
    if (variable->next != nullptr)
        variable->next->previous = variable->previous;
    else
        interpreter->lastVariable = variable->previous;
    --interpreter->variableCount;
    delete variable;
}

int BSH_SetVariable(BshInterpreter* interpreter, const char* name, const char* value)
{
    if (interpreter == nullptr || name == nullptr || value == nullptr)
        return 0;
    if (BshVariable* existing = BSH_FindVariable(interpreter, name)) {
        try {
            // An overwritten variable keeps its record and its place in the list.
            existing->value = value;
            return 1;
        } catch (const std::bad_alloc&) {
            // A variable whose value cannot be stored would keep a stale one: it goes.
            _BSH_UnlinkVariable(interpreter, existing);
            return 0;
        }
    }
    BshVariable* variable = new (std::nothrow) BshVariable;
    if (variable == nullptr)
        return 0;
    try {
        variable->name = name;
        variable->value = value;
    } catch (const std::bad_alloc&) {
        delete variable;
        return 0;
    }
    // The new entry's previous link stays null from its initialiser, which is how
    // _BSH_UnlinkVariable recognises the head.
    variable->next = interpreter->firstVariable;
    if (interpreter->firstVariable != nullptr)
        interpreter->firstVariable->previous = variable;
    else
        interpreter->lastVariable = variable;
    interpreter->firstVariable = variable;
    ++interpreter->variableCount;
    return 1;
}

void BSH_FreeVariables(BshInterpreter* interpreter)
{
    if (interpreter == nullptr)
        return;
    BshVariable* variable = interpreter->firstVariable;
    while (variable != nullptr) {
        BshVariable* next = variable->next;
        delete variable;
        variable = next;
    }
    // Without this reset, a later look-up on the still living interpreter would follow freed
    // entries.
    interpreter->firstVariable = interpreter->lastVariable = nullptr;
    interpreter->variableCount = 0;
}
