#pragma once
// A collapsible view of a map or list value: a header line that opens and closes, and the value's JSON text below
// it when open.
#include "base/Value.h"
#include "kit/widgets/Framework.h"

class MapListTreeList : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Value data{};
        bool expandedByDefault = true;
        QString rootKey{};
    };
    explicit MapListTreeList(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<kit::State> createState() const override;

    // The header line: the root key, then "{n}" for a map or "[n]" for a list of n entries.
    static QString summary(const base::Value& data, const QString& rootKey);
    // The JSON text shown when open; values that JSON cannot hold appear in their text form.
    static QString bodyText(const base::Value& data);
};
