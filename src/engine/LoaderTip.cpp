/*
 * Stacks an optional spinner, the padded text and an optional action in a centred column that is
 * only as tall as its rows.
 */
#include "engine/LoaderTip.h"

#include "kit/material/Material.h"
#include "kit/material/Progress.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

kit::WidgetRef loaderTip(const QString& text, std::uint32_t color, bool waiting, kit::WidgetRef action) {
    using namespace kit;
    WidgetList rows;
    if (waiting)
        rows.push_back(
            make<SizedBox>({.width = 28, .height = 28, .child = make<CircularProgressIndicator>({.strokeWidth = 3})}));
    rows.push_back(make<Padding>({.padding = EdgeInsets::all(12),
                                  .child = make<Text>({.data = text, .style = TextStyle{.color = Color(color)}})}));
    // A null action adds no row, so the column gets only real widgets.
    if (action) rows.push_back(std::move(action));
    return make<Material>(
        {.child =
             make<Center>({.child = make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)})})});
}
