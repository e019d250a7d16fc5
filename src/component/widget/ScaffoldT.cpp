/*
 * Builds the frame of a page and lets scripts work its drawers. build() passes `frameKey` to the
 * kit scaffold, and that key is the way back from this descriptor to the live state. openDrawer()
 * and closeDrawer() reach the state through scaffoldLiveFrame(), so they work only while the built
 * frame is on screen and raise an error otherwise. The parts and settings are read afresh at each
 * build.
 */
#include "component/widget/ScaffoldT.h"

#include "kit/material/Scaffold.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Basic.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using base::Value;

// The key is made once per descriptor and not in build(), so that successive builds present the
// same key and the live state, such as an open drawer, carries over. A new key for each build
// would discard that state.
ScaffoldT::ScaffoldT()
    : Descriptor(u"脚手架"_s, u"ScaffoldT"_s, u"body"_s)
    , frameKey(kit::GlobalKey<kit::ScaffoldState>::create()) {}

KeyTable<ScaffoldT> ScaffoldT::describe() {
    return KeyTable<ScaffoldT>()
        .slot(u"appBar"_s, &ScaffoldT::appBar)
        .slot(u"body"_s, &ScaffoldT::body)
        .slot(u"floatingActionButton"_s, &ScaffoldT::floatingActionButton)
        .listSlot(u"persistentFooterButtons"_s, &ScaffoldT::persistentFooterButtons,
                  key_flag::standard | key_flag::emptyAsNull)
        .slot(u"drawer"_s, &ScaffoldT::drawer)
        .slot(u"endDrawer"_s, &ScaffoldT::endDrawer)
        .slot(u"bottomNavigationBar"_s, &ScaffoldT::bottomNavigationBar)
        .slot(u"bottomSheet"_s, &ScaffoldT::bottomSheet)
        .prop(u"backgroundColor"_s, &ScaffoldT::backgroundColor)
        .prop(u"resizeToAvoidBottomInset"_s, &ScaffoldT::resizeToAvoidBottomInset)
        .prop(u"primary"_s, &ScaffoldT::primary)
        .prop(u"extendBody"_s, &ScaffoldT::extendBody)
        .prop(u"extendBodyBehindAppBar"_s, &ScaffoldT::extendBodyBehindAppBar)
        .prop(u"drawerScrimColor"_s, &ScaffoldT::drawerScrimColor)
        .prop<CastDouble>(u"drawerEdgeDragWidth"_s, &ScaffoldT::drawerEdgeDragWidth)
        .prop(u"drawerEnableOpenDragGesture"_s, &ScaffoldT::drawerEnableOpenDragGesture)
        .prop(u"endDrawerEnableOpenDragGesture"_s, &ScaffoldT::endDrawerEnableOpenDragGesture)
        .alias();
}

ExtendedMethodList ScaffoldT::getExtendedMethodList() {
    ExtendedMethodList methods = Component::getExtendedMethodList();
    methods.insert(u"openDrawer"_s,
                   layout_family::scriptMethod<ScaffoldT>(this, [](ScaffoldT& s, std::span<const Value> args) {
                       // Only a boolean true selects the end drawer; no argument, false, or a
                       // value of another type such as 1 selects the start drawer. The emptiness
                       // test must come first, because args[0] does not exist in an empty call.
                       s.openDrawer(!args.empty() && args[0].isBool() && args[0].toBool());
                       return Value();
                   }));
    methods.insert(u"closeDrawer"_s,
                   layout_family::scriptMethod<ScaffoldT>(this, [](ScaffoldT& s, std::span<const Value>) {
                       s.closeDrawer();
                       return Value();
                   }));
    return methods;
}

