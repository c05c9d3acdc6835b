// Stand-ins for the command handlers whose families are not built yet: each prints nothing and
// answers 0 (not done), so that the command table holds every row in its order. When a family's
// handlers are built, its block below is deleted and its handler files take over the names.
#include "commands/table/ZC_CommandTable.h"

#define ZC_HANDLER_STAND_IN(name) \
    int name(BshInterpreter*, int, char**) { return 0; }



// ---- the control ----

#undef ZC_HANDLER_STAND_IN
