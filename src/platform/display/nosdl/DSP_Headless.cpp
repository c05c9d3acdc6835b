// A build without SDL: the headless presenter is the only one.
#include "platform/display/DSP_Display.h"

bool DSP_SdlBuilt() { return false; }

int DSP_Open(DSP_Kind kind) { return kind == DSP_HEADLESS ? DSP_OK : DSP_FAILED; }

const char* DSP_FailureReason() { return "this build shows no windows (it has no SDL2)"; }

DSP_Kind DSP_Current() { return DSP_HEADLESS; }

void DSP_Close() {}

int DSP_Present() { return DSP_FAILED; }

int DSP_PumpEvents(int) { return 0; }

int DSP_Snapshot(HWND, GDI_Surface&) { return DSP_FAILED; }
