#pragma once
// The top bar of a page. With an empty leading slot it decides once whether the bar needs a back button of its
// own, above all the one that leaves an application from its first page when it was opened over another page.
#include "component/widget/LayoutFamily.h"

#include "kit/widgets/SystemUiOverlayStyle.h"

class AppBarT final : public Descriptor<AppBarT> {
public:
    AppBarT();

    ComponentRef leading;
    std::optional<bool> automaticallyImplyLeading = true;
    ComponentRef title;
    std::optional<ComponentList> actions;
    ComponentRef flexibleSpace;
    ComponentRef bottom;
    std::optional<double> elevation;
    std::optional<kit::Color> shadowColor;
    std::optional<kit::Color> backgroundColor;
    std::optional<kit::Color> foregroundColor;
    std::optional<bool> primary = true;
    std::optional<bool> centerTitle;
    std::optional<bool> excludeHeaderSemantics = false;
    std::optional<double> titleSpacing;
    std::optional<double> toolbarOpacity = 1.0;
    std::optional<double> bottomOpacity = 1.0;
    std::optional<double> toolbarHeight;
    std::optional<double> leadingWidth;
    std::optional<kit::SystemUiOverlayStyle> systemOverlayStyle;

    static KeyTable<AppBarT> describe();
    kit::WidgetRef build() override;

    // The automatic back button, decided at the first call and kept: a button, or null for none.
    kit::WidgetRef getBack(kit::BuildContext& context);
    // Whether the navigation state at `context` calls for the button.
    kit::WidgetRef backW(kit::BuildContext& context);

private:
    kit::WidgetRef backButton_;
    bool backComputed_ = false;
};
