// "highlighthotspot": hotspots drawn highlighted with the name in the message line.
#include "commands/handlers/ZC_HotspotCommands.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_HighlightHotspot(BshInterpreter*, int count, char** words) {
    return ZC_RunHotspotHighlight("ZLCMD_HighlightHotspot", 1, count, words);
}
