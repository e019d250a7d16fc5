/*
 * Draws a group of tappable chips and keeps a list of the chosen options in step with the taps.
 * The state takes its options and selection when it is created, and each build derives the look of
 * every chip from that list. A tap runs one of the static list operations inside `setState` and
 * then passes the list to `onChanged`. The operations change the list in place, so a holder of the
 * same list sees the change as well.
 */
#include "component/middleWidget/CustomSelectChip.h"

#include "base/TextForm.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

kit::WidgetRef SelectChoiceChip::build(kit::BuildContext&) const {
    const SelectChoiceChipProps& p = props;
    // The handler and the flag are copied into the closure, which may run long after this build
    // has returned.
    const auto onSelected = p.onSelected;
    const bool selected = p.selected;
    return kit::make<kit::TapTarget>(
        {.onActivate = onSelected ? std::function<void()>([onSelected, selected] { onSelected(!selected); })
                                  : std::function<void()>(),
         .indicatorRadius = kit::BorderRadius::circular(p.radius),
         .child = kit::make<kit::Container>(
             {.padding = p.padding,
              .decoration =
                  kit::BoxDecoration{.color = p.backgroundColor,
                                     .border = kit::Border::all(selected ? p.selectedBorderColor : p.borderColor, 1),
                                     .borderRadius = kit::BorderRadius::circular(p.radius)},
              .child =
                  kit::make<kit::Text>({.data = p.label,
                                        .style = kit::TextStyle{.color = selected ? p.selectedTextColor : p.textColor,
                                                                .fontSize = p.fontSize},
                                        .textAlign = kit::TextAlign::center})})});
}

namespace {

// Only text entries can match: an entry holding the number 5 does not mark the option "5".
bool chipChosen(const base::List& selection, const QString& option) {
    for (const Value& v : selection)
        if (v.isString() && v.toString() == option) return true;
    return false;
}

class CustomSelectChipState final : public kit::StateOf<CustomSelectChip> {
public:
    void initState() override {
        const CustomSelectChipProps& p = widget().props;
        options_ = p.options;
        // A value that is no list is replaced by a fresh list, because `build` dereferences
        // `asList()` unchecked; the owner then gets that list through `onChanged`.
        selection_ = p.selection.isList() ? p.selection : Value::list();
        selectAll_ = p.selectAll;
    }

    kit::WidgetRef build(kit::BuildContext&) override {
        const CustomSelectChipProps& p = widget().props;
        base::List& chosen = *selection_.asList();
        kit::WidgetList chips;
        // `p` is captured by reference because this helper runs only during the build; the tap
        // closures below outlive it, so they copy `option` and read the properties through
        // `widget()` when tapped.
        const auto chip = [&p](const QString& label, bool selected, std::function<void(bool)> onSelected) {
            return kit::make<kit::Padding>({.padding = kit::EdgeInsets::all(p.spacing),
                                            .child = kit::make<SelectChoiceChip>({.label = label,
                                                                                  .padding = p.chipPadding,
                                                                                  .radius = p.radius,
                                                                                  .onSelected = std::move(onSelected),
                                                                                  .selected = selected})});
        };
        if (p.mode == 2 && selectAll_ && !options_.isEmpty())
            chips.push_back(chip(u"全选"_s, CustomSelectChip::allChosen(chosen, options_), [this](bool) {
                tapped([this] { CustomSelectChip::toggleAll(*selection_.asList(), options_); });
            }));
        for (const QString& option : options_)
            chips.push_back(chip(option, chipChosen(chosen, option), [this, option](bool) {
                tapped([this, option] { CustomSelectChip::toggle(*selection_.asList(), option, widget().props.mode); });
            }));
        return kit::make<kit::Wrap>({.children = std::move(chips)});
    }

private:
    // The list changes before the report, so the handler receives the new selection.
    void tapped(const std::function<void()>& change) {
        setState(change);
        if (const auto& report = widget().props.onChanged) report(selection_);
    }

    QStringList options_;
    Value selection_;
    bool selectAll_ = false;
};

} // namespace

std::unique_ptr<kit::State> CustomSelectChip::createState() const {
    return std::make_unique<CustomSelectChipState>();
}

void CustomSelectChip::toggle(base::List& selection, const QString& option, int mode) {
    const bool wasChosen = chipChosen(selection, option);
    // With ["A"] chosen, a tap on "B" gives ["B"] and a second tap on "B" gives an empty list. Any
    // mode other than 1 takes the adding and removing path below.
    if (mode == 1) {
        selection.clear();
        if (!wasChosen) selection.append(Value(option));
        return;
    }
    if (!wasChosen) {
        selection.append(Value(option));
        return;
    }
    auto& items = selection.items();
    // Removes every equal text entry, so an option that was in the list twice is gone after one
    // tap.
    std::erase_if(items, [&option](const Value& v) { return v.isString() && v.toString() == option; });
}

void CustomSelectChip::toggleAll(base::List& selection, const QStringList& options) {
    // Must be read before the list is cleared, since the answer depends on its old content.
    const bool all = allChosen(selection, options);
    selection.clear();
    if (all) return;
    for (const QString& option : options)
        selection.append(Value(option));
}

bool CustomSelectChip::allChosen(const base::List& selection, const QStringList& options) {
    return selection.size() == options.size();
}
