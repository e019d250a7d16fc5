/*
 * Builds the page frame: an app bar, a body, bars and sheets at the bottom, a floating button and
 * two sliding drawers. ScaffoldState::build() puts the parts into slots that FrameLayout measures
 * and places, then stacks the drawers above them. Each drawer's controller is the source of its
 * position, and its listeners rebuild the frame, report opening and closing, and keep a back guard
 * on the route. AppBar lays out its own row through ToolbarLayout and finds the scaffold and
 * navigator above it to choose a leading button.
 */
#include "kit/material/Scaffold.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"
#include "kit/navigation/Localizations.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr double kFabMargin = 16;
constexpr double kDefaultEdgeDragWidth = 20;
constexpr Color kDefaultScrim{0x8A000000};

// AppBar::toolbar() tags its children with these ids and ToolbarLayout looks them up, so both
// sides have to use the same ones.
const QString kToolbarLeading = u"leading"_s, kToolbarMiddle = u"middle"_s, kToolbarActions = u"actions"_s;

// Leading widget at the start and actions at the end, each as tall as the bar; the middle gets the room between
// them, less the spacing on either side, and is centred within the whole bar when it fits there.
struct ToolbarLayout final : MultiChildLayoutDelegate {
    ToolbarLayout(bool centre, double spacing)
        : centreMiddle(centre)
        , middleSpacing(spacing) {}
    bool centreMiddle;
    double middleSpacing;

    bool shouldRelayout(const MultiChildLayoutDelegate& o) const override {
        auto* d = dynamic_cast<const ToolbarLayout*>(&o);
        // Each build makes a new delegate, so the settings are compared by value; a delegate of
        // another type forces a new layout.
        return !d || d->centreMiddle != centreMiddle || d->middleSpacing != middleSpacing;
    }

    void performLayout(Size size) const override {
        const BoxConstraints fullHeight{0, size.width, size.height, size.height};
        double leadingWidth = 0, actionsWidth = 0;
        if (hasChild(kToolbarLeading)) {
            leadingWidth = layoutChild(kToolbarLeading, fullHeight).width;
            positionChild(kToolbarLeading, {0, 0});
        }
        if (hasChild(kToolbarActions)) {
            actionsWidth = layoutChild(kToolbarActions, fullHeight).width;
            positionChild(kToolbarActions, {size.width - actionsWidth, 0});
        }
        if (!hasChild(kToolbarMiddle)) return;
        const double start = leadingWidth + middleSpacing;
        // When leading and actions use up the bar, the end would fall before the start; the limit
        // turns that into a width of 0 instead of a negative one.
        const double end = std::max(start, size.width - actionsWidth - middleSpacing);
        const Size middle = layoutChild(kToolbarMiddle, BoxConstraints{0, end - start, 0, size.height});
        double x = start;
        // In a bar 360 wide with a leading part of 56, actions of 96 and spacing 16, the middle
        // may lie between 72 and 248. A title 100 wide is centred at x = 130. One 170 wide would
        // start at 95 and run into the actions, so it moves left to 78.
        if (centreMiddle) x = std::max(start, std::min((size.width - middle.width) / 2, end - middle.width));
        positionChild(kToolbarMiddle, {x, (size.height - middle.height) / 2});
    }
};

// The back button asks the page first (its back guards may keep it).
QCoro::Task<void> goBack(NavigatorState* nav) {
    // The navigator is a parameter and therefore lives in the coroutine's own frame; it stays
    // readable after the button's lambda has returned.
    co_await nav->maybePop();
}

} // namespace

std::optional<Size> preferredSizeOf(const WidgetRef& w) {
    // A null widget gives no size either, as the cast of a null pointer is null. Callers supply
    // their own fallback height.
    if (auto* p = dynamic_cast<const PreferredSizeWidget*>(w.get())) return p->preferredSize();
    return std::nullopt;
}

// ---- app bar ----

Size AppBar::preferredSize() const {
    // The status bar is left out here: build() pads for it and ScaffoldState::build() adds it to
    // the bar's slot. A toolbar of 60 over a bottom of 48 gives 108.
    double h = props.toolbarHeight.value_or(kToolbarHeight);
    if (props.bottom) h += preferredSizeOf(props.bottom).value_or(Size{0, 48}).height;
    return {kInfinity, h};
}

