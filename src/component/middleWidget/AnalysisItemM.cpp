/*
 * Draws a statistics card from one record: a name with an optional remark bubble, a large number
 * that counts up, and small title and value lines below it. build() reads the record and arranges
 * these parts by alignment, by minimum width and by whether the value goes on top. The number runs
 * in its own animated widget, which parses the text with numberOf(), formats each frame with
 * numberText() and fits it to one line. A value that is not a number takes the same path without
 * the animation. Colours written in the record win over those in the props.
 */
#include "component/middleWidget/AnalysisItemM.h"

#include "base/TextForm.h"
#include "component/middleWidget/SmartTipsM.h"
#include "kit/animation/AnimationController.h"
#include "kit/material/Theme.h"
#include "kit/text/TextPainter.h"
#include "kit/widgets/AutoSizeText.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Text.h"
#include "kit/widgets/TickerProvider.h"
#include "kit/widgets/Transitions.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Used both for measuring and as the lower limit of the shrinking text; the two must agree, or the
// underline and bubble would appear at the wrong widths.
constexpr double kRiseMinFont = 12;

struct RiseNumberTextProps {
    kit::KeyRef key{};
    QString value{};
    kit::TextStyle style{};
    // In milliseconds.
    int duration = 1200;
    std::shared_ptr<kit::AutoSizeGroup> group{};
    // Where a cut text sits in the width it fills.
    kit::TextAlign textAlign = kit::TextAlign::start;
};
class RiseNumberText : public kit::PropsWidget<kit::StatefulWidget, RiseNumberTextProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// One line that shrinks to fit; a text too wide even at the smallest size gives way to a bubble holding it whole.
kit::WidgetRef fittedLine(const QString& text, const RiseNumberTextProps& p) {
    // The width is known only at layout, so the choice between plain line and bubble is made
    // inside a LayoutBuilder.
    return kit::make<kit::LayoutBuilder>({.builder = [text, style = p.style, group = p.group, align = p.textAlign](
                                                         kit::BuildContext&, const kit::BoxConstraints& c) {
        kit::TextStyle smallest = style;
        smallest.fontSize = kRiseMinFont;
        kit::TextPainter tp({.text = kit::InlineSpan(kit::TextSpan{.text = text, .style = smallest})});
        tp.layout();
        // An unbounded width counts as fitting. With 100 available, a text 90 wide at the smallest
        // size stays a plain line, while one 130 wide is underlined, cut with an ellipsis and
        // wrapped in the bubble.
        const bool fits = !std::isfinite(c.maxWidth) || tp.width() <= c.maxWidth;
        kit::TextStyle shown = style;
        if (!fits) shown.decoration = kit::TextDecoration::underline();
        kit::WidgetRef line = kit::make<kit::AutoSizeText>({.data = text,
                                                            .style = shown,
                                                            .minFontSize = kRiseMinFont,
                                                            .group = group,
                                                            .textAlign = align,
                                                            .softWrap = false,
                                                            .overflow = kit::TextOverflow::ellipsis,
                                                            .maxLines = 1});
        if (fits) return line;
        return kit::make<SmartTipsM>(SmartTipsMProps{.text = text, .child = line});
    }});
}

// Runs from start_ to the number in the props; the value shown is worked out in each frame and is
// not stored.
class RiseNumberState final : public kit::SingleTickerProviderStateMixin<RiseNumberText> {
public:
    void initState() override {
        const auto target = AnalysisItemM::numberOf(widget().props.value);
        // Decides whether the frames on the way show decimals: a target of 7 counts in whole
        // numbers, one of 7.5 with two decimals.
        whole_ = target && *target == std::trunc(*target);
        controller_ =
            kit::AnimationController::create(*this, {.duration = std::chrono::milliseconds(widget().props.duration)});
        controller_->forward(0.0);
    }
    // Counts again only when both old and new value are numbers and they differ, so a rebuild with
    // the same value does not restart the animation. The new run starts from the old target, even
    // if the last one had not reached it.
    void didUpdateWidget(const kit::StatefulWidget& oldWidget) override {
        const auto before = AnalysisItemM::numberOf(static_cast<const RiseNumberText&>(oldWidget).props.value);
        const auto now = AnalysisItemM::numberOf(widget().props.value);
        if (before && now && *before != *now) {
            start_ = *before;
            // Both ends must be whole: going from 3 to 5.5 needs decimals on the way.
            whole_ = *before == std::trunc(*before) && *now == std::trunc(*now);
            controller_->forward(0.0);
        }
    }
    void dispose() override {
        // The controller was created with this state as its ticker provider, so it is let go
        // before the provider itself is disposed.
        controller_.reset();
        kit::SingleTickerProviderStateMixin<RiseNumberText>::dispose();
    }

