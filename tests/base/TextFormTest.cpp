/*
 * Pins the text that doubles and whole values are given, and the int, double and combined readers
 * that go the other way. Tables of input and expected result cover the edges of each format.
 * Random doubles are held against std::to_chars, and very deep or self-holding values are built in
 * loops. The last test joins the two directions by reading printed doubles back. Nothing that
 * changes is shared between the tests, so they can run in any order.
 */
#include "base/TextForm.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

using base::Value;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives EveryKind a function value to print. The base class asks for call, and its null result is
// not read by these tests.
class Fn final : public base::Function {
public:
    Value call(std::span<const Value>, const base::Map*) override { return {}; }
};
} // namespace

TEST(TextForm, Doubles) {
    // Whole doubles keep ".0", so their text stays apart from an int's. Plain digits run up to but
    // not including 1e21 and down to 0.000001; outside that an exponent is used, so 1e20 is
    // written out while 1e21 gives "1e+21" and 1e-7 stays "1e-7".
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},
        {-1.0, "-1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.5, "1.5"},
        {123.456, "123.456"},
        {100.0, "100.0"},
        // Whole values up to 2^53 take a shorter way than the rest; both sides of that edge.
        {4503599627370497.0, "4503599627370497.0"},
        {9007199254740991.0, "9007199254740991.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {9007199254740994.0, "9007199254740994.0"},
        {-1e15, "-1000000000000000.0"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {123456789012345680000.0, "123456789012345680000.0"},
        {0.000001, "0.000001"},
        {0.0000015, "0.0000015"},
        {1e-7, "1e-7"},
        {1.25e-7, "1.25e-7"},
        {-2.5e-10, "-2.5e-10"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const auto& [d, text] : cases)
        EXPECT_EQ(base::doubleToString(d), QString::fromLatin1(text)) << text;
}

TEST(TextForm, DoublesGiveTheShortestDigitsThatReadBackTheSame) {
    // Short decimals (as documents hold them) next to doubles of any bit pattern, against the library's own
    // shortest form.
    std::mt19937_64 rng(3);
    // The generator's seed is fixed, so a failing value turns up again on the next run. Each turn
    // adds three values, 150,000 in all.
    std::vector<double> values;
    for (int i = 0; i < 50000; ++i) {
        const auto places = static_cast<int>(rng() % 18);
        // The remainder is taken first, then shifted right by 0 to 49 bits, so short numbers come
        // up as well as 15-digit ones. The largest shift leaves only 0 or 1, as 10^15 is below
        // 2^50.
        const std::uint64_t digits = rng() % 1000000000000000ULL >> (rng() % 50);
        values.push_back(static_cast<double>(digits) / std::pow(10.0, places));
        // The mask clears the sign and the lowest exponent bit. The exponent can then never be all
        // ones, which rules out infinity and NaN, for which the digit comparison below has no
        // meaning.
        values.push_back(std::bit_cast<double>(rng() & 0x7fefffffffffffffULL));
        // Index size() - 2 is the short decimal pushed first in this turn. Its next double upwards
        // must get a text of its own, which often takes many more digits.
        values.push_back(std::nextafter(values[values.size() - 2], kInf));
    }
    for (const double d : values) {
        const std::string text = base::doubleToString(d).toStdString();
        SCOPED_TRACE(text);
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), d);
        char sci[32];
        // std::to_chars writes no terminating zero, so the string is built from the start and the
        // returned end pointer.
        const std::string reference(sci, std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr);
        // The significant digits alone: no sign, point or exponent, no zeros at either end.
        const auto significant = [](std::string s) {
            // Makes the two notations comparable: "123.456" and "1.23456e+02" both become
            // "123456". Without an 'e', find gives npos and substr keeps the whole text.
            s = s.substr(0, s.find('e'));
            std::erase_if(s, [](char c) { return c == '.' || c == '-'; });
            const auto first = s.find_first_not_of('0'), last = s.find_last_not_of('0');
            // Zero consists of zeros alone, so nothing is found and both sides become the empty
            // string.
            return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
        };
        // Reading back the same value is not enough, since a longer text would do that too; equal
        // digits show that none is superfluous.
        ASSERT_EQ(significant(text), significant(reference));
    }
}

