// The report search panel's descriptor by its key table, its search condition over field lists of every kind, the
// chip group's selection rules and the document form of the time-range values.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "base/routines/DateTime.h"
#include "component/ComponentFamilies.h"
#include "component/middleWidget/CustomSelectChip.h"
#include "component/middleWidget/SearchFields.h"
#include "component/widget/DataTableSearchT.h"
#include "engine/Component.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The full document nests both shapes that initData takes here: a list for the single choice of
// type 2, and a map of two bounds, one of them empty, for the number range of type 6.
std::vector<ConformanceRow> reportSearchRows() {
    return {
        {.type = u"DataTableSearchT"_s,
         .palette =
             uR"({"componentType":"DataTableSearchT","componentId":null,"componentAlias":null,"listData":null})"_s,
         .absent =
             uR"({"componentType":"DataTableSearchT","componentId":null,"componentAlias":null,"listData":null})"_s,
         .wrongKey = {},
         .wrongValue = {},
         .rightKey = u"listData"_s,
         .rightValue =
             uR"([{"statement_search_type_id":4,"statement_search_name":"名称","statement_header_value":"name"}])"_s,
         .full =
             uR"({"componentType":"DataTableSearchT","componentId":5,"componentAlias":"search","listData":[{"statement_search_type_id":2,"statement_search_name":"门店","statement_header_value":"shop","statement_search_data":["一店","二店"],"initData":["二店"]},{"statement_search_type_id":6,"statement_search_name":"金额","statement_header_value":"amount","initData":{"amount_start":"1","amount_end":""}}]})"_s,
         .notWritten = {u"searchReflesh"_s}},
    };
}

} // namespace

// ValuesIn copies the rows into its generator, so the vector returned by reportSearchRows may be a
// temporary.
INSTANTIATE_TEST_SUITE_P(ReportSearch, ComponentConformance, ::testing::ValuesIn(reportSearchRows()), conformanceName);

namespace {

// Date-time values are turned into texts first, so that a condition holding them can be compared
// as one JSON string. Such a comparison also checks the order of the keys, which the shared-key
// case depends on.
QString encoded(const Value& v) {
    return base::jsonEncode(search_fields::withDateTexts(v));
}

TEST(DataTableSearchCondition, EachKindReportsItsValue) {
    struct Case {
        const char* name;
        const char* fields;
        const char* condition;
    };
    // The type ids report as follows: 1 a time range, 2 a single choice, 3 a multiple choice, 4
    // and 5 a text, 6 a number range. The two ranges add _start and _end to the header value, so
    // amt gives amt_start and amt_end. A missing initData differs from an emptied one: a text
    // never set is left out, while "" is reported. A missing bound is left out of a number range,
    // but written as null beside the other bound of a time range.
    const Case cases[] = {
        {"no list", "null", "{}"},
        {"not a list", R"({"a":1})", "{}"},
        {"kinds outside 1 to 6 and non-maps",
         R"([{"statement_search_type_id":7,"statement_header_value":"x","initData":"1"},3,
             {"statement_header_value":"y","initData":"2"}])",
         "{}"},
        {"single choice without value takes its first option",
         R"([{"statement_search_type_id":2,"statement_header_value":"shop","statement_search_data":["一店","二店"]}])",
         R"({"shop":"一店"})"},
        {"single choice without options reports nothing",
         R"([{"statement_search_type_id":2,"statement_header_value":"shop","statement_search_data":[]}])", "{}"},
        {"single choice taken out reports nothing",
         R"([{"statement_search_type_id":2,"statement_header_value":"shop","statement_search_data":["一店"],"initData":[]}])",
         "{}"},
        {"single choice reports its one option",
         R"([{"statement_search_type_id":2.0,"statement_header_value":"shop","statement_search_data":["一店","二店"],"initData":["二店"]}])",
         R"({"shop":"二店"})"},
        {"multiple choice never used is not reported",
         R"([{"statement_search_type_id":3,"statement_header_value":"pay","statement_search_data":["现金"]}])", "{}"},
        {"multiple choice emptied reports the empty list",
         R"([{"statement_search_type_id":3,"statement_header_value":"pay","initData":[]}])", R"({"pay":[]})"},
        {"multiple choice reports its list",
         R"([{"statement_search_type_id":3,"statement_header_value":"pay","initData":["现金","微信"]}])",
         R"({"pay":["现金","微信"]})"},
        {"text never typed is not reported", R"([{"statement_search_type_id":4,"statement_header_value":"name"}])",
         "{}"},
        {"text cleared reports the empty text",
         R"([{"statement_search_type_id":5,"statement_header_value":"name","initData":""}])", R"({"name":""})"},
        {"number bounds: blanks only are not reported, blanks around digits are kept",
         R"([{"statement_search_type_id":6,"statement_header_value":"amt","initData":{"amt_start":"   ","amt_end":" 12 "}}])",
         R"({"amt_end":" 12 "})"},
        {"number range without value", R"([{"statement_search_type_id":6,"statement_header_value":"amt"}])", "{}"},
        {"time range never built is not reported",
         R"([{"statement_search_type_id":1,"statement_header_value":"day",)"
         R"("statement_header_default":["2024-01-01","2024-01-31"]}])",
         "{}"},
        {"time range bounds as date-time texts, a missing one as null",
         R"([{"statement_search_type_id":1,"statement_header_value":"day","initData":{"day_start":"2024-01-02T00:00:00"}}])",
         R"({"day_start":"2024-01-02 00:00:00","day_end":null})"},
        {"a shared key keeps its first place and takes the later value",
         R"([{"statement_search_type_id":4,"statement_header_value":"k","initData":"first"},
             {"statement_search_type_id":4,"statement_header_value":"other","initData":"o"},
             {"statement_search_type_id":5,"statement_header_value":"k","initData":"last"}])",
         R"({"k":"last","other":"o"})"},
    };
    for (const Case& c : cases) {
        // Each case decodes its own fields, because searchCondition can write a default into the
        // maps it is given.
        const Value fields = base::jsonDecode(QByteArrayView(c.fields));
        EXPECT_EQ(encoded(DataTableSearchT::searchCondition(fields)), QString::fromUtf8(c.condition)) << c.name;
    }
}

