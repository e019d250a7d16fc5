/*
 * Puts an off-screen web page into the widget tree. The state wraps a leaf box in a focus node;
 * the box's render object sizes the page, paints its latest frame and turns pointer events into Qt
 * mouse and wheel events. A press asks for the focus, and gaining it makes the state the text
 * input client, so that keys and composed text reach the page too. The render object and the view
 * are tied by a frame callback, which is set while the object is attached and cleared when it
 * leaves or changes its view.
 */
#include "host/qoapplication/WebViewSurface.h"

#include "host/qoapplication/QoWebView.h"
#include "kit/host/WindowHost.h"
#include "kit/navigation/BackKey.h"
#include "kit/painting/Canvas.h"
#include "kit/rendering/MouseCursor.h"
#include "kit/rendering/RenderObject.h"
#include "kit/text/TextInput.h"
#include "kit/widgets/FocusWidgets.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <cmath>

namespace {

using namespace kit;

Qt::MouseButtons qtButtons(int buttons) {
    Qt::MouseButtons b;
    if (buttons & kPrimaryButton) b |= Qt::LeftButton;
    if (buttons & kSecondaryButton) b |= Qt::RightButton;
    if (buttons & kMiddleButton) b |= Qt::MiddleButton;
    return b;
}

// The one button that went down or up between two button states.
Qt::MouseButton changedButton(int before, int after) {
    // The exclusive or keeps the bits that differ: going from left to left plus right leaves the
    // right one. If several differ, the first in the order left, right, middle is returned.
    const Qt::MouseButtons changed = qtButtons(before ^ after);
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (changed & b) return b;
    return Qt::NoButton;
}

class RenderWebSurface : public RenderBox, public MouseCursorProvider {
public:
    // The frame callback holds a plain pointer to this object, so it must not outlive it.
    ~RenderWebSurface() override { unhook(); }

    // Runs on each widget update. The press callback is replaced every time, but an unchanged view
    // returns early, so an ordinary rebuild asks for no new layout here.
    void configure(std::shared_ptr<QoWebView> view, std::function<void()> onDown) {
        onDown_ = std::move(onDown);
        if (view == view_) return;
        // The old view has to lose its callback before view_ is replaced, or it would go on
        // calling into this object. While detached, the new view stays unhooked until attach.
        unhook();
        view_ = std::move(view);
        if (attached()) hook();
        markNeedsLayout();
    }

    void attach(PipelineOwner* owner) override {
        RenderBox::attach(owner);
        hook();
    }
    void detach() override {
        unhook();
        RenderBox::detach();
    }

    void performLayout() override {
        // Fills the space it is offered; where that is unbounded it falls back to the smallest
        // allowed size.
        setSize(constraints().biggest().isFinite() ? constraints().biggest() : constraints().smallest());
        // Rounded up so that the page covers a fractional edge: 100.2 becomes 101.
        if (view_) view_->setViewport(QSize(int(std::ceil(size_.width)), int(std::ceil(size_.height))));
    }
    bool hitTestSelf(Offset) override { return true; }

    void paint(PaintingContext& context, Offset offset) override {
        if (!view_ || size_.isEmpty()) return;
        // The box's corner in the window plus the window's origin gives the page's place on the
        // screen, worked out anew at each paint.
        const Offset at = localToGlobal({});
        view_->setScreenPosition(windowOrigin() + QPoint(int(std::lround(at.dx)), int(std::lround(at.dy))));
        const QImage frame = view_->frame();
        if (frame.isNull()) return;
        Paint paint;
        // One page pixel to one window pixel, no filtering; while a resize is under way the frame may be larger
        // than the box, and only the part inside it shows.
        paint.filterQuality = FilterQuality::none;
        // The source rectangle is in device pixels and the target in logical ones. With a ratio of
        // 1.5, a frame 820 wide in a box 800 wide shows 800, taken from the first 1200 of its 1230
        // pixels.
        const double dpr = frame.devicePixelRatio();
        const QSizeF logical = frame.deviceIndependentSize();
        const Size shown{std::min(logical.width(), size_.width), std::min(logical.height(), size_.height)};
        context.canvas().drawImageRect(frame, Rect::fromLTWH(0, 0, shown.width * dpr, shown.height * dpr),
                                       Rect::fromOffsetSize(offset, shown), paint);
    }

    void handleEvent(const PointerEvent& e, const HitTestEntry&) override {
        if (!view_) return;
        const QPointF at(e.localPosition.dx, e.localPosition.dy);
        const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
        switch (e.type) {
        case PointerEventType::down: {
            // A touch carries no buttons; the page reads it as the left one.
            const int buttons = e.buttons ? e.buttons : kPrimaryButton;
            // pressed_ is updated before the event is built, as Qt expects a press to list the new
            // button among those held; a release clears it first for the same reason.
            const Qt::MouseButton button = changedButton(pressed_, buttons);
            pressed_ = buttons;
            if (onDown_) onDown_();
            mouse(QEvent::MouseButtonPress, at, button, mods);
            break;
        }
        case PointerEventType::move:
        case PointerEventType::hover:
            mouse(QEvent::MouseMove, at, Qt::NoButton, mods);
            break;
        case PointerEventType::up:
        case PointerEventType::cancel: {
            // A cancelled press is delivered as a release too, so that the page does not go on
            // treating the button as held.
            const Qt::MouseButton button = changedButton(pressed_, 0);
            pressed_ = 0;
            mouse(QEvent::MouseButtonRelease, at, button, mods);
            break;
        }
        case PointerEventType::scroll: {
            // The toolkit's scroll offset change back to the wheel's eighths of a degree.
            const QPoint angle(int(std::lround(-e.scrollDelta.dx * 8 / 3)),
                               int(std::lround(-e.scrollDelta.dy * 8 / 3)));
            // The sign flips because Qt counts a turn towards the user as negative: an offset of
            // 45 becomes -120, the usual single notch.
            QWheelEvent wheel(at, at, QPoint(), angle, qtButtons(pressed_), mods, Qt::NoScrollPhase, false);
            view_->deliver(wheel);
            break;
        }
        default:
            break;
        }
    }

