#pragma once
// The bottom navigation bar: items of icon, label and badge count; a tap selects the item and tells the script.
#include "component/widget/LayoutFamily.h"

#include <map>
#include <set>

// One item of the bar. The icon views are set by scripts only and never stored.
struct BNG {
    std::optional<QString> title;
    std::optional<QString> icons;
    std::optional<QString> activeIcons;
    kit::WidgetRef iconsWidget;
    kit::WidgetRef activeIconsWidget;

    base::Value toJson() const;
};
using BNGRef = std::shared_ptr<BNG>;
using BNGList = std::vector<BNGRef>;

// An item record as scripts hold it: the live record, so that a list read and set again keeps its views.
class BNGValue final : public base::HostObject {
public:
    explicit BNGValue(BNGRef item)
        : item(std::move(item)) {}
    static const BNGValue* from(const base::Value& v) { return dynamic_cast<const BNGValue*>(v.asObject()); }
    QString typeName() const override { return QStringLiteral("BNG"); }
    // Two reads of one item are the same item.
    bool equals(const base::HostObject& other) const override {
        const auto* o = dynamic_cast<const BNGValue*>(&other);
        return o && o->item == item;
    }
    std::size_t hash() const override { return std::hash<const BNG*>()(item.get()); }
    std::optional<base::Value> jsonForm() const override { return item->toJson(); }
    const BNGRef item;
};

// The item list of a document: never fewer than the two default items when read.
struct ConfigDataBNG {
    static BNGList fromJson(const base::Value& v);
    static base::Value toJson(const std::optional<BNGList>& items);
};

template <> struct KeyCodec<std::optional<BNGList>> {
    static QString typeName() { return QStringLiteral("List<BNG>"); }
    static std::optional<BNGList> read(const base::Value& v) { return ConfigDataBNG::fromJson(v); }
    static base::Value write(const std::optional<BNGList>& v) { return ConfigDataBNG::toJson(v); }
    static base::Value get(const std::optional<BNGList>& v);
    static std::optional<BNGList> set(const base::Value& v);
    // Copies read the records back from the document: new records, without the scripts' views.
    static std::optional<BNGList> copy(const std::optional<BNGList>& v) { return read(write(v)); }
};

// Where each item's badge icon was shown: `shown` keeps every position ever built, `live` the contexts of the
// icons on screen now (an icon that goes takes its entry with it, so no stale context is ever used).
struct BadgeAnchors {
    std::set<int> shown;
    std::map<int, kit::BuildContext*> live;
};

class BottomNavigationT final : public Descriptor<BottomNavigationT> {
public:
    BottomNavigationT();

    std::optional<kit::Color> backgroundColor;
    std::optional<kit::Color> unselectedItemColor;
    std::optional<kit::Color> selectedItemColor;
    std::optional<double> unselectedFontSize = 12.0;
    std::optional<double> selectedFontSize = 14.0;
    std::optional<kit::Color> activeTextColors;
    std::optional<BNGList> items;
    std::optional<std::int64_t> index = 0;
    std::optional<double> iconSize = 24.0;
    base::Value badgesData;

    const std::shared_ptr<BadgeAnchors> itemContexts = std::make_shared<BadgeAnchors>();

    static KeyTable<BottomNavigationT> describe();
    ExtendedMethodList getExtendedMethodList() override;
    kit::WidgetRef build() override;

    // The position an item reference (a title or a position) names; -1 for none.
    int itemIndex(const base::Value& ref) const;
    int itemNameGetIndex(const QString& name) const;
    void updateBadges(const base::Value& ref, const base::Value& count);
    void showTips(const base::Value& ref, const QString& text);
    void setItemWidget(const base::Value& ref, kit::WidgetRef view, bool active);
    // The badge count of the item at `position`; 0 for none.
    std::int64_t badgeCount(int position) const;
    void tap(int position);
};
