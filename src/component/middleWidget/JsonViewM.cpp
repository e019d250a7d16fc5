/*
 * Shows a JSON value as a tree, or compares a new value with an old one in a single tree. For a
 * comparison the two roots are merged so that keys from both sides get a row, and each row's path
 * is then walked through both roots to tell whether it was added, deleted, changed or left alone.
 * The tree caches these verdicts and the merged values, and the rows read them when they are
 * built. Each build of the view makes a new tree and carries over only which rows are open.
 */
#include "component/middleWidget/JsonViewM.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"
#include "norm/CopiedOnLongPress.h"
#include "norm/NormUi.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;
using base::Value;

namespace {

constexpr std::uint32_t kJsonRed = 0xFFF44336;
constexpr std::uint32_t kJsonGrey = 0xFF9E9E9E;
constexpr std::uint32_t kJsonKeyPurple = 0xFF8C158C;

// Escapes the path separator and the escape sign itself, so `a-b` becomes `a\-b`. If the backslash
// were left alone, a key ending in one would swallow the separator after it.
QString escapedJsonKey(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == u'\\' || c == u'-') out += u'\\';
        out += c;
    }
    return out;
}

enum class JsonKind { null, boolean, integer, real, string, map, list, other };
JsonKind kindOf(const Value& v) {
    if (v.isNull()) return JsonKind::null;
    if (v.isBool()) return JsonKind::boolean;
    if (v.isInt()) return JsonKind::integer;
    if (v.isDouble()) return JsonKind::real;
    if (v.isString()) return JsonKind::string;
    if (v.isMap()) return JsonKind::map;
    if (v.isList()) return JsonKind::list;
    return JsonKind::other;
}

// A value that cannot be encoded falls back to its text form, so `check` still has something to
// compare.
QString compactText(const Value& v) {
    const base::JsonResult encoded = base::jsonEncodeTry(v);
    return (encoded.success ? encoded.data.toString() : base::textForm(v)).trimmed();
}

// A node without the flag counts as the child of a map.
bool fatherIsList(const TreeData& node) {
    if (!node.extra) return false;
    const auto it = node.extra->find(u"fatherIsList"_s);
    return it != node.extra->end() && it->second;
}

// One step down from `current` by `segment`: the child, or why there is none.
enum class Step { found, missing, wrongShape };
// `inList` describes only the parent of the last segment; for earlier steps the value's own type
// decides. The flag is needed because the key `0` may be a map key or a list index. On failure
// `current` stays at the last value reached, which `check` relies on.
Step stepInto(Value& current, const QString& segment, bool last, bool inList) {
    if (const base::Map* map = current.asMap()) {
        if (last && inList) return Step::wrongShape;
        const Value* child = map->find(segment);
        if (!child) return Step::missing;
        current = *child;
        return Step::found;
    }
    if (const base::List* list = current.asList()) {
        if (last && !inList) return Step::wrongShape;
        bool ok = false;
        // In a list of three, `3` is missing, while `x` is no index at all and means the shape is
        // wrong.
        const qlonglong i = segment.toLongLong(&ok);
        if (!ok) return Step::wrongShape;
        if (i < 0 || i >= list->size()) return Step::missing;
        current = (*list)[i];
        return Step::found;
    }
    return Step::wrongShape;
}

TextStyle struck(std::uint32_t color) {
    return TextStyle{.color = Color(color), .decoration = TextDecoration::lineThrough()};
}

} // namespace

// The names are indexed by the enumerator's number, so their order must match the enum's.
QString checkReturnTypeText(CheckReturnType t) {
    static const char* const names[] = {"keyAdd", "keyDel", "via", "valueNotEqual"};
    return u"CheckReturnType."_s + QString::fromLatin1(names[int(t)]);
}

