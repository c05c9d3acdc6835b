// Shared libraries through the dynamic loader.
#include "platform/kernel/KRN_Library.h"

#include <dlfcn.h>

void* KRN_OpenLibrary(const char* name, std::string* error)
{
    if (!name) return nullptr;
    // Bound now: a missing function shows here, not at some later call.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library && error) {
        const char* reason = dlerror();
        *error = reason ? reason : std::string("cannot load ") + name;
    }
    return library;
}

void* KRN_LibrarySymbol(void* library, const char* name)
{
    return library && name ? dlsym(library, name) : nullptr;
}
