// Loading SDL2 and binding the presenter's functions.
#include "platform/display/sdl/DSP_SdlLibrary.h"

#include "platform/kernel/KRN_Library.h"

const DspSdlLibrary& DSP_SdlLibrary()
{
    static const DspSdlLibrary library = [] {
        DspSdlLibrary made;
        void* handle = KRN_OpenLibrary("libSDL2-2.0.so.0", &made.failure);
        if (!handle) return made;
        // The names are taken before this file's own macros could turn them into slots.
#define DSP_SDL_BIND(name)                                                                        \
    made.name = reinterpret_cast<decltype(made.name)>(KRN_LibrarySymbol(handle, "SDL_" #name));  \
    if (!made.name && made.failure.empty()) made.failure = "libSDL2 has no SDL_" #name;
        DSP_SDL_FUNCTIONS(DSP_SDL_BIND)
#undef DSP_SDL_BIND
        made.loaded = made.failure.empty();
        return made;
    }();
    return library;
}
