/*
 * Turns nested list data into panels of tappable cells and tracks which ids are picked. initState
 * reads the data once into zones_, and after that build works from zones_ and picked_ alone. Taps
 * change picked_ inside setState and bring the tapped zone's allPicked flag up to date, which
 * colours its header mark. A desk tap then passes the whole list to onResult; a tap on a zone's
 * mark changes the list without calling it.
 */
#include "component/middleWidget/AdminExpansionPanelSelectM.h"

#include "base/TextForm.h"
#include "component/staticConst/Icons.h"
#include "component/widget/FormFamily.h"
#include "kit/material/Expansion.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

struct DeskEntry {
    QString name;
    Value id;
};

// allPicked is a stored answer, not worked out on each build, so code that changes the picks of a
// zone has to update it too. expanded lives here because the panels themselves are made anew on
// every build.
struct ZoneEntry {
    QString name;
    std::vector<DeskEntry> desks;
    bool expanded = false;
    bool allPicked = false;
};

// An entry that isn't a map and a null value both give an empty text, so odd data yields a blank
// label.
QString deskText(const Value& map, const QString& key) {
    const Value v = map.isMap() ? map.get(key) : Value();
    return v.isNull() ? QString() : base::textForm(v);
}

class AdminExpansionPanelSelectState final : public kit::StateOf<AdminExpansionPanelSelectM> {
public:
    void initState() override {
        const AdminExpansionPanelSelectM::Props& p = widget().props;
        // Anything but a list is replaced by a new empty list. This keeps picked_ a list at all
        // times, which list() relies on when it dereferences asList().
        picked_ = p.selectedIdList.isList() ? p.selectedIdList : Value(base::Ref<base::List>(new base::List));
        for (const Value& zone : form_family::entries(p.listData)) {
            ZoneEntry z;
            // The field names are put together from the two keys. With menuKey "area" and mainKey
            // "desk", the zone's name is read from "area_name", its desks from "desk", and each
            // desk's name from "desk_name"; the id is always under "id".
            z.name = deskText(zone, p.menuKey + u"_name"_s);
            for (const Value& desk : form_family::entries(zone.isMap() ? zone.get(p.mainKey) : Value()))
                z.desks.push_back({deskText(desk, p.mainKey + u"_name"_s), desk.isMap() ? desk.get(u"id"_s) : Value()});
            // Needs both the picks and this zone's desks in place, so it comes after the inner
            // loop.
            z.allPicked = allIn(z);
            zones_.push_back(std::move(z));
        }
    }

    kit::WidgetRef build(kit::BuildContext&) override {
        std::vector<kit::ExpansionPanel> panels;
        for (std::size_t i = 0; i < zones_.size(); ++i) {
            // The builder holds an index instead of a reference. It stays valid because zones_
            // gets no entries added or removed after initState.
            panels.push_back({.headerBuilder = [this, i](kit::BuildContext&, bool) { return header(i); },
                              .body = body(i),
                              .isExpanded = zones_[i].expanded});
        }
        return kit::make<kit::SingleChildScrollView>(
            {.child = kit::make<kit::ExpansionPanelList>(
                 {.children = std::move(panels), .expansionCallback = [this](int i, bool) {
                      // The flag passed by the panel list is ignored; the state flips its own,
                      // which the next build hands back as isExpanded.
                      setState([this, i] { zones_[static_cast<std::size_t>(i)].expanded ^= true; });
                  }})});
    }

private:
    base::List& list() const { return *picked_.asList(); }
    bool has(const Value& id) const { return std::find(list().begin(), list().end(), id) != list().end(); }
    // A zone without desks counts as fully picked, since all_of is true for an empty range.
    bool allIn(const ZoneEntry& z) const {
        return std::all_of(z.desks.begin(), z.desks.end(), [this](const DeskEntry& d) { return has(d.id); });
    }
    // Takes out one occurrence at most: removing 3 from [3, 5, 3] leaves [5, 3]. An id that isn't
    // in the list changes nothing.
    void removeFirst(const Value& id) {
        const auto at = std::find(list().begin(), list().end(), id);
        if (at != list().end()) list().removeAt(at - list().begin());
    }

