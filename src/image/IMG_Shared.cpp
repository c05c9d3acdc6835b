// Pixel buffers shared between an owning parent and its views through counted handles.
#include <cstdlib>

#include "foundation/REF_Handle.h"
#include "image/IMG_Internal.h"

namespace {

// Adapts IMG_FreeSharedBuffer to the handle's two-word callback; the buffer address travels in the
// first word.
int32_t _IMG_ReleaseBuffer(uintptr_t buffer, uintptr_t /*unused*/) {
    return IMG_FreeSharedBuffer(reinterpret_cast<void*>(buffer));
}

}  // namespace

RefHandlePool* IMG_GetSharedBufferPool() {
    // Made on first use and kept for the life of the process.
    RefHandlePool*& pool = _IMG_Module().sharedBuffers;
    // A failed creation leaves the pool null, so the next call tries again.
    if (pool == nullptr && REF_CreatePool(&pool, 30) != 0) pool = nullptr;
    return pool;
}

int32_t IMG_FreeSharedBuffer(void* buffer) {
    std::free(buffer);
    return 0;
}

int32_t IMG_ShareBuffer(RasterImage* parent, RasterImage* view) {
    RefHandlePool* pool = IMG_GetSharedBufferPool();
    if (pool == nullptr) return IMG_ERR_POOL;
    // The handle is made at the first share only. That call adds two references, the parent's and
    // the view's; later views add one each.
    if (parent->sharedHandle == nullptr) {
        RefHandle* handle = nullptr;
        if (REF_NewHandle(pool, _IMG_ReleaseBuffer, reinterpret_cast<uintptr_t>(parent->data), 0,
                          &handle) != 0) {
            return IMG_ERR_MEMORY;
        }
        REF_AddRef(handle);
        parent->sharedHandle = handle;
    }
    view->sharedHandle = parent->sharedHandle;
    REF_AddRef(view->sharedHandle);
    view->flags |= IMG_FLAG_OWNS;
    return IMG_OK;
}

void IMG_DropShare(RasterImage* image) {
    RefHandle* handle = image->sharedHandle;
    // Clearing the field first makes a second call on the same image do nothing.
    image->sharedHandle = nullptr;
    if (handle == nullptr) return;
    REF_Release(handle);
    // The count is read after the release, so whoever drops the last reference also returns the
    // handle.
    if (REF_GetCount(handle) == 0) REF_ReturnHandle(handle);
}
