/*
 * Turns a list of choices into tappable labels and works out the row's error mark and what a tap
 * proposes. For each choice the build asks the translator whether it is checked and where it
 * matched, then stores both in the tap closure with a copy of the properties. The tap feeds them
 * to the proposal and hands any result to the handler.
 */
#include "component/middleWidget/card/item/WItemCheckBox.h"

#include "component/middleWidget/card/item/KVTranslator.h"
#include "component/middleWidget/card/item/WItemLabelText.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/MouseRegion.h"

using base::Value;

// Without validation or without choices there is no mark. Otherwise the shape of the checked value
// picks the test: a list only has to be non-empty and its entries are not compared with the
// choices, while a map or a plain value has to match one of them.
double WItemCheckBox::errorWidth(const Props& p) {
    if (!p.validate || !p.values.isList() || p.values.asList()->size() == 0) return 0;
    const base::List& choices = *p.values.asList();
    const Value& checked = p.checkedValue;
    if (checked.isList()) return checked.asList()->size() > 0 ? 0 : 2;
    if (checked.isMap()) {
        const bool byKey = p.checkKey && !p.checkKey->isEmpty();
        for (const Value& choice : choices) {
            if (!byKey) {
                // Without a check key a map is compared by identity, not by the equality used for
                // plain values below.
                if (choice.identical(checked)) return 0;
            } else if (choice.isMap() && choice.asMap()->value(*p.checkKey) == checked.asMap()->value(*p.checkKey)) {
                // A choice that is no map cannot match by key.
                return 0;
            }
        }
        return 2;
    }
    // Every value that is neither list nor map is tested here, null included.
    for (const Value& choice : choices)
        if (choice == checked) return 0;
    return 2;
}

std::optional<Value> WItemCheckBox::proposal(const Props& p, const Value& element, bool checked,
                                             std::int64_t position) {
    // With a single value, a tap on the checked choice proposes nothing, so a tap can replace the
    // value but not clear it.
    if (!p.checkedValue.isList()) {
        if (checked) return std::nullopt;
        return element;
    }
    // The whole list is replaced whatever the element's state: with [a], a tap on b proposes [b]
    // and a tap on a proposes [a] again.
    if (p.singleCheck) return Value::list({element});
    std::vector<Value> next(p.checkedValue.asList()->begin(), p.checkedValue.asList()->end());
    // A newly checked element goes to the end, so the list follows the order of the taps, not that
    // of the choices.
    if (!checked) {
        next.push_back(element);
        return Value::list(std::move(next));
    }
    // The position recorded at the build may no longer fit a list that changed since: then remove the first
    // entry equal to the element, as without a position.
    const auto size = static_cast<std::int64_t>(next.size());
    // The entry at the position is matched again through a list of one: position 1 recorded for b
    // fails against [a, c] and leads to the search by equality.
    if (position >= 0 && position < size &&
        kv_translator::trItemIsChecked(element, p.checkKey, Value::list({next[std::size_t(position)]}))) {
        next.erase(next.begin() + position);
    } else {
        for (auto it = next.begin(); it != next.end(); ++it)
            if (*it == element) {
                next.erase(it);
                // The erase invalidates the iterator, so the loop has to end here; later
                // duplicates stay.
                break;
            }
    }
    return Value::list(std::move(next));
}

kit::WidgetRef WItemCheckBox::build(kit::BuildContext& context) const {
    using namespace kit;
    const ThemeData& theme = Theme::of(context);
    WidgetList labels;
    if (props.values.isList()) {
        for (const Value& element : *props.values.asList()) {
            // Stays -1 when no match is reported, which fails the range test in the proposal.
            std::int64_t position = -1;
            const bool checked = kv_translator::trItemIsChecked(element, props.checkKey, props.checkedValue,
                                                                [&position](std::int64_t i) { position = i; });
            WidgetRef label = make<WItemLabelText>(
                {.text = kv_translator::trGetItemDisplayText(element, props.displayKey, QString()),
                 .textColor = checked ? std::optional<Color>(theme.bottomAppBarColor) : theme.textTheme.bodyLarge.color,
                 .backgroundColor = checked ? theme.colorScheme.secondary : theme.dividerColor});
            std::function<void()> onTap;
            // Without a handler the closure stays empty, and the emptiness then selects the
            // forbidden cursor.
            if (props.onChanged)
                onTap = [p = props, element, checked, position] {
                    if (auto next = proposal(p, element, checked, position)) p.onChanged(*next);
                };
            const bool enabled = bool(onTap);
            label = make<MouseRegion>(
                {.cursor = MouseCursor::system(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor),
                 .child = make<TapTarget>({.onActivate = std::move(onTap), .child = std::move(label)})});
            labels.push_back(make<Padding>({.padding = EdgeInsets::only(8), .child = std::move(label)}));
        }
    }
    return make<WItemKeyValue>(
        {.title = props.title,
         .remark = props.remark,
         .leading = props.leading,
         .childValue = labels.empty() ? WidgetRef() : itemLabelsLayout(std::move(labels), props.wrapLayout),
         .action = props.action,
         .row = rowLookOf(props, errorWidth(props))});
}
