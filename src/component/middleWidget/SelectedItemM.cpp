/*
 * Assembles a form row from left to right as a list of parts and wraps it in a tappable container
 * with a divider at the bottom. The order in which parts are appended is the order on screen, and
 * each optional part brings its own spacing along, so leaving one out leaves no stray gap. No
 * state is kept; everything shown follows from the props and the theme.
 */
#include "component/middleWidget/SelectedItemM.h"

#include "component/middleWidget/FormTips.h"
#include "component/staticConst/Icons.h"
#include "kit/material/InkWell.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

kit::WidgetRef SelectedItem::build(kit::BuildContext& context) const {
    const kit::Color contentColor = props.textColorLight ? kit::Color(0xFF2196F3) : kit::Color(0xFF999999);
    const kit::Color chevronColor = props.textColorLight ? kit::Color(0xFF2196F3) : kit::Color(0xFF9E9E9E);
    kit::WidgetList parts;
    if (props.isRequired) {
        parts.push_back(
            kit::make<kit::Text>({.data = u"*"_s, .style = kit::TextStyle{.color = kit::Color(0xFFF44336)}}));
        parts.push_back(kit::make<kit::SizedBox>({.width = 2}));
    }
    kit::WidgetRef title = kit::make<kit::Text>({.data = props.title});
    // A limited title takes a width of 60 whatever its text; otherwise it is as wide as the text.
    parts.push_back(props.titleWidthLimit ? kit::make<kit::SizedBox>({.width = 60, .child = title}) : title);
    if (props.isTips) {
        // The tip opens on a later tap, so this context must still be alive then; the text travels
        // as a copy.
        kit::BuildContext* row = &context;
        parts.push_back(form_tips::helpIcon([row, text = props.tipsText] { form_tips::show(*row, text); }));
    }
    parts.push_back(kit::make<kit::SizedBox>({.width = 16}));
    // Takes the width that the other parts leave, which pushes the chevron and the mark to the
    // right; longer text ends in an ellipsis.
    parts.push_back(kit::make<kit::Expanded>(
        {.flex = 4,
         .child = kit::make<kit::Text>(
             {.data = props.content,
              .style = kit::TextStyle{.color = contentColor},
              .textAlign = props.textAlign,
              .overflow = kit::TextOverflow::ellipsis,
              .maxLines = props.maxLines ? std::optional<int>(static_cast<int>(*props.maxLines)) : std::nullopt})}));
    if (props.extra) {
        parts.push_back(kit::make<kit::SizedBox>({.width = 8}));
        parts.push_back(props.extra);
    }
    parts.push_back(kit::make<kit::SizedBox>({.width = 8}));
    // An unset maxLines counts as different from 1: unset or 3 lowers the chevron by 2, exactly 1
    // leaves it in place.
    const double drop = props.maxLines == std::optional<std::int64_t>(1) ? 0 : 2;
    // Without a tap handler the chevron is invisible but still takes its room, so the content is
    // equally wide in both cases.
    parts.push_back(kit::make<kit::Opacity>(
        {.opacity = props.onTap ? 1.0 : 0.0,
         .child = kit::Transform::translate(
             {0, drop}, kit::make<kit::Icon>(
                            {.icon = iconDataFromJson(base::Value(u"chevron_right"_s)), .color = chevronColor}))}));
    // A number without a mark shows nothing rather than failing.
    const std::int64_t info = props.infoIndex.value_or(-1);
    // An unset index arrives as -1, passes both tests and takes mark 0, whose transparent colour
    // only reserves the room. With four marks, 2 shows the third one, while 0 and 4 add nothing.
    if (info != 0 && info < static_cast<std::int64_t>(std::size(SelectedItemM::infoList))) {
        const SelectedItemM::Mark& mark = SelectedItemM::infoList[info < 0 ? 0 : info];
        parts.push_back(kit::make<kit::SizedBox>({.width = 8}));
        parts.push_back(form_tips::statusMark(QString::fromUtf16(mark.icon), mark.color));
    }
    const kit::ThemeData& theme = kit::Theme::of(context);
    // The height starts at 50 and grows with the content. The left indent is a margin and not
    // padding, so the divider, drawn inside the margin, begins at the indent too.
    return kit::make<kit::InkWell>(
        {.onTap = props.onTap,
         .child = kit::make<kit::Container>(
             {.constraints = kit::BoxConstraints(0, std::numeric_limits<double>::infinity(), 50,
                                                 std::numeric_limits<double>::infinity()),
              .margin = kit::EdgeInsets::only(15),
              .padding = kit::EdgeInsets::only(0, 15, 15, 15),
              .decoration =
                  kit::BoxDecoration{.border = kit::Border{.bottom = kit::BorderSide{theme.dividerColor, 0.6}}},
              .child = kit::make<kit::Row>(
                  {.crossAxisAlignment = kit::CrossAxisAlignment::start, .children = std::move(parts)})})});
}
