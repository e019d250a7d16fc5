#pragma once
// The category selection page: a top bar with "完成", a search field with an optional category drop-down, an
// optional "全部选择" row and extra views, then the items, each picked or unpicked by a tap. Its state keeps the
// page's working lists, search text and current category across rebuilds.
#include "base/Value.h"
#include "kit/widgets/Framework.h"

#include <functional>

class AdminMenuSelectItemM final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        QString title{};
        QString searchHintText{};
        base::Value listData{};
        QString mainKey{};
        base::Value menuList{};
        QString menuKey{};
        base::Value selectedIdList{};
        base::Value selectedMapList{};
        bool isSelectAll = false;
        bool isGoBack = true;
        std::vector<kit::WidgetRef> extraViews{};
        // The picked ids and the picked items, on "完成".
        std::function<void(const base::Value&, const base::Value&)> onResult{};
    };
    explicit AdminMenuSelectItemM(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;

    static kit::KeyRef doneKey();
    static kit::KeyRef backKey();
    static kit::KeyRef searchKey();
    static kit::KeyRef categoriesKey();
    static kit::KeyRef selectAllKey();
    // The row of the item at this position of the item list.
    static kit::KeyRef rowKey(int i);
};
