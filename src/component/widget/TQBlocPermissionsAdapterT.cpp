/*
 * Shows a child under a permission check, and in the editor shows the child without one. Outside
 * the editor build() gives the adapter the permission keys, the child and the functions for both
 * outcomes.
 */
#include "component/widget/TQBlocPermissionsAdapterT.h"

#include "component/middleWidget/TQBlocPermissionsAdapterM.h"
#include "engine/AppT.h"
#include "engine/EditingEnvironmentType.h"
#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

TQBlocPermissionsAdapterT::TQBlocPermissionsAdapterT()
    : Descriptor(u"塔默权限适配器"_s, u"TQBlocPermissionsAdapterT"_s, u"child"_s) {}

KeyTable<TQBlocPermissionsAdapterT> TQBlocPermissionsAdapterT::describe() {
    using S = TQBlocPermissionsAdapterT;
    return KeyTable<S>()
        .alias()
        .prop(u"permissionType"_s, &S::permissionType)
        .prop(u"permissionsKey"_s, &S::permissionsKey)
        .prop(u"permissionValue"_s, &S::permissionValue)
        .slot(u"child"_s, &S::child)
        .event(u"onPermissionAble"_s)
        .event(u"onPermissionDisable"_s)
        .prop(u"requestOnlyOnce"_s, &S::requestOnlyOnce);
}

Value TQBlocPermissionsAdapterT::toJson() const {
    Value out = Descriptor::toJson();
    base::Map* map = out.asMap();
    // The child is copied out first, because removing the key also drops the map's own value.
    // Removing and inserting, instead of overwriting, moves the key to the end in a map that keeps
    // insertion order.
    const Value childJson = map->value(u"child"_s);
    map->remove(Value(u"child"_s));
    map->insert(Value(u"child"_s), childJson);
    return out;
}

kit::WidgetRef TQBlocPermissionsAdapterT::build() {
    // In the edited app the child stays visible for design work, and neither permission function
    // is looked up.
    if (componentGetApp(this) == app_edit())
        return kit::make<kit::SizedBox>({.child = layout_family::childView(child, this)});
    // The permission type travels as the number of its enum value, so reordering that enum changes
    // what the adapter receives; an unset type stays empty instead of becoming 0.
    return kit::make<TQBlocPermissionsAdapterM>(
        {.kind = permissionType ? std::optional<int>(static_cast<int>(*permissionType)) : std::nullopt,
         .permissionKey = permissionsKey,
         .value = permissionValue,
         .child = child ? child->builder() : nullptr,
         .onAble = componentGetEventMethod(this, u"onPermissionAble"_s),
         .onDisable = componentGetEventMethod(this, u"onPermissionDisable"_s),
         .requestOnlyOnce = requestOnlyOnce.value_or(false)});
}
