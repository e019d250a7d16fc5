/*
 * Keeps a list of entries (toasts, loading indicators, attached pop-ups) and shows them above the
 * app's widget tree. show appends an entry and asks the front layer to rebuild; that layer turns
 * each entry into a view, which animates it in. Closing has two steps: close marks the entry and
 * lets its view animate out, then finish removes it and calls onClose. A route observer closes
 * entries as pages change. Widgets and close functions can outlive the service, so they test a
 * shared alive flag before touching it.
 */
#include "kit/popup/ToastService.h"

#include "kit/widgets/Builders.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"
#include "kit/widgets/Transitions.h"

#include <numbers>

namespace kit {

// One shown item, shared by the service's list, its view and the stack's delegate. It stays in the
// list while it fades out, so code that walks the list has to consider closing.
struct ToastService::Entry {
    int id = 0;
    AnimatedEntryOptions options{};
    // A toast in a column at an alignment instead of the window's stack.
    std::optional<Alignment> columnAlign{};
    // Its box's top in the window's stack, kept until a newer toast comes.
    std::optional<double> stackTop{};
    bool loading = false;
    // Set by close and not reset; it makes a second close do nothing while the fade runs.
    bool closing = false;
    // The page it was shown over, for closeWithRoute.
    std::weak_ptr<Route> over{};
    base::ScopedTimer timer{};
    // Set in the view's initState and cleared in its dispose. Null means there is nothing to
    // animate, so close finishes the entry at once.
    class ToastEntryState* view = nullptr;
};

// What the stack was last placed for. It lives with the service because the delegate is made anew
// at each build of the layer and could not remember it.
struct ToastService::StackPlacement {
    int newest = 0;
    Size area{};
};

struct LoadingHandle::Model {
    std::weak_ptr<bool> alive{};
    ToastService* service = nullptr;
    int id = 0;
    QString text{};
    std::optional<double> progress{};
    std::function<WidgetRef()> overdue{};
    bool isOverdue = false;
    base::ScopedTimer patience{};
    std::shared_ptr<ChangeNotifier> changes = std::make_shared<ChangeNotifier>();
    // Tells whether the service still lives, not whether the indicator is still shown;
    // LoadingHandle::isOpen looks that up in the entries.
    bool open() const {
        auto a = alive.lock();
        return a && *a;
    }
};

namespace {

class ToastLayer : public StatefulWidget {
public:
    ToastLayer(ToastService* service, std::weak_ptr<bool> alive, WidgetRef child)
        : service(service)
        , alive(std::move(alive))
        , child(std::move(child)) {}
    ToastService* const service;
    // The service may go before the tree that shows it.
    const std::weak_ptr<bool> alive;
    const WidgetRef child;
    std::unique_ptr<State> createState() const override;
};

class ToastEntryView : public StatefulWidget {
public:
    // The base is initialised first, so the id is read from the parameter before it is moved into
    // the member. The key lets an entry keep its state as others come and go.
    ToastEntryView(ToastService* service, std::shared_ptr<ToastService::Entry> entry)
        : StatefulWidget(valueKey(entry->id))
        , service(service)
        , entry(std::move(entry)) {}
    ToastService* const service;
    const std::shared_ptr<ToastService::Entry> entry;
    std::unique_ptr<State> createState() const override;
};

// A ring that fills with the progress, or spins without one.
class LoadingRing : public StatefulWidget {
public:
    explicit LoadingRing(std::optional<double> value)
        : value(value) {}
    const std::optional<double> value;
    std::unique_ptr<State> createState() const override;
};

class RingPainter : public CustomPainter {
public:
    RingPainter(double start, double sweep)
        : start(start)
        , sweep(sweep) {}
    void paint(Canvas& canvas, Size size) const override {
        const double stroke = 3;
        // Half the stroke lies outside the oval: in a box of 36 the oval spans 1.5 to 34.5, and
        // the line, 3 wide, reaches exactly 0 and 36.
        const Rect oval = Rect::fromLTWH(0, 0, size.width, size.height).deflate(stroke / 2);
        canvas.drawArc(oval, start, sweep, false,
                       {.color = Colors::blue, .style = PaintingStyle::stroke, .strokeWidth = stroke});
    }
    bool shouldRepaint(const CustomPainter&) const override { return true; }

private:
    double start, sweep;
};

class LoadingRingState : public StateOf<LoadingRing> {
public:
    void initState() override {
        spin_ = AnimationController::create(*context().scheduler(), {.duration = std::chrono::seconds(1)});
        if (!widget().value) spin_->repeat();
    }
    void didUpdateWidget(const StatefulWidget&) override {
        if (widget().value)
            spin_->stop();
        else if (!spin_->isTicking())
            spin_->repeat();
    }
    void dispose() override { spin_->dispose(); }
    WidgetRef build(BuildContext&) override {
        const std::optional<double> value = widget().value;
        auto spin = spin_;
        return make<AnimatedBuilder>(
            {.animation = spin, .builder = [value, spin](BuildContext&, const WidgetRef&) {
                 constexpr double turn = 2 * std::numbers::pi;
                 // With a value the arc starts a quarter turn before angle zero, and 0.25 sweeps a
                 // quarter turn; values outside 0 to 1 are clamped. Without one, a three-quarter
                 // arc turns with the controller.
                 const double start = value ? -turn / 4 : spin->value() * turn;
                 const double sweep = value ? std::clamp(*value, 0.0, 1.0) * turn : turn * 0.75;
                 return make<CustomPaint>({.size = {36, 36}, .painter = std::make_shared<RingPainter>(start, sweep)});
             }});
    }

private:
    std::shared_ptr<AnimationController> spin_{};
};

std::unique_ptr<State> LoadingRing::createState() const {
    return std::make_unique<LoadingRingState>();
}

// Rebuilds from the model whenever changes notifies, so new progress and the overdue part appear
// without a rebuild of the layer. The builder holds the model, which therefore lives at least as
// long as the content.
WidgetRef loadingContent(const std::shared_ptr<LoadingHandle::Model>& model) {
    return make<ListenableBuilder>(
        {.listenable = model->changes, .builder = [model](BuildContext&, const WidgetRef&) {
             WidgetList column{std::make_shared<const LoadingRing>(model->progress)};
             const TextStyle white{.color = Colors::white, .fontSize = 14};
             if (!model->text.isEmpty()) {
                 column.push_back(make<SizedBox>({.height = 10}));
                 column.push_back(make<Text>({.data = model->text, .style = white}));
             }
             if (model->progress)
                 column.push_back(
                     make<Text>({.data = QString::number(*model->progress * 100, 'f', 0) + u'%', .style = white}));
             if (model->isOverdue && model->overdue) {
                 column.push_back(make<SizedBox>({.height = 12}));
                 column.push_back(model->overdue());
             }
             return make<Center>(
                 {.child = make<Container>(
                      {.padding = EdgeInsets::all(16),
                       .decoration =
                           BoxDecoration{.color = Color(0x8A000000), .borderRadius = BorderRadius::circular(8)},
                       .child = make<Column>({.mainAxisSize = MainAxisSize::min, .children = column})})});
         }});
}

// Closes its entry once the on-screen keyboard covers part of the view.
class KeyboardCloser : public StatefulWidget {
public:
    KeyboardCloser(CloseFunc close, WidgetRef child)
        : close(std::move(close))
        , child(std::move(child)) {}
    const CloseFunc close;
    const WidgetRef child;
    std::unique_ptr<State> createState() const override;
};

class KeyboardCloserState : public StateOf<KeyboardCloser> {
public:
    WidgetRef build(BuildContext& context) override {
        // Closing rebuilds the layer: it runs after this build.
        const auto media = MediaQuery::maybeOf(context);
        // Without a MediaQuery the child is left alone. posted_ keeps further builds, which may
        // come while the keyboard slides in, from posting the close again.
        if (!posted_ && media && media->viewInsets.bottom > 0) {
            posted_ = true;
            timer_ = base::currentClock().post(widget().close);
        }
        return widget().child;
    }

private:
    bool posted_ = false;
    base::ScopedTimer timer_{};
};

std::unique_ptr<State> KeyboardCloser::createState() const {
    return std::make_unique<KeyboardCloserState>();
}

QString stackId(int id) {
    return QString::number(id);
}

// Places the window's stack of toasts, oldest first in `entries`.
class ToastStackDelegate : public MultiChildLayoutDelegate {
public:
    ToastStackDelegate(std::vector<std::shared_ptr<ToastService::Entry>> entries,
                       std::shared_ptr<ToastService::StackPlacement> placement)
        : entries_(std::move(entries))
        , placement_(std::move(placement)) {}