// Merges one level only, and the new side wins: `{a:1}` over `{a:9, c:3}` gives `{a:1, c:3}`, and
// `[1]` over `[5, 6]` gives `[1, 6]`. Deeper levels are merged when `children` lists them. The
// result is a fresh container, so neither input gains entries.
Value JsonViewM::merger(const Value& newValue, const Value& oldValue) {
    const base::Map* n = newValue.asMap();
    const base::Map* o = oldValue.asMap();
    if (n && o) {
        auto out = base::Ref<base::Map>(new base::Map(*n));
        for (const auto& e : o->entries())
            if (!n->contains(e.key)) out->insert(e.key, e.value);
        return Value(out);
    }
    const base::List* nl = newValue.asList();
    const base::List* ol = oldValue.asList();
    if (nl && ol) {
        auto out = base::Ref<base::List>(new base::List(*nl));
        for (std::int64_t i = nl->size(); i < ol->size(); ++i)
            out->append((*ol)[i]);
        return Value(out);
    }
    // For scalars or differing kinds there is nothing to combine, so the new value stands alone.
    return newValue;
}

// A node's path leaves out its own key, so the path for its children adds it: path `a` with key
// `b-c` gives `a-b\-c`. The result must stay readable by `segments`.
QString JsonViewM::childPath(const TreeData& parent) {
    const QString key = escapedJsonKey(parent.key);
    if (parent.path.isEmpty()) return key;
    return parent.path + u'-' + key;
}

// Undoes `childPath`: path `a-b\-c` with key `d` gives `a`, `b-c`, `d`. The node's own key is
// appended as it is, since only keys within a path are escaped.
QStringList JsonViewM::segments(const TreeData& node) {
    QStringList out;
    QString current;
    bool escaped = false;
    for (const QChar c : node.path) {
        if (escaped) {
            current += c;
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == u'-') {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // An empty path adds no segment, so a top-level node yields just its key and a root without a
    // key yields nothing.
    if (!node.path.isEmpty()) out << current;
    if (!node.key.isEmpty()) out << node.key;
    return out;
}

// Gives null both for a stored null and for a path that leads nowhere; callers that must tell
// these apart use `check`. A node without segments gets the root itself.
Value JsonViewM::getOriginalValue(const TreeData& node, const Value& root) {
    const QStringList keys = segments(node);
    const bool inList = fatherIsList(node);
    Value current = root;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty()) continue;
        if (stepInto(current, keys[i], i == keys.size() - 1, inList) != Step::found) return {};
    }
    return current;
}

// The old side is walked first, and any failure there counts as an added key. On the new side only
// a missing key counts as deleted. If the shape differs, the walk stops and compares what it
// reached: with old `{a:{b:1}}` and new `{a:5}`, node `b` sets `5` against `1` and is reported as
// not equal.
CheckReturnType JsonViewM::check(const TreeData& node, const Value& oldRoot, const Value& newRoot) {
    const QStringList keys = segments(node);
    const bool inList = fatherIsList(node);
    Value old = oldRoot;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty()) continue;
        if (stepInto(old, keys[i], i == keys.size() - 1, inList) != Step::found) return CheckReturnType::keyAdd;
    }
    Value now = newRoot;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty()) continue;
        const Step step = stepInto(now, keys[i], i == keys.size() - 1, inList);
        if (step == Step::missing) return CheckReturnType::keyDel;
        if (step == Step::wrongShape) break;
    }
    return compactText(now) == compactText(old) ? CheckReturnType::via : CheckReturnType::valueNotEqual;
}

WidgetRef JsonViewM::createContainer(const QString& text, Color color) {
    return make<Container>({.margin = EdgeInsets::only(0, 0, 2, 0),
                            .decoration = Decoration{BoxDecoration{.border = Border::all(color, 0.5),
                                                                   .borderRadius = BorderRadius::circular(5)}},
                            .child = make<Text>({.data = text, .style = TextStyle{.color = color}})});
}

