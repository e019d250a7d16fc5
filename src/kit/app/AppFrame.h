#pragma once
// The frame of an application: its title, theme (light, dark or following the system, changes animated), locale
// and localisations, and a navigator with its route table, generator and observers, optionally wrapped by a builder
// (a toast layer).
// It can stand at the root of a window or inside a page of another frame; an inner frame has a navigator of its own.
#include "kit/material/Theme.h"
#include "kit/navigation/Localizations.h"
#include "kit/navigation/Navigator.h"

namespace kit {

enum class ThemeMode { system, light, dark };

struct AppFrameProps {
    KeyRef key{};
    std::shared_ptr<const GlobalKey<NavigatorState>> navigatorKey{};
    QString initialRoute = QStringLiteral("/");
    std::map<QString, WidgetBuilder> routes{};
    RouteFactory onGenerateRoute{};
    RouteFactory onUnknownRoute{};
    std::vector<NavigatorObserverRef> navigatorObservers{};
    // Wraps the navigator, under the theme and the localisations.
    std::function<WidgetRef(BuildContext&, const WidgetRef& navigator)> builder{};
    QString title{};
    ThemeData theme = ThemeData::light();
    std::optional<ThemeData> darkTheme{};
    ThemeMode themeMode = ThemeMode::system;
    // The wanted locale; the fallback stands in when it is unset.
    std::optional<Locale> locale{};
    std::optional<Locale> fallbackLocale{};
    std::vector<Locale> supportedLocales{{QStringLiteral("en"), QStringLiteral("US")}};
    // The toolkit's own texts come first; these follow.
    std::vector<LocalizationsDelegateRef> localizationsDelegates{};
};
class AppFrame : public PropsWidget<StatelessWidget, AppFrameProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;

    // The locale the frame shows for its props.
    static Locale resolvedLocale(const Props& props);
    // The theme the frame uses under a platform brightness.
    static const ThemeData& effectiveTheme(const Props& props, Brightness platform);
};

// The title of the nearest application frame.
struct AppTitleProps {
    KeyRef key{};
    QString title{};
    WidgetRef child{};
};
class AppTitle : public PropsWidget<InheritedWidget, AppTitleProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const InheritedWidget& old) const override;
    // The empty text outside any frame.
    static QString of(BuildContext& context);
};

} // namespace kit