    kit::WidgetRef build(kit::BuildContext&) override {
        const auto& p = widget().props;
        const auto target = AnalysisItemM::numberOf(p.value);
        if (!target) return fittedLine(p.value, p);
        auto controller = controller_;
        const double from = start_, to = *target;
        const bool whole = whole_;
        // The builder copies its inputs, so it does not reach back into the state when a frame
        // comes. Halfway from 0 to 5 the value is 2.5, shown as "2" when whole and as "2.50"
        // otherwise.
        return kit::make<kit::AnimatedBuilder>(
            {.animation = controller_,
             .builder = [controller, from, to, whole, p](kit::BuildContext&, const kit::WidgetRef&) {
                 const double t = std::clamp(controller->value(), 0.0, 1.0);
                 return fittedLine(AnalysisItemM::numberText(from + t * (to - from), whole), p);
             }});
    }

private:
    std::shared_ptr<kit::AnimationController> controller_;
    double start_ = 0;
    bool whole_ = false;
};

std::unique_ptr<kit::State> RiseNumberText::createState() const {
    return std::make_unique<RiseNumberState>();
}

// A missing field, a null one and a record that is not a map all give the empty text, which
// build() takes as nothing to show.
QString textAt(const Value& map, const QString& key) {
    if (!map.isMap()) return {};
    const Value v = map.get(key);
    return v.isNull() ? QString() : base::textForm(v);
}

// How one alignment places columns, rows and the content in the card.
struct CardAlign {
    kit::CrossAxisAlignment cross;
    kit::MainAxisAlignment main;
    kit::Alignment box;
    kit::TextAlign text;
};
// Anything but center and end falls to the start placement.
CardAlign cardAlignOf(SingleDirectionAlign a) {
    switch (a) {
    case SingleDirectionAlign::center:
        return {kit::CrossAxisAlignment::center, kit::MainAxisAlignment::center, kit::Alignment::center(),
                kit::TextAlign::center};
    case SingleDirectionAlign::end:
        return {kit::CrossAxisAlignment::end, kit::MainAxisAlignment::end, kit::Alignment::centerRight(),
                kit::TextAlign::end};
    default:
        return {kit::CrossAxisAlignment::start, kit::MainAxisAlignment::start, kit::Alignment::centerLeft(),
                kit::TextAlign::start};
    }
}

kit::WidgetRef gap(double w, double h) {
    return kit::make<kit::SizedBox>({.width = w, .height = h});
}

} // namespace