bool AppBar::centersTitle(const ThemeData& theme) const {
    // The widget's own setting wins over the theme's, and the platform decides only when both are
    // unset. There, two or more actions keep the title at the start.
    if (props.centerTitle) return *props.centerTitle;
    if (theme.appBarTheme.centerTitle) return *theme.appBarTheme.centerTitle;
    return theme.isCupertinoPlatform() && props.actions.size() < 2;
}

SystemUiOverlayStyle AppBar::overlayStyle(const ThemeData& theme, Color background) const {
    if (props.systemOverlayStyle) return *props.systemOverlayStyle;
    if (theme.appBarTheme.systemOverlayStyle) return *theme.appBarTheme.systemOverlayStyle;
    // A dark background takes the light style and any other the dark one.
    return ThemeData::estimateBrightnessForColor(background) == Brightness::dark ? SystemUiOverlayStyle::light()
                                                                                 : SystemUiOverlayStyle::dark();
}

WidgetRef AppBar::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    const AppBarTheme& bar = theme.appBarTheme;
    const Color bg = props.backgroundColor.value_or(bar.backgroundColor.value_or(theme.colorScheme.primary));
    // The bar at the top of the screen sets the system bars' style once its frame is drawn.
    if (props.primary) {
        // The style is worked out now and captured by value, so the callback needs neither this
        // widget nor the theme when it runs after the frame. Without a scheduler the system bars
        // are left alone.
        if (Scheduler* scheduler = context.scheduler())
            scheduler->addPostFrameCallback(
                [style = overlayStyle(theme, bg)](Duration) { SystemChrome::setSystemUIOverlayStyle(style); });
    }
    const Color fg = props.foregroundColor.value_or(bar.foregroundColor.value_or(theme.colorScheme.onPrimary));
    const IconThemeData icons =
        IconThemeData{24.0, fg, props.toolbarOpacity}.merge(props.iconTheme.value_or(IconThemeData{}));
    // Later merges override earlier ones, so a colour in the theme's or the widget's title style
    // beats the foreground colour.
    const TextStyle titleStyle =
        theme.textTheme.titleLarge.merge(TextStyle{.color = fg}).merge(bar.titleTextStyle).merge(props.titleTextStyle);

    WidgetList column{toolbar(context, theme, titleStyle)};
    if (props.bottom) column.push_back(make<Opacity>({.opacity = props.bottomOpacity, .child = props.bottom}));
    // The inset is padding inside the Material, so the bar's colour also fills the area behind the
    // status bar.
    const double top = props.primary ? MediaQuery::of(context).padding.top : 0;
    WidgetRef content = make<Padding>({
        .padding = EdgeInsets::only(0, top, 0, 0),
        .child = make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(column)}),
    });
    // Listed first so that it lies behind the toolbar, and it fills the whole height, status bar
    // area included.
    if (props.flexibleSpace) content = make<Stack>({.children = {Positioned::fill(props.flexibleSpace), content}});
    return make<Material>({
        .elevation = props.elevation.value_or(bar.elevation.value_or(4)),
        .color = bg,
        .shadowColor = props.shadowColor ? props.shadowColor : bar.shadowColor,
        .shape = props.shape,
        .child = make<IconTheme>({.data = icons, .child = content}),
    });
}

WidgetRef AppBar::leadingOf(BuildContext& context) const {
    // Without automaticallyImplyLeading this may return null. Otherwise a drawer button takes
    // precedence over a back button, even on a page that could go back.
    if (props.leading || !props.automaticallyImplyLeading) return props.leading;
    ScaffoldState* scaffold = ScaffoldState::maybeOf(context);
    NavigatorState* nav = Navigator::maybeOf(context);
    if (scaffold && scaffold->hasDrawer())
        return make<IconButton>({.tooltip = u"Open navigation menu"_s,
                                 .onPressed = [scaffold] { scaffold->openDrawer(); },
                                 .icon = make<Icon>({.icon = IconData::material(0xe5d2)})});
    // A page with a page below it (or a step of its own to take back) goes back; a menu, sheet or dialog over
    // the first page is no page to go back to.
    if (ModalRoute* route = ModalRoute::of(context);
        nav && route && (!route->isFirst() || route->willHandlePopInternally()))
        return make<IconButton>({.key = valueKey(u"back-button"_s),
                                 .tooltip = KitLocalizations::of(context).backButtonTooltip,
                                 .onPressed = [nav] { goBack(nav); },
                                 .icon = make<Icon>({.icon = IconData::material(0xe5c4)})});
    // With no leading widget toolbar() adds no leading slot, and the title starts right after the
    // spacing.
    return {};
}

