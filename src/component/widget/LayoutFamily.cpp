/*
 * Holds the shared parts behind the layout descriptors: strict number setters for scripts, the
 * step from child components to live views, and the wrapper that makes a C++ callable a script
 * function.
 */
#include "component/widget/LayoutFamily.h"

#include "kit/widgets/Basic.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

// Null clears the setting and 3.0 is stored, but 3 raises a type error instead of being widened.
std::optional<double> CastDouble::set(const Value& v) {
    if (v.isNull()) return std::nullopt;
    if (!v.isDouble()) throwValueTypeError(v, typeName());
    return v.toDouble();
}

// The mirror case: 3 is stored, while 3.0 raises instead of being truncated.
std::optional<std::int64_t> CastInt::set(const Value& v) {
    if (v.isNull()) return std::nullopt;
    if (!v.isInt()) throwValueTypeError(v, typeName());
    return v.toInt();
}

namespace {
// Passes on positional arguments only; named ones are ignored.
class LayoutScriptMethod final : public base::Function {
public:
    explicit LayoutScriptMethod(std::function<Value(std::span<const Value>)> body)
        : body_(std::move(body)) {}
    Value call(std::span<const Value> positional, const base::Map*) override { return body_(positional); }

private:
    std::function<Value(std::span<const Value>)> body_;
};
} // namespace

namespace layout_family {

kit::WidgetRef childView(const ComponentRef& child, const Component* owner) {
    return child ? child->builder() : editTipsWidget(owner);
}

// Each entry must be non-null, as builder() is called on it directly.
std::vector<kit::WidgetRef> childViews(const std::optional<ComponentList>& children, const Component* owner) {
    if (!children || children->empty()) return editTipsWidgetList(owner);
    std::vector<kit::WidgetRef> views;
    views.reserve(children->size());
    for (const auto& child : *children)
        views.push_back(child->builder());
    return views;
}

// Emptiness is tested after the placeholders are added, so an empty list that yields edit tips
// still returns views.
std::optional<std::vector<kit::WidgetRef>> childViewsOrNone(const std::optional<ComponentList>& children,
                                                            const Component* owner) {
    std::vector<kit::WidgetRef> views = childViews(children, owner);
    if (views.empty()) return std::nullopt;
    return views;
}

kit::WidgetRef orEmptyBox(kit::WidgetRef view) {
    return view ? view : kit::make<kit::SizedBox>({.width = 0.0, .height = 0.0});
}

ExtendedMethod makeScriptMethod(std::function<Value(std::span<const Value>)> body) {
    return {base::Ref<base::Function>(new LayoutScriptMethod(std::move(body)))};
}

} // namespace layout_family
