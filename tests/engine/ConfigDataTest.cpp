/*
 * Checks how configuration values pass between JSON and the typed values of the kit, in both
 * directions. Most tests read a JSON value with a type's `fromJson`, write the result with
 * `toJson` and compare the encoded text, so defaults, number forms and key order are pinned
 * together. Null, partial and malformed input get cases of their own, since the types differ in
 * whether they answer with no value, fill in defaults or throw `ComponentTypeError`. The tests
 * share no state.
 */
#include "EngineTestSupport.h"

#include "engine/ConfigData.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using engine_test::json;

namespace {
// Comparing encoded text rather than values makes the difference between 0 and 0.0, and the order
// of the keys, part of each check.
QString enc(const Value& v) {
    return base::jsonEncode(v);
}
} // namespace

TEST(ConfigData, Colour) {
    // 4294967295 does not fit a signed 32-bit integer, so the value is passed as a 64-bit one.
    EXPECT_EQ(ConfigDataColor::fromJson(Value(4294967295LL))->value, 0xFFFFFFFFu);
    EXPECT_EQ(enc(ConfigDataColor::toJson(ConfigDataColor::fromJson(Value(4294967295LL)))), u"4294967295"_s);
    // A negative number keeps its low 32 bits: -1 becomes 0xFFFFFFFF and is written back unsigned.
    EXPECT_EQ(enc(ConfigDataColor::toJson(ConfigDataColor::fromJson(Value(-1)))), u"4294967295"_s);
    EXPECT_FALSE(ConfigDataColor::fromJson(Value()).has_value());
    EXPECT_TRUE(ConfigDataColor::toJson(std::nullopt).isNull());
    EXPECT_THROW(ConfigDataColor::fromJson(Value(u"red"_s)), ComponentTypeError);
}

TEST(ConfigData, MapShapesWithTheirEmptyValues) {
    struct Case {
        const char* name;
        // The conversions have unrelated result types; wrapping each round trip as a function from
        // Value to Value lets one table hold them all.
        std::function<Value(const Value&)> roundTrip;
        Value input;
        QString expected;
    };
    auto edge = [](const Value& v) { return ConfigDataEdge::toJson(ConfigDataEdge::fromJson(v)); };
    auto radius = [](const Value& v) { return ConfigDataBorderRadius::toJson(ConfigDataBorderRadius::fromJson(v)); };
    auto border = [](const Value& v) { return ConfigDataBorder::toJson(ConfigDataBorder::fromJson(v)); };
    auto offset = [](const Value& v) { return ConfigDataOffset::toJson(ConfigDataOffset::fromJson(v)); };
    auto duration = [](const Value& v) { return ConfigDataDuration::toJson(ConfigDataDuration::fromJson(v)); };
    // Null and absent sides read as zero, and number texts are accepted, so "4" is written as 4.0.
    // Durations are normalised on the way: 90 minutes come back as 1 hour and 30 minutes.
    const Case cases[] = {
        {"edge null", edge, Value(), uR"({"top":0.0,"right":0.0,"bottom":0.0,"left":0.0})"_s},
        {"edge left", edge, json(R"({"left":8})"), uR"({"top":0.0,"right":0.0,"bottom":0.0,"left":8.0})"_s},
        {"edge text numbers", edge, json(R"({"top":"4","right":4.5,"bottom":null})"),
         uR"({"top":4.0,"right":4.5,"bottom":0.0,"left":0.0})"_s},
        {"radius null", radius, Value(), uR"({"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0})"_s},
        {"radius 4", radius, json(R"({"topLeft":4,"topRight":4,"bottomLeft":4,"bottomRight":4})"),
         uR"({"topLeft":4.0,"topRight":4.0,"bottomLeft":4.0,"bottomRight":4.0})"_s},
        {"border null", border, Value(),
         uR"({"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0})"_s},
        {"border sides", border, json(R"({"top":1,"leftColor":4278190080,"left":2})"),
         uR"({"top":1.0,"right":0.0,"bottom":0.0,"left":2.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":4278190080})"_s},
        {"offset null", offset, Value(), uR"({"x":0.0,"y":0.0})"_s},
        {"offset", offset, json(R"({"x":"1.5","y":-2})"), uR"({"x":1.5,"y":-2.0})"_s},
        {"duration null", duration, Value(),
         uR"({"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0})"_s},
        {"duration overflow fields add up", duration,
         json(R"({"hours":0,"minutes":90,"seconds":0,"milliseconds":0,"microseconds":0})"),
         uR"({"hours":1,"minutes":30,"seconds":0,"milliseconds":0,"microseconds":0})"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enc(c.roundTrip(c.input)), c.expected) << c.name;
}

