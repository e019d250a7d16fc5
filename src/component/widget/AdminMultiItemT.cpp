/*
 * Offers documents an option list with single or multiple choice and keeps its result. `build`
 * creates the view from the properties, and the view reports each choice through `onChosen`, which
 * writes the selection and its display text back. The two fields are thus the lasting state, while
 * the view itself is replaced at each build.
 */
#include "component/widget/AdminMultiItemT.h"

#include "component/middleWidget/AdminMultiItem.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

AdminMultiItemT::AdminMultiItemT()
    : Descriptor(u"弹窗项"_s, u"AdminMultiItemT"_s, QString()) {}

KeyTable<AdminMultiItemT> AdminMultiItemT::describe() {
    using S = AdminMultiItemT;
    return KeyTable<S>()
        .alias()
        .prop<SharedDataCodec>(u"listData"_s, &S::listData)
        .prop(u"nameKey"_s, &S::nameKey)
        .prop(u"valueKey"_s, &S::valueKey)
        .prop<SharedDataCodec>(u"value"_s, &S::value)
        .prop(u"showValue"_s, &S::showValue)
        .prop(u"showValueJoin"_s, &S::showValueJoin)
        .prop(u"remarkKey"_s, &S::remarkKey)
        .prop(u"multipleSelected"_s, &S::multipleSelected)
        .prop(u"isForm"_s, &S::isForm)
        .prop(u"isLeft"_s, &S::isLeft)
        .event(u"onTap"_s);
}

// Takes the place of the base class's `clone`: the shared helper copies the descriptor by way of
// JSON, and the arguments are passed on unchanged.
ComponentRef AdminMultiItemT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}

kit::WidgetRef AdminMultiItemT::build() {
    // The callback below must not keep the descriptor alive, so it holds a weak reference and does
    // nothing once the descriptor is gone.
    std::weak_ptr<Component> weak = weak_from_this();
    // A fresh identity each build: the view starts over from the properties.
    return kit::make<AdminMultiItem>({.key = kit::uniqueKey(),
                                      .listData = listData,
                                      .nameKey = nameKey.value_or(QString()),
                                      .valueKey = valueKey.value_or(QString()),
                                      .value = value,
                                      .showValueJoin = showValueJoin.value_or(u","_s),
                                      .remarkKey = remarkKey.value_or(QString()),
                                      .multipleSelected = multipleSelected.value_or(false),
                                      .isForm = isForm.value_or(false),
                                      .isLeft = isLeft.value_or(false),
                                      .onTap = componentGetEventMethod(this, u"onTap"_s),
                                      .onChosen = [weak](const Value& selection, const QString& shown) {
                                          if (auto self = std::static_pointer_cast<AdminMultiItemT>(weak.lock())) {
                                              // This write is what lets a choice survive a
                                              // rebuild: the next view has a new key and takes its
                                              // selection from `value`. No event is started here;
                                              // `onTap` was handed to the view, which therefore
                                              // has to report the choice before running it.
                                              self->value = selection;
                                              // The display text arrives ready-made from the view.
                                              // `build` does not pass it back, so changing
                                              // `showValue` alone does not change what is picked.
                                              self->showValue = shown;
                                          }
                                      }});
}
