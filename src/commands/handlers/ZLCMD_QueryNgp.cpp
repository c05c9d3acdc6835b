// "queryngp": named properties are not queried through the command language; never done.
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_QueryNgp(BshInterpreter*, int, char**) { return 0; }
