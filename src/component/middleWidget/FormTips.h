#pragma once
// What the titled form rows share: the tips pop-up of their help icon and the status marks at their end.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

namespace form_tips {

// The help icon after a row's title; a tap opens the tips pop-up under the box of `row`.
kit::WidgetRef helpIcon(std::function<void()> onTap);

// Opens `text` in a dark card under the box of `context`, from its left edge. One at a time; it closes on a tap
// outside it.
void show(kit::BuildContext& context, const QString& text);

// A status icon of size 18 by its icon-table name, labelled for assistive technology.
kit::WidgetRef statusMark(const QString& iconName, kit::Color color);

} // namespace form_tips
