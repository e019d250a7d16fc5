/*
 * Keeps a list of competing members for each pointer and settles which of them gets its gesture.
 * Members join while the arena is open; closing, resolving, leaving or sweeping can then decide
 * it, and the outcome goes out through announce or, for a lone member, straight from tryToResolve.
 * A decided arena leaves the map before its members hear of it, because their callbacks may call
 * back in here.
 */
#include "kit/gestures/Arena.h"

#include <algorithm>

namespace kit {

void GestureArenaManager::add(int pointer, GestureArenaMember* member) {
    // Creates the arena on first use; a member already in it is not added twice.
    auto& members = arenas_[pointer].members;
    if (std::find(members.begin(), members.end(), member) == members.end()) members.push_back(member);
}

void GestureArenaManager::close(int pointer) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end()) return;
    it->second.open = false;
    tryToResolve(pointer);
}

void GestureArenaManager::sweep(int pointer) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end()) return;
    // A hold outranks the sweep: the request is remembered and release carries it out.
    if (it->second.held) {
        it->second.sweepPending = true;
        return;
    }
    auto members = std::move(it->second.members);
    arenas_.erase(it);
    if (members.empty()) return;
    GestureArenaMember* first = members.front();
    announce(pointer, std::move(members), first, true);
}

void GestureArenaManager::hold(int pointer) {
    if (auto it = arenas_.find(pointer); it != arenas_.end()) it->second.held = true;
}

void GestureArenaManager::release(int pointer) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end()) return;
    // Cleared before sweeping, or sweep would only mark the arena as pending again.
    it->second.held = false;
    if (it->second.sweepPending) sweep(pointer);
}

void GestureArenaManager::resolve(int pointer, GestureArenaMember* member, GestureDisposition disposition) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end()) return;
    auto& arena = it->second;
    auto pos = std::find(arena.members.begin(), arena.members.end(), member);
    if (pos == arena.members.end()) return;
    if (disposition == GestureDisposition::rejected) {
        arena.members.erase(pos);
        if (arena.eagerWinner == member) arena.eagerWinner = nullptr;
        // The member's callback may make others leave, which can decide and erase this arena.
        const bool closed = !arena.open;
        member->rejectGesture(pointer);
        // Looks the arena up by pointer again, as the reference above may dangle after the
        // callback.
        if (closed) tryToResolve(pointer);
    } else if (arena.open) {
        // An open arena only notes the first claim; close acts on it, so members can still join
        // until then.
        if (!arena.eagerWinner) arena.eagerWinner = member;
    } else {
        resolveInFavourOf(pointer, member);
    }
}

void GestureArenaManager::leave(int pointer, GestureArenaMember* member) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end()) return;
    auto& arena = it->second;
    std::erase(arena.members, member);
    if (arena.eagerWinner == member) arena.eagerWinner = nullptr;
    if (!arena.open) tryToResolve(pointer);
}

void GestureArenaManager::leaveAll(GestureArenaMember* member) {
    // A null marks the member as gone without shifting the indexes that announce is walking by.
    for (auto* members : announcing_)
        std::replace(members->begin(), members->end(), member, static_cast<GestureArenaMember*>(nullptr));
    // Collected first, because leave can erase arenas from the map being walked.
    std::vector<int> pointers;
    for (const auto& [pointer, arena] : arenas_)
        if (std::find(arena.members.begin(), arena.members.end(), member) != arena.members.end())
            pointers.push_back(pointer);
    for (int pointer : pointers)
        leave(pointer, member);
}

void GestureArenaManager::tryToResolve(int pointer) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end()) return;
    auto& arena = it->second;
    if (arena.members.size() == 1) {
        GestureArenaMember* only = arena.members.front();
        arenas_.erase(it);
        only->acceptGesture(pointer);
    } else if (arena.members.empty()) {
        arenas_.erase(it);
    } else if (arena.eagerWinner) {
        resolveInFavourOf(pointer, arena.eagerWinner);
    }
}

void GestureArenaManager::resolveInFavourOf(int pointer, GestureArenaMember* winner) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end()) return;
    auto members = std::move(it->second.members);
    arenas_.erase(it);
    announce(pointer, std::move(members), winner, false);
}

// With members A, B, C and B winning, the calls go A, C, B, or B, A, C when winnerFirst is set;
// losers keep the order they joined in.
void GestureArenaManager::announce(int pointer, std::vector<GestureArenaMember*> members, GestureArenaMember* winner,
                                   bool winnerFirst) {
    // The winner is told last unless asked first; either way it sits at the end or the front of the list.
    std::stable_partition(members.begin(), members.end(),
                          [&](GestureArenaMember* m) { return (m == winner) == winnerFirst; });
    // Lets leaveAll reach this list while callbacks run. One decision can set off another, hence a
    // stack.
    announcing_.push_back(&members);
    struct Pop {
        std::vector<std::vector<GestureArenaMember*>*>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{announcing_};
    for (std::size_t i = 0; i < members.size(); ++i) {
        GestureArenaMember* m = members[i];
        if (!m) continue;
        if (m == winner)
            m->acceptGesture(pointer);
        else
            m->rejectGesture(pointer);
    }
}

} // namespace kit
