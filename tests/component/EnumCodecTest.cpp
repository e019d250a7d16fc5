/*
 * Walks the list from allEnumCodecs() and holds each codec to the same rules: a listed name
 * rewrites to itself or its alias target, and a value that is no listed name rewrites to null. The
 * tests share no state and go through the EnumCodecBase interface alone. A last test pins the
 * number of names per type and the lookup by type name. A new type or name therefore needs its
 * count changed there and in the total of the first test.
 */
#include "component/enum/EnumCodec.h"
#include "base/TextForm.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Names read as one value and written as another: the two aliases of the font weights.
const std::map<QString, std::map<QString, QString>> kAliases{
    {u"FontWeight"_s, {{u"normal"_s, u"w400"_s}, {u"bold"_s, u"w700"_s}}}};

TEST(EnumCodecTable, EveryNameReadAndWrittenGivesItselfBack) {
    int names = 0;
    for (const EnumCodecBase* codec : allEnumCodecs()) {
        // A type without aliases gets an empty map, so its names must come back unchanged. For
        // FontWeight, "bold" must come back as "w700".
        const auto aliases =
            kAliases.contains(codec->typeName()) ? kAliases.at(codec->typeName()) : std::map<QString, QString>{};
        const QStringList all = codec->names();
        for (qsizetype i = 0; i < all.size(); ++i) {
            const QString& name = all[i];
            const QString expected = aliases.contains(name) ? aliases.at(name) : name;
            EXPECT_EQ(codec->rewrite(Value(name)), Value(expected))
                << codec->typeName().toStdString() << " " << name.toStdString();
            // The row index is the name's position in names(), so the two must stay in the same
            // order.
            EXPECT_TRUE(codec->rowRoundTrips(std::size_t(i)))
                << codec->typeName().toStdString() << " " << name.toStdString();
            ++names;
        }
        // Counted on a copy, because removeDuplicates() changes the list it is called on.
        QStringList unique = all;
        EXPECT_EQ(unique.removeDuplicates(), 0) << codec->typeName().toStdString();
    }
    // The sum of the counts in CodecsAreFoundByTheirValueTypeNames; adding one name changes both
    // numbers.
    EXPECT_EQ(names, 296);
}

TEST(EnumCodecTable, NullForeignAndWrongTypedNamesReadAsNull) {
    for (const EnumCodecBase* codec : allEnumCodecs()) {
        const QString first = codec->names().front();
        // Built from a real name so that near misses count too: another case with a letter added,
        // a space before or after, and the right name inside a list.
        for (const Value& name : {Value(), Value(u""_s), Value(first.toUpper() + u"x"_s), Value(u' ' + first),
                                  Value(first + u' '), Value(42), Value(true), Value::list({Value(first)})})
            EXPECT_TRUE(codec->rewrite(name).isNull())
                << codec->typeName().toStdString() << " " << base::textForm(name).toStdString();
    }
}

TEST(EnumCodecTable, CodecsAreFoundByTheirValueTypeNames) {
    const std::map<QString, int> counts{
        {u"Alignment"_s, 9},
        {u"Axis"_s, 2},
        {u"Clip"_s, 4},
        {u"CrossAxisAlignment"_s, 5},
        {u"MainAxisAlignment"_s, 6},
        {u"MainAxisSize"_s, 2},
        {u"VerticalDirection"_s, 2},
        {u"TextDirection"_s, 2},
        {u"TextBaseline"_s, 2},
        {u"WrapAlignment"_s, 6},
        {u"WrapCrossAlignment"_s, 3},
        {u"FilterQuality"_s, 4},
        {u"BlendMode"_s, 29},
        {u"BoxFit"_s, 7},
        {u"MaterialType"_s, 5},
        {u"ScrollPhysics"_s, 4},
        {u"TextAlign"_s, 6},
        {u"TextAlignVertical"_s, 3},
        {u"TextDecoration"_s, 4},
        {u"TextOverflow"_s, 4},
        {u"FontWeight"_s, 11},
        {u"TextInputType"_s, 13},
        {u"MaxLengthEnforcement"_s, 3},
        {u"MouseCursor"_s, 2},
        {u"DragStartBehavior"_s, 2},
        {u"HitTestBehavior"_s, 3},
        {u"Curve"_s, 41},
        {u"EColorType"_s, 8},
        {u"AnimationType"_s, 28},
        {u"EItemTitleShowType"_s, 3},
        {u"EItemValuesShowType"_s, 2},
        {u"EItemActionButtonType"_s, 2},
        {u"TQBlocPermissionsType"_s, 3},
        {u"TQGoodsStorageType"_s, 3},
        {u"CodeType"_s, 2},
        {u"SingleDirectionAlign"_s, 3},
        {u"DateTimeType"_s, 3},
        {u"PreferDirection"_s, 12},
        {u"SwiperLayout"_s, 3},
        {u"ChartDataLabelAlignment"_s, 5},
        {u"ZoomMode"_s, 3},
        {u"AxisLabelIntersectAction"_s, 6},
        {u"EdgeLabelPlacement"_s, 3},
        {u"TrackballDisplayMode"_s, 4},
        {u"ActivationMode"_s, 4},
        {u"TrackballLineType"_s, 3},
        {u"LegendItemOverflowMode"_s, 3},
        {u"LegendPosition"_s, 5},
        {u"ConnectorType"_s, 2},
        {u"ChartDataLabelPosition"_s, 2},
    };
    // Catches a codec that has no row here, which the loop over the rows would not notice.
    EXPECT_EQ(allEnumCodecs().size(), counts.size());
    for (const auto& [typeName, count] : counts) {
        const EnumCodecBase* codec = enumCodecByTypeName(typeName);
        // Stops the test on an unknown type, since the next line uses the pointer.
        ASSERT_NE(codec, nullptr) << typeName.toStdString();
        EXPECT_EQ(codec->names().size(), count) << typeName.toStdString();
    }
    EXPECT_EQ(enumCodecByTypeName(u"Color"_s), nullptr);
}

} // namespace
