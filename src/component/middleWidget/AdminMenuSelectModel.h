#pragma once
// The working lists of the category selection page: the items with their "show" marks, the picks (ids and the
// item maps themselves) and the categories headed by "全部类目". It works on the very lists it is given.
#include "base/Value.h"

#include <QtCore/QString>

class AdminMenuSelectModel {
public:
    // Null lists become new empty ones; every item map is marked shown.
    AdminMenuSelectModel(base::Value listData, QString mainKey, const base::Value& menuList, QString menuKey,
                         base::Value selectedIdList, base::Value selectedMapList);

    static const QString& allCategories();

    // The page has categories: the document gave a list that is not empty.
    bool isMenu() const { return categories_.isList(); }
    const base::Value& items() const { return items_; }
    const base::Value& pickedIds() const { return pickedIds_; }
    const base::Value& pickedItems() const { return pickedItems_; }
    // The copy with "全部类目" first; null without categories.
    const base::Value& categories() const { return categories_; }
    std::int64_t currentCategory() const { return currentCategory_; }

    QString itemName(const base::Value& item) const;
    QString itemCategoryName(const base::Value& item) const;
    QString categoryName(const base::Value& category) const;
    bool isPicked(const base::Value& item) const;

    // Marks the items of the current category whose name contains `text`; false when none is left shown.
    bool search(const QString& text);
    // Makes the category with that id current and marks its items whose name contains `text`.
    void pickCategory(std::int64_t id, const QString& text);
    // Picks an unpicked item, or unpicks a picked one.
    void toggle(const base::Value& item);
    // Picks (or unpicks) every item of the current category whose name contains `text`, shown or not.
    void selectAll(bool pick, const QString& text);

private:
    bool categoryMatch(const base::Value& item, const base::Value& category) const;
    base::Value current() const;
    void unpick(const base::Value& item);

    base::Value items_;
    QString nameKey_;
    base::Value pickedIds_;
    base::Value pickedItems_;
    base::Value categories_;
    QString menuKey_;
    QString menuNameKey_;
    std::int64_t currentCategory_ = 0;
};
