// List and map routines. Lists and maps are shared by reference: every change is seen by all their holders.
#include "base/routines/Routines.h"

#include "base/Json.h"
#include "base/TextForm.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace script {

using base::Value;

namespace {

// int64_t is long on some platforms and long long on others; the cast makes both build the Value
// from long long.
Value fromInt(std::int64_t i) {
    return Value(static_cast<long long>(i));
}

void redToast(CallContext& context, const QString& text) {
    context.tips(text, QStringLiteral("e"));
}

// A null list or map shows the guard toast; a value of another kind is passed over silently.
base::List* guardList(CallContext& context, const Value& v, const char* routine) {
    if (v.isNull()) redToast(context, QStringLiteral("list是一个空的对象,无法进行%1操作").arg(QLatin1String(routine)));
    // The pointer is the callers' one signal: they stop on nullptr and do not ask whether a toast
    // was shown.
    return v.asList();
}

base::Map* guardMap(CallContext& context, const Value& v, const char* routine) {
    if (v.isNull()) redToast(context, QStringLiteral("map是一个空的对象,无法进行%1操作").arg(QLatin1String(routine)));
    return v.asMap();
}

void rangeToast(CallContext& context, std::int64_t index, std::int64_t length, const char* routine) {
    redToast(context, QStringLiteral("index值超出list的访问范围[index:%1,range:0-%2],无法进行%3操作")
                          .arg(index)
                          .arg(length)
                          .arg(QLatin1String(routine)));
}

// Throws for an index outside 0..size-1, unlike rangeToast, which lets the script go on. Index 3
// in a list of three elements reports the range 0..2. An empty list has its own message, since its
// range would read 0..-1.
void checkIndex(const base::List& list, std::int64_t index) {
    if (index < 0 || index >= list.size()) {
        if (list.isEmpty())
            failCall(QStringLiteral("RangeError (index): Invalid value: Valid value range is empty: %1").arg(index));
        failRange("index", index, 0, list.size() - 1);
    }
}

// The element's entry under the key, as indexing in the script language reads it.
Value indexBy(const Value& element, const Value& key) {
    if (const base::Map* m = element.asMap()) return m->value(key);
    if (const base::List* l = element.asList()) {
        // The key is a dynamic value here, so its type has to be tested before toInt() is used as
        // a position.
        if (!key.isInt())
            failCall(QStringLiteral("type '%1' is not a subtype of type 'int' of 'index'").arg(key.typeName()));
        checkIndex(*l, key.toInt());
        return (*l)[key.toInt()];
    }
    failCall(QStringLiteral("NoSuchMethodError: Class '%1' has no instance method '[]'.").arg(element.typeName()));
}

// Copies through JSON text, so nested lists and maps become new objects that share nothing with
// the original. A value that cannot be encoded fails the call instead of being copied in part.
Value deepCopy(const Value& v) {
    base::JsonResult encoded = base::jsonEncodeTry(v);
    if (!encoded.success)
        failCall(QStringLiteral("Converting object to an encodable object failed: %1").arg(encoded.error));
    // The temporary string lives until the end of this expression; storing the view in a variable
    // first would leave it dangling.
    return base::jsonDecode(QStringView(encoded.data.toString()));
}

// There is no truthiness: null, a number or a text as the answer of a test fails the call rather
// than counting as false.
bool answerBool(const Value& answer) {
    if (!answer.isBool()) failCall(QStringLiteral("type '%1' is not a subtype of type 'bool'").arg(answer.typeName()));
    return answer.toBool();
}

Value getLength(CallContext&, const Args& a) {
    const Value& v = a[0];
    // The size of a QString counts UTF-16 units, so one emoji outside the basic plane has length
    // 2.
    if (v.isString()) return fromInt(v.toString().size());
    if (const base::List* l = v.asList()) return fromInt(l->size());
    if (const base::Map* m = v.asMap()) return fromInt(m->size());
    failCall(QStringLiteral("NoSuchMethodError: Class '%1' has no instance getter 'length'.").arg(v.typeName()));
}

// The pointer is used without a test because the declared type "Map map" makes the binding refuse
// other values before the routine runs. The same holds for the routines below that are declared
// with a plain "List".
Value getMapValue(CallContext&, const Args& a) {
    return a[0].asMap()->value(a[1]);
}

Value setMapValue(CallContext&, const Args& a) {
    a[0].asMap()->insert(a[1], a[2]);
    return a[2];
}

Value getListValue(CallContext&, const Args& a) {
    const base::List& list = *a[0].asList();
    checkIndex(list, a[1].toInt());
    return list[a[1].toInt()];
}

Value setListValue(CallContext&, const Args& a) {
    base::List& list = *a[0].asList();
    // An index equal to the size is refused too, so this replaces elements and does not extend the
    // list.
    checkIndex(list, a[1].toInt());
    list[a[1].toInt()] = a[2];
    return a[2];
}

Value mapAdd(CallContext& context, const Args& a) {
    // The target is checked first: when it is no map, the call ends quietly even if the other
    // argument is wrong. With a valid target, a wrong other argument throws.
    base::Map* map = guardMap(context, a[0], "mapAdd");
    if (!map) return {};
    const base::Map* other = a[1].asMap();
    if (!other)
        failCall(QStringLiteral("type '%1' is not a subtype of type 'Map<dynamic, dynamic>' of 'other'")
                     .arg(a[1].typeName()));
    // Copy first: the other map may be the map itself.
    const std::vector<base::Map::Entry> entries = other->entries();
    for (const auto& e : entries)
        map->insert(e.key, e.value);
    return {};
}

Value listAdd(CallContext& context, const Args& a) {
    if (base::List* list = guardList(context, a[0], "listAdd")) list->append(a[1]);
    return {};
}

Value listMerge(CallContext& context, const Args& a) {
    base::List* list = guardList(context, a[0], "listMerge");
    if (!list) return {};
    const base::List* other = a[1].asList();
    if (!other)
        failCall(
            QStringLiteral("type '%1' is not a subtype of type 'Iterable<dynamic>' of 'other'").arg(a[1].typeName()));
    // The copy allows a list to be merged with itself: [1, 2] becomes [1, 2, 1, 2]. Appending
    // while walking the same list would disturb the walk.
    const std::vector<Value> items = other->items();
    for (const Value& v : items)
        list->append(v);
    return {};
}

Value mapDel(CallContext& context, const Args& a) {
    if (base::Map* map = guardMap(context, a[0], "mapDel")) map->remove(a[1]);
    return {};
}

// The second argument is a position by default and an element when byIndex is false. From [1, 2,
// 3], the argument 1 leaves [1, 3] by index and [2, 3] by element.
Value listDel(CallContext& context, const Args& a) {
    base::List* list = guardList(context, a[0], "listDel");
    if (!list) return {};
    if (!a[2].toBool()) {
        for (std::int64_t i = 0; i < list->size(); ++i)
            if ((*list)[i] == a[1]) {
                // Just the first equal element goes; later duplicates stay.
                list->removeAt(i);
                break;
            }
        return {};
    }
    if (!a[1].isInt()) {
        redToast(context,
                 QStringLiteral("index并非int类型[index type is:%1],无法进行listDel操作").arg(a[1].typeName()));
        return {};
    }
    const std::int64_t index = a[1].toInt();
    if (index < 0 || index >= list->size()) {
        rangeToast(context, index, list->size(), "listDel");
        return {};
    }
    list->removeAt(index);
    return {};
}

Value mapCopy(CallContext& context, const Args& a) {
    return guardMap(context, a[0], "mapCopy") ? deepCopy(a[0]) : Value();
}

Value listCopy(CallContext& context, const Args& a) {
    return guardList(context, a[0], "listCopy") ? deepCopy(a[0]) : Value();
}

Value mapClear(CallContext& context, const Args& a) {
    if (base::Map* map = guardMap(context, a[0], "mapClear")) map->clear();
    return {};
}

Value listClear(CallContext& context, const Args& a) {
    if (base::List* list = guardList(context, a[0], "listClear")) list->clear();
    return {};
}

Value mapContainsKey(CallContext& context, const Args& a) {
    const base::Map* map = guardMap(context, a[0], "mapContainsKey");
    // Three outcomes: true, false, or null when the first argument is no map. listContainsElement
    // answers in the same way for lists.
    return map ? Value(map->contains(a[1])) : Value();
}

Value listContainsElement(CallContext& context, const Args& a) {
    const base::List* list = guardList(context, a[0], "listContainsElement");
    if (!list) return {};
    for (const Value& v : *list)
        if (v == a[1]) return true;
    return false;
}

Value listInsert(CallContext& context, const Args& a) {
    base::List* list = guardList(context, a[0], "listInsert");
    if (!list) return {};
    if (!a[1].isInt())
        failCall(QStringLiteral("type '%1' is not a subtype of type 'int' of 'index'").arg(a[1].typeName()));
    const std::int64_t index = a[1].toInt();
    // The accepted positions are those of existing elements: 0..2 for a list of three. An empty
    // list therefore accepts none; listAdd is the way to append. A position of the wrong type
    // throws, while one out of range shows a toast.
    if (index < 0 || index >= list->size()) {
        rangeToast(context, index, list->size(), "listInsert");
        return {};
    }
    list->insert(index, a[2]);
    return {};
}

Value listJoin(CallContext& context, const Args& a) {
    const base::List* list = guardList(context, a[0], "listJoin");
    if (!list) return {};
    QString out;
    // A flag rather than a test for empty output: if the first element's text is empty, its
    // separator must still appear.
    bool first = true;
    for (const Value& v : *list) {
        if (!first) out += a[1].toString();
        first = false;
        base::appendTextForm(out, v);
    }
    return out;
}

// Known answers of the script's comparison, keyed by the pair of elements as equality sees them.
struct PairKey {
    Value a;
    Value b;
};
struct PairHash {
    // The factor makes the hash depend on the order of the pair, so (x, y) and (y, x) are separate
    // keys and SortAnswers::find looks for both.
    std::size_t operator()(const PairKey& k) const noexcept { return base::hashValue(k.a) * 31 + base::hashValue(k.b); }
};
// The identity test covers values that do not equal themselves, as NaN does not; a hash container
// needs a key to match itself. Whatever counts as the same here must also have the same
// base::hashValue.
bool sameElement(const Value& x, const Value& y) {
    return x.identical(y) || x == y;
}
struct PairEqual {
    bool operator()(const PairKey& x, const PairKey& y) const noexcept {
        return sameElement(x.a, y.a) && sameElement(x.b, y.b);
    }
};
struct ElementHash {
    std::size_t operator()(const Value& v) const noexcept { return base::hashValue(v); }
};
struct ElementEqual {
    bool operator()(const Value& x, const Value& y) const noexcept { return sameElement(x, y); }
};

// Stops at the first repeat: for [3, 5, 3] the third insertion fails. With equal elements at
// several places, a pair can come up again within one run, so lookups are needed from the start.
bool hasEqualElements(const std::vector<Value>& items) {
    std::unordered_set<Value, ElementHash, ElementEqual> seen;
    seen.reserve(items.size());
    for (const Value& v : items)
        if (!seen.insert(v).second) return true;
    return false;
}

// The script's answers, so that no pair of elements is asked twice in either order. A merge sort compares two
// places at most once, so over distinct elements a pair can come again only after a restart: until then answers
// are only noted, and looked up once equal elements or a restart make that necessary.
class SortAnswers {
public:
    explicit SortAnswers(bool lookups)
        : lookups_(lookups) {}

