/*
 * Keeps several scroll views at one offset through a Shared record that lists their controllers.
 * Each controller creates LinkedPositions, which report a pixel change to Shared::moved, and that
 * jumps the other positions to the same pixels. The group owns Shared, while controllers and
 * positions refer to it weakly; once the group is gone, they scroll on their own.
 */
#include "kit/scroll/LinkedScrollControllerGroup.h"

#include <algorithm>

namespace kit {

struct LinkedScrollControllerGroup::Shared {
    std::vector<std::weak_ptr<ScrollController>> controllers{};
    bool syncing = false;

    // Drops controllers that no longer exist, then collects the positions of the rest. The
    // pointers are not owning, so fetch them anew for each use.
    std::vector<ScrollPosition*> positions() {
        std::vector<ScrollPosition*> all;
        std::erase_if(controllers, [](const auto& c) { return c.expired(); });
        for (auto& weak : controllers)
            if (auto c = weak.lock())
                for (ScrollPosition* p : c->positions())
                    all.push_back(p);
        return all;
    }

    // One view moved: the others follow, without answering back.
    void moved(ScrollPosition* source) {
        // A follower's jump reports back here through didChangePixels. The flag ends that at once;
        // otherwise each follower would in turn start moving the others.
        if (syncing) return;
        syncing = true;
        for (ScrollPosition* p : positions())
            if (p != source && p->pixels() != source->pixels()) p->jumpTo(source->pixels());
        syncing = false;
    }
};

namespace {

class LinkedPosition : public ScrollPosition {
public:
    LinkedPosition(ScrollPhysicsRef physics, ScrollContext* context, double pixels,
                   std::weak_ptr<LinkedScrollControllerGroup::Shared> group)
        : ScrollPosition(std::move(physics), context, pixels)
        , group_(std::move(group)) {}

protected:
    void didChangePixels() override {
        if (auto g = group_.lock()) g->moved(this);
    }

private:
    std::weak_ptr<LinkedScrollControllerGroup::Shared> group_;
};

class LinkedController : public ScrollController {
public:
    explicit LinkedController(std::weak_ptr<LinkedScrollControllerGroup::Shared> group)
        : group_(std::move(group)) {}

    std::unique_ptr<ScrollPosition> createScrollPosition(ScrollPhysicsRef physics, ScrollContext* context) override {
        // A view attached late starts where the others stand.
        double start = initialScrollOffset();
        // The group's offset replaces the initial one as soon as any view is attached: with the
        // first at 240, the new one starts at 240.
        if (auto g = group_.lock())
            if (auto all = g->positions(); !all.empty()) start = all.front()->pixels();
        return std::make_unique<LinkedPosition>(std::move(physics), context, start, group_);
    }

private:
    std::weak_ptr<LinkedScrollControllerGroup::Shared> group_;
};

} // namespace

LinkedScrollControllerGroup::LinkedScrollControllerGroup()
    : shared_(std::make_shared<Shared>()) {}

LinkedScrollControllerGroup::~LinkedScrollControllerGroup() = default;

std::shared_ptr<ScrollController> LinkedScrollControllerGroup::addAndGet() {
    auto c = std::make_shared<LinkedController>(shared_);
    // Held weakly, so the caller must keep the returned controller alive for it to stay in the
    // group.
    shared_->controllers.push_back(c);
    return c;
}

double LinkedScrollControllerGroup::offset() const {
    auto all = shared_->positions();
    return all.empty() ? 0 : all.front()->pixels();
}

void LinkedScrollControllerGroup::jumpTo(double value) {
    for (ScrollPosition* p : shared_->positions())
        p->jumpTo(value);
}

void LinkedScrollControllerGroup::animateTo(double to, Duration duration, CurveRef curve) {
    // One view animates; the others follow it frame by frame.
    auto all = shared_->positions();
    // Without an attached view the request is dropped, not kept for later.
    if (!all.empty()) all.front()->animateTo(to, duration, std::move(curve));
}

} // namespace kit
