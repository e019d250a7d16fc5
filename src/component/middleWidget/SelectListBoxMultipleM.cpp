/*
 * Keeps a chip selection in two forms, the chosen entries and their positions in the shown list,
 * both seeded from the props when the state starts. build() lights the chips from the entries; a
 * tap runs select() inside setState to change both forms, then report() hands the positions to the
 * owner. Chips are matched by value and not by position, so equal entries show the same state.
 */
#include "component/middleWidget/SelectListBoxMultipleM.h"

#include "component/middleWidget/SelectChips.h"
#include "component/widget/FormFamily.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The first equal element's position, -1 for none.
std::int64_t firstEqualEntry(const std::vector<Value>& in, const Value& v) {
    for (std::size_t i = 0; i < in.size(); ++i)
        if (in[i] == v) return static_cast<std::int64_t>(i);
    return -1;
}

class SelectListBoxMultipleState final : public kit::StateOf<SelectListBoxMultiple> {
public:
    // shown_ is filled only here, so a later change of listData or index in the props does not
    // reach this state.
    void initState() override {
        const auto& p = widget().props;
        shown_ = form_family::entries(p.listData);
        if (shown_.empty()) shown_.emplace_back(u"无"_s);
        // A list of its own, so that taps do not write into the caller's index value.
        positions_ = base::Ref<base::List>(new base::List);
        // Positions that are no integers (a script may have stored anything) select nothing.
        for (const Value& v : form_family::entries(p.index))
            if (v.isInt()) positions_->append(v);
        for (std::int64_t i = 0; i < positions_->size(); ++i) {
            const std::int64_t at = (*positions_)[i].toInt();
            // An integer outside the list adds an empty value here: with 3 entries, positions 1
            // and 7 give the second entry and an empty one.
            chosen_.push_back(at >= 0 && at < static_cast<std::int64_t>(shown_.size()) ? shown_[at] : Value());
        }
    }

    kit::WidgetRef build(kit::BuildContext&) override {
        const auto& p = widget().props;
        const select_chips::Look look{p.selectTextColor, p.selectBackGroundColor, p.unSelectTextColor,
                                      p.unSelectBackGroundColor};
        const bool all = allSelected();
        kit::WidgetList chips;
        // Left out for a single choice, where select() clears before it adds and the loop over all
        // entries would leave just the last one.
        if (p.enableAll && !p.enableOneSelect)
            chips.push_back(select_chips::chip(u"全选"_s, all, true, look, [this](bool on) {
                setState([this, on] {
                    // Entries already chosen are not added twice, as select() checks for them;
                    // turning all off removes the entries one by one.
                    for (const Value& entry : shown_)
                        select(on, entry);
                });
                report();
            }));
        for (const Value& entry : shown_)
            chips.push_back(select_chips::chip(form_family::entryLabel(entry, p.titleKey),
                                               firstEqualEntry(chosen_, entry) >= 0, false, look,
                                               [this, entry](bool on) {
                                                   setState([this, on, &entry] { select(on, entry); });
                                                   // Has to follow the state change, or the owner would
                                                   // get the positions from before the tap.
                                                   report();
                                               }));
        return select_chips::flow(std::move(chips));
    }

private:
    // A test over no entries would be true; the placeholder added in initState() keeps shown_ from
    // being empty.
    bool allSelected() const {
        return std::all_of(shown_.begin(), shown_.end(),
                           [this](const Value& e) { return firstEqualEntry(chosen_, e) >= 0; });
    }

    void select(bool on, const Value& entry) {
        const bool single = widget().props.enableOneSelect;
        // The first equal entry's position stands for all its equals: a tap on the second of two
        // equal entries at 0 and 2 stores 0.
        const Value position(firstEqualEntry(shown_, entry));
        if (on) {
            if (single) {
                positions_->clear();
                chosen_.clear();
            }
            if (firstEqualEntry(chosen_, entry) < 0) chosen_.push_back(entry);
            if (!contains(position)) positions_->append(position);
            return;
        }
        // A tap on the chosen chip asks for off and changes nothing here, so a single choice can
        // be replaced but not cleared. The caller still reports.
        if (single) return;
        if (const auto at = firstEqualEntry(chosen_, entry); at >= 0) chosen_.erase(chosen_.begin() + at);
        for (std::int64_t i = 0; i < positions_->size(); ++i)
            if ((*positions_)[i] == position) {
                positions_->removeAt(i);
                break;
            }
    }

    bool contains(const Value& position) const {
        for (std::int64_t i = 0; i < positions_->size(); ++i)
            if ((*positions_)[i] == position) return true;
        return false;
    }

    void report() {
        if (widget().props.onChanged) widget().props.onChanged(Value(positions_));
    }

    std::vector<Value> shown_;
    base::Ref<base::List> positions_;
    std::vector<Value> chosen_;
};

} // namespace

std::unique_ptr<kit::State> SelectListBoxMultiple::createState() const {
    return std::make_unique<SelectListBoxMultipleState>();
}
