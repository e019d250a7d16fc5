#pragma once

#include "kit/scroll/ScrollPosition.h"

#include <vector>

namespace kit {

// Drives and watches the scroll positions of the scroll views it is given to; listeners hear every move of any
// of them. With `keepScrollOffset` a scroll view built anew over this controller starts where the last one stood.
class ScrollController : public ChangeNotifier {
public:
    explicit ScrollController(double initialScrollOffset = 0, bool keepScrollOffset = true)
        : initialScrollOffset_(initialScrollOffset)
        , keepScrollOffset_(keepScrollOffset) {}
    ~ScrollController() override;
    ScrollController(const ScrollController&) = delete;
    ScrollController& operator=(const ScrollController&) = delete;

    double initialScrollOffset() const { return initialScrollOffset_; }
    bool keepScrollOffset() const { return keepScrollOffset_; }
    bool hasClients() const { return !positions_.empty(); }
    const std::vector<ScrollPosition*>& positions() const { return positions_; }
    // The one attached position (the first where several are).
    ScrollPosition* position() const { return positions_.empty() ? nullptr : positions_.front(); }
    // The offset of the first position, or where a new one would start.
    double offset() const;

    void jumpTo(double value);
    void animateTo(double to, Duration duration, CurveRef curve = {});

    virtual std::unique_ptr<ScrollPosition> createScrollPosition(ScrollPhysicsRef physics, ScrollContext* context);
    void attach(ScrollPosition* position);
    virtual void detach(ScrollPosition* position);

protected:
    // The offset a new position starts at.
    double startOffset() const { return kept_.value_or(initialScrollOffset_); }

private:
    double initialScrollOffset_ = 0;
    bool keepScrollOffset_ = true;
    std::optional<double> kept_{};
    std::vector<ScrollPosition*> positions_{};
    std::vector<int> listenerIds_{};
};

} // namespace kit
