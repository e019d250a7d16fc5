/*
 * Supplies the help icon, the tips card and the status marks for form rows. The icon only runs the
 * function it is given, so the caller links it to `show` and picks the context whose box the card
 * hangs from. Icon and marks share one wrapper, which gives them the same label and hint for
 * assistive technology.
 */
#include "component/middleWidget/FormTips.h"

#include "component/staticConst/Icons.h"
#include "kit/material/Menus.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/SemanticsWidgets.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace form_tips {

namespace {

kit::WidgetRef tipsLabelled(kit::WidgetRef child) {
    return kit::make<kit::Semantics>(
        {.properties = {.label = u"提示"_s, .hint = u"提示信息"_s}, .child = std::move(child)});
}

} // namespace

kit::WidgetRef helpIcon(std::function<void()> onTap) {
    return tipsLabelled(kit::make<kit::TapTarget>(
        {.onActivate = std::move(onTap),
         .child = kit::make<kit::Icon>({.icon = iconDataFromJson(base::Value(u"help_outline"_s)),
                                        .size = 18,
                                        .color = kit::Color(0x8A000000)})}));
}

void show(kit::BuildContext& context, const QString& text) {
    // The box is measured once, at the call, and the card is given that fixed rectangle.
    const kit::Rect target = kit::globalBoxOf(context);
    const auto media = kit::MediaQuery::maybeOf(context);
    // Leaves 40 of the screen's width free, so a width of 400 gives 360. Without media data the
    // target's width stands in, and the floor of 0 stops a width below 40 from giving a negative
    // limit.
    const double maxWidth = std::max(0.0, (media ? media->size.width : target.width()) - 40);
    // The builder holds copies of the text and width, so it does not rely on this call's locals.
    kit::ToastService::instance().showAttached(
        {.attachedBuilder =
             [text, maxWidth](const kit::CloseFunc&) {
                 return kit::make<kit::Container>(
                     {.constraints = kit::BoxConstraints(0, maxWidth, 0, std::numeric_limits<double>::infinity()),
                      .padding = kit::EdgeInsets::symmetric(8, 4),
                      .color = kit::Color(0xFF404040),
                      .child = kit::make<kit::Text>(
                          {.data = text, .style = kit::TextStyle{.color = kit::Color(0xFFFFFFFF)}})});
             },
         .target = target,
         .preferDirection = kit::PreferDirection::bottomRight,
         .groupKey = u"formTips"_s,
         .onlyOne = true});
}

kit::WidgetRef statusMark(const QString& iconName, kit::Color color) {
    return tipsLabelled(
        kit::make<kit::Icon>({.icon = iconDataFromJson(base::Value(iconName)), .size = 18, .color = color}));
}

} // namespace form_tips
