#pragma once
// The one dynamic value of scripts and component JSON.
//
// A Value is 16 bytes: a kind tag and either an inline scalar or a pointer to a shared payload. Lists and maps are
// shared by reference (copying a Value copies the reference, never the contents), so two holders of one list see
// the same list and can compare identity. Equality and hashing follow the script language: 1 == 1.0, strings by
// content, lists, maps and functions by identity, host objects by their own rule.
#include "base/Ref.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

class Value;
class StringWriter;
class List;
class Map;
struct Teardown;
class WeakObject;

// A callable value; the interpreter provides the implementations.
class Function : public Shared {
public:
    // Text form of the function, as logs and string interpolation show it.
    virtual QString textForm() const;
    virtual Value call(std::span<const Value> positional, const Map* named = nullptr) = 0;
};

// A typed object of the host (date-time, duration, colour ...), owned by the values that hold it.
class HostObject : public Shared {
public:
    virtual QString typeName() const = 0;
    // Defaults to "Instance of 'TypeName'".
    virtual QString textForm() const;
    // Defaults to identity.
    virtual bool equals(const HostObject& other) const;
    virtual std::size_t hash() const;
    // The value JSON encoding writes for this object; none means it cannot be encoded.
    virtual std::optional<Value> jsonForm() const;
};

namespace detail {
// Shared between a WeakObject and the values that refer to it; the object clears it when destroyed. Here so that a
// value's check of its object is read in place.
class WeakAnchor final : public Shared {
public:
    explicit WeakAnchor(const WeakObject* o)
        : object(o) {}
    const WeakObject* object;
};
} // namespace detail

// An object owned elsewhere (a component) that values refer to weakly: once it is destroyed, every value that
// referred to it reads as null.
class WeakObject {
public:
    WeakObject() = default;
    WeakObject(const WeakObject&) = delete;
    WeakObject& operator=(const WeakObject&) = delete;
    virtual ~WeakObject();

    virtual QString typeName() const = 0;
    virtual QString textForm() const;
    virtual std::optional<Value> jsonForm() const;

private:
    friend class Value;
    detail::WeakAnchor* anchor() const;
    mutable detail::WeakAnchor* anchor_ = nullptr;
};

class Value {
public:
    enum class Kind : std::uint8_t { Null, Bool, Int, Double, String, List, Map, Function, Object, Weak };

