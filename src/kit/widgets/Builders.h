/*
 * Widgets that leave the making of their child to a callback, which runs again when its input
 * changes. For the value variant the state keeps one registration on its notifier: it subscribes
 * on init, moves over when an update brings a different notifier, and unsubscribes on dispose. A
 * notification only marks the state dirty, and the value is read when build runs, so the callback
 * sees the current one.
 */
#pragma once

// Widgets that build their child from something else: constraints, a notifier, a listenable.

#include "kit/foundation/Listenable.h"
#include "kit/widgets/Basic.h"

namespace kit {

using LayoutWidgetBuilder = std::function<WidgetRef(BuildContext&, const BoxConstraints&)>;

// Builds its child during layout, from the constraints it is given.
struct LayoutBuilderProps {
    KeyRef key{};
    LayoutWidgetBuilder builder{};
};
class LayoutBuilder : public PropsWidget<RenderObjectWidget, LayoutBuilderProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<Element> createElement() const override;

protected:
    std::unique_ptr<RenderObject> makeRenderObject() const override;
};

// Rebuilds whenever the listenable notifies; `child` is passed through unbuilt.
struct ListenableBuilderProps {
    KeyRef key{};
    std::shared_ptr<Listenable> listenable{};
    std::function<WidgetRef(BuildContext&, const WidgetRef& child)> builder{};
    WidgetRef child{};
};
class ListenableBuilder : public PropsWidget<StatefulWidget, ListenableBuilderProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

template <class T> class ValueListenableBuilder : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        std::shared_ptr<ValueNotifier<T>> valueListenable{};
        std::function<WidgetRef(BuildContext&, const T&, const WidgetRef& child)> builder{};
        WidgetRef child{};
    };
    explicit ValueListenableBuilder(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<State> createState() const override { return std::make_unique<ValueState>(); }

private:
    class ValueState : public StateOf<ValueListenableBuilder<T>> {
    public:
        void initState() override { listen(); }
        void didUpdateWidget(const StatefulWidget& old) override {
            // Notifiers are compared by identity. An update that brings the same one keeps its
            // registration, and the new builder and child are used by the next build anyway.
            if (static_cast<const ValueListenableBuilder<T>&>(old).props.valueListenable ==
                this->widget().props.valueListenable)
                return;
            // id_ was issued by the old notifier, so it has to be given back there before listen()
            // overwrites it with an id from the new one.
            unlisten(static_cast<const ValueListenableBuilder<T>&>(old).props.valueListenable);
            listen();
        }
        void dispose() override { unlisten(this->widget().props.valueListenable); }
        WidgetRef build(BuildContext& context) override {
            const auto& p = this->widget().props;
            return p.builder(context, p.valueListenable->value(), p.child);
        }

    private:
        void listen() {
            if (auto& l = this->widget().props.valueListenable) id_ = l->addListener([this] { this->setState(); });
        }
        // Takes the notifier as an argument because during an update the widget already holds the
        // new one. Resetting id_ to 0, which stands for no registration, makes a second call do
        // nothing.
        void unlisten(const std::shared_ptr<ValueNotifier<T>>& l) {
            if (l && id_) l->removeListener(id_);
            id_ = 0;
        }
        int id_ = 0;
    };
};

} // namespace kit
