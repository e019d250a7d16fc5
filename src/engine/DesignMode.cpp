/*
 * Turns pointer input on the design page into selection, hover marks and edits of the component
 * tree. designDecoration stacks tap, hover, frame and drag widgets around a view. During a drag
 * the two operands travel in DragData: dragStart takes a placed component out of its slot,
 * targetEnter names the target, ruleCheck judges the pair, and drop inserts the component or
 * restoreMoved puts it back. The design application holds what these steps share: dragWork
 * remembers the old place, while dropTarget, selectComponent and hoverComponent decide the frame
 * colour.
 */
#include "engine/DesignMode.h"

#include "base/TextForm.h"
#include "engine/AppT.h"
#include "engine/ComponentTree.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/LayoutRules.h"
#include "kit/focus/Focus.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/MouseRegion.h"
#include "norm/DragWidget.h"
#include "norm/LineFrame.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// What a drop target keeps in its drag cache while it is offered a drag.
class DragModelHandle final : public base::HostObject {
public:
    // Refers to the drag's model without owning it, so the handle is valid only while that
    // DragData lives.
    explicit DragModelHandle(DragData& model)
        : model(model) {}
    QString typeName() const override { return u"DragData"_s; }
    DragData& model;
};

class TipsHandle final : public base::HostObject {
public:
    // Shares ownership of the notifier, unlike DragModelHandle, so a text can still be written
    // after the drag widget has let go of it.
    explicit TipsHandle(std::shared_ptr<TipsNotifier> tips)
        : tips(std::move(tips)) {}
    QString typeName() const override { return u"ValueNotifier<String>"_s; }
    std::shared_ptr<TipsNotifier> tips;
};

// The pointer form of any_cast gives null for an empty any or another type instead of throwing, so
// callers test the result. The pointer leads into the any itself and must not be used after the
// any is reassigned.
const DragTypeComponent* operand(const std::any& value) {
    return std::any_cast<DragTypeComponent>(&value);
}

// Two components without ids are not the same one: the first test stops two empty ids from
// comparing equal.
bool sameComponentId(const Component& a, const Component& b) {
    return a.componentId && a.componentId == b.componentId;
}

// Compares by address. An expired entry locks to null, so a null c would match a dead entry.
bool isListed(const std::vector<std::weak_ptr<Component>>& list, const Component* c) {
    return std::any_of(list.begin(), list.end(), [c](const auto& w) { return w.lock().get() == c; });
}

// Sweeps out expired entries along with c. With a null c it does just the sweep, which the hover
// exit relies on when its component is already gone.
void forget(std::vector<std::weak_ptr<Component>>& list, const Component* c) {
    std::erase_if(list, [c](const auto& w) {
        auto s = w.lock();
        return !s || s.get() == c;
    });
}

// The rule check of the dragged view `self` (the moved component or the palette prototype).
bool ruleCheck(Component& self, DragData& model, TipsNotifier& tips) {
    // The tests run in order and the first that fails ends the check with its reason in the tips.
    // Missing operands fail without a text.
    const DragTypeComponent* target = operand(model.target);
    const DragTypeComponent* dragged = operand(model.dragged);
    if (!target || !dragged || !target->component || !dragged->component) return false;
    Component& d = *dragged->component;
    Component& t = *target->component;
    const QString key = target->key.value_or(t.defaultChildKey());
    // A text from the layout rules is the reason for a refusal; no value means that they allow the
    // pair.
    if (const auto refusal = lr().rules(&d, &t, key)) {
        tips.setValue(*refusal);
        return false;
    }
    // For a moved component self and d are the same object, but for a palette drag d is the copy
    // made in dragStart, so the dragged view has to be compared as well.
    if (sameComponentId(self, t)) {
        tips.setValue(u"请移动置有效位置[目标组件和当前组件是同一个]"_s);
        return false;
    }
    // A component put inside its own subtree would become its own ancestor, so the target's id
    // must not be among those of the dragged tree.
    const auto ids = treeListComponent(&d);
    if (t.componentId && std::find(ids.begin(), ids.end(), t.componentId) != ids.end()) {
        tips.setValue(u"请移动置有效位置[目标组件是当前组件的子级]"_s);
        return false;
    }
    // The default slot is described by the component alone, another slot with its key: for a
    // component named Box the text is 放置在[Box]内, and for its slot x it is 放置在[Box]的[x]内.
    QString text = key == t.defaultChildKey() ? u"放置在["_s + t.componentName + u"]内"_s
                                              : u"放置在["_s + t.componentName + u"]的["_s + key + u"]内"_s;
    const QString type = t.getValueType(key);
    // A single slot accepts the drop even when it is filled; the tips then name the component that
    // will be replaced.
    if (type == ValueType::component) {
        if (auto held = t.slotChild(key)) text += u",原子组件["_s + held->componentName + u"]将被替换"_s;
        tips.setValue(text);
        return true;
    }
    if (type == ValueType::componentList) {
        tips.setValue(text + u",为其最后一个子组件"_s);
        return true;
    }
    // The target has no slot for components under this key. The one place left is beside it, and
    // that needs a parent that lays its children out along an axis.
    if (!t.getDirectionType()) {
        tips.setValue(u"["_s + t.componentName + u"]不允许放入子组件,请继续移动"_s);
        return false;
    }
    // The check passes although nothing can go inside the target, because a direction handle may
    // still place the component beside it. A drop without a direction ends in restoreMoved.
    tips.setValue(u"["_s + t.componentName + u"]本身不能放入子组件，但你可移动到该组件的方向键进行操作"_s);
    return true;
}

