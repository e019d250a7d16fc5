/*
 * Offers documents a page for picking items by category. The property table binds the lists, the
 * key names and the page's flags to the fields, and `build` passes them to the middle widget with
 * fallbacks for unset values. When the page reports a result, `chosen` stores it and then starts
 * the script event. A later build gives the stored selection back to the page.
 */
#include "component/widget/AdminMenuSelectItemT.h"

#include "component/middleWidget/AdminMenuSelectItemM.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

AdminMenuSelectItemT::AdminMenuSelectItemT()
    : Descriptor(u"类目选择"_s, u"AdminMenuSelectItemT"_s, u"extraChildren"_s) {}

KeyTable<AdminMenuSelectItemT> AdminMenuSelectItemT::describe() {
    using S = AdminMenuSelectItemT;
    return KeyTable<S>()
        .alias()
        .prop(u"title"_s, &S::title)
        .prop(u"searchHintText"_s, &S::searchHintText)
        .prop<SharedDataCodec>(u"listData"_s, &S::listData)
        .prop(u"mainKey"_s, &S::mainKey)
        .prop<SharedDataCodec>(u"menuList"_s, &S::menuList)
        .prop(u"menuKey"_s, &S::menuKey)
        .prop<SharedDataCodec>(u"selectedIdList"_s, &S::selectedIdList)
        .prop<SharedDataCodec>(u"selectedMapList"_s, &S::selectedMapList)
        .prop(u"isSelectAll"_s, &S::isSelectAll)
        .prop(u"isGoBack"_s, &S::isGoBack)
        .listSlot(u"extraChildren"_s, &S::extraChildren, key_flag::standard | key_flag::emptyAsNull)
        .event(u"onSelected"_s);
}

// Ids and items describe the same picks, so they are replaced together and neither is left over
// from an earlier choice. Both are stored before the event starts, because the script gets no
// arguments and has to read them from the properties.
void AdminMenuSelectItemT::chosen(const Value& ids, const Value& items) {
    selectedIdList = ids;
    selectedMapList = items;
    if (auto fn = componentGetEventMethod(this, u"onSelected"_s)) invokeDetached(fn, scriptArgs());
}

kit::WidgetRef AdminMenuSelectItemT::build() {
    // Held weakly so that the page's callback does not keep the descriptor alive. A result that
    // arrives after the descriptor is gone is dropped.
    std::weak_ptr<Component> weak = weak_from_this();
    // The fallbacks are not always the defaults of a new descriptor. `searchHintText` starts as
    // "请输入名称", but a property without a value gives the page an empty hint.
    return kit::make<AdminMenuSelectItemM>({.title = title.value_or(QString()),
                                            .searchHintText = searchHintText.value_or(QString()),
                                            .listData = listData,
                                            .mainKey = mainKey.value_or(QString()),
                                            .menuList = menuList,
                                            .menuKey = menuKey.value_or(QString()),
                                            .selectedIdList = selectedIdList,
                                            .selectedMapList = selectedMapList,
                                            .isSelectAll = isSelectAll.value_or(false),
                                            // A document without the flag closes the page, as the palette's page does.
                                            .isGoBack = isGoBack.value_or(true),
                                            .extraViews = layout_family::childViews(extraChildren, this),
                                            .onResult = [weak](const Value& ids, const Value& items) {
                                                if (auto self =
                                                        std::static_pointer_cast<AdminMenuSelectItemT>(weak.lock()))
                                                    self->chosen(ids, items);
                                            }});
}
