#include "kit/gestures/Arena.h"

#include <algorithm>

namespace kit {

void GestureArenaManager::add(int pointer, GestureArenaMember* member) {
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
    if (it->second.held) {
        it->second.sweepPending = true;
        return;
    }
    const auto members = it->second.members;
    arenas_.erase(it);
    if (members.empty()) return;
    members.front()->acceptGesture(pointer);
    for (std::size_t i = 1; i < members.size(); ++i)
        members[i]->rejectGesture(pointer);
}

void GestureArenaManager::hold(int pointer) {
    if (auto it = arenas_.find(pointer); it != arenas_.end()) it->second.held = true;
}

void GestureArenaManager::release(int pointer) {
    auto it = arenas_.find(pointer);
    if (it == arenas_.end()) return;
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
        member->rejectGesture(pointer);
        if (!arena.open) tryToResolve(pointer);
    } else if (arena.open) {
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
    const auto members = it->second.members;
    arenas_.erase(it);
    for (GestureArenaMember* m : members)
        if (m != winner) m->rejectGesture(pointer);
    winner->acceptGesture(pointer);
}

} // namespace kit