TEST(TextForm, EveryKind) {
    // Text inside containers is written without quotes, and keys need not be strings: the int key
    // 3 prints as "3: true", in its place after the string keys.
    Value nested = Value::map({{"a", 1}, {"b", Value::list({"x", 2.0, Value()})}, {3, true}});
    const std::pair<Value, const char*> cases[] = {
        {Value(), "null"},
        {true, "true"},
        {false, "false"},
        {42, "42"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {1.0, "1.0"},
        {"plain text", "plain text"},
        {Value::list({1, 2}), "[1, 2]"},
        {Value::list(), "[]"},
        {Value::map(), "{}"},
        {nested, "{a: 1, b: [x, 2.0, null], 3: true}"},
        {Value(base::makeRef<Fn>()), "Closure"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(base::textForm(v), QString::fromUtf8(text)) << text;
}

TEST(TextForm, ContainersThatHoldThemselves) {
    Value list = Value::list({1});
    // The Value and the item it appends refer to one list, so this closes a cycle.
    list.asList()->append(list);
    EXPECT_EQ(base::textForm(list), QStringLiteral("[1, [...]]"));
    Value map = Value::map({{"self", Value()}});
    map.asMap()->insert("self", map);
    map.asMap()->insert("list", list);
    // The marker shows which kind of container is met again. The list is not open when the map
    // reaches it, so it is written in full and only its own item becomes [...].
    EXPECT_EQ(base::textForm(map), QStringLiteral("{self: {...}, list: [1, [...]]}"));
    // Break the cycles so the test leaks nothing.
    list.asList()->clear();
    map.asMap()->clear();
}

// As deep as a script can nest them: written whole, with no call per level, and a container met again inside
// itself still written as [...] however deep it sits.
TEST(TextForm, ValuesNestedDeeperThanAnyStackAreWrittenWhole) {
    constexpr int kDepth = 200000;
    Value list = Value::list();
    Value map = Value::map();
    Value mixed = Value::list();
    for (int i = 0; i < kDepth; ++i) {
        list = Value::list({list});
        map = Value::map({{"a", map}});
        // Odd turns nest through a list's last item and even turns through a map's key, so keys
        // have to be written without recursion too.
        mixed = i % 2 ? Value::list({1, mixed}) : Value::map({{mixed, 2}});
    }
    // There is one pair of brackets for each turn and one for the empty list at the centre.
    EXPECT_EQ(base::textForm(list),
              QStringLiteral("[").repeated(kDepth + 1) + QStringLiteral("]").repeated(kDepth + 1));
    EXPECT_EQ(base::textForm(map),
              QStringLiteral("{a: ").repeated(kDepth) + QStringLiteral("{}") + QStringLiteral("}").repeated(kDepth));
    QString expected;
    // Openings run from the last wrapper made to the first, closings the other way. With a depth
    // of 2 this builds "[1, {[]: 2}]".
    for (int i = kDepth - 1; i >= 0; --i)
        expected += i % 2 ? QStringLiteral("[1, ") : QStringLiteral("{");
    expected += QStringLiteral("[]");
    for (int i = 0; i < kDepth; ++i)
        expected += i % 2 ? QStringLiteral("]") : QStringLiteral(": 2}");
    EXPECT_EQ(base::textForm(mixed), expected);
}

TEST(TextForm, ADeepContainerThatHoldsItselfOrTheSameListTwice) {
    for (const int depth : {1, 31, 32, 33, 100, 5000}) {
        Value root = Value::list();
        // A second handle on the root list: what is appended through it goes into root itself.
        Value innermost = root;
        for (int i = 0; i < depth; ++i) {
            Value next = Value::list();
            innermost.asList()->append(next);
            innermost = next;
        }
        const Value shared = Value::list({7});
        innermost.asList()->append(shared);
        // The second copy is a sibling and not a container around itself, so it must be written as
        // [7] again. Marking each container ever seen, rather than those still open, would fail
        // here.
        innermost.asList()->append(shared);
        innermost.asList()->append(root);
        const QString opens = QStringLiteral("[").repeated(depth + 1);
        const QString closes = QStringLiteral("]").repeated(depth + 1);
        EXPECT_EQ(base::textForm(root), opens + QStringLiteral("[7], [7], [...]") + closes) << depth;
        // This drops the link back to root, the one that closes the cycle, so the lists can be
        // released.
        innermost.asList()->clear();
    }
}

TEST(TextForm, IntTryParse) {
    // Trimming covers Unicode spaces and the byte order mark, but not the zero-width space U+200B.
    // Decimals outside 64 bits are refused, while hex fills the 64 bits as a pattern, so sixteen F
    // digits read as -1 and a seventeenth significant digit fails.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"12", 12},
        {"  -12\t", -12},
        {"\uFEFF42", 42},
        {"\u3000\u00A042\u2028", 42},
        {"\u200B42", std::nullopt},
        {"+7", 7},
        {"0x1F", 31},
        {"-0x10", -16},
        {"0XfF", 255},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"0xFFFFFFFFFFFFFFFF", -1},
        {"0x10000000000000000", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(base::intTryParse(QString::fromUtf8(text)), expected) << text;
}

TEST(TextForm, DoubleTryParse) {
    // Digits may be missing on one side of the point but not on both, and an exponent needs at
    // least one digit. Size is no reason to fail: 1e400 becomes infinity and 1e-400 becomes zero.
    // Hex, which the int reader takes, is refused here.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"3.14", 3.14},
        {"  3.14 \n", 3.14},
        {"\uFEFF3.14\u3000", 3.14},
        {"12", 12.0},
        {"0.", 0.0},
        {".5", 0.5},
        {"-1.e3", -1000.0},
        {"1234E+7", 1234e7},
        {"+.12e-9", 0.12e-9},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0.0},
        {"0.000000000000000000000000000001e-400", 0.0},
        {"123456789012345678901234567890e-30", 123456789012345678901234567890e-30},
        {"Infinity", kInf},
        {"-Infinity", -kInf},
        {"", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"infinity", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(base::doubleTryParse(QString::fromUtf8(text)), expected) << text;
    // NaN differs from itself, so it cannot stand in the table, where results are compared with
    // ==.
    EXPECT_TRUE(std::isnan(*base::doubleTryParse(u"NaN")));
    EXPECT_TRUE(std::isnan(*base::doubleTryParse(u"-NaN")));
    EXPECT_FALSE(base::doubleTryParse(u"nan"));
}

TEST(TextForm, NumTryParseGivesIntsBeforeDoubles) {
    EXPECT_TRUE(base::numTryParse(u" 12 ").isInt());
    EXPECT_TRUE(base::numTryParse(u"0x12").isInt());
    EXPECT_TRUE(base::numTryParse(u"12.0").isDouble());
    // One above the largest 64-bit int: the int reader refuses it, so the result is a double and
    // not null.
    EXPECT_TRUE(base::numTryParse(u"9223372036854775808").isDouble());
    EXPECT_TRUE(base::numTryParse(u"twelve").isNull());
}

TEST(TextForm, ParsesWhatItPrints) {
    for (double d : {0.1, 1e21, 1e-7, 123.456, -0.0, 5e-324, 1.7976931348623157e308}) {
        const auto back = base::doubleTryParse(base::doubleToString(d));
        // Stops here if nothing was read, as the lines below dereference the result.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, d);
        // -0.0 equals 0.0, so only the sign bit shows that "-0.0" kept its sign.
        EXPECT_EQ(std::signbit(*back), std::signbit(d));
    }
}