// The merged value becomes the tree's root, while both originals are kept because every verdict is
// worked out from them.
CompareMapListTreeList::CompareMapListTreeList(bool onlyDiff, Value merged, Value newValue, Value oldValue)
    : MapListTreeList(std::move(merged), true, QString())
    , oldValue(std::move(oldValue))
    , newValue(std::move(newValue))
    , onlyDiff(onlyDiff) {}

CheckReturnType CompareMapListTreeList::checked(const TreeData& item) {
    // The verdict depends on the kind of parent as well as on the path, so the kind is part of the
    // cache key. Entries are not refreshed here, so the two roots must stay the same while the
    // tree lives.
    const QString key = expansionKey(item) + u'\n' + (fatherIsList(item) ? u'l' : u'm');
    const auto it = checks_.constFind(key);
    if (it != checks_.cend()) return *it;
    const CheckReturnType r = JsonViewM::check(item, oldValue, newValue);
    checks_.insert(key, r);
    return r;
}

// Merges again at this level, because the parent's merge took nested values from the new side
// whole. With new `{a:{x:1}}` and old `{a:{y:2}}`, the root's `a` holds only `x`; opening it lists
// `x` as added and `y` as deleted.
std::vector<TreeData> CompareMapListTreeList::children(const TreeData& item) {
    Value value = item.value;
    // A deleted node keeps the value it was made with, which is its old value.
    if (checked(item) != CheckReturnType::keyDel)
        value =
            JsonViewM::merger(JsonViewM::getOriginalValue(item, newValue), JsonViewM::getOriginalValue(item, oldValue));
    // Kept for `buildKeyValue`, which copies this value and not the narrower one stored in the
    // item.
    merged_.insert(expansionKey(item), value);
    const QString path = JsonViewM::childPath(item);
    std::vector<TreeData> out;
    // In difference-only mode an unchanged container is dropped with everything below it. A
    // container with a change deep inside stays, because its verdict compares the text of its
    // whole content.
    auto offer = [&](TreeData child) {
        if (onlyDiff && checked(child) == CheckReturnType::via) return;
        out.push_back(std::move(child));
    };
    if (const base::Map* map = value.asMap()) {
        for (const auto& e : map->entries())
            offer({.key = e.key.isString() ? e.key.toString() : base::textForm(e.key),
                   .value = e.value,
                   .path = path,
                   .extra = std::map<QString, bool>{{u"fatherIsList"_s, false}}});
    } else if (const base::List* list = value.asList()) {
        // The index serves as the key, so list entries are compared by position: putting one in at
        // the front shifts all later ones against their old partners.
        for (std::int64_t i = 0; i < list->size(); ++i)
            offer({.key = QString::number(i),
                   .value = (*list)[i],
                   .path = path,
                   .extra = std::map<QString, bool>{{u"fatherIsList"_s, true}}});
    }
    return out;
}

bool CompareMapListTreeList::hasChildren(const TreeData& item) {
    return MapListTreeList::hasChildren(item);
}

