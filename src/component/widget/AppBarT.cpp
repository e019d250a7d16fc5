/*
 * Builds the toolkit's app bar from document properties and decides whether it needs a back button
 * of its own. The application has its own navigator inside that of its host, so the toolkit's bar
 * cannot tell from the inner one alone that the application itself can be left. `build` defers the
 * work to a builder, since finding the navigators needs a context. A bar without a `leading`
 * component then asks `getBack`, which calls `backW` once and keeps its answer.
 */
#include "component/widget/AppBarT.h"

#include "component/widget/ScaffoldT.h"
#include "engine/ComponentTree.h"
#include "engine/EditingEnvironmentType.h"
#include "kit/material/Scaffold.h"
#include "kit/navigation/Localizations.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Icon.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// The navigator that shows the application's pages, and the one that holds the application.
struct AppBarNavigators {
    // Either pointer may be null: `own` where no navigator surrounds the context, and `enclosing`
    // where there is no second one further out.
    kit::NavigatorState* own = nullptr;
    kit::NavigatorState* enclosing = nullptr;
};

AppBarNavigators appNavigatorsAt(kit::BuildContext& context) {
    AppBarNavigators n;
    n.own = kit::Navigator::maybeOf(context);
    // The search starts from the inner navigator's own context, so it finds the next navigator
    // outwards and not the same one again.
    if (n.own) n.enclosing = n.own->context().findAncestorStateOfType<kit::NavigatorState>();
    return n;
}

// Goes back a page in the application, or leaves it from its first page. The route is not asked first.
void appBarPagePop(kit::BuildContext& context) {
    // Looked up again at each press, because pages may have been opened or closed since the button
    // was built. The inner navigator goes first: with two pages in the application the press
    // closes the second, and with one page it closes the host's route instead. If neither can go
    // back, nothing happens.
    const AppBarNavigators n = appNavigatorsAt(context);
    if (n.own && n.own->canPop())
        n.own->pop();
    else if (n.enclosing && n.enclosing->canPop())
        n.enclosing->pop();
}

kit::WidgetRef appBarBackButton() {
    return kit::make<kit::Builder>({.builder = [](kit::BuildContext& context) {
        // The press handler keeps a pointer to this builder's context, so it must not run after
        // the button has left the tree.
        kit::BuildContext* at = &context;
        return kit::make<kit::IconButton>({.key = kit::valueKey(u"appbar-back"_s),
                                           .tooltip = kit::KitLocalizations::of(context).backButtonTooltip,
                                           .onPressed = [at] { appBarPagePop(*at); },
                                           .icon = kit::make<kit::Icon>({.icon = kit::IconData::material(0xe5c4)})});
    }});
}
} // namespace

AppBarT::AppBarT()
    : Descriptor(u"AppBar"_s, u"AppBarT"_s, u"title"_s) {}

KeyTable<AppBarT> AppBarT::describe() {
    return KeyTable<AppBarT>()
        .alias()
        .slot(u"leading"_s, &AppBarT::leading)
        .prop(u"automaticallyImplyLeading"_s, &AppBarT::automaticallyImplyLeading)
        .slot(u"title"_s, &AppBarT::title)
        .listSlot(u"actions"_s, &AppBarT::actions, key_flag::standard | key_flag::emptyAsNull)
        .slot(u"flexibleSpace"_s, &AppBarT::flexibleSpace)
        .slot(u"bottom"_s, &AppBarT::bottom)
        .prop<CastDouble>(u"elevation"_s, &AppBarT::elevation)
        .prop(u"shadowColor"_s, &AppBarT::shadowColor)
        .prop(u"backgroundColor"_s, &AppBarT::backgroundColor)
        .prop(u"foregroundColor"_s, &AppBarT::foregroundColor)
        .prop(u"primary"_s, &AppBarT::primary)
        .prop(u"centerTitle"_s, &AppBarT::centerTitle)
        .prop(u"excludeHeaderSemantics"_s, &AppBarT::excludeHeaderSemantics)
        .prop<CastDouble>(u"titleSpacing"_s, &AppBarT::titleSpacing)
        .prop<CastDouble>(u"toolbarOpacity"_s, &AppBarT::toolbarOpacity)
        .prop<CastDouble>(u"bottomOpacity"_s, &AppBarT::bottomOpacity)
        .prop<CastDouble>(u"toolbarHeight"_s, &AppBarT::toolbarHeight)
        .prop<CastDouble>(u"leadingWidth"_s, &AppBarT::leadingWidth)
        .prop(u"systemOverlayStyle"_s, &AppBarT::systemOverlayStyle);
}

