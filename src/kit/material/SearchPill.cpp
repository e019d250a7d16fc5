/*
 * Free functions with no state, meant to be combined: icons from searchPillIcon and a field
 * decorated by searchPillDecoration go into the row that searchPill wraps in its box.
 */
#include "kit/material/SearchPill.h"

#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"

namespace kit {

namespace {
// Box and icons share this colour and differ in opacity alone. A theme whose large label has no
// colour falls back to black at alpha 0xDD, 221 of 255.
Color searchPillLabel(BuildContext& context) {
    return Theme::of(context).textTheme.labelLarge.color.value_or(Color(0xDD000000));
}
} // namespace

WidgetRef searchPill(BuildContext& context, WidgetList row) {
    return make<Container>({.margin = EdgeInsets::all(8),
                            .padding = EdgeInsets::all(8),
                            .decoration = BoxDecoration{.color = searchPillLabel(context).withOpacity(0.1),
                                                        .borderRadius = BorderRadius::circular(25)},
                            .child = make<Row>({.children = std::move(row)})});
}

WidgetRef searchPillIcon(BuildContext& context, char32_t materialCode) {
    return make<Padding>({.padding = EdgeInsets::symmetric(4, 0),
                          .child = make<Icon>({.icon = IconData::material(materialCode),
                                               .color = searchPillLabel(context).withAlpha(153)})});
}

// Takes no context because nothing here comes from the theme. The inset is zero since the box
// already supplies its own.
InputDecoration searchPillDecoration(const QString& hintText) {
    return InputDecoration{.hintText = hintText,
                           .border = InputBorder{.kind = InputBorderKind::none},
                           .isDense = true,
                           .isCollapsed = true,
                           .contentPadding = EdgeInsets{},
                           .hintStyle = TextStyle{.fontSize = 14}};
}

} // namespace kit
