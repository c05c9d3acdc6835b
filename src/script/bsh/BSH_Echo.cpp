// The interpreter's own builtin "echo".
#include <cstdio>

#include "script/bsh/BSH_Interpreter.h"

// Starts at entry 1 because entry 0 is the command word, and flushes after each piece it prints.
int BSH_Echo(BshInterpreter* interpreter, int count, char** vector)
{
    (void)interpreter;
    for (int i = 1; i < count; ++i) {
        std::printf("%s ", vector[i] != nullptr ? vector[i] : "");
        std::fflush(stdout);
    }
    std::printf("\n");
    std::fflush(stdout);
    return 1;
}
