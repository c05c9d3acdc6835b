// Named lists: words kept under a name so that one command can act on many windows, sheets,
// hotspots or groups (every "list" option reads them). One program-wide registry holds the lists
// in order of definition; it is made by the first successful definition and lives as long as
// the process, and until then every operation that needs it fails. Names and members compare
// exactly; a list holds no two equal members and keeps the order in which they were added.
//
// Status as in the foundation library: 0 success, 1 failure. Arrays handed out are new
// null-terminated arrays of the registry's own texts (not copies), valid until the list or
// member they name changes; free them with NLIST_FreeArray.
#pragma once

#include <memory>
#include <string>
#include <vector>

constexpr int NLIST_OK = 0;
constexpr int NLIST_FAIL = 1;

struct NamedList {
    std::string name;
    std::vector<std::string> members;  // the member list, in order of addition
};

struct NamedListRegistry {
    std::vector<std::unique_ptr<NamedList>> lists;  // in order of definition
};

using NamedListMembers = std::vector<std::string>;

int NLIST_Define(const char* name);                           // new list, or an existing one emptied in place
NamedListMembers* NLIST_Find(const char* name);               // the member list, or null
int NLIST_Delete(const char* name);                           // the list and its members
int NLIST_Change(const char* name, const char* element, int deleteFlag);  // add (0) or remove (1) a member
int NLIST_AddMember(NamedListMembers* members, std::string word);  // 0 also when already a member
int NLIST_RemoveMember(NamedListMembers* members, const char* word);  // 0 also when not a member
int NLIST_Count(const char* name, int* count);                // count 0 first
int NLIST_Names(const char*** array);                         // every list name
int NLIST_Members(const char* name, const char*** array);     // a list's members
int NLIST_FreeArray(const char*** array);                     // frees and clears; 1 when given none
void NLIST_DestroyRegistry();                                 // back to no registry (shut-down, tests)
