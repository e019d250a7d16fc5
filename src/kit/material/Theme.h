#pragma once

// The material theme: colours, text styles and the look of each component family, shared by the widgets below a
// Theme and read with Theme::of.

#include "kit/material/TextField.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/SystemChrome.h"

namespace kit {

enum class PageTransition;
enum class TargetPlatform { android, iOS, fuchsia, linux, macOS, windows };
enum class MaterialTapTargetSize { padded, shrinkWrap };

struct ColorScheme {
    Color primary = Color(0xFF2196F3);
    Color primaryVariant = Color(0xFF1976D2);
    Color onPrimary = Colors::white;
    Color secondary = Color(0xFF2196F3);
    Color onSecondary = Colors::white;
    Color surface = Colors::white;
    Color onSurface = Colors::black;
    Color background = Color(0xFFFAFAFA);
    Color onBackground = Colors::black;
    Color error = Color(0xFFD32F2F);
    Color onError = Colors::white;
    // The container roles fall back on the main ones where a theme leaves them unset.
    std::optional<Color> primaryContainer{};
    std::optional<Color> onPrimaryContainer{};
    std::optional<Color> secondaryContainer{};
    std::optional<Color> onSecondaryContainer{};
    std::optional<Color> tertiary{};
    std::optional<Color> onTertiary{};
    std::optional<Color> surfaceVariant{};
    std::optional<Color> onSurfaceVariant{};
    std::optional<Color> outline{};
    Brightness brightness = Brightness::light;

    static ColorScheme light() { return {}; }
    Color effectivePrimaryContainer() const { return primaryContainer.value_or(primary); }
    Color effectiveOnPrimaryContainer() const { return onPrimaryContainer.value_or(onPrimary); }
    Color effectiveSecondaryContainer() const { return secondaryContainer.value_or(secondary); }
    Color effectiveOnSecondaryContainer() const { return onSecondaryContainer.value_or(onSecondary); }
    Color effectiveTertiary() const { return tertiary.value_or(secondary); }
    Color effectiveOnTertiary() const { return onTertiary.value_or(onSecondary); }
    Color effectiveSurfaceVariant() const { return surfaceVariant.value_or(surface); }
    Color effectiveOnSurfaceVariant() const { return onSurfaceVariant.value_or(onSurface); }
    Color effectiveOutline() const { return outline.value_or(onSurface.withOpacity(0.12)); }
    bool operator==(const ColorScheme&) const = default;
};

// Named text styles, from the large display styles down to the small labels.
struct TextTheme {
    TextStyle displayLarge{};
    TextStyle displayMedium{};
    TextStyle displaySmall{};
    TextStyle headlineMedium{};
    TextStyle headlineSmall{};
    TextStyle titleLarge{};
    TextStyle titleMedium{};
    TextStyle titleSmall{};
    TextStyle bodyLarge{};
    TextStyle bodyMedium{};
    TextStyle bodySmall{};
    TextStyle labelLarge{};
    TextStyle labelSmall{};

