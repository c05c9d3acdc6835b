// "deletelist": deletes one named list, or every list.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/nlist/NLIST_Registry.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"

// Deleting a list frees its name, so the names are copied before the first deletion.
static int _ZLCMD_DeleteEveryList() {
    const char** names = nullptr;
    if (NLIST_Names(&names) != NLIST_OK) return 0;
    std::vector<std::string> copies;
    for (const char** name = names; *name; ++name) copies.emplace_back(*name);
    NLIST_FreeArray(&names);
    for (const std::string& name : copies)
        if (NLIST_Delete(name.c_str()) != NLIST_OK) return 0;
    return 1;
}

int ZLCMD_DeleteList(BshInterpreter*, int count, char** words) {
    std::string name;
    if (OPT_StringOrPrompt(nullptr, &name, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words)) {
        if (!NLIST_Find(name.c_str())) return 0;
        return NLIST_Delete(name.c_str()) == NLIST_OK ? 1 : 0;
    }
    if (OPT_TakeFlag("all", 1, &count, words)) return _ZLCMD_DeleteEveryList();
    return 0;
}