// The first answer holds for the life of the descriptor: later changes to the page stack or to
// `automaticallyImplyLeading` do not alter it. It is asked for only when the document sets no
// `leading`.
kit::WidgetRef AppBarT::getBack(kit::BuildContext& context) {
    // A separate flag is needed because a null button is a valid answer and has to be remembered
    // too.
    if (!backComputed_) {
        backButton_ = backW(context);
        backComputed_ = true;
    }
    return backButton_;
}

kit::WidgetRef AppBarT::backW(kit::BuildContext& context) {
    // A bar outside an application (hand-written JSON) has no application to leave.
    AppT* app = componentGetApp(this);
    // The application returned by `app_edit()` gets no button of its own either.
    if (!app || app == app_edit()) return nullptr;
    const bool imply = automaticallyImplyLeading.value_or(true);
    const AppBarNavigators n = appNavigatorsAt(context);
    const bool ownCanPop = n.own && n.own->canPop();
    // On the application's first page the button appears only if the host can go back and the bar
    // may imply a leading widget. With one page inside and two in the host, it is shown and leaves
    // the application; with one page in each, it is not.
    if (!ownCanPop) return n.enclosing && n.enclosing->canPop() && imply ? appBarBackButton() : nullptr;
    // Over an end drawer the toolkit's bar shows no back button of its own.
    const auto* scaffold = dynamic_cast<const ScaffoldT*>(parent.lock().get());
    // Only a bar placed directly in a `ScaffoldT` can find its frame. With any other parent, or
    // before there is a frame, the drawer check is skipped.
    const kit::ScaffoldState* frame = scaffold ? scaffold->frame() : nullptr;
    if (frame && frame->hasEndDrawer() && imply) return appBarBackButton();
    // Null does not rule out a back button: the toolkit's bar still receives
    // `automaticallyImplyLeading` and may add its own.
    return nullptr;
}

kit::WidgetRef AppBarT::build() {
    using layout_family::childView;
    // The builder may run after the descriptor is gone, so it holds a weak reference and then
    // yields no widget.
    std::weak_ptr<Component> weak = weak_from_this();
    return kit::make<kit::Builder>({.builder = [weak](kit::BuildContext& context) -> kit::WidgetRef {
        auto self = std::static_pointer_cast<AppBarT>(weak.lock());
        if (!self) return nullptr;
        AppBarT& s = *self;
        // An unset slot becomes an empty reference, so the toolkit's bar leaves that part out. The
        // title goes through `childView` instead, which is also given the descriptor.
        auto optionalView = [](const ComponentRef& c) { return c ? c->builder() : kit::WidgetRef{}; };
        kit::WidgetList actionViews;
        // Without actions the list stays empty, so the toolkit's bar gets an empty list in that
        // case.
        if (s.actions)
            for (const auto& action : *s.actions)
                actionViews.push_back(action->builder());
        // The strip below the toolbar gets one height whatever its child asks for.
        kit::WidgetRef strip =
            s.bottom
                ? kit::make<kit::PreferredSize>({.preferredSize = {kit::kInfinity, 56}, .child = s.bottom->builder()})
                : kit::WidgetRef{};
        // Settings that a document leaves out are those of a new bar.
        return kit::make<kit::AppBar>({.leading = s.leading ? s.leading->builder() : s.getBack(context),
                                       .automaticallyImplyLeading = s.automaticallyImplyLeading.value_or(true),
                                       .title = childView(s.title, &s),
                                       .actions = actionViews,
                                       .flexibleSpace = optionalView(s.flexibleSpace),
                                       .bottom = strip,
                                       .elevation = s.elevation,
                                       .shadowColor = s.shadowColor,
                                       .backgroundColor = s.backgroundColor,
                                       .foregroundColor = s.foregroundColor,
                                       .primary = s.primary.value_or(true),
                                       .centerTitle = s.centerTitle,
                                       .excludeHeaderSemantics = s.excludeHeaderSemantics.value_or(false),
                                       .titleSpacing = s.titleSpacing,
                                       .toolbarOpacity = s.toolbarOpacity.value_or(1.0),
                                       .bottomOpacity = s.bottomOpacity.value_or(1.0),
                                       .toolbarHeight = s.toolbarHeight,
                                       .leadingWidth = s.leadingWidth,
                                       .systemOverlayStyle = s.systemOverlayStyle});
    }});
}
