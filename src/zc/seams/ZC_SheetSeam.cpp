// Stand-in for the runtime's selection operations (see ZC_SheetSeam.h).
#include "zc/seams/ZC_SheetSeam.h"

#include <cstdlib>

int ZC_IndicateObjects(ZI_Window*, ZI_Object*** objects, int) {
    if (objects) *objects = nullptr;
    return -1;
}

int ZC_DeleteObjects(ZI_Window*, int, ZI_Object**) { return 1; }

int ZC_DrawSelection(ZI_Window*) { return 1; }

void ZC_FreeList(ZI_Object** objects) { std::free(objects); }
