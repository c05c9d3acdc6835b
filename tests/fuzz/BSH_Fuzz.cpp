// libFuzzer target over the script interpreter: every input is one text handed to BSH_Execute on
// a fresh interpreter, which holds "echo" and a builtin that checks the argument vector it is
// handed (counted words, a null entry after them) and scribbles over it as handlers may. A cancel
// hook ends each run after a bounded number of commands, since scripts may loop for ever. Besides
// the sanitizers' checks, the answer must be 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "script/bsh/BSH_Interpreter.h"

namespace {

constexpr int kCommandsPerRun = 5000;
int gCommandsAsked = 0;

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

int CancelAfterBudget(BshInterpreter*)
{
    return ++gCommandsAsked > kCommandsPerRun;
}

int CheckVector(BshInterpreter* interpreter, int count, char** vector)
{
    Check(count >= 1 && vector[count] == nullptr);
    for (int i = 0; i < count; ++i)
        Check(vector[i] != nullptr && std::strlen(vector[i]) < (1u << 24));
    // Handlers may overwrite and remove entries; the interpreter frees the words anyway.
    if (count > 1)
        vector[1][0] = '\0';
    vector[0] = nullptr;
    // A builtin may set variables and run a further text while its own runs.
    BSH_SetVariable(interpreter, "fz", "1 2");
    if (count == 3)
        BSH_Execute(interpreter, "echo nested $fz");
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    BshInterpreter* interpreter = BSH_Create();
    Check(interpreter != nullptr);
    const CommandRecord row = {"chk", CheckVector, -1};
    BSH_AddBuiltin(interpreter, &row);
    interpreter->cancelHook = CancelAfterBudget;
    gCommandsAsked = 0;
    const int answer = BSH_Execute(interpreter, text.c_str());
    Check(answer == 0 || answer == 1);
    BSH_Destroy(interpreter);
    return 0;
}
