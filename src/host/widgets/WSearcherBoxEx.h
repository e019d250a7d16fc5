#pragma once
// The search field in a pill-shaped box: a search icon, the field and a clear button that shows while there is
// text.
#include "kit/widgets/Framework.h"

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class TextEditingController;
}

class WSearcherBoxEx : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString hintText{};
        std::function<void(const QString&)> onSubmitted{};
        // A user's edit (typing or the clear button) that leaves text.
        std::function<void(const QString&)> onChanged{};
        // A user's edit that leaves the field empty.
        std::function<void()> onCleared{};
        // The caller's, which it keeps owning; one of the box's own when unset.
        std::shared_ptr<kit::TextEditingController> controller{};
        bool autofocus = false;
        // Only shows the hint: no focus, no input, no caret (a strip that opens a searcher elsewhere).
        bool inert = false;
    };
    explicit WSearcherBoxEx(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<kit::State> createState() const override;

    // The keys of the field and of the clear button, for finding them in a view.
    static kit::KeyRef fieldKey();
    static kit::KeyRef clearKey();
};
