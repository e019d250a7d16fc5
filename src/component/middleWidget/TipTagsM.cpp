/*
 * Draws a tip banner from a descriptor it holds weakly, and opens or closes it through an animated
 * clip. Each build reads the descriptor again and works out whether the banner is open, whether it
 * has an icon, and whether its content is the given child or a text with links. Dismissing stores
 * the current text in the script cache under the descriptor's key and triggers a new build, which
 * compares the stored text with the shown one and closes the banner. In the application under
 * edit, stored dismissals are ignored and none is written.
 */
#include "component/middleWidget/TipTagsM.h"

#include "component/middleWidget/AnimatedClipRect.h"
#include "component/middleWidget/ScriptCache.h"
#include "component/widget/TipTagsT.h"
#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/VarnToast.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char32_t kErrorGlyph = 0xE000;
const kit::Color kLinkBlue(0xFF2196F3);

class TipTagsMState final : public kit::StateOf<TipTagsM> {
public:
    void initState() override {
        component_ = widget().props.component;
        // The application is looked up once here and stays null if the descriptor is already gone.
        if (auto c = component_.lock()) app_ = componentGetApp(c.get());
    }

    kit::WidgetRef build(kit::BuildContext& context) override {
        using namespace kit;
        const auto& p = widget().props;
        auto c = component_.lock();
        // The weak reference may have expired since the last build; the banner then takes no
        // space.
        if (!c) return SizedBox::shrink();
        const QString text = c->tipsText.value_or(QString());
        // The null test keeps a banner without an application from counting as edited when there
        // is no edited application either.
        const bool design = app_ && app_ == app_edit();
        const bool remembers = p.autoShowOrHide == true;
        // A stored dismissal closes the banner only if it has no child of its own, remembering is
        // on and the application is not being edited. Otherwise the descriptor decides, and an
        // unset `isHide` counts as visible.
        const bool open = (!p.child && !design && remembers && dismissed(*c, text)) ? false : c->isHide != true;
        const bool glyph = c->isShowTipsIcon != false;

        WidgetRef content = p.child;
        if (!content) {
            std::vector<InlineSpan> spans;
            const TextStyle link{.color = kLinkBlue, .decoration = TextDecoration::underline()};
            const MouseCursor hand = MouseCursor::system(Qt::PointingHandCursor);
            if (p.allowCustomEvents == true)
                spans.push_back(TextSpan{.text = p.customEventsTitle.value_or(QString()),
                                         .style = link,
                                         .onTap =
                                             [tap = p.onCustomEvents] {
                                                 if (tap) tap();
                                             },
                                         .mouseCursor = hand});
            spans.push_back(TextSpan{.text = u"  "_s});
            // The link that stops the tip from showing is left out once this text is dismissed,
            // but stays visible while editing, where tapping it only shows a notice.
            if (remembers && (design || !dismissed(*c, text)))
                spans.push_back(TextSpan{
                    .text = u"不再提示"_s, .style = link, .onTap = [this] { dismiss(); }, .mouseCursor = hand});
            content = make<RichText>(
                {.text = TextSpan{.text = text, .style = TextStyle{.color = Colors::black}, .children = spans}});
        }
        std::vector<WidgetRef> row;
        if (glyph)
            row.push_back(
                make<Padding>({.padding = EdgeInsets::symmetric(12, 0),
                               .child = make<Icon>({.icon = IconData::material(kErrorGlyph), .color = kLinkBlue})}));
        // The icon already brings 12 of padding on its right, so the content adds 8 on the left
        // only when there is no icon.
        row.push_back(make<Expanded>(
            {.child = make<Padding>({.padding = EdgeInsets::fromLTRB(glyph ? 0 : 8, 8, 8, 8), .child = content})}));
        const ThemeData& theme = Theme::of(context);
        WidgetRef banner = make<Container>({.constraints = BoxConstraints(0, kInfinity, 56, kInfinity),
                                            .margin = EdgeInsets::all(8),
                                            .decoration = BoxDecoration{.color = Color(0xFFFFF4CE),
                                                                        .border = Border::all(theme.dividerColor, 1),
                                                                        .borderRadius = BorderRadius::circular(4)},
                                            .child = make<Row>({.children = std::move(row)})});
        return make<AnimatedClipRect>({.child = banner, .open = open});
    }

private:
    // Compares the cached text with the current one instead of storing a plain flag, so an edited
    // tip shows again: with "A" stored and "B" as the text, this gives false. A descriptor without
    // a key is never dismissed.
    bool dismissed(const TipTagsT& c, const QString& text) const {
        const auto key = c.dismissalKey();
        if (!key) return false;
        const base::Value cached = scriptCacheGet(app_, *key);
        return cached.isString() && cached.toString() == text;
    }

    void dismiss() {
        auto c = component_.lock();
        if (!c) return;
        if (app_ && app_ == app_edit()) {
            VarnToast::showText(u"设计模式下忽略本次操作"_s);
            return;
        }
        if (const auto key = c->dismissalKey())
            scriptCachePut(app_, *key, base::Value(c->tipsText.value_or(QString())));
        // Rebuilds after the cache is written, so that the new build finds the dismissal and
        // closes the banner.
        setState();
    }

    std::weak_ptr<TipTagsT> component_;
    AppT* app_ = nullptr;
};

} // namespace

std::unique_ptr<kit::State> TipTagsM::createState() const {
    return std::make_unique<TipTagsMState>();
}