    // Lays out each toast at up to 80% of the width, then places them upwards from the newest at
    // the bottom. At a height of 1000, line is 910 and highest is 100: two toasts 40 high get the
    // tops 870 and 825, which leaves 5 between them. A tall stack stops at highest, where older
    // toasts overlap.
    void performLayout(Size size) const override {
        std::vector<Size> sizes;
        for (const auto& e : entries_)
            sizes.push_back(layoutChild(stackId(e->id), BoxConstraints(0, size.width * 0.8, 0, size.height)));
        if (entries_.empty()) return;
        // A newer toast (or another area) places them all again; one that went leaves the others where they are.
        const int newest = entries_.back()->id;
        const bool missing = std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stackTop; });
        // Ids grow with each show, so the last entry has the largest. If the newest toast goes,
        // newest falls below the stored value and nothing moves; missing guards the dereference of
        // stackTop below.
        if (newest > placement_->newest || size != placement_->area || missing) {
            placement_->newest = std::max(newest, placement_->newest);
            placement_->area = size;
            const double line = size.height * 0.9 + 10, highest = size.height * 0.1;
            double above = 0;
            for (size_t i = entries_.size(); i-- > 0;) {
                entries_[i]->stackTop = std::max(highest, line - sizes[i].height - above);
                above += sizes[i].height + 5;
            }
        }
        for (size_t i = 0; i < entries_.size(); ++i)
            positionChild(stackId(entries_[i]->id), {(size.width - sizes[i].width) / 2, *entries_[i]->stackTop});
    }
    bool shouldRelayout(const MultiChildLayoutDelegate&) const override { return true; }

private:
    std::vector<std::shared_ptr<ToastService::Entry>> entries_;
    std::shared_ptr<ToastService::StackPlacement> placement_;
};

} // namespace