// Working out the condition has a side effect: a single choice without initData gets its first
// option written back as a one-item list. Here the option a leaves initData as [a], so a later
// call finds a stored choice instead of a missing one.
TEST(DataTableSearchCondition, TheSingleChoiceDefaultIsStoredInTheField) {
    const Value fields = base::jsonDecode(QByteArrayView(
        R"([{"statement_search_type_id":2,"statement_header_value":"s","statement_search_data":["a"]}])"));
    // The result is dropped because the check is on the field map. Although fields is const, the
    // maps behind a Value can still be changed through it.
    DataTableSearchT::searchCondition(fields);
    EXPECT_EQ(base::textForm(fields.at(0).get(u"initData"_s)), u"[a]"_s);
}

TEST(DataTableSearchCondition, FieldsAndConditionGoToTheInAppLog) {
    // The log is static and outlives a test, so entries left by earlier searches must go before
    // the indexes below mean anything.
    TqNorm::clearPrintLog();
    DataTableSearchT::searchCondition(base::jsonDecode(
        QByteArrayView(R"([{"statement_search_type_id":4,"statement_header_value":"name","initData":"王"}])")));
    const auto log = TqNorm::printLogList();
    ASSERT_GE(log->size(), 2u);
    // Entry 0 holds the condition and entry 1 the fields it was made from. Text forms print
    // strings without quotes.
    EXPECT_EQ(base::textForm((*log)[0].log), u"{name: 王}"_s);
    EXPECT_EQ(base::textForm((*log)[1].log),
              u"[{statement_search_type_id: 4, statement_header_value: name, initData: 王}]"_s);
}

TEST(CustomSelectChip, TapsChangeTheSelectionInPlace) {
    // The selections are text forms with unquoted items. Mode 1 keeps at most one option, mode 2
    // allows several.
    struct Case {
        const char* before;
        const char* tapped; // nullptr: "全选"
        int mode;
        const char* after;
    };
    // In mode 1 tapping b replaces a, and tapping the chosen option again empties the list. In
    // mode 2 a newly tapped option goes to the end, so [b] becomes [b, a] whatever the order of
    // the options. Select-all ignores order when it compares: [c, a, b] already holds all three
    // and is emptied, whereas [b] is filled in option order.
    const Case cases[] = {
        {"[]", "a", 1, "[a]"},
        {"[a]", "a", 1, "[]"},
        {"[a]", "b", 1, "[b]"},
        {"[]", "b", 2, "[b]"},
        {"[b]", "a", 2, "[b, a]"},
        {"[b, a]", "b", 2, "[a]"},
        {"[b]", nullptr, 2, "[a, b, c]"},
        {"[c, a, b]", nullptr, 2, "[]"},
        {"[]", nullptr, 2, "[a, b, c]"},
    };
    const QStringList options{u"a"_s, u"b"_s, u"c"_s};
    for (const Case& c : cases) {
        // Quotes are put around each letter to make valid JSON: [b, a] becomes ["b", "a"]. This
        // works because the items are single letters and no replacement brings in another letter
        // that is replaced later.
        const Value selection = base::jsonDecode(QString::fromUtf8(c.before)
                                                     .replace(u"a"_s, u"\"a\""_s)
                                                     .replace(u"b"_s, u"\"b\""_s)
                                                     .replace(u"c"_s, u"\"c\""_s));
        // The pointer leads into selection itself, so a change made through it shows when
        // selection is printed below.
        base::List* list = selection.asList();
        ASSERT_TRUE(list) << c.before;
        if (c.tapped)
            CustomSelectChip::toggle(*list, QString::fromUtf8(c.tapped), c.mode);
        else
            CustomSelectChip::toggleAll(*list, options);
        EXPECT_EQ(base::textForm(selection), QString::fromUtf8(c.after))
            << c.before << " " << (c.tapped ? c.tapped : "all");
    }
}

