/*
 * Keeps a row of tabs, its indicator and a set of pages in step through one TabController, and
 * draws a bottom navigation bar that is independent of it. The controller holds a whole index,
 * which changes at once, and an animated value, which travels between tabs. Bar and view find it
 * through TabFollower, either as given or from the enclosing DefaultTabController, and listen to
 * both. A tap animates the controller and the view sends its pages after it; a swipe goes the
 * other way, from scroll notifications into the controller. The index-changing flag keeps the two
 * directions from feeding each other.
 */
#include "kit/material/Tabs.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"
#include "kit/scroll/PageView.h"
#include "kit/scroll/ScrollNotification.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

#include <cmath>

namespace kit {

// ---- controller ----

TabController::TabController(Scheduler& scheduler, int length, int initialIndex)
    : animation_(AnimationController::create(scheduler,
                                             {.lowerBound = 0,
                                              .upperBound = double(std::max(0, length - 1)),
                                              .value = double(std::clamp(initialIndex, 0, std::max(0, length - 1)))}))
    , length_(length)
    , index_(std::clamp(initialIndex, 0, std::max(0, length - 1)))
    , previousIndex_(index_) {
    // Statuses other than forward and reverse mean the animation has come to rest, which ends a
    // change begun by animateTo(). The changing_ test keeps plain value changes from setOffset()
    // or setIndex() from sending a notification here.
    listener_ = animation_->addStatusListener([this](AnimationStatus s) {
        if (s != AnimationStatus::forward && s != AnimationStatus::reverse && changing_) {
            changing_ = false;
            notifyListeners();
        }
    });
}

TabController::~TabController() {
    dispose();
}

// The destructor calls this too, so after an explicit dispose the animation is disposed a second
// time and has to tolerate that.
void TabController::dispose() {
    animation_->dispose();
}

// Going from tab 0 to tab 2 sets the index to 2 at once, while the value runs from 0 to 2 and
// offset() from -2 to 0. Indices out of range are ignored, which covers every index when the
// length is 0.
void TabController::animateTo(int index, std::chrono::milliseconds duration) {
    if (index < 0 || index >= length_) return;
    // Asking for the current tab does nothing at rest, but still runs when the value is off it: at
    // index 1 with value 1.3 the indicator slides back to 1.
    if (index == index_ && animation_->value() == index) return;
    previousIndex_ = index_;
    index_ = index;
    // Set before the animation starts and before listeners are told, since
    // TabBarViewState::changed() moves its pages only while this flag is up.
    changing_ = true;
    animation_->animateTo(index, duration, Curves::ease);
    notifyListeners();
}

// Jumps without animation. The flag is cleared before the value is set, so a status reported by
// setValue() cannot add a second notification through the status listener.
void TabController::setIndex(int index) {
    if (index < 0 || index >= length_) return;
    previousIndex_ = index_;
    index_ = index;
    changing_ = false;
    animation_->setValue(index);
    notifyListeners();
}

double TabController::value() const {
    return animation_->value();
}

double TabController::offset() const {
    return animation_->value() - index_;
}

// Moves the value up to one tab away from the index and leaves the index alone: index 1 with
// offset 0.25 gives value 1.25. Index listeners are not told; those on the animation follow the
// movement.
void TabController::setOffset(double offset) {
    animation_->setValue(index_ + std::clamp(offset, -1.0, 1.0));
}

// ---- default controller ----

namespace {

class TabScope : public InheritedWidget {
public:
    struct Props {
        std::shared_ptr<TabController> controller{};
        WidgetRef child{};
    };
    explicit TabScope(Props p)
        : props(std::move(p)) {}
    const Props props{};
    const WidgetRef& childWidget() const override { return props.child; }
    // Dependents are told when the controller object is replaced, not when its index changes; for
    // that they listen to the controller itself.
    bool updateShouldNotify(const InheritedWidget& old) const override {
        return static_cast<const TabScope&>(old).props.controller != props.controller;
    }
};

// Owns the default controller and hands it down through TabScope. A change in the number of tabs
// replaces the controller, because its animation bounds are set at construction.
class DefaultTabControllerState : public StateOf<DefaultTabController> {
public:
    void initState() override { make(widget().props.initialIndex); }
    // A new initialIndex alone has no effect after the start. When the length changes, the current
    // index is kept as far as it fits: index 4 with 3 tabs left becomes 2, and with no tabs it
    // becomes 0.
    void didUpdateWidget(const StatefulWidget&) override {
        if (widget().props.length != controller_->length())
            make(std::min(controller_->index(), std::max(0, widget().props.length - 1)));
    }
    void dispose() override { controller_->dispose(); }
    WidgetRef build(BuildContext&) override {
        // The qualification is needed because the member make() hides the widget factory of the
        // same name.
        return kit::make<TabScope>({.controller = controller_, .child = widget().props.child});
    }

private:
    void make(int index) {
        // Followers still hold the old controller by shared pointer, so the object outlives this
        // step and they can take their listeners off it when the new scope reaches them.
        if (controller_) controller_->dispose();
        controller_ = TabController::create(*context().scheduler(), widget().props.length, index);
    }
    std::shared_ptr<TabController> controller_{};
};

} // namespace

std::unique_ptr<State> DefaultTabController::createState() const {
    return std::make_unique<DefaultTabControllerState>();
}

// Looking the scope up also registers a dependency, so the caller's didChangeDependencies() runs
// when the controller is replaced. Gives null when there is no scope above.
std::shared_ptr<TabController> DefaultTabController::maybeOf(BuildContext& context) {
    const auto* scope = context.dependOnInheritedWidgetOfExactType<TabScope>();
    return scope ? scope->props.controller : nullptr;
}

// ---- tab ----

Size Tab::preferredSize() const {
    if (props.height) return {kInfinity, *props.height};
    // The taller size is for an icon above a label; an icon alone, a label alone or an empty tab
    // gets 46.
    return {kInfinity, (props.icon && (props.text || props.child)) ? 72.0 : 46.0};
}

WidgetRef Tab::build(BuildContext&) const {
    // A child takes precedence over text when both are given.
    WidgetRef label = props.child ? props.child
                      : props.text
                          ? make<Text>({.data = *props.text, .softWrap = false, .overflow = TextOverflow::fade})
                          : WidgetRef{};
    WidgetRef content{};
    if (props.icon && label)
        content =
            make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                          .children = {make<Padding>({.padding = props.iconMargin, .child = props.icon}), label}});
    else
        content = props.icon ? props.icon : label;
    // The width factor of 1 makes the tab as wide as its content where the constraints leave it
    // free, as in a scrollable row; in a row of equal shares the tight width wins.
    return make<SizedBox>(
        {.height = preferredSize().height,
         .child = make<Center>({.widthFactor = 1.0, .child = content ? content : SizedBox::shrink()})});
}

