/*
 * Recycles coroutine frames through one free list per size class; the lists have no lock, so one
 * thread must do all the work.
 */
#include "script/eval/Eval.h"

#include "base/Sanitizer.h"

#include <array>
#include <cstdlib>

namespace script_eval {

namespace {
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32; // frames up to 2 KiB are pooled

struct FreeNode {
    FreeNode* next;
};

std::array<FreeNode*, kClasses>& freeLists() {
    static std::array<FreeNode*, kClasses> lists{};
    return lists;
}
} // namespace

void* FramePool::allocate(std::size_t n) {
    if constexpr (VARN_ASAN) return ::operator new(n);
    const std::size_t c = (n + kStep - 1) / kStep;
    // Class 31 is the last one pooled: 1984 bytes still recycle, 1985 go to the heap.
    if (c < kClasses) {
        auto& head = freeLists()[c];
        if (head) {
            FreeNode* node = head;
            head = node->next;
            return node;
        }
        // Takes the full class size so that any later frame of the class fits: 100 bytes give
        // class 2, 128 bytes.
        return ::operator new(c * kStep);
    }
    return ::operator new(n);
}

// The size must be the one given to allocate, since it alone picks the list.
void FramePool::release(void* p, std::size_t n) noexcept {
    if constexpr (VARN_ASAN) return ::operator delete(p);
    const std::size_t c = (n + kStep - 1) / kStep;
    if (c < kClasses) {
        auto* node = static_cast<FreeNode*>(p);
        node->next = freeLists()[c];
        freeLists()[c] = node;
        return;
    }
    ::operator delete(p);
}

} // namespace script_eval