WidgetRef AppBar::toolbar(BuildContext& context, const ThemeData& theme, const TextStyle& titleStyle) const {
    const AppBarTheme& bar = theme.appBarTheme;
    const double toolbarHeight = props.toolbarHeight.value_or(bar.toolbarHeight.value_or(kToolbarHeight));
    WidgetRef leading = leadingOf(context);
    const double spacing = props.titleSpacing.value_or(16);
    const bool centre = centersTitle(theme);
    WidgetRef title = props.title ? make<DefaultTextStyle>({.style = titleStyle,
                                                            .softWrap = false,
                                                            .overflow = TextOverflow::ellipsis,
                                                            .maxLines = 1,
                                                            .child = props.title})
                                  : WidgetRef{};
    WidgetList parts{};
    // Absent parts are left out altogether, because ToolbarLayout reserves room for a part only
    // when hasChild() finds it.
    if (leading)
        parts.push_back(make<LayoutId>(
            {.id = kToolbarLeading,
             .child = make<ConstrainedBox>(
                 {.constraints = BoxConstraints::tightFor(props.leadingWidth.value_or(kToolbarHeight), std::nullopt),
                  .child = leading})}));
    if (title) parts.push_back(make<LayoutId>({.id = kToolbarMiddle, .child = title}));
    if (!props.actions.empty())
        parts.push_back(
            make<LayoutId>({.id = kToolbarActions,
                            .child = make<Row>({.mainAxisSize = MainAxisSize::min, .children = props.actions})}));
    return make<SizedBox>({
        .height = toolbarHeight,
        .child = make<Opacity>(
            {.opacity = props.toolbarOpacity,
             .child = make<CustomMultiChildLayout>(
                 {.delegate = std::make_shared<ToolbarLayout>(centre, spacing), .children = std::move(parts)})}),
    });
}

// ---- drawer and sheet ----

WidgetRef Drawer::build(BuildContext& context) const {
    return make<ConstrainedBox>({
        .constraints = BoxConstraints::tightFor(props.width.value_or(kWidth), std::nullopt),
        .child = make<Material>({.elevation = props.elevation,
                                 .color = props.backgroundColor.value_or(Theme::of(context).canvasColor),
                                 .child = props.child ? props.child : SizedBox::shrink()}),
    });
}

WidgetRef BottomSheet::build(BuildContext& context) const {
    return make<Material>({
        .elevation = props.elevation.value_or(0),
        .color = props.backgroundColor.value_or(Theme::of(context).canvasColor),
        .shape = props.shape,
        .clipBehavior = props.clipBehavior,
        .child = props.builder ? props.builder(context) : SizedBox::shrink(),
    });
}

// ---- scaffold layout ----

namespace {

// The slot ids shared by ScaffoldState::build(), which tags the children, and FrameLayout, which
// places them.
const QString kBar = u"appBar"_s, kBody = u"body"_s, kSheet = u"bottomSheet"_s, kFooter = u"footer"_s,
              kBottomBar = u"bottomBar"_s, kFab = u"fab"_s;

struct FrameLayout final : MultiChildLayoutDelegate {
    double barHeight = 0;
    double viewInsetBottom = 0;
    bool extendBody = false;
    bool extendBehindBar = false;
    FloatingActionButtonLocation fab = FloatingActionButtonLocation::endFloat;
    TextDirection direction = TextDirection::ltr;
    EdgeInsets padding{};