    Value() noexcept
        : kind_(Kind::Null)
        , i_(0) {}
    Value(std::nullptr_t) noexcept
        : Value() {}
    Value(bool b) noexcept
        : kind_(Kind::Bool)
        , i_(b ? 1 : 0) {}
    Value(int i) noexcept
        : kind_(Kind::Int)
        , i_(i) {}
    Value(long i) noexcept
        : kind_(Kind::Int)
        , i_(i) {}
    Value(long long i) noexcept
        : kind_(Kind::Int)
        , i_(i) {}
    Value(unsigned i) noexcept
        : kind_(Kind::Int)
        , i_(i) {}
    // Unsigned 64-bit numbers wrap into the signed range.
    Value(unsigned long i) noexcept
        : kind_(Kind::Int)
        , i_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) noexcept
        : kind_(Kind::Int)
        , i_(static_cast<std::int64_t>(i)) {}
    Value(double d) noexcept
        : kind_(Kind::Double)
        , d_(d) {}
    Value(const QString& s);
    Value(QString&& s);
    Value(QStringView s);
    Value(const char16_t* s);
    // UTF-8 text.
    Value(const char* utf8);
    // Other pointers would silently read as bool.
    template <typename T> Value(T*) = delete;
    Value(Ref<List> list) noexcept;
    Value(Ref<Map> map) noexcept;
    Value(Ref<Function> function) noexcept;
    Value(Ref<HostObject> object) noexcept;
    // Weak reference to an object owned elsewhere.
    static Value weak(const WeakObject& object);

    // A new list or map with the given contents.
    static Value list(std::initializer_list<Value> items = {});
    static Value list(std::vector<Value> items);
    static Value map(std::initializer_list<std::pair<Value, Value>> entries = {});

    Value(const Value& o) noexcept
        : kind_(o.kind_)
        , i_(o.i_) {
        if (o.isShared()) p_->retain();
    }
    Value(Value&& o) noexcept
        : kind_(o.kind_)
        , i_(o.i_) {
        o.kind_ = Kind::Null;
    }
    Value& operator=(const Value& o) noexcept {
        Value(o).swap(*this);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        Value(std::move(o)).swap(*this);
        return *this;
    }
    ~Value() {
        if (isShared()) p_->release();
    }
    void swap(Value& o) noexcept {
        std::swap(kind_, o.kind_);
        std::swap(i_, o.i_);
    }

    // A weak reference whose object is gone reports Null.
    Kind kind() const noexcept { return kind_ == Kind::Weak ? weakKind() : kind_; }
    bool isNull() const noexcept { return kind() == Kind::Null; }
    bool isBool() const noexcept { return kind_ == Kind::Bool; }
    bool isInt() const noexcept { return kind_ == Kind::Int; }
    bool isDouble() const noexcept { return kind_ == Kind::Double; }
    bool isNum() const noexcept { return kind_ == Kind::Int || kind_ == Kind::Double; }
    bool isString() const noexcept { return kind_ == Kind::String; }
    bool isList() const noexcept { return kind_ == Kind::List; }
    bool isMap() const noexcept { return kind_ == Kind::Map; }
    bool isFunction() const noexcept { return kind_ == Kind::Function; }
    bool isObject() const noexcept { return kind_ == Kind::Object; }
    bool isWeak() const noexcept { return kind() == Kind::Weak; }

    // Readers: the value when it has that kind, else the fallback (or nullptr).
    bool toBool(bool fallback = false) const noexcept { return isBool() ? i_ != 0 : fallback; }
    std::int64_t toInt(std::int64_t fallback = 0) const noexcept { return isInt() ? i_ : fallback; }
    // Ints convert to double.
    double toDouble(double fallback = 0) const noexcept {
        return isDouble() ? d_ : isInt() ? static_cast<double>(i_) : fallback;
    }
    // The empty string when not a string.
    const QString& toString() const noexcept;
    List* asList() const noexcept;
    Map* asMap() const noexcept;
    Function* asFunction() const noexcept;
    HostObject* asObject() const noexcept;
    template <typename T> T* asObject() const noexcept { return dynamic_cast<T*>(asObject()); }
    // The referred object, or nullptr once it is gone.
    WeakObject* asWeak() const noexcept {
        return kind_ == Kind::Weak ? const_cast<WeakObject*>(static_cast<detail::WeakAnchor*>(p_)->object) : nullptr;
    }
    template <typename T> T* asWeak() const noexcept { return dynamic_cast<T*>(asWeak()); }

    // The entry of a map under a string key; null when this is no map or the key is absent.
    Value get(QStringView key) const;
    // The item of a list; null when this is no list or the index is outside it.
    Value at(std::int64_t index) const;

    // The type name as the script language reports it ("int", "String", "List", ...).
    QString typeName() const;

    // Same object: scalars of one kind with equal bits, strings with equal content, payloads by address.
    bool identical(const Value& o) const noexcept;
    // Both hold the one same payload (a string, list, map, function, object or weak reference): a check of a
    // value kept from before, without comparing contents.
    bool samePayload(const Value& o) const noexcept { return isShared() && kind_ == o.kind_ && p_ == o.p_; }
    // Holders of the payload; 0 for inline kinds.
    int useCount() const noexcept { return isShared() ? p_->useCount() : 0; }
    // The script language's ==.
    friend bool operator==(const Value& a, const Value& b) noexcept;

private:
    bool isShared() const noexcept { return kind_ >= Kind::String; }
    friend struct Teardown;
    friend class StringWriter;
    friend std::size_t hashValue(const Value& v) noexcept;
    Kind weakKind() const noexcept { return static_cast<detail::WeakAnchor*>(p_)->object ? Kind::Weak : Kind::Null; }
    Value(Kind kind, Shared* payload) noexcept
        : kind_(kind)
        , p_(payload) {
        p_->retain();
    }

    Kind kind_;
    union {
        std::int64_t i_;
        double d_;
        Shared* p_;
    };
};

// Writes a new string value in place: its text and its holder share one block, where Value(QString) takes two.
// Write at most `capacity` UTF-16 units from data(), then take() the value.
class StringWriter {
public:
    explicit StringWriter(qsizetype capacity);
    StringWriter(const StringWriter&) = delete;
    StringWriter& operator=(const StringWriter&) = delete;
    ~StringWriter();

    char16_t* data() const noexcept { return data_; }
    // The string of the first `size` units written; the writer is spent.
    Value take(qsizetype size) noexcept;

private:
    QArrayData* header_;
    char16_t* data_;
    qsizetype capacity_;
};

// Hash that agrees with the script language's equality (1 and 1.0 hash alike). A string keeps its hash once taken.
std::size_t hashValue(const Value& v) noexcept;
// Hash of a string key, equal to hashValue(Value(s)); it fits in 32 bits.
std::size_t hashString(QStringView s) noexcept;
inline std::size_t qHash(const Value& v, std::size_t seed = 0) noexcept {
    return hashValue(v) ^ seed;
}

