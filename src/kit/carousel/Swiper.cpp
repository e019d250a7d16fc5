/*
 * Shows a carousel either as a sliding page view or as a pile of cards, with one current item
 * index for both. Swipes, arrows and a periodic timer move it; page reports and finished throws
 * meet in pageChanged(), which updates the index, redraws and tells the owner. A looping carousel
 * gives the page view a long run of virtual pages and starts in the middle, so page numbers and
 * item indexes must be converted into each other. The timer is stopped by a hold or by focus
 * inside, and started again through one method that first checks whether it should run.
 */
#include "kit/carousel/Swiper.h"

#include "base/Clock.h"
#include "kit/animation/AnimationController.h"
#include "kit/animation/Curves.h"
#include "kit/material/Theme.h"
#include "kit/scroll/PageView.h"
#include "kit/scroll/Scrollable.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"

#include <cmath>

namespace kit {

namespace {

// A looping carousel pages through this many rounds of its items, starting in the middle.
constexpr int kSwiperLoopRounds = 1000;

class SwiperState final : public StateOf<Swiper> {
public:
    void initState() override {
        // The index is settled before the controller is made, because the controller's first page
        // is worked out from it.
        current_ = clampIndex(widget().props.index.value_or(0));
        makeController();
        // One value drives the card layouts: 0 is the top card at rest, -1 and 1 are the card
        // moved by its full length one way or the other.
        cards_ = AnimationController::create(*context().scheduler(), {.lowerBound = -1, .upperBound = 1, .value = 0});
        startTimer();
    }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        const SwiperProps& was = static_cast<const Swiper&>(oldWidget).props;
        const SwiperProps& now = widget().props;
        // These settings change the page numbering or the page size, which the controller is built
        // with, so a new one is made around the current index. The index is clamped first, in case
        // its item is gone.
        if (was.itemCount != now.itemCount || was.loop != now.loop || was.viewportFraction != now.viewportFraction) {
            current_ = clampIndex(current_);
            makeController();
        }
        if (now.index && now.index != was.index) {
            // Set before the jump, so that a page report caused by the jump finds the index
            // unchanged and onIndexChanged stays silent.
            current_ = clampIndex(*now.index);
            controller_->jumpToPage(virtualPage(current_));
        }
        if (was.autoplay != now.autoplay || was.autoplayDelay != now.autoplayDelay) startTimer();
    }
    void dispose() override {
        // The timer goes first, so that no later tick can reach the card controller after its
        // disposal.
        timer_.cancel();
        cards_->dispose();
    }

    int current() const { return current_; }