    // The page answers a move with its cursor a moment later: the window shows it from the next move on.
    MouseCursor cursorAt(Offset) const override {
        return view_ ? MouseCursor::system(view_->cursorShape()) : MouseCursor::defer();
    }

    QString debugName() const override { return QStringLiteral("RenderWebSurface"); }

private:
    // The client's window on the screen (the program has one); none offscreen.
    static QPoint windowOrigin() {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (dynamic_cast<kit::WindowHost*>(w)) return w->mapToGlobal(QPoint(0, 0));
        return {};
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
        QMouseEvent m(type, at, at, button, qtButtons(pressed_), mods);
        view_->deliver(m);
    }
    void hook() {
        if (!view_) return;
        view_->onFrame = [this] { markNeedsPaint(); };
        view_->setShown(true);
    }
    void unhook() {
        if (!view_) return;
        view_->onFrame = nullptr;
        view_->setShown(false);
    }

    std::shared_ptr<QoWebView> view_{};
    std::function<void()> onDown_;
    int pressed_ = 0;
};

class WebSurfaceBox : public LeafRenderObjectWidget {
public:
    WebSurfaceBox(std::shared_ptr<QoWebView> view, std::function<void()> onDown)
        : LeafRenderObjectWidget(KeyRef{})
        , view_(view)
        , onDown_(std::move(onDown)) {}
    void updateRenderObject(BuildContext&, RenderObject& r) const override {
        static_cast<RenderWebSurface&>(r).configure(view_, onDown_);
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override { return std::make_unique<RenderWebSurface>(); }

private:
    std::shared_ptr<QoWebView> view_;
    std::function<void()> onDown_;
};

// While the page has the focus it is the view's text input client, so that input methods compose into it.
class WebViewSurfaceState : public StateOf<WebViewSurface>, public TextInputClient {
public:
    void dispose() override {
        // Done before the base class's dispose, because input() gives a client list to leave just
        // while the state is mounted.
        if (TextInput* in = input()) in->detach(this);
        StateOf::dispose();
    }

    WidgetRef build(BuildContext&) override {
        const std::shared_ptr<QoWebView>& view = widget().props.view;
        // The key handler holds its own reference to the view, and the press callback one to the
        // focus node, so neither of the two depends on this state being alive.
        return make<Focus>({.focusNode = focus_,
                            .onKeyEvent = [view](const KeyEvent& k) { return sendKey(view, k); },
                            .onFocusChange = [this](bool focused) { focusChanged(focused); },
                            .showIndicator = true,
                            .indicatorRadius = BorderRadius::circular(0),
                            .child = std::make_shared<WebSurfaceBox>(view, [node = focus_] { node->requestFocus(); })});
    }

    bool handleTextKey(const KeyEvent& event) override { return sendKey(widget().props.view, event); }

    void handleInputMethod(const QString& commit, const QString& preedit, int replacementStart,
                           int replacementLength) override {
        QInputMethodEvent e(preedit, {});
        // A start of -1 with length 1 replaces the character before the cursor; 0 and 0 simply
        // insert.
        e.setCommitString(commit, replacementStart, replacementLength);
        if (const auto& view = widget().props.view) view->deliver(e);
    }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
        const auto& view = widget().props.view;
        if (!view) return {};
        QVariant answer = view->inputMethodQuery(query);
        // The page answers in its own coordinates; the input method wants the view's.
        if (answer.canConvert<QRectF>() && (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle))
            if (auto* box = dynamic_cast<RenderBox*>(context().findRenderObject())) {
                // A caret at (5, 20) in a page whose box starts at (100, 50) is reported at (105,
                // 70).
                const Offset at = box->localToGlobal({});
                return answer.toRectF().translated(at.dx, at.dy);
            }
        return answer;
    }

private:
    TextInput* input() const { return mounted() ? TextInput::of(context().owner()) : nullptr; }

    void focusChanged(bool focused) {
        // Attached before the page gets FocusIn, so that input method queries that follow find
        // this client in place.
        if (TextInput* in = input()) focused ? in->attach(this) : in->detach(this);
        if (const auto& view = widget().props.view) {
            QFocusEvent f(focused ? QEvent::FocusIn : QEvent::FocusOut, Qt::MouseFocusReason);
            view->deliver(f);
        }
    }

    // The back keys are the client's, whatever has the focus inside the page: the back request asks the page.
    static bool sendKey(const std::shared_ptr<QoWebView>& view, const KeyEvent& k) {
        // False hands the key back to the toolkit, which is how a back key gets past the page.
        if (!view || isBackKey(k.key)) return false;
        QKeyEvent e(k.type == KeyEventType::up ? QEvent::KeyRelease : QEvent::KeyPress, k.key,
                    Qt::KeyboardModifiers(k.modifiers), k.text, k.type == KeyEventType::repeat);
        view->deliver(e);
        return true;
    }

    std::shared_ptr<FocusNode> focus_ = std::make_shared<FocusNode>();
};

} // namespace

std::unique_ptr<kit::State> WebViewSurface::createState() const {
    return std::make_unique<WebViewSurfaceState>();
}