    bool shouldRelayout(const MultiChildLayoutDelegate& o) const override {
        auto* d = dynamic_cast<const FrameLayout*>(&o);
        // Every field is compared here. A new field has to join the test, or a change to it alone
        // would leave the old layout in place.
        return !d || d->barHeight != barHeight || d->viewInsetBottom != viewInsetBottom ||
               d->extendBody != extendBody || d->extendBehindBar != extendBehindBar || d->fab != fab ||
               d->direction != direction || d->padding != padding;
    }

    // The order matters: the bottom bar and footer come first because the body and sheet end where
    // they begin, and the floating button comes last because it needs the final top of the sheet.
    void performLayout(Size size) const override {
        const BoxConstraints fullWidth{size.width, size.width, 0, size.height};
        double bottom = size.height;
        double bottomBarTop = size.height;
        if (hasChild(kBottomBar)) {
            const Size s = layoutChild(kBottomBar, fullWidth);
            bottomBarTop = size.height - s.height;
            positionChild(kBottomBar, {0, bottomBarTop});
            bottom = bottomBarTop;
        }
        if (hasChild(kFooter)) {
            const Size s = layoutChild(kFooter, fullWidth);
            bottom -= s.height;
            positionChild(kFooter, {0, bottom});
        }
        // The keyboard inset counts from the bottom of the frame, not from the top of the bars. In
        // a frame 800 high with a bottom bar of 56, the body ends at 744; a keyboard of 300 moves
        // that to min(744, 500) = 500. With extendBody and no keyboard it runs to 800, behind the
        // bars.
        const double contentBottom = std::min(extendBody ? size.height : bottom, size.height - viewInsetBottom);
        const double bodyBottom = std::max(0.0, contentBottom);
        if (hasChild(kBar)) {
            layoutChild(kBar, BoxConstraints::tight({size.width, barHeight}));
            positionChild(kBar, {});
        }
        const double bodyTop = extendBehindBar ? 0 : barHeight;
        if (hasChild(kBody)) {
            // The floor of 0 covers a frame too short for the app bar and the keyboard together.
            layoutChild(kBody, BoxConstraints::tight({size.width, std::max(0.0, bodyBottom - bodyTop)}));
            positionChild(kBody, {0, bodyTop});
        }
        // The sheet rests on the footer or bottom bar, or on the keyboard when that reaches
        // higher. It overlaps the body, whose height is already settled, and may grow up to the
        // app bar. Without a sheet this value stays as the line above which the floating button
        // sits.
        double sheetTop = std::min(bottom, size.height - viewInsetBottom);
        if (hasChild(kSheet)) {
            const Size s = layoutChild(kSheet, BoxConstraints{0, size.width, 0, std::max(0.0, sheetTop - barHeight)});
            sheetTop -= s.height;
            positionChild(kSheet, {(size.width - s.width) / 2, sheetTop});
        }
        if (hasChild(kFab)) {
            const Size s = layoutChild(kFab, BoxConstraints::loose(size));
            positionChild(kFab, fabOffset(size, s, bottomBarTop, sheetTop));
        }
    }

    Offset fabOffset(Size size, Size fabSize, double bottomBarTop, double sheetTop) const {
        using L = FloatingActionButtonLocation;
        // The mini locations only narrow the margin, from 16 to 12; the button's own size is taken
        // as measured.
        const bool mini = fab == L::miniStartFloat || fab == L::miniEndFloat || fab == L::miniCenterFloat;
        const double margin = mini ? kFabMargin - 4 : kFabMargin;
        const bool startSide =
            fab == L::startTop || fab == L::startFloat || fab == L::startDocked || fab == L::miniStartFloat;
        const bool centre =
            fab == L::centerTop || fab == L::centerFloat || fab == L::centerDocked || fab == L::miniCenterFloat;
        // True means the left edge, whichever side was asked for: a start location in a
        // left-to-right layout, or an end location in a right-to-left one. That is why it pairs
        // with padding.left below.
        const bool atStart = startSide == (direction == TextDirection::ltr);
        double x = centre    ? (size.width - fabSize.width) / 2
                   : atStart ? margin + padding.left
                             : size.width - margin - padding.right - fabSize.width;
        double y = 0;
        switch (fab) {
        case L::startTop:
        case L::centerTop:
        case L::endTop:
            // Half the button's height above the app bar's lower edge, so the button is centred on
            // that edge.
            y = barHeight - fabSize.height / 2;
            break;
        case L::startDocked:
        case L::centerDocked:
        case L::endDocked:
            // Centred on the top edge of the bottom bar, or on the top of the keyboard when that
            // is higher.
            y = std::min(bottomBarTop, size.height - viewInsetBottom) - fabSize.height / 2;
            break;
        default:
            // The bottom padding counts only while nothing has lifted sheetTop above the bottom
            // bar's top. In a bare frame 800 high with padding 20, a button of 56 sits at 800 - 16
            // - 56 - 20 = 708; with a keyboard of 300 it sits at 500 - 16 - 56 = 428, without the
            // padding.
            y = std::min(sheetTop, size.height - viewInsetBottom) - margin - fabSize.height -
                (sheetTop >= bottomBarTop ? padding.bottom : 0);
        }
        return {x, y};
    }
};

} // namespace

