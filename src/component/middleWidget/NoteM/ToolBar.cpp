/*
 * Shows the toolbar's child, or an empty box without one, and lets other code rebuild it through
 * one shared key, which the ToolBar must have been given.
 */
#include "component/middleWidget/NoteM/ToolBar.h"

#include "kit/widgets/Basic.h"

std::unique_ptr<kit::State> ToolBar::createState() const {
    return std::make_unique<ToolBarState>();
}

const std::shared_ptr<const kit::GlobalKey<ToolBarState>>& ToolBar::textStyleToolBar() {
    static const auto key = kit::GlobalKey<ToolBarState>::create();
    return key;
}

void ToolBar::refreshTextStyleToolBar() {
    if (auto* state = textStyleToolBar()->currentState()) state->refresh();
}

void ToolBarState::refresh() {
    // A state that is no longer mounted has nothing to rebuild.
    if (mounted()) setState();
}

kit::WidgetRef ToolBarState::build(kit::BuildContext&) {
    return widget().props.child ? widget().props.child : kit::make<kit::SizedBox>();
}
