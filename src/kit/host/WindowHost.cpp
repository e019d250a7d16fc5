#include "kit/host/WindowHost.h"

#include "kit/rendering/RenderProxyBox.h"

#include <QtGui/QBackingStore>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QInputMethodQueryEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace kit {

WindowHost::WindowHost(QWindow* parent)
    : QWindow(parent)
    , store_(new QBackingStore(this)) {
    setSurfaceType(QSurface::RasterSurface);
    binding_.scheduler().setFrameRequester([this] { requestUpdate(); });
    configure();
}

WindowHost::~WindowHost() {
    delete store_;
}

void WindowHost::setRoot(WidgetRef root) {
    binding_.setRootWidget(std::move(root));
}

void WindowHost::configure() {
    binding_.setViewConfiguration({double(width()), double(height())}, devicePixelRatio());
}

void WindowHost::resizeEvent(QResizeEvent*) {
    store_->resize(size());
    configure();
    binding_.scheduler().scheduleFrame();
}

void WindowHost::exposeEvent(QExposeEvent*) {
    if (!isExposed()) return;
    // A fresh expose needs the whole picture even when nothing in the tree changed.
    if (RenderView* v = binding_.renderView()) v->markNeedsPaint();
    drawFrame();
}

void WindowHost::drawFrame() {
    if (!isExposed()) return;
    binding_.scheduler().handleFrame();
    const QImage& frame = binding_.frameImage();
    if (frame.isNull()) return;
    const QRect all(QPoint(0, 0), size());
    store_->beginPaint(all);
    {
        QPainter p(store_->paintDevice());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPointF(0, 0), frame);
    }
    store_->endPaint();
    store_->flush(all);
}

void WindowHost::sendPointer(PointerEventType type, QPointF position, Qt::MouseButtons buttons,
                             PointerDeviceKind kind) {
    const Offset at = Offset::fromQPointF(position);
    PointerEvent e{.type = type,
                   .pointer = kind == PointerDeviceKind::mouse ? 1 : 2,
                   .kind = kind,
                   .position = at,
                   .delta = at - lastPointer_,
                   .buttons = int(buttons.toInt())};
    e.timeStamp = binding_.scheduler().time().now();
    lastPointer_ = at;
    binding_.dispatchPointerEvent(e);
}

bool WindowHost::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::UpdateRequest:
        drawFrame();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        PointerEventType type = PointerEventType::move;
        if (e->type() == QEvent::MouseButtonPress) type = PointerEventType::down;
        if (e->type() == QEvent::MouseButtonRelease) type = PointerEventType::up;
        if (type == PointerEventType::move && m->buttons() == Qt::NoButton) type = PointerEventType::hover;
        sendPointer(type, m->position(), m->buttons(), PointerDeviceKind::mouse);
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        PointerEvent p{.type = PointerEventType::scroll,
                       .pointer = 1,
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
        KeyEvent ke{.type = e->type() == QEvent::KeyRelease ? KeyEventType::up
                            : k->isAutoRepeat()             ? KeyEventType::repeat
                                                            : KeyEventType::down,
                    .key = k->key(),
                    .modifiers = int(k->modifiers().toInt()),
                    .text = k->text()};
        ke.timeStamp = binding_.scheduler().time().now();
        if (binding_.dispatchKeyEvent(ke)) return true;
        break;
    }
    case QEvent::InputMethod:
        if (textInput_.sendInputMethodEvent(*static_cast<QInputMethodEvent*>(e))) {
            e->accept();
            return true;
        }
        break;
    case QEvent::InputMethodQuery: {
        auto* q = static_cast<QInputMethodQueryEvent*>(e);
        const auto asked = quint32(q->queries().toInt());
        for (quint32 bit = 1; bit; bit <<= 1)
            if (asked & bit) {
                const auto query = Qt::InputMethodQuery(bit);
                q->setValue(query, textInput_.inputMethodQuery(query));
            }
        q->accept();
        return true;
    }
    case QEvent::ScreenChangeInternal:
        configure();
        break;
    default:
        break;
    }
    return QWindow::event(e);
}

} // namespace kit