// Puts a moved component back where the drag took it from; a palette copy has no place and is dropped.
void restoreMoved(AppT& app) {
    // dragStart resets dragWork for a palette drag, which is how the two kinds are told apart
    // here.
    if (!app.dragWork) return;
    Component* moved = app.componentById(app.dragWork->componentId);
    if (!moved || !moved->parentKey) return;
    // The parent link and slot key must survive the component's removal from its slot: together
    // with the saved index they are the way back.
    auto parent = moved->parent.lock();
    if (!parent) return;
    addComponent(&app, parent.get(), *moved->parentKey, moved->shared_from_this(), app.dragWork->index);
    parent->update();
}

void dragStart(Component& self, DragData& model, TipsNotifier& tips) {
    AppT& app = *app_edit();
    // Placed means that the application finds this very object under its id. A prototype whose id
    // is unknown there, or belongs to another object, is treated as a palette item.
    const bool placed = self.componentId && app.componentById(*self.componentId) == &self;
    if (placed) {
        model.dragged = DragTypeComponent{self.shared_from_this()};
        tips.setValue(lr().tips(&self));
        // The index is read before the component leaves its slot, since afterwards it has no
        // position to read.
        app.dragWork = DragWork{*self.componentId, getChildIndex(&self)};
        // The drag model holds the component while it is out of its slot.
        clearTheSonInformationSavedInTheFather(&self);
    } else {
        // The JSON round trip makes a separate component, so the prototype stays in the palette
        // and can be dragged again.
        model.dragged = DragTypeComponent{self.fromJson(self.toJson(), true)};
        tips.setValue(lr().tips(&self));
        // Forgets the place saved by an earlier move; otherwise cancelling this palette drag would
        // put that earlier component back.
        app.dragWork.reset();
    }
    if (auto parent = self.parent.lock()) parent->update();
}

bool targetEnter(Component& self, const std::optional<QString>& childKey, DragData& model) {
    // The key is the slot given to dragPack, or the component's default slot when none was given.
    model.target = DragTypeComponent{self.shared_from_this(), childKey.value_or(self.defaultChildKey())};
    // frameColor paints this component blue from now on, and designDecoration gives it direction
    // handles.
    app_edit()->dropTarget = self.weak_from_this();
    // directionStep receives nothing but the component and a direction, so the cache brings it the
    // drag model under "a" and the tips under "b". Both functions must use the same keys and
    // handle types.
    auto cache = base::Ref<base::Map>(new base::Map);
    cache->insert(u"a"_s, Value(base::Ref<base::HostObject>(new DragModelHandle(model))));
    // Without a drag widget there is no "b" entry, and directionStep then sets the direction
    // without writing a text.
    if (model.widget)
        cache->insert(u"b"_s, Value(base::Ref<base::HostObject>(new TipsHandle(model.widget->tipsNotifier))));
    self.dragCache = Value(cache);
    self.update();
    return true;
}

void targetLeave(Component& self) {
    AppT& app = *app_edit();
    // Clears the mark only if it still names this component, so a leave that arrives after another
    // target's enter does not wipe out the new target.
    if (app.dropTarget.lock().get() == &self) app.dropTarget.reset();
    // Emptying the cache makes directionStep return early and lets go of the reference to the drag
    // model.
    self.dragCache = Value();
    self.update();
}

