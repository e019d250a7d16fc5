#include "engine/PageAdapterT.h"

#include "base/Clock.h"
#include "engine/AppT.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/LayoutRules.h"
#include "engine/PageT.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/Text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

kit::WidgetRef notConfigured() {
    return kit::make<kit::Center>({.child = kit::make<kit::Text>({.data = u"页面未正确配置"_s})});
}

} // namespace

PageAdapterT::PageAdapterT()
    : Descriptor(u"页面适配器"_s, u"PageAdapterT"_s, QString()) {}

KeyTable<PageAdapterT> PageAdapterT::describe() {
    return KeyTable<PageAdapterT>()
        .alias()
        .prop(u"mainPage"_s, &PageAdapterT::mainPage)
        .prop(u"detailPage"_s, &PageAdapterT::detailPage)
        .event(u"onChanged"_s, u"FunType"_s);
}

base::Value PageAdapterT::toJson() const {
    base::Value out = Descriptor::toJson();
    out.asMap()->insert(u"onChanged"_s, QString());
    return out;
}

base::Value PageAdapterT::getValue(const QString& key, Component* trigger) {
    return key == u"onChanged"_s ? base::Value() : Descriptor::getValue(key, trigger);
}

bool PageAdapterT::isWide(double width, double height) {
    const double ratio = width / height;
    return !std::isnan(ratio) && ratio > 0.7 && width > 480;
}

kit::WidgetRef PageAdapterT::layout(double width, double height, bool design) {
    using namespace kit;
    const bool wide = isWide(width, height);
    if (reportedWide_ != wide) {
        reportedWide_ = wide;
        if (!design) {
            auto self = shared_from_this();
            // Raised after the layout that decided it, not inside it.
            base::currentClock().post([self, wide] { raiseDetached(self.get(), u"onChanged"_s, base::Value(wide)); });
        }
    }
    auto pageOf = [this](const std::optional<std::int64_t>& id) -> PageT* {
        return id ? dynamic_cast<PageT*>(componentGetComponent(this, *id)) : nullptr;
    };
    PageT* main = pageOf(mainPage);
    if (!wide) return main ? main->build() : notConfigured();
    WidgetRef mainView = main ? main->builder() : notConfigured();
    PageT* detail = pageOf(detailPage);
    if (!detail) return make<Row>({.children = {make<Expanded>({.child = mainView})}});
    return make<Row>(
        {.crossAxisAlignment = CrossAxisAlignment::stretch,
         .children = {make<ConstrainedBox>({.constraints = BoxConstraints(320, 480, 0, kInfinity), .child = mainView}),
                      make<Expanded>({.child = detail->builder()})}});
}

kit::WidgetRef PageAdapterT::build() {
    using namespace kit;
    if (componentGetAppOrPage(this) == app_edit())
        return layout(DesignStatics::pageWidth(), DesignStatics::pageHeight(), true);
    std::weak_ptr<Component> weak = weak_from_this();
    return make<LayoutBuilder>({.builder = [weak](BuildContext&, const BoxConstraints& c) -> WidgetRef {
        auto self = std::static_pointer_cast<PageAdapterT>(weak.lock());
        if (!self) return make<SizedBox>();
        return self->layout(c.maxWidth, c.maxHeight, false);
    }});
}