kit::WidgetRef ScaffoldT::build() {
    using layout_family::childView;
    // An absent part becomes a null widget and not an empty box, so a page without a drawer, for
    // example, passes none to the scaffold.
    auto optionalView = [](const ComponentRef& c) { return c ? c->builder() : kit::WidgetRef{}; };
    // An unset button list and an empty one both leave this list empty, so build() makes no
    // difference between them.
    kit::WidgetList footer;
    if (persistentFooterButtons)
        for (const auto& button : *persistentFooterButtons)
            footer.push_back(button->builder());
    // The frame gives the bar slot one height whatever the bar inside asks for; a taller bar (a higher toolbar,
    // a bottom strip) keeps its own layout and is cut at the slot's edge.
    kit::WidgetRef bar = appBar
                             ? kit::make<kit::PreferredSize>(
                                   {.preferredSize = {kit::kInfinity, 56},
                                    .child = kit::make<kit::ClipRect>(
                                        {.child = kit::make<kit::OverflowBox>({.minHeight = 0.0,
                                                                               .maxHeight = kit::kInfinity,
                                                                               .alignment = kit::Alignment::topCenter(),
                                                                               .child = appBar->builder()})})})
                             : kit::WidgetRef{};
    // Settings that a document leaves out are those of a new scaffold.
    return kit::make<kit::Scaffold>({.key = frameKey,
                                     .appBar = bar,
                                     .body = childView(body, this),
                                     .floatingActionButton = optionalView(floatingActionButton),
                                     .persistentFooterButtons = footer,
                                     .drawer = optionalView(drawer),
                                     .endDrawer = optionalView(endDrawer),
                                     .bottomNavigationBar = optionalView(bottomNavigationBar),
                                     .bottomSheet = optionalView(bottomSheet),
                                     .backgroundColor = backgroundColor,
                                     .resizeToAvoidBottomInset = resizeToAvoidBottomInset,
                                     .primary = primary.value_or(true),
                                     .extendBody = extendBody.value_or(false),
                                     .extendBodyBehindAppBar = extendBodyBehindAppBar.value_or(false),
                                     .drawerScrimColor = drawerScrimColor,
                                     .drawerEdgeDragWidth = drawerEdgeDragWidth,
                                     .drawerEnableOpenDragGesture = drawerEnableOpenDragGesture.value_or(true),
                                     .endDrawerEnableOpenDragGesture = endDrawerEnableOpenDragGesture.value_or(true)});
}

// The state is asked for on each call and not stored, because it comes and goes with the mounted
// widget.
kit::ScaffoldState* ScaffoldT::frame() const {
    return frameKey->currentState();
}

namespace {
// Turns the null of frame() into an error, which a calling script can see, and gives the drawer
// methods a reference they need not test. Use the reference within the call only, as the state
// belongs to the mounted widget.
kit::ScaffoldState& scaffoldLiveFrame(const ScaffoldT& scaffold) {
    kit::ScaffoldState* state = scaffold.frame();
    if (!state) throw std::runtime_error("脚手架不在屏幕上");
    return *state;
}
} // namespace

void ScaffoldT::openDrawer(bool end) {
    kit::ScaffoldState& state = scaffoldLiveFrame(*this);
    // The opposite drawer is closed before the wanted one is opened, so that the two are not open
    // together. The closing does not depend on the wanted drawer being there: openDrawer(true) on
    // a page that has just a start drawer, now open, closes it and opens nothing.
    if (end) {
        if (state.isDrawerOpen()) state.closeDrawer();
        // The check makes a request for a drawer that the page lacks a quiet no-op instead of an
        // error.
        if (state.hasEndDrawer()) state.openEndDrawer();
    } else {
        if (state.isEndDrawerOpen()) state.closeEndDrawer();
        if (state.hasDrawer()) state.openDrawer();
    }
}

void ScaffoldT::closeDrawer() {
    // Fetched before anything else, so a frame that is off screen raises even where just the back
    // step would be left to do. The state's context is also the starting point for finding the
    // navigator.
    kit::ScaffoldState& state = scaffoldLiveFrame(*this);
    // An open drawer takes the back step itself; without one the page goes back, unless it is the navigator's
    // last route, which a pop would leave empty.
    if (state.isDrawerOpen()) {
        // One call takes one step at most: with a drawer open the page stays, and a call made
        // after it has shut goes back.
        state.closeDrawer();
    } else if (state.isEndDrawerOpen()) {
        state.closeEndDrawer();
    } else if (kit::NavigatorState* nav = kit::Navigator::maybeOf(state.context()); nav && nav->canPop()) {
        // Reached only when both drawers are shut and a navigator was found that can pop; in the
        // remaining case the call does nothing.
        nav->pop();
    }
}
