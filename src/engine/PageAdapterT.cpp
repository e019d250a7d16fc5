/*
 * Shows one or two pages side by side, depending on the space. build decides where the size comes
 * from, the design page in the editor or the parent's constraints elsewhere, and passes it to
 * layout. That chooses between narrow and wide, announces a change, and wraps each page in an
 * AdaptedPage marker. Before a page is built, standsInside looks for such markers among the
 * ancestors, so pages that show one another end in an error view instead of nesting without end.
 */
#include "engine/PageAdapterT.h"

#include "base/Clock.h"
#include "engine/AppT.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/LayoutRules.h"
#include "engine/PageT.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/ErrorWidget.h"
#include "kit/widgets/Text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

kit::WidgetRef notConfigured() {
    return kit::make<kit::Center>({.child = kit::make<kit::Text>({.data = u"页面未正确配置"_s})});
}

// The view of a page that an adapter shows, marked with that page and the page the adapter is in, so that an
// adapter further down knows which pages it already stands inside.
struct AdaptedPageProps {
    kit::KeyRef key{};
    // Both pointers serve only as identities for standsInside to compare. The marker does not own
    // the pages and draws nothing of its own.
    const PageT* page = nullptr;
    const PageT* host = nullptr;
    kit::WidgetRef child{};
};
class AdaptedPage final : public kit::PropsWidget<kit::StatelessWidget, AdaptedPageProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext&) const override { return props.child; }
};

// A page shown inside itself would show itself again without end: the document is wrong, and says so in red.
kit::WidgetRef showsItself(const PageT& page) {
    const kit::KitErrorDetails details{u"页面适配器不能显示它所在的页面："_s +
                                           (page.componentId ? QString::number(*page.componentId) : u"null"_s),
                                       u"building PageAdapterT"_s};
    kit::KitErrors::report(details);
    return kit::ErrorWidget::build(details);
}

} // namespace

// Checks the adapter's own page first, then climbs the tree. If page 1 holds an adapter showing
// page 2, and page 2 holds one showing page 1, the inner adapter meets a marker with page 2 and
// host 1, and the host gives the match.
bool PageAdapterT::standsInside(const PageT* page, kit::BuildContext* context) {
    if (!page) return false;
    if (componentGetPage(this) == page) return true;
    bool inside = false;
    if (context)
        context->visitAncestorElements([page, &inside](kit::Element& e) {
            const auto* shown = dynamic_cast<const AdaptedPage*>(&e.widget());
            // Each ancestor overwrites the flag, so the climb must stop at the first match, or the
            // next ancestor would clear it.
            inside = shown && (shown->props.page == page || shown->props.host == page);
            return !inside;
        });
    return inside;
}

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

// An area of 800 by 1000 has the ratio 0.8 and is wide; 600 by 1000 gives 0.6 and is not. A width
// of exactly 480 is still narrow. An unbounded height makes the ratio 0, hence narrow, and 0 by 0
// gives NaN, which is refused explicitly.
bool PageAdapterT::isWide(double width, double height) {
    const double ratio = width / height;
    return !std::isnan(ratio) && ratio > 0.7 && width > 480;
}

kit::WidgetRef PageAdapterT::layout(double width, double height, bool design, kit::BuildContext& context) {
    using namespace kit;
    const bool wide = isWide(width, height);
    // The stored value starts empty, so the first layout is reported too. It is set before the
    // event is posted, so another layout with the same outcome posts nothing more.
    if (reportedWide_ != wide) {
        reportedWide_ = wide;
        if (!design) {
            // A strong reference, so the adapter still exists when the posted call runs.
            auto self = shared_from_this();
            // Raised after the layout that decided it, not inside it.
            base::currentClock().post([self, wide] { raiseDetached(self.get(), u"onChanged"_s, base::Value(wide)); });
        }
    }
    // An unset id, an unknown one and a component that is not a page all give null here.
    auto pageOf = [this](const std::optional<std::int64_t>& id) -> PageT* {
        return id ? dynamic_cast<PageT*>(componentGetComponent(this, *id)) : nullptr;
    };
    const PageT* host = componentGetPage(this);
    // A page's view, or the red tip when the page holds this adapter already.
    auto shown = [this, host, &context](PageT* page, bool own) -> WidgetRef {
        if (standsInside(page, &context)) return showsItself(*page);
        return make<AdaptedPage>({.page = page, .host = host, .child = own ? page->build() : page->builder()});
    };
    PageT* main = pageOf(mainPage);
    if (!wide) return main ? shown(main, true) : notConfigured();
    WidgetRef mainView = main ? shown(main, false) : notConfigured();
    PageT* detail = pageOf(detailPage);
    // Without a detail page the main page takes the whole width rather than leaving an empty pane.
    if (!detail) return make<Row>({.children = {make<Expanded>({.child = mainView})}});
    // The main page gets 320 to 480 and the detail page the rest: of 800, that leaves 320 to 480
    // for the detail.
    return make<Row>(
        {.crossAxisAlignment = CrossAxisAlignment::stretch,
         .children = {make<ConstrainedBox>({.constraints = BoxConstraints(320, 480, 0, kInfinity), .child = mainView}),
                      make<Expanded>({.child = shown(detail, false)})}});
}

kit::WidgetRef PageAdapterT::build() {
    using namespace kit;
    // The builders hold the adapter weakly, so widgets that outlast it do not keep it alive and
    // show an empty box instead.
    std::weak_ptr<Component> weak = weak_from_this();
    if (componentGetAppOrPage(this) == app_edit())
        return make<Builder>({.builder = [weak](BuildContext& context) -> WidgetRef {
            auto self = std::static_pointer_cast<PageAdapterT>(weak.lock());
            if (!self) return make<SizedBox>();
            return self->layout(DesignStatics::pageWidth(), DesignStatics::pageHeight(), true, context);
        }});
    return make<LayoutBuilder>({.builder = [weak](BuildContext& context, const BoxConstraints& c) -> WidgetRef {
        auto self = std::static_pointer_cast<PageAdapterT>(weak.lock());
        if (!self) return make<SizedBox>();
        return self->layout(c.maxWidth, c.maxHeight, false, context);
    }});
}
