#pragma once

#include "base/Clock.h"
#include "kit/animation/AnimationController.h"
#include "kit/navigation/Navigator.h"
#include "kit/popup/AttachedLayout.h"

namespace kit {

using CloseFunc = std::function<void()>;
using ToastContentBuilder = std::function<WidgetRef(const CloseFunc& close)>;
// Wraps an entry's content, typically in a transition over the entry's own controller.
using ToastWrapper = std::function<WidgetRef(const std::shared_ptr<AnimationController>& controller,
                                             const CloseFunc& close, const WidgetRef& content)>;

// An entry of the toast layer: built from its content builder and wrapper, animated in and out by its own
// controller, closed by its close function, its time, a tap outside, a change of route or a newer entry of its group.
struct AnimatedEntryOptions {
    ToastContentBuilder contentBuilder{};
    // A fade over the controller when unset.
    ToastWrapper wrapper{};
    Duration animationDuration = std::chrono::milliseconds(256);
    std::optional<Duration> animationReverseDuration{};
    // Closes by itself this long after it was shown.
    std::optional<std::chrono::milliseconds> duration{};
    // Input outside the content reaches the views below; otherwise the entry blocks it.
    bool passThrough = true;
    // A tap outside the content closes the entry (taps on the content reach the content).
    bool closeOnTapOutside = false;
    // The window's back key closes the entry; unset, it does where a tap outside does.
    std::optional<bool> closeOnBack{};
    bool closeOnRouteChange = false;
    // Closes when the page it was shown over leaves the navigator (a prompt whose application closed under it).
    bool closeWithRoute = false;
    // Lifts the content above the on-screen keyboard.
    bool keepClearOfKeyboard = true;
    // Closes once the on-screen keyboard opens.
    bool closeWhenKeyboardOpens = false;
    // Joins the window's stack of toasts (see ToastService) instead of filling the layer; the wrapper wraps the
    // content only in its fade.
    bool stacked = false;
    // The content takes no pointer input.
    bool ignoreContentPointer = false;
    // The entry takes the focus once shown, so that the keyboard reaches its controls (a menu); the focus goes back
    // where it was as the entry closes. Otherwise it leaves the focus where it is.
    bool takeFocus = false;
    QString groupKey{};
    // Showing it closes the other entries of its group.
    bool onlyOne = false;
    // Fills the layer behind the content.
    Color backgroundColor = Colors::transparent;
    // Runs once the entry has gone.
    std::function<void()> onClose{};
};

struct TextToastOptions {
    QString text{};
    Color backgroundColor{0x8A000000};
    Color textColor = Colors::white;
    double fontSize = 17;
    Duration animationDuration = std::chrono::milliseconds(256);
    std::chrono::milliseconds duration{2000};
    // Unset: the window's stack near the bottom. A toast at an alignment (a tip in the middle of the window) stacks
    // with the others of that alignment, the newest last.
    std::optional<Alignment> align{};
    bool closeOnRouteChange = false;
    bool closeWhenKeyboardOpens = false;
    QString groupKey{};
    bool onlyOne = false;
    std::function<void()> onClose{};
};

struct LoadingOptions {
    QString text{};
    // Progress from 0 to 1, shown as a filling ring and a percentage; an endless spinner when unset.
    std::optional<double> progress{};
    bool blockInput = true;
    bool closeOnRouteChange = true;
    Color backgroundColor{0x26000000};
    Duration animationDuration = std::chrono::milliseconds(256);
    std::optional<std::chrono::milliseconds> duration{};
    // Once the indicator has been shown this long, `overdue` is shown under it: what the wait is for and a way out
    // of it, for a wait that may never end by itself.
    std::optional<std::chrono::milliseconds> patience{};
    std::function<WidgetRef()> overdue{};
    std::function<void()> onClose{};
};

struct AttachedOptions {
    ToastContentBuilder attachedBuilder{};
    // In the coordinates of the layer (the window).
    Rect target{};
    PreferDirection preferDirection = PreferDirection::bottomCenter;
    double verticalOffset = 0;
    double horizontalOffset = 0;
    bool enableSafeArea = true;
    bool passThrough = true;
    bool closeOnTapOutside = true;
    bool closeOnRouteChange = true;
    bool keepClearOfKeyboard = false;
    // As the entry's takeFocus: a menu takes it, a tip does not.
    bool takeFocus = false;
    QString groupKey = QStringLiteral("attached");
    bool onlyOne = true;
    Duration animationDuration = std::chrono::milliseconds(150);
    std::optional<std::chrono::milliseconds> duration{};
    Color backgroundColor = Colors::transparent;
    std::function<void()> onClose{};
};

class ToastService;

// Runs `close` once the on-screen keyboard covers part of the view.
WidgetRef closeWhenKeyboardOpens(CloseFunc close, WidgetRef child);

// The handle of one loading indicator.
class LoadingHandle {
public:
    LoadingHandle() = default;
    void close() const;
    // Sets the progress (unset: the endless spinner) and redraws.
    void update(std::optional<double> progress) const;
    std::optional<double> progress() const;
    bool isOpen() const;

