#include "component/widget/ExpandedT.h"

#include "kit/widgets/Basic.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {
// A document carries the share as a JSON integer; anything else is a type error of the read.
struct ExpandedFlexCodec : CastInt {
    static std::optional<std::int64_t> read(const Value& v) {
        if (v.isNull()) return std::nullopt;
        if (!v.isInt()) throwValueTypeError(v, typeName());
        return v.toInt();
    }
};
} // namespace

ExpandedT::ExpandedT()
    : Descriptor(u"行列扩充"_s, u"ExpandedT"_s, u"child"_s) {}

KeyTable<ExpandedT> ExpandedT::describe() {
    return KeyTable<ExpandedT>()
        .prop<ExpandedFlexCodec>(u"flex"_s, &ExpandedT::flex)
        .slot(u"child"_s, &ExpandedT::child)
        .alias();
}

ComponentRef ExpandedT::fromJson(const Value& json, bool clone) {
    if (!clone) return Descriptor::fromJson(json);
    // A copy reads the share from its text form, as every other number key.
    const base::Map& node = descriptor_detail::nodeMap(json);
    auto copy = base::Ref<base::Map>(new base::Map(node));
    copy->insert(u"flex"_s, KeyCodec<std::optional<std::int64_t>>::write(
                                KeyCodec<std::optional<std::int64_t>>::read(node.value(u"flex"))));
    return Descriptor::fromJson(Value(copy), true);
}

kit::WidgetRef ExpandedT::build() {
    // A document without a share takes the share of a new child.
    const int share = int(std::clamp<std::int64_t>(flex.value_or(1), 0, std::numeric_limits<int>::max()));
    return kit::make<kit::Expanded>(
        {.flex = share, .child = layout_family::orEmptyBox(layout_family::childView(child, this))});
}
