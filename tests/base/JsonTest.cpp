/*
 * Checks the JSON decoder and encoder against fixed texts, expected error positions, and
 * nlohmann's parser and writer as a reference. For the comparison, a text goes through both
 * parsers, the reference tree is turned into a Value, and the two trees are compared strictly,
 * down to the kind and bits of each number. The parsers differ on surrogate escapes without a
 * partner, so helpers move those in the text and in the decoded tree alike before comparing.
 * Random inputs come from generators with fixed seeds, so a failure repeats on the next run.
 */
#include "base/Json.h"
#include "base/TextForm.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>

using base::Value;

namespace {

// A host object that gives no JSON form, so the encoder has to refuse it and name its type in the
// error.
class Moment final : public base::HostObject {
public:
    QString typeName() const override { return QStringLiteral("DateTime"); }
};

// The opposite of Moment: it offers a map as its JSON form, and the encoder writes that in its
// place.
class Component final : public base::WeakObject {
public:
    QString typeName() const override { return QStringLiteral("TextT"); }
    std::optional<Value> jsonForm() const override { return Value::map({{"type", "TextT"}}); }
};

class NullFn final : public base::Function {
public:
    Value call(std::span<const Value>, const base::Map*) override { return {}; }
};

// The value the decoder must give for what the reference parser read: ints while they fit in 64 bits.
Value expectedValue(const nlohmann::ordered_json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::boolean:
        return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value(j.get<std::int64_t>());
    // The reference reads integers without a minus sign as unsigned, so this case covers plain
    // numbers such as 12 as well. Above the largest signed value the decoder gives a double:
    // 9223372036854775807 stays an int, 9223372036854775808 does not.
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? Value(static_cast<double>(u))
                                                                                        : Value(u);
    }
    case nlohmann::json::value_t::number_float:
        return Value(j.get<double>());
    case nlohmann::json::value_t::string: {
        const auto& s = j.get_ref<const std::string&>();
        // Passing the size keeps a NUL character inside the string, which a plain C string would
        // end at.
        return Value(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
    }
    case nlohmann::json::value_t::array: {
        Value list = Value::list();
        for (const auto& item : j)
            list.asList()->append(expectedValue(item));
        return list;
    }
    case nlohmann::json::value_t::object: {
        Value map = Value::map();
        for (const auto& [k, item] : j.items())
            map.asMap()->insert(QString::fromStdString(k), expectedValue(item));
        return map;
    }
    default:
        return Value();
    }
}

// Same kinds all the way down (an int is no double), doubles bit for bit, keys in the same order.
::testing::AssertionResult sameTree(const Value& a, const Value& b) {
    if (a.kind() != b.kind())
        return ::testing::AssertionFailure() << a.typeName().toStdString() << " vs " << b.typeName().toStdString();
    switch (a.kind()) {
    case Value::Kind::Double:
        // Comparing bits tells -0.0 from 0.0, which == calls equal.
        if (std::bit_cast<std::uint64_t>(a.toDouble()) != std::bit_cast<std::uint64_t>(b.toDouble()))
            return ::testing::AssertionFailure() << a.toDouble() << " vs " << b.toDouble();
        break;
    case Value::Kind::List: {
        const auto &x = a.asList()->items(), &y = b.asList()->items();
        if (x.size() != y.size()) return ::testing::AssertionFailure() << "list sizes differ";
        for (std::size_t i = 0; i < x.size(); ++i)
            if (auto r = sameTree(x[i], y[i]); !r) return r << " at [" << i << "]";
        break;
    }
    case Value::Kind::Map: {
        const auto &x = a.asMap()->entries(), &y = b.asMap()->entries();
        if (x.size() != y.size()) return ::testing::AssertionFailure() << "map sizes differ";
        // Walks both maps by position, so equal entries in another order count as a difference.
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i].key.toString() != y[i].key.toString())
                return ::testing::AssertionFailure()
                       << "key " << x[i].key.toString().toStdString() << " vs " << y[i].key.toString().toStdString();
            if (auto r = sameTree(x[i].value, y[i].value); !r) return r << " at " << x[i].key.toString().toStdString();
        }
        break;
    }
    default:
        // The kinds left here go by ==; the check at the top has already told 1 from 1.0.
        if (!(a == b)) return ::testing::AssertionFailure() << "values differ";
    }
    return ::testing::AssertionSuccess();
}

