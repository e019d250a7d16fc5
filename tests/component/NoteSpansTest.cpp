/*
 * Exercises single spans without a controller: reading and writing their JSON, turning them into a
 * text style and back, and merging neighbours. Much depends on whether a style field is unset, set
 * to its default or set to something else. fromJson() fills absent fields with defaults, and
 * toJson() leaves those out again, while a default-constructed span keeps its fields unset and
 * writes them as null. Merging keeps unset and default apart.
 */
#include "NoteTestSupport.h"

#include "component/middleWidget/NoteM/TextController.h"
#include "engine/ComponentTypeError.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using note_test::encoded;
using note_test::json;

namespace {

TEST(RichDataTextJson, AbsentNullAndForeignTypesReadAsDefaultsAndWriteBackMinimal) {
    // written is compared as a string, so it fixes the key order as well: the last case reads size
    // first and writes it last. A type other than text comes back as text.
    struct Case {
        const char* span;
        const char* written;
    };
    // 4278190080 is 0xFF000000, the default colour, so it is dropped on writing like bgColor 0,
    // bold false and the default family. The bgColor 16711680 is no default and stays.
    const Case cases[] = {
        {R"({"type":"text"})", R"({"type":"text"})"},
        {R"({"type":"image","data":"x"})", R"({"type":"text","data":"x"})"},
        {R"({"type":"text","data":null,"color":null,"bold":null,"size":null,"family":null})", R"({"type":"text"})"},
        {R"({"type":"text","data":"a","color":4278190080,"bgColor":0,"bold":false,"family":"AlibabaSans"})",
         R"({"type":"text","data":"a"})"},
        {R"({"size":14.5,"overLine":true,"family":"Noto","bgColor":16711680,"data":"b","italic":true})",
         R"({"type":"text","data":"b","bgColor":16711680,"italic":true,"overLine":true,"family":"Noto","size":14.5})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encoded(RichDataText::fromJson(json(c.span)).toJson()), QString::fromUtf8(c.written)) << c.span;

    const RichDataText plain = RichDataText::fromJson(json(R"({"type":"text"})"));
    EXPECT_EQ(plain.text(), u""_s);
    EXPECT_EQ(plain.color, 0xFF000000u);
    EXPECT_EQ(plain.family, u"AlibabaSans"_s);
    EXPECT_EQ(plain.size, TextController::defaultTextSize());
    EXPECT_EQ(plain.bold, false);
}

TEST(RichDataTextJson, ValuesOfTheWrongJsonTypeAreRefused) {
    // size wants a fractional number, so 14 is refused although 14.0 is read elsewhere here;
    // bgColor is the other way round and refuses 1.5.
    for (const char* span : {R"({"color":"red"})", R"({"size":14})", R"({"bold":"true"})", R"({"data":5})",
                             R"({"family":1})", R"({"bgColor":1.5})"})
        EXPECT_THROW(RichDataText::fromJson(json(span)), ComponentTypeError) << span;
    EXPECT_THROW(RichDataParse::fromJson(json(R"({"type":"text"})")), ComponentTypeError);
    // One bad element, the 3, makes the whole list fail; it is not skipped.
    EXPECT_THROW(RichDataParse::fromJson(json(R"([{"type":"text"},3])")), ComponentTypeError);
}

TEST(RichDataTextJson, TheDefaultSpanOfAnEmptyBlockWritesEveryStyleKeyAsNull) {
    EXPECT_EQ(encoded(RichDataText().toJson()),
              uR"({"type":"text","color":null,"bgColor":null,"bold":null,"italic":null,"underLine":null,)"
              uR"("throughLine":null,"overLine":null,"family":null,"size":null})"_s);
}

TEST(RichDataTextStyle, FlagsBecomeWeightSlantAndCombinedDecorations) {
    RichDataText span = RichDataText::fromJson(json(R"({"bold":true,"underLine":true,"overLine":true})"));
    kit::TextStyle style = span.getTextStyle();
    EXPECT_EQ(style.fontWeight, kit::FontWeight::bold());
    EXPECT_EQ(style.fontStyle, kit::FontStyle::normal);
    EXPECT_EQ(style.decoration->mask, kit::TextDecoration::underline().mask | kit::TextDecoration::overline().mask);
    EXPECT_EQ(RichDataText::fromJson(json("{}")).getTextStyle().decoration, kit::TextDecoration::none());

    // Neither weight sets the flag, so a rule such as "600 and above is bold" would fail here.
    for (int weight : {600, 800}) {
        kit::TextStyle s;
        s.fontWeight = kit::FontWeight{weight};
        EXPECT_EQ(RichDataText::fromTextStyle(s, u"x"_s).bold, false) << weight;
    }
    // Through a style and back: set fields stay, unset ones take their defaults.
    RichDataText partial;
    // Two fields are set and the rest left unset. The way through the style loses the difference
    // between unset and default, so back has all its fields filled.
    partial.italic = true;
    partial.color = 0xFF112233;
    const RichDataText back = RichDataText::fromTextStyle(partial.getTextStyle(), u"t"_s);
    EXPECT_EQ(back.italic, true);
    EXPECT_EQ(back.color, 0xFF112233u);
    EXPECT_EQ(back.bold, false);
    EXPECT_EQ(back.bgColor, 0u);
    EXPECT_EQ(back.family, u"AlibabaSans"_s);
    EXPECT_EQ(back.size, TextController::defaultTextSize());
}

TEST(RichDataTextMerge, OnlySpansOfEqualStyleJoin) {
    // The size is written 14.0 because 14 would be refused. Each span in the list below differs
    // from this one in a single style field, and a refused merge must leave both texts as they
    // were.
    const RichDataText base = RichDataText::fromJson(json(R"({"data":"ab","size":14.0})"));
    RichDataText same = base;
    EXPECT_TRUE(same.tryMerge(RichDataText::fromJson(json(R"({"data":"cd","size":14.0})"))));
    EXPECT_EQ(same.text(), u"abcd"_s);

    for (const char* other :
         {R"({"data":"cd","size":14.5})", R"({"data":"cd","size":14.0,"bold":true})",
          R"({"data":"cd","size":14.0,"color":1})", R"({"data":"cd","size":14.0,"bgColor":1})",
          R"({"data":"cd","size":14.0,"italic":true})", R"({"data":"cd","size":14.0,"underLine":true})",
          R"({"data":"cd","size":14.0,"throughLine":true})", R"({"data":"cd","size":14.0,"overLine":true})",
          R"({"data":"cd","size":14.0,"family":"X"})"}) {
        RichDataText left = base;
        const RichDataText right = RichDataText::fromJson(json(other));
        EXPECT_FALSE(left.tryMerge(right)) << other;
        EXPECT_EQ(left.text(), u"ab"_s);
        EXPECT_EQ(right.text(), u"cd"_s);
    }
    RichDataText unset;
    EXPECT_FALSE(unset.tryMerge(base)) << "an unset field equals only an unset one";
}

} // namespace
