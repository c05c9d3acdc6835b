#include "foundation/REF_Handle.h"

#include <cstdlib>
#include <functional>
#include <map>

#ifndef NDEBUG
// Debug builds remember the handle arrays of live chunks, so that a handle given back after its
// chunk was freed (a second REF_ReturnHandle), or one its chunk never handed out, is recognised
// without touching freed or unwritten memory.
static std::map<const RefHandle*, const RefChunk*, std::greater<const RefHandle*>> _REF_LiveArrays;

static bool _REF_IsLive(const RefHandle* handle)
{
    auto found = _REF_LiveArrays.lower_bound(handle);  // the array starting at or below handle
    return found != _REF_LiveArrays.end() && handle < found->first + found->second->nextUnused;
}
#endif

RefChunk* REF_NewChunk(RefHandlePool* pool)
{
    if (!pool)
        return nullptr;
    RefChunk* chunk = static_cast<RefChunk*>(std::malloc(sizeof(RefChunk)));
    if (!chunk)
        return nullptr;
    // Left unwritten: a handle is written whole when it is handed out, and handles never handed
    // out are never read (nextUnused tells them apart), so the array costs no pass when made.
    chunk->handles = static_cast<RefHandle*>(std::malloc(size_t(pool->handlesPerChunk) * sizeof(RefHandle)));
    if (!chunk->handles) {
        std::free(chunk);
        return nullptr;
    }
    chunk->pool = pool;
    chunk->next = nullptr;
    chunk->previous = nullptr;
    chunk->nextUnused = 0;
    chunk->freeCount = pool->handlesPerChunk;
#ifndef NDEBUG
    _REF_LiveArrays[chunk->handles] = chunk;
#endif
    return chunk;
}

RefChunk* REF_AddChunk(RefHandlePool* pool)
{
    RefChunk* chunk = REF_NewChunk(pool);
    if (!chunk)
        return nullptr;
    chunk->previous = pool->lastChunk;
    if (pool->lastChunk)
        pool->lastChunk->next = chunk;
    else
        pool->firstChunk = chunk;
    pool->lastChunk = chunk;
    ++pool->chunkCount;
    return chunk;
}

void REF_FreeChunk(RefChunk* chunk)
{
    if (!chunk)
        return;
    RefHandlePool* pool = chunk->pool;
    if (pool) {
        if (chunk->previous)
            chunk->previous->next = chunk->next;
        else if (pool->firstChunk == chunk)
            pool->firstChunk = chunk->next;
        if (chunk->next)
            chunk->next->previous = chunk->previous;
        else if (pool->lastChunk == chunk)
            pool->lastChunk = chunk->previous;
        --pool->chunkCount;
    }
#ifndef NDEBUG
    _REF_LiveArrays.erase(chunk->handles);
#endif
    std::free(chunk->handles);
    std::free(chunk);
}

int REF_CreatePool(RefHandlePool** pool, uint32_t handlesPerChunk)
{
    if (!pool)
        return 1;
    *pool = nullptr;
    RefHandlePool* made = static_cast<RefHandlePool*>(std::malloc(sizeof(RefHandlePool)));
    if (!made)
        return 1;
    made->handlesPerChunk = handlesPerChunk ? handlesPerChunk : REF_DEFAULT_HANDLES_PER_CHUNK;
    made->firstChunk = nullptr;
    made->lastChunk = nullptr;
    made->chunkCount = 0;
    if (!REF_AddChunk(made)) {
        std::free(made);
        return 1;
    }
    *pool = made;
    return 0;
}

int REF_NewHandle(RefHandlePool* pool, RefReleaseFunction release, uintptr_t firstValue, uintptr_t secondValue,
                  RefHandle** handle)
{
    if (!handle)
        return 1;
    *handle = nullptr;
    if (!pool)
        return 1;
    RefChunk* chunk = pool->lastChunk;
    if (!chunk || chunk->nextUnused == pool->handlesPerChunk)
        chunk = REF_AddChunk(pool);
    if (!chunk)
        return 1;
    RefHandle* made = &chunk->handles[chunk->nextUnused++];
    made->count = 0;
    made->firstValue = firstValue;
    made->secondValue = secondValue;
    made->release = release;
    made->chunk = chunk;
    made->state = 1;
    --chunk->freeCount;
    *handle = made;
    return 0;
}

void REF_AddRef(RefHandle* handle)
{
    if (handle)
        ++handle->count;
}

int32_t REF_GetCount(RefHandle* handle) { return handle ? handle->count : 0; }

void REF_Release(RefHandle* handle)
{
    if (!handle)
        return;
    if (handle->count-- == 1 && handle->release)
        handle->release(handle->firstValue, handle->secondValue);
}

int REF_ReturnHandle(RefHandle* handle)
{
    if (!handle)
        return 1;
#ifndef NDEBUG
    if (!_REF_IsLive(handle))
        return 1;
#endif
    if (handle->state != 1)
        return 1;  // given back already: counting it twice would free the chunk under live handles
    RefChunk* chunk = handle->chunk;
    handle->state = 2;
    ++chunk->freeCount;
    if (chunk->freeCount == chunk->pool->handlesPerChunk)
        REF_FreeChunk(chunk);
    return 0;
}

void REF_DestroyPool(RefHandlePool* pool)
{
    if (!pool)
        return;
    while (pool->firstChunk)
        REF_FreeChunk(pool->firstChunk);
    std::free(pool);
}
