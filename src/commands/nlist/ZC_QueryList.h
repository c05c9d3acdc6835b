// The reply of "querylist": one reply per member of a named list, or per list name.
#pragma once

struct ZI_Window;

// Each entry as its own reply "%s\n" in order (not joined with the reply separator); 1 when the
// array could be made, else 0.
int ZC_QueryList(ZI_Window* window, const char* name);