// The text with each surrogate escape that has no partner moved 0x2000 up, out of the surrogates, so that the
// reference parser (which refuses such escapes) reads what the decoder keeps, in a form that tells them apart.
std::string shiftLoneSurrogateEscapes(std::string text) {
    const auto unitAt = [&](std::size_t i) -> int {
        if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
        int unit = 0;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            const char c = text[k];
            const int h = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (h < 0) return -1;
            unit = unit * 16 + h;
        }
        return unit;
    };
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A quote that follows a backslash does not get here, since the branch below skips the
        // character after the backslash; otherwise \" would seem to end the string.
        if (text[i] == '"') {
            inString = !inString;
        } else if (inString && text[i] == '\\') {
            const int unit = unitAt(i);
            if (unit < 0) {
                ++i;
                continue;
            }
            if (QChar::isHighSurrogate(static_cast<char32_t>(unit))) {
                const int low = unitAt(i + 6);
                if (low >= 0 && QChar::isLowSurrogate(static_cast<char32_t>(low))) {
                    // A proper pair takes 12 characters; 11 are skipped here and the loop adds the
                    // last. Without this skip, the low half would be met next and taken for a lone
                    // one.
                    i += 11;
                    continue;
                }
            }
            if (QChar::isSurrogate(static_cast<char32_t>(unit))) {
                char hex[5];
                // The shifted unit still has four hex digits, from d800 → f800 up to dfff → ffff,
                // so the replacement keeps the length of the text and the index stays right. The
                // buffer holds those four and the final NUL.
                std::snprintf(hex, sizeof hex, "%04x", unit + 0x2000);
                text.replace(i + 2, 4, hex);
            }
            i += 5;
        }
    }
    return text;
}

// The same move on the decoded side: every surrogate unit of a string that is not half of a pair.
Value shiftLoneSurrogates(const Value& v) {
    if (v.isString()) {
        QString s = v.toString();
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = s[i].unicode();
            // A high half followed by a low one is a real character: both units are skipped and
            // stay unchanged.
            if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
                ++i;
            } else if (QChar::isSurrogate(u)) {
                s[i] = QChar(static_cast<char16_t>(u + 0x2000));
            }
        }
        return Value(s);
    }
    if (const base::List* list = v.asList()) {
        Value out = Value::list();
        for (const Value& item : *list)
            out.asList()->append(shiftLoneSurrogates(item));
        return out;
    }
    if (const base::Map* map = v.asMap()) {
        Value out = Value::map();
        for (const auto& e : *map)
            out.asMap()->insert(shiftLoneSurrogates(e.key), shiftLoneSurrogates(e.value));
        return out;
    }
    return v;
}

} // namespace

TEST(Json, RoundTrips) {
    // Text that encodes back to itself unchanged.
    const char* cases[] = {
        R"({"b":1,"a":2,"c":{"z":[],"y":{}}})",
        R"([1,1.0,-0.5,1e+21,1e-7,123456789012345680000.0])",
        R"({"big":9223372036854775807,"small":-9223372036854775808})",
        R"(["",null,true,false])",
        R"("quote \" backslash \\ newline \n tab \t bell \u0007 slash /")",
        R"(["中文","😀","é"])",
        R"({"nested":[[[{"deep":[1,[2,[3]]]}]]]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const Value v = base::jsonDecode(QByteArrayView(text));
        EXPECT_EQ(base::jsonEncodeUtf8(v).toStdString(), text);
    }
}

