/*
 * Builds a row that slides aside to uncover action buttons, driven by one animated position that
 * carries both the side and the share shown. Drags convert that position to pixels and back, a
 * release settles it at a pane or at closed, and layers() turns it into the offsets of the row and
 * the drawer. The state hands itself down through an inherited scope as a Handle, so that the
 * action widgets built inside the drawer can find their row and close it after a tap. It also
 * listens to the surrounding scroll view, a link renewed on build and dropped on deactivation.
 */
#include "kit/slidable/Slidable.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Curves.h"
#include "kit/material/Theme.h"
#include "kit/scroll/ScrollPosition.h"
#include "kit/scroll/Scrollable.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

#include <cmath>

namespace kit {

namespace {

class SlidableScope final : public InheritedWidget {
public:
    struct Props {
        Slidable::Handle* handle = nullptr;
        WidgetRef child{};
    };
    explicit SlidableScope(Props p)
        : props(std::move(p)) {}
    const Props props;
    const WidgetRef& childWidget() const override { return props.child; }
    // The handle is the state object itself, so rebuilds of the same row compare equal and notify
    // nobody.
    bool updateShouldNotify(const InheritedWidget& old) const override {
        return static_cast<const SlidableScope&>(old).props.handle != props.handle;
    }
};

// The row's position runs from -1 (the secondary pane fully shown) through 0 (closed) to 1 (the actions shown).
class SlidableState final : public StateOf<Slidable>, public Slidable::Handle {
public:
    void initState() override {
        position_ =
            AnimationController::create(*context().scheduler(), {.lowerBound = -1, .upperBound = 1, .value = 0});
    }
    // Detaching also nulls the stored pointers, so a later build finds a mismatch in attachScroll
    // and registers again.
    void deactivate() override { detachScroll(); }
    // The flag goes down first: a scroll listener that is still registered holds its own share of
    // it and returns before it touches position_ or this state.
    void dispose() override {
        *alive_ = false;
        position_->dispose();
    }

    void close() override { moveTo(0); }
    // Exact comparison with 1 and -1 works because settling targets and clamped drags land on
    // those very values; a row at 0.99 still reports 0.
    int openSide() const override {
        const double v = position_->value();
        return v >= 1 ? 1 : v <= -1 ? -1 : 0;
    }

    // The listenable builder reruns layers() on each change of position_, so dragging and
    // animating need no rebuild of the whole state. With the row disabled the drag detector is
    // left out, but close() and the scroll listener keep working.
    WidgetRef build(BuildContext& context) override {
        attachScroll(context);
        WidgetRef row = make<ListenableBuilder>(
            {.listenable = position_, .builder = [this](BuildContext&, const WidgetRef&) { return layers(); }});
        if (widget().props.enabled)
            row = axisDragDetector(widget().props.direction,
                                   {.onStart = [this](const DragStartDetails&) { position_->stop(); },
                                    .onUpdate = [this](const DragUpdateDetails& d) { dragBy(d.primaryDelta); },
                                    .onEnd = [this](const DragEndDetails& d) { release(d.primaryVelocity); },
                                    .onCancel = [this] { release(0); }},
                                   std::move(row));
        return make<SlidableScope>({.handle = this, .child = std::move(row)});
    }

private:
    // The row's length along its axis, as last laid out: the panes are shares of it.
    double length() const {
        // There is no size before the first layout. The zero then makes both panes zero long,
        // which dragBy treats like a side without actions.
        const std::optional<Size> size = context().size();
        if (!size) return 0;
        return widget().props.direction == Axis::horizontal ? size->width : size->height;
    }

    // The pixel length of one side's drawer: two actions at a ratio of 0.25 in a row 400 wide give
    // 2 * 0.25 * 400 = 200. A negative ratio counts as 0.
    double pane(int side) const {
        const auto& p = widget().props;
        const auto n = double(side > 0 ? p.actions.size() : p.secondaryActions.size());
        return n * std::max(0.0, p.actionExtentRatio) * length();
    }

