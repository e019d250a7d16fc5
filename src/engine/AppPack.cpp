/*
 * Mounts one application: the state takes the app from its widget, builds a frame whose navigator
 * turns page paths into routes, and hangs an observer on that navigator. A push reaches didPush,
 * which stores the parameters and a fresh completer on the page and then starts pageArrival. A
 * page that asks to wait is shown through PageInitWait, which awaits that completer before it
 * swaps the tip for the page. Routes and callbacks hold the application and its pages weakly,
 * while the state holds the application strongly.
 */
#include "engine/AppPack.h"

#include "engine/AppRun.h"
#include "engine/AppT.h"
#include "engine/ComponentEvents.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/PageT.h"
#include "engine/RunTimeLib.h"
#include "engine/VarnSetting.h"
#include "engine/view/FullTipsWidget.h"
#include "kit/app/AppFrame.h"
#include "kit/foundation/Listenable.h"
#include "kit/material/Material.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/CornerBanner.h"
#include "kit/widgets/FutureBuilder.h"
#include "norm/TqNorm.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The arrival of a page: "onAppLoad" on the run's first, then the page's "onPageGoto" unless "onAppLoad" answered
// exactly false. The page's future completes however the events end.
QCoro::Task<void> pageArrival(std::shared_ptr<AppT> app, std::shared_ptr<PageT> page, base::Completer<bool> done) {
    try {
        bool goOn = true;
        if (!app->appLoaded) {
            // Set before the event is awaited: a page pushed while "onAppLoad" is still running
            // must not raise it a second time. That page goes straight to its own "onPageGoto".
            app->appLoaded = true;
            const QString appEvent = u"onAppLoad"_s;
            const base::Value answer = co_await app->run(appEvent, page->pageParams);
            // The type is tested first, so an empty answer or the number 0 does not hold the page
            // back.
            goOn = !(answer.isBool() && !answer.toBool());
        }
        const QString pageEvent = u"onPageGoto"_s;
        if (goOn) co_await page->run(pageEvent, page->pageParams);
    } catch (...) {
        // Completed before the rethrow, as a waiting page would otherwise keep its tip for good.
        // The waiting view ignores the false; the exception itself goes on to whoever runs the
        // task.
        done.complete(false);
        throw;
    }
    done.complete(true);
}

// The pointer form of any_cast gives null instead of throwing, so absent arguments and arguments
// of another type both read as an empty value.
base::Value valueOfArguments(const std::any& arguments) {
    const auto* value = std::any_cast<base::Value>(&arguments);
    return value ? *value : base::Value();
}