// Spaces around the number are allowed, but not group separators: "1,200" does not parse, so it is
// shown as it was written and not counted.
std::optional<double> AnalysisItemM::numberOf(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // "NaN" and "Infinity" read as numbers but have no figure to count to.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Whole mode cuts and does not round: 1234.9 becomes "1,234". Otherwise a value without a fraction
// has no decimals, and 1234.5 becomes "1,234.50".
QString AnalysisItemM::numberText(double v, bool whole) {
    if (whole) v = std::trunc(v);
    const QString raw = v == std::trunc(v) ? QString::number(v, 'f', 0) : QString::number(v, 'f', 2);
    return splitStr(raw);
}

// Puts a comma before each full group of three digits, counted from the right, in the integer part
// only.
QString AnalysisItemM::splitStr(const QString& text) {
    QString rest = text;
    const bool negative = rest.startsWith(u'-');
    // The sign must not count as a digit: "-123456" would otherwise become "-,123,456" instead of
    // "-123,456".
    if (negative) rest.remove(0, 1);
    const QStringList pieces = rest.split(u'.');
    const QString& integer = pieces.first();
    if (integer.size() > 3) {
        QString out;
        for (qsizetype i = 0; i < integer.size(); ++i) {
            const qsizetype fromRight = integer.size() - i;
            // For "1234567" six digits remain at index 1 and three at index 4, which gives
            // "1,234,567". The test on i keeps a comma from standing first when the length is a
            // multiple of three.
            if (i > 0 && fromRight % 3 == 0) out += u',';
            out += integer[i];
        }
        if (pieces.size() == 2) out += u'.' + pieces[1];
        rest = out;
    }
    return negative ? u'-' + rest : rest;
}

// Reads a colour number written as text, decimal or with 0x, with or without a sign. Anything else
// gives no colour, and the callers put their default in its place.
std::optional<kit::Color> AnalysisItemM::colorOf(const Value& text) {
    if (!text.isString()) return std::nullopt;
    QString s = text.toString().trimmed();
    bool negative = false;
    // The sign is taken off before the prefix test, so that a signed hexadecimal number is
    // recognised too.
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        base = 16;
        s.remove(0, 2);
    }
    bool ok = false;
    const qulonglong n = s.toULongLong(&ok, base);
    if (!ok || s.isEmpty()) return std::nullopt;
    // A negative number wraps as in two's complement: "-1" ends as 0xFFFFFFFF and "-16777216" as
    // 0xFF000000. Only the low 32 bits are kept.
    const quint64 bits = negative ? quint64(0) - n : n;
    return kit::Color(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

kit::WidgetRef AnalysisItemM::build(kit::BuildContext& context) const {
    const auto& p = props;
    const Value& record = p.listData;
    const Value image = record.isMap() ? record.get(u"image"_s) : Value();
    const QString name = textAt(record, u"name"_s);
    const QString remark = textAt(record, u"remark"_s);
    const QString valueTitle = textAt(image, u"title"_s);
    const bool tips = !remark.isEmpty() && !p.forcedHideTips;
    const CardAlign aligned = cardAlignOf(p.align);
    const auto cross = aligned.cross;
    const auto mainAlign = aligned.main;
    const kit::TextStyle keyStyle{.color = p.keyColor, .fontSize = 12};

    kit::WidgetList rows;
    // Called at most once per build, above or below the figures, as the two conditions on
    // valueAtTop exclude each other. The infinite width makes the row fill the card, without which
    // its main alignment would have no room to act.
    const auto nameLine = [&] {
        kit::WidgetList parts{kit::make<kit::Text>(
            {.data = name, .style = kit::TextStyle{.color = p.titleColor, .fontSize = p.titleFontSize}})};
        if (tips) {
            parts.push_back(gap(5, 0));
            parts.push_back(kit::make<SmartTipsM>(SmartTipsMProps{.text = remark}));
        }
        return kit::make<kit::SizedBox>(
            {.width = kit::kInfinity,
             .child = kit::make<kit::Row>({.mainAxisAlignment = mainAlign, .children = std::move(parts)})});
    };
    if (!name.isEmpty() && !p.valueAtTop) {
        rows.push_back(nameLine());
        rows.push_back(gap(0, 4));
    }

    kit::WidgetList main;
    if (!valueTitle.isEmpty()) {
        kit::WidgetList title{kit::make<kit::Text>({.data = valueTitle, .style = keyStyle})};
        // The bubble moves beside the value's title only when there is no name to carry it; with
        // neither name nor title, the remark is not shown.
        if (name.isEmpty() && tips) {
            title.push_back(gap(5, 0));
            title.push_back(kit::make<SmartTipsM>(SmartTipsMProps{.text = remark}));
        }
        main.push_back(kit::make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min, .children = std::move(title)}));
        // The space is horizontal, for the row layout; in the stacked layout of minimum width it
        // shrinks to nothing.
        main.push_back(gap(p.isMinWidth ? 0 : 12, 0));
    }
    if (image.isMap() && !image.get(u"value"_s).isNull()) {
        kit::TextStyle style = kit::Theme::of(context).textTheme.displaySmall;
        style.fontSize = 25;
        style.fontWeight = kit::FontWeight::w700();
        style.color = colorOf(image.get(u"color"_s)).value_or(p.dataColor);
        // The key is the same at each build, so a changed value reaches the existing state and
        // counts on from the old number instead of starting at 0.
        kit::WidgetRef number = kit::make<RiseNumberText>({.key = kit::valueKey(u"analysis-rise"_s),
                                                           .value = textAt(image, u"value"_s),
                                                           .style = style,
                                                           .group = p.group,
                                                           .textAlign = aligned.text});
        // In a row the number needs Flexible to get a limited width; with an unbounded one
        // fittedLine() would take any text as fitting. In the column it is added directly.
        main.push_back(p.isMinWidth ? number : kit::make<kit::Flexible>({.child = number}));
    }
    if (!main.empty()) {
        // Minimum width stacks title and number. The row instead sets both on one baseline, since
        // their font sizes differ.
        if (p.isMinWidth)
            rows.push_back(kit::make<kit::Column>(
                {.mainAxisSize = kit::MainAxisSize::min, .crossAxisAlignment = cross, .children = std::move(main)}));
        else
            rows.push_back(kit::make<kit::Row>({.mainAxisAlignment = mainAlign,
                                                .crossAxisAlignment = kit::CrossAxisAlignment::baseline,
                                                .textBaseline = kit::TextBaseline::alphabetic,
                                                .children = std::move(main)}));
    }

    const Value kpi = image.isMap() ? image.get(u"kpi"_s) : Value();
    // An empty list adds no line and no gap above it.
    if (kpi.isList() && !kpi.asList()->isEmpty()) {
        rows.push_back(gap(0, 4));
        for (const Value& entry : *kpi.asList()) {
            const QString title = textAt(entry, u"title"_s);
            // Each line has its own colour, grey when it gives none that can be read.
            const kit::Color color =
                colorOf(entry.isMap() ? entry.get(u"color"_s) : Value()).value_or(kit::Color(0xFF9E9E9E));
            kit::WidgetList line{kit::make<kit::Text>({.data = title, .style = keyStyle})};
            // The gap separates title and value on one row, so it is dropped without a title and
            // in the stacked layout.
            if (!title.isEmpty() && !p.isMinWidth) line.push_back(gap(16, 0));
            line.push_back(kit::make<kit::Text>(
                {.data = textAt(entry, u"value"_s), .style = kit::TextStyle{.color = color, .fontSize = 12}}));
            if (p.isMinWidth)
                rows.push_back(kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                                       .crossAxisAlignment = cross,
                                                       .children = std::move(line)}));
            else
                rows.push_back(kit::make<kit::Row>({.mainAxisAlignment = mainAlign, .children = std::move(line)}));
        }
    }
    if (!name.isEmpty() && p.valueAtTop) {
        rows.push_back(gap(0, 4));
        rows.push_back(nameLine());
    }

    kit::WidgetRef content = kit::make<kit::Column>(
        {.mainAxisSize = kit::MainAxisSize::min, .crossAxisAlignment = cross, .children = std::move(rows)});
    const kit::BoxDecoration frame{.color = p.backgroundColor,
                                   .border = kit::Border::all(p.borderLineColor, 1),
                                   .borderRadius = kit::BorderRadius::circular(8)};
    const kit::Alignment at = aligned.box;
    // Each side is settled on its own: a parent offering 300 in width and no limit in height gives
    // a card of 300 by 140.
    return kit::make<kit::LayoutBuilder>(
        {.builder = [content, frame, at](kit::BuildContext&, const kit::BoxConstraints& c) {
            // The whole card, margin included, fills what the parent offers, or 140 where that is unbounded.
            return kit::make<kit::SizedBox>({.width = std::isfinite(c.maxWidth) ? c.maxWidth : 140.0,
                                             .height = std::isfinite(c.maxHeight) ? c.maxHeight : 140.0,
                                             .child = kit::make<kit::Container>({.margin = kit::EdgeInsets::all(4),
                                                                                 .padding = kit::EdgeInsets::all(10),
                                                                                 .alignment = at,
                                                                                 .decoration = frame,
                                                                                 .child = content})});
        }});
}
