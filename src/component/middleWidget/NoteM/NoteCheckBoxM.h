#pragma once
// A to-do item: a check box before the column of its content blocks.
#include "kit/widgets/Framework.h"

class Component;

class NoteCheckBoxM final : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        kit::WidgetList children{};
        std::weak_ptr<Component> block{};
        bool check = false;
    };
    explicit NoteCheckBoxM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
