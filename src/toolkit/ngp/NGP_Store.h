// The NGP store: a process-wide list of NgpRecord templates kept by name, from which the NGP
// commands take a template's type, value and constraint. Answers 1 success, 0 failure; each
// operation leaves its outcome in the store's status.
#pragma once

#include "toolkit/ngp/NGP_Value.h"

constexpr int NGP_STORE_DONE = 1;        // done
constexpr int NGP_STORE_NOT_FOUND = 2;   // not found
constexpr int NGP_STORE_EXISTS = 5;      // a record of that name is stored already
constexpr int NGP_STORE_NO_RECORD = 6;   // no (further) record

int NGP_StoreAdd(const NgpRecord* record);                 // a full copy at the end
int NGP_StoreFind(const char* name, NgpRecord** record);   // the stored record itself
int NGP_StoreGetCopy(const char* name, NgpRecord** record);  // a new full copy (free with NGP_FreeRecord)
int NGP_StoreRemove(const char* name);                     // unlinks and frees the record of that name
int NGP_StoreClear();                                      // frees every record
int NGP_StoreNext(NgpRecord** record);                     // walks the store (the stored records)
int NGP_StoreNextCopy(NgpRecord** record);                 // walks handing out copies
void NGP_StoreRewind();                                    // the next walk starts at the first record
int NGP_StoreStatus();                                     // the outcome of the last operation
void NGP_StoreSetStatus(int status);
int NGP_StoreCount();                                      // number of stored records
