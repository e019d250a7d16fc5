#pragma once
// The option list's view: one row per option with its check mark. Built with a new key every time, so each
// rebuild starts from the descriptor's selection.
#include "base/Value.h"
#include "engine/RunTimeLib.h"
#include "kit/widgets/Framework.h"

#include <functional>

class AdminMultiItem final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Value listData{};
        QString nameKey{};
        QString valueKey{};
        base::Value value{};
        QString showValueJoin = QStringLiteral(",");
        QString remarkKey{};
        bool multipleSelected = false;
        bool isForm = false;
        bool isLeft = false;
        base::Ref<ScriptFunction> onTap{};
        // Writes the selection and its text back to the descriptor, without a rebuild.
        std::function<void(const base::Value&, const QString&)> onChosen{};
    };
    explicit AdminMultiItem(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
