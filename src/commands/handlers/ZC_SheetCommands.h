// What the sheet commands share: the sheet names of a named list, and the one-file save of a
// window's visible sheets.
#pragma once

#include <string>
#include <vector>

struct ZI_Window;

// The members of the named list as a null-terminated vector over names (which keeps the texts);
// false for a missing or empty list.
bool ZC_ListNameVector(const char* list, std::vector<std::string>* names, std::vector<char*>* vector);
// Saves every visible sheet of the window as one CGM file, to path, or with the dialog to the
// file the host names (path then receives it). The dialog's answer: 0 without a dialog.
int ZC_SaveSingleCgm(ZI_Window* window, std::string* path, int dialog);
