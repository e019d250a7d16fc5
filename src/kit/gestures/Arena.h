#pragma once

#include <map>
#include <memory>
#include <vector>

namespace kit {

// One competitor for a pointer's gesture: exactly one member of each pointer's arena is accepted.
class GestureArenaMember {
public:
    virtual ~GestureArenaMember() = default;
    virtual void acceptGesture(int pointer) = 0;
    virtual void rejectGesture(int pointer) = 0;
};

enum class GestureDisposition { accepted, rejected };

// Decides, per pointer, which member wins. The arena is open while the down event is dispatched; closing it lets a
// lone member win at once, and sweeping it (after the up event) gives the win to the first member still in. An arena
// held by a shared_ptr can be kept alive by those who call into it while its members' callbacks may drop its owner.
class GestureArenaManager : public std::enable_shared_from_this<GestureArenaManager> {
public:
    void add(int pointer, GestureArenaMember* member);
    void close(int pointer);
    void sweep(int pointer);
    // A held arena is not swept at the up event but when released, so that a member can wait for a second tap.
    void hold(int pointer);
    void release(int pointer);
    void resolve(int pointer, GestureArenaMember* member, GestureDisposition disposition);
    // Takes a member out without telling it, as when it is being destroyed.
    void leave(int pointer, GestureArenaMember* member);
    // Takes a member out of every arena it is in, and out of any decision being announced.
    void leaveAll(GestureArenaMember* member);
    bool hasArena(int pointer) const { return arenas_.contains(pointer); }

private:
    struct Arena {
        std::vector<GestureArenaMember*> members;
        bool open = true;
        bool held = false;
        bool sweepPending = false;
        GestureArenaMember* eagerWinner = nullptr;
    };
    void tryToResolve(int pointer);
    void resolveInFavourOf(int pointer, GestureArenaMember* winner);
    // Tells each member whether it won, skipping those that leave meanwhile (a callback may destroy one).
    void announce(int pointer, std::vector<GestureArenaMember*> members, GestureArenaMember* winner, bool winnerFirst);

    std::map<int, Arena> arenas_{};
    std::vector<std::vector<GestureArenaMember*>*> announcing_{};
};

} // namespace kit
