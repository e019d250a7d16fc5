#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// Widgets, elements, states and render objects are made and dropped by the thousand on every frame: their blocks
// are kept per thread and size class for the next ones instead of going back to the heap each time. A block may
// be given back on another thread than the one that took it.
void* takeBlock(std::size_t bytes);
void giveBackBlock(void* block, std::size_t bytes) noexcept;

namespace blockstore {

// Size classes of 16 bytes up to 2 KiB.
inline constexpr std::size_t kGranule = 16;
inline constexpr std::size_t kClasses = 128;

// The kept blocks of one class, most recently given back last. The blocks themselves are not touched while kept:
// taking one reads only this list, in order, instead of a link inside a block that has left the cache.
struct KeptClass {
    void** blocks;
    std::uint32_t count;
    std::uint32_t capacity;
};

// Plain data, so that every thread reaches its store without a guard; a keeper empties it at thread exit.
struct Store {
    KeptClass classes[kClasses];
    std::size_t keptBytes;
    // What the store may hold: nothing until the thread's keeper is set, and nothing again once the keeper has
    // emptied the store (objects held by statics go after it: their blocks go straight to the heap).
    std::size_t limit;
    bool closed;
};
extern constinit thread_local Store store;

// The class of a size less one; kClasses or more for sizes the store does not keep.
constexpr std::size_t classIndex(std::size_t bytes) {
    return (bytes + kGranule - 1) / kGranule - 1;
}

// The common cases inline, where the size is most often known when compiling. Debug builds always go through the
// functions above, which tell a memory checker which blocks are kept.
inline void* take(std::size_t bytes) {
#ifdef NDEBUG
    if (const std::size_t i = classIndex(bytes); i < kClasses && store.classes[i].count != 0) {
        KeptClass& kept = store.classes[i];
        store.keptBytes -= (i + 1) * kGranule;
        return kept.blocks[--kept.count];
    }
#endif
    return takeBlock(bytes);
}

inline void giveBack(void* block, std::size_t bytes) noexcept {
#ifdef NDEBUG
    if (const std::size_t i = classIndex(bytes); i < kClasses && block) {
        KeptClass& kept = store.classes[i];
        const std::size_t size = (i + 1) * kGranule;
        if (kept.count < kept.capacity && store.keptBytes + size <= store.limit) {
            kept.blocks[kept.count++] = block;
            store.keptBytes += size;
            return;
        }
    }
#endif
    giveBackBlock(block, bytes);
}

} // namespace blockstore

// A base that makes its objects (and those of every derived class) take their blocks from the per-thread store.
// The sized delete gets the size of the object's own class through its virtual destructor.
class KeptBlocks {
public:
    static void* operator new(std::size_t bytes) { return blockstore::take(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { blockstore::giveBack(block, bytes); }
};

template <class T> struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U> BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(blockstore::take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { blockstore::giveBack(p, n * sizeof(T)); }
    template <class U> bool operator==(const BlockAllocator<U>&) const { return true; }
};

} // namespace kit
