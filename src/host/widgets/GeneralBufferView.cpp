/*
 * Shows a status page whose content is driven by a load routine taken from the widget's props. The
 * state hands that routine a rebuild function; each call changes the state's data in place and
 * builds again, and the status block under the logo is drawn from that data. The two functions at
 * the end only put buttons together and hold no state.
 */
#include "host/widgets/GeneralBufferView.h"

#include "kit/material/Buttons.h"
#include "kit/material/Progress.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"

#include <QtCore/QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace kit;

class GeneralBufferViewStateImpl : public StateOf<GeneralBufferView> {
public:
    void initState() override {
        // After the first frame, so the splash is on screen while the routine works.
        QTimer::singleShot(0, [this, alive = std::weak_ptr<bool>(alive_)] {
            // The timer is not tied to the state, so it can fire after the state has been
            // destroyed; nothing of `this` may be touched before this check.
            if (alive.expired()) return;
            // The load routine may keep this function for as long as it likes. The weak pointer is
            // tested first because even mounted() needs a living state.
            BufferRebuild rebuild = [this, alive](const std::function<void(GeneralBufferViewState&)>& change) {
                if (alive.expired() || !mounted()) return;
                setState([&] { change(data_); });
            };
            // Without a load routine the page stays as it starts: the ring with no message.
            if (const auto& load = widget().props.load) TqNorm::spawn(load(std::move(rebuild)));
        });
    }

    WidgetRef build(BuildContext&) override {
        const WidgetRef logo = Image::asset(u"assets/images/tqlogo.png"_s, {.fit = BoxFit::contain}, u"varn"_s);
        // The logo takes the height left over by the gaps of 40 and 80 and the status block.
        const WidgetRef content =
            make<Column>({.children = {make<Expanded>({.child = logo}), make<SizedBox>({.height = 40}),
                                       GeneralBufferView::statusBlock(data_), make<SizedBox>({.height = 80})}});
        return make<Container>(
            {.decoration = BoxDecoration{.gradient = makeGradient<LinearGradient>(
                                             {.begin = Alignment::topCenter(),
                                              .end = Alignment::bottomCenter(),
                                              .colors = {Color(0xFF0149B8), Color(0xFF2677ED)}})},
             .child = make<Center>({.child = make<FractionallySizedBox>({.widthFactor = 0.5, .child = content})})});
    }

private:
    GeneralBufferViewState data_;
    // Only weak pointers to this are handed out, so it expires together with the state.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<kit::State> GeneralBufferView::createState() const {
    return std::make_unique<GeneralBufferViewStateImpl>();
}

kit::WidgetRef GeneralBufferView::statusBlock(const GeneralBufferViewState& state) {
    using namespace kit;
    // A replacement wins over error and message, which are then not drawn, until it is set back to
    // null.
    if (state.replacement) return state.replacement;
    const bool error = state.error.value_or(false);
    WidgetList rows;
    rows.push_back(
        error ? make<Icon>({.icon = IconData::material(0xe000), .size = 30, .color = Color(0xFFF44336)})
              : make<SizedBox>({.width = 30,
                                .height = 30,
                                .child = make<CircularProgressIndicator>({.color = Colors::white, .strokeWidth = 3})}));
    // An unset message adds no row, while a set but empty one still adds its padding.
    if (state.message)
        rows.push_back(make<Padding>(
            {.padding = EdgeInsets::only(0, 16),
             .child = make<Text>(
                 {.data = *state.message, .style = TextStyle{.color = error ? Color(0xFFF44336) : Colors::white}})}));
    return make<Column>({.mainAxisSize = MainAxisSize::min, .children = std::move(rows)});
}

kit::WidgetRef WElevatedButton(const QString& text, std::function<void()> onPressed) {
    using namespace kit;
    return make<ElevatedButton>(
        {.style = ElevatedButton::styleFrom({.backgroundColor = Colors::white.withOpacity(0.6)}),
         .onPressed = std::move(onPressed),
         .child = make<Text>({.data = text, .style = TextStyle{.color = Color(0xFF2196F3)}})});
}

kit::WidgetRef WLogin(std::function<void()> retry, std::function<void()> clearAndRetry) {
    using namespace kit;
    return make<Column>(
        {.mainAxisSize = MainAxisSize::min,
         .children = {WElevatedButton(u"登录失败！继续尝试？"_s, std::move(retry)), make<SizedBox>({.height = 16}),
                      WElevatedButton(u"清空本地信息重试"_s, std::move(clearAndRetry))}});
}
