// "querybuffer": replies the target window's text buffer.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/window/ZC_Window.h"

// Replies straight from the window state, so both the window and its state must be found; without
// either, or with an empty buffer, it returns 0 before any reply.
int ZLCMD_QueryBuffer(BshInterpreter*, int, char**)
{
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    if (!ZC_TargetWindow("ZLCMD_QueryBuffer", &window, &state) || !state) return 0;
    if (state->textBuffer.empty()) return 0;  // no buffer
    return ZC_Reply(window, state->textBuffer.c_str());
}
