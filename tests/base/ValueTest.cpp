#include "base/Value.h"
#include "base/IntMath.h"
#include "base/TextForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

using base::Value;

namespace {

class Colour final : public base::HostObject {
public:
    explicit Colour(unsigned argb)
        : argb(argb) {}
    QString typeName() const override { return QStringLiteral("Color"); }
    bool equals(const HostObject& other) const override {
        const auto* c = dynamic_cast<const Colour*>(&other);
        return c && c->argb == argb;
    }
    std::size_t hash() const override { return argb; }
    unsigned argb;
};

class Widget final : public base::WeakObject {
public:
    QString typeName() const override { return QStringLiteral("ContainerT"); }
};

Value colour(unsigned argb) {
    return Value(base::makeRef<Colour>(argb));
}

struct EqualityCase {
    const char* name;
    Value a;
    Value b;
    bool equal;
};

} // namespace

TEST(Value, StaysSmall) {
    static_assert(sizeof(Value) == 16);
    EXPECT_TRUE(Value().isNull());
}

TEST(Value, EqualityAndHashFollowTheScriptLanguage) {
    const Value sharedList = Value::list({1});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const EqualityCase cases[] = {
        {"int and whole double", 1, 1.0, true},
        {"zero and negative zero", 0, -0.0, true},
        {"int and fractional double", 1, 1.5, false},
        {"large int and its double", std::int64_t(1) << 62, std::ldexp(1.0, 62), true},
        {"int beyond double precision", (std::int64_t(1) << 53) + 1, std::ldexp(1.0, 53), false},
        {"NaN is not equal to itself", nan, nan, false},
        {"strings by content", QStringLiteral("ab"), Value("ab"), true},
        {"string and number", "1", 1, false},
        {"bool and int", true, 1, false},
        {"null and null", Value(), nullptr, true},
        {"null and false", Value(), false, false},
        {"lists by identity", Value::list({1}), Value::list({1}), false},
        {"same list", sharedList, sharedList, true},
        {"maps by identity", Value::map({{"a", 1}}), Value::map({{"a", 1}}), false},
        {"host objects by their rule", colour(0xff0000ff), colour(0xff0000ff), true},
        {"different host objects", colour(0xff0000ff), colour(0xff00ff00), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        if (c.equal) {
            EXPECT_EQ(base::hashValue(c.a), base::hashValue(c.b));
        }
    }
}

// A string keeps the hash it was first asked for: the same as hashString of its text, however the string was made
// (held text, text written in place, a copy), before and after it was kept; a map with its table finds an entry by
// a text made anew and by that hash.
TEST(Value, AStringKeepsTheHashOfItsText) {
    base::Map map;
    for (int i = 0; i < 20; ++i)
        map.insert(Value(QStringLiteral("k%1").arg(i)), i);
    for (int i = 0; i < 20; ++i) {
        const QString text = QStringLiteral("k%1").arg(i);
        const Value held(text);
        const Value written{QStringView(text)};
        const Value copy = written;
        for (const Value* v : {&held, &written, &copy}) {
            EXPECT_EQ(base::hashValue(*v), base::hashString(text)) << i;
            EXPECT_EQ(base::hashValue(*v), base::hashString(text)) << i;
        }
        const Value* found = std::as_const(map).find(QStringView(text), base::hashValue(written));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, Value(i));
        EXPECT_EQ(map.find(held), map.find(copy));
    }
}

TEST(Value, CopiesShareListsAndMaps) {
    Value list = Value::list({1, 2});
    Value alias = list;
    alias.asList()->append(3);
    EXPECT_EQ(list.asList()->size(), 3);
    EXPECT_TRUE(list.identical(alias));

    Value map = Value::map();
    Value mapAlias = map;
    mapAlias.asMap()->insert("k", "v");
    EXPECT_EQ(map.get(u"k"), Value("v"));
}

namespace {
Value written(QStringView text, qsizetype capacity) {
    base::StringWriter w(capacity);
    std::transform(text.begin(), text.end(), w.data(), [](QChar c) { return c.unicode(); });
    return w.take(text.size());
}
} // namespace

