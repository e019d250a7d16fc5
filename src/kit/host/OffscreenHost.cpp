/*
 * Feeds made-up input and time into a widget tree and reads elements, boxes and pixels back.
 * Finger presses, moves and releases go through send, which works out the movement, and then
 * dispatch, which stamps the manual clock's time before the binding sees the event. The single
 * pointer calls run no frame, so pump before reading results; setRoot, the setters, tap, drag and
 * sendKey pump by themselves. Key lookups go through visitAll on the live element tree.
 */
#include "kit/host/OffscreenHost.h"

#include "kit/popup/ToastService.h"
#include "kit/rendering/RenderObject.h"

namespace kit {

// Members are built in the header's order, so the clock and its override stand before the toast
// service and the binding that use them.
OffscreenHost::OffscreenHost(Size size, double dpr)
    : toasts_(std::make_unique<ToastService>())
    , toastScope_(std::make_unique<ToastServiceScope>(*toasts_))
    , binding_(std::make_shared<ClockTimeSource>(&clock_)) {
    binding_.setViewConfiguration(size, dpr);
}

OffscreenHost::~OffscreenHost() {
    // The tree's recognisers and focus nodes refer to the view's services: it goes first.
    if (binding_.rootElement()) binding_.setRootWidget(make<SizedBox>({}));
}

void OffscreenHost::setRoot(WidgetRef root) {
    binding_.setRootWidget(services_.wrap(std::move(root)));
    pump();
}

void OffscreenHost::setSize(Size size, double dpr) {
    binding_.setViewConfiguration(size, dpr);
    pump();
}

void OffscreenHost::setMediaQueryData(const MediaQueryData& data) {
    binding_.setMediaQueryData(data);
    pump();
}

void OffscreenHost::pump(Duration elapsed) {
    // The clock moves first, so the timers due fire before the frame and their effects show in it.
    clock_.advance(elapsed);
    binding_.scheduler().handleFrame();
}

int OffscreenHost::pumpAndSettle(Duration step, int maxFrames) {
    int frames = 0;
    // The cap ends an animation that never settles: with the defaults, after 600 frames or 9.6
    // seconds of clock time.
    while (binding_.scheduler().hasScheduledFrame() && frames < maxFrames) {
        pump(step);
        ++frames;
    }
    return frames;
}

bool OffscreenHost::hasScheduledFrame() const {
    return const_cast<ViewBinding&>(binding_).scheduler().hasScheduledFrame();
}

void OffscreenHost::visitAll(const std::function<bool(Element&)>& visit) const {
    Element* root = binding_.rootElement();
    if (!root) return;
    bool go = true;
    std::function<void(Element&)> walk = [&](Element& e) {
        if (!go) return;
        // visitChildren is not told to stop, so after a false the remaining siblings may still be
        // offered and return at the `go` check.
        if (!visit(e)) {
            go = false;
            return;
        }
        e.visitChildren(walk);
    };
    walk(*root);
}

Element* OffscreenHost::findElement(const KeyRef& key) const {
    Element* found = nullptr;
    visitAll([&](Element& e) {
        if (!keysEqual(e.widget().key(), key)) return true;
        found = &e;
        return false;
    });
    return found;
}

RenderBox* OffscreenHost::findRenderBox(const KeyRef& key) const {
    Element* e = findElement(key);
    return e ? dynamic_cast<RenderBox*>(e->findRenderObject()) : nullptr;
}

Rect OffscreenHost::globalRect(const KeyRef& key) const {
    RenderBox* box = findRenderBox(key);
    if (!box) return {};
    const Matrix4 t = box->getTransformTo(nullptr);
    return t.transformRect(Rect::fromOffsetSize({}, box->size()));
}

QImage OffscreenHost::image() const {
    return binding_.frameImage();
}

QColor OffscreenHost::pixel(double x, double y) const {
    const QImage& img = binding_.frameImage();
    const double dpr = img.devicePixelRatio();
    // At a ratio of 2 the logical point (10.5, 4) reads device pixel (21, 8); a point outside the
    // frame gives an invalid colour.
    const QPoint p(int(x * dpr), int(y * dpr));
    if (!img.rect().contains(p)) return {};
    // The stored value is taken as premultiplied: alpha 128 with red 128 comes back as alpha 128
    // with red 255.
    return QColor::fromRgba(qUnpremultiply(img.pixel(p)));
}

void OffscreenHost::dispatch(PointerEvent e) {
    e.timeStamp = Duration(clock_.nowUs());
    binding_.dispatchPointerEvent(e);
}

void OffscreenHost::send(PointerEventType type, Finger& finger, Offset at) {
    const Offset from = finger.position;
    finger.position = at;
    dispatch({.type = type,
              .pointer = finger.id,
              .kind = finger.kind,
              .position = at,
              .delta = at - from,
              .buttons = type == PointerEventType::up ? 0 : finger.buttons});
}

void OffscreenHost::pointerDown(Offset at, int pointer, PointerDeviceKind kind, int buttons) {
    Finger& f = fingers_[pointer];
    // Press ids count from 1, which keeps them apart from the 0 that hover and scroll use.
    f = {nextPointerId_++, at, kind, buttons};
    send(PointerEventType::down, f, at);
}

void OffscreenHost::pointerMove(Offset to, int pointer) {
    auto it = fingers_.find(pointer);
    if (it == fingers_.end()) return;
    send(PointerEventType::move, it->second, to);
}

void OffscreenHost::pointerUp(int pointer) {
    auto it = fingers_.find(pointer);
    if (it == fingers_.end()) return;
    // Copied and erased before sending: the finger already counts as lifted while handlers run,
    // and send still has a record to work on.
    Finger f = it->second;
    fingers_.erase(it);
    send(PointerEventType::up, f, f.position);
}

void OffscreenHost::pointerCancel(int pointer) {
    auto it = fingers_.find(pointer);
    if (it == fingers_.end()) return;
    Finger f = it->second;
    fingers_.erase(it);
    send(PointerEventType::cancel, f, f.position);
}

void OffscreenHost::hover(Offset at) {
    dispatch({.type = PointerEventType::hover, .pointer = 0, .kind = PointerDeviceKind::mouse, .position = at});
}

void OffscreenHost::scroll(Offset at, Offset delta) {
    dispatch({.type = PointerEventType::scroll,
              .pointer = 0,
              .kind = PointerDeviceKind::mouse,
              .position = at,
              .scrollDelta = delta});
}

void OffscreenHost::tap(Offset at, int pointer) {
    pointerDown(at, pointer);
    pump(std::chrono::milliseconds(50));
    pointerUp(pointer);
    pump();
}

void OffscreenHost::tapKey(const KeyRef& key) {
    tap(globalRect(key).center());
}

void OffscreenHost::drag(Offset from, Offset delta, int steps, int pointer) {
    pointerDown(from, pointer);
    pump(std::chrono::milliseconds(16));
    for (int i = 1; i <= steps; ++i) {
        // Each target is taken from the start, not from the last move, so rounding does not add
        // up: a delta of 100 in 5 steps visits 20, 40, 60, 80 and 100.
        pointerMove(from + delta * (double(i) / steps), pointer);
        pump(std::chrono::milliseconds(16));
    }
    pointerUp(pointer);
    pump();
}

bool OffscreenHost::sendKey(int qtKey, const QString& text, int modifiers) {
    KeyEvent down{.type = KeyEventType::down,
                  .key = qtKey,
                  .modifiers = modifiers,
                  .text = text,
                  .timeStamp = Duration(clock_.nowUs())};
    // Only the answer to the key down is returned; the key up follows either way, without text.
    const bool handled = binding_.dispatchKeyEvent(down);
    KeyEvent up = down;
    up.type = KeyEventType::up;
    up.text.clear();
    binding_.dispatchKeyEvent(up);
    pump();
    return handled;
}

} // namespace kit
