// The script gate and its test for BASIC programs.
#include "script/gate/ZC_ScriptGate.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "script/bsh/BSH_Interpreter.h"

static bool _ZC_IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

static const char* _ZC_SkipBlanks(const char* at)
{
    while (_ZC_IsBlank(*at))
        ++at;
    return at;
}

// Whether the text at "at" begins with the lower-case word, letters compared without case.
static bool _ZC_StartsWithWord(const char* at, const char* word)
{
    for (; *word != '\0'; ++at, ++word) {
        if (std::tolower(static_cast<unsigned char>(*at)) != *word)
            return false;
    }
    return true;
}

// One attempt at "at". Answers whether it succeeded; on failure *resume is the latest point it
// reached (after its leading blanks, after "end", or the keyword's first letter), one character
// before which the next attempt begins.
static bool _ZC_TryBasicEnd(const char* at, const char** resume)
{
    at = _ZC_SkipBlanks(at);
    *resume = at;
    if (!_ZC_StartsWithWord(at, "end"))
        return false;
    at += 3;
    *resume = at;
    at = _ZC_SkipBlanks(at);
    const char* keyword = nullptr;
    if (*at == 's' || *at == 'S')
        keyword = "sub";
    else if (*at == 'f' || *at == 'F')
        keyword = "function";
    else
        return false;
    *resume = at;
    if (!_ZC_StartsWithWord(at, keyword))
        return false;
    at = _ZC_SkipBlanks(at + std::strlen(keyword));
    return *at == '\n' || *at == '\r' || *at == '\0';
}

int ZC_IsBasicScript(const char* text)
{
    if (text == nullptr)
        return 0;
    for (const char* at = text; *at != '\0';) {
        const char* resume = at;
        if (_ZC_TryBasicEnd(at, &resume))
            return 1;
        if (*resume == '\0')
            break;
        at = resume + 1;
    }
    return 0;
}

int ZC_RunScript(BshInterpreter* interpreter, const char* text)
{
    if (ZC_IsBasicScript(text)) {
        std::fputs(ZC_BASIC_REFUSAL, stderr);
        std::fflush(stderr);
        return ZC_SCRIPT_REFUSED;
    }
    BSH_Execute(interpreter, text);
    return ZC_SCRIPT_HANDED;
}

int ZC_RunStartupScript(const CommandRecord* table, const char* scriptName)
{
    (void)table;
    (void)scriptName;
    std::fputs(ZC_BASIC_REFUSAL, stderr);
    std::fflush(stderr);
    return 1;
}
