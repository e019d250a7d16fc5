/*
 * Fills in the light and dark colour sets for charts and finds which set applies at a point in the
 * widget tree. The constructor picks each colour from a brightness, and one macro list then drives
 * both comparison and hash, so the two agree on which fields count. A lookup through
 * KuChartTheme::of tries a chart theme first, then falls back to KuTheme::of, which ends at the
 * ambient brightness. When a theme widget is replaced, updateShouldNotify compares the old and new
 * records by value.
 */
#include "charts/theme/KuChartTheme.h"

#include "kit/material/Theme.h"

#include <functional>

namespace charts {

namespace {

// The top byte is the opacity, then red, green and blue: 0xBF000816 starts with 0xBF, 191 of 255,
// so about 75% opaque.
constexpr kit::Color argb(std::uint32_t v) {
    return kit::Color(v);
}

// Order counts: the shifted seed carries earlier fields into each step. The added constant keeps a
// zero value from vanishing: seed 0 with v 0 gives the constant, not 0. Unsigned arithmetic wraps
// on overflow.
void combineHash(std::size_t& seed, std::size_t v) {
    seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

// The colour fields have no initialisers in the header, so a field added there needs its line here
// too. Any brightness but light takes the second colour.
KuChartThemeData::KuChartThemeData(Brightness b)
    : brightness(b) {
    const bool light = b == Brightness::light;
    const kit::Color white = argb(0xFFFFFFFF), black = argb(0xFF000000), transparent = argb(0x00000000);
    backgroundColor = transparent;
    axisLabelColor = light ? argb(0xFF686868) : argb(0xFFF2F2F2);
    axisTitleColor = light ? argb(0xFF424242) : white;
    axisLineColor = light ? argb(0xFFB5B5B5) : argb(0xFF656565);
    majorGridLineColor = light ? argb(0xFFDBDBDB) : argb(0xFF464A56);
    minorGridLineColor = light ? argb(0xFFEAEAEA) : argb(0xFF464A56);
    majorTickLineColor = light ? argb(0xFFB5B5B5) : argb(0xFFBFBFBF);
    minorTickLineColor = light ? argb(0xFFD6D6D6) : argb(0xFF969696);
    titleTextColor = light ? argb(0xFF424242) : white;
    titleBackgroundColor = transparent;
    legendTextColor = light ? argb(0xFF353535) : white;
    legendTitleColor = light ? argb(0xFF424242) : white;
    legendBackgroundColor = light ? white : black;
    plotAreaBackgroundColor = transparent;
    plotAreaBorderColor = light ? argb(0xFFDBDBDB) : argb(0xFF656565);
    crosshairLineColor = light ? argb(0xFF4F4F4F) : white;
    crosshairBackgroundColor = light ? argb(0xFF4F4F4F) : white;
    crosshairLabelColor = light ? argb(0xFFE5E5E5) : black;
    tooltipColor = light ? argb(0xBF000816) : white;
    tooltipLabelColor = light ? white : black;
    tooltipDividerColor = light ? white : argb(0xFF969696);
    // Translucent in both sets, so what lies beneath shows through: alpha 0x19 is 25 of 255, about
    // 10%, and 0x4C is 76, about 30%.
    selectionRectColor = light ? argb(0x1929ABE2) : argb(0x4CFFD939);
    selectionRectBorderColor = light ? argb(0xFF29ABE2) : white;
    selectionTooltipConnectorLineColor = light ? argb(0xFF4F4F4F) : argb(0xFF969696);
}

// A colour field missing from this list would still compile, yet two records differing in it alone
// would compare equal and hash alike, and updateShouldNotify would report no change.
#define KU_CHART_THEME_COLORS(X)                                                                                       \
    X(backgroundColor)                                                                                                 \
    X(axisLabelColor)                                                                                                  \
    X(axisTitleColor)                                                                                                  \
    X(axisLineColor)                                                                                                   \
    X(majorGridLineColor)                                                                                              \
    X(minorGridLineColor)                                                                                              \
    X(majorTickLineColor)                                                                                              \
    X(minorTickLineColor)                                                                                              \
    X(titleTextColor)                                                                                                  \
    X(titleBackgroundColor)                                                                                            \
    X(legendTextColor)                                                                                                 \
    X(legendTitleColor)                                                                                                \
    X(legendBackgroundColor)                                                                                           \
    X(plotAreaBackgroundColor)                                                                                         \
    X(plotAreaBorderColor)                                                                                             \
    X(crosshairLineColor)                                                                                              \
    X(crosshairBackgroundColor)                                                                                        \
    X(crosshairLabelColor)                                                                                             \
    X(tooltipColor)                                                                                                    \
    X(tooltipLabelColor)                                                                                               \
    X(tooltipDividerColor)                                                                                             \
    X(selectionRectColor)                                                                                              \
    X(selectionRectBorderColor)                                                                                        \
    X(selectionTooltipConnectorLineColor)

bool KuChartThemeData::operator==(const KuChartThemeData& o) const {
    if (this == &o) return true;
// Each entry brings its own leading &&, so the chain has to start from a plain true; it stops at
// the first colour that differs.
#define KU_EQ(f) &&f.value == o.f.value
    return true KU_CHART_THEME_COLORS(KU_EQ);
#undef KU_EQ
}

// Leaves out the brightness, as operator== does, so that equal records hash alike.
std::size_t KuChartThemeData::hash() const {
    std::size_t seed = 0;
#define KU_HASH(f) combineHash(seed, std::hash<std::uint32_t>{}(f.value));
    KU_CHART_THEME_COLORS(KU_HASH)
#undef KU_HASH
    return seed;
}

#undef KU_CHART_THEME_COLORS

std::size_t KuThemeData::hash() const {
    // The brightness goes in here because this type's operator== compares it too.
    std::size_t seed = std::hash<int>{}(static_cast<int>(brightness));
    combineHash(seed, chartThemeData.hash());
    return seed;
}

// The cast is unchecked, so old must be a KuTheme. Comparing by value means that a rebuild with an
// equal record reports no change.
bool KuTheme::updateShouldNotify(const kit::InheritedWidget& old) const {
    return !(static_cast<const KuTheme&>(old).props.data == props.data);
}

// A change of brightness alone does not count here, since chart records compare only their
// colours.
bool KuChartTheme::updateShouldNotify(const kit::InheritedWidget& old) const {
    return !(static_cast<const KuChartTheme&>(old).props.data == props.data);
}

// Returns a copy, so the caller keeps no pointer into a widget that a rebuild may replace.
KuThemeData KuTheme::of(kit::BuildContext& context) {
    if (const auto* own = context.dependOnInheritedWidgetOfExactType<KuTheme>()) return own->props.data;
    // Theme::of registers the dependency, so a theme change reaches the chart's didChangeDependencies.
    const kit::ThemeData& ambient = kit::Theme::of(context);
    return ambient.colorScheme.brightness == Brightness::light ? KuThemeData::light() : KuThemeData::dark();
}

// A KuChartTheme found above the context wins even when a KuTheme sits nearer, since KuTheme is
// asked only after that search fails.
KuChartThemeData KuChartTheme::of(kit::BuildContext& context) {
    if (const auto* own = context.dependOnInheritedWidgetOfExactType<KuChartTheme>()) return own->props.data;
    return KuTheme::of(context).chartThemeData;
}

} // namespace charts
