#include "norm/MapListTreeList.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

class MapListTreeListState : public StateOf<MapListTreeList> {
public:
    void initState() override { open_ = widget().props.expandedByDefault; }

    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        const QString arrow = open_ ? u"▾ "_s : u"▸ "_s;
        WidgetList rows;
        rows.push_back(make<GestureDetector>({.behavior = HitTestBehavior::opaque,
                                              .onTap = [this] { setState([this] { open_ = !open_; }); },
                                              .child = make<Text>({.data = arrow + MapListTreeList::summary(
                                                                                       p.data, p.rootKey)})}));
        if (open_)
            rows.push_back(make<Padding>({.padding = EdgeInsets::only(16),
                                          .child = make<Text>({.data = MapListTreeList::bodyText(p.data)})}));
        return make<Column>(
            {.mainAxisSize = MainAxisSize::min, .crossAxisAlignment = CrossAxisAlignment::start, .children = rows});
    }

private:
    bool open_ = false;
};

} // namespace

std::unique_ptr<State> MapListTreeList::createState() const {
    return std::make_unique<MapListTreeListState>();
}

QString MapListTreeList::summary(const base::Value& data, const QString& rootKey) {
    QString count;
    if (data.isMap())
        count = u"{"_s + QString::number(data.asMap()->size()) + u"}"_s;
    else if (data.isList())
        count = u"["_s + QString::number(data.asList()->size()) + u"]"_s;
    else
        count = base::textForm(data);
    return rootKey.isEmpty() ? count : rootKey + u" "_s + count;
}

QString MapListTreeList::bodyText(const base::Value& data) {
    try {
        return base::jsonEncode(data, {.indent = 2});
    } catch (const base::JsonError&) {
        return base::textForm(data);
    }
}
