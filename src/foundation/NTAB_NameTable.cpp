#include "foundation/NTAB_NameTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/UTIL_String.h"

// The hashes of a table: the node of every key, and the entries of every value key. Entries move
// between nodes as finds bring them to the front; the key hash follows them.
struct NtabIndex {
    std::unordered_map<std::string_view, ListNode*> nodes;  // views of the entries' own key copies
    NtabValueKey valueKey = nullptr;
    std::unordered_map<uint64_t, std::vector<NameTableEntry*>> values;  // entries by the key last hashed
    std::unordered_map<const NameTableEntry*, uint64_t> hashedAs;
};

NameTable* NTAB_Create()
{
    NameTable* table = static_cast<NameTable*>(std::malloc(sizeof(NameTable)));
    if (!table)
        return nullptr;
    table->index = new (std::nothrow) NtabIndex;
    table->list = table->index ? LIST_Create() : nullptr;
    if (!table->list) {
        delete table->index;
        std::free(table);
        return nullptr;
    }
    return table;
}

// Brings the entry of a node to the front by swapping it with the first entry.
static ListNode* _NTAB_ToFront(NameTable* table, ListNode* node)
{
    GenericList* list = table->list;
    if (node != list->first) {
        NameTableEntry* entry = static_cast<NameTableEntry*>(node->data);
        NameTableEntry* front = static_cast<NameTableEntry*>(list->first->data);
        node->data = front;
        list->first->data = entry;
        auto& nodes = table->index->nodes;
        if (front)
            if (auto it = nodes.find(front->key); it != nodes.end())
                it->second = node;
        if (auto it = nodes.find(entry->key); it != nodes.end())
            it->second = list->first;
        node = list->first;
    }
    list->cursor0 = node;
    return node;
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
        if (entry && matches(entry))
            return _NTAB_ToFront(table, node);
    }
    return nullptr;
}

int NTAB_SearchKey(NameTable* table, const char* key, NameTableEntry** entry)
{
    if (!key || !table || !table->list || !table->list->first)
        return 0;
    // Keys are unique: the hashed node is the one the search from the front would reach.
    const auto it = table->index->nodes.find(key);
    if (it == table->index->nodes.end())
        return 0;
    ListNode* node = _NTAB_ToFront(table, it->second);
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

// Forgets the value key an entry was hashed under.
static void _NTAB_UnhashValue(NtabIndex& index, NameTableEntry* entry)
{
    const auto as = index.hashedAs.find(entry);
    if (as == index.hashedAs.end())
        return;
    const auto bucket = index.values.find(as->second);
    if (bucket != index.values.end()) {
        auto& entries = bucket->second;
        entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
        if (entries.empty())
            index.values.erase(bucket);
    }
    index.hashedAs.erase(as);
}

// Forgets an entry in the hashes.
static void _NTAB_Unhash(NtabIndex& index, NameTableEntry* entry)
{
    index.nodes.erase(entry->key);
    _NTAB_UnhashValue(index, entry);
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
    NtabIndex& index = *table->index;
    try {
        index.nodes.emplace(entry->key, nullptr);
        if (index.valueKey) {
            const uint64_t valueKey = index.valueKey(value);
            index.values[valueKey].push_back(entry);
            index.hashedAs[entry] = valueKey;
        }
    } catch (const std::bad_alloc&) {
        _NTAB_Unhash(index, entry);
        NTAB_FreeEntry(entry);
        return nullptr;
    }
    GenericList* list = table->list;
    LIST_Seek(list, LIST_FIRST, 0);
    if (LIST_Insert(list, LIST_PREVIOUS, 0, entry) != LIST_OK) {
        _NTAB_Unhash(index, entry);
        NTAB_FreeEntry(entry);
        return nullptr;
    }
    index.nodes[entry->key] = list->first;
    return entry;
}

int NTAB_SetValueKey(NameTable* table, NtabValueKey valueKey)
{
    if (!table || !table->list || !valueKey)
        return 0;
    NtabIndex& index = *table->index;
    index.values.clear();
    index.hashedAs.clear();
    index.valueKey = valueKey;
    try {
        ListNode* node = table->list->first;
        for (int32_t i = 0; node && i < table->list->count; ++i, node = node->next) {
            NameTableEntry* entry = static_cast<NameTableEntry*>(node->data);
            if (!entry)
                continue;
            const uint64_t key = valueKey(entry->value);
            index.values[key].push_back(entry);
            index.hashedAs[entry] = key;
        }
    } catch (const std::bad_alloc&) {
        index.values.clear();
        index.hashedAs.clear();
        index.valueKey = nullptr;
        return 0;
    }
    return 1;
}

void NTAB_ValueChanged(NameTable* table, NameTableEntry* entry)
{
    if (!table || !table->list || !entry || !table->index->valueKey)
        return;
    NtabIndex& index = *table->index;
    _NTAB_UnhashValue(index, entry);
    try {
        const uint64_t key = index.valueKey(entry->value);
        index.values[key].push_back(entry);
        index.hashedAs[entry] = key;
    } catch (const std::bad_alloc&) {
        // Unhashed, the entry can no longer be found by value: value searches go the long way.
        index.valueKey = nullptr;
        index.values.clear();
        index.hashedAs.clear();
    }
}

int NTAB_SearchKeyedValue(NameTable* table, uint64_t valueKey, void* argument, NtabValuePredicate predicate,
                          NameTableEntry** entry)
{
    if (!table || !table->list || !table->index->valueKey)
        return NTAB_SearchValue(table, argument, predicate, entry);
    NtabIndex& index = *table->index;
    const auto it = index.values.find(valueKey);
    if (it == index.values.end())
        return 0;
    NameTableEntry* match = nullptr;
    int matches = 0;
    for (NameTableEntry* candidate : it->second)
        if (predicate ? predicate(candidate->value, argument) != 0 : candidate->value == argument) {
            match = candidate;
            ++matches;
        }
    if (matches == 0)
        return 0;
    // Of several, the first from the front is the one to find.
    if (matches > 1)
        return NTAB_SearchValue(table, argument, predicate, entry);
    _NTAB_ToFront(table, index.nodes.at(match->key));
    if (entry)
        *entry = match;
    return 1;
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
    delete table->index;
    std::free(table);
}
