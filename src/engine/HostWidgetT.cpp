/*
 * Shows a view supplied by host code as a component's single child, in at most one place at once.
 * setValue unwraps the WidgetHandle into child and asks for an update; build then wraps the
 * component in a HostViewPlace, whose state claims holder while building and gives it up in
 * dispose. The places of one component share that holder field, so claim and release have to stay
 * paired.
 */
#include "engine/HostWidgetT.h"

#include "engine/AppT.h"
#include "engine/EditingEnvironmentType.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kChild = u"child"_s;
const QString kWidgetType = u"Widget"_s;

// One place of the component's view: it claims the supplied view when no other place holds it.
struct HostViewPlaceProps {
    kit::KeyRef key{};
    // Weak, so a place left in the tree does not keep the component alive; build falls back to an
    // empty box once it is gone.
    std::weak_ptr<HostWidgetT> component{};
};
class HostViewPlace : public kit::PropsWidget<kit::StatefulWidget, HostViewPlaceProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

class HostViewPlaceState : public kit::StateOf<HostViewPlace> {
public:
    void dispose() override {
        auto c = widget().props.component.lock();
        // A place that did not get the view must leave the holder's claim alone.
        if (c && c->holder == this) {
            c->holder = nullptr;
            // Another place may take the view now.
            c->update();
        }
    }
    kit::WidgetRef build(kit::BuildContext&) override {
        auto c = widget().props.component.lock();
        if (!c || !c->child) return kit::make<kit::SizedBox>({.width = 0, .height = 0});
        // The first place to build after the holder is cleared wins; the pointer serves only for
        // comparison.
        if (!c->holder) c->holder = this;
        return c->holder == this ? c->child : kit::make<kit::SizedBox>({.width = 0, .height = 0});
    }
};

std::unique_ptr<kit::State> HostViewPlace::createState() const {
    return std::make_unique<HostViewPlaceState>();
}

} // namespace

base::Value WidgetHandle::wrap(kit::WidgetRef widget) {
    return widget ? base::Value(base::Ref<base::HostObject>(new WidgetHandle(std::move(widget)))) : base::Value();
}

HostWidgetT::HostWidgetT()
    : Descriptor(u"宿主视图"_s, u"HostWidgetT"_s, kChild) {}

KeyTable<HostWidgetT> HostWidgetT::describe() {
    return KeyTable<HostWidgetT>().alias();
}

QString HostWidgetT::getValueType(const QString& key) const {
    return key == kChild ? kWidgetType : QString();
}

KeyValueTypes HostWidgetT::getKeyValueType(ComponentKeyType which) const {
    if (which == ComponentKeyType::function) return {};
    return {{kChild, kWidgetType}};
}

void HostWidgetT::setValue(const QString& key, const base::Value& value, Component*) {
    if (key == kChild) {
        const auto* handle = value.asObject<WidgetHandle>();
        // Null clears the child, while a non-null value without a handle throws here, before the
        // old view is replaced.
        if (!value.isNull() && !handle) throwValueTypeError(value, kWidgetType);
        child = handle ? handle->widget : nullptr;
    }
    update();
}

ComponentRef HostWidgetT::clone(Component*, const QString&, int, CloneMap&) {
    return shared_from_this();
}

kit::WidgetRef HostWidgetT::build() {
    if (componentGetAppOrPage(this) == app_edit()) return kit::make<kit::Text>({.data = componentName});
    return kit::make<HostViewPlace>({.component = std::static_pointer_cast<HostWidgetT>(shared_from_this())});
}