    WidgetRef build(BuildContext& context) override {
        const SwiperProps& p = widget().props;
        const ThemeData& theme = Theme::of(context);
        WidgetRef pages =
            p.layout != SwiperLayout::DEFAULT
                ? cardPile()
                : make<PageView>({.scrollDirection = p.scrollDirection,
                                  .controller = controller_,
                                  .onPageChanged = [this](int page) { pageChanged(page); },
                                  .itemCount = looping() ? count() * kSwiperLoopRounds : count(),
                                  .itemBuilder = [this](BuildContext& c, int page) { return pageAt(c, page); }});
        // The card layouts are left out because their drag handlers stop and restart the timer
        // themselves. The listener is translucent so that it watches the pointer without keeping
        // it from what lies behind.
        if (p.autoplay && p.autoplayDisableOnInteraction && p.layout == SwiperLayout::DEFAULT)
            pages = make<Listener>({.behavior = HitTestBehavior::translucent,
                                    .onPointerDown = [this](const PointerEvent&) { timer_.cancel(); },
                                    .onPointerUp = [this](const PointerEvent&) { startTimer(); },
                                    .onPointerCancel = [this](const PointerEvent&) { startTimer(); },
                                    .child = std::move(pages)});

        // One stop for Tab that stays where the carousel is, with Enter on the page shown: a stop per page would
        // ride a sliding page off the window, or be left on one that slid away.
        if (p.onTap)
            pages = make<TapFocus>({.onActivate =
                                        [this] {
                                            // The callback and the index are read at the moment of
                                            // activation, so a change since the last build counts.
                                            if (const auto& tap = widget().props.onTap) tap(current_);
                                        },
                                    .child = std::move(pages)});

        // Order matters in this list: the pages come first, and the arrows and dots added later
        // are painted over them.
        WidgetList layers{Positioned::fill(std::move(pages))};
        if (p.showArrows) appendArrows(layers, theme);
        WidgetRef dots = p.showPagination ? pagination(theme) : WidgetRef{};
        WidgetRef body;
        if (dots && p.outer) {
            WidgetRef area = make<Stack>({.children = std::move(layers)});
            // The container's height is the page area's, with the dots below it; without one the area takes what
            // the dots leave (a column hands its other children an unbounded height, where pages cannot lie).
            const bool ownHeight = p.containerHeight.has_value();
            area = ownHeight ? make<SizedBox>({.height = p.containerHeight, .child = std::move(area)})
                             : make<Expanded>({.child = std::move(area)});
            body =
                make<Column>({.mainAxisSize = ownHeight ? MainAxisSize::min : MainAxisSize::max,
                              .children = {std::move(area),
                                           make<Padding>({.padding = EdgeInsets::all(10), .child = std::move(dots)})}});
            // The width is put around the whole column, so the dots are centred under the pages
            // and not across the wider parent.
            if (p.containerWidth) body = make<SizedBox>({.width = p.containerWidth, .child = std::move(body)});
        } else {
            if (dots) {
                // Pinned to both ends of the paging axis, the dots are centred along it: at the
                // bottom for a horizontal carousel, at the right for a vertical one.
                if (p.scrollDirection == Axis::horizontal)
                    layers.push_back(make<Positioned>({.left = 0.0, .right = 0.0, .bottom = 10.0, .child = dots}));
                else
                    layers.push_back(make<Positioned>({.top = 0.0, .right = 10.0, .bottom = 0.0, .child = dots}));
            }
            body = make<Stack>({.children = std::move(layers)});
            if (p.containerHeight || p.containerWidth)
                body =
                    make<SizedBox>({.width = p.containerWidth, .height = p.containerHeight, .child = std::move(body)});
        }
        // It holds still while the focus is in it, so that what Enter opens is what the user saw.
        return make<Focus>({.focusNode = within_,
                            .onFocusChange =
                                [this](bool has) {
                                    // Once unmounted, the state must leave the timer as dispose()
                                    // left it.
                                    if (!mounted()) return;
                                    if (has)
                                        timer_.cancel();
                                    else
                                        startTimer();
                                },
                            .child = std::move(body)});
    }

private:
    // At least 1 even without items, so that the modulo and the clamp below have a valid range;
    // pageAt() then shows an empty box.
    int count() const { return std::max(1, widget().props.itemCount); }
    // A single item does not loop, since it would be its own neighbour.
    bool looping() const { return widget().props.loop && count() > 1; }
    int clampIndex(int index) const {
        const int n = count();
        // The double modulo also wraps negative numbers: with 5 items, -1 gives (-1 + 5) % 5 = 4.
        // Without looping the index stops at the ends, so 7 gives 4 and -1 gives 0.
        return looping() ? ((index % n) + n) % n : std::clamp(index, 0, n - 1);
    }
    // The offset is a multiple of the item count, so the modulo in realIndex() undoes it. With 5
    // items, item 2 lies on page 5 * 500 + 2 = 2502 of 5000, and 2502 % 5 is 2 again.
    int virtualPage(int index) const { return looping() ? count() * (kSwiperLoopRounds / 2) + index : index; }
    int realIndex(int page) const { return clampIndex(page); }

    void makeController() {
        controller_ = std::make_shared<PageController>(virtualPage(current_), true, widget().props.viewportFraction);
    }

