#pragma once
// The goods search box's view. Its state owns the text controller, started from the descriptor's text; the typed
// text leaves the box only in the "search" messages to the enclosing data holder.
#include "engine/RunTimeLib.h"
#include "kit/widgets/Framework.h"

class TQSearcherBoxEx final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString text{};
        QString hintText{};
        base::Ref<ScriptFunction> onCamera{};
        bool readOnly = false;
        // Bound, it takes over the clear and camera icons as well.
        base::Ref<ScriptFunction> onTap{};
    };
    explicit TQSearcherBoxEx(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    // The keys of the field and of the icons, for finding them in a view.
    static kit::KeyRef fieldKey();
    static kit::KeyRef clearKey();
    static kit::KeyRef cameraKey();
};