    std::optional<int> find(const Value& x, const Value& y) const {
        if (!lookups_) return std::nullopt;
        if (auto it = table_.find(PairKey{x, y}); it != table_.end()) return it->second;
        // An answer for the swapped pair is reused with its sign turned: if y against x gave -1, x
        // against y is 1.
        if (auto it = table_.find(PairKey{y, x}); it != table_.end()) return -it->second;
        return std::nullopt;
    }
    void add(const Value& x, const Value& y, int answer) {
        if (lookups_)
            table_.emplace(PairKey{x, y}, answer);
        else
            noted_.push_back({PairKey{x, y}, answer});
    }
    // Moves the noted answers into the table, which costs hashing that an undisturbed sort of
    // distinct elements never pays. Later calls do nothing. Where a pair was noted twice, emplace
    // keeps the earlier answer.
    void needLookups() {
        if (lookups_) return;
        lookups_ = true;
        for (auto& [pair, answer] : noted_)
            table_.emplace(std::move(pair), answer);
        noted_.clear();
    }

private:
    bool lookups_;
    std::unordered_map<PairKey, int, PairHash, PairEqual> table_;
    std::vector<std::pair<PairKey, int>> noted_;
};

// Compares by identity, not equality, so that replacing an element by an equal but different
// object also counts as a change.
bool sameItems(const std::vector<Value>& x, const std::vector<Value>& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!x[i].identical(y[i])) return false;
    return true;
}