TEST(ConfigData, NullValuesWrite) {
    // Writing no radius gives integer zeros, whereas the null radius above went through `fromJson`
    // first and came out as 0.0.
    EXPECT_EQ(enc(ConfigDataBorderRadius::toJson(std::nullopt)),
              uR"({"topLeft":0,"topRight":0,"bottomLeft":0,"bottomRight":0})"_s);
    EXPECT_EQ(
        enc(ConfigDataBorder::toJson(std::nullopt)),
        uR"({"top":null,"right":null,"bottom":null,"left":null,"topColor":null,"rightColor":null,"bottomColor":null,"leftColor":null})"_s);
    // The absence of a border does not survive a round trip: the eight nulls read back as four
    // solid sides of width 0 and colour 0.
    const kit::Border back = ConfigDataBorder::fromJson(ConfigDataBorder::toJson(std::nullopt));
    const kit::BorderSide none{kit::Color{0}, 0, kit::BorderStyle::solid};
    EXPECT_EQ(back, (kit::Border{none, none, none, none}));
    // `EdgeInsets` takes left first, while the JSON form starts with top; the 8 must land on the
    // left.
    EXPECT_EQ(ConfigDataEdge::fromJson(json(R"({"left":8})")), (kit::EdgeInsets{8, 0, 0, 0}));
}

