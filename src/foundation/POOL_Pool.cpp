#include "foundation/POOL_Pool.h"

#include <cstdlib>
#include <cstring>

// Blocks are laid out on a 16-byte stride so that any record (doubles, pointers) placed in one
// is properly aligned; the usable size the pool reports stays the size rounded up to 4.
static constexpr uint32_t _POOL_Alignment = 16;
static_assert(sizeof(PoolBlockHeader) % _POOL_Alignment == 0, "the header keeps blocks aligned");

static size_t _POOL_Stride(const BlockPool* pool)
{
    size_t body = (pool->blockSize + _POOL_Alignment - 1) / _POOL_Alignment * _POOL_Alignment;
    return sizeof(PoolBlockHeader) + body;
}

int POOL_Create(BlockPool** pool, uint32_t blocksPerChunk, uint32_t blockSize)
{
    if (!pool)
        return 1;
    *pool = nullptr;
    // A chunk of no blocks could never serve a request; a size near the top would wrap.
    if (blocksPerChunk == 0 || blockSize > 0x7FFFFFF0u)
        return 1;
    BlockPool* made = static_cast<BlockPool*>(std::malloc(sizeof(BlockPool)));
    if (!made)
        return 1;
    made->blocksPerChunk = blocksPerChunk;
    made->blockSize = (blockSize + 3u) & ~3u;
    made->oldestChunk = nullptr;
    made->newestChunk = nullptr;
    made->chunkCount = 0;
    *pool = made;
    return 0;
}

PoolChunk* POOL_FindChunk(BlockPool* pool)
{
    if (!pool)
        return nullptr;
    for (PoolChunk* chunk = pool->newestChunk; chunk; chunk = chunk->older)
        if (chunk->freeCount != 0)
            return chunk;
    return nullptr;
}

PoolChunk* POOL_AddChunk(BlockPool* pool)
{
    if (!pool)
        return nullptr;
    size_t stride = _POOL_Stride(pool);
    if (stride != 0 && pool->blocksPerChunk > SIZE_MAX / stride)
        return nullptr;
    PoolChunk* chunk = static_cast<PoolChunk*>(std::malloc(sizeof(PoolChunk)));
    if (!chunk)
        return nullptr;
    chunk->dataArea = static_cast<unsigned char*>(std::aligned_alloc(_POOL_Alignment, stride * pool->blocksPerChunk));
    if (!chunk->dataArea) {
        std::free(chunk);
        return nullptr;
    }
    // Every block on the free list in address order, the lowest first.
    PoolBlockHeader* previous = nullptr;
    for (uint32_t i = 0; i < pool->blocksPerChunk; ++i) {
        PoolBlockHeader* header = reinterpret_cast<PoolBlockHeader*>(chunk->dataArea + stride * i);
        header->owner = chunk;
        header->inUse = 0;
        header->previousFree = previous;
        header->nextFree = nullptr;
        if (previous)
            previous->nextFree = header;
        previous = header;
    }
    chunk->freeHead = reinterpret_cast<PoolBlockHeader*>(chunk->dataArea);
    chunk->freeTail = previous;
    chunk->freeCount = pool->blocksPerChunk;
    chunk->newer = nullptr;
    chunk->older = pool->newestChunk;
    if (pool->newestChunk)
        pool->newestChunk->newer = chunk;
    pool->newestChunk = chunk;
    if (!pool->oldestChunk)
        pool->oldestChunk = chunk;
    ++pool->chunkCount;
    return chunk;
}

int POOL_Alloc(BlockPool* pool, void** block)
{
    if (!block)
        return 1;
    *block = nullptr;
    if (!pool)
        return 1;
    PoolChunk* chunk = POOL_FindChunk(pool);
    if (!chunk)
        chunk = POOL_AddChunk(pool);
    if (!chunk)
        return 1;
    PoolBlockHeader* header = chunk->freeHead;
    chunk->freeHead = header->nextFree;
    if (chunk->freeHead)
        chunk->freeHead->previousFree = nullptr;
    else
        chunk->freeTail = nullptr;
    header->nextFree = nullptr;
    header->previousFree = nullptr;
    header->inUse = 1;
    --chunk->freeCount;
    *block = header + 1;
    return 0;
}

int POOL_AllocZero(BlockPool* pool, void** block)
{
    int result = POOL_Alloc(pool, block);
    if (result == 0)
        std::memset(*block, 0, pool->blockSize);
    return result;
}

#ifndef NDEBUG
// Debug builds check that the block lies in one of the pool's own chunks before its header is
// read, so a block given back after its chunk was freed (or a foreign pointer) is caught.
static bool _POOL_OwnsAddress(const BlockPool* pool, const void* block)
{
    size_t stride = _POOL_Stride(pool);
    size_t span = stride * pool->blocksPerChunk;
    const unsigned char* address = static_cast<const unsigned char*>(block);
    for (const PoolChunk* chunk = pool->newestChunk; chunk; chunk = chunk->older)
        if (address > chunk->dataArea && address < chunk->dataArea + span)
            return (address - chunk->dataArea - sizeof(PoolBlockHeader)) % stride == 0;
    return false;
}
#endif

int POOL_Free(BlockPool* pool, void* block)
{
    if (!pool || !block)
        return 1;
#ifndef NDEBUG
    if (!_POOL_OwnsAddress(pool, block))
        return 1;
#endif
    PoolBlockHeader* header = static_cast<PoolBlockHeader*>(block) - 1;
    if (header->inUse != 1)
        return 1;  // already given back: pushing it twice would hand it out twice
    PoolChunk* chunk = header->owner;
    header->inUse = 0;
    header->previousFree = nullptr;
    header->nextFree = chunk->freeHead;
    if (chunk->freeHead)
        chunk->freeHead->previousFree = header;
    else
        chunk->freeTail = header;
    chunk->freeHead = header;
    ++chunk->freeCount;
    if (chunk->freeCount == pool->blocksPerChunk)
        POOL_ReleaseChunk(pool, chunk, 0);
    return 0;
}

int POOL_ReleaseChunk(BlockPool* pool, PoolChunk* chunk, int force)
{
    if (!pool || !chunk)
        return 1;
    if (pool->chunkCount <= 1 && !force)
        return 1;  // a pool whose blocks are all back keeps one chunk
    if (chunk->newer)
        chunk->newer->older = chunk->older;
    else
        pool->newestChunk = chunk->older;
    if (chunk->older)
        chunk->older->newer = chunk->newer;
    else
        pool->oldestChunk = chunk->newer;
    --pool->chunkCount;
    std::free(chunk->dataArea);
    std::free(chunk);
    return 0;
}

void POOL_Destroy(BlockPool* pool)
{
    if (!pool)
        return;
    while (pool->oldestChunk)
        POOL_ReleaseChunk(pool, pool->oldestChunk, 1);
    std::free(pool);
}
