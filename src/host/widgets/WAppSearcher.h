#pragma once
// The application searcher page: the user's own functions that match the typed name, and for a merchant the
// platform's suggestions and grouped results (applications, documents, solutions) by search type.
#include "kit/widgets/Framework.h"

#include <memory>

class WAppSearcherModel;

class WAppSearcher : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        // The passes behind the page; a new one when unset.
        std::shared_ptr<WAppSearcherModel> model{};
    };
    WAppSearcher()
        : WAppSearcher(Props{}) {}
    explicit WAppSearcher(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<kit::State> createState() const override;

    // Pushes a new searcher page on the application's top-level navigator; nothing without a navigator.
    static void open(kit::BuildContext& context);
};

// A light grey band with a section title.
class WStickyHeader : public kit::StatelessWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString title{};
    };
    explicit WStickyHeader(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