TEST(Json, NumbersKeepIntAndDoubleApart) {
    // A number is an int when it has neither fraction nor exponent and fits in 64 signed bits. So
    // 1e3 is a double although it is whole, and 9223372036854775808, one above the largest int,
    // becomes a double instead of wrapping round or failing.
    const Value v = base::jsonDecode(QByteArrayView(
        "[12, 12.0, 1e3, -7, 9223372036854775807, 9223372036854775808, 100000000000000000000000, -0.0]"));
    const auto& items = v.asList()->items();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_TRUE(items[0].isInt());
    EXPECT_TRUE(items[1].isDouble());
    EXPECT_TRUE(items[2].isDouble());
    EXPECT_EQ(items[2].toDouble(), 1000.0);
    EXPECT_EQ(items[3].toInt(), -7);
    EXPECT_EQ(items[4].toInt(), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(items[5].isDouble());
    EXPECT_EQ(items[5].toDouble(), 9223372036854775808.0);
    EXPECT_TRUE(items[6].isDouble());
    EXPECT_EQ(items[6].toDouble(), 1e23);
    EXPECT_TRUE(std::signbit(items[7].toDouble()));
    // Doubles are written with the fewest digits that read back to the same value, filled up with
    // zeros: 9223372036854775808.0 comes out as 9223372036854776000.0. Each one keeps a fraction
    // or an exponent, so that decoding the output gives a double again.
    EXPECT_EQ(base::jsonEncode(v), QStringLiteral("[12,12.0,1000.0,-7,9223372036854775807,9223372036854776000.0,"
                                                  "1e+23,-0.0]"));
}

TEST(Json, KeysKeepTheirOrderAndTheLastDuplicateWins) {
    const Value v = base::jsonDecode(u"{\"z\":1,\"a\":2,\"m\":3,\"a\":4}");
    ASSERT_TRUE(v.isMap());
    QStringList keys;
    for (const auto& e : *v.asMap())
        keys << e.key.toString();
    // The repeated "a" takes the new value 4 but stays in the second place, where it first
    // appeared.
    EXPECT_EQ(keys, QStringList({QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")}));
    EXPECT_EQ(v.get(u"a"), Value(4));
}

// Repeated keys and short values share strings within a decode; with far more distinct ones than it keeps, some
// crowding each other out, every map must still read its own keys and values in order.
TEST(Json, ManyDistinctKeysAndShortValuesDecodeAsTheReferenceReadsThem) {
    std::mt19937 rng(11);
    std::string text = "[";
    for (int row = 0; row < 300; ++row) {
        text += row ? ",{" : "{";
        for (int field = 0; field < 12; ++field) {
            // A few keys every row has, many that come and go, a few that recur in other rows.
            const int id = field < 3 ? field : static_cast<int>(rng() % (field < 8 ? 600 : 40));
            // The padding follows from the id, so one id gives the same key in every row. Lengths
            // run from 2 characters for id 0 to 33 for id 599, which covers short and long keys.
            const std::string key = "k" + std::to_string(id) + std::string(static_cast<std::size_t>(id % 30), 'x');
            // Odd fields pick from 5 values and so repeat often; even ones pick from 5000 and
            // seldom do.
            const std::string value = "v" + std::to_string(rng() % (field % 2 ? 5 : 5000));
            text += (field ? ",\"" : "\"") + key + "\":\"" + value + "\"";
        }
        text += "}";
    }
    text += "]";
    const Value got = base::jsonDecode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    EXPECT_TRUE(sameTree(got, expectedValue(nlohmann::ordered_json::parse(text))));
}

TEST(Json, UnicodeEscapesAndSurrogatePairs) {
    const std::pair<const char*, QString> cases[] = {
        {R"("\u0041\u00e9\u4e2d")", QStringLiteral("Aé中")},
        {R"("\ud83d\ude00")", QString::fromUtf8("😀")},
        {R"("\uD83D\uDE00 raw 😀")", QString::fromUtf8("😀 raw 😀")},
        {R"("\b\f\n\r\t\/")", QStringLiteral("\b\f\n\r\t/")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(base::jsonDecode(QByteArrayView(text)).toString(), expected);

    // A surrogate escape without its partner decodes to that code unit, and is written back as the same escape.
    struct Lone {
        const char* text;
        QString decoded;
        const char* written;
    };
    // Each way to lack a partner: a high half alone, one at the end of a text, the two halves in
    // the wrong order, a high half before an ordinary escape, and a low half in a map key.
    const Lone lone[] = {
        {R"("\ud800")", QString(QChar(0xD800)), R"("\ud800")"},
        {R"("x\ud83d")", QStringLiteral("x") + QChar(0xD83D), R"("x\ud83d")"},
        {R"("\ude00\ud83d")", QString(QChar(0xDE00)) + QChar(0xD83D), R"("\ude00\ud83d")"},
        {R"("\uD83D\u0041")", QString(QChar(0xD83D)) + QStringLiteral("A"), R"("\ud83dA")"},
        {R"({"\udfff":1})", QString(QChar(0xDFFF)), R"({"\udfff":1})"},
    };
    for (const auto& c : lone) {
        SCOPED_TRACE(c.text);
        const auto decoded = base::jsonDecodeTry(QByteArrayView(c.text));
        ASSERT_TRUE(decoded.success) << decoded.error.toStdString();
        // In the case with an object the text under test is the key, so that is what gets
        // compared.
        const Value got = decoded.data.isMap() ? decoded.data.asMap()->entries().front().key : decoded.data;
        EXPECT_EQ(got.toString(), c.decoded);
        EXPECT_EQ(base::jsonEncodeUtf8(decoded.data), QByteArray(c.written));
    }

    // Control characters come out escaped, other characters as UTF-8; a lone surrogate stays an escape.
    const QString controls = QStringLiteral("a\x01\x1f") + QChar(0xD800) + QStringLiteral("z");
    EXPECT_EQ(base::jsonEncode(Value(controls)), QStringLiteral("\"a\\u0001\\u001f\\ud800z\""));
    EXPECT_EQ(base::jsonEncodeUtf8(Value(QString::fromUtf8("😀中"))), QByteArray("\"😀中\""));
}

TEST(Json, MalformedInputReportsLineAndColumn) {
    struct Case {
        const char* text;
        int line;
        int column;
    };
    // Lines and columns count from 1, and the position is that of the first character that cannot
    // go on. In "[01]" the 0 is a whole number by itself, so the 1 at column 3 is the error. Where
    // the input just ends, the column is one past the last character: "[1, 2" has five, so the
    // error is at 6.
    const Case cases[] = {
        {"{\"a\": 1,}", 1, 9},
        {"[1, 2", 1, 6},
        {"{\n  \"a\": tru\n}", 2, 11},
        {"{\n  \"键\": [1,\n  2 3]\n}", 3, 5},
        {"{a: 1}", 1, 2},
        {"", 1, 1},
        {"[1] x", 1, 5},
        {"\"unterminated", 1, 14},
        {"[01]", 1, 3},
        {"[NaN]", 1, 2},
        {"\"\\u12\"", 1, 6},
        {"\"bad \xff byte\"", 1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            base::jsonDecode(QByteArrayView(c.text));
            // Reached when the decoder accepts the text; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const base::JsonError& e) {
            EXPECT_EQ(e.line(), c.line) << e.message().toStdString();
            EXPECT_EQ(e.column(), c.column) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("line %1, column %2").arg(c.line).arg(c.column)));
            EXPECT_FALSE(e.message().contains(QStringLiteral("last read"))) << e.message().toStdString();
        }
    }
}

TEST(Json, ANulByteIsAnErrorAtItsPosition) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        int line;
        int column;
    };
    // The sv suffix keeps the whole literal, with its length. As a plain C string the first case
    // would end at the NUL and read as "{}", which is valid.
    const Case cases[] = {
        {"{}\0garbage"sv, 1, 3},
        {"[1,\n \"a\0b\"]"sv, 2, 4},
        {"\0"sv, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        try {
            base::jsonDecode(QByteArrayView(c.text.data(), static_cast<qsizetype>(c.text.size())));
            ADD_FAILURE() << "no error";
        } catch (const base::JsonError& e) {
            EXPECT_EQ(e.line(), c.line) << e.message().toStdString();
            EXPECT_EQ(e.column(), c.column) << e.message().toStdString();
        }
    }
}

TEST(Json, NestingIsBounded) {
    // Exactly as many levels as allowed must still decode.
    const QByteArray fine = QByteArray(base::kJsonMaxDepth, '[') + QByteArray(base::kJsonMaxDepth, ']');
    EXPECT_TRUE(base::jsonDecodeTry(QByteArrayView(fine)).success);

    const QByteArray deep = "{\"a\":\n" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    try {
        base::jsonDecode(QByteArrayView(deep));
        ADD_FAILURE() << "no error";
    } catch (const base::JsonError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nesting"))) << e.message().toStdString();
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), base::kJsonMaxDepth);
    }

    // The message says how deep is too deep.
    const auto tooDeep = base::jsonDecodeTry(QByteArrayView(QByteArray(base::kJsonMaxDepth + 1, '[')));
    EXPECT_FALSE(tooDeep.success);
    // The limit is spelled out here and in the next check, so a change of kJsonMaxDepth has to be
    // carried over to both.
    EXPECT_TRUE(tooDeep.error.contains(QStringLiteral("deeper than 512 levels"))) << tooDeep.error.toStdString();
    EXPECT_TRUE(tooDeep.error.contains(QStringLiteral("level 513"))) << tooDeep.error.toStdString();

    Value v = Value::list();
    // One list wrapped 513 times makes 514 levels, above the limit, which holds for writing as
    // well as for reading.
    for (int i = 0; i < base::kJsonMaxDepth + 1; ++i)
        v = Value::list({v});
    EXPECT_FALSE(base::jsonEncodeTry(v).success);
}

TEST(Json, NumbersJsonHasNoFormForAreRefusedByName) {
    struct Case {
        const char* text;
        const char* says;
        int column;
    };
    // The column is where the number begins, its sign included: "[1, -Infinity]" reports column 5,
    // the minus. The last two are well-formed JSON but too large for a double, and are refused
    // instead of becoming infinity.
    const Case cases[] = {
        {"[NaN]", "NaN is not a number", 2},
        {"{\"a\": Infinity}", "Infinity is not a number", 7},
        {"[1, -Infinity]", "-Infinity is not a number", 5},
        {"1e999", "1e999 is not a number JSON can hold", 1},
        {"[0, -1e400]", "-1e400 is not a number JSON can hold", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = base::jsonDecodeTry(QByteArrayView(c.text));
        EXPECT_FALSE(r.success);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral("line 1, column %1").arg(c.column))) << r.error.toStdString();
    }
}

