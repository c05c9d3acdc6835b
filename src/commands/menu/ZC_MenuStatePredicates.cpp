// The predicates that read the window's runtime state. A window without runtime state is in
// author mode and has no file menu and no redlining.
#include "commands/menu/ZC_MenuPredicates.h"

int ZC_CondFileMenuIsOn(ZI_Window* /*window*/)
{
    return 0;
}

int ZC_CondModeIsAuthor(ZI_Window* /*window*/)
{
    return 1;
}

int ZC_CondOneDrawingFileLoaded(ZI_Window* /*window*/)
{
    return 0;
}

int ZC_CondMagnifyInRange(ZI_Window* /*window*/)
{
    return 0;
}

int ZC_CondRedliningIsEnabled(ZI_Window* /*window*/)
{
    return 0;
}

int ZC_CondRedliningIsActive(ZI_Window* /*window*/)
{
    return 0;
}

int ZC_CondRedliningExists(ZI_Window* /*window*/)
{
    return 0;
}

int ZC_CondMagnifierOpen(ZI_Window* /*window*/)
{
    return 0;
}
