#pragma once
// The bottom selection sheet's content: a header with the title, the close icon (and "完成" for multiple
// choice), then one 48-high row per entry with a check mark on the selected ones. Its state keeps the selection
// while the sheet is open.
#include "base/Value.h"
#include "kit/widgets/Framework.h"

#include <functional>

class AdminBottomSelectM final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Value listData{};
        QString title{};
        std::optional<QString> showKey{};
        // Empty or none: entries are compared whole.
        std::optional<QString> idKey{};
        base::Value selectedId{};
        bool isMulti = false;
        // The selection and the chosen entries.
        std::function<void(const base::Value&, const base::Value&)> onResult{};
    };
    explicit AdminBottomSelectM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