TEST(Json, EncodeRefusesWhatJsonCannotHold) {
    Value cyclic = Value::list();
    // The list now contains itself, so an encoder that just followed its items would not come to
    // an end.
    cyclic.asList()->append(cyclic);
    // Each error has to name the culprit: the number, the key that is no string, or the type of
    // the object.
    const std::pair<Value, const char*> cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {Value::list({std::numeric_limits<double>::infinity()}), "Infinity"},
        {Value::map({{1, "int key"}}), "1"},
        {Value(base::makeRef<NullFn>()), "Closure"},
        {Value(base::makeRef<Moment>()), "Instance of 'DateTime'"},
        {cyclic, "Cyclic"},
    };
    for (const auto& [v, mention] : cases) {
        const auto r = base::jsonEncodeTry(v);
        EXPECT_FALSE(r.success) << mention;
        // On failure the data is null, so no half-written text gets out.
        EXPECT_TRUE(r.data.isNull());
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(mention))) << r.error.toStdString();
        EXPECT_THROW(base::jsonEncode(v), base::JsonError);
    }
    // Takes the list out of itself; otherwise it would go on holding a reference to itself after
    // the test.
    cyclic.asList()->clear();
}

TEST(Json, ObjectsWithAJsonFormAreWrittenAsThatForm) {
    // The values below refer to this object weakly, so it has to outlive the encoding.
    Component c;
    EXPECT_EQ(base::jsonEncode(Value::list({Value::weak(c)})), QStringLiteral(R"([{"type":"TextT"}])"));
    // The same object twice is no cycle.
    EXPECT_EQ(base::jsonEncode(Value::list({Value::weak(c), Value::weak(c)})),
              QStringLiteral(R"([{"type":"TextT"},{"type":"TextT"}])"));
}