// A bottom-up merge sort that waits for each answer it lacks: O(n log n) answers, each pair asked once. Merging
// stays inside its buffers whatever the answers are, so a lying comparison cannot break it. Each round of merges
// leaves its order in the list; a list that another run changed meanwhile is sorted anew from its new order.
QCoro::Task<Value> listSort(CallContext& context, Args a) {
    // Held in the coroutine's frame, this reference keeps the list alive while a comparison waits,
    // so the raw pointer below stays valid. The context is taken by reference and must outlive the
    // task.
    const Value listValue = a[0];
    base::List* list = guardList(context, listValue, "listSort");
    if (!list) co_return Value();
    const Value compare = a[1];
    // Sorting works on a copy because the comparison may change the list while it runs. With fewer
    // than two elements the loop is skipped and the comparison is never called.
    std::vector<Value> items = list->items();
    SortAnswers answers(hasEqualElements(items));
    std::vector<Value> merged;
    // Width is the length of the sorted runs. Five elements take three rounds, with widths 1, 2
    // and 4; min() cuts the last run short, and a run without a partner is simply copied.
    std::size_t width = 1;
    while (width < items.size()) {
        const std::size_t n = items.size();
        // Resized in each round, since a restart may have brought a list of another length.
        merged.resize(n);
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo;
            std::size_t j = mid;
            std::size_t k = lo;
            while (i < mid && j < hi) {
                std::optional<int> answer = answers.find(items[i], items[j]);
                if (!answer) {
                    CallResult called = context.callFunctionNow(compare, std::array{items[i], items[j]});
                    // For a pending call this is just the default value, replaced on the next line
                    // by the awaited result.
                    Value r = called.takeValue();
                    if (called.isPending()) r = co_await called.takePending();
                    // A failure leaves the list without this round's merges, because they are
                    // written back only after the round is complete.
                    if (!r.isInt())
                        failCall(QStringLiteral("type '%1' is not a subtype of type 'int'").arg(r.typeName()));
                    const std::int64_t c = r.toInt();
                    // Reduced to the sign so that it fits an int and can be negated: 4294967296
                    // cut to 32 bits would read as 0, an equal pair.
                    answer = c < 0 ? -1 : c > 0 ? 1 : 0;
                    answers.add(items[i], items[j], *answer);
                }
                // On a tie the left element goes first, which keeps the sort stable; with <
                // instead of <= equal elements would change places.
                merged[k++] = *answer <= 0 ? items[i++] : items[j++];
            }
            while (i < mid)
                merged[k++] = items[i++];
            while (j < hi)
                merged[k++] = items[j++];
        }
        // Here items still holds what this run last read or wrote, so a difference means that
        // someone else changed the list during the round. The merged result is dropped, but the
        // answers are kept, as most pairs may come up again.
        if (!sameItems(list->items(), items)) {
            items = list->items();
            answers.needLookups();
            width = 1;
            continue;
        }
        // The list and items must match after this step, or the next round's check would take our
        // own write for a foreign change. The swap keeps the old buffer for reuse.
        items.swap(merged);
        list->items() = items;
        width *= 2;
    }
    co_return Value();
}

