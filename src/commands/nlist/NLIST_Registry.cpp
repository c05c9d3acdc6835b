/*
 * Keeps named word lists in one process-wide registry and hands out their names and members.
 * Lookups by name go through one linear search, which also covers the registry not existing yet,
 * so the other operations need only test for null. Changing a list is a lookup followed by an add
 * or remove on its member vector. The array calls build temporary pointer vectors and copy them
 * into C arrays that the caller frees.
 */
#include "commands/nlist/NLIST_Registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Null before the first definition and again after NLIST_DestroyRegistry; the next NLIST_Define
// then makes a new one.
static std::unique_ptr<NamedListRegistry> _NLIST_Registry;

static bool _NLIST_Named(const char* text) { return text && *text; }

static NamedList* _NLIST_FindList(const char* name) {
    if (!_NLIST_Registry || !_NLIST_Named(name)) return nullptr;
    for (const std::unique_ptr<NamedList>& list : _NLIST_Registry->lists)
        if (list->name == name) return list.get();
    return nullptr;
}

// A new null-terminated array of pointers to the texts, or null when memory runs out.
static const char** _NLIST_Array(const std::vector<const char*>& texts) {
    // The extra zeroed slot is the terminator: three texts take four slots. An empty list still
    // gets one slot, so a null result means only that memory ran out.
    auto** array = static_cast<const char**>(std::calloc(texts.size() + 1, sizeof(const char*)));
    if (!array) return nullptr;
    std::copy(texts.begin(), texts.end(), array);
    return array;
}

int NLIST_Define(const char* name) {
    if (!_NLIST_Named(name)) return NLIST_FAIL;
    if (NamedList* list = _NLIST_FindList(name)) {
        // Clearing in place keeps the list's position and leaves pointers from NLIST_Find usable.
        list->members.clear();
        return NLIST_OK;
    }
    try {
        if (!_NLIST_Registry) _NLIST_Registry = std::make_unique<NamedListRegistry>();
        // Each list has its own allocation, so a growing registry vector moves only the owning
        // pointers and member pointers handed out earlier stay valid.
        auto list = std::make_unique<NamedList>();
        list->name = name;
        _NLIST_Registry->lists.push_back(std::move(list));
    } catch (const std::bad_alloc&) {
        return NLIST_FAIL;
    }
    return NLIST_OK;
}

NamedListMembers* NLIST_Find(const char* name) {
    NamedList* list = _NLIST_FindList(name);
    return list ? &list->members : nullptr;
}

int NLIST_Delete(const char* name) {
    NamedList* list = _NLIST_FindList(name);
    if (!list) return NLIST_FAIL;
    auto& lists = _NLIST_Registry->lists;
    lists.erase(std::find_if(lists.begin(), lists.end(),
                             [list](const std::unique_ptr<NamedList>& entry) { return entry.get() == list; }));
    return NLIST_OK;
}

int NLIST_AddMember(NamedListMembers* members, std::string word) {
    if (!members) return NLIST_FAIL;
    // The duplicate test comes first, so adding an existing word succeeds and leaves its position
    // unchanged.
    if (std::find(members->begin(), members->end(), word) != members->end()) return NLIST_OK;
    try {
        members->push_back(std::move(word));
    } catch (const std::bad_alloc&) {
        return NLIST_FAIL;
    }
    return NLIST_OK;
}

int NLIST_RemoveMember(NamedListMembers* members, const char* word) {
    // The null test must precede the search, because comparing a std::string with a null pointer
    // is undefined.
    if (!members || !word) return NLIST_FAIL;
    auto found = std::find(members->begin(), members->end(), word);
    if (found != members->end()) members->erase(found);
    return NLIST_OK;
}

int NLIST_Change(const char* name, const char* element, int deleteFlag) {
    if (!_NLIST_Named(name) || !_NLIST_Named(element)) return NLIST_FAIL;
    NamedListMembers* members = NLIST_Find(name);
    if (!members) return NLIST_FAIL;
    // Only 1 removes; any other flag, such as 0 or 2, adds.
    return deleteFlag == 1 ? NLIST_RemoveMember(members, element) : NLIST_AddMember(members, element);
}

int NLIST_Count(const char* name, int* count) {
    // Zeroed before the lookup, so a caller that ignores the failure reads 0.
    if (count) *count = 0;
    NamedListMembers* members = NLIST_Find(name);
    if (!members || !count) return NLIST_FAIL;
    *count = static_cast<int>(members->size());
    return NLIST_OK;
}

int NLIST_Names(const char*** array) {
    if (!array) return NLIST_FAIL;
    *array = nullptr;
    if (!_NLIST_Registry) return NLIST_FAIL;
    std::vector<const char*> names;
    for (const std::unique_ptr<NamedList>& list : _NLIST_Registry->lists) names.push_back(list->name.c_str());
    *array = _NLIST_Array(names);
    return *array ? NLIST_OK : NLIST_FAIL;
}

int NLIST_Members(const char* name, const char*** array) {
    if (!array) return NLIST_FAIL;
    *array = nullptr;
    NamedListMembers* members = NLIST_Find(name);
    if (!members) return NLIST_FAIL;
    std::vector<const char*> texts;
    // These pointers may lie inside the string objects themselves, so adding a member can
    // invalidate them when the vector reallocates.
    for (const std::string& member : *members) texts.push_back(member.c_str());
    *array = _NLIST_Array(texts);
    return *array ? NLIST_OK : NLIST_FAIL;
}

int NLIST_FreeArray(const char*** array) {
    if (!array || !*array) return 1;
    // Only the pointer array is freed; the texts still belong to the registry.
    std::free(static_cast<void*>(*array));
    *array = nullptr;
    return 0;
}

void NLIST_DestroyRegistry() { _NLIST_Registry.reset(); }
