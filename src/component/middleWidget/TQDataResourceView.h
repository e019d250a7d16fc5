#pragma once
// The data holder of a goods page: it carries the category list and one message channel among the views inside
// it (the category menu, the search box). Messages stay among those views; the holder keeps none of them.
#include "base/Value.h"
#include "kit/foundation/Stream.h"
#include "kit/widgets/Framework.h"

#include <functional>

enum class DataResourceEvent { onMenuChangeFromClient, onMenuSelect, onSearcherOpen, onSearcherClose };

// "DataResourceEvent." and the kind's name.
QString dataResourceEventText(DataResourceEvent kind);

struct DataResourceEventData {
    DataResourceEvent kind;
    base::Value value{};
};

class TQDataResourceViewState;

class TQDataResourceView final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        // The category list; none is shown as no categories.
        base::Value data{};
        kit::WidgetRef child{};
    };
    explicit TQDataResourceView(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    // The nearest enclosing holder's state; without one it throws the holder's error. Finding it makes the
    // caller depend on nothing: a caller sees a new list when it is rebuilt itself.
    static TQDataResourceViewState& of(const kit::BuildContext& context);
    static const QString& missingHolderError();
};

class TQDataResourceViewState final : public kit::StateOf<TQDataResourceView> {
public:
    void initState() override;
    void dispose() override;
    kit::WidgetRef build(kit::BuildContext& context) override;

    const base::Value& data() const { return widget().props.data; }
    // Subscribes to the messages sent from now on; the subscriber owns the subscription.
    kit::StreamSubscription addListenner(std::function<void(const DataResourceEventData&)> onData);
    // Delivered in a later turn, after everything the sender does in this one.
    void sendMessage(DataResourceEventData message);

private:
    std::shared_ptr<kit::Broadcast<DataResourceEventData>> streamController_;
};
