// "setseparator": the text that joins the names of a list reply.
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "zc/state/ZC_Globals.h"

int ZLCMD_SetSeparator(BshInterpreter*, int count, char** words) {
    // Any value word, of any length (the runtime keeps its first characters), and one that
    // begins with "-" too: a dash is a fair separator.
    for (int i = 1; i + 1 < count && words[i + 1]; ++i)
        if (OPT_Match("-separator", words[i], 1) == 0) {
            ZC_SetReplySeparator(words[i + 1]);
            OPT_RemoveArgs(&count, words, i, i + 1, 0);
            return 1;
        }
    if (OPT_TakeFlag("newline", 1, &count, words)) {
        ZC_SetReplySeparator("\n");
        return 1;
    }
    return 0;
}
