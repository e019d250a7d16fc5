#pragma once

// The page frame: top bar, body, floating button, footer buttons, bottom bar and sheet, and two drawers that
// slide in over a scrim.

#include "kit/material/Buttons.h"

namespace kit {

class AnimationController;
class ModalRoute;

// A widget that tells its parent how large it would like to be (bars in slots of a fixed height).
class PreferredSizeWidget {
public:
    virtual ~PreferredSizeWidget() = default;
    virtual Size preferredSize() const = 0;
};
// The preferred size of `w`, when it has one.
std::optional<Size> preferredSizeOf(const WidgetRef& w);

// Gives any child a preferred size.
class PreferredSize : public StatelessWidget, public PreferredSizeWidget {
public:
    struct Props {
        KeyRef key{};
        Size preferredSize{};
        WidgetRef child{};
    };
    explicit PreferredSize(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    Size preferredSize() const override { return props.preferredSize; }
    WidgetRef build(BuildContext&) const override { return props.child; }
};

class AppBar : public StatelessWidget, public PreferredSizeWidget {
public:
    static constexpr double kToolbarHeight = 56;
    struct Props {
        KeyRef key{};
        WidgetRef leading{};
        bool automaticallyImplyLeading = true;
        WidgetRef title{};
        WidgetList actions{};
        WidgetRef flexibleSpace{};
        WidgetRef bottom{}; // sized by its preferred size (48 when it has none)
        std::optional<double> elevation{};
        std::optional<Color> shadowColor{};
        std::optional<Color> backgroundColor{};
        std::optional<Color> foregroundColor{};
        std::optional<IconThemeData> iconTheme{};
        std::optional<TextStyle> titleTextStyle{};
        bool primary = true;
        std::optional<bool> centerTitle{};
        bool excludeHeaderSemantics = false;
        std::optional<double> titleSpacing{};
        double toolbarOpacity = 1;
        double bottomOpacity = 1;
        std::optional<double> toolbarHeight{};
        std::optional<double> leadingWidth{};
        std::optional<ShapeBorder> shape{};
        // The style of the system bars while this bar shows; from the theme, or by the bar's brightness, when unset.
        std::optional<SystemUiOverlayStyle> systemOverlayStyle{};
    };
    explicit AppBar(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    Size preferredSize() const override;
    WidgetRef build(BuildContext& context) const override;
    // Whether the title is centred: as asked, or by the platform's style.
    bool centersTitle(const ThemeData& theme) const;
    // The system bar style this bar asks for over a background colour.
    SystemUiOverlayStyle overlayStyle(const ThemeData& theme, Color background) const;

private:
    // The button before the title: as given, or one that opens the drawer or goes back, where there is one.
    WidgetRef leadingOf(BuildContext& context) const;
    // The row of leading button, title and actions.
    WidgetRef toolbar(BuildContext& context, const ThemeData& theme, const TextStyle& titleStyle) const;
};

// The panel a drawer slot shows.
class Drawer : public StatelessWidget {
public:
    static constexpr double kWidth = 304;
    struct Props {
        KeyRef key{};
        std::optional<Color> backgroundColor{};
        double elevation = 16;
        std::optional<double> width{};
        WidgetRef child{};
    };
    explicit Drawer(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

// A sheet along the bottom edge of a page.
class BottomSheet : public StatelessWidget {
public:
    struct Props {
        KeyRef key{};
        std::optional<Color> backgroundColor{};
        std::optional<double> elevation{};
        std::optional<ShapeBorder> shape{};
        Clip clipBehavior = Clip::none;
        std::function<void()> onClosing{};
        std::function<WidgetRef(BuildContext&)> builder{};
    };
    explicit BottomSheet(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    WidgetRef build(BuildContext& context) const override;
};

enum class FloatingActionButtonLocation {
    startTop,
    centerTop,
    endTop,
    startFloat,
    centerFloat,
    endFloat,
    startDocked,
    centerDocked,
    endDocked,
    miniStartFloat,
    miniEndFloat,
    miniCenterFloat,
};

class Scaffold : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        WidgetRef appBar{};
        WidgetRef body{};
        WidgetRef floatingActionButton{};
        FloatingActionButtonLocation floatingActionButtonLocation = FloatingActionButtonLocation::endFloat;
        WidgetList persistentFooterButtons{};
        WidgetRef drawer{};
        WidgetRef endDrawer{};
        WidgetRef bottomNavigationBar{};
        WidgetRef bottomSheet{};
        std::optional<Color> backgroundColor{};
        std::optional<bool> resizeToAvoidBottomInset{}; // unset: shrink for the keyboard
        bool primary = true;
        bool extendBody = false;
        bool extendBodyBehindAppBar = false;
        std::optional<Color> drawerScrimColor{};
        std::optional<double> drawerEdgeDragWidth{};
        bool drawerEnableOpenDragGesture = true;
        bool endDrawerEnableOpenDragGesture = true;
        std::function<void(bool)> onDrawerChanged{};
        std::function<void(bool)> onEndDrawerChanged{};
    };
    explicit Scaffold(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

class ScaffoldState : public StateOf<Scaffold> {
public:
    ~ScaffoldState() override;
    void initState() override;
    void didUpdateWidget(const StatefulWidget& oldWidget) override;
    void dispose() override;
    WidgetRef build(BuildContext& context) override;

    bool hasDrawer() const { return bool(widget().props.drawer); }
    bool hasEndDrawer() const { return bool(widget().props.endDrawer); }
    bool isDrawerOpen() const;
    bool isEndDrawerOpen() const;
    void openDrawer();
    void openEndDrawer();
    void closeDrawer();
    void closeEndDrawer();
    // The nearest scaffold above `context`, or null.
    static ScaffoldState* maybeOf(const BuildContext& context);

private:
    struct Side;
    WidgetRef buildDrawer(Side& side, bool end, double width);
    // While a drawer is open or opening, a pop on the page (a back request too) closes it instead of leaving the
    // page.
    void guardBack();
    std::unique_ptr<Side> start_;
    std::unique_ptr<Side> end_;
    ModalRoute* guardedRoute_ = nullptr;
    int backGuard_ = 0;
};

} // namespace kit
