#pragma once
// The chips of the multiple-choice input. Its state holds the selection between rebuilds of the component and
// hands its own list of positions over after every tap.
#include "base/Value.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <functional>

class SelectListBoxMultiple final : public kit::StatefulWidget {
public:
    struct Props {
        kit::KeyRef key{};
        base::Value listData{};
        std::optional<QString> titleKey{};
        base::Value index{};
        bool enableAll = true;
        bool enableOneSelect = false;
        kit::Color selectTextColor{};
        kit::Color selectBackGroundColor{};
        kit::Color unSelectTextColor{};
        kit::Color unSelectBackGroundColor{};
        std::function<void(const base::Value&)> onChanged{};
    };
    explicit SelectListBoxMultiple(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    std::unique_ptr<kit::State> createState() const override;
};
