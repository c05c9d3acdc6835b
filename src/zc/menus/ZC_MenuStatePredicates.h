// The runtime's answers to the menu conditions about its own state of a window, which the
// menu-definition language's state keywords ask through the readers stored here. Each reads,
// changes nothing and answers 1 or 0.
#pragma once

struct ZI_Window;

int ZC_StateFileMenuIsOn(ZI_Window* window);          // the window's file-menu flag is set
int ZC_StateModeIsAuthor(ZI_Window* window);          // not in viewer mode (or no runtime state)
int ZC_StateOneDrawingFileLoaded(ZI_Window* window);  // the window's drawing count is 1
int ZC_StateMagnifyInRange(ZI_Window* window);        // the limited magnification factor exceeds 1
int ZC_StateRedliningIsEnabled(ZI_Window* window);    // a redline-capable window kind (3 or 6)
int ZC_StateRedliningIsActive(ZI_Window* window);     // the window's redlining-active word is set
int ZC_StateRedliningExists(ZI_Window* window);       // redlining enabled and a modified redline sheet
int ZC_StateMagnifierOpen(ZI_Window* window);         // the magnifier window is open

// Stores the readers above as the answers of the language's state keywords.
void ZC_FillMenuStateReaders();
