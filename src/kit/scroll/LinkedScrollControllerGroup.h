#pragma once

#include "kit/scroll/ScrollController.h"

namespace kit {

// Scroll controllers that move together: when the view of any one scrolls (dragged, flung, animated or jumped),
// every other attached view is moved to the same offset.
class LinkedScrollControllerGroup {
public:
    LinkedScrollControllerGroup();
    ~LinkedScrollControllerGroup();
    LinkedScrollControllerGroup(const LinkedScrollControllerGroup&) = delete;
    LinkedScrollControllerGroup& operator=(const LinkedScrollControllerGroup&) = delete;

    // A new controller of the group, starting at the group's offset.
    std::shared_ptr<ScrollController> addAndGet();
    // The offset of the first attached view, or 0.
    double offset() const;
    void jumpTo(double value);
    void animateTo(double to, Duration duration, CurveRef curve = {});
    void resetScroll() { jumpTo(0); }

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace kit
