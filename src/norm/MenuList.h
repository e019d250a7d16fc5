#pragma once
// A compact drop-down chooser: a bordered box with the current choice and an arrow that opens a small pop-up list
// of the choices, with a search field that also finds Chinese items by their pinyin.
#include "base/Value.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

struct MenuListProps {
    // Every MenuList is a fresh view with a fresh state.
    kit::KeyRef key = kit::uniqueKey();
    base::Value value{};
    std::function<void(const base::Value&)> onChanged{};
    std::function<kit::WidgetRef(kit::BuildContext&, const base::Value&)> builder{};
    std::vector<base::Value> items{};
    bool enableFind = true;
    double width = 100;
    double height = 330;
    double itemExtent = 33;
    QString hint = QStringLiteral("请选择");
};
class MenuList : public kit::PropsWidget<kit::StatefulWidget, MenuListProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;

    // True when the item's text contains the search text, else its pinyin initials, else its full pinyin with
    // syllables separated by single spaces. Case-sensitive.
    static bool defaultFindWhere(const QString& text, const base::Value& item);
};
