#pragma once

#include "kit/focus/Focus.h"
#include "kit/navigation/Navigator.h"

namespace kit {

using RoutePageBuilder = std::function<WidgetRef(BuildContext&, const AnimationRef<double>& animation)>;
using RouteTransitionsBuilder =
    std::function<WidgetRef(BuildContext&, const AnimationRef<double>& animation, const WidgetRef& child)>;
using WillPopCallback = std::function<QCoro::Task<bool>()>;

// A route with an entrance and exit animation, an optional modal barrier below its content and back guards.
// Pages, dialogs, pop-ups and sheets are all of this kind, configured differently.
class ModalRoute : public Route {
public:
    struct Options {
        RouteSettings settings{};
        RoutePageBuilder pageBuilder{};
        // Wraps the page in its transition; the page as it is when unset.
        RouteTransitionsBuilder transitionsBuilder{};
        // Wraps the page in how it moves while a route comes in above it (given that route's animation).
        RouteTransitionsBuilder secondaryTransitionsBuilder{};
        Duration transitionDuration = std::chrono::milliseconds(300);
        std::optional<Duration> reverseTransitionDuration{};
        // An opaque route hides the routes below once its entrance is done.
        bool opaque = true;
        bool maintainState = true;
        // A barrier covers the routes below and blocks their input; dismissible, a tap on it pops the route.
        bool barrier = false;
        bool barrierDismissible = false;
        std::optional<Color> barrierColor{};
        QString barrierLabel{};
    };
    explicit ModalRoute(Options options);
    ~ModalRoute() override;
    static std::shared_ptr<ModalRoute> create(Options options) {
        return std::make_shared<ModalRoute>(std::move(options));
    }

    // The route whose page holds `context`, or null.
    static ModalRoute* of(BuildContext& context);

    const Options& options() const { return options_; }
    bool opaque() const override { return options_.opaque; }
    // The entrance runs it forward from 0 to 1, the exit back; null before the route is installed.
    const std::shared_ptr<AnimationController>& controller() const { return controller_; }
    AnimationRef<double> animation() const { return controller_; }
    // The animation of the route above while it enters or leaves; 0 while none does.
    AnimationRef<double> secondaryAnimation() const { return secondary_; }
    void didChangeNext(const RouteRef& next) override;

    // Back guards of the page; the newest is asked first.
    int addWillPopCallback(WillPopCallback callback);
    void removeWillPopCallback(int id);
    bool hasWillPopCallbacks() const { return !willPop_.empty(); }
    QCoro::Task<RoutePopDisposition> willPop() override;
    // Rebuilds the page.
    void changedInternalState();
    // The focus scope of the page. It takes the focus when the route comes and gets it back when the route above
    // goes; a route with a barrier holds it (and the keys) from the push until the pop.
    const std::shared_ptr<FocusScopeNode>& focusScope() const { return focusScope_; }

protected:
    void install() override;
    void didPush() override;
    void didAdd() override;
    void didPop(const RouteResult& result) override;
    void dispose() override;
    void afterEntrance(std::function<void()> done) override;
    virtual WidgetRef buildPage(BuildContext& context);
    virtual WidgetRef buildBarrier(BuildContext& context);

private:
    void statusChanged(AnimationStatus status);
    Options options_{};
    std::shared_ptr<AnimationController> controller_{};
    std::shared_ptr<SwitchableAnimation> secondary_ = std::make_shared<SwitchableAnimation>();
    int secondaryEnd_ = 0;
    OverlayEntryRef page_{};
    std::shared_ptr<FocusScopeNode> focusScope_ = std::make_shared<FocusScopeNode>();
    std::vector<std::pair<int, std::shared_ptr<WillPopCallback>>> willPop_{};
    std::vector<std::function<void()>> afterEntrance_{};
    int statusListener_ = 0;
    int nextGuard_ = 1;
    bool exiting_ = false;
};

// Puts the route of a page at the disposal of the widgets inside it.
struct ModalScopeProps {
    KeyRef key{};
    ModalRoute* route = nullptr;
    WidgetRef child{};
};
class ModalScope : public PropsWidget<InheritedWidget, ModalScopeProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const InheritedWidget& old) const override;
};

// Fills its area with a colour and swallows pointer input; a tap runs onDismiss when dismissible.
struct ModalBarrierProps {
    KeyRef key{};
    std::optional<Color> color{};
    bool dismissible = true;
    QString semanticsLabel{};
    std::function<void()> onDismiss{};
};
class ModalBarrier : public PropsWidget<StatelessWidget, ModalBarrierProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// A back guard for the page it is in: a back request pops the page only when onWillPop answers true; onDispose
// runs when the guard leaves the tree.
struct WillPopScopeProps {
    KeyRef key{};
    WillPopCallback onWillPop{};
    std::function<void()> onDispose{};
    WidgetRef child{};
};
class WillPopScope : public PropsWidget<StatefulWidget, WillPopScopeProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

enum class PageTransition { slideFromRight, fade, none, cupertino };

// The page sliding in from the right edge, the page fading in, or no animation; cupertino slides in from the right
// while the page below moves a third of its width to the left.
RouteTransitionsBuilder pageTransitionsBuilder(PageTransition transition);
// How the page below moves for a transition (only cupertino moves it).
RouteTransitionsBuilder secondaryPageTransitionsBuilder(PageTransition transition);

struct PageRouteOptions {
    RouteSettings settings{};
    WidgetBuilder builder{};
    PageTransition transition = PageTransition::slideFromRight;
    Duration transitionDuration = std::chrono::milliseconds(300);
    bool maintainState = true;
};
// A full-screen page.
std::shared_ptr<ModalRoute> makePageRoute(PageRouteOptions options);

struct GeneralDialogOptions {
    RoutePageBuilder pageBuilder{};
    bool barrierDismissible = false;
    QString barrierLabel{};
    Color barrierColor{0x80000000};
    Duration transitionDuration = std::chrono::milliseconds(200);
    // A fade when unset.
    RouteTransitionsBuilder transitionBuilder{};
    bool useRootNavigator = true;
    RouteSettings routeSettings{};
};
std::shared_ptr<ModalRoute> makeDialogRoute(GeneralDialogOptions options);
// Pushes a dialog above the current route; completes with the value the dialog is popped with.
base::Completer<RouteResult> showGeneralDialog(BuildContext& context, GeneralDialogOptions options);

struct PopupRouteOptions {
    RouteSettings settings{};
    WidgetBuilder builder{};
    bool barrierDismissible = true;
    std::optional<Color> barrierColor{};
    QString barrierLabel{};
    Duration transitionDuration = std::chrono::milliseconds(200);
};
// A menu-like route: not opaque, a transparent barrier that a tap dismisses, a fade.
std::shared_ptr<ModalRoute> makePopupRoute(PopupRouteOptions options);

// The translation of a route transition: the child shifted by a fraction of its own size.
struct FractionalSlideProps {
    KeyRef key{};
    AnimationRef<double> animation{};
    // Where the child is at 0 and at 1, in multiples of its size.
    Offset begin{};
    Offset end{};
    WidgetRef child{};
};
class FractionalSlide : public PropsWidget<StatelessWidget, FractionalSlideProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
