#include "kit/foundation/Blocks.h"

#include "base/Sanitizer.h"

#include <algorithm>
#include <new>

// Debug builds tell a memory checker which blocks are kept, so that a use of a dropped object shows there too.
#if !defined(NDEBUG) && __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define KIT_BLOCKS_NOACCESS(p, n) VALGRIND_MAKE_MEM_NOACCESS(p, n)
#define KIT_BLOCKS_UNDEFINED(p, n) VALGRIND_MAKE_MEM_UNDEFINED(p, n)
#else
#define KIT_BLOCKS_NOACCESS(p, n) ((void)(p), (void)(n))
#define KIT_BLOCKS_UNDEFINED(p, n) ((void)(p), (void)(n))
#endif

namespace kit {

constinit thread_local blockstore::Store blockstore::store{};

namespace {

using blockstore::classIndex;
using blockstore::kClasses;
using blockstore::KeptClass;
using blockstore::kGranule;
using blockstore::store;

// A thread keeps at most kKeptBytes: enough for a tree of ten thousand boxes (its widgets, elements, states, render
// objects and their parent data) to be built again from the blocks of the last one.
constexpr std::size_t kKeptBytes = std::size_t(64) << 20;

struct BlockKeeper {
    ~BlockKeeper() {
        store.closed = true;
        store.limit = 0;
        for (KeptClass& kept : store.classes) {
            for (std::uint32_t i = 0; i < kept.count; ++i)
                ::operator delete(kept.blocks[i]);
            ::operator delete(kept.blocks);
            kept = {};
        }
        store.keptBytes = 0;
    }
};

// Out of the way of the common path.
[[gnu::noinline]] void* takeFromHeap(std::size_t bytes) {
    const std::size_t i = classIndex(bytes);
    // Always a whole class: a block may be given back to another thread's store, which reuses it for its class.
    return ::operator new(i < kClasses ? (i + 1) * kGranule : bytes);
}

} // namespace

// Under AddressSanitizer every block comes from its heap and goes back there: the store stays empty, so the inline
// paths of optimised builds find nothing to take and no room to keep.
void* takeBlock(std::size_t bytes) {
    if constexpr (VARN_ASAN) return ::operator new(bytes);
    const std::size_t i = classIndex(bytes);
    if (i >= kClasses || store.classes[i].count == 0) return takeFromHeap(bytes);
    KeptClass& kept = store.classes[i];
    void* b = kept.blocks[--kept.count];
    store.keptBytes -= (i + 1) * kGranule;
    KIT_BLOCKS_UNDEFINED(b, (i + 1) * kGranule);
    return b;
}

void giveBackBlock(void* block, std::size_t bytes) noexcept {
    if constexpr (VARN_ASAN) return ::operator delete(block);
    if (!block) return;
    const std::size_t i = classIndex(bytes);
    const std::size_t size = (i + 1) * kGranule;
    if (i >= kClasses || store.closed) return ::operator delete(block);
    if (store.limit == 0) {
        // The thread's first block: its keeper empties the store when the thread ends.
        thread_local BlockKeeper keeper;
        (void)keeper;
        store.limit = kKeptBytes;
    }
    KeptClass& kept = store.classes[i];
    if (store.keptBytes + size > store.limit) return ::operator delete(block);
    if (kept.count == kept.capacity) {
        const std::uint32_t capacity = kept.capacity ? kept.capacity * 2 : 256;
        auto* grown = static_cast<void**>(::operator new(capacity * sizeof(void*), std::nothrow));
        if (!grown) return ::operator delete(block);
        std::copy(kept.blocks, kept.blocks + kept.count, grown);
        ::operator delete(kept.blocks);
        kept.blocks = grown;
        kept.capacity = capacity;
    }
    kept.blocks[kept.count++] = block;
    store.keptBytes += size;
    // A memory checker reports any use of a kept block as a use of freed memory.
    KIT_BLOCKS_NOACCESS(block, size);
}

} // namespace kit
