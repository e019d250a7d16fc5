#pragma once

#include "kit/rendering/Semantics.h"
#include "kit/scheduler/Scheduler.h"
#include "kit/widgets/MediaQuery.h"

#include <map>
#include <memory>

namespace kit {

class RenderView;

// One view's whole pipeline: scheduler, element tree, render tree, frames, pointer and key routing.
// Hosts (a window, an offscreen image) own one and feed it sizes, frames and events.
class ViewBinding {
public:
    explicit ViewBinding(std::shared_ptr<TimeSource> time = {});
    ~ViewBinding();
    ViewBinding(const ViewBinding&) = delete;
    ViewBinding& operator=(const ViewBinding&) = delete;

    Scheduler& scheduler() { return scheduler_; }
    BuildOwner& buildOwner() { return buildOwner_; }
    PipelineOwner& pipelineOwner() { return pipelineOwner_; }

    // The app's root widget; the binding puts a MediaQuery for the view above it.
    void setRootWidget(WidgetRef root);
    void setViewConfiguration(Size logicalSize, double devicePixelRatio);
    // Data the view reports beyond its size: system padding, keyboard insets, text scale.
    void setMediaQueryData(const MediaQueryData& data);
    const MediaQueryData& mediaQueryData() const { return media_; }

    RenderView* renderView() const;
    Element* rootElement() const { return root_.get(); }
    // Build, layout and paint of the dirty parts: the persistent callback of every frame.
    void drawFrame();
    // Builds and lays out the dirty parts at once, between frames: the rows a jump brings into a lazy list exist
    // before the next frame (the focus goes to one of them).
    void layOutNow();
    // The last painted frame, in device pixels.
    const QImage& frameImage() const;

    HitTestResult hitTest(Offset position);
    void dispatchPointerEvent(PointerEvent event);
    // Observers see every pointer event after the hit-test targets did (a gesture arena closes or sweeps here).
    int addPointerObserver(std::function<void(const PointerEvent&)> observer);
    void removePointerObserver(int id);
    // Key handlers run newest first until one returns true; focus handling installs itself here.
    int addKeyHandler(std::function<bool(const KeyEvent&)> handler);
    // Runs only when no other handler took the key (window-wide keys such as Escape for back).
    int addFallbackKeyHandler(std::function<bool(const KeyEvent&)> handler);
    void removeKeyHandler(int id);
    bool dispatchKeyEvent(const KeyEvent& event);

    // The semantics of the last laid-out frame, rebuilt by each call.
    SemanticsTree& updateSemantics();
    SemanticsTree& semanticsTree() { return semantics_; }

    // Layout and build errors reported since the last clear.
    std::vector<QString> errors() const;
    void clearErrors();

private:
    void mountRoot();
    WidgetRef wrapRoot() const;

    Scheduler scheduler_{};
    BuildOwner buildOwner_{};
    PipelineOwner pipelineOwner_{};
    std::unique_ptr<Element> root_{};
    WidgetRef app_{};
    MediaQueryData media_{};
    SemanticsTree semantics_{};
    // A path entry with a handle that tells whether its target still exists.
    struct RoutedEntry {
        HitTestEntry entry{};
        std::weak_ptr<const void> alive{};
    };
    static std::vector<RoutedEntry> route(const HitTestResult& hits);
    std::map<int, std::vector<RoutedEntry>> pointerPaths_{};
    std::vector<std::pair<int, std::function<void(const PointerEvent&)>>> pointerObservers_;
    std::vector<std::pair<int, std::function<bool(const KeyEvent&)>>> keyHandlers_;
    std::vector<std::pair<int, std::function<bool(const KeyEvent&)>>> fallbackKeyHandlers_;
    int nextId_ = 1;
    QImage empty_{};
};

} // namespace kit