// ---- tab bar ----

namespace {

// Lays the tabs in a row (equal shares, or each at its own width when scrollable) and paints the indicator
// under the tab the controller's value points at, between two tabs while it moves.
class RenderTabRow : public RenderBoxWithChildren {
public:
    bool scrollable = false;
    double value = 0;
    double weight = 2;
    Color color{};
    EdgeInsets indicatorPadding{};

    // Works in two passes because centring a tab vertically needs the height of the tallest one
    // first. The indicator's weight is added below the tabs, so it does not cover them.
    void performLayout() override {
        const BoxConstraints& c = constraints();
        const size_t n = children_.size();
        double height = 0, x = 0;
        // Three tabs in a width of 300 get 100 each. With no tabs or an unbounded width the share
        // is 0, and tabs then take their own width even in a row that is not scrollable.
        const double share = n && std::isfinite(c.maxWidth) ? c.maxWidth / double(n) : 0;
        rects_.clear();
        for (RenderBox* child : children_) {
            const bool ownWidth = scrollable || share == 0;
            const double w = ownWidth ? child->getMaxIntrinsicWidth(kInfinity) : share;
            // A tab at its own width is not held to it: a label that grows later lays the row out again.
            child->layout(BoxConstraints{w, ownWidth ? kInfinity : w, 0, c.maxHeight}, true);
            height = std::max(height, child->size().height);
        }
        for (RenderBox* child : children_) {
            child->parentDataAs<BoxParentData>()->offset = {x, (height - child->size().height) / 2};
            // The rectangle spans the full row height even for a shorter tab; the indicator uses
            // its left and right edges.
            rects_.push_back(Rect::fromLTWH(x, 0, child->size().width, height));
            x += child->size().width;
        }
        setSize(c.constrain({x, height + weight}));
    }
    void paint(PaintingContext& context, Offset offset) override {
        defaultPaint(context, offset);
        if (rects_.empty()) return;
        // The value comes from the controller, whose length may differ from the number of tabs
        // here, so it is held to the tabs that exist.
        const double v = std::clamp(value, 0.0, double(rects_.size() - 1));
        // Value 1.25 with tabs 100 wide blends tab 1 and tab 2 by a quarter, giving an indicator
        // from 125 to 225. On the last tab both ends are the same tab, which keeps the index in
        // range.
        const size_t lo = size_t(std::floor(v)), hi = std::min(rects_.size() - 1, lo + 1);
        const Rect r = lerpValue(rects_[lo], rects_[hi], v - double(lo));
        const Rect bar =
            indicatorPadding.deflateRect(Rect::fromLTRB(r.left, size().height - weight, r.right, size().height));
        context.canvas().drawRect(bar.shift(offset), Paint{.color = color});
    }

