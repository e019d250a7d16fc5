/*
 * Builds a block's outer box; the infinite width makes it fill its parent.
 */
#include "component/middleWidget/NoteM/BlockContainer.h"

#include "kit/widgets/Basic.h"

kit::WidgetRef BlockContainer::build(kit::BuildContext&) const {
    return kit::make<kit::Container>(
        {.width = kit::kInfinity, .margin = kit::EdgeInsets::symmetric(0, 4), .child = props.child});
}
