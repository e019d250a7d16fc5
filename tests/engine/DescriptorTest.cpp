/*
 * Declares a small component family and checks what its key table alone provides: reading and
 * writing JSON, access by key, type names and cloning. The fixture registers the family under the
 * type name "SizedBoxT", so a document naming that type builds a `BoxT`, and restores the earlier
 * factory afterwards. Some tests parse a whole application to include ids, aliases and the child
 * slot; others call `fromJson` on a lone box to look at single values.
 */
#include "EngineTestSupport.h"

#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using engine_test::json;
using engine_test::parseApp;

namespace {

// A family as a component issue writes one: fields, a key table and a view.
class BoxT final : public Descriptor<BoxT> {
public:
    // The second text is the type name that documents use; it has to match the one `TearDown`
    // restores.
    BoxT()
        : Descriptor(u"宽高约束"_s, u"SizedBoxT"_s, u"child"_s) {}
    std::optional<double> width;
    std::optional<std::int64_t> count;
    std::optional<kit::Color> color;
    std::optional<kit::EdgeInsets> padding;
    base::Value data;
    ComponentRef child;

    // The order of the entries matters: it is the order in which keys are written, and it decides
    // which of several bad values is reported first.
    static KeyTable<BoxT> describe() {
        return KeyTable<BoxT>()
            .alias()
            .prop(u"width"_s, &BoxT::width)
            .prop(u"count"_s, &BoxT::count)
            .prop(u"color"_s, &BoxT::color)
            .prop(u"padding"_s, &BoxT::padding)
            .prop(u"data"_s, &BoxT::data)
            .event(u"onTap"_s)
            .slot(u"child"_s, &BoxT::child);
    }
    // The tests deal with data alone and do not lay the box out, so no widget is needed.
    kit::WidgetRef build() override { return nullptr; }
};

// Registers the family for one test and puts the stand-in back afterwards.
struct BoxFamily : ::testing::Test {
    // Registration hands back the factory it replaced. Without putting that one back, later tests
    // in the same process would still build `BoxT`.
    void SetUp() override { previous = registerComponentType<BoxT>(); }
    void TearDown() override { ComponentTypeTable::define(u"SizedBoxT"_s, previous); }
    ComponentTypeTable::Factory previous;
};

// The width is a text and the padding names one side on purpose, to show conversion and filling in
// when the box is written again.
const char* kDoc = R"({"componentType":"AppT","componentId":1,"pageList":[{"componentType":"PageT","componentId":2,
    "child":{"componentType":"SizedBoxT","componentId":3,"componentAlias":"box","width":"12","count":4,
    "color":4278190080,"padding":{"left":2},"data":{"rows":[1,2]},
    "child":{"componentType":"TextT","componentId":4}},"allowBack":true,"waitPageInitialize":false,
    "componentAlias":null,"routerPath":"/","sourceCode":null}],"dataSourceList":null,"appId":null,"appName":null,
    "initialRoute":null,"initialParams":null,"sourceCode":null,"i18n":null})";

} // namespace

TEST_F(BoxFamily, KeyTableGivesReadingWritingAndScriptAccess) {
    auto app = parseApp(json(kDoc));
    ASSERT_TRUE(app);
    auto* box = dynamic_cast<BoxT*>(app->componentByAlias(u"box"_s));
    ASSERT_TRUE(box) << "the registered family replaced the stand-in";
    EXPECT_EQ(box->width, 12.0);
    EXPECT_EQ(box->count, 4);
    EXPECT_EQ(box->padding->left, 2.0);
    EXPECT_TRUE(app->componentById(4)) << "the slot's child was built and registered";

    // What was read comes out in its typed form: "12" as 12.0 and the padding with all four sides.
    // The unset `onTap` event is not written.
    EXPECT_EQ(base::jsonEncode(app->componentByAlias(u"box"_s)->toJson()),
              uR"({"componentType":"SizedBoxT","componentId":3,"componentAlias":"box","width":12.0,"count":4,)"
              uR"("color":4278190080,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":2.0},"data":{"rows":[1,2]},)"
              uR"("child":{"componentType":"TextT","componentId":4}})"_s);
    EXPECT_EQ(box->getValueType(u"padding"_s), u"EdgeInsets"_s);
    EXPECT_EQ(box->getValueType(u"onTap"_s), u"function"_s);
    EXPECT_EQ(box->getKeyValueType(ComponentKeyType::widget), (KeyValueTypes{{u"child"_s, u"Component"_s}}));

    box->setValue(u"count"_s, u"7"_s);
    EXPECT_EQ(box->count, 7);
    // 7.5 is not rounded for an integer property; the earlier 7 is cleared. A colour that cannot
    // be read throws instead.
    box->setValue(u"count"_s, 7.5);
    EXPECT_FALSE(box->count.has_value()) << "a number that does not parse stores null";
    EXPECT_THROW(box->setValue(u"color"_s, u"red"_s), ComponentTypeError);
    EXPECT_TRUE(box->getValue(u"onTap"_s).isNull());
}