TEST(DataTableSearchDocument, TimeRangeValuesAreWrittenAsIsoTextsAndReadBack) {
    registerComponentFamilies();
    auto panel = std::make_shared<DataTableSearchT>();
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
    // The map is kept in a variable because the panel's field refers to the same one, which lets a
    // later check look at the panel's data after the document has been written.
    Value bounds = Value::map({{u"day_start", search_fields::dateTimeValue(start)}, {u"day_end", Value()}});
    panel->setValue(u"listData"_s, Value::list({Value::map({{u"statement_search_type_id", 1},
                                                            {u"statement_header_value", u"day"},
                                                            {u"initData", bounds}})}));
    const Value json = panel->toJson();
    const Value saved = json.get(u"listData").at(0).get(u"initData").get(u"day_start");
    ASSERT_TRUE(saved.isString());
    EXPECT_EQ(search_fields::dateTimeOf(saved), start);
    // The panel's own fields still hold the date-time.
    EXPECT_FALSE(bounds.get(u"day_start").isString());
    // The saved document holds a text where the live panel holds a date-time. Its condition must
    // still come out in the reporting form, with a space instead of the T and null for the missing
    // end.
    EXPECT_EQ(encoded(DataTableSearchT::searchCondition(json.get(u"listData"))),
              uR"({"day_start":"2024-03-01 00:00:00","day_end":null})"_s);
}

TEST(DataTableSearchDocument, AUtcBoundKeepsItsUtcFields) {
    const QDateTime noon(QDate(2024, 5, 6), QTime(12, 0), Qt::UTC);
    // The value is made from microseconds, hence the factor of 1000 on Qt's milliseconds, and is
    // marked as UTC. Noon must stay 12:00:00 in the condition on a machine in any zone; converted
    // to local time it would read 20:00:00 at UTC+8.
    const Value utc = script::DateTime::make(noon.toMSecsSinceEpoch() * 1000, true);
    const Value fields = Value::list({Value::map({{u"statement_search_type_id", 1},
                                                  {u"statement_header_value", u"t"},
                                                  {u"initData", Value::map({{u"t_start", utc}})}})});
    EXPECT_EQ(base::textForm(DataTableSearchT::searchCondition(fields).get(u"t_start")), u"2024-05-06 12:00:00"_s);
    const Value saved = search_fields::withDateTexts(fields).at(0).get(u"initData").get(u"t_start");
    // The trailing Z keeps the instant: read back as local time, the text would no longer equal
    // noon on a machine away from UTC.
    EXPECT_EQ(base::textForm(saved), u"2024-05-06T12:00:00.000Z"_s);
    EXPECT_EQ(search_fields::dateTimeOf(saved), noon);
}

TEST(DataTableSearchDocument, DateTextsParseAsTheStandardParserDoes) {
    struct Case {
        const char* text;
        const char* local; // yyyy-MM-dd HH:mm:ss, or empty when refused
    };
    // A date alone means midnight, and either a space or a T may divide date and time. A day-first
    // text and the empty text are refused with an empty result.
    const Case cases[] = {
        {"2024-01-31", "2024-01-31 00:00:00"},
        {"2024-01-31 08:30:00", "2024-01-31 08:30:00"},
        {"2024-01-31T23:59:59", "2024-01-31 23:59:59"},
        {"31/01/2024", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto at = search_fields::parseDateTimeText(QString::fromUtf8(c.text));
        EXPECT_EQ(at ? at->toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString(), QString::fromUtf8(c.local)) << c.text;
    }
}

// The checks compare list pointers, not contents, to tell whether two values share one list.
// Reading copies the list, so later edits of the panel leave the document alone. A clone keeps the
// same list, so a field edited through one changes for the other as well. setValue keeps the very
// list it is given.
TEST(DataTableSearchDocument, ACloneSharesTheFieldsAndReadingCopiesThem) {
    registerComponentFamilies();
    const Value doc = base::jsonDecode(QByteArrayView(
        R"({"componentType":"DataTableSearchT","componentId":3,"listData":[{"statement_search_type_id":4}]})"));
    ComponentRef read = Component::parseJson(nullptr, doc, nullptr, {});
    ASSERT_TRUE(read);
    EXPECT_NE(read->getValue(u"listData"_s).asList(), doc.get(u"listData").asList());
    CloneMap map;
    ComponentRef copy = read->clone(nullptr, {}, 0, map);
    EXPECT_EQ(copy->getValue(u"listData"_s).asList(), read->getValue(u"listData"_s).asList());
    const Value given = Value::list();
    read->setValue(u"listData"_s, given);
    EXPECT_EQ(read->getValue(u"listData"_s).asList(), given.asList());
}

} // namespace