    void startTimer() {
        // A start is also a restart: the old timer goes first, so two never run at once and the
        // full delay begins again.
        timer_.cancel();
        const SwiperProps& p = widget().props;
        // Callers need not check these conditions. A pointer released while the focus is inside,
        // for example, leaves the carousel still.
        if (!p.autoplay || count() < 2 || within_->hasFocus()) return;
        // The delay is kept at 1 ms or more, so a zero or negative setting cannot ask for a timer
        // without a period.
        timer_ = base::currentClock().periodic(std::max(p.autoplayDelay, std::chrono::milliseconds(1)),
                                               [this](const base::TimerHandle&) { step(1); });
    }

    void step(int by) {
        if (widget().props.layout != SwiperLayout::DEFAULT) return throwCard(by);
        // Before the page view is attached there is no position to read or to animate from.
        if (!controller_->hasClients()) return;
        if (!looping() && (current_ + by < 0 || current_ + by >= count())) return;
        // During a slide the position is a fraction, so the step counts from the nearest whole
        // page: 2502.4 and one forward gives 2503, 2502.6 gives 2504. In a loop this stays a
        // virtual page, so going on from the last item slides forward instead of running back.
        const int page = int(std::round(controller_->page())) + by;
        controller_->animateToPage(page, widget().props.duration, Curves::ease);
    }

    void pageChanged(int page) {
        const int real = realIndex(page);
        // Different virtual pages can stand for the same item, and a jump has set the index
        // already; neither is a change to report.
        if (real == current_) return;
        // The state changes before the callback, so an owner that asks for the current index there
        // gets the new one.
        setState([&] { current_ = real; });
        if (widget().props.onIndexChanged) widget().props.onIndexChanged(real);
    }

    // Serves both kinds of layout: the page view passes virtual pages, the card pile item indexes,
    // and realIndex() accepts either.
    WidgetRef pageAt(BuildContext& context, int page) {
        const SwiperProps& p = widget().props;
        const int real = realIndex(page);
        WidgetRef view = p.itemBuilder && p.itemCount > 0 ? p.itemBuilder(context, real) : WidgetRef{};
        if (!view) view = make<SizedBox>({});
        if (p.scale != 1 && p.layout == SwiperLayout::DEFAULT) {
            const double scale = p.scale;
            // The page itself is handed over as the ready child, so a scroll step rebuilds just
            // the transform around it. With a scale of 0.8, a page half a page away gets 1 - 0.2 *
            // 0.5 = 0.9, and one a full page or more away gets 0.8.
            view =
                make<ListenableBuilder>({.listenable = controller_,
                                         .builder =
                                             [this, page, scale](BuildContext&, const WidgetRef& child) {
                                                 // Without an attached view there is no position to
                                                 // measure from: the current page counts as distance
                                                 // 0 and the others as 1.
                                                 const double off = controller_->hasClients()
                                                                        ? std::abs(controller_->page() - page)
                                                                        : double(page != virtualPage(current_));
                                                 return Transform::scale(1 - (1 - scale) * std::min(1.0, off), child);
                                             },
                                         .child = view});
        }
        // A pointer taps the page it lands on; the keyboard's stop is the whole carousel (see build).
        if (p.onTap)
            view = make<GestureDetector>(
                {.behavior = HitTestBehavior::opaque, .onTap = [f = p.onTap, real] { f(real); }, .child = view});
        // In the card layouts this view is placed inside a card of fixed width by cardAt().
        return view;
    }