// Strings written in place share one block with their holder; the text must stay whole for every copy of it,
// whichever of the value and the copies goes first, and a copy's changes never reach the value.
TEST(Value, StringsWrittenInPlaceOutliveTheirValueInCopies) {
    const std::pair<const char*, Value (*)(QStringView)> makers[] = {
        {"view", [](QStringView t) { return Value(t); }},
        {"writer at its capacity", [](QStringView t) { return written(t, t.size()); }},
        {"writer short of its capacity", [](QStringView t) { return written(t, t.size() + 40); }},
    };
    for (const auto& [name, make] : makers) {
        for (const QString& text : {QString(), QStringLiteral("x"), QStringLiteral("标题 — a text of some length")}) {
            SCOPED_TRACE(std::string(name) + ": " + text.toStdString());
            const QString expected = text.isNull() ? QStringLiteral("") : text;
            Value v = make(expected);
            ASSERT_TRUE(v.isString());
            EXPECT_EQ(v.toString(), expected);
            EXPECT_FALSE(v.toString().isNull());
            EXPECT_EQ(v.toString().constData()[expected.size()], QChar(u'\0'));

            // A copy changed while the value lives leaves the value as it was.
            QString changed = v.toString();
            changed.append(u"!");
            changed[0] = u'#';
            EXPECT_EQ(v.toString(), expected);

            // The value goes first: the copy keeps the text, and may grow it.
            QString kept = v.toString();
            v = Value();
            EXPECT_EQ(kept, expected);
            kept.append(QString(100, u'y'));
            EXPECT_EQ(kept, expected + QString(100, u'y'));

            // The copy goes first: the value keeps its text.
            Value w = make(expected);
            {
                const QString brief = w.toString();
            }
            EXPECT_EQ(w.toString(), expected);
        }
    }
    // A null view stays a null string, as QStringView::toString gives it.
    EXPECT_TRUE(Value(QStringView()).toString().isNull());
}