    // The tab's box in the row, after layout.
    std::optional<Rect> tabRect(int index) const {
        if (index < 0 || index >= int(rects_.size())) return std::nullopt;
        return rects_[size_t(index)];
    }

protected:
    bool hitTestChildren(HitTestResult& result, Offset position) override {
        return defaultHitTestChildren(result, position);
    }

private:
    std::vector<Rect> rects_{};
};

class TabRow : public MultiChildRenderObjectWidget {
public:
    struct Props {
        bool scrollable = false;
        double value = 0;
        double weight = 2;
        Color color{};
        EdgeInsets indicatorPadding{};
        WidgetList children{};
    };
    explicit TabRow(Props p, KeyRef key = {})
        : MultiChildRenderObjectWidget(std::move(key))
        , props(std::move(p)) {}
    const Props props{};
    const WidgetList& childWidgets() const override { return props.children; }
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        auto& row = static_cast<RenderTabRow&>(r);
        row.scrollable = props.scrollable;
        row.value = props.value;
        row.weight = props.weight;
        row.color = props.color;
        row.indicatorPadding = props.indicatorPadding;
        // Layout is requested whichever property changed, since scrollable and weight affect sizes
        // and not just painting.
        row.markNeedsLayout();
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderTabRow>(); }
};

// Follows a controller (the one given or the default one) and, unless told otherwise, rebuilds on its every change.
template <class W> class TabFollower : public StateOf<W> {
public:
    // Two hooks lead to follow() because the controller can change in two ways: the default one is
    // replaced above, or the widget itself is given another.
    void didChangeDependencies() override { follow(); }
    void didUpdateWidget(const StatefulWidget&) override { follow(); }
    void dispose() override { unfollow(); }

protected:
    // A new controller is followed (or none).
    virtual void followed() {}
    // The index changed, or a change of index began or ended.
    virtual void changed() { this->setState(); }
    // The animation between tabs moved.
    virtual void ticked() { this->setState(); }
    std::shared_ptr<TabController> controller_{};

private:
    // Safe to call on each update: an unchanged controller returns early, so listeners are not
    // added twice. The old controller is left before the new one is stored, because the listener
    // ids belong to the old one. The followed() hook runs before listening starts, and also when
    // there is no controller now.
    void follow() {
        auto next = this->widget().props.controller ? this->widget().props.controller
                                                    : DefaultTabController::maybeOf(this->context());
        if (next == controller_) return;
        unfollow();
        controller_ = next;
        followed();
        if (!controller_) return;
        changes_ = controller_->addListener([this] { changed(); });
        ticks_ = controller_->animation()->addListener([this] { ticked(); });
    }
    // Clearing the controller makes a repeated call harmless and marks the stored ids as void.
    void unfollow() {
        if (!controller_) return;
        controller_->removeListener(changes_);
        controller_->animation()->removeListener(ticks_);
        controller_.reset();
    }
    int changes_ = 0;
    int ticks_ = 0;
};

class TabBarState : public TabFollower<TabBar> {
public:
    // The flag is lowered first, so a reveal still queued for the end of the frame finds it down
    // and leaves this state alone.
    void dispose() override {
        *alive_ = false;
        TabFollower<TabBar>::dispose();
    }