WidgetRef closeWhenKeyboardOpens(CloseFunc close, WidgetRef child) {
    return std::make_shared<const KeyboardCloser>(std::move(close), std::move(child));
}

// Runs one entry's animation and builds what surrounds its content. It registers itself in the
// entry so that close can reach it, and reports back through finish once the entry has faded out.
class ToastEntryState : public StateOf<ToastEntryView> {
public:
    void initState() override {
        entry_ = widget().entry;
        entry_->view = this;
        const auto& o = entry_->options;
        controller_ = AnimationController::create(
            *context().scheduler(), {.duration = o.animationDuration, .reverseDuration = o.animationReverseDuration});
        controller_->addStatusListener([this](AnimationStatus s) {
            if (s == AnimationStatus::dismissed && entry_->closing) widget().service->finish(entry_->id);
        });
        // A view made again for an entry that is already going fades out from where it is shown.
        if (entry_->closing) {
            controller_->setValue(1);
            animateOut();
        } else {
            controller_->forward();
            if (o.takeFocus) takeFocusOnceBuilt();
        }
    }
    void dispose() override {
        // When another layer takes the entries over, its view may have claimed the entry already;
        // clearing that pointer would make close skip the fade.
        if (entry_->view == this) entry_->view = nullptr;
        controller_->dispose();
    }
    // Called by close after it has set closing, and by initState for an entry already going. build
    // also leaves modal off while closing, so a rebuild during the fade does not take the keys
    // again.
    void animateOut() {
        // A closing dialog or menu hands the keys back at once.
        scope_->setModal(false);
        scope_->returnFocus();
        controller_->reverse();
        // A controller still at its start may have no status change to report, for instance when
        // close comes before the first tick. If the listener did run, this second finish finds no
        // entry and returns.
        if (controller_->isDismissed()) widget().service->finish(entry_->id);
    }
    // Wraps the content from the inside out: pointer blocking, fade or custom wrapper, keyboard
    // closer, keyboard padding, then the layers that catch taps. Stacked and column entries return
    // halfway, without a tap layer or focus scope.
    WidgetRef build(BuildContext& context) override {
        const auto& o = entry_->options;
        const CloseFunc close = widget().service->closer(entry_->id);
        WidgetRef content = o.contentBuilder ? o.contentBuilder(close) : SizedBox::shrink();
        if (o.ignoreContentPointer) content = make<IgnorePointer>({.child = content});
        WidgetRef shown = o.wrapper ? o.wrapper(controller_, close, content)
                                    : make<FadeTransition>({.opacity = controller_, .child = content});
        if (o.closeWhenKeyboardOpens) shown = closeWhenKeyboardOpens(close, shown);
        // Stacks keep clear of the keyboard as a whole.
        if (o.stacked || entry_->columnAlign) return shown;
        if (o.keepClearOfKeyboard)
            shown = make<Padding>(
                {.padding = EdgeInsets::fromLTRB(0, 0, 0, MediaQuery::of(context).viewInsets.bottom), .child = shown});
        WidgetList layers;
        // Taps close on release: the pointer's targets must outlive the whole tap.
        if (!o.passThrough) {
            // Opaque, so this layer takes pointers from what lies under it even if a tap outside
            // closes nothing.
            layers.push_back(make<Listener>({.behavior = HitTestBehavior::opaque,
                                             .onPointerUp =
                                                 [close, tapCloses = o.closeOnTapOutside](const PointerEvent&) {
                                                     if (tapCloses) close();
                                                 },
                                             .child = make<ColoredBox>({.color = o.backgroundColor})}));
        } else {
            // With passThrough the colour must not catch pointers, and the translucent listener
            // below sees the release while the widgets underneath can still be hit.
            if (!o.backgroundColor.isTransparent())
                layers.push_back(make<IgnorePointer>({.child = make<ColoredBox>({.color = o.backgroundColor})}));
            if (o.closeOnTapOutside)
                layers.push_back(make<Listener>({.behavior = HitTestBehavior::translucent,
                                                 .onPointerUp = [close](const PointerEvent&) { close(); },
                                                 .child = SizedBox::expand()}));
        }
        layers.push_back(shown);
        // An entry that blocks input below it holds the keys as well.
        return make<FocusScope>({.node = scope_,
                                 .modal = !o.passThrough && !entry_->closing,
                                 .child = make<Stack>({.fit = StackFit::expand, .children = layers})});
    }

private:
    // The scope joins the view's focus tree as it is built.
    void takeFocusOnceBuilt() {
        // Holds the scope weakly because the view may be gone by then, and leaves the focus alone
        // if the scope has it already.
        context().scheduler()->addPostFrameCallback([scope = std::weak_ptr<FocusScopeNode>(scope_)](Duration) {
            if (auto s = scope.lock(); s && !s->hasFocus()) s->requestFocus();
        });
        context().scheduler()->scheduleFrame();
    }