void drop(DragData& model) {
    AppT& app = *app_edit();
    app.dropTarget.reset();
    const DragTypeComponent* target = operand(model.target);
    const DragTypeComponent* dragged = operand(model.dragged);
    if (!target || !dragged || !target->component || !dragged->component) return;
    // Strong references of its own keep both components alive through the tree changes and updates
    // below.
    const ComponentRef t = target->component;
    const ComponentRef d = dragged->component;
    const QString key = target->key.value_or(t->defaultChildKey());
    // Without a direction the component goes into the target's slot; with one it becomes the
    // target's sibling.
    if (!t->directionType) {
        const QString type = t->getValueType(key);
        if (type != ValueType::component && type != ValueType::componentList) {
            // Nothing can hold the component there: a move goes back rather than out of the tree.
            restoreMoved(app);
            return;
        }
        // Index 0 serves a single slot and an empty list. A list that holds three children gives
        // 3, which appends the component.
        int index = 0;
        if (type == ValueType::componentList)
            if (const ComponentList* list = t->slotList(key); list && !list->empty())
                index = static_cast<int>(list->size());
        addComponent(&app, t.get(), key, d, index);
    } else {
        // A sibling needs a parent and the key of the slot the target sits in. A root target has
        // neither, so the move is undone.
        auto parent = t->parent.lock();
        if (!parent || !t->parentKey) {
            t->directionType.reset();
            restoreMoved(app);
            return;
        }
        const DirectionType direction = *t->directionType;
        const bool before = direction == DirectionType::up || direction == DirectionType::left;
        // With the target at index 2, up or left inserts at 2, in front of it, and right or down
        // at 3, behind it. A moved component left its slot in dragStart, so the index needs no
        // correction for it.
        addComponent(&app, parent.get(), *t->parentKey, d, getChildIndex(t.get()) + (before ? 0 : 1));
        // A direction left on the target would turn a later drop into its slot into a sibling
        // drop.
        t->directionType.reset();
    }
    // Rebuilding the target's parent shows the change both inside the target and beside it; a
    // target without a parent updates itself.
    if (auto parent = t->parent.lock())
        parent->update();
    else
        t->update();
    // The dropped component becomes the whole selection, and the property panel is told to follow.
    app.selectComponent = {d};
    updateConfig();
}

void directionStep(Component& self, DirectionType direction) {
    // No cache means that this component is not being offered a drag, so a direction has nothing
    // to act on.
    const base::Map* cache = self.dragCache.asMap();
    if (!cache || cache->size() == 0) return;
    auto* tipsHandle = cache->value(QStringView(u"b")).asObject<TipsHandle>();
    auto* modelHandle = cache->value(QStringView(u"a")).asObject<DragModelHandle>();
    const QString& name = self.componentName;
    const auto say = [&](const QString& text) {
        if (tipsHandle) tipsHandle->tips->setValue(text);
    };
    switch (direction) {
    case DirectionType::up:
        say(u"放置在["_s + name + u"]上一个，和它同级"_s);
        break;
    case DirectionType::right:
        say(u"放置在["_s + name + u"]后一个，和它同级"_s);
        break;
    case DirectionType::down:
        say(u"放置在["_s + name + u"]下一个，和它同级"_s);
        break;
    case DirectionType::left:
        say(u"放置在["_s + name + u"]前一个，和它同级"_s);
        break;
    // The pointer has left the handles: the dragged widget's own check runs again to restore the
    // text for a drop inside, and the sibling placement is cancelled.
    case DirectionType::no:
        if (modelHandle && tipsHandle && modelHandle->model.widget && modelHandle->model.widget->props.onDragGoTarget)
            modelHandle->model.widget->props.onDragGoTarget(modelHandle->model, *tipsHandle->tips);
        self.directionType.reset();
        return;
    default:
        break;
    }
    // Stored on the target component, where drop reads it to choose between slot and sibling
    // placement.
    self.directionType = direction;
}

// The order sets the priority: a drop target is blue even when it is selected, and a selected
// component stays red while the pointer is over it.
kit::Color frameColor(const AppT& app, const Component* c) {
    if (app.dropTarget.lock().get() == c) return kit::Colors::blue;
    if (isListed(app.selectComponent, c)) return kit::Colors::red;
    if (app.hoverComponent.lock().get() == c) return kit::Colors::black;
    return kit::Colors::transparent;
}

// The design page's content, rebuilt on each updateDesign().
class DesignPageState;
class DesignPage final : public kit::StatefulWidget {
public:
    std::unique_ptr<kit::State> createState() const override;
};

