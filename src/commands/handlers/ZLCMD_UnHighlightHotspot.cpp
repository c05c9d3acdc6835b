// "unhighlighthotspot": hotspots drawn plain again, the message line cleared.
#include "commands/handlers/ZC_HotspotCommands.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_UnHighlightHotspot(BshInterpreter*, int count, char** words) {
    return ZC_RunHotspotHighlight("ZLCMD_UnHighlightHotspot", 0, count, words);
}
