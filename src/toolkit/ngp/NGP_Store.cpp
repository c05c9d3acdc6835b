// The process-wide store of NGP record templates.
#include "toolkit/ngp/NGP_Store.h"

#include <cstring>
#include <new>

namespace {

// Holds NGP records in a doubly linked list in the order they were added, looked up by a linear,
// case-sensitive name comparison. Each node owns a full copy, so the caller's record stays the
// caller's after an add, while a find or a plain walk hands out the stored record itself. A walk
// keeps its place in the shared cursor; adding, removing or clearing drops that place, so the next
// step starts again at the first record. The status is shared as well and is overwritten by the
// operations that follow.
struct _NGP_StoreNode {
    NgpRecord* record;       // owned
    _NGP_StoreNode* next;
    _NGP_StoreNode* previous;
};

struct _NGP_StoreState {
    _NGP_StoreNode* first = nullptr;
    _NGP_StoreNode* last = nullptr;
    int count = 0;
    _NGP_StoreNode* cursor = nullptr;  // handed out last by a walk
    int status = NGP_STORE_DONE;
};

_NGP_StoreState _NGP_Store;

_NGP_StoreNode* _NGP_FindNode(const char* name)
{
    if (!name) return nullptr;
    for (_NGP_StoreNode* n = _NGP_Store.first; n; n = n->next)
        if (std::strcmp(n->record->name, name) == 0) return n;
    return nullptr;
}

// A new full copy of a record, or null.
NgpRecord* _NGP_FullCopy(const NgpRecord* record)
{
    NgpRecord* copy = NGP_NewRecord();
    if (!copy) return nullptr;
    // With equal types the copy has no parts of an old type to clear, and the free below reads the
    // union by the right member.
    copy->valueType = record->valueType;
    if (!NGP_CopyRecord(copy, record, NGP_MASK_ALL)) {
        // A copy that fails midway may already own some texts or items, so these go together with
        // the block.
        NGP_FreeRecord(copy, NGP_MASK_ALL, 1);
        return nullptr;
    }
    return copy;
}

}  // namespace

int NGP_StoreAdd(const NgpRecord* record)
{
    // A name must end inside its 256 bytes: at most 255 characters.
    if (!record || !std::memchr(record->name, '\0', sizeof record->name)) return 0;
    if (_NGP_FindNode(record->name)) {
        _NGP_Store.status = NGP_STORE_EXISTS;
        return 0;
    }
    NgpRecord* copy = _NGP_FullCopy(record);
    // The new node points back at the present tail, which is null in an empty store.
    _NGP_StoreNode* node = copy ? new (std::nothrow) _NGP_StoreNode{copy, nullptr, _NGP_Store.last} : nullptr;
    if (!node) {
        if (copy) NGP_FreeRecord(copy, NGP_MASK_ALL, 1);
        return 0;
    }
    if (_NGP_Store.last) _NGP_Store.last->next = node;
    else _NGP_Store.first = node;
    _NGP_Store.last = node;
    ++_NGP_Store.count;
    _NGP_Store.cursor = nullptr;
    _NGP_Store.status = NGP_STORE_DONE;
    return 1;
}

// The record handed out still belongs to the store: it must not be freed, and it dies with
// NGP_StoreRemove or NGP_StoreClear.
int NGP_StoreFind(const char* name, NgpRecord** record)
{
    if (record) *record = nullptr;
    _NGP_StoreNode* node = _NGP_FindNode(name);
    if (!node || !record) {
        _NGP_Store.status = NGP_STORE_NOT_FOUND;
        return 0;
    }
    *record = node->record;
    _NGP_Store.status = NGP_STORE_DONE;
    return 1;
}

int NGP_StoreGetCopy(const char* name, NgpRecord** record)
{
    if (record) *record = nullptr;
    _NGP_StoreNode* node = _NGP_FindNode(name);
    if (!node || !record) {
        _NGP_Store.status = NGP_STORE_NOT_FOUND;
        return 0;
    }
    *record = _NGP_FullCopy(node->record);
    if (!*record) return 0;
    _NGP_Store.status = NGP_STORE_DONE;
    return 1;
}

int NGP_StoreRemove(const char* name)
{
    _NGP_StoreNode* node = _NGP_FindNode(name);
    if (!node) {
        _NGP_Store.status = NGP_STORE_NOT_FOUND;
        return 0;
    }
    // A node without a neighbour on one side was that end of the list, so the end itself moves;
    // removing the sole node leaves both null.
    if (node->previous) node->previous->next = node->next;
    else _NGP_Store.first = node->next;
    if (node->next) node->next->previous = node->previous;
    else _NGP_Store.last = node->previous;
    --_NGP_Store.count;
    NGP_FreeRecord(node->record, NGP_MASK_ALL, 1);
    delete node;
    // The cursor may stand on the node just deleted.
    _NGP_Store.cursor = nullptr;
    _NGP_Store.status = NGP_STORE_DONE;
    return 1;
}

int NGP_StoreClear()
{
    while (_NGP_StoreNode* node = _NGP_Store.first) {
        _NGP_Store.first = node->next;
        NGP_FreeRecord(node->record, NGP_MASK_ALL, 1);
        delete node;
    }
    _NGP_Store = _NGP_StoreState{};
    _NGP_Store.status = NGP_STORE_DONE;
    return 1;
}

// The node after the cursor (the first when the cursor is clear), or null.
static _NGP_StoreNode* _NGP_NextNode()
{
    return _NGP_Store.cursor ? _NGP_Store.cursor->next : _NGP_Store.first;
}

// With records A and B, three calls give A, B, then NGP_STORE_NO_RECORD. The cursor stays on B, so
// further calls fail too until a rewind or a change to the store.
int NGP_StoreNext(NgpRecord** record)
{
    if (record) *record = nullptr;
    _NGP_StoreNode* node = _NGP_NextNode();
    if (!node || !record) {
        _NGP_Store.status = NGP_STORE_NO_RECORD;
        return 0;
    }
    *record = node->record;
    _NGP_Store.cursor = node;
    _NGP_Store.status = NGP_STORE_DONE;
    return 1;
}

int NGP_StoreNextCopy(NgpRecord** record)
{
    if (record) *record = nullptr;
    _NGP_StoreNode* node = _NGP_NextNode();
    if (!node || !record) {
        _NGP_Store.status = NGP_STORE_NO_RECORD;
        return 0;
    }
    *record = _NGP_FullCopy(node->record);
    // The cursor has not moved yet, so after a failed copy the next call tries the same record
    // again.
    if (!*record) return 0;
    _NGP_Store.cursor = node;
    _NGP_Store.status = NGP_STORE_DONE;
    return 1;
}

void NGP_StoreRewind()
{
    _NGP_Store.cursor = nullptr;
}

int NGP_StoreStatus()
{
    return _NGP_Store.status;
}

void NGP_StoreSetStatus(int status)
{
    _NGP_Store.status = status;
}

int NGP_StoreCount()
{
    return _NGP_Store.count;
}