TEST(ConfigData, DurationFields) {
    struct Case {
        std::int64_t us;
        QString expected;
    };
    // 1500 splits into 1 millisecond and 500 microseconds, but 999 and 500, being under a
    // millisecond, are written as zeros throughout. For negative durations the sign shows on the
    // hours alone: minus one hour and one second gives hours -1 and seconds 1, and -1500 reads the
    // same as 1500.
    const Case cases[] = {
        {1500, uR"({"hours":0,"minutes":0,"seconds":0,"milliseconds":1,"microseconds":500})"_s},
        {999, uR"({"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0})"_s},
        {500, uR"({"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0})"_s},
        {90LL * 60'000'000, uR"({"hours":1,"minutes":30,"seconds":0,"milliseconds":0,"microseconds":0})"_s},
        {3'600'000'000LL + 2 * 60'000'000LL + 3'004'005,
         uR"({"hours":1,"minutes":2,"seconds":3,"milliseconds":4,"microseconds":5})"_s},
        {-(3'600'000'000LL + 1'000'000),
         uR"({"hours":-1,"minutes":0,"seconds":1,"milliseconds":0,"microseconds":0})"_s},
        {-1'500, uR"({"hours":0,"minutes":0,"seconds":0,"milliseconds":1,"microseconds":500})"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(enc(ConfigDataDuration::toJson(kit::Duration{c.us})), c.expected) << c.us;
    // One hour, two minutes and three seconds are 3723 seconds; 4 milliseconds and 5 microseconds
    // make the last six digits 004005.
    EXPECT_EQ(
        ConfigDataDuration::fromJson(json(R"({"hours":1,"minutes":2,"seconds":3,"milliseconds":4,"microseconds":5})")),
        kit::Duration{3'723'004'005LL});
}

TEST(ConfigData, MalformedValuesRaise) {
    // A plain number text such as "4" is accepted for a side; a unit behind the number is not.
    const char* cases[] = {
        R"({"top":"12px"})",
    };
    for (const char* c : cases)
        EXPECT_THROW(ConfigDataEdge::fromJson(json(c)), ComponentTypeError) << c;
    EXPECT_THROW(ConfigDataEdge::fromJson(Value(3)), ComponentTypeError);
    // Unlike an edge, a duration map must not leave its other fields out, although a null duration
    // reads as zero.
    EXPECT_THROW(ConfigDataDuration::fromJson(json(R"({"seconds":1})")), ComponentTypeError);
    // All five fields are present here, so the fractional second is what raises.
    EXPECT_THROW(ConfigDataDuration::fromJson(
                     json(R"({"hours":0,"minutes":0,"seconds":1.5,"milliseconds":0,"microseconds":0})")),
                 ComponentTypeError);
    EXPECT_THROW(ConfigDataBorder::fromJson(json(R"({"topColor":"red"})")), ComponentTypeError);
    EXPECT_THROW(ConfigDataSystemUiOverlayStyle::fromJson(json(R"({"statusBarColor":1.5})")), ComponentTypeError);
}

TEST(ConfigData, SystemBarStyle) {
    EXPECT_FALSE(ConfigDataSystemUiOverlayStyle::fromJson(Value()).has_value());
    EXPECT_TRUE(ConfigDataSystemUiOverlayStyle::toJson(std::nullopt).isNull());
    // An empty map is not the same as null: it gives a style with the colour and contrast unset
    // and the three brightness values dark.
    const auto empty = ConfigDataSystemUiOverlayStyle::fromJson(json("{}"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->statusBarColor || empty->systemNavigationBarContrastEnforced);
    EXPECT_EQ(empty->statusBarBrightness, kit::Brightness::dark);
    EXPECT_EQ(empty->statusBarIconBrightness, kit::Brightness::dark);
    EXPECT_EQ(empty->systemNavigationBarIconBrightness, kit::Brightness::dark);

    // The keys stand in the order `toJson` writes them, because the texts are compared whole.
    // Null, "default" and false have to stay distinct through the round trip.
    const Value doc = json(R"({"systemNavigationBarColor":4278190335,"systemNavigationBarDividerColor":4294901760,
        "systemNavigationBarContrastEnforced":"default","statusBarColor":null,"statusBarBrightness":"light",
        "statusBarIconBrightness":"default","systemStatusBarContrastEnforced":false,
        "systemNavigationBarIconBrightness":"dark"})");
    const Value written = ConfigDataSystemUiOverlayStyle::toJson(ConfigDataSystemUiOverlayStyle::fromJson(doc));
    EXPECT_EQ(enc(written), enc(doc));
}

TEST(ConfigData, DateTime) {
    const auto dt = ConfigDataDateTime::fromJson(Value(u"2024-05-01 08:30:00"_s));
    ASSERT_TRUE(dt);
    EXPECT_EQ(dt->date(), QDate(2024, 5, 1));
    EXPECT_EQ(dt->time(), QTime(8, 30));
    EXPECT_EQ(ConfigDataDateTime::fromJson(Value(u"2024-05-01"_s))->date(), QDate(2024, 5, 1));
    // Text that is no date answers with no value instead of throwing, unlike a malformed colour or
    // edge.
    EXPECT_FALSE(ConfigDataDateTime::fromJson(Value(u"tomorrow"_s)));
    EXPECT_FALSE(ConfigDataDateTime::fromJson(Value()));
}

TEST(ConfigData, DynamicCopiesDeeply) {
    const Value source = json(R"({"a":[1,{"b":2.0}],"c":null})");
    const Value copy = ConfigDataDynamic::toJson(source);
    EXPECT_EQ(enc(copy), enc(source));
    // `asMap` and `asList` give pointers, so these two checks compare identity: the outer map and
    // the list nested in it must both be new objects.
    EXPECT_NE(copy.asMap(), source.asMap());
    EXPECT_NE(copy.get(u"a").asList(), source.get(u"a").asList());
    // A function has no JSON form. Placing it inside a list shows that the copy looks into nested
    // values too.
    auto fn = base::Ref<engine_test::StubFunction>(new engine_test::StubFunction);
    EXPECT_THROW(ConfigDataDynamic::toJson(Value::list({Value(base::Ref<base::Function>(fn))})), base::JsonError);
}
