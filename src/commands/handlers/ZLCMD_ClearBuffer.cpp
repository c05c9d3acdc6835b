// "clearbuffer": empties the target window's text buffer.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "zc/window/ZC_Window.h"

// Empties the buffer and then asks for its memory back, since clearing alone keeps the capacity; a
// window without state still counts as success.
int ZLCMD_ClearBuffer(BshInterpreter*, int, char**)
{
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    if (!ZC_TargetWindow("ZLCMD_ClearBuffer", &window, &state)) return 0;
    if (state) {
        state->textBuffer.clear();
        state->textBuffer.shrink_to_fit();
    }
    return 1;
}