    WidgetRef build(BuildContext& context) override {
        const ThemeData& theme = Theme::of(context);
        const auto& p = widget().props;
        const TabBarTheme& tt = theme.tabBarTheme;
        const Color selected =
            p.labelColor.value_or(tt.labelColor.value_or(theme.primaryTextTheme.bodyLarge.effectiveColor()));
        const Color unselected =
            p.unselectedLabelColor.value_or(tt.unselectedLabelColor.value_or(selected.withOpacity(0.7)));
        const TextStyle labelStyle = theme.primaryTextTheme.bodyLarge.merge(tt.labelStyle).merge(p.labelStyle);
        // An unselected style given on the widget is used as it stands, without the theme's styles
        // merged in; the selected style is layered over them.
        const TextStyle unselectedStyle =
            p.unselectedLabelStyle ? *p.unselectedLabelStyle : tt.unselectedLabelStyle.value_or(labelStyle);
        // Without a controller the bar still draws, with the first tab selected.
        const double value = controller_ ? controller_->value() : 0;
        const int index = controller_ ? controller_->index() : 0;
        WidgetList tabs{};
        for (size_t i = 0; i < p.tabs.size(); ++i) {
            // The label colour fades between the two tabs the indicator moves between.
            const double near = std::clamp(1.0 - std::abs(value - double(i)), 0.0, 1.0);
            // At value 0.25 tab 0 is three quarters selected, tab 1 one quarter and the others not
            // at all.
            const Color c = lerpValue(unselected, selected, near);
            // Unlike the colour, the rest of the style switches in one step with the index, so at
            // the start of an animation. The blended colour is merged last and overrides one set
            // in either style.
            const TextStyle s = (int(i) == index ? labelStyle : unselectedStyle).merge(TextStyle{.color = c});
            const int at = int(i);
            tabs.push_back(make<InkWell>({
                .splashColor = p.overlayColor,
                .onTap =
                    [this, at] {
                        if (controller_) controller_->animateTo(at);
                        // Read at the time of the tap, so the current widget's callback is called,
                        // after the controller has taken the new index.
                        if (widget().props.onTap) widget().props.onTap(at);
                    },
                .child = make<Padding>(
                    {.padding = p.labelPadding.value_or(EdgeInsets::symmetric(16, 0)),
                     .child = make<IconTheme>(
                         {.data = {.color = c}, .child = make<DefaultTextStyle>({.style = s, .child = p.tabs[i]})})}),
            }));
        }
        WidgetRef row = std::make_shared<const TabRow>(
            TabRow::Props{.scrollable = p.isScrollable,
                          .value = value,
                          .weight = p.indicatorWeight,
                          .color = p.indicatorColor.value_or(tt.indicatorColor.value_or(theme.indicatorColor)),
                          .indicatorPadding = p.indicatorPadding,
                          .children = std::move(tabs)},
            rowKey_);
        // The padding lies inside the scroll view and scrolls with the tabs, which is why reveal()
        // adds its left part to the tab's position.
        if (p.padding) row = make<Padding>({.padding = *p.padding, .child = row});
        if (!p.isScrollable) return row;
        // The first reveal jumps, because no tab has been shown yet; later ones animate.
        if (shownIndex_ != index) revealAfterFrame(index, shownIndex_ >= 0);
        return make<SingleChildScrollView>({.scrollDirection = Axis::horizontal, .controller = scroll_, .child = row});
    }

private:
    // A scrollable bar brings the selected tab to its middle (as far as its ends allow) once the tab is laid out.
    void revealAfterFrame(int index, bool animate) {
        // Recorded already during build, since the bar rebuilds on each tick of the animation and
        // would otherwise queue another reveal each time.
        shownIndex_ = index;
        Scheduler* scheduler = context().scheduler();
        if (!scheduler) return;
        // The callback holds its own share of the flag and tests it before touching this state,
        // which may be gone by then.
        scheduler->addPostFrameCallback([this, alive = alive_, index, animate](Duration) {
            if (*alive) reveal(index, animate);
        });
        scheduler->scheduleFrame();
    }
    // Does nothing when the row is not mounted, the index has no laid-out tab or the scroll
    // controller has no position yet.
    void reveal(int index, bool animate) {
        BuildContext* rowContext = rowKey_->currentContext();
        auto* row = rowContext ? dynamic_cast<RenderTabRow*>(rowContext->findRenderObject()) : nullptr;
        ScrollPosition* position = scroll_->position();
        const std::optional<Rect> tab = row ? row->tabRect(index) : std::nullopt;
        if (!tab || !position) return;
        const double lead = widget().props.padding ? widget().props.padding->left : 0;
        // A tab from 300 to 400 in a viewport of 320 has its centre at 350, so the target is 350 -
        // 160 = 190; if the row scrolls no further than 150, it is 150.
        const double target = std::clamp(lead + tab->center().dx - position->viewportDimension() / 2,
                                         position->minScrollExtent(), position->maxScrollExtent());
        if (target == position->pixels()) return;
        if (animate)
            position->animateTo(target, std::chrono::milliseconds(300), Curves::ease);
        else
            position->jumpTo(target);
    }

