// "changelist": adds every "addelement" word to a named list, then removes every
// "deleteelement" word, whatever their order on the line.
#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/nlist/NLIST_Registry.h"
#include "commands/table/ZC_CommandTable.h"

// Applies every word of the option to the list; without a list any such word fails.
static int _ZLCMD_ApplyEach(const char* option, const std::string* list, int deleteFlag, int* count, char** words) {
    std::string element;
    while (OPT_StringOrPrompt(nullptr, &element, OPT_TEXT_ROOM, option, 1, nullptr, nullptr, 0, count, words)) {
        if (!list) return 0;
        if (NLIST_Change(list->c_str(), element.c_str(), deleteFlag) != NLIST_OK) return 0;
    }
    return 1;
}

int ZLCMD_ChangeList(BshInterpreter*, int count, char** words) {
    std::string name;
    const bool named = OPT_StringOrPrompt(nullptr, &name, OPT_TEXT_ROOM, "list", 1, nullptr, nullptr, 0, &count, words);
    if (named && !NLIST_Find(name.c_str())) return 0;
    const std::string* list = named ? &name : nullptr;
    if (!_ZLCMD_ApplyEach("addelement", list, 0, &count, words)) return 0;
    return _ZLCMD_ApplyEach("deleteelement", list, 1, &count, words);
}
