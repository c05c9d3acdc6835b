// Block pools: blocks of one size carved from large chunks, for records that are made and
// dropped often. Every block carries a header that names its chunk, so a block given back finds
// its chunk without a search. All operations answer 0 for success and 1 for failure.
#pragma once

#include <cstdint>

struct PoolChunk;

// Ahead of every block in a chunk's data area: one word, so that small records do not pay
// three more for links they need only while free. A free block keeps its free-list links (next,
// previous) in its own first bytes, and marks itself free in the low bit of its owner word, so
// that a second POOL_Free of a block is refused; a block handed out holds its plain owner.
struct PoolBlockHeader {
    PoolChunk* owner;               // the chunk whose data area holds the block; never changes
};

// One chunk: one allocation of blocksPerChunk blocks. The blocks never handed out yet are not
// threaded onto the free list when the chunk is made: they follow it implicitly, in address
// order from nextUnused, so that making a chunk does not walk (and pull into the cache) every
// block of it before the first one is used. The order blocks are handed out in is the same as
// with every block on the list: those given back first (the last one given back first), then
// the untouched ones, the lowest address first.
struct PoolChunk {
    unsigned char* dataArea;        // the blocks, each a header followed by the block's bytes
    PoolBlockHeader* freeHead;      // first block given back (the one handed out next), or null
    PoolBlockHeader* freeTail;      // last block given back, or null
    uint32_t freeCount;             // free blocks of this chunk: given back plus never handed out
    uint32_t nextUnused;            // index of the first block never handed out
    PoolChunk* newer;               // the next newer chunk
    PoolChunk* older;               // the next older chunk
};

// The pool.
struct BlockPool {
    uint32_t blocksPerChunk;        // blocks in each chunk
    uint32_t blockSize;             // usable bytes per block: the requested size rounded up to 4
    PoolChunk* oldestChunk;         // the oldest end of the chunk list
    PoolChunk* newestChunk;         // the newest end of the chunk list
    int32_t chunkCount;             // chunks held
    // Free blocks of all chunks together: when none is free a request makes its chunk at once
    // instead of walking every full chunk first (a block taken and given back over and over
    // while every chunk is full would otherwise walk them all each time).
    uint64_t freeBlocks;
};

int POOL_Create(BlockPool** pool, uint32_t blocksPerChunk, uint32_t blockSize);  // a pool without chunks; *pool null on failure
int POOL_Alloc(BlockPool* pool, void** block);        // a block; *block null on failure
int POOL_AllocZero(BlockPool* pool, void** block);    // a block with its blockSize bytes zeroed
// Gives a block back: 1 (nothing done) for a null or foreign block or one already given back.
int POOL_Free(BlockPool* pool, void* block);
void POOL_Destroy(BlockPool* pool);                   // frees every chunk (oldest first) and the pool
PoolChunk* POOL_FindChunk(BlockPool* pool);           // the newest chunk with a free block, or null
PoolChunk* POOL_AddChunk(BlockPool* pool);            // a new chunk linked as the newest, or null when memory runs out
// Unlinks and frees a chunk; the pool's only chunk is kept unless force is non-zero. 0 freed, 1 kept.
int POOL_ReleaseChunk(BlockPool* pool, PoolChunk* chunk, int force);
