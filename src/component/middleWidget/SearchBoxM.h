#pragma once
// The search box's view. Its state owns the text controller, the focus node and the throttling queue of `onChange`;
// the queue stops with the view, so no report reaches a page that has gone.
#include "engine/RunTimeLib.h"
#include "kit/widgets/Framework.h"

#include <functional>

class SearchBoxM final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        // The text when the view is first shown.
        std::optional<QString> data{};
        std::optional<QString> hintText{};
        bool readOnly = false;
        base::Ref<ScriptFunction> onSearch{};
        base::Ref<ScriptFunction> onChange{};
        bool showDentifyIcon = true;
        // The component's text now, and its writer (the view writes without a rebuild).
        std::function<std::optional<QString>()> currentData{};
        std::function<void(const QString&)> writeData{};
    };
    explicit SearchBoxM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