class DesignPageState final : public kit::StateOf<DesignPage> {
public:
    void initState() override {
        // The listener captures this, so the subscription is kept in the state, and mounted() is
        // asked before setState.
        subscription_ = designStream().listen([this](ComponentStatus) {
            if (mounted()) setState();
        });
    }
    kit::WidgetRef build(kit::BuildContext&) override { return app_edit()->builder(); }

private:
    ComponentStatusController::Subscription subscription_;
};

std::unique_ptr<kit::State> DesignPage::createState() const {
    return std::make_unique<DesignPageState>();
}

} // namespace

bool componentInDesignMode(const Component* component) {
    // The cast only satisfies the lookup's parameter type, which is not const.
    return componentGetAppOrPage(const_cast<Component*>(component)) == app_edit();
}

kit::WidgetRef Component::dragPack(kit::WidgetRef view, std::optional<QString> childKey) {
    // A component under another root is shown without drag support. One with no root at all, such
    // as a detached prototype, is still wrapped.
    if (Component* root = componentGetAppOrPage(this); root && root != app_edit()) return view;
    const std::weak_ptr<Component> weak = weak_from_this();
    // Wraps a step so that the callback holds the component weakly. If the component is gone, the
    // callback returns the empty value of the step's type: false for the checks, nothing for the
    // others.
    auto withSelf = [weak](auto&& step) {
        return [weak, step](auto&&... args) {
            if (auto self = weak.lock()) return step(*self, args...);
            return decltype(step(std::declval<Component&>(), args...))();
        };
    };
    return kit::make<DragWidget>({
        .child = std::move(view),
        .onDragCancel =
            [] {
                // Works from dragWork instead of the component behind the view, so it needs no
                // withSelf.
                AppT& app = *app_edit();
                app.dropTarget.reset();
                restoreMoved(app);
            },
        .onDragAccept = [](DragData& model, TipsNotifier&) { drop(model); },
        .onDragGoTarget =
            withSelf([](Component& self, DragData& model, TipsNotifier& tips) { return ruleCheck(self, model, tips); }),
        .onDragLeave =
            [](DragData& model, TipsNotifier& tips) {
                // Over no target the tips go back to the text of the dragged component itself.
                if (const DragTypeComponent* d = operand(model.dragged); d && d->component)
                    tips.setValue(lr().tips(d->component.get()));
            },
        .onDragStart =
            withSelf([](Component& self, DragData& model, TipsNotifier& tips) { dragStart(self, model, tips); }),
        .onTargetLeave = withSelf([](Component& self, DragData&, TipsNotifier&) { targetLeave(self); }),
        .onTargetEnter = withSelf(
            [childKey](Component& self, DragData& model, TipsNotifier&) { return targetEnter(self, childKey, model); }),
    });
}

// Tells on which sides of this component a sibling can be put: left and right in a horizontal
// parent, up and down in a vertical one, no value where siblings make no sense.
std::optional<std::vector<DirectionType>> Component::getDirectionType() {
    auto parent = this->parent.lock();
    if (!parent) return std::nullopt;
    std::optional<kit::Axis> axis;
    bool axisSet = false, listed = false;
    if (parent->componentType == u"RowT"_s) {
        axis = kit::Axis::horizontal;
        axisSet = listed = true;
    } else if (parent->componentType == u"ColumnT"_s) {
        axis = kit::Axis::vertical;
        axisSet = listed = true;
    } else {
        // Other parents are judged by their keys: one of type Axis has to give the direction and
        // one of type componentList has to show that there is room for siblings. The loop ends
        // once both are found.
        for (const auto& [key, type] : parent->getKeyValueType(ComponentKeyType::all)) {
            if (axisSet && listed) break;
            if (type == u"Axis"_s && !axisSet) {
                const QString name = base::textForm(parent->getValue(key));
                // Matching the end accepts the bare word as well as a prefixed form such as
                // Axis.horizontal.
                if (name.endsWith(u"horizontal"_s)) axis = kit::Axis::horizontal;
                if (name.endsWith(u"vertical"_s)) axis = kit::Axis::vertical;
                // An unknown name leaves this false, so a later Axis key can still decide.
                axisSet = axis.has_value();
            } else if (type == ValueType::componentList) {
                listed = true;
            }
        }
    }
    // An axis without a child list belongs to a component that holds no siblings.
    if (!listed || !axis) return std::nullopt;
    if (*axis == kit::Axis::horizontal) return std::vector{DirectionType::left, DirectionType::right};
    return std::vector{DirectionType::up, DirectionType::down};
}

