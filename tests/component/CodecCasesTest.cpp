/*
 * Checks the tables that translate between the names used in component documents and the enum
 * values or shared constants behind them. Reading an unknown name gives an empty result, and
 * writing a value that has no name gives null, so neither direction falls back to a nearest match.
 * KeyCodec builds on these tables with two pairs of calls: read and write for documents, get and
 * set for scripts, where wrong input can throw ComponentTypeError. The tests share no state and
 * can run in any order.
 */
#include "component/enum/AnimationType.h"
#include "component/enum/Axis.h"
#include "component/enum/BlendMode.h"
#include "component/enum/DateTimeType.h"
#include "component/enum/DragStartBehavior.h"
#include "component/enum/EItemTitleShowType.h"
#include "component/enum/EnumKeyCodec.h"
#include "component/enum/HitTestBehavior.h"
#include "component/enum/LegendPosition.h"
#include "component/enum/MainAxisAlignment.h"
#include "component/enum/ScrollPhysics.h"
#include "component/enum/SwiperLayout.h"
#include "component/enum/TQGoodsStorageType.h"
#include "component/enum/TextDecoration.h"
#include "component/enum/ZoomMode.h"
#include "component/staticConst/Alignment.h"
#include "component/staticConst/Curves.h"
#include "component/staticConst/FontWeight.h"
#include "component/staticConst/MouseCursor.h"
#include "component/staticConst/TextInputType.h"
#include "engine/ComponentTypeError.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

TEST(AlignmentCodec, NamesOnlyTheNinePositions) {
    EXPECT_EQ(alignmentFromJson(Value("center")), kit::Alignment::center());
    // Names match exactly: case, surrounding spaces and spelling all count.
    for (const char* other : {"Center", " center", "centre", "centerleft"})
        EXPECT_FALSE(alignmentFromJson(Value(other))) << other;
    // Writing goes by coordinates, so a hand-built {1, 1} finds its name. {-0.5, 0} lies between
    // two named positions and is written as null instead of being rounded to one of them.
    EXPECT_EQ(alignmentToJson(kit::Alignment{1, 1}), Value("bottomRight"));
    EXPECT_TRUE(alignmentToJson(kit::Alignment{-0.5, 0}).isNull());
    EXPECT_TRUE(alignmentToJson(std::nullopt).isNull());
}

TEST(LayoutCodecs, ReadOnlyTheirOwnNames) {
    EXPECT_FALSE(mainAxisAlignmentFromJson(Value("stretch")));
    EXPECT_EQ(blendModeFromJson(Value("srcATop")), kit::BlendMode::srcATop);
    EXPECT_FALSE(blendModeFromJson(Value("srcAtop")));
    // `xor` is a reserved token in C++, so the enumerator carries an underscore that must not leak
    // into the document name.
    EXPECT_EQ(blendModeFromJson(Value("xor")), kit::BlendMode::xor_);
    EXPECT_EQ(blendModeToJson(kit::BlendMode::xor_), Value("xor"));
}

TEST(ScrollPhysicsCodec, ReadsAFreshPhysicsEachTimeAndWritesByKind) {
    const auto a = scrollPhysicsFromJson(Value(u"禁止滚动"_s));
    const auto b = scrollPhysicsFromJson(Value(u"禁止滚动"_s));
    // Two levels are checked before use: the optional says whether the name was known, the
    // reference inside it whether there is an object.
    ASSERT_TRUE(a && b && *a && *b);
    // Each read makes its own object, so writing cannot go by identity and has to look at the
    // kind.
    EXPECT_NE(a->get(), b->get());
    EXPECT_FALSE((*a)->parent());
    EXPECT_EQ(scrollPhysicsToJson(a), Value(u"禁止滚动"_s));
    EXPECT_EQ(scrollPhysicsToJson(b), Value(u"禁止滚动"_s));
    using Kind = kit::ScrollPhysicsKind;
    // The outermost kind names a chain.
    const auto chained = kit::ScrollPhysics::make(Kind::bouncing, kit::ScrollPhysics::make(Kind::always));
    EXPECT_EQ(scrollPhysicsToJson(chained), Value(u"弹性特性"_s));
    // A kind without a name, and an empty reference, both write as null.
    EXPECT_TRUE(scrollPhysicsToJson(kit::ScrollPhysics::make(Kind::page)).isNull());
    EXPECT_TRUE(scrollPhysicsToJson(kit::ScrollPhysicsRef{}).isNull());
}

