// "definelist": defines a named list (or empties an existing one) and adds each "element".
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/nlist/NLIST_Registry.h"
#include "commands/table/ZC_CommandTable.h"

int ZLCMD_DefineList(BshInterpreter*, int count, char** words) {
    std::string name;
    if (!OPT_StringOrPrompt(nullptr, &name, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words)) return 0;
    if (NLIST_Define(name.c_str()) != NLIST_OK) return 0;
    std::string element;
    while (OPT_StringOrPrompt(nullptr, &element, OPT_TEXT_ROOM, "element", 1, nullptr, nullptr, 0, &count, words))
        if (NLIST_Change(name.c_str(), element.c_str(), 0) != NLIST_OK) return 0;
    return 1;
}