    kit::WidgetRef header(std::size_t i) {
        const ZoneEntry& z = zones_[i];
        return kit::make<kit::Row>(
            {.children = {kit::make<kit::SizedBox>({.width = 16}),
                          kit::make<kit::TapTarget>(
                              {.onActivate = [this, i] { zoneMarkTapped(i); },
                               .child = kit::make<kit::Icon>(
                                   {.icon = iconDataFromJson(Value(u"check_circle"_s)),
                                    .color = z.allPicked ? kit::Color(0xFF2196F3) : kit::Color(0xFFE0E0E0)})}),
                          kit::make<kit::SizedBox>({.width = 8}), kit::make<kit::Text>({.data = z.name})}});
    }

    kit::WidgetRef body(std::size_t i) {
        const ZoneEntry& z = zones_[i];
        kit::WidgetList cells;
        for (std::size_t d = 0; d < z.desks.size(); ++d) {
            const bool on = has(z.desks[d].id);
            cells.push_back(kit::make<kit::TapTarget>(
                {.onActivate = [this, i, d] { deskTapped(i, d); },
                 .child = kit::make<kit::Container>(
                     {.alignment = kit::Alignment::center(),
                      .color = on ? kit::Color(0xFF2196F3) : kit::Color(0xFFEEEEEE),
                      .child = kit::make<kit::Text>(
                          {.data = z.desks[d].name,
                           .style = kit::TextStyle{.color = on ? kit::Color(0xFFFFFFFF) : kit::Color(0xFF333333),
                                                   .fontSize = 12}})})}));
        }
        // The grid shrinks to its cells and doesn't scroll, leaving all scrolling to the view
        // around the panels. The aspect ratio sets the cell height: a cell 90 wide is 30 high.
        return kit::make<kit::GridView>(
            {.scroll = {.physics = std::make_shared<kit::NeverScrollableScrollPhysics>(), .shrinkWrap = true},
             .padding = kit::EdgeInsets::all(6),
             .crossAxisCount = 3,
             .mainAxisSpacing = 6,
             .crossAxisSpacing = 6,
             .childAspectRatio = 3,
             .children = std::move(cells)});
    }

    void zoneMarkTapped(std::size_t i) {
        setState([this, i] {
            ZoneEntry& z = zones_[i];
            if (z.allPicked) {
                for (const DeskEntry& d : z.desks)
                    removeFirst(d.id);
            } else {
                // Appends every desk, even those already picked, and leaves it to the pass below
                // to tidy up. With desks 1, 2, 3 and picks [2, 9], the list grows to [2, 9, 1, 2,
                // 3] and ends as [2, 9, 1, 3].
                for (const DeskEntry& d : z.desks)
                    list().append(d.id);
                // Duplicates go, each id keeping its first place.
                std::vector<Value> kept;
                for (const Value& v : list())
                    if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(v);
                // Replaces the contents of the existing list object, and only after the loop over
                // it has finished.
                list().items() = std::move(kept);
            }
            z.allPicked = !z.allPicked;
        });
    }

    void deskTapped(std::size_t i, std::size_t d) {
        setState([this, i, d] {
            // The reference points into zones_, not into the picked list, so it stays good while
            // the list is changed below.
            const Value& id = zones_[i].desks[d].id;
            if (has(id))
                removeFirst(id);
            else
                list().append(id);
            // Worked out afresh because one desk can change the answer either way: picking the
            // last missing one lights the zone's mark, unpicking any one puts it out.
            zones_[i].allPicked = allIn(zones_[i]);
        });
        // Called after setState, so the receiver gets the list with this tap already in it.
        if (widget().props.onResult) widget().props.onResult(picked_);
    }

    Value picked_;
    std::vector<ZoneEntry> zones_;
};

} // namespace

std::unique_ptr<kit::State> AdminExpansionPanelSelectM::createState() const {
    return std::make_unique<AdminExpansionPanelSelectState>();
}
