#pragma once

// Dialogs: the raised card in the middle of the screen, the alert and simple dialogs built on it, and showDialog
// that pushes one as a route.

#include "kit/material/Buttons.h"
#include "kit/navigation/Routes.h"

namespace kit {

struct DialogProps {
    KeyRef key{};
    std::optional<Color> backgroundColor{};
    std::optional<double> elevation{};
    EdgeInsets insetPadding = EdgeInsets::symmetric(40, 24);
    Clip clipBehavior = Clip::none;
    std::optional<ShapeBorder> shape{};
    WidgetRef child{};
};
class Dialog : public PropsWidget<StatelessWidget, DialogProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// A title, a message and a row of actions at the end.
struct AlertDialogProps {
    KeyRef key{};
    WidgetRef title{};
    std::optional<EdgeInsets> titlePadding{};
    std::optional<TextStyle> titleTextStyle{};
    WidgetRef content{};
    EdgeInsets contentPadding = EdgeInsets::fromLTRB(24, 20, 24, 24);
    std::optional<TextStyle> contentTextStyle{};
    WidgetList actions{};
    EdgeInsets actionsPadding{};
    double buttonPadding = 8;
    std::optional<Color> backgroundColor{};
    std::optional<double> elevation{};
    std::optional<ShapeBorder> shape{};
    EdgeInsets insetPadding = EdgeInsets::symmetric(40, 24);
    Clip clipBehavior = Clip::none;
    bool scrollable = false;
};
class AlertDialog : public PropsWidget<StatelessWidget, AlertDialogProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

// A title over a list of options.
struct SimpleDialogProps {
    KeyRef key{};
    WidgetRef title{};
    EdgeInsets titlePadding = EdgeInsets::fromLTRB(24, 24, 24, 0);
    std::optional<TextStyle> titleTextStyle{};
    WidgetList children{};
    EdgeInsets contentPadding = EdgeInsets::fromLTRB(0, 12, 0, 16);
    std::optional<Color> backgroundColor{};
    std::optional<double> elevation{};
    std::optional<ShapeBorder> shape{};
};
class SimpleDialog : public PropsWidget<StatelessWidget, SimpleDialogProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

struct SimpleDialogOptionProps {
    KeyRef key{};
    EdgeInsets padding = EdgeInsets::symmetric(24, 8);
    std::function<void()> onPressed{};
    WidgetRef child{};
};
class SimpleDialogOption : public PropsWidget<StatelessWidget, SimpleDialogOptionProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

struct ShowDialogOptions {
    WidgetBuilder builder{};
    bool barrierDismissible = true;
    Color barrierColor{0x8A000000};
    QString barrierLabel{};
    bool useRootNavigator = true;
    RouteSettings routeSettings{};
};
// Pushes a dialog that fades in over a barrier; completes with what the dialog is popped with (nothing when the
// barrier dismissed it). The dialog keeps the theme of `context`.
base::Completer<RouteResult> showDialog(BuildContext& context, ShowDialogOptions options);

} // namespace kit