QCoro::Task<Value> mapKeyWhereRoutine(CallContext& context, Args a) {
    const Value mapValue = a[0];
    const base::Map& map = *mapValue.asMap();
    // The keys are gathered first because the test may change the map, even during a wait, and
    // that would break a running iteration. Values are read just before each test, so a changed
    // value is seen, while keys added meanwhile are not visited.
    std::vector<Value> keys;
    keys.reserve(static_cast<std::size_t>(map.size()));
    for (const auto& e : map)
        keys.push_back(e.key);
    for (const Value& key : keys) {
        CallResult called = context.callFunctionNow(a[1], std::array{key, map.value(key)});
        Value answer = called.takeValue();
        if (called.isPending()) answer = co_await called.takePending();
        if (answerBool(answer)) co_return key;
    }
    co_return Value();
}

QCoro::Task<Value> listIndexWhere(CallContext& context, Args a) {
    const Value listValue = a[0];
    const base::List& list = *listValue.asList();
    // The size is read anew on each pass, so a test that shortens or extends the list moves the
    // end of the search.
    for (std::int64_t i = 0; i < list.size(); ++i) {
        CallResult called = context.callFunctionNow(a[1], std::span(&list[i], 1));
        Value answer = called.takeValue();
        if (called.isPending()) answer = co_await called.takePending();
        if (answerBool(answer)) co_return fromInt(i);
    }
    co_return -1;
}

