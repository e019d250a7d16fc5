#include "kit/widgets/AutoSizeText.h"

#include "kit/scheduler/Scheduler.h"
#include "kit/text/TextPainter.h"

#include <cmath>

namespace kit {

double AutoSizeGroup::size() const {
    double s = kInfinity;
    for (const auto& [member, needed] : needs_)
        s = std::min(s, needed);
    return s;
}

bool AutoSizeGroup::report(const void* member, double needed) {
    const double before = size();
    needs_[member] = needed;
    return size() != before;
}

bool AutoSizeGroup::remove(const void* member) {
    const double before = size();
    needs_.erase(member);
    return size() != before;
}

namespace {

bool autoSizeTextFits(const AutoSizeTextProps& props, const TextStyle& style, double size, double scale,
                      const BoxConstraints& c) {
    const bool wrap = props.softWrap.value_or(true);
    // Wrapped text without a line limit fits any height that has no bound, whatever its size.
    if (wrap && !props.maxLines && !std::isfinite(c.maxHeight)) return true;
    TextStyle s = style;
    s.fontSize = size;
    TextPainter painter({.text = TextSpan{.text = props.data, .style = s},
                         .textAlign = props.textAlign.value_or(TextAlign::start),
                         .textScaleFactor = scale,
                         .maxLines = props.maxLines});
    painter.layout(0, wrap ? c.maxWidth : kInfinity);
    if (painter.didExceedMaxLines()) return false;
    if (!wrap && painter.width() > c.maxWidth + 1e-6) return false;
    return painter.height() <= c.maxHeight + 1e-6;
}

// Fits the font of a text to constraints: from the text's style at its start size and its text scale, the size
// to draw at.
using FontFit = std::function<double(const BoxConstraints&, const TextStyle&, double)>;

// The paragraph of an auto-sized text: it fits the font to the constraints of each layout itself, so that the
// text needs no builder and no second widget below it to learn them.
class RenderFittedParagraph final : public RenderParagraph {
public:
    FontFit fit{};
    // The size the style asks for, which each fit starts from, and the size of the last fit.
    double start = TextStyle::kDefaultFontSize;
    std::optional<double> fitted{};
    void performLayout() override {
        const TextSpan& span = *text().textSpan();
        if (fit && span.style) {
            TextStyle style = *span.style;
            style.fontSize = start;
            const double size = fit(constraints_, style, textPainter().props().textScaleFactor);
            fitted = size;
            if (span.style->fontSize != size) {
                Config c = config();
                style.fontSize = size;
                c.text = TextSpan{.text = span.text, .style = std::move(style)};
                applyConfig(std::move(c));
            }
        }
        RenderParagraph::performLayout();
    }
};

// The auto-sized text's paragraph, configured from the text's own widget.
struct FittedParagraphProps {
    KeyRef key{};
    std::shared_ptr<const AutoSizeText> text{};
    FontFit fit{};
};
class FittedParagraph final : public PropsWidget<LeafRenderObjectWidget, FittedParagraphProps> {
public:
    using PropsWidget::PropsWidget;
    void updateRenderObject(BuildContext& context, RenderObject& r) const override {
        auto& paragraph = static_cast<RenderFittedParagraph&>(r);
        const AutoSizeTextProps& p = props.text->props;
        TextStyle shown = DefaultTextStyle::of(context).style.merge(p.style);
        paragraph.start = shown.effectiveFontSize();
        // Drawn at the size of the last fit until the next layout fits it again.
        shown.fontSize = paragraph.fitted.value_or(paragraph.start);
        // The text resolves the scale (its own, else the MediaQuery's) as a plain text does.
        paragraph.setConfig(RichText::config(context, Text::resolve(context, {.data = p.data,
                                                                              .style = std::move(shown),
                                                                              .textAlign = p.textAlign,
                                                                              .textDirection = p.textDirection,
                                                                              .softWrap = p.softWrap,
                                                                              .overflow = p.overflow,
                                                                              .textScaleFactor = p.textScaleFactor,
                                                                              .maxLines = p.maxLines})));
        paragraph.fit = props.fit;
        // A rebuild may follow a new group size: the fit is made again.
        paragraph.markNeedsLayout();
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override {
        return std::make_unique<RenderFittedParagraph>();
    }
};

class AutoSizeTextState : public StateOf<AutoSizeText> {
public:
    void initState() override { listen(); }
    void didUpdateWidget(const StatefulWidget& old) override {
        const auto& previous = static_cast<const AutoSizeText&>(old).props.group;
        if (previous != widget().props.group) {
            leave(previous);
            listen();
        }
    }
    void dispose() override { leave(widget().props.group); }