// One drawer's animation and the drag that moves it.
struct ScaffoldState::Side {
    std::shared_ptr<AnimationController> controller{};
    // The state last reported to the drawer callback, kept so that each change is reported once.
    bool wasOpen = false;
};

// Defined here, where Side is a complete type, since destroying a std::unique_ptr to it needs the
// full definition.
ScaffoldState::~ScaffoldState() = default;

void ScaffoldState::initState() {
    // Both sides get a controller even when the widget has no drawer, so the other methods can use
    // them without a null check.
    for (auto* side : {&start_, &end_}) {
        *side = std::make_unique<Side>();
        (*side)->controller =
            AnimationController::create(*context().scheduler(), {.duration = std::chrono::milliseconds(246)});
        Side* s = side->get();
        const bool isEnd = side == &end_;
        s->controller->addListener([this] {
            // A drag moves the value without a new status.
            guardBack();
            setState();
        });
        s->controller->addStatusListener([this, s, isEnd](AnimationStatus status) {
            guardBack();
            // A drawer counts as open from its first movement until it is fully shut. Opening and
            // closing it passes through forward, completed, reverse and dismissed, but the
            // callback hears only true at the first and false at the last.
            const bool open = status != AnimationStatus::dismissed;
            if (open == s->wasOpen) return;
            s->wasOpen = open;
            const auto& cb = isEnd ? widget().props.onEndDrawerChanged : widget().props.onDrawerChanged;
            if (cb) cb(open);
        });
    }
}

void ScaffoldState::didUpdateWidget(const StatefulWidget&) {
    // A drawer removed while open would otherwise leave its controller above zero, and a drawer
    // added later would appear already open.
    if (!hasDrawer()) start_->controller->setValue(0);
    if (!hasEndDrawer()) end_->controller->setValue(0);
}

void ScaffoldState::guardBack() {
    // A closing drawer no longer holds the page: a second pop leaves it.
    const auto holds = [](const AnimationController& c) {
        // Forward counts even at value 0, so the guard is in place as soon as opening starts. A
        // drawer partly dragged out counts through its value.
        return c.status() == AnimationStatus::forward || (c.value() > 0 && c.status() != AnimationStatus::reverse);
    };
    const bool open = holds(*start_->controller) || holds(*end_->controller);
    // The listeners call this on every tick, so guardedRoute_ doubles as the mark that an entry
    // exists. Both drawers share one entry. Outside a modal route it stays null and no guard is
    // set.
    if (open && !guardedRoute_) {
        guardedRoute_ = ModalRoute::of(context());
        if (guardedRoute_)
            backGuard_ = guardedRoute_->addLocalHistoryEntry([this] {
                // The pop took the entry.
                guardedRoute_ = nullptr;
                // guardedRoute_ is cleared before this because closing runs the listeners, and
                // guardBack() must not try to remove an entry the route has already taken.
                closeDrawer();
                closeEndDrawer();
            });
    } else if (!open && guardedRoute_) {
        guardedRoute_->removeLocalHistoryEntry(backGuard_);
        guardedRoute_ = nullptr;
    }
}

