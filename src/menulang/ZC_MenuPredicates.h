// The predicates that the CONDITION keywords of menu-bar definitions stand for. Each takes the
// toolkit window whose menus are refreshed, asks the toolkit or the runtime about it, changes
// nothing, and answers 1 or 0; a toolkit failure answers 0.
//
// The keywords about the runtime's own state of a window (its mode, its file menu, its drawings,
// its redlining, the magnifier) are the language's, but only the runtime above it can answer
// them: their predicates ask the readers the runtime stores with ZC_SetMenuStateReaders at
// start-up, and answer 0 while a reader is missing.
#pragma once

#include "menulang/ZC_Condition.h"

int ZC_CondSheetIsLoaded(ZI_Window* window);            // the window has a sheet
int ZC_CondOneSheetLoaded(ZI_Window* window);           // exactly one sheet
int ZC_CondActiveSheetIsSet(ZI_Window* window);         // an active sheet whose type can be read
int ZC_CondActiveSheetIsBase(ZI_Window* window);        // active sheet of type 0
int ZC_CondActiveSheetIsCallout(ZI_Window* window);     // active sheet of type 1 (overlay)
int ZC_CondActiveSheetIsRedline(ZI_Window* window);     // active sheet of type 2
int ZC_CondActiveSheetIsHotspot(ZI_Window* window);     // active sheet of type 3
int ZC_CondActiveSheetHasGeometry(ZI_Window* window);   // the active sheet holds an object
int ZC_CondActiveHotspotIsSet(ZI_Window* window);       // the active sheet has a current object
int ZC_CondUndoIsAvailable(ZI_Window* window);          // the undo list is not empty
int ZC_CondRedoIsAvailable(ZI_Window* window);          // the redo list is not empty
int ZC_CondRegroupIsAvailable(ZI_Window* window);       // the active sheet has a group
int ZC_CondPasteIsAvailable(ZI_Window* window);         // the toolkit's pending list is not empty
int ZC_CondObjectsSelected(ZI_Window* window);          // an object of the active object is selected
int ZC_CondObjectsPartiallySelected(ZI_Window* window); // an object of the active object is highlighted
int ZC_CondOneObjectSelected(ZI_Window* window);        // exactly one selectable object selected or highlighted
int ZC_CondOneGroupSelected(ZI_Window* window);         // the selected objects all belong to one group
int ZC_CondOneDrawingFileLoaded(ZI_Window* window);     // the window's drawing count is 1
int ZC_CondMultipleWindowsOpen(ZI_Window* window);      // more than two toolkit windows (the main one counts)
int ZC_CondFileMenuIsOn(ZI_Window* window);             // the window's file-menu flag is set
int ZC_CondModeIsAuthor(ZI_Window* window);             // not in viewer mode (or no runtime state)
int ZC_CondMagnifyInRange(ZI_Window* window);           // the limited magnification factor exceeds 1
int ZC_CondMagnifierIsActive(ZI_Window* window);        // never
int ZC_CondRedliningIsEnabled(ZI_Window* window);       // a redline-capable window kind (3 or 6)
int ZC_CondRedliningIsActive(ZI_Window* window);        // the window's redlining-active word is set
int ZC_CondRedliningExists(ZI_Window* window);          // redlining enabled and a modified redline sheet
int ZC_CondMagnifierOpen(ZI_Window* window);            // the magnifier window is open (built-in conditions only)

// The runtime's answers to the state keywords, one reader per keyword.
struct MenuStateReaders {
    ZC_ConditionPredicate fileMenuIsOn = nullptr;
    ZC_ConditionPredicate modeIsAuthor = nullptr;
    ZC_ConditionPredicate oneDrawingFileLoaded = nullptr;
    ZC_ConditionPredicate magnifyInRange = nullptr;
    ZC_ConditionPredicate redliningIsEnabled = nullptr;
    ZC_ConditionPredicate redliningIsActive = nullptr;
    ZC_ConditionPredicate redliningExists = nullptr;
    ZC_ConditionPredicate magnifierOpen = nullptr;
};
void ZC_SetMenuStateReaders(const MenuStateReaders& readers);

// The predicate of a CONDITION keyword token, or null for a token that names none.
ZC_ConditionPredicate ZC_PredicateForToken(int token);
