// The user module's state: the window slot table, handles, the clock that stamps messages and
// the request log.
#include "platform/user/USR_State.h"

#include <cstdio>
#include <cstring>

#include "platform/kernel/KRN_Time.h"
#include "platform/user/USR_Script.h"

// Owns the single UsrState and translates between window handles and slots of its table. The first
// USR_State call creates and fills the state, and the handle functions reach it through that call.
// USR_HandleOf packs a slot and its generation into a handle, and USR_SlotOf unpacks and checks
// one; the window look-up, the desktop test and the log text all rest on that check. The name
// comparison orders map keys without regard to ASCII case.
bool UsrNameLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        // Compared as unsigned bytes, so those above 0x7F sort after ASCII whether or not char is
        // signed.
        if (x != y)
            return (unsigned char)x < (unsigned char)y;
    }
    // With a shared prefix the shorter name comes first; equal names give false, as a strict
    // ordering needs.
    return a.size() < b.size();
}

// The metrics of a plain 1024 x 768 desktop with the classic frame sizes.
static void _USR_DefaultMetrics(int* metrics)
{
    for (int i = 0; i < SM_COUNT; ++i)
        metrics[i] = 0;
    metrics[SM_CXSCREEN] = 1024;
    metrics[SM_CYSCREEN] = 768;
    metrics[SM_CXVSCROLL] = 16;
    metrics[SM_CYHSCROLL] = 16;
    metrics[SM_CYCAPTION] = 19;
    metrics[SM_CXSIZE] = 18;
    metrics[SM_CYSIZE] = 18;
    metrics[SM_CXBORDER] = 1;
    metrics[SM_CYBORDER] = 1;
    metrics[SM_CXDLGFRAME] = 3;
    metrics[SM_CYDLGFRAME] = 3;
    metrics[SM_CYVTHUMB] = 16;
    metrics[SM_CXHTHUMB] = 16;
    metrics[SM_CXICON] = 32;
    metrics[SM_CYICON] = 32;
    metrics[SM_CXCURSOR] = 32;
    metrics[SM_CYCURSOR] = 32;
    metrics[SM_CYMENU] = 19;
    metrics[SM_CXFULLSCREEN] = 1024;
    metrics[SM_CYFULLSCREEN] = 768 - 19;
    metrics[SM_CYVSCROLL] = 16;
    metrics[SM_CXHSCROLL] = 16;
    metrics[SM_CXFRAME] = 4;
    metrics[SM_CYFRAME] = 4;
    metrics[SM_CXDOUBLECLK] = 4;
    metrics[SM_CYDOUBLECLK] = 4;
    metrics[SM_CMOUSEBUTTONS] = 3;
    metrics[SM_CXMAXIMIZED] = 1024 + 8;
    metrics[SM_CYMAXIMIZED] = 768 + 8;
}

UsrState& USR_State()
{
    // Never destroyed: a module stopped at the process's end still closes its windows, after the
    // static objects made later than its start have gone.
    static UsrState& state = *new UsrState();
    if (!state.initialised) {
        // Set before the set-up runs, so a USR_State call made during it does not start it again.
        state.initialised = true;
        USR_InitState(state);
    }
    return state;
}

void USR_InitState(UsrState& state)
{
    _USR_DefaultMetrics(state.metrics);
    USR_InstallSurfaceHook();
    // A repeated call leaves existing windows alone. Generation 1 keeps the desktop's handle from
    // being null, although its slot is 0.
    if (state.windows.empty()) {
        state.windows.emplace_back();
        UsrWindow& desktop = state.windows[0];
        desktop.generation = 1;
        desktop.alive = true;
        desktop.style = WS_VISIBLE;
        desktop.rect = {0, 0, state.metrics[SM_CXSCREEN], state.metrics[SM_CYSCREEN]};
    }
}

HWND USR_HandleOf(uint32_t slot)
{
    UsrState& state = USR_State();
    if (slot >= state.windows.size())
        return nullptr;
    // Slot 5 of generation 2 becomes 0x0000000200000005. A dead slot yields a value too, which
    // USR_SlotOf then refuses.
    const uint64_t value = (uint64_t(state.windows[slot].generation) << 32) | slot;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

uint32_t USR_SlotOf(HWND hwnd)
{
    UsrState& state = USR_State();
    const uint64_t value = reinterpret_cast<uintptr_t>(hwnd);
    const uint32_t slot = uint32_t(value & 0xFFFFFFFFu);
    const uint32_t generation = uint32_t(value >> 32);
    // Refusing generation 0 turns away null, whose slot bits would otherwise name the desktop.
    if (generation == 0 || slot >= state.windows.size())
        return UINT32_MAX;
    const UsrWindow& window = state.windows[slot];
    if (!window.alive || window.generation != generation)
        return UINT32_MAX;
    return slot;
}

UsrWindow* USR_WindowOf(HWND hwnd)
{
    const uint32_t slot = USR_SlotOf(hwnd);
    // The pointer leads into the windows vector, so it must be looked up again after anything that
    // may grow the table.
    return slot == UINT32_MAX ? nullptr : &USR_State().windows[slot];
}

bool USR_IsDesktop(HWND hwnd) { return hwnd && USR_SlotOf(hwnd) == 0; }

DWORD USR_Now() { return KRN_TickMillis(); }

std::string USR_HandleText(HWND hwnd)
{
    const uint32_t slot = USR_SlotOf(hwnd);
    if (slot == UINT32_MAX)
        return hwnd ? "stale" : "null";
    if (slot == 0)
        return "desktop";
    return "#" + std::to_string(slot);
}
