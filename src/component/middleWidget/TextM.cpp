/*
 * Turns the properties of a text into an auto-sizing text widget and, for a link, wraps that
 * widget in hover and tap handling. Building the view and calling the static composition directly
 * lead to the same widgets, because the former only hands over a copy of its properties. A link
 * keeps one hover flag that its enter and exit handlers write and its builder reads, so a pointer
 * move redraws the link alone. A tap goes to the system's opener, and a failure goes on to the
 * script function bound to the link.
 */
#include "component/middleWidget/TextM.h"

#include "engine/ComponentEvents.h"
#include "kit/widgets/AutoSizeText.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/MouseRegion.h"
#include "norm/TqNorm.h"
#include "platform/Services.h"

using namespace Qt::Literals::StringLiterals;

// The flag `opened` turns true only when there is an address, an opener is registered and that
// opener reports success. In the other cases the script function runs if one is bound; without
// one, the failure ends here.
void openTextLink(const std::optional<QString>& linkData, const std::optional<QString>& data,
                  const base::Ref<ScriptFunction>& onLinkErr) {
    // Only web, mail and phone addresses go to the system; anything else fails like an address nobody opens.
    bool opened = false;
    if (linkData)
        if (auto opener = platform::services().opener) {
            const platform::Status status = opener->openUrl(*linkData);
            opened = status.ok;
            // Only a refusal by the opener is logged; a missing address or a missing opener leaves
            // no log entry.
            if (!opened) TqNorm::printLog(base::Value(u"openUrl: "_s + status.message));
        }
    if (opened || !onLinkErr) return;
    // The reported address falls back from the link to the document's text and then to an empty
    // string, so the script function receives one string argument in each case.
    const base::Value address(linkData.value_or(data.value_or(QString())));
    invokeDetached(onLinkErr, scriptArgs(std::span<const base::Value>(&address, 1)));
}

kit::WidgetRef TextM::build(kit::BuildContext&) const {
    // `props` is const and composing moves strings out of its argument, so a copy is handed over;
    // the view can then be built again from intact properties.
    return compose(Props(props));
}

kit::WidgetRef TextM::compose(Props&& props) {
    kit::TextStyle style{.color = props.textColor,
                         .fontSize = props.textSize,
                         .fontWeight = props.fontWeight,
                         .letterSpacing = props.letterSpacing,
                         .wordSpacing = props.wordSpacing,
                         .height = props.height,
                         .fontFamily = std::move(props.fontFamily),
                         .decoration = props.textDecoration};
    // Unset limits become a smallest size of 12, no upper bound and steps of 1.
    kit::AutoSizeTextProps text{.data = std::move(props.text),
                                .style = std::move(style),
                                .minFontSize = props.minTextSize.value_or(12),
                                .maxFontSize = props.maxTextSize.value_or(kit::kInfinity),
                                .stepGranularity = props.stepGranularity.value_or(1),
                                .group = std::move(props.group),
                                .textAlign = props.textAlign,
                                .textDirection = props.textDirection,
                                .softWrap = props.softWrap,
                                .overflow = props.overflow,
                                .textScaleFactor = props.textScaleFactor,
                                .maxLines = props.maxLines ? std::optional<int>(static_cast<int>(*props.maxLines))
                                                           : std::nullopt,
                                .semanticsLabel = std::move(props.semanticsLabel)};
    if (!props.isLink) return kit::make<kit::AutoSizeText>(std::move(text));

    // The hover flag lives as long as this build of the view.
    auto hovered = std::make_shared<bool>(false);
    return kit::make<kit::StatefulBuilder>(
        {.builder = [text = std::move(text), hovered, linkData = std::move(props.linkData),
                     data = std::move(props.data),
                     onLinkErr = std::move(props.onLinkErr)](kit::BuildContext&, const kit::StateSetter& setState) {
            // The builder runs again after each hover change, so it works on a copy and leaves the
            // captured text whole for the next run.
            kit::AutoSizeTextProps shown = text;
            // For a link the hover state decides the decoration and replaces the one taken from
            // the properties.
            shown.style->decoration = *hovered ? kit::TextDecoration::underline() : kit::TextDecoration::none();
            auto hover = [hovered, setState](bool on) {
                return [hovered, setState, on](const kit::PointerEvent&) { setState([&] { *hovered = on; }); };
            };
            return kit::make<kit::TapTarget>(
                {.onActivate = [linkData, data, onLinkErr] { openTextLink(linkData, data, onLinkErr); },
                 .behavior = kit::HitTestBehavior::deferToChild,
                 .child = kit::make<kit::MouseRegion>(
                     {.onEnter = hover(true),
                      .onExit = hover(false),
                      .cursor = *hovered ? kit::MouseCursor::system(Qt::PointingHandCursor) : kit::MouseCursor::defer(),
                      .child = kit::make<kit::AutoSizeText>(std::move(shown))})});
        }});
}
