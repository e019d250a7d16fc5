/*
 * Shows a list of values in the general row as a hint, one joined text or a pill for each value.
 * The items are first turned into display texts by the translator, and the show type then decides
 * only how those texts are laid out. The error mark is worked out separately, from the raw value.
 */
#include "component/middleWidget/card/item/WItemValues.h"

#include "component/middleWidget/card/item/KVTranslator.h"
#include "component/middleWidget/card/item/WItemLabelText.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

double WItemValues::errorWidth(const Props& p) {
    if (!p.validate) return 0;
    const base::Value& v = p.values;
    // Only these four shapes can count as empty; a number or a boolean is a value even when it is
    // 0 or false.
    const bool empty = v.isNull() || (v.isList() && v.asList()->size() == 0) || (v.isMap() && v.asMap()->size() == 0) ||
                       (v.isString() && v.toString().isEmpty());
    return empty ? 2 : 0;
}

kit::WidgetRef WItemValues::build(kit::BuildContext& context) const {
    using namespace kit;
    WidgetRef value;
    if (!props.values.isList() || props.values.asList()->size() == 0) {
        value = make<Text>({.data = props.hintText, .style = Theme::of(context).textTheme.bodySmall});
    } else {
        QStringList texts;
        for (const base::Value& item : *props.values.asList())
            texts << kv_translator::trGetItemDisplayText(item, props.valueKey, props.hintText);
        // Items a, b and c with the separator ", " read "a, b, c". Without wrapping that text is
        // held to one line and ends in an ellipsis when too long; with wrapping both limits are
        // left off.
        if (props.itemValuesShowType == EItemValuesShowType::text) {
            value = make<Padding>(
                {.padding = EdgeInsets::symmetric(0, 8),
                 .child = make<Text>(
                     {.data = texts.join(props.separatorText),
                      .textAlign = TextAlign::right,
                      .overflow = props.wrapLayout ? std::nullopt : std::optional<TextOverflow>(TextOverflow::ellipsis),
                      .maxLines = props.wrapLayout ? std::nullopt : std::optional<int>(1)})});
        } else {
            // Each label brings 8 of space on its left, because itemLabelsLayout sets no gap
            // between neighbours.
            WidgetList labels;
            for (const QString& text : texts)
                labels.push_back(
                    make<Padding>({.padding = EdgeInsets::only(8), .child = make<WItemLabelText>({.text = text})}));
            value = itemLabelsLayout(std::move(labels), props.wrapLayout);
        }
    }
    return make<WItemKeyValue>({.title = props.title,
                                .remark = props.remark,
                                .leading = props.leading,
                                .childValue = std::move(value),
                                .action = props.action,
                                .row = rowLookOf(props, errorWidth(props))});
}