void ScaffoldState::dispose() {
    // The entry's callback holds `this`, so it must not stay on a route that outlives the
    // scaffold.
    if (guardedRoute_) guardedRoute_->removeLocalHistoryEntry(backGuard_);
    guardedRoute_ = nullptr;
    start_->controller->dispose();
    end_->controller->dispose();
}

bool ScaffoldState::isDrawerOpen() const {
    // A closing drawer is already reported as not open here, whereas the change callback waits
    // until it is fully shut.
    return start_->controller->value() > 0 && start_->controller->status() != AnimationStatus::reverse;
}
bool ScaffoldState::isEndDrawerOpen() const {
    return end_->controller->value() > 0 && end_->controller->status() != AnimationStatus::reverse;
}

void ScaffoldState::openDrawer() {
    if (!hasDrawer()) return;
    // Closing the other side first keeps the two drawers from being open together.
    if (isEndDrawerOpen()) closeEndDrawer();
    start_->controller->forward();
}
void ScaffoldState::openEndDrawer() {
    if (!hasEndDrawer()) return;
    if (isDrawerOpen()) closeDrawer();
    end_->controller->forward();
}
void ScaffoldState::closeDrawer() {
    start_->controller->reverse();
}
void ScaffoldState::closeEndDrawer() {
    end_->controller->reverse();
}

ScaffoldState* ScaffoldState::maybeOf(const BuildContext& context) {
    return context.findAncestorStateOfType<ScaffoldState>();
}

WidgetRef ScaffoldState::buildDrawer(Side& side, bool end, double width) {
    const auto& p = widget().props;
    AnimationController& c = *side.controller;
    const TextDirection dir = Directionality::of(context());
    // Which way a positive drag moves this drawer towards open.
    const double sign = (end == (dir == TextDirection::rtl)) ? 1.0 : -1.0;
    const bool atLeft = sign > 0;
    auto onUpdate = [&c, width, sign](const DragUpdateDetails& d) {
        // Dividing by the width makes the panel follow the finger: 30 pixels on a panel 300 wide
        // change the value by 0.1.
        c.setValue(c.value() + sign * d.primaryDelta / width);
    };
    auto onEnd = [&c, width, sign](const DragEndDetails& d) {
        const double v = sign * d.primaryVelocity / width;
        // A fling is judged by its raw speed and goes the way it points, even from a nearly closed
        // drawer. A slower release settles to the nearer end, with exactly half counting as open.
        if (std::abs(d.primaryVelocity) >= 365)
            (v > 0) ? c.forward() : c.reverse();
        else
            (c.value() >= 0.5) ? c.forward() : c.reverse();
    };
    const double t = c.value();
    // A controller that has just started still reads 0 but is ticking, so the panel is shown from
    // the first frame of opening.
    const bool closed = t == 0 && !c.isTicking();
    const bool enabled = end ? p.endDrawerEnableOpenDragGesture : p.drawerEnableOpenDragGesture;
    const EdgeInsets pad = MediaQuery::of(context()).padding;
    // The default strip is widened by the padding on its own side, so that 20 pixels remain
    // reachable beyond it. An explicit width is used as given.
    const double strip = p.drawerEdgeDragWidth.value_or(kDefaultEdgeDragWidth + (atLeft ? pad.left : pad.right));
    // Every layer stays mounted whether the drawer is open or not: a pointer held on one of them keeps its
    // render object while the drawer moves under it.
    WidgetRef area = make<IgnorePointer>(
        {.ignoring = !enabled || !closed, .child = make<ColoredBox>({.color = Colors::transparent})});
    const Color scrim = p.drawerScrimColor.value_or(kDefaultScrim);
    WidgetRef panel = end ? p.endDrawer : p.drawer;
    // The part of the panel still off screen: with a width of 300 and t = 0.25 it is 225, which
    // leaves 75 visible.
    const double shift = (1 - t) * width;
    // Back to front: the edge strip, the scrim, the panel. The strip takes pointers only while the
    // drawer is closed and the scrim only while it is not, so a closed drawer's scrim does not
    // block the page.
    WidgetList layers{
        atLeft ? make<Positioned>({.left = 0.0, .top = 0.0, .bottom = 0.0, .width = strip, .child = area})
               : make<Positioned>({.top = 0.0, .right = 0.0, .bottom = 0.0, .width = strip, .child = area}),
        make<IgnorePointer>({
            .ignoring = closed,
            .child = make<GestureDetector>({
                .behavior = HitTestBehavior::opaque,
                .onTap = [&c] { c.reverse(); },
                .child = make<ColoredBox>({.color = lerpValue(Colors::transparent, scrim, t)}),
            }),
        }),
        atLeft ? make<Positioned>({.left = -shift,
                                   .top = 0.0,
                                   .bottom = 0.0,
                                   .child = make<Offstage>({.offstage = closed, .child = panel})})
               : make<Positioned>({.top = 0.0,
                                   .right = -shift,
                                   .bottom = 0.0,
                                   .child = make<Offstage>({.offstage = closed, .child = panel})}),
    };
    // One detector for the edge strip and the open drawer, so that a drag from the edge goes on once it opens.
    return make<GestureDetector>({
        .onHorizontalDragUpdate = onUpdate,
        .onHorizontalDragEnd = onEnd,
        .child = make<Stack>({.fit = StackFit::expand, .children = std::move(layers)}),
    });
}

