#pragma once

#include "kit/animation/Curves.h"
#include "kit/foundation/Listenable.h"
#include "kit/rendering/Events.h"
#include "kit/scroll/ScrollNotification.h"

namespace kit {

class Scheduler;
class Simulation;
class Ticker;

// What a scroll position needs of the scroll view that owns it.
class ScrollContext {
public:
    virtual ~ScrollContext() = default;
    virtual Scheduler* scrollScheduler() const = 0;
    virtual AxisDirection axisDirection() const = 0;
    virtual void notifyScroll(const ScrollNotification& notification) = 0;
};

// One scroll view's offset, extents and motion. Drags, flings, animations and jumps each run as the current
// activity; a new one replaces the old.
class ScrollPosition : public ChangeNotifier {
public:
    ScrollPosition(ScrollPhysicsRef physics, ScrollContext* context, double initialPixels);
    ~ScrollPosition() override;
    ScrollPosition(const ScrollPosition&) = delete;
    ScrollPosition& operator=(const ScrollPosition&) = delete;

    double pixels() const { return pixels_; }
    double minScrollExtent() const { return min_; }
    double maxScrollExtent() const { return max_; }
    double viewportDimension() const { return viewport_; }
    bool hasContentDimensions() const { return haveDimensions_; }
    virtual ScrollMetrics metrics() const;
    AxisDirection axisDirection() const;
    const ScrollPhysicsRef& physics() const { return physics_; }
    void setPhysics(ScrollPhysicsRef physics) { physics_ = std::move(physics); }
    ScrollContext* context() const { return context_; }
    void setContext(ScrollContext* context) { context_ = context; }

    // Layout: the viewport reports its extent, then the content's; false asks it to lay out again because the
    // offset moved.
    virtual bool applyViewportDimension(double viewport);
    bool applyContentDimensions(double min, double max);
    // Moves the offset without notifying, during layout.
    void correctPixels(double value) { pixels_ = value; }
    void correctBy(double delta) { pixels_ += delta; }

    // Moves to `value` within what the physics allows; returns the overscroll that was refused.
    double setPixels(double value);
    void jumpTo(double value);
    void animateTo(double to, Duration duration, CurveRef curve = {}, std::function<void()> onDone = {});
    // A wheel or trackpad step, kept within the extents.
    void pointerScroll(double delta);

    // A user drag, in offset units (positive moves towards the end of the content).
    void dragStart();
    void dragUpdate(double delta);
    void dragEnd(double velocity);
    void goBallistic(double velocity);
    void goIdle();

    bool isScrolling() const { return activity_ != Activity::idle; }
    bool isDragging() const { return activity_ == Activity::dragging; }
    ScrollDirection userScrollDirection() const { return direction_; }

protected:
    virtual void didChangePixels() {}

private:
    enum class Activity { idle, dragging, ballistic, animating };
    void begin(Activity activity, bool byUser);
    void stopTicker();
    void tick(Duration elapsed);
    void updateDirection(ScrollDirection direction);
    template <class N> N note() const { return N(metrics()); }

    ScrollPhysicsRef physics_{};
    ScrollContext* context_ = nullptr;
    double pixels_ = 0;
    double min_ = 0;
    double max_ = 0;
    double viewport_ = 0;
    bool haveDimensions_ = false;
    bool haveViewport_ = false;
    Activity activity_ = Activity::idle;
    bool byUser_ = false;
    ScrollDirection direction_ = ScrollDirection::idle;
    std::unique_ptr<Ticker> ticker_{};
    std::unique_ptr<Simulation> simulation_{};
    double from_ = 0;
    double to_ = 0;
    Duration duration_{0};
    CurveRef curve_{};
    std::function<void()> onDone_{};
};

} // namespace kit