TEST(Json, IndentedForm) {
    const Value v = base::jsonDecode(QByteArrayView(R"({"a":[1,{}],"b":[],"c":{"d":"e"}})"));
    // Empty lists and maps stay on one line as [] and {}, at any depth; the others put each item
    // on a line of its own, two spaces further in per level.
    EXPECT_EQ(base::jsonEncode(v, {.indent = 2}), QStringLiteral("{\n"
                                                                 "  \"a\": [\n"
                                                                 "    1,\n"
                                                                 "    {}\n"
                                                                 "  ],\n"
                                                                 "  \"b\": [],\n"
                                                                 "  \"c\": {\n"
                                                                 "    \"d\": \"e\"\n"
                                                                 "  }\n"
                                                                 "}"));
}

TEST(Json, TryFormsNeverThrow) {
    const auto ok = base::jsonDecodeTry(u"  \n{\"a\": 1}\t ");
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.data.get(u"a"), Value(1));
    EXPECT_TRUE(ok.error.isEmpty());

    const auto unfinished = base::jsonDecodeTry(u"{\"a\": 1");
    EXPECT_FALSE(unfinished.success);
    EXPECT_TRUE(unfinished.data.isNull());
    EXPECT_FALSE(unfinished.error.isEmpty());

    EXPECT_TRUE(base::jsonDecodeTry(QByteArrayView(" [1] ")).success);
    // A byte-order mark, as a Windows editor saves it, and other white space are trimmed as well.
    EXPECT_EQ(base::jsonDecodeTry(u"\uFEFF{\"a\": 1}\u3000").data.get(u"a"), Value(1));
    // The same mark in UTF-8 takes three bytes. The next check has just the first two of them,
    // which are no mark and are not skipped, so the decoding fails.
    EXPECT_EQ(base::jsonDecodeTry(QByteArrayView("\xEF\xBB\xBF [1]")).data.at(0), Value(1));
    EXPECT_FALSE(base::jsonDecodeTry(QByteArrayView("\xEF\xBB [1]")).success);
    // Empty text is an error, not null.
    EXPECT_FALSE(base::jsonDecodeTry(u"").success);

    const auto encoded = base::jsonEncodeTry(Value::map({{"a", 1}, {"b", 2.0}}));
    EXPECT_TRUE(encoded.success);
    EXPECT_EQ(encoded.data, Value(R"({"a":1,"b":2.0})"));
}

