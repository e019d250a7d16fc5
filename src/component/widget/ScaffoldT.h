#pragma once
// The frame of a page: top bar, body, floating button, footer buttons, two drawers, bottom bar and sheet. Scripts
// open and close its drawers; the app bar asks its live frame whether it has an end drawer.
#include "component/widget/LayoutFamily.h"

namespace kit {
template <class S> class GlobalKey;
class ScaffoldState;
} // namespace kit

class ScaffoldT final : public Descriptor<ScaffoldT> {
public:
    ScaffoldT();

    ComponentRef appBar;
    ComponentRef body;
    ComponentRef floatingActionButton;
    std::optional<ComponentList> persistentFooterButtons;
    ComponentRef drawer;
    ComponentRef endDrawer;
    ComponentRef bottomNavigationBar;
    ComponentRef bottomSheet;
    std::optional<kit::Color> backgroundColor;
    std::optional<bool> resizeToAvoidBottomInset = false;
    std::optional<bool> primary = true;
    std::optional<bool> extendBody = false;
    std::optional<bool> extendBodyBehindAppBar = false;
    std::optional<kit::Color> drawerScrimColor;
    std::optional<double> drawerEdgeDragWidth;
    std::optional<bool> drawerEnableOpenDragGesture = true;
    std::optional<bool> endDrawerEnableOpenDragGesture = true;

    // Identifies the frame this descriptor builds; each descriptor (each copy too) has its own.
    const std::shared_ptr<const kit::GlobalKey<kit::ScaffoldState>> frameKey;

    static KeyTable<ScaffoldT> describe();
    ExtendedMethodList getExtendedMethodList() override;
    kit::WidgetRef build() override;

    // The live frame; null while it is not on screen.
    kit::ScaffoldState* frame() const;
    // Raise when the frame is not on screen.
    void openDrawer(bool end);
    void closeDrawer();
};
