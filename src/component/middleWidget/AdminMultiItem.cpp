/*
 * Shows options as tappable rows with a check mark and keeps the list of chosen values. The state
 * reads options and selection once at its start, and build() makes each row by asking whether the
 * option's value is in the selection. A tap changes the selection inside setState, then hands the
 * new selection and its joined text first to onChosen and then to the script's onTap. In multiple
 * mode the given list is edited in place, while in single mode each tap puts a new list in its
 * place.
 */
#include "component/middleWidget/AdminMultiItem.h"

#include "base/TextForm.h"
#include "component/staticConst/Icons.h"
#include "component/widget/FormFamily.h"
#include "kit/material/InkWell.h"
#include "kit/material/Material.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Keeps selection_ a list from initState() on, which list() relies on when it dereferences without
// a check.
class AdminMultiItemState final : public kit::StateOf<AdminMultiItem> {
public:
    void initState() override {
        const AdminMultiItem::Props& p = widget().props;
        // Taken once: rows and taps refer to options by their index in this vector, so it must not
        // change while the state lives.
        options_ = form_family::entries(p.listData);
        // The descriptor's own list, so that toggles show in `value` at once; a new one when it holds none.
        if (p.value.isList())
            selection_ = p.value;
        else
            selection_ = Value(base::Ref<base::List>(new base::List));
    }

    kit::WidgetRef build(kit::BuildContext& context) override {
        kit::WidgetList rows;
        for (std::size_t i = 0; i < options_.size(); ++i)
            rows.push_back(row(context, i));
        return kit::make<kit::Column>({.mainAxisSize = kit::MainAxisSize::min,
                                       .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .children = std::move(rows)});
    }

private:
    static Value field(const Value& option, const QString& key) { return option.isMap() ? option.get(key) : Value(); }
    // What stands for the option in the selection: the whole option when no valueKey is given,
    // else that field, which is null for an option that is not a map.
    Value optionValue(const Value& option) const {
        const QString& key = widget().props.valueKey;
        return key.isEmpty() ? option : field(option, key);
    }
    // Follows the same rule as optionValue(), with nameKey: without a key the option itself is
    // turned to text.
    QString name(const Value& option) const {
        const QString& key = widget().props.nameKey;
        return base::textForm(key.isEmpty() ? option : field(option, key));
    }
    // A const method can return a list open to change because selection_ only refers to it; in
    // multiple mode tapped() edits through this reference.
    base::List& list() const { return *selection_.asList(); }
    bool selected(const Value& option) const {
        const Value v = optionValue(option);
        return std::find(list().begin(), list().end(), v) != list().end();
    }

