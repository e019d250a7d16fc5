#include "base/TextForm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using base::Value;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Fn final : public base::Function {
public:
    Value call(std::span<const Value>, const base::Map*) override { return {}; }
};
} // namespace

TEST(TextForm, Doubles) {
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

TEST(TextForm, EveryKind) {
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
    list.asList()->append(list);
    EXPECT_EQ(base::textForm(list), QStringLiteral("[1, [...]]"));
    Value map = Value::map({{"self", Value()}});
    map.asMap()->insert("self", map);
    map.asMap()->insert("list", list);
    EXPECT_EQ(base::textForm(map), QStringLiteral("{self: {...}, list: [1, [...]]}"));
    // Break the cycles so the test leaks nothing.
    list.asList()->clear();
    map.asMap()->clear();
}

TEST(TextForm, IntTryParse) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"12", 12},
        {"  -12\t", -12},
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
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"3.14", 3.14},
        {"  3.14 \n", 3.14},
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
    EXPECT_TRUE(std::isnan(*base::doubleTryParse(u"NaN")));
    EXPECT_TRUE(std::isnan(*base::doubleTryParse(u"-NaN")));
    EXPECT_FALSE(base::doubleTryParse(u"nan"));
}

TEST(TextForm, NumTryParseGivesIntsBeforeDoubles) {
    EXPECT_TRUE(base::numTryParse(u" 12 ").isInt());
    EXPECT_TRUE(base::numTryParse(u"0x12").isInt());
    EXPECT_TRUE(base::numTryParse(u"12.0").isDouble());
    EXPECT_TRUE(base::numTryParse(u"9223372036854775808").isDouble());
    EXPECT_TRUE(base::numTryParse(u"twelve").isNull());
}

TEST(TextForm, ParsesWhatItPrints) {
    for (double d : {0.1, 1e21, 1e-7, 123.456, -0.0, 5e-324, 1.7976931348623157e308}) {
        const auto back = base::doubleTryParse(base::doubleToString(d));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, d);
        EXPECT_EQ(std::signbit(*back), std::signbit(d));
    }
}
