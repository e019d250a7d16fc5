/*
 * Feeds a TreeViewM from a flat record list and its display settings. build() repairs values the
 * tree can't work with, mostly by borrowing them from a freshly constructed component, so the
 * header's initial values double as fallbacks. Selection and tick results leave through the two
 * event methods, looked up by the names that describe() registers.
 */
#include "component/widget/TreeViewT.h"

#include "component/enum/ScrollPhysics.h"
#include "component/middleWidget/TreeViewM.h"
#include "engine/ComponentEvents.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

// The tree starts with scrolling of its own switched off. This is set here and not in the header,
// unlike the other initial values.
TreeViewT::TreeViewT()
    : Descriptor(u"树形选择"_s, u"TreeViewT"_s, u"extraWidget"_s)
    , physics(kit::ScrollPhysics::make(kit::ScrollPhysicsKind::never)) {}

KeyTable<TreeViewT> TreeViewT::describe() {
    return KeyTable<TreeViewT>()
        .alias()
        .prop<SharedDataCodec>(u"listData"_s, &TreeViewT::listData)
        .prop(u"showKey"_s, &TreeViewT::showKey)
        .event(u"onSelectChanged"_s)
        .event(u"onCheckChanged"_s)
        .prop(u"idChild"_s, &TreeViewT::idChild)
        .prop(u"idParent"_s, &TreeViewT::idParent)
        .prop<CastInt>(u"flags"_s, &TreeViewT::flags)
        .prop<CastDouble>(u"itemHeight"_s, &TreeViewT::itemHeight)
        .prop(u"crItemSelected"_s, &TreeViewT::crItemSelected)
        .prop(u"crItemNormal"_s, &TreeViewT::crItemNormal)
        .prop(u"crCheckbox"_s, &TreeViewT::crCheckbox)
        .prop<SharedDataCodec>(u"argCheckedIds"_s, &TreeViewT::argCheckedIds)
        .prop<CastInt>(u"rootValue"_s, &TreeViewT::rootValue)
        .prop(u"physics"_s, &TreeViewT::physics)
        .slot(u"extraWidget"_s, &TreeViewT::extraWidget);
}

// Each fallback taken from the fresh component is dereferenced unchecked, so itemHeight, idChild,
// idParent, flags and crCheckbox must keep a non-null initial value in the header.
kit::WidgetRef TreeViewT::build() {
    // A document without one of the settings the tree needs shows it as the palette sets it up.
    const TreeViewT defaults;
    // Covers only a null height; the check below also rejects zero and negatives. Null, 0 and -5
    // all end as 40, while 25 stays 25.
    const double height = itemHeight.value_or(*defaults.itemHeight);
    // A listData or argCheckedIds that is not a list is replaced by an empty one, so the tree is
    // handed lists in both places. Null physics is passed as a null reference and does not return
    // to the constructor's non-scrolling setting.
    return kit::make<TreeViewM>({.listData = listData.isList() ? listData : Value::list({}),
                                 .showKey = showKey,
                                 .onSelectChanged = componentGetEventMethod(this, u"onSelectChanged"_s),
                                 .onCheckChanged = componentGetEventMethod(this, u"onCheckChanged"_s),
                                 .idChild = idChild.value_or(*defaults.idChild),
                                 .idParent = idParent.value_or(*defaults.idParent),
                                 .flags = flags.value_or(*defaults.flags),
                                 .itemHeight = height > 0 ? height : *defaults.itemHeight,
                                 .crItemSelected = crItemSelected,
                                 .crItemNormal = crItemNormal,
                                 .crCheckbox = crCheckbox.value_or(*defaults.crCheckbox),
                                 .argCheckedIds = argCheckedIds.isList() ? argCheckedIds : Value::list({}),
                                 .rootValue = Value(rootValue.value_or(0)),
                                 .physics = physics.value_or(nullptr),
                                 .extraWidget = layout_family::childView(extraWidget, this)});
}
