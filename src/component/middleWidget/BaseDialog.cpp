/*
 * Lays the dialog out as one list of rows: top space, optional title, content, divider and button
 * row. build notes where the content sits in that list, and panelColumn, called at layout time
 * with the real constraints, decides whether that row may shrink. Padding around the panel follows
 * the keyboard inset, and the media data passed down has that inset cleared so that it counts only
 * once. The buttons call the callbacks from the props directly.
 */
#include "component/middleWidget/BaseDialog.h"

#include "kit/animation/Curves.h"
#include "kit/material/Buttons.h"
#include "kit/material/ListTile.h"
#include "kit/material/Material.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/ImplicitAnimations.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/Text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// A flat button of half the row whose label keeps its colour in every state, the disabled one included.
kit::WidgetRef baseDialogButton(const QString& key, const QString& label, kit::Color color,
                                std::function<void()> onPressed) {
    const kit::ButtonLook look{.foregroundColor = color,
                               .disabledForegroundColor = color,
                               .textStyle = kit::TextStyle{.fontSize = 18},
                               .minimumSize = kit::Size{0, BaseDialog::kButtonHeight}};
    // The two Expanded buttons share equally what the 0.6 wide separator leaves of the row: in a
    // panel 270 wide that is (270 - 0.6) / 2 = 134.7 each.
    return kit::make<kit::Expanded>(
        {.child = kit::make<kit::SizedBox>(
             {.height = BaseDialog::kButtonHeight,
              .child = kit::make<kit::TextButton>({.key = kit::valueKey(key),
                                                   .style = look.toStyle(),
                                                   .onPressed = std::move(onPressed),
                                                   .child = kit::make<kit::Text>({.data = label})})})});
}

// The content gets what the other rows leave; where the panel is placed with no bound on its height (inside a
// page's column rather than a dialog route) it takes its own height.
kit::WidgetRef panelColumn(kit::WidgetList rows, std::size_t contentAt, const kit::BoxConstraints& constraints) {
    // A flexible child needs a finite height to share, so the wrap is skipped when maxHeight is
    // infinite. rows is this function's own copy, so the caller's list keeps the plain content.
    if (std::isfinite(constraints.maxHeight)) rows[contentAt] = kit::make<kit::Flexible>({.child = rows[contentAt]});
    // The minimum main size keeps the panel as tall as its rows need instead of filling the height
    // it is offered.
    return kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                   .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                   .children = std::move(rows)});
}

} // namespace

kit::WidgetRef BaseDialog::build(kit::BuildContext& context) const {
    using namespace kit;
    const MediaQueryData media = MediaQuery::of(context);
    MediaQueryData inner = media;
    // The inset below already keeps the panel clear of the keyboard.
    inner.viewInsets = {};

    WidgetList column{make<SizedBox>({.height = 24.0})};
    if (!props.hiddenTitle) {
        column.push_back(make<Text>({.data = props.title.value_or(QString()),
                                     .style = TextStyle{.fontSize = 18, .fontWeight = FontWeight::w700()},
                                     .textAlign = TextAlign::center}));
        column.push_back(make<SizedBox>({.height = 8.0}));
    }
    // The index depends on the title: 1 after the top space alone, 3 after space, title and gap.
    // It must be taken right before the content is pushed, and rows added above the content have
    // to go in before this line.
    const std::size_t contentAt = column.size();
    // A missing child becomes an empty box, so contentAt still points at a real widget that
    // panelColumn can wrap.
    column.push_back(props.child ? props.child : SizedBox::shrink());
    column.push_back(make<SizedBox>({.height = 8.0}));
    column.push_back(make<Divider>({.height = 1.0, .thickness = 1.0}));
    column.push_back(make<Row>(
        {.children = {baseDialogButton(u"base-dialog-cancel"_s, u"取消"_s, Color(0xFF999999), props.onCancel),
                      make<SizedBox>({.width = 0.6,
                                      .height = kButtonHeight,
                                      .child = make<VerticalDivider>({.width = 0.6, .thickness = 0.6})}),
                      baseDialogButton(u"base-dialog-confirm"_s, u"确定"_s, Color(0xFF2196F3), props.onConfirm)}}));

    // The keyboard inset is added to the fixed margin, so when the keyboard opens the padding
    // grows by its height over 120 ms and Center places the panel in the space that is left.
    // Minimum and maximum width are both kPanelWidth, which fixes the width and leaves the height
    // free.
    return make<AnimatedPadding>(
        {.padding = media.viewInsets + EdgeInsets::symmetric(40, 24),
         .duration = std::chrono::milliseconds(120),
         .curve = Curves::easeInCubic,
         .child = make<MediaQuery>(
             {.data = inner,
              .child = make<Center>(
                  {.child = make<ConstrainedBox>(
                       {.constraints = BoxConstraints{kPanelWidth, kPanelWidth, 0, kInfinity},
                        .child = make<Material>(
                            {.key = valueKey(u"base-dialog-panel"_s),
                             .color = Theme::of(context).canvasColor,
                             .shape = ShapeBorder::rounded(BorderRadius::circular(8)),
                             .child = make<LayoutBuilder>({.builder = [column = std::move(column), contentAt](
                                                                          BuildContext&, const BoxConstraints& c) {
                                 // The captured list is const inside this lambda, so each layout
                                 // pass hands panelColumn a fresh copy and the content is never
                                 // wrapped twice.
                                 return panelColumn(column, contentAt, c);
                             }})})})})})});
}
