#include "foundation/NTAB_NameTable.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/UTIL_String.h"

NameTable* NTAB_Create()
{
    NameTable* table = static_cast<NameTable*>(std::malloc(sizeof(NameTable)));
    if (!table)
        return nullptr;
    table->list = LIST_Create();
    if (!table->list) {
        std::free(table);
        return nullptr;
    }
    return table;
}

// Visits the entries from the first, at most as many as the table holds, and answers the node
// of the first one that matches. A found entry that is not first swaps places with the first.
template <typename Match>
static ListNode* _NTAB_Search(NameTable* table, Match matches)
{
    if (!table || !table->list || !table->list->first)
        return nullptr;
    GenericList* list = table->list;
    ListNode* node = list->first;
    for (int32_t visited = 0; visited < list->count; ++visited, node = node->next) {
        NameTableEntry* entry = static_cast<NameTableEntry*>(node->data);
        if (entry && matches(entry)) {
            if (node != list->first) {
                node->data = list->first->data;
                list->first->data = entry;
                node = list->first;
            }
            list->cursor0 = node;
            return node;
        }
    }
    return nullptr;
}

int NTAB_SearchKey(NameTable* table, const char* key, NameTableEntry** entry)
{
    if (!key)
        return 0;
    ListNode* node = _NTAB_Search(table, [key](NameTableEntry* e) { return std::strcmp(e->key, key) == 0; });
    if (!node)
        return 0;
    if (entry)
        *entry = static_cast<NameTableEntry*>(node->data);
    return 1;
}

NameTableEntry* NTAB_Find(NameTable* table, const char* key)
{
    NameTableEntry* entry = nullptr;
    return NTAB_SearchKey(table, key, &entry) ? entry : nullptr;
}

int NTAB_SearchValue(NameTable* table, void* argument, NtabValuePredicate predicate, NameTableEntry** entry)
{
    ListNode* node = _NTAB_Search(table, [argument, predicate](NameTableEntry* e) {
        return predicate ? predicate(e->value, argument) != 0 : e->value == argument;
    });
    if (!node)
        return 0;
    if (entry)
        *entry = static_cast<NameTableEntry*>(node->data);
    return 1;
}

NameTableEntry* NTAB_FindValue(NameTable* table, void* argument, NtabValuePredicate predicate)
{
    NameTableEntry* entry = nullptr;
    return NTAB_SearchValue(table, argument, predicate, &entry) ? entry : nullptr;
}

NameTableEntry* NTAB_Add(NameTable* table, const char* key, void* value)
{
    if (!table || !table->list || !key)
        return nullptr;
    if (NTAB_SearchKey(table, key, nullptr))
        return nullptr;
    NameTableEntry* entry = static_cast<NameTableEntry*>(std::malloc(sizeof(NameTableEntry)));
    if (!entry)
        return nullptr;
    entry->key = UTIL_StrDup(key);
    entry->value = value;
    if (!entry->key) {
        std::free(entry);
        return nullptr;
    }
    GenericList* list = table->list;
    LIST_Seek(list, LIST_FIRST, 0);
    if (LIST_Insert(list, LIST_PREVIOUS, 0, entry) != LIST_OK) {
        NTAB_FreeEntry(entry);
        return nullptr;
    }
    return entry;
}

int NTAB_Walk(NameTable* table, NtabWalkFunction function, void* argument)
{
    if (!table || !table->list || !function)
        return 1;
    // The order at the start, taken apart from the list: a function that looks names up moves
    // entries to the front and would otherwise make the walk repeat or skip entries.
    std::vector<NameTableEntry*> order;
    order.reserve(static_cast<size_t>(table->list->count));
    ListNode* node = table->list->first;
    for (int32_t i = 0; node && i < table->list->count; ++i, node = node->next)
        order.push_back(static_cast<NameTableEntry*>(node->data));
    for (NameTableEntry* entry : order)
        if (function(entry, argument) == 0)
            break;
    return 0;
}

int NTAB_Count(NameTable* table)
{
    if (!table || !table->list)
        return -1;
    return table->list->count;
}

void NTAB_FreeEntry(NameTableEntry* entry)
{
    if (!entry)
        return;
    std::free(entry->key);
    std::free(entry);
}

void NTAB_Destroy(NameTable* table, NtabValueFunction function, void* argument)
{
    if (!table)
        return;
    if (table->list) {
        GenericList* list = table->list;
        LIST_Seek(list, LIST_FIRST, 0);
        while (list->first) {
            NameTableEntry* entry = static_cast<NameTableEntry*>(LIST_Remove(list, LIST_NEXT, 0));
            if (entry && function)
                function(entry->value, argument);
            NTAB_FreeEntry(entry);
        }
        LIST_Destroy(&table->list, nullptr, nullptr);
    }
    std::free(table);
}
