// Stand-in for loading the menu-bar definitions and greying their entries until the runtime
// side of the menu language is built: no definition is loaded, so there is nothing to grey.
#include "zc/seams/ZC_CommandSeam.h"

MenuDefinition* LoadMenuBarConfig(int) { return nullptr; }
int ZC_UpdateMenuSensitivity(ZI_Window*) { return 1; }