// A waiting page: the tip until the page's arrival events are over, with the loading indicator off meanwhile.
struct PageInitWaitProps {
    kit::KeyRef key{};
    std::weak_ptr<PageT> page{};
};
class PageInitWait : public kit::PropsWidget<kit::StatefulWidget, PageInitWaitProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// Moves once from the tip to the page: `ready_` turns true either at once in initState() or when
// the awaited completer is done, and is not reset.
class PageInitWaitState : public kit::StateOf<PageInitWait> {
public:
    void initState() override {
        auto page = widget().props.page.lock();
        // With no completer on the page, or one already completed, there is nothing to wait for.
        // didPush must therefore have stored the completer before this state starts, or the page
        // shows without its events being awaited.
        if (!page || !page->pageInitFuture || page->pageInitFuture->isCompleted()) {
            ready_ = true;
            return;
        }
        TqNorm::disableLoading = true;
        wait(*page->pageInitFuture, alive_);
    }
    void dispose() override { *alive_ = false; }
    kit::WidgetRef build(kit::BuildContext&) override {
        if (!ready_)
            return kit::make<FullTipsWidget>({.text = u"正在准备页面数据..."_s, .textColor = kit::Colors::black});
        auto page = widget().props.page.lock();
        return page ? page->builder() : kit::make<kit::SizedBox>();
    }

private:
    // `alive` is a parameter of its own because the state may be gone when the coroutine resumes;
    // members may be touched after the await only once the flag has been checked.
    kit::detail::Detached wait(base::Completer<bool> future, std::shared_ptr<bool> alive) {
        try {
            // A failed arrival still shows the page, so an exception here is swallowed.
            co_await future;
        } catch (...) {
        }
        // Restored before the check below, since the flag is shared beyond this view and must come
        // back even if the view was removed while waiting.
        TqNorm::disableLoading = false;
        if (!*alive) co_return;
        setState([this] { ready_ = true; });
    }
    bool ready_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

std::unique_ptr<kit::State> PageInitWait::createState() const {
    return std::make_unique<PageInitWaitState>();
}

// Gives null when the application is gone or no page matches. The comparison adds no slashes,
// unlike routerPathGetPage: for a page at "/list/" the name "list" finds nothing here. runApp
// stores the chosen page's full path as the initial route, so the first route matches.
kit::RouteRef generatePageRoute(const std::weak_ptr<AppT>& weakApp, const kit::RouteSettings& settings) {
    auto app = weakApp.lock();
    if (!app) return nullptr;
    // Only a page's exact route path names a route.
    PageT* page = nullptr;
    for (PageT* p : app->pages())
        if (p->routerPath == settings.name) {
            page = p;
            break;
        }
    if (!page) return nullptr;
    std::weak_ptr<PageT> weakPage = std::static_pointer_cast<PageT>(page->shared_from_this());
    return kit::makePageRoute({.settings = settings,
                               .builder = [weakPage](kit::BuildContext&) -> kit::WidgetRef {
                                   // The route may be rebuilt after the page has gone; an empty
                                   // box then takes its place.
                                   auto p = weakPage.lock();
                                   if (!p) return kit::make<kit::SizedBox>();
                                   if (!p->waitPageInitialize.value_or(false)) return p->builder();
                                   return kit::make<PageInitWait>({.page = weakPage});
                               },
                               .transition = kit::PageTransition::slideFromRight,
                               .maintainState = true});
}

// Keeps the pieces that must outlast a rebuild: the application, the navigator observer and the
// translations. They are taken in initState(), so an application given to the widget later is not
// picked up by this state.
class AppPackState : public kit::StateOf<AppPack> {
public:
    void initState() override {
        app_ = widget().props.app;
        observer_ = std::make_shared<VNavigatorObservers>(app_);
        // The empty setState asks for a rebuild, in which build() reads the new locale from the
        // settings.
        localeListener_ = VarnSetting::localeChanges().addListener([this] { setState([] {}); });
        if (app_) {
            delegate_ = VarnLocalizationsDelegate(app_->i18n);
            app_->rootContext = &context();
        }
    }
    void dispose() override {
        // Comes before the early returns because initState() adds the listener even without an
        // application.
        VarnSetting::localeChanges().removeListener(localeListener_);
        if (!app_) return;
        // Cleared only if it still points here, so that a root mounted later for the same
        // application keeps its own context.
        if (app_->rootContext == &context()) app_->rootContext = nullptr;
        // The design application is only edited in this view, so it gets no destroy event and its
        // timers are left alone.
        if (app_.get() == app_edit()) return;
        // The event is raised before the timers are cancelled. The library may be unset if the
        // scripts were never prepared.
        raiseDetached(app_.get(), u"onAppDestroy"_s);
        if (app_->runTimeLib) app_->runTimeLib->cancelTimers();
    }
    kit::WidgetRef build(kit::BuildContext& context) override {
        using namespace kit;
        const auto& p = widget().props;
        if (!app_) return make<SizedBox>();
        if (app_.get() == app_edit()) return make<Material>({.child = p.designBody});
        ThemeData theme = Theme::of(context);
        // Changes a copy of the surrounding theme; the host's own theme keeps its platform.
        theme.platform = TargetPlatform::iOS;
        std::optional<Locale> locale;
        if (const auto& wanted = VarnSetting::varnSetting().locale)
            locale = Locale{wanted->languageCode, wanted->countryCode};
        // The frame keeps the route callback, which must not prolong the life of the application.
        std::weak_ptr<AppT> weakApp = app_;
        WidgetRef root = make<AppFrame>(
            {.navigatorKey = app_->navigatorKey,
             .initialRoute = app_->initialRoute.value_or(u"/"_s),
             .onGenerateRoute = [weakApp](const RouteSettings& s) { return generatePageRoute(weakApp, s); },
             .navigatorObservers = {observer_},
             .title = p.title,
             .theme = theme,
             .themeMode = ThemeMode::light,
             .locale = locale,
             .supportedLocales = varnSupportedLocales(),
             .localizationsDelegates = {delegate_}});
        if (p.isDebug)
            root = make<CornerBanner>({.message = u"瓦恩创造"_s,
                                       .location = BannerLocation::bottomEnd,
                                       .textDirection = TextDirection::ltr,
                                       .child = root});
        return root;
    }

private:
    std::shared_ptr<AppT> app_;
    std::shared_ptr<VNavigatorObservers> observer_;
    kit::LocalizationsDelegateRef delegate_;
    int localeListener_ = 0;
};

} // namespace

