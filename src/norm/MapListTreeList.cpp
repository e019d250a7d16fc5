/*
 * Supplies the tree with the child nodes, row widgets and copied text of a JSON-shaped value.
 * children() and hasChildren() answer for the structure, while buildKeyValue() draws a row from
 * the key and either a bounded preview or a coloured leaf. Previews are made by recursion between
 * jsonShow() and previewOf().
 */
#include "norm/MapListTreeList.h"

#include "norm/CopiedOnLongPress.h"
#include "norm/NormUi.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr std::size_t kPreviewCap = 1000;

// Nested maps and lists go back through jsonShow, each with a cap of its own, so the outer text
// can grow past the cap by a whole nested preview.
QString previewOf(const base::Value& value) {
    if (value.isMap() || value.isList()) return MapListTreeList::jsonShow(value);
    if (value.isString()) return u'"' + value.toString() + u'"';
    return base::textForm(value);
}

// The entries between the brackets, stopping once the text passes the cap.
template <class Entries, class Write>
QString boundedPreview(const Entries& entries, QChar open, QChar close, Write write) {
    QString text;
    for (const auto& entry : entries) {
        // Checked before an entry is written, so the entry that crosses the cap stays whole. The
        // comma before the dots is kept, as in [1,2,...].
        if (std::size_t(text.size()) > kPreviewCap) return open + text + u"..."_s + close;
        write(text, entry);
        text += u',';
    }
    // Each entry leaves a comma behind; the last one goes here. {a: 1, b: "x"} becomes
    // {a:1,b:"x"}, and an empty list stays [].
    if (text.endsWith(u',')) text.chop(1);
    return open + text + close;
}

} // namespace

// Every child gets the item's own expansion key as its path. List elements use their index as key,
// so ["x","y"] gives the keys 0 and 1; a leaf gives no children.
std::vector<TreeData> MapListTreeList::children(const TreeData& item) {
    std::vector<TreeData> out;
    const QString path = expansionKey(item);
    if (const base::Map* map = item.value.asMap()) {
        for (const auto& entry : map->entries())
            out.push_back({.key = entry.key.isString() ? entry.key.toString() : base::textForm(entry.key),
                           .value = entry.value,
                           .path = path});
    } else if (const base::List* list = item.value.asList()) {
        for (std::int64_t i = 0; i < list->size(); ++i)
            out.push_back({.key = QString::number(i), .value = (*list)[i], .path = path});
    }
    return out;
}

// Must agree with children(), but only tests for emptiness and so builds no nodes.
bool MapListTreeList::hasChildren(const TreeData& item) {
    if (const base::Map* map = item.value.asMap()) return !map->isEmpty();
    if (const base::List* list = item.value.asList()) return !list->isEmpty();
    return false;
}

std::uint32_t MapListTreeList::textColor(const base::Value& value) {
    if (value.isNum() || value.isBool()) return 0xFF0D47A1;
    if (value.isString()) return 0xFFF44336;
    return 0xFF000000;
}

QString MapListTreeList::textFmt(const base::Value& value) {
    return value.isString() ? u'"' + value.toString() + u'"' : base::textForm(value);
}

QString MapListTreeList::jsonShow(const base::Value& value) {
    if (const base::Map* map = value.asMap())
        return boundedPreview(map->entries(), u'{', u'}', [](QString& text, const base::Map::Entry& e) {
            text += base::textForm(e.key) + u':' + previewOf(e.value);
        });
    if (const base::List* list = value.asList())
        return boundedPreview(list->items(), u'[', u']',
                              [](QString& text, const base::Value& v) { text += previewOf(v); });
    return {};
}

// A node with key a and value 1 is copied as a map holding that one pair. List elements are
// wrapped in the same way, under their index.
QString MapListTreeList::copyText(const TreeData& item) {
    const base::Value copied =
        item.key.isEmpty() ? item.value : base::Value::map({{base::Value(item.key), item.value}});
    const base::JsonResult encoded = base::jsonEncodeTry(copied);
    return encoded.success ? encoded.data.toString() : base::textForm(copied);
}

WidgetRef MapListTreeList::buildKeyValue(const TreeData& item) {
    WidgetList parts;
    // A node with an empty key shows its value alone, without a colon.
    if (!item.key.isEmpty()) {
        parts.push_back(make<Text>({.data = item.key, .style = TextStyle{.color = Color(0xFF8C158C)}}));
        parts.push_back(make<Text>({.data = u":"_s}));
    }
    if (item.value.isMap() || item.value.isList())
        parts.push_back(make<Text>({.data = jsonShow(item.value), .overflow = TextOverflow::ellipsis, .maxLines = 1}));
    else
        parts.push_back(
            make<Text>({.data = textFmt(item.value), .style = TextStyle{.color = Color(textColor(item.value))}}));
    // The item is captured by value and its text is made only when asked for, so building a row
    // costs no JSON encoding.
    return make<Align>({.alignment = Alignment::centerLeft(),
                        .child = copiedOnLongPress([item] { return copyText(item); },
                                                   make<Row>({.mainAxisSize = MainAxisSize::min,
                                                              .crossAxisAlignment = CrossAxisAlignment::start,
                                                              .children = std::move(parts)}))});
}
