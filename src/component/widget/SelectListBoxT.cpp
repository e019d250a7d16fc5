/*
 * Turns the keys of a drop-down into a SelectListBox and takes the user's pick back into the
 * component. build() hands the current data and position to the widget, whose callback leads to
 * picked(); that stores the new position under the index key and then raises onItemChange. Scripts
 * reach the same lookup, itemGetIndex(), through the extended method list, so a script and a pick
 * agree on an entry's position.
 */
#include "component/widget/SelectListBoxT.h"

#include "component/middleWidget/SelectListBoxM.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

SelectListBoxT::SelectListBoxT()
    : Descriptor(u"下拉框"_s, u"SelectListBoxT"_s, QString()) {}

KeyTable<SelectListBoxT> SelectListBoxT::describe() {
    return KeyTable<SelectListBoxT>()
        .prop<SharedDataCodec>(u"listData"_s, &SelectListBoxT::listData)
        .prop(u"titleKey"_s, &SelectListBoxT::titleKey)
        .prop<CastInt>(u"index"_s, &SelectListBoxT::index)
        .prop(u"item"_s, &SelectListBoxT::item, {.flags = key_flag::readOnly})
        .prop<CastInt>(u"elevation"_s, &SelectListBoxT::elevation)
        .prop<CastDouble>(u"iconSize"_s, &SelectListBoxT::iconSize)
        .prop(u"isExpanded"_s, &SelectListBoxT::isExpanded)
        .prop(u"textColor"_s, &SelectListBoxT::textColor)
        .prop(u"onItemChange"_s, &SelectListBoxT::onItemChange)
        .alias();
}

KeyValueTypes SelectListBoxT::getKeyValueType(ComponentKeyType which) const {
    // onItemChange is registered with prop() instead of event(), so it is named here by hand. The
    // string must stay equal to the one in describe() and in picked().
    if (which == ComponentKeyType::function) return form_family::funTypeEvents({u"onItemChange"_s});
    return Descriptor::getKeyValueType(which);
}

ExtendedMethodList SelectListBoxT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    methods.insert(u"itemGetIndex"_s, layout_family::scriptMethod<SelectListBoxT>(
                                          this, [](SelectListBoxT& s, std::span<const Value> args) {
                                              // A call without arguments looks up a null Value
                                              // instead of reading from an empty span; arguments
                                              // after the first are ignored.
                                              return s.itemGetIndex(args.empty() ? Value() : args[0]);
                                          }));
    return methods;
}

Value SelectListBoxT::itemGetIndex(const Value& entry) const {
    if (listData.isNull()) return {};
    const base::List* list = listData.asList();
    // The loop below dereferences the list pointer, so data of another type must not get past this
    // line.
    if (!list) throwValueTypeError(listData, u"List<dynamic>"_s);
    // The first match wins: in the list a, b, b a lookup of b returns 1, so a pick of the second b
    // is also stored as 1.
    for (std::int64_t i = 0; i < list->size(); ++i)
        if ((*list)[i] == entry) return Value(i);
    return Value(std::int64_t(-1));
}

// The isList() test comes before the lookup, so data of another type clears the index here instead
// of raising the type error of itemGetIndex().
void SelectListBoxT::picked(const Value& entry) {
    // The placeholder of an empty list is no entry: -1 for an empty list, null without data.
    setValue(u"index"_s, listData.isList() ? itemGetIndex(entry) : Value());
    raiseDetached(this, u"onItemChange"_s);
}

kit::WidgetRef SelectListBoxT::build() {
    // The callback lives in the widget and may outlast the component. A weak pointer avoids
    // keeping the component alive, and lock() holds it for the length of one call.
    std::weak_ptr<Component> weak = weak_from_this();
    return kit::make<SelectListBox>({.listData = listData,
                                     .titleKey = titleKey,
                                     .index = index,
                                     .elevation = static_cast<int>(elevation.value_or(8)),
                                     .iconSize = iconSize.value_or(24.0),
                                     .isExpanded = isExpanded.value_or(false),
                                     .textColor = textColor,
                                     .onChanged = [weak](const Value& entry) {
                                         if (auto self = std::static_pointer_cast<SelectListBoxT>(weak.lock()))
                                             self->picked(entry);
                                     }});
}
