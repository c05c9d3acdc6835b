#include "foundation/LIST_List.h"

#include <cstdlib>

int32_t LIST_Status = LIST_OK;

void* LIST_Alloc(size_t size) { return std::malloc(size); }

void LIST_Free(void* pointer, void* /*argument*/) { std::free(pointer); }

// The cursor slot an operation works through: 0 chooses cursor 0, any other value cursor 1.
static ListNode*& _LIST_Cursor(GenericList* list, int cursor) { return cursor == 0 ? list->cursor0 : list->cursor1; }

GenericList* LIST_Create()
{
    LIST_Status = LIST_OK;
    GenericList* list = static_cast<GenericList*>(LIST_Alloc(sizeof(GenericList)));
    if (!list) {
        LIST_Status = LIST_NO_MEMORY;
        return nullptr;
    }
    *list = GenericList{nullptr, nullptr, nullptr, 0};
    return list;
}

// Clears the status and answers whether the list exists and holds a node; otherwise the status
// says which (no list, or empty).
static bool _LIST_HasNodes(const GenericList* list)
{
    LIST_Status = LIST_OK;
    if (!list) {
        LIST_Status = LIST_NO_LIST;
        return false;
    }
    if (!list->first) {
        LIST_Status = LIST_EMPTY;
        return false;
    }
    return true;
}

int LIST_Insert(GenericList* list, int where, int cursor, void* data)
{
    LIST_Status = LIST_OK;
    if (!list) {
        LIST_Status = LIST_NO_LIST;
        return LIST_NO_LIST;
    }
    ListNode*& chosen = _LIST_Cursor(list, cursor);
    // A cursor that stands on no node of a non-empty list has no place to insert at; the
    // callers are meant to seek first, so refuse rather than follow a null node.
    if (list->first && !chosen) {
        LIST_Status = LIST_BAD_CURSOR;
        return LIST_BAD_CURSOR;
    }
    ListNode* node = static_cast<ListNode*>(LIST_Alloc(sizeof(ListNode)));
    if (!node) {
        LIST_Status = LIST_NO_MEMORY;
        return LIST_NO_MEMORY;
    }
    node->data = data;
    if (!list->first) {
        node->next = node;
        node->previous = node;
        list->first = node;
        list->cursor1 = node;
    } else {
        ListNode* reference = chosen;
        if (where == LIST_PREVIOUS) {
            if (reference == list->first)
                list->first = node;
            node->previous = reference->previous;
            node->next = reference;
        } else {
            node->previous = reference;
            node->next = reference->next;
        }
        node->previous->next = node;
        node->next->previous = node;
    }
    chosen = node;
    ++list->count;
    return LIST_OK;
}

void* LIST_Remove(GenericList* list, int move, int cursor)
{
    if (!_LIST_HasNodes(list))
        return nullptr;
    ListNode*& chosen = _LIST_Cursor(list, cursor);
    ListNode*& other = cursor == 0 ? list->cursor1 : list->cursor0;
    ListNode* node = chosen;
    if (!node) {
        LIST_Status = LIST_BAD_CURSOR;
        return nullptr;
    }
    bool otherOnNode = other == node;
    ListNode* successor = move == LIST_NEXT ? node->next : node->previous;
    bool becomesEmpty = successor == node;
    if (node == list->first)
        list->first = becomesEmpty ? nullptr : successor;
    if (!becomesEmpty) {
        node->previous->next = node->next;
        node->next->previous = node->previous;
        chosen = successor;
        if (otherOnNode)
            other = successor;
    } else {
        list->cursor0 = nullptr;
        list->cursor1 = nullptr;
    }
    void* data = node->data;
    LIST_Free(node, nullptr);
    --list->count;
    return data;
}

// The node at a position code; null (with LIST_Status set) when there is none.
static ListNode* _LIST_NodeAt(GenericList* list, int position, int cursor)
{
    switch (position) {
    case LIST_FIRST: return list->first;
    case LIST_LAST: return list->first->previous;
    case LIST_CURSOR0:
    case LIST_CURSOR1:
    case LIST_NEXT:
    case LIST_PREVIOUS: {
        ListNode* node = position == LIST_CURSOR0   ? list->cursor0
                         : position == LIST_CURSOR1 ? list->cursor1
                                                    : _LIST_Cursor(list, cursor);
        if (!node) {
            LIST_Status = LIST_BAD_CURSOR;
            return nullptr;
        }
        if (position == LIST_NEXT)
            return node->next;
        if (position == LIST_PREVIOUS)
            return node->previous;
        return node;
    }
    default:
        LIST_Status = LIST_BAD_POSITION;
        return nullptr;
    }
}

void* LIST_Replace(GenericList* list, int position, int cursor, void* data)
{
    if (!_LIST_HasNodes(list))
        return nullptr;
    ListNode* node = _LIST_NodeAt(list, position, cursor);
    if (!node)
        return nullptr;
    void* old = node->data;
    node->data = data;
    return old;
}

int LIST_Seek(GenericList* list, int position, int cursor)
{
    LIST_Status = LIST_OK;
    if (!list) {
        LIST_Status = LIST_NO_LIST;
        return 0;
    }
    int emptyAnswer = position == LIST_PREVIOUS ? 1 : 0;
    if (!list->first)
        return emptyAnswer;
    if (cursor != 0 && cursor != 1) {
        LIST_Status = LIST_BAD_CURSOR;
        return emptyAnswer;
    }
    if (position < 0 || position > LIST_PREVIOUS) {
        LIST_Status = LIST_BAD_POSITION;
        return 0;
    }
    ListNode* node = _LIST_NodeAt(list, position, cursor);
    if (!node)
        return 0;
    _LIST_Cursor(list, cursor) = node;
    ListNode* last = list->first->previous;
    // Moving backward (or to the end) reports reaching the last node before the first, so that
    // on a one-node list a step back answers "last".
    if (position == LIST_PREVIOUS || position == LIST_LAST) {
        if (node == last)
            return 1;
        if (node == list->first)
            return 0;
    } else {
        if (node == list->first)
            return 0;
        if (node == last)
            return 1;
    }
    return position;
}

int LIST_Destroy(GenericList** list, ListDataFunction function, void* argument)
{
    if (!list || !*list) {
        LIST_Status = LIST_NO_LIST;
        return LIST_NO_LIST;
    }
    GenericList* header = *list;
    bool wasEmpty = header->first == nullptr;
    if (!wasEmpty) {
        header->cursor0 = header->first->previous;
        // Remove until the list is empty (not until a null datum), so that a null datum stored
        // against the list's rule cannot leave nodes behind.
        while (header->first) {
            void* data = LIST_Remove(header, LIST_PREVIOUS, 0);
            if (function)
                function(data, argument);
        }
    }
    LIST_Status = wasEmpty ? LIST_EMPTY : LIST_OK;
    LIST_Free(header, nullptr);
    *list = nullptr;
    return 0;
}

void LIST_DestroyFree(GenericList** list) { LIST_Destroy(list, LIST_Free, nullptr); }
