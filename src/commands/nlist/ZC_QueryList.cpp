/*
 * Lists the members when a name is given and the list names when it is null; an empty list
 * succeeds without sending a reply.
 */
#include "commands/nlist/ZC_QueryList.h"

#include <string>

#include "commands/nlist/NLIST_Registry.h"
#include "zc/common/ZC_Utilities.h"

int ZC_QueryList(ZI_Window* window, const char* name) {
    const char** entries = nullptr;
    const int made = name ? NLIST_Members(name, &entries) : NLIST_Names(&entries);
    if (made != NLIST_OK) return 0;
    for (const char** entry = entries; *entry; ++entry) ZC_Reply(window, (std::string(*entry) + "\n").c_str());
    NLIST_FreeArray(&entries);
    return 1;
}