    WidgetRef build(BuildContext& context) override {
        // The paragraph reads the text's props from this element's widget, which it keeps alive.
        return make<FittedParagraph>(
            {.text = std::static_pointer_cast<const AutoSizeText>(static_cast<Element&>(context).widgetRef()),
             .fit = [this](const BoxConstraints& c, const TextStyle& style, double scale) {
                 return fit(c, style, scale);
             }});
    }

private:
    void listen() {
        if (const auto& g = widget().props.group)
            listener_ = g->addListener([this] {
                if (mounted()) setState();
            });
    }
    void leave(const std::shared_ptr<AutoSizeGroup>& g) {
        if (!g) return;
        g->removeListener(listener_);
        listener_ = 0;
        if (g->remove(this)) notifyLater(g);
    }
    void notifyLater(const std::shared_ptr<AutoSizeGroup>& g) {
        std::weak_ptr<AutoSizeGroup> weak = g;
        if (Scheduler* s = context().scheduler()) {
            s->addPostFrameCallback([weak](Duration) {
                if (auto group = weak.lock()) group->notifyListeners();
            });
            s->scheduleFrame();
        } else {
            g->notifyListeners();
        }
    }
    double fit(const BoxConstraints& constraints, const TextStyle& style, double scale) {
        const AutoSizeTextProps& p = widget().props;
        double size = AutoSizeText::fittingFontSize(p, style, scale, constraints);
        if (p.group) {
            // The others hear of a new group size after this frame, not in the middle of its layout.
            if (p.group->report(this, size)) notifyLater(p.group);
            size = std::min(size, p.group->size());
        }
        return size;
    }
    int listener_ = 0;
};

} // namespace

std::unique_ptr<State> AutoSizeText::createState() const {
    return std::make_unique<AutoSizeTextState>();
}

double AutoSizeText::fittingFontSize(const AutoSizeTextProps& props, const TextStyle& style, double scale,
                                     const BoxConstraints& constraints) {
    // Bounds that make no sense fall back to something that cannot loop: a step of 1, the maximum at least the
    // minimum.
    const double step = props.stepGranularity > 0 && std::isfinite(props.stepGranularity) ? props.stepGranularity : 1;
    const double lo = std::isfinite(props.minFontSize) && props.minFontSize > 0 ? props.minFontSize : 1;
    const double hi = std::max(props.maxFontSize, lo);
    const double start = std::clamp(style.effectiveFontSize(), lo, hi);
    if (autoSizeTextFits(props, style, start, scale, constraints)) return start;
    const double first = std::ceil(lo / step - 1e-9);
    const double last = std::floor(start / step + 1e-9);
    if (last < first) return lo;
    // Fitting only gets easier as the font shrinks: search the multiples by halves.
    double a = first, b = last, best = -1;
    while (a <= b) {
        const double mid = std::floor((a + b) / 2);
        if (autoSizeTextFits(props, style, mid * step, scale, constraints)) {
            best = mid;
            a = mid + 1;
        } else {
            b = mid - 1;
        }
    }
    return (best >= 0 ? best : first) * step;
}

} // namespace kit
