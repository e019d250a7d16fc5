/*
 * Builds an application's frame as one chain of widgets: the title outermost, then the
 * localisations, the animated theme, the optional builder's result and the navigator. The theme
 * and the locale are worked out from the props on each build, so the frame keeps no state of its
 * own. Descendants read the title back through an inherited lookup, which also makes them follow
 * later changes of it.
 */
#include "kit/app/AppFrame.h"

#include "kit/app/AnimatedTheme.h"
#include "kit/widgets/MediaQuery.h"

namespace kit {

Locale AppFrame::resolvedLocale(const Props& props) {
    return resolveLocale(props.locale ? props.locale : props.fallbackLocale, props.supportedLocales);
}

// The result refers into the props and lives only as long as they do. A dark choice without a dark
// theme falls back to the ordinary one.
const ThemeData& AppFrame::effectiveTheme(const Props& props, Brightness platform) {
    const bool dark =
        props.themeMode == ThemeMode::dark || (props.themeMode == ThemeMode::system && platform == Brightness::dark);
    return dark && props.darkTheme ? *props.darkTheme : props.theme;
}

WidgetRef AppFrame::build(BuildContext& context) const {
    const auto media = MediaQuery::maybeOf(context);
    const ThemeData& theme = effectiveTheme(props, media ? media->platformBrightness : Brightness::light);
    WidgetRef navigator = make<Navigator>({.key = props.navigatorKey,
                                           .initialRoute = props.initialRoute,
                                           .routes = props.routes,
                                           .onGenerateRoute = props.onGenerateRoute,
                                           .onUnknownRoute = props.onUnknownRoute,
                                           .observers = props.navigatorObservers});
    WidgetRef body = navigator;
    if (props.builder) {
        auto builder = props.builder;
        // The closure holds its own copies of the builder and the navigator, because it runs
        // later, when its own place in the tree is built.
        body = make<Builder>({.builder = [builder, navigator](BuildContext& c) { return builder(c, navigator); }});
    }
    std::vector<LocalizationsDelegateRef> delegates{KitLocalizations::delegate()};
    delegates.insert(delegates.end(), props.localizationsDelegates.begin(), props.localizationsDelegates.end());
    return make<AppTitle>(
        {.title = props.title,
         .child = make<Localizations>({.locale = resolvedLocale(props),
                                       .delegates = std::move(delegates),
                                       .child = make<AnimatedTheme>({.data = theme, .child = std::move(body)})})});
}

bool AppTitle::updateShouldNotify(const InheritedWidget& old) const {
    return static_cast<const AppTitle&>(old).props.title != props.title;
}

QString AppTitle::of(BuildContext& context) {
    const auto* w = context.dependOnInheritedWidgetOfExactType<AppTitle>();
    return w ? w->props.title : QString();
}

} // namespace kit
