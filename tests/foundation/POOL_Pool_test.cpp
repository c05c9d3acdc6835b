/*
 * Checks two pools that take memory in chunks: one hands out raw blocks, the other
 * reference-counted handles. The block pool makes its first chunk on demand, reuses blocks given
 * back and keeps its last chunk when empty. The handle pool makes a chunk at creation, does not
 * hand a returned handle out again, and lets even its only chunk go. Smart pointers destroy the
 * pools at the end of a test, apart from the one test that destroys its pool by hand. Tests that
 * watch the release callback share one global log and must reset it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/POOL_Pool.h"
#include "foundation/REF_Handle.h"

namespace {

// A unique_ptr does not call its deleter for null, so a pool that could not be created needs no
// special handling.
struct PoolDeleter {
    void operator()(BlockPool* pool) const { POOL_Destroy(pool); }
};
using PoolPtr = std::unique_ptr<BlockPool, PoolDeleter>;

PoolPtr MakePool(uint32_t blocks, uint32_t size)
{
    BlockPool* pool = nullptr;
    EXPECT_EQ(POOL_Create(&pool, blocks, size), 0);
    return PoolPtr(pool);
}

// Sizes go up to the next multiple of 4, so 5 becomes 8 and 13 becomes 16. A size of 0 is accepted
// and stays 0, whereas a pool of 0 blocks is refused.
TEST(BlockPool, BlockSizeRoundsUpToFour)
{
    const struct {
        uint32_t requested;
        uint32_t usable;
    } cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {13, 16}};
    for (const auto& c : cases) {
        PoolPtr pool = MakePool(4, c.requested);
        EXPECT_EQ(pool->blockSize, c.usable) << c.requested;
        EXPECT_EQ(pool->chunkCount, 0) << "no chunk until the first block";
    }
    // Starting from a non-null pointer shows that a failed create clears the result.
    BlockPool* none = reinterpret_cast<BlockPool*>(1);
    EXPECT_EQ(POOL_Create(&none, 0, 8), 1);
    EXPECT_EQ(none, nullptr);
}

TEST(BlockPool, ChunksComeAndGoWithTheirBlocks)
{
    // With two blocks to a chunk, the third allocation has to open a second chunk and is alone in
    // it.
    PoolPtr pool = MakePool(2, 5);
    void* blocks[3];
    for (void*& block : blocks)
        ASSERT_EQ(POOL_Alloc(pool.get(), &block), 0);
    EXPECT_EQ(pool->chunkCount, 2);
    PoolChunk* newer = pool->newestChunk;
    // Each block is preceded directly by its header, whose owner names the chunk. Stepping back
    // one header from the block address reaches it.
    EXPECT_EQ((static_cast<PoolBlockHeader*>(blocks[2]) - 1)->owner, newer);
    EXPECT_EQ(POOL_Free(pool.get(), blocks[2]), 0);
    EXPECT_EQ(pool->chunkCount, 1) << "the newer chunk is freed when its block is back";
    EXPECT_EQ(POOL_Free(pool.get(), blocks[0]), 0);
    EXPECT_EQ(POOL_Free(pool.get(), blocks[1]), 0);
    // Both of its blocks are free now, but unlike the newer chunk this one is the last and stays
    // for later allocations.
    EXPECT_EQ(pool->chunkCount, 1) << "the only chunk is kept";
    EXPECT_EQ(pool->oldestChunk, pool->newestChunk);
}

TEST(BlockPool, BlockGivenBackIsHandedOutNext)
{
    PoolPtr pool = MakePool(4, 24);
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    POOL_Alloc(pool.get(), &a);
    POOL_Alloc(pool.get(), &b);
    EXPECT_LT(a, b) << "blocks come in address order";
    POOL_Free(pool.get(), a);
    POOL_Alloc(pool.get(), &c);
    EXPECT_EQ(c, a);
    // The second block is checked because its address depends on the header and the spacing
    // between blocks, not just on where the chunk starts.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u) << "blocks hold any record aligned";
}

TEST(BlockPool, AllocZeroAndUsableBytes)
{
    PoolPtr pool = MakePool(3, 10);
    void* block = nullptr;
    ASSERT_EQ(POOL_Alloc(pool.get(), &block), 0);
    // Fills all 12 usable bytes, not just the 10 requested, so that a zeroing call that covers
    // only the requested size would leave 0xAB behind.
    std::memset(block, 0xAB, pool->blockSize);
    POOL_Free(pool.get(), block);
    ASSERT_EQ(POOL_AllocZero(pool.get(), &block), 0);
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (uint32_t i = 0; i < pool->blockSize; ++i)
        EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(POOL_Alloc(nullptr, &block), 1);
    EXPECT_EQ(block, nullptr);
}

TEST(BlockPool, DoubleFreeIsRefused)
{
    PoolPtr pool = MakePool(2, 8);
    void* a = nullptr;
    void* b = nullptr;
    POOL_Alloc(pool.get(), &a);
    POOL_Alloc(pool.get(), &b);
    EXPECT_EQ(POOL_Free(pool.get(), a), 0);
    EXPECT_EQ(POOL_Free(pool.get(), a), 1);
    // A second free that was counted would make this 2, and the same block could then be handed
    // out twice.
    EXPECT_EQ(pool->newestChunk->freeCount, 1u);
    void* c = nullptr;
    void* d = nullptr;
    POOL_Alloc(pool.get(), &c);
    POOL_Alloc(pool.get(), &d);
    EXPECT_NE(c, d) << "a refused second free does not hand one block out twice";
    EXPECT_EQ(POOL_Free(pool.get(), nullptr), 1);
#ifndef NDEBUG
    // Refusing an address the pool never handed out is expected only in debug builds. With NDEBUG
    // defined, callers must pass only blocks of this pool.
    int foreign = 0;
    EXPECT_EQ(POOL_Free(pool.get(), &foreign), 1);
#endif
}

TEST(BlockPool, ForcedReleaseOfOnlyChunkClearsBothEnds)
{
    PoolPtr pool = MakePool(2, 8);
    void* a = nullptr;
    POOL_Alloc(pool.get(), &a);
    POOL_Free(pool.get(), a);
    ASSERT_EQ(pool->chunkCount, 1);
    // The last argument forces the release. Without it the only chunk is refused, even though its
    // one used block is back.
    EXPECT_EQ(POOL_ReleaseChunk(pool.get(), pool->oldestChunk, 0), 1);
    EXPECT_EQ(POOL_ReleaseChunk(pool.get(), pool->oldestChunk, 1), 0);
    EXPECT_EQ(pool->chunkCount, 0);
    // Both ends must be cleared together, or the next allocation would follow a pointer into freed
    // memory.
    EXPECT_EQ(pool->oldestChunk, nullptr);
    EXPECT_EQ(pool->newestChunk, nullptr);
    ASSERT_EQ(POOL_Alloc(pool.get(), &a), 0) << "a new chunk is made, not a freed one reused";
    EXPECT_EQ(pool->chunkCount, 1);
}

// ---- reference-counted handles ----

struct ReleaseLog {
    int calls = 0;
    uintptr_t first = 0;
    uintptr_t second = 0;
};
// The callback receives only the two stored values and no context pointer, so its calls are
// recorded in a global.
ReleaseLog gLog;
int32_t LogRelease(uintptr_t first, uintptr_t second)
{
    ++gLog.calls;
    gLog.first = first;
    gLog.second = second;
    return 0;
}

struct RefPoolDeleter {
    void operator()(RefHandlePool* pool) const { REF_DestroyPool(pool); }
};
using RefPoolPtr = std::unique_ptr<RefHandlePool, RefPoolDeleter>;

RefPoolPtr MakeRefPool(uint32_t perChunk)
{
    RefHandlePool* pool = nullptr;
    EXPECT_EQ(REF_CreatePool(&pool, perChunk), 0);
    return RefPoolPtr(pool);
}

TEST(RefHandle, ZeroPerChunkMeansFifty)
{
    RefPoolPtr pool = MakeRefPool(0);
    EXPECT_EQ(pool->handlesPerChunk, 50u);
    EXPECT_EQ(pool->chunkCount, 1) << "the first chunk is made at once";
    // One handle more than the default chunk holds, which forces a second chunk.
    std::vector<RefHandle*> handles(51);
    for (RefHandle*& h : handles)
        ASSERT_EQ(REF_NewHandle(pool.get(), nullptr, 0, 0, &h), 0);
    EXPECT_EQ(pool->chunkCount, 2);
    for (RefHandle* h : handles)
        REF_ReturnHandle(h);
    // The second chunk had handed out a single handle. A chunk goes once the handles it gave out
    // are back, even if the rest of its slots were never used.
    EXPECT_EQ(pool->chunkCount, 0);
}

TEST(RefHandle, ReleaseRunsOnceWithPointerSizedValues)
{
    RefPoolPtr pool = MakeRefPool(4);
    gLog = ReleaseLog();
    int buffer = 0;
    uintptr_t address = reinterpret_cast<uintptr_t>(&buffer);
    RefHandle* handle = nullptr;
    // The largest pointer-sized value would come back changed if either value passed through a
    // 32-bit type on its way.
    ASSERT_EQ(REF_NewHandle(pool.get(), LogRelease, address, UINTPTR_MAX, &handle), 0);
    // A new handle starts at 0 rather than 1, so its first user must add a reference too. The
    // callback runs on the step from 1 to 0.
    EXPECT_EQ(REF_GetCount(handle), 0);
    REF_AddRef(handle);
    EXPECT_EQ(REF_GetCount(handle), 1);
    REF_Release(handle);
    EXPECT_EQ(gLog.calls, 1);
    EXPECT_EQ(gLog.first, address);
    EXPECT_EQ(gLog.second, UINTPTR_MAX);
    REF_Release(handle);
    EXPECT_EQ(REF_GetCount(handle), -1);
    EXPECT_EQ(gLog.calls, 1) << "no second call below zero";
    // Reaching zero does not give the handle back to the pool. That is a separate call, and it
    // works here at a count of -1.
    EXPECT_EQ(REF_ReturnHandle(handle), 0);
}

TEST(RefHandle, ReturningEveryHandleFreesTheChunk)
{
    RefPoolPtr pool = MakeRefPool(3);
    RefHandle* a = nullptr;
    RefHandle* b = nullptr;
    REF_NewHandle(pool.get(), nullptr, 1, 0, &a);
    REF_NewHandle(pool.get(), nullptr, 2, 0, &b);
    // This pointer may be used below because b is still out and keeps the chunk alive.
    RefChunk* first = pool->lastChunk;
    EXPECT_EQ(REF_ReturnHandle(a), 0);
    EXPECT_EQ(pool->chunkCount, 1);
    RefHandle* c = nullptr;
    REF_NewHandle(pool.get(), nullptr, 3, 0, &c);
    // Slot 0 is free again, but the pool moves on to slot 2, the last of its three.
    EXPECT_EQ(c, &first->handles[2]) << "given-back handles are not handed out again";
    EXPECT_EQ(REF_ReturnHandle(b), 0);
    EXPECT_EQ(REF_ReturnHandle(c), 0);
    EXPECT_EQ(pool->chunkCount, 0) << "the only chunk goes too";
    EXPECT_EQ(pool->firstChunk, nullptr);
    EXPECT_EQ(pool->lastChunk, nullptr);
    RefHandle* d = nullptr;
    ASSERT_EQ(REF_NewHandle(pool.get(), nullptr, 4, 0, &d), 0);
    EXPECT_EQ(pool->chunkCount, 1);
    EXPECT_EQ(d->firstValue, 4u);
    REF_ReturnHandle(d);
}

TEST(RefHandle, DoubleReturnIsRefused)
{
    RefPoolPtr pool = MakeRefPool(4);
    RefHandle* a = nullptr;
    RefHandle* b = nullptr;
    REF_NewHandle(pool.get(), nullptr, 0, 0, &a);
    // b stays out so that the chunk survives the return of a, and the second return can still read
    // the state of a.
    REF_NewHandle(pool.get(), nullptr, 0, 0, &b);
    EXPECT_EQ(REF_ReturnHandle(a), 0);
    EXPECT_EQ(REF_ReturnHandle(a), 1) << "the chunk still lives: the handle's state tells";
    EXPECT_EQ(pool->chunkCount, 1);
    EXPECT_EQ(REF_ReturnHandle(b), 0);
    EXPECT_EQ(pool->chunkCount, 0);
#ifndef NDEBUG
    EXPECT_EQ(REF_ReturnHandle(b), 1) << "debug builds know the chunk is gone";
#endif
    EXPECT_EQ(REF_ReturnHandle(nullptr), 1);
}

TEST(RefHandle, DestroyPoolRunsNoCallback)
{
    // A raw pointer is used because the pool has to be destroyed before the log is checked.
    RefHandlePool* pool = nullptr;
    ASSERT_EQ(REF_CreatePool(&pool, 2), 0);
    gLog = ReleaseLog();
    RefHandle* h = nullptr;
    for (int i = 0; i < 5; ++i) {
        REF_NewHandle(pool, LogRelease, 0, 0, &h);
        REF_AddRef(h);
    }
    // Five handles at two to a chunk need three chunks. None is returned, and each still holds one
    // reference when the pool is destroyed.
    EXPECT_EQ(pool->chunkCount, 3);
    REF_DestroyPool(pool);
    EXPECT_EQ(gLog.calls, 0);
    REF_DestroyPool(nullptr);
}

}  // namespace
