// The shared object's exports are the module's entries (CTL_Module.h), kept by the version
// script; this file gives the library target its translation unit and pulls the module in.
#include "control/CTL_Module.h"

// Referenced here so that the link takes the module and everything it reaches.
extern "C" __attribute__((used)) void* const KARVELIN_Entries[] = {
    reinterpret_cast<void*>(&DllRegisterServer), reinterpret_cast<void*>(&DllUnregisterServer),
    reinterpret_cast<void*>(&DllGetClassObject), reinterpret_cast<void*>(&DllCanUnloadNow)};
