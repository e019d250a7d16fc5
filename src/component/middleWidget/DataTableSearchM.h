#pragma once
// The report search panel's view: one collapsible section per search field, each with the editor of its kind.
// It keeps no copy of the fields: every build reads the field maps afresh and every input is written into them.
#include "base/Value.h"
#include "engine/RunTimeLib.h"
#include "kit/text/TextInputType.h"
#include "kit/widgets/Framework.h"

#include <functional>

struct DataTableSearchMProps {
    kit::KeyRef key{};
    base::Value listData{};
    // Called after every report of a time-range field's selector.
    base::Ref<ScriptFunction> onSearchReflesh{};
};
class DataTableSearchM : public kit::PropsWidget<kit::StatefulWidget, DataTableSearchMProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// A titled section whose content a toggle at the end of its header shows and hides; it starts expanded.
struct SearchHeaderProps {
    kit::KeyRef key{};
    kit::Color lineColor{0xFFE0E0E0};
    QString title{};
    kit::WidgetRef content{};
    kit::EdgeInsets contentInset = kit::EdgeInsets::only(0, 4, 0, 0);
};
class SearchHeader : public kit::PropsWidget<kit::StatefulWidget, SearchHeaderProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

// A rounded text box with a clear button; its text is set once, when its state is made.
struct TTextFieldProps {
    kit::KeyRef key{};
    QString initialText{};
    std::function<void(const QString&)> onChanged{};
    kit::TextInputType keyboardType = kit::TextInputType::text();
};
class TTextField : public kit::PropsWidget<kit::StatefulWidget, TTextFieldProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};
