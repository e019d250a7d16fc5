/*
 * Connects script functions to the gesture callbacks of the kit's GestureDetector. One static
 * table pairs each event name with a binder that knows which callback member to fill; eventKeys()
 * and describe() take the names from it, and build() walks it to find the bound functions and run
 * their binders. Gesture details are wrapped in a host record with a type name on their way to the
 * script. When onTap is bound, the detector is wrapped once more so that keyboard activation runs
 * the same callback.
 */
#include "component/widget/GestureDetectorT.h"

#include "component/widget/EventCallbacks.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"

using namespace Qt::Literals::StringLiterals;
using GestureProps = kit::GestureDetector::Props;

namespace {

using GestureBinder = std::function<void(GestureProps&, base::Ref<ScriptFunction>)>;

// slot points to a member of GestureProps and not into an object, so one binder can stay in the
// static table and be applied to the fresh props of each build.
GestureBinder noDetails(std::function<void()> GestureProps::* slot) {
    return [slot](GestureProps& p, base::Ref<ScriptFunction> fn) { p.*slot = component_events::noArgs(fn); };
}

// D is deduced from the member's own signature, so the compiler keeps callback and details type in
// step. It can't check the type string: a wrong name there compiles and ends up in the record.
// Both captures are copies because the binder outlives this call, and the inner lambda copies type
// again because the callback it makes stays in the props after the binder has returned.
template <typename D> GestureBinder withDetails(std::function<void(const D&)> GestureProps::* slot, QString type) {
    return [slot, type](GestureProps& p, base::Ref<ScriptFunction> fn) {
        p.*slot = component_events::oneArg<D>(
            fn, [type](const D& d) { return component_events::HostRecord<D>::make(d, type); });
    };
}

// key is the name declared in the schema and also the one build() looks up; bind runs only when a
// function was found under that name.
struct GestureEventBinding {
    QString key;
    GestureBinder bind;
};

// Every event of the schema with the kit callback it feeds. The double-tap down and cancel are handed over as
// well, so that functions bound to them run.
const std::vector<GestureEventBinding>& gestureEventBindings() {
    using P = GestureProps;
    // Built on the first call and then shared, so the returned reference stays valid between
    // calls. The order of the rows is also the order of the events in the schema, by way of
    // eventKeys().
    static const std::vector<GestureEventBinding> table = [] {
        const QString tapDown = u"TapDownDetails"_s, tapUp = u"TapUpDetails"_s;
        const QString lpStart = u"LongPressStartDetails"_s, lpMove = u"LongPressMoveUpdateDetails"_s,
                      lpEnd = u"LongPressEndDetails"_s;
        const QString dragDown = u"DragDownDetails"_s, dragStart = u"DragStartDetails"_s,
                      dragUpdate = u"DragUpdateDetails"_s, dragEnd = u"DragEndDetails"_s;
        const QString force = u"ForcePressDetails"_s;
        // An event added as a row here reaches the schema and build() without further changes.
        // Related gestures share a type name: the vertical, horizontal and pan drags all report
        // DragUpdateDetails for their updates, so a script handles them alike.
        return std::vector<GestureEventBinding>{
            {u"onTapDown"_s, withDetails(&P::onTapDown, tapDown)},
            {u"onTapUp"_s, withDetails(&P::onTapUp, tapUp)},
            {u"onTap"_s, noDetails(&P::onTap)},
            {u"onTapCancel"_s, noDetails(&P::onTapCancel)},
            {u"onSecondaryTap"_s, noDetails(&P::onSecondaryTap)},
            {u"onSecondaryTapDown"_s, withDetails(&P::onSecondaryTapDown, tapDown)},
            {u"onSecondaryTapUp"_s, withDetails(&P::onSecondaryTapUp, tapUp)},
            {u"onSecondaryTapCancel"_s, noDetails(&P::onSecondaryTapCancel)},
            {u"onTertiaryTapDown"_s, withDetails(&P::onTertiaryTapDown, tapDown)},
            {u"onTertiaryTapUp"_s, withDetails(&P::onTertiaryTapUp, tapUp)},
            {u"onTertiaryTapCancel"_s, noDetails(&P::onTertiaryTapCancel)},
            {u"onDoubleTapDown"_s, withDetails(&P::onDoubleTapDown, tapDown)},
            {u"onDoubleTap"_s, noDetails(&P::onDoubleTap)},
            {u"onDoubleTapCancel"_s, noDetails(&P::onDoubleTapCancel)},
            {u"onLongPress"_s, noDetails(&P::onLongPress)},
            {u"onLongPressStart"_s, withDetails(&P::onLongPressStart, lpStart)},
            {u"onLongPressMoveUpdate"_s, withDetails(&P::onLongPressMoveUpdate, lpMove)},
            {u"onLongPressUp"_s, noDetails(&P::onLongPressUp)},
            {u"onLongPressEnd"_s, withDetails(&P::onLongPressEnd, lpEnd)},
            {u"onSecondaryLongPress"_s, noDetails(&P::onSecondaryLongPress)},
            {u"onSecondaryLongPressStart"_s, withDetails(&P::onSecondaryLongPressStart, lpStart)},
            {u"onSecondaryLongPressMoveUpdate"_s, withDetails(&P::onSecondaryLongPressMoveUpdate, lpMove)},
            {u"onSecondaryLongPressUp"_s, noDetails(&P::onSecondaryLongPressUp)},
            {u"onSecondaryLongPressEnd"_s, withDetails(&P::onSecondaryLongPressEnd, lpEnd)},
            {u"onVerticalDragDown"_s, withDetails(&P::onVerticalDragDown, dragDown)},
            {u"onVerticalDragStart"_s, withDetails(&P::onVerticalDragStart, dragStart)},
            {u"onVerticalDragUpdate"_s, withDetails(&P::onVerticalDragUpdate, dragUpdate)},
            {u"onVerticalDragEnd"_s, withDetails(&P::onVerticalDragEnd, dragEnd)},
            {u"onVerticalDragCancel"_s, noDetails(&P::onVerticalDragCancel)},
            {u"onHorizontalDragDown"_s, withDetails(&P::onHorizontalDragDown, dragDown)},
            {u"onHorizontalDragStart"_s, withDetails(&P::onHorizontalDragStart, dragStart)},
            {u"onHorizontalDragUpdate"_s, withDetails(&P::onHorizontalDragUpdate, dragUpdate)},
            {u"onHorizontalDragEnd"_s, withDetails(&P::onHorizontalDragEnd, dragEnd)},
            {u"onHorizontalDragCancel"_s, noDetails(&P::onHorizontalDragCancel)},
            {u"onForcePressStart"_s, withDetails(&P::onForcePressStart, force)},
            {u"onForcePressPeak"_s, withDetails(&P::onForcePressPeak, force)},
            {u"onForcePressUpdate"_s, withDetails(&P::onForcePressUpdate, force)},
            {u"onForcePressEnd"_s, withDetails(&P::onForcePressEnd, force)},
            {u"onPanDown"_s, withDetails(&P::onPanDown, dragDown)},
            {u"onPanStart"_s, withDetails(&P::onPanStart, dragStart)},
            {u"onPanUpdate"_s, withDetails(&P::onPanUpdate, dragUpdate)},
            {u"onPanEnd"_s, withDetails(&P::onPanEnd, dragEnd)},
            {u"onPanCancel"_s, noDetails(&P::onPanCancel)},
            {u"onScaleStart"_s, withDetails(&P::onScaleStart, u"ScaleStartDetails"_s)},
            {u"onScaleUpdate"_s, withDetails(&P::onScaleUpdate, u"ScaleUpdateDetails"_s)},
            {u"onScaleEnd"_s, withDetails(&P::onScaleEnd, u"ScaleEndDetails"_s)},
        };
    }();
    return table;
}

} // namespace