    struct Model;

private:
    friend class ToastService;
    std::shared_ptr<Model> model_{};
};

// Toasts, loading indicators and attached pop-ups above every page: a layer that every host puts around its root
// (overlayBuilder) and a navigator observer that reports route changes. Several views may each have their own
// service; instance() is the program's, or the one a ToastServiceScope installed.
// Every stacked toast of the layer, whoever showed it, stands in one stack: the newest box ends 10 below the line at
// 90 % of the layer's height (clear of the keyboard), each older one ends 5 above the next newer one, none rises
// above 10 % of the height (the oldest pile up there). The boxes are at most 0.8 of the width wide, centred. Older
// toasts move up when a newer one comes; when one goes, the others keep their places until the next one comes.
class ToastService {
public:
    ToastService();
    ~ToastService();
    ToastService(const ToastService&) = delete;
    ToastService& operator=(const ToastService&) = delete;
    static ToastService& instance();

    CloseFunc showAnimated(AnimatedEntryOptions options);
    CloseFunc showText(TextToastOptions options);
    LoadingHandle showLoading(LoadingOptions options = {});
    void closeAllLoading();
    CloseFunc showAttached(AttachedOptions options);
    void closeGroup(const QString& groupKey);
    void closeAll();
    // The window's back key: closes the newest entry that closes on it (an attached pop-up, a dismissible panel, a
    // prompt). An entry that blocks input and stays keeps the key from the views below it; a loading indicator that
    // closes with its page does not. False when no entry took the key.
    bool closeTopmost();

    // Whether a layer is mounted to show entries in.
    bool hasLayer() const { return !layers_.empty(); }
    // Entries shown and not yet gone (closing ones included).
    int entryCount() const { return int(entries_.size()); }
    int groupCount(const QString& groupKey) const;
    // Whether an entry that blocks input below it is shown and not closing.
    bool blocksInput() const;

    // Puts the layer above `child`. Only the outermost layer of a service shows its entries: an application may put
    // one around its navigator while the host has put one around the whole view.
    WidgetRef overlayBuilder(WidgetRef child);
    NavigatorObserverRef navigatorObserver();
    // Closes the entries that do not survive a change of route.
    void routeChanged();
    // What the navigator's observer reports: the page now on top, and a route that has left (the entries shown over
    // it close with it).
    void pageOnTop(const RouteRef& route);
    void routeLeft(const RouteRef& route);

    struct Entry;
    // The newest stacked toast that the stack was placed for, and the area it was placed in.
    struct StackPlacement;

private:
    friend class LoadingHandle;
    friend class ToastLayerState;
    friend class ToastEntryState;
    CloseFunc closer(int id);
    void close(int id);
    void closeWhere(const std::function<bool(const Entry&)>& which);
    void finish(int id);
    void changed();
    int show(AnimatedEntryOptions options, std::optional<Alignment> columnAlign = std::nullopt);

    std::vector<std::shared_ptr<Entry>> entries_{};
    std::weak_ptr<Route> topPage_{};
    // Its layers in the order they came; the first shows the entries.
    std::vector<State*> layers_{};
    int nextId_ = 1;
    std::shared_ptr<StackPlacement> placement_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Makes `service` the program's toast service while it lives (an offscreen host installs its own, so that the
// entries of one test never reach the next).
class ToastServiceScope {
public:
    explicit ToastServiceScope(ToastService& service);
    ~ToastServiceScope();
    ToastServiceScope(const ToastServiceScope&) = delete;
    ToastServiceScope& operator=(const ToastServiceScope&) = delete;

private:
    ToastService* previous_;
};

} // namespace kit
