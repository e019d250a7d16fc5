/*
 * Turns Qt's window events into toolkit events and puts the binding's frames on the screen. Events
 * enter through event, which runs handleEvent under a guard; mouse, touch and tablet input is
 * translated and goes through dispatch, while wheel and key events go straight to the binding and
 * input method events to the text input service. Drawing is on demand: the scheduler asks Qt for
 * an update, the UpdateRequest comes back as an event, and drawFrame runs the frame and copies it
 * into the backing store. Mouse, pen and touch presses take their ids from one counter, so two
 * presses do not share an id.
 */
#include "kit/host/WindowHost.h"

#include "base/Uncaught.h"
#include "kit/app/AppLifecycle.h"
#include "kit/host/Accessibility.h"
#include "kit/rendering/RenderProxyBox.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QBackingStore>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QInputMethodQueryEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPointingDevice>

namespace kit {

namespace {

// An X display that destroys a window tells its owner with a DestroyNotify event (the window's owner selects
// structure events), which Qt's xcb platform lets pass without a word: the window is gone but the program goes on.
// The event's wire layout is the X protocol's; it is read here rather than through the xcb headers, which the
// program does not otherwise need.
class DestroyWatch : public QAbstractNativeEventFilter {
public:
    explicit DestroyWatch(WindowHost& window)
        : window_(&window) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        // Only xcb's generic events have the layout read below, so the type is checked before the
        // message is cast.
        if (type != "xcb_generic_event_t" || !window_) return false;
        struct DestroyNotify {
            quint8 responseType, pad0;
            quint16 sequence;
            quint32 event, window;
        };
        // A copy sent by another client arrives as 145, that is 128 + 17, so comparing the whole
        // byte drops it without a mask.
        constexpr quint8 kDestroyNotify = 17;
        const auto* e = static_cast<const DestroyNotify*>(message);
        // The top bit marks an event sent by another client: a destruction is the server's word alone.
        if (e->responseType != kDestroyNotify || e->window != window_->winId()) return false;
        // Out of the platform's event handling: what the window's owner does then may tear the window down.
        QTimer::singleShot(0, window_, [window = window_] {
            // The window is also the timer's context object, so the call is dropped if the window
            // is deleted first.
            if (window && window->onClose) window->onClose();
        });
        // The watch only listens: false leaves the event to Qt's own handling.
        return false;
    }

private:
    QPointer<WindowHost> window_;
};

} // namespace

WindowHost::WindowHost(QWindow* parent)
    : QWindow(parent)
    , store_(new QBackingStore(this)) {
    setSurfaceType(QSurface::RasterSurface);
    KitAccessibleWindow::installFactory();
    // Qt folds repeated update requests into one event, so many changes in a row still cost one
    // frame.
    binding_.scheduler().setFrameRequester([this] { requestUpdate(); });
    services_.mouseTracker().onCursorChange = [this](Qt::CursorShape shape) { setCursor(QCursor(shape)); };
    configure();
    AppLifecycle::followApplicationState();
    // The watch reads X events, so on other platforms destroyWatch_ stays null, which the
    // destructor allows for.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        destroyWatch_ = std::make_unique<DestroyWatch>(*this);
        QCoreApplication::instance()->installNativeEventFilter(destroyWatch_.get());
    }
}

WindowHost::~WindowHost() {
    // Taken off first, so no native event reaches the watch while the window is being torn down.
    if (destroyWatch_) QCoreApplication::instance()->removeNativeEventFilter(destroyWatch_.get());
    // The tree's recognisers and focus nodes refer to the view's services: it goes first.
    if (binding_.rootElement()) binding_.setRootWidget(make<SizedBox>({}));
    // QBackingStore is not a QObject, so being made for this window does not get it deleted with
    // the window.
    delete store_;
}

void WindowHost::setRoot(WidgetRef root) {
    binding_.setRootWidget(services_.wrap(std::move(root)));
}

void WindowHost::configure() {
    // The size is in logical pixels; the ratio tells the binding how many device pixels each one
    // covers. Both can change on their own, hence the calls from resizing and from a screen
    // change.
    binding_.setViewConfiguration({double(width()), double(height())}, devicePixelRatio());
}

void WindowHost::resizeEvent(QResizeEvent*) {
    store_->resize(size());
    base::guardCallback(u"resizing the window", [this] {
        configure();
        // The frame is only asked for here; it is drawn when the UpdateRequest arrives.
        binding_.scheduler().scheduleFrame();
    });
}

