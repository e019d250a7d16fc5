#pragma once
// The root view of a running application: its own navigator over its pages, its localisation and, for debug
// runs, a corner ribbon. The navigator's observer raises "onAppLoad" and the pages' "onPageGoto"; the root going
// away raises "onAppDestroy" and stops the application's script timers.
#include "base/Value.h"
#include "kit/navigation/Localizations.h"
#include "kit/navigation/Navigator.h"

class AppT;

struct AppPackProps {
    kit::KeyRef key{};
    std::shared_ptr<AppT> app{};
    // The designer's view of the edited page; shown only for the design application.
    kit::WidgetRef designBody{};
    bool isDebug = false;
    QString title{};
};
class AppPack : public kit::PropsWidget<kit::StatefulWidget, AppPackProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// Raises the arrival events of the pages pushed on an application's navigator.
class VNavigatorObservers final : public kit::NavigatorObserver {
public:
    explicit VNavigatorObservers(std::weak_ptr<AppT> app)
        : app_(std::move(app)) {}
    void didPush(const kit::RouteRef& route, const kit::RouteRef& previousRoute) override;

private:
    std::weak_ptr<AppT> app_;
};

// The application's translations from its "i18n" value: locale name to a map of text to translation.
kit::LocalizationsDelegateRef VarnLocalizationsDelegate(const base::Value& i18n);

class VranLocalizations {
public:
    // The translations of the nearest application root above `context`; null outside any root.
    static const kit::Translations* of(kit::BuildContext& context);
};

// The translation of `text` above `context`; null for a null text.
std::optional<QString> i18nTranslate(kit::BuildContext& context, const std::optional<QString>& text);

// The locales an application root supports, in order.
const std::vector<kit::Locale>& varnSupportedLocales();