// Looks inside the elements: for [{id: 7}, {id: 9}] with key id and value 9 the result is 1, and
// -1 if nothing matches. An element that is neither map nor list fails the call when it is reached
// before a match.
Value getElementIndex(CallContext&, const Args& a) {
    const base::List& list = *a[0].asList();
    for (std::int64_t i = 0; i < list.size(); ++i)
        if (indexBy(list[i], a[1]) == a[2]) return fromInt(i);
    return -1;
}

Value getElementIndexList(CallContext&, const Args& a) {
    auto out = base::makeRef<base::List>();
    const base::List* first = a[0].asList();
    const base::List* second = a[1].asList();
    // Both parameters are declared "List?", so null gets this far and yields an empty list, not a
    // failure.
    if (!first || !second) return Value(out);
    for (std::int64_t i = 0; i < first->size(); ++i) {
        const Value mine = indexBy((*first)[i], a[2]);
        // The inner loop does not stop at a match, so a position is added once per matching
        // partner: keys 1, 2 against 2, 2 give [1, 1].
        for (const Value& e : *second)
            if (mine == indexBy(e, a[2])) out->append(fromInt(i));
    }
    return Value(out);
}

// The third column is the synchronous routine and the fourth the awaited one, hence the nullptr
// before listSort. Parameter order must match the a[i] used in the routine. Declaring a list or
// map as "dynamic" lets null through to the guard's toast; a plain "List" or "Map" is refused by
// the binding. Static storage keeps the returned span valid.
constexpr RoutineDef kRoutines[] = {
    {"getLength", "dynamic value", getLength},
    {"getMapValue", "Map map, dynamic key", getMapValue},
    {"setMapValue", "Map map, dynamic key, dynamic value", setMapValue},
    {"getListValue", "List list, int index", getListValue},
    {"setListValue", "List list, int index, dynamic value", setListValue},
    {"mapAdd", "dynamic map, dynamic other", mapAdd},
    {"listAdd", "dynamic list, dynamic element", listAdd},
    {"listMerge", "dynamic list, dynamic other", listMerge},
    {"mapDel", "dynamic map, dynamic key", mapDel},
    {"listDel", "dynamic list, dynamic indexOrElement, [bool byIndex = true]", listDel},
    {"mapCopy", "dynamic map", mapCopy},
    {"listCopy", "dynamic list", listCopy},
    {"mapClear", "dynamic map", mapClear},
    {"listClear", "dynamic list", listClear},
    {"mapContainsKey", "dynamic map, dynamic key", mapContainsKey},
    {"listContainsElement", "dynamic list, dynamic element", listContainsElement},
    {"listInsert", "dynamic list, dynamic index, dynamic element", listInsert},
    {"listJoin", "dynamic list, [String separator = '']", listJoin},
    {"listSort", "dynamic list, Function compare", nullptr, listSort},
    {"mapKeyWhere", "Map map, Function test", nullptr, mapKeyWhereRoutine},
    {"listIndexWhere", "List list, Function test", nullptr, listIndexWhere},
    {"getElementIndex", "List list, dynamic key, dynamic value", getElementIndex},
    {"getElementIndexList", "List? list, List? others, dynamic key", getElementIndexList},
};

} // namespace

// The synchronous counterpart of mapKeyWhereRoutine for C++ callers. An empty optional means no
// match, which stays distinct from any key value.
std::optional<Value> mapKeyWhere(const base::Map& map, const std::function<bool(const Value&, const Value&)>& test) {
    std::vector<Value> keys;
    keys.reserve(static_cast<std::size_t>(map.size()));
    for (const auto& e : map)
        keys.push_back(e.key);
    for (const Value& key : keys)
        if (test(key, map.value(key))) return key;
    return std::nullopt;
}

std::span<const RoutineDef> listMapRoutines() {
    return kRoutines;
}

} // namespace script