// Takes valid seeds, damages them at random, and requires the decoder and the reference to agree
// on each text: both refuse it, or both accept it with the same tree. A change in what the decoder
// accepts shows up here even when no fixed case covers it.
TEST(Json, DecodesWhatTheReferenceParserAcceptsAndNothingElse) {
    // The hand-written seeds gather what is easy to get wrong: integers on both sides of the
    // 64-bit limits, the largest and smallest doubles, empty and repeated keys, a key spelled
    // partly in escapes, and white space around every token.
    std::vector<std::string> seeds = {
        R"({"type":"ContainerT","id":"c1","props":{"width":12,"height":3.5,"visible":true,"opacity":0.25,)"
        R"("color":"#ff0000","margin":[1,2,0,1.25],"binding":null,"scale":1e-3,"tenth":1},"children":[)"
        R"({"type":"TextT","id":"c2","props":{"width":1,"text":"标题 \"q\" — 😀"}},{"type":"TextT"}]})",
        R"([0,-0,-0.0,1E5,1e+5,2.5e-3,-12,9223372036854775807,9223372036854775808,-9223372036854775808,)"
        R"(-9223372036854775809,18446744073709551615,18446744073709551616,123456789012345678901234567890,)"
        R"(0.1,1.7976931348623157e308,5e-324,1e-400,2.2250738585072014e-308,4.9406564584124654e-324])",
        R"({"":"","a":{},"b":[],"c":[{}],"d":[[]],"a":"again","a very long key that is longer than the cache holds":1,)"
        R"("esc\u0061ped":2,"\u4e2d":3,"中":4})",
        R"("\u0000\u001f\ud83d\ude00\uD834\uDD1E\u00e9\\\/\b\f\n\r\t")",
        "  \r\n\t[ 1 , { \"k\" : \"v\" } ]\n ",
        "\"\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\"",
        "true",
        "null",
        "-1.5e-7",
        "\"plain\"",
    };
    // Escapes and multi-byte characters at every offset of an eight-byte block, in values and in keys.
    for (const char* special : {"\\n", "\\u00e9", "\\ud83d\\ude00", "é", "中", "😀", "\\\""}) {
        // Paddings of 0 to 17 characters put the special piece at each offset of a block, in the
        // first, the second and the start of a third. The padding stands before the piece in one
        // string and after it in the next. In the map, one key is the beginning of the other, so
        // mixing them up would lose an entry.
        for (int before = 0; before < 18; ++before) {
            const std::string pad(static_cast<std::size_t>(before), 'x');
            seeds.push_back("[\"" + pad + special + "\",\"" + special + pad + "\"]");
            seeds.push_back("{\"" + pad + special + "\":1,\"" + pad + "\":2}");
        }
    }
    const unsigned char alphabet[] = {'"',  '\\', 'u',  '0',  '9',  '-',  '+',  '.',  'e',  'E',  ',',
                                      ':',  '[',  ']',  '{',  '}',  ' ',  'D',  '8',  'd',  'c',  't',
                                      'n',  '1',  0x01, 0x1f, 0x7f, 0x80, 0xbf, 0xc0, 0xc2, 0xe0, 0xed,
                                      0xa0, 0xf0, 0xf4, 0x90, 0x8f, 0xff, 0xef, 0xbb};
    std::mt19937 rng(7);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    int accepted = 0, rejected = 0;
    // The 10 seeds above and 7 × 18 × 2 = 252 built ones make 262, and 200 rounds of each give
    // 52,400 texts.
    for (const std::string& seed : seeds) {
        for (int round = 0; round < 200; ++round) {
            std::string text = seed;
            // The seed itself first, then up to three edits of it.
            for (int edits = round == 0 ? 0 : 1 + static_cast<int>(pick(3)); edits > 0 && !text.empty(); --edits) {
                const std::size_t at = pick(text.size());
                // sizeof counts the entries here, since each of them is one byte.
                const auto byte = static_cast<char>(alphabet[pick(sizeof alphabet)]);
                switch (pick(3)) {
                case 0:
                    text[at] = byte;
                    break;
                case 1:
                    text.erase(at, 1);
                    break;
                default:
                    text.insert(at, 1, byte);
                }
            }
            SCOPED_TRACE(text);
            nlohmann::ordered_json reference;
            bool ok = true;
            // The reference refuses a surrogate escape without its partner, which the decoder keeps.
            const std::string shifted = shiftLoneSurrogateEscapes(text);
            try {
                reference = nlohmann::ordered_json::parse(shifted);
            } catch (const nlohmann::json::exception&) {
                // A refusal by the reference is an expected outcome: the decoder then has to
                // refuse the text too.
                ok = false;
            }
            // The reference takes a huge number for infinity; JSON has none.
            if (ok && reference.is_number_float() && !std::isfinite(reference.get<double>())) ok = false;
            const auto got = base::jsonDecodeTry(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
            // The try form trims white space at the ends; the reference skips it too.
            ASSERT_EQ(got.success, ok) << got.error.toStdString();
            if (!ok) {
                ++rejected;
                continue;
            }
            ++accepted;
            // The decoded tree is shifted only when its text was, so that both sides carry the
            // same moved units.
            ASSERT_TRUE(sameTree(shifted == text ? got.data : shiftLoneSurrogates(got.data), expectedValue(reference)));
        }
    }
    // Both outcomes are well represented.
    EXPECT_GT(accepted, 1000);
    // Guards against a run that proves little: if nearly all the edits broke the text, or hardly
    // any did, the comparison above would have tested one side alone.
    EXPECT_GT(rejected, 1000);
}

