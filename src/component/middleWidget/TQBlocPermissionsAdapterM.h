#pragma once
// The permission gate's view: puts the question "wm_permission_request" to the host (once for its life, or at
// each of its builds) and shows the child while the latest answer is yes.
#include "engine/RunTimeLib.h"
#include "kit/widgets/Framework.h"

#include <optional>

class TQBlocPermissionsAdapterM final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        // The kind's index (menu 0, widget 1, api 2); none leaves the question unasked.
        std::optional<int> kind{};
        std::optional<QString> permissionKey{};
        std::optional<QString> value{};
        kit::WidgetRef child{};
        base::Ref<ScriptFunction> onAble{};
        base::Ref<ScriptFunction> onDisable{};
        bool requestOnlyOnce = false;
    };
    explicit TQBlocPermissionsAdapterM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    // The host message of a question.
    static base::Value message(int kind, const std::optional<QString>& key, const std::optional<QString>& value);
};
