#pragma once

#include <cstddef>

namespace kit {

// Widgets, elements, states and render objects are made and dropped by the thousand on every frame: their blocks
// are kept per thread and size class for the next ones instead of going back to the heap each time. A block may
// be given back on another thread than the one that took it.
void* takeBlock(std::size_t bytes);
void giveBackBlock(void* block, std::size_t bytes) noexcept;

// A base that makes its objects (and those of every derived class) take their blocks from the per-thread store.
// The sized delete gets the size of the object's own class through its virtual destructor.
class KeptBlocks {
public:
    static void* operator new(std::size_t bytes) { return takeBlock(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { giveBackBlock(block, bytes); }
};

template <class T> struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U> BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(takeBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { giveBackBlock(p, n * sizeof(T)); }
    template <class U> bool operator==(const BlockAllocator<U>&) const { return true; }
};

} // namespace kit
