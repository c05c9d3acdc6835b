#include "foundation/POOL_Pool.h"

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define _POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define _POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
// Sanitized builds keep a poisoned zone behind every block, so that a record written past its
// block's size is caught instead of overwriting its neighbour's header.
static constexpr size_t _POOL_RedZone = 16;
#else
#define _POOL_POISON(address, size) ((void)(address), (void)(size))
#define _POOL_UNPOISON(address, size) ((void)(address), (void)(size))
static constexpr size_t _POOL_RedZone = 0;
#endif

// Blocks are aligned to 16 bytes so that any record (doubles, pointers) placed in one is
// properly aligned; the one-word header sits in the 8 bytes just ahead of each block, so the
// first header starts 8 bytes into the data area and the stride is a multiple of 16. A free
// block's body holds its free-list links, so it is at least their size whatever the usable
// size is.
static constexpr size_t _POOL_Alignment = 16;
static constexpr size_t _POOL_FirstHeader = _POOL_Alignment - sizeof(PoolBlockHeader);

// The free-list links a free block keeps in its body.
struct _POOL_FreeLinks {
    PoolBlockHeader* next;
    PoolBlockHeader* previous;
};

static constexpr uintptr_t _POOL_FreeMark = 1;

static size_t _POOL_Body(const BlockPool* pool)
{
    size_t body = pool->blockSize < sizeof(_POOL_FreeLinks) ? sizeof(_POOL_FreeLinks) : pool->blockSize;
    return (body + sizeof(PoolBlockHeader) - 1) / sizeof(PoolBlockHeader) * sizeof(PoolBlockHeader);
}

static size_t _POOL_Stride(const BlockPool* pool)
{
    const size_t bytes = sizeof(PoolBlockHeader) + _POOL_Body(pool) + _POOL_RedZone;
    return (bytes + _POOL_Alignment - 1) / _POOL_Alignment * _POOL_Alignment;
}

// Bytes of a chunk's data area: the lead before the first header and every block, rounded to
// the alignment as the aligned allocation asks.
static size_t _POOL_AreaSize(const BlockPool* pool)
{
    return _POOL_FirstHeader + _POOL_Stride(pool) * pool->blocksPerChunk + sizeof(PoolBlockHeader);
}

static PoolBlockHeader* _POOL_Header(const PoolChunk* chunk, const BlockPool* pool, uint32_t index)
{
    return reinterpret_cast<PoolBlockHeader*>(chunk->dataArea + _POOL_FirstHeader + _POOL_Stride(pool) * index);
}

static _POOL_FreeLinks* _POOL_Links(PoolBlockHeader* header)
{
    return reinterpret_cast<_POOL_FreeLinks*>(header + 1);
}

static bool _POOL_IsFree(const PoolBlockHeader* header)
{
    return (reinterpret_cast<uintptr_t>(header->owner) & _POOL_FreeMark) != 0;
}

static PoolChunk* _POOL_Owner(const PoolBlockHeader* header)
{
    return reinterpret_cast<PoolChunk*>(reinterpret_cast<uintptr_t>(header->owner) & ~_POOL_FreeMark);
}

static void _POOL_MarkFree(PoolBlockHeader* header, PoolChunk* owner, bool free)
{
    header->owner = reinterpret_cast<PoolChunk*>(reinterpret_cast<uintptr_t>(owner) | (free ? _POOL_FreeMark : 0));
}

// Hands out the chunk's first block never handed out: its header and body become usable (the
// red zone behind it stays poisoned in sanitized builds). The caller knows one is left.
static PoolBlockHeader* _POOL_Carve(PoolChunk* chunk, const BlockPool* pool)
{
    PoolBlockHeader* header = _POOL_Header(chunk, pool, chunk->nextUnused++);
    _POOL_UNPOISON(header, sizeof(PoolBlockHeader) + _POOL_Body(pool));
    *_POOL_Links(header) = _POOL_FreeLinks{nullptr, nullptr};
    return header;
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
    made->freeBlocks = 0;
    *pool = made;
    return 0;
}

PoolChunk* POOL_FindChunk(BlockPool* pool)
{
    if (!pool || pool->freeBlocks == 0)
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
    if (stride != 0 && pool->blocksPerChunk > (SIZE_MAX - _POOL_Alignment) / stride)
        return nullptr;
    PoolChunk* chunk = static_cast<PoolChunk*>(std::malloc(sizeof(PoolChunk)));
    if (!chunk)
        return nullptr;
    chunk->dataArea = static_cast<unsigned char*>(std::aligned_alloc(_POOL_Alignment, _POOL_AreaSize(pool)));
    if (!chunk->dataArea) {
        std::free(chunk);
        return nullptr;
    }
    // Every block is free; none is on the list yet (see PoolChunk). Each block's header is
    // written when the block is first handed out.
    chunk->freeHead = nullptr;
    chunk->freeTail = nullptr;
    chunk->freeCount = pool->blocksPerChunk;
    chunk->nextUnused = 0;
    pool->freeBlocks += pool->blocksPerChunk;
    _POOL_POISON(chunk->dataArea, _POOL_AreaSize(pool));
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
    // The newest chunk serves nearly every request; the search starts there in any case.
    PoolChunk* chunk = pool->newestChunk;
    if (!chunk || chunk->freeCount == 0)
        chunk = POOL_FindChunk(pool);
    if (!chunk)
        chunk = POOL_AddChunk(pool);
    if (!chunk)
        return 1;
    PoolBlockHeader* header = chunk->freeHead;
    if (header) {
        chunk->freeHead = _POOL_Links(header)->next;
        if (chunk->freeHead)
            _POOL_Links(chunk->freeHead)->previous = nullptr;
        else
            chunk->freeTail = nullptr;
        *_POOL_Links(header) = _POOL_FreeLinks{nullptr, nullptr};
    } else {
        header = _POOL_Carve(chunk, pool);
    }
    _POOL_MarkFree(header, chunk, false);
    --chunk->freeCount;
    --pool->freeBlocks;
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
// Debug builds check that the block lies in one of the pool's own chunks, among the blocks it
// handed out, before its header is read, so a block given back after its chunk was freed (or a
// foreign pointer) is caught.
static bool _POOL_OwnsAddress(const BlockPool* pool, const void* block)
{
    const size_t stride = _POOL_Stride(pool);
    const size_t lead = _POOL_FirstHeader + sizeof(PoolBlockHeader);
    const unsigned char* address = static_cast<const unsigned char*>(block);
    for (const PoolChunk* chunk = pool->newestChunk; chunk; chunk = chunk->older)
        if (address >= chunk->dataArea + lead && address < chunk->dataArea + lead + stride * pool->blocksPerChunk) {
            const size_t offset = static_cast<size_t>(address - chunk->dataArea) - lead;
            // A block never handed out has no header yet.
            return offset % stride == 0 && offset / stride < chunk->nextUnused;
        }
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
    if (_POOL_IsFree(header))
        return 1;  // already given back: pushing it twice would hand it out twice
    PoolChunk* chunk = _POOL_Owner(header);
    _POOL_MarkFree(header, chunk, true);
    *_POOL_Links(header) = _POOL_FreeLinks{chunk->freeHead, nullptr};
    if (chunk->freeHead)
        _POOL_Links(chunk->freeHead)->previous = header;
    else
        chunk->freeTail = header;
    chunk->freeHead = header;
    ++chunk->freeCount;
    ++pool->freeBlocks;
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
    pool->freeBlocks -= chunk->freeCount;
    _POOL_UNPOISON(chunk->dataArea, _POOL_AreaSize(pool));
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
