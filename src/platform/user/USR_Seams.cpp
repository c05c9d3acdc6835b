// The user layer's test seams: a fresh desktop for each test. Built into test programs only.
#include <cstring>
#include <vector>

#include "platform/gdi/GDI_Gdi.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_State.h"
#include "platform/user/USR_Window.h"

// Takes the shared user-layer state back to an empty desktop between tests, and lets a test look
// at the waiting messages and the quit flag without consuming them. USR_ResetForTests drives the
// smaller resets: it destroys the windows first, while their classes are still registered, and
// clears the tables and scripts after that. The atom counter and the presenter keep their values.
void USR_ReleaseSysBrushes()
{
    for (HBRUSH& brush : USR_State().sysBrushes) {
        if (brush)
            DeleteObject(brush);
        brush = nullptr;
    }
}

void USR_ResetMenus()
{
    for (auto& menu : USR_State().menus) {
        menu.alive = false;
        menu.items.clear();
    }
    USR_State().dialogError = 0;
}

void USR_ResetDialogs() { USR_State().dialogTemplates.clear(); }

// Returns the full count even beyond capacity, posted messages before input: 3 posted and 2 input
// with capacity 4 fill four entries and return 5. A pending quit is not counted.
int USR_PendingMessages(MSG* out, int capacity)
{
    const UsrState& state = USR_State();
    int n = 0;
    for (const auto& msg : state.posted) {
        if (out && n < capacity)
            out[n] = msg;
        ++n;
    }
    for (const auto& input : state.input) {
        if (out && n < capacity)
            out[n] = input.msg;
        ++n;
    }
    return n;
}

bool USR_QuitPending(int* exitCode)
{
    const UsrState& state = USR_State();
    if (exitCode)
        *exitCode = state.quitPending ? state.quitCode : 0;
    return state.quitPending;
}

void USR_FlushQueue()
{
    UsrState& state = USR_State();
    state.posted.clear();
    state.input.clear();
    state.quitPending = false;
    state.quitCode = 0;
}

void USR_ResetForTests()
{
    UsrState& state = USR_State();
    // The handles are copied first because destroying a window can change the child list being
    // walked.
    std::vector<HWND> tops;
    for (uint32_t slot : state.windows[0].children)
        tops.push_back(USR_HandleOf(slot));
    for (HWND top : tops)
        DestroyWindow(top);
    // Windows whose procedures refused to go are taken out all the same.
    for (uint32_t slot = 1; slot < state.windows.size(); ++slot) {
        if (state.windows[slot].alive) {
            // Raising the generation before blanking the slot makes an old handle fail: one
            // holding generation 3 no longer matches 4.
            const uint32_t generation = state.windows[slot].generation + 1;
            state.windows[slot] = UsrWindow();
            state.windows[slot].generation = generation;
        }
    }
    state.windows[0].children.clear();
    state.classes.clear();
    USR_FlushQueue();
    state.current = MSG{};
    state.watches.clear();
    state.focus = state.capture = state.active = nullptr;
    state.cursor = {0, 0};
    state.clipped = false;
    std::memset(state.keys, 0, sizeof state.keys);
    std::memset(state.asyncKeys, 0, sizeof state.asyncKeys);
    state.cursorShape = nullptr;
    state.cursorShow = 0;
    state.lastDownMessage = 0;
    state.lastDownWindow = nullptr;
    // Restores the default metrics; the desktop in slot 0 is kept because the table is not empty.
    USR_InitState(state);
    USR_ReleaseSysBrushes();
    USR_ClearInputScript();
    USR_ClearReplyScript();
    USR_ResetMenus();
    USR_ResetDialogs();
    USR_ClearRequestLog();
    USR_UseVirtualClock(false, 0);
}
