// Generic lists: a circular doubly linked list of caller pointers with two independent cursors
// and a count. The list owns its nodes, never the data. Every operation sets LIST_Status to 0
// first and then to its failure code.
#pragma once

#include <cstddef>
#include <cstdint>

// One node of the ring: the last node's next is the first node.
struct ListNode {
    ListNode* next;      // the following node
    ListNode* previous;  // the preceding node
    void* data;          // the caller's pointer
};

// The list header.
struct GenericList {
    ListNode* first;    // the first node; null when the list is empty
    ListNode* cursor0;  // the node under cursor 0, or null
    ListNode* cursor1;  // the node under cursor 1, or null
    int32_t count;      // number of nodes
};

// Values of LIST_Status.
constexpr int32_t LIST_OK = 0;            // done
constexpr int32_t LIST_NO_MEMORY = 1;     // memory ran out
constexpr int32_t LIST_NO_LIST = 2;       // no list given
constexpr int32_t LIST_BAD_POSITION = 3;  // position code not 0 to 5
constexpr int32_t LIST_BAD_CURSOR = 5;    // bad cursor number, or the cursor stands on no node
constexpr int32_t LIST_EMPTY = 7;         // the list is empty

// Position codes (ListPosition).
constexpr int LIST_FIRST = 0;     // the first node
constexpr int LIST_LAST = 1;      // the last node
constexpr int LIST_CURSOR0 = 2;   // the node under cursor 0
constexpr int LIST_CURSOR1 = 3;   // the node under cursor 1
constexpr int LIST_NEXT = 4;      // the next node of the chosen cursor's node (insert after / move forward)
constexpr int LIST_PREVIOUS = 5;  // the previous node (insert before / move backward)

extern int32_t LIST_Status;  // status of the last list operation (LIST_OK or a failure code)

typedef void (*ListDataFunction)(void* data, void* argument);  // called for each datum a destruction removes

GenericList* LIST_Create();                                     // a new empty list; null (status 1) when memory runs out
int LIST_Insert(GenericList* list, int where, int cursor, void* data);  // after (or with 5 before) the cursor's node: 0, 1, 2 or 5
void* LIST_Remove(GenericList* list, int move, int cursor);    // unlinks the cursor's node and answers its data; null on failure
void* LIST_Replace(GenericList* list, int position, int cursor, void* data);  // the old data of the node at position; 0 on failure
int LIST_Seek(GenericList* list, int position, int cursor);    // moves the cursor; 0 first, 1 last, else the position code
int LIST_Destroy(GenericList** list, ListDataFunction function, void* argument);  // removes every node (last first), frees the header: 0, or 2
void LIST_DestroyFree(GenericList** list);                     // LIST_Destroy freeing every datum with free()
void* LIST_Alloc(size_t size);                                 // the list's allocation (malloc)
void LIST_Free(void* pointer, void* argument);                 // the list's release (free), in the form of a destruction callback