    std::shared_ptr<FocusScopeNode> scope_ = std::make_shared<FocusScopeNode>();
    std::shared_ptr<ToastService::Entry> entry_{};
    std::shared_ptr<AnimationController> controller_{};
};

std::unique_ptr<State> ToastEntryView::createState() const {
    return std::make_unique<ToastEntryState>();
}

// Layers register with the service in the order they are initialised, and the front one shows the
// entries; the others pass their child through until it goes.
class ToastLayerState : public StateOf<ToastLayer> {
public:
    bool serviceAlive() const {
        const auto a = widget().alive.lock();
        return a && *a;
    }
    void initState() override { widget().service->layers_.push_back(this); }
    void dispose() override {
        if (!serviceAlive()) return;
        auto& layers = widget().service->layers_;
        const bool shown = !layers.empty() && layers.front() == this;
        std::erase(layers, this);
        // A layer that replaces this one takes the entries over.
        if (shown && !layers.empty() && layers.front()->mounted()) layers.front()->setState();
    }
    // Puts the child lowest, then full-window entries in the order they were shown, then the
    // columns, then the window's stack. A stacked toast therefore lies over a full-window entry
    // shown after it.
    WidgetRef build(BuildContext& context) override {
        ToastService* service = widget().service;
        WidgetRef child = widget().child ? widget().child : SizedBox::expand();
        // An outer (or older) layer of the same service shows the entries.
        if (!serviceAlive() || service->layers_.front() != this) return child;
        // An entry that blocks input holds it back from the moment it is shown, before a frame has built it: the
        // tap that sent a request and showed the loading indicator is not followed by a second one.
        WidgetList children{make<IgnorePointer>({.ignoring = false,
                                                 .ignoringWhen =
                                                     [service, alive = widget().alive] {
                                                         const auto a = alive.lock();
                                                         return a && *a && service->blocksInput();
                                                     },
                                                 .child = child})};
        WidgetList stackViews;
        std::vector<std::shared_ptr<ToastService::Entry>> stacked;
        std::vector<std::pair<Alignment, WidgetList>> columns;
        for (const auto& e : service->entries_) {
            WidgetRef view = std::make_shared<const ToastEntryView>(service, e);
            if (e->options.stacked) {
                // Keyed where it stands, so that a toast keeps its view (and its fade) when another goes.
                stackViews.push_back(make<LayoutId>({.key = valueKey(e->id), .id = stackId(e->id), .child = view}));
                stacked.push_back(e);
            } else if (e->columnAlign) {
                auto it = std::find_if(columns.begin(), columns.end(),
                                       [&e](const auto& c) { return c.first == *e->columnAlign; });
                if (it == columns.end()) it = columns.insert(columns.end(), {*e->columnAlign, {}});
                it->second.push_back(
                    make<Padding>({.key = valueKey(e->id), .padding = EdgeInsets::symmetric(0, 4), .child = view}));
            } else {
                children.push_back(view);
            }
        }
        const auto media = MediaQuery::maybeOf(context);
        // The bottom takes the larger of the two insets instead of their sum: a bar of 20 and a
        // keyboard of 300 give 300, and 20 again when the keyboard closes.
        const EdgeInsets clear =
            media ? EdgeInsets::fromLTRB(media->padding.left, media->padding.top, media->padding.right,
                                         std::max(media->padding.bottom, media->viewInsets.bottom))
                  : EdgeInsets{};
        for (auto& [align, toasts] : columns)
            children.push_back(make<IgnorePointer>(
                {.child = make<Padding>({.padding = clear,
                                         .child = make<Align>({.alignment = align,
                                                               .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                                                      .children = toasts})})})}));
        if (!stacked.empty())
            children.push_back(make<IgnorePointer>(
                {.child = make<Padding>(
                     {.padding = clear,
                      .child = make<CustomMultiChildLayout>(
                          {.delegate = std::make_shared<ToastStackDelegate>(std::move(stacked), service->placement_),
                           .children = std::move(stackViews)})})}));
        return make<Stack>({.fit = StackFit::expand, .children = children});
    }
};

