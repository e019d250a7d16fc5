/*
 * Turns a caught build error into a widget. A builder set by the application gets the first say;
 * without one, or when it returns null, the box drawn here takes over. The message reaches that
 * box through updateRenderObject, as makeRenderObject creates it empty. A new message asks for a
 * repaint but no layout, since the size comes from the constraints alone.
 */
#include "kit/widgets/ErrorWidget.h"

#include "kit/text/TextPainter.h"

namespace kit {

namespace {

constexpr double kErrorBoxUnboundedSide = 100;
constexpr double kErrorBoxPadding = 8;

class RenderErrorBox : public RenderBox {
public:
    void setMessage(const QString& message) {
        if (message == message_) return;
        message_ = message;
        markNeedsPaint();
    }
    bool sizedByParent() const override { return true; }
    void performResize() override { size_ = computeDryLayout(constraints()); }
    void performLayout() override {}
    Size computeDryLayout(const BoxConstraints& c) override {
        // An unbounded side becomes 100 before constrain applies the minimum: an infinite maxWidth
        // with a minWidth of 150 gives 150.
        const double w = std::isfinite(c.maxWidth) ? c.maxWidth : kErrorBoxUnboundedSide;
        const double h = std::isfinite(c.maxHeight) ? c.maxHeight : kErrorBoxUnboundedSide;
        return c.constrain({w, h});
    }
    bool hitTestSelf(Offset) override { return true; }
    void paint(PaintingContext& context, Offset offset) override {
        Canvas& canvas = context.canvas();
        const Rect box = Rect::fromOffsetSize(offset, size_);
        canvas.drawRect(box, Paint{.color = Color(0xF0900000)});
        // The padding takes 8 on both sides, so a width of 100 leaves 84 for the text and a width
        // of 16 leaves none.
        if (message_.isEmpty() || size_.width <= 2 * kErrorBoxPadding) return;
        TextPainter text(
            {.text = TextSpan{.text = message_, .style = TextStyle{.color = Color(0xFFFFFF66), .fontSize = 12}},
             .textAlign = TextAlign::left});
        text.layout(0, size_.width - 2 * kErrorBoxPadding);
        canvas.save();
        // The text is laid out to a width only, so a long message can run taller than the box.
        canvas.clipRect(box);
        text.paint(canvas, offset + Offset{kErrorBoxPadding, kErrorBoxPadding});
        canvas.restore();
    }
    QString debugName() const override { return QStringLiteral("RenderErrorBox"); }

private:
    QString message_{};
};

ErrorWidget::Builder& errorWidgetBuilder() {
    static ErrorWidget::Builder builder{};
    return builder;
}

} // namespace

std::unique_ptr<RenderObject> ErrorWidget::makeRenderObject() const {
    return std::make_unique<RenderErrorBox>();
}

void ErrorWidget::updateRenderObject(BuildContext&, RenderObject& r) const {
    static_cast<RenderErrorBox&>(r).setMessage(props.message);
}

void ErrorWidget::setBuilder(Builder builder) {
    errorWidgetBuilder() = std::move(builder);
}

WidgetRef ErrorWidget::build(const KitErrorDetails& details) {
    if (const auto& custom = errorWidgetBuilder()) {
        if (WidgetRef w = custom(details)) return w;
    }
    return make<ErrorWidget>({.message = details.message});
}

} // namespace kit
