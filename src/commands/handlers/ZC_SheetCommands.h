// The one-file save of a window's visible sheets, with or without the host's file dialog.
#pragma once

#include <string>

struct ZI_Window;

// Saves every visible sheet of the window as one CGM file, to path, or with the dialog to the
// file the host names (path then receives it). The dialog's answer: 0 without a dialog.
int ZC_SaveSingleCgm(ZI_Window* window, std::string* path, int dialog);
