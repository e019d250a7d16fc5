/*
 * Builds a modal route whose page is a sheet held to the bottom edge, and lets a vertical drag
 * move and close it. The route's animation controller is the single source of the sheet's
 * position: the opening transition and the drag both change its value, and the frame turns that
 * value into the share of the content's height that is laid out. On release the state either pops
 * the route or runs the controller forward to fully open.
 */
#include "kit/navigation/BottomSheet.h"

#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Transitions.h"

namespace kit {

namespace {

// A release faster than this (logical pixels per second, downwards) closes the sheet wherever it is.
constexpr double kCloseFlingVelocity = 700;
// Released slower, the sheet closes when less than this share of it is showing.
constexpr double kCloseProgressThreshold = 0.5;

class BottomSheetFrame : public StatefulWidget {
public:
    explicit BottomSheetFrame(ModalBottomSheetOptions o)
        : options(std::move(o)) {}
    const ModalBottomSheetOptions options;
    std::unique_ptr<State> createState() const override;
};

// Holds the key by which the drag code measures the content, so the key stays the same across
// rebuilds.
class BottomSheetFrameState : public StateOf<BottomSheetFrame> {
public:
    WidgetRef build(BuildContext& context) override {
        ModalRoute* route = ModalRoute::of(context);
        const auto& o = widget().options;
        const Size window = MediaQuery::of(context).size;
        const double height = window.height;
        // The sheet has exactly this width, as it serves as both minimum and maximum below: a
        // maxWidth of 640 in a window of 1000 gives 640, and no maxWidth gives 1000.
        const double width = std::min(o.maxWidth.value_or(kInfinity), window.width);
        WidgetRef content = make<ConstrainedBox>(
            {.key = contentKey_,
             .constraints = BoxConstraints(width, width, 0, o.isScrollControlled ? height : height * 9.0 / 16.0),
             .child =
                 make<ColoredBox>({.color = o.backgroundColor.value_or(Colors::white), .child = o.builder(context)})});
        if (o.enableDrag && route) {
            // Events may still arrive in the frame after the route has gone.
            std::weak_ptr<ModalRoute> weak = std::static_pointer_cast<ModalRoute>(route->shared_from_this());
            content = make<GestureDetector>({.onVerticalDragUpdate =
                                                 [this, weak](const DragUpdateDetails& d) {
                                                     if (auto r = weak.lock()) drag(*r, d);
                                                 },
                                             .onVerticalDragEnd =
                                                 [this, weak](const DragEndDetails& d) {
                                                     if (auto r = weak.lock()) release(*r, d);
                                                 },
                                             .child = content});
        }
        // Outside a modal route there is no controller, and the sheet stands at its full height.
        std::shared_ptr<AnimationController> controller = route ? route->controller() : nullptr;
        return make<AnimatedBuilder>(
            {.animation = controller,
             .builder =
                 [controller](BuildContext&, const WidgetRef& child) {
                     // The outer alignment pins the sheet to the bottom edge; the inner one takes
                     // only the controller's share of the content's height and keeps the content's
                     // top at its own top. At 0.5, content 300 high takes 150, so its upper half
                     // shows first.
                     return make<Align>({.alignment = Alignment::bottomCenter(),
                                         .child = make<Align>({.heightFactor = controller ? controller->value() : 1.0,
                                                               .alignment = Alignment::topCenter(),
                                                               .child = child})});
                 },
             .child = content});
    }

private:
    // The key sits on the content inside the scaled alignment, so this is the full height and not
    // the part now showing. It is 0 while the content has no size yet.
    double sheetHeight() const {
        BuildContext* c = contentKey_->currentContext();
        const std::optional<Size> s = c ? c->size() : std::nullopt;
        return s ? s->height : 0;
    }
    void drag(ModalRoute& route, const DragUpdateDetails& d) {
        const double h = sheetHeight();
        // A height of 0 would divide by zero below, and a route that is no longer current must not
        // have its animation moved by a late drag.
        if (h <= 0 || !route.isCurrent()) return;
        // The drag is turned into a share of the sheet: 30 pixels down on a sheet 300 high lowers
        // the value by 0.1, so the sheet follows the pointer.
        route.controller()->setValue(route.controller()->value() - d.primaryDelta / h);
    }
    void release(ModalRoute& route, const DragEndDetails& d) {
        if (!route.isCurrent()) return;
        const auto& controller = route.controller();
        // Either condition is enough. A release at 0.9 with 800 downwards closes, one at 0.4
        // closes at any speed, and one at 0.6 with 200 opens fully again.
        if (d.velocity.dy > kCloseFlingVelocity || controller->value() < kCloseProgressThreshold)
            route.navigator()->pop();
        else
            controller->forward();
    }
    std::shared_ptr<const GlobalKey<>> contentKey_ = GlobalKey<>::create();
};

std::unique_ptr<State> BottomSheetFrame::createState() const {
    return std::make_unique<BottomSheetFrameState>();
}

} // namespace

std::shared_ptr<ModalRoute> makeBottomSheetRoute(ModalBottomSheetOptions options) {
    // The route's own settings are copied out first, because the options are moved into the frame
    // below.
    RouteSettings settings = options.routeSettings;
    const bool dismissible = options.isDismissible;
    const Color barrier = options.barrierColor;
    const Duration duration = options.transitionDuration;
    auto frame = std::make_shared<const BottomSheetFrame>(std::move(options));
    return ModalRoute::create({
        .settings = std::move(settings),
        .pageBuilder = [frame](BuildContext&, const AnimationRef<double>&) -> WidgetRef { return frame; },
        .transitionDuration = duration,
        .opaque = false,
        .maintainState = true,
        .barrier = true,
        .barrierDismissible = dismissible,
        .barrierColor = barrier,
    });
}

base::Completer<RouteResult> showModalBottomSheet(BuildContext& context, ModalBottomSheetOptions options) {
    // The navigator is found before the options are moved away, as the choice of the root
    // navigator is read from them.
    NavigatorState& navigator = Navigator::of(context, options.useRootNavigator);
    return navigator.push(makeBottomSheetRoute(std::move(options)));
}

} // namespace kit
