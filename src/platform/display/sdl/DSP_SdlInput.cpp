// The SDL presenter's keys and cursors.
#include <cctype>

#include "platform/display/DSP_Cursor.h"
#include "platform/display/sdl/DSP_SdlInternal.h"
#include "platform/kernel/KRN_File.h"
#include "platform/user/USR_Input.h"

// ---- keys ---------------------------------------------------------------------------------------

struct _DSP_KeyPair {
    SDL_Keycode key;
    int vk;
};
// Several keys share one code: both Shift keys give VK_SHIFT, and keypad Enter gives VK_RETURN
// like the main key, so the side or pad a key sits on is lost here.
static const _DSP_KeyPair _DSP_Keys[] = {
    {SDLK_BACKSPACE, VK_BACK},     {SDLK_TAB, VK_TAB},          {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},    {SDLK_ESCAPE, VK_ESCAPE},    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},       {SDLK_PAGEDOWN, VK_NEXT},    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},          {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},        {SDLK_DOWN, VK_DOWN},        {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},      {SDLK_LSHIFT, VK_SHIFT},     {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},      {SDLK_RCTRL, VK_CONTROL},    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},          {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_PAUSE, VK_PAUSE},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},  {SDLK_KP_DIVIDE, VK_DIVIDE}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
};

// Goes from exact pairs to ranges to the layout lookup, and the first match wins. The event
// handler drops a key that ends as 0.
int DSP_SdlVirtualKey(SDL_Keycode key)
{
    for (const auto& pair : _DSP_Keys)
        if (pair.key == key)
            return pair.vk;
    // Both sides number F1 to F12 without gaps, so the offset carries over: F5 is 4 past F1 and
    // gives VK_F1 + 4.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + int(key - SDLK_F1);
    // SDL puts keypad 0 after 9 while the platform puts it before 1, so 0 needs its own case.
    // Keypad 7 gives VK_NUMPAD0 + 1 + 6.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + int(key - SDLK_KP_1);
    if (key == SDLK_KP_0)
        return VK_NUMPAD0;
    // SDL names letter keys in lower case, the platform by the upper-case character: 'a' (0x61)
    // becomes 0x41.
    if (key >= 'a' && key <= 'z')
        return int(std::toupper(int(key)));
    // Other printable keys name their unshifted character: the US layout knows their key.
    if (key > ' ' && key < 0x7F) {
        // The low byte of the result is the key code, the high byte the modifiers; -1 means no key
        // types the character. One that needs Shift (0x0100) is refused, since it names no key by
        // itself.
        const SHORT scan = VkKeyScanA(char(key));
        if (scan != -1 && !(scan & 0x0100))
            return scan & 0xFF;
    }
    return 0;
}

// ---- cursors ------------------------------------------------------------------------------------

struct _DSP_SystemCursor {
    const char* name;
    SDL_SystemCursor id;
};
// SDL has no system shape for "uparrow" or "help", so both show the plain arrow.
static const _DSP_SystemCursor _DSP_SystemCursors[] = {
    {"arrow", SDL_SYSTEM_CURSOR_ARROW},       {"ibeam", SDL_SYSTEM_CURSOR_IBEAM},
    {"wait", SDL_SYSTEM_CURSOR_WAIT},         {"cross", SDL_SYSTEM_CURSOR_CROSSHAIR},
    {"uparrow", SDL_SYSTEM_CURSOR_ARROW},     {"sizenwse", SDL_SYSTEM_CURSOR_SIZENWSE},
    {"sizenesw", SDL_SYSTEM_CURSOR_SIZENESW}, {"sizewe", SDL_SYSTEM_CURSOR_SIZEWE},
    {"sizens", SDL_SYSTEM_CURSOR_SIZENS},     {"sizeall", SDL_SYSTEM_CURSOR_SIZEALL},
    {"no", SDL_SYSTEM_CURSOR_NO},             {"hand", SDL_SYSTEM_CURSOR_HAND},
    {"appstarting", SDL_SYSTEM_CURSOR_WAITARROW}, {"help", SDL_SYSTEM_CURSOR_ARROW},
};

// Null when the file cannot be read or decoded or SDL refuses it; the caller then falls back to
// the arrow.
static SDL_Cursor* _DSP_FileCursor(const std::string& fileName)
{
    std::vector<unsigned char> bytes;
    DSP_CursorPicture picture;
    if (KRN_ReadFile(fileName.c_str(), bytes) != 0 || DSP_DecodeCursorFile(bytes, &picture) != 0)
        return nullptr;
    // The surface borrows the picture's pixels, so the picture must outlive it. A row is 4 bytes a
    // pixel: 128 bytes at a width of 32.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.argb.data(), picture.width, picture.height, 32,
                                                              picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, int(picture.hotSpot.x), int(picture.hotSpot.y));
    // The cursor keeps its own copy of the pixels, so the surface can go.
    SDL_FreeSurface(surface);
    return cursor;
}

// The cache owns what this returns; callers must not free it.
static SDL_Cursor* _DSP_CursorFor(const std::string& name)
{
    DspState& state = DSP_SdlState();
    auto found = state.cursors.find(name);
    if (found != state.cursors.end())
        return found->second;
    SDL_Cursor* cursor = nullptr;
    // Matches only at the start of the name; the 5 characters of "file:" are cut off to leave the
    // path.
    if (name.rfind("file:", 0) == 0)
        cursor = _DSP_FileCursor(name.substr(5));
    for (const auto& system : _DSP_SystemCursors)
        if (!cursor && name == system.name)
            cursor = SDL_CreateSystemCursor(system.id);
    if (!cursor)
        cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);  // a shape it cannot show
    // A null is stored too, so a shape that failed is not tried again at every presentation.
    state.cursors[name] = cursor;
    return cursor;
}

void DSP_SdlUpdateCursor()
{
    DspState& state = DSP_SdlState();
    const HCURSOR shape = GetCursor();
    // Runs with every presentation, so an unchanged shape must cost nothing.
    if (shape == state.shownCursor)
        return;
    state.shownCursor = shape;
    // No shape hides the pointer, as on the platform.
    const bool show = shape != nullptr;
    if (show)
        if (SDL_Cursor* cursor = _DSP_CursorFor(USR_CursorName(shape)))
            SDL_SetCursor(cursor);
    if (show != state.cursorShown) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        state.cursorShown = show;
    }
}

// Must run while SDL's video is still up; DSP_Close calls it before quitting the subsystem.
void DSP_SdlFreeCursors()
{
    DspState& state = DSP_SdlState();
    for (auto& entry : state.cursors)
        if (entry.second)
            SDL_FreeCursor(entry.second);
    state.cursors.clear();
    // Forgetting the shape makes the next opened display set its cursor anew instead of taking it
    // as already shown.
    state.shownCursor = nullptr;
    if (!state.cursorShown)
        SDL_ShowCursor(SDL_ENABLE);
    state.cursorShown = true;
}
