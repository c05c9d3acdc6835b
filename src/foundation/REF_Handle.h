// Reference-counted handles: small records carrying two caller values and a release callback
// that runs when the last reference goes. The toolkit gives every object one; the image engine
// shares pixel buffers through them (so the values are pointer-sized). 0 success, 1 failure.
#pragma once

#include <cstdint>

struct RefChunk;
struct RefHandlePool;

// Called once, when a handle's count drops from 1 to 0, with the handle's two values.
typedef int32_t (*RefReleaseFunction)(uintptr_t firstValue, uintptr_t secondValue);

// One handle. Handles given back are never handed out again, so a chunk needs no list of its
// free handles: its free count alone tells when every handle it handed out is back, and a
// handle carries no free-list links (every object of the toolkit has one handle).
struct RefHandle {
    RefChunk* chunk;             // the chunk whose array holds the handle
    int32_t count;               // reference count, 0 when handed out
    uint32_t state;              // 1 handed out, 2 given back (one never handed out is unwritten: see RefChunk)
    uintptr_t firstValue;        // the caller's first value
    uintptr_t secondValue;       // the caller's second value
    RefReleaseFunction release;  // called when the count drops from 1 to 0; may be null
};

// One chunk of handles.
struct RefChunk {
    RefHandlePool* pool;         // owning pool
    RefChunk* next;              // next chunk
    RefChunk* previous;          // previous chunk
    RefHandle* handles;          // handlesPerChunk handles
    uint32_t nextUnused;         // index of the next handle never handed out; those from it on are unwritten
    uint32_t freeCount;          // handles never handed out plus handles given back
};

// The pool.
struct RefHandlePool {
    uint32_t handlesPerChunk;    // size of each chunk (0 at creation means 50)
    RefChunk* firstChunk;        // first chunk
    RefChunk* lastChunk;         // last chunk (new handles come from it)
    int32_t chunkCount;          // chunks held
};

constexpr uint32_t REF_DEFAULT_HANDLES_PER_CHUNK = 50;  // what 0 handles per chunk means

int REF_CreatePool(RefHandlePool** pool, uint32_t handlesPerChunk);  // a pool with its first chunk: 0, or 1 (*pool null)
// A fresh handle with count 0 holding the callback and values: 0, or 1 when a chunk cannot be made.
int REF_NewHandle(RefHandlePool* pool, RefReleaseFunction release, uintptr_t firstValue, uintptr_t secondValue,
                  RefHandle** handle);
void REF_AddRef(RefHandle* handle);        // adds 1 to the count
int32_t REF_GetCount(RefHandle* handle);   // the count (0 for a null handle)
void REF_Release(RefHandle* handle);       // subtracts 1; the callback runs when the count goes from 1 to 0
// Gives the handle back to its chunk; a chunk whose handed-out handles are all back is freed.
// Answers 1 (nothing done) for a null handle or one already given back.
int REF_ReturnHandle(RefHandle* handle);
void REF_DestroyPool(RefHandlePool* pool); // frees every chunk and the pool; no callback runs
RefChunk* REF_NewChunk(RefHandlePool* pool);  // a chunk whose handles are all free, not linked; null when memory runs out
RefChunk* REF_AddChunk(RefHandlePool* pool);  // REF_NewChunk linked as the pool's last chunk
void REF_FreeChunk(RefChunk* chunk);          // unlinks a chunk from its pool and frees it with its handles
