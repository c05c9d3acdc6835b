// Name tables: a dictionary from exact (case-sensitive) text keys to caller values, kept on a
// GenericList searched from the front. A lookup that finds an entry swaps it with the first
// entry, so names used again and again are found quickly. Finds, additions and walks hand out
// the entry itself; its key copy stays valid as long as the entry lives. Keys are also hashed, so
// a key search costs the same in a table of thousands; a table may also hash its values by a key
// its owner computes (NTAB_SetValueKey), for value searches that would otherwise visit every
// entry. Either way the list order moves exactly as the search from the front moves it.
#pragma once

#include "foundation/LIST_List.h"

// One entry; the table owns the entry and its key copy, never the value.
struct NameTableEntry {
    char* key;    // the key (own copy)
    void* value;  // the caller's value
};

struct NtabIndex;

// The table: the list of its entries.
struct NameTable {
    GenericList* list;  // entries, the most recently found first
    NtabIndex* index;   // the hashes of keys and values (the table's own)
};

typedef int (*NtabValuePredicate)(void* value, void* argument);        // non-zero: the value matches
typedef int (*NtabWalkFunction)(NameTableEntry* entry, void* argument);  // 0 stops the walk
typedef void (*NtabValueFunction)(void* value, void* argument);        // called for each value on destruction
typedef uint64_t (*NtabValueKey)(const void* value);                    // the hash key of a value

NameTable* NTAB_Create();                                              // a new empty table, null when memory runs out
NameTableEntry* NTAB_Add(NameTable* table, const char* key, void* value);  // the new (first) entry; 0 when missing, present or no memory
NameTableEntry* NTAB_Find(NameTable* table, const char* key);          // the entry of that key, or 0
int NTAB_SearchKey(NameTable* table, const char* key, NameTableEntry** entry);  // 1 found (entry stored when given), 0 not
// 1 found, 0 not: without a predicate a value equal to argument matches, with one predicate(value, argument) != 0.
int NTAB_SearchValue(NameTable* table, void* argument, NtabValuePredicate predicate, NameTableEntry** entry);
NameTableEntry* NTAB_FindValue(NameTable* table, void* argument, NtabValuePredicate predicate);  // the entry found, or 0
// Hashes the values present and added from now on by valueKey; 1 done, 0 no table or no memory.
int NTAB_SetValueKey(NameTable* table, NtabValueKey valueKey);
// The value of an entry changed its key: hashes it again (the owner calls this on every change).
void NTAB_ValueChanged(NameTable* table, NameTableEntry* entry);
// As NTAB_SearchValue for values whose key is valueKey: only they can match. Without a value key
// on the table, the same as NTAB_SearchValue.
int NTAB_SearchKeyedValue(NameTable* table, uint64_t valueKey, void* argument, NtabValuePredicate predicate,
                          NameTableEntry** entry);
// Calls function(entry, argument) for the entries present at the start, from the first, until one answers 0;
// the walk keeps its own copy of the order, so a function that searches the table does not disturb it.
// Answers 1 when the table or the function is missing, else 0.
int NTAB_Walk(NameTable* table, NtabWalkFunction function, void* argument);
int NTAB_Count(NameTable* table);                                      // the number of entries; -1 when the table or its list is missing
void NTAB_Destroy(NameTable* table, NtabValueFunction function, void* argument);  // frees the table (function(value, argument) per entry first)
void NTAB_FreeEntry(NameTableEntry* entry);                            // frees an entry and its key, not the value
