#pragma once
// What the descriptors of the layout and wrapper components share: number keys that scripts set by cast, the views
// of their slots, script methods and the fallback of a setting that a view needs.
#include "component/enum/EnumKeyCodec.h"
#include "engine/Descriptor.h"

#include <functional>
#include <span>

// A "double" key that scripts set by cast: a real number or null; an integer is a type error, as in the scripts'
// language. Documents read it from its text form.
struct CastDouble : KeyCodec<std::optional<double>> {
    static std::optional<double> set(const base::Value& v);
};

// The same for an "int" key: an integer or null.
struct CastInt : KeyCodec<std::optional<std::int64_t>> {
    static std::optional<std::int64_t> set(const base::Value& v);
};

namespace layout_family {

// The child's live view, or the edit-tips placeholder of `owner` (null at run time) for an empty slot.
kit::WidgetRef childView(const ComponentRef& child, const Component* owner);
// The children's live views in list order, or the placeholder's list form (empty at run time).
std::vector<kit::WidgetRef> childViews(const std::optional<ComponentList>& children, const Component* owner);
// The same, but none at run time for an empty list: for views that show their own text then.
std::optional<std::vector<kit::WidgetRef>> childViewsOrNone(const std::optional<ComponentList>& children,
                                                            const Component* owner);
// A view for a slot that the toolkit's widget needs filled: an empty box where the placeholder gives nothing.
kit::WidgetRef orEmptyBox(kit::WidgetRef view);

// A script method of `owner`, which it holds weakly; raises when the owner is gone.
template <typename Self>
ExtendedMethod scriptMethod(Self* owner, std::function<base::Value(Self&, std::span<const base::Value>)> body);

ExtendedMethod makeScriptMethod(std::function<base::Value(std::span<const base::Value>)> body);

// A clone whose properties are read back from the source's own document, as a copy read with clone reads them;
// the family exposes readProperties for it.
template <typename Self>
ComponentRef cloneThroughJson(Self& self, Component* parent, const QString& key, int index, CloneMap& cloneMap);

} // namespace layout_family

template <typename Self>
ComponentRef layout_family::cloneThroughJson(Self& self, Component* parent, const QString& key, int index,
                                             CloneMap& cloneMap) {
    const base::Value json = self.toJson();
    ComponentRef copy = self.Descriptor<Self>::clone(parent, key, index, cloneMap);
    static_cast<Self&>(*copy).readProperties(*json.asMap(), key_flag::json | key_flag::cloned);
    return copy;
}

template <typename Self>
ExtendedMethod layout_family::scriptMethod(Self* owner,
                                           std::function<base::Value(Self&, std::span<const base::Value>)> body) {
    std::weak_ptr<Component> weak = owner->weak_from_this();
    return makeScriptMethod([weak, body = std::move(body)](std::span<const base::Value> args) {
        auto c = std::static_pointer_cast<Self>(weak.lock());
        if (!c) throw std::runtime_error("the component is gone");
        return body(*c, args);
    });
}
