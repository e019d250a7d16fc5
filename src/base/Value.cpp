/*
 * Implements a tagged script value whose larger contents live in counted boxes, with equality,
 * hashing and an insertion-ordered map built on them. Strings get a separate box or go through
 * StringWriter, which puts text and box in one allocation. Map lookups run from a key's hash to
 * indexOf, which relies on equal values having equal hashes. A list or map being destroyed hands
 * nested containers to Teardown, whose per-thread chain is emptied by one loop instead of
 * recursion.
 */
#include "base/Value.h"

#include "base/TextForm.h"

#include <QtCore/QHash>

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace base {

namespace detail {

class StringBox : public Shared {
public:
    explicit StringBox(QString s)
        : text(std::move(s)) {}
    // hashString(text) once taken, 0 before: a key looked up again and again is hashed once. It lies in the
    // padding after the count of holders, so the box grows by nothing.
    mutable std::uint32_t hash = 0;
    QString text;
};

// A box that StringWriter placed in its text's own block, after the text's terminator: the block goes with the last
// of the box and the copies of its text.
class BlockStringBox final : public StringBox {
public:
    using StringBox::StringBox;

    // The box lies inside the block that its own text keeps alive, so an ordinary delete would
    // free the wrong address. The text is moved out first, then the box is destroyed in place.
    void operator delete(BlockStringBox* box, std::destroying_delete_t) noexcept {
        QString text = std::move(box->text);
        box->~BlockStringBox();
        // `text` lets go of the block only now, with the box already gone from it.
    }
};

} // namespace detail

using detail::BlockStringBox;
using detail::StringBox;
using detail::WeakAnchor;

namespace {

const QString& emptyString() {
    static const QString empty;
    return empty;
}

std::size_t mix(std::uint64_t x) noexcept {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
}

// Doubles that hold a whole int64 value compare and hash as that int.
std::optional<std::int64_t> wholeInt(double d) noexcept {
    // NaN fails the comparison and leaves here. The upper bound is exclusive because 2^63 does not
    // fit an int64 and the cast would be undefined. Below, 2.5 becomes 2, reads back as 2.0 and is
    // refused; -0.0 becomes 0 and passes.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
    const auto i = static_cast<std::int64_t>(d);
    if (static_cast<double>(i) != d) return std::nullopt;
    return i;
}

bool numEquals(const Value& a, const Value& b) noexcept {
    if (a.isInt() && b.isInt()) return a.toInt() == b.toInt();
    if (a.isDouble() && b.isDouble()) return a.toDouble() == b.toDouble();
    const Value& i = a.isInt() ? a : b;
    const Value& d = a.isInt() ? b : a;
    // The double becomes an int, not the int a double, which would round: int 9007199254740993
    // would turn into 9007199254740992.0 and equal that double.
    const auto whole = wholeInt(d.toDouble());
    return whole && *whole == i.toInt();
}

} // namespace

QString Function::textForm() const {
    return QStringLiteral("Closure");
}

QString HostObject::textForm() const {
    return QStringLiteral("Instance of '%1'").arg(typeName());
}

bool HostObject::equals(const HostObject& other) const {
    return this == &other;
}

std::size_t HostObject::hash() const {
    return mix(reinterpret_cast<std::uintptr_t>(this));
}

std::optional<Value> HostObject::jsonForm() const {
    return std::nullopt;
}

WeakObject::~WeakObject() {
    if (anchor_) {
        anchor_->object = nullptr;
        anchor_->release();
    }
}

QString WeakObject::textForm() const {
    return QStringLiteral("Instance of '%1'").arg(typeName());
}

std::optional<Value> WeakObject::jsonForm() const {
    return std::nullopt;
}

WeakAnchor* WeakObject::anchor() const {
    if (!anchor_) {
        // Made at the first request and then reused, so weak values of one object share one
        // anchor. The retain is the object's own share, given back in its destructor.
        anchor_ = new WeakAnchor(this);
        anchor_->retain();
    }
    return anchor_;
}

Value::Value(const QString& s)
    : Value(Kind::String, new StringBox(s)) {}
Value::Value(QString&& s)
    : Value(Kind::String, new StringBox(std::move(s))) {}
Value::Value(QStringView s)
    : Value() {
    if (s.isNull()) {
        *this = Value(QString());
        return;
    }
    StringWriter w(s.size());
    std::memcpy(w.data(), s.data(), static_cast<std::size_t>(s.size()) * sizeof(char16_t));
    *this = w.take(s.size());
}
Value::Value(const char16_t* s)
    : Value(QString::fromUtf16(s)) {}
Value::Value(const char* utf8)
    : Value(QString::fromUtf8(utf8)) {}
Value::Value(Ref<List> list) noexcept
    : kind_(list ? Kind::List : Kind::Null)
    , p_(list.leak()) {}
Value::Value(Ref<Map> map) noexcept
    : kind_(map ? Kind::Map : Kind::Null)
    , p_(map.leak()) {}
Value::Value(Ref<Function> function) noexcept
    : kind_(function ? Kind::Function : Kind::Null)
    , p_(function.leak()) {}
Value::Value(Ref<HostObject> object) noexcept
    : kind_(object ? Kind::Object : Kind::Null)
    , p_(object.leak()) {}

Value Value::weak(const WeakObject& object) {
    return Value(Kind::Weak, object.anchor());
}

Value Value::list(std::initializer_list<Value> items) {
    return Value(makeRef<List>(std::vector<Value>(items)));
}

Value Value::list(std::vector<Value> items) {
    return Value(makeRef<List>(std::move(items)));
}

// A repeated key keeps its first place but takes the last value: a:1, b:2, a:3 ends as a:3, b:2.
Value Value::map(std::initializer_list<std::pair<Value, Value>> entries) {
    auto m = makeRef<Map>();
    m->reserve(static_cast<std::int64_t>(entries.size()));
    for (const auto& [k, v] : entries)
        m->insert(k, v);
    return Value(std::move(m));
}

namespace {
// Room after the terminator for the box, however the block aligns.
constexpr qsizetype kBoxUnits =
    static_cast<qsizetype>((sizeof(BlockStringBox) + alignof(BlockStringBox)) / sizeof(char16_t));
} // namespace

StringWriter::StringWriter(qsizetype capacity)
    : capacity_(capacity) {
    // The block holds the text, its terminator and the box. Even an empty text asks for more than
    // zero units, so a null header means that allocation failed.
    auto [header, data] = QTypedArrayData<char16_t>::allocate(capacity + 1 + kBoxUnits);
    if (!header) throw std::bad_alloc();
    // What lies beyond is the terminator's and the box's, never room for the text to grow into in place.
    header->alloc = capacity;
    header_ = header;
    data_ = data;
}

StringWriter::~StringWriter() {
    if (header_) QTypedArrayData<char16_t>::deallocate(header_);
}

// Call it once, after the text is written, with a size no greater than the capacity; the block
// then belongs to the returned value.
Value StringWriter::take(qsizetype size) noexcept {
    data_[size] = u'\0';
    // The box starts after the full capacity, not after size, at the next aligned address: with
    // alignment 8, address 1006 becomes (1006 + 7) & ~7 = 1008. kBoxUnits includes spare bytes for
    // this shift.
    const auto boxAt = (reinterpret_cast<std::uintptr_t>(data_ + capacity_ + 1) + alignof(BlockStringBox) - 1) &
                       ~std::uintptr_t(alignof(BlockStringBox) - 1);
    // The text takes over the one share that allocate() gave the block. Once the box holds that
    // text, box and block keep each other until BlockStringBox's delete parts them.
    QString text(
        QString::DataPointer(static_cast<QTypedArrayData<char16_t>*>(std::exchange(header_, nullptr)), data_, size));
    return Value(Value::Kind::String, new (reinterpret_cast<void*>(boxAt)) BlockStringBox(std::move(text)));
}

const QString& Value::toString() const noexcept {
    return isString() ? static_cast<StringBox*>(p_)->text : emptyString();
}

List* Value::asList() const noexcept {
    return isList() ? static_cast<List*>(p_) : nullptr;
}

Map* Value::asMap() const noexcept {
    return isMap() ? static_cast<Map*>(p_) : nullptr;
}

Function* Value::asFunction() const noexcept {
    return isFunction() ? static_cast<Function*>(p_) : nullptr;
}

HostObject* Value::asObject() const noexcept {
    return isObject() ? static_cast<HostObject*>(p_) : nullptr;
}

Value Value::get(QStringView key) const {
    const Map* m = asMap();
    return m ? m->value(key) : Value();
}

Value Value::at(std::int64_t index) const {
    const List* l = asList();
    return l && index >= 0 && index < l->size() ? (*l)[index] : Value();
}

QString Value::typeName() const {
    switch (kind()) {
    case Kind::Null:
        return QStringLiteral("Null");
    case Kind::Bool:
        return QStringLiteral("bool");
    case Kind::Int:
        return QStringLiteral("int");
    case Kind::Double:
        return QStringLiteral("double");
    case Kind::String:
        return QStringLiteral("String");
    case Kind::List:
        return QStringLiteral("List");
    case Kind::Map:
        return QStringLiteral("Map");
    case Kind::Function:
        return QStringLiteral("Function");
    case Kind::Object:
        return asObject()->typeName();
    case Kind::Weak:
        return asWeak()->typeName();
    }
    return {};
}

// Stricter than ==: the kinds must match, so int 1 and double 1.0 differ here. Strings still match
// by text across different boxes.
bool Value::identical(const Value& o) const noexcept {
    const Kind k = kind();
    if (k != o.kind()) return false;
    switch (k) {
    case Kind::Null:
        return true;
    case Kind::Bool:
    case Kind::Int:
    case Kind::Double:
        return i_ == o.i_;
    case Kind::String:
        return p_ == o.p_ || toString() == o.toString();
    case Kind::Weak:
        return asWeak() == o.asWeak();
    default:
        return p_ == o.p_;
    }
}

bool operator==(const Value& a, const Value& b) noexcept {
    const Value::Kind ka = a.kind();
    const Value::Kind kb = b.kind();
    // Numbers come before the kind check because an int may equal a double, as 1 == 1.0. Lists,
    // maps and functions compare by pointer, so two separate lists with the same items are
    // unequal.
    if (a.isNum() && b.isNum()) return numEquals(a, b);
    if (ka != kb) return false;
    switch (ka) {
    case Value::Kind::Null:
        return true;
    case Value::Kind::Bool:
        return a.i_ == b.i_;
    case Value::Kind::String:
        return a.p_ == b.p_ || a.toString() == b.toString();
    case Value::Kind::Object:
        // A type that overrides equals() must override hash() to match, because a map compares
        // hashes first and would miss the equal key.
        return a.p_ == b.p_ || a.asObject()->equals(*b.asObject());
    case Value::Kind::Weak:
        return a.asWeak() == b.asWeak();
    default:
        return a.p_ == b.p_;
    }
}

std::size_t hashString(QStringView s) noexcept {
    // Folded to 32 bits, the size a string keeps of it.
    const std::size_t h = qHash(s, 0);
    // A hash passed to Map::find with a text key must come from here: entries store this folded
    // number, and an unfolded one would not match.
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t hashValue(const Value& v) noexcept {
    switch (v.kind()) {
    case Value::Kind::Null:
        return 0x9e3779b9;
    case Value::Kind::Bool:
        return v.toBool() ? 1231 : 1237;
    case Value::Kind::Int:
        return mix(static_cast<std::uint64_t>(v.toInt()));
    case Value::Kind::Double: {
        const double d = v.toDouble();
        // Equal values must hash alike, so 3.0 takes the int path and hashes like 3, and -0.0 like
        // 0.0; 2.5 hashes by its bits.
        if (const auto whole = wholeInt(d)) return mix(static_cast<std::uint64_t>(*whole));
        return mix(std::bit_cast<std::uint64_t>(d));
    }
    case Value::Kind::String: {
        const auto* box = static_cast<const StringBox*>(v.p_);
        if (!box->hash) box->hash = static_cast<std::uint32_t>(hashString(box->text));
        return box->hash;
    }
    case Value::Kind::Object:
        return v.asObject()->hash();
    case Value::Kind::Weak:
        return mix(reinterpret_cast<std::uintptr_t>(v.asWeak()));
    case Value::Kind::List:
        return mix(reinterpret_cast<std::uintptr_t>(v.asList()));
    case Value::Kind::Map:
        return mix(reinterpret_cast<std::uintptr_t>(v.asMap()));
    case Value::Kind::Function:
        return mix(reinterpret_cast<std::uintptr_t>(v.asFunction()));
    }
    return 0;
}

// ---- teardown

namespace {
// Containers whose last holder went, waiting to be deleted by the outermost teardown.
thread_local Container* doomedHead = nullptr;
thread_local bool tearingDown = false;
} // namespace

// Deletes nested lists and maps in a loop, so that stack use does not grow with their depth. When
// a list A is the last holder of lists B and C, its destructor pushes C, then B; drain() deletes
// B, then C, and A's emptied items go last.
struct Teardown {
    // Takes over a list or map that `v` holds last, leaving `v` null.
    static bool takeIfLast(Value& v) noexcept {
        if (v.kind_ != Value::Kind::List && v.kind_ != Value::Kind::Map) return false;
        if (v.p_->useCount() != 1) return false;
        auto* c = static_cast<Container*>(v.p_);
        // Nulling v without a release hands its share to the chain; otherwise v's destructor would
        // also release a container that drain() deletes.
        v.kind_ = Value::Kind::Null;
        v.i_ = 0;
        c->doomedNext_ = doomedHead;
        doomedHead = c;
        return true;
    }

    // Contents go before their container, first to last: the order a decode made them in, so that memory goes back
    // to the allocator in the order it was taken, which glibc merges far faster than blocks freed out of order.
    static void drain() noexcept {
        if (tearingDown) return;
        tearingDown = true;
        while (Container* c = doomedHead) {
            // Children just pushed sit above c, so the loop finishes them first and then returns
            // to c, which has none left to take.
            if (c->takeChildren()) continue;
            // Unlinked before the delete, because c's destructor may let go of objects that in
            // turn drop lists, and those push their children onto the head.
            doomedHead = c->doomedNext_;
            delete c;
        }
        tearingDown = false;
    }
};

bool List::takeChildren() noexcept {
    bool took = false;
    // Last to first, because each push goes to the head: the first item ends on top and is deleted
    // first.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        took |= Teardown::takeIfLast(*it);
    return took;
}

List::~List() {
    takeChildren();
    Teardown::drain();
}

// ---- Map

namespace {
constexpr std::size_t kLinearLimit = 8;

bool keyMatches(const Map::Entry& e, const Value& key) noexcept {
    return e.key == key;
}
bool keyMatches(const Map::Entry& e, QStringView key) noexcept {
    return e.key.isString() && e.key.toString() == key;
}
} // namespace

Map::Map(const Map& other)
    : Container(other)
    , entries_(other.entries_)
    , index_(other.index_) {}

Map& Map::operator=(const Map& other) {
    entries_ = other.entries_;
    index_ = other.index_;
    return *this;
}

bool Map::takeChildren() noexcept {
    bool took = false;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        took |= Teardown::takeIfLast(it->value);
        took |= Teardown::takeIfLast(it->key);
    }
    return took;
}

Map::~Map() {
    takeChildren();
    Teardown::drain();
}

// index_ is empty or a power of two in size; a slot holds an entry's position plus one, or 0 when
// free. With 32 slots, hash 70 starts at 70 & 31 = 6 and moves on to 7 if another entry sits
// there, wrapping from 31 to 0. A miss ends at a free slot, and at least half are free.
template <typename K> std::int64_t Map::indexOf(const K& key, std::size_t hash) const noexcept {
    if (index_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].hash == hash && keyMatches(entries_[i], key)) return static_cast<std::int64_t>(i);
        }
        return -1;
    }
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t at = index_[slot];
        if (at == 0) return -1;
        const Entry& e = entries_[at - 1];
        if (e.hash == hash && keyMatches(e, key)) return at - 1;
    }
}