TEST(TextCodecs, DecorationsFontWeightsCursorsAndGestures) {
    EXPECT_EQ(textDecorationFromJson(Value("lineThrough")), kit::TextDecoration::lineThrough());
    EXPECT_FALSE(textDecorationFromJson(Value("line-through")));
    // A combination has no name of its own and is not written as one of its parts.
    EXPECT_TRUE(textDecorationToJson(kit::TextDecoration::combine(
                                         {kit::TextDecoration::underline(), kit::TextDecoration::lineThrough()}))
                    .isNull());
    EXPECT_EQ(fontWeightFromJson(Value("normal")), kit::FontWeight::w400());
    // "bold" is accepted on reading only as another name for w700. Writing gives "w700", so a
    // document that said "bold" does not get the same word back.
    EXPECT_EQ(fontWeightToJson(fontWeightFromJson(Value("bold"))), Value("w700"));
    EXPECT_EQ(mouseCursorToJson(kit::MouseCursor::uncontrolled()), Value("uncontrolled"));
    EXPECT_TRUE(mouseCursorToJson(kit::MouseCursor::system(Qt::PointingHandCursor)).isNull());
    // "start" belongs to the drag table only; the same word must not be understood by the hit test
    // table.
    EXPECT_FALSE(hitTestBehaviorFromJson(Value("start")));
    EXPECT_EQ(dragStartBehaviorFromJson(Value("start")), kit::DragStartBehavior::start);
}

