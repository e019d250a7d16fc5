#pragma once
// A view that is at once a draggable and a drop target of the one shared drag model. It decides nothing itself:
// seven callbacks do, and a tips bar above the dragged image says whether the current drop would be accepted.
#include "kit/foundation/Listenable.h"
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

#include <any>
#include <functional>
#include <memory>

class DragWidget;
using TipsNotifier = kit::ValueNotifier<QString>;

// The drag in progress: the dragged operand, the target's operand and the DragWidget being dragged.
class DragData {
public:
    std::any dragged{};
    std::any target{};
    std::shared_ptr<const DragWidget> widget{};
};

// The one drag model, created at first use.
DragData& dragModel();

struct DragWidgetProps {
    kit::KeyRef key{};
    kit::WidgetRef child{};
    std::function<void()> onDragCancel{};
    std::function<void(DragData&, TipsNotifier&)> onDragAccept{};
    std::function<bool(DragData&, TipsNotifier&)> onDragGoTarget{};
    std::function<void(DragData&, TipsNotifier&)> onDragLeave{};
    std::function<void(DragData&, TipsNotifier&)> onDragStart{};
    std::function<void(DragData&, TipsNotifier&)> onTargetLeave{};
    std::function<bool(DragData&, TipsNotifier&)> onTargetEnter{};
};
class DragWidget : public kit::PropsWidget<kit::StatefulWidget, DragWidgetProps> {
public:
    explicit DragWidget(Props p);
    std::unique_ptr<kit::State> createState() const override;

    const std::shared_ptr<TipsNotifier> tipsNotifier;
    const std::shared_ptr<kit::ValueNotifier<kit::Color>> colorNotifier;
};
