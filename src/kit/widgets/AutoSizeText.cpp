#include "kit/widgets/AutoSizeText.h"

#include "kit/scheduler/Scheduler.h"
#include "kit/text/TextPainter.h"
#include "kit/widgets/MediaQuery.h"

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

// The paragraph of an auto-sized text: it fits the font to the constraints of each layout itself, so that the
// text needs no builder and no second widget below it to learn them.
class RenderFittedParagraph final : public RenderParagraph {
public:
    // The font size to draw at under the given constraints, for the style the text is shown in now.
    std::function<double(const BoxConstraints&, const TextStyle&)> fit{};
    void performLayout() override {
        const TextSpan& span = *text().textSpan();
        if (fit && span.style) {
            const double size = fit(constraints_, *span.style);
            if (span.style->fontSize != size) {
                Config c = config();
                TextSpan sized = span;
                sized.style->fontSize = size;
                c.text = std::move(sized);
                applyConfig(std::move(c));
            }
        }
        RenderParagraph::performLayout();
    }
};

class FittedParagraph final : public RichText {
public:
    struct Props {
        RichText::Props text{};
        std::function<double(const BoxConstraints&, const TextStyle&)> fit{};
    };
    explicit FittedParagraph(Props p)
        : RichText(std::move(p.text))
        , fit_(std::move(p.fit)) {}
    void updateRenderObject(BuildContext& context, RenderObject& r) const override {
        RichText::updateRenderObject(context, r);
        auto& paragraph = static_cast<RenderFittedParagraph&>(r);
        paragraph.fit = fit_;
        // A rebuild may follow a new group size: the fit is made again.
        paragraph.markNeedsLayout();
    }

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override {
        return std::make_unique<RenderFittedParagraph>();
    }

private:
    std::function<double(const BoxConstraints&, const TextStyle&)> fit_{};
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
        const AutoSizeTextProps& p = widget().props;
        TextStyle shown = DefaultTextStyle::of(context).style.merge(p.style);
        scale_ = p.textScaleFactor ? *p.textScaleFactor
                                   : (MediaQuery::maybeOf(context) ? MediaQuery::of(context).textScaleFactor : 1.0);
        start_ = shown.effectiveFontSize();
        // Drawn at the size of the last fit until the next layout fits it again.
        shown.fontSize = fitted_.value_or(start_);
        return make<FittedParagraph>(
            {.text = Text::resolve(context, {.data = p.data,
                                             .style = std::move(shown),
                                             .textAlign = p.textAlign,
                                             .textDirection = p.textDirection,
                                             .softWrap = p.softWrap,
                                             .overflow = p.overflow,
                                             .textScaleFactor = scale_,
                                             .maxLines = p.maxLines}),
             .fit = [this](const BoxConstraints& c, const TextStyle& shown) { return fit(c, shown); }});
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
    double fit(const BoxConstraints& constraints, const TextStyle& shown) {
        const AutoSizeTextProps& p = widget().props;
        TextStyle style = shown;
        style.fontSize = start_;
        double size = AutoSizeText::fittingFontSize(p, style, scale_, constraints);
        if (p.group) {
            // The others hear of a new group size after this frame, not in the middle of its layout.
            if (p.group->report(this, size)) notifyLater(p.group);
            size = std::min(size, p.group->size());
        }
        fitted_ = size;
        return size;
    }
    int listener_ = 0;
    // The font size and text scale of the last build, which fits start from; the shown text has the rest of
    // the style.
    double start_ = TextStyle::kDefaultFontSize;
    double scale_ = 1;
    std::optional<double> fitted_{};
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
