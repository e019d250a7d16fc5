#pragma once
// The text-style toolbar of the note editor. The rich-text controllers find its state through one global key and
// ask it to refresh when the caret or the spans change.
#include "kit/widgets/Framework.h"

class ToolBarState;

class ToolBar final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::WidgetRef child{};
    };
    explicit ToolBar(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    static const std::shared_ptr<const kit::GlobalKey<ToolBarState>>& textStyleToolBar();
    // Asks the toolbar under the global key, when one is shown, to refresh.
    static void refreshTextStyleToolBar();
};

class ToolBarState final : public kit::StateOf<ToolBar> {
public:
    void refresh();
    kit::WidgetRef build(kit::BuildContext& context) override;
};