    // The card layouts: the current card on top of the next ones; a drag moves the top card, and a release far
    // or fast enough throws it off, bringing up the card behind.
    WidgetRef cardPile() {
        const SwiperProps& p = widget().props;
        const bool horizontal = p.scrollDirection == Axis::horizontal;
        return axisDragDetector(
            p.scrollDirection,
            {.onStart = [this](const DragStartDetails&) { cards_->stop(); },
             .onUpdate =
                 [this](const DragUpdateDetails& d) {
                     // The drag is counted in card lengths. On a card 300 wide, 90 pixels move the
                     // value by 0.3, which falls back on a slow release, while 120 pixels give 0.4
                     // and throw the card.
                     const double length = cardLength();
                     if (length > 0) cards_->setValue(cards_->value() + d.primaryDelta / length);
                     if (widget().props.autoplayDisableOnInteraction) timer_.cancel();
                 },
             .onEnd =
                 [this](const DragEndDetails& d) {
                     const double f = cards_->value();
                     // The speed only decides whether the card is thrown; the direction comes from
                     // the side on which it lies.
                     if (std::abs(f) > 1.0 / 3 || std::abs(d.primaryVelocity) > 1000)
                         throwCard(f < 0 ? 1 : -1);
                     else
                         cards_->animateTo(0, widget().props.duration, Curves::ease);
                     startTimer();
                 },
             .onCancel = [this] { cards_->animateTo(0, widget().props.duration, Curves::ease); }},
            make<ListenableBuilder>(
                {.listenable = cards_, .builder = [this, horizontal](BuildContext& context, const WidgetRef&) {
                     return cardLayers(context, horizontal);
                 }}));
    }

    WidgetRef cardLayers(BuildContext& context, bool horizontal) {
        const SwiperProps& p = widget().props;
        // The whole pile is drawn from this fraction and the current index, so the same code
        // serves drags, throws and rest.
        const double f = cards_->value();
        // Behind the top card lie the ones it uncovers when thrown the way it is dragged.
        const int towards = f > 0 ? -1 : 1;
        WidgetList layers;
        // The deepest card is added first, because later children of the stack are painted over
        // earlier ones.
        for (int k = 2; k >= 1; --k) {
            const int at = current_ + towards * k;
            if (!looping() && (at < 0 || at >= count())) continue;
            // In a short loop the pile would reach round to the top card itself: with 2 items, two
            // steps on is the current one again.
            if (looping() && k >= count()) continue;
            // Depth falls as the top card leaves. The next card has depth 1 at rest (scale 0.92,
            // shift 24 or 12) and 0.5 half-way (0.96, shift 12 or 6). At a full throw it is 0,
            // exactly the top card's resting place.
            const double depth = k - std::min(1.0, std::abs(f));
            const double shift = (p.layout == SwiperLayout::STACK ? 24 : 12) * depth;
            WidgetRef card = Transform::scale(1 - 0.08 * depth, cardAt(context, clampIndex(at)));
            layers.push_back(Transform::translate(horizontal ? Offset{shift, 0} : Offset{0, shift}, std::move(card)));
        }
        const double moved = f * cardLength();
        WidgetRef top = cardAt(context, current_);
        if (p.layout == SwiperLayout::TINDER) top = Transform::rotate(f * 0.3, std::move(top));
        layers.push_back(Transform::translate(horizontal ? Offset{moved, 0} : Offset{0, moved}, std::move(top)));
        // Clipping is off, since the top card and the shifted ones behind it reach outside the
        // stack's own bounds.
        return make<Center>(
            {.child = make<Stack>(
                 {.alignment = Alignment::center(), .clipBehavior = Clip::none, .children = std::move(layers)})});
    }

    double cardLength() const {
        const SwiperProps& p = widget().props;
        // This length turns pixels into the pile's fraction in a drag and back again in
        // cardLayers(), so both must use the same one.
        return p.scrollDirection == Axis::horizontal ? p.itemWidth.value_or(300) : p.itemHeight.value_or(300);
    }

    WidgetRef cardAt(BuildContext& context, int index) {
        const SwiperProps& p = widget().props;
        return make<SizedBox>(
            {.width = p.itemWidth.value_or(300), .height = p.itemHeight, .child = pageAt(context, index)});
    }

    void throwCard(int by) {
        // At either end there is no card to bring up, so the top card returns to rest instead.
        if (!looping() && (current_ + by < 0 || current_ + by >= count())) {
            cards_->animateTo(0, widget().props.duration, Curves::ease);
            return;
        }
        // Forward throws towards -1, the side from which cardLayers() uncovers the next card;
        // backward goes to 1.
        cards_->animateTo(by > 0 ? -1 : 1, widget().props.duration, Curves::ease).whenComplete([this, by] {
            const int next = clampIndex(current_ + by);
            // The reset and the index change belong together: the card behind has just arrived at
            // the resting place, so when it becomes the top card at 0 nothing seems to move.
            cards_->setValue(0);
            pageChanged(next);
        });
    }

