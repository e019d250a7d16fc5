/*
 * Turns grid properties into grid views after forcing counts, spacings and aspect ratios into
 * usable ranges. The count view knows its tiles across when it is built. The extent view can only
 * pass on its largest tile extent; its delegate works out the count at layout, once the cross
 * extent is known, and leaves the rest to the fixed-count delegate. The administration grid
 * assembles its own view with its own defaults.
 */
#include "component/middleWidget/WGridView.h"

#include "kit/scroll/RenderSliverList.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

// The clamp runs on 64 bits before the narrowing, so 0 gives 1 and 5000000000 gives 10000 instead
// of a wrapped int. The fallback is returned as it is, without the clamp.
int grid_tiles::safeCount(std::optional<std::int64_t> count, int fallback) {
    if (!count) return fallback;
    return static_cast<int>(std::clamp<std::int64_t>(*count, 1, 10000));
}

// An absent or infinite spacing also counts as 0.
double grid_tiles::safeSpacing(std::optional<double> spacing) {
    return spacing && std::isfinite(*spacing) && *spacing > 0 ? *spacing : 0.0;
}

// An absent or infinite ratio also counts as 1, a square tile.
double grid_tiles::safeAspect(std::optional<double> aspect) {
    return aspect && std::isfinite(*aspect) && *aspect > 0 ? *aspect : 1.0;
}

int grid_tiles::extentCount(double crossExtent, double maxExtent, double crossSpacing) {
    const double stride = maxExtent + crossSpacing;
    // The negated comparison catches NaN as well as 0 and negative strides. An infinite cross
    // extent has to stop here too, since the quotient could not be converted to an int.
    if (!(stride > 0) || !std::isfinite(crossExtent)) return 1;
    return std::max(1, static_cast<int>(std::ceil(crossExtent / stride)));
}

// There is one gap fewer than there are tiles: 300 across with 5 tiles and a spacing of 8 leaves
// 300 - 32 = 268, or 53.6 each. Gaps wider than the whole line give 0 rather than a negative
// extent. The count must be at least 1, as it is the divisor.
double grid_tiles::tileCrossExtent(double crossExtent, int count, double crossSpacing) {
    return std::max(0.0, crossExtent - (count - 1) * crossSpacing) / count;
}

namespace {

// The tile count of an extent grid, decided once the cross extent is known.
class WGridExtentDelegate final : public kit::SliverGridDelegate {
public:
    WGridExtentDelegate(double maxExtent, double mainSpacing, double crossSpacing, double aspect)
        : maxExtent_(maxExtent)
        , mainSpacing_(mainSpacing)
        , crossSpacing_(crossSpacing)
        , aspect_(aspect) {}
    kit::SliverGridGeometry layout(const kit::SliverConstraints& c) const override {
        // Made anew at each layout, because the count follows the cross extent in the constraints.
        const kit::SliverGridDelegateWithFixedCrossAxisCount fixed(
            {.crossAxisCount = grid_tiles::extentCount(c.crossAxisExtent, maxExtent_, crossSpacing_),
             .mainAxisSpacing = mainSpacing_,
             .crossAxisSpacing = crossSpacing_,
             .childAspectRatio = aspect_});
        return fixed.layout(c);
    }

private:
    double maxExtent_, mainSpacing_, crossSpacing_, aspect_;
};

kit::WidgetRef wGridView(const WGridViewProps& g, kit::SliverGridDelegateRef delegate) {
    return kit::make<kit::GridView>(
        {.scroll = {.scrollDirection = g.scrollDirection, .physics = g.physics, .shrinkWrap = g.shrinkWrap},
         .padding = g.padding,
         .gridDelegate = std::move(delegate),
         .children = g.children});
}

} // namespace

kit::WidgetRef WGridViewCount::build(kit::BuildContext&) const {
    const auto& g = props.grid;
    return wGridView(g, std::make_shared<const kit::SliverGridDelegateWithFixedCrossAxisCount>(
                            kit::SliverGridDelegateWithFixedCrossAxisCount::Props{
                                .crossAxisCount = std::max(1, props.crossAxisCount),
                                .mainAxisSpacing = grid_tiles::safeSpacing(g.mainAxisSpacing),
                                .crossAxisSpacing = grid_tiles::safeSpacing(g.crossAxisSpacing),
                                .childAspectRatio = grid_tiles::safeAspect(g.childAspectRatio)}));
}

kit::WidgetRef WGridViewExtent::build(kit::BuildContext&) const {
    const auto& g = props.grid;
    // An unusable largest extent becomes 0; if the cross spacing is 0 as well, the stride is 0 and
    // extentCount settles on one tile per line.
    return wGridView(g, std::make_shared<const WGridExtentDelegate>(grid_tiles::safeSpacing(props.maxCrossAxisExtent),
                                                                    grid_tiles::safeSpacing(g.mainAxisSpacing),
                                                                    grid_tiles::safeSpacing(g.crossAxisSpacing),
                                                                    grid_tiles::safeAspect(g.childAspectRatio)));
}

kit::WidgetRef AdminGridViewCountM::build(kit::BuildContext&) const {
    // Spacings not above 0 keep the tiles one pixel apart.
    auto atLeastOne = [](std::optional<double> v) { return v && *v > 0 ? *v : 1.0; };
    const auto& p = props;
    // Only a missing list brings up the placeholder text; an empty list is kept and gives a grid
    // without tiles.
    std::vector<kit::WidgetRef> tiles =
        p.children ? *p.children : std::vector<kit::WidgetRef>{kit::make<kit::Text>({.data = u"无有效组件"_s})};
    return kit::make<kit::GridView>(
        {.scroll = {.scrollDirection = kit::Axis::vertical, .physics = p.physics.value_or(nullptr), .shrinkWrap = true},
         .padding = p.padding,
         .gridDelegate = std::make_shared<const kit::SliverGridDelegateWithFixedCrossAxisCount>(
             kit::SliverGridDelegateWithFixedCrossAxisCount::Props{
                 .crossAxisCount = grid_tiles::safeCount(p.crossAxisCount, 2),
                 .mainAxisSpacing = atLeastOne(p.mainAxisSpacing),
                 .crossAxisSpacing = atLeastOne(p.crossAxisSpacing),
                 .childAspectRatio = grid_tiles::safeAspect(p.childAspectRatio)}),
         .children = std::move(tiles)});
}