std::unique_ptr<State> ToastLayer::createState() const {
    return std::make_unique<ToastLayerState>();
}

namespace {

// Passes navigation events to the service. didPush hands over an empty route, as nothing has left;
// the other three name the route that went.
class ToastRouteObserver : public NavigatorObserver {
public:
    ToastRouteObserver(ToastService* service, std::weak_ptr<bool> alive)
        : service_(service)
        , alive_(std::move(alive)) {}
    void didPush(const RouteRef&, const RouteRef&) override { changed({}); }
    void didPop(const RouteRef& route, const RouteRef&) override { changed(route); }
    void didRemove(const RouteRef& route, const RouteRef&) override { changed(route); }
    void didReplace(const RouteRef&, const RouteRef& old) override { changed(old); }

private:
    void changed(const RouteRef& left) {
        auto a = alive_.lock();
        if (!a || !*a) return;
        // The page is updated first: closing an entry without a view runs its onClose right away,
        // and a prompt shown from there must belong to the new page.
        service_->pageOnTop(topPage());
        if (left) service_->routeLeft(left);
        service_->routeChanged();
    }
    // Prompts belong to the page on top rather than to a dialog or menu over it, which may close under them.
    RouteRef topPage() const {
        // Searches from the top for an opaque route: with opaque pages A and B and a non-opaque
        // dialog over them it returns B. If none is opaque it falls back to the top route, and to
        // an empty one without a navigator or routes.
        const std::vector<RouteRef> routes = navigator() ? navigator()->routes() : std::vector<RouteRef>{};
        for (auto it = routes.rbegin(); it != routes.rend(); ++it)
            if ((*it)->opaque()) return *it;
        return routes.empty() ? RouteRef{} : routes.back();
    }
    ToastService* service_;
    std::weak_ptr<bool> alive_;
};

} // namespace