std::unique_ptr<kit::State> AppPack::createState() const {
    return std::make_unique<AppPackState>();
}

void VNavigatorObservers::didPush(const kit::RouteRef& route, const kit::RouteRef&) {
    auto app = app_.lock();
    if (!app || !route) return;
    // Dialogs, sheets and other unnamed routes are no pages.
    const QString& name = route->settings().name;
    if (name.isEmpty()) return;
    PageT* found = routerPathGetPage(app.get(), name);
    if (!found) return;
    // Turned into an owning pointer because pageArrival suspends and needs the page until it ends.
    auto page = std::static_pointer_cast<PageT>(found->shared_from_this());
    // runApp has already put the start arguments on the first page, and the first route must not
    // overwrite them. From the second push on, the route's arguments replace the page's
    // parameters, so a push without arguments empties them.
    if (app->firstPush)
        app->firstPush = false;
    else
        page->pageParams = valueOfArguments(route->settings().arguments);
    // Each push gets a new completer, as the one from an earlier visit may be completed already.
    // It is stored before the events start, so a waiting view can find it.
    base::Completer<bool> done;
    page->pageInitFuture = done;
    TqNorm::spawn(pageArrival(app, page, done));
}

// A value that is not a map gives an empty table. For {"en_US": {"你好": "Hello"}} the table holds
// "Hello" under "en_US" and "你好". A locale whose entry is not a map is still listed, with no
// texts; a translation that is not a string is stored in its text form.
kit::LocalizationsDelegateRef VarnLocalizationsDelegate(const base::Value& i18n) {
    kit::TranslationTable table;
    if (const auto* locales = i18n.asMap())
        for (const auto& entry : *locales) {
            auto& texts = table[entry.key.toString()];
            if (const auto* map = entry.value.asMap())
                for (const auto& t : *map)
                    texts[t.key.toString()] = t.value.isString() ? t.value.toString() : base::textForm(t.value);
        }
    return kit::Translations::delegate(std::move(table));
}

const kit::Translations* VranLocalizations::of(kit::BuildContext& context) {
    return kit::Translations::of(context);
}

// Outside an application root the text comes back untranslated, not as null.
std::optional<QString> i18nTranslate(kit::BuildContext& context, const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const auto* t = VranLocalizations::of(context);
    return t ? t->translate(*text) : *text;
}

const std::vector<kit::Locale>& varnSupportedLocales() {
    static const std::vector<kit::Locale> locales{{u"zh"_s, u"CH"_s}, {u"en"_s, u"US"_s}};
    return locales;
}

// Without a context, or with no application root above it, the text is returned as it is.
QString Component::translate(const QString& text) const {
    if (!context) return text;
    const auto* t = VranLocalizations::of(*context);
    return t ? t->translate(text) : text;
}