void componentSelect(Component* component) {
    // The cast gives null for a root that is not an AppT, and nothing is selected then.
    auto* app = dynamic_cast<AppT*>(componentGetAppOrPage(component));
    if (!app) return;
    app->selectComponent = {component->weak_from_this()};
    updateTreeList();
    updateConfig();
    // Another application gets its tree and panel refreshed, but the design surface and its focus
    // are left alone.
    if (app != app_edit()) return;
    updateDesign();
    editZoneUnFocus();
}

void editZoneUnFocus() {
    kit::BuildContext* context = DesignStatics::designNavigatorKey()->currentContext();
    // The navigator has no context until the design surface is built, and then there is no focus
    // to move.
    if (!context) return;
    kit::FocusScopeNode* scope = kit::FocusScope::of(*context);
    // Without an enclosing scope the manager is looked up directly, and the hook is attached with
    // a null scope.
    kit::FocusManager* manager = scope ? scope->manager() : kit::FocusManagerScope::maybeOf(*context);
    if (!manager) return;
    kit::FocusNode& hook = DesignStatics::hookKey();
    // The hook is one shared node, while the surface may be rebuilt under another manager or
    // scope. It is detached from the old manager first, so that it belongs to one at a time.
    if (hook.manager() != manager || (scope && !hook.isInside(*scope))) {
        if (hook.manager()) hook.manager()->detach(hook);
        manager->attach(hook, scope);
    }
    hook.requestFocus();
}

kit::WidgetRef designDecoration(Component& component, kit::WidgetRef view) {
    // Components outside the design application keep their plain view, so their taps and hovers
    // work as usual.
    if (!componentInDesignMode(&component) || lr().componentTypeGetNoPack(component.componentType)) return view;
    const AppT& app = *app_edit();
    const std::weak_ptr<Component> weak = component.weak_from_this();
    const bool offered = app.dropTarget.lock().get() == &component;
    std::vector<DirectionType> handles;
    // Handles are offered on the current drop target alone, and only if its parent can take
    // siblings.
    if (offered)
        if (auto directions = component.getDirectionType()) handles = *directions;
    // The layers go from inside out: tap, hover, frame, drag. Opaque hit testing lets a click on
    // an empty part of the component select it too.
    kit::WidgetRef tappable = kit::make<kit::GestureDetector>({.behavior = kit::HitTestBehavior::opaque,
                                                               .onTap =
                                                                   [weak] {
                                                                       if (auto c = weak.lock())
                                                                           componentSelect(c.get());
                                                                   },
                                                               .child = std::move(view)});
    kit::WidgetRef hovered = kit::make<kit::MouseRegion>({
        .onEnter =
            [weak](const kit::PointerEvent&) {
                auto c = weak.lock();
                if (!c) return;
                AppT& a = *app_edit();
                // The list has the newest component in front. Removing an older entry first keeps
                // a component from being listed twice.
                forget(a.hoverList, c.get());
                a.hoverList.insert(a.hoverList.begin(), c);
                a.hoverComponent = c;
                updateDesign();
            },
        .onExit =
            [weak](const kit::PointerEvent&) {
                AppT& a = *app_edit();
                auto c = weak.lock();
                forget(a.hoverList, c.get());
                // Leaving an inner component brings back the one around it: after entering A and
                // then B the list is B, A; leaving B makes A the hovered one again.
                a.hoverComponent = a.hoverList.empty() ? std::weak_ptr<Component>() : a.hoverList.front();
                updateDesign();
            },
        .child = std::move(tappable),
    });
    // Colour and handles are fixed when the view is built, so a change of hover, selection or
    // target needs a rebuild to show.
    kit::WidgetRef framed = kit::make<LineFrame>({.child = std::move(hovered),
                                                  .color = frameColor(app, &component),
                                                  .directionSize = 10.0,
                                                  .direction = std::move(handles),
                                                  .onDirection = [weak](DirectionType d) {
                                                      if (auto c = weak.lock()) directionStep(*c, d);
                                                  }});
    return component.dragPack(std::move(framed));
}

// The navigator carries the key through which editZoneUnFocus finds its way to this scope.
kit::WidgetRef designSurface() {
    // The edit zone's own focus scope, which the hook joins when the zone gives the focus up.
    return kit::make<kit::FocusScope>(
        {.child = kit::make<kit::Navigator>(
             {.key = DesignStatics::designNavigatorKey(), .routes = {{u"/"_s, [](kit::BuildContext&) -> kit::WidgetRef {
                                                                          return std::make_shared<const DesignPage>();
                                                                      }}}})});
}
