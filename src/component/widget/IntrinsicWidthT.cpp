#include "component/widget/IntrinsicWidthT.h"

#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// A step of zero or below (or not a number) would divide by zero when rounding: it counts as no step.
std::optional<double> intrinsicUsableStep(const std::optional<double>& step) {
    return step && *step > 0 ? step : std::nullopt;
}
} // namespace

IntrinsicWidthT::IntrinsicWidthT()
    : Descriptor(u"尽可能宽"_s, u"IntrinsicWidthT"_s, u"child"_s) {}

KeyTable<IntrinsicWidthT> IntrinsicWidthT::describe() {
    return KeyTable<IntrinsicWidthT>()
        .alias()
        .prop<CastDouble>(u"stepWidth"_s, &IntrinsicWidthT::stepWidth)
        .prop<CastDouble>(u"stepHeight"_s, &IntrinsicWidthT::stepHeight)
        .slot(u"child"_s, &IntrinsicWidthT::child);
}

kit::WidgetRef IntrinsicWidthT::build() {
    return kit::make<kit::IntrinsicWidth>({.stepWidth = intrinsicUsableStep(stepWidth),
                                           .stepHeight = intrinsicUsableStep(stepHeight),
                                           .child = layout_family::childView(child, this)});
}