    WidgetRef pagination(const ThemeData& theme) const {
        WidgetList dots;
        for (int i = 0; i < count(); ++i)
            dots.push_back(make<Container>(
                {.width = 10.0,
                 .height = 10.0,
                 .margin = EdgeInsets::all(3),
                 .decoration =
                     BoxDecoration{.color = i == current_ ? theme.primaryColor : theme.scaffoldBackgroundColor,
                                   .shape = BoxShape::circle}}));
        if (widget().props.scrollDirection == Axis::vertical)
            return make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                 .mainAxisSize = MainAxisSize::min,
                                 .children = std::move(dots)});
        // The row takes the full width so that its centring has room to work in.
        return make<Row>({.mainAxisAlignment = MainAxisAlignment::center,
                          .mainAxisSize = MainAxisSize::max,
                          .children = std::move(dots)});
    }

    void appendArrows(WidgetList& layers, const ThemeData& theme) {
        const bool vertical = widget().props.scrollDirection == Axis::vertical;
        const auto arrow = [&](int by, char32_t glyph) {
            // This only picks the colour. A tap on a greyed arrow still reaches step(), which
            // refuses to move past the ends.
            const bool enabled = looping() || (current_ + by >= 0 && current_ + by < count());
            WidgetRef icon = make<Icon>({.icon = IconData::material(glyph),
                                         .size = 30.0,
                                         .color = enabled ? theme.primaryColor : theme.disabledColor});
            // A quarter turn lets the same two glyphs serve the vertical direction.
            if (vertical) icon = Transform::rotate(M_PI / 2, std::move(icon));
            return make<TapTarget>({.onActivate = [this, by] { step(by); },
                                    .indicatorRadius = BorderRadius::circular(20),
                                    .child = make<Padding>({.padding = EdgeInsets::all(5), .child = icon})});
        };
        // Each arrow is stretched across the carousel's cross direction and centred in it, so it
        // sits at the middle of its edge.
        WidgetRef previous = arrow(-1, 0xE5E0);
        WidgetRef next = arrow(1, 0xE5E1);
        if (vertical) {
            layers.push_back(
                make<Positioned>({.left = 0.0, .top = 0.0, .right = 0.0, .child = make<Center>({.child = previous})}));
            layers.push_back(
                make<Positioned>({.left = 0.0, .right = 0.0, .bottom = 0.0, .child = make<Center>({.child = next})}));
        } else {
            layers.push_back(
                make<Positioned>({.left = 0.0, .top = 0.0, .bottom = 0.0, .child = make<Center>({.child = previous})}));
            layers.push_back(
                make<Positioned>({.top = 0.0, .right = 0.0, .bottom = 0.0, .child = make<Center>({.child = next})}));
        }
    }

    // Only listens: the stops are the pages' area and the arrows inside it.
    std::shared_ptr<FocusNode> within_ = [] {
        auto node = std::make_shared<FocusNode>();
        node->canRequestFocus = false;
        node->skipTraversal = true;
        return node;
    }();
    // Replaced when the page numbering or the page size changes, so callbacks read this field
    // rather than keep a copy.
    std::shared_ptr<PageController> controller_;
    std::shared_ptr<AnimationController> cards_;
    base::ScopedTimer timer_;
    // An item index, not a virtual page.
    int current_ = 0;
};

} // namespace

std::unique_ptr<State> Swiper::createState() const {
    return std::make_unique<SwiperState>();
}

int Swiper::currentIndexOf(const State& state) {
    const auto* s = dynamic_cast<const SwiperState*>(&state);
    // The state of some other widget gives -1, which is no item's index.
    return s ? s->current() : -1;
}

} // namespace kit