    kit::WidgetRef row(kit::BuildContext& context, std::size_t i) {
        const AdminMultiItem::Props& p = widget().props;
        const Value& option = options_[i];
        const bool on = selected(option);
        // A form row leaves the size unset and so gets the icon's own default; a compact row fixes
        // it at 16. The icon is the same for both states, and colour alone tells a chosen row from
        // the others.
        kit::WidgetRef mark = kit::make<kit::Icon>({.icon = iconDataFromJson(Value(u"check_circle"_s)),
                                                    .size = p.isForm ? std::optional<double>() : 16.0,
                                                    .color = on ? kit::Color(0xFF2196F3) : kit::Color(0xFF9E9E9E)});
        kit::WidgetRef label = kit::make<kit::Text>({.data = name(option)});
        // Once a remarkKey is set each row has the second line, empty where the remark is null, so
        // all rows keep the same build.
        if (!p.remarkKey.isEmpty()) {
            const Value remark = field(option, p.remarkKey);
            label = kit::make<kit::Column>(
                {.mainAxisAlignment = kit::MainAxisAlignment::center,
                 .mainAxisSize = kit::MainAxisSize::min,
                 .crossAxisAlignment = kit::CrossAxisAlignment::start,
                 .children = {label, kit::make<kit::Text>(
                                         {.data = remark.isNull() ? QString() : base::textForm(remark),
                                          .style = kit::TextStyle{.color = kit::Color(0xFF9E9E9E), .fontSize = 12}})}});
        }
        kit::WidgetList parts{kit::make<kit::SizedBox>({.width = 16})};
        // The label is expanded in both layouts, which pushes the mark to the far edge when it
        // stands on the right.
        if (p.isLeft) {
            parts.push_back(mark);
            parts.push_back(kit::make<kit::SizedBox>({.width = 12}));
            parts.push_back(kit::make<kit::Expanded>({.child = label}));
        } else {
            parts.push_back(kit::make<kit::Expanded>({.child = label}));
            parts.push_back(mark);
        }
        parts.push_back(kit::make<kit::SizedBox>({.width = 16}));
        kit::WidgetRef content = kit::make<kit::Row>({.children = std::move(parts)});
        // A form row is at least 50 high and can grow with a remark, with a line under it; other
        // rows are exactly 42 high.
        if (p.isForm)
            content = kit::make<kit::Container>(
                {.constraints = kit::BoxConstraints(0, std::numeric_limits<double>::infinity(), 50,
                                                    std::numeric_limits<double>::infinity()),
                 .decoration =
                     kit::BoxDecoration{
                         .border = kit::Border{.bottom = kit::BorderSide{kit::Theme::of(context).dividerColor, 0.6}}},
                 .child = content});
        else
            content = kit::make<kit::SizedBox>({.height = 42, .child = content});
        return kit::make<kit::Material>(
            {.color = kit::Colors::transparent,
             .child = kit::make<kit::InkWell>({.onTap = [this, i] { tapped(i); }, .child = content})});
    }

    // The selection changes first and the callbacks run after it, so both receive the state that
    // the rows will show.
    void tapped(std::size_t i) {
        if (!mounted()) return;
        const AdminMultiItem::Props& p = widget().props;
        const Value v = optionValue(options_[i]);
        setState([this, &p, &v] {
            base::List& l = list();
            const auto at = std::find(l.begin(), l.end(), v);
            // Multiple mode adds or removes the value in the shared list: from [2], tapping 3
            // gives [2, 3], and tapping 2 then gives [3].
            if (p.multipleSelected) {
                if (at != l.end())
                    l.removeAt(at - l.begin());
                else
                    l.append(v);
            } else {
                // Single mode leaves the old list as it was: from [2], tapping 3 gives a new [3],
                // and tapping 2 gives a new empty list. The iterator is compared before selection_
                // is replaced, since that may release the list it points into.
                auto fresh = base::Ref<base::List>(new base::List);
                if (at == l.end()) fresh->append(v);
                selection_ = Value(fresh);
            }
        });
        const QString shown = showText();
        if (p.onChosen) p.onChosen(selection_, shown);
        if (p.onTap) {
            // The script receives the same two values as onChosen, in the same order.
            const Value args[] = {selection_, Value(shown)};
            invokeDetached(p.onTap, scriptArgs(args));
        }
    }

    // Without both keys the selected values themselves are joined in the order they were picked.
    // With both, the names follow the order of the options: for options 1 "A" and 2 "B" and picks
    // [2, 1], the default joiner gives "A,B". A selected value that no option has adds nothing
    // then.
    QString showText() const {
        const AdminMultiItem::Props& p = widget().props;
        QStringList parts;
        if (p.nameKey.isEmpty() || p.valueKey.isEmpty()) {
            for (const Value& v : list())
                parts << base::textForm(v);
        } else {
            for (const Value& option : options_)
                if (selected(option)) parts << base::textForm(field(option, p.nameKey));
        }
        return parts.join(p.showValueJoin);
    }

    std::vector<Value> options_;
    // The descriptor's own list at the start if it had one; after a tap in single mode, a list
    // that reaches the descriptor through onChosen alone.
    Value selection_;
};

} // namespace

std::unique_ptr<kit::State> AdminMultiItem::createState() const {
    return std::make_unique<AdminMultiItemState>();
}
