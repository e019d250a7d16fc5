/*
 * Drives one view from widgets to pixels. The app's widget is wrapped in a media query and a root
 * widget, mounted once and then updated in place, and each scheduler frame builds, lays out and
 * paints what became dirty. Pointer events travel along a hit-test path, kept per pointer from
 * press to release, and then to the observers. Key events run through two handler lists until one
 * takes them.
 */
#include "kit/widgets/Binding.h"

#include "kit/gestures/PointerSignal.h"

namespace kit {

namespace {

// Holds the render view; it joins the pipeline before any child is mounted, so errors and dirty marks of the
// first build already reach the owner.
class RootWidget : public SingleChildRenderObjectWidget {
public:
    RootWidget(WidgetRef child, PipelineOwner* owner, const MediaQueryData& media)
        : child_(std::move(child))
        , owner_(owner)
        , media_(media) {}
    const WidgetRef& childWidget() const override { return child_; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
        auto view = std::make_unique<RenderView>();
        view->setConfiguration(media_.size, media_.devicePixelRatio);
        owner_->setRootNode(view.get());
        return view;
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderView>(); }

private:
    WidgetRef child_;
    PipelineOwner* owner_;
    MediaQueryData media_;
};

} // namespace

ViewBinding::ViewBinding(std::shared_ptr<TimeSource> time)
    : scheduler_(std::move(time))
    , buildOwner_(&scheduler_)
    , pipelineOwner_([this] { scheduler_.scheduleFrame(); }) {
    media_.size = {800, 600};
    scheduler_.addPersistentFrameCallback([this](Duration) { drawFrame(); });
}

ViewBinding::~ViewBinding() {
    // The pipeline owner holds a raw pointer to the view that root_'s tree owns, so it lets go
    // before the tree is taken down.
    pipelineOwner_.setRootNode(nullptr);
    buildOwner_.finalizeTree();
    if (root_) root_->unmount();
    root_.reset();
}

WidgetRef ViewBinding::wrapRoot() const {
    return std::make_shared<const RootWidget>(make<MediaQuery>({.data = media_, .child = app_}),
                                              const_cast<PipelineOwner*>(&pipelineOwner_), media_);
}

// The first call creates the root element and sets its widget and owner before mounting; later
// calls hand the same element a fresh wrapper, so the tree is updated, not built anew.
void ViewBinding::mountRoot() {
    if (!root_) {
        WidgetRef w = wrapRoot();
        root_ = w->createElement();
        root_->setWidget(w);
        root_->setOwner(&buildOwner_);
        root_->mount(nullptr, 0);
    } else {
        root_->update(wrapRoot());
        buildOwner_.finalizeTree();
    }
    scheduler_.scheduleFrame();
}

void ViewBinding::setRootWidget(WidgetRef root) {
    app_ = std::move(root);
    mountRoot();
}

void ViewBinding::setViewConfiguration(Size logicalSize, double devicePixelRatio) {
    MediaQueryData d = media_;
    d.size = logicalSize;
    d.devicePixelRatio = devicePixelRatio;
    setMediaQueryData(d);
}

void ViewBinding::setMediaQueryData(const MediaQueryData& data) {
    if (data == media_) return;
    media_ = data;
    // Before the first mount the data is only stored; wrapRoot() reads it when the root widget
    // arrives.
    if (root_) {
        // RootWidget configures the view on creation, so an existing view is told of the new size
        // here, while mountRoot() carries the data to the widgets.
        renderView()->setConfiguration(media_.size, media_.devicePixelRatio);
        mountRoot();
    }
}

RenderView* ViewBinding::renderView() const {
    auto* e = dynamic_cast<RenderObjectElement*>(root_.get());
    return e ? static_cast<RenderView*>(e->renderObject()) : nullptr;
}

void ViewBinding::drawFrame() {
    buildOwner_.buildScope();
    pipelineOwner_.flushLayout();
    pipelineOwner_.flushPaint(media_.devicePixelRatio);
}

void ViewBinding::layOutNow() {
    // Acts only between frames: a call from inside one would re-enter the build or layout under
    // way. Paint waits for the next frame.
    if (scheduler_.phase() != SchedulerPhase::idle) return;
    buildOwner_.buildScope();
    pipelineOwner_.flushLayout();
}

const QImage& ViewBinding::frameImage() const {
    RenderView* v = renderView();
    return v && v->layer() ? v->layer()->image : empty_;
}

HitTestResult ViewBinding::hitTest(Offset position) {
    HitTestResult result;
    if (RenderView* v = renderView()) v->hitTest(result, position);
    return result;
}

std::vector<ViewBinding::RoutedEntry> ViewBinding::route(const HitTestResult& hits) {
    std::vector<RoutedEntry> routed;
    routed.reserve(hits.path().size());
    for (const HitTestEntry& entry : hits.path())
        routed.push_back({entry, entry.target->liveness()});
    return routed;
}

// Down, hover, scroll and added events are hit-tested afresh. Others reuse the path stored at the
// press, so after a press at (10, 10) a move to (500, 10) still goes to the pressed target. With
// no stored path, only the observers get the event.
void ViewBinding::dispatchPointerEvent(PointerEvent event) {
    std::vector<RoutedEntry> path;
    const bool starts = event.type == PointerEventType::down || event.type == PointerEventType::hover ||
                        event.type == PointerEventType::scroll || event.type == PointerEventType::added;
    if (event.type == PointerEventType::scroll) pointerSignal::begin();
    if (starts) {
        path = route(hitTest(event.position));
        if (event.type == PointerEventType::down) pointerPaths_[event.pointer] = path;
    } else if (auto it = pointerPaths_.find(event.pointer); it != pointerPaths_.end()) {
        path = it->second;
        if (event.type == PointerEventType::up || event.type == PointerEventType::cancel) pointerPaths_.erase(it);
    }
    for (const RoutedEntry& routed : path) {
        // A target may be detached or destroyed since the press, or by an earlier target handling this event.
        if (routed.alive.expired() || !routed.entry.target->attached()) continue;
        PointerEvent local = event;
        // The transform dates from the hit test, so through a drag local positions keep to the
        // coordinates of the press.
        local.localPosition = routed.entry.transform.transformPoint(event.position);
        routed.entry.target->handleEvent(local, routed.entry);
    }
    // The copy lets an observer add or remove observers while running; the change counts from the
    // next event.
    const auto observers = pointerObservers_;
    for (const auto& [id, fn] : observers)
        fn(event);
}

int ViewBinding::addPointerObserver(std::function<void(const PointerEvent&)> observer) {
    pointerObservers_.emplace_back(nextId_, std::move(observer));
    return nextId_++;
}

void ViewBinding::removePointerObserver(int id) {
    std::erase_if(pointerObservers_, [id](const auto& e) { return e.first == id; });
}

int ViewBinding::addKeyHandler(std::function<bool(const KeyEvent&)> handler) {
    keyHandlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

int ViewBinding::addFallbackKeyHandler(std::function<bool(const KeyEvent&)> handler) {
    fallbackKeyHandlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

// All ids come from one counter, so an id is unique across both lists: with a key handler 1 and a
// fallback 2, removing 2 leaves the first list untouched.
void ViewBinding::removeKeyHandler(int id) {
    std::erase_if(keyHandlers_, [id](const auto& e) { return e.first == id; });
    std::erase_if(fallbackKeyHandlers_, [id](const auto& e) { return e.first == id; });
}

// With handlers A and then B added, and a fallback C, the order is B, A, C. Each list is copied
// when its turn comes, so a handler may remove itself while running.
bool ViewBinding::dispatchKeyEvent(const KeyEvent& event) {
    for (const auto* list : {&keyHandlers_, &fallbackKeyHandlers_}) {
        const auto handlers = *list;
        for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
            if (it->second(event)) return true;
    }
    return false;
}

std::vector<QString> ViewBinding::errors() const {
    std::vector<QString> all = buildOwner_.errors();
    const auto& layout = pipelineOwner_.errors();
    all.insert(all.end(), layout.begin(), layout.end());
    return all;
}

void ViewBinding::clearErrors() {
    buildOwner_.clearErrors();
    pipelineOwner_.clearErrors();
}

SemanticsTree& ViewBinding::updateSemantics() {
    // Refills the same tree on each call; before the first mount the view passed is null.
    semantics_.rebuild(renderView());
    return semantics_;
}

} // namespace kit
