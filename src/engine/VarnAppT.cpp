/*
 * Places a linked application inside a page. A build collects the component's properties into
 * loader options, hands them with the link to varnAppBuild and keeps the resulting view for later
 * builds. Scripts can trigger that same build early through loadNow, and the page's own build then
 * finds the view ready.
 */
#include "engine/VarnAppT.h"

#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/ConfigData.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnAppBuild.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Holds the component weakly, so a script that keeps this function does not keep the component
// alive; a call after the component is gone does nothing and returns null.
class LoadNowFunction final : public base::Function {
public:
    explicit LoadNowFunction(std::weak_ptr<VarnAppT> component)
        : component_(std::move(component)) {}
    base::Value call(std::span<const base::Value>, const base::Map*) override {
        if (auto c = component_.lock()) c->loadNow();
        return {};
    }

private:
    std::weak_ptr<VarnAppT> component_;
};

} // namespace

base::Value DynamicValueCodec::read(const base::Value& v) {
    return v.isNull() ? v : ConfigDataDynamic::toJson(v);
}

VarnAppT::VarnAppT()
    : Descriptor(u"瓦恩应用"_s, u"VarnAppT"_s, QString()) {}

KeyTable<VarnAppT> VarnAppT::describe() {
    return KeyTable<VarnAppT>()
        .alias()
        .prop(u"appLink"_s, &VarnAppT::appLink)
        .prop(u"initialRoute"_s, &VarnAppT::initialRoute)
        .prop<DynamicValueCodec>(u"arguments"_s, &VarnAppT::arguments)
        .prop(u"reLoad"_s, &VarnAppT::reLoad)
        .prop(u"loadFailAllowBack"_s, &VarnAppT::loadFailAllowBack)
        .event(u"onLoadFinish"_s);
}

kit::WidgetRef VarnAppT::build() {
    using namespace kit;
    // In the editor only a one-line label with the link appears, and the linked application is not
    // loaded.
    if (componentGetAppOrPage(this) == app_edit())
        return make<Center>({.child = make<Text>({.data = u"[瓦恩应用]"_s + appLink.value_or(QString()),
                                                  .overflow = TextOverflow::ellipsis,
                                                  .maxLines = 1})});
    // Only the link decides whether the view is made anew. Changed arguments, route or reload
    // options take effect with the next change of link.
    if (!view_ || viewLink_ != appLink) {
        VarnAppBuildOptions options;
        if (!arguments.isNull()) options.arguments = arguments;
        options.initialRoute = initialRoute;
        options.reLoad = reLoad;
        if (AppT* app = componentGetApp(this)) {
            options.embeddingChain = app->embeddingChain;
            // An application run without a link's view (a test's, a tool's) is the outermost one.
            if (options.embeddingChain.empty() && app->appId) options.embeddingChain.push_back(*app->appId);
        }
        // A document without these keys still builds: the invalid-link view, the reload button.
        options.loadFailAllowBack = loadFailAllowBack.value_or(false);
        // The handler is looked up once, when the view is made, and the callback keeps its own
        // copy. The script receives the application as a weak value.
        if (auto fn = componentGetEventMethod(this, u"onLoadFinish"_s))
            options.onLoadFinish = [fn](const std::shared_ptr<AppT>& app) {
                const base::Value leading[] = {base::Value::weak(*app)};
                invokeDetached(fn, scriptArgs(leading));
            };
        kit::WidgetRef view = varnAppBuild(appLink.value_or(QString()), std::move(options));
        // A fresh key per link, so that a new link starts a new loader instead of updating the old one.
        view_ = make<Builder>({.key = uniqueKey(), .builder = [view](BuildContext&) { return view; }});
        viewLink_ = appLink;
    }
    return view_;
}

ExtendedMethodList VarnAppT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    // shared_from_this needs the component to be owned by a shared_ptr already when the list is
    // requested.
    methods.insert(u"loadNow"_s, {base::Ref<base::Function>(
                                     new LoadNowFunction(std::static_pointer_cast<VarnAppT>(shared_from_this())))});
    return methods;
}