GestureDetectorT::GestureDetectorT()
    : Descriptor(u"事件包装"_s, u"GestureDetectorT"_s, u"child"_s) {}

const QStringList& GestureDetectorT::eventKeys() {
    static const QStringList keys = [] {
        QStringList out;
        for (const auto& b : gestureEventBindings())
            out << b.key;
        return out;
    }();
    return keys;
}

KeyTable<GestureDetectorT> GestureDetectorT::describe() {
    KeyTable<GestureDetectorT> table = KeyTable<GestureDetectorT>().alias().slot(u"child"_s, &GestureDetectorT::child);
    // event() is called on the table as an rvalue and its result is dropped, so the loop relies on
    // the key being added in place. The table is still needed after each pass; it is given up at
    // the return below.
    for (const QString& key : eventKeys())
        std::move(table).event(key);
    return std::move(table)
        .prop(u"behavior"_s, &GestureDetectorT::behavior)
        .prop(u"excludeFromSemantics"_s, &GestureDetectorT::excludeFromSemantics)
        .prop(u"dragStartBehavior"_s, &GestureDetectorT::dragStartBehavior);
}

kit::WidgetRef GestureDetectorT::build() {
    GestureProps props{.behavior = behavior,
                       .excludeFromSemantics = excludeFromSemantics.value_or(false),
                       .dragStartBehavior = dragStartBehavior.value_or(kit::DragStartBehavior::start),
                       .child = layout_family::childView(child, this)};
    // An event without a function leaves its callback member unassigned, which the onTap test
    // further down relies on to tell whether a tap is handled.
    for (const auto& b : gestureEventBindings())
        if (auto fn = componentGetEventMethod(this, b.key)) b.bind(props, fn);
    // What takes a tap is reached and pressed by the keyboard as well.
    std::function<void()> onTap = props.onTap;
    // props is moved away here, so the copy of onTap has to be taken before; afterwards
    // props.onTap would hold an unspecified value.
    kit::WidgetRef detector = kit::make<kit::GestureDetector>(std::move(props));
    // onTap alone decides this. With just onDoubleTap or onTapDown bound, the bare detector is
    // returned and no TapFocus is put around it.
    if (!onTap) return detector;
    return kit::make<kit::TapFocus>({.onActivate = std::move(onTap), .child = std::move(detector)});
}