ToastService::ToastService()
    : placement_(std::make_shared<StackPlacement>()) {}

ToastService::~ToastService() {
    *alive_ = false;
}

namespace {
ToastService*& installedToastService() {
    static ToastService* installed = nullptr;
    return installed;
}
} // namespace

// Prefers the service a ToastServiceScope has installed; the shared one is built on the first call
// that finds none installed.
ToastService& ToastService::instance() {
    if (ToastService* installed = installedToastService()) return *installed;
    static ToastService service;
    return service;
}

// Scopes nest by remembering the service that was installed before, so they have to end in reverse
// order. The scope installs a plain pointer, so the service must outlive it.
ToastServiceScope::ToastServiceScope(ToastService& service)
    : previous_(installedToastService()) {
    installedToastService() = &service;
}

ToastServiceScope::~ToastServiceScope() {
    installedToastService() = previous_;
}

// The returned function may be called late or repeatedly: it does nothing once the service is
// gone, and close ignores an id that is closing or finished.
CloseFunc ToastService::closer(int id) {
    std::weak_ptr<bool> alive = alive_;
    return [this, alive, id] {
        if (auto a = alive.lock(); a && *a) close(id);
    };
}

// Without a layer nothing happens here; entries wait in the list until a layer builds.
void ToastService::changed() {
    if (!layers_.empty() && layers_.front()->mounted()) layers_.front()->setState();
}

// Closes the group first, so that the new entry is not caught by its own onlyOne. The timer is set
// before options is moved from, and it counts from this call, fade-in included.
int ToastService::show(AnimatedEntryOptions options, std::optional<Alignment> columnAlign) {
    if (options.onlyOne) closeGroup(options.groupKey);
    auto e = std::make_shared<Entry>();
    e->id = nextId_++;
    e->columnAlign = columnAlign;
    if (columnAlign) options.stacked = false;
    if (options.duration) e->timer = base::currentClock().singleShot(*options.duration, closer(e->id));
    e->over = topPage_;
    e->options = std::move(options);
    entries_.push_back(e);
    changed();
    return e->id;
}

CloseFunc ToastService::showAnimated(AnimatedEntryOptions options) {
    return closer(show(std::move(options)));
}

