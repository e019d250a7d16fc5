#pragma once
// A frame of four thin lines around a child, with optional direction handles that report when the mouse is on
// them, and a report of its own size and position after each build.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

enum class DirectionType { up, right, down, left, upRight, rightDown, downLeft, leftUp, no };
// "DirectionType." and the value's name.
QString toString(DirectionType direction);

struct LineFrameProps {
    kit::KeyRef key{};
    kit::WidgetRef child{};
    kit::Color color = kit::Colors::blue;
    double directionSize = 30;
    std::optional<std::vector<DirectionType>> direction{};
    std::function<void(DirectionType)> onDirection{};
    std::function<void(kit::Size, kit::Offset)> onSizeOffset{};
};
class LineFrame : public kit::PropsWidget<kit::StatefulWidget, LineFrameProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
    static constexpr double kThickness = 1;
};