TEST_F(BoxFamily, CloneCopiesPropertiesDeeplyAndTheSubtree) {
    auto app = parseApp(json(kDoc));
    auto* box = app->componentByAlias(u"box"_s);
    CloneMap map;
    auto copy = std::dynamic_pointer_cast<BoxT>(box->clone(nullptr, {}, -1, map));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->width, 12.0);
    EXPECT_NE(copy->data.asMap(), static_cast<BoxT*>(box)->data.asMap()) << "JSON data is copied, not shared";
    ASSERT_TRUE(copy->child);
    // The cloned child refers back to the component it was made from, which still belongs to the
    // application.
    EXPECT_EQ(copy->child->targetCpe.lock().get(), app->componentById(4));
    // The map records clones under "cpe" plus the original's id, here 4 for the text component.
    EXPECT_EQ(map.get(u"cpe4"_s), copy->child);
}

TEST_F(BoxFamily, NumbersReadAlikeFromNumbersAndFromTheirTextForms) {
    struct Case {
        const char* value;
        std::optional<double> width;
        std::optional<std::int64_t> count;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so width gets the neighbour ending
    // in 992 while count stays exact. 1e+21 lies beyond 64-bit integers and leaves count null.
    // -0.0 is no integer either; for width the comparison treats it as equal to 0.0.
    const Case cases[] = {
        {"12", 12.0, 12},
        {"12.5", 12.5, std::nullopt},
        {"\"12\"", 12.0, 12},
        {"-0.0", -0.0, std::nullopt},
        {"\"abc\"", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"9007199254740993", 9007199254740992.0, 9007199254740993},
        {"1e+21", 1e21, std::nullopt},
    };
    for (const auto& c : cases) {
        auto box = std::make_shared<BoxT>();
        const QString text =
            u"{\"width\":"_s + QString::fromUtf8(c.value) + u",\"count\":"_s + QString::fromUtf8(c.value) + u"}"_s;
        box->fromJson(json(text.toUtf8().constData()));
        EXPECT_EQ(box->width, c.width) << c.value;
        EXPECT_EQ(box->count, c.count) << c.value;
    }
}

TEST_F(BoxFamily, KeysAreReadWhateverTheirOrderAndTheFirstBadOneOfTheTableIsReported) {
    auto box = std::make_shared<BoxT>();
    box->fromJson(json(R"({"data":[1],"padding":{"top":3},"count":2,"width":1.5,"componentAlias":"b"})"));
    EXPECT_EQ(box->width, 1.5);
    EXPECT_EQ(box->count, 2);
    EXPECT_EQ(box->padding->top, 3.0);
    EXPECT_EQ(box->data.asList()->size(), 1);
    EXPECT_EQ(box->componentAlias, u"b"_s);
    EXPECT_FALSE(box->color) << "an absent key reads as null";
    try {
        auto bad = std::make_shared<BoxT>();
        // The padding comes first in the document, but color stands before it in the key table, so
        // color is the one named in the error.
        bad->fromJson(json(R"({"padding":{"top":"x"},"color":"red"})"));
        // Reached only when nothing was thrown. The try block is used because the message itself
        // is checked, not just the exception's type.
        ADD_FAILURE() << "bad values were taken";
    } catch (const ComponentTypeError& e) {
        EXPECT_TRUE(e.message().startsWith(u"\"color\""_s)) << e.message().toStdString();
    }
}
