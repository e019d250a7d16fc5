/*
 * Publishes a page's keys to scripts and the editor table, and builds the widget that hosts its
 * child. Each run of the layout builder reports the page's constraints to the application through
 * a posted event. With a child present, that layout sits in a scope that raises onPageDestroy when
 * the view goes and asks onPageReturn before a back request goes through. The closures hold the
 * page weakly, so each of them handles a page that is already gone.
 */
#include "engine/PageT.h"

#include "base/Clock.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/ComponentEvents.h"
#include "engine/ComponentTree.h"
#include "kit/material/Material.h"
#include "kit/widgets/Builders.h"

using namespace Qt::Literals::StringLiterals;

PageT::PageT()
    : Descriptor(u"页面"_s, u"PageT"_s, u"child"_s) {}

KeyTable<PageT> PageT::describe() {
    using namespace key_flag;
    return KeyTable<PageT>()
        .slot(u"child"_s, &PageT::child)
        .event(u"onPageGoto"_s)
        .event(u"onPageDestroy"_s)
        .event(u"onPageReturn"_s)
        .prop(u"allowBack"_s, &PageT::allowBack)
        .prop(u"waitPageInitialize"_s, &PageT::waitPageInitialize)
        .prop(u"pageParams"_s, &PageT::pageParams, {.flags = readOnly})
        .alias()
        .prop(u"routerPath"_s, &PageT::routerPath, {.flags = documentOnly})
        .prop(u"sourceCode"_s, &PageT::sourceCode, {.flags = json});
}

namespace {

// The event is awaited before allowBack is read, so a handler can change the answer for this very
// request. A page that is gone, or a null allowBack, lets the pop go on.
QCoro::Task<bool> pageWillPop(std::weak_ptr<PageT> weakPage) {
    auto page = weakPage.lock();
    if (!page) co_return true;
    const QString event = u"onPageReturn"_s;
    const base::Value argument = NoValue::blank();
    co_await page->run(event, argument);
    co_return page->allowBack.value_or(true);
}

// Tells the application the page's size after the current build, as a task of its own.
void reportPageSize(const std::shared_ptr<PageT>& page, const kit::BoxConstraints& constraints) {
    AppT* app = componentGetApp(page.get());
    if (!app) return;
    auto fn = componentGetEventMethod(app, u"onSizeChanged"_s);
    if (!fn) return;
    const base::Value leading[] = {constraints.maxWidth, constraints.maxHeight, base::Value::weak(*page)};
    // The array has room for all ten arguments: width, height and page come first and the other
    // seven stay blank.
    ScriptArgs args = scriptArgs(leading);
    base::currentClock().post([fn, args] { invokeDetached(fn, args); });
}

} // namespace

kit::WidgetRef PageT::build() {
    using namespace kit;
    // The builder can run after this call returns; a strong capture would let the widget tree keep
    // the page alive.
    std::weak_ptr<PageT> self = std::static_pointer_cast<PageT>(shared_from_this());
    WidgetRef content = make<LayoutBuilder>({.builder = [self](BuildContext&, const BoxConstraints& c) -> WidgetRef {
        auto page = self.lock();
        if (!page) return make<SizedBox>();
        reportPageSize(page, c);
        return page->child ? page->child->builder() : make<SizedBox>();
    }});
    // A page without a child gets no pop scope, so neither onPageDestroy nor onPageReturn is
    // raised from here.
    if (!child) return content;
    // The function bound when the view was built is the one its going away raises.
    auto onDestroy = componentGetEventMethod(this, u"onPageDestroy"_s);
    return WillPopScopeCustom([onDestroy] { invokeDetached(onDestroy, scriptArgs()); },
                              make<Material>({.child = make<Center>({.child = content})}),
                              [self] { return pageWillPop(self); });
}
