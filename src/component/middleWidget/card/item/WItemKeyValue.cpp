/*
 * Builds the general row: the title and an optional remark are stacked into a key column, which
 * goes to WItem with the caller's value view and the row look. The title type picks the title's
 * style and a fixed height changes how the column sizes itself. The tooltip is translated on the
 * way, because WItem shows it as given.
 */
#include "component/middleWidget/card/item/WItemKeyValue.h"

#include "component/middleWidget/TextRawM.h"
#include "engine/AppPack.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"

kit::WidgetRef WItemKeyValue::build(kit::BuildContext& context) const {
    using namespace kit;
    const ThemeData& theme = Theme::of(context);
    // Stays absent for title types other than the two below, which leaves the style to TextRawM.
    std::optional<TextStyle> titleStyle;
    if (props.titleShowType == EItemTitleShowType::subtitle)
        titleStyle = theme.textTheme.titleMedium.merge(TextStyle{.fontWeight = FontWeight::w700()});
    else if (props.titleShowType == EItemTitleShowType::head)
        titleStyle = theme.textTheme.titleLarge.merge(TextStyle{.fontWeight = FontWeight::w700()});

    WidgetList lines{make<TextRawM>({.text = props.title, .style = titleStyle})};
    if (!props.remark.isEmpty())
        lines.push_back(make<TextRawM>(
            {.text = props.remark, .style = theme.textTheme.bodySmall.merge(TextStyle{.fontSize = 10})}));
    // With a fixed height the column fills the row and the title sits at its top; otherwise the column is as tall
    // as its lines and the key area centres it.
    WidgetRef keyColumn = make<Column>({.mainAxisAlignment = MainAxisAlignment::start,
                                        .mainAxisSize = props.row.itemHeight ? MainAxisSize::max : MainAxisSize::min,
                                        .crossAxisAlignment = CrossAxisAlignment::start,
                                        .children = std::move(lines)});

    // The look is copied field by field, so a field added to WItemRowLook reaches the row only
    // once it is forwarded here too. The designated initialisers have to keep the order in which
    // WItemProps declares its fields.
    return make<WItem>({.childKey = std::move(keyColumn),
                        .childValue = props.childValue,
                        .leading = props.leading,
                        .action = props.action,
                        .tooltip = i18nTranslate(context, props.row.tooltip),
                        .borderColor = props.row.borderColor,
                        .indent = props.row.indent,
                        .endIndent = props.row.endIndent,
                        .itemHeight = props.row.itemHeight,
                        .errorBorderWidth = props.row.errorBorderWidth,
                        .inkWell = props.row.inkWell,
                        .onTap = props.row.onTap});
}
