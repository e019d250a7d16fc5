#pragma once

#include "kit/scroll/ScrollPhysics.h"
#include "kit/widgets/Framework.h"

namespace kit {

// Something that bubbles up the element tree from a context until a listener takes it.
class Notification {
public:
    virtual ~Notification() = default;
    void dispatch(BuildContext& context) const;

protected:
    // Sees each ancestor on the way up (before the listeners at it).
    virtual void visitAncestor(Element& element) const { (void)element; }
};

class NotificationListenerBase : public StatelessWidget {
public:
    using StatelessWidget::StatelessWidget;
    // True stops the notification here.
    virtual bool handle(const Notification& notification) const = 0;
};

// Calls `onNotification` with every notification of type T that bubbles through; returning true stops it.
template <class T> class NotificationListener : public NotificationListenerBase {
public:
    struct Props {
        KeyRef key{};
        std::function<bool(const T&)> onNotification{};
        WidgetRef child{};
    };
    explicit NotificationListener(Props p)
        : NotificationListenerBase(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext&) const override { return props.child; }
    bool handle(const Notification& n) const override {
        auto* t = dynamic_cast<const T*>(&n);
        return t && props.onNotification && props.onNotification(*t);
    }
};

// What a scroll view reports as it moves; `depth` counts the scroll views passed on the way up (0: the nearest).
class ScrollNotification : public Notification {
public:
    explicit ScrollNotification(ScrollMetrics m)
        : metrics(m) {}
    ScrollMetrics metrics{};
    mutable int depth = 0;

protected:
    void visitAncestor(Element& element) const override;
};

class ScrollStartNotification : public ScrollNotification {
public:
    using ScrollNotification::ScrollNotification;
    bool byUser = false;
};

class ScrollUpdateNotification : public ScrollNotification {
public:
    using ScrollNotification::ScrollNotification;
    double scrollDelta = 0;
    bool byUser = false;
};

// A move the edge refused: `overscroll` is the part not taken.
class OverscrollNotification : public ScrollNotification {
public:
    using ScrollNotification::ScrollNotification;
    double overscroll = 0;
    double velocity = 0;
};

class ScrollEndNotification : public ScrollNotification {
public:
    using ScrollNotification::ScrollNotification;
    double velocity = 0;
};

// The user changed the direction of scrolling (or stopped).
class UserScrollNotification : public ScrollNotification {
public:
    using ScrollNotification::ScrollNotification;
    ScrollDirection direction = ScrollDirection::idle;
};

} // namespace kit
