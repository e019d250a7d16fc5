#pragma once
// The chips of the select components: compact choice chips without a check mark, flowing in lines.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <functional>

namespace select_chips {

struct Look {
    kit::Color selectedText;
    kit::Color selectedBackground;
    kit::Color text;
    kit::Color background;
};

// One chip with a gap of 4 on its right; a tap reports the state it asks for (the opposite of `selected`).
kit::WidgetRef chip(const QString& label, bool selected, bool bold, const Look& look,
                    std::function<void(bool)> onSelected);

// The chips in lines, 4 between the lines.
kit::WidgetRef flow(kit::WidgetList chips);

} // namespace select_chips