void WindowHost::exposeEvent(QExposeEvent*) {
    if (!isExposed()) return;
    base::guardCallback(u"drawing the window", [this] {
        // A fresh expose needs the whole picture even when nothing in the tree changed.
        if (RenderView* v = binding_.renderView()) v->markNeedsPaint();
        drawFrame();
    });
}

void WindowHost::drawFrame() {
    // An update asked for earlier can arrive when the window is no longer exposed. No frame runs
    // then, and the next expose draws the whole picture.
    if (!isExposed()) return;
    binding_.scheduler().handleFrame();
    const QImage& frame = binding_.frameImage();
    if (frame.isNull()) return;
    const QRect all(QPoint(0, 0), size());
    store_->beginPaint(all);
    {
        // The inner block ends the painter before endPaint, as Qt requires of painters on the
        // store's device.
        QPainter p(store_->paintDevice());
        // Source mode replaces the old pixels, so transparent parts of the new frame do not let
        // the previous one show through.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPointF(0, 0), frame);
    }
    store_->endPaint();
    store_->flush(all);
    // A screen reader that listens hears that the window's content may have changed.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

void WindowHost::dispatch(PointerEvent e) {
    // A pointer's first event finds no earlier position and gets a zero delta: events at x = 10
    // and then 14 carry 0 and 4. An up or cancel still gets its delta before the entry is dropped.
    auto [it, fresh] = lastPositions_.try_emplace(e.pointer, e.position);
    e.delta = e.position - it->second;
    it->second = e.position;
    if (e.type == PointerEventType::up || e.type == PointerEventType::cancel) lastPositions_.erase(it);
    e.timeStamp = binding_.scheduler().time().now();
    binding_.dispatchPointerEvent(e);
}

void WindowHost::sendMouse(QMouseEvent* m) {
    // The mouse's back button is a back key, not a pointer press.
    if (m->button() == Qt::BackButton && m->type() != QEvent::MouseMove) {
        KeyEvent back{.type = m->type() == QEvent::MouseButtonRelease ? KeyEventType::up : KeyEventType::down,
                      .key = Qt::Key_Back,
                      .modifiers = int(m->modifiers().toInt())};
        back.timeStamp = binding_.scheduler().time().now();
        binding_.dispatchKeyEvent(back);
        return;
    }
    // A second button pressed or released while another is held changes the buttons of the same pointer.
    const int buttons = int((m->buttons() & ~Qt::MouseButtons(Qt::BackButton)).toInt());
    // With left (1) held, pressing right (2) gives buttons 3, which differs from the button
    // pressed, so the event stays a move. Releasing right leaves 1, again a move; only releasing
    // the last button is an up.
    PointerEventType type = buttons ? PointerEventType::move : PointerEventType::hover;
    if (m->type() == QEvent::MouseButtonPress && buttons == int(m->button())) {
        type = PointerEventType::down;
        // The id outlives the release, so the hover events that follow carry the id of the last
        // press.
        mousePointer_ = nextPointer_++;
    } else if (m->type() == QEvent::MouseButtonRelease && !buttons) {
        type = PointerEventType::up;
    }
    dispatch({.type = type,
              .pointer = mousePointer_,
              .kind = PointerDeviceKind::mouse,
              .position = Offset::fromQPointF(m->position()),
              .buttons = type == PointerEventType::up ? 0 : buttons});
}

void WindowHost::sendTouch(QTouchEvent* t) {
    // A device that reports no pressure gets 1.0 with a range of 1.0 to 1.0.
    const bool pressure = t->device() && t->device()->capabilities().testFlag(QInputDevice::Capability::Pressure);
    for (const QEventPoint& p : t->points()) {
        // A stationary point sends nothing, except in a TouchCancel, which ends each point it
        // lists whatever its state.
        PointerEventType type = PointerEventType::move;
        if (t->type() == QEvent::TouchCancel)
            type = PointerEventType::cancel;
        else if (p.state() == QEventPoint::Pressed)
            type = PointerEventType::down;
        else if (p.state() == QEventPoint::Released)
            type = PointerEventType::up;
        else if (p.state() != QEventPoint::Updated)
            continue;
        if (type == PointerEventType::down) touchPointers_[p.id()] = nextPointer_++;
        auto it = touchPointers_.find(p.id());
        // A point whose press was not seen here has no id of ours, so its events are dropped.
        if (it == touchPointers_.end()) continue;
        const int pointer = it->second;
        // The id was copied out above, so the entry can go before handlers run.
        if (type == PointerEventType::up || type == PointerEventType::cancel) touchPointers_.erase(it);
        dispatch({.type = type,
                  .pointer = pointer,
                  .kind = PointerDeviceKind::touch,
                  .position = Offset::fromQPointF(p.position()),
                  .buttons = type == PointerEventType::up ? 0 : kPrimaryButton,
                  .pressure = pressure ? p.pressure() : 1.0,
                  .pressureMin = pressure ? 0.0 : 1.0,
                  .pressureMax = 1.0});
    }
}

void WindowHost::sendTablet(QTabletEvent* t) {
    PointerEventType type = t->buttons() ? PointerEventType::move : PointerEventType::hover;
    if (t->type() == QEvent::TabletPress) {
        type = PointerEventType::down;
        // The pen shares the mouse's id slot, so a later mouse hover carries the id of the pen's
        // last press.
        mousePointer_ = nextPointer_++;
    } else if (t->type() == QEvent::TabletRelease) {
        type = PointerEventType::up;
    }
    dispatch({.type = type,
              .pointer = mousePointer_,
              .kind = PointerDeviceKind::stylus,
              .position = Offset::fromQPointF(t->position()),
              .buttons = type == PointerEventType::up ? 0 : int(t->buttons().toInt()),
              .pressure = t->pressure(),
              .pressureMin = 0,
              .pressureMax = 1});
}

bool WindowHost::event(QEvent* e) {
    bool handled = true;
    // If handleEvent throws, `handled` keeps its initial true and Qt takes the event as dealt
    // with.
    base::guardCallback(u"handling a window event", [&] { handled = handleEvent(e); });
    return handled;
}

bool WindowHost::handleEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::UpdateRequest:
        drawFrame();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        sendMouse(static_cast<QMouseEvent*>(e));
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        sendTouch(static_cast<QTouchEvent*>(e));
        return true;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        sendTablet(static_cast<QTabletEvent*>(e));
        return true;
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        // A wheel step of +120 is 120 / 8 = 15 degrees, times 3 makes 45, and the sign turns it
        // into a scroll offset change of -45. The event bypasses dispatch, so the pointer's last
        // position stays untouched.
        PointerEvent p{.type = PointerEventType::scroll,
                       .pointer = mousePointer_,
                       .kind = PointerDeviceKind::mouse,
                       .position = Offset::fromQPointF(w->position()),
                       // Qt reports the wheel as the content movement; the toolkit wants the scroll offset change.
                       .scrollDelta = Offset{-w->angleDelta().x() / 8.0 * 3, -w->angleDelta().y() / 8.0 * 3}};
        p.timeStamp = binding_.scheduler().time().now();
        binding_.dispatchPointerEvent(p);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        // The release is tested first, so one that comes from auto-repeat still counts as an up.
        KeyEvent ke{.type = e->type() == QEvent::KeyRelease ? KeyEventType::up
                            : k->isAutoRepeat()             ? KeyEventType::repeat
                                                            : KeyEventType::down,
                    .key = k->key(),
                    .modifiers = int(k->modifiers().toInt()),
                    .text = k->text()};
        ke.timeStamp = binding_.scheduler().time().now();
        if (binding_.dispatchKeyEvent(ke)) return true;
        // A key that nothing in the tree takes goes on to QWindow below.
        break;
    }
    case QEvent::InputMethod:
        if (services_.textInput().sendInputMethodEvent(*static_cast<QInputMethodEvent*>(e))) {
            e->accept();
            return true;
        }
        break;
    case QEvent::InputMethodQuery: {
        auto* q = static_cast<QInputMethodQueryEvent*>(e);
        const auto asked = quint32(q->queries().toInt());
        // Answers each query asked for, one bit at a time: 5 asks for queries 1 and 4. The loop
        // ends when the bit is shifted out of the 32 and becomes 0.
        for (quint32 bit = 1; bit; bit <<= 1)
            if (asked & bit) {
                const auto query = Qt::InputMethodQuery(bit);
                q->setValue(query, services_.textInput().inputMethodQuery(query));
            }
        q->accept();
        return true;
    }
    case QEvent::ScreenChangeInternal:
        // Another screen can have another pixel ratio with the logical size unchanged, so this
        // cannot be left to resizeEvent.
        configure();
        break;
    case QEvent::Close:
        // QWindow::event still runs on this object after the call, so onClose must not delete the
        // window on the spot; deleteLater is the way to do that.
        if (onClose) onClose();
        break;
    default:
        break;
    }
    return QWindow::event(e);
}

} // namespace kit
