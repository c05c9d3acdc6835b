// Shared libraries loaded when a service first needs them: the system itself starts without
// them, so that a program that never opens a real window or fetches an http address pays
// nothing for the libraries behind those (and the dozens they bring).
#pragma once

#include <string>

// Loads the library of that name (a soname such as "libcurl.so.4") and binds it whole; null with
// the loader's reason in *error when it cannot. A library is loaded once and stays loaded.
void* KRN_OpenLibrary(const char* name, std::string* error);
// The address of a function or object of a loaded library; null when it has none of that name.
void* KRN_LibrarySymbol(void* library, const char* name);
