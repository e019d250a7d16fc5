/*
 * Carries date-times between three forms: document texts, local QDateTime fields and script
 * DateTime values. Documents are read by fromJson and written by toJson, which handle the four
 * date keys themselves because the text format depends on dateTimeType, while the codec's get and
 * set serve scripts. The view made by build reports a pick to changed, which stores it and raises
 * the event; setRange stores a named range on behalf of a script. Both store through setValue, so
 * what they pass must already be in script form.
 */
#include "component/widget/DateTimeSelectT.h"

#include "base/routines/DateTime.h"
#include "component/middleWidget/DateTimeSelectM.h"
#include "engine/EditingEnvironmentType.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

std::optional<QDateTime> KeyCodec<std::optional<QDateTime>>::read(const Value& v) {
    return ConfigDataDateTime::fromJson(v);
}

Value KeyCodec<std::optional<QDateTime>>::get(const std::optional<QDateTime>& v) {
    // Scripts count in microseconds and Qt in milliseconds, so 1500 ms becomes 1500000; an empty
    // date-time becomes null.
    return v ? script::DateTime::make(v->toMSecsSinceEpoch() * 1000, false) : Value();
}

std::optional<QDateTime> KeyCodec<std::optional<QDateTime>>::set(const Value& v) {
    // Null clears the date and has to be caught before the cast, since anything that is not a
    // script DateTime ends as a type error.
    if (v.isNull()) return std::nullopt;
    const auto* d = dynamic_cast<const script::DateTime*>(v.asObject());
    if (!d) throwValueTypeError(v, typeName());
    // The integer division drops what is finer than a millisecond: 1234567 microseconds become
    // 1234 ms.
    return QDateTime::fromMSecsSinceEpoch(d->micros() / 1000);
}

std::optional<QStringList> KeyCodec<std::optional<QStringList>>::read(const Value& v) {
    if (v.isNull()) return std::nullopt;
    const base::List* list = v.asList();
    if (!list) throwValueTypeError(v, typeName());
    QStringList out;
    for (std::int64_t i = 0; i < list->size(); ++i) {
        // One entry that is not a text fails the whole read, and the error concerns that entry,
        // not the list.
        if (!(*list)[i].isString()) throwValueTypeError((*list)[i], u"String"_s);
        out << (*list)[i].toString();
    }
    return out;
}

Value KeyCodec<std::optional<QStringList>>::write(const std::optional<QStringList>& v) {
    // No list is written as null, while an empty list is written as a list, so the two stay
    // distinct in a document.
    if (!v) return {};
    std::vector<Value> items;
    for (const QString& s : *v)
        items.emplace_back(s);
    return Value::list(std::move(items));
}

namespace {

// toJson pairs these keys with its array of fields by index, so both must keep the same order.
const QStringList kDateTimeDocKeys{u"startData"_s, u"endData"_s, u"minRange"_s, u"maxRange"_s};

// Formats to whole seconds at most and drops the part the kind does not use: a time loses its
// date, which readDateTimeDoc puts back as 1970-01-01.
QString dateTimeDocText(const QDateTime& v, DateTimeType type) {
    switch (type) {
    case DateTimeType::dateTime:
        return v.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case DateTimeType::date:
        return v.toString(u"yyyy-MM-dd"_s);
    case DateTimeType::time:
        return v.toString(u"HH:mm:ss"_s);
    }
    return {};
}

// The document's text of a value: a time alone is read on 1970-01-01, as the pickers write it, and the end of a
// range of days is the last second of its day, so that a saved one-day range stays one day wide.
std::optional<QDateTime> readDateTimeDoc(const Value& text, std::optional<DateTimeType> type, bool rangeEnd) {
    // An empty type equals no kind, so without one neither the time nor the end-of-day case
    // applies. A text that does not parse as HH:mm:ss falls through to the general reader.
    if (type == DateTimeType::time && text.isString()) {
        const QTime t = QTime::fromString(text.toString(), u"HH:mm:ss"_s);
        if (t.isValid()) return QDateTime(QDate(1970, 1, 1), t);
    }
    std::optional<QDateTime> v = ConfigDataDateTime::fromJson(text);
    // Only an exact midnight is moved: an end read as 2024-05-01 00:00:00 becomes 23:59:59 of that
    // day, while one with another time is kept. Saving writes just the day again, so repeated
    // loads and saves do not shift it.
    if (v && rangeEnd && type == DateTimeType::date && v->time() == QTime(0, 0)) v->setTime(QTime(23, 59, 59));
    return v;
}

} // namespace

QStringList DateTimeSelectT::defaultOptions() {
    return {u"今天"_s, u"昨天"_s, u"本周"_s, u"上周"_s};
}

DateTimeSelectT::DateTimeSelectT()
    : Descriptor(u"日期时间框"_s, u"DateTimeSelectT"_s, QString()) {
    afterConstruct();
}

KeyTable<DateTimeSelectT> DateTimeSelectT::describe() {
    return KeyTable<DateTimeSelectT>()
        .alias()
        .prop(u"selectRange"_s, &DateTimeSelectT::selectRange)
        .prop(u"showQuickSelectBar"_s, &DateTimeSelectT::showQuickSelectBar)
        .prop(u"startData"_s, &DateTimeSelectT::startData)
        .prop(u"endData"_s, &DateTimeSelectT::endData)
        .prop(u"startTips"_s, &DateTimeSelectT::startTips)
        .prop(u"endTips"_s, &DateTimeSelectT::endTips)
        .prop(u"minRange"_s, &DateTimeSelectT::minRange)
        .prop(u"maxRange"_s, &DateTimeSelectT::maxRange)
        .prop(u"dateTimeType"_s, &DateTimeSelectT::dateTimeType)
        .event(u"onDateTimeChange"_s)
        .prop(u"quickOptionList"_s, &DateTimeSelectT::quickOptionList)
        .prop(u"onlyShowQuickSelectBar"_s, &DateTimeSelectT::onlyShowQuickSelectBar);
}