const Value* Map::find(const Value& key) const noexcept {
    const auto i = indexOf(key, hashValue(key));
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

const Value* Map::findString(QStringView key) const noexcept {
    // A few entries are compared faster than the key is hashed.
    if (entries_.size() <= 4) {
        for (const Entry& e : entries_)
            if (keyMatches(e, key)) return &e.value;
        return nullptr;
    }
    return find(key, hashString(key));
}

const Value* Map::find(QStringView key, std::size_t keyHash) const noexcept {
    const auto i = indexOf(key, keyHash);
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].value;
}

Value* Map::find(const Value& key) noexcept {
    return const_cast<Value*>(std::as_const(*this).find(key));
}

Value Map::value(const Value& key) const {
    const Value* v = find(key);
    return v ? *v : Value();
}

void Map::insert(Value key, Value value) {
    const std::size_t hash = hashValue(key);
    insert(std::move(key), std::move(value), hash);
}

void Map::insert(Value key, Value value, std::size_t hash) {
    const auto i = indexOf(key, hash);
    if (i >= 0) {
        entries_[static_cast<std::size_t>(i)].value = std::move(value);
        return;
    }
    appendEntry(std::move(key), std::move(value), hash);
}

// A missing key is added with a null value. The reference may dangle after the next append or
// removal.
Value& Map::operator[](const Value& key) {
    const std::size_t hash = hashValue(key);
    const auto i = indexOf(key, hash);
    if (i >= 0) return entries_[static_cast<std::size_t>(i)].value;
    appendEntry(key, Value(), hash);
    return entries_.back().value;
}