// Lists and maps: a value that goes with its last holder is torn down in a loop, not one nested destructor call
// per level, and without allocating, so a script that ran out of memory can still be cleaned up. Contents go
// before their container, first to last.
class Container : public Shared {
protected:
    Container() = default;
    Container(const Container& other)
        : Shared(other) {}
    Container& operator=(const Container&) { return *this; }

private:
    friend struct Teardown;
    // Takes the lists and maps this holds last over into the teardown, the first on top; false when none.
    virtual bool takeChildren() noexcept = 0;
    Container* doomedNext_ = nullptr;
};

class List : public Container {
public:
    List() = default;
    explicit List(std::vector<Value> items)
        : items_(std::move(items)) {}
    List(const List&) = default;
    List& operator=(const List&) = default;
    ~List() override;

    std::int64_t size() const noexcept { return static_cast<std::int64_t>(items_.size()); }
    bool isEmpty() const noexcept { return items_.empty(); }
    const Value& operator[](std::int64_t i) const { return items_[static_cast<std::size_t>(i)]; }
    Value& operator[](std::int64_t i) { return items_[static_cast<std::size_t>(i)]; }
    void append(Value v) { items_.push_back(std::move(v)); }
    void insert(std::int64_t i, Value v) { items_.insert(items_.begin() + i, std::move(v)); }
    void removeAt(std::int64_t i) { items_.erase(items_.begin() + i); }
    void clear() noexcept { items_.clear(); }
    void reserve(std::int64_t n) { items_.reserve(static_cast<std::size_t>(n)); }

    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }
    auto begin() noexcept { return items_.begin(); }
    auto end() noexcept { return items_.end(); }
    std::vector<Value>& items() noexcept { return items_; }
    const std::vector<Value>& items() const noexcept { return items_; }

private:
    bool takeChildren() noexcept override;
    std::vector<Value> items_;
};

template <typename S>
concept StringKey = std::is_convertible_v<const S&, QStringView> && !std::is_same_v<S, Value>;

// Insertion-ordered map with keys of any kind, matched by the script language's equality.
class Map : public Container {
public:
    struct Entry {
        Value key;
        Value value;
        std::size_t hash;
    };

    Map() = default;
    Map(const Map& other);
    Map& operator=(const Map& other);
    ~Map() override;

    std::int64_t size() const noexcept { return static_cast<std::int64_t>(entries_.size()); }
    bool isEmpty() const noexcept { return entries_.empty(); }

    const Value* find(const Value& key) const noexcept;
    Value* find(const Value& key) noexcept;
    // String keys are looked up without building a Value.
    template <StringKey S> const Value* find(const S& key) const noexcept { return findString(QStringView(key)); }
    // The same, with hashString(key) already at hand (keys looked up again and again, as a family's key table).
    const Value* find(QStringView key, std::size_t keyHash) const noexcept;
    template <StringKey S> Value* find(const S& key) noexcept {
        return const_cast<Value*>(std::as_const(*this).findString(QStringView(key)));
    }
    bool contains(const Value& key) const noexcept { return find(key) != nullptr; }
    template <StringKey S> bool contains(const S& key) const noexcept { return find(key) != nullptr; }
    // The entry's value, or null when absent.
    Value value(const Value& key) const;
    template <StringKey S> Value value(const S& key) const {
        const Value* v = find(key);
        return v ? *v : Value();
    }

    // Sets the entry; an existing key keeps its place in the order.
    void insert(Value key, Value value);
    // The same, with hashValue(key) already at hand.
    void insert(Value key, Value value, std::size_t keyHash);
    // The entry's value slot, appended as null when absent.
    Value& operator[](const Value& key);
    bool remove(const Value& key);
    void clear() noexcept;
    void reserve(std::int64_t n);

    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }
    const std::vector<Entry>& entries() const noexcept { return entries_; }
    // Values may be changed in place; keys must not.
    std::vector<Entry>& entries() noexcept { return entries_; }

private:
    const Value* findString(QStringView key) const noexcept;
    template <typename K> std::int64_t indexOf(const K& key, std::size_t hash) const noexcept;
    void appendEntry(Value key, Value value, std::size_t hash);
    void rebuildIndex();
    bool takeChildren() noexcept override;

    std::vector<Entry> entries_;
    // Open-addressing table of entry positions + 1 (0 is empty), present only for larger maps.
    std::vector<std::uint32_t> index_;
};

} // namespace base

template <> struct std::hash<base::Value> {
    std::size_t operator()(const base::Value& v) const noexcept { return base::hashValue(v); }
};
