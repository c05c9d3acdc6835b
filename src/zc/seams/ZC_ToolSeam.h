// What the window and sheet commands need of the runtime's prompt, tool and selection modules
// before those are built: the window's last accepted point forgotten, its selection tool named
// and its sheet list refreshed. The modules that build them replace this file.
#pragma once

struct ZI_Window;

int ZC_ResetPromptPoints(ZI_Window* window);  // the window's last points back to (0, 0); 1