// An empty text returns before show, so it neither closes the group nor calls onClose. With an
// alignment the toast goes into that column, without one into the window's stack.
CloseFunc ToastService::showText(TextToastOptions o) {
    if (o.text.isEmpty()) return [] {};
    const QString text = o.text;
    const Color bg = o.backgroundColor, fg = o.textColor;
    const double fontSize = o.fontSize;
    return closer(
        show({.contentBuilder =
                  [text, bg, fg, fontSize](const CloseFunc&) {
                      return make<Container>(
                          {.padding = EdgeInsets::symmetric(14, 5),
                           .decoration = BoxDecoration{.color = bg, .borderRadius = BorderRadius::circular(8)},
                           .child = make<Text>({.data = text,
                                                .style = TextStyle{.color = fg, .fontSize = fontSize},
                                                .textAlign = TextAlign::center})});
                  },
              .animationDuration = o.animationDuration,
              .duration = o.duration,
              .closeOnRouteChange = o.closeOnRouteChange,
              .closeWhenKeyboardOpens = o.closeWhenKeyboardOpens,
              .stacked = !o.align,
              .groupKey = o.groupKey,
              .onlyOne = o.onlyOne,
              .onClose = o.onClose},
             o.align));
}

// The content builder and the returned handle share one model, which is how a later update reaches
// the ring. A patience time takes effect only when an overdue builder comes with it.
LoadingHandle ToastService::showLoading(LoadingOptions o) {
    auto model = std::make_shared<LoadingHandle::Model>();
    model->alive = alive_;
    model->service = this;
    model->text = o.text;
    model->progress = o.progress;
    if (o.patience && o.overdue) {
        model->overdue = std::move(o.overdue);
        // The model owns this timer, so a strong capture would let the model keep itself alive
        // through its own callback.
        model->patience = base::currentClock().singleShot(*o.patience, [weak = std::weak_ptr(model)] {
            const auto m = weak.lock();
            if (!m || !m->open()) return;
            m->isOverdue = true;
            m->changes->notifyListeners();
        });
    }
    model->id = show({.contentBuilder = [model](const CloseFunc&) { return loadingContent(model); },
                      .animationDuration = o.animationDuration,
                      .duration = o.duration,
                      .passThrough = !o.blockInput,
                      .closeOnRouteChange = o.closeOnRouteChange,
                      .backgroundColor = o.backgroundColor,
                      .onClose = o.onClose});
    entries_.back()->loading = true;
    LoadingHandle handle;
    handle.model_ = model;
    return handle;
}

// Collects the ids before closing: close can erase an entry at once and run onClose, which may add
// or close others, and either would break a loop over entries_ itself. Entries added meanwhile are
// not closed.
void ToastService::closeWhere(const std::function<bool(const Entry&)>& which) {
    std::vector<int> ids;
    for (const auto& e : entries_)
        if (which(*e)) ids.push_back(e->id);
    for (int id : ids)
        close(id);
}

void ToastService::closeAllLoading() {
    closeWhere([](const Entry& e) { return e.loading; });
}

// The placing is done in the wrapper, so the fade applies to the content inside AttachedPosition.
// The target is copied here, so one that moves later is not followed.
CloseFunc ToastService::showAttached(AttachedOptions o) {
    ToastContentBuilder builder = std::move(o.attachedBuilder);
    const AttachedPosition::Props place{.target = o.target,
                                        .preferDirection = o.preferDirection,
                                        .verticalOffset = o.verticalOffset,
                                        .horizontalOffset = o.horizontalOffset,
                                        .enableSafeArea = o.enableSafeArea};
    return showAnimated(
        {.contentBuilder = [builder](const CloseFunc& close) { return builder ? builder(close) : SizedBox::shrink(); },
         .wrapper =
             [place](const std::shared_ptr<AnimationController>& controller, const CloseFunc&,
                     const WidgetRef& content) {
                 AttachedPosition::Props p = place;
                 p.child = make<FadeTransition>({.opacity = controller, .child = content});
                 return make<AttachedPosition>(std::move(p));
             },
         .animationDuration = o.animationDuration,
         .duration = o.duration,
         .passThrough = o.passThrough,
         .closeOnTapOutside = o.closeOnTapOutside,
         .closeOnRouteChange = o.closeOnRouteChange,
         .keepClearOfKeyboard = o.keepClearOfKeyboard,
         .takeFocus = o.takeFocus,
         .groupKey = o.groupKey,
         .onlyOne = o.onlyOne,
         .backgroundColor = o.backgroundColor,
         .onClose = o.onClose});
}

