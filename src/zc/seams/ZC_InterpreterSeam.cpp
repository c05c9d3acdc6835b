// Stand-in for the script interpreter until it is built: an interpreter record that keeps its
// builtins' words and runs no command text.
#include <cstdio>
#include <string>
#include <vector>

#include "zc/seams/ZC_CommandSeam.h"

struct BshInterpreter {
    std::vector<std::string> builtins{"echo"};
};

BshInterpreter* BSH_Create() { return new BshInterpreter(); }
int BSH_AddBuiltin(BshInterpreter* interpreter, const CommandRecord* row) {
    // A row needs both a word and a handler, so the closing row of CommandTable is refused. Words
    // are not checked for duplicates.
    if (!interpreter || !row || !row->word || !row->handler) return 0;
    interpreter->builtins.emplace_back(row->word);
    return 1;
}
int BSH_SetOptions(BshInterpreter*, const int*) { return 1; }
int BSH_SetOutputFunc(BshInterpreter*, int (*)(int*, const char*, int)) { return 1; }
int BSH_SetClientData(BshInterpreter*, intptr_t) { return 1; }
// The answer 1 means only that both pointers were given; the text is not read.
int BSH_Execute(BshInterpreter* interpreter, const char* text) { return interpreter && text ? 1 : 0; }
int BSH_Destroy(BshInterpreter* interpreter) {
    delete interpreter;
    return 1;
}

int ZC_RunStartupScript(const CommandRecord*, const char*) {
    std::fputs("*** ZadozErevoz not supported in this version! ***\n", stderr);
    return 1;
}

int ZC_RunScript(BshInterpreter* interpreter, const char* text) {
    // The result is dropped: callers get -1 whatever the text, and a null interpreter or text does
    // no harm.
    BSH_Execute(interpreter, text);
    return -1;
}