    std::shared_ptr<ScrollController> scroll_ = std::make_shared<ScrollController>();
    std::shared_ptr<const GlobalKey<>> rowKey_ = GlobalKey<>::create();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The tab last brought into view; -1 until the first one.
    int shownIndex_ = -1;
};

} // namespace

// One tab of height 72 raises the whole bar: with an indicator weight of 2 the result is 74. Tabs
// without a preferred size do not count, and 46 is the minimum.
Size TabBar::preferredSize() const {
    double h = 46;
    for (const WidgetRef& t : props.tabs)
        if (auto s = preferredSizeOf(t)) h = std::max(h, s->height);
    return {kInfinity, h + props.indicatorWeight};
}

std::unique_ptr<State> TabBar::createState() const {
    return std::make_unique<TabBarState>();
}

// ---- tab view ----

namespace {

// Pages of a tab view turn on a deliberate flick only; a slow drag short of half a page springs back.
class TabViewPhysics : public ClampingScrollPhysics {
public:
    using ClampingScrollPhysics::ClampingScrollPhysics;
    double minFlingVelocity() const override { return 365; }

protected:
    // Returns this same type, so the fling threshold survives when the physics are combined with a
    // parent.
    ScrollPhysicsRef withParent(ScrollPhysicsRef parent) const override {
        return std::make_shared<const TabViewPhysics>(std::move(parent));
    }
};

// The pages are a PageView kept in step with the controller both ways: a swipe moves the controller (and so the
// tab indicator) and settles its index; a new index chosen elsewhere animates the pages.
class TabBarViewState : public TabFollower<TabBarView> {
public:
    WidgetRef build(BuildContext&) override {
        static const ScrollPhysicsRef tabPhysics = std::make_shared<const TabViewPhysics>();
        const ScrollPhysicsRef& own = widget().props.physics;
        // Created at the first build, when the controller is known, so the view opens on its
        // index. It is kept from then on, and later controllers reach it through followed().
        if (!pages_) pages_ = std::make_shared<PageController>(controller_ ? controller_->index() : 0);
        return make<NotificationListener<ScrollNotification>>({
            .onNotification = [this](const ScrollNotification& n) { return scrolled(n); },
            .child = make<PageView>({.controller = pages_,
                                     .physics = own ? own->applyTo(tabPhysics) : tabPhysics,
                                     .children = widget().props.children}),
        });
    }

protected:
    // Before the first build there are no pages to move; after that, a replaced controller makes
    // them jump to its index without animation.
    void followed() override {
        if (pages_ && controller_) pages_->jumpToPage(controller_->index());
    }
    // Calls to setIndex() from scrolled() also arrive here, but with the changing flag down, so
    // they do not start a page animation against the finger.
    void changed() override {
        // A swipe has moved the pages already; a tab chosen elsewhere moves them now, alongside the indicator.
        if (!controller_ || !pages_ || !controller_->indexIsChanging()) return;
        pages_->animateToPage(controller_->index(), kTabAnimation, Curves::ease);
    }
    // Overrides the default rebuild: the pages move through their own controller and need none for
    // the indicator's ticks.
    void ticked() override {}

private:
    static constexpr std::chrono::milliseconds kTabAnimation{300};

    // Depth 0 restricts this to the view's own pages, so a list scrolling inside a page does not
    // move the tabs. Returning false lets the notification travel on to listeners above.
    bool scrolled(const ScrollNotification& n) {
        // The controller runs its own animation while the index changes; the pages follow it then.
        if (n.depth != 0 || !controller_ || !pages_ || controller_->indexIsChanging()) return false;
        const double page = pages_->page();
        if (dynamic_cast<const ScrollUpdateNotification*>(&n)) {
            // Keeps the offset within the one tab that setOffset() allows. Swiping on from index 0
            // to page 1.2 first moves the index to 1 and then sets an offset of 0.2.
            if (std::abs(page - controller_->index()) > 1) controller_->setIndex(int(std::round(page)));
            controller_->setOffset(page - controller_->index());
        } else if (dynamic_cast<const ScrollEndNotification*>(&n)) {
            // A swipe ending at page 1.6 settles on tab 2. One that springs back to the current
            // tab leaves the index alone and just zeroes the offset, which puts the indicator back
            // exactly on its tab.
            const int settled = std::clamp(int(std::round(page)), 0, std::max(0, controller_->length() - 1));
            if (settled != controller_->index())
                controller_->setIndex(settled);
            else
                controller_->setOffset(0);
        }
        return false;
    }

