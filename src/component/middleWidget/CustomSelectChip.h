#pragma once
// The choice chips of the report search panel: a group that picks one or several of its options (with a "全选"
// chip for several), working on the very selection list it is given and reporting it after every tap.
#include "base/Value.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QStringList>

#include <functional>

struct SelectChoiceChipProps {
    kit::KeyRef key{};
    QString label{};
    kit::EdgeInsets padding = kit::EdgeInsets::symmetric(16, 6);
    double fontSize = 12;
    kit::Color textColor{0xFF616161};
    kit::Color backgroundColor{0xFFFFFFFF};
    kit::Color selectedTextColor{0xFF2196F3};
    double radius = 16;
    kit::Color borderColor{0xFFE0E0E0};
    kit::Color selectedBorderColor{0xFF2196F3};
    // Called with the state the tap asks for: the opposite of `selected`.
    std::function<void(bool)> onSelected{};
    bool selected = false;
};
class SelectChoiceChip : public kit::PropsWidget<kit::StatelessWidget, SelectChoiceChipProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

struct CustomSelectChipProps {
    kit::KeyRef key{};
    QStringList options{};
    // A list value: the group changes this very list.
    base::Value selection{};
    // 1 single, 2 multiple.
    int mode = 1;
    bool selectAll = false;
    std::function<void(const base::Value&)> onChanged{};
    double spacing = 4;
    kit::EdgeInsets chipPadding = kit::EdgeInsets::symmetric(16, 6);
    double radius = 16;
};
class CustomSelectChip : public kit::PropsWidget<kit::StatefulWidget, CustomSelectChipProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;

    // The selection after a tap on `option` (mode 1: the only one or none; mode 2: added or removed), in place.
    static void toggle(base::List& selection, const QString& option, int mode);
    // After a tap on "全选": every option in order, or none when all were chosen.
    static void toggleAll(base::List& selection, const QStringList& options);
    static bool allChosen(const base::List& selection, const QStringList& options);
};
