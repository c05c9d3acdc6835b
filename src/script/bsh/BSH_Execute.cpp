// Running a text: parse it whole, then walk its command list. Simple commands are expanded,
// split into words and handed to their builtin; assignments store decimal values; the control
// structures steer the flow.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "script/bsh/BSH_Interpreter.h"

// The white space trimmed from a text and separating the words of a command line.
static bool _BSH_IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the current run has to stop before its next command: the cancel hook asked for it
// now or earlier, or the interpreter was destroyed.
static bool _BSH_ShouldStop(BshInterpreter* interpreter)
{
    if (interpreter->stopRequested)
        return true;
    if (interpreter->cancelHook != nullptr && interpreter->cancelHook(interpreter) != 0)
        interpreter->stopRequested = 1;
    return interpreter->stopRequested != 0;
}

int BSH_Execute(BshInterpreter* interpreter, const char* text)
{
    if (interpreter == nullptr || text == nullptr || interpreter->destroyPending)
        return 0;
    size_t begin = 0;
    size_t end = std::strlen(text);
    while (begin < end && _BSH_IsSpace(text[begin]))
        ++begin;
    while (end > begin && _BSH_IsSpace(text[end - 1]))
        --end;
    if (begin == end)
        return 1;
    std::string copy;
    try {
        copy.assign(text + begin, end - begin);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    BshCommandList* program = BSH_Parse(interpreter, copy.c_str());
    if (program == nullptr)
        return 0;
    if (interpreter->runDepth == 0)
        interpreter->stopRequested = 0;
    ++interpreter->runDepth;
    try {
        BSH_RunList(interpreter, program);
    } catch (const std::bad_alloc&) {
        // The command that ran out of memory is abandoned; the text still parsed.
    }
    --interpreter->runDepth;
    BSH_FreeTree(interpreter, program);
    if (interpreter->runDepth == 0 && interpreter->destroyPending) {
        interpreter->destroyPending = 0;
        BSH_Destroy(interpreter);
    }
    return 1;
}

static int _BSH_RunControl(BshInterpreter* interpreter, const BshControl* control)
{
    switch (control->kind) {
    case BSH_CONTROL_IF: {
        const BshIf* construct = control->construct.ifConstruct;
        if (BSH_Evaluate(interpreter, construct->condition) != 0)
            return BSH_RunList(interpreter, construct->thenList);
        return construct->elseList != nullptr ? BSH_RunList(interpreter, construct->elseList) : 1;
    }
    case BSH_CONTROL_FOR:
        return BSH_RunFor(interpreter, control->construct.forConstruct);
    case BSH_CONTROL_WHILE:
        return BSH_RunWhile(interpreter, control->construct.loopConstruct);
    case BSH_CONTROL_UNTIL:
        return BSH_RunUntil(interpreter, control->construct.loopConstruct);
    default:
        return 1;
    }
}

int BSH_RunList(BshInterpreter* interpreter, const BshCommandList* list)
{
    int result = 1;
    if (list == nullptr)
        return result;
    for (const BshCommand* command = list->first; command != nullptr; command = command->next) {
        if (_BSH_ShouldStop(interpreter))
            break;
        switch (command->kind) {
        case BSH_COMMAND_SIMPLE:
            result = BSH_RunSimple(interpreter, command->text.c_str());
            break;
        case BSH_COMMAND_ASSIGNMENT:
            result = BSH_Assign(interpreter, command->assignment);
            break;
        case BSH_COMMAND_CONTROL:
            result = _BSH_RunControl(interpreter, command->control);
            break;
        default:
            break;
        }
    }
    return result;
}

int BSH_RunSimple(BshInterpreter* interpreter, const char* text)
{
    const std::string expanded = BSH_Expand(interpreter, text);
    BSH_CallCommand(interpreter, expanded.c_str());
    return 1;
}

// The words of an expanded command line. A word that opens with a quote character runs to the
// next quote not preceded by a backslash (a backslash-quote pair gives a quote); any other word
// runs to the next white space. A text that ends in white space gets an empty last word.
static std::vector<std::string> _BSH_SplitWords(const char* text)
{
    std::vector<std::string> words;
    const size_t length = std::strlen(text);
    size_t at = 0;
    for (;;) {
        while (at < length && _BSH_IsSpace(text[at]))
            ++at;
        std::string word;
        if (at < length && text[at] == '"') {
            ++at;
            while (at < length && text[at] != '"') {
                if (text[at] == '\\' && at + 1 < length && text[at + 1] == '"') {
                    word += '"';
                    at += 2;
                } else {
                    word += text[at++];
                }
            }
            if (at < length)
                ++at;  // the closing quote
        } else {
            while (at < length && !_BSH_IsSpace(text[at]))
                word += text[at++];
        }
        words.push_back(std::move(word));
        if (at >= length)
            break;
    }
    return words;
}

int BSH_CallCommand(BshInterpreter* interpreter, const char* expanded)
{
    const char* at = expanded;
    while (*at != '\0' && _BSH_IsSpace(*at))
        ++at;
    if (*at == '\0')
        return 1;  // nothing but white space: there is no command word to look up
    std::vector<std::string> words = _BSH_SplitWords(expanded);
    // The handler may reorder or overwrite the entries it is handed; the words themselves stay
    // owned here and are freed whatever it did.
    std::vector<char*> vector;
    vector.reserve(words.size() + 1);
    for (std::string& word : words)
        vector.push_back(word.data());
    vector.push_back(nullptr);
    const int count = static_cast<int>(words.size());
    if (const BshBuiltin* builtin = BSH_FindBuiltin(interpreter, words[0].c_str()))
        builtin->handler(interpreter, count, vector.data());
    else
        BSH_OsExecute(count, vector.data());
    return 1;
}

int BSH_OsExecute(int count, char** words)
{
    if (count < 1 || words == nullptr)
        return 1;
    std::printf("OS executes %s ", words[0]);
    std::fflush(stdout);
    for (int i = 1; i < count; ++i) {
        std::printf("%s ", words[i]);
        std::fflush(stdout);
    }
    std::printf("\n");
    std::fflush(stdout);
    return 1;
}

int BSH_Assign(BshInterpreter* interpreter, const BshAssignment* assignment)
{
    const int32_t value = BSH_Evaluate(interpreter, assignment->expression);
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    if (BSH_SetVariable(interpreter, assignment->name.c_str(), text))
        return 1;
    // BSH_SetVariable has already removed a variable that held a value it could not replace.
    return 0;
}

int BSH_RunFor(BshInterpreter* interpreter, const BshFor* loop)
{
    // Each single white-space character ends a piece, so adjacent ones give empty pieces; a
    // final one ends the loop without one.
    const std::string& words = loop->words;
    int result = 1;
    size_t start = 0;
    while (start < words.size() && !interpreter->stopRequested) {
        size_t end = start;
        while (end < words.size() && !_BSH_IsSpace(words[end]))
            ++end;
        const std::string piece = words.substr(start, end - start);
        if (!BSH_SetVariable(interpreter, loop->variable.c_str(), piece.c_str()))
            break;
        result = BSH_RunList(interpreter, loop->body);
        start = end + 1;
    }
    return result;
}

int BSH_RunWhile(BshInterpreter* interpreter, const BshLoop* loop)
{
    int result = 1;
    while (!interpreter->stopRequested && BSH_Evaluate(interpreter, loop->condition) != 0)
        result = BSH_RunList(interpreter, loop->body);
    return result;
}

int BSH_RunUntil(BshInterpreter* interpreter, const BshLoop* loop)
{
    int result = 1;
    do {
        result = BSH_RunList(interpreter, loop->body);
    } while (!interpreter->stopRequested && BSH_Evaluate(interpreter, loop->condition) == 0);
    return result;
}
