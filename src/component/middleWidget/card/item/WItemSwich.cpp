/*
 * Puts a switch with the given position into the general row as its value, keeping no position of
 * its own.
 */
#include "component/middleWidget/card/item/WItemSwich.h"

#include "kit/material/Toggles.h"

kit::WidgetRef WItemSwich::build(kit::BuildContext&) const {
    using namespace kit;
    std::function<void(bool)> flipped;
    // Wrapped only when there is a handler: a lambda around an empty function would itself count
    // as a handler and throw when called.
    if (props.onChanged) flipped = [onChanged = props.onChanged](bool position) { onChanged(position); };
    return make<WItemKeyValue>({.title = props.title,
                                .remark = props.remark,
                                .titleShowType = props.titleShowType,
                                .leading = props.leading,
                                .childValue = make<Switch>({.value = props.value, .onChanged = std::move(flipped)}),
                                .action = props.action,
                                .row = props.row});
}
