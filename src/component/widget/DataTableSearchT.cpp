/*
 * Connects the search fields in `listData` to the panel, the document and scripts. build passes
 * the list to DataTableSearchM together with the handler of the "searchReflesh" event, and the
 * script method getSearchCondition folds the same list into one flat map. The field maps are the
 * shared state: the panel's input is read from their initial data, and a default choice is written
 * back there.
 */
#include "component/widget/DataTableSearchT.h"

#include "base/TextForm.h"
#include "component/middleWidget/DataTableSearchM.h"
#include "component/middleWidget/SearchFields.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The fields as the document keeps them: date-times (the time-range editor's values) as ISO texts, which the panel
// reads back, since JSON has no date-times.
struct SearchFieldsCodec : SharedDataCodec {
    static Value write(const Value& v) { return ConfigDataDynamic::toJson(search_fields::withDateTexts(v)); }
};

void putCondition(Value& out, const QString& key, Value value) {
    out.asMap()->insert(Value(key), std::move(value));
}

QString formattedBound(const Value& bound) {
    const std::optional<QDateTime> at = search_fields::dateTimeOf(bound);
    return at ? at->toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}

} // namespace

DataTableSearchT::DataTableSearchT()
    : Descriptor(u"报表搜索"_s, u"DataTableSearchT"_s, QString()) {}

KeyTable<DataTableSearchT> DataTableSearchT::describe() {
    return KeyTable<DataTableSearchT>()
        .alias()
        .prop<SearchFieldsCodec>(u"listData"_s, &DataTableSearchT::listData)
        .event(u"searchReflesh"_s);
}

kit::WidgetRef DataTableSearchT::build() {
    return kit::make<DataTableSearchM>(
        {.listData = listData, .onSearchReflesh = componentGetEventMethod(this, u"searchReflesh"_s)});
}

// The list is read when the script calls, so the condition reflects the input at that moment.
// Arguments are ignored.
ExtendedMethodList DataTableSearchT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    methods.insert(u"getSearchCondition"_s,
                   layout_family::scriptMethod<DataTableSearchT>(
                       this, [](DataTableSearchT& s, std::span<const Value>) { return searchCondition(s.listData); }));
    return methods;
}

Value DataTableSearchT::searchCondition(const Value& listData) {
    using namespace search_fields;
    TqNorm::print(listData);
    Value out = Value::map();
    const base::List* fields = listData.asList();
    // The loop walks a copy of the list, but its entries still refer to the fields' own maps,
    // which is how the default set below reaches the field.
    for (const Value& field : fields ? fields->items() : std::vector<Value>{}) {
        base::Map* map = field.asMap();
        if (!map) continue;
        const QString key = base::textForm(map->value(kHeaderValue));
        const Value init = map->value(kInitData);
        switch (kindOf(field)) {
        case Kind::timeRange:
            // A range without any input adds neither bound.
            if (init.isNull()) break;
            for (const QString& bound : {startKey(key), endKey(key)}) {
                const Value at = init.get(bound);
                // Once the range has data, both bounds are sent: with only a start of 1 March 2024
                // the start is "2024-03-01 00:00:00" and the end is null.
                putCondition(out, bound, dateTimeOf(at) ? Value(formattedBound(at)) : Value());
            }
            break;
        case Kind::singleChoice: {
            Value chosen = init;
            // Nothing chosen means the first option. It is stored in the field as a list of one,
            // the shape a choice has here, so the field and the condition agree.
            if (chosen.isNull()) {
                const base::List* options = map->value(kSearchData).asList();
                if (options && !options->isEmpty()) {
                    chosen = Value::list({(*options)[0]});
                    map->insert(Value(kInitData), chosen);
                }
            }
            const base::List* list = chosen.asList();
            // The chosen entry goes out bare, not in its list; an empty list adds nothing.
            if (list && !list->isEmpty()) putCondition(out, key, (*list)[0]);
            break;
        }
        case Kind::multipleChoice:
        case Kind::text:
            // Passed on whole: an empty text or an empty list is still sent, and only null is left
            // out.
            if (!init.isNull()) putCondition(out, key, init);
            break;
        case Kind::numberRange:
            if (init.isNull()) break;
            for (const QString& bound : {startKey(key), endKey(key)}) {
                const Value text = init.get(bound);
                // Unlike a time range, a blank bound is left out instead of sent as null. The
                // trimming serves the test alone; the text goes out as typed.
                if (text.isString() && !text.toString().trimmed().isEmpty()) putCondition(out, bound, text);
            }
            break;
        case Kind::none:
            break;
        }
    }
    TqNorm::print(out);
    return out;
}
