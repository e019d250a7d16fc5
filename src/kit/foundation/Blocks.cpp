#include "kit/foundation/Blocks.h"

#include <array>
#include <new>

// Debug builds tell a memory checker which blocks are kept, so that a use of a dropped object shows there too.
#if !defined(NDEBUG) && __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define KIT_BLOCKS_NOACCESS(p, n) VALGRIND_MAKE_MEM_NOACCESS(p, n)
#define KIT_BLOCKS_DEFINED(p, n) VALGRIND_MAKE_MEM_DEFINED(p, n)
#define KIT_BLOCKS_UNDEFINED(p, n) VALGRIND_MAKE_MEM_UNDEFINED(p, n)
#else
#define KIT_BLOCKS_NOACCESS(p, n) ((void)(p), (void)(n))
#define KIT_BLOCKS_DEFINED(p, n) ((void)(p), (void)(n))
#define KIT_BLOCKS_UNDEFINED(p, n) ((void)(p), (void)(n))
#endif

namespace kit {

namespace {

// Size classes of 16 bytes up to 2 KiB. A thread keeps at most kKeptBytes: enough for a tree of ten thousand boxes
// (its widgets, elements, states, render objects and their parent data) to be built again from the blocks of the
// last one.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 128;
constexpr std::size_t kKeptBytes = std::size_t(64) << 20;

struct FreeBlock {
    FreeBlock* next;
};

// Plain data, so that every thread reaches its store without a guard; the keeper below empties it at thread exit.
struct BlockStore {
    std::array<FreeBlock*, kClasses> heads;
    std::size_t keptBytes;
    // What the store may hold: nothing until the thread's keeper is set, and nothing again once the keeper has
    // emptied the store (objects held by statics go after it: their blocks go straight to the heap).
    std::size_t limit;
    bool closed;
};
thread_local BlockStore store{};

struct BlockKeeper {
    ~BlockKeeper() {
        store.closed = true;
        store.limit = 0;
        for (std::size_t c = 0; c < kClasses; ++c) {
            for (FreeBlock* b = store.heads[c]; b;) {
                KIT_BLOCKS_DEFINED(b, sizeof(FreeBlock));
                FreeBlock* next = b->next;
                ::operator delete(b);
                b = next;
            }
            store.heads[c] = nullptr;
        }
        store.keptBytes = 0;
    }
};

// The class of a size less one; kClasses or more for sizes the store does not keep.
std::size_t classIndex(std::size_t bytes) {
    return (bytes + kGranule - 1) / kGranule - 1;
}

// Out of the way of the common paths, which then need no saved registers.
[[gnu::noinline]] void* takeFromHeap(std::size_t bytes) {
    const std::size_t i = classIndex(bytes);
    // Always a whole class: a block may be given back to another thread's store, which reuses it for its class.
    return ::operator new(i < kClasses ? (i + 1) * kGranule : bytes);
}

[[gnu::noinline]] void giveBackSlowly(void* block, std::size_t i) noexcept {
    if (i >= kClasses || store.closed || store.limit != 0) return ::operator delete(block);
    // The thread's first block: its keeper empties the store when the thread ends.
    thread_local BlockKeeper keeper;
    (void)keeper;
    store.limit = kKeptBytes;
    giveBackBlock(block, (i + 1) * kGranule);
}

} // namespace

void* takeBlock(std::size_t bytes) {
    const std::size_t i = classIndex(bytes);
    FreeBlock* b = i < kClasses ? store.heads[i] : nullptr;
    if (!b) return takeFromHeap(bytes);
    KIT_BLOCKS_DEFINED(b, sizeof(FreeBlock));
    store.heads[i] = b->next;
    store.keptBytes -= (i + 1) * kGranule;
    KIT_BLOCKS_UNDEFINED(b, (i + 1) * kGranule);
    return b;
}

void giveBackBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t i = classIndex(bytes);
    const std::size_t size = (i + 1) * kGranule;
    if (i >= kClasses || store.keptBytes + size > store.limit) return giveBackSlowly(block, i);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = store.heads[i];
    store.heads[i] = b;
    store.keptBytes += size;
    // A memory checker reports any use of a kept block as a use of freed memory.
    KIT_BLOCKS_NOACCESS(b, size);
}

} // namespace kit
