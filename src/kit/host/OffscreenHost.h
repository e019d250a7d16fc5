#pragma once

#include "base/Clock.h"
#include "kit/foundation/TypeOf.h"
#include "kit/host/ViewServices.h"
#include "kit/widgets/Binding.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

namespace kit {

class RenderBox;
class ToastService;
class ToastServiceScope;

// Runs a widget tree without a window: a logical size, a manual clock, frames on demand, pixels in a QImage,
// and injected pointer and key events, with the view's gestures, hover, focus and drag feedback in place. Every view
// test uses it. While a host lives its manual clock is the current clock, so timers of the code under test advance with
// pump(), and its own toast service is the program's.
class OffscreenHost {
public:
    explicit OffscreenHost(Size size = {800, 600}, double devicePixelRatio = 1);
    ~OffscreenHost();

    ViewBinding& binding() { return binding_; }
    ViewServices& services() { return services_; }
    ToastService& toasts() { return *toasts_; }
    base::ManualClock& clock() { return clock_; }

    // Sets the root widget and pumps one frame.
    void setRoot(WidgetRef root);
    void setSize(Size size, double devicePixelRatio = 1);
    void setMediaQueryData(const MediaQueryData& data);

    // Advances the clock by `elapsed` (firing the timers due) and runs a frame.
    void pump(Duration elapsed = Duration{0});
    // Pumps frames `step` apart while frames keep being scheduled; returns how many ran.
    int pumpAndSettle(Duration step = std::chrono::milliseconds(16), int maxFrames = 600);
    bool hasScheduledFrame() const;

    // Lookups by key (value keys compare by value) and by widget type.
    Element* findElement(const KeyRef& key) const;
    RenderBox* findRenderBox(const KeyRef& key) const;
    template <class W> std::vector<Element*> findElementsOfType() const;
    // Every element in tree order, until `visit` answers false.
    void visitAll(const std::function<bool(Element&)>& visit) const;
    template <class S> S* findState(const KeyRef& key) const {
        Element* e = findElement(key);
        return e ? dynamic_cast<S*>(e->stateBase()) : nullptr;
    }
    // The key's box in logical view coordinates; an empty rect when nothing carries that key.
    Rect globalRect(const KeyRef& key) const;
    Size sizeOf(const KeyRef& key) const { return globalRect(key).size(); }

    // The last frame (device pixels) and one of its pixels by logical coordinates.
    QImage image() const;
    QColor pixel(double x, double y) const;

    // Pointer input in logical view coordinates. `pointer` names a finger (or the mouse); each of its presses gets
    // a fresh pointer id, as a device reports them.
    void pointerDown(Offset at, int pointer = 1, PointerDeviceKind kind = PointerDeviceKind::touch,
                     int buttons = kPrimaryButton);
    void pointerMove(Offset to, int pointer = 1);
    void pointerUp(int pointer = 1);
    void pointerCancel(int pointer = 1);
    // Sends an event as it stands, stamped with the clock's time.
    void dispatch(PointerEvent e);
    void hover(Offset at);
    void scroll(Offset at, Offset delta);
    void tap(Offset at, int pointer = 1);
    void tapKey(const KeyRef& key);
    // Down, moves in `steps` pieces, up.
    void drag(Offset from, Offset delta, int steps = 5, int pointer = 1);
    bool sendKey(int qtKey, const QString& text = {}, int modifiers = 0);

    std::vector<QString> errors() const { return binding_.errors(); }
    void clearErrors() { binding_.clearErrors(); }

private:
    struct Finger {
        int id = 0;
        Offset position{};
        PointerDeviceKind kind = PointerDeviceKind::touch;
        int buttons = 0;
    };
    void send(PointerEventType type, Finger& finger, Offset at);

    base::ManualClock clock_;
    base::ClockOverride clockOverride_{clock_};
    // Its entries' timers run on the clock; the tree that shows them goes before it.
    std::unique_ptr<ToastService> toasts_;
    std::unique_ptr<ToastServiceScope> toastScope_;
    ViewBinding binding_{};
    ViewServices services_{binding_};
    std::map<int, Finger> fingers_{};
    int nextPointerId_ = 1;
};

template <class W> std::vector<Element*> OffscreenHost::findElementsOfType() const {
    std::vector<Element*> found{};
    visitAll([&found](Element& e) {
        if (kit::typeOf(e.widget()) == typeid(W)) found.push_back(&e);
        return true;
    });
    return found;
}

} // namespace kit
