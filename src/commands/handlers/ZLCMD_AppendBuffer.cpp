// "appendbuffer": adds a text to the target window's text buffer.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/window/ZC_Window.h"

namespace {
constexpr size_t kStringRoom = 1023;  // 1022 characters and the terminator
}

int ZLCMD_AppendBuffer(BshInterpreter*, int count, char** words)
{
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    if (!ZC_TargetWindow("ZLCMD_AppendBuffer", &window, &state) || !state) return 0;
    std::string text;
    if (!OPT_StringOrPrompt(window, &text, kStringRoom, "string", 1, "String:", "String to Store in Buffer", 0, &count,
                            words) ||
        text.empty())
        return 0;
    // A final backslash joins the next text onto this line; otherwise the text ends its line.
    if (text.back() == '\\') text.pop_back();
    else text += '\n';
    state->textBuffer += text;
    return 1;
}