    // The light theme's styles: dark text in the standard sizes.
    static TextTheme light();
    // Every style with `color` (and the other set fields of `style`) on top.
    TextTheme apply(const TextStyle& style) const;
    bool operator==(const TextTheme&) const = default;
};

struct ButtonThemeData {
    double minWidth = 88;
    double height = 36;
    EdgeInsets padding = EdgeInsets::symmetric(16, 0);
    BorderRadius borderRadius = BorderRadius::circular(4);
    bool operator==(const ButtonThemeData&) const = default;
};

struct AppBarTheme {
    std::optional<Color> backgroundColor{};
    std::optional<Color> foregroundColor{};
    std::optional<double> elevation{};
    std::optional<Color> shadowColor{};
    std::optional<bool> centerTitle{};
    std::optional<double> toolbarHeight{};
    std::optional<TextStyle> titleTextStyle{};
    std::optional<SystemUiOverlayStyle> systemOverlayStyle{};
    bool operator==(const AppBarTheme&) const = default;
};

struct TabBarTheme {
    std::optional<Color> indicatorColor{};
    std::optional<Color> labelColor{};
    std::optional<Color> unselectedLabelColor{};
    std::optional<TextStyle> labelStyle{};
    std::optional<TextStyle> unselectedLabelStyle{};
    bool operator==(const TabBarTheme&) const = default;
};

struct BottomNavigationBarThemeData {
    std::optional<Color> backgroundColor{};
    std::optional<Color> selectedItemColor{};
    std::optional<Color> unselectedItemColor{};
    std::optional<double> elevation{};
    bool operator==(const BottomNavigationBarThemeData&) const = default;
};

struct InputDecorationTheme {
    InputBorder border{};
    bool filled = false;
    std::optional<Color> fillColor{};
    std::optional<EdgeInsets> contentPadding{};
    bool isDense = false;
    bool operator==(const InputDecorationTheme& o) const {
        return border.kind == o.border.kind && border.width == o.border.width && border.radius == o.border.radius &&
               filled == o.filled && fillColor == o.fillColor && contentPadding == o.contentPadding &&
               isDense == o.isDense;
    }
};

// Colours of switches: selected (thumb, track) and not.
struct SwitchThemeData {
    std::optional<Color> thumbColor{};
    std::optional<Color> trackColor{};
    std::optional<Color> inactiveThumbColor{};
    std::optional<Color> inactiveTrackColor{};
    bool operator==(const SwitchThemeData&) const = default;
};

struct ChipThemeData {
    std::optional<Color> backgroundColor{};
    std::optional<Color> selectedColor{};
    std::optional<Color> disabledColor{};
    std::optional<Color> checkmarkColor{};
    std::optional<TextStyle> labelStyle{};
    std::optional<EdgeInsets> labelPadding{};
    bool operator==(const ChipThemeData&) const = default;
};

struct CardTheme {
    std::optional<Color> color{};
    std::optional<Color> shadowColor{};
    std::optional<double> elevation{};
    std::optional<ShapeBorder> shape{};
    std::optional<EdgeInsets> margin{};
    bool operator==(const CardTheme&) const = default;
};

struct ButtonStyle;
// A style that the buttons of one kind take over their defaults (their own style still wins). Equal when it is
// the same style object.
struct ButtonStyleThemeData {
    std::shared_ptr<const ButtonStyle> style{};
    bool operator==(const ButtonStyleThemeData&) const = default;
};

struct ThemeData {
    Brightness brightness = Brightness::light;
    TargetPlatform platform = TargetPlatform::android;
    MaterialTapTargetSize materialTapTargetSize = MaterialTapTargetSize::padded;
    ColorScheme colorScheme{};
    Color primaryColor = Color(0xFF2196F3);
    Color primaryColorDark = Color(0xFF1976D2);
    Color primaryColorLight = Color(0xFFBBDEFB);
    Color canvasColor = Color(0xFFFAFAFA);
    Color cardColor = Colors::white;
    Color dividerColor = Color(0x1F000000);
    Color disabledColor = Color(0x61000000);
    Color hintColor = Color(0x99000000);
    Color errorColor = Color(0xFFD32F2F);
    Color secondaryHeaderColor = Color(0xFFE3F2FD);
    Color indicatorColor = Color(0xFF2196F3);
    Color scaffoldBackgroundColor = Color(0xFFFAFAFA);
    Color dialogBackgroundColor = Colors::white;
    Color shadowColor = Colors::black;
    Color splashColor = Color(0x66C8C8C8);
    Color highlightColor = Color(0x66BCBCBC);
    Color hoverColor = Color(0x0A000000);
    Color focusColor = Color(0x1F000000);
    Color unselectedWidgetColor = Color(0x8A000000);
    Color toggleableActiveColor = Color(0xFF1E88E5);
    Color bottomAppBarColor = Colors::white;
    TextTheme textTheme = TextTheme::light();
    TextTheme primaryTextTheme = TextTheme::light().apply({.color = Colors::white});
    IconThemeData iconTheme{24.0, Color(0xDD000000), 1.0};
    IconThemeData primaryIconTheme{24.0, Colors::white, 1.0};
    ButtonThemeData buttonTheme{};
    InputDecorationTheme inputDecorationTheme{};
    AppBarTheme appBarTheme{};
    TabBarTheme tabBarTheme{};
    BottomNavigationBarThemeData bottomNavigationBarTheme{};
    SwitchThemeData switchTheme{};
    ChipThemeData chipTheme{};
    CardTheme cardTheme{};
    ButtonStyleThemeData elevatedButtonTheme{};
    ButtonStyleThemeData textButtonTheme{};
    ButtonStyleThemeData outlinedButtonTheme{};

    static ThemeData light() { return {}; }
    // Whether text on `color` should be light (the colour is dark) or dark.
    static Brightness estimateBrightnessForColor(Color color);
    // A light theme whose primary and secondary roles take `primary`.
    static ThemeData fromPrimary(Color primary);
    // True where the platform style of phones with a back swipe and centred titles applies.
    bool isCupertinoPlatform() const { return platform == TargetPlatform::iOS || platform == TargetPlatform::macOS; }
    // How pages come in on this platform: with the page below moving aside on iOS, sliding over it elsewhere.
    PageTransition pageTransition() const;
    bool operator==(const ThemeData&) const = default;
};

// Gives its subtree a theme; widgets that read it rebuild when it changes. It also sets the ambient icon theme
// and text style, so plain Icon and Text below it follow the theme.
struct ThemeProps {
    KeyRef key{};
    ThemeData data{};
    WidgetRef child{};
};
class Theme : public PropsWidget<StatelessWidget, ThemeProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
    // The nearest theme; the light theme where there is none.
    static const ThemeData& of(BuildContext& context);
};

// The inherited part of Theme.
struct InheritedThemeProps {
    KeyRef key{};
    ThemeData data{};
    WidgetRef child{};
};
class InheritedTheme : public PropsWidget<InheritedWidget, InheritedThemeProps> {
public:
    using PropsWidget::PropsWidget;
    bool updateShouldNotify(const InheritedWidget& old) const override;
};

// The state a material control is in, for colours that change with it.
struct MaterialStates {
    bool disabled = false;
    bool hovered = false;
    bool focused = false;
    bool pressed = false;
    bool selected = false;
    bool error = false;
    bool operator==(const MaterialStates&) const = default;
};

template <class T> using MaterialStateProperty = std::function<T(const MaterialStates&)>;

// A property that gives one value in every state.
template <class T> MaterialStateProperty<T> allStates(T value) {
    return [value](const MaterialStates&) { return value; };
}

} // namespace kit
