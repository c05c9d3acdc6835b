// SDL2, loaded when a real window is first asked for: the module starts without it, so a program
// that only writes pictures never loads SDL2 and the window-system, sound and bus libraries it
// brings. Every SDL function the presenter calls goes through this table: after this header an
// SDL_ name of the list below means the table's slot (private to src/platform/display/sdl).
#pragma once

#include <SDL.h>

#include <string>

#define DSP_SDL_FUNCTIONS(F)                                                                         \
    F(ConvertPixels) F(CreateColorCursor) F(CreateRGBSurfaceWithFormatFrom) F(CreateSystemCursor)    \
    F(CreateWindow) F(DestroyWindow) F(FillRect) F(FreeCursor) F(FreeSurface) F(GetCurrentVideoDriver) \
    F(GetDisplayBounds) F(GetError) F(GetTicks) F(GetWindowID) F(GetWindowPosition) F(GetWindowSurface) \
    F(InitSubSystem) F(MapRGB) F(PollEvent) F(PushEvent) F(Quit) F(QuitSubSystem) F(SetCursor)         \
    F(SetHint) F(SetHintWithPriority) F(SetWindowPosition) F(SetWindowTitle) F(ShowCursor)             \
    F(UpdateWindowSurface) F(WaitEvent) F(WaitEventTimeout) F(WasInit)

struct DspSdlLibrary {
#define DSP_SDL_SLOT(name) decltype(&::SDL_##name) name = nullptr;
    DSP_SDL_FUNCTIONS(DSP_SDL_SLOT)
#undef DSP_SDL_SLOT
    bool loaded = false;
    std::string failure;   // why it could not be loaded
};

// The table, loaded on the first call; its loaded flag says whether the slots may be called.
const DspSdlLibrary& DSP_SdlLibrary();

#define SDL_ConvertPixels DSP_SdlLibrary().ConvertPixels
#define SDL_CreateColorCursor DSP_SdlLibrary().CreateColorCursor
#define SDL_CreateRGBSurfaceWithFormatFrom DSP_SdlLibrary().CreateRGBSurfaceWithFormatFrom
#define SDL_CreateSystemCursor DSP_SdlLibrary().CreateSystemCursor
#define SDL_CreateWindow DSP_SdlLibrary().CreateWindow
#define SDL_DestroyWindow DSP_SdlLibrary().DestroyWindow
#define SDL_FillRect DSP_SdlLibrary().FillRect
#define SDL_FreeCursor DSP_SdlLibrary().FreeCursor
#define SDL_FreeSurface DSP_SdlLibrary().FreeSurface
#define SDL_GetCurrentVideoDriver DSP_SdlLibrary().GetCurrentVideoDriver
#define SDL_GetDisplayBounds DSP_SdlLibrary().GetDisplayBounds
#define SDL_GetError DSP_SdlLibrary().GetError
#define SDL_GetTicks DSP_SdlLibrary().GetTicks
#define SDL_GetWindowID DSP_SdlLibrary().GetWindowID
#define SDL_GetWindowPosition DSP_SdlLibrary().GetWindowPosition
#define SDL_GetWindowSurface DSP_SdlLibrary().GetWindowSurface
#define SDL_InitSubSystem DSP_SdlLibrary().InitSubSystem
#define SDL_MapRGB DSP_SdlLibrary().MapRGB
#define SDL_PollEvent DSP_SdlLibrary().PollEvent
#define SDL_PushEvent DSP_SdlLibrary().PushEvent
#define SDL_Quit DSP_SdlLibrary().Quit
#define SDL_QuitSubSystem DSP_SdlLibrary().QuitSubSystem
#define SDL_SetCursor DSP_SdlLibrary().SetCursor
#define SDL_SetHint DSP_SdlLibrary().SetHint
#define SDL_SetHintWithPriority DSP_SdlLibrary().SetHintWithPriority
#define SDL_SetWindowPosition DSP_SdlLibrary().SetWindowPosition
#define SDL_SetWindowTitle DSP_SdlLibrary().SetWindowTitle
#define SDL_ShowCursor DSP_SdlLibrary().ShowCursor
#define SDL_UpdateWindowSurface DSP_SdlLibrary().UpdateWindowSurface
#define SDL_WaitEvent DSP_SdlLibrary().WaitEvent
#define SDL_WaitEventTimeout DSP_SdlLibrary().WaitEventTimeout
#define SDL_WasInit DSP_SdlLibrary().WasInit
