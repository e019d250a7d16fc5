/*
 * Filters records by category and text and keeps the picks, working on shared lists so that the
 * owner of those lists sees the result. The constructor marks item maps shown and puts an
 * all-taking entry at the head of the categories. search() then rewrites the "show" marks from the
 * current category and a text, and pickCategory() changes that category first. toggle() and
 * selectAll() edit two lists that must agree, the picked ids and the picked item maps, while
 * isPicked() asks the id list alone.
 */
#include "component/middleWidget/AdminMenuSelectModel.h"

#include "base/TextForm.h"
#include "engine/ConfigData.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The result is a list for whatever comes in, which is why the methods below can use asList() on
// items and picks without a null check.
Value listOrNew(const Value& v) {
    return v.isList() ? v : Value::list();
}

// A name that is not a text is matched by its text form; none matches as the empty text.
QString nameText(const Value& v) {
    return v.isNull() ? QString() : base::textForm(v);
}

// Position of the first equal value, or -1. A value held twice is found, and so removed, once per
// call.
std::int64_t indexOfValue(const base::List& list, const Value& v) {
    const auto at = std::find(list.begin(), list.end(), v);
    return at == list.end() ? -1 : at - list.begin();
}

} // namespace

const QString& AdminMenuSelectModel::allCategories() {
    static const QString text = u"全部类目"_s;
    return text;
}

AdminMenuSelectModel::AdminMenuSelectModel(Value listData, QString mainKey, const Value& menuList, QString menuKey,
                                           Value selectedIdList, Value selectedMapList)
    : items_(listOrNew(listData))
    , nameKey_(mainKey + u"_name"_s)
    , pickedIds_(listOrNew(selectedIdList))
    , pickedItems_(listOrNew(selectedMapList))
    , menuKey_(menuKey)
    , menuNameKey_(menuKey + u"_name"_s) {
    // Entries that are not maps get no mark here, and search() passes over them as well.
    for (Value& item : *items_.asList())
        if (base::Map* map = item.asMap()) map->insert(Value(u"show"_s), Value(true));
    if (const base::List* given = menuList.asList(); given && !given->isEmpty()) {
        categories_ = ConfigDataDynamic::toJson(menuList);
        // The head entry has id 0, which is also the initial currentCategory_, so before a
        // category is picked a search takes items of every category.
        categories_.asList()->insert(
            0, Value::map({{Value(menuNameKey_), Value(allCategories())}, {Value(u"id"_s), Value(0)}}));
    }
}

// With mainKey "goods" the name is read from the item's "goods_name".
QString AdminMenuSelectModel::itemName(const Value& item) const {
    return item.isMap() ? nameText(item.get(nameKey_)) : QString();
}

// Takes two steps: the item's menuKey field holds a map, and the name is in that map. With menuKey
// "type" the path is item["type"]["type_name"].
QString AdminMenuSelectModel::itemCategoryName(const Value& item) const {
    const Value reference = item.isMap() ? item.get(menuKey_) : Value();
    return reference.isMap() ? nameText(reference.get(menuNameKey_)) : QString();
}

QString AdminMenuSelectModel::categoryName(const Value& category) const {
    return category.isMap() ? nameText(category.get(menuNameKey_)) : QString();
}

// Null when there are no categories or none has the current id; categoryMatch() takes a null
// category as no filter.
Value AdminMenuSelectModel::current() const {
    if (!isMenu()) return {};
    for (const Value& category : *categories_.asList())
        if (category.isMap() && category.get(u"id") == Value(currentCategory_)) return category;
    return {};
}

// Categories match by name, not by id; a category named "全部类目" takes every item.
bool AdminMenuSelectModel::categoryMatch(const Value& item, const Value& category) const {
    if (!isMenu() || category.isNull()) return true;
    const QString name = categoryName(category);
    return name == allCategories() || itemCategoryName(item) == name;
}

// An empty text is contained in every name, so it leaves the category as the only filter. The loop
// does not stop at the first hit, because each remaining item still needs its mark rewritten.
bool AdminMenuSelectModel::search(const QString& text) {
    const Value category = current();
    bool any = false;
    for (Value& item : *items_.asList()) {
        base::Map* map = item.asMap();
        if (!map) continue;
        const bool shown = categoryMatch(item, category) && itemName(item).contains(text);
        map->insert(Value(u"show"_s), Value(shown));
        any = any || shown;
    }
    return any;
}

void AdminMenuSelectModel::pickCategory(std::int64_t id, const QString& text) {
    // Must be set before the search, which reads it through current().
    currentCategory_ = id;
    search(text);
}

bool AdminMenuSelectModel::isPicked(const Value& item) const {
    return item.isMap() && indexOfValue(*pickedIds_.asList(), item.get(u"id")) >= 0;
}

// Expects a map, as both callers have checked. The id and the item are looked up separately, since
// preset lists need not hold them at the same positions.
void AdminMenuSelectModel::unpick(const Value& item) {
    base::List& ids = *pickedIds_.asList();
    const Value id = item.get(u"id");
    if (const std::int64_t at = indexOfValue(ids, id); at >= 0) ids.removeAt(at);
    base::List& picked = *pickedItems_.asList();
    // The item map itself; a preset pick read from a document is an equal copy, found by its id.
    std::int64_t at = indexOfValue(picked, item);
    if (at < 0)
        for (std::int64_t i = 0; i < picked.size() && at < 0; ++i)
            if (picked[i].isMap() && picked[i].get(u"id") == id) at = i;
    if (at >= 0) picked.removeAt(at);
}

void AdminMenuSelectModel::toggle(const Value& item) {
    if (!item.isMap()) return;
    if (isPicked(item)) return unpick(item);
    pickedIds_.asList()->append(item.get(u"id"));
    pickedItems_.asList()->append(item);
}

// Items already in the wanted state are left alone, so no id is added twice: with ids [3, 5] and
// matching items 5 and 7, picking appends just 7, while unpicking removes just 5.
void AdminMenuSelectModel::selectAll(bool pick, const QString& text) {
    const Value category = current();
    // A snapshot: unpicking changes no item, but the list may be the scripts' own.
    const std::vector<Value> all(items_.asList()->begin(), items_.asList()->end());
    for (const Value& item : all) {
        if (!item.isMap() || !categoryMatch(item, category) || !itemName(item).contains(text)) continue;
        if (pick && !isPicked(item)) {
            pickedIds_.asList()->append(item.get(u"id"));
            pickedItems_.asList()->append(item);
        } else if (!pick && isPicked(item)) {
            unpick(item);
        }
    }
}