// First step of closing; unknown ids and entries already going are ignored. closing is set before
// animateOut because the view's listener and build read it.
void ToastService::close(int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
    if (it == entries_.end() || (*it)->closing) return;
    // Keeps the entry alive, since finish can erase it from the list while this runs.
    std::shared_ptr<Entry> e = *it;
    e->closing = true;
    e->timer.cancel();
    if (e->view)
        e->view->animateOut();
    else
        finish(id);
}

// Second step of closing. onClose is copied because erasing may destroy the entry, and it is
// called last so that it sees the list without this entry and may show another.
void ToastService::finish(int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
    if (it == entries_.end()) return;
    std::function<void()> onClose = (*it)->options.onClose;
    entries_.erase(it);
    changed();
    if (onClose) onClose();
}

void ToastService::closeGroup(const QString& groupKey) {
    closeWhere([&groupKey](const Entry& e) { return e.options.groupKey == groupKey; });
}

// Answers a request to go back, newest entry first; true means the request is used up. A
// closeOnBack left unset follows closeOnTapOutside. An entry that lets input through and does not
// close on back is passed over, so with such a toast above a menu that closes on back, the menu is
// closed.
bool ToastService::closeTopmost() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const AnimatedEntryOptions& o = (*it)->options;
        if ((*it)->closing) continue;
        if (o.closeOnBack.value_or(o.closeOnTapOutside)) {
            close((*it)->id);
            return true;
        }
        // A loading indicator that goes with its page does not hold the page: a person may leave a page whose server
        // is slow, and the indicator closes as the page goes.
        if ((*it)->loading && o.closeOnRouteChange) continue;
        // Going back a page under a prompt that waits for an answer would leave the prompt over another page.
        if (!o.passThrough) return true;
    }
    return false;
}

void ToastService::closeAll() {
    closeWhere([](const Entry&) { return true; });
}

bool ToastService::blocksInput() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const auto& e) { return !e->options.passThrough && !e->closing; });
}

// Entries that are fading out still count: replacing a visible one through onlyOne gives 2 until
// the old one has finished.
int ToastService::groupCount(const QString& groupKey) const {
    return int(std::count_if(entries_.begin(), entries_.end(),
                             [&groupKey](const auto& e) { return e->options.groupKey == groupKey; }));
}

void ToastService::pageOnTop(const RouteRef& route) {
    topPage_ = route;
}

// route must not be empty: an entry shown over no page, or whose page is destroyed, has an empty
// over and would match.
void ToastService::routeLeft(const RouteRef& route) {
    closeWhere([&route](const Entry& e) { return e.options.closeWithRoute && e.over.lock() == route; });
}

void ToastService::routeChanged() {
    closeWhere([](const Entry& e) { return e.options.closeOnRouteChange; });
}

WidgetRef ToastService::overlayBuilder(WidgetRef child) {
    return std::make_shared<const ToastLayer>(this, alive_, std::move(child));
}

NavigatorObserverRef ToastService::navigatorObserver() {
    return std::make_shared<ToastRouteObserver>(this, alive_);
}

void LoadingHandle::close() const {
    if (model_ && model_->open()) model_->service->close(model_->id);
}

// No value makes the ring spin again. After the indicator has closed this still stores the
// progress, which progress() then returns.
void LoadingHandle::update(std::optional<double> progress) const {
    if (!model_) return;
    model_->progress = progress;
    model_->changes->notifyListeners();
}

std::optional<double> LoadingHandle::progress() const {
    return model_ ? model_->progress : std::nullopt;
}

// Turns false as soon as closing starts, before the fade has ended. The service is tested first,
// since its pointer is not usable after it is gone.
bool LoadingHandle::isOpen() const {
    if (!model_ || !model_->open()) return false;
    const auto& entries = model_->service->entries_;
    return std::any_of(entries.begin(), entries.end(),
                       [id = model_->id](const auto& e) { return e->id == id && !e->closing; });
}

} // namespace kit