WidgetRef ScaffoldState::build(BuildContext& context) {
    const auto& p = widget().props;
    const ThemeData& theme = Theme::of(context);
    const MediaQueryData media = MediaQuery::of(context);
    // AppBar pads itself by the same inset under its own `primary` flag. The two flags have to
    // agree, or the slot's height will not match the bar's content.
    const double statusBar = p.primary ? media.padding.top : 0;

    auto layout = std::make_shared<FrameLayout>();
    layout->extendBody = p.extendBody;
    layout->extendBehindBar = p.extendBodyBehindAppBar;
    layout->fab = p.floatingActionButtonLocation;
    layout->direction = Directionality::of(context);
    layout->padding = media.padding;
    // With resizing turned off the inset is 0, so the body, sheet and floating button all stay
    // where they are when the keyboard appears.
    layout->viewInsetBottom = p.resizeToAvoidBottomInset.value_or(true) ? media.viewInsets.bottom : 0;

    WidgetList slots{};
    auto slot = [&slots](const QString& id, WidgetRef child) {
        // A null child gets no slot, and FrameLayout then skips it through hasChild().
        if (child) slots.push_back(make<LayoutId>({.id = id, .child = std::move(child)}));
    };
    // The body goes in first so that the bars, sheet and button added after it lie on top where
    // they overlap, as with extendBody or extendBodyBehindAppBar.
    slot(kBody, p.body);
    if (p.appBar) {
        // The layout gives the bar exactly this height, so it is fixed here before layout; a bar
        // that states no preferred size gets the standard toolbar height.
        layout->barHeight = preferredSizeOf(p.appBar).value_or(Size{0, AppBar::kToolbarHeight}).height + statusBar;
        slot(kBar, p.appBar);
    }
    slot(kSheet, p.bottomSheet);
    if (!p.persistentFooterButtons.empty())
        slot(kFooter,
             make<Container>({
                 .padding = EdgeInsets::all(8),
                 .decoration = Decoration{BoxDecoration{.border = Border{.top = BorderSide{theme.dividerColor, 1}}}},
                 .child =
                     make<Row>({.mainAxisAlignment = MainAxisAlignment::end, .children = p.persistentFooterButtons}),
             }));
    slot(kBottomBar, p.bottomNavigationBar);
    slot(kFab, p.floatingActionButton);

    WidgetList layers{make<CustomMultiChildLayout>({.delegate = layout, .children = std::move(slots)})};
    // Closed drawers are built too, since their edge strip has to be there to catch the opening
    // drag.
    if (p.drawer) layers.push_back(buildDrawer(*start_, false, Drawer::kWidth));
    if (p.endDrawer) layers.push_back(buildDrawer(*end_, true, Drawer::kWidth));
    return make<Material>({
        .color = p.backgroundColor.value_or(theme.scaffoldBackgroundColor),
        .child = make<Stack>({.fit = StackFit::expand, .children = std::move(layers)}),
    });
}

std::unique_ptr<State> Scaffold::createState() const {
    return std::make_unique<ScaffoldState>();
}

} // namespace kit
