/*
 * Declares the tree widget and its settings, which stay constant for each widget; the changing
 * tree lives in the state it creates.
 */
#pragma once
// The indented, expandable and checkable tree of records; reports taps through its two callbacks.
#include "base/Value.h"
#include "engine/RunTimeLib.h"
#include "kit/painting/Geometry.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/widgets/Framework.h"

class TreeViewM final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Value listData{};
        std::optional<QString> showKey{};
        base::Ref<ScriptFunction> onSelectChanged{};
        base::Ref<ScriptFunction> onCheckChanged{};
        QString idChild = QStringLiteral("id");
        QString idParent = QStringLiteral("parent_id");
        // Option bits from the tree model; the default of 1 sets only `startExpanded`.
        std::int64_t flags = 1;
        double itemHeight = 40;
        std::optional<kit::Color> crItemSelected{};
        std::optional<kit::Color> crItemNormal{};
        kit::Color crCheckbox{0xFF2196F3};
        base::Value argCheckedIds{};
        // Records whose parent value equals this one become the top level.
        base::Value rootValue{std::int64_t(0)};
        kit::ScrollPhysicsRef physics{};
        kit::WidgetRef extraWidget{};
    };
    // The base is initialised before `props`, so the key is read before `p` is moved from.
    explicit TreeViewM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
