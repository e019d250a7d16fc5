/*
 * Reads an element either through a key into a map or, where that does not apply, as a whole
 * value. An absent key and an empty key both mean that there is none.
 */
#include "component/middleWidget/card/item/KVTranslator.h"

#include "base/TextForm.h"

using base::Value;

namespace {

bool usableKey(const std::optional<QString>& key) {
    return key && !key->isEmpty();
}

} // namespace

QString kv_translator::trGetItemDisplayText(const Value& item, const std::optional<QString>& key,
                                            const QString& fallback) {
    QString text;
    if (usableKey(key) && item.isMap()) {
        // A map without the entry has no display text of its own: it shows the fallback, not its whole form.
        if (item.asMap()->contains(*key)) text = base::textForm(item.asMap()->value(*key));
    } else if (!item.isNull())
        text = base::textForm(item);
    return text.isEmpty() ? fallback : text;
}

// With the key id, the item {id: 2} against the list [{id: 1}, {id: 2}] reports index 1 and is
// checked.
bool kv_translator::trItemIsChecked(const Value& item, const std::optional<QString>& key, const Value& checked,
                                    const std::function<void(std::int64_t)>& onIndex) {
    // An item without the entry falls through to the whole-value comparison. Once an item is
    // compared by key, a plain value in checked never matches it.
    if (usableKey(key) && item.isMap() && item.asMap()->contains(*key)) {
        const Value wanted = item.asMap()->value(*key);
        if (checked.isList()) {
            const base::List& entries = *checked.asList();
            for (std::int64_t i = 0; i < entries.size(); ++i) {
                const Value& entry = entries[i];
                if (entry.isMap() && entry.asMap()->contains(*key) && entry.asMap()->value(*key) == wanted) {
                    if (onIndex) onIndex(i);
                    return true;
                }
            }
            return false;
        }
        if (checked.isMap() && checked.asMap()->contains(*key)) return checked.asMap()->value(*key) == wanted;
        return false;
    }
    // Matches of whole values do not report a position, even in a list.
    if (checked.isList()) {
        for (const Value& entry : *checked.asList())
            if (entry == item) return true;
        return false;
    }
    return item == checked;
}