    // Works in pixels because the two panes may differ in length. With a pane of 200 and a
    // position of 0.5, a delta of 50 gives 100 + 50 = 150 and so 0.75. A delta of -130 gives -30,
    // which crosses zero and is then measured against the secondary pane.
    void dragBy(double delta) {
        const double v = position_->value();
        double px = (v >= 0 ? v * pane(1) : v * pane(-1)) + delta;
        // A side without actions does not move.
        const double extent = pane(px >= 0 ? 1 : -1);
        // The extent test also prevents a division by zero; the clamp stops the row at the end of
        // its pane.
        position_->setValue(extent > 0 ? std::clamp(px / extent, -1.0, 1.0) : 0);
    }

    // Chooses between fully open and closed on the side the row is already on. A cancelled drag
    // arrives with velocity 0, so there only the share shown decides.
    void release(double velocity) {
        const double v = position_->value();
        if (v == 0) return;
        const int side = v > 0 ? 1 : -1;
        const auto& p = widget().props;
        // Multiplying by side makes the opening direction positive on both sides: at position -0.2
        // a velocity of -3000 becomes 3000, which passes a threshold of 2500 and opens the row,
        // while 3000 becomes -3000 and closes it.
        if (std::abs(v) >= p.showAllActionsThreshold || velocity * side > p.fastThreshold)
            moveTo(side);
        else
            moveTo(0);
    }

    void moveTo(double target) {
        const auto duration = widget().props.movementDuration;
        // A duration of zero or less jumps straight to the target instead of starting an
        // animation.
        if (duration.count() <= 0)
            position_->setValue(target);
        else
            position_->animateTo(target, std::chrono::duration_cast<Duration>(duration), Curves::ease);
    }

    // Rebuilt for each position. The drawer's inner edge meets the shifted row exactly: with a
    // pane of 200 at 0.5 the row moves by 100, and the drawer starts at -100 and ends at 100.
    WidgetRef layers() const {
        const auto& p = widget().props;
        const bool horizontal = p.direction == Axis::horizontal;
        const double v = position_->value();
        const double shift = v >= 0 ? v * pane(1) : v * pane(-1);
        WidgetList children{Transform::translate(horizontal ? Offset{shift, 0} : Offset{0, shift}, p.child)};
        const auto drawer = [&](const WidgetList& actions, int side) {
            const double extent = pane(side);
            // The drawer comes in with the row: it starts a whole pane outside and ends flush with the edge.
            const double edge = -extent + std::abs(v) * extent;
            // Equal Expanded cells divide the pane evenly, so each action gets its ratio of the
            // row's length.
            WidgetList cells;
            for (const auto& action : actions)
                cells.push_back(make<Expanded>({.child = action}));
            WidgetRef strip = horizontal ? WidgetRef(make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                                                .children = std::move(cells)}))
                                         : WidgetRef(make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                                                   .children = std::move(cells)}));
            PositionedProps at{.child = std::move(strip)};
            if (horizontal) {
                // Pinning both cross-axis edges gives the strip the row's full height, which the
                // stretched cells then fill; the column case does the same with the width.
                at.top = 0.0;
                at.bottom = 0.0;
                at.width = extent;
                (side > 0 ? at.left : at.right) = edge;
            } else {
                at.left = 0.0;
                at.right = 0.0;
                at.height = extent;
                (side > 0 ? at.top : at.bottom) = edge;
            }
            children.push_back(make<Positioned>(std::move(at)));
        };
        // At 0 neither drawer is built, so a closed row holds no action widgets.
        if (v > 0 && !p.actions.empty()) drawer(p.actions, 1);
        if (v < 0 && !p.secondaryActions.empty()) drawer(p.secondaryActions, -1);
        // The hard clip hides the part of the drawer still outside the row, and the part of the
        // row pushed past the opposite edge.
        return make<Stack>({.clipBehavior = Clip::hardEdge, .children = std::move(children)});
    }

    // An open row closes as soon as the scroll view around it moves.
    void attachScroll(BuildContext& context) {
        // Runs on every build, since the enclosing scroll view, its position or closeOnScroll may
        // have changed. An unchanged pair returns early, which keeps the listener from being added
        // twice.
        ScrollableState* scrollable = widget().props.closeOnScroll ? Scrollable::maybeOf(context) : nullptr;
        ScrollPosition* position = scrollable ? &scrollable->position() : nullptr;
        if (scrollable == scrollable_ && position == scrollPosition_) return;
        detachScroll();
        if (!scrollable) return;
        scrollable_ = scrollable;
        scrollPosition_ = position;
        // The listener captures the flag by value, so it can check it even after this state is
        // gone. A closed row ignores scrolling.
        scrollListener_ = position->addListener([this, alive = alive_] {
            if (*alive && position_->value() != 0) close();
        });
    }
    void detachScroll() {
        // A position the scroll view has replaced went with its listeners.
        if (scrollable_ && &scrollable_->position() == scrollPosition_)
            scrollPosition_->removeListener(scrollListener_);
        scrollable_ = nullptr;
        scrollPosition_ = nullptr;
    }

    std::shared_ptr<AnimationController> position_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Set and cleared together with scrollPosition_; scrollListener_ has meaning only while they
    // are set.
    ScrollableState* scrollable_ = nullptr;
    ScrollPosition* scrollPosition_ = nullptr;
    int scrollListener_ = 0;
};