void Map::appendEntry(Value key, Value value, std::size_t hash) {
    entries_.push_back(Entry{std::move(key), std::move(value), hash});
    if (entries_.size() <= kLinearLimit) return;
    // Keep the table at most half full.
    if (entries_.size() * 2 > index_.size()) {
        // The new entry is already in entries_, so the rebuild indexes it too. The ninth entry
        // builds 32 slots; the seventeenth needs 34 and builds 64.
        rebuildIndex();
        return;
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = hash & mask;
    while (index_[slot] != 0)
        slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(entries_.size());
}

void Map::rebuildIndex() {
    if (entries_.size() <= kLinearLimit) {
        index_.clear();
        return;
    }
    std::size_t capacity = 16;
    while (capacity < entries_.size() * 2)
        capacity *= 2;
    index_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = entries_[i].hash & mask;
        while (index_[slot] != 0)
            slot = (slot + 1) & mask;
        index_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

bool Map::remove(const Value& key) {
    const auto i = indexOf(key, hashValue(key));
    if (i < 0) return false;
    // Erasing moves later entries down by one, which makes their index slots point one too far;
    // hence the full rebuild. The insertion order stays.
    entries_.erase(entries_.begin() + i);
    rebuildIndex();
    return true;
}

void Map::clear() noexcept {
    // Both go together: index slots left behind would name positions past the end of entries_.
    entries_.clear();
    index_.clear();
}

// Makes room for entries only; the index still grows by rebuilds. n must not be negative, as the
// cast would make it a huge size.
void Map::reserve(std::int64_t n) {
    entries_.reserve(static_cast<std::size_t>(n));
}

} // namespace base