void DateTimeSelectT::afterConstruct() {
    // Fills in only a missing list; an empty one counts as chosen and stays. That makes repeated
    // calls harmless, which matters as the constructor, fromJson and clone all end here.
    if (!quickOptionList) quickOptionList = defaultOptions();
}

ComponentRef DateTimeSelectT::fromJson(const Value& json, bool clone) {
    // The general read comes first because it fills dateTimeType, on which the reading of the four
    // dates below depends.
    ComponentRef result = Descriptor::fromJson(json, clone);
    auto& target = static_cast<DateTimeSelectT&>(*result);
    const base::Map& node = descriptor_detail::nodeMap(json);
    target.startData = readDateTimeDoc(node.value(QStringView(u"startData")), target.dateTimeType, false);
    // Only the end of the range is stretched to the last second of its day; the start and both
    // limits keep the time they were read with.
    target.endData = readDateTimeDoc(node.value(QStringView(u"endData")), target.dateTimeType, true);
    target.minRange = readDateTimeDoc(node.value(QStringView(u"minRange")), target.dateTimeType, false);
    target.maxRange = readDateTimeDoc(node.value(QStringView(u"maxRange")), target.dateTimeType, false);
    target.afterConstruct();
    return result;
}

Value DateTimeSelectT::toJson() const {
    // The date codec writes null for these fields, so their texts are put in after the general
    // write.
    Value out = Descriptor::toJson();
    base::Map* map = out.asMap();
    const std::optional<QDateTime>* values[] = {&startData, &endData, &minRange, &maxRange};
    for (int i = 0; i < 4; ++i) {
        const auto& v = *values[i];
        // Without a kind there is no format to write in, so even a set date is then saved as null.
        map->insert(kDateTimeDocKeys[i], v && dateTimeType ? Value(dateTimeDocText(*v, *dateTimeType)) : Value());
    }
    return out;
}

ComponentRef DateTimeSelectT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    ComponentRef copy = Descriptor::clone(parent, key, index, cloneMap);
    // A copy of a component whose list was null gets the default options rather than the null.
    static_cast<DateTimeSelectT&>(*copy).afterConstruct();
    return copy;
}

ExtendedMethodList DateTimeSelectT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    methods.insert(u"setRange"_s, layout_family::scriptMethod<DateTimeSelectT>(this, [](DateTimeSelectT& s,
                                                                                        std::span<const Value> args) {
                       // A missing argument or one that is not a text is looked up as an empty
                       // option name.
                       s.setRange(args.empty() || !args[0].isString() ? QString() : args[0].toString());
                       return Value();
                   }));
    return methods;
}

void DateTimeSelectT::setRange(const QString& option) {
    // The lookup comes before both writes, so an unknown name throws with the old start and end
    // still in place.
    const auto range = DateTimeSelectM::optionRange(option);
    if (!range)
        throw std::out_of_range(
            QStringLiteral("RangeError (index): Invalid value: no quick option %1").arg(option).toStdString());
    // Unlike changed, this path does not itself raise onDateTimeChange.
    setValue(u"startData"_s, KeyCodec<std::optional<QDateTime>>::get(range->first));
    setValue(u"endData"_s, KeyCodec<std::optional<QDateTime>>::get(range->second));
}

// An absent end leaves the stored one as it is instead of clearing it. The event is raised after
// both writes, so its handler finds the new values, and it is raised even when neither end was
// given.
void DateTimeSelectT::changed(std::optional<QDateTime> start, std::optional<QDateTime> end) {
    if (start) setValue(u"startData"_s, KeyCodec<std::optional<QDateTime>>::get(start));
    if (end) setValue(u"endData"_s, KeyCodec<std::optional<QDateTime>>::get(end));
    raiseDetached(this, u"onDateTimeChange"_s);
}

kit::WidgetRef DateTimeSelectT::build() {
    // The options are normalised into a list of the component's own; a list that a script handed over stays as
    // it was.
    if (quickOptionList) quickOptionList = DateTimeSelectM::normalisedOptions(*quickOptionList);
    // The view's callback holds the component weakly: it does not keep it alive, and a change
    // reported after the component is gone does nothing.
    std::weak_ptr<Component> weak = weak_from_this();
    // Settings that are null fall back here to the view's plain values, while dates, limits and
    // the kind are passed on even when empty. Inside the editing app the view is made inert.
    return kit::make<DateTimeSelectM>(
        {.selectRange = selectRange.value_or(true),
         .showQuickSelectBar = showQuickSelectBar.value_or(true),
         .onlyShowQuickSelectBar = onlyShowQuickSelectBar.value_or(false),
         .quickOptionList = quickOptionList.value_or(defaultOptions()),
         .startData = startData,
         .endData = endData,
         .startTips = startTips.value_or(QString()),
         .endTips = endTips.value_or(QString()),
         .minRange = minRange,
         .maxRange = maxRange,
         .dateTimeType = dateTimeType,
         .inert = componentGetApp(this) == app_edit(),
         .onChange = [weak](std::optional<QDateTime> start, std::optional<QDateTime> end) {
             if (auto self = std::static_pointer_cast<DateTimeSelectT>(weak.lock())) self->changed(start, end);
         }});
}
