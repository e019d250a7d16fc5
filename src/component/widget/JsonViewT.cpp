#include "component/widget/JsonViewT.h"

#include "component/middleWidget/JsonViewM.h"
#include "engine/ConfigData.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Documents and copies hold their own deep copy of the data, made of JSON values only; scripts store theirs as is.
struct JsonDataCodec : KeyCodec<base::Value> {
    static base::Value read(const base::Value& v) { return ConfigDataDynamic::toJson(v); }
    static base::Value write(const base::Value& v) { return ConfigDataDynamic::toJson(v); }
    static base::Value copy(const base::Value& v) { return ConfigDataDynamic::toJson(v); }
};

} // namespace

JsonViewT::JsonViewT()
    : Descriptor(u"Json视图"_s, u"JsonViewT"_s, QString()) {}

KeyTable<JsonViewT> JsonViewT::describe() {
    return KeyTable<JsonViewT>()
        .alias()
        .prop<JsonDataCodec>(u"data"_s, &JsonViewT::data)
        .prop<JsonDataCodec>(u"oldData"_s, &JsonViewT::oldData)
        .prop(u"jsonMatch"_s, &JsonViewT::jsonMatch)
        .prop(u"jsonMatchOnlyDiff"_s, &JsonViewT::jsonMatchOnlyDiff);
}

kit::WidgetRef JsonViewT::build() {
    // A stored node without the two switches shows the palette's plain tree.
    return kit::make<JsonViewM>({.data = data,
                                 .oldData = oldData,
                                 .jsonMatch = jsonMatch.value_or(false),
                                 .jsonMatchOnlyDiff = jsonMatchOnlyDiff.value_or(true)});
}