TEST(Value, MovedFromIsNull) {
    Value s("text");
    Value t = std::move(s);
    EXPECT_TRUE(s.isNull()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(t.toString(), QStringLiteral("text"));
}

TEST(Value, DeeplyNestedValuesAreReleasedWithoutDeepRecursion) {
    Value v = Value::list();
    for (int i = 0; i < 100001; ++i)
        v = i % 2 ? Value::list({v}) : Value::map({{"k", v}});
    ASSERT_TRUE(v.isMap());
    const Value shared = v.get(u"k");
    v = Value();
    // A part still held elsewhere survives the teardown intact.
    EXPECT_EQ(shared.asList()->size(), 1);
    EXPECT_TRUE(shared.at(0).isMap());
    EXPECT_TRUE(shared.at(0).get(u"k").isList());
}

namespace {
// Notes its name in a log when it goes.
class Mark final : public base::HostObject {
public:
    Mark(QString name, QStringList& log)
        : name_(std::move(name))
        , log_(log) {}
    ~Mark() override { log_ << name_; }
    QString typeName() const override { return QStringLiteral("Mark"); }

private:
    QString name_;
    QStringList& log_;
};
} // namespace

// A decode makes a container's lists and maps first to last, then the container; the teardown gives them back in
// that order, which the allocator merges far faster than blocks freed out of order.
TEST(Value, TeardownReleasesNestedListsAndMapsFirstToLast) {
    QStringList log;
    const auto mark = [&](const char* name) { return Value(base::makeRef<Mark>(QString::fromLatin1(name), log)); };
    Value v = Value::list({
        Value::map({{"n", mark("a")}}),
        Value::list({mark("c"), Value::map({{"n", mark("b")}})}),
        Value::map({{"n", Value::list({mark("d")})}, {"m", mark("e")}}),
        mark("f"),
    });
    v = Value();
    EXPECT_EQ(log.join(u' '), QStringLiteral("a b c d e f"));
}

namespace {
// While set, every allocation of this test binary fails, as it does when a script has used all memory.
bool allocationsFail = false;
} // namespace

void* operator new(std::size_t size) {
    if (allocationsFail) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

TEST(Value, TearingDownAValueAllocatesNothing) {
    Value deep = Value::list();
    for (int i = 0; i < 20000; ++i)
        deep = i % 2 ? Value::list({deep, Value(u"s")}) : Value::map({{"k", deep}, {"n", i}});
    Value wide = Value::list();
    for (int i = 0; i < 2000; ++i)
        wide.asList()->append(Value::map({{"row", Value::list({i, Value::list()})}}));
    allocationsFail = true;
    deep = Value();
    wide = Value();
    allocationsFail = false;
    EXPECT_TRUE(deep.isNull());
}

TEST(Value, ReadersFallBackOnOtherKinds) {
    EXPECT_EQ(Value("x").toInt(7), 7);
    EXPECT_EQ(Value(3).toDouble(), 3.0);
    EXPECT_TRUE(Value(3).toString().isEmpty());
    EXPECT_EQ(Value(3).asList(), nullptr);
    EXPECT_TRUE(Value(3).get(u"a").isNull());
    EXPECT_TRUE(Value::list({1}).at(1).isNull());
    EXPECT_TRUE(Value::list({1}).at(-1).isNull());
    EXPECT_EQ(Value::list({1}).at(0), Value(1));
}

TEST(Map, KeysOneAndOnePointZeroAreOneEntry) {
    base::Map m;
    m.insert(1, "int");
    m.insert(1.0, "double");
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m.begin()->key.isInt()); // the first key stays
    EXPECT_EQ(m.value(1), Value("double"));
}

TEST(Map, KeepsInsertionOrderThroughUpdatesAndRemovals) {
    // Enough keys to use the hash index as well as the small-map scan.
    for (int count : {5, 40}) {
        SCOPED_TRACE(count);
        base::Map m;
        for (int i = count - 1; i >= 0; --i)
            m.insert(QString::number(i), i);
        m.insert(QString::number(count - 1), -1); // update keeps the place
        EXPECT_TRUE(m.remove(Value(QStringLiteral("2"))));
        EXPECT_FALSE(m.remove(Value(QStringLiteral("2"))));
        ASSERT_EQ(m.size(), count - 1);
        EXPECT_EQ(m.entries().front().key.toString(), QString::number(count - 1));
        EXPECT_EQ(m.entries().front().value, Value(-1));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(m.contains(QString::number(i)), i != 2) << i;
        m[Value("new")] = 5;
        EXPECT_EQ(m.entries().back().key.toString(), QStringLiteral("new"));
        EXPECT_EQ(*m.find(u"new"), Value(5));
    }
}

TEST(Map, AnyKindOfKey) {
    base::Map m;
    const Value list = Value::list();
    m.insert(list, "list");
    m.insert(Value(), "null");
    m.insert(true, "bool");
    m.insert(colour(1), "colour");
    EXPECT_EQ(m.value(list), Value("list"));
    EXPECT_TRUE(m.value(Value::list()).isNull());
    EXPECT_EQ(m.value(Value()), Value("null"));
    EXPECT_EQ(m.value(true), Value("bool"));
    EXPECT_TRUE(m.value(1).isNull());
    EXPECT_EQ(m.value(colour(1)), Value("colour"));
}

TEST(Value, WeakReferenceReadsNullOnceTheObjectIsGone) {
    auto widget = std::make_unique<Widget>();
    const Value v = Value::weak(*widget);
    const Value again = Value::weak(*widget);
    EXPECT_TRUE(v.isWeak());
    EXPECT_EQ(v.asWeak<Widget>(), widget.get());
    EXPECT_EQ(v, again);
    EXPECT_EQ(v.typeName(), QStringLiteral("ContainerT"));
    EXPECT_EQ(base::textForm(v), QStringLiteral("Instance of 'ContainerT'"));
    widget.reset();
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(v.asWeak(), nullptr);
    EXPECT_EQ(v, Value());
    EXPECT_EQ(base::textForm(v), QStringLiteral("null"));
}

TEST(Value, TypeNames) {
    const std::pair<Value, const char*> cases[] = {
        {Value(), "Null"},       {true, "bool"},        {1, "int"},           {1.5, "double"}, {"s", "String"},
        {Value::list(), "List"}, {Value::map(), "Map"}, {colour(0), "Color"},
    };
    for (const auto& [v, name] : cases)
        EXPECT_EQ(v.typeName(), QString::fromLatin1(name));
}

TEST(IntMath, WrapsAroundAt64Bits) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    static_assert(base::wrapAdd(max, 1) == min);
    static_assert(base::wrapSub(min, 1) == max);
    static_assert(base::wrapMul(max, 2) == -2);
    static_assert(base::wrapNeg(min) == min);
    static_assert(base::truncDiv(min, -1) == min);
    static_assert(base::truncDiv(-7, 2) == -3);
    static_assert(base::truncRem(-7, 2) == -1);
    static_assert(base::truncRem(min, -1) == 0);
    static_assert(base::euclidMod(-7, 2) == 1);
    static_assert(base::euclidMod(-7, -2) == 1);
    static_assert(base::euclidMod(7, -2) == 1);
    static_assert(base::shiftLeft(1, 63) == min);
    static_assert(base::shiftLeft(1, 64) == 0);
    static_assert(base::shiftRight(-8, 1) == -4);
    static_assert(base::shiftRight(-8, 70) == -1);
    static_assert(base::shiftRightUnsigned(-1, 60) == 15);
    SUCCEED();
}