TEST(Json, EncodesStringsAsTheReferenceWriterDoes) {
    // Strings of every length up to several buffer sizes, mixing plain runs, escapes, controls and characters of
    // two, three and four UTF-8 bytes; no doubles, whose form follows the script language instead.
    const char32_t pieces[] = {U'a',    U'Z',    U' ', U'"', U'\\', U'/',      U'\n', U'\t',      U'\x01',
                               U'\x1f', U'\x7f', U'é', U'ÿ', U'中', U'\xFFFD', U'😀', U'\x10FFFF'};
    std::mt19937 rng(11);
    Value root = Value::list();
    nlohmann::ordered_json reference = nlohmann::ordered_json::array();
    // Lengths just below, at and just above 8, 64 and 256 reach the edges where an encoder that
    // works in blocks could drop or repeat a character.
    for (int length : {0, 1, 7, 8, 9, 63, 64, 65, 255, 256, 257, 1000, 5000}) {
        QString text;
        for (int i = 0; i < length; ++i) {
            // Mostly ASCII, as text usually is.
            const char32_t c = rng() % 4 ? U'a' + static_cast<char32_t>(rng() % 26) : pieces[rng() % std::size(pieces)];
            // A character above U+FFFF adds two UTF-16 units, so a text can be longer than its
            // nominal length.
            text += QString::fromUcs4(&c, 1);
        }
        const QByteArray utf8 = text.toUtf8();
        // The text serves as key and as value, so both ways of writing a string are compared.
        root.asList()->append(Value::map({{text, text}, {"n", length}}));
        // The reference library takes a braced list of pairs that each begin with a string for an
        // object, which matches the map above.
        reference.push_back({{utf8.toStdString(), utf8.toStdString()}, {"n", length}});
    }
    root.asList()->append(Value::list({true, false, nullptr, std::numeric_limits<std::int64_t>::min()}));
    reference.push_back({true, false, nullptr, std::numeric_limits<std::int64_t>::min()});
    // The reference writes without spaces by default and leaves characters outside ASCII as UTF-8,
    // so the two outputs can be compared byte for byte.
    EXPECT_EQ(base::jsonEncodeUtf8(root).toStdString(), reference.dump());
    // Decoding the output again must give the same tree, so the texts survive both directions. The
    // encoded bytes are a temporary that lives until the end of the statement, long enough for the
    // view on them.
    EXPECT_TRUE(sameTree(base::jsonDecode(QByteArrayView(base::jsonEncodeUtf8(root))), root));
}