// Assembles a row from left to right: key with its added or deleted mark, change mark, value, and
// the old value where it helps. The verdict picks the marks, and the colours mostly follow from
// it.
WidgetRef CompareMapListTreeList::buildKeyValue(const TreeData& item) {
    const Value old = JsonViewM::getOriginalValue(item, oldValue);
    const Value now = JsonViewM::getOriginalValue(item, newValue);
    const CheckReturnType r = checked(item);
    const Color red(kJsonRed);
    const Color grey(kJsonGrey);
    WidgetList parts;
    // The root has no key, so it gets neither a colon nor an added or deleted mark.
    if (!item.key.isEmpty()) {
        if (r == CheckReturnType::keyAdd) parts.push_back(JsonViewM::createContainer(u"新增"_s));
        if (r == CheckReturnType::keyDel) parts.push_back(JsonViewM::createContainer(u"删除"_s));
        parts.push_back(make<Text>(
            {.data = item.key,
             .style = r == CheckReturnType::keyDel ? struck(kJsonGrey) : TextStyle{.color = Color(kJsonKeyPurple)}}));
        parts.push_back(make<Text>({.data = u":"_s}));
    }
    auto oldBeside = [&] {
        parts.push_back(make<SizedBox>({.width = 4}));
        parts.push_back(JsonViewM::createContainer(u"旧值"_s, grey));
        parts.push_back(make<Text>({.data = textFmt(old), .style = struck(kJsonGrey)}));
    };
    const bool sameKind = kindOf(old) == kindOf(now);
    if (item.value.isMap() || item.value.isList()) {
        // This verdict means the old path was found, so a null here is a stored null that has
        // become a container. Two containers of the same kind differ only in their content, and
        // anything else is a change of kind.
        if (r == CheckReturnType::valueNotEqual)
            parts.push_back(JsonViewM::createContainer(
                old.isNull() ? u"创建"_s : (sameKind && (old.isMap() || old.isList()) ? u"子项有变化"_s : u"修改"_s),
                red));
        const bool isMap = item.value.isMap();
        const bool empty = !MapListTreeList::hasChildren(item);
        const QString summary = QString(isMap ? u'{' : u'[') + (empty ? QString() : u"..."_s) + (isMap ? u'}' : u']');
        parts.push_back(make<Text>({.data = summary, .overflow = TextOverflow::ellipsis, .maxLines = 1}));
        if (!sameKind && r != CheckReturnType::via) oldBeside();
    } else {
        // `now` is also null when the parent's shape changed and the path no longer leads
        // anywhere, so such a row carries the cleared mark too.
        if (r == CheckReturnType::valueNotEqual)
            parts.push_back(JsonViewM::createContainer(now.isNull() ? u"清空"_s : u"修改"_s, red));
        parts.push_back(
            make<Text>({.data = textFmt(item.value),
                        .style = r == CheckReturnType::keyDel ? struck(kJsonGrey)
                                                              : TextStyle{.color = Color(textColor(item.value))}}));
        if (r == CheckReturnType::valueNotEqual && !now.isNull()) oldBeside();
    }
    // What is copied is the value as shown: merged where the node's children were listed.
    TreeData copied = item;
    if (const auto it = merged_.constFind(expansionKey(item)); it != merged_.cend()) copied.value = *it;
    // The handler owns its copy of the node, so it does not depend on `item` after this call.
    return make<Align>({.alignment = Alignment::topLeft(),
                        .child = copiedOnLongPress([copied] { return copyText(copied); },
                                                   make<Row>({.mainAxisSize = MainAxisSize::min,
                                                              .crossAxisAlignment = CrossAxisAlignment::start,
                                                              .children = std::move(parts)}))});
}

namespace {

class JsonViewMState final : public StateOf<JsonViewM> {
public:
    WidgetRef build(BuildContext&) override {
        const JsonViewMProps& p = widget().props;
        std::shared_ptr<TreeList> tree;
        if (p.jsonMatch)
            tree = std::make_shared<CompareMapListTreeList>(p.jsonMatchOnlyDiff, JsonViewM::merger(p.data, p.oldData),
                                                            p.data, p.oldData);
        else
            tree = std::make_shared<MapListTreeList>(p.data, false, QString());
        // Rows the user opened or closed stay so when the view is built again in the same mode.
        if (tree_ && wasMatch_ == p.jsonMatch) tree->expansionMap = tree_->expansionMap;
        // Replaced only after the open rows were copied, since the previous tree is their source.
        tree_ = tree;
        wasMatch_ = p.jsonMatch;
        return make<SizedBox>({.child = tree->build()});
    }

private:
    std::shared_ptr<TreeList> tree_{};
    // The mode `tree_` was built in; a switch between plain and comparison view starts with a
    // fresh expansion state.
    bool wasMatch_ = false;
};

} // namespace

std::unique_ptr<State> JsonViewM::createState() const {
    return std::make_unique<JsonViewMState>();
}
