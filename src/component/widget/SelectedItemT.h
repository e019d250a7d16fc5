#pragma once
// A form row that shows a title and the value chosen for it; a tap runs the row's event, which does the choosing.
#include "component/enum/TextAlign.h"
#include "component/widget/FormFamily.h"

class SelectedItemT final : public Descriptor<SelectedItemT> {
public:
    SelectedItemT();

    std::optional<QString> title = QString();
    std::optional<QString> content = QString();
    std::optional<kit::TextAlign> textAlign = kit::TextAlign::start;
    std::optional<bool> textColorLight = false;
    std::optional<std::int64_t> maxLines = 1;
    std::optional<bool> isRequired = false;
    std::optional<bool> isTips = false;
    std::optional<QString> tipsText = QString();
    std::optional<bool> titleWidthLimit = true;
    std::optional<std::int64_t> infoIndex = 0;
    ComponentRef extraWidget;

    static KeyTable<SelectedItemT> describe();
    kit::WidgetRef build() override;
};