TEST(TextInputTypeCodec, WritesByKindAndFlags) {
    using T = kit::TextInputType;
    struct Case {
        T type;
        Value name;
    };
    // The fields are the kind's index, the signed flag and the decimal flag. One true flag is
    // enough for a name even if the other is unset, as {2, unset, true} gives "decimalNumber".
    // Without a true flag, an unset one matters: {2} and {2, unset, false} have no name, though
    // T::number() does. Flags count for other kinds too, so {3, false, false} is not written under
    // any name.
    const Case cases[] = {
        {T::text(), Value("text")},
        {T::multiline(), Value("multiline")},
        {T::numberWithOptions(true, true), Value("signedDecimalNumber")},
        {T{2, std::nullopt, true}, Value("decimalNumber")},
        {T{2, true, std::nullopt}, Value("signedNumber")},
        {T::number(), Value("number")},
        {T{2, std::nullopt, false}, Value()},
        {T{2}, Value()},
        {T::streetAddress(), Value("streetAddress")},
        {T{3, false, false}, Value()},
        {T::none(), Value()},
        {T{-1}, Value()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textInputTypeToJson(c.type), c.name) << c.type.index;
    EXPECT_EQ(textInputTypeFromJson(Value("decimalNumber")), T::numberWithOptions(false, true));
}

TEST(CurveCodec, NamesOnlyTheSharedCurves) {
    EXPECT_EQ(curveFromJson(Value("fastOutSlowIn")), kit::Curves::fastOutSlowIn);
    EXPECT_EQ(curveToJson(kit::Curves::fastOutSlowIn), Value("fastOutSlowIn"));
    // The same control points as "ease", but a curve of its own.
    EXPECT_TRUE(curveToJson(kit::CurveRef(std::make_shared<kit::Cubic>(0.25, 0.1, 0.25, 1.0))).isNull());
    // An empty curve reference must give null as well, without being dereferenced.
    EXPECT_TRUE(curveToJson(kit::CurveRef{}).isNull());
    // Walks the whole table, so a newly added curve is covered too. Each must start at 0 and end
    // at 1, otherwise an animation using it would jump at its ends.
    for (const EnumCodec<kit::CurveRef>::Row& row : EnumCodecOf<kit::CurveRef>::codec().rows()) {
        EXPECT_DOUBLE_EQ(row.value->transform(0), 0) << row.name.toStdString();
        EXPECT_DOUBLE_EQ(row.value->transform(1), 1) << row.name.toStdString();
    }
}

TEST(EngineEnumerations, KeepTheirSpellingAndPrintWithTheirType) {
    // "nomal" and "retailSeletor" are the spellings the tables hold. Respelling one would make
    // documents that carry it read as empty.
    EXPECT_EQ(eItemTitleShowTypeFromJson(Value("nomal")), EItemTitleShowType::nomal);
    EXPECT_FALSE(eItemTitleShowTypeFromJson(Value("normal")));
    EXPECT_EQ(tQGoodsStorageTypeFromJson(Value("retailSeletor")), TQGoodsStorageType::retailSeletor);
    EXPECT_FALSE(tQGoodsStorageTypeFromJson(Value("retailSelector")));
    EXPECT_EQ(EnumCodecOf<TQGoodsStorageType>::codec().textForm(TQGoodsStorageType::retailSeletor),
              u"TQGoodsStorageType.retailSeletor"_s);
    for (const char* name : {"fadeIn", "BounceIn", "SlideOutUp", "ZoomInUp"})
        EXPECT_FALSE(animationTypeFromJson(Value(name))) << name;
    EXPECT_FALSE(swiperLayoutFromJson(Value("CUSTOM")));
    EXPECT_FALSE(swiperLayoutFromJson(Value("default")));
    // CUSTOM exists as an enumerator but has no name in either direction.
    EXPECT_TRUE(swiperLayoutToJson(kit::SwiperLayout::CUSTOM).isNull());
    EXPECT_EQ(dateTimeTypeFromJson(Value("dateTime")), DateTimeType::dateTime);
    for (const char* name : {"datetime", "DateTime", "date "})
        EXPECT_FALSE(dateTimeTypeFromJson(Value(name))) << name;
    // The script date formatting knows a kind value by its type name and encoded name.
    const Value kind = KeyCodec<std::optional<DateTimeType>>::get(DateTimeType::time);
    // asObject() gives null for a value that is no object, so the test must stop here before the
    // lines below use it.
    ASSERT_NE(kind.asObject(), nullptr);
    EXPECT_EQ(kind.asObject()->typeName(), u"DateTimeType"_s);
    EXPECT_EQ(kind.asObject()->jsonForm(), Value("time"));
}

TEST(ChartCodecs, NoneBelongsToSomeTablesOnly) {
    EXPECT_FALSE(legendPositionFromJson(Value("none")));
    EXPECT_EQ(legendPositionFromJson(Value("auto")), charts::LegendPosition::auto_);
    EXPECT_FALSE(zoomModeFromJson(Value("XY")));
    // rewrite passes a name through the table: a known one comes back unchanged, an unknown one as
    // null. The codec is found by its type name and used directly, so a name missing from the
    // registry would crash the test rather than fail it.
    for (const char* type : {"AxisLabelIntersectAction", "EdgeLabelPlacement", "TrackballDisplayMode", "ActivationMode",
                             "TrackballLineType", "LegendItemOverflowMode"})
        EXPECT_EQ(enumCodecByTypeName(QString::fromLatin1(type))->rewrite(Value("none")), Value("none")) << type;
    for (const char* type :
         {"ChartDataLabelAlignment", "ZoomMode", "LegendPosition", "ConnectorType", "ChartDataLabelPosition"})
        EXPECT_TRUE(enumCodecByTypeName(QString::fromLatin1(type))->rewrite(Value("none")).isNull()) << type;
    EXPECT_TRUE(enumCodecByTypeName(u"AxisLabelIntersectAction"_s)->rewrite(Value("rotate30")).isNull());
}

TEST(EnumKeyCodec, DocumentsCarryNamesAndScriptsTheValues) {
    using Codec = KeyCodec<std::optional<kit::MainAxisAlignment>>;
    EXPECT_EQ(Codec::typeName(), u"MainAxisAlignment"_s);
    EXPECT_EQ(Codec::read(Value("spaceBetween")), kit::MainAxisAlignment::spaceBetween);
    // In a document an unknown name and null both read as empty, while a value that is not a
    // string, such as 3, throws.
    EXPECT_FALSE(Codec::read(Value("between")));
    EXPECT_FALSE(Codec::read(Value()));
    EXPECT_THROW(Codec::read(Value(3)), ComponentTypeError);
    EXPECT_EQ(Codec::write(kit::MainAxisAlignment::end), Value("end"));

    const Value scripted = Codec::get(kit::MainAxisAlignment::center);
    ASSERT_NE(scripted.asObject(), nullptr);
    EXPECT_EQ(scripted.asObject()->textForm(), u"MainAxisAlignment.center"_s);
    EXPECT_EQ(scripted.asObject()->jsonForm(), Value("center"));
    // Separate get calls for the same enum value compare equal, so scripts can compare such values
    // with each other.
    EXPECT_EQ(scripted, Codec::get(kit::MainAxisAlignment::center));
    EXPECT_NE(scripted, Codec::get(kit::MainAxisAlignment::end));
    EXPECT_EQ(Codec::set(scripted), kit::MainAxisAlignment::center);
    // Scripts may also give the plain name, and null clears the value.
    EXPECT_EQ(Codec::set(Value("start")), kit::MainAxisAlignment::start);
    EXPECT_FALSE(Codec::set(Value()));
    EXPECT_TRUE(Codec::get(std::nullopt).isNull());
    // Unlike read, set throws on an unknown name. The Axis value shows that an enum object of
    // another type is refused too.
    for (const Value& wrong : {Value("middle"), Value(1), KeyCodec<std::optional<kit::Axis>>::get(kit::Axis::vertical)})
        EXPECT_THROW(Codec::set(wrong), ComponentTypeError);
}

} // namespace
