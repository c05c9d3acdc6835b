// Stand-in for the menu-bar definitions until the menu language is built: no definition is
// loaded, so there is nothing to free or to grey.
#include "zc/seams/ZC_CommandSeam.h"

MenuDefinition* LoadMenuBarConfig(int) { return nullptr; }
int ZC_UpdateMenuSensitivity(ZI_Window*) { return 1; }
void ZC_FreeMenuDefinition(MenuDefinition*, ZC_MenuEntryCallback, void*) {}
