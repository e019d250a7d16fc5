/*
 * Shows a check box in front of a block's content and writes a click back to the block. The new
 * value goes into the block first, then the block and its children are updated, so they are
 * rebuilt from the stored state.
 */
#include "component/middleWidget/NoteM/NoteCheckBoxM.h"

#include "component/middleWidget/NoteM/ListM.h"
#include "component/widget/NoteT/NoteCheckBoxT.h"
#include "kit/material/Toggles.h"
#include "kit/widgets/Basic.h"

kit::WidgetRef NoteCheckBoxM::build(kit::BuildContext&) const {
    std::weak_ptr<Component> weak = props.block;
    auto box = kit::make<kit::Container>(
        {.width = 20,
         .height = 20,
         .margin = kit::EdgeInsets::only(0, 0, 2),
         .alignment = kit::Alignment::center(),
         .child = kit::make<kit::Checkbox>({.value = props.check,
                                            .activeColor = kit::Color(0xFF000000),
                                            .onChanged = [weak](std::optional<bool> value) {
                                                // A block that is gone locks to null, and the cast
                                                // of null is null too, so one test covers both
                                                // cases.
                                                auto c = weak.lock();
                                                auto* block = dynamic_cast<NoteCheckBoxTBlock*>(c.get());
                                                if (!block) return;
                                                // A check box value may be unset; that is stored as
                                                // unchecked.
                                                block->check = value.value_or(false);
                                                block->update();
                                                if (!block->children) return;
                                                // Iterates over a copy, so a change to the block's
                                                // list during an update cannot invalidate the loop.
                                                const ComponentList children = *block->children;
                                                for (const auto& child : children)
                                                    child->update();
                                            }})});
    return kit::make<kit::Row>(
        {.crossAxisAlignment = kit::CrossAxisAlignment::center, .children = {box, noteContentColumn(props.children)}});
}