    std::shared_ptr<PageController> pages_{};
};

} // namespace

std::unique_ptr<State> TabBarView::createState() const {
    return std::make_unique<TabBarViewState>();
}

// ---- bottom navigation bar ----

BottomNavigationBarType BottomNavigationBar::effectiveType() const {
    // Unless a type is given, three items make a fixed bar and four a shifting one.
    return props.type.value_or(props.items.size() < 4 ? BottomNavigationBarType::fixed
                                                      : BottomNavigationBarType::shifting);
}

WidgetRef BottomNavigationBar::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    const BottomNavigationBarThemeData& bt = theme.bottomNavigationBarTheme;
    const bool shifting = effectiveType() == BottomNavigationBarType::shifting;
    // The first colour set wins, in the order item colour, fixed colour, theme, then a default
    // that depends on the type.
    const Color selected = props.selectedItemColor.value_or(
        props.fixedColor.value_or(bt.selectedItemColor.value_or(shifting ? Colors::white : theme.primaryColor)));
    const Color unselected = props.unselectedItemColor.value_or(
        bt.unselectedItemColor.value_or(shifting ? Color(0xB3FFFFFF) : Color(0x8A000000)));
    const bool showSelected = props.showSelectedLabels.value_or(true);
    // A shifting bar hides the labels of unselected items unless told otherwise.
    const bool showUnselected = props.showUnselectedLabels.value_or(!shifting);
    // An index out of range selects the nearest item. An empty bar gives 0, so the item lookup
    // below has to test for emptiness first.
    const int current = std::clamp(props.currentIndex, 0, std::max(0, int(props.items.size()) - 1));
    std::optional<Color> bg = props.backgroundColor ? props.backgroundColor : bt.backgroundColor;
    // In a shifting bar the selected item's own background overrides that of the bar and the
    // theme.
    if (shifting && !props.items.empty() && props.items[size_t(current)].backgroundColor)
        bg = props.items[size_t(current)].backgroundColor;
    if (!bg) bg = shifting ? theme.primaryColor : theme.canvasColor;

    WidgetList cells{};
    for (size_t i = 0; i < props.items.size(); ++i) {
        const BottomNavigationBarItem& item = props.items[i];
        const bool on = int(i) == current;
        const Color c = on ? selected : unselected;
        // The label style is merged over this one, so a colour or size set there replaces the
        // item's.
        const TextStyle style =
            TextStyle{.color = c, .fontSize = on ? props.selectedFontSize : props.unselectedFontSize}.merge(
                on ? props.selectedLabelStyle : props.unselectedLabelStyle);
        WidgetList column{make<IconTheme>({.data = {.size = props.iconSize, .color = c},
                                           .child = (on && item.activeIcon) ? item.activeIcon
                                                    : item.icon             ? item.icon
                                                                            : SizedBox::shrink()})};
        if (item.label && (on ? showSelected : showUnselected))
            column.push_back(make<Text>({.data = *item.label, .style = style, .maxLines = 1}));
        // The tap handler copies the callback and the position, and so does not refer back to this
        // widget or to the loop variable.
        const int at = int(i);
        // In a shifting bar the selected cell is half as wide again as the others: four items in a
        // width of 360 make 9 parts, 120 for the selected one and 80 for each other.
        cells.push_back(make<Expanded>({
            .flex = shifting && on ? 3 : 2,
            .child = make<InkResponse>({
                .containedInkWell = true,
                .highlightShape = BoxShapeHighlight::rectangle,
                .onTap =
                    props.onTap ? std::function<void()>([f = props.onTap, at] { f(at); }) : std::function<void()>{},
                .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center, .children = std::move(column)}),
            }),
        }));
    }
    // The system inset is added below the fixed height, so the cells keep their size and the bar's
    // colour fills the inset.
    const double bottomPadding = MediaQuery::of(context).padding.bottom;
    return make<Material>({
        .elevation = props.elevation.value_or(bt.elevation.value_or(8)),
        .color = bg,
        .child = make<Padding>(
            {.padding = EdgeInsets::only(0, 0, 0, bottomPadding),
             .child = make<SizedBox>({.height = kHeight, .child = make<Row>({.children = std::move(cells)})})}),
    });
}

} // namespace kit