// Shared by both action widgets. The row is looked up at build time and is null outside a
// Slidable, where a tap only runs onTap. The opaque hit test makes the whole cell respond,
// including parts where nothing is drawn.
WidgetRef tappable(BuildContext& context, const std::function<void()>& onTap, bool closeOnTap, WidgetRef child) {
    Slidable::Handle* row = Slidable::of(context);
    return make<GestureDetector>({.behavior = HitTestBehavior::opaque,
                                  .onTap =
                                      [onTap, closeOnTap, row] {
                                          // The action's own callback runs before the row starts
                                          // to close.
                                          if (onTap) onTap();
                                          if (closeOnTap && row) row->close();
                                      },
                                  .child = std::move(child)});
}

} // namespace

std::unique_ptr<State> Slidable::createState() const {
    return std::make_unique<SlidableState>();
}

Slidable::Handle* Slidable::of(BuildContext& context) {
    const auto* scope = context.getInheritedWidgetOfExactType<SlidableScope>();
    return scope ? scope->props.handle : nullptr;
}

WidgetRef SlideAction::build(BuildContext& context) const {
    // Without a colour the background has zero alpha, so whatever lies behind the drawer shows
    // through.
    return tappable(context, props.onTap, props.closeOnTap,
                    make<Container>({.color = props.color.value_or(Color(0x00000000)),
                                     .child = make<Center>({.child = props.child})}));
}

WidgetRef IconSlideAction::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    // An explicit foreground wins; otherwise it contrasts with the background, so the default
    // white background gets black content.
    const Color fg = props.foregroundColor.value_or(
        ThemeData::estimateBrightnessForColor(props.color) == Brightness::light ? Color(0xFF000000)
                                                                                : Color(0xFFFFFFFF));
    // Parts that are not given are skipped. The rest are Flexible, so they shrink to share a low
    // row instead of overflowing it.
    WidgetList items;
    if (props.icon) items.push_back(make<Flexible>({.child = make<Icon>({.icon = props.icon, .color = fg})}));
    if (props.iconWidget) items.push_back(make<Flexible>({.child = props.iconWidget}));
    if (props.caption) {
        // The style is copied so that only the colour differs from the theme's small text.
        TextStyle style = theme.primaryTextTheme.bodySmall;
        style.color = fg;
        items.push_back(make<Flexible>(
            {.child = make<Text>({.data = *props.caption, .style = style, .overflow = TextOverflow::ellipsis})}));
    }
    return tappable(
        context, props.onTap, props.closeOnTap,
        make<Container>({.color = props.color,
                         .child = make<Center>({.child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                                                       .mainAxisSize = MainAxisSize::min,
                                                                       .children = std::move(items)})})}));
}

} // namespace kit
